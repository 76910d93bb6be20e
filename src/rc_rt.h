#pragma once
// The recompiled-code runtime: chunk tables, the execution hooks, the coverage bitmap of
// interpreted ROM instructions and the run statistics.
#include <cstdint>

#include "snes/cpu.h"

struct Snes;

typedef bool (*RcChunkFn)(Cpu* cpu);

extern const RcChunkFn* const rc_banks[256];
// The recompiled instructions: the cases decoded from the prepared image (0 before); a view,
// only the decoder sets the count.
extern const int32_t& rc_insn_count;
extern uint64_t rc_icount;
extern uint64_t g_missRom;
extern uint64_t g_missRam;
extern uint8_t* g_cov;  // 16 MiB, one byte per 24-bit address
extern uint64_t g_covNew;

bool hookRecomp(Cpu* cpu);
bool hookTrace(Cpu* cpu);
void covMark(Cpu* cpu);
// False when the list could not be written (it says so, with the path).
bool covWrite(const char* path);
void report(double seconds, unsigned frames);
void runFrame(Snes* snes, CpuExecHook hook);

// Bank $7E/$7F is work RAM; elsewhere ROM is banks $40-$7D and $C0-$FF, and $8000-$FFFF of
// the other banks.
inline bool isRomAddress(uint8_t bank, uint16_t pc) {
  if (bank == 0x7E || bank == 0x7F) return false;
  return (bank >= 0x40 && bank <= 0x7D) || pc >= 0x8000 || bank >= 0xC0;
}
// The coverage bitmap, zeroed, allocated once for the whole run.
void rc_allocCoverage();
// Tests start every run from nothing: counters to 0 and the bitmap cleared.
void rc_clearStats();
