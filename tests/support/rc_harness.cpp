/*
 * Builds small console images from assembly text, decodes manifests against them, and runs twin
 * consoles on one image to compare chunk code with the interpreter. RcManifests gathers the lists
 * for rc_decode, RcImage turns source into ROM bytes, and RcTwin creates both consoles from those
 * bytes, decodes with the native one's cart and logs the bus cycles of each. A test then sets the
 * same state in both, calls step and compare, or lets runFrames do both over whole frames. The
 * decoded tables, the counters and the execution hook are global, so a new decode or reset affects
 * every fixture alive.
 */
#include "tests/support/rc_harness.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"

// ---------------------------------------------------------------------------------------
// Manifests
// ---------------------------------------------------------------------------------------

RcManifests& RcManifests::run(uint32_t first, int mode, int count, uint32_t last, uint8_t flags,
                              const char* name) {
  runs.push_back({first, uint8_t(mode), flags, uint16_t(count), last, name});
  return *this;
}

RcManifests& RcManifests::note(uint32_t addr, int mode, uint8_t flags, int modeAfter) {
  notes.push_back({addr, uint8_t(mode), flags, uint8_t(modeAfter)});
  return *this;
}

RcManifests& RcManifests::fact(uint16_t chunk, int mode, int count) {
  facts.push_back({chunk, int8_t(mode), uint16_t(count)});
  return *this;
}

// Each source list ends at its own marker: a run without a name, a note at address 0, a fact with
// count 0.
RcManifests RcManifests::from(const RcManifest& m, uint32_t first, uint32_t last, bool withFacts) {
  RcManifests out;
  for (const RcRun* r = m.runs; r->name; r++) {
    // A run is chosen by its first address alone, even if it ends beyond `last`.
    if (r->first >= first && r->first <= last) out.runs.push_back(*r);
  }
  for (const RcNote* n = m.notes; n->addr; n++) {
    if (n->addr >= first && n->addr <= last) out.notes.push_back(*n);
  }
  for (const RcFact* f = m.facts; withFacts && f->count; f++) {
    // A chunk number is the bank times 64 plus the 1 KB block: 0x2002 is bank 0x80, block 2, so
    // 0x800800. A fact is kept only if its whole block lies in the range.
    uint32_t start = uint32_t(f->chunk >> 6) << 16 | uint32_t(f->chunk & 63) << 10;
    if (start >= first && start + 0x3ff <= last) out.facts.push_back(*f);
  }
  return out;
}

// Returns the decoder's lines, with "decoder failed" added when it reports a negative result.
std::string RcManifests::decode(const Cart* cart) const {
  // One manifest per bank, each list ended as the generated ones are.
  std::map<int, int> banks;
  // Indexing the map creates the key, so a bank is listed once and in rising order even if it has
  // only notes or facts.
  for (const RcRun& r : runs) banks[r.first >> 16];
  for (const RcNote& n : notes) banks[n.addr >> 16];
  for (const RcFact& f : facts) banks[f.chunk >> 6];
  std::vector<std::vector<RcRun>> runLists;
  std::vector<std::vector<RcNote>> noteLists;
  std::vector<std::vector<RcFact>> factLists;
  for (const auto& [bank, unused] : banks) {
    runLists.emplace_back();
    noteLists.emplace_back();
    factLists.emplace_back();
    for (const RcRun& r : runs) if (int(r.first >> 16) == bank) runLists.back().push_back(r);
    for (const RcNote& n : notes) if (int(n.addr >> 16) == bank) noteLists.back().push_back(n);
    for (const RcFact& f : facts) if (f.chunk >> 6 == bank) factLists.back().push_back(f);
    runLists.back().push_back(RC_RUNS_END);
    noteLists.back().push_back(RC_NOTES_END);
    factLists.back().push_back(RC_FACTS_END);
  }
  // The lists are complete by now, so the data pointers stored here stay valid through the decode.
  std::vector<RcManifest> manifests;
  size_t i = 0;
  for (const auto& [bank, unused] : banks) {
    manifests.push_back({uint8_t(bank), runLists[i].data(), noteLists[i].data(), factLists[i].data()});
    i++;
  }
  // Pointers are taken in a second pass because push_back above may move the manifests.
  std::vector<const RcManifest*> pointers;
  for (const RcManifest& m : manifests) pointers.push_back(&m);
  std::string lines;
  if (rc_decode(pointers.data(), int(pointers.size()), cart, &lines) < 0) lines += "decoder failed\n";
  return lines;
}

// ---------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------

RcImage::RcImage(uint32_t size) {
  layout.map = 1;
  layout.size = size;
  layout.title = "RC FIXTURE";
  bytes = console_buildImage(layout);
}

// The source with every "#imm" replaced by the immediate `value`.
static std::string withImmediates(const std::string& source, const char* value, bool* found) {
  std::string out;
  for (size_t i = 0; i < source.size(); i++) {
    if (source[i] == '#' && i + 4 <= source.size()) {
      std::string word = source.substr(i + 1, 3);
      for (char& c : word) c = char(std::tolower(uint8_t(c)));
      // The word must end here, so "#immediate" is left alone. The match ignores case.
      bool ends = i + 4 == source.size() || !std::isalnum(uint8_t(source[i + 4]));
      if (word == "imm" && ends) {
        out += value;
        *found = true;
        // Skips the three letters; the loop's own step passes the "#".
        i += 3;
        continue;
      }
    }
    out += source[i];
  }
  return out;
}

// Puts the assembled source into the image and keeps the program for label(). On failure the
// reason goes to `error`, where one is given.
bool RcImage::assemble(uint32_t org, const std::string& source, AsmWidths widths, std::string* error) {
  bool marked = false;
  AsmProgram program(org, widths);
  program.add(withImmediates(source, "#0", &marked));
  std::string message;
  if (!program.assemble(&message)) {
    if (error) *error = message;
    return false;
  }
  if (marked) {
    // Assembled again with another value, the bytes that change are the "#imm" operands.
    AsmProgram other(org, widths);
    bool unused = false;
    other.add(withImmediates(source, "#1", &unused));
    if (other.assemble(&message)) {
      for (size_t s = 0; s < program.segments().size(); s++) {
        const AsmSegment& a = program.segments()[s];
        const AsmSegment& b = other.segments()[s];
        // 0 and 1 differ in the low byte alone, so a 16-bit operand is recorded once, at its first
        // byte. randomizeImmediates looks that address up.
        for (size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); i++) {
          if (a.bytes[i] != b.bytes[i]) immSites_.push_back(a.addressOf(i));
        }
      }
    }
  }
  for (const AsmSegment& seg : program.segments()) {
    for (size_t i = 0; i < seg.bytes.size(); i++) {
      // Each byte is mapped by itself, as neighbouring addresses need not be neighbours in ROM.
      long at = console_romOffset(layout.map, seg.addressOf(i));
      if (at < 0 || size_t(at) >= bytes.size()) {
        if (error) *error = "code outside the image's ROM";
        return false;
      }
      bytes[size_t(at)] = seg.bytes[i];
    }
  }
  programs_.push_back(program);
  return true;
}

// With the same name in several programs, the one assembled first wins. A name that none of them
// has ends the process, so callers need no check.
uint32_t RcImage::label(const std::string& name) const {
  for (const AsmProgram& p : programs_) {
    if (p.label(name) >= 0) return uint32_t(p.label(name));
  }
  std::fprintf(stderr, "rc fixture: no label '%s'\n", name.c_str());
  std::abort();
}

void RcImage::put(uint32_t adr, const std::vector<uint8_t>& data) {
  for (size_t i = 0; i < data.size(); i++) {
    // The address wraps inside its bank: the byte after 0x80FFFF goes to 0x800000. Bytes that map
    // to no ROM are dropped.
    long at = console_romOffset(layout.map, (adr & 0xff0000) | ((adr + i) & 0xffff));
    if (at >= 0 && size_t(at) < bytes.size()) bytes[size_t(at)] = data[i];
  }
}

void RcImage::setVector(uint16_t vector, uint16_t target) {
  // Low byte first, in bank 0, where the processor reads its vectors.
  put(vector, {uint8_t(target), uint8_t(target >> 8)});
}

uint8_t RcImage::at(uint32_t adr) const {
  long at = console_romOffset(layout.map, adr);
  return at >= 0 && size_t(at) < bytes.size() ? bytes[size_t(at)] : 0;
}

// Gives new random values to the operands written as "#imm". It decodes the image on a console of
// its own to learn each operand's address and width, and leaves the tables empty, so the caller
// has to decode again.
void RcImage::randomizeImmediates(const RcManifests& manifests, std::mt19937& rng) {
  Snes* snes = console_newSnes(bytes);
  if (!snes) return;
  manifests.decode(snes->cart);
  for (int chunk = 0; chunk < 256 * 64; chunk++) {
    const RcWindow* w = rc_window(uint16_t(chunk));
    if (!w) continue;
    for (int i = 0; i < w->count; i++) {
      const RcCase& c = w->cases[i];
      CpuForm form = cpu_opInfo[c.opcode].form;
      // Only immediates whose width follows the M or X flag are changed; opcode 0x89, BIT
      // immediate, keeps its value.
      if ((form != cpu_formImmM && form != cpu_formImmX) || c.opcode == 0x89) continue;
      // Constants spelled out in the source are not in immSites_ and stay as they are.
      if (std::find(immSites_.begin(), immSites_.end(), c.fa) == immSites_.end()) continue;
      std::vector<uint8_t> value;
      // The length includes the opcode, so a three-byte instruction gets two random bytes.
      for (int k = 1; k < c.length; k++) value.push_back(uint8_t(rng()));
      put(c.fa, value);
    }
  }
  rc_resetTables();
  snes_free(snes);
}

// Start-up code and interrupt entries. Reset enters native mode, sets the stack to 0x1FFF and the
// data bank to 0x7E, calls $85E3F8 and jumps to $80801B. Those two targets and the NMI's $8086BC
// come from rc_putFrameCode or from the caller.
bool rc_putEntryCode(RcImage& image, std::string* error) {
  const std::pair<uint32_t, const char*> listing[] = {
      {0x008000, ".a8\n.i8\nSEI\nCLD\nCLC\nXCE\nREP #$30\nLDA #$1FFF\nTCS\nLDA #$0000\nTCD\n"
                 "PEA $7E7E\nPLB\nPLB\nJSL $85E3F8\nJML $80801B\n"},
      {0x00858D, "RTI\n"},
      {0x0086B1, "REP #$30\nPHA\nPHX\nPHY\nPHD\nPHB\nJML $8086BC\n"},
      {0x0086D9, "RTI\n"},
  };
  for (const auto& [org, source] : listing) {
    if (!image.assemble(org, source, {}, error)) return false;
  }
  // The vectors in order: reset, native NMI, native IRQ, native BRK.
  image.setVector(0xfffc, 0x8000);
  image.setVector(0xffea, 0x86b1);
  image.setVector(0xffee, 0x858d);
  image.setVector(0xffe6, 0x86d9);
  return true;
}

// The other half of rc_putEntryCode. It turns on NMI and jumps to $9000 in bank 0x80, where the
// code under test has to be. The NMI part reads $4210 to acknowledge, counts in $0104 and pulls
// the registers in the reverse of the order in which the entry at $0086B1 pushed them, so the two
// must change together.
bool rc_putFrameCode(RcImage& image, std::string* error) {
  const std::pair<uint32_t, const char*> listing[] = {
      {0x85E3F8, "RTL\n"},
      {0x80801B, ".a16\n.i16\nSEP #$20\nLDA #$81\nSTA $004200\nREP #$20\nJMP $9000\n"},
      {0x8086BC, ".a16\n.i16\nLDA $004210\nINC $0104\nPLB\nPLD\nPLY\nPLX\nPLA\nRTI\n"},
  };
  for (const auto& [org, source] : listing) {
    if (!image.assemble(org, source, {}, error)) return false;
  }
  return true;
}

RcImageCart::~RcImageCart() {
  // The tables were decoded against this console's cart, so they are emptied before it is freed.
  rc_resetTables();
  if (snes_) snes_free(snes_);
}

// The console is made on the first call and kept, so the image should be finished by then; later
// changes do not make a new one.
const Cart* RcImageCart::cart() {
  if (!snes_) snes_ = console_newSnes(image.bytes);
  return snes_->cart;
}

// ---------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------

Cpu rc_randomCpu(std::mt19937& rng, int mode, bool e) {
  // Starts from zero, so K and PC stay 0 until the caller sets them.
  Cpu c{};
  c.a = uint16_t(rng());
  c.x = uint16_t(rng());
  c.y = uint16_t(rng());
  c.sp = uint16_t(rng());
  c.dp = rng() % 3 == 0 ? uint16_t(rng() & 0xff00) : uint16_t(rng());  // both sides of the DL idle
  c.db = uint8_t(rng());
  // Emulation is granted in mode 3 alone; for other modes the request is ignored.
  c.e = e && mode == 3;
  uint8_t p = uint8_t(rng());
  // The mode dictates the M and X bits, and the other six flags stay random.
  p = uint8_t((p & ~0x30) | (rc_modeMf(mode) ? 0x20 : 0) | (rc_modeXf(mode) ? 0x10 : 0));
  cpu_setFlags(&c, p);
  c.irqWanted = rng() % 4 == 0;
  c.nmiWanted = rng() % 8 == 0;
  return c;
}

// RcTwin::compare tests registers for equality by this text, so a field left out here would go
// uncompared.
std::string rc_cpuText(const Cpu& c) {
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "A=%04X X=%04X Y=%04X S=%04X D=%04X K=%02X PC=%04X DB=%02X P=%02X e=%d wait=%d stop=%d "
                "irq=%d nmi=%d int=%d reset=%d",
                c.a, c.x, c.y, c.sp, c.dp, c.k, c.pc, c.db, cpu_getFlags(&c), c.e, c.waiting, c.stopped,
                c.irqWanted, c.nmiWanted, c.intWanted, c.resetWanted);
  return buf;
}

// ---------------------------------------------------------------------------------------
// Twin consoles
// ---------------------------------------------------------------------------------------

static std::vector<RcTwin*> g_twins;

void rc_testReset() {
  rc_resetTables();
  rc_icount = g_missRom = g_missRam = g_covNew = 0;
  // One byte for each 24-bit address, present only when coverage is on.
  if (g_cov) std::memset(g_cov, 0, size_t(1) << 24);
}

// False sends the opcode to the interpreter: no table for the bank, no function for the 1 KB
// block, or a function that declined. PC 0x8C10 looks up entry 35.
bool rc_chunkHook(Cpu* cpu) {
  const RcChunkFn* table = rc_banks[cpu->k];
  if (!table) return false;
  RcChunkFn chunk = table[cpu->pc >> 10];
  return chunk && chunk(cpu);
}

RcTwin::RcTwin(const RcImage& image, const RcManifests& manifests) {
  native = console_newSnes(image.bytes);
  interp = console_newSnes(image.bytes);
  if (!ok()) return;
  // The bus handlers find their twin through this list, so the entry comes before they are
  // installed.
  g_twins.push_back(this);
  for (Snes* s : {native, interp}) {
    s->cpu->read = busRead;
    s->cpu->write = busWrite;
    s->cpu->idle = busIdle;
  }
  // Must precede the decode, since it empties the tables.
  rc_testReset();
  decodeLines = manifests.decode(native->cart);
}

RcTwin::~RcTwin() {
  g_twins.erase(std::remove(g_twins.begin(), g_twins.end(), this), g_twins.end());
  if (native) snes_free(native);
  if (interp) snes_free(interp);
  rc_resetTables();
}

// Copies the registers but keeps the core's memory pointer and handlers. A state from rc_randomCpu
// has these null, and one from the other twin would tie this core to the wrong console.
void rc_putCpu(Cpu* cpu, const Cpu& state) {
  void* mem = cpu->mem;
  CpuReadHandler r = cpu->read;
  CpuWriteHandler w = cpu->write;
  CpuIdleHandler i = cpu->idle;
  *cpu = state;
  cpu->mem = mem;
  cpu->read = r;
  cpu->write = w;
  cpu->idle = i;
}

void RcTwin::setCpu(const Cpu& state) {
  for (Snes* s : {native, interp}) rc_putCpu(s->cpu, state);
}

// Both consoles get the same random bytes, so any later difference comes from execution.
void RcTwin::fillRam(std::mt19937& rng) {
  for (uint8_t& b : native->ram) b = uint8_t(rng());
  std::copy(std::begin(native->ram), std::end(native->ram), interp->ram);
}

void RcTwin::sync() {
  // Called without a buffer, snes_saveState gives the size needed.
  std::vector<uint8_t> state(size_t(snes_saveState(native, nullptr)));
  snes_saveState(native, state.data());
  snes_loadState(interp, state.data(), int(state.size()));
}

std::vector<CpuCycle>* RcTwin::traceOf(void* mem) {
  return mem == native ? &nativeTrace : &interpTrace;
}

void RcTwin::note(void* mem, CpuCycle c) {
  // Cycles are numbered from 0 in each step, separately per console and even when nothing is
  // recorded, so onCycle can act at the same point in both.
  size_t index = mem == native ? nativeCycles_++ : interpCycles_++;
  if (recording) traceOf(mem)->push_back(c);
  if (onCycle) onCycle(static_cast<Snes*>(mem), index);
}

static RcTwin* twinOf(void* mem) {
  for (RcTwin* t : g_twins) {
    if (t->native == mem || t->interp == mem) return t;
  }
  return nullptr;
}

uint8_t RcTwin::busRead(void* mem, uint32_t adr) {
  // The access comes first, so the callback sees the console after it and the trace holds the
  // value read.
  uint8_t val = snes_cpuRead(mem, adr);
  if (RcTwin* t = twinOf(mem)) t->note(mem, {CpuCycle::read, adr, val});
  return val;
}

void RcTwin::busWrite(void* mem, uint32_t adr, uint8_t val) {
  snes_cpuWrite(mem, adr, val);
  if (RcTwin* t = twinOf(mem)) t->note(mem, {CpuCycle::write, adr, val});
}

void RcTwin::busIdle(void* mem, bool waiting) {
  snes_cpuIdle(mem, waiting);
  if (RcTwin* t = twinOf(mem)) t->note(mem, {waiting ? CpuCycle::wait : CpuCycle::idle, 0, 0});
}

// Runs the native console once with chunk code allowed, then the interpreter for as many opcodes
// as that covered. A chunk that ran 7 opcodes is matched by 7 interpreted ones; without a chunk,
// one opcode each.
RcTwin::Step RcTwin::step() {
  nativeTrace.clear();
  interpTrace.clear();
  nativeCycles_ = interpCycles_ = 0;
  // Static because the hook is a plain function pointer and its lambda can capture nothing.
  static bool hooked;
  hooked = false;
  cpu_execHook = [](Cpu* cpu) { return hooked = rc_chunkHook(cpu); };
  uint64_t before = rc_icount;
  cpu_runOpcode(native->cpu);
  // Cleared before the other console runs, or that one would use chunk code too.
  cpu_execHook = nullptr;
  Step s{hooked, rc_icount - before};
  for (uint64_t i = 0; i < (s.hooked ? s.count : 1); i++) cpu_runOpcode(interp->cpu);
  return s;
}

// An empty string means no difference. Registers, clock and bus traces are each reported.
std::string RcTwin::compare(bool wholeMachine) const {
  std::string d;
  const Cpu& a = *native->cpu;
  const Cpu& b = *interp->cpu;
  if (rc_cpuText(a) != rc_cpuText(b)) d += "registers:\n  native: " + rc_cpuText(a) + "\n  interp: " + rc_cpuText(b) + "\n";
  if (native->cycles != interp->cycles || native->hPos != interp->hPos || native->vPos != interp->vPos ||
      native->frames != interp->frames || native->inVblank != interp->inVblank) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "clock: native %llu (%u,%u) interp %llu (%u,%u)\n",
                  static_cast<unsigned long long>(native->cycles), native->vPos, native->hPos,
                  static_cast<unsigned long long>(interp->cycles), interp->vPos, interp->hPos);
    d += buf;
  }
  if (nativeTrace != interpTrace) {
    size_t i = 0;
    while (i < nativeTrace.size() && i < interpTrace.size() && nativeTrace[i] == interpTrace[i]) i++;
    auto tail = [&](const std::vector<CpuCycle>& t) {
      // Shows four cycles before the difference and up to eight from it on: for cycle 10, cycles 6
      // to 17.
      size_t from = i > 4 ? i - 4 : 0;
      size_t to = std::min(t.size(), i + 8);
      return cpu_cyclesText(std::vector<CpuCycle>(t.begin() + long(from), t.begin() + long(to)));
    };
    d += "bus traces differ at cycle " + std::to_string(i) + "\n  native: " + tail(nativeTrace) +
         "\n  interp: " + tail(interpTrace) + "\n";
  }
  // Full states are compared only when nothing else differed, since a stream offset says less than
  // the reports above.
  if (wholeMachine && d.empty()) {
    std::vector<uint8_t> sa(size_t(snes_saveState(native, nullptr))), sb(size_t(snes_saveState(interp, nullptr)));
    snes_saveState(native, sa.data());
    snes_saveState(interp, sb.data());
    if (sa != sb) {
      size_t i = 0;
      while (i < sa.size() && i < sb.size() && sa[i] == sb[i]) i++;
      d += "machine states differ at stream offset " + std::to_string(i) + "\n";
    }
  }
  return d;
}

// Checks complete saved states after each frame and reports the first that differs, counting from
// 0; an empty string means all agreed.
std::string RcTwin::runFrames(int frames) {
  // Traces are cleared in step and would grow through whole frames here. Recording stays off
  // afterwards.
  recording = false;
  std::vector<uint8_t> a(size_t(snes_saveState(native, nullptr))), b(a.size());
  for (int frame = 0; frame < frames; frame++) {
    runFrame(native, hookRecomp);
    runFrame(interp, nullptr);
    snes_saveState(native, a.data());
    snes_saveState(interp, b.data());
    if (a != b) {
      return "frame " + std::to_string(frame) + "\n  native: " + rc_cpuText(*native->cpu) +
             "\n  interp: " + rc_cpuText(*interp->cpu) + "\n";
    }
  }
  return "";
}
