/*
 * Builds a synthetic ROM image from listing rows, checks those rows against the manifest runs, and
 * drives a native and an interpreted console over the image in step. Row lengths come from
 * assembling each row again, so placement, byte checks and run walking share one source of truth.
 * RcRig ties the parts together: begin() fills the image and collects manifest entries, ROM tables
 * go in next, and start() settles the immediates before it creates the twin. Whatever a fixture
 * changes afterwards must reach both consoles, or the next comparison reports it as a difference.
 */
#include "tests/support/listing_run.h"

#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "snes/cpu_ops.h"
#include "snes/snes.h"

namespace {

using Key = std::pair<uint32_t, int>;  // address, mode

std::string hex(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%02X:%04X", adr >> 16, adr & 0xffff);
  return buf;
}

// An empty result means the row did not assemble; partial output is dropped so that callers need
// only test for emptiness.
std::vector<uint8_t> rowBytes(const ListingRow& row, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!asm_assembleLine(listing_line(row, 0), row.addr, listing_widths(row.mode), &bytes, error)) bytes.clear();
  return bytes;
}

// Addresses wrap inside the bank as the program counter does: one byte after $84:FFFF is $84:0000,
// not $85:0000.
uint32_t after(uint32_t adr, size_t length) { return (adr & 0xff0000) | ((adr + length) & 0xffff); }

}  // namespace

// Rows must rise strictly by address, then by mode, so an exact duplicate within a routine also
// counts as out of order. A failure leaves the rows placed so far in the image.
bool listing_place(RcImage& image, const Listing& listing, std::string* error) {
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    std::set<uint32_t> placed;
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      if (i > 0) {
        const ListingRow& prev = routine.rows[i - 1];
        if (!(prev.addr < row.addr || (prev.addr == row.addr && prev.mode < row.mode))) {
          if (error) *error = std::string(routine.name) + ": rows out of order at " + hex(row.addr);
          return false;
        }
      }
      // The first row at an address, the one with the lowest mode, decides the bytes. The set is
      // per routine, so another routine listing the same address assembles over it.
      if (!placed.insert(row.addr).second) continue;
      std::string message;
      if (!image.assemble(row.addr, row.insn, listing_widths(row.mode), &message)) {
        if (error) *error = std::string(routine.name) + " " + hex(row.addr) + " " + row.insn + ": " + message;
        return false;
      }
    }
  }
  return true;
}

// Goes on after a bad row, so one call reports them all, with at most one line per row.
std::string listing_checkBytes(const RcImage& image, const Listing& listing) {
  std::string out;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      std::string message;
      std::vector<uint8_t> bytes = rowBytes(row, &message);
      if (bytes.empty()) {
        out += hex(row.addr) + " " + row.insn + ": " + message + "\n";
        continue;
      }
      for (size_t k = 0; k < bytes.size(); k++) {
        if (image.at(after(row.addr, k)) != bytes[k]) {
          out += hex(row.addr) + " " + row.insn + ": the image holds other bytes\n";
          break;
        }
      }
    }
  }
  return out;
}

// Gives back addr itself when no row matches or the row does not assemble, so a caller stepping
// through rows must not count on progress.
uint32_t listing_next(const Listing& listing, uint32_t addr, int mode) {
  for (size_t r = 0; r < listing.count; r++) {
    for (size_t i = 0; i < listing.routines[r].count; i++) {
      const ListingRow& row = listing.routines[r].rows[i];
      if (row.addr != addr || row.mode != mode) continue;
      std::string message;
      return after(addr, rowBytes(row, &message).size());
    }
  }
  return addr;
}

// Works in two directions: it first walks each run through the rows and counts the visits, then
// reports every row not visited exactly once. Address and mode together form the key, so the same
// address in two modes makes two separate cases.
std::string listing_compareManifest(const std::vector<const Listing*>& listings, const RcRun* runs,
                                    uint32_t first, uint32_t last) {
  std::map<Key, const ListingRow*> rows;
  std::string out;
  for (const Listing* l : listings) {
    for (size_t r = 0; r < l->count; r++) {
      for (size_t i = 0; i < l->routines[r].count; i++) {
        const ListingRow& row = l->routines[r].rows[i];
        if (row.addr >= first && row.addr <= last && !rows.emplace(Key{row.addr, row.mode}, &row).second)
          out += "row listed twice: " + hex(row.addr) + "\n";
      }
    }
  }
  std::map<Key, int> cases;
  for (const RcRun* run = runs; run->name; run++) {
    // Only a run's start decides whether it is walked. A row inside the range that is reached only
    // by a run starting before it therefore shows up as a case of 0 runs.
    if (run->first < first || run->first > last) continue;
    std::string where = std::string(run->name) + " at " + hex(run->first) + ": ";
    if (run->count == 0) {
      out += where + "no count\n";
      continue;
    }
    uint32_t adr = run->first;
    for (int n = 0; n < run->count; n++) {
      auto row = rows.find(Key{adr, run->mode});
      if (row == rows.end()) {
        out += where + "case without a row at " + hex(adr) + "\n";
        break;
      }
      cases[row->first]++;
      // The shift by 10 gives windows of 1 KB: $84:D3FF and $84:D400 lie in different ones.
      if ((adr >> 10) != (run->first >> 10)) out += where + "leaves its window at " + hex(adr) + "\n";
      std::string message;
      std::vector<uint8_t> bytes = rowBytes(*row->second, &message);
      uint32_t end = after(adr, bytes.size() - 1);
      if (n + 1 == run->count) {
        // A last of 0 means the run states no end. Otherwise it may name any byte of the final
        // instruction: a 3-byte row at $84:D200 covers $84:D200 to $84:D202.
        bool covers = run->last == 0 || (run->last >= adr && run->last <= end);
        if (!covers) out += where + "its last case " + hex(adr) + " does not cover " + hex(run->last) + "\n";
        break;
      }
      adr = after(adr, bytes.size());
    }
  }
  for (const auto& [key, row] : rows) {
    auto c = cases.find(key);
    int n = c == cases.end() ? 0 : c->second;
    if (n != 1) {
      char buf[96];
      std::snprintf(buf, sizeof buf, "row %s mode %d is a case of %d runs\n", hex(key.first).c_str(), key.second, n);
      out += buf;
    }
  }
  return out;
}

// The stop test comes before the step, so a twin already at a stop address makes no calls. Only
// the native PC is tested, which is enough because the consoles are compared after each step. The
// step limit is tested first of all: reaching a stop on the last permitted call leaves stopped
// false.
RcDrive rc_drive(RcTwin& twin, const std::vector<uint32_t>& stops, int maxSteps) {
  RcDrive d;
  const Cpu& c = *twin.native->cpu;
  while (d.steps < maxSteps) {
    uint32_t at = uint32_t(c.k) << 16 | c.pc;
    bool stop = false;
    for (uint32_t s : stops) stop |= s == at;
    if (stop) {
      d.stopped = true;
      break;
    }
    d.starts.push_back(at);
    RcTwin::Step s = twin.step();
    d.steps++;
    if (s.hooked) {
      d.hookedSteps++;
      d.nativeInsns += s.count;
    }
    d.diff = twin.compare(true);
    if (!d.diff.empty()) {
      d.diff = "after step " + std::to_string(d.steps) + " at " + hex(at) + ":\n" + d.diff;
      break;
    }
  }
  return d;
}

// The callback is cleared after the step so that later steps run without the interrupt.
RcTwin::Step rc_stepWithNmiAt(RcTwin& twin, long cycle) {
  twin.onCycle = [cycle](Snes* s, size_t i) {
    if (long(i) == cycle) cpu_nmi(s->cpu);
  };
  RcTwin::Step step = twin.step();
  twin.onCycle = nullptr;
  return step;
}

bool RcDrive::visited(uint32_t adr) const {
  for (uint32_t s : starts) {
    if (s == adr) return true;
  }
  return false;
}

// The mask keeps both bytes inside the 128 KB of WRAM, so a word at $1FFFF takes its high byte
// from address 0.
uint16_t rc_ramWord(const Snes* snes, uint32_t wram) {
  return uint16_t(snes->ram[wram & 0x1ffff] | snes->ram[(wram + 1) & 0x1ffff] << 8);
}

void rc_pokeWord(RcTwin& twin, uint32_t wram, uint16_t value) {
  for (Snes* s : {twin.native, twin.interp}) {
    s->ram[wram & 0x1ffff] = uint8_t(value);
    s->ram[(wram + 1) & 0x1ffff] = uint8_t(value >> 8);
  }
}

// The operand starts one byte past the opcode. With bytes = 1 the high half of value is ignored,
// which keeps the next instruction intact.
void rc_setImmediate(RcImage& image, uint32_t addr, uint16_t value, int bytes) {
  std::vector<uint8_t> v{uint8_t(value)};
  if (bytes > 1) v.push_back(uint8_t(value >> 8));
  image.put(after(addr, 1), v);
}

bool rc_putStubs(RcImage& image, const std::vector<RcStub>& stubs, std::string* error) {
  for (const RcStub& s : stubs) {
    std::string message;
    if (!image.assemble(s.addr, s.source, AsmWidths{false, false}, &message)) {
      if (error) *error = "stub at " + hex(s.addr) + ": " + message;
      return false;
    }
  }
  return true;
}

// Stack on entry: return address at 1,S-3,S, then A, the second and the first PEA word.
const char* const rc_procCallStub =
    "LDA 2,S\n"
    "STA 8,S\n"
    "LDA 1,S\n"
    "STA 7,S\n"
    "TSC\n"
    "CLC\n"
    "ADC #$0006\n"
    "TCS\n"
    "RTL\n";

// Both consoles get the same registers and stack bytes, so a run starts from equal states. The
// fixed A, X and Y are only starting values; a fixture sets its own after this call.
uint32_t rc_enter(RcTwin& twin, uint32_t entry, int mode, uint8_t db, uint16_t dp, int callBytes) {
  Cpu c{};
  cpu_setFlags(&c, uint8_t((rc_modeMf(mode) ? 0x20 : 0) | (rc_modeXf(mode) ? 0x10 : 0)));
  c.k = uint8_t(entry >> 16);
  c.pc = uint16_t(entry);
  c.db = db;
  c.dp = dp;
  c.sp = 0x1ff0;
  c.a = 0x1234;
  c.x = 0x0010;
  c.y = 0x0020;
  uint32_t back = (entry & 0xff0000) | 0x9000;
  // RTS and RTL add one to the pulled address, hence $8FFF on the stack for a return to $9000.
  const uint8_t pushed[3] = {0xff, 0x8f, uint8_t(entry >> 16)};  // $9000 - 1, then the bank
  for (Snes* s : {twin.native, twin.interp}) {
    // The highest byte goes to the highest address, as the processor pushes it. For a long call
    // the bank lands at $1FF0, $8F at $1FEF and $FF at $1FEE, leaving SP at $1FED; a short call
    // leaves out the bank and ends at $1FEE.
    for (int i = 0; i < callBytes; i++) s->ram[0x1ff0 - i] = pushed[callBytes - 1 - i];
  }
  c.sp = uint16_t(0x1ff0 - callBytes);
  twin.setCpu(c);
  return back;
}

// Stubs go in after the listing, so a stub at a listed address replaces that row's bytes.
std::string RcRig::begin(const Listing& listing, const std::vector<RcListingRange>& ranges,
                         const std::vector<RcStub>& stubs) {
  twin.reset();  // a twin's destruction drops the case tables: before the new one decodes
  image = RcImage();
  man = RcManifests();
  std::string error;
  if (!listing_place(image, listing, &error) || !rc_putStubs(image, stubs, &error)) return error;
  for (const RcListingRange& r : ranges) {
    RcManifests m = RcManifests::from(*r.bank, r.first, r.last, r.wholeWindows);
    man.runs.insert(man.runs.end(), m.runs.begin(), m.runs.end());
    man.notes.insert(man.notes.end(), m.notes.begin(), m.notes.end());
    man.facts.insert(man.facts.end(), m.facts.begin(), m.facts.end());
  }
  return "";
}

// Random immediates come first so that the fixed ones overwrite them, and both are in the image
// before the twin is built from it. The same generator then fills the RAM, so a seed repeats a run
// only while the earlier draws stay the same.
std::string RcRig::start(uint32_t seed, const std::vector<RcListingImmediate>& immediates) {
  rng.seed(seed);
  image.randomizeImmediates(man, rng);
  for (const RcListingImmediate& i : immediates) rc_setImmediate(image, i.insn, i.value, i.bytes);
  twin = std::make_unique<RcTwin>(image, man);
  if (!twin->ok()) return "no consoles from the image";
  twin->fillRam(rng);
  return "";
}

// The extra immediates follow the common ones, so for the same instruction the extra value wins.
// When the decoder has complaints, its lines are returned although the twin already exists.
std::string RcRig::build(const Listing& listing, const std::vector<RcListingRange>& ranges,
                         const std::vector<RcStub>& stubs, const std::function<void()>& tables, uint32_t seed,
                         const std::vector<RcListingImmediate>& immediates,
                         const std::vector<RcListingImmediate>& extra) {
  std::string error = begin(listing, ranges, stubs);
  if (!error.empty()) return error;
  tables();
  std::vector<RcListingImmediate> all = immediates;
  all.insert(all.end(), extra.begin(), extra.end());
  error = start(seed, all);
  return error.empty() ? twin->decodeLines : error;
}

void RcRig::putWords(uint32_t adr, const std::vector<uint16_t>& words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w));
    bytes.push_back(uint8_t(w >> 8));
  }
  image.put(adr, bytes);
}

// Reads the image, not a console, so it gives the value left by start(), random or fixed.
uint16_t RcRig::imm(uint32_t insn) const {
  return uint16_t(image.at(after(insn, 1)) | image.at(after(insn, 2)) << 8);
}
uint16_t RcRig::word(uint32_t wram) const { return rc_ramWord(twin->native, wram); }
void RcRig::poke(uint32_t wram, uint16_t value) { rc_pokeWord(*twin, wram, value); }
// The register setters write both processors, since changing one alone would make the next
// comparison fail.
void RcRig::setA(uint16_t value) { twin->native->cpu->a = twin->interp->cpu->a = value; }
void RcRig::setX(uint16_t value) { twin->native->cpu->x = twin->interp->cpu->x = value; }
void RcRig::setY(uint16_t value) { twin->native->cpu->y = twin->interp->cpu->y = value; }
uint32_t RcRig::pc() const { return uint32_t(twin->native->cpu->k) << 16 | twin->native->cpu->pc; }
