#include "gen/rc_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "snes/cart.h"
#include "snes/snes.h"
#include "src/rc_rt.h"

namespace {

constexpr int kChunks = 256 * 64;

struct Tables {
  RcWindow* windows[kChunks];  // each one block: the window, then its cases
  int32_t count[4];            // cases by mode, summed as the windows are laid out
  int32_t total;
  bool builtIn;     // decoded from rc_bankManifests
  uint64_t digest;  // of the image they were decoded from
};

Tables g_tables;

void freeTables() {
  for (RcWindow*& w : g_tables.windows) {
    std::free(w);
    w = nullptr;
  }
  for (int32_t& n : g_tables.count) n = 0;
  g_tables.total = 0;
  g_tables.builtIn = false;
  g_tables.digest = 0;
}

// 64-bit FNV-1a over the map type and every image byte.
uint64_t imageDigest(const Cart* cart) {
  uint64_t h = 0xcbf29ce484222325ull;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 0x100000001b3ull; };
  mix(cart->type);
  for (int i = 0; i < 4; i++) mix(uint8_t(cart->romSize >> (8 * i)));
  for (uint32_t i = 0; i < cart->romSize; i++) mix(cart->rom[i]);
  return h;
}

std::string adrText(uint32_t adr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "$%02X:%04X", (adr >> 16) & 0xff, adr & 0xffff);
  return buf;
}

std::string runText(const RcRun& r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " mode %d", r.mode);
  return std::string(r.name) + " at " + adrText(r.first) + buf;
}

// A decoded case before its window is laid out.
struct Decoded {
  RcCase c;
  bool modeNote = false;  // modeAfter comes from a manifest note
  bool forceReturn = false;
  bool data = false;      // from a run of data decoded as code: its transfers are none
};

// The 24-bit address a case transfers to by its own operand (branches, JMP and JSR absolute,
// JML and JSL long), or -1.
int64_t directTarget(const RcCase& c) {
  uint32_t bank = c.adr & 0xff0000;
  if (cpu_opInfo[c.opcode].form == cpu_formRel || c.opcode == 0x82) return bank | c.targetPc;
  if (c.opcode == 0x4c || c.opcode == 0x20) return bank | uint16_t(c.v);
  if (c.opcode == 0x22 || c.opcode == 0x5c) return c.v & 0xffffff;
  return -1;
}

// Whether the instruction after this one can run next (calls and BRK come back to it).
constexpr bool fallsThrough(int op) {
  switch (op) {
    case 0x80: case 0x82: case 0x4c: case 0x5c: case 0x6c: case 0x7c: case 0xdc:
    case 0x60: case 0x6b: case 0x40: case 0xdb:
      return false;
    default: return true;
  }
}

// PLP, XCE and RTI: the widths after them come from the stack or the emulation flag.
constexpr bool leavesWidthsOpen(int op) { return op == 0x28 || op == 0xfb || op == 0x40; }

// Decodes the instruction at adr in `mode` from the image; every byte must be ROM.
bool decodeOne(const Cart* cart, uint32_t adr, int mode, RcCase* out, std::string* why) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t pc = uint16_t(adr);
  uint8_t op;
  if (!cart_peekRom(cart, bank, pc, &op)) {
    *why = adrText(adr) + " is not ROM";
    return false;
  }
  if (!rc_caseFns[op]) {
    char buf[48];
    std::snprintf(buf, sizeof buf, " holds opcode $%02X, which has no case form", op);
    *why = adrText(adr) + buf;
    return false;
  }
  int length = cpu_opLength(op, rc_modeMf(mode), rc_modeXf(mode));
  uint32_t v = 0;
  for (int i = 1; i < length; i++) {
    uint8_t b;
    uint16_t at = uint16_t(pc + i);
    if (!cart_peekRom(cart, bank, at, &b)) {
      *why = adrText(adr) + " has an operand byte outside ROM";
      return false;
    }
    v |= uint32_t(b) << (8 * (i - 1));
  }
  RcCase c{};
  c.run = rc_caseFns[op];
  c.adr = adr;
  c.fa = (adr & 0xff0000) | uint16_t(pc + 1);
  c.v = v;
  c.nextPc = uint16_t(pc + length);
  c.opcode = op;
  c.mode = uint8_t(mode);
  c.length = uint8_t(length);
  c.modeAfter = uint8_t(mode);
  CpuForm form = cpu_opInfo[op].form;
  if (form == cpu_formRel) c.targetPc = uint16_t(c.nextPc + int8_t(v));
  if (op == 0x82) c.targetPc = uint16_t(c.nextPc + v);  // BRL
  if (op == 0x4c) c.targetPc = uint16_t(v);            // JMP abs
  if (op == 0xc2 || op == 0xe2) {                       // the widths the mask leaves
    bool mf = rc_modeMf(mode), xf = rc_modeXf(mode);
    if (op == 0xc2) {
      mf = mf && !(v & 0x20);
      xf = xf && !(v & 0x10);
    } else {
      mf = mf || (v & 0x20);
      xf = xf || (v & 0x10);
    }
    c.modeAfter = rc_modeOf(mf, xf);
  }
  *out = c;
  return true;
}

// A run that follows the widths, while it is decoded.
struct Follow {
  const RcRun* run;
  uint16_t chunk;
  uint32_t bank;
  uint16_t first, last;
  std::vector<bool> covered;                     // by byte of the range: a decoded instruction holds it
  std::set<std::pair<uint16_t, uint8_t>> tried;  // (PC, mode) decoded or refused
  std::vector<std::pair<uint32_t, uint8_t>> gaps;   // after an instruction that does not fall through
  std::vector<std::pair<uint32_t, uint32_t>> stops; // the PC after a PLP, XCE or RTI (may be $10000), and its address
  bool failed = false;                           // a problem of this run is already named
};

// Where decoding of a followed run goes on: a PC in a mode; guessed when no transfer is known to
// arrive there in that mode.
struct FollowStart {
  size_t run;
  uint16_t pc;
  uint8_t mode;
  bool guessed;
};

struct Builder {
  const Cart* cart;
  std::vector<Decoded> cases;
  std::map<uint16_t, std::vector<std::string>> problems;  // by window
  std::vector<Follow> follows;
  std::vector<FollowStart> pending;
  std::map<std::pair<uint32_t, int>, uint8_t> modeNotes;  // (address, mode) -> mode after

  void problem(uint16_t chunk, std::string text) { problems[chunk].push_back(std::move(text)); }

  // The checks every run passes before it is decoded; false (named) when it cannot be.
  bool runIsDecodable(const RcManifest& m, const RcRun& r) {
    uint16_t chunk = rc_chunkOf(r.first);
    if (uint8_t(r.first >> 16) != m.bank) {
      problem(chunk, runText(r) + ": not in bank " + adrText(uint32_t(m.bank) << 16).substr(0, 3));
      return false;
    }
    if (r.mode > 3) {
      problem(chunk, runText(r) + ": no such mode");
      return false;
    }
    if (!rc_isChunkWindow(chunk)) {
      problem(chunk, runText(r) + ": the window has no chunk");
      return false;
    }
    if (r.count == 0 && r.last == 0) {
      problem(chunk, runText(r) + ": neither a count nor a last address");
      return false;
    }
    if (r.last != 0 && ((r.last & 0xff0000) != (r.first & 0xff0000) || (r.last & 0xffff) < (r.first & 0xffff))) {
      problem(chunk, runText(r) + ": last address " + adrText(r.last) + " is not after the run's start in its bank");
      return false;
    }
    if ((r.flags & rc_runFollow) && (r.flags & rc_runData)) {
      problem(chunk, runText(r) + ": data decoded as code keeps one mode");
      return false;
    }
    if ((r.flags & rc_runFollow) && (r.count != 0 || r.last == 0)) {
      problem(chunk, runText(r) + ": a run that follows the widths names its byte range, not a count");
      return false;
    }
    return true;
  }

  void decodeRun(const RcManifest& m, const RcRun& r) {
    if (!runIsDecodable(m, r)) return;
    if (r.flags & rc_runFollow) {
      follows.push_back({&r, rc_chunkOf(r.first), r.first & 0xff0000, uint16_t(r.first), uint16_t(r.last),
                         std::vector<bool>((r.last & 0xffff) - (r.first & 0xffff) + 1), {}, {}, {}, false});
      pending.push_back({follows.size() - 1, uint16_t(r.first), r.mode, false});
      return;
    }
    decodeOneMode(r);
  }

  // A run in its one mode: `count` instructions, or every instruction that starts in the range.
  void decodeOneMode(const RcRun& r) {
    uint16_t chunk = rc_chunkOf(r.first);
    uint32_t bank = r.first & 0xff0000;
    uint32_t pc = r.first & 0xffff;
    uint32_t last = r.last & 0xffff;
    int n = 0;
    uint32_t lastStart = 0, lastEnd = 0;
    while (r.count != 0 ? n < r.count : pc <= last) {
      if (pc > 0xffff || (pc >> 10) != (chunk & 63)) {
        char buf[48];
        std::snprintf(buf, sizeof buf, ": instruction %d starts past the window", n + 1);
        problem(chunk, runText(r) + buf);
        return;
      }
      Decoded d;
      d.data = r.flags & rc_runData;
      std::string why;
      if (!decodeOne(cart, bank | pc, r.mode, &d.c, &why)) {
        char buf[64];
        std::snprintf(buf, sizeof buf, ": %d of ", n);
        problem(chunk, runText(r) + buf +
                           (r.count ? std::to_string(r.count) : std::string("the range's")) +
                           " instructions decoded, then " + why);
        return;
      }
      cases.push_back(d);
      n++;
      lastStart = pc;
      lastEnd = pc + d.c.length - 1;
      pc += d.c.length;
    }
    if (r.last != 0 && (last < lastStart || last > lastEnd)) {
      problem(chunk, runText(r) + ": the last instruction, " + adrText(bank | lastStart) + "-" +
                         adrText(bank | (lastEnd & 0xffff)).substr(4) + ", does not cover " +
                         adrText(r.last));
    }
  }

  // A transfer into a followed range starts decoding there in the transfer's own mode.
  void arriveFrom(const Decoded& d) {
    int64_t target = d.data ? -1 : directTarget(d.c);
    if (target < 0) return;
    for (size_t i = 0; i < follows.size(); i++) {
      const Follow& f = follows[i];
      uint16_t pc = uint16_t(target);
      if (uint32_t(target & 0xff0000) == f.bank && pc >= f.first && pc <= f.last && (pc >> 10) == (f.chunk & 63)) {
        pending.push_back({i, pc, d.c.mode, false});
      }
    }
  }

  // Decodes from one start on through the range, taking each instruction's widths from the one
  // before, until the range ends, an instruction does not fall through or leaves the widths open,
  // or the path meets what it already decoded.
  void walk(const FollowStart& start) {
    Follow& f = follows[start.run];
    const RcRun& r = *f.run;
    uint32_t pc = start.pc;
    uint8_t mode = start.mode;
    for (;;) {
      if (pc < f.first || pc > f.last) return;
      // A guess yields to what the transfers already decoded.
      if (start.guessed && f.covered[pc - f.first]) return;
      if (!f.tried.insert({uint16_t(pc), mode}).second) return;
      if ((pc >> 10) != (f.chunk & 63)) {
        // The range's last bytes may be the operand of an instruction that straddles the window's end.
        if (start.guessed) return;
        if (!f.failed) problem(f.chunk, runText(r) + ": " + adrText(f.bank | pc) + " starts past the window");
        f.failed = true;
        return;
      }
      Decoded d;
      std::string why;
      if (!decodeOne(cart, f.bank | pc, mode, &d.c, &why)) {
        if (!f.failed) problem(f.chunk, runText(r) + ": decoding stops where " + why);
        f.failed = true;
        return;
      }
      cases.push_back(d);
      for (uint32_t a = pc; a < pc + d.c.length && a <= f.last; a++) f.covered[a - f.first] = true;
      arriveFrom(d);
      uint32_t next = pc + d.c.length;
      if (leavesWidthsOpen(d.c.opcode)) {
        auto note = modeNotes.find({f.bank | pc, mode});
        if (d.c.opcode == 0x40 || note == modeNotes.end()) {
          f.stops.push_back({next, f.bank | pc});
          return;
        }
        mode = note->second;
      } else if (!fallsThrough(d.c.opcode)) {
        f.gaps.push_back({next, mode});
        return;
      } else {
        mode = d.c.modeAfter;  // REP and SEP change it, every other instruction keeps it
      }
      pc = next;
    }
  }

  // Decodes the followed runs: first from their starts and from every transfer into them, then,
  // where bytes after an instruction that does not fall through are still undecoded, on in the
  // mode that instruction had, one such place at a time.
  void decodeFollowed(const RcManifest* const* manifests, int count) {
    if (follows.empty()) return;
    for (int i = 0; i < count; i++) {
      for (const RcNote* n = manifests[i]->notes; n->addr; n++) {
        if ((n->flags & rc_noteModeAfter) && n->modeAfter <= 3) modeNotes[{n->addr, n->mode}] = n->modeAfter;
      }
    }
    for (size_t i = 0, n = cases.size(); i < n; i++) arriveFrom(cases[i]);
    for (;;) {
      while (!pending.empty()) {
        FollowStart start = pending.back();
        pending.pop_back();
        walk(start);
      }
      for (size_t i = 0; i < follows.size() && pending.empty(); i++) {
        Follow& f = follows[i];
        std::sort(f.gaps.begin(), f.gaps.end());
        for (const auto& [pc, mode] : f.gaps) {
          if (pc <= f.last && !f.covered[pc - f.first] && !f.tried.count({uint16_t(pc), mode})) {
            pending.push_back({i, uint16_t(pc), mode, true});
            break;
          }
        }
      }
      if (pending.empty()) break;
    }
    for (const Follow& f : follows) {
      bool stopped = false;
      for (const auto& [pc, at] : f.stops) {
        if (pc > f.last || f.covered[pc - f.first]) continue;
        problem(f.chunk, runText(*f.run) + ": decoding stops after the " + mnemonicAt(at) + " at " + adrText(at) +
                             ": the bytes do not give the widths that follow");
        stopped = true;
      }
      if (!stopped && !f.failed && !f.covered.back()) {
        problem(f.chunk, runText(*f.run) + ": no decoded instruction covers " + adrText(f.bank | f.last));
      }
    }
  }

  std::string mnemonicAt(uint32_t adr) const {
    uint8_t op = 0;
    cart_peekRom(cart, uint8_t(adr >> 16), uint16_t(adr), &op);  // decoded, so it is ROM
    return cpu_opInfo[op].mnemonic;
  }
};

static_assert(sizeof(RcWindow) % alignof(RcCase) == 0, "the cases follow their window in one block");

// The window and its cases in one block, counted into the tables' figures by mode.
RcWindow* layOut(uint16_t chunk, std::vector<Decoded>& list) {
  RcWindow* w = static_cast<RcWindow*>(std::calloc(1, sizeof(RcWindow) + list.size() * sizeof(RcCase)));
  if (!w) return nullptr;
  RcCase* cases = reinterpret_cast<RcCase*>(w + 1);
  w->chunk = chunk;
  w->count = uint16_t(list.size());
  w->cases = cases;
  for (size_t i = 0; i < list.size(); i++) {
    cases[i] = list[i].c;
    w->index[cases[i].mode][cases[i].adr & 0x3ff] = uint16_t(i + 1);
    g_tables.count[cases[i].mode]++;
    g_tables.total++;
  }
  auto find = [&](int mode, uint16_t pc) -> RcCase* {
    if ((pc >> 10) != (chunk & 63)) return nullptr;
    uint16_t ix = w->index[mode][pc & 0x3ff];
    return ix ? &cases[ix - 1] : nullptr;
  };
  for (size_t i = 0; i < list.size(); i++) {
    RcCase& c = cases[i];
    if (list[i].forceReturn) continue;
    switch (rc_flowOf(c.opcode)) {
      case rc_flowNext:
      case rc_flowMove:
        c.next = find(c.mode, c.nextPc);
        break;
      case rc_flowBranch:
        c.next = find(c.mode, c.nextPc);
        c.target = find(c.mode, c.targetPc);
        break;
      case rc_flowJump:
        c.target = find(c.mode, c.targetPc);
        break;
      case rc_flowMode:
        // PLP and XCE continue only where the manifest fixes the mode that follows.
        if (c.opcode == 0xc2 || c.opcode == 0xe2 || list[i].modeNote) c.next = find(c.modeAfter, c.nextPc);
        break;
      case rc_flowReturn:
        break;
    }
  }
  return w;
}

}  // namespace

const int32_t& rc_insn_count = g_tables.total;

bool rc_isChunkWindow(uint16_t chunk) {
  const RcChunkFn* table = rc_banks[chunk >> 6];
  return table && table[chunk & 63];
}

const RcWindow* rc_window(uint16_t chunk) { return chunk < kChunks ? g_tables.windows[chunk] : nullptr; }

const RcCase* rc_findCase(uint32_t adr, int mode) {
  const RcWindow* w = rc_window(rc_chunkOf(adr));
  if (!w || mode < 0 || mode > 3) return nullptr;
  uint16_t ix = w->index[mode][adr & 0x3ff];
  return ix ? &w->cases[ix - 1] : nullptr;
}

int rc_caseCount(uint16_t chunk, int mode) {
  const RcWindow* w = rc_window(chunk);
  if (!w) return 0;
  if (mode == rc_allModes) return w->count;
  int n = 0;
  for (int i = 0; i < w->count; i++) n += w->cases[i].mode == mode;
  return n;
}

int32_t rc_decodedCount(int mode) {
  if (mode == rc_allModes) return g_tables.total;
  return mode >= 0 && mode <= 3 ? g_tables.count[mode] : 0;
}

void rc_resetTables() { freeTables(); }

int rc_decode(const RcManifest* const* manifests, int count, const Cart* cart, std::string* lines) {
  freeTables();
  if (!cart) return -1;
  Builder b{cart, {}, {}, {}, {}, {}};
  for (int i = 0; i < count; i++) {
    for (const RcRun* r = manifests[i]->runs; r->name; r++) b.decodeRun(*manifests[i], *r);
  }
  b.decodeFollowed(manifests, count);
  // One case per (address, mode): overlapping runs of one mode decode the same bytes alike.
  std::stable_sort(b.cases.begin(), b.cases.end(), [](const Decoded& x, const Decoded& y) {
    uint16_t cx = rc_chunkOf(x.c.adr), cy = rc_chunkOf(y.c.adr);
    if (cx != cy) return cx < cy;
    if (x.c.adr != y.c.adr) return x.c.adr < y.c.adr;
    return x.c.mode < y.c.mode;
  });
  b.cases.erase(std::unique(b.cases.begin(), b.cases.end(),
                            [](const Decoded& x, const Decoded& y) {
                              return x.c.adr == y.c.adr && x.c.mode == y.c.mode;
                            }),
                b.cases.end());
  auto findDecoded = [&](uint32_t adr, int mode) -> Decoded* {
    auto it = std::lower_bound(b.cases.begin(), b.cases.end(), std::make_pair(adr, mode),
                               [](const Decoded& d, const std::pair<uint32_t, int>& key) {
                                 uint16_t cd = rc_chunkOf(d.c.adr), ck = rc_chunkOf(key.first);
                                 if (cd != ck) return cd < ck;
                                 if (d.c.adr != key.first) return d.c.adr < key.first;
                                 return d.c.mode < key.second;
                               });
    return it != b.cases.end() && it->c.adr == adr && it->c.mode == mode ? &*it : nullptr;
  };
  for (int i = 0; i < count; i++) {
    for (const RcNote* n = manifests[i]->notes; n->addr; n++) {
      uint16_t chunk = rc_chunkOf(n->addr);
      Decoded* d = findDecoded(n->addr, n->mode);
      char mode[16];
      std::snprintf(mode, sizeof mode, " mode %d", n->mode);
      if (!d) {
        b.problem(chunk, "note at " + adrText(n->addr) + mode + ": no case there");
        continue;
      }
      if (n->flags & rc_noteModeAfter) {
        if ((d->c.opcode != 0x28 && d->c.opcode != 0xfb) || n->modeAfter > 3) {
          b.problem(chunk, "note at " + adrText(n->addr) + mode + ": a mode after an instruction other than PLP or XCE");
        } else {
          d->c.modeAfter = n->modeAfter;
          d->modeNote = true;
        }
      }
      if (n->flags & rc_noteReturn) d->forceReturn = true;
    }
  }
  for (int i = 0; i < count; i++) {
    for (const RcFact* f = manifests[i]->facts; f->count; f++) {
      int have = 0;
      for (const Decoded& d : b.cases) {
        have += rc_chunkOf(d.c.adr) == f->chunk && (f->mode == rc_allModes || d.c.mode == f->mode);
      }
      if (have != f->count) {
        char buf[96];
        if (f->mode == rc_allModes) {
          std::snprintf(buf, sizeof buf, "%d cases decoded, %d stated for the window", have, f->count);
        } else {
          std::snprintf(buf, sizeof buf, "%d cases decoded in mode %d, %d stated", have, f->mode, f->count);
        }
        b.problem(f->chunk, buf);
      }
    }
  }
  bool ok = true;
  for (size_t first = 0; first < b.cases.size();) {
    uint16_t chunk = rc_chunkOf(b.cases[first].c.adr);
    size_t end = first;
    while (end < b.cases.size() && rc_chunkOf(b.cases[end].c.adr) == chunk) end++;
    std::vector<Decoded> list(b.cases.begin() + first, b.cases.begin() + end);
    g_tables.windows[chunk] = layOut(chunk, list);
    if (!g_tables.windows[chunk]) ok = false;
    first = end;
  }
  if (!ok) {
    freeTables();
    std::printf("rc: out of memory for the case tables\n");
    return -1;
  }
  for (const auto& [chunk, list] : b.problems) {
    char head[64];
    std::snprintf(head, sizeof head, "rc: rc_chunk_%04x (%s-%04X): ", chunk,
                  adrText(uint32_t(chunk >> 6) << 16 | (chunk & 63) << 10).c_str(),
                  ((chunk & 63) << 10) | 0x3ff);
    std::string line = head + list.front();
    if (list.size() > 1) line += " (and " + std::to_string(list.size() - 1) + " more)";
    line += "\n";
    if (lines) {
      *lines += line;
    } else {
      std::fputs(line.c_str(), stdout);
    }
  }
  return int(b.problems.size());
}

bool rc_prepare(const Cart* cart) {
  if (!cart || !cart->rom || cart->romSize == 0) {
    freeTables();
    return false;
  }
  uint64_t digest = imageDigest(cart);
  if (g_tables.builtIn && g_tables.digest == digest) return true;
  if (rc_decode(rc_bankManifests, 7, cart) < 0) return false;
  g_tables.builtIn = true;
  g_tables.digest = digest;
  return true;
}

bool rc_runChunk(Cpu* cpu, uint16_t chunk) {
  const RcWindow* w = g_tables.windows[chunk];
  // The hook's own choice only: this bank, this window, the live mode.
  if (!w || cpu->k != (chunk >> 6) || (cpu->pc >> 10) != (chunk & 63)) return false;
  uint16_t ix = w->index[rc_modeOf(cpu->mf, cpu->xf)][cpu->pc & 0x3ff];
  if (!ix) return false;
  const Snes* s = static_cast<const Snes*>(cpu->mem);
  const RcEntry e{s, s->inVblank, s->frames};
  const RcCase* c = &w->cases[ix - 1];
  do c = c->run(cpu, c, e); while (c);  // a loop: a busy-wait may chain for a whole frame
  return true;
}
