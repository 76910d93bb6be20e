/*
 * Runs the same step on two consoles, one with the global snes_stepByStep off and one with it on,
 * then finds the first place where they differ. The pair owns both consoles and frees them, and
 * the flag returns to the caller's value after each step.
 */
#include "tests/support/reference_pair.h"

#include <cstdio>
#include <cstring>

#include "snes/dsp.h"
#include "snes/snes.h"

StepByStepScope::StepByStepScope(bool on) : saved(snes_stepByStep) { snes_stepByStep = on; }
StepByStepScope::~StepByStepScope() { snes_stepByStep = saved; }

std::vector<uint8_t> pair_stateOf(Snes* snes) {
  // The call with a null buffer gives the size, and the second call fills it.
  std::vector<uint8_t> state(size_t(snes_saveState(snes, nullptr)));
  snes_saveState(snes, state.data());
  return state;
}

ReferencePair::ReferencePair(Snes* fast, Snes* reference) : fast_(fast), reference_(reference) {}

ReferencePair::~ReferencePair() {
  snes_free(fast_);
  snes_free(reference_);
}

void ReferencePair::both(const std::function<void(Snes*)>& step) {
  {
    // The block ends this scope first, so the next one saves the caller's value, not false.
    StepByStepScope off(false);
    step(fast_);
  }
  StepByStepScope on(true);
  step(reference_);
}

std::string ReferencePair::difference() const {
  char text[160];
  const std::vector<uint8_t> a = pair_stateOf(fast_), b = pair_stateOf(reference_);
  if (a.size() != b.size()) return "the save states differ in length";
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] == b[i]) continue;
    std::snprintf(text, sizeof text, "save state byte %zu of %zu: fast $%02X, reference $%02X", i, a.size(), a[i],
                  b[i]);
    return text;
  }
  const uint8_t* pa = fast_->ppu->pixelBuffer;
  const uint8_t* pb = reference_->ppu->pixelBuffer;
  for (int row = 0; row < 2 * ppu_fieldRows; row++) {
    for (int i = 0; i < ppu_rowBytes; i++) {
      const int at = row * ppu_rowBytes + i;
      if (pa[at] == pb[at]) continue;
      // A dot takes eight bytes: offset 19 in a row is dot 2, byte 3.
      std::snprintf(text, sizeof text, "field buffer row %d, dot %d, byte %d: fast %d, reference %d", row, i / 8,
                    i % 8, pa[at], pb[at]);
      return text;
    }
  }
  const Dsp* da = fast_->apu->dsp;
  const Dsp* db = reference_->apu->dsp;
  if (da->sampleOffset != db->sampleOffset) {
    std::snprintf(text, sizeof text, "sound ring position: fast %u, reference %u", da->sampleOffset, db->sampleOffset);
    return text;
  }
  for (int i = 0; i < 0x800; i++) {
    if (da->sampleBuffer[i] == db->sampleBuffer[i]) continue;
    // Left and right alternate, so i = 5 is the right sample of frame 2.
    std::snprintf(text, sizeof text, "sound ring frame %d (%s): fast %d, reference %d", i / 2, i & 1 ? "right" : "left",
                  da->sampleBuffer[i], db->sampleBuffer[i]);
    return text;
  }
  return "";
}
