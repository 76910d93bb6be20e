#pragma once
// The windows that hold recompiled code, as lists of chunk numbers (bank * 64 + PC >> 10) for
// X-macros: each bank file defines its chunks from its list, the table file fills the bank
// tables from all of them.
#include "gen/rc_case.h"

typedef bool (*RcChunkFn)(Cpu* cpu);

// The chunks of each bank by PC >> 10, null where a window has none (rc_banks holds them by bank).
extern const RcChunkFn rc_bank_00[64];
extern const RcChunkFn rc_bank_80[64];
extern const RcChunkFn rc_bank_81[64];
extern const RcChunkFn rc_bank_82[64];
extern const RcChunkFn rc_bank_83[64];
extern const RcChunkFn rc_bank_84[64];
extern const RcChunkFn rc_bank_85[64];

#define RC_CHUNKS_00(X) X(0020) X(0021)
#define RC_CHUNKS_80(X) X(2020) X(2021) X(2022) X(2023) X(2024) X(2025) X(2026) X(2027) X(2028) \
   X(202a) X(202b) X(202c) X(202d) X(202e) X(202f) X(2030) X(2031) X(2032) X(2033) X(2034) X(2035) \
   X(2036) X(2038) X(203b) X(203c) X(203f)
#define RC_CHUNKS_81(X) X(2060) X(2061) X(2062) X(2063) X(2064) X(2065) X(2066) X(2067) X(2068) \
   X(2069) X(206a) X(206b) X(206c) X(206d) X(206e) X(206f) X(2070) X(2071) X(2072) X(2073) X(2074) \
   X(2075) X(2076) X(2077) X(2078) X(2079) X(207a) X(207b) X(207c) X(207d) X(207e) X(207f)
#define RC_CHUNKS_82(X) X(20a8) X(20a9) X(20aa) X(20b1) X(20b2) X(20b3) X(20b4) X(20b5) X(20b6) \
   X(20b7) X(20b8) X(20ba) X(20bb) X(20bc) X(20bd) X(20be) X(20bf)
#define RC_CHUNKS_83(X) X(20e0) X(20e1) X(20e2) X(20e3) X(20e4) X(20e5) X(20e6) X(20e7) X(20e8) \
   X(20e9) X(20ea) X(20eb) X(20ec) X(20ed) X(20ee) X(20f2) X(20f3) X(20f4) X(20f5) X(20f6) X(20f7) \
   X(20f8) X(20f9) X(20fa) X(20fb) X(20fc) X(20fd) X(20fe) X(20ff)
#define RC_CHUNKS_84(X) X(2120) X(2121) X(2122) X(2123) X(2124) X(2125) X(2126) X(2127) X(2128) \
   X(212a) X(212b) X(212c) X(212e) X(212f) X(2130) X(2131) X(2132) X(2134) X(2136) X(2138) X(213a) \
   X(213b) X(213c) X(213d) X(213e) X(213f)
#define RC_CHUNKS_85(X) X(2161) X(2163) X(216a) X(216b) X(216c) X(216d) X(216e) X(216f) X(2170) \
   X(2171) X(2172) X(2173) X(2174) X(2175) X(2176) X(2177) X(2178) X(2179)

// A chunk: the chain of cases of its window, from the case for the live mode and PC.
#define RC_DEFINE_CHUNK(id) \
  bool rc_chunk_##id(Cpu* cpu) { return rc_runChunk(cpu, 0x##id); }
#define RC_DECLARE_CHUNK(id) bool rc_chunk_##id(Cpu* cpu);
