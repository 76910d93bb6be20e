// The scripted objects, Mode 7 uploads, round flow, scroll, display list and arena HDMA code,
// assembled at its addresses from the routines' listings: the bank manifests hold exactly the
// listed cases, the decoder finds every run where it says, and the routines run natively with
// the interpreter's state and bus trace, through width changes, block moves interrupted between
// bytes, instructions across window edges, compiled-in BIT masks and jumps through tables.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_82.h"
#include "gen/bank_84.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/listing_mode7_scroll.h"
#include "tests/support/listing_run.h"
#include "tests/support/rc_harness.h"

namespace {

// The stretches the listing covers.
const std::vector<RcListingRange> kRanges = {
    {&rc_manifest_84, 0x84BE5D, 0x84BF3A, false}, {&rc_manifest_84, 0x84C800, 0x84CBFF, true},
    {&rc_manifest_84, 0x84D000, 0x84D3FF, true},  {&rc_manifest_84, 0x84D800, 0x84DBFF, true},
    {&rc_manifest_84, 0x84E000, 0x84E3FF, true},  {&rc_manifest_84, 0x84E932, 0x84EAA4, false},
    {&rc_manifest_84, 0x84EB8F, 0x84EB8F, false}, {&rc_manifest_84, 0x84EBD8, 0x84EC44, false},
    {&rc_manifest_84, 0x84EFAC, 0x84F03D, false}, {&rc_manifest_84, 0x84F400, 0x84F7FF, true},
    {&rc_manifest_84, 0x84F800, 0x84FBFF, true},  {&rc_manifest_84, 0x84FC01, 0x84FC91, false},
    {&rc_manifest_84, 0x84FD4E, 0x84FD72, false}, {&rc_manifest_84, 0x84FD9B, 0x84FF8A, false},
    {&rc_manifest_82, 0x82E892, 0x82EBC2, false}, {&rc_manifest_82, 0x82ED88, 0x82EDFB, false},
};

// Immediates that bound loops, name table heads and keep stores in scratch WRAM; every other
// immediate of the listing is random.
const std::vector<RcListingImmediate> kImmediates = {
    // bg_build_ramp_tables: start $10, bound $30 for each table
    {0x84F8C7, 0x0010, 2}, {0x84F8E6, 0x0030, 2}, {0x84F8EB, 0x0010, 2}, {0x84F90A, 0x0030, 2},
    {0x84F90F, 0x0010, 2}, {0x84F92E, 0x0030, 2}, {0x84F933, 0x0010, 2}, {0x84F952, 0x0030, 2},
    // sub-slot counts and the display-list head index
    {0x84FA70, 7, 2}, {0x84FBB4, 7, 2}, {0x84FE21, 7, 2}, {0x84FF1E, 7, 2},
    {0x84FA35, 0x16, 2}, {0x84FD50, 0x16, 2}, {0x84FD9D, 0x16, 2}, {0x84FDAF, 0x16, 2},
    {0x84FDE5, 0x16, 2}, {0x84FEE2, 0x16, 2},
    // counted loops of the scripts; the trigger's word pairs in scratch WRAM
    {0x84BF1C, 3, 2}, {0x84EC25, 2, 2}, {0x84BE65, 0x3300, 2}, {0x84BE6E, 0x3310, 2},
    // vid_upload_vram_blocks: channel 0 to VMDATA, two registers, $20 bytes a block, counter 2 to 5
    {0x84D1FB, 0x18, 1}, {0x84D200, 0x01, 1}, {0x84D205, 2, 1}, {0x84D214, 0x0020, 2},
    {0x84D21A, 0x01, 1}, {0x84D22F, 5, 1},
    // the HDMA set-ups: own direct page, table destinations, copy bounds
    {0x82E893, 0x0300, 2}, {0x82E968, 0x0300, 2}, {0x82E8DE, 0x3000, 2}, {0x82E8E4, 0x3040, 2},
    {0x82E8EA, 0x3080, 2}, {0x82EAAC, 0x30C0, 2}, {0x82EACE, 0x3100, 2}, {0x82E8FC, 0, 2},
    {0x82E90A, 8, 2}, {0x82E933, 0, 2}, {0x82E941, 10, 2}, {0x82E948, 0, 2}, {0x82E956, 12, 2},
    // the block copies: from $82:E9D7 into low WRAM and the DMA registers
    {0x82EA1A, 0xE9D7, 2}, {0x82EA1D, 3, 2}, {0x82EA20, 0x1F40, 2}, {0x82EA26, 0, 2},
    {0x82EA29, 0x4310, 2}, {0x82EA2F, 5, 2}, {0x82EA32, 0x4320, 2}, {0x82EA38, 2, 2},
    {0x82EA3B, 0x1F48, 2}, {0x82EA46, 0xE9D7, 2}, {0x82EA49, 1, 2}, {0x82EA4C, 0x1F60, 2},
    {0x82EA52, 2, 2}, {0x82EA55, 0x1F70, 2}, {0x82EA5B, 0, 2}, {0x82EA5E, 0x4330, 2},
    {0x82EA64, 3, 2}, {0x82EA67, 0x1F78, 2},
    // bg_init_arena_line_tables: record bank $82, 8 line entries, rows of 4 words at $1000
    {0x82EB56, 0x0082, 2}, {0x82EB63, 0, 2}, {0x82EB80, 16, 2}, {0x82EB89, 0x1000, 2},
    {0x82EB8E, 0, 2}, {0x82EBA0, 0, 2}, {0x82EBB8, 8, 2},
};

constexpr uint32_t kFromImmediate = 1u << 31;
constexpr uint8_t kProcess = 0x7e;   // data bank of the game's processes
constexpr uint16_t kRecord = 0x0f00;  // a process record as the direct page
constexpr uint16_t kNmiPage = 0x0200;  // the NMI's direct page
constexpr uint32_t kLineRecord = 0x82E800;  // a stage line record, in bytes without code

// Where the routines go that the listing does not hold: left to the interpreter, stopped at.
const std::vector<uint32_t> kExits = {0x81C838, 0x81A87D, 0x84911F, 0x80CDFA, 0x84F043,
                                      0x84EB74, 0x83F9E7, 0x84C449, 0x84C49C};

class Mode7Scroll : public ::testing::Test, protected RcRig {
 protected:
  // The image with the listing, its ROM tables and stand-ins; the manifests of every listed
  // stretch; the twin consoles with random WRAM.
  void build(uint32_t seed, const std::vector<RcListingImmediate>& extra = {}) {
    ASSERT_EQ(RcRig::build(listing_mode7Scroll, kRanges, stubs(), [this] { putTables(); }, seed, kImmediates,
                           extra),
              "");
  }

  void putTables() {
    // Kind handlers: the words for kinds 9 to 11 are also read as the CPY cases at $BEF4.
    putWords(0x84BEE1, {0xBEF9, 0xBF54, 0xBFB6, 0xC0D2, 0xC16F, 0xC20F, 0xC2CE, 0xC366, 0xC0D2, 0xC449,
                        0xC449, 0xC49C});
    std::vector<uint16_t> kinds(17, 0xEB8F);
    kinds[1] = 0xEBD8;
    putWords(0x84EAA7, kinds);
    putWords(0x84F9BA, {0xF9C2, 0xFDE5, 0xFECC, 0xF9C2});
    putWords(0x84FA50,
             {0xFA66, 0xFADB, 0xFAE1, 0xFB2B, 0xFB4E, 0xFBAA, 0xFA66, 0xFADB, 0xFAE1, 0xFB2B, 0xFB4E});
    const uint16_t ramped[] = {0xFE16, 0xFE19, 0xFE1A}, plain[] = {0xFF13, 0xFF16, 0xFF17};
    std::vector<uint16_t> rampedTable, plainTable, subslots;
    for (int i = 0; i < 11; i++) {
      rampedTable.push_back(ramped[i % 3]);
      plainTable.push_back(plain[i % 3]);
      subslots.push_back(uint16_t(22 + 14 * i));
    }
    putWords(0x84FE00, rampedTable);
    putWords(0x84FEFD, plainTable);
    putWords(0x84CE10, subslots);
    // Stage line records: every stage's record at kLineRecord: step, two rows, the end mark.
    putWords(0x82E6BE, std::vector<uint16_t>(10, uint16_t(kLineRecord)));
    putWords(kLineRecord, {0x0123, 0x0040, 0x0100, 0x8000});
    std::vector<uint8_t> pattern;
    for (int i = 0; i < 64; i++) pattern.push_back(uint8_t(0xA0 + i));
    image.put(0x82E9D7, pattern);  // the block copies' source
  }

  static std::vector<RcStub> stubs() {
    std::vector<RcStub> s = {
        {0x85DF5D, rc_procCallStub},
        {0x8490CA, "LDA $1F00\nTAX\nRTL\n"},   // obj_get_kind_index: A = X = the kind word
        {0x81C8C4, "LDA $1F02\nLSR A\nRTL\n"},  // input sequence entered: carry from bit 0
        {0x84A01B, "LDA $78\nLSR A\nRTL\n"},    // ftr_test_flag
        {0x83F5FA, "LDA $1F06\nLSR A\nRTL\n"},  // selected fighter
        {0x83F072, "LDA $1F08\nLSR A\nRTL\n"},  // high above the floor
        {0x82EBC3, "RTS\n"},                  // the HDMA table builder
    };
    for (uint32_t a : {0x85DDF9, 0x85DE95, 0x848855, 0x8489BA, 0x83D5C0, 0x83D63E, 0x85C3DA, 0x85C409,
                       0x849EAA, 0x8495AB, 0x83F549, 0x83EF50, 0x81EACD, 0x85C6B4, 0x83F4A1, 0x83F259,
                       0x83F7BB, 0x85C47D, 0x81EF5D, 0x85C782, 0x82A0D9})
      s.push_back({a, "RTL\n"});
    return s;
  }

  // Runs to the return address or an exit; the consoles must agree after every call.
  RcDrive runTo(uint32_t back, int maxSteps = 3000) {
    std::vector<uint32_t> stops = kExits;
    stops.push_back(back);
    return rc_drive(*twin, stops, maxSteps);
  }
  // WRAM words to store on both consoles; a value with kFromImmediate set stands for the
  // immediate of the instruction at its low 24 bits.
  void pokeAll(const std::vector<std::pair<uint32_t, uint32_t>>& ram) {
    for (const auto& [adr, value] : ram) {
      poke(adr, value & kFromImmediate ? imm(value & 0xffffff) : uint16_t(value));
    }
  }
  int writesTo(uint32_t adr) const {
    int n = 0;
    for (const CpuCycle& c : twin->nativeTrace) n += c.kind == CpuCycle::write && c.adr == adr;
    return n;
  }
  // The word the last step stored at adr and adr + 1 (-1 when it wrote neither).
  long written(uint32_t adr) const {
    long lo = -1, hi = -1;
    for (const CpuCycle& c : twin->nativeTrace) {
      if (c.kind != CpuCycle::write) continue;
      if (c.adr == adr) lo = c.val;
      if (c.adr == adr + 1) hi = c.val;
    }
    return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
  }
};

TEST_F(Mode7Scroll, ListingPlacesAndTheOverlappingCasesReadItsBytes) {
  std::string error;
  ASSERT_TRUE(listing_place(image, listing_mode7Scroll, &error)) << error;
  putTables();
  EXPECT_EQ(listing_checkBytes(image, listing_mode7ScrollOverlaps), "");
}

TEST_F(Mode7Scroll, ManifestRunsAreExactlyTheListedRows) {
  for (const RcListingRange& r : kRanges) {
    SCOPED_TRACE(testing::Message() << std::hex << r.first << "-" << r.last);
    EXPECT_EQ(listing_compareManifest({&listing_mode7Scroll, &listing_mode7ScrollOverlaps}, r.bank->runs,
                                      r.first, r.last),
              "");
  }
}

TEST_F(Mode7Scroll, DecoderFindsEveryRunAndWindowCountOnTheListing) {
  ASSERT_NO_FATAL_FAILURE(build(1));
  EXPECT_EQ(twin->decodeLines, "");
  EXPECT_EQ(rc_caseCount(0x2134, rc_allModes), 71);
  EXPECT_EQ(rc_caseCount(0x2134, 2), 27);
  EXPECT_EQ(rc_caseCount(0x213e, rc_allModes), 307);
}

// The upload runs from its entry to its RTL in one call: SEP #$10 into mode 2, the block loop,
// REP #$10 back; the counter wraps at $FF.
TEST_F(Mode7Scroll, VramUploadSendsTheComputedBlocksInOneChain) {
  struct Case {
    uint8_t start, bound;
    int blocks;
  };
  const Case cases[] = {{2, 5, 3},    {5, 5, 1},    {9, 5, 1},   {0xFF, 3, 4},
                        {0xFF, 0, 1}, {0xFE, 0, 1}, {0xFF, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.start) << " to " << int(k.bound));
    ASSERT_NO_FATAL_FAILURE(build(7, {{0x84D205, k.start, 1}, {0x84D22F, k.bound, 1}}));
    rc_enter(*twin, 0x84D1ED, 0, 0x80, kNmiPage, 3);
    setA(0x8000);
    poke(0x1A9D, 0x8000);
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, uint64_t(15 + 18 * k.blocks));
    EXPECT_EQ(writesTo(0x80420B), k.blocks);
    EXPECT_EQ(twin->native->cpu->pc, 0x9000);
    EXPECT_EQ(word(0x1A9D), 0);
    EXPECT_EQ(rc_mode(twin->native->cpu), 0);
  }
}

TEST_F(Mode7Scroll, RegisterCopyWritesEveryRegisterLowByteFirst) {
  ASSERT_NO_FATAL_FAILURE(build(2));
  rc_enter(*twin, 0x84D239, 0, 0x80, kNmiPage, 3);
  RcTwin::Step s = twin->step();
  EXPECT_EQ(twin->compare(true), "");
  EXPECT_EQ(s.count, 35u);  // SEP, sixteen loads and stores, REP, RTL
  const uint16_t regs[] = {0x211B, 0x211C, 0x211D, 0x211E, 0x211F, 0x2120, 0x210D, 0x210E};
  const uint16_t shadows[] = {0x1AA9, 0x1AAB, 0x1AAD, 0x1AAF, 0x1A8F, 0x1A91, 0x1A99, 0x1A9B};
  std::vector<std::pair<uint32_t, uint8_t>> want, got;
  for (int i = 0; i < 8; i++) {
    want.push_back({0x800000u | regs[i], uint8_t(word(shadows[i]))});
    want.push_back({0x800000u | regs[i], uint8_t(word(shadows[i]) >> 8)});
  }
  for (const CpuCycle& c : twin->nativeTrace) {
    if (c.kind == CpuCycle::write && (c.adr & 0xffff) >= 0x2100 && (c.adr & 0xffff) < 0x2200)
      got.push_back({c.adr, c.val});
  }
  EXPECT_EQ(got, want);
}

// Single cases and short runs: where the chain goes on and where the chunk declines.
TEST_F(Mode7Scroll, ShortRunsAndDataDecodedAsCodeFollowTheTemplate) {
  ASSERT_NO_FATAL_FAILURE(build(3));
  struct Case {
    const char* what;
    uint32_t at;
    int mode;
    bool hooked;
    uint64_t count;
  };
  const Case cases[] = {
      {"REP #$10 in mode 0 goes on to PLX and RTL", 0x84D1C9, 0, true, 3},
      {"SEP #$0A changes no width and goes on", 0x84E0AD, 0, true, 6},
      {"ASL A then BRK", 0x84DA6B, 0, true, 2},
      {"single-case chunk", 0x84C822, 0, true, 1},
      {"single-case chunk in another mode", 0x84C822, 1, false, 1},
      {"single-case chunk at another address", 0x84C823, 0, false, 1},
      {"BRK alone in its window", 0x84F484, 0, true, 1},
      {"table words read as CPY run into the PEA operands", 0x84BEF4, 0, true, 5},
      {"LDX abs,Y inside a PEA, then BRK", 0x84BEFA, 0, true, 2},
      {"the 8-bit pull of a drop, REP, then the process call", 0x84E93D, 1, true, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rc_enter(*twin, k.at, k.mode, kProcess, kRecord, 3);
    if (k.at == 0x84D1C9) twin->native->cpu->sp = twin->interp->cpu->sp = 0x1fec;  // the saved X
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_EQ(s.hooked, k.hooked);
    if (k.hooked) {
      EXPECT_EQ(s.count, k.count);
    }
  }
}

// Four MVN from bank $82 to bank $80, each one case repeated per byte; X carries on from block
// to block; the destinations are low WRAM and DMA registers; a zero count moves one byte. An
// NMI raised at any cycle, or vblank beginning, ends the chain after the byte in progress with
// the PC still on the move, and the next call resumes it.
TEST_F(Mode7Scroll, BlockCopiesMoveByteByByteAndResumeAfterAnInterrupt) {
  struct Copy {
    uint32_t entry;
    uint64_t cases;          // REP, PHB, LDX, per block LDA, LDY and a case per byte, PLB, RTS
    uint16_t firstDest, firstBytes, xAfter;
    std::vector<uint16_t> moves;  // the MVN addresses
  };
  const Copy copies[] = {
      {0x82EA17, 3 + (2 + 4) + (2 + 1) + (2 + 6) + (2 + 3) + 2, 0x1F40, 4, 0xE9D7 + 14,
       {0xEA23, 0xEA2C, 0xEA35, 0xEA3E}},
      {0x82EA43, 3 + (2 + 2) + (2 + 3) + (2 + 1) + (2 + 4) + 2, 0x1F60, 2, 0xE9D7 + 10,
       {0xEA4F, 0xEA58, 0xEA61, 0xEA6A}},
  };
  for (const Copy& k : copies) {
    // interrupt: -1 none; >= 0 the cycle of the NMI; below -1 vblank begins that many dots
    // (negated) after the start
    std::vector<long> interrupts = {-1, -100, -300, -500, -700};
    for (long at = 4; at < 130; at += 5) interrupts.push_back(at);
    int midMove = 0;
    for (long irq : interrupts) {
      SCOPED_TRACE(testing::Message() << std::hex << k.entry << std::dec << " interrupt " << irq);
      ASSERT_NO_FATAL_FAILURE(build(11));
      uint32_t back = rc_enter(*twin, k.entry, 0, 0x7e, kRecord, 2);
      if (irq < -1) {
        twin->native->vPos = 224;
        twin->native->hPos = uint16_t(1364 + irq);
        twin->sync();
      }
      RcTwin::Step first = rc_stepWithNmiAt(*twin, irq);
      EXPECT_EQ(twin->compare(true), "");
      EXPECT_TRUE(first.hooked);
      const Cpu& c = *twin->native->cpu;
      if (irq == -1) {
        EXPECT_EQ(first.count, k.cases);
      } else if (irq < -1) {
        EXPECT_LT(first.count, k.cases);  // the chain ends after the instruction that began vblank
      }
      if (irq != -1 && first.count < k.cases) {
        for (uint16_t m : k.moves) midMove += c.pc == m;
      }
      RcDrive d = rc_drive(*twin, {back}, 200);
      EXPECT_EQ(d.diff, "");
      EXPECT_TRUE(d.stopped);
      EXPECT_EQ(c.db, 0x7e);  // PLB gave the caller's bank back
      EXPECT_EQ(c.x, k.xAfter);
      for (int i = 0; i < k.firstBytes; i++) EXPECT_EQ(twin->native->ram[k.firstDest + i], 0xA0 + i);
    }
    EXPECT_GT(midMove, 8);  // most interrupts land between two bytes of a move
  }
}

// bg_fill_stage_param_table: the word copy, SEP #$20, the byte stores of mode 1, REP #$20 and
// RTS in one chain; only offsets 1 and 5 take the parameters' low bytes.
TEST_F(Mode7Scroll, StageTableRunsThroughBothWidthsInOneChain) {
  ASSERT_NO_FATAL_FAILURE(build(4));
  rc_enter(*twin, 0x82E8FB, 0, kProcess, kRecord, 2);
  setY(0x3200);
  poke(0x3272, 0x5A11);
  poke(0x3274, 0x6B22);
  RcTwin::Step s = twin->step();
  EXPECT_EQ(twin->compare(true), "");
  EXPECT_EQ(s.count, 2u + 4 * 8 + 2 + 7 + 1);
  EXPECT_EQ(twin->native->cpu->pc, 0x9000);
  const uint8_t* t = twin->native->ram + 0x3200;
  uint16_t src = imm(0x82E8FC);  // 0: the copy starts with the table's first word
  EXPECT_EQ(src, 0);
  EXPECT_EQ(t[0], image.at(0x82E927));
  EXPECT_EQ(t[1], 0x11);
  EXPECT_EQ(t[3], image.at(0x82E92A));
  EXPECT_EQ(t[5], 0x22);
  EXPECT_EQ(t[6], image.at(0x82E92D));
}

// The set-ups and refreshes of the HDMA tables, every path of the buffer hand-off.
TEST_F(Mode7Scroll, HdmaSetUpsAndRefreshesRunAsInterpreted) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t build, show, level;
    uint16_t buildAfter;
  };
  const Case cases[] = {
      {"arena set-up", 0x82E892, 1, 0, 0, 0},
      {"arena set-up with an effect level", 0x82E892, 1, 1, 7, 0},
      {"screen set-up", 0x82E967, 1, 0, 0, 0},
      {"arena refresh of (0, 0)", 0x82EA89, 0, 0, 3, 1},
      {"arena refresh of (1, 1)", 0x82EA89, 1, 1, 0, 0},
      {"arena refresh of (1, 0)", 0x82EA89, 1, 0, 0, 1},
      {"screen refresh of (0, 0)", 0x82EAD8, 0, 0, 0, 1},
      {"screen refresh of (1, 1)", 0x82EAD8, 1, 1, 0, 0},
      {"screen refresh of (0, 1)", 0x82EAD8, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(5));
    uint32_t back = rc_enter(*twin, k.entry, 0, kProcess, kRecord, 3);
    poke(0x19F2, k.build);
    poke(0x19F4, k.show);
    poke(0x19FC, k.level);
    poke(0x3270, 2);  // w_stageIndex
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_TRUE(d.stopped);
    EXPECT_GE(d.nativeInsns, 4u);  // a refresh whose flags differ runs LDA, CMP, BNE, RTL
    EXPECT_EQ(word(0x19F2), k.buildAfter);
    EXPECT_EQ(twin->native->cpu->dp, kRecord);
  }
}

// Frame after frame in the NMI's order: the flip (data bank $80, the flags through the low-WRAM
// mirror) writes the channels' table addresses only when the two flags differ; the refresh
// then fills the set not shown.
TEST_F(Mode7Scroll, FlipAndRefreshHandTheBufferSetsOver) {
  struct Pair {
    const char* what;
    uint32_t flip, refresh;
    std::vector<uint32_t> set0, set1;  // the LDA # of each buffer set's table addresses
  };
  const Pair pairs[] = {
      {"arena", 0x82ED88, 0x82EA89, {0x82ED96, 0x82ED9C, 0x82EDA2}, {0x82EDA9, 0x82EDAF, 0x82EDB5}},
      {"screens", 0x82EDBC, 0x82EAD8, {0x82EDCA, 0x82EDD0, 0x82EDD6, 0x82EDDC},
       {0x82EDE3, 0x82EDE9, 0x82EDEF, 0x82EDF5}},
  };
  struct Frame {
    int shows;  // the set the flip switches to, -1 for none
    uint16_t build, show;  // the flags after the refresh
  };
  const Frame frames[] = {{-1, 1, 0}, {1, 0, 1}, {0, 1, 0}, {1, 0, 1}};
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.what);
    ASSERT_NO_FATAL_FAILURE(build(8));
    poke(0x19F2, 0);  // as a set-up leaves them
    poke(0x19F4, 0);
    for (const Frame& f : frames) {
      rc_enter(*twin, p.flip, 0, 0x80, kNmiPage, 3);
      RcTwin::Step s = twin->step();
      EXPECT_EQ(twin->compare(true), "");
      size_t channels = p.set0.size();
      EXPECT_EQ(s.count, f.shows < 0 ? 4u : 7u + 2 * channels);
      for (size_t ch = 0; ch < channels; ch++) {
        uint32_t reg = 0x804312 + 0x10 * uint32_t(ch);
        long want = f.shows < 0 ? -1 : imm((f.shows ? p.set1 : p.set0)[ch]);
        EXPECT_EQ(written(reg), want) << "channel " << ch + 1;
      }
      uint32_t back = rc_enter(*twin, p.refresh, 0, kProcess, kNmiPage, 3);
      RcDrive d = runTo(back);
      EXPECT_EQ(d.diff, "");
      EXPECT_EQ(word(0x19F2), f.build);
      EXPECT_EQ(word(0x19F4), f.show);
    }
  }
}

TEST_F(Mode7Scroll, LineTablesFollowTheStageRecord) {
  ASSERT_NO_FATAL_FAILURE(build(6));
  uint32_t back = rc_enter(*twin, 0x82EB4B, 0, kProcess, kRecord, 3);
  poke(0x3270, 3);
  RcDrive d = runTo(back);
  EXPECT_EQ(d.diff, "");
  EXPECT_TRUE(d.stopped);
  EXPECT_EQ(d.steps, 1);  // one chain from the entry to the RTL
  uint32_t step = uint32_t(imm(0x82EB79)) << 16 | 0x0123;
  for (uint32_t k = 0; k < 8; k++) {
    uint32_t v = k * step;
    EXPECT_EQ(word(0xBCDC + 2 * k), uint16_t(v)) << k;
    EXPECT_EQ(word(0xBF34 + 2 * k), uint16_t(v >> 16)) << k;
  }
  const uint16_t rows[] = {0x0040, 0x0100};
  for (int j = 0; j < 2; j++) {
    for (int k = 0; k < 4; k++) {
      EXPECT_EQ(word(0x1000 + 8 * j + 2 * k), uint16_t(k * rows[j] / 256)) << j << " " << k;
    }
  }
}

// The per-frame scroll and motion: cam_update_scroll dispatches by the display mode; the walks
// test drawFlags with the compiled-in BIT #$0002 and call each handler through JSR (abs,X).
TEST_F(Mode7Scroll, ScrollCasesWalkTheDisplayListThroughEveryHandler) {
  struct Case {
    const char* what;
    uint16_t displayMode, hold, secondFighter;
    std::vector<uint16_t> types;  // drawTypeShown of the listed objects, in list order
  };
  const Case cases[] = {
      {"main case, first handlers", 0, 0, 2, {0, 2, 4}},
      {"main case, held", 0, 1, 2, {6, 8, 10}},
      {"main case, second fighter skipped", 0, 0, 0x8000, {12, 14, 16}},
      {"main case, last handlers", 0, 0, 2, {18, 20, 0}},
      {"main case, empty list", 0, 0, 2, {}},
      {"ramped walk", 2, 0, 2, {0, 2, 4}},
      {"ramped walk, held", 2, 1, 2, {4, 2, 0, 6}},
      {"vertical camera walk", 4, 0, 2, {0, 2, 4}},
      {"vertical camera walk, held", 4, 1, 2, {2, 4, 0}},
  };
  uint32_t seed = 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    uint32_t back = rc_enter(*twin, 0x84F9B4, 0, kProcess, kNmiPage, 3);
    poke(0x2EEA, k.displayMode);
    poke(0x325A, k.hold);
    poke(0x2EF2, 0);
    poke(0x30A0, k.secondFighter);
    // The list: head (entry 11) -> slots 4, 2, 6, 8 ... ; slot 10 is listed but flagged off.
    const uint16_t slots[] = {8, 4, 12, 16};
    uint16_t link = 0x16;
    for (size_t i = 0; i < k.types.size(); i++) {
      poke(0x264C + link, slots[i]);
      poke(0x2690 + slots[i], 0);
      poke(0x267A + slots[i], k.types[i]);
      link = slots[i];
    }
    poke(0x264C + link, 20);
    poke(0x2690 + 20, 0x0002);
    poke(0x267A + 20, 0x0FFF);  // never used: the object is skipped
    poke(0x264C + 20, 0xFFFF);
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_TRUE(d.stopped);
    EXPECT_GT(d.nativeInsns, 10u);
    if (k.displayMode == 0) {  // BG1 and BG2 share the scroll
      EXPECT_EQ(word(0xC89A), word(0xC8A0));
    }
  }
}

TEST_F(Mode7Scroll, DisplayListRemovalTestAndSortStep) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t arg;
    std::vector<uint16_t> list;  // slots in list order before the call
    std::vector<uint16_t> prio;  // their drawPriority
    std::vector<uint16_t> after;
  };
  const Case cases[] = {
      {"remove the first", 0x84FD4E, 4, {4, 2, 6}, {3, 2, 1}, {2, 6}},
      {"remove the last", 0x84FD4E, 6, {4, 2, 6}, {3, 2, 1}, {4, 2}},
      {"remove an unlisted slot", 0x84FD4E, 8, {4, 2, 6}, {3, 2, 1}, {4, 2, 6}},
      {"test a listed slot", 0x84FD9B, 2, {4, 2, 6}, {3, 2, 1}, {4, 2, 6}},
      {"test an unlisted slot", 0x84FD9B, 0, {4, 2, 6}, {3, 2, 1}, {4, 2, 6}},
      {"sort: first pair out of order", 0x84FDAF, 0, {4, 2, 6}, {1, 3, 0}, {2, 4, 6}},
      {"sort: third and fourth", 0x84FDAF, 0, {4, 2, 6, 8}, {5, 4, 1, 2}, {4, 2, 8, 6}},
      {"sort: sorted list", 0x84FDAF, 0, {4, 2, 6}, {3, 2, 1}, {4, 2, 6}},
      {"sort: one object", 0x84FDAF, 0, {4}, {3}, {4}},
      {"sort: empty list", 0x84FDAF, 0, {}, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(30));
    uint32_t back = rc_enter(*twin, k.entry, 0, kProcess, kRecord, 3);
    setA(k.arg);
    uint16_t link = 0x16;
    for (size_t i = 0; i < k.list.size(); i++) {
      poke(0x264C + link, k.list[i]);
      poke(0x3DA2 + k.list[i], k.prio[i]);
      poke(0x362E + k.list[i], 0x0080);
      link = k.list[i];
    }
    poke(0x264C + link, 0xFFFF);
    twin->native->cpu->i = twin->interp->cpu->i = true;
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_TRUE(d.stopped);
    EXPECT_EQ(d.steps, 1);  // each runs from its entry to its RTL in one chain
    std::vector<uint16_t> walked;
    for (uint16_t at = word(0x264C + 0x16); !(at & 0x8000) && walked.size() < 12; at = word(0x264C + at))
      walked.push_back(at);
    EXPECT_EQ(walked, k.after);
    if (k.entry == 0x84FD9B) {
      EXPECT_EQ(twin->native->cpu->c, k.arg == 2);
    }
    bool exchanged = k.entry == 0x84FDAF && walked != k.list;
    if (k.entry == 0x84FDAF) {  // CLI after an exchange
      EXPECT_EQ(twin->native->cpu->i, !exchanged);
    }
  }
}

// The round-flow entries from a fighter's control loop: return-address drops through mode 1,
// the compiled-in BIT #$0002, the fall-through over the window edge at $EC00, the call across
// $F000 and the backward branches into the previous window.
TEST_F(Mode7Scroll, RoundFlowEntriesAndScriptsRunAsInterpreted) {
  struct Case {
    const char* what;
    uint32_t entry;
    std::vector<std::pair<uint32_t, uint32_t>> ram;  // WRAM word, value (or an immediate's address | 1 << 31)
    uint32_t stop;  // 0: back to the control loop with RTL; 1: still waiting after the steps
    int spAfter;    // stack pointer at the stop, relative to the entry
  };
  constexpr uint32_t fromImm = kFromImmediate;
  const Case cases[] = {
      {"bring-in, other side", 0x84E932, {{kRecord + 0x02, 0x7777}}, 0, 3},
      {"bring-in, this side", 0x84E932, {{kRecord + 0x02, fromImm | 0x84E932}, {0x32C0, 0}}, 0x81A87D, 3},
      {"second bring-in, this side", 0x84E99B, {{kRecord + 0x02, fromImm | 0x84E99B}, {0x32C2, 2}}, 0x81A87D,
       3},
      {"rounds compared, flag set", 0x84EA27, {{kRecord + 0x78, 0x0002}}, 0, 3},
      {"rounds compared, first lower", 0x84EA27,
       {{kRecord + 0x78, 0}, {0x2F04, 1}, {0x30B2, 2}, {kRecord + 0x02, fromImm | 0x84EA41}, {0x2EE4, 0x1111},
        {0x327E, 0x1111}, {0x3252, 0}},
       0x83F9E7, 3},
      {"rounds compared, equal, flag bit 0", 0x84EA27, {{kRecord + 0x78, 0x0001}, {0x2F04, 2}, {0x30B2, 2}},
       0x84911F, 3},
      {"rounds compared, the wait loop holds", 0x84EA27,
       {{kRecord + 0x78, 0}, {0x2F04, 0}, {0x30B2, 5}, {kRecord + 0x02, fromImm | 0x84EA41},
        {0x2EE4, fromImm | 0x84F004}},
       1, 3},
      {"winner redispatched, same type", 0x84EA6E,
       {{kRecord + 0x02, fromImm | 0x84EA6E}, {0x1F06, 0}, {0x1F00, 2}, {0x2EE4, 0x1111}, {0x1A04, 0}},
       0x83F9E7, 3},
      {"winner redispatched, other type", 0x84EA73, {{kRecord + 0x02, 0x1234}}, 0x84F043, 3},
      {"dispatch, selected fighter", 0x84EA8F, {{0x1F06, 1}}, 0x84EB74, 0},
      {"dispatch to the spawning sequence", 0x84EA8F,
       {{0x1F06, 0}, {0x1F00, 2}, {0x1A04, 0}, {0x2EE4, 0x1111}},
       0x83F9E7, 0},
      {"dispatch to the spawning sequence, one spawn", 0x84EA8F,
       {{0x1F06, 0}, {0x1F00, 2}, {0x1A04, 1}, {0x2EE4, 0x1111}}, 0x83F9E7, 0},
      {"spawning sequence parks in a fixed mode", 0x84EBD8, {{0x2EE4, fromImm | 0x84EBEE}}, 0x83F9E7, 0},
  };
  uint32_t seed = 40;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    uint32_t back = rc_enter(*twin, k.entry, 0, kProcess, kRecord, 3);
    uint16_t sp = twin->native->cpu->sp;
    pokeAll(k.ram);
    RcDrive d = runTo(back, k.stop == 1 ? 60 : 3000);
    EXPECT_EQ(d.diff, "");
    uint32_t at = uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc;
    if (k.stop == 1) {
      EXPECT_FALSE(d.stopped);
      continue;
    }
    EXPECT_TRUE(d.stopped);
    EXPECT_EQ(at, k.stop ? k.stop : back);
    EXPECT_EQ(twin->native->cpu->sp, uint16_t(sp + k.spAfter));
  }
}

TEST_F(Mode7Scroll, WindowEdgesEndTheChainWhereTheNextWindowGoesOn) {
  ASSERT_NO_FATAL_FAILURE(build(50));
  struct Case {
    const char* what;
    uint32_t at;
    uint32_t pcAfter;  // where the chain that starts at `at` leaves off
  };
  const Case cases[] = {
      {"LDX # across $EC00", 0x84EBF8, 0x84EC01},
      {"AND # across $FC00", 0x84FBF6, 0x84FC01},
      {"JSL across $F000", 0x84EFFD, 0x83F7BB},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rc_enter(*twin, k.at, 0, kProcess, kRecord, 3);
    if (k.at == 0x84FBF6) {
      setY(8);
      poke(0x33F4 + 8, 0x0100);  // velY positive: the AND path, no branch across
    }
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc, k.pcAfter);
    s = twin->step();  // the next window's chunk (or the stand-in) takes over
    EXPECT_EQ(twin->compare(true), "");
    if (k.at == 0x84EFFD) {  // back after the call's last byte
      EXPECT_EQ(twin->native->cpu->pc, 0xF001);
    }
  }
  // The wait loop's branches back to $EFF6 leave the window of $F000.
  rc_enter(*twin, 0x84F001, 0, kProcess, kRecord, 3);
  poke(0x2EE4, imm(0x84F004));
  RcTwin::Step s = twin->step();
  EXPECT_EQ(twin->compare(true), "");
  EXPECT_EQ(s.count, 3u);
  EXPECT_EQ(twin->native->cpu->pc, 0xEFF6);
  s = twin->step();
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(twin->compare(true), "");
}

// obj_check_scripted_trigger from a special-move list, and the kind dispatch.
TEST_F(Mode7Scroll, ScriptedTriggerAndKindDispatch) {
  struct Case {
    const char* what;
    uint32_t entry;
    std::vector<std::pair<uint32_t, uint32_t>> ram;
    uint32_t stop;  // expected stop address, 0: the return address, 1: none (an endless script)
  };
  constexpr uint32_t fromImm = kFromImmediate;
  const Case cases[] = {
      {"another winner", 0x84BE5D, {{0x327E, 0x7FFF}}, 0},
      {"first pair word set", 0x84BE5D, {{0x327E, fromImm | 0x84BE60}, {kRecord + 0x26, 0}, {0x1F02, 1}}, 0},
      {"sequence not entered", 0x84BE5D,
       {{0x327E, fromImm | 0x84BE60}, {kRecord + 0x26, 2}, {0x1F00, 4}, {0x1F02, 0}}, 0},
      {"sequence entered", 0x84BE5D,
       {{0x327E, fromImm | 0x84BE60}, {kRecord + 0x26, 2}, {0x1F00, 4}, {0x1F02, 1}}, 0x81C838},
      {"kind 10", 0x84BEDA, {{0x1F00, 20}}, 0x84C449},
      {"kind 11", 0x84BEDA, {{0x1F00, 22}}, 0x84C49C},
      {"kind 0: the endless sub-steps", 0x84BEDA, {{0x1F00, 0}}, 1},
      {"scripted end mark", 0x84BED0, {}, 0},
  };
  uint32_t seed = 60;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    uint32_t back = rc_enter(*twin, k.entry, 0, kProcess, kRecord, 3);
    uint16_t sp = twin->native->cpu->sp;
    pokeAll(k.ram);
    poke(0x3302, 0);  // slot 2 reads the second word of each pair
    poke(0x3312, 0);
    RcDrive d = runTo(back, 400);
    EXPECT_EQ(d.diff, "");
    uint32_t at = uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc;
    if (k.stop == 1) {
      EXPECT_FALSE(d.stopped);
      EXPECT_GT(d.nativeInsns, 100u);
    } else {
      EXPECT_EQ(at, k.stop ? k.stop : back);
    }
    if (k.stop == 0x81C838) {
      EXPECT_EQ(twin->native->cpu->sp, sp + 3);  // the list's return address dropped
      EXPECT_EQ(twin->native->cpu->a, imm(0x84BE8E));
    }
    if (k.entry == 0x84BEDA && k.stop > 1) {
      EXPECT_EQ(twin->native->cpu->x, word(0x1F00));
    }
  }
}

}  // namespace
