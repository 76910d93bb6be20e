/*
 * Keeps the name and operand text of all 256 SPC700 opcodes in a constant table indexed by the
 * opcode byte, and works out instruction lengths from that same text. spc_opLength has no length
 * table of its own: it scans the operand string and adds the bytes that each marker character
 * stands for. The spelling of an operand is therefore data, and changing a marker letter changes
 * the reported length as well as the text. The table is constant, so lookups need no setup.
 */
#include "snes/spc_optable.h"

// The two arrays hold 6 and 10 characters with the ending zero, so a mnemonic has at most 5
// letters, as TCALL does, and an operand text at most 9. C++ rejects a longer literal at compile
// time.
#define I(m, o) {m, o}
const SpcOpInfo spc_opInfo[256] = {
  // 0x00
  I("NOP", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("OR", "A,d"), I("OR", "A,!a"), I("OR", "A,(X)"), I("OR", "A,[d+X]"),
  I("OR", "A,#i"), I("OR", "d,d"), I("OR1", "C,m.b"), I("ASL", "d"),
  I("ASL", "!a"), I("PUSH", "PSW"), I("TSET1", "!a"), I("BRK", ""),
  // 0x10
  I("BPL", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("OR", "A,d+X"), I("OR", "A,!a+X"), I("OR", "A,!a+Y"), I("OR", "A,[d]+Y"),
  I("OR", "d,#i"), I("OR", "(X),(Y)"), I("DECW", "d"), I("ASL", "d+X"),
  I("ASL", "A"), I("DEC", "X"), I("CMP", "X,!a"), I("JMP", "[!a+X]"),
  // 0x20
  I("CLRP", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("AND", "A,d"), I("AND", "A,!a"), I("AND", "A,(X)"), I("AND", "A,[d+X]"),
  I("AND", "A,#i"), I("AND", "d,d"), I("OR1", "C,/m.b"), I("ROL", "d"),
  I("ROL", "!a"), I("PUSH", "A"), I("CBNE", "d,r"), I("BRA", "r"),
  // 0x30
  I("BMI", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("AND", "A,d+X"), I("AND", "A,!a+X"), I("AND", "A,!a+Y"), I("AND", "A,[d]+Y"),
  I("AND", "d,#i"), I("AND", "(X),(Y)"), I("INCW", "d"), I("ROL", "d+X"),
  I("ROL", "A"), I("INC", "X"), I("CMP", "X,d"), I("CALL", "!a"),
  // 0x40
  I("SETP", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("EOR", "A,d"), I("EOR", "A,!a"), I("EOR", "A,(X)"), I("EOR", "A,[d+X]"),
  I("EOR", "A,#i"), I("EOR", "d,d"), I("AND1", "C,m.b"), I("LSR", "d"),
  I("LSR", "!a"), I("PUSH", "X"), I("TCLR1", "!a"), I("PCALL", "u"),
  // 0x50
  I("BVC", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("EOR", "A,d+X"), I("EOR", "A,!a+X"), I("EOR", "A,!a+Y"), I("EOR", "A,[d]+Y"),
  I("EOR", "d,#i"), I("EOR", "(X),(Y)"), I("CMPW", "YA,d"), I("LSR", "d+X"),
  I("LSR", "A"), I("MOV", "X,A"), I("CMP", "Y,!a"), I("JMP", "!a"),
  // 0x60
  I("CLRC", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("CMP", "A,d"), I("CMP", "A,!a"), I("CMP", "A,(X)"), I("CMP", "A,[d+X]"),
  I("CMP", "A,#i"), I("CMP", "d,d"), I("AND1", "C,/m.b"), I("ROR", "d"),
  I("ROR", "!a"), I("PUSH", "Y"), I("DBNZ", "d,r"), I("RET", ""),
  // 0x70
  I("BVS", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("CMP", "A,d+X"), I("CMP", "A,!a+X"), I("CMP", "A,!a+Y"), I("CMP", "A,[d]+Y"),
  I("CMP", "d,#i"), I("CMP", "(X),(Y)"), I("ADDW", "YA,d"), I("ROR", "d+X"),
  I("ROR", "A"), I("MOV", "A,X"), I("CMP", "Y,d"), I("RETI", ""),
  // 0x80
  I("SETC", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("ADC", "A,d"), I("ADC", "A,!a"), I("ADC", "A,(X)"), I("ADC", "A,[d+X]"),
  I("ADC", "A,#i"), I("ADC", "d,d"), I("EOR1", "C,m.b"), I("DEC", "d"),
  I("DEC", "!a"), I("MOV", "Y,#i"), I("POP", "PSW"), I("MOV", "d,#i"),
  // 0x90
  I("BCC", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("ADC", "A,d+X"), I("ADC", "A,!a+X"), I("ADC", "A,!a+Y"), I("ADC", "A,[d]+Y"),
  I("ADC", "d,#i"), I("ADC", "(X),(Y)"), I("SUBW", "YA,d"), I("DEC", "d+X"),
  I("DEC", "A"), I("MOV", "X,SP"), I("DIV", "YA,X"), I("XCN", "A"),
  // 0xA0
  I("EI", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("SBC", "A,d"), I("SBC", "A,!a"), I("SBC", "A,(X)"), I("SBC", "A,[d+X]"),
  I("SBC", "A,#i"), I("SBC", "d,d"), I("MOV1", "C,m.b"), I("INC", "d"),
  I("INC", "!a"), I("CMP", "Y,#i"), I("POP", "A"), I("MOV", "(X)+,A"),
  // 0xB0
  I("BCS", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("SBC", "A,d+X"), I("SBC", "A,!a+X"), I("SBC", "A,!a+Y"), I("SBC", "A,[d]+Y"),
  I("SBC", "d,#i"), I("SBC", "(X),(Y)"), I("MOVW", "YA,d"), I("INC", "d+X"),
  I("INC", "A"), I("MOV", "SP,X"), I("DAS", "A"), I("MOV", "A,(X)+"),
  // 0xC0
  I("DI", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("MOV", "d,A"), I("MOV", "!a,A"), I("MOV", "(X),A"), I("MOV", "[d+X],A"),
  I("CMP", "X,#i"), I("MOV", "!a,X"), I("MOV1", "m.b,C"), I("MOV", "d,Y"),
  I("MOV", "!a,Y"), I("MOV", "X,#i"), I("POP", "X"), I("MUL", "YA"),
  // 0xD0
  I("BNE", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("MOV", "d+X,A"), I("MOV", "!a+X,A"), I("MOV", "!a+Y,A"), I("MOV", "[d]+Y,A"),
  I("MOV", "d,X"), I("MOV", "d+Y,X"), I("MOVW", "d,YA"), I("MOV", "d+X,Y"),
  I("DEC", "Y"), I("MOV", "A,Y"), I("CBNE", "d+X,r"), I("DAA", "A"),
  // 0xE0
  I("CLRV", ""), I("TCALL", "n"), I("SET1", "d.b"), I("BBS", "d.b,r"),
  I("MOV", "A,d"), I("MOV", "A,!a"), I("MOV", "A,(X)"), I("MOV", "A,[d+X]"),
  I("MOV", "A,#i"), I("MOV", "X,!a"), I("NOT1", "m.b"), I("MOV", "Y,d"),
  I("MOV", "Y,!a"), I("NOTC", ""), I("POP", "Y"), I("SLEEP", ""),
  // 0xF0
  I("BEQ", "r"), I("TCALL", "n"), I("CLR1", "d.b"), I("BBC", "d.b,r"),
  I("MOV", "A,d+X"), I("MOV", "A,!a+X"), I("MOV", "A,!a+Y"), I("MOV", "A,[d]+Y"),
  I("MOV", "X,d"), I("MOV", "X,d+Y"), I("MOV", "d,d"), I("MOV", "Y,d+X"),
  I("INC", "Y"), I("MOV", "Y,A"), I("DBNZ", "Y,r"), I("STOP", ""),
};
#undef I

// Counts the opcode first, then adds the operand bytes found in the text. A uint8_t index cannot
// leave the table. For 0x03, "d.b,r", d and r add 1 each, giving 3; for 0x1F, "[!a+X]", the !
// alone adds 2, also giving 3.
int spc_opLength(uint8_t opcode) {
  int length = 1;
  // Case matters in this scan: lowercase letters can mark operand bytes, while uppercase ones name
  // registers and add nothing.
  for (const char* p = spc_opInfo[opcode].operands; *p; p++) {
    switch (*p) {
      // Only the ! counts; the a after it falls to the default, so the word is not added twice.
      case '!': length += 2; break;                         // absolute word
      // The bit number shares the word with the address, so the b adds nothing: 0x4A, "C,m.b", is
      // 3 bytes.
      case 'm': length += 2; break;                         // m.b word
      // Each d counts by itself, so 0xFA, "d,d", gives 1 + 1 + 1 = 3. For an immediate the #
      // counts and its i does not.
      case 'd': case '#': case 'r': case 'u': length += 1; break;
      // Registers, punctuation, and the n and b numbers take no byte of their own, so TCALL stays
      // at 1.
      default: break;
    }
  }
  // With the present table the result lies between 1 and 3.
  return length;
}
