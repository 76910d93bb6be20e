#include "tests/support/listing_twin_rig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "gen/rc_decode.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"

namespace {

// Bits above the 24-bit address are dropped: 0x81A87D gives "$81:A87D".
std::string hexAdr(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%02X:%04X", (adr >> 16) & 0xff, adr & 0xffff);
  return buf;
}

// The 24-bit target of a JSR/JSL with an absolute or long operand ("JSR $D511", "JSL $85DDF9").
bool callTarget(const std::string& insn, uint32_t rowAdr, uint32_t* target, bool* isLong) {
  bool jsr = insn.compare(0, 5, "JSR $") == 0;
  bool jsl = insn.compare(0, 5, "JSL $") == 0;
  if (!jsr && !jsl) return false;
  std::string digits = insn.substr(5);
  size_t n = 0;
  while (n < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[n]))) n++;
  // The operand has to be exactly four digits for JSR or six for JSL and end there, so "JSR
  // $D511,X" is refused and its target is not recorded. The digit count also keeps stoul below
  // from throwing.
  if (n != (jsl ? 6u : 4u) || n != digits.size()) return false;
  // A JSR stays in the bank of its row: "JSR $D511" listed at $81:A87D gives 0x81D511.
  uint32_t v = uint32_t(std::stoul(digits, nullptr, 16));
  *target = jsl ? v : ((rowAdr & 0xff0000) | v);
  *isLong = jsl;
  return true;
}

}  // namespace

bool ListingRig::add(const Listing& listing, std::string* error) {
  std::map<uint32_t, std::vector<uint8_t>> bytesAt;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      std::vector<uint8_t> bytes;
      std::string why;
      // The row is assembled by itself first, because its bytes and length are needed for the
      // comparison and the row table before the image is touched. A failure leaves the rows
      // handled earlier in place.
      if (!asm_assembleLine(listing_line(row, 0), row.addr, listing_widths(row.mode), &bytes, &why)) {
        if (error) *error = std::string(routine.name) + " " + hexAdr(row.addr) + ": " + why;
        return false;
      }
      // bytesAt lives for one call, so the modes of an address are compared within one listing.
      auto seen = bytesAt.find(row.addr);
      if (seen != bytesAt.end() && seen->second != bytes) {
        if (error) *error = hexAdr(row.addr) + ": the modes of one address disagree";
        return false;
      }
      bytesAt[row.addr] = bytes;
      rows_[{row.addr, row.mode}] = int(bytes.size());
      if (!image.assemble(row.addr, row.insn, listing_widths(row.mode), error)) return false;
      uint32_t target;
      bool isLong;
      // The two kinds of target are kept apart because RTL pulls three bytes and RTS two; the
      // wrong return would leave the caller's stack shifted.
      if (callTarget(row.insn, row.addr, &target, &isLong)) (isLong ? jslTargets_ : jsrTargets_).insert(target);
    }
  }
  return true;
}

bool ListingRig::standIn(uint32_t adr, const std::string& source, std::string* error) {
  AsmProgram program(adr, AsmWidths{false, false});
  program.add(source);
  // The source is assembled twice: the program gives the addresses its bytes cover, and the image
  // receives the code itself.
  if (!program.assemble(error) || !image.assemble(adr, source, AsmWidths{false, false}, error)) return false;
  // Every byte counts as known, so that the runner follows the stand-in to its end.
  for (const AsmSegment& seg : program.segments()) {
    for (size_t i = 0; i < seg.bytes.size(); i++) standIns_.insert(seg.addressOf(i));
  }
  return true;
}

bool ListingRig::fillStandIns(std::string* error) {
  // JSL targets come first, so an address called both ways gets an RTL and is already known when
  // the JSR targets are visited.
  for (const std::set<uint32_t>* targets : {&jslTargets_, &jsrTargets_}) {
    for (uint32_t t : *targets) {
      if (known(t)) continue;
      if (!standIn(t, targets == &jslTargets_ ? "RTL\n" : "RTS\n", error)) return false;
    }
  }
  return true;
}

void ListingRig::setImmediate(uint32_t rowAdr, uint16_t value) {
  for (const auto& [key, length] : rows_) {
    if (key.first != rowAdr) continue;
    // The operand is stored low byte first. For a three-byte row at $81:A945 the value 0x0081
    // writes 81 00 at $81:A946; a two-byte row takes only the low byte.
    std::vector<uint8_t> operand{uint8_t(value)};
    if (length == 3) operand.push_back(uint8_t(value >> 8));
    // The cast wraps the operand's address inside the bank, as the program counter does: a row at
    // $81:FFFF has its operand at $81:0000.
    image.put((rowAdr & 0xff0000) | uint16_t(rowAdr + 1), operand);
    return;
  }
  // A wrong address ends the process here, so a run cannot go on with some other immediate than
  // the one its path needs.
  std::fprintf(stderr, "listing rig: no row at %s\n", hexAdr(rowAdr).c_str());
  std::abort();
}

bool ListingRig::listed(uint32_t adr) const {
  // Keys sort by address and then by mode, so the lowest key not below (adr, 0) is the first row
  // at adr in whichever mode it was listed.
  auto it = rows_.lower_bound({adr, 0});
  return it != rows_.end() && it->first.first == adr;
}

bool ListingRig::known(uint32_t adr) const { return listed(adr) || standIns_.count(adr) != 0; }

RcManifests listing_manifests(const RcManifest& bank, std::initializer_list<ListingRange> ranges, bool facts) {
  RcManifests out;
  for (const ListingRange& r : ranges) listing_merge(out, RcManifests::from(bank, r.first, r.last, facts));
  return out;
}

void listing_merge(RcManifests& into, const RcManifests& more) {
  // Plain appends without sorting or removing duplicates: an entry present on both sides ends up
  // in the result twice.
  into.runs.insert(into.runs.end(), more.runs.begin(), more.runs.end());
  into.notes.insert(into.notes.end(), more.notes.begin(), more.notes.end());
  into.facts.insert(into.facts.end(), more.facts.begin(), more.facts.end());
}

std::string listing_checkCases(const ListingRig& rig, const std::vector<uint16_t>& fullWindows) {
  std::string faults;
  for (const auto& [key, length] : rig.rows()) {
    const RcCase* c = rc_findCase(key.first, key.second);
    std::string where = hexAdr(key.first) + " mode " + std::to_string(key.second);
    if (!c) {
      faults += "row " + where + " has no case\n";
    } else if (c->length != length) {
      faults += "row " + where + " is " + std::to_string(length) + " bytes, its case " + std::to_string(c->length) + "\n";
    }
  }
  for (uint16_t chunk : fullWindows) {
    const RcWindow* w = rc_window(chunk);
    if (!w) {
      // A chunk number counts 1 KiB windows, 64 to a bank. Chunk 0x206A has bank 0x206A >> 6 =
      // 0x81 and window 42, and 42 << 10 = 0xA800, so it prints as $81:A800.
      faults += "window " + hexAdr(uint32_t(chunk >> 6) << 16 | (chunk & 63) << 10) + " has no cases\n";
      continue;
    }
    for (int i = 0; i < w->count; i++) {
      const RcCase& c = w->cases[i];
      if (!rig.rows().count({c.adr, c.mode})) {
        faults += "case " + hexAdr(c.adr) + " mode " + std::to_string(c.mode) + " is no listed row\n";
      }
    }
  }
  return faults;
}

ListingRun listing_runTwin(RcTwin& twin, const ListingRig& rig, int maxSteps) {
  ListingRun run;
  // A reference, so each turn of the loop sees the registers that the previous step left.
  const Cpu& c = *twin.native->cpu;
  while (run.steps < maxSteps) {
    uint32_t pc = uint32_t(c.k) << 16 | c.pc;
    // Set on every turn so that the early return below leaves endPc at the start of the step that
    // parted the consoles; a normal end sets it again after the loop.
    run.endPc = pc;
    if (!rig.known(pc) || c.stopped) break;
    RcTwin::Step s = twin.step();
    run.steps++;
    if (s.hooked) {
      run.hookedSteps++;
      run.nativeInsns += s.count;
      run.hookedAt.push_back(pc);
    }
    // Every bus cycle is compared, so RAM and the devices can only part through what the trace
    // shows; the whole machine is compared once, at the end.
    run.difference = twin.compare(false);
    if (!run.difference.empty()) {
      run.difference = "after the step at " + hexAdr(pc) + ":\n" + run.difference;
      return run;
    }
  }
  run.endPc = uint32_t(c.k) << 16 | c.pc;
  run.difference = twin.compare(true);
  if (!run.difference.empty()) run.difference = "at the end, " + hexAdr(run.endPc) + ":\n" + run.difference;
  return run;
}

void listing_start(RcTwin& twin, uint32_t entry, uint16_t directPage) {
  Cpu st{};
  cpu_setFlags(&st, 0x04);  // mode 0, IRQs masked
  // The 65816 raises S before it pulls, so a return takes its first byte from $1FED, where the
  // poke below puts the address.
  st.sp = 0x1fec;
  st.dp = directPage;
  st.db = 0x7e;
  st.k = uint8_t(entry >> 16);
  st.pc = uint16_t(entry);
  twin.setCpu(st);
  listing_poke(twin, 0x1fed, {0xff, 0xfe, 0x80});  // $FEFF + 1, bank $80 for an RTL
}

void listing_poke(RcTwin& twin, uint32_t offset, const std::vector<uint8_t>& bytes) {
  for (Snes* s : {twin.native, twin.interp}) {
    for (size_t i = 0; i < bytes.size(); i++) s->ram[(offset + i) & 0x1ffff] = bytes[i];
  }
}

uint16_t listing_peekWord(const RcTwin& twin, uint32_t offset) {
  return uint16_t(twin.native->ram[offset & 0x1ffff] | twin.native->ram[(offset + 1) & 0x1ffff] << 8);
}

std::string listing_procCallStandIn(const char* beforeReturn) {
  // On entry the return address lies at 1 to 3,S and the caller's three words at 4 to 9,S. The
  // address is copied up to 7 to 9,S, A takes the word pushed last, and three 16-bit pulls raise S
  // by six, so RTL finds the copy. The extra code comes after the pulls, where nothing but the RTL
  // can follow its flags.
  return std::string("LDA $02,S\nSTA $08,S\nSEP #$20\nLDA $01,S\nSTA $07,S\nREP #$20\nLDA $04,S\nPLX\nPLX\nPLX\n") +
         beforeReturn + "RTL\n";
}

bool listing_addCalleeStandIns(ListingRig& rig, std::string* error) {
  // Static and declared before the table, which keeps a pointer into this string.
  static const std::string procCall = listing_procCallStandIn("");
  // The first entry drops one word in the same way: the return address moves up two bytes and PLA
  // discards the rest. The last never returns. It pulls the return address into X, which points at
  // the last byte of the JSL, and jumps through the three bytes after it: a call at $81:A900
  // leaves X = $A903 and reads $81:A904 to $81:A906. Those reads name bank $81, so the call has to
  // be there.
  static const std::pair<uint32_t, const char*> standIns[] = {
      {0x85D6F3, "LDA $02,S\nSTA $04,S\nSEP #$20\nLDA $01,S\nSTA $03,S\nREP #$20\nPLA\nRTL\n"},
      {0x85DF5D, procCall.c_str()},
      {0x85DE95, "LDA #$0C00\nTAX\nRTL\n"},
      {0x80F0E5, "PLA\nTAX\nSEP #$20\nPLA\nREP #$20\nLDA $810001,X\nSTA $1900\nLDA $810002,X\nSTA $1901\n"
                 "JML [$1900]\n"},
  };
  for (const auto& [adr, source] : standIns) {
    if (!rig.known(adr) && !rig.standIn(adr, source, error)) return false;
  }
  return true;
}

std::unique_ptr<RcTwin> listing_buildCase(const ListingScene& scene, const ListingCase& k, uint32_t seed,
                                          ListingRig* rig, std::string* error) {
  *rig = *scene.listed;
  for (const auto& [adr, source] : k.standIns) {
    if (!rig->standIn(adr, source, error)) return nullptr;
  }
  for (const auto& [adr, source] : scene.standIns) {
    if (!rig->known(adr) && !rig->standIn(adr, source, error)) return nullptr;
  }
  if (!listing_addCalleeStandIns(*rig, error) || !rig->fillStandIns(error)) return nullptr;
  if (scene.tables) scene.tables(rig->image);
  std::mt19937 rng(seed);
  // Randomizing comes before the fixed values, which it could otherwise overwrite. The scene's
  // values precede the case's, so the case wins where both name a row.
  rig->image.randomizeImmediates(scene.manifests, rng);
  for (const auto& [adr, value] : scene.imms) rig->setImmediate(adr, value);
  for (const auto& [adr, value] : k.imms) rig->setImmediate(adr, value);
  auto twin = std::make_unique<RcTwin>(rig->image, scene.manifests);
  if (!twin->ok() || !twin->decodeLines.empty()) {
    if (error) *error = "the twin did not decode cleanly: " + twin->decodeLines;
    return nullptr;
  }
  // Has to precede listing_start and the pokes below, or the random fill would overwrite the
  // return address and the chosen words.
  twin->fillRam(rng);
  listing_start(*twin, k.entry, k.dp);
  for (const auto* words : {&scene.ram, &k.ram}) {
    for (const auto& [offset, value] : *words) listing_poke(*twin, offset, {uint8_t(value), uint8_t(value >> 8)});
  }
  Cpu st = *twin->native->cpu;
  // A register the case fixes takes no draw from rng, so fixing A changes the random X and Y that
  // the same seed gives.
  st.a = k.a >= 0 ? uint16_t(k.a) : uint16_t(rng());
  st.x = k.x >= 0 ? uint16_t(k.x) : uint16_t(rng());
  st.y = k.y >= 0 ? uint16_t(k.y) : uint16_t(rng());
  st.c = rng() & 1;
  twin->setCpu(st);
  return twin;
}

void ListingCaseTwin::build(const ListingScene& scene, const ListingCase& k, uint32_t seed) {
  std::string error;
  twin = listing_buildCase(scene, k, seed, &rig, &error);
  // A fatal assertion returns only from this method, so the caller has to look at twin before
  // using it.
  ASSERT_TRUE(twin) << error;
}

void listing_expectCaseRuns(const ListingScene& scene, const ListingCase& k, int seeds, int maxSteps) {
  for (int seed = 1; seed <= seeds; seed++) {
    SCOPED_TRACE(testing::Message() << k.name << ", seed " << seed);
    ListingCaseTwin ct;
    ct.build(scene, k, uint32_t(seed));
    if (!ct.twin) return;
    ListingRun run = listing_runTwin(*ct.twin, ct.rig, maxSteps);
    ASSERT_EQ(run.difference, "");
    // Reaching maxSteps counts as not having left, even if the last step did leave.
    EXPECT_LT(run.steps, maxSteps) << "the run never left the listed code";
    // Fatal because front() below needs an element.
    ASSERT_FALSE(run.hookedAt.empty());
    EXPECT_EQ(run.hookedAt.front(), k.entry) << "the entry has no case";
    if (k.end) {
      EXPECT_EQ(run.endPc, k.end) << std::hex << run.endPc;
    }
  }
}

void listing_expectCaseGroups(const ListingScene& scene, std::initializer_list<ListingCaseGroup> groups, int seeds) {
  for (const ListingCaseGroup& g : groups) {
    SCOPED_TRACE(g.name);
    for (size_t i = 0; i < g.count; i++) {
      listing_expectCaseRuns(scene, g.cases[i], seeds);
      // A fatal failure inside the call ends only that call, so the loop has to ask for it.
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

std::unique_ptr<RcTwin> listing_expectEntriesLand(const ListingRig& rig, const RcManifests& withFacts,
                                                  std::initializer_list<std::pair<uint16_t, int>> fullWindows) {
  // Built before the checks because the case lookups take no twin and read what this decode
  // produced.
  auto twin = std::make_unique<RcTwin>(rig.image, withFacts);
  EXPECT_TRUE(twin->ok());
  EXPECT_EQ(twin->decodeLines, "");
  std::vector<uint16_t> chunks;
  for (const auto& [chunk, total] : fullWindows) chunks.push_back(chunk);
  EXPECT_EQ(listing_checkCases(rig, chunks), "");
  for (const auto& [chunk, total] : fullWindows) {
    EXPECT_EQ(rc_caseCount(chunk, rc_allModes), total) << std::hex << chunk;
  }
  return twin;
}

RcTwin::Step listing_stepMatching(RcTwin& twin) {
  RcTwin::Step s = twin.step();
  EXPECT_EQ(twin.compare(true), "");
  return s;
}

uint32_t listing_pc(const RcTwin& twin) { return uint32_t(twin.native->cpu->k) << 16 | twin.native->cpu->pc; }
