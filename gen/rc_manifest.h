#pragma once
// Case manifests: which instructions of the game run natively, as data. The bytes of each
// instruction come from the user's image when it is loaded (the decoder); a manifest names only
// addresses, modes and counts. Mode m = xf * 2 + mf.
#include <cstdint>

enum : uint8_t {
  rc_runOverlaps = 1,  // decodes bytes that another run of the same mode also decodes
  rc_runData = 2,      // data decoded as code: reached by no real transfer
  // A byte range whose instructions take several modes: decoding starts at `first` in `mode`
  // and follows the widths the bytes set. After REP or SEP the next instruction takes the
  // widths the mask leaves (as in native mode, like every mode change the decoder records), a
  // branch or jump target inside the range the mode of the transfer, and the instruction after
  // one that does not fall through the mode of whatever transfer reaches it (else the mode it
  // had). PLP, XCE and RTI leave the widths to the machine: decoding stops after them unless a
  // note gives the mode that follows, and the load report says where.
  rc_runFollow = 4,
};

struct RcRun {
  uint32_t first;    // 24-bit address of the run's first instruction
  uint8_t mode;      // register widths of every instruction of the run (of the first, rc_runFollow)
  uint8_t flags;     // rc_run... bits
  uint16_t count;    // instructions in the run; 0 when only the byte range is known
  uint32_t last;     // 0, or the last address of the range: the run's last instruction covers it
  const char* name;  // routine the run belongs to
};

// Per-case facts that the bytes alone do not give.
enum : uint8_t {
  rc_noteModeAfter = 1,  // `modeAfter` is the mode expected after this PLP or XCE
  rc_noteReturn = 2,     // the case returns true instead of continuing
};

struct RcNote {
  uint32_t addr;
  uint8_t mode;
  uint8_t flags;
  uint8_t modeAfter;
};

// A count stated for a window (all modes when `mode` is rc_allModes), checked by the tests.
enum : int8_t { rc_allModes = -1 };
struct RcFact {
  uint16_t chunk;  // bank * 64 + (offset >> 10), as in the chunk's name
  int8_t mode;
  uint16_t count;
};

struct RcManifest {
  uint8_t bank;
  const RcRun* runs;    // ended by an entry whose name is null
  const RcNote* notes;  // ended by an entry whose addr is 0
  const RcFact* facts;  // ended by an entry whose count is 0
};

constexpr int rc_countRuns(const RcRun* runs) {
  int n = 0;
  for (; runs->name; runs++) n += runs->count;
  return n;
}

// The register-width mode of a case, the one formula every part of the runtime uses.
constexpr uint8_t rc_modeOf(bool mf, bool xf) { return uint8_t(xf * 2 + mf); }
constexpr bool rc_modeMf(int mode) { return mode & 1; }
constexpr bool rc_modeXf(int mode) { return mode & 2; }

// The window (and chunk number) of a 24-bit address: bank * 64 + (offset >> 10).
constexpr uint16_t rc_chunkOf(uint32_t adr) { return uint16_t(((adr >> 16) & 0xff) * 64 + ((adr & 0xffff) >> 10)); }

// A window's instruction total is its all-modes fact when it has one, else the sum of its
// runs' counts; this is that total summed over the windows of one bank.
constexpr int rc_countInsns(const RcManifest& m) {
  int n = rc_countRuns(m.runs);
  for (const RcFact* f = m.facts; f->count; f++) {
    if (f->mode != rc_allModes) continue;
    for (const RcRun* r = m.runs; r->name; r++) {
      if (rc_chunkOf(r->first) == f->chunk) n -= r->count;
    }
    n += f->count;
  }
  return n;
}

#define RC_RUNS_END {0, 0, 0, 0, 0, nullptr}
#define RC_NOTES_END {0, 0, 0, 0}
#define RC_FACTS_END {0, 0, 0}
