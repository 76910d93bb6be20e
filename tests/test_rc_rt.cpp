/*
 * Checks how the hooks sort a CPU's position into recompiled, interpreted from ROM or interpreted
 * from RAM, and how that reaches the coverage file and the printed report. A test builds a bare
 * Cpu or a console pair, calls hookRecomp or hookTrace, then reads what the hook left in global
 * counters and in g_cov, a map with one byte per 24-bit address and one bit per CPU mode. Because
 * that state is global, the fixture resets it around each test that uses it.
 */
#include <gtest/gtest.h>

#include <string>

#include "snes/cpu.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/rc_harness.h"

namespace {

// Everything but the position and the mode flags stays zero, so a hook's answer can depend on
// nothing else in the Cpu.
Cpu at(uint8_t k, uint16_t pc, bool e = false, bool xf = false, bool mf = false) {
  Cpu cpu{};
  cpu.k = k;
  cpu.pc = pc;
  cpu.e = e;
  cpu.xf = xf;
  cpu.mf = mf;
  return cpu;
}

class Runtime : public testing::Test {
 protected:
  void SetUp() override {
    rc_allocCoverage();
    rc_testReset();
  }
  // The counters outlive the test object, so they are reset here too and later suites don't
  // inherit them.
  void TearDown() override { rc_testReset(); }
};

TEST(RomAddress, BanksAndOffsets) {
  // Banks $00-$3F and $80-$BF hold ROM from $8000 up, $40-$7D and $C0-$FF throughout, and $7E-$7F
  // are work RAM.
  struct Case {
    uint8_t bank;
    uint16_t pc;
    bool rom;
  } cases[] = {
      {0x00, 0x8000, true}, {0x00, 0x7FFF, false}, {0x80, 0x1234, false}, {0x80, 0x8123, true},
      {0x3F, 0xFFFF, true}, {0x40, 0x0000, true},  {0x7D, 0x0000, true},  {0x7E, 0x8000, false},
      {0x7F, 0xFFFF, false}, {0xBF, 0x2100, false}, {0xC0, 0x1234, true}, {0xFF, 0x0000, true},
  };
  for (const Case& c : cases) EXPECT_EQ(isRomAddress(c.bank, c.pc), c.rom) << std::hex << int(c.bank) << ":" << c.pc;
}

TEST_F(Runtime, EmptyTablesInterpretEverythingAndCountWhere) {
  // The expected counts are running totals: the second step raises rom to 2 while cov stays at 1.
  struct Case {
    uint8_t k;
    uint16_t pc;
    uint64_t rom, ram, cov;
  } steps[] = {
      {0x80, 0x8123, 1, 0, 1},
      {0x80, 0x8123, 2, 0, 1},  // the same place in the same mode marks nothing new
      {0x7E, 0x2000, 2, 1, 1},
      {0x80, 0x1234, 2, 2, 1},  // the low-RAM mirror
      {0xC0, 0x1234, 3, 2, 2},
  };
  for (const Case& s : steps) {
    Cpu cpu = at(s.k, s.pc);
    EXPECT_FALSE(hookRecomp(&cpu));
    EXPECT_EQ(g_missRom, s.rom);
    EXPECT_EQ(g_missRam, s.ram);
    EXPECT_EQ(g_covNew, s.cov);
  }
  EXPECT_EQ(rc_icount, 0u);
  // Misses in RAM are counted but leave no mark in the map.
  EXPECT_EQ(g_cov[0x7E2000], 0);
  EXPECT_EQ(g_cov[0x801234], 0);
}

TEST_F(Runtime, TracingMarksTheModeBitOnly) {
  // The bit number is e * 4 + x * 2 + m, so e, x and m all set give bit 7, 0x80.
  struct Case {
    bool e, xf, mf;
    uint8_t bit;
  } modes[] = {{false, false, false, 0x01}, {false, false, true, 0x02}, {false, true, false, 0x04},
               {false, true, true, 0x08},   {true, true, true, 0x80}};
  uint8_t want = 0;
  for (const Case& m : modes) {
    Cpu cpu = at(0x85, 0xC000, m.e, m.xf, m.mf);
    EXPECT_FALSE(hookTrace(&cpu));
    // The address stays the same, so the bits pile up in one byte.
    want |= m.bit;
    EXPECT_EQ(g_cov[0x85C000], want);
  }
  EXPECT_EQ(g_covNew, 5u);
  EXPECT_EQ(g_missRom + g_missRam, 0u);
}

// A coverage line's mode is the one a case needs for the hook to take that instruction: an
// instruction the hook misses is marked under a mode, and a case in exactly that mode runs it.
TEST_F(Runtime, MarkedModeIsTheModeTheHookLooksUp) {
  struct Case {
    bool e, xf, mf;
  } states[] = {{false, false, false}, {false, false, true}, {false, true, false}, {false, true, true}, {true, true, true}};
  const uint32_t adr = 0x808100;
  RcImage image;
  image.put(adr, {0xea});  // NOP: one byte in every mode
  for (const Case& k : states) {
    std::string what = std::string("e ") + char('0' + k.e) + " x " + char('0' + k.xf) + " m " + char('0' + k.mf);
    // With empty manifests there is no case to run, so the hook must miss and mark the mode.
    RcTwin twin(image, RcManifests());
    ASSERT_TRUE(twin.ok());
    Cpu st = at(uint8_t(adr >> 16), uint16_t(adr), k.e, k.xf, k.mf);
    twin.setCpu(st);
    EXPECT_FALSE(hookRecomp(twin.native->cpu)) << what;
    uint8_t bits = g_cov[adr];
    // A single bit also means that the marks of the previous state are gone by now.
    ASSERT_EQ(__builtin_popcount(bits), 1) << what;
    // The low two bits of the bit number are x * 2 + m and the next one is e. For 0x80 that is bit
    // 7: mode 3 with e set, the same mode as native x = m = 1.
    int mode = __builtin_ctz(bits) & 3;
    EXPECT_EQ(__builtin_ctz(bits) >> 2, int(k.e)) << what;

    RcManifests man;
    man.run(adr, mode, 1);
    RcTwin with(image, man);
    ASSERT_EQ(with.decodeLines, "") << what;
    with.setCpu(st);
    EXPECT_TRUE(hookRecomp(with.native->cpu)) << what << ": no case ran in mode " << mode;
    EXPECT_EQ(rc_icount, 1u) << what;
    // An instruction that a case ran is no miss and leaves no mark.
    EXPECT_EQ(g_cov[adr], 0) << what;
  }
}

TEST_F(Runtime, CoverageListIsSortedByAddressThenBit) {
  FeTempDir dir;
  std::string path = dir / "cov.txt";
  FeCapture none;
  covWrite(path.c_str());  // nothing new: no file, nothing printed
  EXPECT_EQ(none.finish(), "");
  EXPECT_FALSE(fe_exists(path));

  // Marked out of order on purpose: bits 3 and 0 of $80:8123, then bit 7 of $00:8000, which must
  // come first in the file.
  Cpu a = at(0x80, 0x8123, false, true, true), b = at(0x80, 0x8123), c = at(0x00, 0x8000, true, true, true);
  hookTrace(&a);
  hookTrace(&b);
  hookTrace(&c);
  FeCapture cap;
  covWrite(path.c_str());
  EXPECT_EQ(cap.finish(), "wrote 3 coverage entries to " + path + "\n");
  EXPECT_EQ(fe_readText(path), "008000 7\n808123 0\n808123 3\n");

  FeCapture bad;
  // The directory doesn't exist, so opening the file fails and the message must name the path.
  covWrite((dir / "missing/cov.txt").c_str());
  EXPECT_EQ(bad.finish(), "can't write " + dir / "missing/cov.txt" + "\n");
}

// No image prepared: nothing decoded, nothing run.
TEST_F(Runtime, ReportWithNothingExecuted) {
  FeCapture cap;
  report(2.0, 120);
  // With no instructions at all the shares must print as zero, not as the result of 0 / 0.
  EXPECT_EQ(cap.finish(),
            "120 frames in 2.00s (60.0 fps); 0 instructions recompiled\n"
            "executed: 0.000% recompiled, 0.000% interpreted from ROM, "
            "0.000% interpreted from RAM; 0 new coverage entries\n");
}

TEST_F(Runtime, ReportShares) {
  // These add up to 1000 executed instructions, so the shares are 60, 30 and 10 percent. New
  // coverage entries are no part of the total.
  rc_icount = 600;
  g_missRom = 300;
  g_missRam = 100;
  g_covNew = 7;
  FeCapture cap;
  report(0.5, 30);
  std::string text = cap.finish();
  EXPECT_NE(text.find("30 frames in 0.50s (60.0 fps)"), std::string::npos) << text;
  EXPECT_NE(text.find("executed: 60.000% recompiled, 30.000% interpreted from ROM, 10.000% interpreted from RAM; "
                      "7 new coverage entries\n"),
            std::string::npos)
      << text;
}

TEST_F(Runtime, HookIsSetOnlyInsideTheFrame) {
  Snes* snes = snes_init();
  // A hook left over from before must be neither kept nor put back: after the frame the pointer is
  // null.
  cpu_execHook = hookTrace;
  runFrame(snes, hookRecomp);
  EXPECT_EQ(cpu_execHook, nullptr);
  snes_free(snes);
}

}  // namespace
