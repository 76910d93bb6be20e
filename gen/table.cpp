// Chunk tables and the instruction count, computed from the bank manifests.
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

const RcChunkFn* const rc_banks[256] = {
    rc_bank_00, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    rc_bank_80, rc_bank_81, rc_bank_82, rc_bank_83, rc_bank_84, rc_bank_85,
};

const RcManifest* const rc_bankManifests[7] = {&rc_manifest_00, &rc_manifest_80, &rc_manifest_81,
                                               &rc_manifest_82, &rc_manifest_83, &rc_manifest_84,
                                               &rc_manifest_85};

constexpr int32_t rc_manifestInsnCount =
    rc_countInsns(rc_manifest_00) + rc_countInsns(rc_manifest_80) + rc_countInsns(rc_manifest_81) +
    rc_countInsns(rc_manifest_82) + rc_countInsns(rc_manifest_83) + rc_countInsns(rc_manifest_84) +
    rc_countInsns(rc_manifest_85);

const int32_t rc_insn_count = rc_manifestInsnCount;
