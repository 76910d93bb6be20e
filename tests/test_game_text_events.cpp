// Routines of bank $85 from their listing at their addresses in a synthetic image, run from
// the bank's own manifest entries natively against the interpreter: the event checks that take
// over their caller's process (a 16-bit pull, one 8-bit pull between SEP and REP), the text
// window area product, and the graphics stream decompressor's entry, plain token loop (its
// indirect jumps through the loop and run vectors) and interleaved loop head.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_85.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/listing_steps.h"
#include "tests/support/listing_text_events.h"

namespace {

constexpr uint16_t kRecord = 0x0300;  // the calling process's record, the direct page
constexpr uint16_t kCount = 0x0770, kSleeps = 0x0772, kRemoved = 0x0774;

class GameTextEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_textAndEvents, &image, &error)) << error;
    const std::pair<uint32_t, const char*> standIns[] = {
        {0x83A5F1, "LDA $0770\nRTL"},   // game_count_active_players
        {0x83A60A, "RTL"}, {0x85E1CE, "RTL"}, {0x85E0D8, "RTL"}, {0x8489BA, "RTL"},
        {0x85DDF9, "INC $0772\nRTL"},   // proc_sleep
        {0x84FD4E, "STA $0774\nRTL"},   // obj_remove_from_draw_list
        {0x85B003, "l1: BRA l1"},        // game_play_event_match
        {0x85B1B5, "l2: BRA l2"},        // game_play_special_match
        {0x85BB17, "l3: BRA l3"},        // the decompressor's fill run and end
        {0x85BC7C, "l4: BRA l4"},        // its lane fill run and end
        {0x85BF00, "LDA $0000,X\nSTA $0000,Y\nJMP ($1900)"},  // a one-word copy rung
    };
    for (const auto& [org, source] : standIns) {
      ASSERT_TRUE(image.assemble(org, std::string(".a16\n.i16\n") + source, {}, &error)) << error;
    }
    manifests = listing_manifests(listing_textAndEvents, rc_manifest_85);
    std::mt19937 rng(85);
    image.randomizeImmediates(manifests, rng);
  }
  void setImm(uint32_t adr, uint16_t value) { ASSERT_TRUE(listing_setImmediate(image, listing_textAndEvents, adr, value)); }
  void setValues(const std::map<uint32_t, uint16_t>& values) {
    for (const auto& [adr, value] : values) setImm(adr, value);
  }
  // The caller at org (its loop labelled "stop"), two consoles, D = kRecord, DB = $7E.
  void start(uint32_t org, const std::string& source, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0) {
    std::string error;
    ASSERT_TRUE(image.assemble(org, ".a16\n.i16\n" + source + "\nstop: BRA stop\n", {}, &error)) << error;
    stop = image.label("stop");
    twin.reset();
    std::string report;
    twin = listing_newTwin(image, manifests, listing_callerState(org, kRecord, 0x7e, a, x, y), 7, &report);
    ASSERT_TRUE(twin) << report;
    for (uint16_t w : {kCount, kSleeps, kRemoved}) poke(w, 0);
  }
  void poke(uint32_t adr, uint16_t value) { rc_poke16(*twin, 0x7e0000 | adr, value); }
  uint16_t word(uint16_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }
  uint32_t at() const { return uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc; }
  // Steps until the native console stands at one of the addresses.
  void runTo(std::vector<uint32_t> ends, int maxSteps = 5000) {
    ListingRun r = listing_runWhile(
        *twin,
        [&](const Snes* s) {
          uint32_t a = uint32_t(s->cpu->k) << 16 | s->cpu->pc;
          for (uint32_t e : ends) {
            if (a == e) return false;
          }
          return true;
        },
        maxSteps, 1, 0x85AC00, 0x85BBFF);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(r.missed, 0) << "the first at $" << std::hex << r.firstMiss;
  }

  RcImage image;
  RcManifests manifests;
  std::unique_ptr<RcTwin> twin;
  uint32_t stop = 0;
};

TEST(GameTextEventsListing, ManifestCasesAreTheListedInstructions) {
  EXPECT_EQ(listing_checkRoutines(listing_textAndEvents, rc_manifest_85), "");
}

// game_check_selection_event: an ordinary return unless the player count and the chosen
// fighter match; then its own return address is pulled (16-bit PLA, SEP, 8-bit PLA, REP), the
// display object flashes, and the long call at $85:AFFF returns into $85:B003.
TEST_F(GameTextEvents, SelectionEventTakesOverTheCaller) {
  setValues({{0x85AFA4, 0x0002}, {0x85AFAF, 0x0001}, {0x85AFB7, 0x0005}, {0x85AFD6, 0x0003},
             {0x85AFDE, 0x1234}});
  struct Case {
    const char* what;
    uint16_t count, winner, p1, p2;
    bool takeOver;
  };
  const Case cases[] = {
      {"player 1's choice", 2, 1, 5, 9, true},
      {"player 2's choice", 2, 2, 9, 5, true},
      {"player 2's choice ignored", 2, 1, 9, 5, false},
      {"another count", 3, 1, 5, 5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    start(0x80F000, "JSL $85AFA0");
    poke(kCount, k.count);
    poke(0x327E, k.winner);
    poke(0x3288, k.p1);
    poke(0x328A, k.p2);
    poke(0x32AC, 0x0006);
    poke(0x32AE, 0x0008);
    poke(0x2690 + 6, 0x7777);
    runTo({stop, 0x85B003});
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(at(), k.takeOver ? 0x85B003u : stop);
    EXPECT_EQ(rc_mode(&c), 0);
    if (k.takeOver) {
      EXPECT_EQ(c.sp, 0x1ff0);  // the caller's stack, its JSL's three bytes gone
      EXPECT_EQ(word(kSleeps), 6);
      EXPECT_EQ(word(0x2690 + 6), 0x0000);
      EXPECT_EQ(word(kRemoved), 0x0008);
      EXPECT_EQ(word(kRecord + 0x2E), 0);
    } else {
      EXPECT_EQ(word(kSleeps), 0);
      EXPECT_EQ(word(0x2690 + 6), 0x7777);
    }
  }
}

// The special-match checks: each condition that fails returns; when all hold, the take-over
// and the jump or fall into $85:B1B5 with the side in +$3E and the parameter in +$5A.
TEST_F(GameTextEvents, SpecialMatchChecksTakeOverTheCaller) {
  setValues({{0x85B0E7, 0x0004}, {0x85B0F0, 0x0003}, {0x85B0F5, 0x0780}, {0x85B0FA, 0x0782},
             {0x85B0FF, 0x0784}, {0x85B104, 0x0786}, {0x85B109, 0x0788}, {0x85B113, 0x0001},
             {0x85B118, 0x0790}, {0x85B11D, 0x0792}, {0x85B122, 0x0794}, {0x85B127, 0x0796},
             {0x85B12C, 0x0798}, {0x85B133, 0x00AA}, {0x85B14F, 0x0009}, {0x85B155, 0x5A5A},
             {0x85B163, 0x07A0}, {0x85B16E, 0x07A2}, {0x85B175, 0x0033}, {0x85B17D, 0x0002},
             {0x85B185, 0x0004}, {0x85B195, 0xFFFF}, {0x85B199, 0x0040}, {0x85B1A4, 0x0030},
             {0x85B1B0, 0x6B6B}});
  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t side, winner, count, listPos, nonZero, stamp, buttons;
    bool takeOver;
  };
  const Case cases[] = {
      {"list: first set", 0x85B0E4, 0, 1, 2, 4, 0, 0, 0, true},
      {"list: second set", 0x85B0E4, 0, 2, 2, 4, 0, 0, 0, true},
      {"list: cancelling count", 0x85B0E4, 0, 1, 3, 4, 0, 0, 0, false},
      {"list: other position", 0x85B0E4, 0, 1, 2, 5, 0, 0, 0, false},
      {"list: a word not zero", 0x85B0E4, 0, 1, 2, 4, 0x0784, 0, 0, false},
      {"trigger: side 0", 0x85B163, 0, 0, 0, 0, 0, 0x0FF0, 0x0010, true},
      {"trigger: side 7", 0x85B163, 7, 0, 0, 0, 0, 0x0FF0, 0x0020, true},
      {"trigger: across the counter's wrap", 0x85B163, 0, 0, 0, 0, 0, 0xFFF0, 0x0010, true},
      {"trigger: too late", 0x85B163, 0, 0, 0, 0, 0, 0x0F00, 0x0010, false},
      {"trigger: stamp ahead", 0x85B163, 0, 0, 0, 0, 0, 0x1030, 0x0010, true},
      {"trigger: no button", 0x85B163, 0, 0, 0, 0, 0, 0x0FF0, 0x0001, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    char call[32];
    std::snprintf(call, sizeof call, "JSL $%06X", k.entry);
    start(0x80F000, call);
    poke(kRecord + 0x06, k.side);
    poke(kRecord + 0x3E, 0x1111);
    poke(kRecord + 0x5A, 0x2222);
    poke(0x327E, k.winner);
    poke(kCount, k.count);
    poke(0x3284, k.listPos);
    for (uint16_t w = 0x0780; w < 0x07A4; w += 2) poke(w, 0);
    poke(0x0788, 0x00AA);  // (+$1A) of the first set
    poke(0x0798, 0x00AA);  // and of the second
    if (k.nonZero) poke(k.nonZero, 1);
    poke(k.side ? 0x07A2 : 0x07A0, 0x0033);
    poke(0x2EE4, 0x0002);
    poke(0x3270, 0x0004);
    poke(0x1906, k.stamp >= 0xFFF0 ? 0x0005 : 0x1000);
    poke(0x32CE, k.stamp);
    poke(0x2E82, k.buttons);
    poke(0x2E84, 0);
    runTo({stop, 0x85B1B5});
    EXPECT_EQ(at(), k.takeOver ? 0x85B1B5u : stop);
    if (k.takeOver) {
      EXPECT_EQ(twin->native->cpu->sp, 0x1ff0);
      bool list = k.entry == 0x85B0E4;
      EXPECT_EQ(word(kRecord + 0x5A), list ? 0x5A5A : 0x6B6B);
      EXPECT_EQ(word(kRecord + 0x3E), list ? uint16_t(k.winner - 1) : k.side);
      if (list) {
        EXPECT_EQ(word(0x3284), 9);
      }
    } else {
      EXPECT_EQ(word(kRecord + 0x5A), 0x2222);
    }
  }
}

// text_window_area: the two low bytes through the hardware multiplier, the 8-bit stores between
// SEP and REP and four NOPs before the product is read.
TEST_F(GameTextEvents, WindowAreaUsesTheLowBytes) {
  struct Case {
    uint16_t width, height, area;
  };
  for (const Case& k : {Case{3, 2, 6}, Case{257, 1, 1}, Case{255, 255, 65025}, Case{0, 9, 0}}) {
    SCOPED_TRACE(testing::Message() << k.width << " x " << k.height);
    start(0x85F000, "JSR $B9D7", k.width, 0, k.height);
    runTo({stop});
    EXPECT_EQ(at(), stop);
    EXPECT_EQ(twin->native->cpu->a, k.area);
    EXPECT_EQ(rc_mode(twin->native->cpu), 0);
  }
}

// tile_decompress_lz in plain mode: the header read, the loop vector set, near copies (one byte
// in 8-bit A between SEP and REP) and a far copy through the run vector, each ending with a JMP
// through a vector that ends the chunk's run; the end mark reaches the fill handler.
TEST_F(GameTextEvents, DecompressorPlainTokens) {
  setValues({{0x85BA0E, 0x00FF}, {0x85BA15, 0x0002}, {0x85BA4C, 0xBA5E}, {0x85BA72, 0x001F},
             {0x85BA8E, 0x00FF}, {0x85BA94, 0x0070}, {0x85BAA6, 0x0001}});
  image.put(0x85BDEC, {0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF, 0x00, 0xBF});  // rungs: the stand-in
  // Size 8, plain; near copy d = 0, near copy d = 2, far copy (offset 3, length field 0), end.
  image.put(0x869000, {0x08, 0x00, 0x00, 0x20, 0x22, 0x80, 0x03, 0x00, 0x00});
  start(0x80F000, "JSL $85B9FC");
  poke(kRecord + 0x72, 0x5555);
  poke(kRecord + 0x66, 0x2000);  // the region $7E:2000-$2007
  poke(kRecord + 0x68, 0x007E);
  poke(kRecord + 0x6A, 0x9000);  // the stream at $86:9000
  poke(kRecord + 0x6C, 0x0086);
  poke(0x2008, 0x4241);          // the bytes above the region
  runTo({0x85BB17});
  ASSERT_EQ(at(), 0x85BB17u);
  const uint8_t* ram = twin->native->ram;
  EXPECT_EQ(word(kRecord + 0x72), 0);
  EXPECT_EQ(word(kRecord + 0x74), 8);
  EXPECT_EQ(word(kRecord + 0x76), 0);
  EXPECT_EQ(word(kRecord + 0x6A), 0x9007);  // at the end mark
  EXPECT_EQ(word(0x1900), 0xBA5E);
  EXPECT_EQ(word(0x1902), 0xBF00);
  EXPECT_EQ(ram[0x2007], 0x41);  // near copy: the byte just above
  EXPECT_EQ(ram[0x2006], 0x42);  // d = 2: from $2009
  EXPECT_EQ(twin->native->cpu->db, 0x7E);
  // Far copy: P = $2006 - 1 - 1 - 0 = $2004, X = P + 3 + 1 = $2008; the rung moved that word.
  EXPECT_EQ(twin->native->cpu->y, 0x2004);
  EXPECT_EQ(twin->native->cpu->x, 0x2008);
  EXPECT_EQ(ram[0x2004], 0x41);
  EXPECT_EQ(ram[0x2005], 0x42);
}

// The interleaved loop head ($85:BBA4, re-entered in mode 1 through the loop vector after each
// counting run): the odd lane first, then at the lane stop the second pass from the top of the
// even lane; a counting run stores u, u - 1, ... downward, 0 going on to 255.
TEST_F(GameTextEvents, DecompressorInterleavedCountingRuns) {
  setValues({{0x85BBC8, 0x001F}, {0x85BBCC, 0x0001}});
  // Two counting runs of 3 + 1 bytes, the second from u = 1, then the end mark.
  image.put(0x869100, {0x23, 0x30, 0x23, 0x01, 0x00});
  for (uint16_t dest : {0x2000, 0x0000}) {
    SCOPED_TRACE(testing::Message() << "destination $" << std::hex << dest);
    start(0x80F000, "NOP");
    Cpu st = *twin->native->cpu;
    st.k = 0x85;
    st.pc = 0xBBA4;
    cpu_setFlags(&st, 0x20);  // as the handlers leave it
    st.y = uint16_t(dest + 9);  // the first pass's start: size 8, one byte higher
    twin->setCpu(st);
    poke(kRecord + 0x66, dest);
    poke(kRecord + 0x74, 8);
    poke(kRecord + 0x7A, uint16_t(dest + 1));
    poke(kRecord + 0x6A, 0x9100);
    poke(kRecord + 0x6C, 0x0086);
    poke(0x1900, 0xBBA4);
    runTo({0x85BC7C});
    ASSERT_EQ(at(), 0x85BC7Cu);
    const uint8_t* ram = twin->native->ram;
    const uint8_t expected[8] = {0xFE, 0x2D, 0xFF, 0x2E, 0x00, 0x2F, 0x01, 0x30};
    for (int i = 0; i < 8; i++) EXPECT_EQ(ram[dest + i], expected[i]) << i;
    EXPECT_EQ(word(kRecord + 0x7A), 0);
    // The second pass started at the top of the even lane; with destination 0 it is set there
    // once more when P meets the cleared lane stop, before the end mark is read.
    EXPECT_EQ(twin->native->cpu->y, dest ? 0x2000 : 0x0008);
    EXPECT_EQ(word(kRecord + 0x6A), 0x9104);
  }
}

// scene_setup_arena: the chain of set-up calls, the data bank $80 for one call (PEA, PLB, PLB),
// the block move from ROM bank $E9 inside one chunk call, and the two endings by the fade flag.
TEST_F(GameTextEvents, ArenaSetUpCopiesItsBlockAndEndsByTheFadeFlag) {
  const uint32_t calls[] = {0x83F0EA, 0x85E35D, 0x84F8C7, 0x85BEA8, 0x85E515, 0x82F006, 0x82F04F,
                            0x82E892, 0x82EB4B, 0x82F20D, 0x8083A3, 0x85E36B, 0x83F134};
  std::string error;
  for (uint32_t c : calls) ASSERT_TRUE(image.assemble(c, "RTL", {}, &error)) << error;
  // vid_fill_vram_fixed notes the data bank it runs with
  ASSERT_TRUE(image.assemble(0x85D7C4, ".a16\nPHB\nSEP #$20\nPLA\nSTA $0778\nREP #$20\nRTL", {}, &error)) << error;
  ASSERT_TRUE(image.assemble(0x83FC38, ".a16\nLDA #$0FAD\nSTA $0776\nRTL", {}, &error)) << error;
  setValues({{0x85B450, 0x0000}, {0x85B4AD, 0x9000}, {0x85B4B0, 0x2400}, {0x85B4B3, 0x0009},
             {0x85B4CA, 0x0080}});
  image.put(0x80860E + 2 * 3, {0x11, 0x11});
  image.put(0x808622 + 2 * 3, {0x22, 0x22});
  image.put(0x808636 + 2 * 3, {0x33, 0x33});
  const std::vector<uint8_t> block = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (size_t i = 0; i < block.size(); i++) {  // bank $E9 under the cartridge's mirroring
    uint32_t a = 0xE99000 + uint32_t(i);
    image.bytes[(((a >> 16) & 0x7f) << 15 | (a & 0x7fff)) & (image.bytes.size() - 1)] = block[i];
  }
  for (uint16_t flag : {0x0000, 0x8000}) {
    SCOPED_TRACE(testing::Message() << "fade flag $" << std::hex << flag);
    start(0x80F000, "JSL $85B447", flag);
    poke(0x3270, 3);
    poke(0x19B2, 0x4444);
    poke(0x19B4, 0x5555);
    poke(0x1908, 0x000F);
    poke(0x0776, 0);
    runTo({stop});
    ASSERT_EQ(at(), stop);
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.sp, 0x1ff0);
    EXPECT_EQ(c.db, 0x7E);
    EXPECT_EQ(twin->native->ram[0x0778], 0x80);  // the data bank inside vid_fill_vram_fixed
    EXPECT_EQ(word(0x19B2), 0);                  // a clear count of 0 clears one word
    EXPECT_EQ(word(0x19B4), 0x5555);
    EXPECT_EQ(word(0x332C), 0x1111);
    EXPECT_EQ(word(0x3272), 0x2222);
    EXPECT_EQ(word(0x3274), 0x3333);
    for (size_t i = 0; i < 10; i++) EXPECT_EQ(twin->native->ram[0x2400 + i], block[i]) << i;
    EXPECT_NE(twin->native->ram[0x240A], block[10]);
    EXPECT_EQ(word(0x1908), flag ? 0x000F : 0x008F);
    EXPECT_EQ(word(0x0776), flag ? 0x0FAD : 0x0000);
  }
}

}  // namespace
