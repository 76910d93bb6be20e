#pragma once
// One description of the SPC700 instruction set: mnemonic and operand syntax of every opcode.
// The test assembler, the length checks and the disassembly in test reports all read it.
#include <cstdint>

// Operand syntax, destination first, comma-separated:
//   A X Y YA SP PSW C   registers        (X) (X)+ (Y)   indirect through X or Y
//   #i  immediate byte   d  direct page   d+X d+Y [d+X] [d]+Y
//   !a  absolute word    !a+X !a+Y [!a+X]
//   d.b direct-page bit (bit in the opcode)    m.b /m.b  13-bit address and bit
//   r   branch offset    u  PCALL page offset  n  TCALL number (in the opcode)
// Encoding: operand bytes follow the syntax order, except d,d and d,#i, which encode the
// source first, and m.b, which packs address | bit << 13 into one word.
struct SpcOpInfo {
  char mnemonic[6];
  char operands[10];
};

extern const SpcOpInfo spc_opInfo[256];

// Instruction length in bytes, opcode included.
int spc_opLength(uint8_t opcode);
