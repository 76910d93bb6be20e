// The bank-$00 entry code (reset entry, NMI entry, bare RTIs) at its addresses in a synthetic
// image, run from the game's own bank-$00 manifest against the interpreter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gen/bank_00.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/rc_harness.h"

namespace {

constexpr uint16_t kStack = 0x1fff;   // the entry code's stack pointer (an immediate of the image)
constexpr uint16_t kDirect = 0x0000;  // its direct page

class RcBank00 : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(rc_putEntryCode(image, &error)) << error;
    const std::pair<uint32_t, const char*> standIns[] = {
        {0x85E3F8, "RTL\n"},           // the hardware set-up
        {0x80801B, "idle: BRA idle\n"},  // the boot continuation
        {0x8086BC, "nmi: BRA nmi\n"},    // the NMI handler
    };
    for (const auto& [org, source] : standIns) ASSERT_TRUE(image.assemble(org, source, {}, &error)) << error;
    twin = std::make_unique<RcTwin>(image, RcManifests::from(rc_manifest_00, 0x000000, 0x00ffff, true));
    ASSERT_TRUE(twin->ok());
    ASSERT_EQ(twin->decodeLines, "");
  }
  RcTwin::Step stepMatching() {
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    return s;
  }

  RcImage image;
  std::unique_ptr<RcTwin> twin;
};

TEST_F(RcBank00, ResetEntryRunsThirteenInstructionsThenTheLongJump) {
  EXPECT_FALSE(stepMatching().hooked);  // the reset sequence
  const Cpu& c = *twin->native->cpu;
  ASSERT_EQ(c.pc, 0x8000);
  ASSERT_TRUE(c.e);
  RcTwin::Step s = stepMatching();
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, 13u);
  EXPECT_EQ(c.k, 0x85);
  EXPECT_EQ(c.pc, 0xe3f8);
  EXPECT_FALSE(c.e);
  EXPECT_EQ(rc_mode(&c), 0);
  EXPECT_EQ(c.db, 0x7e);
  EXPECT_EQ(c.dp, kDirect);
  EXPECT_EQ(c.sp, kStack - 3);
  const uint8_t* ram = twin->native->ram;
  EXPECT_EQ(ram[kStack], 0x00);  // K
  EXPECT_EQ(ram[kStack - 1], 0x80);
  EXPECT_EQ(ram[kStack - 2], 0x16);  // return address $8016
  EXPECT_FALSE(stepMatching().hooked);  // the RTL, interpreted
  EXPECT_EQ(c.k, 0x00);
  EXPECT_EQ(c.pc, 0x8017);
  s = stepMatching();
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, 1u);
  EXPECT_EQ(c.k, 0x80);
  EXPECT_EQ(c.pc, 0x801b);
}

// An NMI keeps the interrupted code's widths: every mode's REP #$30 leads into the mode-0 pushes.
TEST_F(RcBank00, NmiEntryRunsToTheHandlerFromEveryMode) {
  struct Case {
    int mode;
    bool e;
    uint64_t count;
  };
  const Case cases[] = {{0, false, 7}, {1, false, 7}, {2, false, 7}, {3, false, 7}, {3, true, 1}};
  for (const Case& k : cases) {
    Cpu st{};
    st.e = k.e;
    cpu_setFlags(&st, uint8_t((rc_modeMf(k.mode) ? 0x20 : 0) | (rc_modeXf(k.mode) ? 0x10 : 0)));
    st.a = 0x1234;
    st.x = rc_modeXf(k.mode) ? 0x56 : 0x5678;
    st.y = rc_modeXf(k.mode) ? 0x9a : 0x9abc;
    st.dp = 0x0300;
    st.db = 0x7e;
    st.sp = k.e ? 0x01ef : 0x1eff;
    st.k = 0x80;
    st.pc = 0x801b;
    st.nmiWanted = true;
    st.intWanted = true;
    twin->setCpu(st);
    EXPECT_FALSE(stepMatching().hooked);  // the interrupt sequence
    const Cpu& c = *twin->native->cpu;
    ASSERT_EQ(c.pc, 0x86b1);
    RcTwin::Step s = stepMatching();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count) << "mode " << k.mode << " e " << k.e;
    if (k.count == 7) {
      EXPECT_EQ(c.k, 0x80);
      EXPECT_EQ(c.pc, 0x86bc);
      const uint8_t* top = twin->native->ram + c.sp + 1;  // DB, D, Y, X, A upwards
      EXPECT_EQ(top[0], 0x7e);
      EXPECT_EQ(top[1] | top[2] << 8, 0x0300);
      EXPECT_EQ(top[3] | top[4] << 8, st.y);
      EXPECT_EQ(top[5] | top[6] << 8, st.x);
      EXPECT_EQ(top[7] | top[8] << 8, st.a);
    }
  }
}

TEST_F(RcBank00, BareRtiInEmulationModeWrapsInPageOne) {
  for (uint16_t entry : {0x858d, 0x86d9}) {
    Cpu st{};
    st.e = true;
    cpu_setFlags(&st, 0x30);
    st.k = 0x00;
    st.pc = entry;
    st.sp = 0x01fd;  // the four pulls cross from $01FF to $0100
    twin->setCpu(st);
    const uint8_t frame[] = {0x24, 0x1b, 0x80, 0x80};  // P, PC low, PC high, K
    const uint16_t at[] = {0x01fe, 0x01ff, 0x0100, 0x0101};
    for (Snes* s : {twin->native, twin->interp}) {
      for (int i = 0; i < 4; i++) s->ram[at[i]] = frame[i];
    }
    RcTwin::Step s = stepMatching();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, 1u);  // never continues inside the chunk
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.k, 0x80);
    EXPECT_EQ(c.pc, 0x801b);
    EXPECT_EQ(c.sp, 0x0101);
    EXPECT_TRUE(c.e);
    EXPECT_TRUE(c.i);
    std::vector<uint16_t> pulls;
    for (const CpuCycle& cy : twin->nativeTrace) {
      if (cy.kind == CpuCycle::read && (cy.adr >> 8) == 0x01) pulls.push_back(uint16_t(cy.adr));
    }
    EXPECT_EQ(pulls, std::vector<uint16_t>(std::begin(at), std::end(at))) << std::hex << entry;
  }
}

// An IRQ taken in emulation mode pushes across the page-$01 wrap and returns through $858D.
TEST_F(RcBank00, IrqOnABareRtiReturnsToTheInterruptedCode) {
  Cpu st{};
  st.e = true;
  cpu_setFlags(&st, 0x30);
  st.sp = 0x0101;
  st.k = 0x80;
  st.pc = 0x801b;
  st.irqWanted = true;
  st.intWanted = true;
  twin->setCpu(st);
  EXPECT_FALSE(stepMatching().hooked);
  EXPECT_EQ(twin->native->cpu->pc, 0x858d);
  RcTwin::Step s = stepMatching();
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, 1u);
  EXPECT_EQ(twin->native->cpu->k, 0x80);
  EXPECT_EQ(twin->native->cpu->pc, 0x801b);
  EXPECT_EQ(twin->native->cpu->sp, 0x0101);
}

}  // namespace
