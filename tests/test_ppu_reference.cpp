// The line renderer against the dot-by-dot model of the composition rules, over random
// memories and register settings in every mode, with registers changing between lines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "snes/snes.h"
#include "tests/support/ppu_reference.h"
#include "tests/support/ppu_rig.h"

namespace {

// Random memories and settings for `mode`; the registers a game changes between lines are
// written again before every line.
struct RandomScene {
  std::mt19937 rng;
  int mode;

  RandomScene(uint32_t seed, int mode) : rng(seed), mode(mode) {}

  uint8_t byte() { return uint8_t(rng()); }
  bool chance(int percent) { return int(rng() % 100) < percent; }

  void setup(PpuRig& t) {
    t.w(0x15, 0x80);
    t.w(0x16, 0);
    t.w(0x17, 0);
    // Sparse character data keeps many pixels transparent so lower layers show too.
    for (int i = 0; i < 0x8000; i++) t.w2(0x18, uint16_t(chance(60) ? rng() & rng() : rng()));
    t.w(0x21, 0);
    for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng()));
    for (int n = 0; n < 128; n++)
      t.sprite(n, int(rng() % 512), int(rng() % 256), byte(), int(rng() % 8), int(rng() % 4),
               chance(30), chance(50), chance(50), chance(50));
    t.uploadOam();
    t.w(0x00, uint8_t(chance(80) ? 0x0F : rng() % 16));
    t.w(0x01, byte());
    for (uint8_t adr = 0x07; adr <= 0x0C; adr++) t.w(adr, byte());
    t.w(0x1A, byte());
    for (uint8_t adr = 0x1B; adr <= 0x20; adr++) t.w2(adr, uint16_t(rng()));
    t.w(0x33, uint8_t(byte() & 0x4B));  // interlace, sprite interlace, pseudo hi-res, EXTBG
    lineWrites(t);
  }

  void lineWrites(PpuRig& t) {
    t.w(0x05, uint8_t((byte() & 0xF8) | mode));
    if (chance(30)) t.w(0x06, byte());
    else t.w(0x06, 0);
    for (uint8_t adr = 0x0D; adr <= 0x14; adr++) t.w2(adr, uint16_t(rng() & 0x3FF));
    for (uint8_t adr = 0x23; adr <= 0x2F; adr++) t.w(adr, byte());
    for (uint8_t adr = 0x30; adr <= 0x32; adr++) t.w(adr, byte());
    t.w(0x32, byte());
    if (mode == 7) {
      // Mostly gentle transforms, so that lines show more than the fill.
      int16_t scale = int16_t(chance(50) ? 0x100 : int16_t(rng()) >> (rng() % 8));
      t.w2(0x1B, uint16_t(scale));
      t.w2(0x1C, uint16_t(int16_t(rng()) >> (rng() % 10)));
      t.w2(0x1D, uint16_t(int16_t(rng()) >> (rng() % 10)));
      t.w2(0x1E, uint16_t(scale));
    }
  }
};

std::string firstDifference(const uint8_t* want, const uint8_t* got) {
  for (int i = 0; i < ppu_rowBytes; i++)
    if (want[i] != got[i]) {
      char buf[96];
      int px = i / 4;
      std::snprintf(buf, sizeof buf, "dot %d (%s pixel), byte %d: want %d, got %d", px / 2,
                    px % 2 ? "second" : "first", i % 4, want[i], got[i]);
      return buf;
    }
  return "";
}

TEST(PpuReference, LinesMatchTheDotModelInEveryMode) {
  uint8_t want[ppu_rowBytes];
  for (int mode = 0; mode < 8; mode++)
    for (uint32_t seed = 1; seed <= 6; seed++) {
      PpuRig t;
      RandomScene scene(seed * 8 + uint32_t(mode), mode);
      scene.setup(t);
      ppu_handleFrameStart(t.ppu);
      bool rangeOver = false, timeOver = false;
      for (int line = 1; line <= 224; line++) {
        t.snes->vPos = uint16_t(line);
        if (line > 1 && scene.chance(50)) scene.lineWrites(t);
        ppu_runLine(t.ppu, line);
        std::memset(want, 0, sizeof want);
        ppuref_composeLine(t.ppu, line, want);
        const uint8_t* got = t.ppu->pixelBuffer + (line - 1) * ppu_rowBytes;
        std::string diff = firstDifference(want, got);
        ASSERT_EQ(diff, "") << "mode " << mode << " seed " << seed << " line " << line;
        // The flags gather over the frame.
        PpuRefSprites obj;
        ppuref_sprites(t.ppu, line, &obj);
        rangeOver |= obj.rangeOver;
        timeOver |= obj.timeOver;
        ASSERT_EQ(t.ppu->rangeOver, rangeOver) << "mode " << mode << " seed " << seed << " line " << line;
        ASSERT_EQ(t.ppu->timeOver, timeOver) << "mode " << mode << " seed " << seed << " line " << line;
      }
    }
}

}  // namespace
