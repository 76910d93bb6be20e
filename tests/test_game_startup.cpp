// The start-up, interrupt and frame code of bank $80 in a synthetic image holding its listing at
// its addresses, run from the game's own manifest entries against the interpreter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gen/rc_decode.h"
#include "snes/cpu_ops.h"
#include "snes/ppu.h"
#include "snes/snes.h"
#include "tests/support/startup_fixture.h"

namespace {

using Key = std::pair<uint32_t, int>;  // address, mode

// The listed windows decode to exactly the listed rows: a row without a case or a case without a
// row means the listing or the manifest was written wrong.
TEST(GameStartupListing, ManifestDecodesExactlyTheListedRows) {
  RcImage image;
  std::string error;
  ASSERT_TRUE(startup_buildImage(image, &error)) << error;
  RcManifests man = startup_manifests();
  RcTwin twin(image, man);
  ASSERT_TRUE(twin.ok());
  EXPECT_EQ(twin.decodeLines, "");
  std::map<Key, const ListingRow*> rows;
  std::set<uint16_t> windows;
  for (const Listing* l : {&listing_startup, &listing_services}) {
    for (size_t r = 0; r < l->count; r++) {
      const ListingRoutine& routine = l->routines[r];
      for (size_t i = 0; i < routine.count; i++) {
        const ListingRow& row = routine.rows[i];
        EXPECT_TRUE(rows.emplace(Key{row.addr, row.mode}, &row).second) << "row listed twice: $" << std::hex << row.addr;
        windows.insert(rc_chunkOf(row.addr));
        if (i > 0) {
          const ListingRow& prev = routine.rows[i - 1];
          EXPECT_TRUE(prev.addr < row.addr || (prev.addr == row.addr && prev.mode < row.mode))
              << routine.name << ": rows out of order at $" << std::hex << row.addr;
        }
      }
    }
  }
  std::set<Key> cases;
  for (uint16_t chunk : windows) {
    const RcWindow* w = rc_window(chunk);
    ASSERT_NE(w, nullptr) << "window " << std::hex << chunk;
    for (int i = 0; i < w->count; i++) {
      const RcCase& c = w->cases[i];
      Key k{c.adr, c.mode};
      cases.insert(k);
      EXPECT_TRUE(rows.count(k)) << "case without a row at $" << std::hex << c.adr << " mode " << int(c.mode);
    }
  }
  for (const auto& [k, row] : rows) {
    EXPECT_TRUE(cases.count(k)) << "row without a case at $" << std::hex << k.first << " mode " << k.second << ": "
                                << row->insn;
  }
}

class GameStartup : public StartupTest {};

// From the reset to the game flow's screen sequences: the hardware set-up, both bank fills with
// NMIs arriving during their block moves, the boot's globals, the kernel, the first process and
// the top-level loop's passes, every NMI running its frame work and writer natively.
TEST_F(GameStartup, BootRunsFromResetIntoTheGameFlowWithNmisDuringTheFills) {
  std::mt19937 rng(9);
  auto twin = twinFor(rng, {{0x85E4D2, 0x0081}});  // the set-up turns the NMI and the pad read on
  startup_fillRam(*twin, 0x10000, 0x10000, 5);
  const uint8_t seed7F = twin->native->ram[0x11234];
  const uint8_t after7F = twin->native->ram[0x15236];
  int fillInterrupts = 0, fillResumes = 0, nmis = 0;
  StartupRun run = startup_runUntil(
      *twin, [&] { return startup_word(*twin, kPasses) >= 9; }, 3000000,
      [&](uint32_t at, const RcTwin::Step& s) {
        bool mvn = at == 0x808028 || at == 0x808038;
        if (mvn && !s.hooked) fillInterrupts++;  // the interrupt sequence, taken inside the move
        if (mvn && s.hooked) fillResumes++;
        if (at == 0x0086B1) nmis++;
      });
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached) << "after " << run.steps << " steps at " << rc_cpuText(*twin->native->cpu);
  EXPECT_EQ(run.listedInterpreted, 0u);
  EXPECT_GE(fillInterrupts, 2);
  EXPECT_GE(fillResumes, fillInterrupts);
  EXPECT_GE(nmis, 10);
  EXPECT_TRUE(run.entries.count(0x85E401));  // the set-up's first chunk returns before $E401
  const uint8_t* ram = twin->native->ram;
  // Bank $7F: the first immediate at offset 0, then the byte found at $7F:1234 replicated.
  EXPECT_EQ(ram[0x10000] | ram[0x10001] << 8, 0x1234);
  int wrong = 0;
  for (uint32_t i = 0x11235; i <= 0x15235; i++) wrong += ram[i] != seed7F;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(ram[0x15236], after7F);
  // The control words went to both players, the loop ending exactly at its limit.
  for (uint32_t x = 0; x < 0x0E; x += 2) {
    uint16_t want = x < 0x0C ? startup_romWord(image, 0x85E509 + x) : 0;
    EXPECT_EQ(startup_word(*twin, 0x3090 + x), want) << x;
    EXPECT_EQ(startup_word(*twin, 0x3240 + x), want) << x;
  }
  // The game flow ran its first call and went round its loop of four, the cycled kind going to
  // player 1 as well.
  std::vector<uint16_t> calls = startup_log(*twin, kCallLog);
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(std::vector<uint16_t>(calls.begin(), calls.begin() + 6), (std::vector<uint16_t>{1, 3, 4, 5, 6, 3}));
  EXPECT_GE(startup_word(*twin, 0x32CA), 1);
  EXPECT_LT(startup_word(*twin, 0x32CA), 4);
  EXPECT_EQ(startup_word(*twin, 0x2EF8), startup_word(*twin, 0x32CA));
  EXPECT_GT(startup_word(*twin, 0x1906), 9);  // w_frameCounter: frame work in every NMI
}

// Command streams through every handler, the pointer left on the end code; then the edges:
// count 0 in the word fill and the paired reads (65536 turns each), a count byte of 0 in the
// indexed copy, and a stream of nothing but the end code.
TEST_F(GameStartup, CommandStreamsRunEveryHandler) {
  const std::vector<uint8_t> handlers = {
      0x06, 0x7E, 0x20, 0x1C, 0x34, 0x12,                    // word $1234 to $7E:1C20
      0x04, 0x7E, 0x22, 0x1C, 0xAB,                          // byte $AB to $7E:1C22
      0x0E, 0x7E, 0x00, 0xC0, 0x10, 0x00, 0x55, 0xAA,        // 16 words $AA55 from $7E:C000
      0x10, 0x86, 0x00, 0xA0, 0x7E, 0x00, 0xC0, 0x08, 0x00,  // 8 paired reads
      0x02, 0x86, 0x00, 0xA0, 0x03, 0x04,                    // 4 words from $86:A000 to table entry 3
      0x0C, 0x86, 0x00, 0x98,                                // call $86:9800
      0x00, 0x86, 0x00, 0xB0, 0x00, 0x10,                    // decompress, upload to VRAM $1000
      0x08, 0x86, 0x00, 0xB0,                                // decompress
      0x0A, 0x86, 0x00, 0xB0, 0x00, 0x20,                    // decompress, metatiles, upload to $2000
      0x12, 0x00, 0x30, 0x20, 0x00, 0x11, 0x22,              // 32 VRAM words $2211 from $3000
      0xFF};
  const std::vector<uint8_t> edges = {
      0x0E, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x77, 0x66,        // count 0: 65536 words
      0x10, 0x7F, 0x00, 0x00, 0x7F, 0x00, 0x80, 0x00, 0x00,  // count 0: 65536 paired reads
      0x02, 0x86, 0x00, 0xA0, 0x00, 0x00,                    // count byte 0: the word at $FFFE only
      0xFF};
  image.put(0x869100, handlers);
  image.put(0x869300, edges);
  image.put(0x869400, {0xFF});
  std::vector<uint8_t> source;
  for (int i = 0; i < 16; i++) source.push_back(uint8_t(0x11 * i + 3));
  image.put(0x86A000, source);
  assemble(0x869800, "LDA #$BEEF\nSTA $1C24\nSTZ $3A\nSTZ $3C\nRTL\n");
  struct Case {
    uint16_t stream;
    size_t length;
  };
  const Case cases[] = {{0x9100, handlers.size()}, {0x9300, edges.size()}, {0x9400, 1}};
  constexpr uint16_t kDp = 0x1E00;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "stream $86:" << std::hex << k.stream);
    std::mt19937 rng(k.stream);
    auto twin = twinFor(rng);
    for (Snes* s : {twin->native, twin->interp}) {
      for (int i = 0; i < 0x40; i++) s->ram[0xC000 + i] = 0xEE;
      s->ram[0x1C23] = 0x5A;
      for (int i = 0; i < 0x80; i++) s->ram[0x10000 + i] = uint8_t(i * 7);
    }
    StartupRun run = startup_call(*twin, rng, {0x8083A3, 0, 0x7E, kDp, k.stream, 0x0086, 0}, 20000000);
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    EXPECT_EQ(startup_word(*twin, kDp + 0x3A), k.stream + k.length - 1);  // on the end code
    EXPECT_EQ(twin->native->ram[kDp + 0x3C], 0x86);
    if (k.stream != 0x9100) continue;
    EXPECT_TRUE(run.entries.count(0x808400));  // the first handler goes on in the next window
    EXPECT_EQ(startup_word(*twin, 0x1C20), 0x1234);
    EXPECT_EQ(twin->native->ram[0x1C22], 0xAB);
    EXPECT_EQ(twin->native->ram[0x1C23], 0x5A);  // one byte only
    for (uint32_t i = 0; i < 0x20; i += 2) EXPECT_EQ(startup_word(*twin, 0xC000 + i), 0xAA55);
    EXPECT_EQ(twin->native->ram[0xC020], 0xEE);
    EXPECT_EQ(startup_word(*twin, 0x1C24), 0xBEEF);  // the call, its stream pointer restored after
    for (uint32_t i = 0; i < 8; i += 2) EXPECT_EQ(startup_word(*twin, 0x1B06 + i), startup_romWord(image, 0x86A000 + i));
    const Ppu* ppu = twin->native->ppu;
    for (int i = 0; i < 0x20; i++) EXPECT_EQ(ppu->vram[0x3000 + i], 0x2211);
    for (int i = 0; i < kDecompressedBytes / 2; i++)
      EXPECT_EQ(ppu->vram[0x1000 + i], startup_word(*twin, 0x10000 + 2 * i));
  }
}

// The stage set-up for arenas 0, 9 and an index with its top bit set (lost to the doubling).
TEST_F(GameStartup, StageSetUpTakesItsArenaWordsAndRunsItsStream) {
  for (uint16_t stage : {0, 9, 0x8003}) {
    SCOPED_TRACE(testing::Message() << "stage " << std::hex << stage);
    std::mt19937 rng(stage);
    auto twin = twinFor(rng);
    startup_setWord(*twin, 0x3270, stage);
    for (uint32_t x = 0; x <= 0x1E; x += 2) startup_setWord(*twin, 0x19B2 + x, 0xFFFF);
    StartupRun run = startup_call(*twin, rng, {0x80858E, 0, 0x7E, 0x0000});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    uint32_t x = uint32_t(stage & 0x7FFF) * 2;
    EXPECT_EQ(startup_word(*twin, 0x332C), startup_romWord(image, 0x80860E + x));
    EXPECT_EQ(startup_word(*twin, 0x3272), startup_romWord(image, 0x808622 + x));
    EXPECT_EQ(startup_word(*twin, 0x3274), startup_romWord(image, 0x808636 + x));
    EXPECT_EQ(startup_word(*twin, 0x2EEA), 0);
    EXPECT_EQ(startup_word(*twin, 0x1C30), 0xABCD);  // the stream ran
    for (uint32_t p = 0; p <= 0x1E; p += 2) EXPECT_EQ(startup_word(*twin, 0x19B2 + p), 0) << p;
    EXPECT_EQ(twin->native->cpu->db, 0x7E);
  }
}

// The selector spawn: disabled, an index without a process, indexes with one.
TEST_F(GameStartup, SelectorSpawnsTheListedProcessUnlessDisabled) {
  struct Case {
    uint16_t disable, index;
    uint16_t entry;  // 0: nothing spawned
  };
  const Case cases[] = {{1, 1, 0}, {0, 0, 0}, {0, 3, 0}, {0, 1, 0x9100}, {0, 5, 0x9500}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "disable " << k.disable << " index " << k.index);
    std::mt19937 rng(k.index * 2 + k.disable);
    auto twin = twinFor(rng, {{0x808974, 0x0042}});
    ASSERT_EQ(startup_call(*twin, rng, {0x85DE3F, 0, 0x7E, 0x0000}).diff, "");  // the pool
    startup_setWord(*twin, 0x3266, k.disable);
    uint16_t head = startup_word(*twin, 0x2000);
    uint64_t tableReads = 0;
    StartupRun run = startup_call(*twin, rng, {0x808967, 0, 0x7E, 0x0000, k.index}, 2000000, [&](uint32_t, const RcTwin::Step&) {
      for (const CpuCycle& c : twin->nativeTrace) tableReads += c.kind == CpuCycle::read && (c.adr & 0xFFFFF0) == 0x808980;
    });
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    if (k.disable) {
      EXPECT_EQ(tableReads, 0u);
    }
    if (!k.entry) {
      EXPECT_EQ(startup_word(*twin, 0x2000), head);
      if (!k.disable) {
        EXPECT_EQ(twin->native->cpu->a, 0);
      }
      continue;
    }
    EXPECT_EQ(twin->native->cpu->a, head);  // the new record
    EXPECT_EQ(startup_word(*twin, head + 0x02), 0x0042);
    EXPECT_EQ(startup_word(*twin, head + 0x22), k.entry - 1);
    EXPECT_EQ(twin->native->ram[head + 0x24], 0x86);
  }
}

// NMIs interrupting a loop in each register mode, the frame work of each display mode: tiles
// committed in one NMI and sent in the next, palettes likewise, the VRAM queue sent within the
// budget, the backdrop override and its restore, and the interrupted code's registers restored.
TEST_F(GameStartup, NmiFramesRunTheirWorkAndWriterInEveryDisplayMode) {
  assemble(0x86F100, "loop: BRA loop\n");
  struct Case {
    uint16_t displayMode;
    int loopMode;
    uint16_t backdrop;
  };
  const Case cases[] = {{0, 0, 0}, {2, 1, 5}, {4, 2, 1}, {6, 3, 0}, {8, 1, 0}};
  constexpr uint16_t kNmiDp = 0x1D00;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "display mode " << k.displayMode << " loop mode " << k.loopMode);
    std::mt19937 rng(k.displayMode + 100);
    auto twin = twinFor(rng);
    startup_setWord(*twin, 0x2EEA, k.displayMode);
    startup_setWord(*twin, 0x1912, 0xFFFE);
    startup_setWord(*twin, 0x1970 + 20, 0x0100);  // slots 10, 7 and 3 staged; 3 waits a frame
    startup_setWord(*twin, 0x1970 + 14, 0x0200);
    startup_setWord(*twin, 0x1970 + 6, 0x0700);
    startup_setWord(*twin, 0x19B2 + 0, 1);  // palettes 0 and 5 marked
    startup_setWord(*twin, 0x19B2 + 10, 1);
    startup_setWord(*twin, 0x1A08, k.backdrop);
    startup_setWord(*twin, 0x1A9D, 1);
    const uint16_t lengths[] = {0x0100, 0x0F00, 0x0200};
    for (uint16_t i = 0; i < 3; i++) {
      startup_setWord(*twin, 0x1600 + 2 * i, 0x8000 + 0x1000 * i);
      startup_setWord(*twin, 0x1640 + 2 * i, 0x4000 + 0x800 * i);
      startup_setWord(*twin, 0x1680 + 2 * i, lengths[i]);
      startup_setWord(*twin, 0x16C0 + 2 * i, 0xAA7F);
    }
    startup_setWord(*twin, 0x190C, 6);
    startup_setWord(*twin, 0x190E, 0);
    for (uint32_t i = 0; i < 8; i += 2) startup_setWord(*twin, 0xC898 + i, uint16_t(0x0123 * (i + 1)));
    Cpu loop = startup_cpu(rng, k.loopMode, 0x86F100, uint8_t(rng()), uint16_t(rng()), 0x1FC0);
    twin->setCpu(loop);
    for (Snes* s : {twin->native, twin->interp}) snes_cpuWrite(s, 0x004200, 0x81);
    StartupRun run = startup_runUntil(
        *twin, [&] { return startup_word(*twin, kSoundServices) >= 4 && twin->native->cpu->pc == 0xF100; }, 3000000);
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    if (k.displayMode == 2) {
      EXPECT_TRUE(run.entries.count(0x808802));  // from $87FF into the next window, 8-bit A
    }
    const Cpu& c = *twin->native->cpu;  // the interrupted loop's registers, whatever its widths
    EXPECT_EQ(std::vector<int>({c.a, c.x, c.y, c.sp, c.dp, c.db, cpu_getFlags(&c)}),
              std::vector<int>({loop.a, loop.x, loop.y, loop.sp, loop.dp, loop.db, cpu_getFlags(&loop)}));
    EXPECT_EQ(startup_word(*twin, 0x1906), 4);  // a frame work in every NMI
    EXPECT_EQ(startup_word(*twin, kNmiDp + 0x26), 4);
    EXPECT_EQ(startup_word(*twin, kNmiDp + 0x24), 0);
    EXPECT_EQ(startup_word(*twin, 0x1912), 0xFFFE);
    for (uint32_t x = 0; x <= 20; x += 2) {
      EXPECT_EQ(startup_word(*twin, 0x1970 + x), 0) << x;  // all committed
      EXPECT_EQ(startup_word(*twin, 0x195A + x), 0) << x;  // and sent
    }
    EXPECT_EQ(startup_word(*twin, 0x1918), 6);  // slot 3, alone in the third NMI's list
    EXPECT_EQ(startup_word(*twin, 0x190E), 4);  // the long entry waited for a frame with nothing else
    EXPECT_EQ(startup_word(*twin, 0x190C), 6);
    for (uint32_t p = 0; p <= 0x1E; p += 2) {
      EXPECT_EQ(startup_word(*twin, 0x19B2 + p), 0) << p;
      EXPECT_EQ(startup_word(*twin, 0x19D2 + p), 0) << p;
    }
    EXPECT_EQ(startup_word(*twin, 0x1A08), k.backdrop == 1 ? 0 : k.backdrop);
    EXPECT_EQ(startup_word(*twin, 0x1A9D), k.displayMode == 6 ? 0 : 1);
    const Ppu* ppu = twin->native->ppu;
    if (k.displayMode == 0) {
      EXPECT_EQ(ppu->bgLayer[1].vScroll, ppu->bgLayer[0].vScroll);
    }
    for (int i = 0; i < 16; i++) EXPECT_EQ(ppu->cgram[5 * 16 + i], startup_word(*twin, 0xB8DC + 32 * 5 + 2 * i)) << i;
  }
}

// A frame work that runs past the next vertical blank: the NMI that arrives meanwhile skips its
// frame work (but not its timer writes and sound service), and the late one waits at the
// vertical-blank poll for the following blank before its writer runs.
TEST_F(GameStartup, AnNmiDuringALongFrameWorkSkipsItsOwn) {
  assemble(0x86F100, "loop: BRA loop\n");
  std::mt19937 rng(77);
  auto twin = twinFor(rng, {{0x85D74B, 0xF000}});  // a drain limit far above one frame's time
  for (uint16_t i = 0; i < 6; i++) {
    startup_setWord(*twin, 0x1600 + 2 * i, 0x0000);
    startup_setWord(*twin, 0x1640 + 2 * i, 0x1000 * i);
    startup_setWord(*twin, 0x1680 + 2 * i, 0x2000);
    startup_setWord(*twin, 0x16C0 + 2 * i, 0x007F);
  }
  startup_setWord(*twin, 0x190C, 12);
  startup_setWord(*twin, 0x1912, 0xFFFE);
  twin->setCpu(startup_cpu(rng, 0, 0x86F100, 0x7E, 0x0000, 0x1FC0));
  for (Snes* s : {twin->native, twin->interp}) snes_cpuWrite(s, 0x004200, 0x81);
  int nestedNmis = 0;
  StartupRun run = startup_runUntil(
      *twin, [&] { return startup_word(*twin, kSoundServices) >= 3 && twin->native->cpu->pc == 0xF100; }, 3000000,
      [&](uint32_t at, const RcTwin::Step&) {
        if (at == 0x0086B1 && startup_word(*twin, 0x1D24) != 0) nestedNmis++;
      });
  ASSERT_EQ(run.diff, "");
  ASSERT_TRUE(run.reached);
  EXPECT_EQ(run.listedInterpreted, 0u);
  EXPECT_GE(nestedNmis, 1);
  EXPECT_EQ(startup_word(*twin, 0x1906), 3 - nestedNmis);
  EXPECT_EQ(startup_word(*twin, 0x190E), 12);
}

// The pad read: identification bits, the Up and Left masks, the enable masks, presses only at
// the first read, and a read that starts while the console's automatic read still runs.
TEST_F(GameStartup, PadReadMasksAndDetectsPresses) {
  struct Case {
    uint16_t pad1, pad2, mask1, mask2, prev1, prev2;
    uint16_t busy;  // automatic read cycles still to run
  };
  const Case cases[] = {
      {0x8000, 0x0080, 0xFFF0, 0xFFF0, 0x0000, 0x0080, 0},  // B newly pressed, A held
      {0x8001, 0x100F, 0xFFF0, 0xFFF0, 0x0000, 0x0000, 0},  // identification bits: replaced by 0
      {0x0C00, 0x0300, 0xFFF0, 0xFFF0, 0x0000, 0x0000, 0},  // Up clears Down, Left clears Right
      {0x0A00, 0xC0C0, 0x7FF0, 0x3FF0, 0x0000, 0x4000, 0},  // both masks; disabled buttons
      {0x4040, 0x2020, 0xFFF0, 0xFFF0, 0x4000, 0x0000, 1200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "pads " << k.pad1 << " " << k.pad2);
    std::mt19937 rng(k.pad1 ^ k.pad2);
    auto twin = twinFor(rng);
    for (Snes* s : {twin->native, twin->interp}) {
      s->portAutoRead[0] = k.pad1;
      s->portAutoRead[1] = k.pad2;
      s->autoJoyRead = true;
      s->autoJoyTimer = k.busy;
    }
    startup_setWord(*twin, 0x2E8C, k.mask1);
    startup_setWord(*twin, 0x2E8E, k.mask2);
    startup_setWord(*twin, 0x2E90, k.prev1);
    startup_setWord(*twin, 0x2E92, k.prev2);
    uint64_t before = twin->native->cycles;
    StartupRun run = startup_call(*twin, rng, {0x80FEDC, 0, 0x7E, 0x0000});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    if (k.busy) {
      EXPECT_GT(twin->native->cycles - before, uint64_t(k.busy));
    }
    const uint16_t pads[] = {k.pad1, k.pad2}, masks[] = {k.mask1, k.mask2}, prevs[] = {k.prev1, k.prev2};
    for (int p = 0; p < 2; p++) {
      uint16_t raw = pads[p] & 0xF ? 0 : pads[p];
      if (raw & 0x0800) raw &= 0xFBFF;
      if (raw & 0x0200) raw &= 0xFEFF;
      uint16_t held = raw & masks[p];
      EXPECT_EQ(startup_word(*twin, 0x2E88 + 2 * p), raw) << p;
      EXPECT_EQ(startup_word(*twin, 0x2E82 + 2 * p), held) << p;
      EXPECT_EQ(startup_word(*twin, 0x2E90 + 2 * p), held) << p;
      EXPECT_EQ(startup_word(*twin, 0x2E94 + 2 * p), held & ~prevs[p]) << p;
    }
  }
}

// The random numbers and the object stop, each entered as the game's callers do.
TEST_F(GameStartup, RandomNumbersAndObjectStop) {
  struct Case {
    uint32_t entry;
    uint16_t state, a;
  };
  const Case cases[] = {
      {0x80FF3A, 0x8000, 0}, {0x80FF3A, 0x0000, 0}, {0x80FF3A, 0x4001, 0},      // rng_step
      {0x80FF49, 0x1234, 1}, {0x80FF49, 0xBEEF, 0x0105}, {0x80FF49, 0x0F0F, 0x00FF},  // rng_range
      {0x80FF59, 0x1234, 0x0010}, {0x80FF59, 0x9999, 0x0001},                  // rng_signed_range
      {0x80FF64, 0x1234, 0}, {0x80FF64, 0x5555, 3}, {0x80FF64, 0xA5A5, 0x00C8},  // rng_chance
      {0x80FF82, 0x0000, 0},                                                    // obj_stop
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << k.entry << " state " << k.state << " A " << k.a);
    std::mt19937 rng(k.entry ^ k.state);
    auto twin = twinFor(rng);
    startup_setWord(*twin, 0x2D72, k.state);
    constexpr uint16_t kRecord = 0x0300;
    startup_setWord(*twin, kRecord + 0x26, 0x0006);
    startup_setWord(*twin, 0x3336 + 6, 0x1111);
    startup_setWord(*twin, 0x33F4 + 6, 0x2222);
    StartupRun run = startup_call(*twin, rng, {k.entry, 0, 0x7E, kRecord, k.a, uint16_t(rng()), uint16_t(rng())});
    ASSERT_EQ(run.diff, "");
    ASSERT_TRUE(run.reached);
    EXPECT_EQ(run.listedInterpreted, 0u);
    const Cpu& c = *twin->native->cpu;
    uint16_t next = uint16_t(k.state << 1);
    if (next == 0 || (k.state & 0x8000)) next ^= startup_romWord(image, 0x80FF43);
    if (k.entry == 0x80FF3A) {
      EXPECT_EQ(c.a, next);
    }
    if (k.entry == 0x80FF49) {
      EXPECT_EQ(c.x, k.a & 0xFF);
    }
    if (k.entry == 0x80FF49 && k.a == 1) {
      EXPECT_EQ(c.a, 1);
    }
    if (k.entry == 0x80FF59) {
      EXPECT_EQ(c.x, k.a);
    }
    if (k.entry == 0x80FF64) {
      EXPECT_EQ(c.x, k.a / 4);
    }
    if (k.entry == 0x80FF82) {
      EXPECT_EQ(startup_word(*twin, 0x3336 + 6), 0);
      EXPECT_EQ(startup_word(*twin, 0x33F4 + 6), 0);
    } else {
      EXPECT_NE(startup_word(*twin, 0x2D72), k.state);  // every draw steps the state
    }
  }
}

}  // namespace
