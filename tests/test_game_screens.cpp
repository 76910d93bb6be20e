// The presentation-screen and arena background-process code of bank $82, assembled at its
// addresses from the routines' instruction lists: the manifests hold exactly the listed cases,
// the decoder finds every run and window count where it says, and the routines run natively
// with the interpreter's state and bus trace: the selection screen with its data-bank and
// direct-page switches and its last case across $C800, the cursor processes with their
// compiled-in BIT masks and the confirm path across $CC00, the match-list screen, the palette
// copy interrupted inside its loop, and the background processes and their dispatcher.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_82.h"
#include "gen/rc_helpers.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "tests/support/listing_run.h"
#include "tests/support/listing_screens.h"
#include "tests/support/rc_harness.h"

namespace {

const std::vector<RcListingRange> kRanges = {
    {&rc_manifest_82, 0x82C400, 0x82C7FF, true}, {&rc_manifest_82, 0x82C800, 0x82CBFF, true},
    {&rc_manifest_82, 0x82CC00, 0x82CFFF, true}, {&rc_manifest_82, 0x82D000, 0x82D3FF, true},
    {&rc_manifest_82, 0x82F800, 0x82FBFF, true}, {&rc_manifest_82, 0x82FC00, 0x82FFFF, true},
};

// Immediates that bound loops and keep pointers in scratch WRAM; the others are random.
const std::vector<RcListingImmediate> kImmediates = {
    {0x82C674, 0x0400},  // the text work page
    {0x82C72A, 0}, {0x82C737, 8}, {0x82C744, 0}, {0x82C747, 0}, {0x82C758, 4},  // the two copy loops
    {0x82C7AE, 3},  // the wait countdown
    // the cursors' pad pointer, selection words and the other player's word
    {0x82C99C, 0x3400}, {0x82C9A1, 0x3402}, {0x82C9A6, 0x3404},
    {0x82C9FE, 0x3400}, {0x82CA03, 0x3402}, {0x82CA08, 0x3404},
    {0x82CC05, 2}, {0x82CC61, 0x3406}, {0x82CC6B, 0x3406},  // blinks, the flag word
    {0x82CCBD, 5}, {0x82CCC5, 0x00FF},  // entries compared, their mask
    {0x82CD2B, 0x0082},                 // the bank of the next-index tables
    {0x82D0B7, 0}, {0x82D0C6, 8},  // palette copy: four words
    {0x82F8C6, 6}, {0x82F8FC, 1},  // four colours; two drift steps a frame
    // the match-list set-up: sub-slot loops, three list entries, two colour records of 4 words
    {0x82D240, 3}, {0x82D276, 3}, {0x82D284, 0}, {0x82D2D0, 3}, {0x82D2DB, 0x3500}, {0x82D2E0, 1},
    {0x82D306, 0}, {0x82D31F, 4},
};

constexpr uint8_t kProcess = 0x7e;
constexpr uint16_t kRecord = 0x0f00;
constexpr uint16_t kOther = 0x0e00;  // another process's record

// Routines outside the listing that end a run: proc_return, proc_exit, scene_setup_presentation.
const std::vector<uint32_t> kExits = {0x85DF73, 0x85DE1A, 0x82DE14};

class Screens : public ::testing::Test, protected RcRig {
 protected:
  void build(uint32_t seed, const std::vector<RcListingImmediate>& extra = {}) {
    ASSERT_EQ(
        RcRig::build(listing_screens, kRanges, stubs(), [this] { putTables(); }, seed, kImmediates, extra),
        "");
  }

  void putTables() {
    putWords(0x82FD66, {0xFD7A, 0xFD88, 0xFD96, 0xFD97, 0xFDA5, 0xFDC0, 0xFDCE, 0xFDDC, 0xFDF7, 0xFE05});
    std::vector<uint8_t> list;  // the cursor's list of indexes that block a direction
    for (int i = 0; i < 20; i++) list.push_back(uint8_t(i * 3));
    image.put(0x82CCD3, list);
  }

  static std::vector<RcStub> stubs() {
    std::vector<RcStub> s = {
        {0x85DF5D, rc_procCallStub},
        {0x83F896, "LDA $1F00\nRTL\n"},         // proc_find_fixed_type_alt: Z clear when found
        {0x85DF2A, "LDX $1F04\nRTL\n"},         // proc_find_by_type: X = the record, Z when none
        {0x83F193, "LDX $1F06\nSTX $06\nRTL\n"},  // proc_find_fixed_type
        {0x849639, "LDA ($56)\nSTA $06\nRTL\n"},  // joy_read_own_pad
        {0x80FF49, "LDA $1F08\nRTL\n"},         // rng_range
    };
    for (uint32_t a : {0x83F829, 0x83F0EA, 0x85E35D, 0x83ACBA, 0x85BEA8, 0x85BF27, 0x83F8CE, 0x8083A3,
                       0x83AC31, 0x85E0D8, 0x85B54B, 0x85B4D6, 0x85B79F, 0x85B862, 0x83FF32, 0x85E36B,
                       0x83FC38, 0x83F134, 0x8489BA, 0x85DDF9, 0x848855, 0x82DACC, 0x84881D, 0x8487CC,
                       0x83FC57, 0x83F860, 0x83F880, 0x83F865, 0x85C409, 0x85C3DA, 0x84FC99, 0x85C526,
                       0x83F7BB, 0x85C6A8, 0x85DE95, 0x84FC92, 0x84FD4E, 0x83F843, 0x8488A3, 0x85E0B7,
                       0x85DE9B, 0x82F5AA, 0x82E31E, 0x82E967, 0x83F8CC})
      s.push_back({a, "RTL\n"});
    return s;
  }

  RcDrive runTo(uint32_t back, int maxSteps = 3000, std::vector<uint32_t> more = {}) {
    std::vector<uint32_t> stops = kExits;
    stops.push_back(back);
    stops.insert(stops.end(), more.begin(), more.end());
    return rc_drive(*twin, stops, maxSteps);
  }
};

TEST_F(Screens, ManifestRunsAreExactlyTheListedRows) {
  for (const RcListingRange& r : kRanges) {
    SCOPED_TRACE(testing::Message() << std::hex << r.first << "-" << r.last);
    EXPECT_EQ(listing_compareManifest({&listing_screens}, r.bank->runs, r.first, r.last), "");
  }
}

TEST_F(Screens, DecoderFindsEveryRunAndWindowCountOnTheListing) {
  ASSERT_NO_FATAL_FAILURE(build(1));
  EXPECT_EQ(twin->decodeLines, "");
  const std::pair<uint16_t, int> windows[] = {
      {0x20b1, 188}, {0x20b2, 357}, {0x20b3, 241}, {0x20b4, 258}, {0x20bf, 58}};
  for (const auto& [chunk, count] : windows) {
    EXPECT_EQ(rc_caseCount(chunk, rc_allModes), count) << std::hex << chunk;
    EXPECT_EQ(rc_caseCount(chunk, 0), count) << std::hex << chunk;
  }
}

// The whole screen, from the process call to proc_return: both data banks and the text page
// in one turn, the wait loop both ways out, the statuses by the sign of each fighter kind.
TEST_F(Screens, SelectionScreenRunsToItsReturnAsInterpreted) {
  struct Case {
    const char* what;
    uint16_t found;  // what the process searches report (0: none left)
    uint16_t kind;   // the fighter kind the screen gives both players
  };
  const Case cases[] = {
      {"no process left, a kind", 0, 0x0003},
      {"no process left, no kind", 0, 0x8000},
      {"countdown runs out", 1, 0x7FFF},
      {"countdown runs out, no kind", 1, 0xFFFF},
  };
  uint32_t seed = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++, {{0x82C666, k.kind}}));
    uint32_t back = rc_enter(*twin, 0x82C618, 0, kProcess, kRecord, 3);
    poke(0x2EE6, 0);  // not the fighter-queue mode
    poke(0x1F00, k.found);
    // Up to the last case of the window: the chain leaves it with PC = $C800 either way.
    RcDrive d = runTo(back, 3000, {0x82C800});
    EXPECT_EQ(d.diff, "");
    ASSERT_EQ(pc(), 0x82C800u);
    EXPECT_GT(d.nativeInsns, 150u);
    // The selection screen's own fighter kind store happens before the statuses are read.
    uint16_t kind2 = word(0x30A6);
    EXPECT_EQ(twin->native->cpu->x, kind2 & 0x8000 ? imm(0x82C7FD) : imm(0x82C7F5));
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_TRUE(s.hooked);  // the next window's chunk takes over at $C800
    d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), 0x85DF73u);
    uint16_t kind1 = word(0x2EF8);
    EXPECT_EQ(word(0x2EEE), kind1 & 0x8000 ? imm(0x82C7EF) : imm(0x82C7E7));
    EXPECT_EQ(word(0x309C), kind2 & 0x8000 ? imm(0x82C7FD) : imm(0x82C7F5));
    EXPECT_EQ(twin->native->cpu->db, kProcess);  // the second PLB pulled the $7E of the PEA
    EXPECT_EQ(twin->native->cpu->dp, kRecord);
    EXPECT_EQ(twin->native->cpu->sp, 0x1fed);  // everything pushed in between is gone
  }
}

TEST_F(Screens, SelectionScreenInQueueModeLeavesAtTheJump) {
  ASSERT_NO_FATAL_FAILURE(build(2));
  rc_enter(*twin, 0x82C618, 0, kProcess, kRecord, 3);
  poke(0x2EE6, 1);
  RcTwin::Step s = twin->step();
  EXPECT_EQ(twin->compare(true), "");
  EXPECT_EQ(s.count, 5u);  // STZ, STZ, LDA, BEQ not taken, JMP
  EXPECT_EQ(pc(), 0x82DE14u);
}

// Chunk calls that decline: outside the cases, or in another mode.
TEST_F(Screens, ChunksDeclineOutsideTheirCasesAndMode) {
  ASSERT_NO_FATAL_FAILURE(build(3));
  struct Case {
    uint32_t at;
    int mode;
  };
  const Case cases[] = {{0x82C500, 0}, {0x82C618, 1}, {0x82C618, 2}, {0x82C5EF, 3},
                        {0x82C885, 0}, {0x82C94A, 0}, {0x82C83C, 1}, {0x82CCD3, 0}};
  for (const Case& k : cases) {
    rc_enter(*twin, k.at, k.mode, kProcess, kRecord, 3);
    RcTwin::Step s = twin->step();
    EXPECT_FALSE(s.hooked) << std::hex << k.at << " mode " << k.mode;
    EXPECT_EQ(twin->compare(true), "");
  }
}

TEST_F(Screens, HandOverRestoresTheTargetsReturnStack) {
  ASSERT_NO_FATAL_FAILURE(build(4));
  rc_enter(*twin, 0x82C5EF, 0, kProcess, kRecord, 3);
  poke(kRecord + 0x0E, 0x3408);  // work2: where the stored word goes
  poke(0x1F06, kOther);          // the target found
  poke(kOther + 0x36, 0x5A5A);
  RcDrive d = runTo(0);
  EXPECT_EQ(d.diff, "");
  EXPECT_EQ(pc(), 0x85DE1Au);
  EXPECT_EQ(word(0x3408), imm(0x82C5F6));
  EXPECT_EQ(word(kOther + 0x36), 0x5A5A);
}

TEST_F(Screens, PlayerProcessStartRewritesEachStatus) {
  struct Case {
    const char* what;
    bool firstMatches;  // the status equals the first compare value
  };
  for (const Case& k : {Case{"replaced", true}, Case{"kept", false}}) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(5));
    uint32_t back = rc_enter(*twin, 0x82C83C, 0, kProcess, kRecord, 3);
    uint16_t before = k.firstMatches ? imm(0x82C83F) : uint16_t(imm(0x82C83F) ^ 0x0101);
    poke(0x2EEE, before);
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), back);
    EXPECT_EQ(word(0x2EEE), k.firstMatches ? imm(0x82C844) : before);
  }
}

// A cursor process from its start to its end: set-up, a pass of the loop, the confirm whose
// last case in $82:C800-CBFF takes its operand from $CC00-$CC01, the blinks and proc_exit.
TEST_F(Screens, CursorConfirmsAcrossTheWindowEdgeAndEnds) {
  for (uint32_t entry : {0x82C976u, 0x82C9D8u}) {
    SCOPED_TRACE(testing::Message() << std::hex << entry);
    ASSERT_NO_FATAL_FAILURE(build(6));
    rc_enter(*twin, entry, 0, kProcess, kRecord, 3);
    poke(0x2E82, 0xFFFF);  // every button held on both pads: the confirm test comes first
    poke(0x2E84, 0xFFFF);
    poke(0x1F04, kOther);
    RcDrive d = runTo(0, 3000, {0x82CC02});
    EXPECT_EQ(d.diff, "");
    ASSERT_EQ(pc(), 0x82CC02u);
    EXPECT_EQ(twin->native->cpu->a, imm(0x82CBFF));
    RcTwin::Step s = twin->step();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(twin->compare(true), "");
    d = runTo(0);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), 0x85DE1Au);
    EXPECT_EQ(word(0x3406), imm(0x82CC70));  // the flag word, written after the blinks
  }
}

// Pass after pass of the cursor loop with one direction held: each direction's BIT test,
// the index list, the move and the JMP back to the loop.
TEST_F(Screens, CursorLoopMovesInEachDirection) {
  struct Case {
    const char* what;
    uint16_t pad, delay;
    bool moves;
  };
  const Case cases[] = {
      {"up", 0x0800, 0, true},          {"down", 0x0400, 0, true},
      {"left", 0x0200, 0, true},        {"right", 0x0100, 0, true},
      {"up and left", 0x0A00, 0, true}, {"nothing held", 0x0000, 0, false},
      {"delay running", 0x0100, 3, true},
  };
  uint32_t seed = 30;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    rc_enter(*twin, 0x82CA96, 0, kProcess, kRecord, 3);
    poke(kRecord + 0x2E, k.delay);
    poke(kRecord + 0x56, 0x3400);
    poke(kRecord + 0x90, 0x3402);
    poke(0x3400, k.pad);
    poke(0x2E82, 0);
    poke(0x2E84, 0);
    RcDrive d = runTo(0, 150);
    EXPECT_EQ(d.diff, "");
    EXPECT_FALSE(d.stopped);  // the loop never ends without a confirm
    EXPECT_GT(d.nativeInsns, 100u);
    EXPECT_EQ(d.visited(0x82CD25), k.moves);  // scene_cursor_move, entered by JMP
  }
}

// The fighter display's pass: the compiled-in BIT #$0040 against the kinds of both players.
TEST_F(Screens, FighterDisplayKeepsThePalettesApart) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t slot, flags, ownKind, otherKind;
  };
  const Case cases[] = {
      {"first player's display", 0x82C8C8, 0, 0x0000, 3, 3},
      {"same kinds, normal colours", 0x82C8A0, 2, 0x0000, 3, 3},
      {"same kinds, alternate colours", 0x82C8A0, 2, 0x0040, 3, 3},
      {"other kinds, alternate colours", 0x82C8A0, 2, 0x0040, 3, 4},
      {"other kinds, normal colours", 0x82C8A0, 2, 0x0000, 3, 4},
  };
  uint32_t seed = 40;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    rc_enter(*twin, k.entry, 0, kProcess, kRecord, 3);
    poke(kRecord + 0x26, k.slot);
    poke(0x4DE4 + k.slot, k.flags);
    poke(0x4C10 + k.slot, k.ownKind);
    poke(0x2EF8, k.otherKind);
    RcDrive d = runTo(0, 120);
    EXPECT_EQ(d.diff, "");
    EXPECT_GT(d.nativeInsns, 50u);
  }
}

TEST_F(Screens, MatchListScreenTakesEitherWay) {
  struct Case {
    const char* what;
    uint16_t winner, pos;
  };
  const Case cases[] = {
      {"first way: scroll", 0, 0},
      {"second way by the winner", 1, 0},
      {"second way by the list position", 0, 2},
  };
  uint32_t seed = 50;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    rc_enter(*twin, 0x82CD85, 0, kProcess, kRecord, 3);
    poke(0x327E, k.winner);
    poke(0x3284, k.pos);
    poke(0x3280, 0xD000);  // the match list: ROM bytes of bank $82
    poke(0x3282, 0x0082);
    poke(0x2EC6, imm(0x82CE58));  // the camera already at the target: one scroll turn
    RcDrive d = runTo(0);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), 0x85DF73u);
    EXPECT_EQ(word(0x2EDC), 0);
  }
}

// The set-up: its call into the same window ends the chain first, the stack-relative sum with
// the carry of the ASL, the overlapping word stores of the colour records.
TEST_F(Screens, MatchListSetUpBuildsTheScreenAsInterpreted) {
  struct Case {
    const char* what;
    uint16_t winner, pos;
  };
  const Case cases[] = {{"no winner, no list position", 0, 0}, {"a winner", 1, 2}, {"a list position", 0, 5}};
  uint32_t seed = 55;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    rc_enter(*twin, 0x82D10B, 0, kProcess, kRecord, 3);
    poke(0x327E, k.winner);
    poke(0x3284, k.pos);
    poke(0x3280, 0xD000);
    poke(0x3282, 0x0082);
    poke(0x2EC6, 0x7777);
    RcDrive d = runTo(0);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), 0x85DF73u);
    EXPECT_TRUE(d.visited(0x82D356));  // cam_set_match_list_view, entered anew after the JSL
    uint32_t preset = 0x82D368 + 2u * k.pos;
    EXPECT_EQ(word(0x2EC6), k.winner ? uint16_t(image.at(preset) | image.at(preset + 1) << 8) : 0x7777);
    // the last colour record's first words: the index, stored twice a byte apart
    EXPECT_EQ(twin->native->ram[0x3500], 0);
    EXPECT_EQ(twin->native->ram[0x3501], 0);
  }
}

// The list test: found and not found, and a start offset that carries into the next bank.
TEST_F(Screens, CursorIndexListReturnsWhereItFoundTheIndex) {
  struct Case {
    uint16_t start, index;
    bool found;
    uint16_t xAfter, yAfter;
  };
  const Case cases[] = {
      {0, 0, true, 1, 5}, {0, 6, true, 3, 3}, {0, 12, true, 5, 1}, {0, 1, false, 5, 0},
      {2, 9, true, 4, 4},  // entries overlap: the word at each byte, masked to its low byte
      {0xC000, 0, true, 0xC001, 5},  // $82:CCD3 + $C000 is $83:8CD3, ROM of the next bank (zeros)
  };
  ASSERT_NO_FATAL_FAILURE(build(65));
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start << " " << k.index);
    uint32_t back = rc_enter(*twin, 0x82CCBD, 0, kProcess, kRecord, 3);
    setX(k.start);
    poke(kRecord + 0x0A, k.index);
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(pc(), back);
    EXPECT_EQ(twin->native->cpu->c, !k.found);
    EXPECT_EQ(twin->native->cpu->x, k.xAfter);
    EXPECT_EQ(twin->native->cpu->y, k.yAfter);
  }
}

TEST_F(Screens, SkippableWaitEndsEarlyOnceTheButtonsCount) {
  struct Case {
    const char* what;
    uint16_t counter;  // hold counter before the wait
    bool reached;      // at or past the threshold after the first check
  };
  ASSERT_NO_FATAL_FAILURE(build(60));
  uint16_t threshold = imm(0x82CF5A);
  const Case cases[] = {
      {"threshold far", uint16_t(threshold - 20), false},
      {"threshold reached", threshold, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rc_enter(*twin, 0x82CE91, 0, kProcess, kRecord, 3);
    setA(3);
    poke(kRecord + 0x90, k.counter);
    poke(0x2E82, 0);
    poke(0x2E84, 0);
    RcDrive d = runTo(0);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), 0x85DF73u);
    EXPECT_EQ(word(kRecord + 0x72), k.reached ? 3 : 0);  // steps left
  }
}

// The palette copy: both paths of the threshold test, and an NMI inside the copy loop ends the
// chain after the instruction in progress; the next call goes on with X and Y as they were.
TEST_F(Screens, PaletteCopyResumesItsLoopAfterAnInterrupt) {
  ASSERT_NO_FATAL_FAILURE(build(70));
  uint16_t threshold = imm(0x82D0A1);
  for (uint16_t scroll : {uint16_t(threshold - 1), threshold, uint16_t(threshold + 0x40)}) {
    for (long nmi : {-1L, 30L, 45L, 60L, 75L}) {
      SCOPED_TRACE(testing::Message() << "scroll " << scroll << " nmi " << nmi);
      uint32_t back = rc_enter(*twin, 0x82D09D, 0, kProcess, 0x0200, 3);
      poke(0xC898, scroll);
      poke(0x19C4, 7);
      RcTwin::Step first = rc_stepWithNmiAt(*twin, nmi);
      EXPECT_EQ(twin->compare(true), "");
      EXPECT_TRUE(first.hooked);
      if (nmi >= 0) {
        EXPECT_TRUE(twin->native->cpu->intWanted);
        EXPECT_NE(pc(), back);
      }
      RcDrive d = runTo(back, 20);
      EXPECT_EQ(d.diff, "");
      EXPECT_EQ(pc(), back);
      EXPECT_EQ(word(0x19C4), 8);  // incremented, not set
    }
  }
}

TEST_F(Screens, RandomMatchListChoice) {
  ASSERT_NO_FATAL_FAILURE(build(80));
  const uint16_t lists = imm(0x82D386);
  for (uint16_t r : {uint16_t(1), lists}) {
    uint32_t back = rc_enter(*twin, 0x82D386, 0, kProcess, kRecord, 3);
    poke(0x1F08, r);
    poke(0x3284, 0x4444);
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), back);
    uint32_t entry = 0x82D39E + uint16_t(2 * (r - 1));  // a 16-bit ASL
    EXPECT_EQ(word(0x3280), uint16_t(image.at(entry) | image.at(entry + 1) << 8)) << r;
    EXPECT_EQ(word(0x3282), imm(0x82D397));
    EXPECT_EQ(word(0x3284), 0x4444);
  }
}

// The endless background processes, some passes each.
TEST_F(Screens, BackgroundProcessesLoopNatively) {
  const uint32_t bodies[] = {0x82F8C6, 0x82F8FA, 0x82F957, 0x82FA67};
  uint32_t seed = 90;
  for (uint32_t body : bodies) {
    SCOPED_TRACE(testing::Message() << std::hex << body);
    ASSERT_NO_FATAL_FAILURE(build(seed++));
    rc_enter(*twin, body, 0, kProcess, kRecord, 3);
    RcDrive d = runTo(0, 200);
    EXPECT_EQ(d.diff, "");
    EXPECT_FALSE(d.stopped);
    EXPECT_GT(d.nativeInsns, 150u);
  }
}

TEST_F(Screens, ColourRotationMovesEachColourUpOneSlot) {
  ASSERT_NO_FATAL_FAILURE(build(95));
  uint32_t back = rc_enter(*twin, 0x82F8E0, 0, kProcess, kRecord, 2);
  poke(0xB976, 0x1111);
  poke(0xB978, 0x2222);
  poke(0xB97A, 0x3333);
  poke(0x19BA, 0);
  RcTwin::Step s = twin->step();
  EXPECT_EQ(twin->compare(true), "");
  EXPECT_EQ(s.count, 12u);
  EXPECT_EQ(pc(), back);
  EXPECT_EQ(word(0xB976), 0x3333);
  EXPECT_EQ(word(0xB978), 0x1111);
  EXPECT_EQ(word(0xB97A), 0x2222);
  EXPECT_EQ(word(0x19BA), 1);
}

// The stage dispatcher: JMP ($FD66,X) ends the first chain with the handler's address; each
// handler's spawns and its RTL follow.
TEST_F(Screens, StageDispatcherStartsEachStagesProcesses) {
  ASSERT_NO_FATAL_FAILURE(build(100));
  const uint16_t handlers[] = {0xFD7A, 0xFD88, 0xFD96, 0xFD97, 0xFDA5,
                               0xFDC0, 0xFDCE, 0xFDDC, 0xFDF7, 0xFE05};
  const int spawns[] = {1, 1, 0, 1, 2, 1, 1, 2, 1, 1};
  for (uint16_t stage = 0; stage < 10; stage++) {
    SCOPED_TRACE(stage);
    uint32_t back = rc_enter(*twin, 0x82FD5E, 0, kProcess, kRecord, 3);
    poke(0x3270, stage);
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_EQ(s.count, 4u);
    EXPECT_EQ(pc(), 0x820000u | handlers[stage]);
    RcDrive d = runTo(back);
    EXPECT_EQ(d.diff, "");
    EXPECT_EQ(pc(), back);
    // Each spawn is one chain up to its JSL and one interpreted RTL; the handler's RTL ends
    // the last chain.
    EXPECT_EQ(d.hookedSteps, spawns[stage] + 1);
    if (spawns[stage] == 0) {
      EXPECT_EQ(twin->native->cpu->a, stage * 2);
    }
  }
}

}  // namespace
