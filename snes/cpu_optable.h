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

// Constant so that the interpreter picks each opcode's addressing routine from it at compile time.
#define CPU_OP(m, f) {m, cpu_form##f}
inline constexpr CpuOpInfo cpu_opInfo[256] = {
  // 0x00
  CPU_OP("BRK", Imm8), CPU_OP("ORA", Idx), CPU_OP("COP", Imm8), CPU_OP("ORA", Sr), CPU_OP("TSB", Dp), CPU_OP("ORA", Dp), CPU_OP("ASL", Dp), CPU_OP("ORA", Idl),
  CPU_OP("PHP", Imp), CPU_OP("ORA", ImmM), CPU_OP("ASL", Acc), CPU_OP("PHD", Imp), CPU_OP("TSB", Abs), CPU_OP("ORA", Abs), CPU_OP("ASL", Abs), CPU_OP("ORA", Abl),
  // 0x10
  CPU_OP("BPL", Rel), CPU_OP("ORA", Idy), CPU_OP("ORA", Idp), CPU_OP("ORA", Isy), CPU_OP("TRB", Dp), CPU_OP("ORA", Dpx), CPU_OP("ASL", Dpx), CPU_OP("ORA", Ily),
  CPU_OP("CLC", Imp), CPU_OP("ORA", Aby), CPU_OP("INC", Acc), CPU_OP("TCS", Imp), CPU_OP("TRB", Abs), CPU_OP("ORA", Abx), CPU_OP("ASL", Abx), CPU_OP("ORA", Alx),
  // 0x20
  CPU_OP("JSR", Abs), CPU_OP("AND", Idx), CPU_OP("JSL", Abl), CPU_OP("AND", Sr), CPU_OP("BIT", Dp), CPU_OP("AND", Dp), CPU_OP("ROL", Dp), CPU_OP("AND", Idl),
  CPU_OP("PLP", Imp), CPU_OP("AND", ImmM), CPU_OP("ROL", Acc), CPU_OP("PLD", Imp), CPU_OP("BIT", Abs), CPU_OP("AND", Abs), CPU_OP("ROL", Abs), CPU_OP("AND", Abl),
  // 0x30
  CPU_OP("BMI", Rel), CPU_OP("AND", Idy), CPU_OP("AND", Idp), CPU_OP("AND", Isy), CPU_OP("BIT", Dpx), CPU_OP("AND", Dpx), CPU_OP("ROL", Dpx), CPU_OP("AND", Ily),
  CPU_OP("SEC", Imp), CPU_OP("AND", Aby), CPU_OP("DEC", Acc), CPU_OP("TSC", Imp), CPU_OP("BIT", Abx), CPU_OP("AND", Abx), CPU_OP("ROL", Abx), CPU_OP("AND", Alx),
  // 0x40
  CPU_OP("RTI", Imp), CPU_OP("EOR", Idx), CPU_OP("WDM", Imm8), CPU_OP("EOR", Sr), CPU_OP("MVP", Move), CPU_OP("EOR", Dp), CPU_OP("LSR", Dp), CPU_OP("EOR", Idl),
  CPU_OP("PHA", Imp), CPU_OP("EOR", ImmM), CPU_OP("LSR", Acc), CPU_OP("PHK", Imp), CPU_OP("JMP", Abs), CPU_OP("EOR", Abs), CPU_OP("LSR", Abs), CPU_OP("EOR", Abl),
  // 0x50
  CPU_OP("BVC", Rel), CPU_OP("EOR", Idy), CPU_OP("EOR", Idp), CPU_OP("EOR", Isy), CPU_OP("MVN", Move), CPU_OP("EOR", Dpx), CPU_OP("LSR", Dpx), CPU_OP("EOR", Ily),
  CPU_OP("CLI", Imp), CPU_OP("EOR", Aby), CPU_OP("PHY", Imp), CPU_OP("TCD", Imp), CPU_OP("JML", Abl), CPU_OP("EOR", Abx), CPU_OP("LSR", Abx), CPU_OP("EOR", Alx),
  // 0x60
  CPU_OP("RTS", Imp), CPU_OP("ADC", Idx), CPU_OP("PER", Rell), CPU_OP("ADC", Sr), CPU_OP("STZ", Dp), CPU_OP("ADC", Dp), CPU_OP("ROR", Dp), CPU_OP("ADC", Idl),
  CPU_OP("PLA", Imp), CPU_OP("ADC", ImmM), CPU_OP("ROR", Acc), CPU_OP("RTL", Imp), CPU_OP("JMP", Ind), CPU_OP("ADC", Abs), CPU_OP("ROR", Abs), CPU_OP("ADC", Abl),
  // 0x70
  CPU_OP("BVS", Rel), CPU_OP("ADC", Idy), CPU_OP("ADC", Idp), CPU_OP("ADC", Isy), CPU_OP("STZ", Dpx), CPU_OP("ADC", Dpx), CPU_OP("ROR", Dpx), CPU_OP("ADC", Ily),
  CPU_OP("SEI", Imp), CPU_OP("ADC", Aby), CPU_OP("PLY", Imp), CPU_OP("TDC", Imp), CPU_OP("JMP", Iax), CPU_OP("ADC", Abx), CPU_OP("ROR", Abx), CPU_OP("ADC", Alx),
  // 0x80
  CPU_OP("BRA", Rel), CPU_OP("STA", Idx), CPU_OP("BRL", Rell), CPU_OP("STA", Sr), CPU_OP("STY", Dp), CPU_OP("STA", Dp), CPU_OP("STX", Dp), CPU_OP("STA", Idl),
  CPU_OP("DEY", Imp), CPU_OP("BIT", ImmM), CPU_OP("TXA", Imp), CPU_OP("PHB", Imp), CPU_OP("STY", Abs), CPU_OP("STA", Abs), CPU_OP("STX", Abs), CPU_OP("STA", Abl),
  // 0x90
  CPU_OP("BCC", Rel), CPU_OP("STA", Idy), CPU_OP("STA", Idp), CPU_OP("STA", Isy), CPU_OP("STY", Dpx), CPU_OP("STA", Dpx), CPU_OP("STX", Dpy), CPU_OP("STA", Ily),
  CPU_OP("TYA", Imp), CPU_OP("STA", Aby), CPU_OP("TXS", Imp), CPU_OP("TXY", Imp), CPU_OP("STZ", Abs), CPU_OP("STA", Abx), CPU_OP("STZ", Abx), CPU_OP("STA", Alx),
  // 0xA0
  CPU_OP("LDY", ImmX), CPU_OP("LDA", Idx), CPU_OP("LDX", ImmX), CPU_OP("LDA", Sr), CPU_OP("LDY", Dp), CPU_OP("LDA", Dp), CPU_OP("LDX", Dp), CPU_OP("LDA", Idl),
  CPU_OP("TAY", Imp), CPU_OP("LDA", ImmM), CPU_OP("TAX", Imp), CPU_OP("PLB", Imp), CPU_OP("LDY", Abs), CPU_OP("LDA", Abs), CPU_OP("LDX", Abs), CPU_OP("LDA", Abl),
  // 0xB0
  CPU_OP("BCS", Rel), CPU_OP("LDA", Idy), CPU_OP("LDA", Idp), CPU_OP("LDA", Isy), CPU_OP("LDY", Dpx), CPU_OP("LDA", Dpx), CPU_OP("LDX", Dpy), CPU_OP("LDA", Ily),
  CPU_OP("CLV", Imp), CPU_OP("LDA", Aby), CPU_OP("TSX", Imp), CPU_OP("TYX", Imp), CPU_OP("LDY", Abx), CPU_OP("LDA", Abx), CPU_OP("LDX", Aby), CPU_OP("LDA", Alx),
  // 0xC0
  CPU_OP("CPY", ImmX), CPU_OP("CMP", Idx), CPU_OP("REP", Imm8), CPU_OP("CMP", Sr), CPU_OP("CPY", Dp), CPU_OP("CMP", Dp), CPU_OP("DEC", Dp), CPU_OP("CMP", Idl),
  CPU_OP("INY", Imp), CPU_OP("CMP", ImmM), CPU_OP("DEX", Imp), CPU_OP("WAI", Imp), CPU_OP("CPY", Abs), CPU_OP("CMP", Abs), CPU_OP("DEC", Abs), CPU_OP("CMP", Abl),
  // 0xD0
  CPU_OP("BNE", Rel), CPU_OP("CMP", Idy), CPU_OP("CMP", Idp), CPU_OP("CMP", Isy), CPU_OP("PEI", Idp), CPU_OP("CMP", Dpx), CPU_OP("DEC", Dpx), CPU_OP("CMP", Ily),
  CPU_OP("CLD", Imp), CPU_OP("CMP", Aby), CPU_OP("PHX", Imp), CPU_OP("STP", Imp), CPU_OP("JML", Ial), CPU_OP("CMP", Abx), CPU_OP("DEC", Abx), CPU_OP("CMP", Alx),
  // 0xE0
  CPU_OP("CPX", ImmX), CPU_OP("SBC", Idx), CPU_OP("SEP", Imm8), CPU_OP("SBC", Sr), CPU_OP("CPX", Dp), CPU_OP("SBC", Dp), CPU_OP("INC", Dp), CPU_OP("SBC", Idl),
  CPU_OP("INX", Imp), CPU_OP("SBC", ImmM), CPU_OP("NOP", Imp), CPU_OP("XBA", Imp), CPU_OP("CPX", Abs), CPU_OP("SBC", Abs), CPU_OP("INC", Abs), CPU_OP("SBC", Abl),
  // 0xF0
  CPU_OP("BEQ", Rel), CPU_OP("SBC", Idy), CPU_OP("SBC", Idp), CPU_OP("SBC", Isy), CPU_OP("PEA", Imm16), CPU_OP("SBC", Dpx), CPU_OP("INC", Dpx), CPU_OP("SBC", Ily),
  CPU_OP("SED", Imp), CPU_OP("SBC", Aby), CPU_OP("PLX", Imp), CPU_OP("XCE", Imp), CPU_OP("JSR", Iax), CPU_OP("SBC", Abx), CPU_OP("INC", Abx), CPU_OP("SBC", Alx),
};
#undef CPU_OP

// The opcode with this mnemonic (upper case) and form, or -1.
int cpu_findOpcode(const char* mnemonic, CpuForm form);

// Instruction length in bytes, opcode included, under the given register widths.
constexpr int cpu_opLength(uint8_t opcode, bool mf, bool xf) {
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
