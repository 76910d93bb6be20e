// The game's case manifests, checked against themselves and the chunk table: runs inside the
// windows that have chunks, stated counts that add up, and the instruction count they alone give
// (the bound the decoded figure is held to).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gen/rc_chunks.h"
#include "gen/rc_decode.h"
#include "src/rc_rt.h"

RC_CHUNKS_00(RC_DECLARE_CHUNK)
RC_CHUNKS_80(RC_DECLARE_CHUNK)
RC_CHUNKS_85(RC_DECLARE_CHUNK)

namespace {

std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

std::string where(const RcRun& r) { return std::string(r.name) + " $" + hex(r.first, 6) + " mode " + std::to_string(r.mode); }

TEST(RcChunkTable, HoldsExactlyTheWindowsWithRecompiledCode) {
  struct Bank {
    int bank;
    std::vector<std::pair<int, int>> entries;  // inclusive ranges of PC >> 10
  };
  const Bank table[] = {
      {0x00, {{32, 33}}},
      {0x80, {{32, 40}, {42, 54}, {56, 56}, {59, 60}, {63, 63}}},
      {0x81, {{32, 63}}},
      {0x82, {{40, 42}, {49, 56}, {58, 63}}},
      {0x83, {{32, 46}, {50, 63}}},
      {0x84, {{32, 40}, {42, 44}, {46, 50}, {52, 52}, {54, 54}, {56, 56}, {58, 63}}},
      {0x85, {{33, 33}, {35, 35}, {42, 57}}},
  };
  int chunks = 0;
  for (int b = 0; b < 256; b++) {
    const Bank* want = nullptr;
    for (const Bank& t : table) want = t.bank == b ? &t : want;
    if (!want) {
      EXPECT_EQ(rc_banks[b], nullptr) << "bank " << hex(b, 2);
      continue;
    }
    ASSERT_NE(rc_banks[b], nullptr) << "bank " << hex(b, 2);
    for (int e = 0; e < 64; e++) {
      bool listed = false;
      for (auto [lo, hi] : want->entries) listed |= e >= lo && e <= hi;
      EXPECT_EQ(rc_banks[b][e] != nullptr, listed) << "bank " << hex(b, 2) << " entry " << e;
      EXPECT_EQ(rc_isChunkWindow(uint16_t(b * 64 + e)), listed);
      chunks += listed;
    }
  }
  EXPECT_EQ(chunks, 150);
  EXPECT_EQ(rc_banks[0x00], rc_bank_00);
  EXPECT_EQ(rc_banks[0x85], rc_bank_85);
  EXPECT_EQ(rc_bank_00[32], rc_chunk_0020);
  EXPECT_EQ(rc_bank_80[32], rc_chunk_2020);  // bank $80, entry 32
  EXPECT_EQ(rc_bank_85[54], rc_chunk_2176);  // $85:D800
}

struct AllRuns {
  std::vector<const RcRun*> runs;
  std::vector<const RcFact*> facts;
  std::vector<const RcNote*> notes;
  AllRuns() {
    for (const RcManifest* m : rc_bankManifests) {
      for (const RcRun* r = m->runs; r->name; r++) runs.push_back(r);
      for (const RcFact* f = m->facts; f->count; f++) facts.push_back(f);
      for (const RcNote* n = m->notes; n->addr; n++) notes.push_back(n);
    }
  }
};

// Every window of the chunk table has the entries of the code it holds.
TEST(RcManifest, EveryChunkWindowHasEntries) {
  std::set<uint16_t> filled;
  for (const RcRun* r : AllRuns().runs) filled.insert(rc_chunkOf(r->first));
  for (int chunk = 0; chunk < 256 * 64; chunk++) {
    EXPECT_EQ(filled.count(uint16_t(chunk)) != 0, rc_isChunkWindow(uint16_t(chunk))) << "window " << hex(chunk, 4);
  }
}

TEST(RcManifest, RunsLieInsideOneChunkWindow) {
  for (const RcManifest* m : rc_bankManifests) {
    for (const RcRun* r = m->runs; r->name; r++) {
      uint16_t chunk = rc_chunkOf(r->first);
      EXPECT_EQ(r->first >> 16, m->bank) << where(*r) << ": listed under bank " << hex(m->bank, 2);
      EXPECT_LE(r->mode, 3) << where(*r);
      EXPECT_TRUE(r->count > 0 || r->last != 0) << where(*r) << ": neither a count nor a range";
      EXPECT_TRUE(rc_isChunkWindow(chunk)) << where(*r) << ": window " << hex(chunk, 4) << " has no chunk";
      EXPECT_EQ(r->flags & ~(rc_runOverlaps | rc_runData | rc_runFollow), 0) << where(*r);
      if (r->flags & rc_runFollow) {
        EXPECT_TRUE(r->count == 0 && r->last != 0 && !(r->flags & rc_runData))
            << where(*r) << ": a run that follows the widths is a byte range of code";
      }
      if (r->last == 0) continue;
      EXPECT_EQ(r->last >> 16, r->first >> 16) << where(*r) << ": last $" << hex(r->last, 6);
      EXPECT_GE(r->last, r->first) << where(*r) << ": last $" << hex(r->last, 6);
      // The last byte may belong to an instruction that straddles into the next window.
      uint16_t lastChunk = rc_chunkOf(r->last);
      bool straddles = lastChunk == chunk + 1 && (r->last & 0x3ff) < 3;
      EXPECT_TRUE(lastChunk == chunk || straddles) << where(*r) << ": last $" << hex(r->last, 6)
                                                   << " lies in another window";
    }
  }
}

TEST(RcManifest, ByteRangesOfOneModeDoNotOverlapUnlessSaid) {
  AllRuns all;
  std::vector<const RcRun*> ranged;
  for (const RcRun* r : all.runs) {
    if (r->last != 0) ranged.push_back(r);
  }
  std::sort(ranged.begin(), ranged.end(), [](const RcRun* a, const RcRun* b) {
    return a->mode != b->mode ? a->mode < b->mode : a->first < b->first;
  });
  for (size_t i = 0; i < ranged.size(); i++) {
    for (size_t j = i + 1; j < ranged.size() && ranged[j]->mode == ranged[i]->mode && ranged[j]->first <= ranged[i]->last; j++) {
      bool said = (ranged[i]->flags | ranged[j]->flags) & rc_runOverlaps;
      EXPECT_TRUE(said) << where(*ranged[i]) << " (to $" << hex(ranged[i]->last, 6) << ") overlaps "
                        << where(*ranged[j]);
    }
  }
}

TEST(RcManifest, NotesAndFactsAreWellFormed) {
  AllRuns all;
  for (const RcNote* n : all.notes) {
    EXPECT_LE(n->mode, 3) << "note $" << hex(n->addr, 6);
    EXPECT_EQ(n->flags & ~(rc_noteModeAfter | rc_noteReturn), 0) << "note $" << hex(n->addr, 6);
    EXPECT_NE(n->flags, 0) << "note $" << hex(n->addr, 6);
    EXPECT_LE(n->modeAfter, 3) << "note $" << hex(n->addr, 6);
  }
  std::set<std::pair<int, int>> seen;
  for (const RcFact* f : all.facts) {
    EXPECT_TRUE(rc_isChunkWindow(f->chunk)) << "fact for window " << hex(f->chunk, 4);
    EXPECT_TRUE(f->mode == rc_allModes || (f->mode >= 0 && f->mode <= 3)) << "fact for window " << hex(f->chunk, 4);
    EXPECT_TRUE(seen.insert({f->chunk, f->mode}).second)
        << "window " << hex(f->chunk, 4) << " mode " << int(f->mode) << " has two facts";
  }
}

// Per window: the runs' stated counts (in all modes, and in each mode) against the facts.
struct WindowSums {
  int counted[5] = {};       // by mode, [4] all modes
  bool allCounted[5] = {true, true, true, true, true};
  bool present[4] = {};
  int fact[5] = {-1, -1, -1, -1, -1};
};

std::map<uint16_t, WindowSums> windowSums() {
  AllRuns all;
  std::map<uint16_t, WindowSums> w;
  for (const RcRun* r : all.runs) {
    if (r->mode > 3) continue;
    WindowSums& s = w[rc_chunkOf(r->first)];
    s.counted[r->mode] += r->count;
    s.counted[4] += r->count;
    s.present[r->mode] = true;
    if (r->count == 0) s.allCounted[r->mode] = s.allCounted[4] = false;
    // A range that follows the widths may hold cases of any mode.
    if (r->flags & rc_runFollow) {
      for (bool& all : s.allCounted) all = false;
    }
  }
  for (const RcFact* f : all.facts) w[f->chunk].fact[f->mode == rc_allModes ? 4 : f->mode] = f->count;
  return w;
}

TEST(RcManifest, StatedCountsAddUpToTheFacts) {
  for (const auto& [chunk, s] : windowSums()) {
    int perModeFacts = 0;
    for (int m = 0; m < 5; m++) {
      if (s.fact[m] < 0) continue;
      if (m < 4) perModeFacts += s.fact[m];
      std::string what = "window " + hex(chunk, 4) + (m == 4 ? " (all modes)" : " mode " + std::to_string(m));
      if (s.allCounted[m]) {
        EXPECT_EQ(s.counted[m], s.fact[m]) << what << ": the runs count " << s.counted[m];
      } else {
        EXPECT_LE(s.counted[m], s.fact[m]) << what << ": the counted runs alone exceed the fact";
      }
    }
    if (s.fact[4] >= 0) {
      EXPECT_LE(perModeFacts, s.fact[4]) << "window " << hex(chunk, 4) << ": per-mode facts";
    }
  }
}

// A window's total is its all-modes fact, else its runs' counts.
int windowsTotal() {
  int total = 0;
  for (const auto& [chunk, s] : windowSums()) total += s.fact[4] >= 0 ? s.fact[4] : s.counted[4];
  return total;
}

TEST(RcManifest, InstructionCountIsTheWindowsTotals) { EXPECT_EQ(rc_manifestInsnCount, windowsTotal()); }

// The whole game's figures. Every area's entries are in, but a run that only names its byte range
// counts nothing until the image is decoded, so the manifests alone stay below the stated totals:
// they may never exceed them, and they must meet them exactly once every run is counted.
TEST(RcManifest, WholeGameFigures) {
  const int stated[4] = {32518, 1088, 182, 67}, statedTotal = 33855;
  int perMode[4] = {};
  bool allCounted = true;
  for (const auto& [chunk, s] : windowSums()) {
    int known = 0, modes = 0, only = -1, open = 0, openMode = -1;
    for (int m = 0; m < 4; m++) {
      int n = s.fact[m] >= 0 ? s.fact[m] : s.counted[m];
      perMode[m] += n;
      known += n;
      if (s.present[m] || s.fact[m] > 0) modes++, only = m;
      if (s.fact[m] < 0 && !s.allCounted[m]) open++, openMode = m;
    }
    // What an all-modes fact holds beyond the known counts is in the byte ranges: it belongs to
    // the one mode with ranges not counted by a fact, or to the window's only mode.
    if (s.fact[4] > known && open == 1) perMode[openMode] += s.fact[4] - known;
    else if (s.fact[4] > known && modes == 1) perMode[only] += s.fact[4] - known;
    if (s.fact[4] < 0 && !s.allCounted[4]) allCounted = false;
  }
  // Addresses that start runs in several modes (the addresses the manifests fix by themselves).
  std::map<uint32_t, int> modesAt;
  for (const RcRun* r : AllRuns().runs) {
    if (r->mode <= 3) modesAt[r->first] |= 1 << r->mode;
  }
  int inTwo = 0, inFour = 0;
  for (const auto& [adr, bits] : modesAt) {
    inTwo += __builtin_popcount(unsigned(bits)) == 2;
    inFour += bits == 15;
  }
  std::ostringstream figures;
  figures << rc_manifestInsnCount << " cases (mode 0: " << perMode[0] << ", 1: " << perMode[1] << ", 2: " << perMode[2]
          << ", 3: " << perMode[3] << "); " << inTwo << " run starts in two modes, " << inFour << " in four"
          << "; stated " << statedTotal << " (" << stated[0] << ", " << stated[1] << ", " << stated[2] << ", "
          << stated[3] << "), 53 addresses in two modes and 3 in four";
  std::printf("whole game: %s\n", figures.str().c_str());
  EXPECT_LE(rc_manifestInsnCount, statedTotal) << figures.str();
  for (int m = 0; m < 4; m++) EXPECT_LE(perMode[m], stated[m]) << "mode " << m << ": " << figures.str();
  EXPECT_LE(inTwo, 53) << figures.str();
  EXPECT_EQ(inFour, 3) << figures.str();
  if (allCounted) {
    EXPECT_EQ(rc_manifestInsnCount, statedTotal) << figures.str();
    for (int m = 0; m < 4; m++) EXPECT_EQ(perMode[m], stated[m]) << "mode " << m << ": " << figures.str();
  }
}

}  // namespace
