// Routines of the sprite assembly in bank $81 from their listing at their addresses in a
// synthetic image, run from the bank's own manifest entries natively against the interpreter:
// the control-byte routines for $FD, $FE and $FF (the first of them straddles two windows) and
// the grid sprite builder's cell fetchers (block moves from bank $C6, packed groups reached by
// JMP ($A451,X) through the dispatch table of the program bank); and the cases that the
// manifest decodes inside that table.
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
#include "tests/support/listing_steps.h"
#include "tests/support/listing_sprite_assembly.h"

namespace {

constexpr uint16_t kDirect = 0x0000;   // the system direct page
constexpr uint16_t kStaging = 0x76BC;  // w_tileStaging

class GameSpriteAssembly : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_spriteFetchers, &image, &error)) << error;
    manifests = listing_manifests(listing_spriteFetchers, rc_manifest_81);
    std::mt19937 rng(14);
    image.randomizeImmediates(manifests, rng);
    // The dispatch table's entries for the control bytes $FD, $FE and $FF.
    image.put(0x81A451 + 2 * 0xFD, {0xEF, 0xA3, 0x11, 0xA4, 0x32, 0xA4});
  }
  void setImm(uint32_t adr, uint16_t value) { ASSERT_TRUE(listing_setImmediate(image, listing_spriteFetchers, adr, value)); }
  // A JSR from $81:F000 to target with A, dp $0E = r and Y = the fetch offset; D = kDirect, DB = $7E.
  void start(uint16_t target, uint16_t r, uint16_t y, uint16_t staging) {
    char source[96];
    std::snprintf(source, sizeof source, ".a16\n.i16\nJSR $%04X\nstop: BRA stop\n", target);
    std::string error;
    ASSERT_TRUE(image.assemble(0x81F000, source, {}, &error)) << error;
    twin.reset();
    std::string report;
    twin = listing_newTwin(image, manifests, listing_callerState(0x81F000, kDirect, 0x7e, r, 0, y), 7, &report);
    ASSERT_TRUE(twin) << report;
    poke(kDirect + 0x0E, r);
    poke(kDirect + 0x1A, staging);
  }
  void poke(uint32_t adr, uint16_t value) { rc_poke16(*twin, 0x7e0000 | adr, value); }
  uint16_t word(uint32_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }
  std::vector<std::pair<uint32_t, uint64_t>> chains() {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (int n = 0; n < 200 && twin->native->cpu->pc != 0xF003; n++) {
      const Cpu& c = *twin->native->cpu;
      uint32_t at = uint32_t(c.k) << 16 | c.pc;
      RcTwin::Step s = twin->step();
      EXPECT_EQ(twin->compare(true), "");
      if (s.hooked) out.push_back({at, s.count});
    }
    EXPECT_EQ(twin->native->cpu->pc, 0xF003);
    return out;
  }

  RcImage image{0x80000};
  RcManifests manifests;
  std::unique_ptr<RcTwin> twin;
};

TEST(GameSpriteAssemblyListing, ManifestCasesAreTheListedInstructions) {
  EXPECT_EQ(listing_checkRoutines(listing_spriteFetchers, rc_manifest_81), "");
}

// The control-byte routines: four words into w_tileStaging at dp $1A; codes 11 whole, 10
// masked, 01 masked with its bytes swapped; Y past the group's 7 or 8 bytes. The $FD routine's
// LDA at $81:A3FF takes its operand from $A400: the chunk of $A000 runs it, the chunk of $A400
// goes on at $A401.
TEST_F(GameSpriteAssembly, ControlByteRoutines) {
  setImm(0x81A408, 0x00FF);
  setImm(0x81A42A, 0x00FF);
  image.put(0x869000, {0x11, 0x12, 0x21, 0x22, 0x31, 0x32, 0x41, 0x42});
  struct Case {
    uint16_t entry;
    uint16_t fourth, yAfter;
    std::vector<std::pair<uint32_t, uint64_t>> chains;
  };
  const Case cases[] = {
      {0xA3EF, 0x4100, 0x0007, {{0x81A3EF, 10}, {0x81A401, 9}}},
      {0xA411, 0x0041, 0x0007, {{0x81A411, 18}}},
      {0xA432, 0x4241, 0x0008, {{0x81A432, 18}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    start(k.entry, 0, 0x0000, 0x0040);
    poke(kDirect + 0x46, 0x9000);  // the group's data at $86:9000
    poke(kDirect + 0x48, 0x0086);
    EXPECT_EQ(chains(), k.chains);
    EXPECT_EQ(word(kStaging + 0x40), 0x1211);
    EXPECT_EQ(word(kStaging + 0x42), 0x2221);
    EXPECT_EQ(word(kStaging + 0x44), 0x3231);
    EXPECT_EQ(word(kStaging + 0x46), k.fourth);
    EXPECT_EQ(twin->native->cpu->y, k.yAfter);
    EXPECT_EQ(twin->native->cpu->x, 0x0040);
  }
}

// The eight cell fetchers: the copy fetchers move count + 1 bytes from bank $C6 with one MVN
// case repeated inside the chunk; the packed ones compute the record address r x stride + base
// by shifts and additions and leave by JMP ($A451,X), whose control-byte routine returns to the
// builder.
TEST_F(GameSpriteAssembly, CellFetchers) {
  setImm(0x81A654, 0x8000);  // source bases in bank $C6
  setImm(0x81A669, 0x9000);
  setImm(0x81A65B, kStaging);  // destination bases
  setImm(0x81A670, kStaging);
  setImm(0x81A65F, 0x001F);  // 32 bytes
  setImm(0x81A674, 0x000F);  // 16 bytes
  const uint16_t packedAt[] = {0xA67B, 0xA696, 0xA6B0, 0xA6C8, 0xA6DE, 0xA6F5};
  const int strides[] = {7, 6, 5, 4, 3, 2};
  const uint32_t bases[] = {0x81A682, 0x81A69C, 0x81A6B4, 0x81A6CA, 0x81A6E1, 0x81A6F6};
  const uint32_t banks[] = {0x81A687, 0x81A6A1, 0x81A6B9, 0x81A6CF, 0x81A6E6, 0x81A6FB};
  const uint32_t masks[] = {0x81A68E, 0x81A6A8, 0x81A6C0, 0x81A6D6, 0x81A6ED, 0x81A702};
  for (int i = 0; i < 6; i++) {
    setImm(bases[i], uint16_t(0xA000 + 0x100 * i));
    setImm(banks[i], 0x0086);
    setImm(masks[i], 0x00FF);
  }
  std::vector<uint8_t> block(64);
  for (size_t i = 0; i < block.size(); i++) block[i] = uint8_t(3 * i + 7);
  std::vector<uint8_t> mirrored(0x100);
  image.put(0x868000 + 5 * 8, block);  // bank $C6 shows bank $86: r = 5 from $8000
  image.put(0x869000 + 5 * 8, block);
  const uint16_t r = 3;
  for (int i = 0; i < 6; i++) {
    // The record r: control byte $FF, then eight data bytes (two of them past a short stride).
    std::vector<uint8_t> record = {0xFF, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58};
    image.put(0x860000 | uint32_t(0xA000 + 0x100 * i + r * strides[i]), record);
  }
  struct Case {
    uint16_t entry;
    uint16_t r;
    int bytes;
  };
  std::vector<Case> cases = {{0xA651, 5, 32}, {0xA666, 5, 16}};
  for (int i = 0; i < 6; i++) cases.push_back({packedAt[i], r, 8});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    start(k.entry, k.r, 0x0001, 0x0080);
    std::vector<std::pair<uint32_t, uint64_t>> calls = chains();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].first, 0x810000u | k.entry);
    const uint8_t* ram = twin->native->ram + kStaging + 0x80;
    if (k.bytes > 8) {
      EXPECT_EQ(calls.size(), 1u);  // the whole block move in one chain
      for (int b = 0; b < k.bytes; b++) ASSERT_EQ(ram[b], block[size_t(b)]) << b;
      EXPECT_EQ(twin->native->cpu->db, 0x7E);
      EXPECT_EQ(calls[0].second, 10u + uint64_t(k.bytes) + 1u);
    } else {
      EXPECT_EQ(calls.size(), 2u);  // the fetcher up to its JMP, then the control-byte routine
      EXPECT_EQ(calls[1].first, 0x81A432u);
      const uint8_t want[8] = {0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58};
      for (int b = 0; b < 8; b++) ASSERT_EQ(ram[b], want[b]) << b;
      EXPECT_EQ(word(kDirect + 0x46), uint16_t(0xA000 + 0x100 * (&k - &cases[2]) + r * strides[&k - &cases[2]]));
    }
  }
}

// The cases decoded inside tile_unpack_dispatch_table ($81:A464-$A5B7, a byte range of entry
// words read as code): whatever the entries hold, they decode memory-safely, the report can
// only name that run, and each case runs as the interpreter runs those bytes.
TEST(GameSpriteAssemblyTable, DispatchTableBytesDecodeAsCases) {
  for (int seed = 1; seed <= 3; seed++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RcImage image;
    std::mt19937 rng{uint32_t(seed)};
    std::vector<uint8_t> table(0x200);
    for (size_t i = 0; i < table.size(); i += 2) {
      uint16_t entry = uint16_t(0x8402 + (rng() % 0x2000));  // routine addresses of the family
      table[i] = uint8_t(entry);
      table[i + 1] = uint8_t(entry >> 8);
    }
    image.put(0x81A451, table);
    RcManifests man = RcManifests::from(rc_manifest_81, 0x81A451, 0x81A650);
    ASSERT_EQ(man.runs.size(), 1u);
    RcTwin twin(image, man);
    ASSERT_TRUE(twin.ok());
    EXPECT_TRUE(twin.decodeLines.empty() || twin.decodeLines.find("tile_unpack_dispatch_table") != std::string::npos)
        << twin.decodeLines;
    EXPECT_EQ(twin.decodeLines.find('\n'), twin.decodeLines.empty() ? std::string::npos : twin.decodeLines.size() - 1);
    const RcWindow* w = rc_window(0x2069);
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w->count, 0);
    for (int i = 0; i < w->count; i += 9) {
      Cpu st = rc_randomCpu(rng, 0, false);
      st.k = 0x81;
      st.pc = uint16_t(w->cases[i].adr);
      twin.fillRam(rng);
      twin.setCpu(st);
      RcTwin::Step s = twin.step();
      EXPECT_TRUE(s.hooked || st.intWanted);
      EXPECT_EQ(twin.compare(true), "") << std::hex << w->cases[i].adr;
    }
  }
}

}  // namespace
