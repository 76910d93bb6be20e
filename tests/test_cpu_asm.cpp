// The test assembler: standard 65816 syntax into the bytes of the processor's opcode table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snes/cpu_optable.h"
#include "tests/support/asm65816.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first flag is the accumulator width and the second the index width, true meaning 8 bits.
// Under kM8X16 an LDA immediate therefore takes one operand byte and an LDX immediate two.
constexpr AsmWidths k8{true, true};
constexpr AsmWidths k16{false, false};
constexpr AsmWidths kM8X16{true, false};

// Operand bytes are listed low byte first, as the processor fetches them, so $123456 appears as 56
// 34 12.
struct LineCase {
  const char* line;
  AsmWidths widths;
  Bytes bytes;
};

// The number of hex digits written picks the address size, not the value: $12 is direct page while
// $0012 is absolute. A decimal or binary number goes by its value, and the prefixes <, ! and >
// force direct page, absolute and long.
TEST(Asm65816, OneLine) {
  // Branch targets count from the next instruction. BRA $8010 at $8000 gives $8010 - $8002 = $0e,
  // and $7F82 and $8081 are the two ends of the reach, -128 and +127. A signed operand such as +5
  // is the displacement itself. BRL wraps at 64K: $0000 - $8003 is $7FFD.
  const LineCase cases[] = {
      {"LDA #$12", k8, {0xa9, 0x12}},
      {"LDA #$1234", k16, {0xa9, 0x34, 0x12}},
      {"lda #$12 ; a comment", k8, {0xa9, 0x12}},
      {"LDA #-1", k8, {0xa9, 0xff}},
      {"LDX #$1234", kM8X16, {0xa2, 0x34, 0x12}},
      {"LDA #$12", kM8X16, {0xa9, 0x12}},
      {"CPY #$12", k8, {0xc0, 0x12}},
      {"BIT #$1234", k16, {0x89, 0x34, 0x12}},
      {"LDA $12", k8, {0xa5, 0x12}},
      {"LDA $0012", k8, {0xad, 0x12, 0x00}},
      {"LDA $1234", k8, {0xad, 0x34, 0x12}},
      {"LDA $123456", k8, {0xaf, 0x56, 0x34, 0x12}},
      {"LDA $12,X", k8, {0xb5, 0x12}},
      {"LDA $12,Y", k8, {0xb9, 0x12, 0x00}},  // no dp,Y form: widened
      {"LDA $1234,y", k8, {0xb9, 0x34, 0x12}},
      {"LDA $123456,X", k8, {0xbf, 0x56, 0x34, 0x12}},
      {"LDA ($12)", k8, {0xb2, 0x12}},
      {"LDA ($12,X)", k8, {0xa1, 0x12}},
      {"LDA ($12),Y", k8, {0xb1, 0x12}},
      {"LDA [$12]", k8, {0xa7, 0x12}},
      {"LDA [$12],Y", k8, {0xb7, 0x12}},
      {"LDA $12,S", k8, {0xa3, 0x12}},
      {"LDA ($12,S),Y", k8, {0xb3, 0x12}},
      {"LDA ( $12 , s ) , y", k8, {0xb3, 0x12}},
      {"LDA 16", k8, {0xa5, 0x10}},
      {"LDA %1010", k8, {0xa5, 0x0a}},
      {"LDA !$12", k8, {0xad, 0x12, 0x00}},
      {"LDA >$12", k8, {0xaf, 0x12, 0x00, 0x00}},
      {"LDA <$12", k8, {0xa5, 0x12}},
      {"LDA $1230+4", k8, {0xad, 0x34, 0x12}},
      {"LDX $1234,Y", k8, {0xbe, 0x34, 0x12}},
      {"STX $12,Y", k8, {0x96, 0x12}},
      {"STZ $1234,X", k8, {0x9e, 0x34, 0x12}},
      {"TSB $12", k8, {0x04, 0x12}},
      {"TRB $1234", k8, {0x1c, 0x34, 0x12}},
      {"ASL", k8, {0x0a}},
      {"ASL A", k8, {0x0a}},
      {"INC A", k8, {0x1a}},
      {"INA", k8, {0x1a}},
      {"DEA", k8, {0x3a}},
      {"NOP", k8, {0xea}},
      {"XCE", k8, {0xfb}},
      {"JMP $1234", k8, {0x4c, 0x34, 0x12}},
      {"JMP $123456", k8, {0x5c, 0x56, 0x34, 0x12}},
      {"JML $123456", k8, {0x5c, 0x56, 0x34, 0x12}},
      {"JML $8000", k8, {0x5c, 0x00, 0x80, 0x00}},
      {"JMP ($1234)", k8, {0x6c, 0x34, 0x12}},
      {"JMP ($1234,X)", k8, {0x7c, 0x34, 0x12}},
      {"JML [$1234]", k8, {0xdc, 0x34, 0x12}},
      {"JMP [$1234]", k8, {0xdc, 0x34, 0x12}},
      {"JSR $1234", k8, {0x20, 0x34, 0x12}},
      {"JSR ($1234,X)", k8, {0xfc, 0x34, 0x12}},
      {"JSL $85E3F8", k8, {0x22, 0xf8, 0xe3, 0x85}},
      {"JSR $85E3F8", k8, {0x22, 0xf8, 0xe3, 0x85}},
      {"MVN $7E,$7F", k8, {0x54, 0x7f, 0x7e}},  // written source,destination
      {"mvp #$01, #$02", k8, {0x44, 0x02, 0x01}},
      {"BRA $8010", k8, {0x80, 0x0e}},
      {"BNE $7F82", k8, {0xd0, 0x80}},
      {"BEQ $8081", k8, {0xf0, 0x7f}},
      {"BRA $128010", k8, {0x80, 0x0e}},
      {"BRA *", k8, {0x80, 0xfe}},
      {"BRA +5", k8, {0x80, 0x05}},
      {"BRA -2", k8, {0x80, 0xfe}},
      {"BLT $8004", k8, {0x90, 0x02}},
      {"BRL $8000", k8, {0x82, 0xfd, 0xff}},
      {"BRL $0000", k8, {0x82, 0xfd, 0x7f}},
      {"BRL +$7FFF", k8, {0x82, 0xff, 0x7f}},
      {"PER $8003", k8, {0x62, 0x00, 0x00}},
      {"PER -$8000", k8, {0x62, 0x00, 0x80}},
      {"PEA $1234", k8, {0xf4, 0x34, 0x12}},
      {"PEA #$1234", k8, {0xf4, 0x34, 0x12}},
      {"PEI ($12)", k8, {0xd4, 0x12}},
      {"REP #$30", k8, {0xc2, 0x30}},
      {"SEP #$20", k8, {0xe2, 0x20}},
      {"WDM $AB", k8, {0x42, 0xab}},
      {"BRK", k8, {0x00, 0x00}},
      {"BRK #$12", k8, {0x00, 0x12}},
      {"COP #$12", k8, {0x02, 0x12}},
  };
  for (const LineCase& tc : cases) {
    Bytes out;
    std::string error;
    // Assembling in bank $12 lets the table show that a branch accepts both a 16-bit target, taken
    // in the current bank, and the full address: $8010 and $128010 give the same bytes. JML $8000,
    // in contrast, encodes bank $00.
    EXPECT_TRUE(asm_assembleLine(tc.line, 0x128000, tc.widths, &out, &error)) << error;
    EXPECT_EQ(out, tc.bytes) << tc.line;
  }
}

// LDAX shows that a mnemonic must match whole, not by its first letters. STX $1234,Y has no form
// because STX takes Y only with a direct page address, so nothing wider exists to fall back on, as
// it does for LDA $12,Y.
TEST(Asm65816, Errors) {
  struct Case {
    const char* line;
    AsmWidths widths;
    // A piece of the expected error text, or null for a line that must assemble.
    const char* message;
  } cases[] = {
      {"FOO $12", k8, "unknown mnemonic"},
      {"LDAX $12", k8, "unknown mnemonic"},
      {"LDA #$1234", k8, "does not fit"},
      {"LDX #$123", kM8X16 /* x16: fits */, nullptr},
      {"LDY #$1234", k8, "8-bit index"},
      {"LDA ($1234),Y", k8, "does not fit"},
      {"LDA $1234567", k8, "wider than 24 bits"},
      {"STX $1234,Y", k8, "no addressing form"},
      {"LDA", k8, "no addressing form"},
      {"LDA $12,Z", k8, "no addressing form"},
      {"LDA ($12", k8, "bad indirect"},
      {"LDA [$12", k8, "bad long indirect"},
      {"LDA $12+", k8, "missing operand"},
      {"LDA $12 $13", k8, "unexpected"},
      {"LDA @12", k8, "bad operand"},
      {"BRA $9000", k8, "out of range"},
      {"BRA +200", k8, "out of range"},
      {"BRA $138000", k8, "another bank"},
      {"BRA label", k8, "undefined label"},
      {"", k8, "no instruction"},
  };
  for (const auto& tc : cases) {
    Bytes out;
    std::string error;
    bool ok = asm_assembleLine(tc.line, 0x128000, tc.widths, &out, &error);
    // A null message must leave the loop here, since the search below cannot take a null pointer.
    if (!tc.message) {
      EXPECT_TRUE(ok) << tc.line << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << tc.line;
    EXPECT_NE(error.find(tc.message), std::string::npos) << tc.line << ": " << error;
  }
}

// Every opcode of the table is reachable from its canonical syntax, with the table's length.
TEST(Asm65816, ReachesEveryOpcodeWithTheTablesLength) {
  // Builds an operand, with its leading space, that can only mean the given form: two digits for
  // direct page, four for absolute, six for long. The wide flag changes just the two immediates
  // whose size follows the M or X width.
  auto operand = [](CpuForm form, bool wide) -> std::string {
    switch (form) {
      case cpu_formImp: return "";
      case cpu_formAcc: return " A";
      case cpu_formImmM: case cpu_formImmX: return wide ? " #$1234" : " #$12";
      case cpu_formImm8: return " #$12";
      // Written without the #, as in PEA $1234.
      case cpu_formImm16: return " $1234";
      case cpu_formDp: return " $12";
      case cpu_formDpx: return " $12,X";
      case cpu_formDpy: return " $12,Y";
      case cpu_formIdp: return " ($12)";
      case cpu_formIdx: return " ($12,X)";
      case cpu_formIdy: return " ($12),Y";
      case cpu_formIdl: return " [$12]";
      case cpu_formIly: return " [$12],Y";
      case cpu_formSr: return " $12,S";
      case cpu_formIsy: return " ($12,S),Y";
      case cpu_formAbs: return " $1234";
      case cpu_formAbx: return " $1234,X";
      case cpu_formAby: return " $1234,Y";
      case cpu_formAbl: return " $123456";
      case cpu_formAlx: return " $123456,X";
      // A signed displacement keeps the line independent of the address it is assembled at, so no
      // target has to be worked out.
      case cpu_formRel: return " +4";
      case cpu_formRell: return " +$1234";
      case cpu_formInd: return " ($1234)";
      case cpu_formIax: return " ($1234,X)";
      case cpu_formIal: return " [$1234]";
      case cpu_formMove: return " $12,$34";
      default: return "?";
    }
  };
  // Both passes cover all 256 opcodes, first with 8-bit and then with 16-bit registers. Two
  // opcodes sharing a mnemonic and a form would give the same line and so the same first byte, and
  // one of them would fail; the table's pairs must stay unique.
  for (int wide = 0; wide < 2; wide++) {
    AsmWidths widths{!wide, !wide};
    for (int op = 0; op < 256; op++) {
      std::string line = std::string(cpu_opInfo[op].mnemonic) + operand(cpu_opInfo[op].form, wide);
      Bytes out;
      std::string error;
      // This has to stop the test on failure, because the next check reads out[0].
      ASSERT_TRUE(asm_assembleLine(line, 0x8000, widths, &out, &error)) << error;
      EXPECT_EQ(out[0], op) << line;
      EXPECT_EQ(int(out.size()), cpu_opLength(uint8_t(op), !wide, !wide)) << line;
    }
  }
}

// Each call on the program adds one source line and returns something that can be called again,
// hence the chain. The label done is used before its definition, so addresses must be settled
// before branches are encoded.
TEST(Asm65816, ProgramWithLabelsAndData) {
  AsmProgram prog(0x808000);
  prog("start: LDA #$00")
      ("loop:  INC A        ; counts up")
      ("       BNE loop")
      ("       BRA done")
      ("table: .db 1, 2, $FF")
      ("       .dw $1234, table")
      ("       .dl start")
      ("done:  JML start")
      ("       JSR loop")
      ("       LDA table+1,X");
  std::string error;
  ASSERT_TRUE(prog.assemble(&error)) << error;
  // The addresses follow from the sizes: LDA takes 2 bytes, so loop is at $8002; INC, BNE and BRA
  // add 5, giving table at $8007; its 3 + 4 + 3 data bytes put done at $8011.
  EXPECT_EQ(prog.label("start"), 0x808000);
  EXPECT_EQ(prog.label("loop"), 0x808002);
  EXPECT_EQ(prog.label("table"), 0x808007);
  EXPECT_EQ(prog.label("done"), 0x808011);
  EXPECT_EQ(prog.label("nowhere"), -1);
  // A label holds 24 bits, but its use decides how many are written: .dl and JML take three bytes,
  // while .dw, JSR and the indexed LDA keep the low two. BNE loop at $8003 gives $8002 - $8005 =
  // $fd.
  const Bytes want = {0xa9, 0x00, 0x1a, 0xd0, 0xfd, 0x80, 0x0a, 0x01, 0x02, 0xff, 0x34, 0x12, 0x07, 0x80,
                      0x00, 0x80, 0x80, 0x5c, 0x00, 0x80, 0x80, 0x20, 0x02, 0x80, 0xbd, 0x08, 0x80};
  EXPECT_EQ(prog.bytes(), want);
}

// Widths start at 8 bits and change in source order. REP #$30 widens both registers and SEP #$20
// narrows only the accumulator, so the LDY after it still takes two operand bytes. The directives
// .a16 and .i8 set one width each and emit nothing.
TEST(Asm65816, WidthsFollowRepSepAndDirectives) {
  AsmProgram prog(0x8000);
  prog("LDA #$12")("REP #$30")("LDA #$1234")("LDX #$1234")("SEP #$20")("LDA #$12")("LDY #$1234")
      (".a16")("ADC #$1234")(".i8")("CPX #$12");
  std::string error;
  ASSERT_TRUE(prog.assemble(&error)) << error;
  const Bytes want = {0xa9, 0x12, 0xc2, 0x30, 0xa9, 0x34, 0x12, 0xa2, 0x34, 0x12, 0xe2, 0x20, 0xa9, 0x12,
                      0xa0, 0x34, 0x12, 0x69, 0x34, 0x12, 0xe0, 0x12};
  EXPECT_EQ(prog.bytes(), want);
}

// The LDA is three bytes long and starts two bytes before the end of bank $12, so its last byte
// must land at $120000 and not at $130000. The .org opens a second segment.
TEST(Asm65816, SegmentsAndBankWrap) {
  AsmProgram prog(0x12fffe);
  prog("LDA $1234")(".org $00FFFC")(".dw $8000");
  std::string error;
  ASSERT_TRUE(prog.assemble(&error)) << error;
  // The count is asserted first because the next line indexes the second segment.
  ASSERT_EQ(prog.segments().size(), 2u);
  EXPECT_EQ(prog.segments()[1].address, 0x00fffcu);
  // The buffer spans the whole 24-bit address space, so a segment's address serves directly as its
  // index.
  std::vector<uint8_t> memory(1 << 24, 0);
  prog.copyTo(memory.data());
  EXPECT_EQ(memory[0x12fffe], 0xad);
  EXPECT_EQ(memory[0x12ffff], 0x34);
  EXPECT_EQ(memory[0x120000], 0x12);  // the fetch wraps inside the bank
  EXPECT_EQ(memory[0x130000], 0x00);
  EXPECT_EQ(memory[0x00fffc], 0x00);
  EXPECT_EQ(memory[0x00fffd], 0x80);
}

// Line numbers start at 1 and the message quotes the source line. An .org cannot use a label
// defined after it, as that label's address would depend on the .org itself. In the last case the
// low 16 bits are only -2 apart, so it is the bank that makes the branch fail.
TEST(Asm65816, ProgramErrorsNameTheLine) {
  struct Case {
    std::vector<const char*> lines;
    const char* message;
  } cases[] = {
      {{"a: NOP", "a: NOP"}, "line 2 'a: NOP': label defined twice"},
      {{"NOP", "BRA missing"}, "line 2 'BRA missing': undefined label 'missing'"},
      {{"NOP", ".org label", "label: NOP"}, "constant address"},
      {{".foo 1"}, "unknown directive .FOO"},
      {{".db $100"}, "does not fit"},
      {{"far: NOP", ".org $138000", "BRA far"}, "another bank"},
  };
  for (const Case& tc : cases) {
    AsmProgram prog(0x128000);
    for (const char* l : tc.lines) prog(l);
    std::string error;
    EXPECT_FALSE(prog.assemble(&error));
    EXPECT_NE(error.find(tc.message), std::string::npos) << error;
  }
}

}  // namespace
