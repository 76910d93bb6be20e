// The start-up, interrupt and frame code of bank $80 in a synthetic image holding its listing at
// its addresses, run from the game's own manifest entries against the interpreter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "tests/support/startup_fixture.h"

namespace {

using Key = std::pair<uint32_t, int>;  // address, mode

// The listed windows decode to exactly the listed rows: a row without a case or a case without a
// row means the listing or the manifest was written wrong.
TEST(GameStartupListing, ManifestDecodesExactlyTheListedRows) {
  RcImage image;
  std::string error;
  ASSERT_TRUE(startup_buildImage(image, &error)) << error;
  RcManifests man = startup_manifests();
  RcTwin twin(image, man);
  ASSERT_TRUE(twin.ok());
  EXPECT_EQ(twin.decodeLines, "");
  std::map<Key, const ListingRow*> rows;
  std::set<uint16_t> windows;
  for (const Listing* l : {&listing_startup, &listing_services}) {
    for (size_t r = 0; r < l->count; r++) {
      const ListingRoutine& routine = l->routines[r];
      for (size_t i = 0; i < routine.count; i++) {
        const ListingRow& row = routine.rows[i];
        EXPECT_TRUE(rows.emplace(Key{row.addr, row.mode}, &row).second) << "row listed twice: $" << std::hex << row.addr;
        windows.insert(rc_chunkOf(row.addr));
        if (i > 0) {
          const ListingRow& prev = routine.rows[i - 1];
          EXPECT_TRUE(prev.addr < row.addr || (prev.addr == row.addr && prev.mode < row.mode))
              << routine.name << ": rows out of order at $" << std::hex << row.addr;
        }
      }
    }
  }
  std::set<Key> cases;
  for (uint16_t chunk : windows) {
    const RcWindow* w = rc_window(chunk);
    ASSERT_NE(w, nullptr) << "window " << std::hex << chunk;
    for (int i = 0; i < w->count; i++) {
      const RcCase& c = w->cases[i];
      Key k{c.adr, c.mode};
      cases.insert(k);
      EXPECT_TRUE(rows.count(k)) << "case without a row at $" << std::hex << c.adr << " mode " << int(c.mode);
    }
  }
  for (const auto& [k, row] : rows) {
    EXPECT_TRUE(cases.count(k)) << "row without a case at $" << std::hex << k.first << " mode " << k.second << ": "
                                << row->insn;
  }
}

}  // namespace
