// Chunk tables, and the instruction count that the bank manifests alone give.
#include <array>

#include "gen/bank_00.h"
#include "gen/bank_80.h"
#include "gen/bank_81.h"
#include "gen/bank_82.h"
#include "gen/bank_83.h"
#include "gen/bank_84.h"
#include "gen/bank_85.h"
#include "gen/rc_chunks.h"
#include "gen/rc_decode.h"
#include "src/rc_rt.h"

// Builds, from the per-bank chunk lists, a two-level table of chunk functions: 256 banks, each
// null or pointing to 64 entries, one per 1 KB window. An entry's slot is the low six bits of its
// hexadecimal chunk number, so chunk 2021 (bank $80, offset $8400) lands in slot 33. The bank
// manifests are gathered here too, and their instruction counts summed.
RC_CHUNKS_00(RC_DECLARE_CHUNK)
RC_CHUNKS_80(RC_DECLARE_CHUNK)
RC_CHUNKS_81(RC_DECLARE_CHUNK)
RC_CHUNKS_82(RC_DECLARE_CHUNK)
RC_CHUNKS_83(RC_DECLARE_CHUNK)
RC_CHUNKS_84(RC_DECLARE_CHUNK)
RC_CHUNKS_85(RC_DECLARE_CHUNK)

#define RC_BANK_ENTRY(id) t[0x##id & 63] = rc_chunk_##id;
#define RC_E(bank, i) rc_table_##bank[i]
#define RC_E8(bank, i)                                                                        \
  RC_E(bank, i), RC_E(bank, i + 1), RC_E(bank, i + 2), RC_E(bank, i + 3), RC_E(bank, i + 4), \
      RC_E(bank, i + 5), RC_E(bank, i + 6), RC_E(bank, i + 7)
#define RC_BANK_TABLE(bank)                                                                  \
  constexpr std::array<RcChunkFn, 64> rc_table_##bank = [] {                                \
    std::array<RcChunkFn, 64> t{};                                                           \
    RC_CHUNKS_##bank(RC_BANK_ENTRY) return t;                                                \
  }();                                                                                       \
  const RcChunkFn rc_bank_##bank[64] = {RC_E8(bank, 0),  RC_E8(bank, 8),  RC_E8(bank, 16), \
                                        RC_E8(bank, 24), RC_E8(bank, 32), RC_E8(bank, 40), \
                                        RC_E8(bank, 48), RC_E8(bank, 56)};

RC_BANK_TABLE(00)
RC_BANK_TABLE(80)
RC_BANK_TABLE(81)
RC_BANK_TABLE(82)
RC_BANK_TABLE(83)
RC_BANK_TABLE(84)
RC_BANK_TABLE(85)

constexpr std::array<const RcChunkFn*, 256> rc_bankTable = [] {
  // Value-initialised, so a bank not assigned below stays null and must be tested before its
  // windows are indexed.
  std::array<const RcChunkFn*, 256> t{};
  t[0x00] = rc_bank_00;
  t[0x80] = rc_bank_80;
  t[0x81] = rc_bank_81;
  t[0x82] = rc_bank_82;
  t[0x83] = rc_bank_83;
  t[0x84] = rc_bank_84;
  t[0x85] = rc_bank_85;
  return t;
}();

#define RC_B(i) rc_bankTable[i]
// The argument is pasted without parentheses, which holds because it is only ever added to:
// RC_B64(128) reaches rc_bankTable[128 + 8 + 1], entry 137.
#define RC_B8(i) RC_B(i), RC_B(i + 1), RC_B(i + 2), RC_B(i + 3), RC_B(i + 4), RC_B(i + 5), RC_B(i + 6), RC_B(i + 7)
#define RC_B64(i) RC_B8(i), RC_B8(i + 8), RC_B8(i + 16), RC_B8(i + 24), RC_B8(i + 32), RC_B8(i + 40), RC_B8(i + 48), RC_B8(i + 56)
const RcChunkFn* const rc_banks[256] = {RC_B64(0), RC_B64(64), RC_B64(128), RC_B64(192)};

// A new bank needs an entry here, in rc_bankTable and in the sum below, and a larger bound in the
// header's declaration.
const RcManifest* const rc_bankManifests[7] = {&rc_manifest_00, &rc_manifest_80, &rc_manifest_81,
                                               &rc_manifest_82, &rc_manifest_83, &rc_manifest_84,
                                               &rc_manifest_85};

// An all-modes fact replaces its window's run counts: runs of 10 and 5 with a fact of 20 give 15 -
// 15 + 20 = 20. A second such fact for one window would subtract the runs twice.
const int32_t rc_manifestInsnCount =
    rc_countInsns(rc_manifest_00) + rc_countInsns(rc_manifest_80) + rc_countInsns(rc_manifest_81) +
    rc_countInsns(rc_manifest_82) + rc_countInsns(rc_manifest_83) + rc_countInsns(rc_manifest_84) +
    rc_countInsns(rc_manifest_85);
