#pragma once
// The 65816, exact to the bus cycle. Every read, write and internal cycle goes through the
// owner's callbacks; the owner advances time inside them.
#include <cstdint>

struct StateHandler;

typedef uint8_t (*CpuReadHandler)(void* mem, uint32_t adr);
typedef void (*CpuWriteHandler)(void* mem, uint32_t adr, uint8_t val);
typedef void (*CpuIdleHandler)(void* mem, bool waiting);

struct Cpu {
  void* mem;
  CpuReadHandler read;
  CpuWriteHandler write;
  CpuIdleHandler idle;
  uint16_t a, x, y, sp, pc, dp;
  uint8_t k, db;
  bool c, z, v, n, i, d, xf, mf, e;
  bool waiting;
  bool stopped;
  bool irqWanted;
  bool nmiWanted;
  bool intWanted;
  bool resetWanted;
};

typedef bool (*CpuExecHook)(Cpu* cpu);
// Consulted before every opcode fetch that no reset, STP, WAI or pending interrupt preempts.
// It returns false having done nothing at all, or true having executed one or more whole
// instructions with the interpreter's exact bus traffic.
extern CpuExecHook cpu_execHook;

Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle);
void cpu_free(Cpu* cpu);
void cpu_reset(Cpu* cpu, bool hard);
void cpu_handleState(Cpu* cpu, StateHandler* sh);
// One step: the reset sequence, a stopped or waiting cycle, an interrupt, or one instruction
// (by the hook or by the interpreter).
void cpu_runOpcode(Cpu* cpu);
// The step in its two kinds, for a caller that runs many: cpu_runOpcode runs the rare kind (a
// reset, a stopped or waiting cycle, an interrupt) when cpu_stepIsRare says so, else the
// instruction (by the hook or by the interpreter).
inline bool cpu_stepIsRare(const Cpu* cpu) { return cpu->resetWanted | cpu->stopped | cpu->waiting | cpu->intWanted; }
void cpu_runRareStep(Cpu* cpu);
void cpu_runInstruction(Cpu* cpu);
// Whether the next step is a waiting idle cycle and nothing more: the CPU is stopped, or waits
// in WAI with no request to end the wait.
inline bool cpu_waitsIdly(const Cpu* cpu) {
  return !cpu->resetWanted && (cpu->stopped || (cpu->waiting && !cpu->irqWanted && !cpu->nmiWanted));
}
// Executes the instruction whose opcode byte has just been fetched (PC points past it).
void cpu_doOpcode(Cpu* cpu, uint8_t opcode);
void cpu_nmi(Cpu* cpu);
void cpu_setIrq(Cpu* cpu, bool state);
// False when a loaded register state breaks an invariant the interpreter relies on (a state
// the processor itself can never reach).
bool cpu_stateValid(const Cpu* cpu);
