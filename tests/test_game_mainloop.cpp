// Bank $85's top-level loop, joypad events, input-event handlers, sequence matcher and small
// fighter routines, assembled at their addresses from their listing and run from the bank's own
// manifest entries, natively against the interpreter: every hook call must leave both consoles
// identical, and each chunk must run exactly the instructions its chain rules allow.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_85.h"
#include "gen/rc_decode.h"
#include "snes/cpu.h"
#include "snes/snes.h"
#include "tests/support/game_routine.h"
#include "tests/support/listing_mainloop.h"

namespace {

constexpr AsmWidths kWide{false, false};
using Hooked = std::vector<std::pair<uint32_t, uint64_t>>;

// Immediates that the scenarios depend on, put into the image after the random fill.
constexpr uint16_t kSystemDp = 0x0b00;
constexpr uint16_t kEmptyMark = 0x0d80;  // input-event stack: eight entries below it
constexpr uint16_t kFullMark = 0x0d70;
constexpr uint16_t kRing1 = 0x0c00, kRing2 = 0x0c40;  // input-history rings
constexpr uint16_t kRingSize = 0x0012;                 // header word and four entries
constexpr uint16_t kSequenceMode = 7, kRecordMode = 5, kPlayMode = 3, kReadyStatus = 1;
constexpr uint16_t kPlayer2 = 2;         // dp $0E of player 2's handlers
constexpr uint16_t kReleaseOffset = 0x10, kBase1 = 0x00, kBase2 = 0x20;
constexpr uint16_t kWinnerCode = 2;
constexpr uint16_t kSlotTable1 = 0x0c80, kSlotTable2 = 0x0c84;
constexpr uint16_t kRecords = 0x9000;    // sequence records at $86:9000, 16 bytes apart
constexpr uint16_t kNewRecord = 0x0300;  // what the process-spawn stand-in returns

// WRAM words the stand-ins count or record in.
enum : uint16_t {
  kSndTick = 0x0e00, kRunPass = 0x0e02, kEnergyBars = 0x0e04, kArena = 0x0e06, kDrawPass = 0x0e08,
  kRngStep = 0x0e0a, kSndUpload = 0x0e0c, kSndInit = 0x0e0e, kInitPool = 0x0e10,
  kStartMoveX = 0x0e12, kStartMoveOtherX = 0x0e14, kStartAction = 0x0e16, kResetStanding = 0x0e18,
  kDispatchByKind = 0x0e1a, kSound = 0x0e1c, kSpawnLog = 0x0e20, kKindIndex = 0x0e30,
  kMatcherCarry = 0x0e32,
};

// The routines around the listing, interpreted: each counts its calls or plays its part.
const std::vector<std::pair<uint32_t, const char*>> kStandIns = {
    {0x848841, "INC $0E00\nRTL\n"},  // snd_tick
    {0x85DDDC, "INC $0E02\nRTL\n"},  // proc_run_pass
    {0x83D037, "INC $0E04\nRTL\n"},  // round_update_energy_bars
    {0x82F35D, "INC $0E06\nRTL\n"},  // bg_update_arena
    {0x85C015, "INC $0E08\nRTL\n"},  // obj_draw_pass
    {0x80FF3A, "INC $0E0A\nRTL\n"},  // rng_step
    {0x848000, "INC $0E0C\nRTL\n"},  // snd_upload_driver
    {0x848279, "INC $0E0E\nRTL\n"},  // snd_init
    {0x85DE3F, "INC $0E10\nRTL\n"},  // proc_init_pool
    {0x81A8FE, "STX $0E12\nRTL\n"},  // ftr_start_move
    {0x81AAB8, "STX $0E14\nRTL\n"},  // ftr_start_move_other
    {0x81C831, "INC $0E16\nRTL\n"},  // ftr_start_action_if_grounded_second_bank
    {0x81C982, "INC $0E18\nRTL\n"},  // ftr_reset_standing
    {0x84EA8F, "INC $0E1A\nRTL\n"},  // ftr_dispatch_by_kind
    {0x85E0B7, "STA $0E1C\nRTL\n"},  // snd_play_effect_alt
    {0x8490CA, "LDX $0E30\nRTL\n"},  // obj_get_kind_index
    {0x81C8BD, "LSR $0E32\nRTL\n"},  // joy_match_input_sequence_second_bank: carry from a word
    // proc_spawn: logs the process type, returns the new record in A and X
    {0x85DE95, "LDX $0E20\nTYA\nSTA $0E22,X\nINX\nINX\nSTX $0E20\nLDA #$0300\nTAX\nRTL\n"},
    // joy_history_previous: one entry back from dp $22 in the ring at dp $1E, wrapping from the
    // first entry to the last; the entry's words into dp $06 and $08
    {0x81C922,
     "LDA $1E\nINC A\nINC A\nCMP $22\nBNE back\nLDA $1E\nCLC\nADC #$0012\nSTA $22\n"
     "back: LDA $22\nSEC\nSBC #$0004\nSTA $22\nTAX\nLDA $0000,X\nSTA $06\nLDA $0002,X\nSTA $08\nRTL\n"},
};

// The handler table at $85:CC43, by event code.
const uint16_t kHandlerTable[] = {
    0x0000, 0xCCA3, 0xCCB1, 0x0000, 0xCCC6, 0xCDED, 0xCE0B, 0xCE1F, 0xCE3D, 0xCE7E, 0xCEA7, 0xCE97, 0xCEC0,
};

// Where each scenario's run of a routine ends: nothing is assembled there.
constexpr uint32_t kStop = 0x868000, kOuterStop = 0x868100;

class MainLoop : public GameRoutineTest {
 protected:
  // Builds the image (a scenario may add ROM data first), the manifests and the twin.
  void build(const std::function<void(RcImage&)>& extra = nullptr) {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_mainLoop, &image, &error)) << error;
    standIns(kStandIns);
    std::string table = ".dw ";
    for (size_t i = 0; i < std::size(kHandlerTable); i++) table += (i ? ", " : "") + std::to_string(kHandlerTable[i]);
    ASSERT_TRUE(image.assemble(0x85CC43, table, kWide, &error)) << error;
    // The per-kind sequence records of the winner's move (read, not followed, by the matcher stand-in).
    ASSERT_TRUE(image.assemble(0x85D081, ".dw $A000, $A010, $A020, $A030", kWide, &error)) << error;
    man = listing_manifests(listing_mainLoop, rc_manifest_85);
    finish(85, [&](RcImage& img) {
      pin(img);
      if (extra) extra(img);
    });
  }

  static void pin(RcImage& img) {
    const std::pair<uint32_t, uint16_t> pins[] = {
        {0x85CC02, kSystemDp},     {0x85CC1F, kEmptyMark},    {0x85CFB5, kEmptyMark},
        {0x85D02C, kFullMark},     {0x85D035, kFullMark},     {0x85CE51, kRing1},
        {0x85CE56, kRing1},        {0x85CE9A, kRing1},        {0x85CE66, kRing2},
        {0x85CE6B, kRing2},        {0x85CEC3, kRing2},        {0x85CDB8, kRing1},
        {0x85CDBF, kRing2},        {0x85CF44, kRingSize},     {0x85CCCB, kSequenceMode},
        {0x85CED4, kRecordMode},   {0x85CF74, kPlayMode},     {0x85CF6C, kReadyStatus},
        {0x85CE72, kPlayer2},      {0x85CECA, kPlayer2},      {0x85CE5F, 1},
        {0x85CE77, 1},             {0x85CFC3, 0xFFFF},        {0x85CFEA, 0xFFFF},
        {0x85CFE0, kBase1},        {0x85D007, kBase2},        {0x85D01F, kReleaseOffset},
        {0x85CDAA, 0x0086},        {0x85CDB1, 0x00FF},        {0x85CDCC, 0x00FF},
        {0x85D04B, kWinnerCode},   {0x85D050, kSlotTable1},   {0x85D059, kSlotTable2},
    };
    for (const auto& [insn, value] : pins) rc_setImmediate(img, insn, value);
    for (int t = 0; t < 8; t++) rc_setImmediate(img, kTries[t], uint16_t(kRecords + 16 * t));
  }

  // Codes on the input-event stack, newest first, and the pointer at them.
  void stack(const std::vector<uint16_t>& codes) {
    uint16_t top = uint16_t(kEmptyMark - 2 * codes.size());
    for (size_t i = 0; i < codes.size(); i++) poke(uint16_t(top + 2 * i), codes[i]);
    poke(0x2D76, top);
  }

  // The LDA #imm of each sequence try.
  static constexpr uint32_t kTries[8] = {0x85CCD1, 0x85CCE2, 0x85CCF3, 0x85CD04,
                                         0x85CD15, 0x85CD26, 0x85CD3A, 0x85CD4E};
};

TEST_F(MainLoop, ManifestEntriesLandOnTheListing) {
  build();
  EXPECT_EQ(twin->decodeLines, "");
  EXPECT_EQ(listing_caseDifferences(listing_mainLoop), "");
  EXPECT_EQ(listing_targetDifferences(listing_mainLoop), "");
  // The two windows hold nothing but these routines; mode 1 only around the pulled bank byte.
  size_t rows2173 = 0, rows2174 = 0;
  for (size_t r = 0; r < listing_mainLoop.count; r++) {
    for (size_t i = 0; i < listing_mainLoop.routines[r].count; i++) {
      uint16_t chunk = rc_chunkOf(listing_mainLoop.routines[r].rows[i].addr);
      rows2173 += chunk == 0x2173;
      rows2174 += chunk == 0x2174;
    }
  }
  EXPECT_EQ(rc_caseCount(0x2173, rc_allModes), int(rows2173));
  EXPECT_EQ(rc_caseCount(0x2174, rc_allModes), int(rows2174));
  EXPECT_EQ(rc_caseCount(0x2173, 1), 0);
  EXPECT_EQ(rc_caseCount(0x2174, 1), 2);
  EXPECT_NE(rc_findCase(0x85D076, 1), nullptr);
  EXPECT_NE(rc_findCase(0x85D077, 1), nullptr);
}

// One turn without events: which services run follows the display mode and $7E:3250, and every
// chain ends at its call, at the last instruction before the window edge or at the long branch.
TEST_F(MainLoop, TurnRunsTheServicesTheDisplayModeAllows) {
  struct Case {
    uint16_t displayMode, barFlag;
    bool energyBars, arena;
    Hooked hooked;
  };
  const Case cases[] = {
      {1, 1, false, false,
       {{0x85CBF7, 1}, {0x85CBFB, 2}, {0x85CC02, 5}, {0x85CC1C, 4}, {0x85CC41, 1}}},
      {0, 0, false, true,
       {{0x85CBF7, 1}, {0x85CBFB, 2}, {0x85CC02, 7}, {0x85CC18, 1}, {0x85CC1C, 4}, {0x85CC41, 1}}},
      {0, 1, true, true,
       {{0x85CBF7, 1}, {0x85CBFB, 2}, {0x85CC02, 7}, {0x85CC14, 1}, {0x85CC18, 1}, {0x85CC1C, 4}, {0x85CC41, 1}}},
  };
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "display mode " << k.displayMode << ", bar flag " << k.barFlag);
    twin->setCpu(rc_longCall(*twin, 0x85CBF7, kStop, 0x0000));
    for (uint16_t w = kSndTick; w <= kRngStep; w += 2) poke(w, 0);
    poke(0x2EEA, k.displayMode);
    poke(0x3250, k.barFlag);
    poke(0x2D76, kEmptyMark);
    poke(0x325A, 0x1234);
    RcTwin::Step first = twin->step();  // the turn's first call, then on to the next turn
    ASSERT_TRUE(first.hooked);
    std::vector<RoutineStep> steps = run(0x85CBF7);
    Hooked hooked = rc_hookedSteps(steps);
    hooked.insert(hooked.begin(), {0x85CBF7, first.count});
    EXPECT_EQ(hooked, k.hooked);
    EXPECT_EQ(word(kSndTick), 1);
    EXPECT_EQ(word(kRunPass), 1);
    EXPECT_EQ(word(kEnergyBars), k.energyBars ? 1 : 0);
    EXPECT_EQ(word(kArena), k.arena ? 1 : 0);
    EXPECT_EQ(word(kDrawPass), 1);
    EXPECT_EQ(word(kRngStep), 1);
    EXPECT_EQ(word(0x325A), 0);
    EXPECT_EQ(twin->native->cpu->dp, kSystemDp);
  }
}

// The drain pops newest first, drops codes whose entry is 0 inside one chain, loses bit 15 of a
// code when doubling it, and calls each handler through the JSL and the table jump, each of
// which ends its chain.
TEST_F(MainLoop, DrainHandsCodesToTheirHandlersNewestFirst) {
  build();
  twin->setCpu(rc_longCall(*twin, 0x85CC1C, kStop, kSystemDp));
  poke(kSpawnLog, 0);
  poke(kRngStep, 0);
  stack({2, 0, 0x8001, 3});
  std::vector<RoutineStep> steps = run(0x80FF3A);
  const Hooked expected = {{0x85CC1C, 12}, {0x85CC3A, 1}, {0x85CCB1, 4},  {0x85CCBE, 1}, {0x85CC38, 24},
                           {0x85CC3A, 1},  {0x85CCA3, 4}, {0x85CCB0, 1}, {0x85CC38, 16}};
  EXPECT_EQ(rc_hookedSteps(steps), expected);
  EXPECT_EQ(word(0x2D76), kEmptyMark);
  EXPECT_EQ(word(kSpawnLog), 4);
  EXPECT_EQ(word(kSpawnLog + 2), rc_immediate(image, 0x85CCB1));  // the process type of each
  EXPECT_EQ(word(kSpawnLog + 4), rc_immediate(image, 0x85CCA3));
}

// JMP ($CC43,X) reads its pointer from bank $85 whatever the data bank, and always returns.
TEST_F(MainLoop, TableJumpReadsItsPointerFromTheProgramBank) {
  build();
  for (uint16_t code : {1, 2, 4, 9, 12, 0x8005}) {
    SCOPED_TRACE(testing::Message() << "code $" << std::hex << code);
    uint16_t index = uint16_t(code * 2);
    Cpu c = rc_longCall(*twin, 0x85CC3A, kStop, kSystemDp);
    c.x = index;
    c.db = 0x7e;
    twin->setCpu(c);
    RcTwin::Step s = twin->step();
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, 1u);
    EXPECT_EQ(twin->native->cpu->k, 0x85);
    EXPECT_EQ(twin->native->cpu->pc, kHandlerTable[index / 2]);
    std::vector<uint32_t> reads;
    for (const CpuCycle& cy : twin->nativeTrace) {
      if (cy.kind == CpuCycle::read) reads.push_back(cy.adr);
    }
    const std::vector<uint32_t> expected = {0x85CC3A, 0x85CC3B, 0x85CC3C, 0x85CC43u + index, 0x85CC44u + index};
    EXPECT_EQ(reads, expected);
  }
}

// The button handlers: record the input with its frame stamp, test whether the player may act,
// build the fighter context and jump to one of the two move tables of bank $81.
TEST_F(MainLoop, ButtonHandlersRecordTheInputAndStartTheMove) {
  struct Entry {
    uint16_t at;
    int player;         // 0 or 1
    uint16_t valueAdr;  // the action word loaded, 0 for the entry's own immediate
    bool other;         // ends in ftr_start_move_other
  };
  const Entry entries[] = {
      {0xCDED, 0, 0x305A, false}, {0xCE06, 0, 0x3064, false}, {0xCE0B, 0, 0, false},
      {0xCE1F, 1, 0x320A, false}, {0xCE4C, 1, 0, false},      {0xCE7E, 0, 0x305A, true},
      {0xCE97, 0, 0x3064, true},  {0xCEA7, 1, 0x320A, true},  {0xCEC0, 1, 0x3214, true},
  };
  enum Situation { recordOnly, allowed, wrongStatus, wrongMode, queueSwitch, queueQuiet, ringWrap };
  const Situation situations[] = {recordOnly, allowed, wrongStatus, wrongMode, queueSwitch, queueQuiet, ringWrap};
  build();
  for (const Entry& e : entries) {
    for (Situation s : situations) {
      SCOPED_TRACE(testing::Message() << "entry $" << std::hex << e.at << " situation " << s);
      twin->setCpu(rc_longCall(*twin, 0x850000 | e.at, 0x85CC38, kSystemDp));
      uint16_t ring = e.player ? kRing2 : kRing1;
      poke(0x2EE4, s == recordOnly ? kRecordMode : s == wrongMode ? 9 : kPlayMode);
      poke(e.player ? 0x309C : 0x2EEE, s == wrongStatus ? 4 : kReadyStatus);
      poke(0x2EE6, s == queueSwitch || s == queueQuiet ? 1 : 0);
      poke(0x2EE8, s == queueSwitch || s == allowed ? 1 : 0);  // unread while the queue mode is 0
      uint16_t writePos = s == ringWrap ? uint16_t(ring + kRingSize - 4) : uint16_t(ring + 6);
      poke(ring, writePos);
      poke(writePos, 0);
      poke(uint16_t(writePos + 2), 0);
      poke(0x1906, 0x4321);
      for (int i = 0; i < 6; i++) {
        poke(uint16_t(0x305A + 2 * i), uint16_t(0x11 + i));
        poke(uint16_t(0x320A + 2 * i), uint16_t(0x21 + i));
      }
      poke(0x2EF2, 0x0004), poke(0x2EF6, 0x0500), poke(0x30A0, 0x0006), poke(0x30A4, 0x0600);
      for (uint16_t rec : {0x0500, 0x0600}) poke(uint16_t(rec + 0x56), rec | 0x56), poke(uint16_t(rec + 0x58), rec | 0x58);
      poke(kStartMoveX, 0xFFFF);
      poke(kStartMoveOtherX, 0xFFFF);
      run(0x85CC38);

      uint16_t value = e.valueAdr >= 0x320A ? uint16_t(0x21 + (e.valueAdr - 0x320A) / 2)
                       : e.valueAdr     ? uint16_t(0x11 + (e.valueAdr - 0x305A) / 2)
                                        : rc_immediate(image, 0x850000 | e.at);
      bool records = s == recordOnly || s == allowed || s == queueQuiet || s == ringWrap;
      bool moves = s == allowed || s == queueQuiet || s == ringWrap;
      EXPECT_EQ(word(writePos), records ? 0x4321 : 0);
      EXPECT_EQ(word(uint16_t(writePos + 2)), records ? value : 0);
      uint16_t next = s == ringWrap ? uint16_t(ring + 2) : uint16_t(writePos + 4);
      EXPECT_EQ(word(ring), records ? next : writePos);
      EXPECT_EQ(word(kStartMoveX), moves && !e.other ? uint16_t(value * 2) : 0xFFFF);
      EXPECT_EQ(word(kStartMoveOtherX), moves && e.other ? uint16_t(value * 2) : 0xFFFF);
      if (!moves) continue;
      uint16_t own = e.player ? 0x0600 : 0x0500, opponentProc = e.player ? 0x0500 : 0x0600;
      EXPECT_EQ(word(kSystemDp + 0x26), e.player ? 0x0006 : 0x0004);
      EXPECT_EQ(word(kSystemDp + 0x5E), e.player ? 0x0004 : 0x0006);
      EXPECT_EQ(word(kSystemDp + 0x64), opponentProc);
      EXPECT_EQ(word(kSystemDp + 0x88), own);
      EXPECT_EQ(word(kSystemDp + 0x56), own | 0x56);
      EXPECT_EQ(word(kSystemDp + 0x58), own | 0x58);
    }
  }
}

// The joypad hook turns each player's changes into codes on the input-event stack.
TEST_F(MainLoop, JoypadChangesBecomeEventCodes) {
  struct Case {
    const char* what;
    uint16_t held1, last1, before1, held2, last2, before2;
    uint16_t start;                // stack pointer before the hook
    std::vector<uint16_t> pushed;  // newest first
  };
  const uint16_t r = kReleaseOffset;
  const Case cases[] = {
      {"B pressed", 0x8000, 0, 0, 0, 0, 0, kEmptyMark, {kBase1 + 1}},
      {"B released", 0, 0x8000, 0x8000, 0, 0, 0, kEmptyMark, {uint16_t(kBase1 + r + 1)}},
      {"three presses, bit 15 pushed first", 0xC080, 0, 0, 0, 0, 0, kEmptyMark, {kBase1 + 9, kBase1 + 2, kBase1 + 1}},
      {"press before release", 0x4000, 0x8000, 0x8000, 0, 0, 0, kEmptyMark, {uint16_t(kBase1 + r + 1), kBase1 + 2}},
      {"no change", 0x1234, 0x1234, 0x0000, 0x0F00, 0x0F00, 0x0F00, kEmptyMark, {}},
      {"press masked by the filter", 0x8000, 0, 0x8000, 0, 0, 0, kEmptyMark, {}},
      {"player 2, bit 0", 0, 0, 0, 0x0001, 0, 0, kEmptyMark, {kBase2 + 16}},
      {"both players", 0x8000, 0, 0, 0x8000, 0, 0, kEmptyMark, {kBase2 + 1, kBase1 + 1}},
      {"one entry short of full", 0xC080, 0, 0, 0, 0, 0, uint16_t(kFullMark + 2), {kBase1 + 1}},
      {"full", 0x8000, 0, 0, 0, 0, 0, kFullMark, {}},
  };
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    twin->setCpu(rc_longCall(*twin, 0x85CFC0, kStop, 0x0a00));
    poke(0x2E82, k.held1), poke(0x2D7A, k.last1), poke(0x2D7C, k.before1);
    poke(0x2E84, k.held2), poke(0x2D7E, k.last2), poke(0x2D80, k.before2);
    poke(0x2D76, k.start);
    for (uint16_t a = kFullMark; a < kEmptyMark; a += 2) poke(a, 0xEEEE);
    run(kStop);
    uint16_t top = uint16_t(k.start - 2 * k.pushed.size());
    EXPECT_EQ(word(0x2D76), top);
    for (size_t i = 0; i < k.pushed.size(); i++) EXPECT_EQ(word(uint16_t(top + 2 * i)), k.pushed[i]) << i;
    // The history words move up on every run.
    EXPECT_EQ(word(0x2D7A), k.held1);
    EXPECT_EQ(word(0x2D7C), k.last1);
    EXPECT_EQ(word(0x2D7E), k.held2);
    EXPECT_EQ(word(0x2D80), k.last2);
  }
}

// The hook's first window ends with the STA at $CFFF, whose last byte lies in the next window;
// the next chunk goes on at $D001, runs from $D007 into $D00A, and its calls end its chains.
TEST_F(MainLoop, JoypadHookChainsStopAtTheWindowEdgeAndAtCalls) {
  struct Case {
    uint16_t held2;
    Hooked hooked;
  };
  const Case cases[] = {
      {0x0000, {{0x85CFC0, 23}, {0x85D001, 4}}},
      {0x0001, {{0x85CFC0, 23}, {0x85D001, 9}, {0x85D029, 62}, {0x85D015, 5}}},
  };
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.held2);
    twin->setCpu(rc_longCall(*twin, 0x85CFC0, kStop, 0x0a00));
    for (uint16_t w : {0x2E82, 0x2D7A, 0x2D7C, 0x2D7E, 0x2D80}) poke(w, 0);
    poke(0x2E84, k.held2);
    poke(0x2D76, kEmptyMark);
    EXPECT_EQ(rc_hookedSteps(run(kStop)), k.hooked);
  }
}

// Records at $86:9000 + 16 * try: the window, then the values newest first, then 0.
const std::vector<std::vector<uint8_t>> kSequenceRecords = {
    {10, 5, 6, 0},        // 1: code
    {10, 5, 0},           // 2: code, matches whenever 1 does
    {20, 7, 7, 7, 0},     // 3: code
    {10, 1, 5, 0},        // 4: code
    {40, 4, 4, 4, 4, 4, 0},  // 5: code, longer than the four-entry ring
    {3, 9, 8, 0},         // 6: flag
    {3, 8, 9, 0},         // 7: flag
    {5, 0},               // 8: $7E:30B8, no values: the time test uses dp $06 as it stands
};

TEST_F(MainLoop, SequenceMatcherActsOnTheFirstMatchingTry) {
  struct Case {
    const char* what;
    uint16_t gameMode;
    std::vector<std::pair<uint16_t, uint16_t>> ring;  // (frame stamp, value), newest first
    uint16_t now;
    int acting;  // the try that acts, 0 for none
  };
  const Case cases[] = {
      {"within the window", kSequenceMode, {{100, 5}, {98, 6}, {90, 1}, {80, 1}}, 105, 1},
      {"oldest exactly the window back", kSequenceMode, {{100, 5}, {98, 6}, {90, 1}, {80, 1}}, 108, 1},
      {"one frame more: the shorter record", kSequenceMode, {{100, 5}, {98, 6}, {90, 1}, {80, 1}}, 109, 2},
      {"an extra input after the sequence", kSequenceMode, {{100, 1}, {99, 5}, {98, 6}, {80, 1}}, 101, 4},
      {"frame counter wrap", kSequenceMode, {{0xFFFE, 5}, {0xFFFC, 6}, {90, 1}, {80, 1}}, 0x0003, 1},
      {"longer than the ring", kSequenceMode, {{50, 4}, {49, 4}, {48, 4}, {47, 4}}, 60, 5},
      {"flag sequence", kSequenceMode, {{100, 9}, {99, 8}, {90, 1}, {80, 1}}, 102, 6},
      {"second flag sequence", kSequenceMode, {{100, 8}, {99, 9}, {90, 1}, {80, 1}}, 102, 7},
      {"empty record, recent stamp", kSequenceMode, {{98, 2}, {97, 2}, {96, 2}, {95, 2}}, 100, 8},
      {"nothing matches", kSequenceMode, {{10, 2}, {9, 2}, {8, 2}, {7, 2}}, 100, 0},
      {"another game mode", 1, {{100, 5}, {98, 6}, {90, 1}, {80, 1}}, 105, 0},
  };
  build([](RcImage& img) {
    for (size_t t = 0; t < kSequenceRecords.size(); t++) img.put(0x860000 | (kRecords + 16 * t), kSequenceRecords[t]);
  });
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    twin->setCpu(rc_longCall(*twin, 0x85CCC6, 0x85CC38, kSystemDp));
    poke(0x2EE4, k.gameMode);
    poke(0x1906, k.now);
    // Entries written oldest first from the first slot, so that writePos wraps to the start.
    for (size_t i = 0; i < k.ring.size(); i++) {
      uint16_t at = uint16_t(kRing1 + 2 + 4 * (k.ring.size() - 1 - i));
      poke(at, k.ring[i].first);
      poke(uint16_t(at + 2), k.ring[i].second);
    }
    poke(kRing1, kRing1 + 2);
    poke(0x2E9A, 0xAAAA), poke(0x2E9C, 0x0100), poke(0x30B8, 0x5555), poke(kSound, 0xFFFF);
    run(0x85CC38, 400);
    const uint32_t codes[] = {0x85CCDA, 0x85CCEB, 0x85CCFC, 0x85CD0D, 0x85CD1E};
    EXPECT_EQ(word(0x2E9A), k.acting >= 1 && k.acting <= 5 ? rc_immediate(image, codes[k.acting - 1]) : 0xAAAA);
    uint16_t flags = 0x0100;
    if (k.acting == 6) flags |= rc_immediate(image, 0x85CD32);
    if (k.acting == 7) flags |= rc_immediate(image, 0x85CD46);
    EXPECT_EQ(word(0x2E9C), flags);
    EXPECT_EQ(word(0x30B8), k.acting == 8 ? rc_immediate(image, 0x85CD57) : 0x5555);
    EXPECT_EQ(word(kSound), k.acting ? rc_immediate(image, 0x85CD60) : 0xFFFF);
  }
}

// The busy wait of the kernel set-up is one chain that ends only where a vertical blank begins
// or a frame ends, however long it is (65,536 rounds here), and the set-up returns with the
// caller's D and data bank.
TEST_F(MainLoop, BootBusyWaitEndsItsChainsOnlyAtFrameEdges) {
  build([](RcImage& img) {
    rc_setImmediate(img, 0x85CF97, 0x0000);
    rc_setImmediate(img, 0x85CF9A, 0x0000);
  });
  Cpu c = rc_longCall(*twin, 0x85CF86, kStop, 0x1234);
  c.db = 0x7e;
  twin->setCpu(c);
  for (uint16_t w = kSndUpload; w <= kInitPool; w += 2) poke(w, 0);
  const Cpu& n = *twin->native->cpu;
  uint64_t waited = 0;
  int edges = 0;
  std::vector<std::pair<uint32_t, uint64_t>> outside;
  for (int i = 0; i < 1000 && (uint32_t(n.k) << 16 | n.pc) != kStop; i++) {
    uint32_t at = uint32_t(n.k) << 16 | n.pc;
    bool vblank = twin->native->inVblank;
    uint32_t frame = twin->native->frames;
    RcTwin::Step s = twin->step();
    ASSERT_EQ(twin->compare(true), "") << std::hex << at;
    if (!s.hooked) continue;
    bool inWait = at >= 0x85CF97 && at <= 0x85CFA1;
    if (!inWait) {
      outside.push_back({at, s.count});
      continue;
    }
    waited += s.count;
    if (n.pc >= 0xCF9D && n.pc <= 0xCFA1) {
      EXPECT_TRUE(twin->native->inVblank != vblank || twin->native->frames != frame) << "chain ended inside the wait";
      edges++;
    }
  }
  EXPECT_EQ((uint32_t(n.k) << 16 | n.pc), kStop);
  EXPECT_EQ(waited, 2u + 2 * 65536 + 3);  // LDX, LDY, the rounds, DEY, BPL, JSL
  EXPECT_GE(edges, 4);
  const Hooked expectedOutside = {{0x85CF86, 9}, {0x85CFA7, 9}, {0x85CFBF, 1}};
  EXPECT_EQ(outside, expectedOutside);
  EXPECT_EQ(n.dp, 0x1234);
  EXPECT_EQ(n.db, 0x7e);
  EXPECT_FALSE(n.mf);
  EXPECT_FALSE(n.xf);
  EXPECT_EQ(word(0x2D76), kEmptyMark);
  EXPECT_EQ(word(0x2D74), rc_immediate(image, 0x85CFA9));
  EXPECT_EQ(word(0x2D72), rc_immediate(image, 0x85CFAF));
  for (uint16_t w = kSndUpload; w <= kInitPool; w += 2) EXPECT_EQ(word(w), 1) << std::hex << w;
}

// The winner's extra move: each failed test returns to the command list; a match drops the
// routine's own return address (through the 8-bit pull of its bank byte) so that the move
// start returns to the list's caller.
TEST_F(MainLoop, WinnerSequenceStartsItsMoveOnlyWhenEveryTestPasses) {
  struct Case {
    const char* what;
    uint16_t winner, slot, word1, word2, matcherCarry;
    bool match;
    Hooked hooked;
  };
  const Case cases[] = {
      {"another round result", 1, 0, 0, 0, 1, false, {{0x85D048, 4}}},
      {"first table word set", kWinnerCode, 0, 1, 0, 1, false, {{0x85D048, 5}, {0x85D220, 6}, {0x85D057, 2}}},
      {"second table word set, second fighter", kWinnerCode, 4, 0, 1, 1, false,
       {{0x85D048, 5}, {0x85D220, 8}, {0x85D057, 3}, {0x85D220, 8}, {0x85D060, 2}}},
      {"no sequence match", kWinnerCode, 0, 0, 0, 0, false,
       {{0x85D048, 5}, {0x85D220, 6}, {0x85D057, 3}, {0x85D220, 6}, {0x85D060, 2}, {0x85D066, 3}, {0x85D071, 2}}},
      {"match", kWinnerCode, 0, 0, 0, 1, true,
       {{0x85D048, 5}, {0x85D220, 6}, {0x85D057, 3}, {0x85D220, 6}, {0x85D060, 2}, {0x85D066, 3}, {0x85D071, 7}}},
  };
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rc_longCall(*twin, 0x85D048, kOuterStop, 0x0700, 0x1ff0);
    Cpu c = rc_longCall(*twin, 0x85D048, kStop, 0x0700, 0x1fed);
    twin->setCpu(c);
    poke(0x327E, k.winner);
    poke(0x0726, k.slot);
    // The second fighter's words sit two bytes further on.
    poke(kSlotTable1, k.slot ? 0 : k.word1), poke(kSlotTable1 + 2, k.slot ? k.word1 : 0);
    poke(kSlotTable2, k.slot ? 0 : k.word2), poke(kSlotTable2 + 2, k.slot ? k.word2 : 0);
    poke(kKindIndex, 0x0002);
    poke(kMatcherCarry, k.matcherCarry);
    poke(kStartAction, 0);
    std::vector<RoutineStep> steps = run(k.match ? kOuterStop : kStop);
    EXPECT_EQ(rc_hookedSteps(steps), k.hooked);
    EXPECT_EQ(word(kStartAction), k.match ? 1 : 0);
    EXPECT_EQ(twin->native->cpu->sp, k.match ? 0x1ff0 : 0x1fed);
  }
}

TEST_F(MainLoop, CompanionSpawnCopiesTheFighterContextIntoTheNewRecord) {
  build();
  twin->setCpu(rc_longCall(*twin, 0x85D099, kStop, 0x0700));
  poke(0x075E, 0x1111), poke(0x0764, 0x2222), poke(0x0776, 0x3333);
  for (uint16_t w : {kResetStanding, kDispatchByKind, kSpawnLog}) poke(w, 0);
  std::vector<RoutineStep> steps = run(kStop);
  const Hooked expected = {{0x85D099, 1}, {0x85D09D, 4}, {0x85D0AA, 7}};
  EXPECT_EQ(rc_hookedSteps(steps), expected);
  EXPECT_EQ(word(kNewRecord + 0x5E), 0x1111);
  EXPECT_EQ(word(kNewRecord + 0x64), 0x2222);
  EXPECT_EQ(word(kNewRecord + 0x76), 0x3333);
  EXPECT_EQ(word(kResetStanding), 1);
  EXPECT_EQ(word(kDispatchByKind), 1);
  EXPECT_EQ(word(kSpawnLog + 2), rc_immediate(image, 0x85D09D));
}

// An NMI raised at any cycle of a long drain chain is taken at the same instruction boundary
// as under the interpreter, and the drain then goes on as before.
TEST_F(MainLoop, NmiAnywhereInTheDrainChainIsTakenWhereTheInterpreterTakesIt) {
  build();
  std::vector<uint16_t> zeros(7, 3);  // seven codes whose entry is 0: one chain of 81 instructions
  twin->setCpu(rc_longCall(*twin, 0x85CC1C, kStop, kSystemDp));
  stack(zeros);
  ASSERT_EQ(twin->step().count, 7u * 11 + 4);
  const size_t cycles = twin->nativeTrace.size();
  for (size_t at = 0; at < cycles; at += 5) {
    SCOPED_TRACE(at);
    twin->setCpu(rc_longCall(*twin, 0x85CC1C, kStop, kSystemDp));
    stack(zeros);
    std::set<Snes*> fired;
    twin->onCycle = [&](Snes* s, size_t i) {
      if (i == at && fired.insert(s).second) cpu_nmi(s->cpu);
    };
    std::vector<RoutineStep> steps = run(0x85CC41);  // back from the random step
    twin->onCycle = nullptr;
    bool handled = false;  // the blank image's NMI vector points at an RTI at $00:8003
    for (const RoutineStep& s : steps) handled |= s.at == 0x008003;
    EXPECT_TRUE(handled);
    EXPECT_EQ(word(0x2D76), kEmptyMark);
    uint64_t drained = 0;
    for (const auto& [from, count] : rc_hookedSteps(steps)) drained += count;
    EXPECT_EQ(drained, 7u * 11 + 4);
  }
}

}  // namespace
