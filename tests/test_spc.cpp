// The SPC700 on a flat recording bus: reset sequence, instruction timings, the opcode table
// against the interpreter and the assembler, and the edge cases of its operations.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "snes/spc.h"
#include "snes/spc_optable.h"
#include "snes/statehandler.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/spc_bus.h"

namespace {

// Shared base of the interpreter tests: a processor on a bus that keeps memory in ram and logs
// each cycle in cycles. Each test gets a new bus, so nothing carries over between tests, only
// between the rows inside one.
class SpcTest : public ::testing::Test {
 protected:
  SpcFlatBus* bus = nullptr;
  // A shortcut into the bus, valid as long as the bus is; TearDown releases only the bus.
  Spc* spc = nullptr;
  void SetUp() override {
    bus = spcFlatBus_new();
    spc = bus->spc;
  }
  void TearDown() override { spcFlatBus_free(bus); }
  // Zero memory and registers, no reset pending, the trace empty.
  void clear() {
    std::memset(bus->ram, 0, sizeof bus->ram);
    spc_reset(spc, true);
    // A reset leaves its request pending, and the next step would then run the eight-cycle reset
    // sequence instead of the instruction under test.
    spc->resetWanted = false;
    bus->cycles.clear();
  }
  // Places one opcode with zero operands at $0400 on a cleared machine.
  void placeOpcode(int op) {
    // Clearing first makes the bytes after the opcode zero, which gives zero operands whatever the
    // instruction's length.
    clear();
    spc->pc = 0x0400;
    bus->ram[0x0400] = uint8_t(op);
  }
  // Assembles source at adr, points pc at it and clears the trace.
  void load(const std::string& source, uint16_t adr = 0x0400) {
    // Neither memory nor registers are cleared here, so tests that run several sources call
    // clear() first. A failed ASSERT leaves only this helper, not the test that called it.
    std::vector<uint8_t> code = spcAsmBytes(source, adr);
    ASSERT_FALSE(code.empty()) << source;
    std::memcpy(bus->ram + adr, code.data(), code.size());
    spc->pc = adr;
    // Dropping the log here means that after one step it holds just that instruction, so tests can
    // count from cycle 0.
    bus->cycles.clear();
  }
};

TEST_F(SpcTest, ResetPullsThreeStackBytesAndTheVector) {
  // The vector is stored low byte first, so these two bytes make $FFC0, the address pc must hold
  // after the step.
  bus->ram[0xFFFE] = 0xC0;
  bus->ram[0xFFFF] = 0xFF;
  spc->i = true;
  spc_reset(spc, true);
  EXPECT_EQ(spcFlatBus_step(bus), 8);
  // One letter per cycle: r for a read, i for an idle cycle. An idle cycle's address isn't
  // compared, so the 0 at that place in adrs is a filler.
  const char types[] = "rrrrrirr";
  // sp starts at 0 and wraps within page 1: the three stack reads go to $0100, $01FF and $01FE.
  const uint16_t adrs[] = {0x0000, 0x0000, 0x0100, 0x01FF, 0x01FE, 0, 0xFFFE, 0xFFFF};
  for (int k = 0; k < 8; k++) {
    EXPECT_EQ(bus->cycles[k].type, types[k]) << k;
    if (types[k] != 'i') {
      EXPECT_EQ(bus->cycles[k].adr, adrs[k]) << k;
    }
  }
  // Three pulls downwards from $00 give $FD, though nothing is written to the stack.
  EXPECT_EQ(spc->sp, 0xFD);
  EXPECT_EQ(spc->pc, 0xFFC0);
  EXPECT_FALSE(spc->i);
  EXPECT_FALSE(spc->resetWanted);
}

// The false argument asks for the soft form. It ends a stop and requests the sequence again but
// doesn't touch a or sp; only the step that follows moves sp, by the same three bytes, from $40 to
// $3D.
TEST_F(SpcTest, SoftResetKeepsRegistersButRerunsTheSequence) {
  spc->a = 0x12;
  spc->sp = 0x40;
  spc->stopped = true;
  spc_reset(spc, false);
  EXPECT_EQ(spc->a, 0x12);
  EXPECT_FALSE(spc->stopped);
  EXPECT_TRUE(spc->resetWanted);
  spcFlatBus_step(bus);
  EXPECT_EQ(spc->sp, 0x3D);
}

// Cycles of every opcode with all registers, flags and memory zero (so every operand and
// branch offset is 0). Branches taken in that state count their two extra cycles.
const uint8_t kCyclesFromZero[256] = {
    // 0 1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 6, 8,   // 0x00
    4, 8, 4, 7, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 4, 6,   // 0x10 BPL taken, BBC taken
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 4, 5, 4,   // 0x20 CBNE not taken (0 = A)
    2, 8, 4, 7, 4, 5, 5, 6, 5, 5, 6, 5, 2, 2, 3, 8,   // 0x30
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 6, 6,   // 0x40
    4, 8, 4, 7, 4, 5, 5, 6, 5, 5, 4, 5, 2, 2, 4, 3,   // 0x50 BVC taken
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 4, 7, 5,   // 0x60 DBNZ dp taken (0 - 1)
    2, 8, 4, 7, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 6,   // 0x70
    2, 8, 4, 5, 3, 4, 3, 6, 2, 6, 5, 4, 5, 2, 4, 5,   // 0x80
    4, 8, 4, 7, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 12, 5,  // 0x90 BCC taken
    3, 8, 4, 5, 3, 4, 3, 6, 2, 6, 4, 4, 5, 2, 4, 4,   // 0xA0
    2, 8, 4, 7, 4, 5, 5, 6, 5, 5, 5, 5, 2, 2, 3, 4,   // 0xB0
    3, 8, 4, 5, 4, 5, 4, 7, 2, 5, 6, 4, 5, 2, 4, 9,   // 0xC0
    4, 8, 4, 7, 5, 6, 6, 7, 4, 5, 5, 5, 2, 2, 6, 3,   // 0xD0 BNE taken
    2, 8, 4, 5, 3, 4, 3, 6, 2, 4, 5, 3, 4, 3, 4, 3,   // 0xE0
    2, 8, 4, 7, 4, 5, 5, 6, 3, 4, 5, 4, 2, 2, 6, 3,   // 0xF0 DBNZ Y taken
};

// The machine is cleared for every opcode because the table holds only for the all-zero state. $10
// (BPL) counts 4 since N is clear and it branches, while $2E (CBNE) counts 5 since memory equals A
// and it falls through.
TEST_F(SpcTest, EveryOpcodeTakesItsCycleCount) {
  for (int op = 0; op < 256; op++) {
    placeOpcode(op);
    EXPECT_EQ(spcFlatBus_step(bus), kCyclesFromZero[op])
        << std::hex << "opcode $" << op << " " << spc_opInfo[op].mnemonic << " " << spc_opInfo[op].operands;
  }
}

// psw is loaded as a whole flag byte, and cycles is the full cost of the instruction including the
// two extra cycles when taken is true.
struct BranchCase {
  const char* source;
  uint8_t psw, a, y, memory;  // memory: the byte at $10 (and $11 for dp+X with X = 1)
  int cycles;
  bool taken;
};

// Conditional branches appear with both outcomes, here or in the all-zero table above: there N, V,
// C and Z are clear, here one of them is set. For bit 3, $08 has only that bit set and $F7 all but
// that one, so testing a wrong bit gives the opposite result.
const BranchCase kBranchCases[] = {
    {"bpl target", 0x80, 0, 0, 0, 2, false},   {"bmi target", 0x80, 0, 0, 0, 4, true},
    {"bvc target", 0x40, 0, 0, 0, 2, false},   {"bvs target", 0x40, 0, 0, 0, 4, true},
    {"bcc target", 0x01, 0, 0, 0, 2, false},   {"bcs target", 0x01, 0, 0, 0, 4, true},
    {"bne target", 0x02, 0, 0, 0, 2, false},   {"beq target", 0x02, 0, 0, 0, 4, true},
    {"bra target", 0x00, 0, 0, 0, 4, true},
    {"bbs $10.3, target", 0, 0, 0, 0x08, 7, true},   {"bbs $10.3, target", 0, 0, 0, 0xF7, 5, false},
    {"bbc $10.3, target", 0, 0, 0, 0x08, 5, false},  {"bbc $10.3, target", 0, 0, 0, 0xF7, 7, true},
    {"cbne $10, target", 0, 0x33, 0, 0x33, 5, false}, {"cbne $10, target", 0, 0x34, 0, 0x33, 7, true},
    {"cbne $10+x, target", 0, 0x33, 0, 0x33, 6, false}, {"cbne $10+x, target", 0, 0x34, 0, 0x33, 8, true},
    {"dbnz $10, target", 0, 0, 0, 0x01, 5, false},   {"dbnz $10, target", 0, 0, 0, 0x02, 7, true},
    {"dbnz y, target", 0, 0, 1, 0, 4, false},        {"dbnz y, target", 0, 0, 2, 0, 6, true},
};

TEST_F(SpcTest, BranchesCostTwoMoreCyclesWhenTaken) {
  for (const BranchCase& c : kBranchCases) {
    SCOPED_TRACE(std::string(c.source) + " with $" + std::to_string(c.memory));
    clear();
    // The two nops put target two bytes after the branch. Taken and not taken then end at
    // different addresses, which a zero offset would not show.
    load(std::string(c.source) + "\nnop\nnop\ntarget: nop");
    spc_setFlags(spc, c.psw);
    spc->a = c.a;
    spc->y = c.y;
    // With X at 1, "$10+x" reads $11. Both bytes hold the same value, so one memory column serves
    // the plain and the indexed form.
    spc->x = 1;
    bus->ram[0x10] = c.memory;
    bus->ram[0x11] = c.memory;
    int length = spc_opLength(bus->ram[0x0400]);
    EXPECT_EQ(spcFlatBus_step(bus), c.cycles);
    // bbs is three bytes long, so it ends at $0403 when not taken and at $0405 when taken.
    EXPECT_EQ(spc->pc, 0x0400 + length + (c.taken ? 2 : 0));
  }
}

// Names the instructions that load pc from an operand, a vector or the stack; where they end says
// nothing about their length. Branches aren't among them, because a zero offset leads to the next
// instruction either way.
bool isFlowOpcode(const SpcOpInfo& info) {
  for (const char* m : {"JMP", "CALL", "PCALL", "TCALL", "BRK", "RET", "RETI"})
    if (std::strcmp(info.mnemonic, m) == 0) return true;
  return false;
}

// Ties the table to the interpreter: after one step pc must have moved by exactly the length the
// table gives. A wrong length would mislead whatever walks through code by that table.
TEST_F(SpcTest, OpcodeTableLengthsMatchWhatTheInterpreterFetches) {
  for (int op = 0; op < 256; op++) {
    if (isFlowOpcode(spc_opInfo[op])) continue;
    placeOpcode(op);
    spcFlatBus_step(bus);  // zero operands: every branch lands on the next instruction
    EXPECT_EQ(spc->pc, 0x0400 + spc_opLength(uint8_t(op)))
        << std::hex << "opcode $" << op << " " << spc_opInfo[op].mnemonic;
  }
}

// Writes the table's own syntax with sample operands, so every opcode's form is assembled.
std::string sampleSource(uint8_t op) {
  const SpcOpInfo& info = spc_opInfo[op];
  std::string out = info.mnemonic;
  // The cast matters because tolower is undefined for a negative char value.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string operands = info.operands;
  auto replace = [&](const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement is not scanned again in the
    // same call. Later calls do scan it, which makes their order matter.
    for (size_t p = operands.find(from); p != std::string::npos; p = operands.find(from, p + to.size()))
      operands.replace(p, from.size(), to);
  };
  // The longer patterns go first: replacing "d" before "d.b" would leave a stray ".b". The bit
  // number is in the top three bits of the opcode, so $C2 gives bit 6.
  replace("d.b", "$12." + std::to_string(op >> 5));
  replace("m.b", "$0234.5");
  replace("!a", "$1234");
  replace("#i", "#$56");
  replace("d", "$12");
  // A target close to $0400, where the source is assembled, so the distance fits into a branch's
  // signed byte.
  replace("r", "$0410");
  replace("u", "$ff78");
  // The call number is the high half of the opcode: $F1 is written as "tcall 15".
  replace("n", std::to_string(op >> 4));
  return operands.empty() ? out : out + " " + operands;
}

// Requires the same opcode back and not just some valid encoding, so two forms that the assembler
// mixes up are found. Comparing the size ties the assembler to the same length table the
// interpreter is checked against.
TEST(SpcAssembler, EveryOpcodeAssemblesFromItsTableSyntax) {
  for (int op = 0; op < 256; op++) {
    std::string source = sampleSource(uint8_t(op));
    SpcAsmOutput out;
    ASSERT_TRUE(spcAsm(source, 0x0400, &out)) << source << ": " << out.error;
    ASSERT_FALSE(out.bytes.empty());
    EXPECT_EQ(out.bytes[0], op) << source;
    EXPECT_EQ(int(out.bytes.size()), spc_opLength(uint8_t(op))) << source;
  }
}

struct EncodingCase {
  const char* source;
  std::vector<uint8_t> bytes;
};

// Bit addresses pack the bit above a 13-bit address: $0234.5 is $0234 + $A000 = $A234, stored as
// $34 $A2. Branch offsets count from the next instruction: bbc at $0400 back to itself is $0400 -
// $0403 = -3, or $FD. The "!" forces the two-byte address form even where the value would fit in
// one byte.
const EncodingCase kEncodings[] = {
    {"mov a, $12", {0xE4, 0x12}},
    {"mov a, $1234", {0xE5, 0x34, 0x12}},
    {"mov a, !$0012", {0xE5, 0x12, 0x00}},
    {"mov $12, $34", {0xFA, 0x34, 0x12}},      // source first
    {"adc $12, #$34", {0x98, 0x34, 0x12}},     // immediate first
    {"mov1 c, $0234.5", {0xAA, 0x34, 0xA2}},   // address | bit << 13
    {"and1 c, /$1FFF.7", {0x6A, 0xFF, 0xFF}},
    {"set1 $20.6", {0xC2, 0x20}},
    {"bbc $20.1, $0400", {0x33, 0x20, 0xFD}},
    {"mov (x+), a", {0xAF}},
    {"mov a, [$10]+y", {0xF7, 0x10}},
    {"jmp [$ff00+x]", {0x1F, 0x00, 0xFF}},
    {"pcall $ff12", {0x4F, 0x12}},
    {"tcall 15", {0xF1}},
    {"ret1", {0x7F}},
    {"loop: dbnz y, loop", {0xFE, 0xFE}},
    {"  bra next ; forward\n  nop\nnext: .db 1, $ff\n .dw next", {0x2F, 0x01, 0x00, 0x01, 0xFF, 0x03, 0x04}},
};

TEST(SpcAssembler, EncodesOperandsInHardwareOrder) {
  for (const EncodingCase& c : kEncodings) {
    SpcAsmOutput out;
    ASSERT_TRUE(spcAsm(c.source, 0x0400, &out)) << c.source << ": " << out.error;
    EXPECT_EQ(out.bytes, c.bytes) << c.source;
  }
}

TEST(SpcAssembler, RejectsWhatItCannotEncode) {
  // Covers an unknown operand, mnemonic and label, and values too large for their place: $1234 for
  // a direct page bit, $2000 where 13 bits end at $1FFF, and $123 for a one-byte immediate.
  const char* bad[] = {"mov a, b", "set1 $1234.3", "frob a", "mov x, #table\ntable: nop",
                       "mov1 c, $2000.1", "bra nowhere", "mov a, #$123"};
  for (const char* source : bad) {
    SpcAsmOutput out;
    EXPECT_FALSE(spcAsm(source, 0x0400, &out)) << source;
    EXPECT_FALSE(out.error.empty()) << source;
  }
  SpcAsmOutput far;
  std::string longJump = "bne far\n";
  for (int k = 0; k < 200; k++) longJump += "nop\n";
  longJump += "far: nop";
  EXPECT_FALSE(spcAsm(longJump, 0x0400, &far));
  EXPECT_NE(far.error.find("line 1"), std::string::npos) << far.error;
}

// ---- edge cases of the operations ----

struct SpcEdgeCase {
  const char* name;
  const char* source;
  // setup runs after the source is loaded and sees cleared memory and registers, so it sets only
  // what the case depends on. The lambdas capture nothing, which is what lets them be stored as
  // plain function pointers.
  void (*setup)(Spc* spc, uint8_t* ram);
  void (*check)(const Spc* spc, const uint8_t* ram, const std::vector<SpcBusCycle>& cycles);
};

const SpcEdgeCase kEdgeCases[] = {
    {"a push with sp $00 writes $0100 and wraps to $FF", "push a",
     [](Spc* s, uint8_t*) { s->sp = 0x00; s->a = 0x77; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>&) {
       // The stack lies in page 1 and a push stores before it counts down, so the byte lands at
       // $0100 and sp then wraps instead of leaving the page.
       EXPECT_EQ(ram[0x0100], 0x77);
       EXPECT_EQ(s->sp, 0xFF);
     }},
    {"a pull with sp $FF reads $0100", "pop x",
     [](Spc* s, uint8_t* ram) { s->sp = 0xFF; ram[0x0100] = 0x42; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // A pull counts up first: $FF becomes $00 and the byte is read from $0100, the mirror image
       // of the push.
       EXPECT_EQ(s->x, 0x42);
       EXPECT_EQ(s->sp, 0x00);
     }},
    {"ADC $7F + $01 sets V and H, clears C, gives $80 with N", "adc a, #$01",
     [](Spc* s, uint8_t*) { s->a = 0x7F; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       EXPECT_EQ(s->a, 0x80);
       // 127 + 1 is 128, too large for a signed byte, which sets V; the low halves F + 1 carry
       // into the upper half, which sets H.
       EXPECT_TRUE(s->v && s->h && s->n);
       EXPECT_FALSE(s->c || s->z);
     }},
    {"SBC borrows through the inverted carry", "sbc a, #$01",
     [](Spc* s, uint8_t*) { s->a = 0x00; s->c = true; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // Carry set means no borrow coming in, so this is plain 0 - 1. The clear carry afterwards
       // reports the borrow going out.
       EXPECT_EQ(s->a, 0xFF);
       EXPECT_FALSE(s->c);
       EXPECT_TRUE(s->n);
     }},
    {"DIV $0123 / $10 gives $12 remainder $03", "div ya, x",
     [](Spc* s, uint8_t*) { s->y = 0x01; s->a = 0x23; s->x = 0x10; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>& c) {
       // $0123 is 291, and 291 / 16 is 18 with 3 left over, so the quotient goes to A and the
       // remainder to Y.
       EXPECT_EQ(s->a, 0x12);
       EXPECT_EQ(s->y, 0x03);
       EXPECT_FALSE(s->v);
       EXPECT_EQ(c.size(), 12u);
     }},
    {"DIV $0000 by zero runs its 12 cycles and gives $FF, $00 as the hardware does", "div ya, x",
     [](Spc* s, uint8_t*) { s->y = 0x00; s->a = 0x00; s->x = 0x00; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>& c) {
       // Division by zero must run like any other one: the same length and a defined result, with
       // V marking that the quotient doesn't fit.
       EXPECT_EQ(c.size(), 12u);
       EXPECT_EQ(s->a, 0xFF);
       EXPECT_EQ(s->y, 0x00);
       EXPECT_TRUE(s->v);
       EXPECT_TRUE(s->h);
     }},
    {"DIV with an overflowing quotient keeps the iterations' bits", "div ya, x",
     [](Spc* s, uint8_t*) { s->y = 0xFF; s->a = 0xFF; s->x = 0x01; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // The quotient $FFFF doesn't fit into A. These values aren't its low byte and remainder,
       // which would be $FF and $00, so replacing the stepwise division by / and % would fail
       // here.
       EXPECT_EQ(s->a, 0x01);
       EXPECT_EQ(s->y, 0xFE);
       EXPECT_TRUE(s->v);
     }},
    {"MUL sets Z and N from Y", "mul ya",
     [](Spc* s, uint8_t*) { s->y = 0x80; s->a = 0x02; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>& c) {
       // $80 * 2 is $0100. A is 0 and still Z is clear, because the flags look at Y, the high
       // byte, alone.
       EXPECT_EQ(s->y, 0x01);
       EXPECT_EQ(s->a, 0x00);
       EXPECT_FALSE(s->z);
       EXPECT_FALSE(s->n);
       EXPECT_EQ(c.size(), 9u);
     }},
    {"ADDW $7FFF + $0001 sets V and H and gives $8000", "addw ya, $20",
     [](Spc* s, uint8_t* ram) { s->y = 0x7F; s->a = 0xFF; ram[0x20] = 0x01; ram[0x21] = 0x00; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       EXPECT_EQ(s->y, 0x80);
       EXPECT_EQ(s->a, 0x00);
       // The low bytes carry into the high ones, where $7F + 1 crosses both the half and the sign:
       // H and V come from the high byte.
       EXPECT_TRUE(s->v && s->h && s->n);
       EXPECT_FALSE(s->c || s->z);
     }},
    {"SUBW $0000 - $0001 borrows", "subw ya, $20",
     [](Spc* s, uint8_t* ram) { s->y = 0; s->a = 0; ram[0x20] = 0x01; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       EXPECT_EQ(s->y, 0xFF);
       EXPECT_EQ(s->a, 0xFF);
       EXPECT_FALSE(s->c);
       EXPECT_TRUE(s->n);
     }},
    {"MOVW dp,YA at offset $FF writes the high byte to offset $00", "movw $ff, ya",
     [](Spc* s, uint8_t*) { s->y = 0xAB; s->a = 0xCD; },
     [](const Spc*, const uint8_t* ram, const std::vector<SpcBusCycle>&) {
       // The second byte wraps to the start of the direct page. Plain address arithmetic would
       // have put it at $0100, so that byte is checked to be still zero.
       EXPECT_EQ(ram[0x00FF], 0xCD);
       EXPECT_EQ(ram[0x0000], 0xAB);
       EXPECT_EQ(ram[0x0100], 0x00);
     }},
    {"INCW carries into the high byte inside the page", "incw $ff",
     [](Spc* s, uint8_t* ram) { s->p = true; ram[0x01FF] = 0xFF; ram[0x0100] = 0x7F; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>&) {
       // With P set the direct page is page 1, so the word has its low byte at $01FF and its high
       // byte at $0100: $7FFF + 1 gives $8000. N follows the whole word.
       EXPECT_EQ(ram[0x01FF], 0x00);
       EXPECT_EQ(ram[0x0100], 0x80);
       EXPECT_TRUE(s->n);
       EXPECT_FALSE(s->z);
     }},
    {"MOV (X)+,A writes at the old X and wraps X", "mov (x+), a",
     [](Spc* s, uint8_t*) { s->x = 0xFF; s->a = 0x99; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>&) {
       // The address is taken before X counts up; the other order would have stored at $0000.
       EXPECT_EQ(ram[0x00FF], 0x99);
       EXPECT_EQ(s->x, 0x00);
     }},
    {"MOV dp,#imm reads its destination before writing", "mov $30, #$44",
     [](Spc*, uint8_t*) {},
     [](const Spc*, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       // An ASSERT, because the next lines index the log up to entry 4.
       ASSERT_EQ(c.size(), 5u);
       EXPECT_EQ(c[3].type, 'r');
       EXPECT_EQ(c[3].adr, 0x30);
       EXPECT_EQ(c[4].type, 'w');
       EXPECT_EQ(ram[0x30], 0x44);
     }},
    {"MOV dp,dp does not read its destination", "mov $30, $31",
     [](Spc*, uint8_t* ram) { ram[0x31] = 0x55; },
     [](const Spc*, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       ASSERT_EQ(c.size(), 5u);
       // Looks at the whole log, so a read of the destination in any cycle is found, in contrast
       // to the immediate form above.
       for (const SpcBusCycle& k : c) EXPECT_FALSE(k.type == 'r' && k.adr == 0x30);
       EXPECT_EQ(ram[0x30], 0x55);
     }},
    {"DBNZ dp with 1 writes 0 and falls through in 5 cycles", "dbnz $30, $0400",
     [](Spc*, uint8_t* ram) { ram[0x30] = 1; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       // 1 - 1 is 0, so there is no branch. The target is the instruction itself at $0400, which
       // keeps it apart from the $0403 of falling through.
       EXPECT_EQ(ram[0x30], 0);
       EXPECT_EQ(c.size(), 5u);
       EXPECT_EQ(s->pc, 0x0403);
     }},
    {"POP A leaves Z and N", "pop a",
     [](Spc* s, uint8_t* ram) { s->sp = 0xEF; ram[0x01F0] = 0x00; s->z = false; s->n = true; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       EXPECT_EQ(s->a, 0x00);
       // The pulled byte is zero and the flags start the opposite way, so any flag update would
       // show.
       EXPECT_FALSE(s->z);
       EXPECT_TRUE(s->n);
     }},
    {"MOV A,X sets Z and N", "mov a, x",
     [](Spc* s, uint8_t*) { s->x = 0x00; s->a = 0x55; s->n = true; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       EXPECT_TRUE(s->z);
       EXPECT_FALSE(s->n);
     }},
    {"MOV SP,X sets no flags", "mov sp, x",
     [](Spc* s, uint8_t*) { s->x = 0x00; s->z = false; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // The value moved is zero and Z starts clear, so it would turn on if this move set flags as
       // the one into A does.
       EXPECT_EQ(s->sp, 0x00);
       EXPECT_FALSE(s->z);
     }},
    {"direct page follows P", "mov a, $34",
     [](Spc* s, uint8_t* ram) { s->p = true; ram[0x0134] = 0x66; ram[0x0034] = 0x11; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) { EXPECT_EQ(s->a, 0x66); }},
    {"[dp+X] pointer wraps inside the page", "mov a, [$fe+x]",
     [](Spc* s, uint8_t* ram) { s->x = 1; ram[0xFF] = 0x00; ram[0x00] = 0x20; ram[0x2000] = 0x5A; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) { EXPECT_EQ(s->a, 0x5A); }},
    {"TCALL 15 reads its vector at $FFC0", "tcall 15",
     [](Spc* s, uint8_t* ram) { s->sp = 0xEF; ram[0xFFC0] = 0x00; ram[0xFFC1] = 0x30; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       // The vectors run downwards by two for each number: $FFDE - 2 * 15 is $FFC0.
       EXPECT_EQ(s->pc, 0x3000);
       EXPECT_EQ(c.size(), 8u);
       EXPECT_EQ(ram[0x01EF], 0x04);  // return address $0401, high byte first
       EXPECT_EQ(ram[0x01EE], 0x01);
     }},
    {"TCALL 0 and BRK share the vector at $FFDE", "tcall 0",
     [](Spc* s, uint8_t* ram) { ram[0xFFDE] = 0x00; ram[0xFFDF] = 0x50; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) { EXPECT_EQ(s->pc, 0x5000); }},
    {"BRK pushes pc and PSW, sets B, clears I", "brk",
     [](Spc* s, uint8_t* ram) { s->sp = 0xEF; s->i = true; s->c = true; ram[0xFFDE] = 0x00; ram[0xFFDF] = 0x50; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       EXPECT_EQ(s->pc, 0x5000);
       EXPECT_TRUE(s->b);
       EXPECT_FALSE(s->i);
       EXPECT_EQ(ram[0x01ED], 0x05);  // PSW as it was: I and C
       EXPECT_EQ(s->sp, 0xEC);
       EXPECT_EQ(c.size(), 8u);
     }},
    {"RETI pulls PSW, then pc", "reti",
     [](Spc* s, uint8_t* ram) { s->sp = 0xEC; ram[0x01ED] = 0xA5; ram[0x01EE] = 0x34; ram[0x01EF] = 0x12; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // Takes the three bytes in the reverse order of BRK: PSW at $01ED, then the low and high
       // byte of pc, which leaves sp back at $EF.
       EXPECT_EQ(s->pc, 0x1234);
       EXPECT_EQ(spc_getFlags(s), 0xA5);
       EXPECT_EQ(s->sp, 0xEF);
     }},
    {"TSET1 sets bits and flags A - value", "tset1 $2000",
     [](Spc* s, uint8_t* ram) { s->a = 0x0F; ram[0x2000] = 0x0F; },
     [](const Spc* s, const uint8_t* ram, const std::vector<SpcBusCycle>&) {
       EXPECT_EQ(ram[0x2000], 0x0F);
       // The flags compare A with the byte as read: $0F - $0F is zero, so Z is set although the
       // stored result isn't zero.
       EXPECT_TRUE(s->z);
     }},
    {"MOV1 bit,C writes the byte back with that bit", "mov1 $0234.6, c",
     [](Spc* s, uint8_t* ram) { s->c = true; ram[0x0234] = 0x81; },
     [](const Spc*, const uint8_t* ram, const std::vector<SpcBusCycle>& c) {
       // Bit 6 is $40, and $81 with it set is $C1; the other seven bits have to come back
       // unchanged.
       EXPECT_EQ(ram[0x0234], 0xC1);
       EXPECT_EQ(c.size(), 6u);
     }},
    {"DAA adjusts after a BCD add", "daa a",
     [](Spc* s, uint8_t*) { s->a = 0x9A; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // $9A is above $99, so $60 is added and C set, giving $FA; its low digit is above 9, so 6
       // more gives $100, of which A keeps $00.
       EXPECT_EQ(s->a, 0x00);
       EXPECT_TRUE(s->c);
       EXPECT_TRUE(s->z);
     }},
    {"DAS adjusts after a BCD subtract", "das a",
     [](Spc* s, uint8_t*) { s->a = 0x0F; s->c = true; s->h = false; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>&) {
       // The low digit F is above 9, so 6 is subtracted even with H clear. C is set, meaning no
       // borrow, so the upper digit needs no correction.
       EXPECT_EQ(s->a, 0x09);
       EXPECT_TRUE(s->c);
     }},
    {"XCN swaps the nibbles", "xcn a",
     [](Spc* s, uint8_t*) { s->a = 0x1F; },
     [](const Spc* s, const uint8_t*, const std::vector<SpcBusCycle>& c) {
       EXPECT_EQ(s->a, 0xF1);
       EXPECT_TRUE(s->n);
       EXPECT_EQ(c.size(), 5u);
     }},
};

TEST_F(SpcTest, OperationEdgeCases) {
  for (const SpcEdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    clear();
    load(c.source);
    // Has to come after clear() and load(), since clear() would wipe the registers and memory it
    // prepares.
    c.setup(spc, bus->ram);
    spcFlatBus_step(bus);
    c.check(spc, bus->ram, bus->cycles);
  }
}

// The instruction itself takes three cycles. From then on each step is one idle cycle marked as
// waiting, and pc stays behind the opcode, so time goes on for the bus without any further fetch.
TEST_F(SpcTest, SleepAndStopLeaveOnlyWaitingIdleCycles) {
  for (const char* source : {"sleep", "stop"}) {
    SCOPED_TRACE(source);
    clear();
    load(source);
    EXPECT_EQ(spcFlatBus_step(bus), 3);
    EXPECT_TRUE(spc->stopped);
    for (int k = 0; k < 5; k++) {
      bus->cycles.clear();
      EXPECT_EQ(spcFlatBus_step(bus), 1);
      EXPECT_EQ(bus->cycles[0].type, 'i');
      EXPECT_TRUE(bus->cycles[0].waiting);
      EXPECT_EQ(spc->pc, 0x0401);
    }
  }
}

TEST_F(SpcTest, PswPacksFlagsInHardwareOrder) {
  const char names[] = "czihbpvn";  // bit 0 upwards
  // Pointers to members, listed in the order of the bits from 0 up, so that index k stands for
  // both the bit and its field.
  bool Spc::*fields[] = {&Spc::c, &Spc::z, &Spc::i, &Spc::h, &Spc::b, &Spc::p, &Spc::v, &Spc::n};
  for (int bit = 0; bit < 8; bit++) {
    spc_setFlags(spc, uint8_t(1 << bit));
    // Sets one bit at a time and looks at all eight fields, so two flags swapped in both
    // directions, which a mere round trip would miss, are caught.
    for (int k = 0; k < 8; k++) EXPECT_EQ(spc->*fields[k], k == bit) << names[k];
    EXPECT_EQ(spc_getFlags(spc), 1 << bit);
  }
}

TEST_F(SpcTest, StateRoundTripsInItsFieldOrder) {
  // Each register gets another value, so two fields written in the wrong order show up in the
  // bytes.
  spc->a = 1; spc->x = 2; spc->y = 3; spc->sp = 4; spc->pc = 0x1234;
  spc->c = true; spc->b = true; spc->stopped = true;
  StateHandler* save = sh_init(true, nullptr, 0);
  spc_handleState(spc, save);
  // Ten flags of a byte each, four one-byte registers and the two bytes of pc, 16 in all. Saved
  // states depend on this layout, so a new or moved field changes what they mean.
  ASSERT_EQ(save->offset, 10 + 4 + 2);
  // Flags come first and the three set above give the three ones; then a, x, y, sp, and pc with
  // its low byte first.
  const uint8_t expected[16] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 2, 3, 4, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(save->data, expected, 16), 0);
  Spc other = *spc;
  // Clears everything from a to the end of the struct and leaves the members declared before a as
  // copied, so the cleared registers can only come back from the saved bytes.
  std::memset(&other.a, 0, sizeof(Spc) - offsetof(Spc, a));
  StateHandler* load = sh_init(false, save->data, save->offset);
  spc_handleState(&other, load);
  EXPECT_EQ(other.pc, 0x1234);
  EXPECT_EQ(other.sp, 4);
  EXPECT_TRUE(other.c && other.b && other.stopped);
  EXPECT_FALSE(other.resetWanted);
  // The loading handler was made on the data of the saving one, so it goes first and never
  // outlives those bytes.
  sh_free(load);
  sh_free(save);
}

}  // namespace
