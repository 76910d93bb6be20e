// The process scripts of bank $83 and the fight layer's screen builders, assembled from their
// listings at their own addresses, run natively from the game's own manifest entries and
// compared with the interpreter: state, clock, bus trace and whole machine at every hook call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gen/bank_83.h"
#include "snes/snes.h"
#include "tests/support/listing.h"
#include "tests/support/listing_twin.h"
#include "tests/support/rc_harness.h"

namespace {

const uint32_t kExit = ListingFixture::exitIn(0x83);

// The numbered stubs in the table's order (the table's content is the image's; these are the
// stubs' own addresses).
const uint16_t kStubs[22] = {0x804A, 0x8174, 0x826C, 0x832C, 0x8514, 0x8630, 0x8749, 0x88C0,
                             0x8C25, 0x8D6C, 0x8F53, 0x8F8F, 0x8FC9, 0x90FD, 0x9115, 0x9329,
                             0x950F, 0x965E, 0x979B, 0x97C8, 0x97EA, 0x99B1};

class GameScripts : public ListingTwinTest {
 protected:
  const ListingFixture& fixture() const override {
    static const ListingFixture f = [] {
      ListingFixture f({&listing_processScripts, &listing_fightLayer}, {0x83});
      // The VRAM queue removes the word its caller pushed under the return address.
      if (!f.code.addStandIn(f.image, 0x85D6F3, "LDA $02,S\nSTA $04,S\nLDA $01,S\nSTA $03,S\nPLA\nRTL\n", &f.error))
        return f;
      f.entries(rc_manifest_83, 0x838000, 0x839FFF).entries(rc_manifest_83, 0x83C800, 0x83CFFF);
      return f;
    }();
    return f;
  }
  // Starts at `at` in mode 0 as a JSL from the exit would, on the record at dp.
  void call(uint32_t at, uint32_t seed, uint16_t dp = 0x0400) {
    start(at, 0, seed, dp);
    listing_pushReturn(*twin, kExit, true);
  }
  void setWord(uint32_t adr, uint16_t value) {
    onBoth([&](Snes* s) {
      s->ram[adr & 0x1ffff] = uint8_t(value);
      s->ram[(adr + 1) & 0x1ffff] = uint8_t(value >> 8);
    });
  }
  // Addresses the step read and wrote.
  std::vector<uint32_t> reads() const { return cycles(CpuCycle::read); }
  std::vector<uint32_t> writes() const { return cycles(CpuCycle::write); }
  std::vector<uint32_t> cycles(CpuCycle::Kind kind) const {
    std::vector<uint32_t> out;
    for (const CpuCycle& c : twin->nativeTrace) {
      if (c.kind == kind) out.push_back(c.adr);
    }
    return out;
  }
  static bool has(const std::vector<uint32_t>& v, uint32_t adr) { return std::find(v.begin(), v.end(), adr) != v.end(); }
};

// Every row has a case decoded from its own bytes, of the length it was assembled to, and every
// branch, jump and call into a routine lands on one of its rows.
TEST_F(GameScripts, EveryRowHasItsCaseAndEveryTransferLandsOnARow) {
  for (const Listing* l : {&listing_processScripts, &listing_fightLayer}) expectRowCases(*l);
}

// Each routine from its first row, on random work RAM and random immediates, until it returns
// to the exit, leaves the listed code or runs long.
TEST_F(GameScripts, EveryRoutineRunsNativelyAsTheInterpreterRunsIt) { sweepRoutines(200, {150, 200000}); }

// Entering the same bytes at different addresses runs different decodes: the PEA and ORA around
// the companion process's LDA #1, and the STA $00,S inside the spawn's LDX.
TEST_F(GameScripts, OverlappingDecodesRunByTheirEntryAddress) {
  struct Case {
    uint32_t entry;
    uint64_t count;                  // up to and including the JSL that follows
    std::vector<uint8_t> stackBytes;  // written to the stack before the JSL's return address
  };
  const Case cases[] = {
      {0x838222, 3, {0xA9, 0x83}},  // PEA $A983; ORA ($00,X); JSL
      {0x838224, 2, {}},            // LDA #$0001; JSL
      {0x838225, 2, {}},            // ORA ($00,X); JSL
      {0x8381C8, 2, {}},            // LDX #$0083; JSL
      {0x8381C9, 2, {}},            // STA $00,S; JSL
  };
  randomize(3);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    call(k.entry, k.entry & 0xff);
    const Cpu before = *cpu();
    ListingWalk w = walk({1, 1000});
    ASSERT_EQ(w.steps.size(), 1u);
    EXPECT_TRUE(w.steps[0].native);
    EXPECT_EQ(w.steps[0].count, k.count);
    std::vector<CpuCycle> stores;
    for (const CpuCycle& c : twin->nativeTrace) {
      if (c.kind == CpuCycle::write) stores.push_back(c);
    }
    ASSERT_GE(stores.size(), k.stackBytes.size() + 3);  // the JSL pushes three bytes
    for (size_t i = 0; i < k.stackBytes.size(); i++) {
      EXPECT_EQ(stores[i].val, k.stackBytes[i]);
      EXPECT_EQ(stores[i].adr, uint32_t(before.sp - i));
    }
    if (k.entry == 0x838224) {
      EXPECT_EQ(cpu()->a, 1);
    }
    if (k.entry == 0x8381C8) {
      EXPECT_EQ(cpu()->x, 0x83);
    }
    if (k.entry == 0x8381C9) {
      // STA $00,S writes A's two bytes at S and S+1.
      ASSERT_GE(stores.size(), 2u);
      EXPECT_EQ(stores[0].adr, uint32_t(before.sp));
      EXPECT_EQ(stores[0].val, uint8_t(before.a));
    }
  }
}

// The dispatcher doubles the stub number and jumps through the stub table read from bank $83;
// the call ends at the jump and the stub runs from the next hook call.
TEST_F(GameScripts, NumberedStubDispatchJumpsThroughTheTable) {
  randomize(4);
  std::vector<uint8_t> table;
  for (uint16_t stub : kStubs) table.insert(table.end(), {uint8_t(stub), uint8_t(stub >> 8)});
  image.put(0x838005, table);
  for (uint16_t number : {0, 1, 2, 3, 21}) {
    call(0x838000, number + 40);
    onBoth([&](Snes* s) { s->cpu->a = number; });
    std::vector<uint32_t> read;
    ListingWalk w = walk({2, 100000}, [&](const ListingWalkStep& s) {
      if (s.at == 0x838000) read = reads();
    });
    ASSERT_EQ(w.steps.size(), 2u) << number;
    EXPECT_EQ(w.steps[0].count, 3u);
    EXPECT_TRUE(has(read, 0x838005 + 2 * number) && has(read, 0x838006 + 2 * number)) << number;
    EXPECT_EQ(w.steps[1].at, 0x830000u | kStubs[number]);
    EXPECT_TRUE(w.steps[1].native);
  }
}

// The stand entries: their JSL returns, then the BRA into the common tail goes on in the same
// call; a turn-away request (dp $2E non-zero) adds the flip.
TEST_F(GameScripts, StandEntriesContinueAcrossTheBranchIntoTheirTail) {
  struct Case {
    uint32_t entry;
    uint16_t turnAway;
    std::vector<uint64_t> counts;  // instructions per native step
  };
  const Case cases[] = {
      {0x838031, 0, {1, 4}},     // JSL | BRA, LDA, BEQ, RTL
      {0x838037, 0x0004, {1, 4, 1}},  // JSL | BRA, LDA, BEQ, JSL | RTL
      {0x83803D, 0, {1, 3}},     // JSL | LDA, BEQ, RTL
      {0x83803D, 0x0002, {1, 3, 1}},
  };
  randomize(5);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " " << k.turnAway);
    call(k.entry, k.turnAway + 7, 0x0500);
    setWord(0x0500 + 0x2E, k.turnAway);
    ListingWalk w = walk({20, 10000});
    EXPECT_TRUE(w.atExit);
    std::vector<uint64_t> counts;
    for (const ListingWalkStep& s : w.steps) {
      if (s.native) counts.push_back(s.count);
    }
    EXPECT_EQ(counts, k.counts);
  }
}

// Instructions whose operand lies in the next window: the chunk reads it through the bus and
// hands over to the next window's chunk at the following instruction.
TEST_F(GameScripts, StraddlingInstructionsHandOverToTheNextWindow) {
  struct Case {
    uint32_t entry;
    uint64_t count;  // instructions of the first call
    std::vector<uint32_t> operand;
    uint32_t next;  // where the next call starts
    bool nextListed;
  };
  const Case cases[] = {
      {0x8383FB, 2, {}, 0x838400, true},                        // STA $72 ends the window
      {0x8397FF, 1, {0x839800, 0x839801}, 0x839802, true},     // LDX #imm
      {0x839FFF, 1, {0x83A000, 0x83A001, 0x83A002}, 0x85B0E4, true},  // JSL $85B0E4
      {0x83CBFA, 3, {0x83CC00}, 0x83CC01, true},               // LDA #imm at $CBFE
      {0x83CFFA, 3, {0x83CFFF, 0x83D000}, 0x83D001, false},    // STA $30AE at $CFFE
  };
  randomize(6);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    call(k.entry, k.entry & 0xfff);
    std::vector<uint32_t> read;
    ListingWalk w = walk({2, 10000}, [&](const ListingWalkStep& s) {
      if (s.at == k.entry) read = reads();
    });
    ASSERT_FALSE(w.steps.empty());
    EXPECT_TRUE(w.steps[0].native);
    EXPECT_EQ(w.steps[0].count, k.count);
    for (uint32_t adr : k.operand) EXPECT_TRUE(has(read, adr)) << std::hex << adr;
    if (k.nextListed) {
      ASSERT_EQ(w.steps.size(), 2u);
      EXPECT_EQ(w.steps[1].at, k.next);
    } else {
      EXPECT_EQ(w.end, k.next);
    }
  }
}

// The split on the hardware divider runs in one call through its four width changes; A comes
// back as quotient and remainder low bytes, X and Y kept.
TEST_F(GameScripts, DividerSplitRunsThroughItsWidthChangesInOneCall) {
  struct Case {
    uint16_t dividend;
    uint8_t divisor;
  };
  const Case cases[] = {{0x1234, 7}, {0xFFFF, 255}, {uint16_t(256 * 3 + 2), 3}, {0, 9}, {1000, 1}, {0x0777, 0}};
  randomize(7);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.dividend << " / " << int(k.divisor));
    listing_setImmediate(image, 0x83CBC9, k.divisor, 1);
    call(0x83CBC3, k.dividend);
    onBoth([&](Snes* s) { s->cpu->a = k.dividend; });
    const Cpu before = *cpu();
    ListingWalk w = walk({3, 1000});
    EXPECT_TRUE(w.atExit);
    ASSERT_GE(w.steps.size(), 1u);
    EXPECT_EQ(w.steps[0].count, 19u);
    uint16_t q = k.divisor ? uint16_t(k.dividend / k.divisor) : 0xFFFF;
    uint16_t r = k.divisor ? uint16_t(k.dividend % k.divisor) : k.dividend;
    EXPECT_EQ(cpu()->a, uint16_t((q & 0xff) << 8 | (r & 0xff)));
    EXPECT_EQ(cpu()->x, before.x);
    EXPECT_EQ(cpu()->y, before.y);
    EXPECT_FALSE(cpu()->mf);
  }
}

// The unpacker's two 8-bit stores of a pointer bank: each SEP and REP there ends the call, though
// the next case has the new mode, and the next call goes on natively in that mode.
TEST_F(GameScripts, UnpackerWidthChangesEndTheCall) {
  randomize(8);
  call(0x83CCD3, 9);
  ListingWalk w = walk({3, 100000});
  ASSERT_EQ(w.steps.size(), 3u);
  const ListingWalkStep expected[] = {{0x83CCD3, 0, 0, true, 3}, {0x83CCDA, 1, 0, true, 3}, {0x83CCE0, 0, 0, true, 0}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(w.steps[i].at, expected[i].at) << i;
    EXPECT_EQ(w.steps[i].mode, expected[i].mode) << i;
    EXPECT_TRUE(w.steps[i].native) << i;
    if (expected[i].count) {
      EXPECT_EQ(w.steps[i].count, expected[i].count) << i;
    }
  }
}

// Calls inside one window: a JSL to the window's own code ends the call like any other; the
// queue tail's JSL returns into the clock writer; a JSR pushes and ends, its RTS returns.
TEST_F(GameScripts, CallsIntoTheSameWindowEndTheCall) {
  struct Case {
    uint32_t entry;
    std::vector<uint32_t> starts;  // where the first native calls begin
    std::vector<uint64_t> counts;
  };
  const Case cases[] = {
      {0x83CA28, {0x83CA28, 0x83CBE7}, {2, 0}},               // REP, JSL $CBE7 | the captions
      {0x83CB63, {0x83CB63, 0x83CB74}, {6, 0}},               // the queue tail | the clock writer
      {0x83984D, {0x83984D, 0x83987D, 0x839882, 0x83985A}, {5, 2, 6, 0}},  // JSR $987D | PHX, JSL | ... RTS | after
      {0x83CDF1, {0x83CDF1, 0x83CE09, 0x83CDD7}, {9, 1, 0}},  // JSL $CDD7 at $CE09 returns too
  };
  randomize(9);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    call(k.entry, k.entry & 0xff);
    ListingWalk w = walk({int(k.starts.size()) * 3 + 4, 100000});
    std::vector<ListingWalkStep> natives;
    for (const ListingWalkStep& s : w.steps) {
      if (s.native) natives.push_back(s);
    }
    ASSERT_GE(natives.size(), k.starts.size());
    for (size_t i = 0; i < k.starts.size(); i++) {
      EXPECT_EQ(natives[i].at, k.starts[i]) << i;
      if (k.counts[i]) {
        EXPECT_EQ(natives[i].count, k.counts[i]) << i;
      }
    }
  }
}

// Jump tables of the join requests: JMP (abs,X) reads the handler from bank $83 and ends the
// call; the handler runs from the next one.
TEST_F(GameScripts, JoinDispatchJumpsThroughItsTables) {
  struct Case {
    uint32_t entry;
    uint32_t table;
    uint16_t index;  // the game mode or the side's state
    uint16_t handler;
    uint64_t count;
  };
  const Case cases[] = {
      {0x839D95, 0x839E5D, 0, 0x9DA7, 8},  {0x839D95, 0x839E5D, 7, 0x9E1B, 8},
      {0x839D95, 0x839E5D, 18, 0x9E54, 8}, {0x839E54, 0x839E83, 0, 0x9E93, 5},
      {0x839E54, 0x839E83, 3, 0x9E97, 5},  {0x839E54, 0x839E83, 5, 0x9E9A, 5},
      {0x839E54, 0x839E83, 7, 0x9E9D, 5},
  };
  randomize(10);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " " << k.index);
    image.put(k.table + 2 * k.index, {uint8_t(k.handler), uint8_t(k.handler >> 8)});
    call(k.entry, k.index + 60, 0x0600);
    if (k.entry == 0x839D95) {
      setWord(0x7E2EE4, k.index);  // w_gameMode
    } else {
      setWord(0x0600 + 0x0E, 0x0700);  // work2: the side's state word
      setWord(0x0700, k.index);
    }
    ListingWalk w = walk({2, 10000});
    ASSERT_EQ(w.steps.size(), 2u);
    EXPECT_EQ(w.steps[0].count, k.count);
    EXPECT_EQ(w.steps[1].at, 0x830000u | k.handler);
    EXPECT_TRUE(w.steps[1].native);
  }
}

// A launch step that hits leaves the process call by dropping its return address and branches
// back into the impact path of its caller, in the same call.
TEST_F(GameScripts, LaunchStepHitBranchesBackIntoTheCaller) {
  randomize(11);
  call(0x83850C, 12, 0x0500);
  setWord(0x0500 + 0x36, 0x0900);
  ListingWalk w = walk({1, 1000});
  ASSERT_EQ(w.steps.size(), 1u);
  EXPECT_EQ(w.steps[0].count, 6u);  // INC $36 three times, BRA $84A3, LDA #imm, JSL
  EXPECT_EQ(native()->ram[0x0536] | native()->ram[0x0537] << 8, 0x0903);
}

// The energy bar of player 2: an equal level leaves by the BEQ into the next window, a higher
// target by the BCS, a lower one shrinks a cell and leaves after the store that straddles the
// window's end; each exit ends the call.
TEST_F(GameScripts, EnergyBarExitsLeaveTheWindow) {
  struct Case {
    uint16_t energy, shown;
    uint32_t end;
  };
  // The multiplier is a stand-in that keeps A: the level is the energy's high byte, masked.
  const Case cases[] = {{0x0500, 5, 0x83D036}, {0x0500, 3, 0x83D003}, {0x0500, 9, 0x83D001}, {0x0980, 9, 0x83D036}};
  randomize(12);
  listing_setImmediate(image, 0x83CFD0 + 1, 0x0000, 2);  // the rounding addend (ADC #imm)
  listing_setImmediate(image, 0x83CFD5, 0x00FF, 2);      // the level mask
  listing_setImmediate(image, 0x83CFE6, 0x000F, 2);      // the cell mask
  listing_setImmediate(image, 0x83CFE9, 0x0000, 2);      // the empty value
  listing_setImmediate(image, 0x83CFDF, 0x0010, 2);      // the shrink scan's start offset
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.energy << " " << k.shown);
    call(0x83CFC1, k.shown);
    setWord(0x7E30AA, k.energy);
    setWord(0x7E30AE, k.shown);
    onBoth([](Snes* s) {
      for (int i = 0; i < 0x800; i++) s->ram[0x18000 + i] = uint8_t(0x35 + i);  // no empty cell
    });
    ListingWalk w = walk({4, 100000});
    EXPECT_EQ(w.end, k.end);
    ASSERT_FALSE(w.steps.empty());
    EXPECT_TRUE(w.steps.back().native);
    uint16_t shown = uint16_t(native()->ram[0x30AE] | native()->ram[0x30AF] << 8);
    EXPECT_EQ(shown, k.end == 0x83D001 ? k.shown - 1 : k.shown);
  }
}

// round_start_player_flash: A = 1 starts player 1's flash, any other value player 2's (the BNE
// into the second branch goes on in the same call).
TEST_F(GameScripts, FlashStartChoosesThePlayerByA) {
  struct Case {
    uint16_t a;
    uint32_t flag;
  };
  const Case cases[] = {{1, 0x7ED184}, {0, 0x7ED186}, {2, 0x7ED186}, {0x8001, 0x7ED186}};
  randomize(13);
  listing_setImmediate(image, 0x83CE4D, 0x0010, 2);  // first panel entry
  listing_setImmediate(image, 0x83CE57, 0x0014, 2);  // end entry: four cells
  for (const Case& k : cases) {
    call(0x83CE26, k.a + 1);
    onBoth([&](Snes* s) { s->cpu->a = k.a; });
    std::vector<uint32_t> stored;
    ListingWalk w = walk({20, 10000}, [&](const ListingWalkStep& s) {
      if (s.at == 0x83CE26) stored = writes();
    });
    EXPECT_TRUE(w.atExit);
    uint32_t other = k.flag == 0x7ED184 ? 0x7ED186 : 0x7ED184;
    EXPECT_TRUE(has(stored, k.flag)) << k.a;
    EXPECT_FALSE(has(stored, other)) << k.a;
    // Flag, count and offset, the four-cell panel and the queue call, in one call.
    EXPECT_EQ(w.steps[0].count, k.a == 1 ? 39u : 38u);
  }
}

}  // namespace
