#pragma once
// The second fetch policy, as recompiled code uses it: operand values decoded in advance, the
// operand fetch cycles still performed at the same addresses, PC left alone.
#include <cstdint>

#include "gen/rc_helpers.h"
#include "snes/cpu_ops.h"

// The product's policy (gen/rc_helpers.h): the one recompiled cases run under.
using CpuFetchReplay = RcFetch;

// Runs the instruction at K:PC the way a recompiled case does: decodes it from `memory` (a
// flat 16 MiB image, read without bus cycles), sets PC to the next instruction, performs the
// opcode read, then runs the interpreter's body under CpuFetchReplay.
void cpu_replayInstruction(Cpu* cpu, const uint8_t* memory);
