// The console's fast paths against its step-by-step reference: the clock that runs the quiet
// stretches of a line in one go, the table of ROM half banks and the WRAM short cuts must give
// the very machine state, picture, sound and bus traffic that single 2-cycle steps and the
// general routing give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "tests/support/clock_programs.h"
#include "tests/support/console_image.h"

namespace {

struct SnesFree {
  void operator()(Snes* s) const { snes_free(s); }
};
using SnesPtr = std::unique_ptr<Snes, SnesFree>;

// Sets the reference mode for one scope.
struct StepByStep {
  explicit StepByStep(bool on) : saved(snes_stepByStep) { snes_stepByStep = on; }
  ~StepByStep() { snes_stepByStep = saved; }
  bool saved;
};

std::vector<uint8_t> stateOf(Snes* snes) {
  std::vector<uint8_t> state(size_t(snes_saveState(snes, nullptr)));
  snes_saveState(snes, state.data());
  return state;
}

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
  const uint64_t counts[] = {0, 1, 2, 3, 7, 8, 9, 10, 100, 1000, 12345, 178683, 1 << 20};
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
  std::mt19937_64 rng(99);
  for (int i = 0; i < 400; i++) {
    double ratio = ratios[rng() % 2];
    double start = std::ldexp(double(rng() % (1ull << 40)), -26) - 8.0;  // -8 to 16376
    uint64_t steps = rng() % 200000;
    ASSERT_TRUE(same(snes_addRepeatedly(start, ratio, steps), literal(start, ratio, steps)))
        << std::hexfloat << "ratio " << ratio << " from " << start << " x " << steps;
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
}

std::string describe(const ClockSetup& c, int cycles) {
  return testing::PrintToString(std::vector<int>{c.pal, c.vPos, c.hPos, c.inVblank, c.evenFrame, c.frameInterlace,
                                                 c.hIrq, c.vIrq, c.irqCondition, c.hTimer, c.vTimer,
                                                 c.autoJoyTimer, cycles});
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

// Random points of random frames, the H timer near the position, spans of access length and
// longer.
TEST(ClockEquivalence, RandomPositionsAndTimers) {
  ClockPair pair;
  ASSERT_TRUE(pair.ok());
  std::mt19937 rng(20240607);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const int spans[] = {6, 8, 12, 46, 48, 52, 8, 6, 200, 1500};
  for (int i = 0; i < 1000; i++) {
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
    pair.expectSameRun(c, spans[pick(10)]);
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
