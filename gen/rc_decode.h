#pragma once
// The case tables: decoded once from the loaded image and the manifests, then shared, read
// only, by every console of the process.
#include <cstdint>
#include <string>

#include "gen/rc_case.h"
#include "gen/rc_manifest.h"

struct Cart;

// A decoded window; read only once decoded: every reader gets it through a const pointer.
struct RcWindow {
  uint16_t chunk;
  uint16_t count;           // cases, in address order and at one address in ascending mode
  const RcCase* cases;
  uint16_t index[4][1024];  // by mode and PC & $3FF: case number + 1, 0 where none
};

// The manifests of the game's banks, in bank order ($00, $80 ... $85).
extern const RcManifest* const rc_bankManifests[7];
// What the manifests alone count: the runs' counts and the windows' stated totals. A run known
// only by its byte range counts nothing here; the image's figure (rc_insn_count) adds what those
// ranges decode to.
extern const int32_t rc_manifestInsnCount;

// Called once after the image is loaded: decodes the game's manifests from `cart` unless the
// tables already belong to an image with the same content. Prints nothing on success and one
// line per window whose decoded cases do not land where the manifests say. False (tables
// empty) only when there is no image to decode from.
bool rc_prepare(const Cart* cart);

// Decodes the given manifests from `cart` into fresh tables, replacing the current ones.
// Returns the number of windows that disagree with their manifest (one line each, printed to
// standard output, or appended to *lines when lines is given), -1 when nothing could be built.
int rc_decode(const RcManifest* const* manifests, int count, const Cart* cart,
              std::string* lines = nullptr);

// Tests: drops the tables, so every chunk declines.
void rc_resetTables();

// Whether window `chunk` has a chunk function.
bool rc_isChunkWindow(uint16_t chunk);
// The decoded window, or null.
const RcWindow* rc_window(uint16_t chunk);
// The case at a 24-bit address in a mode, or null.
const RcCase* rc_findCase(uint32_t adr, int mode);
// Cases of one window in one mode (rc_allModes: all).
int rc_caseCount(uint16_t chunk, int mode);
// Cases the tables hold in one mode (rc_allModes: all, which is rc_insn_count), counted as the
// decoder built them; 0 with no tables.
int32_t rc_decodedCount(int mode);
