// Routines of the script-stream and animation library ($83:F400-$FFFF) from their listing at
// their addresses in a synthetic image, run from the bank's own manifest entries natively
// against the interpreter: the animation tick and its one 8-bit case, runs that straddle a
// window boundary, a jump that continues inside the window, a 65,536-word fill, a process loop
// that never sleeps, the fade processes, immediate DMA and the brightness ramp's WAIs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_83.h"
#include "gen/rc_helpers.h"
#include "snes/ppu.h"
#include "snes/snes.h"
#include "tests/support/listing_steps.h"
#include "tests/support/listing_script_library.h"

namespace {

constexpr uint16_t kRecord = 0x0300;  // the running process's record: the direct page
constexpr uint32_t kStop = 0x80F004;  // the caller's loop after its JSL
constexpr uint32_t kExit = 0x85DE1A;  // proc_exit: a loop here

class GameScriptLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_scriptLibrary, &image, &error)) << error;
    // What the routines call, interpreted: returns, and proc_exit as a place to stop.
    const std::pair<uint32_t, const char*> standIns[] = {
        {0x83F28E, ".a16\nLDA #$0042\nCLC\nRTL"},  // script_next_frame: a frame shown
        {0x85DDF9, "RTL"},                   // proc_sleep
        {kExit, "exit: BRA exit"},           // proc_exit
        {0x85C6B4, "RTL"},                   // pal_choose_fighter_palette
        {0x84FD4E, "RTL"},                   // obj_remove_from_draw_list
        {0x84959C, "RTL"},                   // ftr_stop_opponent_motion
        {0x849E93, "RTL"},                   // ftr_set_opponent_side_word
        {0x83EF8C, "RTL"},                   // obj_clear_draw_flag
        {0x83F7E1, "RTL"},                   // game_set_state_countdown
        {0x80F100, "RTI"},                   // the NMI handler
    };
    for (const auto& [org, source] : standIns) ASSERT_TRUE(image.assemble(org, source, {}, &error)) << error;
    image.setVector(0xffea, 0xf100);
    manifests = listing_manifests(listing_scriptLibrary, rc_manifest_83);
    std::mt19937 rng(83);
    image.randomizeImmediates(manifests, rng);
  }
  void setImm(uint32_t adr, uint16_t value) { ASSERT_TRUE(listing_setImmediate(image, listing_scriptLibrary, adr, value)); }
  // A JSL to target from $80:F000 with D = kRecord and DB = $7E, registers 16-bit.
  void start(uint32_t target, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    char source[64];
    std::snprintf(source, sizeof source, "JSL $%06X\nstop: BRA stop\n", target);
    startWith(source, a, x, y);
  }
  // The caller's code at $80:F000, then two consoles from the image.
  void startWith(const std::string& source, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    std::string error;
    ASSERT_TRUE(image.assemble(0x80F000, ".a16\n.i16\n" + source, {}, &error)) << error;
    stop = image.label("stop");
    twin.reset();
    std::string report;
    twin = listing_newTwin(image, manifests, listing_callerState(0x80F000, kRecord, 0x7e, a, x, y), 7, &report);
    ASSERT_TRUE(twin) << report;
  }
  void poke(uint32_t adr, uint16_t value) { rc_poke16(*twin, 0x7e0000 | adr, value); }
  uint16_t word(uint32_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }
  ListingRun run(uint32_t stop = kStop, int maxSteps = 2000, int wholeEvery = 1) {
    return listing_runUntil(*twin, stop, maxSteps, wholeEvery, 0x83F400, 0x83FFFF);
  }

  RcImage image;
  RcManifests manifests;
  std::unique_ptr<RcTwin> twin;
  uint32_t stop = kStop;
};

TEST(GameScriptLibraryListing, ManifestCasesAreTheListedInstructions) {
  EXPECT_EQ(listing_checkRoutines(listing_scriptLibrary, rc_manifest_83), "");
}

// script_set_frame_time and script_tick_anim on the record's frameTime (dp $70), frameCountdown
// (dp $72) and script word, through script_tick_anim_while_owned with a matching serial.
TEST_F(GameScriptLibrary, FrameTimeAndTick) {
  setImm(0x83F4A1, 0x0005);  // the compared value
  setImm(0x83F4A8, 0x0003);  // the countdown start for any other value
  struct SetCase {
    uint16_t a, time, countdown;
  };
  for (const SetCase& k : {SetCase{5, 5, 5}, SetCase{7, 7, 3}, SetCase{0, 0, 3}}) {
    start(0x83F4A1, k.a);
    ListingRun r = run();
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(word(kRecord + 0x70), k.time);
    EXPECT_EQ(word(kRecord + 0x72), k.countdown);
    EXPECT_EQ(twin->native->cpu->a, k.countdown);
  }
  struct TickCase {
    const char* what;
    uint16_t countdown, time, scriptWord;
    uint16_t countdownAfter, a;
    bool z;
  };
  const TickCase ticks[] = {
      {"frame lasts", 3, 9, 0x1111, 2, 0x5555, false},
      {"frame ends", 1, 9, 0x1111, 9, 0x0042, false},     // reloaded, one frame stepped
      {"at the end word", 1, 9, 0x0000, 9, 0x0000, true},  // reloaded, nothing stepped
      {"countdown 0", 0, 9, 0x1111, 0xFFFF, 0x5555, false},
  };
  for (bool owned : {false, true}) {
    for (const TickCase& k : ticks) {
      SCOPED_TRACE(testing::Message() << k.what << (owned ? ", owned" : ""));
      start(owned ? 0x83F7AB : 0x83F7BB, 0x5555);
      poke(kRecord + 0x72, k.countdown);
      poke(kRecord + 0x70, k.time);
      poke(kRecord + 0x2A, 0x0400);  // scriptPtr: $7E:0400
      poke(kRecord + 0x2C, 0x007E);
      poke(0x0400, k.scriptWord);
      poke(kRecord + 0x26, 0x0006);  // objectSlot
      poke(0x3D8C + 6, 0x4321);      // its serial, and the record's copy
      poke(kRecord + 0xA6, 0x4321);
      ListingRun r = run();
      ASSERT_EQ(r.fault, "");
      ASSERT_TRUE(r.reached);
      EXPECT_EQ(r.missed, 0);
      const Cpu& c = *twin->native->cpu;
      EXPECT_EQ(word(kRecord + 0x72), k.countdownAfter);
      if (!owned) {
        EXPECT_EQ(c.a, k.a);
      }
      EXPECT_EQ(c.z, k.z);
    }
  }
}

// A serial that no longer matches: PLA (16-bit), SEP, the one mode-1 case PLA, REP, JML
// proc_exit, all in one chain; the caller's JSL return address is gone from the stack.
TEST_F(GameScriptLibrary, TickWhileOwnedEndsTheProcessWhenTheSlotChanged) {
  start(0x83F7AB);
  poke(kRecord + 0x26, 0x0006);
  poke(0x3D8C + 6, 0x4321);
  poke(kRecord + 0xA6, 0x1234);
  ListingRun r = run(kExit);
  ASSERT_EQ(r.fault, "");
  ASSERT_TRUE(r.reached);
  EXPECT_EQ(r.missed, 0);
  const Cpu& c = *twin->native->cpu;
  EXPECT_EQ(c.sp, 0x1ff0);  // the three bytes of the caller's JSL pulled
  EXPECT_EQ(rc_mode(&c), 0);
  // The steps: the JSL, the chunk up to its JSL (1), obj_check_serial (7), then the chain from
  // $F7AF: BCS, PLA, SEP, PLA, REP, JML.
  EXPECT_EQ(r.native, 1u + 6u + 6u);
}

// ftr_clear_action_state: its store at $83:F7FE runs on to $F800, so the chunk returns with
// PC at $F801 and the next window's chunk goes on from there.
TEST_F(GameScriptLibrary, ActionStateResetContinuesInTheNextWindow) {
  setImm(0x83F7FB, 0xFFF0);
  setImm(0x83F804, 0xFF0F);
  setImm(0x83F80C, 0x00FF);
  start(0x83F7E8, 0x0777);
  poke(kRecord + 0x26, 0x0004);
  poke(kRecord + 0x68, 0x0000);  // no extra object
  poke(kRecord + 0x78, 0xABCD);
  poke(0x4DE4 + 4, 0x1234);
  poke(0x4DCE + 4, 0x5678);
  std::vector<std::pair<uint32_t, uint64_t>> chains;  // where each chunk call began, how long it ran
  while (twin->native->cpu->pc != 0xf004 && chains.size() < 40) {
    uint32_t at = uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc;
    RcTwin::Step s = twin->step();
    ASSERT_EQ(twin->compare(true), "");
    if (s.hooked) chains.push_back({at, s.count});
  }
  const std::vector<std::pair<uint32_t, uint64_t>> expected = {
      {0x83F7E8, 4}, {0x83F7F2, 1}, {0x83F812, 3}, {0x83F7F6, 4}, {0x83F801, 7}};
  EXPECT_EQ(chains, expected);
  EXPECT_EQ(word(kRecord + 0xA4), 0);
  EXPECT_EQ(word(kRecord + 0x74), 0);
  EXPECT_EQ(word(kRecord + 0xA0), 0x0777);
  EXPECT_EQ(word(0x4DE4 + 4), 0x1230);
  EXPECT_EQ(word(0x4DCE + 4), 0x5608);
  EXPECT_EQ(word(kRecord + 0x78), 0x00CD);
}

// ftr_push_opponent: its EOR # at $83:FBFD runs on to $FBFF and its BCS at $FBFB reaches $FC01,
// both in the next window; the speed goes to the opponent player's pushSpeed, signed by side.
TEST_F(GameScriptLibrary, PushOpponentAcrossTheWindowBoundary) {
  setImm(0x83FBFD, 0xFFFF);
  struct Case {
    const char* what;
    uint16_t ownX, oppX, oppSlot;
    uint16_t p1Speed, p2Speed;
  };
  const Case cases[] = {
      {"opponent to the right, player 2", 100, 150, 0x0008, 0x0000, 0x0030},
      {"opponent to the left, player 1", 150, 100, 0x0004, 0xFFD0, 0x0000},
      {"same place, player 1", 100, 100, 0x0004, 0x0030, 0x0000},
      {"neither player's slot", 150, 100, 0x000A, 0x0000, 0x0000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    start(0x83FBF3, 0x0030);
    poke(kRecord + 0x26, 0x0002);
    poke(kRecord + 0x5E, k.oppSlot);
    poke(0x3D76 + 2, 0);  // no pending moves: snapshots of posX
    poke(0x3D76 + k.oppSlot, 0);
    poke(0x34B2 + 2, k.ownX);
    poke(0x34B2 + k.oppSlot, k.oppX);
    poke(0x2EF2, 0x0004);  // player 1's object slot
    poke(0x30A0, 0x0008);  // player 2's
    poke(0x2EFA, 0);
    poke(0x30A8, 0);
    ListingRun r = run();
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(word(0x2EFA), k.p1Speed);
    EXPECT_EQ(word(0x30A8), k.p2Speed);
  }
}

// proc_restart_opponent_at: LDY, STY and the JMP to $83:F843, which continues inside the chunk
// through proc_restart_at to its RTL: one chain of 17 instructions.
TEST_F(GameScriptLibrary, RestartJumpsOnInsideTheWindow) {
  setImm(0x83F84E, 0x00FE);  // the empty private stack's offset
  for (uint16_t entry : {0x9ABC, 0x0000}) {
    SCOPED_TRACE(testing::Message() << "entry $" << std::hex << entry);
    start(0x83FB9D, entry, 0x0085);
    poke(kRecord + 0x64, 0x0500);  // the opponent's record
    poke(0x0504, 0x0033);         // its sleep timer
    ListingRun r = run();
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.hooked, 1);
    EXPECT_EQ(r.native, 17u);
    EXPECT_EQ(word(0x0504), 0);
    EXPECT_EQ(word(0x0536), 0x0500 + 0x00FE);
    EXPECT_EQ(word(0x0522), uint16_t(entry - 1));
    EXPECT_EQ(word(0x0524), 0x0085);
    EXPECT_EQ(word(kRecord + 0x22), entry);  // the caller's own words hold the entry
    EXPECT_EQ(word(kRecord + 0x06), 0x0500);
  }
}

// mem_fill_words_far: X words from offset V of a 24-bit pointer get V; X = 0 wraps to 65,536
// words (Y wraps too, so bank $7F is written over twice), all inside chunk calls.
TEST_F(GameScriptLibrary, FillOfWordsThroughALongPointer) {
  struct Case {
    uint16_t count, value, pointer;
  };
  for (const Case& k : {Case{3, 0x0010, 0x2000}, Case{1, 0x0000, 0x2100}, Case{0, 0x0000, 0x0000}}) {
    SCOPED_TRACE(testing::Message() << "count " << k.count << " value $" << std::hex << k.value);
    setImm(0x83F835, k.value);
    start(0x83F833, k.pointer, k.count);
    poke(kRecord + 0x08, 0x007F);  // the pointer's bank
    std::vector<uint8_t> before(twin->native->ram, twin->native->ram + 0x20000);
    ListingRun r = run(kStop, 200, k.count ? 1 : 0);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    uint32_t words = k.count ? k.count : 0x10000;
    EXPECT_EQ(r.native, 3u + 5u * words + 1u);
    const uint8_t* ram = twin->native->ram;
    for (uint32_t i = 0; i < std::min(words, 0x8000u); i++) {
      uint32_t at = 0x10000 + ((k.pointer + k.value + 2 * i) & 0xffff);
      ASSERT_EQ(ram[at] | ram[at + 1] << 8, k.value) << i;
    }
    if (k.count) {
      EXPECT_EQ(ram[0x10000 + k.pointer + k.value + 2 * k.count], before[0x10000 + k.pointer + k.value + 2 * k.count]);
    }
    EXPECT_EQ(twin->native->cpu->x, 0);
  }
}

// pal_cycle_process: a colour list that begins with its end word never sleeps; one with colours
// writes a step into the palette shadow, marks the palette and sleeps.
TEST_F(GameScriptLibrary, PaletteCycleProcessLoops) {
  setImm(0x83F923, 0x00FF);
  setImm(0x83F92C, 0x00FF);
  setImm(0x83F936, 0x001E);
  setImm(0x83F93F, 0x00FF);
  image.put(0x869000, {0x02, 0x10, 0x05, 0x00, 0x80});                    // 2 colours from 16; end first
  image.put(0x869100, {0x03, 0x20, 0x05, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0xFF, 0xFF});
  for (bool endFirst : {true, false}) {
    SCOPED_TRACE(endFirst ? "end word first" : "three colours");
    start(0x83F921);
    twin->setCpu([&] {
      Cpu c = *twin->native->cpu;
      c.k = 0x83;
      c.pc = 0xF921;
      return c;
    }());
    poke(kRecord + 0x32, endFirst ? 0x9000 : 0x9100);
    poke(kRecord + 0x34, 0x0086);
    ListingRun r = listing_runUntil(*twin, 0x85DDF9, 30, 1, 0x83F400, 0x83FFFF);
    ASSERT_EQ(r.fault, "");
    EXPECT_EQ(r.missed, 0);
    if (endFirst) {
      EXPECT_FALSE(r.reached);
      EXPECT_EQ(r.hooked, 30);
      EXPECT_GE(twin->native->cpu->pc, 0xF946);
      EXPECT_LE(twin->native->cpu->pc, 0xF956);
    } else {
      ASSERT_TRUE(r.reached);
      EXPECT_EQ(word(0xB8DC + 0x40), 0x001F);  // colours 32, 33, 34
      EXPECT_EQ(word(0xB8DC + 0x42), 0x03E0);
      EXPECT_EQ(word(0xB8DC + 0x44), 0x7C00);
      EXPECT_EQ(twin->native->cpu->a, 5);  // the sleep count
    }
  }
}

// The fade processes: a step per resumption (proc_sleep returns at once here) until bit 4 of
// the stepped shadow word is set, which ends the process without storing it.
TEST_F(GameScriptLibrary, FadeProcessesStepUntilBitFour) {
  struct Case {
    uint32_t entry;
    uint16_t from, to;
    int steps;
  };
  const Case cases[] = {
      {0x83FC76, 0x0000, 0x000F, 15}, {0x83FC76, 0x001F, 0x002F, 16}, {0x83FC76, 0x000F, 0x000F, 0},
      {0x83FC8E, 0x000F, 0x0000, 15}, {0x83FC8E, 0x0010, 0x0000, 16}, {0x83FC8E, 0x0000, 0x0000, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " from $" << k.from);
    start(k.entry);
    twin->setCpu([&] {
      Cpu c = *twin->native->cpu;
      c.k = uint8_t(k.entry >> 16);
      c.pc = uint16_t(k.entry);
      return c;
    }());
    poke(kRecord + 0x26, 0x0001);
    poke(0x1908, k.from);
    ListingRun r = run(kExit, 400);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0);
    EXPECT_EQ(word(0x1908), k.to);
    EXPECT_EQ(r.hooked, k.steps + 2);  // to the first sleep, one per step, the last up to the exit
  }
}

// vid_dma_to_vram and vid_dma_to_cgram: the registers in the listed order, the transfer started
// by MDMAEN in the middle of a chunk chain, the stacked argument read in place and left there.
TEST_F(GameScriptLibrary, ImmediateDmaIntoVramAndCgram) {
  setImm(0x83FF3A, 0x0018);  // BBAD0: VRAM data
  setImm(0x83FF53, 0x0001);  // DMAP0: two registers
  setImm(0x83FF59, 0x0080);  // VMAIN: step after the high byte
  setImm(0x83FF5F, 0x0001);  // MDMAEN: channel 0
  setImm(0x83FF04, 0x0000);
  setImm(0x83FF0B, 0x0022);  // CGRAM data
  setImm(0x83FF29, 0x0001);
  std::vector<uint8_t> data(64);
  for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 5 + 1);
  image.put(0x87A000, data);
  struct Case {
    const char* what;
    const char* call;
    std::vector<uint16_t> writes;
  };
  const Case cases[] = {
      {"vram", "LDA #$FF87\nPHA\nLDA #$A000\nLDX #$1200\nLDY #$0040\nJSL $83FF32\nPLA\nstop: BRA stop",
       {0x2116, 0x2117, 0x4301, 0x4302, 0x4302, 0x4303, 0x4304, 0x4305, 0x4305, 0x4306, 0x4300, 0x2115, 0x420B}},
      {"cgram", "LDA #$0040\nPHA\nLDA #$A000\nLDX #$FF87\nLDY #$FF10\nJSL $83FF00\nPLA\nstop: BRA stop",
       {0x4300, 0x4301, 0x4301, 0x4302, 0x4302, 0x4303, 0x4304, 0x4305, 0x4305, 0x4306, 0x2121, 0x420B}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    startWith(k.call);
    std::vector<uint16_t> writes;
    while ((uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc) != stop && writes.size() < 100) {
      twin->step();
      ASSERT_EQ(twin->compare(true), "");
      for (const CpuCycle& c : twin->nativeTrace) {
        uint16_t reg = uint16_t(c.adr);
        if (c.kind == CpuCycle::write && (c.adr >> 16) == 0x80 && ((reg >= 0x2100 && reg < 0x2140) || reg >= 0x4200))
          writes.push_back(reg);
      }
    }
    EXPECT_EQ(writes, k.writes);
    const Ppu* ppu = twin->native->ppu;
    for (size_t i = 0; i < 32; i++) {
      uint16_t w = uint16_t(data[2 * i] | data[2 * i + 1] << 8);
      if (k.writes[0] == 0x2116) {
        ASSERT_EQ(ppu->vram[0x1200 + i], w) << i;
      } else {
        ASSERT_EQ(ppu->cgram[0x10 + i] & 0x7fff, w & 0x7fff) << i;
      }
    }
    EXPECT_EQ(twin->native->cpu->a, k.writes[0] == 0x2116 ? 0xFF87 : 0x0040);  // the caller's PLA
    EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
  }
}

// vid_brightness_ramp_wait: each WAI ends the chunk's run; after the NMI's RTI the hook enters
// the chunk again at $83:FFD1 or $FFDF in mode 1. A start value not below the end value writes
// it once, then the final value after one more interrupt.
TEST_F(GameScriptLibrary, BrightnessRampWaitsForEachInterrupt) {
  struct Case {
    uint16_t first, end, last;
    std::vector<uint8_t> values;
  };
  const Case cases[] = {{3, 7, 15, {3, 4, 5, 6, 15}}, {9, 4, 12, {9, 12}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "from " << k.first << " below " << k.end);
    setImm(0x83FFCE, k.first);
    setImm(0x83FFDA, k.end);
    setImm(0x83FFDF, k.last);
    start(0x83FFCC);
    twin->native->nmiEnabled = twin->interp->nmiEnabled = true;
    std::vector<uint8_t> values;
    std::vector<uint32_t> entries;
    int steps = 0;
    while (twin->native->cpu->pc != 0xf004 && steps++ < 2000000) {
      const Cpu& c = *twin->native->cpu;
      uint32_t at = uint32_t(c.k) << 16 | c.pc;
      bool waiting = c.waiting;
      RcTwin::Step s = twin->step();
      ASSERT_EQ(twin->compare(!waiting), "");  // a waiting step is one idle cycle
      if (s.hooked) entries.push_back(at);
      for (const CpuCycle& cy : twin->nativeTrace) {
        if (cy.kind == CpuCycle::write && cy.adr == 0x802100) values.push_back(cy.val);
      }
    }
    EXPECT_EQ(values, k.values);
    EXPECT_EQ(twin->native->ram[0x1908], k.last);
    EXPECT_EQ(twin->native->ppu->brightness, k.last & 15);
    std::vector<uint32_t> expected = {0x83FFCC};
    for (size_t i = 1; i < k.values.size(); i++) expected.push_back(0x83FFD1);
    expected.push_back(0x83FFDF);
    EXPECT_EQ(entries, expected);
  }
}

}  // namespace
