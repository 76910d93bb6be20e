#include "snes/cpu_optable.h"

#define I(m, f) {m, cpu_form##f}
const CpuOpInfo cpu_opInfo[256] = {
  // 0x00
  I("BRK", Imm8), I("ORA", Idx), I("COP", Imm8), I("ORA", Sr), I("TSB", Dp), I("ORA", Dp), I("ASL", Dp), I("ORA", Idl),
  I("PHP", Imp), I("ORA", ImmM), I("ASL", Acc), I("PHD", Imp), I("TSB", Abs), I("ORA", Abs), I("ASL", Abs), I("ORA", Abl),
  // 0x10
  I("BPL", Rel), I("ORA", Idy), I("ORA", Idp), I("ORA", Isy), I("TRB", Dp), I("ORA", Dpx), I("ASL", Dpx), I("ORA", Ily),
  I("CLC", Imp), I("ORA", Aby), I("INC", Acc), I("TCS", Imp), I("TRB", Abs), I("ORA", Abx), I("ASL", Abx), I("ORA", Alx),
  // 0x20
  I("JSR", Abs), I("AND", Idx), I("JSL", Abl), I("AND", Sr), I("BIT", Dp), I("AND", Dp), I("ROL", Dp), I("AND", Idl),
  I("PLP", Imp), I("AND", ImmM), I("ROL", Acc), I("PLD", Imp), I("BIT", Abs), I("AND", Abs), I("ROL", Abs), I("AND", Abl),
  // 0x30
  I("BMI", Rel), I("AND", Idy), I("AND", Idp), I("AND", Isy), I("BIT", Dpx), I("AND", Dpx), I("ROL", Dpx), I("AND", Ily),
  I("SEC", Imp), I("AND", Aby), I("DEC", Acc), I("TSC", Imp), I("BIT", Abx), I("AND", Abx), I("ROL", Abx), I("AND", Alx),
  // 0x40
  I("RTI", Imp), I("EOR", Idx), I("WDM", Imm8), I("EOR", Sr), I("MVP", Move), I("EOR", Dp), I("LSR", Dp), I("EOR", Idl),
  I("PHA", Imp), I("EOR", ImmM), I("LSR", Acc), I("PHK", Imp), I("JMP", Abs), I("EOR", Abs), I("LSR", Abs), I("EOR", Abl),
  // 0x50
  I("BVC", Rel), I("EOR", Idy), I("EOR", Idp), I("EOR", Isy), I("MVN", Move), I("EOR", Dpx), I("LSR", Dpx), I("EOR", Ily),
  I("CLI", Imp), I("EOR", Aby), I("PHY", Imp), I("TCD", Imp), I("JML", Abl), I("EOR", Abx), I("LSR", Abx), I("EOR", Alx),
  // 0x60
  I("RTS", Imp), I("ADC", Idx), I("PER", Rell), I("ADC", Sr), I("STZ", Dp), I("ADC", Dp), I("ROR", Dp), I("ADC", Idl),
  I("PLA", Imp), I("ADC", ImmM), I("ROR", Acc), I("RTL", Imp), I("JMP", Ind), I("ADC", Abs), I("ROR", Abs), I("ADC", Abl),
  // 0x70
  I("BVS", Rel), I("ADC", Idy), I("ADC", Idp), I("ADC", Isy), I("STZ", Dpx), I("ADC", Dpx), I("ROR", Dpx), I("ADC", Ily),
  I("SEI", Imp), I("ADC", Aby), I("PLY", Imp), I("TDC", Imp), I("JMP", Iax), I("ADC", Abx), I("ROR", Abx), I("ADC", Alx),
  // 0x80
  I("BRA", Rel), I("STA", Idx), I("BRL", Rell), I("STA", Sr), I("STY", Dp), I("STA", Dp), I("STX", Dp), I("STA", Idl),
  I("DEY", Imp), I("BIT", ImmM), I("TXA", Imp), I("PHB", Imp), I("STY", Abs), I("STA", Abs), I("STX", Abs), I("STA", Abl),
  // 0x90
  I("BCC", Rel), I("STA", Idy), I("STA", Idp), I("STA", Isy), I("STY", Dpx), I("STA", Dpx), I("STX", Dpy), I("STA", Ily),
  I("TYA", Imp), I("STA", Aby), I("TXS", Imp), I("TXY", Imp), I("STZ", Abs), I("STA", Abx), I("STZ", Abx), I("STA", Alx),
  // 0xA0
  I("LDY", ImmX), I("LDA", Idx), I("LDX", ImmX), I("LDA", Sr), I("LDY", Dp), I("LDA", Dp), I("LDX", Dp), I("LDA", Idl),
  I("TAY", Imp), I("LDA", ImmM), I("TAX", Imp), I("PLB", Imp), I("LDY", Abs), I("LDA", Abs), I("LDX", Abs), I("LDA", Abl),
  // 0xB0
  I("BCS", Rel), I("LDA", Idy), I("LDA", Idp), I("LDA", Isy), I("LDY", Dpx), I("LDA", Dpx), I("LDX", Dpy), I("LDA", Ily),
  I("CLV", Imp), I("LDA", Aby), I("TSX", Imp), I("TYX", Imp), I("LDY", Abx), I("LDA", Abx), I("LDX", Aby), I("LDA", Alx),
  // 0xC0
  I("CPY", ImmX), I("CMP", Idx), I("REP", Imm8), I("CMP", Sr), I("CPY", Dp), I("CMP", Dp), I("DEC", Dp), I("CMP", Idl),
  I("INY", Imp), I("CMP", ImmM), I("DEX", Imp), I("WAI", Imp), I("CPY", Abs), I("CMP", Abs), I("DEC", Abs), I("CMP", Abl),
  // 0xD0
  I("BNE", Rel), I("CMP", Idy), I("CMP", Idp), I("CMP", Isy), I("PEI", Idp), I("CMP", Dpx), I("DEC", Dpx), I("CMP", Ily),
  I("CLD", Imp), I("CMP", Aby), I("PHX", Imp), I("STP", Imp), I("JML", Ial), I("CMP", Abx), I("DEC", Abx), I("CMP", Alx),
  // 0xE0
  I("CPX", ImmX), I("SBC", Idx), I("SEP", Imm8), I("SBC", Sr), I("CPX", Dp), I("SBC", Dp), I("INC", Dp), I("SBC", Idl),
  I("INX", Imp), I("SBC", ImmM), I("NOP", Imp), I("XBA", Imp), I("CPX", Abs), I("SBC", Abs), I("INC", Abs), I("SBC", Abl),
  // 0xF0
  I("BEQ", Rel), I("SBC", Idy), I("SBC", Idp), I("SBC", Isy), I("PEA", Imm16), I("SBC", Dpx), I("INC", Dpx), I("SBC", Ily),
  I("SED", Imp), I("SBC", Aby), I("PLX", Imp), I("XCE", Imp), I("JSR", Iax), I("SBC", Abx), I("INC", Abx), I("SBC", Alx),
};
#undef I
