// Whole frames with the recompiling hook against the interpreter alone: a small game (reset
// entry, NMI every frame through the bank-$00 entry, a main loop of arithmetic, copies and
// calls) must leave both consoles in the same machine state after every frame, and the hook
// must count and mark only what it interpreted.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gen/bank_00.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/rc_harness.h"

namespace {

constexpr AsmWidths kWide{false, false};

const char* kMain =
    "outer:  LDX #$0000\n"
    "sum:    LDA $2000,X\n"
    "        CLC\n"
    "        ADC #$0123\n"
    "        STA $2000,X\n"
    "        INX\n"
    "        INX\n"
    "        CPX #$0080\n"
    "        BNE sum\n"
    "        LDA #$007F\n"
    "        LDX #$2000\n"
    "        LDY #$3000\n"
    "        MVN $7E,$7E\n"
    "        JSR $9400\n"
    "        SEP #$20\n"
    "narrow: INC $10\n"
    "        LDA $10\n"
    "        REP #$20\n"
    "wide:   BRA outer\n";

const char* kSub =
    "        LDA $12\n"
    "        ASL A\n"
    "        ADC $14\n"
    "        STA $12\n"
    "        LDY #$0040\n"
    "wait:   DEY\n"
    "        BNE wait\n"
    "        RTS\n";

class RcFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(rc_putEntryCode(image, &error)) << error;
    ASSERT_TRUE(rc_putFrameCode(image, &error)) << error;
    ASSERT_TRUE(image.assemble(0x809000, kMain, kWide, &error)) << error;
    ASSERT_TRUE(image.assemble(0x809400, kSub, kWide, &error)) << error;
    man = RcManifests::from(rc_manifest_00, 0x000000, 0x00ffff, true);
    man.run(0x80801B, 0, 1).run(0x80801D, 1, 3).run(0x808025, 0, 1);
    man.run(0x8086BC, 0, 8, 0x8086C8);
    man.run(0x809000, 0, 0, image.label("narrow") - 1)
        .run(image.label("narrow"), 1, 3)
        .run(image.label("wide"), 0, 1)
        .run(0x809400, 0, 8);
  }

  RcImage image;
  RcManifests man;
};

TEST_F(RcFrames, RecompiledFramesLeaveTheMachineAsTheInterpreterDoes) {
  RcTwin twin(image, man);
  ASSERT_TRUE(twin.ok());
  ASSERT_EQ(twin.decodeLines, "");
  rc_clearStats();
  ASSERT_EQ(twin.runFrames(40), "");
  // Nearly everything ran natively; what did not is the interpreted ROM instructions.
  EXPECT_GT(rc_icount, 100000u);
  EXPECT_GT(g_missRom, 0u);  // the RTL at $85:E3F8 and each NMI's first steps
  EXPECT_LT(g_missRom * 100, rc_icount);
  EXPECT_EQ(g_missRam, 0u);
  EXPECT_GT(twin.native->ram[0x10], 0);     // the main loop ran
  EXPECT_GE(twin.native->ram[0x104], 38);   // and an NMI came in every frame
  rc_clearStats();
}

TEST_F(RcFrames, OnlyInterpretedInstructionsAreCountedAndMarked) {
  RcTwin twin(image, man);
  ASSERT_TRUE(twin.ok());
  rc_allocCoverage();
  rc_clearStats();
  Cpu* cpu = twin.native->cpu;
  struct Case {
    uint32_t at;
    int mode;
    bool native;
  };
  const Case cases[] = {
      {0x809000, 0, true},    // a case
      {0x809000, 1, false},   // the same address in a mode without a case
      {0x85e3f8, 0, false},   // no window
      {0x809003, 0, true},
  };
  uint64_t covNew = 0, missRom = 0;
  for (const Case& k : cases) {
    Cpu st{};
    cpu_setFlags(&st, uint8_t((rc_modeMf(k.mode) ? 0x20 : 0) | (rc_modeXf(k.mode) ? 0x10 : 0)));
    st.k = uint8_t(k.at >> 16);
    st.pc = uint16_t(k.at);
    st.sp = 0x1ff0;
    twin.setCpu(st);
    uint64_t icount = rc_icount;
    EXPECT_EQ(hookRecomp(cpu), k.native) << std::hex << k.at;
    covNew += !k.native;
    missRom += !k.native;
    EXPECT_EQ(rc_icount > icount, k.native) << std::hex << k.at;
    EXPECT_EQ(g_covNew, covNew) << std::hex << k.at;
    EXPECT_EQ(g_missRom, missRom) << std::hex << k.at;
    EXPECT_EQ(g_cov[k.at] != 0, !k.native) << std::hex << k.at;
  }
  EXPECT_EQ(g_cov[0x809000], 1 << 1);  // mode 1's bit only: the mode-0 case ran natively
  rc_clearStats();
}

}  // namespace
