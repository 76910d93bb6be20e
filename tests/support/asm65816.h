#pragma once
// A small 65816 assembler for test fixtures, built on the processor's one opcode table.
//
// Syntax (case-insensitive mnemonics and registers, ';' starts a comment):
//   LDA #$1234   LDA $12   LDA $1234   LDA $123456   LDA $12,X   LDA $1234,Y   LDA $123456,X
//   LDA ($12)    LDA ($12,X)   LDA ($12),Y   LDA [$12]   LDA [$12],Y   LDA $12,S   LDA ($12,S),Y
//   ASL   ASL A   JMP ($1234)   JMP ($1234,X)   JML [$1234]   JSL $85E3F8   MVN $7E,$7F (source,
//   destination; '#' before the banks is allowed)   BRA label   BRA $8010   BRA +5 (a raw offset)
//   PEA $1234   PEI ($12)   PER label   REP #$30   WDM $AB   BRK (signature 0)   BRK #$12
// Numbers: $hex, %binary, decimal; labels, '*' (this instruction's address), sums with + and -.
// The operand size follows the literal: 1-2 hex digits direct page, 3-4 absolute, 5-6 long;
// labels and decimals are absolute unless forced by a prefix: '<' direct page, '!' absolute,
// '>' long. A size the mnemonic lacks is widened (LDA $12,Y is abs,Y). JMP/JSR with a long
// operand assemble as JML/JSL.
// Immediates follow the current widths: 8 or 16 bits by the m flag (by x for LDX, LDY, CPX,
// CPY); SEP/REP with a constant operand change the widths for the lines after them, as do the
// directives .a8 .a16 .i8 .i16. Other directives: .org $addr, .db, .dw, .dl (comma lists).
// A line may start with a label "name:".
#include <cstdint>
#include <string>
#include <vector>

struct AsmWidths {
  bool m8 = true;  // 8-bit accumulator (the m flag)
  bool x8 = true;  // 8-bit index registers (the x flag)
};

// A run of bytes placed from a 24-bit address; byte i lies at bank:((address + i) & $FFFF), the
// way the processor fetches an instruction that crosses the end of its bank.
struct AsmSegment {
  uint32_t address;
  std::vector<uint8_t> bytes;
  uint32_t addressOf(size_t i) const { return (address & 0xff0000) | ((address + i) & 0xffff); }
};

class AsmProgram {
 public:
  explicit AsmProgram(uint32_t origin, AsmWidths widths = {});

  // Appends source; a string may hold several lines separated by '\n'.
  AsmProgram& add(const std::string& source);
  AsmProgram& operator()(const std::string& source) { return add(source); }

  // Resolves labels and produces the bytes; false with a message naming the line on error.
  bool assemble(std::string* error);

  const std::vector<AsmSegment>& segments() const { return segments_; }
  // All bytes of the first segment (the common one-segment case).
  const std::vector<uint8_t>& bytes() const;
  // A label's 24-bit address after assemble(), or -1 when it is not defined.
  int64_t label(const std::string& name) const;
  // Writes every segment into a flat 16 MiB memory image.
  void copyTo(uint8_t* memory) const;

 private:
  struct Line {
    std::string text;
    int number;
  };
  uint32_t origin_;
  AsmWidths widths_;
  std::vector<Line> lines_;
  std::vector<AsmSegment> segments_;
  std::vector<std::pair<std::string, uint32_t>> labels_;
};

// Assembles one instruction at a 24-bit address (which fixes branch offsets and '*').
bool asm_assembleLine(const std::string& line, uint32_t address, AsmWidths widths,
                      std::vector<uint8_t>* out, std::string* error);

// The same, for fixtures that cannot fail: an unassemblable line aborts the test binary with
// its message.
std::vector<uint8_t> asm_line(const std::string& line, uint32_t address = 0x8000,
                              AsmWidths widths = {});
