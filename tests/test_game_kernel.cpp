// The process kernel and the DMA, sound, palette, text and arithmetic services of bank $85 in a
// synthetic image holding their listing at its addresses, run from the game's own manifest
// entries against the interpreter. Process bodies and callers are test code in bank $86 (run by
// the interpreter), so every switch between processes goes through the kernel's chunks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "snes/cpu_ops.h"
#include "snes/ppu.h"
#include "snes/snes.h"
#include "tests/support/startup_fixture.h"

namespace {

constexpr uint16_t kOrderLog = 0x1E00;  // count word, then the ids the processes logged

// Appends id to the order log (X and A changed).
std::string logId(int id) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "LDX $%04X\nLDA #$%04X\nSTA $%04X,X\nINX\nINX\nSTX $%04X\n", kOrderLog, id,
                kOrderLog + 2, kOrderLog);
  return buf;
}

class GameKernel : public StartupTest {
 protected:
  // Test code at $86:8000 that sets up the pool with the root as D, spawns the processes in the
  // given order (type, entry in bank $86) and jumps to the top-level loop.
  void bootProcesses(std::initializer_list<std::pair<uint16_t, uint16_t>> processes) {
    std::string source = "JSL $85DE3F\n";
    char buf[100];
    for (const auto& [type, entry] : processes) {
      std::snprintf(buf, sizeof buf, "LDY #$%04X\nLDA #$%04X\nLDX #$0086\nJSL $85DE95\n", type, entry);
      source += buf;
    }
    source += "JML $85CBF7\n";
    assemble(0x868000, source);
  }
  StartupRun runPasses(RcTwin& twin, std::mt19937& rng, uint16_t passes, const StartupStepFn& onStep = nullptr) {
    twin.setCpu(startup_cpu(rng, 0, 0x868000, 0x7E, 0x0000, kCallStack));
    startup_setWord(twin, kFramesPerPoll, 2);
    return startup_runUntil(twin, [&] { return startup_word(twin, kPasses) >= passes; }, 2000000, onStep);
  }
};

// Processes that spawn, sleep, call nested routines that sleep, exit, kill and search, over nine
// passes: the order they run in, the registers across proc_call and proc_return, the return
// stack of a sleeping process, record reuse, and the pass statistics.
TEST_F(GameKernel, ProcessesSwitchCallSleepAndEnd) {
  // P: spawns C1 and C2, sleeps 5 passes, then kills C2, spawns C3 (into C2's record, the last
  // one freed) and kills every other process, looks for a C2, and ends a pass later.
  assemble(0x868100, logId(1) +
                         "LDY #$0021\nLDA #$8300\nLDX #$0086\nJSL $85DE95\nSTA $1E70\n"
                         "LDY #$0022\nLDA #$8380\nLDX #$0086\nJSL $85DE95\nSTA $16\n"
                         "LDA #$0005\nJSL $85DDF9\n" +
                         logId(4) +
                         "TDC\nJSL $85DE62\n"  // killing itself does nothing
                         "LDA $16\nJSL $85DE62\n"
                         "LDY #$0023\nLDA #$8300\nLDX #$0086\nJSL $85DE95\nSTA $1E72\n"
                         "LDA #$0000\nLDX #$0000\nJSL $85DEDA\n" +
                         logId(5) +
                         "LDA #$0022\nLDX #$FFFF\nJSL $85DF2A\nSTA $1E74\n"
                         "LDA #$0001\nJSL $85DDF9\n" +
                         logId(10) + "JML $85DE1A\n");
  // Q: calls SUB1, which calls SUB2; SUB2 sleeps two passes, SUB1 one; then Q ends.
  assemble(0x868200, logId(7) +
                         "LDA #$1234\nLDX #$5678\nLDY #$9ABC\nSEC\n"
                         "PEA $8683\nPEA $FF00\nPHA\nJSL $85DF5D\n"
                         "STA $1E90\nSTX $1E92\nSTY $1E94\nPHP\nPHP\nPLA\nSTA $1E96\nLDA $36\nSTA $1E98\n" +
                         logId(9) + "LDA #$0001\nJSL $85DDF9\nJML $85DE1A\n");
  assemble(0x868400,
           "STA $1EA0\nSTX $1EA2\nSTY $1EA4\nPHP\nPHP\nPLA\nSTA $1EA6\nLDA $36\nSTA $1EA8\n"
           "PEA $8684\nPEA $FF00\nPHA\nJSL $85DF5D\n"
           "STA $1EB0\nSTX $1EB2\nSTY $1EB4\nPHP\nPHP\nPLA\nSTA $1EB6\n"
           "LDA #$0001\nJSL $85DDF9\n"
           "LDA #$4321\nLDX #$8765\nLDY #$CBA9\nCLC\nJML $85DF73\n");
  assemble(0x868500, "LDA $36\nSTA $1EC0\nLDA #$0002\nJSL $85DDF9\n" + logId(8) +
                         "LDA #$AAAA\nLDX #$BBBB\nLDY #$CCCC\nSEP #$41\nJML $85DF73\n");
  // C1 sleeps three passes and ends; C2 logs every pass until it is killed.
  assemble(0x868300, logId(2) + "LDA #$0003\nJSL $85DDF9\n" + logId(6) + "JML $85DE1A\n");
  assemble(0x868380, "loop:\n" + logId(3) + "LDA #$0000\nJSL $85DDF9\nBRA loop\n");
  bootProcesses({{0x0010, 0x8100}, {0x0030, 0x8200}});
  std::mt19937 rng(101);
  auto twin = twinFor(rng);
  std::vector<uint16_t> averages;
  uint16_t passes = 0;
  StartupRun run = runPasses(*twin, rng, 9, [&](uint32_t, const RcTwin::Step&) {
    if (startup_word(*twin, kPasses) != passes) {
      passes = startup_word(*twin, kPasses);
      averages.push_back(startup_word(*twin, 0x2004));
    }
  });
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
  EXPECT_EQ(startup_log(*twin, kOrderLog), (std::vector<uint16_t>{7, 1, 3, 2, 3, 8, 3, 9, 3, 6, 3, 4, 5, 10}));
  ASSERT_GE(averages.size(), 3u);
  EXPECT_EQ(std::vector<uint16_t>(averages.begin(), averages.begin() + 3), (std::vector<uint16_t>{2, 3, 3}));
  // Q was spawned second, so it got the second pool record; its return stack starts at its end.
  const uint16_t q = 0x0100 + 0xA0, top = q + 0xA0;
  EXPECT_EQ(startup_word(*twin, 0x1EA0), 0x1234);  // SUB1 entered with Q's registers
  EXPECT_EQ(startup_word(*twin, 0x1EA2), 0x5678);
  EXPECT_EQ(startup_word(*twin, 0x1EA4), 0x9ABC);
  EXPECT_EQ(startup_word(*twin, 0x1EA6) & 0x01, 1);  // carry kept
  EXPECT_EQ(startup_word(*twin, 0x1EA8), top - 3);
  EXPECT_EQ(startup_word(*twin, 0x1EC0), top - 6);  // nested
  EXPECT_EQ(startup_word(*twin, 0x1EB0), 0xAAAA);  // SUB2's registers and flags at its JML
  EXPECT_EQ(startup_word(*twin, 0x1EB2), 0xBBBB);
  EXPECT_EQ(startup_word(*twin, 0x1EB4), 0xCCCC);
  EXPECT_EQ(startup_word(*twin, 0x1EB6) & 0xC3, 0xC1);  // N, V and C set, Z clear
  EXPECT_EQ(startup_word(*twin, 0x1E90), 0x4321);
  EXPECT_EQ(startup_word(*twin, 0x1E92), 0x8765);
  EXPECT_EQ(startup_word(*twin, 0x1E94), 0xCBA9);
  EXPECT_EQ(startup_word(*twin, 0x1E96) & 0x01, 0);
  EXPECT_EQ(startup_word(*twin, 0x1E98), top);
  EXPECT_EQ(startup_word(*twin, 0x1E72), startup_word(*twin, 0x0100 + 0x16));  // C2's, freed last, reused first
  EXPECT_EQ(startup_word(*twin, 0x1E74), 0);  // no C2 left
  // Everything ended: the root's list is empty, the pool free again, the last passes ran on
  // the root alone.
  EXPECT_EQ(startup_word(*twin, 0x0000), 0);
  int free = 0;
  for (uint16_t r = startup_word(*twin, 0x2000); r && free < 20; r = startup_word(*twin, r)) free++;
  EXPECT_EQ(free, 8);
  EXPECT_EQ(twin->native->cpu->dp, 0x0000);
}

// The sleep counts of the timer arithmetic: A = 1 and 0 resume in the next pass, 3 in the third.
TEST_F(GameKernel, SleepCountsPassesBySignOfTheTimer) {
  const uint16_t counts[] = {1, 0, 3, 0x8002};
  const uint16_t resumeIn[] = {1, 1, 3, 1};
  std::string body;
  for (uint16_t count : counts) {
    char buf[60];
    std::snprintf(buf, sizeof buf, "LDA #$%04X\nJSL $85DDF9\nLDA $7E%04X\n", count, kPasses);
    body += buf;
    body += "LDX $1E00\nSTA $1E02,X\nINX\nINX\nSTX $1E00\n";
  }
  assemble(0x868100, body + "idle: LDA #$0001\nJSL $85DDF9\nBRA idle\n");
  bootProcesses({{0x0001, 0x8100}});
  std::mt19937 rng(55);
  auto twin = twinFor(rng);
  StartupRun run = runPasses(*twin, rng, 12);
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
  std::vector<uint16_t> at = startup_log(*twin, kOrderLog);
  ASSERT_EQ(at.size(), 4u);
  uint16_t pass = 0;  // passes counted by the loop before the one that runs
  for (size_t i = 0; i < 4; i++) {
    pass += resumeIn[i];
    EXPECT_EQ(at[i], pass) << "sleep " << counts[i];
  }
}

struct SoundCase {
  uint32_t entry;
  uint16_t a, x, mute, state, kind, side;
};

// The sound-request front ends, entered with a fighter's record as D: what each one requests.
TEST_F(GameKernel, SoundRequestsGoThroughTheirFrontEnds) {
  const SoundCase cases[] = {
      {0x85E0C5, 0x0012, 0, 0, 0x1234, 0, 0},       {0x85E0C5, 0x0012, 0, 1, 0x1234, 0, 0},
      {0x85E0B7, 0x0034, 0, 0, 0x1234, 0, 0},       {0x85E0D3, 0x0056, 0, 0, 0x1234, 0, 0},
      {0x85E050, 0x0510, 0, 0, 0x4321, 0, 0},       {0x85E050, 0x0510, 0, 1, 0x4321, 0, 0},
      {0x85E108, 0x2211, 0, 0, 0x1234, 0, 0},       {0x85E108, 0x2211, 0, 0, 0x9234, 0, 0},
      {0x85E11A, 0x4433, 0, 0, 0x9234, 0, 0},       {0x85E066, 0x3020, 0x5040, 0, 0x1111, 2, 1},
      {0x85E066, 0x3020, 0x5040, 0, 0x1111, 4, 0},  {0x85E066, 0x3020, 0x5040, 0, 0x1111, 9, 1},
      {0x85E066, 0x3020, 0x5040, 0, 0x1111, 9, 0},  {0x85DF8B, 0, 0, 0, 0x2468, 1, 1},
      {0x85DF91, 0, 0, 0, 0x2468, 1, 1},            {0x85DF97, 0, 0, 0, 0x2468, 3, 1},
      {0x85DFBF, 0, 0, 0, 0x2468, 7, 0},            {0x85DFF9, 0, 0, 0, 0x2468, 7, 0},
      {0x85E0D8, 0, 0, 0, 0x2468, 0, 0},
  };
  constexpr uint16_t kRecord = 0x0400;
  std::vector<std::vector<uint16_t>> logs;
  for (const SoundCase& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << k.entry << " A " << k.a << " kind " << k.kind);
    std::mt19937 rng(7);  // one image for all cases: the same immediates
    auto twin = twinFor(rng, {{0x85E074, 1}, {0x85E079, 2}, {0x85E07E, 3}, {0x85E083, 4}, {0x85E08A, 1},
                              {0x85E06A, 3}});
    startup_setWord(*twin, 0x324C, k.mute);
    startup_setWord(*twin, 0x2D72, k.state);
    startup_setWord(*twin, kRecord + 0x02, k.side);
    startup_setWord(*twin, kRecord + 0x26, 0x0008);
    startup_setWord(*twin, 0x4C10 + 8, k.kind);
    StartupRun run = startup_call(*twin, rng, {k.entry, 0, 0x7E, kRecord, k.a, k.x, 0});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    std::vector<uint16_t> log = startup_log(*twin, kSoundLog);
    logs.push_back(log);
    const uint8_t* ram = twin->native->ram;
    auto work = [&](int off) { return uint16_t(ram[kRecord + off] | ram[kRecord + off + 1] << 8); };
    switch (k.entry) {
      case 0x85E0C5:
      case 0x85E0B7:
      case 0x85E0D3:
        EXPECT_EQ(work(0x06), k.a);
        EXPECT_EQ(log, k.mute ? std::vector<uint16_t>{} : std::vector<uint16_t>{k.a});
        break;
      case 0x85E050:
        EXPECT_EQ(work(0x0A), k.a & 0xFF);
        EXPECT_NE(startup_word(*twin, 0x2D72), k.state);  // drawn even when muted
        ASSERT_EQ(log.size(), k.mute ? 0u : 1u);
        if (!k.mute) {
          EXPECT_GE(log[0], 0x10);
          EXPECT_LT(log[0], 0x15);
        }
        break;
      case 0x85E108:
      case 0x85E11A:
        EXPECT_EQ(log, (std::vector<uint16_t>{uint16_t(k.state & 0x8000 ? k.a >> 8 : k.a & 0xFF)}));
        break;
      case 0x85E066: {
        // Kinds 1-3 take work1's low number, kind 4 its high one, others work2's low one.
        uint16_t base = k.kind == 2 ? 0x20 : k.kind == 4 ? 0x30 : 0x40;
        EXPECT_EQ(work(0x0A), base);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_GE(log[0], base);
        EXPECT_LT(log[0], base + 3);
        break;
      }
      case 0x85DFF9:
        EXPECT_TRUE(run.entries.count(0x85E001));  // the voice entry goes on in the next window
        break;
      case 0x85E0D8:
        EXPECT_EQ(twin->native->cpu->dp, kRecord);
        EXPECT_EQ(twin->native->cpu->db, 0x7E);
        EXPECT_EQ(startup_word(*twin, 0x1A1A), 0);
        break;
    }
  }
  // $85:DF8B and $85:DF91 make the same two requests from the same state.
  EXPECT_EQ(logs[13].size(), 2u);
  EXPECT_EQ(logs[13], logs[14]);
}

// The status text sequence, entered with proc_call from a process: returning at once when
// neither player has the status; otherwise the fade, the screen sequence, the shake process
// and three lines of text with waits that a held button shortens, then proc_return.
TEST_F(GameKernel, StatusTextSequenceRunsAcrossPassesAndReturns) {
  assemble(0x868100, "PEA $85E1\nPEA $2B00\nPHA\nJSL $85DF5D\n" + logId(1) + "idle: LDA #$0001\nJSL $85DDF9\nBRA idle\n");
  bootProcesses({{0x0001, 0x8100}});
  struct Case {
    uint16_t status1, status2, buttons;
  };
  const Case cases[] = {{0x0000, 0x0000, 0}, {0x0033, 0x0000, 0}, {0x0000, 0x0033, 0x8000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "status " << k.status1 << " " << k.status2 << " buttons " << k.buttons);
    std::mt19937 rng(k.status1 + k.status2 + k.buttons);
    auto twin = twinFor(rng, {{0x85E132, 0x0033}, {0x85E1E8, 0x0777}, {0x85E1ED, 0x0888}});
    startup_setWord(*twin, 0x2EEE, k.status1);
    startup_setWord(*twin, 0x309C, k.status2);
    startup_setWord(*twin, 0x2E82, k.buttons);
    startup_setWord(*twin, 0x1C90, 0x0777);  // the first pair matches, the second does not
    startup_setWord(*twin, 0x1C94, 0x0778);
    startup_setWord(*twin, 0x1B00 + 0xE8, 4);  // three lines left in the list
    startup_setWord(*twin, 0xC898, 0x0100);
    twin->setCpu(startup_cpu(rng, 0, 0x868000, 0x7E, 0x0000, kCallStack));
    startup_setWord(*twin, kFramesPerPoll, 1);
    StartupRun run = startup_runUntil(*twin, [&] { return startup_word(*twin, kOrderLog) != 0; }, 2000000);
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    uint16_t passes = startup_word(*twin, kPasses);
    if (!k.status1 && !k.status2) {
      EXPECT_EQ(passes, 0);  // straight back through proc_return
      EXPECT_EQ(startup_word(*twin, 0x1C90), 0x0777);
      continue;
    }
    EXPECT_EQ(startup_word(*twin, 0x1C90), 0x0888);  // replaced, both words of the pair
    EXPECT_EQ(startup_word(*twin, 0x1C92), 0x0888);
    EXPECT_EQ(startup_word(*twin, 0x1C94), 0x0778);  // left alone
    EXPECT_EQ(startup_word(*twin, 0x1B00 + 0xE8), 0xFFFE);  // the list used up
    EXPECT_EQ(startup_word(*twin, 0x190C), 6);  // three lines queued for VRAM
    EXPECT_EQ(startup_log(*twin, kCallLog), std::vector<uint16_t>{2});  // the screen sequence ran
    EXPECT_EQ(startup_word(*twin, 0xC898), startup_word(*twin, 0xC89E));  // the shake moved both layers
    // Two sleeps of two passes, the screen sequence's pass, one more, then per line three
    // passes of waiting, one when a button is held while the count is at the threshold.
    EXPECT_EQ(passes, k.buttons ? 9 : 15);
  }
}

// Palette uploads from the NMI's data bank: the override and its restore, the alternate
// sources, and the byte count; the shadow clear and the whole-palette upload.
TEST_F(GameKernel, PaletteUploadsSendTheMarkedPalettes) {
  struct Case {
    uint16_t override, altEnable, altMask;
  };
  const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 1, 0x0021}, {0, 1, 0x0000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "override " << k.override << " alt " << k.altEnable << " " << k.altMask);
    std::mt19937 rng(k.override * 10 + k.altMask);
    auto twin = twinFor(rng);
    startup_fillRam(*twin, 0xB8DC, 0x400, 11);
    startup_setWord(*twin, 0x1A08, k.override);
    startup_setWord(*twin, 0x1A04, k.altEnable);
    startup_setWord(*twin, 0x1A06, k.altMask);
    const int marked[] = {0, 5, 9};
    for (int p : marked) startup_setWord(*twin, 0x19D2 + 2 * p, 1);
    startup_setWord(*twin, 0x1A02, 0x0100);
    StartupRun run = startup_call(*twin, rng, {0x85E2A7, 0, 0x80, 0x1D00});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    const Ppu* ppu = twin->native->ppu;
    for (int p : marked) {
      bool alt = k.altEnable && (k.altMask >> p & 1);
      uint16_t shadow = alt ? 0xBADC : 0xB8DC;
      for (int i = 0; i < 16; i++) EXPECT_EQ(ppu->cgram[16 * p + i], startup_word(*twin, shadow + 32 * p + 2 * i)) << p;
    }
    EXPECT_EQ(startup_word(*twin, 0x1A02), 0x0100 + 3 * 0x20);
    EXPECT_EQ(startup_word(*twin, 0x1A08), k.override == 1 ? 0 : k.override);
  }
  std::mt19937 rng(3);
  auto twin = twinFor(rng);
  for (Snes* s : {twin->native, twin->interp}) {
    for (int i = 0; i < 0x400; i++) s->ram[0xB8DC + i] = uint8_t(i | 1);
  }
  StartupRun run = startup_call(*twin, rng, {0x85E35D, 0, 0x7E, 0x0000});
  ASSERT_EQ(run.diff, "");
  for (int i = 0; i < 0x400; i++) ASSERT_EQ(twin->native->ram[0xB8DC + i], 0) << i;  // word 0 too
  for (Snes* s : {twin->native, twin->interp}) {
    for (int i = 0; i < 0x200; i++) s->ram[0xB8DC + i] = uint8_t(i * 3);
  }
  run = startup_call(*twin, rng, {0x85E36B, 0, 0x80, 0x0000});
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(twin->native->cpu->db, 0x7E);
  for (int i = 0; i < 0x100; i++) EXPECT_EQ(twin->native->ppu->cgram[i], startup_word(*twin, 0xB8DC + 2 * i)) << i;
}

// The VRAM queue from both sides: entries queued with a pushed bank word (the word removed
// again), the drain within its budget (an entry that reaches the limit exactly stays first),
// a full ring whose producer waits until a slot is freed, direct transfers and fills.
TEST_F(GameKernel, VramQueueAndDirectTransfers) {
  // A caller that queues one entry with PHA and one with PEA, then stops.
  assemble(0x86F200,
           "LDA #$AA7F\nPHA\nLDA #$0000\nLDX #$5000\nLDY #$0100\nJSL $85D6F3\n"
           "PEA $007E\nLDA #$C000\nLDX #$5800\nLDY #$0EE0\nJSL $85D6F3\n"
           "PEA $007F\nLDA #$0200\nLDX #$6000\nLDY #$0040\nJSL $85D776\nqueued: BRA queued\n");
  std::mt19937 rng(21);
  auto twin = twinFor(rng);
  for (Snes* s : {twin->native, twin->interp}) {
    for (int i = 0; i < 0x400; i++) s->ram[0x10000 + i] = uint8_t(i * 5 + 1);
  }
  startup_setWord(*twin, 0x190C, 0x3E);  // the ring's last slot, so the next index wraps to 0
  startup_setWord(*twin, 0x190E, 0x3E);
  twin->setCpu(startup_cpu(rng, 0, 0x86F200, 0x80, uint16_t(rng()), kCallStack));
  StartupRun run = startup_runTo(*twin, image.label("queued"), 100000);
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
  const Cpu& c = *twin->native->cpu;
  EXPECT_EQ(c.sp, kCallStack);  // every pushed word removed
  EXPECT_EQ(c.x, 0x6000);       // the direct transfer keeps X and Y
  EXPECT_EQ(c.y, 0x0040);
  EXPECT_EQ(startup_word(*twin, 0x190C), 0x02);
  EXPECT_EQ(startup_word(*twin, 0x16C0 + 0x3E), 0xAA7F);
  EXPECT_EQ(startup_word(*twin, 0x1680 + 0x00), 0x0EE0);
  for (int i = 0; i < 0x20; i++) EXPECT_EQ(twin->native->ppu->vram[0x6000 + i], startup_word(*twin, 0x10200 + 2 * i));
  // The drain from the NMI's data bank: the first entry goes out, the second brings the total
  // to the limit exactly and stays, its count in the total.
  startup_setWord(*twin, 0x1A02, 0);
  run = startup_call(*twin, rng, {0x85D722, 0, 0x80, uint16_t(rng())});
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(startup_word(*twin, 0x190E), 0x00);
  EXPECT_EQ(startup_word(*twin, 0x1A02), 0x1000);
  for (int i = 0; i < 0x80; i++) EXPECT_EQ(twin->native->ppu->vram[0x5000 + i], startup_word(*twin, 0x10000 + 2 * i));
  startup_setWord(*twin, 0x1A02, 0);  // the next frame: it goes out first
  run = startup_call(*twin, rng, {0x85D722, 0, 0x80, uint16_t(rng())});
  ASSERT_EQ(run.diff, "");
  EXPECT_EQ(startup_word(*twin, 0x190E), 0x02);
  // An empty ring: the read index is stored back unchanged.
  run = startup_call(*twin, rng, {0x85D722, 0, 0x80, uint16_t(rng())});
  ASSERT_EQ(run.diff, "");
  EXPECT_EQ(startup_word(*twin, 0x190E), 0x02);
  EXPECT_EQ(twin->native->cpu->xf, false);
}

TEST_F(GameKernel, AFullRingMakesTheProducerWaitForTheDrain) {
  std::mt19937 rng(22);
  auto twin = twinFor(rng);
  startup_setWord(*twin, 0x190C, 0x10);
  startup_setWord(*twin, 0x190E, 0x12);  // one slot left empty: full
  // The drain frees a slot after a while, at the same cycle on both consoles.
  uint64_t cycles[2] = {0, 0};
  twin->onCycle = [&](Snes* s, size_t) {
    uint64_t& n = cycles[s == twin->native ? 0 : 1];
    if (++n == 200000) s->ram[0x190E] = 0x14;
  };
  int waits = 0;
  StartupRun run = startup_call(*twin, rng, {0x85D6F3, 0, 0x7E, 0x0000, 0x1234, 0x4000, 0x0020}, 2000000,
                                [&](uint32_t at, const RcTwin::Step&) { waits += at == 0x85D70E || at == 0x85D711; });
  twin->onCycle = nullptr;
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
  EXPECT_GE(waits, 1);  // the compare loop ran over more than one chunk call
  EXPECT_GE(cycles[0], 200000u);
  EXPECT_EQ(startup_word(*twin, 0x190C), 0x12);
  EXPECT_EQ(startup_word(*twin, 0x1640 + 0x10), 0x4000);
}

TEST_F(GameKernel, VramFillsWriteTheirCountOfWords) {
  struct Case {
    uint32_t entry;
    uint16_t count;
    int words;
  };
  const Case cases[] = {{0x85D7CD, 1, 1}, {0x85D7CD, 0x0100, 0x100}, {0x85D7CD, 0, 0x10000}, {0x85D7C4, 0, 0x400}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << k.entry << " count " << k.count);
    std::mt19937 rng(k.count + k.entry);
    auto twin = twinFor(rng, {{0x85D7C4, 0x5A5A}});
    for (Snes* s : {twin->native, twin->interp}) {
      for (uint16_t& w : s->ppu->vram) w = 0x1111;
    }
    StartupRun run = startup_call(*twin, rng, {k.entry, 0, 0x80, uint16_t(rng()), 0x5A5A, 0x0000, k.count}, 4000000);
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    int filled = 0;
    for (uint16_t w : twin->native->ppu->vram) filled += w == 0x5A5A;
    EXPECT_EQ(filled, std::min(k.words, 0x8000));
    EXPECT_EQ(twin->native->cpu->y, 0);
  }
}

// Sprite tiles from the commit list (an entry with nothing committed costs no transfer), the OAM
// upload, and hiding every sprite with and without an upload.
TEST_F(GameKernel, SpriteTileAndOamUploads) {
  struct Case {
    std::vector<uint16_t> list;  // slot offsets
    std::vector<uint16_t> lengths;
  };
  const Case cases[] = {{{6}, {0x0080}}, {{0, 10, 20}, {0x0040, 0x0000, 0x0100}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.list.size() << " entries");
    std::mt19937 rng(uint32_t(k.list.size()));
    auto twin = twinFor(rng);
    for (Snes* s : {twin->native, twin->interp}) {
      for (int i = 0; i < 0x1800; i++) s->ram[0x76BC + i] = uint8_t(i * 3 + 7);
    }
    uint16_t total = 0;
    for (size_t i = 0; i < k.list.size(); i++) {
      startup_setWord(*twin, 0x1918 + 2 * i, k.list[i]);
      startup_setWord(*twin, 0x195A + k.list[i], k.lengths[i]);
      if (k.lengths[i]) total += k.lengths[i] + 0x10;
    }
    startup_setWord(*twin, 0x1A02, 0x0020);
    int countWrites = 0;
    StartupRun run = startup_call(*twin, rng, {0x85D5C8, 0, 0x80, uint16_t(rng()), 0, 0, uint16_t(2 * k.list.size() - 2)},
                                  2000000, [&](uint32_t, const RcTwin::Step&) {
                                    for (const CpuCycle& cy : twin->nativeTrace)
                                      countWrites += cy.kind == CpuCycle::write && (cy.adr & 0xFFFF) == 0x4305;
                                  });
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.y, 0xFFFE);
    EXPECT_EQ(c.x, k.list[0]);
    int sent = 0;
    for (size_t i = 0; i < k.list.size(); i++) {
      EXPECT_EQ(startup_word(*twin, 0x195A + k.list[i]), 0);
      sent += k.lengths[i] != 0;
      uint16_t slot = k.list[i] / 2;
      for (int w = 0; w < k.lengths[i] / 2; w++) {
        EXPECT_EQ(twin->native->ppu->vram[0x6000 + 0x100 * slot + w], startup_word(*twin, 0x76BC + 0x200 * slot + 2 * w));
      }
    }
    EXPECT_EQ(countWrites, sent);
    EXPECT_EQ(startup_word(*twin, 0x1A02), 0x0020 + total);
  }
  // Hiding: A = 0 resets the shadow only and keeps the data bank; A != 0 uploads it as well.
  for (uint16_t flag : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "upload flag " << flag);
    std::mt19937 rng(40 + flag);
    auto twin = twinFor(rng);
    for (Snes* s : {twin->native, twin->interp}) {
      for (int i = 0; i < 0x220; i++) s->ram[0xB6BC + i] = 0x33;
    }
    startup_setWord(*twin, 0x1910, 0x0100);
    StartupRun run = startup_call(*twin, rng, {0x85D68F, 0, 0x7E, uint16_t(rng()), flag});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    const Cpu& c = *twin->native->cpu;
    if (!flag) {
      EXPECT_EQ(c.a, 0);  // the upload, when there is one, leaves its own last value
    }
    EXPECT_EQ(c.y, 0xFFFF);
    EXPECT_EQ(c.db, 0x7E);
    EXPECT_EQ(startup_word(*twin, 0x1910), 0);
    for (int e = 0; e < 128; e++) {
      EXPECT_EQ(startup_word(*twin, 0xB6BC + 4 * e), 0xE000) << e;
      EXPECT_EQ(startup_word(*twin, 0xB6BE + 4 * e), 0) << e;
    }
    for (int w = 0; w < 16; w++) EXPECT_EQ(startup_word(*twin, 0xB8BC + 2 * w), 0) << w;
    uint8_t oam0 = twin->native->ppu->oam[0] & 0xFF;
    EXPECT_EQ(oam0 == 0x00 && (twin->native->ppu->oam[0] >> 8) == 0xE0, flag != 0);
  }
}

// The reset-time set-up from any registers: X and Y kept, the data bank restored, 16-bit
// registers, the multiplier and divider results of its zero writes; the set-up crosses into
// the next window at $85:E401.
TEST_F(GameKernel, HardwareSetUpLeavesTheCallersRegisters) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    auto twin = twinFor(rng);
    uint16_t x = uint16_t(rng()), y = uint16_t(rng());
    uint8_t db = uint8_t(rng());
    StartupRun run = startup_call(*twin, rng, {0x85E3F8, 0, db, uint16_t(rng()), 0x1234, x, y});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    EXPECT_TRUE(run.entries.count(0x85E401));
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.db, db);
    EXPECT_FALSE(c.mf);
    EXPECT_FALSE(c.xf);
    EXPECT_EQ(c.a >> 8, 0x12);
    EXPECT_EQ(twin->native->divideResult, 0xFFFF);
    EXPECT_EQ(twin->native->multiplyResult, 0);
    EXPECT_EQ(twin->native->ram[0x1908], 0x8F);
  }
}

// Multiply, divide and the 32-bit product, with the Part's values; the product's REP at
// $85:E663 is reached with 16-bit index registers from the early exits and 8-bit ones after the
// products. Then the table builder.
TEST_F(GameKernel, ArithmeticServices) {
  struct Case {
    uint32_t entry;
    uint16_t a, x;
    bool carry;
    uint32_t want;  // A, or the product at $86-$89
  };
  const Case cases[] = {
      {0x85E5E8, 0x12FF, 0x3402, false, 0x01FE}, {0x85E5FC, 1000, 0x0107, false, 142},
      {0x85E5FC, 1000, 0x0100, false, 0xFFFF},   {0x85E615, 0xFFFF, 0xFFFF, false, 0xFFFE0001},
      {0x85E615, 0xFFFF, 0xFFFF, true, 0xFFFE0101}, {0x85E615, 0x0000, 0x1234, false, 0},
      {0x85E615, 0x1234, 0x0000, true, 0},        {0x85E615, 0x0102, 0x0304, false, 0x00030A08},
  };
  constexpr uint16_t kDp = 0x1E00;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << k.entry << " " << k.a << " " << k.x << " c " << k.carry);
    std::mt19937 rng(k.a ^ k.x);
    auto twin = twinFor(rng);
    startup_setWord(*twin, kDp + 0x8A, k.a);
    startup_setWord(*twin, kDp + 0x8E, k.x);
    Cpu c = startup_cpu(rng, 0, k.entry, 0x7E, kDp, kCallStack);
    c.a = k.a;
    c.x = k.x;
    c.c = k.carry;
    twin->setCpu(c);
    startup_pushReturn(*twin, kReturnTo);
    StartupRun run = startup_runTo(*twin, kReturnTo, 10000);
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    const Cpu& r = *twin->native->cpu;
    if (k.entry == 0x85E615) {
      EXPECT_EQ(uint32_t(startup_word(*twin, kDp + 0x86) | startup_word(*twin, kDp + 0x88) << 16), k.want);
      EXPECT_EQ(r.db, 0x7E);
    } else {
      EXPECT_EQ(r.a, k.want);
    }
    if (k.entry == 0x85E5E8) {
      EXPECT_EQ(r.x, 0x0002);
    }
    if (k.entry == 0x85E5FC && k.want == 142) {
      EXPECT_EQ(twin->native->multiplyResult, 6);  // the remainder
    }
  }
  std::mt19937 rng(8);
  auto twin = twinFor(rng);
  for (Snes* s : {twin->native, twin->interp}) {
    for (int i = 0; i < 0x20; i++) s->ram[0xA800 + i] = uint8_t(i % 6 * 2 * (i % 2 == 0));
  }
  startup_fillRam(*twin, 0xB000, 0x10, 12);
  StartupRun run = startup_call(*twin, rng, {0x85E515, 0, 0x7E, kDp});
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
}

// Data bytes that were given cases: the STP of $85:DA22 and the last two bytes of bank $80.
TEST_F(GameKernel, DataDecodedAsCodeRunsAsTheInterpreterRunsIt) {
  for (uint32_t at : {0x85DA22u, 0x80FFFEu}) {
    std::mt19937 rng(at);
    auto twin = twinFor(rng);
    twin->setCpu(startup_cpu(rng, 0, at, 0x7E, uint16_t(rng()), kCallStack));
    RcTwin::Step s = twin->step();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_EQ(twin->native->cpu->stopped, at == 0x85DA22u);
  }
}

}  // namespace
