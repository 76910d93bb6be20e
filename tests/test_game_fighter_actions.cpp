// The computer fighter's reaction check, resume and reaction decision with the history count and
// the per-kind word lookup (bank $80), and the animation script stream with its walkers, players,
// display off and on and small library routines (bank $83), assembled at their addresses from
// their listings and run from the banks' own manifest entries, natively against the interpreter.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_80.h"
#include "gen/bank_83.h"
#include "gen/rc_decode.h"
#include "snes/cpu.h"
#include "snes/snes.h"
#include "tests/support/game_routine.h"
#include "tests/support/listing_fighter_actions.h"

namespace {

constexpr AsmWidths kWide{false, false};
using Hooked = std::vector<std::pair<uint32_t, uint64_t>>;

constexpr uint16_t kRecord = 0x0400;  // the running process's record: the direct page
constexpr uint16_t kSlot = 0x0004;    // its object slot x 2
constexpr uint16_t kThreshold = 0xF000, kCommandXor = 0xF000;  // command words $F000-$F008
constexpr uint16_t kHistory = 0x0C40;  // the fighter's six history words
constexpr uint16_t kKind1 = 3, kKind2 = 5;  // the kinds with their own reaction routines
constexpr uint16_t kRowLimit = 4, kFallbackRow = 3;
constexpr uint32_t kStop = 0x868000;

// WRAM words the stand-ins count or record in.
enum : uint16_t {
  kRngBits = 0x0F00, kDraws = 0x0F02, kPalette = 0x0F04, kKindRoutine1 = 0x0F06, kKindRoutine2 = 0x0F08,
  kHandler = 0x0F0A, kSound = 0x0F0C, kMoveX = 0x0F0E, kMoveY = 0x0F10, kSoundIdle = 0x0F12,
  kObjReset = 0x0F14, kCalled = 0x0F16, kSleepLog = 0x0F20, kSleepTime = 0x0F40,
};

// The handlers of the nine command indexes, in this image's order, and their operand bytes.
const uint16_t kCommandHandlers[9] = {0xF2AE, 0xF2B4, 0xF2C7, 0xF2D3, 0xF2EB, 0xF2F1, 0xF2F7, 0xF308, 0xF31D};
const uint8_t kOperandLengths[9] = {0, 3, 2, 4, 2, 0, 2, 4, 2};
enum : uint16_t {
  cmdToggle = kThreshold, cmdJumpIfKind, cmdSound, cmdCall, cmdJump, cmdFlip, cmdMoveX, cmdMoveXY, cmdUntimed,
};

// The routines around the listings, interpreted.
const std::vector<std::pair<uint32_t, const char*>> kStandIns = {
    {0x81D460, "LDA #$0C40\nSTA $06\nRTL\n"},           // ftr_pick_by_player
    {0x80FF64, "INC $0F02\nLSR $0F00\nRTL\n"},          // rng_chance: the next queued bit
    {0x80C91B, "INC $0F02\nLSR $0F00\nRTL\n"},          // rng_chance_from_table_alt
    {0x85C6B4, "INC $0F04\nRTL\n"},                     // pal_choose_fighter_palette
    {0x81F80C, "STZ $2E\nSTZ $30\nSTZ $32\nSTZ $34\nINC $0F06\nJML $80CBA3\n"},  // kind 1's reactions
    {0x81FE24, "STZ $2E\nSTZ $30\nSTZ $32\nSTZ $34\nINC $0F08\nJML $80CBA3\n"},  // kind 2's reactions
    {0x879000, "STZ $2E\nSTZ $30\nSTZ $32\nSTZ $34\nINC $0F0A\nJML $80CBA3\n"},  // a table handler
    // script_select_kind_anim: sequence A of the table at $87:8000
    {0x85C47D, "ASL A\nTAX\nLDA $878000,X\nSTA $2A\nLDA #$0087\nSTA $2C\nRTL\n"},
    {0x84A05C, "LDX $26\nCMP $4C10,X\nBEQ same\nCLC\nRTL\nsame: SEC\nRTL\n"},  // obj_test_kind
    {0x85E0C5, "STA $0F0C\nRTL\n"},                     // snd_play_effect
    {0x85DF88, "JML [$1900]\n"},                        // proc_jump_vector
    {0x83F4D8, "STX $0F0E\nSTY $0F10\nRTL\n"},          // obj_move_pending
    {0x87B000, "INC $0F16\nRTL\n"},                     // a routine that a script calls
    // proc_sleep: logs the frame time and the frame the object shows
    {0x85DDF9, "STA $0F40\nLDY $26\nLDA $4C3C,Y\nLDX $0F20\nSTA $0F22,X\nINX\nINX\nSTX $0F20\nRTL\n"},
    {0x84881D, "INC $0F12\nRTL\n"},                     // snd_wait_idle
    {0x85BEA8, "INC $0F14\nRTL\n"},                     // obj_reset_all
};

class FighterActions : public GameRoutineTest {
 protected:
  void build(const std::function<void(RcImage&)>& extra = nullptr) {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_fighterActions, &image, &error)) << error;
    ASSERT_TRUE(listing_assemble(listing_scriptStream, &image, &error)) << error;
    standIns(kStandIns);
    std::vector<uint8_t> handlers;
    for (uint16_t h : kCommandHandlers) handlers.push_back(uint8_t(h)), handlers.push_back(uint8_t(h >> 8));
    image.put(0x83F32C, handlers);
    image.put(0x83F33E, std::vector<uint8_t>(std::begin(kOperandLengths), std::end(kOperandLengths)));
    man = listing_manifests(listing_fighterActions, rc_manifest_80);
    // The reaction check's instructions before its palette call are not fixed one by one: this
    // fixture gives the end of its first run only.
    man.run(0x80CB66, 0, 7, 0x80CB75, 0, "ftr_check_opponent_action_change");
    RcManifests bank83 = listing_manifests(listing_scriptStream, rc_manifest_83);
    man.runs.insert(man.runs.end(), bank83.runs.begin(), bank83.runs.end());
    man.notes.insert(man.notes.end(), bank83.notes.begin(), bank83.notes.end());
    finish(80, [&](RcImage& img) {
      pin(img);
      if (extra) extra(img);
    });
  }

  static void pin(RcImage& img) {
    const std::pair<uint32_t, uint16_t> pins[] = {
        {0x83F298, kThreshold}, {0x83F2A6, kCommandXor}, {0x83EEBF, kThreshold}, {0x83EEC4, kCommandXor},
        {0x83EECC, 0x00FF},     {0x83EEF5, kThreshold},  {0x83EEFA, kCommandXor}, {0x83EF02, 0x00FF},
        {0x83F2B6, 0x00FF},     {0x80CB8E, kKind1},      {0x80CB97, kKind2},      {0x80F0F2, kRowLimit},
        {0x80F0F7, kFallbackRow}, {0x80F0FD, 0x9800},    {0x80F103, 0x9900},
        {0x80F108, 0x007E},     {0x80F143, 4},           {0x80F14D, 2},           {0x80F2C4, 0x0087},
    };
    for (const auto& [insn, value] : pins) rc_setImmediate(img, insn, value);
  }

  uint16_t dp(uint16_t offset) const { return word(uint16_t(kRecord + offset)); }
  void setDp(uint16_t offset, uint16_t value) { poke(uint16_t(kRecord + offset), value); }
  // A long call from the process whose record is the direct page.
  void call(uint32_t entry, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    Cpu c = rc_longCall(*twin, entry, kStop, kRecord);
    c.a = a, c.x = x, c.y = y;
    twin->setCpu(c);
  }
};

// Script bytes from 16-bit words.
std::vector<uint8_t> words(std::initializer_list<uint16_t> list) {
  std::vector<uint8_t> out;
  for (uint16_t w : list) out.push_back(uint8_t(w)), out.push_back(uint8_t(w >> 8));
  return out;
}

TEST_F(FighterActions, ManifestEntriesLandOnTheListings) {
  build();
  EXPECT_EQ(twin->decodeLines, "");
  for (const Listing* l : {&listing_fighterActions, &listing_scriptStream}) {
    EXPECT_EQ(listing_caseDifferences(*l), "");
    EXPECT_EQ(listing_targetDifferences(*l), "");
  }
  // The bytes that branches skip hold no case in any mode.
  for (uint32_t gap : {0x83F02E, 0x83F02F, 0x83F22B, 0x83F22C}) {
    for (int mode = 0; mode < 4; mode++) EXPECT_EQ(rc_findCase(gap, mode), nullptr) << std::hex << gap;
  }
}

// One call of the stream reader per step of a sequence: the result in A, Z and C, the pointer,
// the frame shown and what the commands did.
TEST_F(FighterActions, ScriptReaderRunsCommandsUntilAFrameOrTheEnd) {
  struct Step {
    bool end;        // the end word was read
    uint16_t frame;  // the frame shown otherwise
    bool untimed;    // shown by the untimed command: carry set
    uint16_t ptr;    // dp $2A afterwards
  };
  struct Case {
    const char* what;
    uint16_t at;                // stream address in bank $87 (or $FFFE, wrapping into low RAM)
    std::vector<uint8_t> bytes;
    uint16_t kind;              // the object's kind
    std::vector<Step> steps;
  };
  const uint16_t k = 0x0009;  // the kind tested by the jump
  std::vector<uint8_t> jumpIfKind = words({cmdJumpIfKind});
  jumpIfKind.push_back(uint8_t(k));
  for (uint8_t b : words({0xA108, 0x0111, 0x0000})) jumpIfKind.push_back(b);
  const Case cases[] = {
      {"two frames and the end", 0xA000, words({0x0101, 0x0102, 0}), 0,
       {{false, 0x0101, false, 0xA002}, {false, 0x0102, false, 0xA004}, {true, 0, false, 0xA006}}},
      {"empty sequence", 0xA010, words({0}), 0, {{true, 0, false, 0xA012}}},
      {"sound then a frame", 0xA020, words({cmdSound, 0x0042, 0x0103, 0}), 0, {{false, 0x0103, false, 0xA026}}},
      {"jump if kind, other kind", 0xA100, jumpIfKind, 1, {{false, 0x0111, false, 0xA107}}},
      {"jump if kind, same kind", 0xA100, jumpIfKind, k, {{true, 0, false, 0xA10A}}},
      {"move x and y", 0xA040, words({cmdMoveXY, 0x0005, 0xFFFD, 0x0104, 0}), 0, {{false, 0x0104, false, 0xA048}}},
      {"move x", 0xA050, words({cmdMoveX, 0xFFF0, 0x0105, 0}), 0, {{false, 0x0105, false, 0xA056}}},
      {"untimed frame first", 0xA060, words({cmdUntimed, 0x0106, 0x0107, 0}), 0,
       {{false, 0x0106, true, 0xA064}, {false, 0x0107, false, 0xA066}, {true, 0, false, 0xA068}}},
      {"call", 0xA070, words({cmdCall, 0xB000, 0x0087, 0x0108, 0}), 0, {{false, 0x0108, false, 0xA078}}},
      {"jump", 0xA080, words({cmdJump, 0xA0C0}), 0, {{false, 0x0109, false, 0xA0C2}}},
      {"toggle flags and flip facing", 0xA090, words({cmdToggle, cmdFlip, 0x010A, 0}), 0,
       {{false, 0x010A, false, 0xA096}}},
      {"pointer wraps inside its bank", 0xFFFE, words({0x010B}), 0, {{false, 0x010B, false, 0x0000}, {true, 0, false, 0x0002}}},
  };
  build([&](RcImage& img) {
    for (const Case& c : cases) img.put(0x870000 | c.at, c.bytes);
    img.put(0x87A0C0, words({0x0109, 0}));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setDp(0x26, kSlot);
    setDp(0x2A, c.at);
    setDp(0x2C, 0x0087);
    poke(uint16_t(0x4C10 + kSlot), c.kind);
    poke(uint16_t(0x4DCE + kSlot), 0x0000);
    poke(0x0000, 0x0000);  // the word after $87:FFFF is low RAM
    for (uint16_t w : {kSound, kMoveX, kMoveY, kCalled}) poke(w, 0xEEEE);
    poke(kCalled, 0);
    for (const Step& s : c.steps) {
      call(0x83F28E);
      poke(uint16_t(0x4C3C + kSlot), 0x7777);
      run(kStop);
      const Cpu& n = *twin->native->cpu;
      EXPECT_EQ(dp(0x2A), s.ptr);
      EXPECT_EQ(dp(0x2C), 0x0087);
      if (s.end) {
        EXPECT_EQ(n.a, 0);
        EXPECT_TRUE(n.z);
        EXPECT_EQ(word(uint16_t(0x4C3C + kSlot)), 0x7777);
        continue;
      }
      EXPECT_EQ(word(uint16_t(0x4C3C + kSlot)), s.frame);
      EXPECT_EQ(word(uint16_t(0x4CFA + kSlot)), uint16_t(s.frame + 1));
      EXPECT_EQ(n.c, s.untimed);
      EXPECT_EQ(n.a, rc_immediate(image, s.untimed ? 0x83F327 : 0x83F2A1));
    }
  }
  // What the commands of the cases above left behind, checked on their own runs.
  struct Effect {
    const char* what;
    uint16_t at;
    std::function<void()> check;
  };
  const Effect effects[] = {
      {"sound", 0xA020, [&] { EXPECT_EQ(word(kSound), 0x0042); }},
      {"move x and y", 0xA040, [&] { EXPECT_EQ(word(kMoveX), 0x0005); EXPECT_EQ(word(kMoveY), 0xFFFD); }},
      {"move x", 0xA050, [&] { EXPECT_EQ(word(kMoveX), 0xFFF0); EXPECT_EQ(word(kMoveY), rc_immediate(image, 0x83F2FE)); }},
      {"call", 0xA070,
       [&] { EXPECT_EQ(word(kCalled), 1); EXPECT_EQ(word(0x1900), 0xB000); EXPECT_EQ(word(0x1902), 0x0087); }},
      {"toggle and flip", 0xA090, [&] {
         uint16_t both = uint16_t(rc_immediate(image, 0x83F1FA) ^ rc_immediate(image, 0x83F1E9));
         EXPECT_EQ(word(uint16_t(0x4DCE + kSlot)), both);
       }},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.what);
    setDp(0x2A, e.at);
    setDp(0x2C, 0x0087);
    poke(uint16_t(0x4DCE + kSlot), 0x0000);
    poke(kCalled, 0);
    call(0x83F28E);
    run(kStop);
    e.check();
  }
}

// The companion step runs the reader on the companion's slot and pointer and puts the process's
// own back; Z then comes from the restored slot, not from the end word.
TEST_F(FighterActions, CompanionStepKeepsTheProcessOwnSlotAndPointer) {
  build([](RcImage& img) { img.put(0x87A200, words({0x0121, 0})); });
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd);
    setDp(0x26, kSlot), setDp(0x2A, 0x1234), setDp(0x2C, 0x0085);
    setDp(0x2E, 0x0008), setDp(0x32, atEnd ? 0xA202 : 0xA200), setDp(0x34, 0x0087);
    call(0x83F25F);
    std::vector<RoutineStep> steps = run(kStop);
    EXPECT_EQ(dp(0x26), kSlot);
    EXPECT_EQ(dp(0x2A), 0x1234);
    EXPECT_EQ(dp(0x2C), 0x0085);
    EXPECT_EQ(dp(0x2E), 0x0008);
    EXPECT_EQ(dp(0x32), atEnd ? 0xA204 : 0xA202);
    if (!atEnd) {
      EXPECT_EQ(word(0x4C3C + 8), 0x0121);
    }
    EXPECT_FALSE(twin->native->cpu->z);
    EXPECT_EQ(twin->native->cpu->a, kSlot);
    // The push-and-swap chain ends at the reader's call, the reader's at the frame store's.
    const Hooked shown = {{0x83F25F, 13}, {0x83F28E, 9}, {0x83EF0C, 5}, {0x83F2A1, 3}, {0x83F278, 13}};
    const Hooked ended = {{0x83F25F, 13}, {0x83F28E, 7}, {0x83F278, 13}};
    EXPECT_EQ(rc_hookedSteps(steps), atEnd ? ended : shown);
  }
}

// The walkers step over a sequence in one chain, frames and command operands alike, without
// showing or running anything.
TEST_F(FighterActions, WalkersSkipOrSeekInOneChain) {
  struct Case {
    const char* what;
    uint16_t at;
    std::vector<uint8_t> bytes;
    uint16_t skipTo, seekTo;
    int frames, commands;  // words the walk meets before the end word
  };
  const Case cases[] = {
      {"empty", 0xA300, words({0}), 0xA302, 0xA2FE, 0, 0},
      {"three frames", 0xA310, words({1, 2, 3, 0}), 0xA318, 0xA314, 3, 0},
      {"command without operands", 0xA320, words({cmdToggle, 1, 0}), 0xA326, 0xA322, 1, 1},
      {"ends with a command's operands", 0xA330, words({1, cmdMoveXY, 5, 6, 0}), 0xA33A, 0xA336, 1, 1},
      {"wraps inside the bank", 0xFFFC, words({1, 2}), 0x0002, 0xFFFE, 2, 0},
  };
  build([&](RcImage& img) {
    for (const Case& c : cases) img.put(0x870000 | c.at, c.bytes);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool seek : {false, true}) {
      SCOPED_TRACE(seek ? "seek" : "skip");
      poke(0x0000, 0x0000);
      setDp(0x2A, c.at);
      setDp(0x2C, 0x0087);
      uint16_t frame = word(uint16_t(0x4C3C + kSlot));
      call(seek ? 0x83EEE8 : 0x83EEB5);
      std::vector<RoutineStep> steps = run(kStop);
      EXPECT_EQ(dp(0x2A), seek ? c.seekTo : c.skipTo);
      EXPECT_EQ(dp(0x2C), 0x0087);
      EXPECT_EQ(word(uint16_t(0x4C3C + kSlot)), frame);
      uint64_t count = seek ? 6 * c.frames + 14 * c.commands + 5 : 8 * c.frames + 16 * c.commands + 7;
      const Hooked expected = {{seek ? 0x83EEE8 : 0x83EEB5, count}};
      EXPECT_EQ(rc_hookedSteps(steps), expected);
    }
  }
}

// The players: one sleep of the frame time after every shown frame, none after an untimed one;
// the backward player shows the frames last to first and crosses the window edge at $F3FF.
TEST_F(FighterActions, PlayersSleepTheFrameTimeAfterEachShownFrame) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t a, x;
    uint16_t sequence;            // where it lies in bank $87
    std::vector<uint16_t> shown;  // frames the sleeps saw, in order
    uint16_t time;
    uint16_t ptr;                 // dp $2A at the end
  };
  const Case cases[] = {
      {"forward", 0x83F39C, 3, 0, 0xA400, {0x0201, 0x0202}, 3, 0xA406},
      {"untimed frame", 0x83F39C, 2, 0, 0xA410, {0x0204}, 2, 0xA418},
      {"with an action number", 0x83F399, 7, 3, 0xA400, {0x0201, 0x0202}, 3, 0xA406},
      {"backwards", 0x83F3E2, 1, 4, 0xA420, {0x0207, 0x0206, 0x0205}, 4, 0xA420},
      {"backwards, one frame", 0x83F3E2, 2, 5, 0xA430, {0x0208}, 5, 0xA430},
  };
  build([](RcImage& img) {
    img.put(0x878000, words({0xA400, 0xA420, 0xA430}));
    img.put(0x87A400, words({0x0201, 0x0202, 0}));
    img.put(0x87A410, words({cmdUntimed, 0x0203, 0x0204, 0}));
    img.put(0x87A420, words({0x0205, 0x0206, 0x0207, 0}));
    img.put(0x87A430, words({0x0208, 0}));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setDp(0x26, kSlot), setDp(0x2A, c.sequence), setDp(0x2C, 0x0087), setDp(0x36, 0x05F0);
    setDp(0x74, 0);
    poke(kSleepLog, 0);
    Cpu st = rc_longCall(*twin, c.entry, kStop, kRecord);
    st.a = c.a, st.x = c.x;
    twin->setCpu(st);
    std::vector<RoutineStep> steps = run(0x85DF73);  // proc_return
    std::vector<uint16_t> shown;
    for (uint16_t i = 0; i < word(kSleepLog); i += 2) shown.push_back(word(uint16_t(kSleepLog + 2 + i)));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(word(kSleepTime), c.time);
    EXPECT_EQ(dp(0x36), 0x05F0);
    EXPECT_EQ(dp(0x2A), c.ptr);
    if (c.entry == 0x83F399) {
      EXPECT_EQ(dp(0x74), 7);
    }
    if (c.entry != 0x83F3E2) continue;
    EXPECT_EQ(dp(0x2E), c.sequence);
    // The search ends on the load at $F3FF; the next window's chunk goes on at $F401 and its
    // branch back to $F3FB, in the previous window, ends its chain.
    Hooked hooked = rc_hookedSteps(steps);
    ASSERT_GE(hooked.size(), 3u);
    EXPECT_EQ(hooked[0], std::make_pair(uint32_t(0x83F3E2), uint64_t(7)));
    EXPECT_EQ(hooked[1], std::make_pair(uint32_t(0x83F3EF), uint64_t(2 + 4 * c.shown.size() + 3)));
    EXPECT_EQ(hooked[2], std::make_pair(uint32_t(0x83F401), uint64_t(1)));
    int backs = 0;
    for (const auto& [at, count] : hooked) backs += at == 0x83F3FB && count == 3;
    EXPECT_EQ(backs, int(c.shown.size()) - 1);
  }
}

// Display off and on: one chain each through the width changes, with the register and shadow
// writes in their fixed order.
TEST_F(FighterActions, ScreenOffAndOnWriteTheirRegistersInOrder) {
  build([](RcImage& img) {
    img.put(0x83F0F5, {0x00});  // NMITIMEN off: no interrupt during the test
    img.put(0x83F103, {0x80});  // forced blank
    img.put(0x83F111, {0x00});  // no HDMA, no colour math
    img.put(0x83F155, {0x01});  // NMITIMEN on: joypad auto-read only
  });
  struct Case {
    uint32_t entry;
    Hooked hooked;
    std::vector<std::pair<CpuCycle::Kind, uint32_t>> registers;
  };
  const Case cases[] = {
      {0x83F0EA,
       {{0x83F0EA, 1}, {0x83F0EE, 24}, {0x83F133, 1}},
       {{CpuCycle::write, 0x804200}, {CpuCycle::write, 0x00190A}, {CpuCycle::write, 0x001908},
        {CpuCycle::write, 0x802100}, {CpuCycle::write, 0x80420C}, {CpuCycle::write, 0x802131},
        {CpuCycle::write, 0x802130}}},
      {0x83F134,
       {{0x83F134, 18}},
       {{CpuCycle::write, 0x001908}, {CpuCycle::write, 0x802100}, {CpuCycle::write, 0x804209},
        {CpuCycle::write, 0x80420A}, {CpuCycle::write, 0x00190A}, {CpuCycle::write, 0x804200},
        {CpuCycle::read, 0x804211}}},
  };
  const std::set<uint32_t> registers = {0x802100, 0x802130, 0x802131, 0x804200, 0x804209, 0x80420A,
                                        0x80420C, 0x804211, 0x001908, 0x00190A};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry);
    call(c.entry);
    poke(0x2EB6, 0x5555);
    std::vector<std::pair<CpuCycle::Kind, uint32_t>> seen;
    std::vector<RoutineStep> steps;
    const Cpu& n = *twin->native->cpu;
    while ((uint32_t(n.k) << 16 | n.pc) != kStop && steps.size() < 50) {
      uint32_t at = uint32_t(n.k) << 16 | n.pc;
      RcTwin::Step s = twin->step();
      ASSERT_EQ(twin->compare(true), "");
      steps.push_back({at, s.hooked, s.count});
      for (const CpuCycle& cy : twin->nativeTrace) {
        if (cy.kind != CpuCycle::idle && cy.kind != CpuCycle::wait && registers.count(cy.adr) &&
            (at >> 16) == 0x83)
          seen.push_back({cy.kind, cy.adr});
      }
    }
    EXPECT_EQ(rc_hookedSteps(steps), c.hooked);
    EXPECT_EQ(seen, c.registers);
    EXPECT_EQ(word(0x2EB6), c.entry == 0x83F0EA ? 0 : rc_immediate(image, 0x83F134));
    EXPECT_EQ(n.i, c.entry == 0x83F0EA);
  }
}

// An IRQ raised at any cycle of the display-on chain, masked until its CLI, is taken where the
// interpreter takes it: raised before the TIMEUP read, the read clears it; raised after it, the
// chain ends one instruction after the CLI, unless the line went up after that instruction's
// poll.
TEST_F(FighterActions, IrqPendingAtTheUnmaskEndsTheChainWhereTheInterpreterTakesIt) {
  build([](RcImage& img) {
    img.put(0x83F155, {0x01});
    std::string error;
    ASSERT_TRUE(img.assemble(0x808100, "PHA\nLDA $004211\nPLA\nRTI\n", kWide, &error)) << error;
    img.setVector(0xffee, 0x8100);
  });
  call(0x83F134);
  ASSERT_EQ(twin->step().count, 18u);
  size_t timeup = 0;
  while (timeup < twin->nativeTrace.size() && twin->nativeTrace[timeup].adr != 0x804211) timeup++;
  const size_t cycles = twin->nativeTrace.size();
  ASSERT_LT(timeup, cycles);
  for (size_t at = 0; at < cycles; at++) {
    SCOPED_TRACE(at);
    Cpu c = rc_longCall(*twin, 0x83F134, kStop, kRecord);
    c.i = true;
    twin->setCpu(c);
    std::set<Snes*> raised;
    twin->onCycle = [&](Snes* s, size_t i) {
      if (i == at && raised.insert(s).second) s->inIrq = true, cpu_setIrq(s->cpu, true);
    };
    std::vector<RoutineStep> steps = run(kStop);
    twin->onCycle = nullptr;
    bool taken = false;
    for (const RoutineStep& s : steps) taken |= s.at == 0x008100;
    if (at < timeup) {
      EXPECT_FALSE(taken);  // the TIMEUP read cleared it
      EXPECT_EQ(steps[0].count, 18u);
    } else if (taken) {
      EXPECT_EQ(steps[0].count, 17u);  // one instruction after the CLI, then the interrupt
    } else {
      EXPECT_TRUE(twin->native->inIrq);  // raised after the last poll: still pending
    }
  }
}

// A reaction: the check keeps the loop's return address (8-bit pull of its bank byte) and the
// four loop words, leaves for the kind's routine or the table handler, and the resume puts
// everything back and returns into the loop.
TEST_F(FighterActions, ReactionSuspendsTheLoopAndTheResumeReturnsIntoIt) {
  struct Case {
    uint16_t kind;
    uint16_t counter;
    uint64_t toHandler;  // instructions from $CB6A to the handler's jump
  };
  const Case cases[] = {{kKind1, kKindRoutine1, 21}, {kKind2, kKindRoutine2, 23}, {7, kHandler, 23}};
  build();
  constexpr uint32_t kLoop = 0x87C004;  // the loop's instruction after its call
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    Cpu c = rc_longCall(*twin, 0x80CB66, kLoop, kRecord);
    c.x = 0x1111;
    twin->setCpu(c);
    setDp(0x26, kSlot);
    poke(uint16_t(0x4C10 + kSlot), k.kind);
    const uint16_t loopWords[] = {0x2E2E, 0x3030, 0x3232, 0x3434};
    const uint16_t offsets[] = {0x2E, 0x30, 0x32, 0x34};
    for (int i = 0; i < 4; i++) setDp(offsets[i], loopWords[i]);
    poke(0x1900, 0x9000), poke(0x1902, 0x0087);
    for (uint16_t w : {kPalette, kKindRoutine1, kKindRoutine2, kHandler}) poke(w, 0);
    std::vector<RoutineStep> steps = run(kLoop);
    const Hooked expected = {{0x80CB66, 1}, {0x80CB6A, k.toHandler}, {0x80CBA3, 15}};
    EXPECT_EQ(rc_hookedSteps(steps), expected);
    EXPECT_EQ(word(k.counter), 1);
    EXPECT_EQ(word(kPalette), 1);
    EXPECT_EQ(dp(0x12), k.kind);
    EXPECT_EQ(dp(0x56), 0xC003);
    EXPECT_EQ(dp(0x58) & 0xFF, 0x87);
    const uint16_t saves[] = {0x5A, 0x5C, 0x90, 0x92};
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(dp(offsets[i]), loopWords[i]);
      EXPECT_EQ(dp(saves[i]), loopWords[i]);
    }
    EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
    EXPECT_FALSE(twin->native->cpu->mf);
  }
}

// The reaction decision: the history count against the row's threshold, then up to two chances;
// the block after the call names the two continuations, and every outcome consumes the call.
TEST_F(FighterActions, DecisionPicksAContinuationOrResumesTheLoop) {
  enum Outcome { first, second, resume };
  struct Case {
    const char* what;
    uint16_t row;
    int matches;          // history words equal to the value
    uint16_t threshold;   // of the row used
    uint16_t bits;        // the chances' outcomes, first in bit 0
    Outcome outcome;
    int draws;
  };
  const Case cases[] = {
      {"count reaches the threshold", 1, 3, 2, 0, second, 0},
      {"threshold 0", 1, 0, 0, 0, second, 0},
      {"go-on chance fails", 1, 1, 2, 0b00, resume, 1},
      {"second choice fails", 1, 1, 2, 0b01, first, 2},
      {"second choice comes up", 1, 1, 2, 0b11, second, 2},
      {"row above the limit is the fallback row", 9, 5, 6, 0b01, first, 2},
      {"fallback row itself", kFallbackRow, 6, 6, 0, second, 0},
  };
  constexpr uint32_t kFirst = 0x879100, kSecond = 0x879200, kLoop = 0x87E004, kCaller = 0x87D000;
  build([&](RcImage& img) {
    std::string error;
    // The handler's call and its block: first target, zero, second target, zero.
    ASSERT_TRUE(img.assemble(kCaller, "JSL $80F0E5\n.db $00, $91, $87, $00, $00, $92, $87, $00\n", kWide, &error))
        << error;
    img.put(0x80F158, words({0x1111, 0x2222, 0x3333}));
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cpu st = rc_longCall(*twin, kCaller, kStop, kRecord);
    st.sp = 0x1ff0;
    st.a = 0x0033;
    st.x = c.row;
    twin->setCpu(st);
    poke(0x3276, 1);
    // The row pointer tables and the rows' tables, one word per skill level, here in WRAM.
    for (uint16_t row = 0; row < 10; row++) {
      poke(uint16_t(0x9800 + 2 * row), uint16_t(0xA000 + 0x100 * row));
      poke(uint16_t(0x9900 + 2 * row), uint16_t(0xB000 + 0x100 * row));
      poke(uint16_t(0xA002 + 0x100 * row), 0x1234);
      poke(uint16_t(0xB002 + 0x100 * row), 0x7777);
    }
    poke(uint16_t(0xB002 + 0x100 * (c.row >= kRowLimit ? kFallbackRow : c.row)), c.threshold);
    for (int i = 0; i < 6; i++) poke(uint16_t(kHistory + 2 * i), i < c.matches ? 0x0033 : 0x0044);
    poke(kRngBits, c.bits), poke(kDraws, 0);
    poke(0x1900, 0xEEEE), poke(0x1902, 0xEEEE);
    setDp(0x56, 0xE003), setDp(0x58, 0x0087);
    run(c.outcome == first ? kFirst : c.outcome == second ? kSecond : kLoop);
    EXPECT_EQ(word(kDraws), c.draws);
    EXPECT_EQ(dp(0x12), c.matches);
    EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
    if (c.outcome == resume) {
      EXPECT_EQ(word(0x1900), 0xEEEE);
    } else {
      EXPECT_EQ(word(0x1900), c.outcome == first ? 0x9100 : 0x9200);
      EXPECT_EQ(word(0x1902), 0x0087);  // the bank byte and the entry's zero byte
    }
  }
}

// Small routines with their results, each run from its entry to its return; the ones without
// calls run in one chain, branches over bytes without a case included.
TEST_F(FighterActions, LibraryRoutinesAnswerInRegistersFlagsAndWorkWords) {
  build([](RcImage& img) {
    img.put(0x80F2CE, words({0xC000, 0xC100, 0xC200}));                 // per-kind table addresses
    img.put(0x87C100, words({0x0A0A, 0x0B0B, 0x0C0C}));                 // kind 1's words
    img.put(0x87C300, {0x00, 0x95, 0x87, 0x00, 0x10, 0x96, 0x87, 0x00});  // kind pointers: kinds 0, 1
  });
  struct Case {
    const char* what;
    uint32_t entry;
    std::function<void()> setup;
    uint16_t a, x, y;
    uint32_t stop;
    bool oneChain;
    std::function<void()> check;
  };
  const Cpu& n = *twin->native->cpu;
  const Case cases[] = {
      {"per-kind word", 0x80F2B5, [&] { setDp(0x26, kSlot), poke(0x4C10 + kSlot, 1); }, 2, 0, 0, kStop, true,
       [&] { EXPECT_EQ(n.a, 0x0C0C); EXPECT_EQ(dp(0x06), 0x0C0C); EXPECT_EQ(dp(0x08), 0x0087); }},
      {"per-kind word, index 0", 0x80F2B5, [&] { setDp(0x26, kSlot), poke(0x4C10 + kSlot, 1); }, 0, 0, 0, kStop, true,
       [&] { EXPECT_EQ(dp(0x06), 0x0A0A); }},
      {"equals the first candidate", 0x83F0C8, nullptr, 5, 5, 7, kStop, true,
       [&] { EXPECT_TRUE(n.z); EXPECT_EQ(dp(0x0E), 5); EXPECT_EQ(dp(0x06), 5); EXPECT_EQ(dp(0x0A), 7); }},
      {"equals the second candidate", 0x83F0C8, nullptr, 7, 5, 7, kStop, true, [&] { EXPECT_TRUE(n.z); }},
      {"equals neither", 0x83F0C8, nullptr, 6, 5, 7, kStop, true, [&] { EXPECT_FALSE(n.z); }},
      {"opponent kind offset", 0x83F227, [&] { setDp(0x5E, 0x0006), poke(0x4C10 + 6, 3); }, 0, 0, 0, kStop, true,
       [&] { EXPECT_EQ(n.a, 12); EXPECT_EQ(n.x, 12); }},
      {"frame $FFFF", 0x83EF0C, [&] { setDp(0x26, kSlot); }, 0xFFFF, 0, 0, kStop, true, [&] {
         EXPECT_EQ(word(0x4C3C + kSlot), 0xFFFF); EXPECT_EQ(word(0x4CFA + kSlot), 0);
         EXPECT_EQ(n.a, 0); EXPECT_TRUE(n.z);
       }},
      {"camera distances, right of the reference", 0x83F02A,
       [&] { setDp(0x26, kSlot), poke(0x34B2 + kSlot, 0x0105), poke(0x2ECC, 0x0100); }, 0, 0, 0, kStop, true, [&] {
         uint16_t left = uint16_t(((0x0100 - 0x0105) ^ rc_immediate(image, 0x83F03D)) + 1);
         EXPECT_EQ(dp(0x12), 0x0105); EXPECT_EQ(dp(0x1A), left); EXPECT_EQ(n.x, left);
       }},
      {"camera distances, on the reference", 0x83F02A,
       [&] { setDp(0x26, kSlot), poke(0x34B2 + kSlot, 0x0100), poke(0x2ECC, 0x0100); }, 0, 0, 0, kStop, true,
       [&] { EXPECT_EQ(dp(0x1A), 0); }},
      {"jump through the kind's entry", 0x83F248, [&] { setDp(0x26, kSlot), poke(0x4C10 + kSlot, 1); }, 0xC300,
       0x0087, 0, 0x879610, false,
       [&] { EXPECT_EQ(dp(0x06), 0x9610); EXPECT_EQ(word(0x1900), 0x9610); EXPECT_EQ(dp(0x08) & 0xFF, 0x87); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup) c.setup();
    call(c.entry, c.a, c.x, c.y);
    std::vector<RoutineStep> steps = run(c.stop);
    if (c.oneChain) {
      EXPECT_EQ(rc_hookedSteps(steps).size(), 1u);
    }
    c.check();
  }
}

// The abandon chance returns to the calling handler by RTS when it comes up; otherwise it drops
// that return address and jumps, into another window, to the resume of the interrupted loop.
TEST_F(FighterActions, AbandonChanceReturnsOrResumesTheInterruptedLoop) {
  build();
  constexpr uint16_t kHandlerNext = 0xA000;  // bank $80, where the handler's JSR returns
  constexpr uint32_t kLoop = 0x87E004;
  for (bool comesUp : {true, false}) {
    SCOPED_TRACE(comesUp);
    Cpu st = rc_longCall(*twin, 0x80F21C, kStop, kRecord);
    for (Snes* s : {twin->native, twin->interp}) {
      s->ram[0x1ff0] = uint8_t((kHandlerNext - 1) >> 8);
      s->ram[0x1fef] = uint8_t(kHandlerNext - 1);
    }
    st.sp = 0x1fee;
    twin->setCpu(st);
    poke(kRngBits, comesUp ? 1 : 0);
    setDp(0x56, 0xE003), setDp(0x58, 0x0087);
    std::vector<RoutineStep> steps = run(comesUp ? 0x800000 | kHandlerNext : kLoop);
    const Hooked up = {{0x80F21C, 2}, {0x80F223, 2}};
    const Hooked down = {{0x80F21C, 2}, {0x80F223, 3}, {0x80CBA3, 15}};
    EXPECT_EQ(rc_hookedSteps(steps), comesUp ? up : down);
    EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
  }
}

}  // namespace
