/*
 * Sets up, resets, saves and steps the 65816. A step splits on the request flags: a rare step
 * handles reset, stop, wait or interrupt, and otherwise the hook or the opcode switch runs the
 * instruction body from cpu_ops.h. Those bodies poll for interrupts before they end and leave the
 * answer in intWanted, so an interrupt is taken on the following step.
 */
#include "snes/cpu.h"

#include <cstdio>
#include <cstdlib>

#include "snes/cpu_ops.h"
#include "snes/statehandler.h"

CpuExecHook cpu_execHook = nullptr;

Cpu* cpu_init(void* mem, CpuReadHandler read, CpuWriteHandler write, CpuIdleHandler idle) {
  // Zeroed memory leaves resetWanted false, so without a cpu_reset the first step would fetch an
  // opcode at $00:0000.
  Cpu* cpu = static_cast<Cpu*>(std::calloc(1, sizeof(Cpu)));
  if (!cpu) {
    std::fprintf(stderr, "cpu: out of memory\n");
    return nullptr;
  }
  cpu->mem = mem;
  cpu->read = read;
  cpu->write = write;
  cpu->idle = idle;
  return cpu;
}

void cpu_free(Cpu* cpu) { std::free(cpu); }

// Touches no bus: the next step runs the reset sequence. A soft reset keeps the registers and
// irqWanted.
void cpu_reset(Cpu* cpu, bool hard) {
  if (hard) {
    cpu->a = cpu->x = cpu->y = cpu->sp = cpu->pc = cpu->dp = 0;
    cpu->k = cpu->db = 0;
    cpu->c = cpu->z = cpu->v = cpu->n = cpu->i = cpu->d = cpu->xf = cpu->mf = cpu->e = false;
    cpu->irqWanted = false;
  }
  cpu->resetWanted = true;
  cpu->waiting = false;
  cpu->stopped = false;
  cpu->nmiWanted = false;
  cpu->intWanted = false;
}

void cpu_handleState(Cpu* cpu, StateHandler* sh) {
  sh_handleBools(sh, &cpu->c, &cpu->z, &cpu->v, &cpu->n, &cpu->i, &cpu->d, &cpu->xf, &cpu->mf,
                 &cpu->e, &cpu->waiting, &cpu->stopped, &cpu->irqWanted, &cpu->nmiWanted,
                 &cpu->intWanted, &cpu->resetWanted, nullptr);
  sh_handleBytes(sh, &cpu->k, &cpu->db, nullptr);
  sh_handleWords(sh, &cpu->a, &cpu->x, &cpu->y, &cpu->sp, &cpu->pc, &cpu->dp, nullptr);
}

bool cpu_stateValid(const Cpu* cpu) {
  // 8-bit index code relies on zero high bytes; emulation mode implies 8-bit registers.
  if (cpu->xf && (cpu->x > 0xff || cpu->y > 0xff)) return false;
  if (cpu->e && !(cpu->mf && cpu->xf)) return false;
  return true;
}

void cpu_nmi(Cpu* cpu) { cpu->nmiWanted = true; }

// A level, unlike the NMI latch: taking the interrupt does not clear it, so the owner must lower
// it.
void cpu_setIrq(Cpu* cpu, bool state) { cpu->irqWanted = state; }

// A BRK without writes: three stack reads, then the reset vector in emulation mode.
static void cpu_doReset(Cpu* cpu) {
  cpu->resetWanted = false;
  cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu_idle(cpu);
  for (int i = 0; i < 3; i++) {
    // The stack wraps inside page 1: from sp 0 the reads hit $0100, $01FF and $01FE, and sp ends
    // at $01FD.
    cpu_read(cpu, 0x100 | (cpu->sp & 0xff));
    cpu->sp--;
  }
  cpu->sp = (cpu->sp & 0xff) | 0x100;
  // Must precede cpu_setFlags, which forces 8-bit registers only when e is set.
  cpu->e = true;
  cpu_setFlags(cpu, (cpu_getFlags(cpu) | 0x04) & ~0x08);
  cpu->k = 0;
  cpu->pc = cpu_readWord(cpu, 0xfffc, 0xfffd, false);
}

void cpu_runRareStep(Cpu* cpu) {
  // Tested first because only a reset gets a stopped CPU going again.
  if (cpu->resetWanted) {
    cpu_doReset(cpu);
  } else if (cpu->stopped) {
    cpu_idleWait(cpu);
  } else if (cpu->waiting) {
    if (cpu->irqWanted || cpu->nmiWanted) {
      // Any request ends the wait, a masked IRQ too; the poll then decides.
      cpu->waiting = false;
      cpu_idle(cpu);
      cpu_checkInt(cpu);
      cpu_idle(cpu);
    } else {
      cpu_idleWait(cpu);
    }
  } else {
    // Assumes intWanted is set; called without it, this would take an IRQ nobody requested.
    cpu_doInterrupt(cpu);
  }
}

void cpu_runInstruction(Cpu* cpu) {
  if (cpu_execHook && cpu_execHook(cpu)) return;
  cpu_doOpcode(cpu, cpu_readOpcode(cpu));
}

void cpu_runOpcode(Cpu* cpu) {
  if (__builtin_expect(cpu_stepIsRare(cpu), 0)) {
    cpu_runRareStep(cpu);
  } else {
    cpu_runInstruction(cpu);
  }
}

#define CPU_CASE(n) \
  case n: cpu_exec<n>(cpu, fetch); return;
#define CPU_CASE16(h)                                                                       \
  CPU_CASE(h + 0) CPU_CASE(h + 1) CPU_CASE(h + 2) CPU_CASE(h + 3) CPU_CASE(h + 4)           \
  CPU_CASE(h + 5) CPU_CASE(h + 6) CPU_CASE(h + 7) CPU_CASE(h + 8) CPU_CASE(h + 9)           \
  CPU_CASE(h + 10) CPU_CASE(h + 11) CPU_CASE(h + 12) CPU_CASE(h + 13) CPU_CASE(h + 14)      \
  CPU_CASE(h + 15)

// The cases cover all 256 byte values, so no default is needed; CPU_CASE16(0xa0) supplies 0xa0 to
// 0xaf, and 0xa5 lands in cpu_exec<0xa5>.
void cpu_doOpcode(Cpu* cpu, uint8_t opcode) {
  CpuFetchLive fetch;
  switch (opcode) {
    CPU_CASE16(0x00) CPU_CASE16(0x10) CPU_CASE16(0x20) CPU_CASE16(0x30)
    CPU_CASE16(0x40) CPU_CASE16(0x50) CPU_CASE16(0x60) CPU_CASE16(0x70)
    CPU_CASE16(0x80) CPU_CASE16(0x90) CPU_CASE16(0xa0) CPU_CASE16(0xb0)
    CPU_CASE16(0xc0) CPU_CASE16(0xd0) CPU_CASE16(0xe0) CPU_CASE16(0xf0)
  }
}

#undef CPU_CASE16
#undef CPU_CASE
