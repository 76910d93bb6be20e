// Placeholder runtime until the decoder and chunks land: every instruction is interpreted.
#include "src/rc_rt.h"

#include <cstdio>

#include "snes/snes.h"

uint64_t rc_icount = 0;
uint64_t g_missRom = 0;
uint64_t g_missRam = 0;
uint8_t* g_cov = nullptr;
uint64_t g_covNew = 0;

bool hookRecomp(Cpu* cpu) { return false; }
bool hookTrace(Cpu* cpu) { return false; }
void covMark(Cpu* cpu) {}
void covWrite(const char* path) {}
void report(double seconds, unsigned frames) {}
void runFrame(Snes* snes, CpuExecHook hook) {
  cpu_execHook = hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}
