#pragma once
// One description of the 65816 instruction set: mnemonic and operand form of every opcode.
// The interpreter's tests, the chunk decoder and the test assembler all read this table.
#include <cstdint>

enum CpuForm : uint8_t {
  cpu_formImp,   // implied: CLC, TAX, RTS ...
  cpu_formAcc,   // accumulator: ASL A, INC A ...
  cpu_formImmM,  // #imm, width follows mf
  cpu_formImmX,  // #imm, width follows xf (LDX, LDY, CPX, CPY)
  cpu_formImm8,  // one operand byte: REP, SEP, BRK, COP, WDM
  cpu_formImm16, // two operand bytes: PEA
  cpu_formDp,    // dp
  cpu_formDpx,   // dp,X
  cpu_formDpy,   // dp,Y
  cpu_formIdp,   // (dp)  (also PEI)
  cpu_formIdx,   // (dp,X)
  cpu_formIdy,   // (dp),Y
  cpu_formIdl,   // [dp]
  cpu_formIly,   // [dp],Y
  cpu_formSr,    // sr,S
  cpu_formIsy,   // (sr,S),Y
  cpu_formAbs,   // abs (also JMP abs, JSR abs)
  cpu_formAbx,   // abs,X
  cpu_formAby,   // abs,Y
  cpu_formAbl,   // long (also JML, JSL)
  cpu_formAlx,   // long,X
  cpu_formRel,   // 8-bit branch offset
  cpu_formRell,  // 16-bit offset: BRL, PER
  cpu_formInd,   // (abs): JMP
  cpu_formIax,   // (abs,X): JMP, JSR
  cpu_formIal,   // [abs]: JML
  cpu_formMove,  // MVN, MVP: destination bank, source bank
  cpu_formCount
};

struct CpuOpInfo {
  char mnemonic[4];
  CpuForm form;
};

extern const CpuOpInfo cpu_opInfo[256];

// Instruction length in bytes, opcode included, under the given register widths.
inline int cpu_opLength(uint8_t opcode, bool mf, bool xf) {
  switch (cpu_opInfo[opcode].form) {
    case cpu_formImp: case cpu_formAcc: return 1;
    case cpu_formImmM: return mf ? 2 : 3;
    case cpu_formImmX: return xf ? 2 : 3;
    case cpu_formImm8: case cpu_formRel:
    case cpu_formDp: case cpu_formDpx: case cpu_formDpy: case cpu_formIdp: case cpu_formIdx:
    case cpu_formIdy: case cpu_formIdl: case cpu_formIly: case cpu_formSr: case cpu_formIsy:
      return 2;
    case cpu_formAbl: case cpu_formAlx: return 4;
    default: return 3;
  }
}
