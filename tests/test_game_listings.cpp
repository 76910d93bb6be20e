// The routine listings that fixtures assemble agree with the assembler and with the case
// manifests of their windows: a listing row without a case, or a case without a row, means one
// of the two was written wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_82.h"
#include "gen/bank_83.h"
#include "tests/support/asm65816.h"
#include "tests/support/listing.h"

namespace {

struct ListingCase {
  const char* name;
  const Listing* listing;
};

const ListingCase kListings[] = {
    {"match screens", &listing_matchScreens},
    {"game state", &listing_gameState},
    {"intro sequence", &listing_introSequence},
    {"process scripts", &listing_processScripts},
    {"fight layer", &listing_fightLayer},
};

using Key = std::pair<uint32_t, uint8_t>;  // address, mode

std::vector<uint8_t> assembleRow(const ListingRow& row, uint16_t imm, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!asm_assembleLine(listing_line(row, imm), row.addr, listing_widths(row.mode), &bytes, error))
    bytes.clear();
  return bytes;
}

TEST(GameListings, EveryRowAssemblesAtItsAddressInItsMode) {
  for (const ListingCase& lc : kListings) {
    for (size_t r = 0; r < lc.listing->count; r++) {
      const ListingRoutine& routine = lc.listing->routines[r];
      ASSERT_GT(routine.count, 0u) << routine.name;
      std::map<uint32_t, std::vector<uint8_t>> byAddress;
      for (size_t i = 0; i < routine.count; i++) {
        const ListingRow& row = routine.rows[i];
        SCOPED_TRACE(testing::Message() << lc.name << " " << routine.name << " $" << std::hex
                                        << row.addr << " mode " << int(row.mode));
        ASSERT_LT(row.mode, 4);
        if (i > 0) {
          const ListingRow& prev = routine.rows[i - 1];
          EXPECT_TRUE(prev.addr < row.addr || (prev.addr == row.addr && prev.mode < row.mode))
              << "rows out of order";
        }
        std::string error;
        std::vector<uint8_t> bytes = assembleRow(row, 0x5AA5, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        // One address listed in two modes is one byte sequence.
        auto seen = byAddress.find(row.addr);
        if (seen != byAddress.end())
          EXPECT_EQ(seen->second, bytes) << "the modes of one address disagree";
        else
          byAddress[row.addr] = bytes;
      }
    }
  }
}

// The windows the listings cover: $82:D400-$E3FF, $83:8000-$BBFF and $83:C800-$CFFF.
bool inListedWindows(uint32_t addr) {
  return (addr >= 0x82D400 && addr <= 0x82E3FF) || (addr >= 0x838000 && addr <= 0x83BBFF) ||
         (addr >= 0x83C800 && addr <= 0x83CFFF);
}

TEST(GameListings, ManifestCasesAreExactlyTheListedRows) {
  std::map<Key, const ListingRow*> rows;
  for (const ListingCase& lc : kListings)
    for (size_t r = 0; r < lc.listing->count; r++)
      for (size_t i = 0; i < lc.listing->routines[r].count; i++) {
        const ListingRow& row = lc.listing->routines[r].rows[i];
        EXPECT_TRUE(rows.emplace(Key{row.addr, row.mode}, &row).second)
            << "row listed twice: $" << std::hex << row.addr;
      }

  std::map<Key, int> cases;  // how many runs decode each address and mode
  for (const RcRun* runs : {rc_runs_82, rc_runs_83}) {
    for (const RcRun* run = runs; run->name; run++) {
      if (!inListedWindows(run->first)) continue;
      SCOPED_TRACE(testing::Message() << run->name << " $" << std::hex << run->first);
      ASSERT_GT(run->count, 0) << "every listed run has its count";
      uint32_t addr = run->first;
      for (int n = 0; n < run->count; n++) {
        auto row = rows.find(Key{addr, run->mode});
        ASSERT_NE(row, rows.end()) << "case without a row at $" << std::hex << addr;
        cases[row->first]++;
        EXPECT_EQ(addr >> 10, run->first >> 10) << "run leaves its window";
        std::string error;
        std::vector<uint8_t> bytes = assembleRow(*row->second, 0, &error);
        ASSERT_FALSE(bytes.empty()) << error;
        if (n + 1 == run->count) {
          // The run's end is its last instruction's first byte or the routine's last byte.
          EXPECT_TRUE(run->last >= addr && run->last < addr + bytes.size()) << "run ends elsewhere";
          break;
        }
        addr = (addr & 0xFF0000) | ((addr + bytes.size()) & 0xFFFF);
      }
    }
  }
  for (const auto& [key, row] : rows) {
    auto c = cases.find(key);
    EXPECT_TRUE(c != cases.end() && c->second == 1)
        << "row $" << std::hex << key.first << " mode " << int(key.second) << " has "
        << (c == cases.end() ? 0 : c->second) << " cases";
  }
}

}  // namespace
