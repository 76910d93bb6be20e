/*
 * Turns routine listings into a program image, checks them against the cases rc_findCase knows,
 * and runs a routine on a native and an interpreted machine in step, stopping at the first
 * difference. The checks return one line of text for each mismatch, empty when all agrees. In the
 * fixture, code must be in the image before finish builds the twin from it; run then steps that
 * twin to the stop address. rc_longCall supplies the registers and the stacked return address for
 * such a run.
 */
#include "tests/support/game_routine.h"

#include <cstdio>
#include <set>
#include <utility>

#include "gen/rc_decode.h"
#include "snes/cpu_ops.h"
#include "snes/cpu_optable.h"
#include "snes/snes.h"

namespace {

std::string hex(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%06X", adr);
  return buf;
}

// The offset wraps inside the bank, as the program counter does: $80FFFF with offset $10000 gives
// $800000.
uint32_t inBank(uint32_t adr, uint32_t offset) { return (adr & 0xff0000) | (offset & 0xffff); }

// Where a transfer of the row goes, when its target is fixed by its bytes.
bool transferTarget(const ListingRow& row, uint32_t* target) {
  std::vector<uint8_t> b;
  std::string error;
  if (!asm_assembleLine(listing_line(row, 0), row.addr, listing_widths(row.mode), &b, &error)) return false;
  // Displacements count from the next instruction: 80 FD at $808010 goes to $808010 + 2 - 3 =
  // $80800F. The opcode tests keep out instructions that share a form but only use the operand as
  // data.
  CpuForm form = cpu_opInfo[b[0]].form;
  if (form == cpu_formRel) {
    *target = inBank(row.addr, row.addr + 2 + uint32_t(int8_t(b[1])));
  } else if (form == cpu_formRell && b[0] == 0x82) {
    *target = inBank(row.addr, row.addr + 3 + uint32_t(int16_t(b[1] | b[2] << 8)));
  } else if (form == cpu_formAbs && (b[0] == 0x4c || b[0] == 0x20)) {
    *target = inBank(row.addr, b[1] | b[2] << 8);
  } else if (form == cpu_formAbl && (b[0] == 0x5c || b[0] == 0x22)) {
    *target = uint32_t(b[1] | b[2] << 8 | b[3] << 16);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool listing_assemble(const Listing& listing, RcImage* image, std::string* error) {
  std::set<uint32_t> placed;  // an address listed in two modes holds one instruction
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      // The first row listed for an address wins; a later one is skipped even if its mode gives
      // other operand widths.
      if (!placed.insert(row.addr).second) continue;
      std::string message;
      if (!image->assemble(row.addr, row.insn, listing_widths(row.mode), &message)) {
        if (error) *error = std::string(routine.name) + " " + hex(row.addr) + " " + row.insn + ": " + message;
        return false;
      }
    }
  }
  return true;
}

RcManifests listing_manifests(const Listing& listing, const RcManifest& bank) {
  RcManifests out;
  std::set<std::pair<uint32_t, int>> runs, notes;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    // The first and last rows bound the span, so each routine needs at least one row, in ascending
    // order. Overlapping spans yield the same runs and notes twice, hence the sets.
    RcManifests part = RcManifests::from(bank, routine.rows[0].addr, routine.rows[routine.count - 1].addr);
    for (const RcRun& run : part.runs) {
      if (runs.insert({run.first, run.mode}).second) out.runs.push_back(run);
    }
    for (const RcNote& note : part.notes) {
      if (notes.insert({note.addr, note.mode}).second) out.notes.push_back(note);
    }
  }
  return out;
}

std::string listing_caseDifferences(const Listing& listing) {
  std::string d;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    std::set<std::pair<uint32_t, int>> rows;
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      rows.insert({row.addr, row.mode});
      if (!rc_findCase(row.addr, row.mode))
        d += std::string(routine.name) + ": no case for the row at " + hex(row.addr) + " mode " +
             std::to_string(row.mode) + "\n";
    }
    uint32_t first = routine.rows[0].addr, last = routine.rows[routine.count - 1].addr;
    for (uint16_t chunk = rc_chunkOf(first); chunk <= rc_chunkOf(last); chunk++) {
      const RcWindow* w = rc_window(chunk);
      for (int i = 0; w && i < w->count; i++) {
        const RcCase& c = w->cases[i];
        // A chunk can reach beyond the routine, so cases outside its first and last rows are
        // passed over.
        if (c.adr < first || c.adr > last || rows.count({c.adr, c.mode})) continue;
        d += std::string(routine.name) + ": a case without a row at " + hex(c.adr) + " mode " +
             std::to_string(c.mode) + "\n";
      }
    }
  }
  return d;
}

std::string listing_targetDifferences(const Listing& listing) {
  std::set<uint32_t> rows;
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    // Rows of all routines are gathered first, so a jump into a routine listed later still finds
    // its row.
    for (size_t i = 0; i < routine.count; i++) rows.insert(routine.rows[i].addr);
    spans.push_back({routine.rows[0].addr, routine.rows[routine.count - 1].addr});
  }
  std::string d;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      uint32_t target;
      if (!transferTarget(routine.rows[i], &target) || rows.count(target)) continue;
      for (const auto& [first, last] : spans) {
        // Only a target inside a listed span counts: with rows at $808000 and $808003, $808001 is
        // reported, while an address outside all spans is not.
        if (target >= first && target <= last) {
          d += std::string(routine.name) + ": " + routine.rows[i].insn + " at " + hex(routine.rows[i].addr) +
               " lands between rows\n";
          break;
        }
      }
    }
  }
  return d;
}

uint16_t rc_immediate(const RcImage& image, uint32_t insn) {
  // Reads two bytes, low first: A9 34 12 gives $1234. With an 8-bit immediate the high half would
  // come from the next instruction.
  return uint16_t(image.at(inBank(insn, insn + 1)) | image.at(inBank(insn, insn + 2)) << 8);
}

void rc_setImmediate(RcImage& image, uint32_t insn, uint16_t value) {
  image.put(inBank(insn, insn + 1), {uint8_t(value), uint8_t(value >> 8)});
}

// Offset in work RAM of a $7E/$7F address or of a bank-$00 low-RAM address.
static uint32_t ramOffset(uint32_t adr) {
  // $7F0010 becomes $10010, and $001234 stays $1234.
  return (adr >> 16) >= 0x7e ? (adr - 0x7e0000) & 0x1ffff : adr & 0x1fff;
}

void rc_poke16(RcTwin& twin, uint32_t adr, uint16_t value) {
  // Both machines get the same bytes, or the next comparison would report the poke itself as a
  // difference.
  for (Snes* s : {twin.native, twin.interp}) {
    s->ram[ramOffset(adr)] = uint8_t(value);
    s->ram[ramOffset(adr + 1)] = uint8_t(value >> 8);
  }
}

uint16_t rc_peek16(const Snes* snes, uint32_t adr) {
  return uint16_t(snes->ram[ramOffset(adr)] | snes->ram[ramOffset(adr + 1)] << 8);
}

Cpu rc_longCall(RcTwin& twin, uint32_t entry, uint32_t stop, uint16_t dp, uint16_t sp, int mode) {
  uint32_t back = inBank(stop, stop - 1);  // RTL adds one
  for (Snes* s : {twin.native, twin.interp}) {
    // Stacked as JSL does, bank first: for a stop at $808123 the bytes are 80, 81, 22. sp indexes
    // work RAM directly, so the stack must lie in low RAM.
    s->ram[sp] = uint8_t(back >> 16);
    s->ram[uint16_t(sp - 1)] = uint8_t(back >> 8);
    s->ram[uint16_t(sp - 2)] = uint8_t(back);
  }
  Cpu c{};
  cpu_setFlags(&c, uint8_t((rc_modeMf(mode) ? 0x20 : 0) | (rc_modeXf(mode) ? 0x10 : 0)));
  // Three bytes are on the stack already. The registers are only returned here, not put into
  // either machine.
  c.sp = uint16_t(sp - 3);
  c.dp = dp;
  c.db = 0x7e;
  c.k = uint8_t(entry >> 16);
  c.pc = uint16_t(entry);
  return c;
}

std::vector<RoutineStep> rc_runTo(RcTwin& twin, uint32_t stop, size_t limit, std::string* difference) {
  std::vector<RoutineStep> steps;
  // A reference, so the loop condition follows the native processor as it steps.
  const Cpu& c = *twin.native->cpu;
  while ((uint32_t(c.k) << 16 | c.pc) != stop) {
    if (steps.size() == limit) {
      *difference = "no return to " + hex(stop) + " within " + std::to_string(limit) + " steps (at " +
                    hex(uint32_t(c.k) << 16 | c.pc) + ")";
      // Running out of steps still leads to the full comparison below, which appends to this
      // message; a mismatch after a step returns at once.
      break;
    }
    uint32_t at = uint32_t(c.k) << 16 | c.pc;
    RcTwin::Step s = twin.step();
    steps.push_back({at, s.hooked, s.count});
    // Memory changes only through writes, which the trace shows: the whole machine once at the end.
    std::string d = twin.compare(false);
    if (!d.empty()) {
      *difference = "after the step at " + hex(at) + ":\n" + d;
      return steps;
    }
  }
  std::string d = twin.compare(true);
  if (!d.empty()) *difference += "at the end:\n" + d;
  return steps;
}

std::vector<std::pair<uint32_t, uint64_t>> rc_hookedSteps(const std::vector<RoutineStep>& steps) {
  std::vector<std::pair<uint32_t, uint64_t>> out;
  for (const RoutineStep& s : steps) {
    if (s.hooked) out.push_back({s.at, s.count});
  }
  return out;
}

void GameRoutineTest::standIns(const std::vector<std::pair<uint32_t, const char*>>& routines) {
  for (const auto& [org, source] : routines) {
    std::string error;
    // A failed assertion leaves only this method; the calling test carries on unless it checks for
    // fatal failures.
    ASSERT_TRUE(image.assemble(org, source, {false, false}, &error)) << std::hex << org << ": " << error;
  }
}

void GameRoutineTest::finish(uint32_t seed, const std::function<void(RcImage&)>& fix) {
  std::mt19937 rng(seed);
  image.randomizeImmediates(man, rng);
  // Runs after the randomizing so that the values it sets survive, and before the twin is built
  // from the image.
  if (fix) fix(image);
  twin = std::make_unique<RcTwin>(image, man);
  ASSERT_TRUE(twin->ok());
}

std::vector<RoutineStep> GameRoutineTest::run(uint32_t stop, size_t limit) {
  std::string difference;
  std::vector<RoutineStep> steps = rc_runTo(*twin, stop, limit, &difference);
  // A difference fails the test but still hands back the steps taken.
  EXPECT_EQ(difference, "");
  return steps;
}
