#include "tests/support/listing_twin.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "gen/rc_decode.h"
#include "tests/support/game_routine.h"
#include "snes/snes.h"

namespace {

constexpr uint32_t kInterruptReturn = 0x008003;  // the blank image's RTI, where its vectors point

std::string hex6(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%02X:%04X", adr >> 16, adr & 0xffff);
  return buf;
}

// The target of a JSL, JSR, JML or JMP with an absolute or long operand, or false.
bool jumpTarget(const ListingRow& row, std::string* mnemonic, uint32_t* target) {
  std::string text = row.insn;
  if (text.size() < 5) return false;
  std::string m = text.substr(0, 3);
  for (char& c : m) c = char(std::toupper(uint8_t(c)));
  if (m != "JSL" && m != "JSR" && m != "JML" && m != "JMP") return false;
  size_t dollar = text.find('$', 3);
  // Indirect and indexed operands are refused because their target is known only at run time, as
  // with JMP ($A451,X).
  if (dollar == std::string::npos || text.find_first_of("([,", 3) != std::string::npos) return false;
  std::string digits = text.substr(dollar + 1);
  uint32_t value = uint32_t(std::strtoul(digits.c_str(), nullptr, 16));
  // Up to four digits is an address in the row's own bank: JSR $A651 in a row of bank $81 yields
  // $81A651.
  if (digits.size() <= 4) value |= row.addr & 0xff0000;
  *mnemonic = m;
  *target = value;
  return true;
}

}  // namespace

int ListingWalk::visits(uint32_t adr) const {
  int n = 0;
  for (const ListingWalkStep& s : steps) n += s.at == adr;
  return n;
}

bool ListingWalk::ranNatively(uint32_t adr, int mode) const {
  for (const ListingWalkStep& s : steps) {
    if (s.at == adr && s.mode == mode && s.native) return true;
  }
  return false;
}

void ListingCode::occupy(uint32_t adr, size_t length) {
  // Only the low 16 bits advance, so bytes past $FFFF are marked at the start of the same bank.
  for (size_t i = 0; i < length; i++) bytes_.insert((adr & 0xff0000) | ((adr + i) & 0xffff));
}

bool ListingCode::add(RcImage& image, const Listing& listing, std::string* error) {
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    if (routine.count) entries_.push_back({routine.name, routine.rows[0].addr, routine.rows[0].mode});
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      rows_.insert({row.addr, row.mode});
      std::string mnemonic;
      uint32_t target;
      // Collected before the duplicate test below, so a jump listed in two modes is recorded
      // twice; putStandIns skips the second because the target is then occupied.
      if (jumpTarget(row, &mnemonic, &target)) targets_.push_back({target, mnemonic});
      // An address listed in two modes keeps both entries in rows_, but its bytes are assembled
      // only from the row met first.
      if (!rowAddrs_.insert(row.addr).second) continue;
      std::vector<uint8_t> bytes;
      if (!asm_assembleLine(listing_line(row, 0), row.addr, listing_widths(row.mode), &bytes, error) ||
          !image.assemble(row.addr, row.insn, listing_widths(row.mode), error)) {
        if (error) *error = hex6(row.addr) + " " + row.insn + ": " + *error;
        return false;
      }
      occupy(row.addr, bytes.size());
    }
  }
  return true;
}

bool ListingCode::addStandIn(RcImage& image, uint32_t adr, const std::string& source, std::string* error) {
  AsmProgram program(adr, {false, false});
  program.add(source);
  if (!program.assemble(error) || !image.assemble(adr, source, {false, false}, error)) return false;
  for (const AsmSegment& seg : program.segments()) {
    occupy(seg.address, seg.bytes.size());
    for (size_t i = 0; i < seg.bytes.size(); i++) standIns_.insert(seg.addressOf(i));
  }
  return true;
}

void ListingCode::putStandIns(RcImage& image) {
  // Targets that are rows, already hold bytes or have no ROM offset are left alone. When several
  // transfers share a target, the first one recorded decides what is put there.
  for (const auto& [target, mnemonic] : targets_) {
    if (rowAddrs_.count(target) || occupied(target) || image.layout.map != 1 ||
        console_romOffset(image.layout.map, target) < 0)
      continue;
    bool jump = mnemonic == "JML" || mnemonic == "JMP";
    // The return has to match the call: JSL pushes three bytes, which RTL pulls, and JSR pushes
    // two, which RTS pulls. A jump pushes nothing to return to, so its target becomes an exit.
    image.put(target, {uint8_t(jump ? 0xdb : mnemonic == "JSL" ? 0x6b : 0x60)});  // STP, RTL, RTS
    occupy(target, 1);
    (jump ? exits_ : standIns_).insert(target);
  }
}

uint32_t ListingCode::exitIn(RcImage& image, uint8_t bank) {
  uint32_t adr = uint32_t(bank) << 16 | 0xfff0;
  image.put(adr, {0xdb});
  occupy(adr, 1);
  exits_.insert(adr);
  return adr;
}

bool ListingCode::isKnown(uint32_t adr) const {
  // Includes the interrupt return, so an interrupt taken during a walk does not end it as if the
  // code had been left.
  return rowAddrs_.count(adr) || standIns_.count(adr) || exits_.count(adr) || adr == kInterruptReturn;
}

ListingWalk ListingCode::walk(RcTwin& twin, ListingWalkLimits limits,
                              const std::function<void(const ListingWalkStep&)>& after) const {
  ListingWalk w;
  const Cpu* cpu = twin.native->cpu;
  // `state` is always the interpreting console's machine before the next step (and so after
  // the last one): the edge check replays from it, the whole-machine check compares with it.
  std::vector<uint8_t> state(size_t(snes_saveState(twin.interp, nullptr))), later(state.size());
  snes_saveState(twin.interp, state.data());
  // Uses later as scratch space for the native state, so nothing still needed may be in it when
  // this is called.
  auto wholeMachine = [&]() {
    snes_saveState(twin.native, later.data());
    return later == state ? std::string() : std::string("machine states differ\n");
  };
  uint32_t firstFrame = twin.native->frames;
  int n = 0;
  // The frame limit uses an unsigned difference, which stays right even if the counter wraps.
  for (; n < limits.steps && w.nativeInsns < limits.instructions &&
         twin.native->frames - firstFrame < limits.frames;
       n++) {
    uint32_t at = uint32_t(cpu->k) << 16 | cpu->pc;
    w.end = at;
    // Tested before isKnown, which accepts exits too; this is how atExit tells a planned end from
    // leaving the code.
    if (isExit(at)) {
      w.atExit = true;
      break;
    }
    if (!isKnown(at)) break;
    // This and the values below are read before the step because the step changes them on the live
    // processor.
    bool preempted = cpu->resetWanted || cpu->stopped || cpu->waiting || cpu->intWanted;
    uint8_t mode = rc_modeOf(cpu->mf, cpu->xf);
    uint16_t sp = cpu->sp;
    uint32_t frames = twin.native->frames;
    bool vblank = twin.native->inVblank;

    RcTwin::Step s = twin.step();
    ListingWalkStep step{at, mode, sp, s.hooked, s.hooked ? s.count : 1};
    w.steps.push_back(step);
    if (s.hooked)
      w.nativeInsns += s.count;
    else
      w.interpreted++;
    std::string where = "step " + std::to_string(n) + " at " + hex6(at) + " mode " + std::to_string(mode);
    std::string diff = twin.compare(false);
    if (!diff.empty()) {
      w.failure = where + ": " + diff;
      return w;
    }
    // A row reached in its listed mode must be run by a chunk. In another mode, or with the hook
    // preempted, interpretation is accepted.
    if (!preempted && isRow(at, mode) && !s.hooked) {
      w.failure = where + ": a listed row ran under the interpreter";
      return w;
    }
    if (after) after(step);
    // Only a chunk can overshoot an edge, since an interpreted step is a single instruction.
    if (s.hooked && (twin.native->frames != frames || twin.native->inVblank != vblank)) {
      // The interpreter alone from the same state: the instruction in which the edge passed.
      snes_saveState(twin.interp, later.data());
      if (!snes_loadState(twin.interp, state.data(), int(state.size()))) {
        w.failure = where + ": the state before the step does not load again";
        return w;
      }
      // The callback and the recording are switched off so that the replay leaves no marks in the
      // bus trace.
      auto onCycle = std::move(twin.onCycle);
      twin.onCycle = nullptr;
      bool recording = twin.recording;
      twin.recording = false;
      uint64_t k = 0;
      // Stops after the instruction in which the edge appears. If a chunk ran 12 instructions and
      // the edge came in the ninth, k is 9 and the message reports 3 too many; an edge in the
      // twelfth passes.
      while (k < s.count && twin.interp->inVblank == vblank && twin.interp->frames == frames) {
        cpu_runOpcode(twin.interp->cpu);
        k++;
      }
      twin.recording = recording;
      twin.onCycle = std::move(onCycle);
      // Puts the interpreting console back to where the step left it. The swap then makes that
      // same snapshot the starting state for the next step.
      snes_loadState(twin.interp, later.data(), int(later.size()));
      state.swap(later);
      if (k != s.count) {
        w.failure = where + ": the chain ran " + std::to_string(s.count - k) +
                    " instructions past a vertical-blank or frame edge";
        return w;
      }
    } else {
      snes_saveState(twin.interp, state.data());
    }
    // Runs after steps 15, 31 and so on, counted from zero, once state holds the machine after the
    // step.
    if (n % 16 == 15 && !(diff = wholeMachine()).empty()) {
      w.failure = where + ": " + diff;
      return w;
    }
  }
  std::string diff = wholeMachine();
  if (!diff.empty()) w.failure = "after step " + std::to_string(n) + ": " + diff;
  return w;
}

void listing_pushReturn(RcTwin& twin, uint32_t to, bool longCall) {
  // RTS and RTL add one to the address they pull, so one less is pushed. For $83:FFF0 a long call
  // pushes $83, $FF and $EF, and S goes from $1F80 to $1F7D.
  uint16_t ret = uint16_t(to - 1);
  for (Snes* s : {twin.native, twin.interp}) {
    Cpu* c = s->cpu;
    auto push = [&](uint8_t b) {
      // Indexes work RAM directly with S, which fits the low 8 KB that bank 0 mirrors, so S must
      // be below $2000.
      s->ram[c->sp] = b;
      c->sp = uint16_t(c->sp - 1);
    };
    if (longCall) push(uint8_t(to >> 16));
    push(uint8_t(ret >> 8));
    push(uint8_t(ret));
  }
}

void listing_setImmediate(RcImage& image, uint32_t adr, uint16_t value, int bytes) {
  std::vector<uint8_t> v{uint8_t(value)};
  if (bytes == 2) v.push_back(uint8_t(value >> 8));
  // The operand starts one byte after the opcode, low byte first: $1234 is stored as $34, $12. The
  // byte count must suit the instruction's width, or the next opcode is overwritten.
  image.put((adr & 0xff0000) | ((adr + 1) & 0xffff), v);
}

Cpu listing_entryState(std::mt19937& rng, uint32_t at, int mode, uint16_t sp, uint8_t db, uint16_t dp) {
  Cpu c = rc_randomCpu(rng, mode, false);
  // A pending interrupt would preempt the hook on the first step. The decimal flag is cleared
  // next, while the other random flags stay.
  c.irqWanted = c.nmiWanted = c.intWanted = false;
  c.d = false;
  c.sp = sp;
  c.db = db;
  c.dp = dp;
  c.k = uint8_t(at >> 16);
  c.pc = uint16_t(at);
  return c;
}

ListingFixture::ListingFixture(std::initializer_list<const Listing*> listings,
                               std::initializer_list<uint8_t> exitBanks) {
  for (const Listing* l : listings) {
    if (!code.add(image, *l, &error)) return;
  }
  code.putStandIns(image);
  for (uint8_t bank : exitBanks) code.exitIn(image, bank);
}

ListingFixture& ListingFixture::entries(const RcManifest& m, uint32_t first, uint32_t last) {
  RcManifests more = RcManifests::from(m, first, last, true);
  // Appends to what is there, so calls for several stretches or banks can be chained.
  manifests.runs.insert(manifests.runs.end(), more.runs.begin(), more.runs.end());
  manifests.notes.insert(manifests.notes.end(), more.notes.begin(), more.notes.end());
  manifests.facts.insert(manifests.facts.end(), more.facts.begin(), more.facts.end());
  return *this;
}

void ListingTwinTest::SetUp() {
  ASSERT_EQ(fixture().error, "");
  restoreImage();
}

void ListingTwinTest::restoreImage() {
  // Copies image and code together, as addresses known to the code must match the bytes in the
  // image.
  image = fixture().image;
  code = fixture().code;
}

void ListingTwinTest::randomize(uint32_t seed) {
  std::mt19937 rng(seed);
  image.randomizeImmediates(fixture().manifests, rng);
}

void ListingTwinTest::start(uint32_t at, int mode, uint32_t seed, uint16_t dp) {
  twin.reset();  // a twin's end clears the case tables
  twin = std::make_unique<RcTwin>(image, fixture().manifests);
  ASSERT_TRUE(twin->ok());
  ASSERT_EQ(twin->decodeLines, "");
  std::mt19937 rng(seed);
  // RAM and registers draw from one generator in this order, so a seed reproduces both.
  twin->fillRam(rng);
  twin->setCpu(listing_entryState(rng, at, mode, kStack, dataBankAt(at), dp));
}

void ListingTwinTest::onBoth(const std::function<void(Snes*)>& change) {
  change(twin->native);
  twin->sync();
}

ListingWalk ListingTwinTest::walk(ListingWalkLimits limits, const std::function<void(const ListingWalkStep&)>& after) {
  ListingWalk w = code.walk(*twin, limits, after);
  // A non-fatal check, so the caller still receives the walk and can look at its steps.
  EXPECT_EQ(w.failure, "");
  return w;
}

Cpu* ListingTwinTest::cpu() { return twin->native->cpu; }

void ListingTwinTest::sweepRoutines(uint32_t seed, ListingWalkLimits limits) {
  for (const ListingCode::Entry& e : fixture().code.entries()) {
    SCOPED_TRACE(e.name);
    restoreImage();
    randomize(++seed);
    // The direct page is even and lies in $0300 to $03FE: seed 200 gives 72 * 2 = 144, hence
    // $0390.
    start(e.addr, e.mode, seed, uint16_t(0x0300 + (seed & 0x7f) * 2));
    // A long return address serves both endings. RTL pulls all three bytes, while RTS pulls two
    // and lands on the same $FFF0, because the exit is in the routine's own bank.
    listing_pushReturn(*twin, ListingFixture::exitIn(uint8_t(e.addr >> 16)), true);
    ListingWalk w = walk(limits);
    ASSERT_FALSE(w.steps.empty());
    EXPECT_TRUE(w.steps[0].native);
  }
}

void ListingTwinTest::expectRowCases(const Listing& listing) {
  EXPECT_EQ(listing_targetDifferences(listing), "");
  randomize(1);
  // Dropped before the new twin is built; plain assignment would destroy the old one afterwards
  // and clear the tables just filled, which rc_findCase reads below.
  twin.reset();
  twin = std::make_unique<RcTwin>(image, fixture().manifests);
  ASSERT_TRUE(twin->ok());
  EXPECT_EQ(twin->decodeLines, "");
  for (size_t r = 0; r < listing.count; r++) {
    const ListingRoutine& routine = listing.routines[r];
    for (size_t i = 0; i < routine.count; i++) {
      const ListingRow& row = routine.rows[i];
      const RcCase* c = rc_findCase(row.addr, row.mode);
      ASSERT_NE(c, nullptr) << routine.name << " " << hex6(row.addr) << " mode " << int(row.mode);
      // Assembled with zero immediates although the image has random ones, since neither opcode
      // nor length depends on the value.
      std::vector<uint8_t> bytes = asm_line(listing_line(row, 0), row.addr, listing_widths(row.mode));
      EXPECT_EQ(c->opcode, bytes[0]) << hex6(row.addr);
      EXPECT_EQ(c->length, bytes.size()) << hex6(row.addr);
    }
  }
}
