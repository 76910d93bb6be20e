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
  std::snprintf(buf, sizeof buf, "LDA $1904\nCLC\nADC $%04X\nSTA $1904\nRTL\n", kFramesPerPoll);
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
  std::snprintf(buf, sizeof buf, "INC $%04X\nRTL\n", kSoundServices);
  s.push_back({0x848712, buf});
  std::snprintf(buf, sizeof buf, "loop: JSL $85DDDC\nLDA $7E%04X\nINC A\nSTA $7E%04X\nBRA loop\n", kPasses, kPasses);
  s.push_back({0x85CBF7, buf});
  const uint32_t targets[] = {0x80BDDD, 0x80C1A7, 0x82A92D, 0x82BBA6, 0x82BCEE, 0x83AFBB};
  for (int i = 0; i < 6; i++) s.push_back({targets[i], callTarget(i + 1)});
  const uint32_t plain[] = {0x848279, 0x82A3CD, 0x84F8C7, 0x83F134, 0x83B451, 0x82F1AB, 0x83F0EA,
                            0x82F006, 0x82F04F, 0x82E892, 0x82EB4B, 0x82F20D, 0x83CA28, 0x83A75E,
                            0x83FC38, 0x82ED88, 0x82EDBC, 0x82EA89, 0x82EAD8, 0x82D09D,
                            0x84F9B4, 0x84D239, 0x85C792, 0x85CFC0, 0x848796, 0x83F829, 0x85BF46,
                            0x83FC57, 0x8489BA, 0x85B4D6, 0x85B97D, 0x85B862};
  for (uint32_t at : plain) s.push_back({at, "RTL\n"});
  return s;
}

// Immediates that make the listed code behave as the game's: loop bounds that are reached,
// consistent pool and record layouts, DMA set-ups that move what they should. The others keep
// the random values of the image.
const std::pair<uint32_t, uint16_t> kGameImmediates[] = {
    // boot: bank $7E filled from 0, bank $7F from $1234; six control words; display mode 2;
    // the first process is the game flow
    {0x80801B, 0x0000}, {0x808023, 0xFFFE}, {0x80802B, 0x1234}, {0x808033, 0x4000},
    {0x80805F, 0x0000}, {0x80806E, 0x000C}, {0x808089, 0xFFF0}, {0x80809A, 0x0002},
    {0x8080A4, 0x0001}, {0x8080A7, 0x864A}, {0x8080AA, 0x0080},
    // command streams: operation mask and end code, bank masks, buffers and DMA sources in $7F
    {0x8083A9, 0x00FF}, {0x8083AC, 0x00FF}, {0x8083D2, 0x00FF}, {0x8083DF, 0x0000},
    {0x8083E4, 0x007F}, {0x8083F9, 0x007F}, {0x8083FD, 0x0000}, {0x80840A, 0x00FF},
    {0x80841F, 0x000F}, {0x808424, 0x1B00}, {0x80842B, 0x00FF}, {0x80843E, 0x00FF},
    {0x80845A, 0x00FF}, {0x808474, 0x00FF}, {0x808481, 0x0000}, {0x808486, 0x007F},
    {0x808494, 0x00FF}, {0x8084A1, 0x0000}, {0x8084A6, 0x007F}, {0x8084B5, 0x9800},
    {0x8084BA, 0x0086}, {0x8084DA, 0x007F}, {0x8084DE, 0x0800}, {0x8084E1, 0x0100},
    {0x8084EE, 0x00FF}, {0x808512, 0x00FF}, {0x80853A, 0x00FF}, {0x80854B, 0x00FF},
    // the stage set-up's palette marks and its command stream at $86:9000
    {0x808596, 0x001E}, {0x8085ED, 0x9000}, {0x8085F0, 0x0086},
    // the game flow's kind limit and reload
    {0x80868B, 0x0004}, {0x808690, 0x0000},
    // the NMI: its direct page, the H-timer wait (NMI, H-IRQ and pad read on), then NMI and pad
    // read only, the tile list reset
    {0x8086C1, 0x1D00}, {0x8086DA, 0x0040}, {0x8086E2, 0x0091}, {0x8086EE, 0x000F},
    {0x8086FB, 0x00E0}, {0x808701, 0xFF81}, {0x80872D, 0xFFFE},
    // the upload commit: slots 10 ... 0, limit, buffer flip, palette marks 0 ... 15
    {0x80874C, 0x0014}, {0x808759, 0x0800}, {0x80876D, 0x0001}, {0x808786, 0x0000},
    {0x808794, 0x0020}, {0x8087A6, 0x0000}, {0x808855, 0x0000},
    // the selector spawn: processes of bank $86
    {0x808977, 0x0086},
    // the pads: no replacement, two players, Up clears Down, Left clears Right
    {0x80FEF0, 0x0000}, {0x80FEFE, 0x0000}, {0x80FF03, 0x0002}, {0x80FF0D, 0xFBFF}, {0x80FF15, 0xFEFF},
    {0x80FF42, 0x1021}, {0x80FF54, 0x001F}, {0x80FF73, 0x00FF},
    // sprite-tile uploads: VRAM data port, staging in $7E:76BC
    {0x85D5CA, 0x0018}, {0x85D5CF, 0x007E}, {0x85D5DE, 0x0001}, {0x85D5E3, 0x0080},
    {0x85D5F3, 0x0010}, {0x85D601, 0x76BC}, {0x85D610, 0x0001}, {0x85D621, 0x0001},
    {0x85D626, 0x0080}, {0x85D636, 0x0010}, {0x85D644, 0x76BC},
    // OAM: the shadow, 544 bytes, OAM data port; hiding: 128 entries, 16 high-table words
    {0x85D669, 0xB6BC}, {0x85D672, 0x0220}, {0x85D67D, 0x0004}, {0x85D682, 0x007E},
    {0x85D687, 0x0001}, {0x85D690, 0xE000}, {0x85D693, 0x0000}, {0x85D696, 0x007F},
    {0x85D6A6, 0x000F},
    // VRAM queue and drain: 32 slots, allowance 16, limit 4096
    {0x85D70B, 0x003E}, {0x85D724, 0x0001}, {0x85D729, 0x0080}, {0x85D72E, 0x0018},
    {0x85D742, 0x0010}, {0x85D74B, 0x1000}, {0x85D762, 0x0001}, {0x85D76A, 0x003E},
    {0x85D786, 0x0018}, {0x85D78B, 0x0001}, {0x85D790, 0x0080}, {0x85D795, 0x0001},
    {0x85D7C7, 0x0000}, {0x85D7CA, 0x0400}, {0x85D7D0, 0x0080},
    // the kernel: root $0000, 8 records of $A0 bytes from $0100, spawn copies $22-$35, return
    // stack from the record's end, type at +2
    {0x85DDDC, 0x0000}, {0x85DE1A, 0x0000}, {0x85DE45, 0x0008}, {0x85DE48, 0x0100},
    {0x85DE51, 0x00A0}, {0x85DE59, 0x0000}, {0x85DE6F, 0x0000}, {0x85DEB3, 0x0022},
    {0x85DEBA, 0x0022}, {0x85DEBE, 0x0013}, {0x85DECB, 0x00A0}, {0x85DEED, 0x0000},
    {0x85DEFC, 0x0002}, {0x85DF37, 0x0000}, {0x85DF42, 0x0002},
    // sound requests: byte masks of the packed words
    {0x85E051, 0x00FF}, {0x85E058, 0x00FF}, {0x85E092, 0x00FF}, {0x85E097, 0x00FF},
    {0x85E09F, 0x00FF}, {0x85E0A6, 0x00FF}, {0x85E0DF, 0x1D80}, {0x85E10D, 0x00FF},
    {0x85E114, 0x00FF}, {0x85E11F, 0x00FF}, {0x85E126, 0x00FF},
    // the text sequence: cleared words, sleeps, the shake (3 steps of 4, spawned from $85:E212),
    // two more lines, waits of 3 cut to 1 at 2, compared words, the text direct page
    {0x85E144, 0x1C80}, {0x85E14F, 0x1C82}, {0x85E15D, 0x0002}, {0x85E168, 0x0002},
    {0x85E17A, 0x0403}, {0x85E181, 0x0001}, {0x85E192, 0x0002}, {0x85E19B, 0x0003},
    {0x85E1A0, 0x0001}, {0x85E1B4, 0x0002}, {0x85E1B9, 0x0001}, {0x85E1CE, 0x1C90},
    {0x85E1D3, 0x1C92}, {0x85E1DC, 0x1C94}, {0x85E1E1, 0x1C96}, {0x85E1F7, 0x00FF},
    {0x85E1FF, 0x00FF}, {0x85E204, 0x0005}, {0x85E207, 0xE212}, {0x85E20A, 0x0085},
    {0x85E21E, 0x0001}, {0x85E227, 0xFFFF}, {0x85E236, 0x1B00}, {0x85E293, 0x007E},
    {0x85E29D, 0x0040},
    // palettes: 16 palettes of 32 bytes into CGRAM; all of the shadow at once
    {0x85E2E3, 0x0000}, {0x85E309, 0x0020}, {0x85E31F, 0x0022}, {0x85E324, 0x0001},
    {0x85E32B, 0x0020}, {0x85E337, 0x0020}, {0x85E35D, 0x01FE}, {0x85E36F, 0xB8DC},
    {0x85E375, 0x0200}, {0x85E37B, 0x007E}, {0x85E38A, 0x0022}, {0x85E38F, 0x0001},
    // the hardware set-up: registers through bank $80, display off, no interrupts, FastROM
    {0x85E3FB, 0x0080}, {0x85E3FF, 0x008F}, {0x85E45B, 0x0080}, {0x85E46C, 0x0001},
    {0x85E4C2, 0x0030}, {0x85E4CA, 0x00E0}, {0x85E4D2, 0x0000}, {0x85E4DA, 0x00FF},
    {0x85E500, 0x0001},
    // the table builder: tables at $7E:A000 and $A400 from the list at $7E:A800
    {0x85E515, 0xA000}, {0x85E51A, 0xA800}, {0x85E522, 0xA400}, {0x85E527, 0xA800},
    {0x85E549, 0x000C}, {0x85E551, 0x0020}, {0x85E556, 0xB000}, {0x85E55B, 0x007E},
    {0x85E560, 0x0004}, {0x85E588, 0x000C},
};

}  // namespace

void startup_setGameImmediates(RcImage& image) {
  for (const auto& [at, value] : kGameImmediates) startup_setImm(image, at, value);
}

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
  // The palette tables: bit per palette, normal and alternate sources, bank $7E and CGADD.
  for (int p = 0; p < 16; p++) {
    startup_putWords(image, 0x85E33D + 2 * p, {uint16_t(1 << p)});
    startup_putWords(image, 0x85E398 + 2 * p, {uint16_t(0xB8DC + 32 * p)});
    startup_putWords(image, 0x85E3B8 + 2 * p, {uint16_t(0xBADC + 32 * p)});
    startup_putWords(image, 0x85E3D8 + 2 * p, {uint16_t(0x7E | (16 * p) << 8)});
  }
  // Per slot: staging offset and VRAM area.
  for (int slot = 0; slot < 11; slot++) {
    startup_putWords(image, 0x84C768 + 2 * slot, {uint16_t(0x200 * slot)});
    startup_putWords(image, 0x84C77E + 2 * slot, {uint16_t(0x6000 + 0x100 * slot)});
  }
  // The selector table: processes of bank $86 for indexes 1, 2 and 5.
  startup_putWords(image, 0x80897F, {0, 0x9100, 0x9200, 0, 0, 0x9500, 0, 0});
  // The boot's control words for both players.
  startup_putWords(image, 0x85E509, {0x1357, 0x2468, 0x9ABC, 0xDEF0, 0x0F1E, 0x2D3C});
  // The text lines and the table builder's masks, offsets and values.
  startup_putWords(image, 0x82DA4A, {0xA000, 0xA010, 0xA020, 0xA030, 0xA040});
  startup_putWords(image, 0x85E59A, {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020});
  startup_putWords(image, 0x85E5A6, {0x0000, 0x0002, 0x0004, 0x0006, 0x0008, 0x000A});
  for (int i = 0; i < 27; i++) startup_putWords(image, 0x85E5B2 + 2 * i, {uint16_t(0x1111 * (i & 15))});
  // The stage set-up's command stream: one word stored at $7E:1C30, then the end code.
  image.put(0x869000, {0x06, 0x7E, 0x30, 0x1C, 0xCD, 0xAB, 0xFF});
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

StartupRun startup_runTo(RcTwin& twin, uint32_t stop, uint64_t maxSteps, const StartupStepFn& onStep,
                         uint64_t wholeEvery) {
  const Cpu& c = *twin.native->cpu;
  return startup_runUntil(twin, [&] { return (uint32_t(c.k) << 16 | c.pc) == stop; }, maxSteps, onStep, wholeEvery);
}

StartupRun startup_runUntil(RcTwin& twin, const std::function<bool()>& done, uint64_t maxSteps,
                            const StartupStepFn& onStep, uint64_t wholeEvery) {
  static const std::set<std::pair<uint32_t, int>> rows = [] {
    std::set<std::pair<uint32_t, int>> all;
    for (const Listing* l : kListings) {
      for (size_t r = 0; r < l->count; r++) {
        for (size_t i = 0; i < l->routines[r].count; i++) all.insert({l->routines[r].rows[i].addr, l->routines[r].rows[i].mode});
      }
    }
    return all;
  }();
  StartupRun run;
  const Cpu& c = *twin.native->cpu;
  while (run.steps < maxSteps) {
    if (done()) {
      run.reached = true;
      break;
    }
    bool plain = !c.intWanted && !c.waiting && !c.stopped && !c.resetWanted;
    uint32_t at = uint32_t(c.k) << 16 | c.pc;
    bool listed = rows.count({at, rc_modeOf(c.mf, c.xf)}) != 0;
    RcTwin::Step s = twin.step();
    run.steps++;
    if (onStep) onStep(at, s);
    if (s.hooked) {
      run.hooked++;
      run.native += s.count;
      run.entries.insert(at);
    } else if (plain && listed) {
      run.listedInterpreted++;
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

StartupRun startup_call(RcTwin& twin, std::mt19937& rng, const StartupCall& call, uint64_t maxSteps,
                        const StartupStepFn& onStep) {
  Cpu c = startup_cpu(rng, call.mode, call.entry, call.db, call.dp, kCallStack);
  uint16_t index = rc_modeXf(call.mode) ? 0x00ff : 0xffff;
  c.a = call.a;
  c.x = call.x & index;
  c.y = call.y & index;
  twin.setCpu(c);
  startup_pushReturn(twin, kReturnTo);
  return startup_runTo(twin, kReturnTo, maxSteps, onStep);
}

Cpu startup_cpu(std::mt19937& rng, int mode, uint32_t entry, uint8_t db, uint16_t dp, uint16_t sp) {
  Cpu c = rc_randomCpu(rng, mode, false);
  c.k = uint8_t(entry >> 16);
  c.pc = uint16_t(entry);
  c.db = db;
  c.dp = dp;
  c.sp = sp;
  c.d = false;  // the game never runs in decimal mode (its reset code clears it)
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

void startup_fillRam(RcTwin& twin, uint32_t ramAdr, uint32_t count, uint32_t seed) {
  for (Snes* s : {twin.native, twin.interp}) {
    std::mt19937 bytes(seed);
    for (uint32_t i = 0; i < count; i++) s->ram[(ramAdr + i) & 0x1ffff] = uint8_t(bytes());
  }
}

uint16_t startup_romWord(const RcImage& image, uint32_t adr) { return uint16_t(image.at(adr) | image.at(adr + 1) << 8); }

std::vector<uint16_t> startup_log(const RcTwin& twin, uint16_t log) {
  std::vector<uint16_t> out;
  for (uint16_t i = 0; i < startup_word(twin, log) && i < 0x100; i += 2) out.push_back(startup_word(twin, log + 2 + i));
  return out;
}

void StartupTest::SetUp() {
  std::string error;
  ASSERT_TRUE(startup_buildImage(image, &error)) << error;
  man = startup_manifests();
}

std::unique_ptr<RcTwin> StartupTest::twinFor(std::mt19937& rng, std::initializer_list<std::pair<uint32_t, uint16_t>> imms) {
  image.randomizeImmediates(man, rng);
  startup_setGameImmediates(image);
  for (const auto& [at, value] : imms) startup_setImm(image, at, value);
  auto twin = std::make_unique<RcTwin>(image, man);
  EXPECT_TRUE(twin->ok());
  EXPECT_EQ(twin->decodeLines, "");
  return twin;
}

void StartupTest::assemble(uint32_t org, const std::string& source) {
  std::string error;
  ASSERT_TRUE(image.assemble(org, source, {false, false}, &error)) << error;
}
