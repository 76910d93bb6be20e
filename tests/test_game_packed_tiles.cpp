// The packed-tile decompressor of bank $81: a synthetic bank laid out by the routines' rule,
// decoded with the game's own manifest entries, unpacks tiles natively and interpreted with
// the same state and bus traffic; what it unpacks is checked against a model of the
// packed-tile format (which catches a wrong rule, where the two consoles would agree).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gen/bank_81.h"
#include "gen/rc_decode.h"
#include "gen/rc_helpers.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/listing_packed_tiles.h"
#include "tests/support/rc_harness.h"

namespace {

constexpr uint16_t kReturn = 0xc000;  // the stager's caller, where the fourth routine returns
constexpr uint16_t kStack = 0x1ff0;
constexpr uint32_t kRomTiles = 0x828000;  // packed tiles kept in ROM, as the game keeps them

// Routines with instructions on both sides of a window edge: one more chunk call each.
const std::set<int> kStraddling = {0x23, 0x46, 0x63, 0x80, 0x9f, 0xbd, 0xde, 0xfd};

int codeOf(int n, int word) { return (n >> (6 - 2 * word)) & 3; }

// ---------------------------------------------------------------------------------------
// The packed-tile format, from the data's point of view: four control bytes name a routine
// each, whose four 2-bit codes say how each output word is built from the data run.
// ---------------------------------------------------------------------------------------

using Peek = std::function<uint8_t(uint32_t)>;

struct Unpacked {
  std::map<uint32_t, uint8_t> bytes;  // output bytes by 24-bit address, the last write kept
  std::array<uint8_t, 4> ctrl{};
  std::array<int, 4> routine{};
  uint16_t y = 0, x = 0, a = 0;
  uint64_t instructions = 0;  // what the routines and the entry execute
};

// One control byte's group: the four words at DB:$76BC + out, read from src + y onward.
// Returns whether a word was stored; `a` is then the last one.
bool unpackGroup(const Peek& peek, uint32_t src, uint16_t* y, int n, const uint16_t andImm[4],
                 uint8_t db, uint16_t out, Unpacked* u, uint16_t* a) {
  bool stored = false;
  u->instructions += 2;  // LDX and RTS
  for (int j = 0; j < 4; j++) {
    int code = codeOf(n, j);
    uint16_t w = 0;
    if (code != 0) {
      uint8_t s0 = peek((src + *y) & 0xffffff), s1 = peek((src + *y + 1) & 0xffffff);
      w = uint16_t(s0 | s1 << 8);
    }
    switch (code) {
      case 0: w = 0; break;
      case 1: w = uint16_t(w & andImm[j]); w = uint16_t(w << 8 | w >> 8); *y += 1; break;
      case 2: w = uint16_t(w & andImm[j]); *y += 1; break;
      case 3: *y += 2; break;
    }
    u->instructions += code == 0 ? 1 : code == 1 ? 5 : 4;
    uint32_t at = (uint32_t(db) << 16) + 0x76bc + out + 2 * j;
    u->bytes[at & 0xffffff] = uint8_t(w);
    u->bytes[(at + 1) & 0xffffff] = uint8_t(w >> 8);
    if (code != 0) {
      *a = w;
      stored = true;
    }
  }
  return stored;
}

// A whole tile from its 24-bit address; dp20 is the byte above the fourth control byte.
Unpacked unpackTile(const Peek& peek, uint32_t src, uint16_t x0, uint8_t db, uint8_t dp20,
                    const PackedTileEntry& e, const PackedTileMasks& m) {
  Unpacked u;
  auto at = [&](uint32_t off) { return peek((src + off) & 0xffffff); };
  uint8_t ctrl[5] = {at(0), at(1), at(e.ctrlOffset), at(uint32_t(e.ctrlOffset) + 1), dp20};
  uint16_t y = e.dataOffset, out = x0, a = 0;
  u.instructions = 40;
  for (int k = 0; k < 4; k++) {
    u.ctrl[size_t(k)] = ctrl[k];
    if (k > 0) out = uint16_t(out + e.stride[k - 1]);
    uint16_t index = uint16_t((ctrl[k] | ctrl[k + 1] << 8) & e.ctrlMask[k]);
    u.routine[size_t(k)] = index;  // the fixtures keep it below 256
    uint16_t last = 0;
    bool stored = unpackGroup(peek, src, &y, index & 0xff, m.word[index & 0xff], db, out, &u, &last);
    if (k == 3) a = stored ? last : uint16_t(index << 1);
  }
  u.y = y;
  u.x = out;
  u.a = a;
  return u;
}

// Packs a 32-byte tile the way the routines with $00FF masks unpack it: control bytes 0-3,
// then one byte for a word with one zero byte, two for a word with none, none for zero.
std::vector<uint8_t> packTile(const std::array<uint8_t, 32>& tile) {
  std::vector<uint8_t> ctrl(4, 0), data;
  for (int w = 0; w < 16; w++) {
    uint8_t lo = tile[size_t(2 * w)], hi = tile[size_t(2 * w + 1)];
    int code = lo == 0 && hi == 0 ? 0 : hi == 0 ? 2 : lo == 0 ? 1 : 3;
    ctrl[size_t(w / 4)] = uint8_t(ctrl[size_t(w / 4)] | code << (6 - 2 * (w % 4)));
    if (code == 2) data.push_back(lo);
    if (code == 1) data.push_back(hi);
    if (code == 3) data.insert(data.end(), {lo, hi});
  }
  ctrl.insert(ctrl.end(), data.begin(), data.end());
  return ctrl;
}

// ---------------------------------------------------------------------------------------

long ramIndex(uint32_t adr) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t off = uint16_t(adr);
  if (bank == 0x7e || bank == 0x7f) return long(adr - 0x7e0000);
  if ((bank < 0x40 || (bank >= 0x80 && bank < 0xc0)) && off < 0x2000) return off;
  return -1;
}

class PackedTiles : public ::testing::Test {
 protected:
  PackedTileEntry entry;
  PackedTileMasks masks{};
  RcImage image;
  std::unique_ptr<RcTwin> twin;
  std::mt19937 rng{14};

  void randomMasks() {
    for (auto& r : masks.word)
      for (uint16_t& w : r) w = uint16_t(rng());
  }
  void byteMasks() {
    for (auto& r : masks.word)
      for (uint16_t& w : r) w = 0x00ff;
  }
  // The bank from the rule, then the game's entries for $81:8400-$A650 decoded from it.
  void build(const std::function<void()>& more = nullptr) {
    twin.reset();  // its end drops the case tables
    std::string error;
    ASSERT_TRUE(image.assemble(0x818402, packedTile_source(entry, masks), {}, &error)) << error;
    ASSERT_TRUE(image.assemble(0x810000 | kReturn, "BRA *\n", {}, &error)) << error;
    if (more) more();
    RcManifests man = RcManifests::from(rc_manifest_81, 0x818400, 0x81a3ff, true);
    RcManifests tail = RcManifests::from(rc_manifest_81, 0x81a400, 0x81a650);
    man.runs.insert(man.runs.end(), tail.runs.begin(), tail.runs.end());
    twin = std::make_unique<RcTwin>(image, man);
    ASSERT_TRUE(twin->ok());
    ASSERT_EQ(twin->decodeLines, "");
  }

  void poke(uint32_t adr, uint8_t v) {
    long i = ramIndex(adr);
    ASSERT_GE(i, 0) << std::hex << adr;
    twin->native->ram[i] = twin->interp->ram[i] = v;
  }
  void poke16(uint32_t adr, uint16_t v) {
    poke(adr, uint8_t(v));
    poke((adr & 0xff0000) | ((adr + 1) & 0xffff), uint8_t(v >> 8));
  }
  // What the image and work RAM hold now (the model reads the source from here).
  Peek peekNow() {
    std::vector<uint8_t> ram(twin->native->ram, twin->native->ram + sizeof twin->native->ram);
    return [ram, this](uint32_t adr) {
      long i = ramIndex(adr);
      return i >= 0 ? ram[size_t(i)] : image.at(adr);
    };
  }

  // The processor at $81:8402 as the stager leaves it, with the caller's return address on
  // the stack and the source bank in dp $48.
  Cpu tileStart(uint32_t src, uint16_t x0, uint16_t dp, uint8_t db, uint8_t dp20) {
    Cpu c{};
    cpu_setFlags(&c, uint8_t(rng() & 0xc3) | 0x04);  // mode 0, binary arithmetic, IRQs masked
    c.a = uint16_t(src);
    c.x = x0;
    c.y = uint16_t(rng());
    c.dp = dp;
    c.db = db;
    c.sp = kStack;
    c.k = 0x81;
    c.pc = 0x8402;
    poke(dp + 0x48u, uint8_t(src >> 16));
    poke(dp + 0x49u, uint8_t(0x80 | rng()));
    poke(dp + 0x20u, dp20);
    poke16(kStack + 1, uint16_t(kReturn - 1));
    return c;
  }

  struct Run {
    int calls = 0;      // chunk calls that ran cases
    int stops = 0;      // calls that ended on vblank or the frame counter
    int interpreted = 0;  // steps without a case: interrupt entries and their handler
    uint64_t insns = 0;
    bool finished = false;
  };
  // Steps both consoles until the tile is done, comparing after every call.
  Run runToReturn(const Cpu& start, bool wholeMachine = true) {
    twin->setCpu(start);
    Run r;
    for (int guard = 0; guard < 400 && !r.finished; guard++) {
      bool v0 = twin->native->inVblank;
      uint32_t f0 = twin->native->frames;
      uint32_t at = uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc;
      RcTwin::Step s = twin->step();
      std::string diff = twin->compare(wholeMachine);
      if (!diff.empty()) {
        ADD_FAILURE() << "call " << guard << " from $" << std::hex << at << ":\n" << diff;
        return r;
      }
      if (s.hooked) {
        r.calls++;
        r.insns += s.count;
      } else {
        r.interpreted++;
      }
      r.stops += v0 != twin->native->inVblank || f0 != twin->native->frames;
      const Cpu& c = *twin->native->cpu;
      r.finished = c.k == 0x81 && c.pc == kReturn && !c.intWanted;
    }
    if (!wholeMachine) {
      EXPECT_EQ(twin->compare(true), "");
    }
    return r;
  }

  // Runs one tile and checks it against the model: registers, direct page, stack and every
  // byte of work RAM. Returns the run for more checks.
  Run checkTile(uint32_t src, uint16_t x0, uint16_t dp, uint8_t db = 0x7e) {
    uint8_t dp20 = uint8_t(rng());
    Cpu start = tileStart(src, x0, dp, db, dp20);
    Unpacked want = unpackTile(peekNow(), src, x0, db, dp20, entry, masks);
    std::vector<uint8_t> ram(twin->native->ram, twin->native->ram + sizeof twin->native->ram);
    for (const auto& [adr, v] : want.bytes) {
      long i = ramIndex(adr);
      if (i >= 0) ram[size_t(i)] = v;
    }
    auto put16 = [&](uint16_t at, uint16_t v) {
      ram[at] = uint8_t(v);
      ram[uint16_t(at + 1)] = uint8_t(v >> 8);
    };
    put16(uint16_t(dp + 0x1a), want.x);
    for (int k = 0; k < 4; k++) ram[uint16_t(dp + 0x1c + k)] = want.ctrl[size_t(k)];
    put16(uint16_t(dp + 0x46), uint16_t(src));
    put16(kStack - 1, 0x843f);  // the third JSR's push is the last one

    SCOPED_TRACE(testing::Message() << "tile at $" << std::hex << src << " to " << x0 << " dp " << dp
                                    << " routines " << want.routine[0] << " " << want.routine[1] << " "
                                    << want.routine[2] << " " << want.routine[3]);
    Run r = runToReturn(start);
    EXPECT_TRUE(r.finished);
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.y, want.y);
    EXPECT_EQ(c.x, want.x);
    EXPECT_EQ(c.a, want.a);
    EXPECT_EQ(c.sp, kStack + 2);
    EXPECT_EQ(c.dp, dp);
    EXPECT_EQ(c.db, db);
    EXPECT_FALSE(c.mf || c.xf || c.e);
    for (size_t i = 0; i < ram.size(); i++) {
      if (twin->native->ram[i] != ram[i]) {
        ADD_FAILURE() << "work RAM $" << std::hex << i << " holds " << int(twin->native->ram[i])
                      << ", the format gives " << int(ram[i]);
        break;
      }
    }
    int calls = 8;
    for (int n : want.routine) calls += kStraddling.count(n);
    EXPECT_EQ(r.insns, want.instructions);
    EXPECT_GE(r.calls, calls);
    EXPECT_LE(r.calls, calls + r.stops);
    return r;
  }
};

TEST_F(PackedTiles, GameEntriesLandOnTheRuleMadeBank) {
  // The fixture's layout first, against the figures known for it.
  const std::pair<int, uint16_t> starts[] = {
      {0x00, 0x8451}, {0x1b, 0x8718}, {0x1c, 0x8738}, {0x23, 0x87fd}, {0x40, 0x8b41}, {0x55, 0x8dd2},
      {0x80, 0x93f1}, {0xc0, 0x9c61}, {0xde, 0x9ffb}, {0xdf, 0xa01f}, {0xe5, 0xa0d6}, {0xfd, 0xa3ef},
      {0xfe, 0xa411}, {0xff, 0xa432}, {0x100, 0xa451}};
  for (auto [b, a] : starts) EXPECT_EQ(packedTile_routineAddress(b), a) << std::hex << b;
  randomMasks();
  build();
  EXPECT_EQ(image.label("tile_expand_table"), 0x81a451u);
  // Every window's cases, as the manifest's facts and figures have them.
  const std::pair<uint16_t, int> windows[] = {{0x2061, 493}, {0x2062, 504}, {0x2063, 513}, {0x2064, 522},
                                              {0x2065, 496}, {0x2066, 502}, {0x2067, 528}, {0x2068, 534}};
  int sum = 0;
  for (auto [chunk, n] : windows) {
    EXPECT_EQ(rc_caseCount(chunk, 0), n) << std::hex << chunk;
    EXPECT_EQ(rc_caseCount(chunk, rc_allModes), n) << std::hex << chunk;
    sum += chunk < 0x2068 ? n : 0;
  }
  EXPECT_EQ(sum, 3558);
  // Every routine's instructions are cases, and nothing between them is.
  for (int b = 0; b < 256; b++) {
    uint32_t first = 0x810000 | packedTile_routineAddress(b);
    EXPECT_NE(rc_findCase(first, 0), nullptr) << std::hex << b;
    EXPECT_EQ(rc_findCase(first + 1, 0), nullptr) << std::hex << b;  // inside LDX $1A
    const RcCase* rts = rc_findCase((0x810000 | packedTile_routineAddress(b + 1)) - 1, 0);
    ASSERT_NE(rts, nullptr) << std::hex << b;
    EXPECT_EQ(rts->opcode, 0x60) << std::hex << b;
  }
}

// Sprite-like tiles, kept in ROM and packed with byte masks: unpacking gives back the tile.
TEST_F(PackedTiles, SpriteTilesUnpackToTheirOwnBytes) {
  struct Tile {
    const char* name;
    int density;  // percent of non-zero bytes; -1 for the pattern below
  };
  const Tile tiles[] = {{"blank", 0}, {"solid", 100}, {"sparse", 20}, {"half", 50}, {"dense", 85},
                        {"outline", -1}, {"sparse again", 20}, {"half again", 50}};
  byteMasks();
  std::vector<std::array<uint8_t, 32>> originals;
  std::vector<uint32_t> at;
  build([&] {
    uint32_t adr = kRomTiles;
    for (const Tile& t : tiles) {
      std::array<uint8_t, 32> tile{};
      for (size_t i = 0; i < 32; i++) {
        if (t.density < 0) {
          tile[i] = (i % 2 == 0 || i < 4 || i >= 28) ? uint8_t(0x81 + i) : 0;  // bit planes 0 and 2
        } else if (int(rng() % 100) < t.density) {
          tile[i] = uint8_t(1 + rng() % 255);
        }
      }
      std::vector<uint8_t> packed = packTile(tile);
      packed.push_back(uint8_t(rng()));  // the byte after the data, read by a last one-byte word
      image.put(adr, packed);
      originals.push_back(tile);
      at.push_back(adr);
      adr += uint32_t(packed.size());
    }
  });
  std::vector<uint16_t> dps = {0x0a00, 0x0a35};  // the second adds the direct-page cycle
  for (size_t t = 0; t < originals.size(); t++) {
    SCOPED_TRACE(tiles[t].name);
    uint16_t x0 = uint16_t(0x40 * t);
    checkTile(at[t], x0, dps[t % 2]);
    for (size_t i = 0; i < 32; i++)
      EXPECT_EQ(twin->native->ram[0x76bc + x0 + i], originals[t][i]) << "byte " << i;
  }
}

// All 256 control bytes in 64 tiles, with the routines' own masks, random data in work RAM
// and random direct pages and output offsets.
TEST_F(PackedTiles, EveryControlByteUnpacksAsTheFormatSays) {
  randomMasks();
  build();
  std::vector<int> order(256);
  for (int i = 0; i < 256; i++) order[size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), rng);
  for (int t = 0; t < 64; t++) {
    twin->fillRam(rng);
    uint32_t src = 0x7f0000 | (rng() & 0xfff0);
    for (int k = 0; k < 4; k++) poke(src + uint32_t(k), uint8_t(order[size_t(4 * t + k)]));
    uint16_t dp = uint16_t(rng() % 0x1e00);
    if (t % 3 == 0) dp &= 0xff00;
    checkTile(src, uint16_t(rng() % 0x4000), dp);
  }
}

// The entry's own immediates decide where control bytes, data and groups lie.
TEST_F(PackedTiles, EntryImmediatesPlaceControlBytesDataAndGroups) {
  struct Layout {
    const char* name;
    PackedTileEntry entry;
  };
  const Layout layouts[] = {
      {"groups apart", {2, 4, {0xff, 0xff, 0xff, 0xff}, {16, 16, 16}}},
      {"groups overlapping", {2, 4, {0xff, 0xff, 0xff, 0xff}, {4, 2, 6}}},
      {"a group back below the first", {2, 4, {0xff, 0xff, 0xff, 0xff}, {8, 0xfff0, 8}}},
      {"control bytes 2 and 3 after the data", {0x22, 2, {0xff, 0xff, 0xff, 0xff}, {8, 8, 8}}},
      {"masks keeping fewer bits", {2, 4, {0xff, 0x7f, 0x3f, 0xf0}, {8, 8, 8}}},
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    entry = l.entry;
    image = RcImage();
    randomMasks();
    build();
    for (int t = 0; t < 6; t++) {
      twin->fillRam(rng);
      checkTile(0x7f8000 | (rng() & 0x3ff0), uint16_t(0x100 + rng() % 0x3000), uint16_t(rng() % 0x1e00));
    }
  }
}

// Source data running over the end of bank $7E, output running into bank $7F and past the
// end of the last bank.
TEST_F(PackedTiles, SumsCarryIntoTheNextBank) {
  struct Case {
    const char* name;
    uint32_t src;
    uint16_t x0;
    uint8_t db;
  };
  const Case cases[] = {
      {"data across $7E:FFFF", 0x7effe8, 0x0100, 0x7e},
      {"control bytes across $7E:FFFF", 0x7effff, 0x0100, 0x7e},
      {"output across $7E:FFFF", 0x7f1000, 0x8930, 0x7e},  // $76BC + $8930 = $FFEC
      {"output across $FF:FFFF into bank $00", 0x7f2000, 0x8938, 0xff},
  };
  randomMasks();
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    twin->fillRam(rng);
    for (uint32_t i = 0; i < 4; i++) poke((k.src + i) & 0xffffff, uint8_t(0xff - 0x11 * i));  // every code 11 first
    checkTile(k.src, k.x0, 0x0b00, k.db);
  }
}

// Where a chunk call starts and ends: the window edges, the overlapping case at $8500, the
// routine ends and keys that have no case.
TEST_F(PackedTiles, CallsStartAndEndWhereTheWindowsSay) {
  struct Case {
    uint16_t pc;
    int mode;
    uint64_t count;   // instructions of the call, 0 when the chunk declines
    uint16_t pcAfter;  // 0: the RTS's return address (kReturn)
  };
  const Case cases[] = {
      {0x8402, 0, 13, 0},       // to the first JSR: the routine's address
      {0x841e, 0, 9, 0},        // from the first return to the second JSR
      {0x8440, 0, 9, 0},        // the last segment ends with the JMP
      {0x8451, 0, 6, kReturn},  // routine $00: LDX, four STZ, RTS
      {0x8dd2, 0, 22, kReturn}, // routine $55, the longest
      {0x84ff, 0, 5, kReturn},  // routine $07's $84FF, $8501, $8502, $8503, RTS
      {0x8500, 0, 4, kReturn},  // LSR $C8 from the middle, then $8502 on
      {0x87fd, 0, 2, 0x8802},   // routine $23's head
      {0x8802, 0, 10, kReturn}, // and its tail in the next window
      {0x8803, 0, 0, 0},        // the second byte of $8802's LDA
      {0x8bfd, 0, 1, 0x8c00},   // only the AND, whose operand ends the window
      {0x8c00, 0, 7, kReturn},  // routine $46's tail
      {0x8fe2, 0, 15, 0x9001},  // routine $63 up to the STA at $8FFE
      {0x9001, 0, 1, kReturn},  // and its RTS alone
      {0x93f1, 0, 7, 0x9402},   // routine $80's head
      {0x9ffb, 0, 3, 0xa000},   // routine $DE's LDX, LDA, INY
      {0xa000, 0, 16, kReturn}, // the rest of $DE from its second INY
      {0xa3ef, 0, 10, 0xa401},  // routine $FD up to its LDA at $A3FF
      {0xa3ff, 0, 1, 0xa401},
      {0xa401, 0, 9, kReturn},
      {0xa411, 0, 18, kReturn}, // routine $FE
      {0xa432, 0, 18, kReturn}, // routine $FF, whose RTS is the last byte before the table
      {0xa450, 0, 1, kReturn},
      {0x8402, 1, 0, 0}, {0x8402, 2, 0, 0}, {0x8402, 3, 0, 0}, {0x8802, 3, 0, 0},
      {0xa000, 1, 0, 0}, {0xa3ff, 2, 0, 0}, {0xa401, 1, 0, 0},
      {0xa451, 0, 0, 0},        // the table is no code
  };
  randomMasks();
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "$" << std::hex << k.pc << " mode " << k.mode);
    twin->fillRam(rng);
    Cpu c = rc_randomCpu(rng, k.mode, false);
    c.irqWanted = c.nmiWanted = false;
    c.k = 0x81;
    c.pc = k.pc;
    c.sp = kStack;
    c.dp = uint16_t(rng() % 0x1e00);
    twin->setCpu(c);
    poke16(kStack + 1, uint16_t(kReturn - 1));
    poke16(c.dp + 0x46u, uint16_t(0x8000 + rng() % 0x7000));
    poke(c.dp + 0x48u, 0x7e);
    poke(c.dp + 0x1cu, uint8_t(rng()));  // a control word below 256 for the dispatch
    poke(c.dp + 0x1du, 0);
    poke(c.dp + 0x1eu, 0);
    poke(c.dp + 0x1fu, 0);
    if (k.pc == 0x8402) {
      // The entry reads its control bytes from the source pointer, so keep them small too.
      twin->setCpu([&] {
        Cpu s = c;
        s.a = 0x8000;
        return s;
      }());
      poke(0x7e8001, 0);
      poke(0x7e8003, 0);
    }
    size_t traced = twin->nativeTrace.size();
    uint64_t before = rc_icount;
    if (k.count == 0) {
      EXPECT_FALSE(rc_chunkHook(twin->native->cpu));
      EXPECT_EQ(twin->nativeTrace.size(), traced) << "the chunk touched the bus";
      EXPECT_EQ(rc_icount, before);
      EXPECT_EQ(twin->native->cpu->pc, k.pc);
      continue;
    }
    RcTwin::Step s = twin->step();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count);
    EXPECT_EQ(rc_icount - before, k.count);
    EXPECT_EQ(twin->compare(true), "");
    if (k.pcAfter) {
      EXPECT_EQ(twin->native->cpu->pc, k.pcAfter);
    }
  }
}

// A wanted NMI raised at any cycle of a tile: the interrupt runs between two instructions and
// the tile comes out as without it.
TEST_F(PackedTiles, InterruptAtAnyCycleLeavesTheTileAsWithout) {
  randomMasks();
  build();
  const uint8_t ctrl[4] = {0x23, 0xde, 0xfd, 0x55};  // two window edges and the longest routine
  uint32_t src = 0x7f4000;
  auto prepare = [&] {
    std::mt19937 same(5);
    twin->fillRam(same);
    for (uint32_t i = 0; i < 4; i++) poke(src + i, ctrl[i]);
  };
  prepare();
  Run plain = checkTile(src, 0x0200, 0x0c11);
  ASSERT_TRUE(plain.finished);
  std::vector<uint8_t> staged(twin->native->ram + 0x76bc + 0x200, twin->native->ram + 0x76bc + 0x220);
  uint16_t y = twin->native->cpu->y;

  // The uninterrupted run's length in cycles, then an NMI after each third one of them.
  size_t cycles = 0;
  twin->onCycle = [&](Snes* s, size_t) { cycles += s == twin->native; };
  prepare();
  runToReturn(tileStart(src, 0x0200, 0x0c11, 0x7e, 0), false);
  size_t total = cycles;
  ASSERT_GT(total, 400u);
  int interrupted = 0, runs = 0;
  for (size_t at = 0; at < total; at += 3) {
    SCOPED_TRACE(testing::Message() << "NMI after cycle " << at);
    std::map<Snes*, size_t> seen;
    twin->onCycle = [&](Snes* s, size_t) {
      if (seen[s]++ == at) cpu_nmi(s->cpu);
    };
    prepare();
    Run r = runToReturn(tileStart(src, 0x0200, 0x0c11, 0x7e, 0), false);
    ASSERT_TRUE(r.finished);
    runs++;
    interrupted += r.interpreted > 0;
    EXPECT_EQ(std::vector<uint8_t>(twin->native->ram + 0x76bc + 0x200, twin->native->ram + 0x76bc + 0x220),
              staged);
    EXPECT_EQ(twin->native->cpu->y, y);
    if (HasFailure()) break;
  }
  twin->onCycle = nullptr;
  EXPECT_GE(interrupted, runs - 2);  // all but an NMI after the last poll
}

// Vblank beginning during a tile: the call ends after that instruction, on both consoles
// alike, and the next call goes on from there.
TEST_F(PackedTiles, VblankBeginningMidTileEndsTheCallThere) {
  randomMasks();
  build();
  const uint8_t ctrl[4] = {0xff, 0x9f, 0x55, 0xfd};
  int stopped = 0;
  for (int wait = 0; wait < 64; wait += 4) {
    SCOPED_TRACE(testing::Message() << wait << " loops after line 224 began");
    twin->fillRam(rng);
    uint32_t src = 0x7f6000;
    for (uint32_t i = 0; i < 4; i++) poke(src + i, ctrl[i]);
    // Idle in the caller's loop up to the last visible line, then a few loops more.
    Cpu idle{};
    cpu_setFlags(&idle, 0x04);
    idle.k = 0x81;
    idle.pc = kReturn;
    idle.sp = kStack;
    twin->setCpu(idle);
    for (int guard = 0; guard < 100000 && (twin->native->vPos != 224 || twin->native->inVblank); guard++) twin->step();
    for (int i = 0; i < wait; i++) twin->step();
    ASSERT_EQ(twin->compare(true), "");
    ASSERT_FALSE(twin->native->inVblank);
    Run r = checkTile(src, 0x0300, 0x0d00);
    stopped += r.stops > 0;
  }
  EXPECT_GE(stopped, 8);
}

// Single instructions at the edges of their operands' arithmetic.
TEST_F(PackedTiles, OperandSumsWrapAsTheInterpreterDoes) {
  struct Case {
    const char* name;
    uint16_t pc;
    std::function<void(Cpu&)> set;
  };
  const Case cases[] = {
      {"STZ $76BC,X into the next bank", 0x8453, [](Cpu& c) { c.x = 0x8944; c.db = 0x7e; }},
      {"STZ $76BC,X with the high byte at $7F:0000", 0x8453, [](Cpu& c) { c.x = 0x8943; c.db = 0x7e; }},
      {"STZ $76BC,X past bank $FF", 0x8453, [](Cpu& c) { c.x = 0x8950; c.db = 0xff; }},
      {"LDA [$46],Y across a bank", 0x9c63, [](Cpu& c) { c.y = 0x00ff; }},
      {"LDA [$46],Y with the pointer at $00:FFFF", 0x9c63, [](Cpu& c) { c.dp = 0xffb9; }},
      {"LDX $1A with D = $0101", 0x8451, [](Cpu& c) { c.dp = 0x0101; }},
      {"LDX $1A with D = $0100", 0x8451, [](Cpu& c) { c.dp = 0x0100; }},
      {"JSR ($A451,X) reading $81:FFFF and $81:0000", 0x841b, [](Cpu& c) { c.x = 0x5bae; }},
      {"JSR ($A451,X) from the start of bank $81", 0x842c, [](Cpu& c) { c.x = 0x6000; }},
      {"JSR with SP = $0000", 0x843d, [](Cpu& c) { c.sp = 0x0000; c.x = 0x0002; }},
      {"JMP ($A451,X) past the table", 0x844e, [](Cpu& c) { c.x = 0x0400; }},
      {"RTS pulling $FFFF", 0x845f, [](Cpu& c) { c.sp = 0x1e00; }},
      {"INY at $FFFF", 0x9c65, [](Cpu& c) { c.y = 0xffff; }},
      {"ADC # in decimal mode", 0x8420, [](Cpu& c) { c.d = true; c.a = 0x9999; }},
      {"LSR $C8 on $0001", 0x8500, [](Cpu& c) { c.dp = 0x0300; }},
  };
  randomMasks();
  build();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    twin->fillRam(rng);
    Cpu c = rc_randomCpu(rng, 0, false);
    c.irqWanted = c.nmiWanted = false;
    c.k = 0x81;
    c.pc = k.pc;
    c.sp = kStack;
    c.dp = 0x0a00;
    k.set(c);
    twin->setCpu(c);
    if (k.pc == 0x845f) poke16(0x1e01, 0xffff);
    if (k.pc == 0x9c63 && c.dp < 0x1f00) {
      poke16(c.dp + 0x46u, 0xff80);
      poke(c.dp + 0x48u, 0x7e);
    }
    if (k.pc == 0x8500) poke16(0x0300 + 0xc8, 0x0001);
    uint64_t before = rc_icount;
    RcTwin::Step s = twin->step();
    EXPECT_TRUE(s.hooked);
    EXPECT_GE(s.count, 1u);
    EXPECT_EQ(rc_icount - before, s.count);
    EXPECT_EQ(twin->compare(true), "");
  }
}

}  // namespace
