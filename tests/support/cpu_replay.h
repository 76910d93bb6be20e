#pragma once
// The second fetch policy, as recompiled code uses it: operand values decoded in advance, the
// operand fetch cycles still performed at the same addresses, PC left alone.
#include <cstdint>

#include "snes/cpu_ops.h"

struct CpuFetchReplay {
  uint32_t fa;  // bank << 16 | (instruction address + 1): the first operand byte
  uint32_t v;   // the decoded operand, byte i = operand byte i
  int n = 0;    // operand bytes fetched so far

  uint32_t at(int i) const { return (fa & 0xff0000) | ((fa + i) & 0xffff); }
  uint8_t f8(Cpu* cpu) {
    cpu_read(cpu, at(n));
    return uint8_t(v >> (8 * n++));
  }
  uint16_t f16(Cpu* cpu, bool intCheck) {
    uint8_t low = f8(cpu);
    if (intCheck) cpu_checkInt(cpu);
    return low | (f8(cpu) << 8);
  }
  uint32_t adrImm(Cpu* cpu, uint32_t* low, bool xFlag) {
    *low = fa;
    return ((xFlag && cpu->xf) || (!xFlag && cpu->mf)) ? 0 : at(1);
  }
  uint16_t pc(Cpu*) { return (fa + n) & 0xffff; }
};

// Runs the instruction at K:PC the way a recompiled case does: decodes it from `memory` (a
// flat 16 MiB image, read without bus cycles), sets PC to the next instruction, performs the
// opcode read, then runs the interpreter's body under CpuFetchReplay.
void cpu_replayInstruction(Cpu* cpu, const uint8_t* memory);
