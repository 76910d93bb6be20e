// The audio unit: the boot ROM's upload protocol over the ports, timers, the ROM/RAM switch,
// the I/O page, reset, the catch-up entry point and the state record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "snes/apu.h"
#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/spc.h"
#include "snes/statehandler.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/reference_pair.h"
#include "tests/support/spc_console.h"
#include "tests/support/spc_ipl.h"
#include "tests/support/state_bytes.h"

namespace {

class ApuTest : public SpcConsoleTest {
 protected:
  void cycles(int n) {
    for (int k = 0; k < n; k++) apu_cycle(apu);
  }
};

// Echoes main port 1 plus one into output port 1, after saying $5A on port 0.
const char* kEchoProgram = R"(
        mov a, #$5a
        mov $f4, a
loop:   mov a, $f5
        inc a
        mov $f5, a
        bra loop
)";

TEST_F(ApuTest, BootRomReceivesAProgramThroughThePortsAndStartsIt) {
  std::vector<uint8_t> program = spcAsmBytes(kEchoProgram, 0x0300);
  ASSERT_FALSE(program.empty());
  std::vector<uint8_t> data = program;
  for (int k = 0; data.size() < 300; k++) data.push_back(uint8_t(k * 7 + 1));  // crosses a page
  ASSERT_TRUE(spcIplUpload(apu, 0x0300, data, 0x0300));
  for (size_t k = 0; k < data.size(); k++) ASSERT_EQ(apu->ram[0x0300 + k], data[k]) << k;
  apu_runCycles(apu, 100);
  EXPECT_EQ(apu->outPorts[0], 0x5A);
  for (uint8_t value : {7, 0x41, 0xFF}) {
    apu->inPorts[1] = value;
    apu_runCycles(apu, 100);
    EXPECT_EQ(apu->outPorts[1], uint8_t(value + 1));
  }
  EXPECT_TRUE(apu->romReadable);  // the program never wrote $F1
}

TEST_F(ApuTest, BootRomTakesSeveralBlocksBeforeStarting) {
  std::vector<uint8_t> table(255);  // 255 bytes: the kick after it wraps past zero
  for (size_t k = 0; k < table.size(); k++) table[k] = uint8_t(255 - k);
  std::vector<uint8_t> program = spcAsmBytes(R"(
        mov y, #$10
        mov a, $2000+y
        mov $f4, a
loop:   bra loop
)", 0x0500);
  ASSERT_FALSE(program.empty());
  ASSERT_TRUE(spcIplSend(apu, {{0x2000, table}, {0x0500, program}}, 0x0500));
  for (size_t k = 0; k < table.size(); k++) ASSERT_EQ(apu->ram[0x2000 + k], table[k]) << k;
  apu_runCycles(apu, 100);
  EXPECT_EQ(apu->outPorts[0], 255 - 0x10);
}

TEST_F(ApuTest, MainBusPortReadCatchesTheSoundUnitUp) {
  snes_reset(snes, true);
  snes_runCycles(snes, 100000);  // owes the unit about 4770 cycles; nothing has run yet
  EXPECT_EQ(apu->cycles, 0u);
  double owed = snes->apuCatchupCycles;
  EXPECT_EQ(snes_readBBus(snes, 0x40), 0xAA);  // the boot ROM cleared page 0 and signalled
  EXPECT_EQ(snes_readBBus(snes, 0x41), 0xBB);
  EXPECT_GE(double(apu->cycles), owed - 1);
  EXPECT_LT(snes->apuCatchupCycles, 1.0);     // only the fraction is left owing
  EXPECT_GT(snes->apuCatchupCycles, -12.0);  // paid up to within one instruction
  snes_writeBBus(snes, 0x40, 0xCC);
  EXPECT_EQ(apu->inPorts[0], 0xCC);
}

// A port access runs the unit for what is owed, the steps whose share is still counted added
// in: it skips the catch-up only while less than a whole cycle is surely owed. Against the
// reference machine, which settles the debt and catches up at every access: debts below one
// cycle by far and by a hair, exactly one, a hair above, and one whose rounded additions reach
// one although the sum of the steps at once falls short of it.
TEST(ApuCatchup, PortAccessPaysExactlyWhatTheReferencePays) {
  const double ratio = 0.09547580964504865;  // NTSC
  auto literal = [&](double owed, uint64_t steps) {
    for (uint64_t i = 0; i < steps; i++) owed += ratio;
    return owed;
  };
  // Debts whose additions land on both sides of one; found by stepping the start by its ulps.
  auto startFor = [&](uint64_t steps, auto wanted) {
    const double base = 1.0 - double(steps) * ratio;
    const int ulp = std::ilogb(base) - 52;
    for (int k = -4000; k <= 4000; k++) {
      const double owed = base + std::ldexp(double(k), ulp);
      if (wanted(owed, literal(owed, steps))) return owed;
    }
    ADD_FAILURE() << "no start for " << steps << " steps";
    return 0.0;
  };
  struct Case {
    const char* what;
    double owed;
    uint64_t steps;
  };
  const Case cases[] = {
      {"far below one", 0.2, 5},
      {"below one by a hair", startFor(40, [](double, double e) { return e < 1.0 && e > 1.0 - 0x1p-40; }), 40},
      {"exactly one", 1.0 - 5.0 * ratio, 5},  // each addition exact below one
      {"above one by a hair", startFor(26, [](double, double e) { return e > 1.0 && e < 1.0 + 0x1p-40; }), 26},
      {"the additions reach one, the product does not",
       startFor(1000, [&](double o, double e) { return e >= 1.0 && o + 1000.0 * ratio < 1.0; }), 1000},
      {"owed far back, many steps", -900.0, 9500},
      {"no steps counted", 3.25, 0},
      {"more steps than the estimate takes", -1000.0, 70000},
  };
  for (const Case& c : cases) {
    for (bool write : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (write ? ", a write" : ", a read"));
      Snes* consoles[2] = {snes_init(), snes_init()};
      for (int i = 0; i < 2; i++) {
        Snes* s = consoles[i];
        snes_reset(s, true);
        s->apuCatchupCycles = c.owed;
        s->apuSteps = c.steps;
        StepByStepScope reference(i == 1);
        if (write) {
          snes_writeBBus(s, 0x41, 0x5A);
        } else {
          snes_readBBus(s, 0x40);
        }
        snes_runCycles(s, 0);  // the counted steps go into the debt
      }
      const double owed = literal(c.owed, c.steps);
      EXPECT_EQ(consoles[0]->apu->cycles, consoles[1]->apu->cycles);
      EXPECT_EQ(consoles[0]->apu->cycles != 0, owed >= 1.0);
      EXPECT_EQ(consoles[0]->apuCatchupCycles, owed - double(consoles[0]->apu->cycles));
      EXPECT_EQ(std::memcmp(&consoles[0]->apuCatchupCycles, &consoles[1]->apuCatchupCycles, sizeof(double)), 0);
      EXPECT_EQ(consoles[0]->apu->inPorts[1], write ? 0x5A : 0);
      for (Snes* s : consoles) snes_free(s);
    }
  }
}

TEST_F(ApuTest, ResetStartsTheSoundCpuInTheBootRom) {
  EXPECT_EQ(apu_runCycles(apu, 1), 8);  // the reset sequence: 5 reads, an idle, the vector
  EXPECT_EQ(apu->spc->pc, 0xFFC0);
  EXPECT_EQ(apu->spc->sp, 0xFD);
  EXPECT_EQ(apu_runCycles(apu, 1), 2);  // MOV X,#$EF
  EXPECT_EQ(apu->spc->x, 0xEF);
}

TEST_F(ApuTest, ResetClearsSoundRamPortsTimersAndTheDsp) {
  std::memset(apu->ram, 0x5A, sizeof apu->ram);
  apu->romReadable = false;
  apu->dspAdr = 0x33;
  apu->cycles = 12345;
  for (int k = 0; k < 6; k++) apu->inPorts[k] = uint8_t(k + 1);
  for (int k = 0; k < 4; k++) apu->outPorts[k] = uint8_t(k + 9);
  apu->timer[1] = {5, 6, 7, 8, true};
  dsp_write(apu->dsp, 0x0C, 0x40);
  apu->spc->pc = 0x1234;
  apu_reset(apu);
  for (int adr = 0; adr < 0x10000; adr++) ASSERT_EQ(apu->ram[adr], 0) << adr;
  EXPECT_TRUE(apu->romReadable);
  EXPECT_EQ(apu->dspAdr, 0);
  EXPECT_EQ(apu->cycles, 0u);
  for (uint8_t p : apu->inPorts) EXPECT_EQ(p, 0);
  for (uint8_t p : apu->outPorts) EXPECT_EQ(p, 0);
  for (const Timer& t : apu->timer) {
    EXPECT_EQ(t.cycles, 0);
    EXPECT_EQ(t.divider, 0);
    EXPECT_EQ(t.target, 0);
    EXPECT_EQ(t.counter, 0);
    EXPECT_FALSE(t.enabled);
  }
  EXPECT_EQ(dsp_read(apu->dsp, 0x0C), 0);
  EXPECT_EQ(dsp_read(apu->dsp, 0x7C), 0xFF);
  EXPECT_TRUE(apu->spc->resetWanted);
}

struct RomCase {
  uint16_t adr;
  bool romVisible;
  uint8_t expected;
};

TEST_F(ApuTest, BootRomOverlaysTheTopOfRamForReadsOnly) {
  for (int adr = 0xFFBF; adr <= 0xFFFF; adr++) apu_write(apu, uint16_t(adr), 0x11);
  const RomCase cases[] = {
      {0xFFBF, true, 0x11}, {0xFFC0, true, 0xCD}, {0xFFC1, true, 0xEF}, {0xFFFE, true, 0xC0},
      {0xFFFF, true, 0xFF}, {0xFFBF, false, 0x11}, {0xFFC0, false, 0x11}, {0xFFFF, false, 0x11},
  };
  for (const RomCase& c : cases) {
    apu_write(apu, 0xF1, c.romVisible ? 0x80 : 0x00);
    EXPECT_EQ(apu_read(apu, c.adr), c.expected) << std::hex << c.adr << " rom " << c.romVisible;
  }
  EXPECT_EQ(std::memcmp(apu_bootRom, "\xCD\xEF\xBD\xE8", 4), 0);
}

TEST_F(ApuTest, ResetVectorComesFromRamOnceTheRomIsHidden) {
  apu->ram[0xFFFE] = 0x00;
  apu->ram[0xFFFF] = 0x12;
  apu->romReadable = false;
  apu_runCycles(apu, 1);
  EXPECT_EQ(apu->spc->pc, 0x1200);
}

// Timers 0 and 1 tick every 128 cycles, timer 2 every 16, the first tick on cycle 0 after
// reset; the counter steps when the tick count since the last step reaches the target.
struct TimerCase {
  const char* name;
  int timer;
  uint8_t target;
  int enableAt;  // cycle at which target and enable are written
  int cycles;
  uint8_t counter;
};

const TimerCase kTimerCases[] = {
    {"timer 0, target 4: three ticks are not enough", 0, 4, 0, 384, 0},
    {"timer 0, target 4: the fourth tick at cycle 384 steps it", 0, 4, 0, 385, 1},
    {"timer 0, target 4: thirteen ticks", 0, 4, 0, 128 * 12 + 1, 3},
    {"timer 1, target 1: every tick", 1, 1, 0, 128 * 5 + 1, 6},
    {"timer 2, target 3: every 48 cycles", 2, 3, 0, 16 * 8 + 1, 3},
    {"timer 2, target 1: the counter wraps at 16", 2, 1, 0, 16 * 17 + 1, 2},
    {"timer 1, target 0 acts as 256", 1, 0, 0, 128 * 255 + 1, 1},
    {"timer 1, target 0: 255 ticks are not enough", 1, 0, 0, 128 * 255, 0},
    {"timer 0 enabled late: the prescaler ran while it was off", 0, 1, 64, 129, 1},
    {"timer 0 enabled late: no tick before the prescaler's", 0, 1, 64, 128, 0},
};

TEST_F(ApuTest, TimersStepByTheirDividers) {
  for (const TimerCase& c : kTimerCases) {
    SCOPED_TRACE(c.name);
    apu_reset(apu);
    for (int k = 0; k < c.cycles; k++) {
      if (k == c.enableAt) {
        apu_write(apu, uint16_t(0xFA + c.timer), c.target);
        apu_write(apu, 0xF1, uint8_t(1 << c.timer));
      }
      apu_cycle(apu);
    }
    EXPECT_EQ(apu->timer[c.timer].counter, c.counter);
    EXPECT_EQ(apu_read(apu, uint16_t(0xFD + c.timer)), c.counter);
    EXPECT_EQ(apu_read(apu, uint16_t(0xFD + c.timer)), 0) << "reading clears the counter";
    for (int other = 0; other < 3; other++) {
      if (other != c.timer) {
        EXPECT_EQ(apu->timer[other].counter, 0);
      }
    }
  }
}

TEST_F(ApuTest, EnablingATimerClearsItOnlyFromDisabled) {
  apu_write(apu, 0xFA, 1);
  apu_write(apu, 0xF1, 0x01);
  cycles(128 * 3 + 1);
  ASSERT_EQ(apu->timer[0].counter, 4);
  apu_write(apu, 0xF1, 0x01);  // already on: left alone
  EXPECT_EQ(apu->timer[0].counter, 4);
  apu_write(apu, 0xF1, 0x00);  // off keeps the count
  EXPECT_EQ(apu->timer[0].counter, 4);
  cycles(128 * 2);
  EXPECT_EQ(apu->timer[0].counter, 4);
  apu_write(apu, 0xF1, 0x01);  // on from off clears counter and divider
  EXPECT_EQ(apu->timer[0].counter, 0);
  EXPECT_EQ(apu->timer[0].divider, 0);
}

TEST_F(ApuTest, SoundCpuReadsTimerCountersThroughItsBus) {
  const char* program = R"(
        mov $fa, #$02       ; timer 0 target 2
        mov $f1, #$01       ; timer 0 on, boot ROM hidden
wait:   mov a, $fd
        beq wait
        mov $f4, a
        stop
)";
  std::vector<uint8_t> code = spcAsmBytes(program, 0x0400);
  ASSERT_FALSE(code.empty());
  std::memcpy(apu->ram + 0x0400, code.data(), code.size());
  apu->ram[0xFFFE] = 0x00;
  apu->ram[0xFFFF] = 0x04;
  apu->romReadable = false;
  apu_runCycles(apu, 700);
  EXPECT_EQ(apu->outPorts[0], 1);
  EXPECT_TRUE(apu->spc->stopped);
  uint32_t before = apu->cycles;
  EXPECT_EQ(apu_runCycles(apu, 10), 10);  // stopped: waiting idle cycles, the unit keeps time
  EXPECT_EQ(apu->cycles, before + 10);
}

struct IoReadCase {
  uint16_t adr;
  uint8_t expected;
};

TEST_F(ApuTest, IoPageRegistersAsTheSoundCpuSeesThem) {
  for (int adr = 0xF0; adr <= 0xFF; adr++) apu->ram[adr] = 0xEE;
  for (int k = 0; k < 4; k++) apu->inPorts[k] = uint8_t(0x10 + k);
  apu_write(apu, 0xF8, 0x48);
  apu_write(apu, 0xF9, 0x49);
  apu_write(apu, 0xFA, 0x30);
  apu_write(apu, 0xF4, 0x99);  // to the main CPU, not back to these reads
  apu_write(apu, 0xF2, 0x2C);
  apu_write(apu, 0xF3, 0x5D);
  const IoReadCase cases[] = {
      {0xF0, 0x00}, {0xF1, 0x00}, {0xF2, 0x2C}, {0xF3, 0x5D}, {0xF4, 0x10}, {0xF5, 0x11},
      {0xF6, 0x12}, {0xF7, 0x13}, {0xF8, 0x48}, {0xF9, 0x49}, {0xFA, 0x00}, {0xFB, 0x00},
      {0xFC, 0x00}, {0xFD, 0x00}, {0x01F4, 0x00}, {0x00EF, 0x00},
  };
  for (const IoReadCase& c : cases) EXPECT_EQ(apu_read(apu, c.adr), c.expected) << std::hex << c.adr;
  EXPECT_EQ(apu->outPorts[0], 0x99);
  EXPECT_EQ(apu->ram[0xF4], 0x99);  // every write also lands in RAM
  EXPECT_EQ(apu->ram[0xFA], 0x30);
  EXPECT_EQ(dsp_read(apu->dsp, 0x2C), 0x5D);
}

TEST_F(ApuTest, DspAddressesFromEightyUpOnlyReadTheMirror) {
  apu_write(apu, 0xF2, 0x0C);
  apu_write(apu, 0xF3, 0x22);
  apu_write(apu, 0xF2, 0x8C);
  apu_write(apu, 0xF3, 0x77);  // ignored
  EXPECT_EQ(dsp_read(apu->dsp, 0x0C), 0x22);
  EXPECT_EQ(apu_read(apu, 0xF3), 0x22);  // register $8C & $7F
}

TEST_F(ApuTest, ControlBitsClearTheInputPortPairs) {
  for (int k = 0; k < 4; k++) apu->inPorts[k] = 0xAB;
  apu_write(apu, 0xF1, 0x10);
  EXPECT_EQ(apu->inPorts[0], 0);
  EXPECT_EQ(apu->inPorts[1], 0);
  EXPECT_EQ(apu->inPorts[2], 0xAB);
  apu_write(apu, 0xF1, 0x20);
  EXPECT_EQ(apu->inPorts[2], 0);
  EXPECT_EQ(apu->inPorts[3], 0);
}

TEST_F(ApuTest, DspProducesASampleOnCycleZeroThenEveryThirtyTwo) {
  const int counts[][2] = {{1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}, {32 * 533, 533}};
  for (auto [n, samples] : counts) {
    apu_reset(apu);
    cycles(n);
    EXPECT_EQ(apu->dsp->sampleOffset, samples) << n << " cycles";
  }
}

TEST_F(ApuTest, RunCyclesRunsWholeInstructionsAndReportsThem) {
  EXPECT_EQ(apu_runCycles(apu, 0), 0);
  EXPECT_EQ(apu_runCycles(apu, -5), 0);
  EXPECT_EQ(apu->cycles, 0u);
  EXPECT_TRUE(apu->spc->resetWanted);
  for (int wanted : {1, 7, 100, 1000, 17000}) {
    uint32_t before = apu->cycles;
    int ran = apu_runCycles(apu, wanted);
    EXPECT_GE(ran, wanted);
    EXPECT_LT(ran, wanted + 12);  // at most one instruction beyond
    EXPECT_EQ(apu->cycles - before, uint32_t(ran));
  }
}

std::vector<uint8_t> saveApu(Apu* apu) { return test_stateBytes(apu, apu_handleState); }

void loadApu(Apu* apu, const std::vector<uint8_t>& bytes) {
  StateHandler* sh = sh_init(false, bytes.data(), int(bytes.size()));
  apu_handleState(apu, sh);
  EXPECT_EQ(sh->offset, int(bytes.size()));
  sh_free(sh);
}

TEST_F(ApuTest, StateRoundTripResumesTheSameMachine) {
  ASSERT_TRUE(spcIplUpload(apu, 0x0300, spcAsmBytes(kEchoProgram, 0x0300), 0x0300));
  apu_write(apu, 0xFB, 3);
  apu->timer[1].enabled = true;
  apu_runCycles(apu, 5000);
  std::vector<uint8_t> state = saveApu(apu);
  // Field order: romReadable, dspAdr, six in-ports, four out-ports, cycles, the timers, RAM.
  EXPECT_EQ(state[0], 1);
  EXPECT_EQ(state[1], apu->dspAdr);
  EXPECT_EQ(state[8], apu->outPorts[0]);
  EXPECT_EQ(std::memcmp(&state[12], &apu->cycles, 4), 0);
  EXPECT_EQ(state[16 + 5], 1);  // timer 1 enabled
  EXPECT_EQ(state[16 + 5 + 3], 3);  // timer 1 target
  EXPECT_EQ(std::memcmp(&state[31], apu->ram, 0x10000), 0);

  apu->inPorts[1] = 0x20;
  apu_runCycles(apu, 3000);
  std::vector<uint8_t> after = saveApu(apu);
  uint8_t out1 = apu->outPorts[1];

  apu_runCycles(apu, 999);  // somewhere else entirely, then back
  loadApu(apu, state);
  EXPECT_TRUE(apu_stateValid(apu));
  EXPECT_EQ(saveApu(apu), state);
  apu->inPorts[1] = 0x20;
  apu_runCycles(apu, 3000);
  EXPECT_EQ(apu->outPorts[1], out1);
  EXPECT_EQ(saveApu(apu), after);
}

struct ApuCorruption {
  const char* name;
  void (*apply)(Apu* apu);
};

const ApuCorruption kApuCorruptions[] = {
    {"timer 0 prescaler beyond its period", [](Apu* a) { a->timer[0].cycles = 128; }},
    {"timer 2 prescaler beyond its period", [](Apu* a) { a->timer[2].cycles = 16; }},
    {"timer counter beyond four bits", [](Apu* a) { a->timer[1].counter = 16; }},
    {"a DSP field out of range", [](Apu* a) { a->dsp->channel[4].bufferOffset = 200; }},
};

TEST_F(ApuTest, StateValidationRejectsOutOfRangeFields) {
  EXPECT_TRUE(apu_stateValid(apu));
  apu_runCycles(apu, 100000);
  EXPECT_TRUE(apu_stateValid(apu));
  std::vector<uint8_t> good = saveApu(apu);
  for (const ApuCorruption& c : kApuCorruptions) {
    loadApu(apu, good);
    c.apply(apu);
    EXPECT_FALSE(apu_stateValid(apu)) << c.name;
  }
}

}  // namespace
