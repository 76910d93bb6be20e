// The match screen, the round and game-flow routines and the intro sequence, assembled from
// their listings at their own addresses, run natively from the game's own manifest entries and
// compared with the interpreter: state, clock, bus trace and whole machine at every hook call.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_82.h"
#include "gen/bank_83.h"
#include "gen/rc_decode.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "tests/support/listing.h"
#include "tests/support/listing_twin.h"
#include "tests/support/rc_harness.h"

namespace {

const uint32_t kExit82 = ListingFixture::exitIn(0x82);
const uint32_t kExit83 = ListingFixture::exitIn(0x83);

class GameMatch : public ListingTwinTest {
 protected:
  const ListingFixture& fixture() const override {
    static const ListingFixture f = [] {
      ListingFixture f({&listing_matchScreens, &listing_gameState, &listing_introSequence}, {0x82, 0x83});
      f.entries(rc_manifest_83, 0x83A000, 0x83BBFF).entries(rc_manifest_82, 0x82D400, 0x82E3FF);
      return f;
    }();
    return f;
  }
  // The intro sequence reaches the hardware registers through bank $00; the rest works on $7E.
  uint8_t dataBankAt(uint32_t at) const override { return at >= 0x83B451 && at <= 0x83BBFF ? 0x00 : 0x7e; }
};

// Every row has a case decoded from its own bytes, of the length it was assembled to, and every
// branch, jump and call into a routine lands on one of its rows.
TEST_F(GameMatch, EveryRowHasItsCaseAndEveryTransferLandsOnARow) {
  for (const Listing* l : {&listing_matchScreens, &listing_gameState, &listing_introSequence}) expectRowCases(*l);
}

// Each routine from its first row, on random work RAM and random immediates, until it returns
// to the exit, leaves the listed code or runs long.
TEST_F(GameMatch, EveryRoutineRunsNativelyAsTheInterpreterRunsIt) { sweepRoutines(100, {150, 200000}); }

// The frame primitives of the intro: vid_wait_vblank_start returns at the first line of the next
// vertical blank, a whole frame later when called inside one, with A, X, Y and the carry as they
// were; its busy-waits on HVBJOY end each chain at the vertical-blank edge.
TEST_F(GameMatch, VblankWaitReturnsAtTheStartOfTheNextVblank) {
  struct Case {
    int mode;
    uint16_t line, dot;
    bool carry;
  };
  const Case cases[] = {
      {0, 100, 0, false}, {0, 100, 0, true}, {2, 100, 0, true}, {0, 224, 1300, false},
      {2, 224, 1330, true}, {0, 230, 0, true}, {2, 225, 40, false}, {0, 261, 1340, true},
  };
  randomize(7);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " line " << k.line << " dot " << k.dot);
    start(0x83B86A, k.mode, k.line + k.dot);
    cpu()->c = k.carry;
    onBoth([&](Snes* s) {
      s->vPos = k.line;
      s->hPos = k.dot;
      s->inVblank = k.line >= 225 && k.line <= 261;
    });
    listing_pushReturn(*twin, kExit83, false);
    Cpu entry = *cpu();
    uint32_t frames = native()->frames;
    // Right before the edge, the first HVBJOY read decides whether this vblank already counts.
    int firstRead = -1;
    ListingWalk w = walk({}, [&](const ListingWalkStep&) {
      for (const CpuCycle& c : twin->nativeTrace) {
        if (firstRead < 0 && c.kind == CpuCycle::read && (c.adr & 0xffff) == 0x4212) firstRead = c.val >> 7;
      }
    });
    ASSERT_TRUE(w.atExit);
    EXPECT_TRUE(w.steps[0].native);
    EXPECT_TRUE(native()->inVblank);
    EXPECT_EQ(native()->vPos, 225);
    if (k.line < 224 || (k.line >= 225 && k.line < 261)) {
      EXPECT_EQ(firstRead, k.line >= 225 ? 1 : 0);
    }
    // Inside a vblank the wait ends in the next frame; just before one, in this frame unless
    // the first read already saw the flag.
    EXPECT_EQ(native()->frames, frames + (k.line >= 225 ? 1u : uint32_t(firstRead)));
    EXPECT_EQ(cpu()->a, entry.a);
    EXPECT_EQ(cpu()->x, entry.x);
    EXPECT_EQ(cpu()->y, entry.y);
    EXPECT_EQ(cpu()->c, k.carry);
    EXPECT_EQ(rc_modeOf(cpu()->mf, cpu()->xf), k.mode);
    EXPECT_EQ(cpu()->sp, kStack);
  }
}

// Only the modes the routine is entered in have cases: 8-bit accumulator entries are interpreted.
TEST_F(GameMatch, VblankWaitHasNoCaseForAnEightBitAccumulatorEntry) {
  randomize(8);
  for (int mode : {1, 3}) {
    start(0x83B86A, mode, 50 + mode);
    RcTwin::Step s = twin->step();
    EXPECT_FALSE(s.hooked) << mode;
    EXPECT_EQ(twin->compare(true), "");
  }
}

// vid_wait_frames_skippable waits X frames and tests the joypads after each but the last; a
// press inside a mask (joypad 2 after joypad 1's test fails) goes to the closing fade at $B832
// with the stack of the caller's level: its own return address is held in Y meanwhile.
TEST_F(GameMatch, FrameWaitSkipsOnAPressBetweenFrames) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t frames;
    uint16_t mask1, mask2, pad1, pad2;
    int skipAfter;  // frame waits before the skip, -1 for none
  };
  const Case cases[] = {
      {"one frame: no test", 0x83B867, 1, 0xffff, 0xffff, 0xffff, 0xffff, -1},
      {"three frames, nothing held", 0x83B867, 3, 0xf0f0, 0xf0f0, 0, 0, -1},
      {"joypad 1 inside its mask", 0x83B867, 3, 0x0080, 0x0000, 0x0080, 0, 1},
      {"joypad 2 only, inside its mask", 0x83B867, 3, 0x1000, 0x0020, 0x0020, 0x0020, 1},
      {"buttons outside both masks", 0x83B867, 3, 0x1000, 0x0020, 0x0fdf, 0xefdf, -1},
      {"the skip test called directly", 0x83B879, 0, 0x8000, 0x0000, 0x8000, 0, 0},
      {"the skip test, no press", 0x83B879, 0, 0x8000, 0x4000, 0x7fff, 0xbfff, -1},
  };
  randomize(9);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RcImage base = image;
    listing_setImmediate(image, 0x83B87F, k.mask1, 2);
    listing_setImmediate(image, 0x83B887, k.mask2, 2);
    start(k.entry, 0, k.frames + 11);
    cpu()->x = k.frames;
    onBoth([&](Snes* s) {
      s->vPos = 40;
      s->hPos = 0;
      s->inVblank = false;
      s->autoJoyRead = false;
      s->portAutoRead[0] = k.pad1;
      s->portAutoRead[1] = k.pad2;
    });
    listing_pushReturn(*twin, kExit83, false);
    uint16_t callerSp = uint16_t(cpu()->sp + 2);  // where the main level's call was made
    uint32_t frames = native()->frames;
    long skipSp = -1;
    uint32_t skipFrames = 0;
    twin->onCycle = [&](Snes* s, size_t) {
      if (s != twin->native || skipSp >= 0 || twin->nativeTrace.empty()) return;
      const CpuCycle& c = twin->nativeTrace.back();
      if (c.kind == CpuCycle::read && c.adr == 0x83B832) {
        skipSp = s->cpu->sp;
        skipFrames = s->frames;
      }
    };
    ListingWalk w = walk({k.skipAfter >= 0 ? 40 : 4000, 2000000});
    twin->onCycle = nullptr;
    EXPECT_TRUE(w.steps[0].native);
    if (k.skipAfter < 0) {
      EXPECT_TRUE(w.atExit);
      EXPECT_EQ(skipSp, -1);
      EXPECT_EQ(native()->frames - frames, k.frames ? k.frames - 1u : 0u);
      if (k.frames) {
        EXPECT_EQ(cpu()->x, 0);
      }
    } else {
      EXPECT_EQ(skipSp, callerSp);
      EXPECT_EQ(skipFrames - frames, uint32_t(k.skipAfter > 0 ? k.skipAfter - 1 : 0));
    }
    image = base;
  }
}

// The row builders move their rows with MVN inside the chunk; an interrupt raised between two
// bytes ends the call with PC still on the move, which resumes natively after the handler.
TEST_F(GameMatch, RowBuilderMoveResumesAfterAnInterruptBetweenBytes) {
  struct Case {
    uint32_t after;   // bus cycles after the move's opcode fetch when the NMI line goes up
    uint32_t resume;  // where the chain resumes after the interrupt
  };
  const uint16_t bytes = 16;
  const Case cases[] = {
      {9, 0x82D622},
      {7 * 8 + 2, 0x82D622},
      {7 * (bytes - 1) + 1, 0x82D625},
  };
  randomize(10);
  listing_setImmediate(image, 0x82D60B, 1, 2);          // one group of rows
  listing_setImmediate(image, 0x82D61E, bytes - 1, 2);  // the move's count
  listing_setImmediate(image, 0x82D637, 3, 2);          // the padding's words
  listing_setImmediate(image, 0x82D63A, 0, 2);          // a fill word and mask that end the padding
  listing_setImmediate(image, 0x82D646, 0, 2);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "NMI " << k.after << " cycles into the move");
    start(0x82D604, 0, k.after);
    listing_pushReturn(*twin, kExit82, true);
    struct Watch {
      long fetch = -1;
      bool raised = false;
    } watch[2];
    twin->onCycle = [&](Snes* s, size_t i) {
      Watch& wt = watch[s == twin->native ? 0 : 1];
      const std::vector<CpuCycle>& trace = s == twin->native ? twin->nativeTrace : twin->interpTrace;
      if (wt.fetch < 0 && !trace.empty() && trace.back().kind == CpuCycle::read && trace.back().adr == 0x82D622)
        wt.fetch = long(i);
      if (wt.fetch >= 0 && !wt.raised && long(i) == wt.fetch + long(k.after)) {
        cpu_nmi(s->cpu);
        wt.raised = true;
      }
    };
    // Each step restarts the cycle index: the watch only counts within the move's own step.
    ListingWalk w = walk({}, [&](const ListingWalkStep&) {
      for (Watch& wt : watch) {
        if (!wt.raised) wt.fetch = -1;
      }
    });
    twin->onCycle = nullptr;
    EXPECT_TRUE(w.atExit);
    EXPECT_TRUE(watch[0].raised);
    EXPECT_TRUE(w.ranNatively(k.resume, 0));
    EXPECT_EQ(w.visits(0x008003), 1);  // the handler's RTI
  }
}

// The intro's width changes: XCE in native mode keeps the chain going, an entry from emulation
// mode runs its first cases after REP #$30, SEP #$10 goes on in mode 2, PLP goes on in the mode
// the manifest notes unless the callee came back in another mode, REP #$20 as the window's last
// instruction ends the call.
TEST_F(GameMatch, IntroWidthChangesContinueOrEndTheChain) {
  struct Case {
    const char* what;
    uint32_t entry;
    int mode;
    bool emulation;
    const char* callee;      // the sound routine's stand-in, or null for a bare RTL
    uint64_t firstCount;     // instructions of the first hook call; 0: at least minFirst
    uint64_t minFirst;
    uint32_t firstNativeAt;  // the first step that ran natively
  };
  const Case cases[] = {
      {"native caller: XCE keeps mode 0", 0x83B451, 0, false, nullptr, 0, 20, 0x83B451},
      {"emulation caller: interpreted until REP #$30", 0x83B451, 3, true, nullptr, 0, 10, 0x83B458},
      {"SEP #$10 continues in mode 2", 0x83B69F, 0, false, nullptr, 0, 3, 0x83B69F},
      {"REP #$20 at the window's end", 0x83B7FA, 1, false, nullptr, 3, 0, 0x83B7FA},
      {"PLP after a callee that keeps the widths", 0x83B78E, 0, false, nullptr, 4, 0, 0x83B78E},
      {"PLP after a callee that changes them", 0x83B78E, 0, false, "SEP #$30\nRTL\n", 4, 0, 0x83B78E},
  };
  randomize(11);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RcImage base = image;
    ListingCode baseCode = code;
    if (k.callee) {
      std::string error;
      ASSERT_TRUE(code.addStandIn(image, 0x84891B, k.callee, &error)) << error;
    }
    start(k.entry, k.mode, 77);
    if (k.emulation) {
      Cpu c = *cpu();
      c.e = true;
      c.sp = 0x01f0;
      cpu_setFlags(&c, cpu_getFlags(&c));
      twin->setCpu(c);
    }
    listing_pushReturn(*twin, kExit83, true);
    ListingWalk w = walk({60, 400000});
    ASSERT_FALSE(w.steps.empty());
    size_t first = 0;
    while (first < w.steps.size() && !w.steps[first].native) first++;
    ASSERT_LT(first, w.steps.size());
    EXPECT_EQ(w.steps[first].at, k.firstNativeAt);
    if (k.firstCount) {
      EXPECT_EQ(w.steps[first].count, k.firstCount);
    } else {
      EXPECT_GE(w.steps[first].count, k.minFirst);
    }
    if (k.entry == 0x83B7FA) {
      EXPECT_TRUE(w.ranNatively(0x83B800, 0));
    }
    if (k.entry == 0x83B78E) {
      // The chain after PLP: natively in mode 0 unless the callee left 8-bit widths, under which
      // the interpreter runs the PLP.
      bool keeps = k.callee == nullptr;
      EXPECT_EQ(w.ranNatively(0x83B795, 0), keeps);
      EXPECT_EQ(w.visits(0x83B795), 1);
      if (!keeps) {
        EXPECT_TRUE(w.ranNatively(0x83B796, 0));
      }
    }
    image = base;
    code = baseCode;
  }
}

// An instruction that straddles the window's end takes its operand bytes from the next window
// through the bus; the next window's chunk then goes on from the following instruction.
TEST_F(GameMatch, StraddlingInstructionsReadTheirOperandAcrossTheWindowEdge) {
  struct Case {
    uint32_t entry;
    uint32_t straddler;
    std::vector<uint32_t> operand;  // operand bytes in the next window
    uint32_t next;
  };
  const Case cases[] = {
      {0x83B3F8, 0x83B3FE, {0x83B400}, 0x83B401},  // LDX #imm, 16-bit
      {0x83A7FC, 0x83A7FF, {0x83A800, 0x83A801}, 0x83A802},  // STA abs
      {0x83ABF0, 0x83ABFF, {0x83AC00, 0x83AC01}, 0x83AC02},  // STZ abs
  };
  randomize(12);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.straddler);
    start(k.entry, 0, k.entry & 0xff);
    listing_pushReturn(*twin, kExit83, true);
    std::vector<uint32_t> read;
    ListingWalk w = walk({4, 10000}, [&](const ListingWalkStep& s) {
      if (s.at != k.entry) return;
      for (const CpuCycle& c : twin->nativeTrace) {
        if (c.kind == CpuCycle::read && (c.adr >> 10) != (k.entry >> 10)) read.push_back(c.adr);
      }
    });
    ASSERT_GE(w.steps.size(), 2u);
    EXPECT_TRUE(w.steps[0].native);
    EXPECT_EQ(w.steps[0].count, (k.straddler - k.entry) / 3 + 1);
    EXPECT_EQ(w.steps[1].at, k.next);
    EXPECT_TRUE(w.steps[1].native);
    for (uint32_t adr : k.operand) EXPECT_NE(std::find(read.begin(), read.end(), adr), read.end()) << std::hex << adr;
  }
}

// The panel text routine leaves its window by a taken BNE and by a JMP; either way the call ends
// and the next window's chunk runs the target.
TEST_F(GameMatch, PanelTextLeavesItsWindowByBranchAndByJump) {
  struct Case {
    bool zero;
    uint64_t count;
    uint32_t target;
  };
  const Case cases[] = {{false, 1, 0x82D800}, {true, 2, 0x82D88C}};
  randomize(13);
  for (const Case& k : cases) {
    start(0x82D7FB, 0, k.zero ? 1 : 2);
    onBoth([&](Snes* s) { s->cpu->z = k.zero; });
    listing_pushReturn(*twin, kExit82, true);
    ListingWalk w = walk({3, 10000});
    ASSERT_GE(w.steps.size(), 2u);
    EXPECT_EQ(w.steps[0].count, k.count);
    EXPECT_EQ(w.steps[1].at, k.target);
    EXPECT_TRUE(w.steps[1].native);
  }
}

// round_apply_result jumps through its handler table, read from bank $83 whatever the data bank:
// the call ends at the jump and the handler runs from the next hook call.
TEST_F(GameMatch, ResultHandlerTableJumpEndsTheCall) {
  const uint16_t handlers[] = {0xA191, 0xA19F, 0xA1AD, 0xA1B1};
  randomize(14);
  std::vector<uint8_t> table;
  for (uint16_t h : handlers) table.insert(table.end(), {uint8_t(h), uint8_t(h >> 8)});
  image.put(0x83A189, table);
  for (uint16_t code = 0; code < 4; code++) {
    start(0x83A182, 0, code + 30, 0x0500);
    onBoth([&](Snes* s) {
      s->ram[0x0500 + 0x32] = uint8_t(code);
      s->ram[0x0500 + 0x33] = 0;
    });
    listing_pushReturn(*twin, kExit83, true);
    ListingWalk w = walk({3, 10000});
    ASSERT_GE(w.steps.size(), 2u);
    EXPECT_EQ(w.steps[0].count, 4u);
    EXPECT_EQ(w.steps[1].at, 0x830000u | handlers[code]) << code;
    EXPECT_TRUE(w.steps[1].native);
  }
}

// game_test_mode ends its caller's process when the game mode matches: it drops the caller's
// return address with a 16-bit and an 8-bit PLA, the second in mode 1, then leaves by JML.
TEST_F(GameMatch, GameModeTestDropsTheCallersReturnInTwoWidths) {
  randomize(15);
  listing_setImmediate(image, 0x83B289, 0x0007, 2);
  for (uint16_t mode : {0x0007, 0x0006}) {
    start(0x83B286, 0, mode, 0x0600);
    onBoth([&](Snes* s) {
      s->ram[0x2ee4] = uint8_t(mode);
      s->ram[0x2ee5] = 0;
    });
    listing_pushReturn(*twin, kExit83, true);
    ListingWalk w = walk({6, 10000});
    EXPECT_TRUE(w.atExit);
    if (mode == 7) {
      EXPECT_EQ(w.end, 0x85DE1Au);
      EXPECT_EQ(cpu()->sp, kStack);  // the three bytes of the caller's JSL
      EXPECT_EQ(w.steps[0].count, 8u);  // through SEP, the 8-bit PLA, REP and the JML
    } else {
      EXPECT_EQ(w.end, kExit83);
    }
  }
}

}  // namespace
