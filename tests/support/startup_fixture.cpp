#include "tests/support/startup_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "gen/bank_80.h"
#include "gen/bank_85.h"
#include "snes/snes.h"

namespace {

const Listing* const kListings[] = {&listing_startup, &listing_services};

// A process-level call target: sleeps one pass, logs its number, returns to its caller.
std::string callTarget(int number) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "LDA #$0001\nJSL $85DDF9\nLDX $%04X\nLDA #$%04X\nSTA $%04X,X\nINX\nINX\nSTX $%04X\nJML $85DF73\n",
                kCallLog, number, kCallLog + 2, kCallLog);
  return buf;
}

std::string soundRequest() {
  char buf[120];
  std::snprintf(buf, sizeof buf, "LDX $%04X\nSTA $%04X,X\nINX\nINX\nSTX $%04X\nRTL\n", kSoundLog,
                kSoundLog + 2, kSoundLog);
  return buf;
}

std::vector<std::pair<uint32_t, std::string>> standIns() {
  char buf[160];
  std::vector<std::pair<uint32_t, std::string>> s;
  std::snprintf(buf, sizeof buf, "LDA $%04X\nSTA $1904\nRTL\n", kFramesPerPoll);
  s.push_back({0x84FDAF, buf});
  s.push_back({0x85CF86, "JML $85DE3F\n"});
  s.push_back({0x85BEA8, "LDA #$FFFE\nSTA $1912\nLDA #$0000\nJML $85D68F\n"});
  std::snprintf(buf, sizeof buf, "LDA #$%04X\nRTL\n", kDecompressedBytes);
  s.push_back({0x85B9FC, buf});
  s.push_back({0x83F0C8, "STA $06\nCPX $06\nBEQ done\nCPY $06\ndone: RTL\n"});
  s.push_back({0x83F86C, "JML $85DE95\n"});
  s.push_back({0x848855, soundRequest()});
  s.push_back({0x8488A3, soundRequest()});
  s.push_back({0x8487E2, "STZ $1A1A\nRTL\n"});
  s.push_back({0x84D1ED, "STZ $1A9D\nRTL\n"});
  std::snprintf(buf, sizeof buf, "loop: JSL $85DDDC\nLDA $7E%04X\nINC A\nSTA $7E%04X\nBRA loop\n", kPasses, kPasses);
  s.push_back({0x85CBF7, buf});
  const uint32_t targets[] = {0x80BDDD, 0x80C1A7, 0x82A92D, 0x82BBA6, 0x82BCEE, 0x83AFBB};
  for (int i = 0; i < 6; i++) s.push_back({targets[i], callTarget(i + 1)});
  const uint32_t plain[] = {0x848279, 0x82A3CD, 0x84F8C7, 0x83F134, 0x83B451, 0x82F1AB, 0x83F0EA,
                            0x82F006, 0x82F04F, 0x82E892, 0x82EB4B, 0x82F20D, 0x83CA28, 0x83A75E,
                            0x83FC38, 0x848712, 0x82ED88, 0x82EDBC, 0x82EA89, 0x82EAD8, 0x82D09D,
                            0x84F9B4, 0x84D239, 0x85C792, 0x85CFC0, 0x848796, 0x83F829, 0x85BF46,
                            0x83FC57, 0x8489BA, 0x85B4D6, 0x85B97D, 0x85B862};
  for (uint32_t at : plain) s.push_back({at, "RTL\n"});
  return s;
}

}  // namespace

bool startup_putListing(RcImage& image, const Listing& listing, std::string* error) {
  std::set<uint32_t> placed;
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      if (!placed.insert(row.addr).second) continue;
      std::string message;
      if (!image.assemble(row.addr, row.insn, listing_widths(row.mode), &message)) {
        if (error) {
          char where[64];
          std::snprintf(where, sizeof where, "%s $%06X: ", routine.name, row.addr);
          *error = where + message;
        }
        return false;
      }
    }
  }
  return true;
}

void startup_putWords(RcImage& image, uint32_t adr, std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w));
    bytes.push_back(uint8_t(w >> 8));
  }
  image.put(adr, bytes);
}

bool startup_buildImage(RcImage& image, std::string* error) {
  if (!rc_putEntryCode(image, error)) return false;
  for (const Listing* l : kListings) {
    if (!startup_putListing(image, *l, error)) return false;
  }
  for (const auto& [at, source] : standIns()) {
    if (!image.assemble(at, source, {false, false}, error)) return false;
  }
  // The command handlers in table order, the NMI mode table and the writer table.
  startup_putWords(image, 0x8083BA, {0x83CE, 0x8406, 0x843A, 0x8456, 0x8470, 0x8490, 0x84EA, 0x850E, 0x8536, 0x856F});
  startup_putWords(image, 0x8086D7, {0x86DA});
  startup_putWords(image, 0x80879A, {0x87A4, 0x87EE, 0x8853, 0x88A8, 0x88FA});
  // The slot bodies of the sprite-tile upload, alternating.
  for (int slot = 0; slot < 11; slot++) startup_putWords(image, 0x85D653 + 2 * slot, {uint16_t(slot & 1 ? 0xD61F : 0xD5DC)});
  // The data bytes at the end of bank $80 that decode as LDA ($86),Y.
  image.put(0x80FFFE, {0xB1, 0x86});
  return true;
}

RcManifests startup_manifests() {
  std::set<uint32_t> listed;
  for (const Listing* l : kListings) {
    for (size_t r = 0; r < l->count; r++) {
      for (size_t i = 0; i < l->routines[r].count; i++) listed.insert(l->routines[r].rows[i].addr);
    }
  }
  RcManifests all;
  const std::pair<const RcManifest*, std::pair<uint32_t, uint32_t>> ranges[] = {
      {&rc_manifest_80, {0x808000, 0x808BFF}},
      {&rc_manifest_80, {0x80FC00, 0x80FFFF}},
      {&rc_manifest_85, {0x85D400, 0x85E7FF}},
  };
  for (const auto& [m, range] : ranges) {
    RcManifests part = RcManifests::from(*m, range.first, range.second, true);
    for (const RcRun& r : part.runs) {
      if (listed.count(r.first)) all.runs.push_back(r);
    }
    all.notes.insert(all.notes.end(), part.notes.begin(), part.notes.end());
    all.facts.insert(all.facts.end(), part.facts.begin(), part.facts.end());
  }
  return all;
}

const ListingRow* startup_row(uint32_t addr) {
  for (const Listing* l : kListings) {
    for (size_t r = 0; r < l->count; r++) {
      for (size_t i = 0; i < l->routines[r].count; i++) {
        if (l->routines[r].rows[i].addr == addr) return &l->routines[r].rows[i];
      }
    }
  }
  return nullptr;
}

void startup_setImm(RcImage& image, uint32_t addr, uint16_t value) {
  const ListingRow* row = startup_row(addr);
  if (!row || std::string(row->insn).find("#imm") == std::string::npos) {
    std::fprintf(stderr, "startup fixture: no immediate listed at $%06X\n", addr);
    std::abort();
  }
  // The row's own text with the value tells the width: LDX/LDY/CPX/CPY follow x, the rest m.
  std::vector<uint8_t> bytes = asm_line(listing_line(*row, value), row->addr, listing_widths(row->mode));
  image.put(addr + 1, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
}

StartupRun startup_runTo(RcTwin& twin, uint32_t stop, uint64_t maxSteps, uint64_t wholeEvery) {
  StartupRun run;
  const Cpu& c = *twin.native->cpu;
  while (run.steps < maxSteps) {
    if ((uint32_t(c.k) << 16 | c.pc) == stop) {
      run.reached = true;
      break;
    }
    bool plain = !c.intWanted && !c.waiting && !c.stopped && !c.resetWanted;
    uint32_t at = uint32_t(c.k) << 16 | c.pc;
    const RcCase* has = rc_findCase(at, rc_modeOf(c.mf, c.xf));
    RcTwin::Step s = twin.step();
    run.steps++;
    if (s.hooked) {
      run.hooked++;
      run.native += s.count;
    } else if (plain && has) {
      run.declined++;
    }
    bool whole = wholeEvery && run.steps % wholeEvery == 0;
    std::string d = twin.compare(whole);
    if (!d.empty()) {
      char where[80];
      std::snprintf(where, sizeof where, "step %llu from $%06X:\n", static_cast<unsigned long long>(run.steps), at);
      run.diff = where + d;
      return run;
    }
  }
  run.diff = twin.compare(true);
  return run;
}

Cpu startup_cpu(std::mt19937& rng, int mode, uint32_t entry, uint8_t db, uint16_t dp, uint16_t sp) {
  Cpu c = rc_randomCpu(rng, mode, false);
  c.k = uint8_t(entry >> 16);
  c.pc = uint16_t(entry);
  c.db = db;
  c.dp = dp;
  c.sp = sp;
  c.irqWanted = c.nmiWanted = c.intWanted = false;
  return c;
}

void startup_pushReturn(RcTwin& twin, uint32_t to) {
  uint32_t ret = (to & 0xff0000) | ((to - 1) & 0xffff);
  for (Snes* s : {twin.native, twin.interp}) {
    Cpu* c = s->cpu;
    const uint8_t bytes[] = {uint8_t(ret >> 16), uint8_t(ret >> 8), uint8_t(ret)};
    for (uint8_t b : bytes) {
      s->ram[c->sp] = b;
      c->sp--;
    }
  }
}

uint16_t startup_word(const RcTwin& twin, uint32_t ramAdr) {
  const uint8_t* ram = twin.native->ram;
  return uint16_t(ram[ramAdr & 0x1ffff] | ram[(ramAdr + 1) & 0x1ffff] << 8);
}

void startup_setWord(RcTwin& twin, uint32_t ramAdr, uint16_t value) {
  for (Snes* s : {twin.native, twin.interp}) {
    s->ram[ramAdr & 0x1ffff] = uint8_t(value);
    s->ram[(ramAdr + 1) & 0x1ffff] = uint8_t(value >> 8);
  }
}
