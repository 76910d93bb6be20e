// Routines of the fighter helper library ($81:C400-$E3FF) from their listing at their addresses
// in a synthetic image, run from the bank's own manifest entries natively against the
// interpreter: side-dependent speeds, the conditional action starts with their hand-built return
// frame, input-sequence matching (the direct page switched around one call, the carry kept
// across another by PHP/PLP), the per-kind dispatch through JMP (abs,X) tables of the program
// bank, a JMP that ends the chain, and a call that straddles into the next window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_81.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/listing_fighter_helpers.h"
#include "tests/support/listing_steps.h"

namespace {

constexpr uint16_t kRecord = 0x0300;   // the running process's record
constexpr uint16_t kFighter = 0x0500;  // the own fighter's record (dp $88)
constexpr uint16_t kOpponent = 0x0600; // the opponent's (dp $64)

// Words of WRAM through which the stand-ins of called routines report or take their results.
constexpr uint16_t kAirborne = 0x0710, kDistance = 0x0712, kOpponentAirborne = 0x0714, kEnergy = 0x0716,
                   kRestarted = 0x0718, kSpeed = 0x0700, kTicksLeft = 0x0720, kKindPalettes = 0x0722,
                   kFighterPalettes = 0x0724, kFlagBit = 0x0732, kPadBit = 0x0734, kBoxY1 = 0x0730;

class GameFighterHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_fighterHelpers, &image, &error)) << error;
    const std::pair<uint32_t, const char*> standIns[] = {
        {0x8495B7, "STA $0700\nRTL"},                     // ftr_set_speed
        {0x849AC8, "LDA $0712\nRTL"},                     // ftr_get_distance
        {0x849FDB, "LDA $0714\nLSR A\nRTL"},              // ftr_test_opponent_airborne
        {0x849FF0, "LDA $0710\nLSR A\nRTL"},              // ftr_test_airborne
        {0x83F769, "LDA $0716\nRTL"},                     // ftr_get_energy
        {0x83F847, "LDA #$0001\nSTA $0718\nRTL"},         // proc_restart_preset
        {0x8490CA, "LDX $26\nLDA $4C10,X\nASL A\nTAX\nRTL"},  // obj_get_kind_index
        {0x83F812, "RTL"}, {0x849ED8, "RTL"}, {0x85C6B4, "INC $0724\nRTL"}, {0x83F549, "RTL"},
        {0x8495AB, "RTL"}, {0x83F5BD, "RTL"}, {0x83EF50, "RTL"}, {0x849EC1, "RTL"}, {0x849EAA, "RTL"},
        {0x85C47D, "RTL"}, {0x83F4A1, "RTL"}, {0x85DDF9, "RTL"}, {0x85DFC3, "RTL"}, {0x81ED36, "RTL"},
        {0x83F7BB, "DEC $0720\nRTL"},                     // script_tick_anim: Z at the end word
        {0x85C782, "INC $0722\nRTL"},                     // pal_set_kind_palette
        {0x83F673, "LDA $0730\nSTA $06\nRTL"},            // obj_get_box_y1
        {0x84A01B, "LDA $0732\nLSR A\nRTL"},              // ftr_test_flag
        {0x849F7B, "LDA $0734\nLSR A\nRTL"},              // joy_test_own_pad
        // proc_call: drops the pushed A and address, returns after the caller's JSL (the stand-in
        // itself lies elsewhere: proc_return follows closely)
        {0x85DF5D, "JML $85F800"},
        {0x85F800, "PLA\nSTA $0740\nSEP #$20\nPLA\nSTA $0742\nREP #$20\nPLA\nPLA\nPLA\nSEP #$20\n"
                   "LDA $0742\nPHA\nREP #$20\nLDA $0740\nPHA\nRTL"},
        // where the routines leave for good: each a loop
        {0x85DF73, "l1: BRA l1"}, {0x80D5BD, "l2: BRA l2"}, {0x849245, "l3: BRA l3"},
        {0x849285, "l4: BRA l4"}, {0x81E29B, "l5: BRA l5"},
        {0x81E800, "LDA #$BEEF\nRTS"},                    // a kind's own handler
    };
    for (const auto& [org, source] : standIns) {
      ASSERT_TRUE(image.assemble(org, std::string(".a16\n.i16\n") + source, {}, &error)) << error;
    }
    manifests = listing_manifests(listing_fighterHelpers, rc_manifest_81);
    std::mt19937 rng(81);
    image.randomizeImmediates(manifests, rng);
    // The operand of the CMP at $C821 is the JSR ($D0EF,X) that the manifest decodes at $C822.
    setImm(0x81C821, 0xEFFC);
  }
  void setImm(uint32_t adr, uint16_t value) { ASSERT_TRUE(listing_setImmediate(image, listing_fighterHelpers, adr, value)); }
  // The caller at org (ending in a "stop" loop), then two consoles from the image, D = kRecord.
  void start(uint32_t org, const std::string& source, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    std::string error;
    ASSERT_TRUE(image.assemble(org, ".a16\n.i16\n" + source + "\nstop: BRA stop\n", {}, &error)) << error;
    stop = image.label("stop");
    twin.reset();
    std::string report;
    twin = listing_newTwin(image, manifests, listing_callerState(org, kRecord, 0x7e, a, x, y), 7, &report);
    ASSERT_TRUE(twin) << report;
    for (uint16_t w : {kAirborne, kDistance, kOpponentAirborne, kEnergy, kRestarted, kSpeed, kTicksLeft,
                       kKindPalettes, kFighterPalettes, kFlagBit, kPadBit, kBoxY1}) {
      poke(w, 0);
    }
  }
  void poke(uint32_t adr, uint16_t value) { rc_poke16(*twin, 0x7e0000 | adr, value); }
  void pokeByte(uint16_t adr, uint8_t value) {
    for (Snes* s : {twin->native, twin->interp}) s->ram[adr] = value;
  }
  uint16_t word(uint16_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }
  ListingRun run(uint32_t until, int maxSteps = 3000) {
    return listing_runUntil(*twin, until, maxSteps, 1, 0x81C400, 0x81E3FF);
  }
  // Steps to `until`, noting where each chunk call began and how many instructions it ran.
  std::vector<std::pair<uint32_t, uint64_t>> chains(uint32_t until) {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (int n = 0; n < 3000; n++) {
      const Cpu& c = *twin->native->cpu;
      uint32_t at = uint32_t(c.k) << 16 | c.pc;
      if (at == until) break;
      RcTwin::Step s = twin->step();
      EXPECT_EQ(twin->compare(true), "");
      if (s.hooked) out.push_back({at, s.count});
    }
    return out;
  }

  RcImage image{0x80000};
  RcManifests manifests;
  std::unique_ptr<RcTwin> twin;
  uint32_t stop = 0;
};

TEST(GameFighterHelpersListing, ManifestCasesAreTheListedInstructions) {
  EXPECT_EQ(listing_checkRoutines(listing_fighterHelpers, rc_manifest_81), "");
}

// ftr_set_speed_by_side and its inverse: the value as it is, or complemented and incremented,
// by the carry of the side test, handed to ftr_set_speed by a long jump.
TEST_F(GameFighterHelpers, SpeedBySide) {
  setImm(0x81C777, 0xFFFF);
  setImm(0x81C789, 0xFFFF);
  struct Case {
    uint32_t entry;
    bool carry;
    uint16_t speed;
  };
  const Case cases[] = {{0x81C76D, false, 0x0123}, {0x81C76D, true, 0xFEDD},
                        {0x81C77F, true, 0x0123}, {0x81C77F, false, 0xFEDD}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " carry " << k.carry);
    std::string error;
    ASSERT_TRUE(image.assemble(0x83F5C8, k.carry ? "SEC\nRTL" : "CLC\nRTL", {}, &error)) << error;
    char call[32];
    std::snprintf(call, sizeof call, "JSL $%06X", k.entry);
    start(0x80F000, call, 0x0123);
    ListingRun r = run(stop);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(word(kSpeed), k.speed);
    EXPECT_EQ(word(kRecord + 0x06), 0x0123);
  }
}

// The entries of the conditional action start and the chain of tests each joins; a start
// restarts the fighter's process and builds a three-byte return frame below its private stack
// pointer.
TEST_F(GameFighterHelpers, ConditionalActionStarts) {
  setImm(0x81C7F4, 0x0083);  // action banks of the entries
  setImm(0x81C7E2, 0x0084);
  setImm(0x81C833, 0x0085);
  setImm(0x81C841, 0x0086);
  setImm(0x81C866, 0x0087);
  setImm(0x81C7FC, 0x0002);  // the round winner wanted
  setImm(0x81C811, 0xEFFC);  // the first resume pair: +$22, +$23
  setImm(0x81C819, 0x11EF);
  setImm(0x81C829, 0x22EF);  // the second pair's +$23 (its +$22 is the $EFFC of $C821)
  setImm(0x81C870, 0x0001);  // the flag mask
  setImm(0x81C879, 0x00FF);  // the refused energy value
  setImm(0x81C886, 0x0036);  // the private-stack pointer's offset in the record
  setImm(0x81C892, 0x8112);  // the frame: bank $81, return address $C345 + 1
  setImm(0x81C89B, 0xC345);
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t limit, distance, winner, event, oppAirborne;
    uint8_t resume24;  // byte +$24 of the opponent's record: +$23 reads $EF and it
    uint16_t airborne, flags, energy;
    uint16_t bank;     // the bank stored in dp $24 when started, 0 when refused
  };
  const Case cases[] = {
      {"energy checked", 0x81C864, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x0007, 0x0087},
      {"energy checked, flag set", 0x81C864, 0, 0, 0, 0, 0, 0, 0, 0x0001, 0x0007, 0},
      {"energy checked, refused energy", 0x81C864, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x00FF, 0},
      {"if grounded", 0x81C83F, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x0007, 0x0086},
      {"if grounded, airborne", 0x81C83F, 0, 0, 0, 0, 0, 0, 1, 0x0000, 0x0007, 0},
      {"if grounded, second bank", 0x81C831, 0, 0, 0, 0, 0, 0, 0, 0x0000, 0x0007, 0x0085},
      {"opponent checked, first pair", 0x81C7F2, 0, 0, 2, 0, 0, 0x11, 0, 0x0000, 0x0007, 0x0083},
      {"opponent checked, second pair", 0x81C7F2, 0, 0, 2, 0, 0, 0x22, 0, 0x0000, 0x0007, 0x0083},
      {"opponent checked, neither pair", 0x81C7F2, 0, 0, 2, 0, 0, 0x33, 0, 0x0000, 0x0007, 0},
      {"opponent checked, winner", 0x81C7F2, 0, 0, 1, 0, 0, 0x11, 0, 0x0000, 0x0007, 0},
      {"opponent checked, event", 0x81C7F2, 0, 0, 2, 1, 0, 0x11, 0, 0x0000, 0x0007, 0},
      {"opponent checked, opponent airborne", 0x81C7F2, 0, 0, 2, 0, 1, 0x11, 0, 0x0000, 0x0007, 0},
      {"within distance", 0x81C7C6, 0x0020, 0x0020, 2, 0, 0, 0x11, 0, 0x0000, 0x0007, 0x0083},
      {"within distance, one further", 0x81C7C6, 0x0020, 0x0021, 2, 0, 0, 0x11, 0, 0x0000, 0x0007, 0},
      {"within distance, limit $FFFF", 0x81C7C6, 0xFFFF, 0x0000, 2, 0, 0, 0x11, 0, 0x0000, 0x0007, 0},
      {"within distance, second bank", 0x81C7D5, 0x0020, 0x0003, 2, 0, 0, 0x22, 0, 0x0000, 0x0007, 0x0084},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    char call[32];
    std::snprintf(call, sizeof call, "JSL $%06X", k.entry);
    start(0x80F000, call, 0x9ABC, k.limit);
    poke(kRecord + 0x88, kFighter);
    poke(kRecord + 0x64, kOpponent);
    poke(kRecord + 0x24, 0);
    poke(kDistance, k.distance);
    poke(0x327E, k.winner);
    poke(0x3252, k.event);
    poke(kOpponentAirborne, k.oppAirborne);
    pokeByte(kOpponent + 0x22, 0xFC);
    pokeByte(kOpponent + 0x23, 0xEF);
    pokeByte(kOpponent + 0x24, k.resume24);
    poke(kAirborne, k.airborne);
    poke(kFighter + 0x78, k.flags);
    poke(kEnergy, k.energy);
    poke(kFighter + 0x36, 0x05F0);  // P, the fighter's private stack pointer
    ListingRun r = run(stop);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(twin->native->cpu->dp, kRecord);
    if (k.bank) {
      EXPECT_EQ(word(kRestarted), 1);
      EXPECT_EQ(word(kRecord + 0x22), 0x9ABC);
      EXPECT_EQ(word(kRecord + 0x24), k.bank);
      EXPECT_EQ(word(kFighter + 0x36), 0x05ED);  // P - 3
      EXPECT_EQ(twin->native->ram[0x05ED], 0x45);
      EXPECT_EQ(twin->native->ram[0x05EE], 0xC3);
      EXPECT_EQ(twin->native->ram[0x05EF], 0x81);
    } else {
      EXPECT_EQ(word(kRestarted), 0);
      EXPECT_EQ(word(kFighter + 0x36), 0x05F0);
    }
  }
}

// The two cases that decode bytes inside other instructions ($C822: the CMP's operand as
// JSR ($D0EF,X); $C825: the BNE's offset as ASL A) run as the interpreter runs those bytes.
TEST_F(GameFighterHelpers, CasesInsideOperandsRunLikeTheInterpreter) {
  start(0x80F000, "NOP");
  ASSERT_NE(rc_findCase(0x81C822, 0), nullptr);
  ASSERT_NE(rc_findCase(0x81C825, 0), nullptr);
  EXPECT_EQ(rc_findCase(0x81C822, 0)->opcode, 0xFC);
  EXPECT_EQ(rc_findCase(0x81C825, 0)->opcode, 0x0A);
  std::mt19937 rng(3);
  for (int n = 0; n < 8; n++) {
    for (uint16_t pc : {0xC822, 0xC825}) {
      Cpu st = rc_randomCpu(rng, 0, false);
      st.k = 0x81;
      st.pc = pc;
      twin->fillRam(rng);
      twin->setCpu(st);
      RcTwin::Step s = twin->step();
      EXPECT_TRUE(s.hooked || st.intWanted);
      EXPECT_EQ(twin->compare(true), "") << std::hex << pc;
    }
  }
}

// joy_match_input_sequence against an input-history ring: the record's step list for the side
// the opponent stands on, consecutive entries from the newest back, the time limit, the
// buttons that refuse a match.
TEST_F(GameFighterHelpers, InputSequenceMatching) {
  setImm(0x81C8CD, 0x0086);  // the record's bank
  setImm(0x81C8DD, 0x00FF);  // the time-limit mask
  setImm(0x81C8F8, 0x0008);  // the second step list's offset
  setImm(0x81C901, 0x00FF);  // the step mask
  setImm(0x81C925, 0x0004);  // the reader's step back
  setImm(0x81C933, 0x0020);  // its wrap: eight entries
  setImm(0x81C93C, 0x0002);  // the input word's offset
  setImm(0x81C953, 0x0800);  // player 1's ring
  setImm(0x81C95D, 0x0900);
  // Record: limit 20; steps 5, 6, 7 (opponent not to the left); steps 8 (to the left).
  image.put(0x86A000, {20, 5, 6, 7, 0, 0, 0, 0, 0, 8, 0, 0});
  image.put(0x86A100, {15, 5, 6, 7, 0, 0, 0, 0, 0, 8, 0, 0});
  struct Case {
    const char* what;
    uint16_t record, functionIndex;
    bool oppNotLeft;
    uint16_t middleInput, newestSlot, held;
    bool match;
  };
  const Case cases[] = {
      {"match", 0xA000, 0x8000, true, 6, 3, 0, true},
      {"match across the ring's start", 0xA000, 0x8000, true, 6, 1, 0, true},
      {"too old", 0xA100, 0x8000, true, 6, 3, 0, false},
      {"an entry between", 0xA000, 0x8000, true, 9, 3, 0, false},
      {"opponent to the left", 0xA000, 0x8000, false, 6, 3, 0, false},
      {"buttons held", 0xA000, 0x0002, true, 6, 3, 0x0010, false},
      {"buttons not held", 0xA000, 0x0002, true, 6, 3, 0x0020, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string error;
    ASSERT_TRUE(image.assemble(0x83F5C8, k.oppNotLeft ? "SEC\nRTL" : "CLC\nRTL", {}, &error)) << error;
    start(0x80F000, "JSL $81C8CB", k.record, k.functionIndex);
    poke(kRecord + 0x26, 0x0000);  // player 1's fighter in slot 0
    poke(0x2EF2, 0x0000);
    poke(kRecord + 0x88, kFighter);
    poke(0x1906, 0x1000);  // the frame counter
    poke(0x2E82, k.held);
    poke(0x3066 + 2, 0x0010);  // the buttons of game function 1
    // Eight slots from $0802; the newest three hold 5, the middle input, 7 (oldest of them).
    const uint16_t stamps[3] = {0x0FFE, 0x0FF9, 0x0FF0};
    const uint16_t inputs[3] = {5, k.middleInput, 7};
    for (int i = 0; i < 3; i++) {
      int slot = (k.newestSlot - i + 8) % 8;
      poke(uint16_t(0x0802 + 4 * slot), stamps[i]);
      poke(uint16_t(0x0804 + 4 * slot), inputs[i]);
    }
    poke(0x0800, uint16_t(0x0802 + 4 * ((k.newestSlot + 1) % 8)));  // the next slot to fill
    ListingRun r = run(stop);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(twin->native->cpu->c, k.match);
    EXPECT_EQ(twin->native->cpu->dp, kRecord);
  }
}

// The per-kind dispatch: a kind's own handler by JMP ($D16A,X) with the caller's return address
// still stacked; otherwise the common start, then back to the caller, or for an airborne fighter
// JMP ($CF85,X) to the variant with the caller's return address dropped.
TEST_F(GameFighterHelpers, KindDispatchAndCommonStart) {
  setImm(0x81CF32, 0x4444);  // the preset X
  setImm(0x81CF39, 0x0001);  // the switch that allows the airborne variant
  setImm(0x81CF4B, 0x5555);  // X of the second entry
  setImm(0x81CFD6, 0x5A5A);  // $7E:326A when flags bit 3 is set
  setImm(0x81CFDC, 0x0100);
  setImm(0x81CFEA, 0xFFF0);
  setImm(0x81CFF3, 0xFF0F);
  setImm(0x81CFFC, 0xF0FF);
  setImm(0x81D460, 0x0A00);  // the two action histories
  setImm(0x81D46A, 0x0A10);
  image.put(0x81D16A, {0x00, 0x00, 0x00, 0xE8, 0x00, 0x00});  // kind 1 has its own handler
  image.put(0x81D03F, {0x00, 0x00, 0x00, 0xE8, 0x00, 0x00});
  image.put(0x81CF85, {0x00, 0x00, 0x00, 0x00, 0x00, 0xE9});  // offset 4: the airborne variant
  std::string error;
  struct Case {
    const char* what;
    const char* call;
    uint16_t kind, airborne, flags;
    bool common, variant;
  };
  const Case cases[] = {
      {"own handler", "LDA #$0004\nJSR $CF35", 1, 0, 0, false, false},
      {"common start, standing", "LDA #$0004\nJSR $CF35", 2, 0, 0x0008, true, false},
      {"common start, airborne", "LDA #$0004\nJSR $CF35", 2, 1, 0, true, true},
      {"preset, airborne", "LDA #$0004\nJSR $CF32", 0, 1, 0, true, true},
      {"second entry, own handler", "LDA #$0004\nJSR $CF4B", 1, 1, 0, false, false},
      {"second entry, airborne", "LDA #$0004\nJSR $CF4B", 2, 1, 0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(image.assemble(0x81E900, ".a16\nLDA #$CAFE\nJMP $F006", {}, &error)) << error;
    start(0x81F000, k.call);
    ASSERT_EQ(stop, 0x81F006u);
    poke(kRecord + 0x26, 0x0004);
    poke(0x4C10 + 4, k.kind);
    poke(kAirborne, k.airborne);
    poke(kRecord + 0x78, k.flags);
    poke(kRecord + 0xA2, 0x0077);  // the action code
    poke(kRecord + 0xA4, 0x0010);  // actions in a row
    poke(kRecord + 0x1A, 0x0004);
    poke(0x2EF2, 0x0004);
    poke(0x326A, 0x0000);
    for (int i = 0; i < 6; i++) poke(uint16_t(0x0A10 + 2 * i), uint16_t(0x100 + i));
    ListingRun r = run(stop);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(word(kRecord + 0xA4), k.common ? 0x0011 : 0x0010);
    // ftr_pick_by_player compares its first value ($0A00), not X, with the slot: the second history.
    EXPECT_EQ(word(0x0A10), k.common ? 0x0077 : 0x0100);
    EXPECT_EQ(word(0x0A1A), k.common ? 0x0104 : 0x0105);
    EXPECT_EQ(word(0x326A), k.flags & 8 ? 0x5A5A : 0x0000);
    EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
    if (k.variant) {
      EXPECT_EQ(twin->native->cpu->a, 0xCAFE);
    } else if (!k.common) {
      EXPECT_EQ(twin->native->cpu->a, 0xBEEF);
    }
  }
}

// ftr_dispatch_by_index: JMP ($C9C7,X) takes its pointer from the program bank, whatever the
// data bank holds at the same offset; an index past the table reads the words after it.
TEST_F(GameFighterHelpers, DispatchByIndexReadsTheProgramBank) {
  image.put(0x81C9C7, {0x00, 0xF1, 0x10, 0xF1, 0x20, 0xF1, 0x30, 0xF1});
  std::string error;
  for (int i = 0; i < 4; i++) {
    char target[48];
    std::snprintf(target, sizeof target, ".a16\n.i16\nLDX #$%04X\nJML $80F007", 0x1000 + i);
    ASSERT_TRUE(image.assemble(0x81F100 + 0x10 * uint32_t(i), target, {}, &error)) << error;
  }
  for (uint16_t index : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    start(0x80F000, "LDA #$" + std::to_string(index) + "\nJML $81C9C2");
    ASSERT_EQ(stop, 0x80F007u);
    for (Snes* s : {twin->native, twin->interp}) {
      for (int b = 0; b < 8; b++) s->ram[0xC9C7 + b] = 0x00;  // $7E:C9C7 would point elsewhere
    }
    std::vector<std::pair<uint32_t, uint64_t>> calls = chains(stop);
    ASSERT_EQ(twin->native->cpu->pc, 0xF007);
    EXPECT_EQ(twin->native->cpu->x, 0x1000 + index);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], std::make_pair(uint32_t(0x81C9C2), uint64_t(3)));  // ASL, TAX, JMP: the chain ends
  }
}

// ftr_play_anim_with_palette_updates: the palette routine of each period chosen by BIT #$0005
// on the flags; the JMP back to the loop head after pal_choose_fighter_palette ends the chain
// (a noted return), the BRA after the other call does not.
TEST_F(GameFighterHelpers, PaletteAnimationPeriods) {
  setImm(0x81D89E, 0x0002);  // the first period
  setImm(0x81D8B4, 0x0003);  // the following ones
  for (uint16_t flags : {0x0000, 0x0001, 0x0004, 0x0002}) {
    SCOPED_TRACE(testing::Message() << "flags $" << std::hex << flags);
    start(0x80F000, "JML $81D890");
    poke(kRecord + 0x78, flags);
    poke(kTicksLeft, 10);
    std::vector<std::pair<uint32_t, uint64_t>> calls = chains(0x85DF73);
    ASSERT_EQ(twin->native->cpu->pc, 0xDF73);
    bool kind = (flags & 5) == 0;
    EXPECT_EQ(word(kKindPalettes), kind ? 3 : 0);
    EXPECT_EQ(word(kFighterPalettes), kind ? 1 : 4);
    int jmpChains = 0, braChains = 0;
    for (const auto& [at, count] : calls) {
      if (at == 0x81D8CA) {
        jmpChains++;
        EXPECT_EQ(count, 1u);
      }
      if (at == 0x81D8C4) {
        braChains++;
        EXPECT_EQ(count, 3u);  // BRA, LDA, JSL
      }
    }
    EXPECT_EQ(jmpChains, kind ? 0 : 3);
    EXPECT_EQ(braChains, kind ? 3 : 0);
  }
}

// ftr_action_height_checked: its last JSL starts at $81:DFFF and runs into the next window;
// the routine ends there in $81:E003-$E009 after the call returns.
TEST_F(GameFighterHelpers, HeightCheckedEndsInTheNextWindow) {
  setImm(0x81DFBE, 0x0000);
  setImm(0x81DFC1, 0x0000);
  setImm(0x81DFDB, 0x0010);  // the height limit
  image.put(0x81D16A, {0x00, 0xE8});  // kind 0: its own handler, an RTS
  struct Case {
    const char* what;
    uint16_t boxY1, flag, pad;
    uint32_t end;
  };
  const Case cases[] = {
      {"high enough", 0x0050, 0, 0, 0x81E29B},
      {"low, flag clear", 0x009A, 0, 0, 0x80D5BD},
      {"low, pad clear", 0x009A, 1, 0, 0x849285},
      {"low, pad set", 0x009A, 1, 1, 0x849245},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    start(0x80F000, "JML $81DFBA");
    poke(kRecord + 0x26, 0x0000);
    poke(0x4C10, 0x0000);
    poke(0x2EDC, 0x00A0);  // w_groundY
    poke(kBoxY1, k.boxY1);
    poke(kFlagBit, k.flag);
    poke(kPadBit, k.pad);
    std::vector<std::pair<uint32_t, uint64_t>> calls = chains(k.end);
    EXPECT_EQ(uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc, k.end);
    bool reachesPad = k.end == 0x849285 || k.end == 0x849245;
    bool found = false;
    for (const auto& [at, count] : calls) {
      if (at == 0x81DFF1) {
        EXPECT_EQ(count, 1u) << "the JSL after the process-level call";
      }
      if (at == 0x81E003) {
        found = true;
        EXPECT_EQ(count, 2u);  // BCS, JML
      }
    }
    EXPECT_EQ(found, reachesPad);
  }
}

}  // namespace
