/*
 * Checks listings against a bank manifest and steps twin consoles under a condition. The manifest
 * check indexes rows by address and mode, follows each run through the lengths of the assembled
 * rows and counts how often each row was met. For execution, listing_newTwin builds the consoles
 * from an image and a caller state, then listing_runWhile steps and compares them, and
 * listing_runUntil wraps it with a stop address. Problems come back as text, where an empty string
 * means agreement.
 */
#include "tests/support/listing_steps.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "snes/snes.h"

namespace {

std::string hex24(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%02X:%04X", adr >> 16 & 0xff, adr & 0xffff);
  return buf;
}

// An empty result means the row did not assemble, which is unambiguous because every instruction
// has at least one byte.
std::vector<uint8_t> rowBytes(const ListingRow& row, uint16_t imm, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!asm_assembleLine(listing_line(row, imm), row.addr, listing_widths(row.mode), &bytes, error)) bytes.clear();
  return bytes;
}

}  // namespace

const ListingRoutine* listing_routine(const Listing& listing, const char* name) {
  for (size_t r = 0; r < listing.count; r++) {
    if (std::strcmp(listing.routines[r].name, name) == 0) return &listing.routines[r];
  }
  return nullptr;
}

bool listing_setImmediate(RcImage& image, const Listing& listing, uint32_t addr, uint16_t value) {
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      // A row at the right address without an immediate is passed over, so the search goes on to
      // later rows.
      if (row.addr != addr || !std::strstr(row.insn, "#imm")) continue;
      std::vector<uint8_t> bytes = rowBytes(row, value, nullptr);
      if (bytes.empty()) return false;
      // The whole instruction is written again, opcode included, with the width taken from the
      // row's mode. Only the first matching row is used.
      image.put(addr, bytes);
      return true;
    }
  }
  std::fprintf(stderr, "listing: no immediate at %s\n", hex24(addr).c_str());
  return false;
}

std::string listing_checkManifest(const Listing& listing, const RcManifest& manifest, uint32_t first,
                                  uint32_t last) {
  using Key = std::pair<uint32_t, uint8_t>;
  std::map<Key, const ListingRow*> rows;
  std::string out;
  for (size_t r = 0; r < listing.count; r++) {
    for (size_t i = 0; i < listing.routines[r].count; i++) {
      const ListingRow& row = listing.routines[r].rows[i];
      // Rows past the range are dropped, so a run that starts inside it and continues beyond last
      // is reported as having no row there.
      if (row.addr < first || row.addr > last) continue;
      if (!rows.emplace(Key{row.addr, row.mode}, &row).second) {
        out += "row " + hex24(row.addr) + " mode " + std::to_string(row.mode) + " listed twice\n";
      }
    }
  }
  std::map<Key, int> cases;
  for (const RcRun* run = manifest.runs; run->name; run++) {
    if (run->first < first || run->first > last) continue;
    std::string head = std::string(run->name) + " " + hex24(run->first) + " mode " + std::to_string(run->mode);
    uint32_t adr = run->first;
    uint32_t lastStart = 0, lastEnd = 0;
    // A run with a count decodes exactly that many instructions; one without a count goes on while
    // the address has not passed run->last.
    for (int n = 0; run->count ? n < run->count : adr <= run->last; n++) {
      auto row = rows.find(Key{adr, run->mode});
      if (row == rows.end()) {
        out += head + ": no row for instruction " + std::to_string(n + 1) + " at " + hex24(adr) + "\n";
        break;
      }
      cases[row->first]++;
      std::string error;
      // Zero stands in for any immediate, since only the length matters here.
      std::vector<uint8_t> bytes = rowBytes(*row->second, 0, &error);
      if (bytes.empty()) {
        out += head + ": " + error + "\n";
        break;
      }
      if (rc_chunkOf(adr) != rc_chunkOf(run->first)) out += head + ": leaves its window at " + hex24(adr) + "\n";
      lastStart = adr;
      lastEnd = adr + uint32_t(bytes.size()) - 1;
      // The address wraps inside its bank: a three-byte instruction at $81:FFFE is followed by
      // $81:0001.
      adr = (adr & 0xff0000) | ((adr + bytes.size()) & 0xffff);
    }
    // The last address may be any byte of the final instruction: for a three-byte JMP at $81:A693,
    // $A693 to $A695 all pass.
    if (run->last && (run->last < lastStart || run->last > lastEnd)) {
      out += head + ": the last instruction " + hex24(lastStart) + " does not cover " + hex24(run->last) + "\n";
    }
  }
  for (const auto& [key, row] : rows) {
    auto c = cases.find(key);
    int n = c == cases.end() ? 0 : c->second;
    // Zero cases means no run starting in the range decoded the row; two or more mean that runs
    // overlap.
    if (n != 1) out += "row " + hex24(key.first) + " mode " + std::to_string(key.second) + " has " + std::to_string(n) + " cases\n";
  }
  return out;
}

std::string listing_checkRoutines(const Listing& listing, const RcManifest& manifest) {
  std::string out;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    Listing one{&routine, 1};
    // Takes the range from the first and last rows, so a routine must have rows and hold them in
    // address order. Gaps between routines are not examined.
    out += listing_checkManifest(one, manifest, routine.rows[0].addr, routine.rows[routine.count - 1].addr);
  }
  return out;
}

Cpu listing_callerState(uint32_t org, uint16_t dp, uint8_t db, uint16_t a, uint16_t x, uint16_t y) {
  // Zeroing the state clears the width and emulation flags, which gives native mode with 16-bit
  // registers.
  Cpu st{};
  st.a = a;
  st.x = x;
  st.y = y;
  st.sp = 0x1ff0;
  st.dp = dp;
  st.db = db;
  st.k = uint8_t(org >> 16);
  st.pc = uint16_t(org);
  return st;
}

std::unique_ptr<RcTwin> listing_newTwin(const RcImage& image, const RcManifests& manifests, const Cpu& state,
                                        uint32_t seed, std::string* report) {
  auto twin = std::make_unique<RcTwin>(image, manifests);
  // The report is filled before the null return so that the caller can see why no twin came back.
  if (report) *report = twin->decodeLines;
  if (!twin->ok() || !twin->decodeLines.empty()) return nullptr;
  std::mt19937 rng(seed);
  twin->fillRam(rng);
  twin->setCpu(state);
  return twin;
}

ListingRun listing_runWhile(RcTwin& twin, const std::function<bool(const Snes*)>& more, int maxSteps,
                            int wholeEvery, uint32_t watchFirst, uint32_t watchLast) {
  ListingRun r;
  const Cpu& c = *twin.native->cpu;
  while (more(twin.native) && r.steps < maxSteps) {
    uint32_t at = uint32_t(c.k) << 16 | c.pc;
    // With an interrupt due, or the processor waiting or stopped, the step does not simply run the
    // opcode at PC, so it must not count as a miss.
    bool instruction = !c.intWanted && !c.waiting && !c.stopped;
    RcTwin::Step s = twin.step();
    r.steps++;
    if (s.hooked) {
      r.hooked++;
      r.native += s.count;
    } else if (instruction && at >= watchFirst && at <= watchLast && r.missed++ == 0) {
      r.firstMiss = at;
    }
    bool whole = wholeEvery > 0 && r.steps % wholeEvery == 0;
    r.fault = twin.compare(whole);
    if (!r.fault.empty()) {
      // The address in the message is read after the step, so it shows where the native console
      // arrived.
      r.fault = "step " + std::to_string(r.steps) + " at " + hex24(uint32_t(c.k) << 16 | c.pc) + ": " + r.fault;
      return r;
    }
  }
  r.fault = twin.compare(true);
  return r;
}

ListingRun listing_runUntil(RcTwin& twin, uint32_t stop, int maxSteps, int wholeEvery, uint32_t watchFirst,
                            uint32_t watchLast) {
  auto away = [stop](const Snes* s) { return (uint32_t(s->cpu->k) << 16 | s->cpu->pc) != stop; };
  ListingRun r = listing_runWhile(twin, away, maxSteps, wholeEvery, watchFirst, watchLast);
  // Evaluated after a fault or the step limit too, so reached can be true beside a non-empty
  // fault.
  r.reached = !away(twin.native);
  return r;
}
