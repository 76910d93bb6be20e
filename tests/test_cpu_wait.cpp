// The waiting CPU (WAI, STP) in the console's frame loop against the reference machine: the wait
// ends on the very cycle an interrupt request comes, at every dot of a line relative to the
// clock's quiet stretches, with and without the interrupt taken, with HDMA and the automatic
// joypad read working while it waits; a frame ends on the very step vblank starts in the middle
// of a wait; and a state saved inside a waiting stretch, or a soft reset of a stopped CPU, goes
// on alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "tests/support/asm65816.h"
#include "tests/support/clock_programs.h"
#include "tests/support/console_image.h"
#include "tests/support/reference_pair.h"

namespace {

struct WaitCase {
  const char* name;
  uint8_t nmitimen;      // $4200 as the program sets it
  bool masked;           // SEI: the IRQ ends the wait, the code after WAI acknowledges it
  bool stop;             // STP instead of WAI
  // H timer: first value, then moved by the handler on every IRQ (mod 341). The IRQ handler
  // takes about a line, so it moves the timer well ahead (61 runs through every dot).
  int hStart, hStep;
  int vStart, vStep;     // V timer, the same (mod 262)
  bool hdma;             // an HDMA channel writes the window position on every line
  int frames;
};

std::string hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", value & 0xFFFF);
  return text;
}

// The program: sets the timers and $4200, then waits in a loop. Every IRQ (or the code after a
// wait a masked IRQ ended) and every NMI logs the dot and line it ran at (the counter latch)
// into work RAM from $7E:4000, counting its entries at $0010, and the IRQ moves the timers on.
std::vector<uint8_t> waitImage(const WaitCase& c, std::string* error) {
  const ConsoleImage layout;
  std::vector<uint8_t> image = console_buildImage(layout);
  std::string source = std::string(kClockNativeStart) +
      "        STA $10\n"
      "        SEP #$20\n"
      "        PHA\n"
      "        PLB\n"
      "        REP #$20\n"
      "        LDA #" + hex(c.hStart) + "\n"
      "        STA $12\n"
      "        LDA #" + hex(c.vStart) + "\n"
      "        STA $14\n"
      "        SEP #$20\n"
      "        JSR timers\n";
  if (c.hdma) {
    source +=
        "        LDA #$00\n"     // direct, one register, A to B
        "        STA $4300\n"
        "        LDA #$26\n"     // window 1 left position
        "        STA $4301\n"
        "        LDX #table\n"
        "        STX $4302\n"
        "        STZ $4304\n"
        "        LDA #$01\n"
        "        STA $420C\n";
  }
  source += "        LDA #$" + hex(c.nmitimen).substr(3) + "\n"
            "        STA $4200\n";
  source += c.masked ? "" : "        CLI\n";
  if (c.stop) {
    source += "loop:   STP\n";
  } else {
    source += "loop:   WAI\n";
    if (c.masked) source += "        LDA $4211\n        JSR log\n        JSR move\n";
  }
  source +=
      "        BRA loop\n"
      "irq:    REP #$30\n"
      "        PHA\n"
      "        PHX\n"
      "        SEP #$20\n"
      "        LDA $4211\n"
      "        JSR log\n"
      "        JSR move\n"
      "        REP #$30\n"
      "        PLX\n"
      "        PLA\n"
      "        RTI\n"
      "nmi:    REP #$30\n"
      "        PHA\n"
      "        PHX\n"
      "        SEP #$20\n"
      "        LDA $4210\n"
      "        JSR log\n"
      "        REP #$30\n"
      "        PLX\n"
      "        PLA\n"
      "        RTI\n"
      "        .a8\n"
      "        .i16\n"
      "log:\n" +
      std::string(kClockLogCounters) +
      "        CPX #$3000\n"
      "        BCC logged\n"
      "        LDX #$0000\n"
      "logged: STX $10\n"
      "        RTS\n"
      "move:   REP #$20\n"
      "        LDA $12\n"
      "        CLC\n"
      "        ADC #" + hex(c.hStep) + "\n"
      "        CMP #341\n"
      "        BCC hmoved\n"
      "        SBC #341\n"
      "hmoved: STA $12\n"
      "        LDA $14\n"
      "        CLC\n"
      "        ADC #" + hex(c.vStep) + "\n"
      "        CMP #262\n"
      "        BCC vmoved\n"
      "        SBC #262\n"
      "vmoved: STA $14\n"
      "        SEP #$20\n"
      "timers: LDA $12\n"
      "        STA $4207\n"
      "        LDA $13\n"
      "        STA $4208\n"
      "        LDA $14\n"
      "        STA $4209\n"
      "        LDA $15\n"
      "        STA $420A\n"
      "        RTS\n"
      "table:  .db $10, $20, $08, $60, $20, $A0, $01, $30, $00\n";
  AsmProgram prog(0x008100, AsmWidths{true, false});
  prog.add(source);
  if (!prog.assemble(error)) return {};
  clock_putProgram(image, layout, prog);
  return image;
}

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class CpuWaitLoop : public testing::TestWithParam<WaitCase> {};

// Frame by frame the two consoles must agree; in frame 2 both save a state at line 100 (in the
// middle of a wait) and load it back, and in frame 4 a stopped CPU is reset softly.
TEST_P(CpuWaitLoop, EndsWhereTheReferenceMachineEndsIt) {
  const WaitCase& c = GetParam();
  std::string error;
  const std::vector<uint8_t> image = waitImage(c, &error);
  ASSERT_FALSE(image.empty()) << error;
  ReferencePair pair(console_newSnes(image), console_newSnes(image));
  ASSERT_TRUE(pair.ok());
  for (int f = 0; f < c.frames; f++) {
    pair.both([&](Snes* s) {
      if (f == 2) {
        while (s->vPos != 100 || s->hPos < 600 || s->inVblank) cpu_runOpcode(s->cpu);
        const std::vector<uint8_t> state = pair_stateOf(s);
        ASSERT_TRUE(snes_loadState(s, state.data(), int(state.size())));
      }
      if (f == 4 && c.stop) snes_reset(s, false);
      snes_runFrame(s);
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(pair.difference(), "") << "frame " << f;
  }
  const Snes* s = pair.fast();
  const int entries = (s->ram[0x10] | s->ram[0x11] << 8) / 4;
  if (c.stop) {
    EXPECT_TRUE(s->cpu->stopped);
  } else {
    EXPECT_GE(entries, c.frames - 2) << "the program's handlers hardly ran";
  }
}

const WaitCase kWaitCases[] = {
    {"HIrqAtEveryDot", 0x10, false, false, 0, 61, 0, 0, false, 5},
    {"HIrqWithNmiHdmaAndJoypadRead", 0x91, false, false, 3, 61, 0, 0, true, 5},
    {"VIrqAtMovingLines", 0x20, false, false, 0, 0, 5, 37, false, 8},
    {"HAndVIrq", 0x31, false, false, 200, 29, 20, 31, true, 8},
    {"MaskedHIrqEndsTheWaitOnly", 0x10, true, false, 1, 3, 0, 0, false, 5},
    {"MaskedHIrqWithNmi", 0x90, true, false, 2, 11, 0, 0, true, 5},
    {"NmiAlone", 0x81, false, false, 0, 0, 0, 0, true, 6},
    {"StoppedUntilASoftReset", 0x81, false, true, 0, 0, 0, 0, true, 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, CpuWaitLoop, testing::ValuesIn(kWaitCases),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

}  // namespace
