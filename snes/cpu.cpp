// Placeholder until the interpreter lands: enough for the console to link.
#include "snes/cpu.h"

#include <cstdlib>

#include "snes/statehandler.h"

CpuExecHook cpu_execHook = nullptr;

Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle) {
  Cpu* cpu = static_cast<Cpu*>(std::calloc(1, sizeof(Cpu)));
  cpu->mem = mem;
  cpu->read = read;
  cpu->write = write;
  cpu->idle = idle;
  return cpu;
}
void cpu_free(Cpu* cpu) { std::free(cpu); }
void cpu_reset(Cpu* cpu, bool hard) { cpu->resetWanted = true; }
void cpu_handleState(Cpu* cpu, StateHandler* sh) {}
void cpu_runOpcode(Cpu* cpu) { cpu->idle(cpu->mem, false); }
void cpu_nmi(Cpu* cpu) { cpu->nmiWanted = true; }
void cpu_setIrq(Cpu* cpu, bool state) { cpu->irqWanted = state; }
