// Fighter control, hit-resolution aids, the camera process and the stage-object scripts of
// bank $84, assembled from their listings at their addresses (random immediates) and decoded
// with the game's own manifest entries: every chunk call must match the interpreter, state and
// bus traffic, and start and end where the windows, branches and transfers say.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gen/bank_84.h"
#include "gen/rc_decode.h"
#include "gen/rc_helpers.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/game_routine.h"
#include "tests/support/listing_fighter_control.h"
#include "tests/support/rc_harness.h"

namespace {

constexpr uint16_t kRecord = 0x0a00;  // the running process's record: the direct page
constexpr uint16_t kStack = 0x1f00;
constexpr uint32_t kCaller = 0x80f000;  // where an RTL of a called routine lands

// The parts of the bank taken from the game's manifest; whole windows also bring their facts.
struct Range {
  uint32_t first, last;
  bool facts;
};
const Range kRanges[] = {
    {0x8490ca, 0x8490f0, false}, {0x8493e8, 0x84948a, false}, {0x849630, 0x84965d, false},
    {0x8497e3, 0x849819, false}, {0x849a59, 0x849a59, false}, {0x849ac8, 0x849ae8, false},
    {0x849ce7, 0x849cf4, false}, {0x849e3e, 0x849ee1, false}, {0x849f60, 0x849fff, false},
    {0x84a000, 0x84a3ff, true},  {0x84a800, 0x84abff, true},  {0x84ac02, 0x84ac69, false},
    {0x84affa, 0x84affd, false}, {0x84b000, 0x84b054, false}, {0x84b800, 0x84bbff, true},
};

// What the listed code calls or jumps to elsewhere. Called routines return at once (so the
// caller's flags reach the code after the call); jump targets end a scenario.
const std::pair<uint32_t, const char*> kStubs[] = {
    {0x85c554, "RTL"}, {0x85c573, "RTL"}, {0x83f4a1, "RTL"}, {0x8495b7, "RTL"}, {0x85c47d, "RTL"},
    {0x85ddf9, "RTL"},  // proc_sleep: the process runs on at once
    {0x85df5d, "RTL"}, {0x83f7bb, "RTL"}, {0x8495ab, "RTL"}, {0x83eeb1, "RTL"}, {0x83eeb5, "RTL"},
    {0x83f5c8, "RTL"},  // obj_compare_opponent_x: the carry as the caller had it
    {0x83fc2b, "RTL"}, {0x8488a3, "RTL"}, {0x84fd4e, "RTL"},
    {0x83fb9d, "LDX $64\nRTL"},  // proc_restart_opponent_at leaves X = the opponent's record
    {0x849611, "RTS"},
    {0x81a87d, "BRA *"}, {0x85de1a, "BRA *"}, {0x84ea6e, "BRA *"}, {0x84ea73, "BRA *"},
    {0x84ea27, "BRA *"}, {0x84e932, "BRA *"}, {0x84e99b, "BRA *"}, {0x8498d3, "BRA *"},
    {0x84987e, "BRA *"}, {0x80f000, "BRA *"},
};

// Immediates the scenarios depend on: (instruction address, value).
const std::pair<uint32_t, uint16_t> kFixedImmediates[] = {
    {0x8493f2, 0x0010}, {0x8493f5, 0x0010}, {0x849406, 0x0010},  // the walk's facing tests
    {0x849463, 0x0040},                                          // the walk's byte threshold
    {0x84963b, 0x0fff},                                          // joy_read_own_pad's mask
    {0x849643, 0x0001},                                          // player 1's process type
    {0x849ae2, 0xffff},                                          // the distance's negation
    {0x849f64, 0x0400}, {0x849f69, 0x0800},                      // the masks by side
    {0x849f96, 0x0021}, {0x849f9b, 0x0022},                      // the two guard actions
    {0x84a049, 0x0040}, {0x84a053, 0x0040},                      // the opponent facing test
    {0x84ab03, 0x0080}, {0x84ab0c, 0x0080}, {0x84ab16, 0xffff}, {0x84ab1a, 0x0010},
    {0x84ab2f, 0x00c0}, {0x84ab37, 0x0040}, {0x84ab55, 0x0001}, {0x84ab66, 0x8001},
    {0x84ab70, 0xffff}, {0x84ab7b, 0xffff}, {0x84ab8f, 0x0100}, {0x84ab9a, 0xffff},
    {0x84aba3, 0xff00}, {0x84abab, 0xff00}, {0x84abb1, 0xff00}, {0x84abda, 0x0060},
    {0x84abf7, 0xff80}, {0x84abff, 0x0020}, {0x84ac17, 0xffff}, {0x84ac1f, 0x0010},
    {0x84ac2f, 0xffff}, {0x84ac37, 0x0010}, {0x84ac3c, 0x0080}, {0x84ac46, 0x0000},
    {0x84ac4c, 0xff00}, {0x84ac54, 0xff00}, {0x84ac5a, 0xff00},  // the camera's
    {0x84b010, 0x0080}, {0x84b046, 0x0080},                      // the stage object's bounds
};

// A word of the scenario's start: in the running record (direct page) or in bank $7E.
struct Word {
  bool direct;
  uint16_t adr, val;
};
Word dp(uint16_t off, uint16_t v) { return {true, off, v}; }
Word wram(uint16_t adr, uint16_t v) { return {false, adr, v}; }

struct Call {
  uint16_t pc;  // where the chunk call starts
  int count;    // instructions it runs; -1 when the path's length does not matter
};

struct Scenario {
  const char* name;
  uint32_t start;
  std::vector<Word> words;
  std::vector<Call> calls;  // every chunk call in order, interpreted stubs in between
  uint32_t end;             // K:PC after the last call; 0 when it depends on random data
  uint8_t p = 0x04;         // the flags at the start (mode 0)
  uint16_t a = 0, x = 0;
  std::function<void(const Snes*)> check = nullptr;
};

uint16_t word7e(const Snes* s, uint16_t adr) { return uint16_t(s->ram[adr] | s->ram[uint16_t(adr + 1)] << 8); }

std::string callsText(const std::vector<Call>& calls) {
  std::string out;
  for (const Call& c : calls) {
    char buf[24];
    std::snprintf(buf, sizeof buf, " $%04X:%d", c.pc, c.count);
    out += buf;
  }
  return out;
}

class FighterControl : public ::testing::Test {
 protected:
  RcImage image;
  RcManifests man;
  std::unique_ptr<RcTwin> twin;
  std::mt19937 rng{15};

  void SetUp() override {
    // Rows assemble one by one; a row decoded from inside others must find their bytes.
    std::map<uint32_t, uint8_t> placed;
    for (size_t r = 0; r < listing_fighterControl.count; r++) {
      const ListingRoutine& routine = listing_fighterControl.routines[r];
      for (size_t i = 0; i < routine.count; i++) {
        const ListingRow& row = routine.rows[i];
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(asm_assembleLine(listing_line(row, 0), row.addr, listing_widths(row.mode), &bytes, &error))
            << routine.name << " $" << std::hex << row.addr << ": " << error;
        bool fresh = false;
        for (size_t b = 0; b < bytes.size(); b++) {
          uint32_t at = (row.addr & 0xff0000) | ((row.addr + b) & 0xffff);
          auto seen = placed.find(at);
          if (seen == placed.end()) {
            placed[at] = bytes[b];
            fresh = true;
          } else {
            ASSERT_EQ(seen->second, bytes[b]) << "row $" << std::hex << row.addr << " disagrees at $" << at;
          }
        }
        if (fresh) {
          ASSERT_TRUE(image.assemble(row.addr, row.insn, listing_widths(row.mode), &error)) << error;
        }
      }
    }
    std::string error;
    for (size_t i = 0; i < listing_fighterControlDataCount; i++) {
      const ListingRow& row = listing_fighterControlData[i];
      ASSERT_TRUE(image.assemble(row.addr, row.insn, listing_widths(row.mode), &error)) << error;
    }
    for (const auto& [org, source] : kStubs) ASSERT_TRUE(image.assemble(org, source, {}, &error)) << error;
    for (const Range& r : kRanges) {
      RcManifests part = RcManifests::from(rc_manifest_84, r.first, r.last, r.facts);
      man.runs.insert(man.runs.end(), part.runs.begin(), part.runs.end());
      man.notes.insert(man.notes.end(), part.notes.begin(), part.notes.end());
      man.facts.insert(man.facts.end(), part.facts.begin(), part.facts.end());
    }
    image.randomizeImmediates(man, rng);
    for (auto [at, v] : kFixedImmediates) image.put(at + 1, {uint8_t(v), uint8_t(v >> 8)});
  }

  void fresh() {
    twin.reset();  // its end drops the case tables
    twin = std::make_unique<RcTwin>(image, man);
    ASSERT_TRUE(twin->ok());
    ASSERT_EQ(twin->decodeLines, "");
  }
  void poke16(uint32_t index, uint16_t v) {
    for (Snes* s : {twin->native, twin->interp}) {
      s->ram[index] = uint8_t(v);
      s->ram[(index + 1) & 0x1ffff] = uint8_t(v >> 8);
    }
  }

  // A fresh pair of consoles in the scenario's start state, with a JSL frame to kCaller.
  void start(const Scenario& s) {
    fresh();
    twin->fillRam(rng);
    for (const Word& w : s.words) poke16(w.direct ? uint16_t(kRecord + w.adr) : w.adr, w.val);
    poke16(kStack + 1, uint16_t(kCaller - 1));
    for (Snes* c : {twin->native, twin->interp}) c->ram[kStack + 3] = uint8_t(kCaller >> 16);
    Cpu c{};
    cpu_setFlags(&c, uint8_t(s.p & ~0x30));
    c.a = s.a;
    c.x = s.x;
    c.y = uint16_t(rng());
    c.dp = kRecord;
    c.db = 0x7e;
    c.sp = kStack;
    c.k = uint8_t(s.start >> 16);
    c.pc = uint16_t(s.start);
    twin->setCpu(c);
  }

  // Steps both consoles until as many chunk calls as the scenario lists have run.
  std::vector<Call> run(size_t calls, bool wholeMachine = true) {
    std::vector<Call> got;
    for (int guard = 0; guard < 400 && got.size() < calls; guard++) {
      uint16_t pc = twin->native->cpu->pc;
      RcTwin::Step step = twin->step();
      std::string diff = twin->compare(wholeMachine);
      if (!diff.empty()) {
        ADD_FAILURE() << "after a call at $" << std::hex << pc << ":\n" << diff;
        break;
      }
      if (step.hooked) got.push_back({pc, int(step.count)});
    }
    return got;
  }

  void play(const std::vector<Scenario>& scenarios) {
    for (const Scenario& s : scenarios) {
      SCOPED_TRACE(s.name);
      start(s);
      std::vector<Call> got = run(s.calls.size());
      std::vector<Call> want = s.calls;
      for (size_t i = 0; i < want.size() && i < got.size(); i++) {
        if (want[i].count < 0) want[i].count = got[i].count;
      }
      EXPECT_EQ(callsText(got), callsText(want));
      const Cpu& c = *twin->native->cpu;
      if (s.end) {
        EXPECT_EQ(uint32_t(c.k) << 16 | c.pc, s.end);
      }
      if (s.check) s.check(twin->native);
    }
  }
};

// The assembled listing and the manifest's entries for it are the same instructions: the
// decoder names no run or window, every row is a case and every case a row.
TEST_F(FighterControl, ListingIsExactlyTheManifestsCases) {
  fresh();
  std::set<uint32_t> rows;
  for (size_t r = 0; r < listing_fighterControl.count; r++) {
    const ListingRoutine& routine = listing_fighterControl.routines[r];
    for (size_t i = 0; i < routine.count; i++) rows.insert(routine.rows[i].addr);
  }
  EXPECT_EQ(rows.size(), 582u);
  for (uint32_t adr : rows) EXPECT_NE(rc_findCase(adr, 0), nullptr) << "no case for row $" << std::hex << adr;
  std::set<uint16_t> windows;
  for (uint32_t adr : rows) windows.insert(rc_chunkOf(adr));
  size_t cases = 0;
  for (uint16_t chunk : windows) {
    const RcWindow* w = rc_window(chunk);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < w->count; i++) {
      EXPECT_TRUE(rows.count(w->cases[i].adr)) << "case without a row at $" << std::hex << w->cases[i].adr;
      EXPECT_EQ(w->cases[i].mode, 0);
    }
    cases += w->count;
  }
  EXPECT_EQ(cases, rows.size());
  EXPECT_EQ(listing_caseDifferences(listing_fighterControl), "");
  EXPECT_EQ(listing_targetDifferences(listing_fighterControl), "");  // no transfer into a row's middle
  // The windows whose every case is listed here, by the figures stated for them.
  EXPECT_EQ(rc_caseCount(0x2128, rc_allModes), 53);
  EXPECT_EQ(rc_caseCount(0x212a, rc_allModes), 152);
  EXPECT_EQ(rc_caseCount(0x212e, rc_allModes), 5);
  EXPECT_EQ(rc_caseCount(0x212c, rc_allModes), 7 + 8 + 21);
}

// Each listed instruction from a random state, random work RAM and a random direct page.
TEST_F(FighterControl, EveryListedInstructionRunsAsInterpreted) {
  fresh();
  for (size_t r = 0; r < listing_fighterControl.count; r++) {
    const ListingRoutine& routine = listing_fighterControl.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      SCOPED_TRACE(testing::Message() << routine.name << " $" << std::hex << row.addr);
      if (i % 8 == 0) twin->fillRam(rng);
      Cpu c = rc_randomCpu(rng, 0, false);
      c.k = 0x84;
      c.pc = uint16_t(row.addr);
      c.db = rng() % 2 ? 0x7e : c.db;
      twin->setCpu(c);
      RcTwin::Step s = twin->step();
      EXPECT_TRUE(s.hooked || c.nmiWanted || (c.irqWanted && !c.i));
      EXPECT_EQ(twin->compare(true), "");
      if (HasFailure()) return;
    }
  }
}

TEST_F(FighterControl, KindFetchersAndPadTests) {
  auto carry = [](bool want) { return [want](const Snes* s) { EXPECT_EQ(s->cpu->c, want); }; };
  play({
      {"own kind doubled, the top bit into the carry", 0x8490ca, {dp(0x26, 4), wram(0x4c14, 0x8005)},
       {{0x90ca, 5}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) {
         EXPECT_EQ(s->cpu->a, 0x000a);
         EXPECT_EQ(s->cpu->x, 0x000a);
         EXPECT_TRUE(s->cpu->c);
       }},
      {"own kind times four", 0x8490da, {dp(0x26, 6), wram(0x4c16, 0x4003)}, {{0x90da, 6}}, kCaller, 0x04,
       0, 0, [](const Snes* s) { EXPECT_EQ(s->cpu->a, 0x000c); }},
      {"own kind", 0x8490e3, {dp(0x26, 2), wram(0x4c12, 5)}, {{0x90e3, 4}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) { EXPECT_EQ(s->cpu->x, 5); }},
      {"opponent's kind 0", 0x8490ea, {dp(0x26, 2), dp(0x5e, 8), wram(0x4c12, 1), wram(0x4c18, 0)},
       {{0x90ea, 4}}, kCaller, 0x04, 0, 0, [](const Snes* s) { EXPECT_TRUE(s->cpu->z); }},
      // The JSL into the same window ends the call; the RTL comes back into it.
      {"own pad bits through the pad pointer", 0x849630,
       {dp(0x56, 0x0b00), wram(0x0b00, 0x0300), dp(0x88, 0x0100)}, {{0x9630, 1}, {0x9639, 4}, {0x9634, 3}},
       kCaller, 0x04, 0, 0, [](const Snes* s) { EXPECT_EQ(s->cpu->a, 0x0100); }},
      {"held control of player 1", 0x849641, {dp(0x02, 1), wram(0x2e82, 0x0010), wram(0x308a, 0x0030)},
       {{0x9641, 8}}, kCaller, 0x04, 0, 0, carry(true)},
      {"held control of player 2", 0x849641, {dp(0x02, 2), wram(0x2e84, 0x0400), wram(0x323a, 0x0400)},
       {{0x9641, 9}}, kCaller, 0x04, 0, 0, carry(true)},
      {"player 2 holding nothing of the mask", 0x849641,
       {dp(0x02, 7), wram(0x2e84, 0x0400), wram(0x323a, 0x0000)}, {{0x9641, 8}}, kCaller, 0x05, 0, 0,
       carry(false)},
  });
}

TEST_F(FighterControl, WalkChainTailsAndTheScriptEnd) {
  const std::vector<Word> held = {dp(0x56, 0x0b00), wram(0x0b00, 0x0100), dp(0x88, 0x0100)};
  std::vector<Word> released = {dp(0x56, 0x0b00), wram(0x0b00, 0x0000), dp(0x88, 0x0100), dp(0x2a, 0x1050),
                                dp(0x6c, 0x1000)};
  std::vector<Word> early = released;
  early[3] = dp(0x2a, 0x1010);
  const std::vector<Call> pass = {{0x9454, 1}, {0x9458, 1}, {0x9630, 1}, {0x9639, 4}, {0x9634, 3}};
  auto with = [](std::vector<Call> a, std::vector<Call> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  play({
      // The STA at $93FF reads its operand at $9400: the call ends there, the body goes on at $9401.
      {"walk right across the window edge", 0x8493fc, {dp(0x26, 0), wram(0x4dce, 0x0010)},
       {{0x93fc, 2}, {0x9401, 7}, {0x9412, 2}}, 0x83f4a1},
      // Its BRA leads into the next window.
      {"walk left into the shared body", 0x8493e8, {dp(0x26, 0), wram(0x4dce, 0x0010)},
       {{0x93e8, 8}, {0x9409, 4}}, 0x85c573},
      {"a walking pass with the button held", 0x849454, held, with(pass, {{0x945c, 3}}), 0x85ddf9},
      {"released after the threshold", 0x849454, released,
       with(pass, {{0x945c, 7}, {0x9488, 1}, {0x9a59, 1}}), 0x81a87d},
      {"released before the threshold", 0x849454, early,
       with(pass, {{0x945c, 10}, {0x9470, 9}, {0x9484, 1}, {0x9488, 1}, {0x9a59, 1}}), 0x81a87d},
      {"to step 3 across the window edge", 0x8497fd, {},
       {{0x97fd, 1}, {0x9800, 1}, {0x9804, 1}, {0x9808, 1}, {0x980c, 1}, {0x9810, 1}, {0x9814, 1}, {0x9818, 1}},
       0x84987e},
      {"to step 4", 0x8497e3, {}, {{0x97e3, 2}, {0x97ea, 1}, {0x97ee, 1}, {0x97f2, 1}, {0x97f6, 1}, {0x97fa, 1}},
       0x8498d3},
      {"the script end", 0x849a59, {}, {{0x9a59, 1}}, 0x81a87d, 0xc7, 0x1234, 0x5678,
       [](const Snes* s) {
         EXPECT_EQ(s->cpu->a, 0x1234);
         EXPECT_EQ(s->cpu->x, 0x5678);
         EXPECT_EQ(cpu_getFlags(s->cpu), 0xc7);
       }},
  });
}

TEST_F(FighterControl, DistanceRoundEventsAndSetters) {
  auto a = [](uint16_t want) { return [want](const Snes* s) { EXPECT_EQ(s->cpu->a, want); }; };
  play({
      // Its BRA skips eleven bytes that are no code and goes on in the same call.
      {"opponent to the left", 0x849ac8, {dp(0x26, 0), dp(0x5e, 2), wram(0x34b2, 0x0100), wram(0x34b4, 0x0080)},
       {{0x9ac8, 9}}, kCaller, 0x04, 0, 0, a(0x0080)},
      {"opponent to the right", 0x849ac8, {dp(0x26, 0), dp(0x5e, 2), wram(0x34b2, 0x0080), wram(0x34b4, 0x0100)},
       {{0x9ac8, 11}}, kCaller, 0x04, 0, 0, a(0x0080)},
      {"no round event", 0x849e59, {wram(0x327e, 0), wram(0x2ee6, 0), wram(0x2ee8, 2)}, {{0x9e59, 5}}, kCaller},
      {"fighter queues but no switch", 0x849e59, {wram(0x327e, 0), wram(0x2ee6, 1), wram(0x2ee8, 0)},
       {{0x9e59, 7}}, kCaller},
      // JMP (abs,X) ends the call even into its own window; the stub's JML leaves it.
      {"a decided round wins over a queue switch", 0x849e59, {wram(0x327e, 2), wram(0x2ee6, 1), wram(0x2ee8, 1)},
       {{0x9e59, 6}, {0x9e7f, 1}}, 0x84ea73},
      {"the third round result", 0x849e59, {wram(0x327e, 3)}, {{0x9e59, 6}, {0x9e83, 1}}, 0x84ea27},
      {"the second queue switch", 0x849e59, {wram(0x327e, 0), wram(0x2ee6, 1), wram(0x2ee8, 2)},
       {{0x9e59, 10}, {0x9e8f, 1}}, 0x84e99b},
      {"the opponent's move table", 0x849e93, {dp(0x26, 0), dp(0x5e, 2), wram(0x2ef2, 0), wram(0x0042, 0x4242)},
       {{0x9e93, 7}, {0x9eaa, 7}, {0x9ea2, 5}}, kCaller, 0x04, 0, 0,
       [this](const Snes* s) {
         EXPECT_EQ(word7e(s, 0x30a2), image.at(0x849eab) | image.at(0x849eac) << 8);
         EXPECT_EQ(word7e(s, kRecord + 0x26), 0);
         EXPECT_EQ(word7e(s, 0x0042), 0x4242);
       }},
      {"the second table for player 1", 0x849eaf, {dp(0x26, 4), wram(0x2ef2, 4)}, {{0x9eaf, 6}}, kCaller},
      {"a slot of neither player writes player 2's word", 0x849eb2, {dp(0x26, 6), wram(0x2ef2, 4)},
       {{0x9eb2, 5}}, kCaller, 0x04, 0x3333, 0,
       [](const Snes* s) { EXPECT_EQ(word7e(s, 0x30a2), 0x3333); }},
      {"draw priorities", 0x849ec1, {dp(0x26, 2), dp(0x5e, 4)}, {{0x9ec1, 7}}, kCaller},
      // Its BRA lands in the middle of the other routine and goes on there.
      {"draw priorities swapped", 0x849ed2, {dp(0x26, 2), dp(0x5e, 4)}, {{0x9ed2, 8}}, kCaller},
      {"draw priorities of one slot twice", 0x849ed2, {dp(0x26, 2), dp(0x5e, 2)}, {{0x9ed2, 8}}, kCaller,
       0x04, 0, 0,
       [this](const Snes* s) { EXPECT_EQ(word7e(s, 0x3da4), image.at(0x849ecc) | image.at(0x849ecd) << 8); }},
      {"status bits", 0x849ed8, {}, {{0x9ed8, 4}}, kCaller, 0x04, 0, 4},
      {"narrowed hurt box", 0x849e3e, {dp(0x14, 16), dp(0x0e, 100), dp(0x12, 200)}, {{0x9e3e, 17}}, kCaller,
       0x04, 0, 0,
       [](const Snes* s) {
         EXPECT_EQ(word7e(s, kRecord + 0x0e), 106);
         EXPECT_EQ(word7e(s, kRecord + 0x12), 194);
       }},
      {"the opponent restarted with flags", 0x849ce7, {dp(0x64, 0x0c00)}, {{0x9ce7, 1}, {0x9ceb, 4}}, kCaller,
       0x04, 0x1234, 0x0084},
  });
}

TEST_F(FighterControl, AirbornePadAndGuardTests) {
  auto carry = [](bool want) { return [want](const Snes* s) { EXPECT_EQ(s->cpu->c, want); }; };
  const std::vector<Word> opponent = {dp(0x5e, 2), dp(0x64, 0x0c00), wram(0x0c78, 0x0001), wram(0x0c76, 0x00c0),
                                      wram(0x3630, 0x00c0), wram(0x4de6, 0x0000), wram(0x0c02, 0x0002),
                                      wram(0x2e84, 0x0400), wram(0x323a, 0x0400), wram(0x0c56, 0x0b10),
                                      wram(0x0b10, 0x0400)};
  std::vector<Word> airborne = opponent;
  airborne.push_back(wram(0x33f6, 3));
  std::vector<Word> grounded = opponent;
  grounded.push_back(wram(0x33f6, 0));
  play({
      // Branches and the fall-through into the next window each end the call.
      {"moving up or down", 0x849ff0, {dp(0x26, 0), wram(0x33f4, 5)}, {{0x9ff0, 3}, {0xa00b, 2}}, kCaller,
       0x04, 0, 0, carry(true)},
      {"pending Y off the ground", 0x849ff0,
       {dp(0x26, 0), wram(0x33f4, 0), wram(0x3d76, 1), dp(0x76, 0x00c0), wram(0x3d60, 0x00b0)},
       {{0x9ff0, 5}, {0xa002, 5}}, kCaller, 0x04, 0, 0, carry(true)},
      {"standing, the pending Y taken from posY", 0x849ff0,
       {dp(0x26, 0), wram(0x33f4, 0), wram(0x3d76, 0), wram(0x362e, 0x00c0), dp(0x76, 0x00c0)},
       {{0x9ff0, 7}, {0xa002, 5}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) {
         EXPECT_FALSE(s->cpu->c);
         EXPECT_EQ(word7e(s, 0x3d60), 0x00c0);
       }},
      {"pad by side, opponent to the right", 0x849f60, {dp(0x56, 0x0b00), wram(0x0b00, 0x0400)},
       {{0x9f60, 1}, {0x9f64, 4}, {0x9639, 4}, {0x9f71, 5}}, kCaller, 0x05, 0, 0,
       [](const Snes* s) {
         EXPECT_TRUE(s->cpu->c);
         EXPECT_EQ(s->cpu->a, 0x0400);
       }},
      {"pad by side, opponent to the left", 0x849f60, {dp(0x56, 0x0b00), wram(0x0b00, 0x0400)},
       {{0x9f60, 1}, {0x9f64, 5}, {0x9639, 4}, {0x9f71, 5}}, kCaller, 0x04, 0, 0, carry(false)},
      {"own pad down", 0x849f7b, {dp(0x56, 0x0b00), wram(0x0b00, 0x0400)}, {{0x9f7b, 1}, {0x9639, 4}, {0x9f7f, 4}},
       kCaller, 0x04, 0, 0, carry(true)},
      {"guard by the first guard action", 0x849f88, {dp(0x64, 0x0c00), wram(0x0c78, 0), wram(0x0c74, 0x0021)},
       {{0x9f88, 2}, {0xa00d, 6}, {0x9f8f, 7}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) {
         EXPECT_TRUE(s->cpu->c);
         EXPECT_EQ(word7e(s, 0x0046), 0);
       }},
      {"guard low by the second guard action", 0x849f88, {dp(0x64, 0x0c00), wram(0x0c78, 0), wram(0x0c74, 0x0022)},
       {{0x9f88, 2}, {0xa00d, 6}, {0x9f8f, 10}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) { EXPECT_EQ(word7e(s, 0x0046), 1); }},
      {"no guard action", 0x849f88, {dp(0x64, 0x0c00), wram(0x0c78, 0), wram(0x0c74, 0x0030)},
       {{0x9f88, 2}, {0xa00d, 6}, {0x9f8f, 10}}, kCaller, 0x04, 0, 0, carry(false)},
      // PHD; TCD; JSL with the opponent's record as the direct page, then PLD.
      {"pad-steered opponent holding down", 0x849f88, grounded,
       {{0x9f88, 2}, {0xa00d, 6}, {0x9f8f, 2}, {0x9fdb, 9}, {0x9fa6, 9}, {0x9641, 9}, {0x9fba, 11}}, kCaller, 0x04,
       0, 0,
       [](const Snes* s) {
         EXPECT_TRUE(s->cpu->c);
         EXPECT_EQ(s->cpu->dp, kRecord);
         EXPECT_EQ(word7e(s, 0x0046), 1);
       }},
      {"airborne opponent never guards", 0x849f88, airborne,
       {{0x9f88, 2}, {0xa00d, 6}, {0x9f8f, 2}, {0x9fdb, 6}, {0x9fa6, 3}}, kCaller, 0x04, 0, 0, carry(false)},
  });
}

TEST_F(FighterControl, FlagFacingAndKindTests) {
  auto carry = [](bool want) { return [want](const Snes* s) { EXPECT_EQ(s->cpu->c, want); }; };
  play({
      // The branch back to the shared SEC; RTL goes on in the same call.
      {"flag $0001", 0x84a01b, {dp(0x78, 0x0001)}, {{0xa01b, 5}}, kCaller, 0x04, 0, 0, carry(true)},
      {"flag $8001", 0x84a01b, {dp(0x78, 0x8001)}, {{0xa01b, 5}}, kCaller, 0x04, 0, 0, carry(true)},
      {"flag $FFFE", 0x84a01b, {dp(0x78, 0xfffe)}, {{0xa01b, 5}}, kCaller, 0x05, 0, 0,
       [](const Snes* s) {
         EXPECT_FALSE(s->cpu->c);
         EXPECT_TRUE(s->cpu->n);
       }},
      {"opponent's flag", 0x84a00d, {dp(0x64, 0x0c00), wram(0x0c78, 0x0001)}, {{0xa00d, 6}}, kCaller, 0x04, 0, 0,
       carry(true)},
      {"facing, opponent to the right", 0x84a024, {dp(0x26, 2), wram(0x4dd0, 0)}, {{0xa024, 2}, {0xa02a, 8}},
       kCaller, 0x05, 0, 0, carry(true)},
      {"facing, opponent to the left", 0x84a024, {dp(0x26, 2)}, {{0xa024, 2}, {0xa02a, 10}}, kCaller, 0x04},
      {"opponent facing, opponent to the right", 0x84a041, {dp(0x5e, 4), wram(0x4dd2, 0x0040)},
       {{0xa041, 2}, {0xa047, 10}}, kCaller, 0x05, 0, 0, carry(true)},
      {"opponent facing, opponent to the left", 0x84a041, {dp(0x5e, 4), wram(0x4dd2, 0x0000)},
       {{0xa041, 2}, {0xa047, 8}}, kCaller, 0x04, 0, 0, carry(true)},
      {"kind equal", 0x84a05c, {dp(0x26, 2), wram(0x4c12, 7)}, {{0xa05c, 5}}, kCaller, 0x04, 0x0007, 0, carry(true)},
      {"kind differing in the high bits", 0x84a05c, {dp(0x26, 2), wram(0x4c12, 7)}, {{0xa05c, 5}}, kCaller, 0x05,
       0x8007, 0, carry(false)},
  });
}

// The camera: the players' slots 0 and 2, the positions, push speeds, limits and rest height.
std::vector<Word> cameraWords(int16_t x1, int16_t x2, int16_t camX, int16_t y1, int16_t y2, int16_t camY,
                              int16_t restY, int16_t leftLimit = -0x100, int16_t rightLimit = 0x400,
                              int16_t push1 = 0, int16_t push2 = 0) {
  return {wram(0x2ef2, 0),
          wram(0x30a0, 2),
          wram(0x34b2, uint16_t(x1)),
          wram(0x34b4, uint16_t(x2)),
          wram(0x362e, uint16_t(y1)),
          wram(0x3630, uint16_t(y2)),
          wram(0x2ece, uint16_t(camX)),
          wram(0x2ec6, uint16_t(camY)),
          wram(0x2ede, uint16_t(restY)),
          wram(0x2ee0, uint16_t(leftLimit)),
          wram(0x2ee2, uint16_t(rightLimit)),
          wram(0x2efa, uint16_t(push1)),
          wram(0x30a8, uint16_t(push2))};
}

std::function<void(const Snes*)> velocities(uint16_t xFrac, uint16_t x, uint16_t yFrac, uint16_t y) {
  return [=](const Snes* s) {
    EXPECT_EQ(word7e(s, 0x2ec8), xFrac);
    EXPECT_EQ(word7e(s, 0x2eca), x);
    EXPECT_EQ(word7e(s, 0x2ec0), yFrac);
    EXPECT_EQ(word7e(s, 0x2ec2), y);
  };
}

// One pass from the resume point after the sleep: the horizontal decision stays in its window
// (its JMP $AB52 included); the vertical one leaves it by the SBC straddling $AC00 or by one
// of the three branches into the next window, and the JMP back ends the pass.
TEST_F(FighterControl, CameraPassesLeaveTheirWindowWhereTheBranchesSay) {
  const uint32_t head = 0x84aace;
  play({
      {"start-up, then a pass", 0x84aabf, cameraWords(100, 120, -18, 250, 250, 100, 100),
       {{0xaabf, 3}, {0xaac8, 4}, {0xaad5, -1}, {0xac46, -1}}, head, 0x04, 0, 0, velocities(0, 0, 0, 0)},
      {"near, in the dead zone; below the line at the rest height", 0x84aad5,
       cameraWords(100, 120, -18, 250, 250, 100, 100), {{0xaad5, -1}, {0xac46, -1}}, head, 0x04, 0, 0,
       velocities(0, 0, 0, 0)},
      {"near, moving left; below the line, lower than the rest height", 0x84aad5,
       cameraWords(100, 120, 0, 250, 250, 110, 100, -0x100, 0x400, -0x100, 0x50), {{0xaad5, -1}, {0xac41, -1}},
       head, 0x04, 0, 0,
       [](const Snes* s) {
         velocities(0x0000, 0xffff, 0, 0)(s);
         EXPECT_EQ(word7e(s, 0x2ec6), 100);
       }},
      {"near, the view at the left fighter moves right at the minimum speed; higher than the rest height",
       0x84aad5, cameraWords(100, 140, -28, 250, 250, 90, 100), {{0xaad5, -1}, {0xac49, -1}}, head, 0x04, 0, 0,
       velocities(0x0000, 0x0001, 0x8000, 0xffff)},
      {"far, at the left limit; player 1 on the line", 0x84aad5, cameraWords(0, 300, 0, 196, 250, 100, 100, 0),
       {{0xaad5, -1}, {0xac02, -1}}, head, 0x04, 0, 0, velocities(0, 0, 0, 0)},
      {"far, right fighter at the right bound; player 2 above the line", 0x84aad5,
       cameraWords(100, 228, 36, 250, 150, 100, 100), {{0xaad5, -1}, {0xac02, -1}}, head, 0x04, 0, 0,
       velocities(0, 0, 0x8000, 0x0000)},
      {"far, right path at the right limit", 0x84aad5, cameraWords(100, 400, 36, 250, 250, 100, 100, -0x100, 36),
       {{0xaad5, -1}, {0xac46, -1}}, head, 0x04, 0, 0, velocities(0, 0, 0, 0)},
      {"far, moving right by the greater push speed; camera above the top bound", 0x84aad5,
       cameraWords(100, 400, 36, 100, 250, 60, 100, -0x100, 0x400, 0x30, -0x80), {{0xaad5, -1}, {0xac02, -1}},
       head, 0x04, 0, 0, velocities(0x8000, 0x0000, 0, 0)},
      {"both fighters at one X", 0x84aad5, cameraWords(200, 200, 72, 250, 250, 90, 100),
       {{0xaad5, -1}, {0xac49, -1}}, head},
      {"cam_stop", 0x84ac63, {}, {{0xac63, 3}}, kCaller, 0x04, 0, 0,
       [](const Snes* s) {
         EXPECT_EQ(word7e(s, 0x2ec8), 0);
         EXPECT_EQ(word7e(s, 0x2eca), 0);
       }},
  });
}

// A wanted NMI at any cycle of a camera pass: the pass comes out as without it.
TEST_F(FighterControl, CameraPassSurvivesAnInterruptAtAnyCycle) {
  Scenario pass{"pass", 0x84aad5, cameraWords(100, 228, 36, 250, 150, 100, 100), {}, 0};
  auto outcome = [this] {
    std::vector<uint16_t> words;
    for (uint16_t adr : {0x2ec0, 0x2ec2, 0x2ec6, 0x2ec8, 0x2eca}) words.push_back(word7e(twin->native, adr));
    return words;
  };
  // Steps to the end of the pass; returns the steps that ran no case (an interrupt's).
  auto runPass = [&] {
    int interpreted = 0;
    for (int guard = 0; guard < 100; guard++) {
      interpreted += !twin->step().hooked;
      std::string diff = twin->compare(false);
      if (!diff.empty()) {
        ADD_FAILURE() << diff;
        return interpreted;
      }
      const Cpu& c = *twin->native->cpu;
      if (c.k == 0x84 && c.pc == 0xaace && !c.intWanted) return interpreted;
    }
    ADD_FAILURE() << "the pass did not end";
    return interpreted;
  };
  std::mt19937 seed = rng;
  start(pass);
  size_t cycles = 0;
  twin->onCycle = [&](Snes* s, size_t) { cycles += s == twin->native; };
  runPass();
  std::vector<uint16_t> want = outcome();
  size_t total = cycles;
  ASSERT_GT(total, 300u);
  int interrupted = 0, runs = 0;
  for (size_t at = 0; at < total; at += 4) {
    SCOPED_TRACE(testing::Message() << "NMI after cycle " << at);
    rng = seed;
    start(pass);
    std::map<Snes*, size_t> seen;
    twin->onCycle = [&](Snes* s, size_t) {
      if (seen[s]++ == at) cpu_nmi(s->cpu);
    };
    bool taken = runPass() > 0;
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_EQ(outcome(), want);
    runs++;
    interrupted += taken;
    if (HasFailure()) break;
  }
  twin->onCycle = nullptr;
  EXPECT_GE(interrupted, runs - 2);
}

TEST_F(FighterControl, StageObjectScriptsAndTheCasesDecodedFromInside) {
  const std::vector<Word> above = {dp(0x26, 2), wram(0x34b4, 0x0100)};
  const std::vector<Word> below = {dp(0x26, 2), wram(0x34b4, 0x0010)};
  play({
      // The JSL at $AFFD reads its last byte at $B000; the sleep resumes at $B001 in the next
      // chunk, whose BCS back to $AFFA ends the call.
      {"waiting: the object still at or above the bound", 0x84affa, above, {{0xaffa, 2}, {0xb001, 1}, {0xb005, 5}},
       0x84affa, 0x05},
      {"below the bound: on into the departure", 0x84affa, below,
       {{0xaffa, 2}, {0xb001, 1}, {0xb005, 9}, {0xb021, 2}, {0xb028, 5}, {0xb037, 1}, {0xb03b, 2}}, 0x85de1a, 0x05},
      {"the slot taken by another object", 0x84affa, above, {{0xaffa, 2}, {0xb001, 1}, {0xb005, 2}}, 0x85de1a},
      {"departure to the end", 0x84b015, above,
       {{0xb015, 4}, {0xb021, 2}, {0xb028, 5}, {0xb037, 1}, {0xb03b, 7}, {0xb051, 1}}, 0x85de1a, 0x05, 0, 0,
       [this](const Snes* s) { EXPECT_EQ(word7e(s, 0x3338), image.at(0x84b02b) | image.at(0x84b02c) << 8); }},
      {"departure when the serial changed", 0x84b015, above,
       {{0xb015, 4}, {0xb021, 2}, {0xb028, 5}, {0xb037, 1}, {0xb03b, 2}}, 0x85de1a},
      // Cases decoded from inside the real instructions: no transfer reaches them, but they
      // run like any other and chain into each other.
      {"STA $22 at $B000", 0x84b000, {}, {{0xb000, 3}}, 0},
      {"PLD at $B002", 0x84b002, {}, {{0xb002, 2}}, 0},
      {"JSR ($B083,X) at $B003", 0x84b003, {}, {{0xb003, 1}}, 0},
      {"TSB $5C at $B006", 0x84b006, {}, {{0xb006, -1}}, 0},
      {"INC A at $B008", 0x84b008, {}, {{0xb008, -1}}, 0},
      {"DEC $A685,X at $B009", 0x84b009, {}, {{0xb009, -1}}, 0},
      {"ROL $BD at $B00C", 0x84b00c, {}, {{0xb00c, -1}}, 0},
      {"LDA ($34) at $B00E", 0x84b00e, {}, {{0xb00e, -1}}, 0},
      {"the data cases of $A800", 0x84a961, {}, {{0xa961, 7}}, 0x84a973},
      {"from the third of them", 0x84a967, {}, {{0xa967, 5}}, 0x84a973},
      // The last of them is a BRK, which ends the call.
      {"the data cases of $B800", 0x84b800, {}, {{0xb800, 5}}, 0x008003},
  });
}

// Keys with no case: other modes, bytes inside instructions, bytes that are no code.
TEST_F(FighterControl, ChunksDeclineKeysWithoutACase) {
  fresh();
  struct Key {
    uint32_t adr;
    int mode;
  };
  std::vector<Key> keys = {
      {0x8490cb, 0}, {0x8490d2, 0}, {0x8490f1, 0}, {0x849400, 0}, {0x849ad5, 0}, {0x849adf, 0}, {0x849e75, 0},
      {0x849e87, 0}, {0x84a000, 0}, {0x84a001, 0}, {0x84a067, 0}, {0x84ac00, 0}, {0x84ac01, 0}, {0x84b004, 0},
      {0x84b00a, 0}, {0x84b055, 0}, {0x84a962, 0}, {0x84b801, 0},
  };
  for (uint32_t adr : {0x8490ca, 0x849401, 0x849641, 0x849a59, 0x849ff0, 0x84a00d, 0x84aad5, 0x84ac02, 0x84b001,
                       0x84b015, 0x84b800}) {
    for (int mode = 1; mode < 4; mode++) keys.push_back({adr, mode});
  }
  for (const Key& k : keys) {
    SCOPED_TRACE(testing::Message() << "$" << std::hex << k.adr << " mode " << k.mode);
    Cpu c = rc_randomCpu(rng, k.mode, false);
    c.k = uint8_t(k.adr >> 16);
    c.pc = uint16_t(k.adr);
    twin->setCpu(c);
    size_t traced = twin->nativeTrace.size();
    uint64_t before = rc_icount;
    EXPECT_FALSE(rc_chunkHook(twin->native->cpu));
    EXPECT_EQ(twin->nativeTrace.size(), traced);
    EXPECT_EQ(rc_icount, before);
    EXPECT_EQ(twin->native->cpu->pc, uint16_t(k.adr));
  }
}

}  // namespace
