#pragma once
// A small two-pass SPC700 assembler for test fixtures, driven by the opcode table
// (snes/spc_optable.h). One statement a line; ';' starts a comment; case does not matter.
//   label:                    defines a label (may precede a statement on the same line)
//   mov a, #$12               $hex, decimal or label expressions with + and -
//   mov !$0012, a             '!' forces the absolute form of an address below $100
//   bne loop                  branch targets are addresses; the offset is computed
//   set1 $20.3 / mov1 c, $1234.5 / and1 c, /$1234.5
//   .db $01, 2, label         bytes;  .dw $1234, label   little-endian words
// Spellings the hardware listings use are accepted too: (x+) for (X)+, "daa a", "ret1".
#include <cstdint>
#include <string>
#include <vector>

struct SpcAsmOutput {
  std::vector<uint8_t> bytes;
  std::string error;  // "line N: ..." when assembling failed
};

// Assembles source for the given origin; false (with output->error) on any error.
bool spcAsm(const std::string& source, uint16_t origin, SpcAsmOutput* output);
// Assembles and returns the bytes; empty (and an error on stderr) on failure.
std::vector<uint8_t> spcAsmBytes(const std::string& source, uint16_t origin);
