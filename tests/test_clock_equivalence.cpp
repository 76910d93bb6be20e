// The console's fast paths against its step-by-step reference (the reference machine of
// snes_stepByStep): the clock that runs the quiet stretches of a line in one go, the table of
// ROM half banks and the WRAM short cuts must give the very machine state, picture, sound and
// bus traffic that single 2-cycle steps and the general routing give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "snes/statehandler.h"
#include "tests/support/clock_programs.h"
#include "tests/support/console_image.h"
#include "tests/support/reference_pair.h"
#include "tests/support/state_bytes.h"

namespace {

struct SnesFree {
  void operator()(Snes* s) const { snes_free(s); }
};
using SnesPtr = std::unique_ptr<Snes, SnesFree>;

using StepByStep = StepByStepScope;

std::vector<uint8_t> stateOf(Snes* snes) { return pair_stateOf(snes); }

// 130 frames pass every screen mode, IRQ mode and timer setting of the program's schedule
// twice.
TEST(ClockEquivalence, WholeFramesMatchTheStepByStepClock) {
  const int frames = 130;
  for (const ClockProgram& program : clock_programs()) {
    SCOPED_TRACE(program.name);
    std::string error;
    std::vector<uint8_t> image = clock_image(program, &error);
    ASSERT_FALSE(image.empty()) << error;
    std::vector<uint64_t> reference, fast;
    {
      StepByStep on(true);
      reference = clock_frameDigests(image, frames);
    }
    {
      StepByStep off(false);
      fast = clock_frameDigests(image, frames);
    }
    ASSERT_EQ(reference.size(), size_t(frames));
    ASSERT_EQ(fast.size(), size_t(frames));
    for (int f = 0; f < frames; f++) ASSERT_EQ(fast[f], reference[f]) << "first difference in frame " << f;
  }
}

// The sound unit's share of many steps, added at once, is the double that adding it step by step
// gives: from debts below zero, below the ratio, on both sides of powers of two (the binade
// [1, 2) rounds both ratios' last bit as a tie), from values whose additions land exactly on
// the next power of two, and far up, for the two ratios and others.
TEST(ClockEquivalence, SoundShareOfManyStepsIsTheRepeatedAddition) {
  auto literal = [](double owed, double ratio, uint64_t steps) {
    for (uint64_t i = 0; i < steps; i++) owed += ratio;
    return owed;
  };
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  const double ratios[] = {0.09547580964504865, 0.09635469896909832, 0.1, 1.0 / 3.0, 0.75, 3.0, 1e-3};
  const double starts[] = {-1024.0, -7.5, -0.3, -0.0, 0.0, 1e-300, 0.0625, 0.3, 0.99999999999999989, 1.0,
                           1.5, 1.9, 2.0, 511.96, 1023.7, 8191.999, 17000.1, 1048576.0,
                           // the first four reach 2, 4, 64 and 512 exactly with the first ratio,
                           // the last two 8 and 64 with the second
                           1.4271451421297074, 3.4271451421297074, 63.42714514212969, 511.4271451421297,
                           7.421871806185409, 63.42187180618539};
  // Up to 128 additions are made as they are, more by binade.
  const uint64_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 63, 100, 127, 128, 129, 131, 1000, 12345, 178683, 1 << 20};
  for (double ratio : ratios) {
    for (double start : starts) {
      for (uint64_t steps : counts) {
        double want = literal(start, ratio, steps);
        double got = snes_addRepeatedly(start, ratio, steps);
        ASSERT_TRUE(same(got, want)) << std::hexfloat << "ratio " << ratio << " from " << start << " x " << steps
                                     << ": " << got << " instead of " << want;
      }
    }
  }
  // Random starts and counts: far up, and as port accesses meet them (a few cycles either side of
  // zero, a few hundred steps).
  struct RandomRuns {
    int runs;
    int scale;      // starts from -8 to 2^(40 + scale) - 8
    uint64_t most;  // steps below this
  };
  std::mt19937_64 rng(99);
  for (const RandomRuns& r : {RandomRuns{400, -26, 200000}, RandomRuns{4000, -36, 300}}) {
    for (int i = 0; i < r.runs; i++) {
      double ratio = ratios[rng() % 2];
      double start = std::ldexp(double(rng() % (1ull << 40)), r.scale) - 8.0;
      uint64_t steps = rng() % r.most;
      ASSERT_TRUE(same(snes_addRepeatedly(start, ratio, steps), literal(start, ratio, steps)))
          << std::hexfloat << "ratio " << ratio << " from " << start << " x " << steps;
    }
  }
}

// A console at a chosen point of a frame, with the clock's inputs set.
struct ClockSetup {
  bool pal;
  uint16_t vPos, hPos;
  bool inVblank, evenFrame, frameInterlace;
  bool hIrq, vIrq, irqCondition;
  uint16_t hTimer, vTimer;
  uint16_t autoJoyTimer;
};

// Puts the clock's inputs into a console.
void applySetup(Snes* s, const ClockSetup& c) {
  const bool inputsChanged = s->hIrqEnabled != c.hIrq || s->vIrqEnabled != c.vIrq ||
                             s->irqCondition != c.irqCondition || s->hTimer != c.hTimer ||
                             s->vTimer != c.vTimer || s->autoJoyTimer != c.autoJoyTimer ||
                             s->inVblank != c.inVblank || s->ppu->evenFrame != c.evenFrame ||
                             s->ppu->frameInterlace != c.frameInterlace;
  s->vPos = c.vPos;
  s->hPos = c.hPos;
  s->inVblank = c.inVblank;
  s->ppu->evenFrame = c.evenFrame;
  s->ppu->frameInterlace = c.frameInterlace;
  s->hIrqEnabled = c.hIrq;
  s->vIrqEnabled = c.vIrq;
  s->irqCondition = c.irqCondition;
  s->hTimer = c.hTimer;
  s->vTimer = c.vTimer;
  s->autoJoyTimer = c.autoJoyTimer;
  s->cpu->irqWanted = false;
  s->apuCatchupCycles = 0.3;
  s->apuSteps = 0;
  // Fields that the clock's quiet stretch rests on, set behind its back; a move of hPos or vPos
  // alone needs no notice.
  if (inputsChanged) snes_dropQuietSpan(s);
}

std::string describe(const ClockSetup& c, int cycles) {
  return testing::PrintToString(std::vector<int>{c.pal, c.vPos, c.hPos, c.inVblank, c.evenFrame, c.frameInterlace,
                                                 c.hIrq, c.vIrq, c.irqCondition, c.hTimer, c.vTimer,
                                                 c.autoJoyTimer, cycles});
}

// One CPU bus cycle: 'r' read, 'w' write, 'i' internal; or 'u', an untimed write.
struct BusCycle {
  char kind;
  uint32_t adr;
  uint8_t val;
};

void PrintTo(const BusCycle& b, std::ostream* os) {
  char text[24];
  std::snprintf(text, sizeof text, "%c%06X=%02X", b.kind, b.adr, b.val);
  *os << text;
}

// Two consoles per timing that stay identical as long as the runs agree, so each case starts
// both from the same machine.
class ClockPair {
 public:
  ClockPair() {
    ConsoleImage palLayout;
    palLayout.region = 2;
    for (bool pal : {false, true}) {
      std::vector<uint8_t> image = console_buildImage(pal ? palLayout : ConsoleImage{});
      reference_[pal].reset(console_newSnes(image));
      fast_[pal].reset(console_newSnes(image));
    }
  }
  bool ok() const { return reference_[0] && fast_[0] && reference_[1] && fast_[1]; }
  const Snes* fast(bool pal) const { return fast_[pal].get(); }

  // Channel 0 set up for a DMA from work RAM to VRAM, a count written before each start keeping
  // the transfers short; HDMA on channel 1, so that every line's HDMA request costs time.
  void prepareDma() {
    for (auto& pair : {&reference_, &fast_}) {
      for (SnesPtr& s : *pair) {
        for (auto [adr, val] : {std::pair{0x4300, 0x01}, {0x4301, 0x18}, {0x4302, 0x00}, {0x4303, 0x40},
                                {0x4304, 0x7E}, {0x4305, 0x10}, {0x4306, 0x00}, {0x4310, 0x00},
                                {0x4311, 0x32}, {0x420C, 0x02}}) {
          snes_write(s.get(), uint32_t(adr), uint8_t(val));
        }
      }
    }
  }

  // snes_runCycles from the setup, both ways; the whole machine must agree afterwards, the
  // processor's IRQ line with it.
  void expectSameRun(const ClockSetup& c, int cycles) {
    Snes* reference = reference_[c.pal].get();
    Snes* fast = fast_[c.pal].get();
    applySetup(reference, c);
    applySetup(fast, c);
    {
      StepByStep on(true);
      snes_runCycles(reference, cycles);
    }
    {
      StepByStep off(false);
      snes_runCycles(fast, cycles);
    }
    ASSERT_EQ(fast->apuCatchupCycles, reference->apuCatchupCycles) << describe(c, cycles);
    ASSERT_TRUE(stateOf(fast) == stateOf(reference)) << describe(c, cycles);
  }

  // The same CPU bus cycles (through the processor's callbacks) from the setup, both ways;
  // after each the clock and IRQ line agree, and after all of them the whole machine.
  void expectSameAccesses(const ClockSetup& c, const std::vector<BusCycle>& cycles) {
    Snes* reference = reference_[c.pal].get();
    Snes* fast = fast_[c.pal].get();
    applySetup(reference, c);
    applySetup(fast, c);
    for (size_t i = 0; i < cycles.size(); i++) {
      {
        StepByStep on(true);
        perform(reference, cycles[i]);
      }
      {
        StepByStep off(false);
        perform(fast, cycles[i]);
      }
      ASSERT_EQ(clockOf(fast), clockOf(reference)) << describe(c, 0) << " after bus cycle " << i << " of "
                                                   << testing::PrintToString(cycles);
    }
    ASSERT_TRUE(stateOf(fast) == stateOf(reference)) << describe(c, 0) << " " << testing::PrintToString(cycles);
  }

 private:
  static void perform(Snes* s, const BusCycle& b) {
    Cpu* cpu = s->cpu;
    switch (b.kind) {
      case 'r': cpu->read(cpu->mem, b.adr); break;
      case 'w': cpu->write(cpu->mem, b.adr, b.val); break;
      case 'u': snes_write(s, b.adr, b.val); break;  // untimed, as the DMA controller writes
      default: cpu->idle(cpu->mem, false); break;
    }
  }
  static std::vector<uint64_t> clockOf(const Snes* s) {
    return {s->cycles, s->hPos, s->vPos, s->irqCondition, s->inIrq, s->cpu->irqWanted, s->cpu->nmiWanted,
            s->autoJoyTimer, s->dma->dmaState, s->inVblank, s->openBus};
  }

 public:

 private:
  SnesPtr reference_[2], fast_[2];
};

// The places where a step does more than count: frame start, vblank starts, HDMA init, line
// rendering, the HDMA line, the refresh, the H timer's position and every kind of line end.
TEST(ClockEquivalence, SpansAcrossEventsLineEndsAndTimerPositions) {
  ClockPair pair;
  ASSERT_TRUE(pair.ok());
  // {pal, vPos, hPos, inVblank, evenFrame, frameInterlace, hIrq, vIrq, irqCondition, hTimer,
  //  vTimer, autoJoyTimer}
  const ClockSetup setups[] = {
      {false, 0, 0, true, false, false, false, false, false, 0x1FF, 0x1FF, 0},       // frame start
      {false, 0, 10, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},      // HDMA init at 16
      {false, 10, 500, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},    // line at 512
      {false, 10, 530, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},    // refresh at 536
      {false, 10, 1100, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},   // HDMA line at 1104
      {false, 10, 1350, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},   // line end 1364
      {false, 224, 1350, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},  // into line 225
      {false, 239, 1350, false, true, false, false, false, false, 0x1FF, 0x1FF, 0},  // overscan: 240
      {false, 240, 1350, true, false, false, false, false, false, 0x1FF, 0x1FF, 0},  // short line 240
      {false, 240, 1350, true, false, true, false, false, false, 0x1FF, 0x1FF, 0},   // interlaced: long
      {false, 261, 1350, true, true, false, false, false, false, 0x1FF, 0x1FF, 0},   // frame end
      {false, 261, 1350, true, true, true, false, false, false, 0x1FF, 0x1FF, 0},    // on to line 262
      {false, 262, 1350, true, true, true, false, false, false, 0x1FF, 0x1FF, 0},    // long frame end
      {true, 310, 1350, true, true, false, false, false, false, 0x1FF, 0x1FF, 0},    // PAL line end
      {true, 311, 1350, true, false, true, false, false, false, 0x1FF, 0x1FF, 0},    // PAL long line
      {true, 311, 1350, true, true, true, false, false, false, 0x1FF, 0x1FF, 0},     // on to line 312
      {true, 311, 1350, true, false, false, false, false, false, 0x1FF, 0x1FF, 0},   // PAL frame end
      {true, 312, 1350, true, false, true, false, false, false, 0x1FF, 0x1FF, 0},    // PAL long frame
      {false, 50, 300, false, true, false, true, false, false, 80, 0x1FF, 0},        // H IRQ at 320
      {false, 50, 300, false, true, false, true, false, true, 80, 0x1FF, 0},         // already held
      {false, 50, 300, false, true, false, true, true, false, 80, 50, 0},            // H+V on its line
      {false, 50, 300, false, true, false, true, true, false, 80, 51, 0},            // H+V other line
      {false, 50, 300, false, true, false, false, true, false, 80, 50, 0},           // V only, its line
      {false, 50, 300, false, true, false, false, true, true, 80, 50, 0},            // V only, held
      {false, 50, 300, false, true, false, false, true, true, 80, 49, 0},            // V only, released
      {false, 49, 1350, false, true, false, false, true, false, 80, 50, 0},          // V line begins
      {false, 50, 0, false, true, false, true, false, false, 0, 0x1FF, 0},           // H IRQ at 0
      {false, 50, 1300, false, true, false, true, false, false, 340, 0x1FF, 0},      // H at 1360
      {false, 50, 1300, false, true, false, true, false, false, 341, 0x1FF, 0},      // beyond the line
      {false, 226, 100, true, true, false, false, false, false, 0x1FF, 0x1FF, 4224}, // joypad busy
      {false, 226, 100, true, true, false, false, false, false, 0x1FF, 0x1FF, 6},    // busy ends
      {false, 226, 100, true, true, false, false, false, false, 0x1FF, 0x1FF, 7},    // odd count
  };
  const int spans[] = {0, 2, 4, 6, 8, 10, 12, 14, 20, 46, 52, 64, 100, 1364, 3000, 9000};
  for (const ClockSetup& c : setups) {
    for (int cycles : spans) {
      pair.expectSameRun(c, cycles);
      if (HasFatalFailure()) return;
    }
  }
}

// A random point of a random frame: often a line where something happens, the H and V timers
// often near the position, now and then the automatic joypad read under way.
template <typename Pick>
ClockSetup randomSetup(Pick& pick) {
  ClockSetup c{};
  c.pal = pick(3) == 0;
  int lines = c.pal ? 312 : 262;
  const int special[] = {0, 1, 224, 225, 239, 240, 241, lines - 1, lines, c.pal ? 311 : 261};
  c.vPos = uint16_t(pick(2) ? special[pick(10)] : pick(lines));
  c.evenFrame = pick(2);
  c.frameInterlace = pick(2);
  c.inVblank = c.vPos >= 240 || (c.vPos >= 225 && pick(2));
  c.hPos = uint16_t(2 * pick(c.vPos == 240 && !c.inVblank ? 1 : 680));
  c.hIrq = pick(2);
  c.vIrq = pick(2);
  c.irqCondition = pick(2);
  c.hTimer = uint16_t(pick(2) ? (c.hPos / 4 + pick(12)) & 0x1FF : pick(0x200));
  c.vTimer = uint16_t(pick(2) ? c.vPos + pick(2) : pick(0x200));
  c.autoJoyTimer = uint16_t(pick(3) == 0 ? 2 * pick(2113) : 0);
  return c;
}

// Random points of random frames, the H timer near the position, spans of access length and
// longer.
TEST(ClockEquivalence, RandomPositionsAndTimers) {
  ClockPair pair;
  ASSERT_TRUE(pair.ok());
  std::mt19937 rng(20240607);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const int spans[] = {6, 8, 12, 46, 48, 52, 8, 6, 200, 1500};
  for (int i = 0; i < 1000; i++) {
    pair.expectSameRun(randomSetup(pick), spans[pick(10)]);
    if (HasFatalFailure()) return;
  }
}

// Random points of random frames, then CPU bus cycles of every kind and duration: plain ROM
// (slow and, after MEMSEL, fast), work RAM and its mirrors, registers that move the clock's
// inputs (NMITIMEN, the H and V timers, MEMSEL, a DMA start), the IRQ acknowledge, the sound
// ports, the slow area; spans that cross events, the refresh and H-timer positions.
TEST(ClockEquivalence, RandomBusCyclesMatchTheStepByStepClock) {
  ClockPair pair;
  ASSERT_TRUE(pair.ok());
  pair.prepareDma();
  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  // Mostly plain memory and internal cycles, as code runs; now and then a register.
  auto busCycle = [&]() -> BusCycle {
    const int kind = pick(100);
    if (kind < 25) return {'i', 0, 0};
    if (kind < 40) return {'r', 0x008000u + uint32_t(pick(0x8000)), 0};
    if (kind < 50) return {'r', 0x808000u + uint32_t(pick(0x8000)), 0};
    if (kind < 55) return {'r', 0xC00000u + uint32_t(pick(0x10000)), 0};
    if (kind < 65) return {'r', 0x7E0000u + uint32_t(pick(0x20000)), 0};
    if (kind < 75) return {'w', uint32_t(pick(2) ? 0x000000 : 0x800000) + uint32_t(pick(0x2000)), uint8_t(pick(256))};
    if (kind < 82) return {'w', 0x7F0000u + uint32_t(pick(0x10000)), uint8_t(pick(256))};
    switch (kind - 82) {
      case 0: case 1: return {'w', 0x004200, uint8_t(pick(256) & 0xB1)};
      case 2: case 3: return {'w', 0x004207u + uint32_t(pick(4)), uint8_t(pick(256))};
      case 4: return {'w', 0x00420D, uint8_t(pick(2))};
      case 5: case 6: return {'r', 0x004211, 0};
      case 7: return {'r', 0x004212, 0};
      case 8: case 9: return {'r', 0x002140u + uint32_t(pick(4)), 0};
      case 10: return {'r', 0x004000u + uint32_t(pick(0x200)), 0};
      case 11: case 12: return {'w', 0x004305, uint8_t(1 + pick(24))};  // channel 0's count, then maybe its start
      case 13: case 14: return {'w', 0x00420B, uint8_t(pick(3) == 0)};
      default: return {'u', uint32_t(pick(2) ? 0x004200 : 0x004207 + pick(4)), uint8_t(pick(256))};
    }
  };
  ClockSetup last{};
  for (int i = 0; i < 800; i++) {
    ClockSetup c = randomSetup(pick);
    if (pick(3) == 0) {
      // Only the position moves, as a test that puts the clock somewhere does: the console's
      // own settings stay; the clock goes back on the line it is on, to another line of the
      // same part of the frame at the same dot, or anywhere.
      const Snes* now = pair.fast(last.pal);
      c.pal = last.pal;
      c.evenFrame = now->ppu->evenFrame;
      c.frameInterlace = now->ppu->frameInterlace;
      c.hIrq = now->hIrqEnabled;
      c.vIrq = now->vIrqEnabled;
      c.irqCondition = now->irqCondition;
      c.hTimer = now->hTimer;
      c.vTimer = now->vTimer;
      c.autoJoyTimer = now->autoJoyTimer;
      switch (pick(3)) {
        case 0:
          c.vPos = now->vPos;
          c.hPos = uint16_t(2 * pick(now->hPos / 2 + 1));
          c.inVblank = now->inVblank;
          break;
        case 1: {
          const int visible[] = {0, 1, 100, 224};
          const int vblank[] = {225, 239, 240, 241, 261};
          c.vPos = uint16_t(now->inVblank ? vblank[pick(5)] : visible[pick(4)]);
          c.hPos = now->hPos;
          c.inVblank = now->inVblank;
          break;
        }
        default: break;
      }
    }
    last = c;
    std::vector<BusCycle> cycles;
    for (int k = 0, n = 1 + pick(400); k < n; k++) cycles.push_back(busCycle());
    pair.expectSameAccesses(c, cycles);
    if (HasFatalFailure()) return;
  }
}

// A quiet stretch worked out on one line is not taken to another: the clock is put on a line
// whose events differ (line 0's HDMA init, the short line 240, PAL's long line 311 against the
// line before it) at a dot inside the stretch, with HDMA on so that every request costs time.
TEST(ClockEquivalence, QuietStretchStaysOnItsLine) {
  struct Move {
    const char* what;
    bool pal, evenFrame, interlace;
    uint16_t fromLine, fromDot, toLine, toDot;
  };
  const Move moves[] = {
      {"to line 0 before its HDMA init", false, true, false, 100, 4, 0, 12},
      {"to the short line 240 near its end", false, false, false, 241, 1200, 240, 1300},
      {"from PAL's long line 311 to the line before it", true, false, true, 311, 1200, 310, 1340},
  };
  ClockPair pair;
  ASSERT_TRUE(pair.ok());
  pair.prepareDma();
  for (const Move& m : moves) {
    SCOPED_TRACE(m.what);
    ClockSetup c{};
    c.pal = m.pal;
    c.evenFrame = m.evenFrame;
    c.frameInterlace = m.interlace;
    c.vPos = m.fromLine;
    c.hPos = m.fromDot;
    c.inVblank = m.fromLine >= 225;
    c.hTimer = c.vTimer = 0x1FF;
    pair.expectSameAccesses(c, {{'i', 0, 0}});  // an access the general way works out the stretch
    c.vPos = m.toLine;
    c.hPos = m.toDot;
    pair.expectSameAccesses(c, std::vector<BusCycle>(40, BusCycle{'i', 0, 0}));
    if (HasFatalFailure()) return;
  }
}

// The checking build stops where a field that the cached quiet stretch rests on is set directly
// without snes_dropQuietSpan: the H IRQ switched on a few dots ahead of the clock, which the
// stretch would let the processor run past.
TEST(ClockCheckDeathTest, FieldSetBehindTheQuietStretchStopsTheCheckingBuild) {
#if !TDB_CHECK_CLOCK
  GTEST_SKIP() << "only the checking build (TDB_CHECK_CLOCK=ON) checks the quiet stretch";
#else
  SnesPtr snes(console_newSnes(console_buildImage(ConsoleImage{})));
  ASSERT_TRUE(snes);
  Cpu* cpu = snes->cpu;
  snes->vPos = 100;
  snes->hPos = 600;
  snes_dropQuietSpan(snes.get());
  cpu->idle(cpu->mem, false);  // the general way: the stretch runs to the HDMA request at 1104
  ASSERT_EQ(snes->quietTo, 1104u);
  for (int i = 0; i < 4; i++) cpu->idle(cpu->mem, false);  // quiet, and checked
  snes->hIrqEnabled = true;
  snes->hTimer = 160;  // hPos 640
  EXPECT_DEATH(
      {
        for (int i = 0; i < 20; i++) cpu->idle(cpu->mem, false);
      },
      "set without snes_dropQuietSpan");
  // Told, the clock stops at the timer's position and raises the IRQ.
  snes_dropQuietSpan(snes.get());
  for (int i = 0; i < 20; i++) cpu->idle(cpu->mem, false);
  EXPECT_TRUE(snes->inIrq);
#endif
}

// The fast reads take their time from the table of the MEMSEL setting in use; the checking
// build stops where the setting was changed behind that table's back.
TEST(ClockCheckDeathTest, MemselSetBehindTheReadTimesStopsTheCheckingBuild) {
#if !TDB_CHECK_CLOCK
  GTEST_SKIP() << "only the checking build (TDB_CHECK_CLOCK=ON) checks the read times";
#else
  SnesPtr snes(console_newSnes(console_buildImage(ConsoleImage{})));
  ASSERT_TRUE(snes);
  snes_cpuRead(snes.get(), 0x808000);
  snes->fastMem = true;
  EXPECT_DEATH(snes_cpuRead(snes.get(), 0x808000), "without snes_setFastMem");
  snes_setFastMem(snes.get(), true);
  const uint64_t before = snes->cycles;
  snes_cpuRead(snes.get(), 0x808000);
  EXPECT_EQ(snes->cycles - before, 6u);
#endif
}

// The sound unit's timers tick at cycles worked out ahead; the prescalers' countdowns that a
// saved state holds are those that counting down every cycle gives, with timers switched on,
// off and retargeted on the way, and again after a state with other countdowns is loaded.
TEST(ClockEquivalence, SoundTimersCountAsEveryCycleCountsThem) {
  struct ModelTimer {
    int cycles = 0, divider = 0, target = 0, counter = 0;
    bool enabled = false;
  };
  const int periods[3] = {128, 128, 16};
  ModelTimer model[3];
  auto modelCycle = [&]() {
    for (int i = 0; i < 3; i++) {
      ModelTimer& t = model[i];
      if (t.cycles == 0) {
        t.cycles = periods[i];
        if (t.enabled && (t.divider = (t.divider + 1) & 0xFF) == t.target) {
          t.divider = 0;
          t.counter = (t.counter + 1) & 0x0F;
        }
      }
      t.cycles--;
    }
  };
  auto control = [&](Apu* apu, uint8_t f1) {
    apu_write(apu, 0xF1, f1);
    for (int i = 0; i < 3; i++) {
      bool on = f1 & (1 << i);
      if (on && !model[i].enabled) model[i].divider = model[i].counter = 0;
      model[i].enabled = on;
    }
  };
  auto save = [](Apu* apu) { return test_stateBytes(apu, apu_handleState); };
  const size_t kTimers = 16;  // flag, 11 bytes of ports and the DSP address, the cycle count
  SnesPtr snes(console_newSnes(console_buildImage(ConsoleImage{})));
  ASSERT_TRUE(snes);
  Apu* apu = snes->apu;
  apu_reset(apu);
  auto check = [&](int at) {
    std::vector<uint8_t> state = save(apu);
    for (int i = 0; i < 3; i++) {
      const uint8_t* t = &state[kTimers + 5 * size_t(i)];  // enabled, cycles, divider, target, counter
      ASSERT_EQ(t[1], model[i].cycles) << "timer " << i << " at cycle " << at;
      ASSERT_EQ(t[2], model[i].divider) << "timer " << i << " at cycle " << at;
      ASSERT_EQ(t[4], model[i].counter) << "timer " << i << " at cycle " << at;
    }
  };
  const uint8_t targets[3] = {3, 0, 5};
  for (int i = 0; i < 3; i++) {
    apu_write(apu, uint16_t(0xFA + i), targets[i]);
    model[i].target = targets[i];
  }
  std::mt19937 rng(5);
  for (int k = 0; k < 6000; k++) {
    if (k % 997 == 0) control(apu, uint8_t(rng() & 7));
    if (k % 1511 == 0) {
      int i = int(rng() % 3);
      uint8_t target = uint8_t(rng() % 8);
      apu_write(apu, uint16_t(0xFA + i), target);
      model[i].target = target;
    }
    if (k == 3000) {
      // Other countdowns, as a state from elsewhere holds them.
      std::vector<uint8_t> state = save(apu);
      const int countdowns[3] = {5, 77, 3};
      for (int i = 0; i < 3; i++) {
        state[kTimers + 5 * size_t(i) + 1] = uint8_t(countdowns[i]);
        model[i].cycles = countdowns[i];
      }
      StateHandler* sh = sh_init(false, state.data(), int(state.size()));
      apu_handleState(apu, sh);
      sh_free(sh);
    }
    apu_cycle(apu);
    modelCycle();
    check(k);
    if (HasFatalFailure()) return;
  }
}

// Every address the table of ROM half banks serves reads what the cartridge's own routing
// reads, under each map, with and without battery RAM, and after a second load.
TEST(ClockEquivalence, RomTableReadsWhatTheCartridgeMaps) {
  struct MapRow {
    const char* name;
    ConsoleImage layout;
  };
  auto layout = [](int map, uint32_t size, uint8_t chips, uint8_t ramCode) {
    ConsoleImage l;
    l.map = map;
    l.size = size;
    l.chips = chips;
    l.ramSizeCode = ramCode;
    return l;
  };
  const MapRow rows[] = {
      {"LoROM 32K", layout(1, 0x8000, 0, 0)},
      {"LoROM 96K mirrored", layout(1, 0x18000, 0, 0)},
      {"LoROM battery 2K", layout(1, 0x20000, 2, 1)},
      {"LoROM battery 32K", layout(1, 0x40000, 2, 5)},
      {"HiROM", layout(2, 0x40000, 0, 0)},
      {"HiROM battery 8K", layout(2, 0x60000, 2, 3)},
      {"ExHiROM", layout(3, 0x420000, 0, 0)},
  };
  const uint16_t offsets[] = {0x0000, 0x0001, 0x1FFF, 0x2000, 0x2100, 0x4016, 0x4200, 0x4300, 0x5FFF,
                              0x6000, 0x6001, 0x7FFF, 0x8000, 0x8001, 0xC000, 0xFFC0, 0xFFFF};
  std::mt19937 rng(7);
  for (const MapRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint8_t> image = console_buildImage(row.layout);
    for (size_t i = 0; i < image.size(); i += 97) image[i] = uint8_t(i * 13 + 5);
    SnesPtr snes(console_newSnes(image));
    ASSERT_TRUE(snes);
    Cart* cart = snes->cart;
    for (uint32_t i = 0; i < cart->ramSize; i++) cart->ram[i] = uint8_t(i * 7 + 1);
    snes->openBus = 0x5A;
    int served = 0;
    for (int bank = 0; bank < 256; bank++) {
      std::vector<uint16_t> probe(std::begin(offsets), std::end(offsets));
      for (int k = 0; k < 16; k++) probe.push_back(uint16_t(rng()));
      for (uint16_t offset : probe) {
        const uint8_t* page = cart->romPages[bank << 1 | offset >> 15];
        if (page == nullptr) continue;
        served++;
        ASSERT_NE(bank & 0xFE, 0x7E) << "work RAM banks come before the cartridge";
        uint8_t rom = 0;
        ASSERT_TRUE(cart_peekRom(cart, uint8_t(bank), offset, &rom)) << std::hex << bank << ":" << offset;
        ASSERT_EQ(page[offset & 0x7FFF], cart_read(cart, uint8_t(bank), offset)) << std::hex << bank << ":" << offset;
        ASSERT_EQ(snes_rread(snes.get(), uint32_t(bank) << 16 | offset), rom) << std::hex << bank << ":" << offset;
      }
    }
    EXPECT_GT(served, 0);
    // The bus's page table: where it holds memory, reads give what the general routing reads,
    // at the access time the routing charges; writes reach work RAM only, and all of it.
    for (uint8_t& b : snes->ram) b = uint8_t(rng());
    for (int page = 0; page < 2048; page++) {
      const uint32_t base = uint32_t(page) << 13;
      const uint32_t bank = base >> 16;
      const bool wram = bank == 0x7E || bank == 0x7F || ((bank & 0x7F) < 0x40 && (base & 0xFFFF) == 0);
      ASSERT_EQ(snes->writePages[page] != nullptr, wram) << std::hex << base;
      for (uint32_t offset : {0u, 1u, 0x1FFFu, uint32_t(rng() & 0x1FFF)}) {
        const uint32_t adr = base | offset;
        if (const uint8_t* read = snes->readPages[page]) {
          uint8_t routed;
          {
            StepByStep on(true);
            routed = snes_rread(snes.get(), adr);
          }
          ASSERT_EQ(read[offset], routed) << std::hex << adr;
          for (bool fastMem : {false, true}) {
            snes->fastMem = fastMem;
            EXPECT_EQ(snes->readCycles[fastMem][page], snes_getAccessTime(snes.get(), adr)) << std::hex << adr;
          }
          snes->fastMem = false;
        } else {
          EXPECT_EQ(cart->romPages[page >> 2], nullptr) << std::hex << adr;
        }
        if (uint8_t* write = snes->writePages[page]) {
          const uint32_t index = bank >= 0x7E && bank <= 0x7F ? adr & 0x1FFFF : offset;
          ASSERT_EQ(write + offset, &snes->ram[index]) << std::hex << adr;
        }
      }
    }
    // Every half bank that is ROM throughout is in the table: upper halves outside work RAM.
    for (int bank = 0; bank < 256; bank++) {
      if (bank == 0x7E || bank == 0x7F) continue;
      EXPECT_NE(cart->romPages[bank << 1 | 1], nullptr) << std::hex << bank;
    }
  }
  // A second image replaces the table: no page of the first survives.
  std::vector<uint8_t> first = console_buildImage(layout(1, 0x20000, 0, 0));
  std::vector<uint8_t> second = console_buildImage(layout(2, 0x40000, 0, 0));
  second[0x18123] = 0xA7;
  SnesPtr snes(console_newSnes(first));
  ASSERT_TRUE(snes);
  ASSERT_TRUE(snes_loadRom(snes.get(), second.data(), int(second.size())));
  EXPECT_EQ(snes_rread(snes.get(), 0x418123), 0xA7);
  EXPECT_EQ(snes_rread(snes.get(), 0xC18123), 0xA7);
  EXPECT_EQ(snes->cart->romPages[0x41 << 1 | 1], snes->cart->rom + 0x18000);
}

}  // namespace
