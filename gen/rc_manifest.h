#pragma once
// Case manifests: which instructions of the game run natively, as data. The bytes of each
// instruction come from the user's image when it is loaded (the decoder); a manifest names only
// addresses, modes and counts. Mode m = xf * 2 + mf.
#include <cstdint>

enum : uint8_t {
  rc_runOverlaps = 1,  // decodes bytes that another run of the same mode also decodes
  rc_runData = 2,      // data decoded as code: reached by no real transfer
};

struct RcRun {
  uint32_t first;    // 24-bit address of the run's first instruction
  uint8_t mode;      // register widths of every instruction of the run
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

#define RC_RUNS_END {0, 0, 0, 0, 0, nullptr}
#define RC_NOTES_END {0, 0, 0, 0}
#define RC_FACTS_END {0, 0, 0}
