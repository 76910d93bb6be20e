#pragma once
// The recompiled-code runtime: chunk tables, the execution hooks, the coverage bitmap of
// interpreted ROM instructions and the run statistics.
#include <cstdint>

#include "snes/cpu.h"

struct Snes;

typedef bool (*RcChunkFn)(Cpu* cpu);

extern const RcChunkFn* const rc_banks[256];
extern const int32_t rc_insn_count;
extern uint64_t rc_icount;
extern uint64_t g_missRom;
extern uint64_t g_missRam;
extern uint8_t* g_cov;  // 16 MiB, one byte per 24-bit address
extern uint64_t g_covNew;

bool hookRecomp(Cpu* cpu);
bool hookTrace(Cpu* cpu);
void covMark(Cpu* cpu);
void covWrite(const char* path);
void report(double seconds, unsigned frames);
void runFrame(Snes* snes, CpuExecHook hook);
