// The 65816 interpreter's rules that the published vectors cannot reach: reset, interrupts and
// their timing, WAI and STP, the execution hook, the save state, and exact bus orders.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "snes/cpu_ops.h"
#include "snes/statehandler.h"
#include "tests/support/asm65816.h"
#include "tests/support/cpu_bus.h"

namespace {

// Compact trace: "r128000" for a read (value not compared), "w0001ff=12" for a write, "i" for an
// idle cycle, "I" for a waiting one.
std::string trace(const std::vector<CpuCycle>& cycles) {
  std::string s;
  for (const CpuCycle& c : cycles) {
    // The longest form here, such as "w0001ff=12", takes ten characters and a terminator, so the
    // buffer has room to spare for a 24-bit address.
    char buf[24];
    switch (c.kind) {
      case CpuCycle::read: std::snprintf(buf, sizeof buf, "r%06x", c.adr); break;
      case CpuCycle::write: std::snprintf(buf, sizeof buf, "w%06x=%02x", c.adr, c.val); break;
      case CpuCycle::idle: std::snprintf(buf, sizeof buf, "i"); break;
      case CpuCycle::wait: std::snprintf(buf, sizeof buf, "I"); break;
    }
    // The space goes before every item except the first, so the string has no stray blank at its
    // end and a step without bus cycles gives "", which the accepting-hook test compares against.
    if (!s.empty()) s += ' ';
    s += buf;
  }
  return s;
}

// The defaults describe native mode with 8-bit accumulator and index (P = $30) and the stack at
// the top of page one. Several tests fill this struct by position, so the order a, x, y, sp, dp,
// db, p, e must not change without changing them too.
struct Regs {
  uint16_t a = 0, x = 0, y = 0, sp = 0x1ff, dp = 0;
  uint8_t db = 0, p = 0x30;
  bool e = false;
};

// Bank $12 is deliberately not zero in the traces: a pushed K shows up as "=12", and an access
// that goes to bank 0 or to the data bank cannot be mistaken for one in the program bank.
constexpr uint32_t kCode = 0x128000;

// A CPU on the recording bus with a program at `origin` and the registers given.
struct Rig {
  // The bus has to be declared before the pointer below, because members are initialised in
  // declaration order and cpu is read out of the finished bus.
  CpuTestBus bus;
  Cpu* cpu = bus.cpu;

  // Writes the registers straight into the CPU, without running a reset sequence. Memory is left
  // alone, so a rig can be started again over what earlier steps stored.
  void start(const Regs& r, uint32_t origin = kCode) {
    cpu->a = r.a;
    cpu->x = r.x;
    cpu->y = r.y;
    cpu->sp = r.sp;
    cpu->dp = r.dp;
    cpu->db = r.db;
    cpu->e = r.e;
    cpu->k = origin >> 16;
    cpu->pc = origin & 0xffff;
    cpu_setFlags(cpu, r.p);
    // All pending and halted states are dropped, or a rig used for a second program could begin
    // with an interrupt or a wait instead of the first opcode fetch.
    cpu->waiting = cpu->stopped = cpu->irqWanted = cpu->nmiWanted = cpu->intWanted = cpu->resetWanted = false;
    bus.clearCycles();
  }
  // Assembles the source, copies it into bus memory and sets the registers. ASSERT_TRUE leaves
  // just this helper when assembly fails: the failure is recorded, start() is skipped and the
  // calling test carries on with the rig as it was.
  void program(const std::string& source, const Regs& r, uint32_t origin = kCode) {
    // The assembler needs the widths the CPU will start with, as they decide how long an immediate
    // operand is. True means 8 bits; emulation mode forces both to 8 bits whatever P holds, hence
    // the test of r.e first.
    AsmProgram prog(origin, AsmWidths{r.e || (r.p & 0x20), r.e || (r.p & 0x10)});
    prog.add(source);
    std::string error;
    ASSERT_TRUE(prog.assemble(&error)) << error;
    prog.copyTo(bus.mem.data());
    start(r, origin);
  }
  // Stores the target low byte first, the order in which the CPU reads it: vector(0xfffc, 0x8123)
  // puts $23 at $FFFC and $81 at $FFFD.
  void vector(uint16_t adr, uint16_t target) {
    bus.mem[adr] = target & 0xff;
    bus.mem[adr + 1] = target >> 8;
  }
  // One step is not one instruction in every case: it can also be an interrupt or reset sequence,
  // a single waiting cycle, or the wake-up from WAI.
  std::string step() { return trace(bus.step()); }
};

// ---------------------------------------------------------------------------------------
// Reset

TEST(CpuReset, HardResetSequenceBusTraffic) {
  // The reset sequence has the shape of an interrupt, but its three stack accesses are reads. S
  // starts with a low byte of 0, so they hit $0100, then wrap inside page one to $01FF and $01FE,
  // which leaves S at $01FD.
  Rig rig;
  rig.vector(0xfffc, 0x8123);
  cpu_reset(rig.cpu, true);
  // Whatever cpu_reset itself may have recorded is dropped, so the expected trace covers the
  // following step alone.
  rig.bus.clearCycles();
  EXPECT_EQ(rig.step(), "r000000 i r000100 r0001ff r0001fe r00fffc r00fffd");
  const Cpu* c = rig.cpu;
  EXPECT_TRUE(c->e && c->mf && c->xf && c->i);
  EXPECT_FALSE(c->d);
  EXPECT_EQ(c->sp, 0x1fd);
  EXPECT_EQ(c->k, 0);
  EXPECT_EQ(c->pc, 0x8123);
  EXPECT_FALSE(c->resetWanted);
  // The next step is the first instruction at the vector.
  EXPECT_EQ(rig.step().substr(0, 7), "r008123");
}

TEST(CpuReset, SoftResetKeepsRegistersAndTheIrqLine) {
  Rig rig;
  // By position: A, X, Y, S, D, DB, P, E. P = $0B has D, Z and C set with both widths at 16 bits,
  // so the test can see D cleared, C kept and the index registers cut to 8 bits.
  rig.start(Regs{0xabcd, 0x1234, 0x5678, 0x0345, 0x4321, 0x7e, 0x0b, false});
  Cpu* c = rig.cpu;
  c->k = 0x85;
  c->pc = 0x9000;
  c->irqWanted = true;
  c->nmiWanted = true;
  c->stopped = true;
  c->waiting = true;
  c->intWanted = true;
  rig.vector(0xfffc, 0x8000);
  cpu_reset(c, false);
  // cpu_reset clears the halted states and the pending NMI at once but leaves the sequence to the
  // next step. That is why the trace below still begins with a read at the old address $85:9000.
  EXPECT_TRUE(c->resetWanted);
  EXPECT_FALSE(c->stopped || c->waiting || c->nmiWanted || c->intWanted);
  EXPECT_EQ(rig.step(), "r859000 i r000145 r000144 r000143 r00fffc r00fffd");
  EXPECT_EQ(c->a, 0xabcd);
  EXPECT_EQ(c->dp, 0x4321);
  EXPECT_EQ(c->db, 0x7e);
  EXPECT_EQ(c->x, 0x34);
  EXPECT_EQ(c->y, 0x78);
  // S was $0345. Emulation mode moves it into page one as $0145, and the three stack reads at
  // $0145, $0144 and $0143 bring it down to $0142.
  EXPECT_EQ(c->sp, 0x142);
  // The IRQ input is a level held by the device that raises it, so a reset of the CPU must not
  // drop it, unlike the latched NMI checked above.
  EXPECT_TRUE(c->irqWanted);
  EXPECT_TRUE(c->e && c->mf && c->xf && c->i && !c->d);
  EXPECT_TRUE(c->c);  // the other flags survive: P was $0B
  EXPECT_EQ(c->k, 0);
  EXPECT_EQ(c->pc, 0x8000);
}

// ---------------------------------------------------------------------------------------
// Exact bus order of single instructions

struct TraceCase {
  // One instruction with its start state and the bus traffic expected from it. The memory pairs
  // are an address and a byte; cells not listed are expected to read as zero, as in the indirect
  // case whose pointer bytes give the final "r000000".
  const char* name;
  const char* code;
  Regs regs;
  std::vector<std::pair<uint32_t, uint8_t>> memory;
  const char* trace;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name. Without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const TraceCase& tc, std::ostream* os) { *os << tc.name; }

class CpuTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(CpuTrace, BusOrder) {
  const TraceCase& tc = GetParam();
  Rig rig;
  // The listed bytes go in before the program is copied, so the program would win if the two
  // overlapped.
  for (const auto& m : tc.memory) rig.bus.mem[m.first] = m.second;
  rig.program(tc.code, tc.regs);
  // Just the first step is compared, so a case has to show its rule within a single instruction.
  EXPECT_EQ(rig.step(), tc.trace) << tc.code;
}

Regs m8x8() { return Regs{}; }
// Takes the registers by value and returns the changed copy, which lets each table entry name just
// what differs from the base. The parameter is a plain function pointer, so the lambdas passed
// here cannot capture anything.
Regs with(Regs r, void (*f)(Regs&)) { f(r); return r; }

// Some addresses worked out. $FFF0 + $20 is $10010, but direct page stays in bank 0, so the access
// goes to $000010; its two idles are for DL = $F0 and for the index. Absolute indexing carries
// into the bank instead: $7E:FFFF + 1 is $7F:0000. JSR pushes the address of its own last byte,
// $8002, not that of the next instruction. INC on a 16-bit $00FF gives $0100 and writes the $01 at
// the higher address first.
const TraceCase kTraceCases[] = {
    {"DpWithZeroLowByteHasNoIdle", "LDA $10", with(m8x8(), [](Regs& r) { r.dp = 0x100; }), {},
     "r128000 r128001 r000110"},
    {"DpWithNonzeroLowByteIdles", "LDA $10", with(m8x8(), [](Regs& r) { r.dp = 0x1; }), {},
     "r128000 r128001 i r000011"},
    {"AbsXWith16BitIndexAlwaysIdles", "LDA $1000,X", with(m8x8(), [](Regs& r) { r.p = 0x20; r.x = 1; r.db = 0x7e; }), {},
     "r128000 r128001 r128002 i r7e1001"},
    {"AbsXWith8BitIndexNoCrossingNoIdle", "LDA $1000,X", with(m8x8(), [](Regs& r) { r.x = 1; r.db = 0x7e; }), {},
     "r128000 r128001 r128002 r7e1001"},
    {"AbsXWith8BitIndexCrossingIdles", "LDA $10FF,X", with(m8x8(), [](Regs& r) { r.x = 1; r.db = 0x7e; }), {},
     "r128000 r128001 r128002 i r7e1100"},
    {"AbsYCrossingTheBankIdles", "LDA $FFFF,Y", with(m8x8(), [](Regs& r) { r.y = 1; r.db = 0x7e; }), {},
     "r128000 r128001 r128002 i r7f0000"},
    {"StaAbsXAlwaysIdles", "STA $1000,X", with(m8x8(), [](Regs& r) { r.x = 1; r.db = 0x7e; r.a = 0x55; }), {},
     "r128000 r128001 r128002 i w7e1001=55"},
    {"IndirectYCrossingIntoTheNextBank", "LDA ($20),Y", with(m8x8(), [](Regs& r) { r.y = 0x10; r.db = 0x7e; }),
     {{0x20, 0xf8}, {0x21, 0xff}}, "r128000 r128001 r000020 r000021 i r7f0008"},
    {"IndirectYStoreAlwaysIdles", "STA ($20),Y", with(m8x8(), [](Regs& r) { r.y = 1; r.db = 0x7e; r.a = 9; }),
     {{0x20, 0x00}, {0x21, 0x30}}, "r128000 r128001 r000020 r000021 i w7e3001=09"},
    {"DpXWrapsAt16Bits", "LDA $20,X", with(m8x8(), [](Regs& r) { r.dp = 0xfff0; }), {},
     "r128000 r128001 i i r000010"},
    {"DpXWrapsAt16BitsInEmulationMode", "LDA $20,X", with(m8x8(), [](Regs& r) { r.dp = 0xfff0; r.e = true; }), {},
     "r128000 r128001 i i r000010"},
    {"DpXCrossesThePageInEmulationMode", "LDA $F0,X", with(m8x8(), [](Regs& r) { r.dp = 0x100; r.x = 0x20; r.e = true; }), {},
     "r128000 r128001 i r000210"},
    {"IndirectPointerCrossesThePageInEmulationMode", "LDA ($FF)", with(m8x8(), [](Regs& r) { r.dp = 0x100; r.e = true; }), {},
     "r128000 r128001 r0001ff r000200 r000000"},
    {"LongIndirectReadsThreePointerBytes", "LDA [$10],Y", with(m8x8(), [](Regs& r) { r.y = 2; }),
     {{0x10, 0xff}, {0x11, 0xff}, {0x12, 0x7e}}, "r128000 r128001 r000010 r000011 r000012 r7f0001"},
    {"StackRelativeIndirectY", "LDA ($03,S),Y", with(m8x8(), [](Regs& r) { r.sp = 0x1f0; r.y = 1; r.db = 0x7e; }),
     {{0x1f3, 0x00}, {0x1f4, 0x20}}, "r128000 r128001 i r0001f3 r0001f4 i r7e2001"},
    {"LongXAddsInto24Bits", "LDA $7EFFFF,X", with(m8x8(), [](Regs& r) { r.x = 1; }), {},
     "r128000 r128001 r128002 r128003 r7f0000"},
    {"SixteenBitReadModifyWriteWritesHighFirst", "INC $12FF", with(m8x8(), [](Regs& r) { r.p = 0x00; }),
     {{0x12ff, 0xff}, {0x1300, 0x00}}, "r128000 r128001 r128002 r0012ff r001300 i w001300=01 w0012ff=00"},
    {"SixteenBitStoreWritesLowFirst", "STA $12FF", with(m8x8(), [](Regs& r) { r.p = 0x00; r.a = 0x1234; }), {},
     "r128000 r128001 r128002 w0012ff=34 w001300=12"},
    {"EightBitReadModifyWriteKeepsTheHighByte", "ASL $12FF", m8x8(), {{0x12ff, 0x81}},
     "r128000 r128001 r128002 r0012ff i w0012ff=02"},
    {"JsrIndirectXPushesBeforeItsHighByte", "JSR ($9000,X)", with(m8x8(), [](Regs& r) { r.x = 2; }), {},
     "r128000 r128001 w0001ff=80 w0001fe=02 r128002 i r129002 r129003"},
    {"JsrPushesTheLastByteAddress", "JSR $9000", m8x8(), {}, "r128000 r128001 r128002 i w0001ff=80 w0001fe=02"},
    {"JslPushesBankThenAddress", "JSL $345678", m8x8(), {},
     "r128000 r128001 r128002 w0001ff=12 i r128003 w0001fe=80 w0001fd=03"},
    {"JmpIndirectReadsBankZero", "JMP ($2000)", m8x8(), {}, "r128000 r128001 r128002 r002000 r002001"},
    {"JmpIndirectXReadsBankK", "JMP ($2000,X)", with(m8x8(), [](Regs& r) { r.x = 4; }), {},
     "r128000 r128001 r128002 i r122004 r122005"},
    {"JmlIndirectReadsBankZero", "JML [$2000]", m8x8(), {}, "r128000 r128001 r128002 r002000 r002001 r002002"},
    {"BranchTakenAcrossAPageHasNoExtraCycle", "BRA $7FF0", m8x8(), {}, "r128000 r128001 i"},
    {"BranchNotTaken", "BEQ $7FF0", m8x8(), {}, "r128000 r128001"},
    {"Brl", "BRL $1000", m8x8(), {}, "r128000 r128001 r128002 i"},
    {"WdmSkipsItsByte", "WDM $AB", m8x8(), {}, "r128000 r128001"},
    {"Xba", "XBA", m8x8(), {}, "r128000 i i"},
    {"Nop", "NOP", m8x8(), {}, "r128000 i"},
    {"RepSep", "REP #$30", m8x8(), {}, "r128000 r128001 i"},
    {"Pei", "PEI ($10)", m8x8(), {{0x10, 0x34}, {0x11, 0x12}}, "r128000 r128001 r000010 r000011 w0001ff=12 w0001fe=34"},
    {"Pea", "PEA $1234", m8x8(), {}, "r128000 r128001 r128002 w0001ff=12 w0001fe=34"},
    {"PerAddsToTheNextInstruction", "PER $9000", m8x8(), {}, "r128000 r128001 r128002 i w0001ff=90 w0001fe=00"},
    {"Phd", "PHD", with(m8x8(), [](Regs& r) { r.dp = 0x1234; }), {}, "r128000 i w0001ff=12 w0001fe=34"},
    {"Pld", "PLD", m8x8(), {}, "r128000 i i r000200 r000201"},
    {"Plp", "PLP", m8x8(), {}, "r128000 i i r000200"},
    {"Pha16", "PHA", with(m8x8(), [](Regs& r) { r.p = 0x00; r.a = 0x1234; }), {}, "r128000 i w0001ff=12 w0001fe=34"},
    {"Rts", "RTS", with(m8x8(), [](Regs& r) { r.sp = 0x1f0; }), {}, "r128000 i i r0001f1 r0001f2 i"},
    {"Rtl", "RTL", with(m8x8(), [](Regs& r) { r.sp = 0x1f0; }), {}, "r128000 i i r0001f1 r0001f2 r0001f3"},
    {"RtiPullsKInEmulationModeWithTheWrap", "RTI", with(m8x8(), [](Regs& r) { r.sp = 0x1fc; r.e = true; }), {},
     "r128000 i i r0001fd r0001fe r0001ff r000100"},
    {"BrkInEmulationModePushesKAndUsesTheNativeVector", "BRK #$00", with(m8x8(), [](Regs& r) { r.e = true; }), {},
     "r128000 r128001 w0001ff=12 w0001fe=80 w0001fd=02 w0001fc=30 r00ffe6 r00ffe7"},
    {"Cop", "COP #$00", m8x8(), {}, "r128000 r128001 w0001ff=12 w0001fe=80 w0001fd=02 w0001fc=30 r00ffe4 r00ffe5"},
    {"MvnReadsSourceWritesDestination", "MVN $7E,$7F", with(m8x8(), [](Regs& r) { r.p = 0x00; r.x = 0x10; r.y = 0x20; }),
     {{0x7e0010, 0x99}}, "r128000 r128001 r128002 r7e0010 w7f0020=99 i i"},
    {"PushInEmulationModeWrapsInPageOne", "PEA $1234", with(m8x8(), [](Regs& r) { r.sp = 0x100; r.e = true; }), {},
     "r128000 r128001 r128002 w000100=12 w0001ff=34"},
    {"WaiThenNothing", "WAI", m8x8(), {}, "r128000 i i"},
    {"StpThenNothing", "STP", m8x8(), {}, "r128000 i i"},
};

// The case name becomes part of the test name, so each must be unique and made of letters, digits
// and underscores; GoogleTest rejects anything else.
INSTANTIATE_TEST_SUITE_P(Cpu, CpuTrace, ::testing::ValuesIn(kTraceCases),
                         [](const ::testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Register results at the edges of the operations

TEST(CpuOps, DecimalArithmetic) {
  // Carry going into SBC means "no borrow", and coming out it means the same. $58 + $46 is 104 in
  // decimal, which leaves $04 with carry set; $12 - $21 is -9, which leaves $91 with carry clear.
  struct Case {
    const char* code;
    uint16_t a;
    bool carry, m8;
    uint16_t result;
    bool carryOut;
  } cases[] = {
      {"ADC #$46", 0x58, false, true, 0x04, true},   {"ADC #$01", 0x99, false, true, 0x00, true},
      {"ADC #$01", 0x09, false, true, 0x10, false},  {"SBC #$12", 0x46, true, true, 0x34, true},
      {"SBC #$21", 0x12, true, true, 0x91, false},   {"SBC #$01", 0x00, true, true, 0x99, false},
      {"ADC #$0001", 0x9999, false, false, 0x0000, true}, {"ADC #$1234", 0x4321, true, false, 0x5556, false},
      {"SBC #$0001", 0x1000, true, false, 0x0999, true},  {"SBC #$0001", 0x0000, true, false, 0x9999, false},
  };
  for (const Case& tc : cases) {
    Rig rig;
    Regs r;
    // $08 is the decimal flag. The 16-bit cases clear just the accumulator width bit and keep $10,
    // so the index registers stay at 8 bits throughout.
    r.p = (tc.m8 ? 0x30 : 0x10) | 0x08 | (tc.carry ? 1 : 0);
    r.a = tc.a;
    rig.program(tc.code, r);
    rig.step();
    // In the 8-bit cases the mask leaves the upper half of the accumulator out of the comparison,
    // since the operation is about the lower half.
    EXPECT_EQ(rig.cpu->a & (tc.m8 ? 0xff : 0xffff), tc.result) << tc.code << " with A=" << tc.a;
    EXPECT_EQ(rig.cpu->c, tc.carryOut) << tc.code << " with A=" << tc.a;
  }
}

TEST(CpuOps, FlagsOfBitTsbTrbAndXba) {
  // For BIT $10, $01 and $C0 share no bit, so Z is set, while bits 7 and 6 of memory go to N and
  // V: $30 + $80 + $40 + $02 = $F2. XBA takes N and Z from the new low byte, even though A as a
  // whole may be nonzero: $0012 becomes $1200 and sets Z.
  struct Case {
    const char* code;
    uint16_t a;
    uint8_t memory, pIn, pOut;
    uint16_t aOut;
  } cases[] = {
      {"BIT $10", 0x01, 0xc0, 0x30, 0xf2, 0x01},  // n and v from memory, z from the and
      {"TSB $10", 0x01, 0xc0, 0x30, 0x32, 0x01},  // only z
      {"TRB $10", 0x40, 0xc0, 0x30, 0x30, 0x40},
      {"BIT #$80", 0x01, 0x00, 0x30, 0x32, 0x01},  // BIT #imm: only z
      {"XBA", 0x1200, 0x00, 0x32, 0x30, 0x0012},
      {"XBA", 0x0012, 0x00, 0x30, 0x32, 0x1200},
      {"XBA", 0x8000, 0x00, 0x30, 0xb0, 0x0080},
  };
  for (const Case& tc : cases) {
    Rig rig;
    rig.bus.mem[0x10] = tc.memory;
    Regs r;
    r.a = tc.a;
    r.p = tc.pIn;
    rig.program(tc.code, r);
    rig.step();
    // The whole of P is compared, so an operation that disturbs a flag it should leave alone fails
    // as well.
    EXPECT_EQ(cpu_getFlags(rig.cpu), tc.pOut) << tc.code;
    EXPECT_EQ(rig.cpu->a, tc.aOut) << tc.code;
  }
}

// The push uses S as TCS left it and writes at $1234. After that write the decrement gives $1233,
// and the emulation rule then replaces the high byte, so S ends at $0133.
TEST(CpuOps, TcsInEmulationModeTakesAllSixteenBits) {
  Rig rig;
  Regs r;
  r.e = true;
  r.a = 0x1234;
  rig.program("TCS\nPHA", r);
  rig.step();
  EXPECT_EQ(rig.cpu->sp, 0x1234);
  EXPECT_EQ(rig.step(), "r128001 i w001234=34");
  EXPECT_EQ(rig.cpu->sp, 0x0133);
}

TEST(CpuOps, RepAndSepChangeWidths) {
  Rig rig;
  Regs r;
  r.p = 0x30;
  rig.program("REP #$30\nLDX #$1234\nSEP #$10", r);
  // Y is changed by hand because the program loads X but not Y; the 16-bit value set further down
  // has a high byte for SEP to remove.
  rig.cpu->y = 0x56;
  rig.step();
  EXPECT_FALSE(rig.cpu->mf || rig.cpu->xf);
  rig.step();
  EXPECT_EQ(rig.cpu->x, 0x1234);
  rig.cpu->y = 0x5678;
  rig.step();
  EXPECT_TRUE(rig.cpu->xf);
  // Setting the index width to 8 bits discards the high bytes for good: $1234 becomes $34 and
  // $5678 becomes $78. Code that uses the registers later may rely on those high bytes being zero.
  EXPECT_EQ(rig.cpu->x, 0x34);
  EXPECT_EQ(rig.cpu->y, 0x78);
  // In emulation mode REP cannot clear m and x.
  rig.program("REP #$30", Regs{0, 0, 0, 0x1ff, 0, 0, 0x30, true});
  rig.step();
  EXPECT_TRUE(rig.cpu->mf && rig.cpu->xf);
}

TEST(CpuOps, XceAppliesTheEmulationRules) {
  Rig rig;
  Regs r;
  r.p = 0x01;  // carry set: XCE enters emulation mode
  r.x = 0x1234;
  r.sp = 0x2345;
  rig.program("XCE", r);
  rig.step();
  EXPECT_TRUE(rig.cpu->e && rig.cpu->mf && rig.cpu->xf);
  // XCE exchanges carry and E. The CPU was in native mode, so the old E of 0 lands in carry while
  // the set carry becomes the new E.
  EXPECT_FALSE(rig.cpu->c);
  EXPECT_EQ(rig.cpu->x, 0x34);
  // Entering emulation mode keeps the low byte of S and forces the high byte to $01, so $2345
  // becomes $0145. X loses its high byte in the same instruction.
  EXPECT_EQ(rig.cpu->sp, 0x145);
}

// A holds the number of bytes minus one, so a count of 2 moves three bytes and a count of 0 still
// moves one. Until A wraps to $FFFF the instruction leaves PC on its own opcode, which lets an
// interrupt come in between two bytes.
TEST(CpuOps, BlockMoveRunsOneByteAStep) {
  struct Case {
    const char* code;
    uint16_t count;  // A before the move
    int sign;
  } cases[] = {{"MVN $7E,$7F", 0, 1}, {"MVN $7E,$7F", 2, 1}, {"MVP $7E,$7F", 2, -1}};
  for (const Case& tc : cases) {
    Rig rig;
    Regs r;
    r.p = 0x00;
    r.a = tc.count;
    r.x = 0x1000;
    r.y = 0x2000;
    // The source is filled in the direction of the move, upwards for MVN and downwards for MVP, so
    // byte i of the loop below is $40 + i in both cases.
    for (int i = 0; i <= tc.count; i++) rig.bus.mem[0x7e1000 + tc.sign * i] = uint8_t(0x40 + i);
    rig.program(tc.code, r);
    for (int i = 0; i <= tc.count; i++) {
      // PC must be back at the opcode before every byte, the last included; it moves past the
      // three-byte instruction once that last byte is done.
      EXPECT_EQ(rig.cpu->pc, 0x8000) << tc.code << " byte " << i;
      rig.step();
      EXPECT_EQ(rig.bus.mem[0x7f2000 + tc.sign * i], 0x40 + i) << tc.code;
    }
    EXPECT_EQ(rig.cpu->pc, 0x8003) << tc.code;
    EXPECT_EQ(rig.cpu->a, 0xffff);
    // The move leaves DB set to the destination bank, here the second operand, $7F.
    EXPECT_EQ(rig.cpu->db, 0x7f);
    // X ends one past the last byte moved. With a count of 2 that is $1003 for MVN and $0FFD for
    // MVP.
    EXPECT_EQ(rig.cpu->x, uint16_t(0x1000 + tc.sign * (tc.count + 1)));
  }
}

// The accumulator group's cycle counts (opcode fetch included): width 8 with DL = 0 and no index
// idle, +1 for width 16, +1 when DL != 0 (direct-page forms), +1 for the index idle.
TEST(CpuOps, AccumulatorGroupCycleCounts) {
  // low5 is the addressing mode in the lower five opcode bits, and cycles is the base count.
  // indexIdle marks just the idle that depends on conditions; an unconditional one, as in direct
  // page indexed by X, is already in the base count of 4.
  struct Mode {
    int low5;
    int cycles;
    bool direct, indexIdle;
  } modes[] = {{0x01, 6, true, false}, {0x03, 4, false, false}, {0x05, 3, true, false}, {0x07, 6, true, false},
               {0x09, 2, false, false}, {0x0d, 4, false, false}, {0x0f, 5, false, false}, {0x11, 5, true, true},
               {0x12, 5, true, false}, {0x13, 7, false, false}, {0x15, 4, true, false}, {0x17, 6, true, false},
               {0x19, 4, false, true}, {0x1d, 4, false, true}, {0x1f, 5, false, false}};
  Rig rig;
  for (int top = 0; top < 8; top++) {
    for (const Mode& mode : modes) {
      // The top three bits select the operation: top = 5 with low5 = $05 gives $A5, LDA direct
      // page, and top = 4 gives the stores.
      uint8_t op = uint8_t(top << 5 | mode.low5);
      if (op == 0x89) continue;  // BIT #imm
      for (int variant = 0; variant < 8; variant++) {
        // Bits 0, 1 and 2 of the variant select the 16-bit accumulator, a nonzero DL and the
        // 16-bit index, so 0 to 7 covers all eight combinations.
        bool m16 = variant & 1, dlSet = variant & 2, x16 = variant & 4;
        Regs r;
        r.p = (m16 ? 0 : 0x20) | (x16 ? 0 : 0x10);
        // Both values of D are nonzero. $0100 has a zero low byte, which shows that the extra
        // cycle depends on DL and not on D as a whole.
        r.dp = dlSet ? 0x0001 : 0x0100;
        // The program bytes are loaded anew for each run because the rig and its memory are shared
        // by all combinations. X and Y stay at 0, so no page crossing can add an index idle that
        // the formula does not count.
        rig.bus.load(kCode, {op, 0x10, 0x20, 0x30});
        rig.start(r);
        std::vector<CpuCycle> run = rig.bus.step();
        size_t cycles = run.size();
        for (const CpuCycle& c : run) {
          if (c.kind == CpuCycle::write) rig.bus.mem[c.adr] = 0;  // stores must not seed later pointers
        }
        bool store = top == 4;  // STA always takes the index idle
        // For example $91, STA (dp),Y: 5 as the base, 1 for the index idle since it is a store, 1
        // for a 16-bit accumulator and 1 for DL = 1, which makes 8.
        size_t want = mode.cycles + (m16 ? 1 : 0) +
                      (mode.direct && dlSet ? 1 : 0) + (mode.indexIdle && (store || x16) ? 1 : 0);
        EXPECT_EQ(cycles, want) << "opcode " << std::hex << int(op) << " m16=" << m16 << " DL=" << dlSet
                                << " x16=" << x16;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Interrupts

// NMI raised after each bus cycle of an instruction: taken after it when raised before its
// poll (before its last cycle), otherwise only after the following instruction.
TEST(CpuInterrupts, NmiTimingRelativeToTheLastBusCycle) {
  struct Case {
    const char* code;
    Regs regs;
  } cases[] = {
      {"LDA $1234", m8x8()},
      {"STA $1234", with(m8x8(), [](Regs& r) { r.p = 0x00; })},
      {"INC $10", m8x8()},
      {"INC $10", with(m8x8(), [](Regs& r) { r.p = 0x00; })},
      {"NOP", m8x8()},
      {"BRA $8010", m8x8()},
      {"BNE $8010", with(m8x8(), [](Regs& r) { r.p = 0x32; })},
      {"JMP $8010", m8x8()},
      {"JSR $8010", m8x8()},
      {"RTS", m8x8()},
      {"PLA", with(m8x8(), [](Regs& r) { r.p = 0x00; })},
      {"LDA ($10),Y", m8x8()},
      {"MVN $00,$00", with(m8x8(), [](Regs& r) { r.p = 0x00; r.a = 5; r.x = 0x100; r.y = 0x200; })},
      {"REP #$00", m8x8()},
      {"XBA", m8x8()},
  };
  for (const Case& tc : cases) {
    // A first run without any NMI measures the instruction, so that the loop below can place the
    // NMI after every one of its cycles without a table of lengths.
    Rig probe;
    probe.program(tc.code, tc.regs);
    size_t length = probe.bus.step().size() - 1;  // bus cycles after the opcode fetch
    // Cycle 0 is the opcode fetch and cycle `length` is the last one. For NOP with its two cycles,
    // length is 1: an NMI after cycle 0 is early, one after cycle 1 is late.
    for (size_t k = 0; k <= length; k++) {
      Rig rig;
      rig.vector(0xffea, 0x9000);
      rig.program(tc.code, tc.regs);
      rig.bus.onCycle = [k](CpuTestBus& bus, size_t index) {
        if (index == k) cpu_nmi(bus.cpu);
      };
      rig.bus.step();
      // The callback comes off before further steps run, so that they cannot raise a second NMI
      // and spoil the checks on nmiWanted.
      rig.bus.onCycle = nullptr;
      bool early = k < length;  // raised before the last cycle, so before the poll
      // intWanted holds the result of the poll, not the state of the NMI input: a late NMI is
      // already latched in nmiWanted while intWanted is still false.
      EXPECT_EQ(rig.cpu->intWanted, early) << tc.code << " NMI after cycle " << k;
      if (!early) {
        // One more instruction runs (its own poll sees the NMI), then the interrupt.
        EXPECT_NE(rig.bus.step().size(), 0u);
        EXPECT_TRUE(rig.cpu->intWanted) << tc.code;
      }
      rig.step();
      EXPECT_EQ(rig.cpu->pc, 0x9000) << tc.code << " NMI after cycle " << k;
      EXPECT_EQ(rig.cpu->k, 0);
      EXPECT_FALSE(rig.cpu->nmiWanted);
    }
  }
}

TEST(CpuInterrupts, SequenceInNativeMode) {
  struct Case {
    bool nmi;
    const char* trace;
    uint16_t target;
  } cases[] = {
      {true, "r128000 i w0001ff=12 w0001fe=80 w0001fd=00 w0001fc=09 r00ffea r00ffeb", 0x9000},
      {false, "r128000 i w0001ff=12 w0001fe=80 w0001fd=00 w0001fc=09 r00ffee r00ffef", 0xa000},
  };
  for (const Case& tc : cases) {
    Rig rig;
    rig.vector(0xffea, 0x9000);
    rig.vector(0xffee, 0xa000);
    rig.start(Regs{0, 0, 0, 0x1ff, 0, 0, 0x09, false});  // D and C set: D is cleared
    if (tc.nmi) cpu_nmi(rig.cpu);
    else cpu_setIrq(rig.cpu, true);
    // Set by hand in place of a poll, so that the very first step is the interrupt sequence and no
    // instruction has to run before it.
    rig.cpu->intWanted = true;
    EXPECT_EQ(rig.step(), tc.trace);
    EXPECT_EQ(rig.cpu->pc, tc.target);
    EXPECT_TRUE(rig.cpu->i);
    EXPECT_FALSE(rig.cpu->d);
    EXPECT_FALSE(rig.cpu->intWanted);
    // No poll in the sequence: the first instruction of the handler always runs.
    rig.bus.mem[tc.target] = 0xea;
    // nmiWanted alone does not start a sequence; a poll has to turn it into intWanted first. The
    // step therefore fetches the $EA (NOP) at the handler's address.
    rig.cpu->nmiWanted = true;
    EXPECT_EQ(rig.step().substr(0, 7), tc.nmi ? "r009000" : "r00a000");
  }
}

// S starts at $0101 so that the pushes cross the lower end of the page: K goes to $0101, the PC
// bytes to $0100 and $01FF, P to $01FE, and S ends at $01FD.
TEST(CpuInterrupts, EmulationModePushesThreeBytesWithThePageWrapAndNativeVectors) {
  struct Case {
    bool nmi;
    const char* trace;
  } cases[] = {
      {true, "r128000 i w000101=12 w000100=80 w0001ff=00 w0001fe=31 r00ffea r00ffeb"},
      {false, "r128000 i w000101=12 w000100=80 w0001ff=00 w0001fe=31 r00ffee r00ffef"},
  };
  for (const Case& tc : cases) {
    Rig rig;
    rig.vector(0xffea, 0x9000);
    rig.vector(0xffee, 0xa000);
    rig.bus.mem[0xfffa] = 0x55;  // the emulation-mode vectors are never read
    rig.bus.mem[0xfffe] = 0x66;
    rig.program("NOP", Regs{0, 0, 0, 0x101, 0, 0, 0x31, true});
    if (tc.nmi) cpu_nmi(rig.cpu);
    else cpu_setIrq(rig.cpu, true);
    cpu_checkInt(rig.cpu);
    EXPECT_EQ(rig.step(), tc.trace);
    EXPECT_EQ(rig.cpu->sp, 0x1fd);
    EXPECT_EQ(rig.cpu->pc, tc.nmi ? 0x9000 : 0xa000);
    EXPECT_TRUE(rig.cpu->e);
  }
}

// The second cycle of NOP turns from an idle into a read of the next byte, $128001, so the length
// stays at two cycles. PC must not move for that read, or the handler would return to the wrong
// place.
TEST(CpuInterrupts, ImpliedInstructionReadsInsteadOfIdlingWhenAnInterruptIsComing) {
  Rig rig;
  rig.program("NOP", m8x8());
  cpu_nmi(rig.cpu);
  EXPECT_EQ(rig.step(), "r128000 r128001");
  EXPECT_TRUE(rig.cpu->intWanted);
  EXPECT_EQ(rig.cpu->pc, 0x8001);
}

TEST(CpuInterrupts, MaskedIrqIsNotTakenAndCliUsesTheOldFlag) {
  Rig rig;
  rig.vector(0xffee, 0xa000);
  rig.program("CLI\nNOP\nNOP", with(m8x8(), [](Regs& r) { r.p = 0x34; }));
  cpu_setIrq(rig.cpu, true);
  rig.step();  // CLI polls with i still set
  EXPECT_FALSE(rig.cpu->intWanted);
  rig.step();  // NOP polls with i clear
  EXPECT_TRUE(rig.cpu->intWanted);
  // This step is the interrupt sequence, so the second NOP has not run yet.
  rig.step();
  EXPECT_EQ(rig.cpu->pc, 0xa000);
}

// ---------------------------------------------------------------------------------------
// WAI and STP

TEST(CpuWait, WaiWithMaskedIrqResumesWithoutAnInterrupt) {
  Rig rig;
  rig.vector(0xffee, 0xa000);
  rig.program("WAI\nNOP", with(m8x8(), [](Regs& r) { r.p = 0x34; }));
  rig.step();
  EXPECT_TRUE(rig.cpu->waiting);
  EXPECT_EQ(rig.step(), "I");
  EXPECT_EQ(rig.step(), "I");
  cpu_setIrq(rig.cpu, true);
  EXPECT_EQ(rig.step(), "i i");
  EXPECT_FALSE(rig.cpu->waiting);
  EXPECT_FALSE(rig.cpu->intWanted);
  EXPECT_EQ(rig.step(), "r128001 i");  // the NOP after WAI
}

TEST(CpuWait, WaiWakesIntoTheInterrupt) {
  struct Case {
    bool nmi;
    uint16_t target;
  } cases[] = {{true, 0x9000}, {false, 0xa000}};
  for (const Case& tc : cases) {
    Rig rig;
    rig.vector(0xffea, 0x9000);
    rig.vector(0xffee, 0xa000);
    rig.program("WAI\nNOP", m8x8());
    rig.step();
    if (tc.nmi) cpu_nmi(rig.cpu);
    else cpu_setIrq(rig.cpu, true);
    EXPECT_EQ(rig.step(), "i i");
    EXPECT_TRUE(rig.cpu->intWanted);
    rig.step();
    EXPECT_EQ(rig.cpu->pc, tc.target);
  }
}

TEST(CpuWait, StopIsLeftOnlyByReset) {
  Rig rig;
  rig.vector(0xfffc, 0x8400);
  rig.program("STP", m8x8());
  rig.step();
  EXPECT_TRUE(rig.cpu->stopped);
  cpu_nmi(rig.cpu);
  cpu_setIrq(rig.cpu, true);
  // With both an NMI and an unmasked IRQ pending, each step still gives one waiting cycle and
  // changes nothing.
  for (int i = 0; i < 3; i++) EXPECT_EQ(rig.step(), "I");
  EXPECT_TRUE(rig.cpu->stopped);
  cpu_reset(rig.cpu, false);
  rig.step();
  EXPECT_FALSE(rig.cpu->stopped);
  EXPECT_EQ(rig.cpu->pc, 0x8400);
}

// ---------------------------------------------------------------------------------------
// The execution hook

int g_hookCalls;
// The hook receives just the CPU and has no argument for user data, so what it records goes into
// globals. A test that counts calls must zero g_hookCalls first.
Cpu* g_hookCpu;
// Returning false hands the instruction back to the interpreter. The check inside states when the
// hook may be called at all: not with an interrupt, a wait, a stop or a reset outstanding.
bool hookDecline(Cpu* cpu) {
  g_hookCalls++;
  g_hookCpu = cpu;
  EXPECT_FALSE(cpu->intWanted || cpu->waiting || cpu->stopped || cpu->resetWanted);
  return false;
}
// Returning true claims that the instruction is done. As nothing was done here, the step ends with
// no bus cycles and PC where it was.
bool hookAccept(Cpu* cpu) {
  g_hookCalls++;
  return true;
}
// Runs the instruction itself, as recompiled code does.
bool hookRunsNop(Cpu* cpu) {
  g_hookCalls++;
  // The hook has to produce the opcode fetch itself, since the interpreter skips it once the hook
  // accepts.
  cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu->pc++;
  // Supplies the second cycle of NOP; leaving it out would make the trace shorter than the
  // interpreter's "r128000 i".
  cpu_adrImp(cpu);
  return true;
}

// cpu_execHook is global, so a hook left in place would reach into later tests. The destructor
// clears it on every way out of the scope, but to null and not to the former value, so guards do
// not nest.
struct HookGuard {
  explicit HookGuard(CpuExecHook h) { cpu_execHook = h; }
  ~HookGuard() { cpu_execHook = nullptr; }
};

// A program touching every kind of step: instructions, an interrupt, a wait.
const char* kHookProgram =
    "    REP #$30\n"
    "    LDX #$0010\n"
    "loop: LDA $1000,X\n"
    "    STA $2000,X\n"
    "    DEX\n"
    "    BNE loop\n"
    "    CLI\n"
    "    WAI\n"
    "    JSL $008000\n";

std::string runHookProgram(CpuExecHook hook, Cpu* out) {
  Rig rig;
  rig.vector(0xffee, 0x8000);
  rig.bus.mem[0x8000] = 0x6b;  // RTL: the IRQ handler and the JSL target
  rig.program(kHookProgram, with(m8x8(), [](Regs& r) { r.p = 0x34; }));
  HookGuard guard(hook);
  std::string all;
  for (int i = 0; i < 120; i++) {
    if (i == 60) cpu_setIrq(rig.cpu, true);
    // The bar marks the step boundaries, so a cycle that moved from one step to the next shows up
    // as a difference too.
    all += rig.step() + "|";
  }
  *out = *rig.cpu;
  return all;
}

TEST(CpuHook, DecliningHookIsIdenticalToNoHook) {
  Cpu plain, hooked;
  std::string a = runHookProgram(nullptr, &plain);
  g_hookCalls = 0;
  std::string b = runHookProgram(hookDecline, &hooked);
  EXPECT_EQ(a, b);
  EXPECT_EQ(cpu_getFlags(&plain), cpu_getFlags(&hooked));
  EXPECT_EQ(plain.pc, hooked.pc);
  EXPECT_EQ(plain.sp, hooked.sp);
  EXPECT_EQ(plain.a, hooked.a);
  // Guards against an empty comparison: if the hook were not called at all, the two runs would
  // match trivially.
  EXPECT_GT(g_hookCalls, 0);
}

TEST(CpuHook, ConsultedOnlyBeforeOpcodeFetches) {
  Rig rig;
  rig.vector(0xfffc, 0x8000);
  rig.vector(0xffee, 0x8000);
  rig.program("NOP\nWAI\nNOP\nSTP", m8x8(), 0x008000);
  HookGuard guard(hookDecline);
  g_hookCalls = 0;
  cpu_reset(rig.cpu, false);
  rig.step();  // reset sequence
  EXPECT_EQ(g_hookCalls, 0);
  rig.step();  // NOP at $8000: one call
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_EQ(g_hookCpu, rig.cpu);
  rig.step();  // WAI
  rig.step();  // waiting
  EXPECT_EQ(g_hookCalls, 2);
  // The reset sequence has set I. Without clearing it here, the IRQ would end the wait but no
  // interrupt sequence would follow, and the last step would be an instruction that calls the
  // hook.
  rig.cpu->i = false;
  cpu_setIrq(rig.cpu, true);
  rig.step();  // wakes
  rig.step();  // interrupt sequence
  // Still two calls, one for the NOP and one for the WAI: the waiting, waking and interrupt steps
  // add none.
  EXPECT_EQ(g_hookCalls, 2);
}

TEST(CpuHook, AcceptingHookSkipsTheFetch) {
  Rig rig;
  rig.program("LDA #$12", m8x8());
  Cpu before = *rig.cpu;
  HookGuard guard(hookAccept);
  g_hookCalls = 0;
  EXPECT_EQ(rig.step(), "");
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_EQ(rig.cpu->pc, before.pc);
  EXPECT_EQ(rig.cpu->a, before.a);
}

TEST(CpuHook, HookThatRunsTheInstructionReplacesTheInterpreter) {
  Rig plain, hooked;
  plain.program("NOP", m8x8());
  hooked.program("NOP", m8x8());
  std::string a = plain.step();
  // Installed after the plain rig has run, because the hook applies to every CPU and would
  // otherwise replace the reference run as well.
  HookGuard guard(hookRunsNop);
  EXPECT_EQ(hooked.step(), a);
  EXPECT_EQ(hooked.cpu->pc, plain.cpu->pc);
}

// ---------------------------------------------------------------------------------------
// Save state

TEST(CpuState, FieldOrderAndRoundTrip) {
  Rig rig;
  Cpu* c = rig.cpu;
  // Each register byte has a different value, so two fields swapped in the saved layout or a wrong
  // byte order cannot go unnoticed.
  rig.start(Regs{0x1122, 0x3344, 0x5566, 0x7788, 0x99aa, 0xbb, 0x00, false});
  c->pc = 0xccdd;
  c->k = 0xee;
  c->c = true;   // bool 0
  c->mf = true;  // bool 7
  c->nmiWanted = true;  // bool 12
  c->resetWanted = true;  // bool 14
  StateHandler* sh = sh_init(true, nullptr, 0);
  cpu_handleState(c, sh);
  // 15 flags of one byte each, then K and DB, then six 16-bit registers: 29 bytes in all.
  ASSERT_EQ(sh->offset, 15 + 2 + 12);
  // The 16-bit registers follow low byte first in the order A, X, Y, S, PC, D, which is not the
  // order of Regs. States saved earlier depend on this layout, so a field that is moved or
  // inserted breaks loading them.
  const uint8_t want[] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0xee, 0xbb,
                          0x22, 0x11, 0x44, 0x33, 0x66, 0x55, 0x88, 0x77, 0xdd, 0xcc, 0xaa, 0x99};
  EXPECT_EQ(std::vector<uint8_t>(sh->data, sh->data + sh->offset), std::vector<uint8_t>(want, want + sizeof want));

  Rig other;
  // The loading handler is given the buffer of the saving one, so sh is kept until load has been
  // used and freed.
  StateHandler* load = sh_init(false, sh->data, sh->offset);
  cpu_handleState(other.cpu, load);
  const Cpu* o = other.cpu;
  EXPECT_EQ(o->a, 0x1122);
  EXPECT_EQ(o->x, 0x3344);
  EXPECT_EQ(o->y, 0x5566);
  EXPECT_EQ(o->sp, 0x7788);
  EXPECT_EQ(o->pc, 0xccdd);
  EXPECT_EQ(o->dp, 0x99aa);
  EXPECT_EQ(o->k, 0xee);
  EXPECT_EQ(o->db, 0xbb);
  EXPECT_EQ(cpu_getFlags(o), cpu_getFlags(c));
  EXPECT_TRUE(o->nmiWanted && o->resetWanted);
  EXPECT_FALSE(o->irqWanted || o->intWanted || o->waiting || o->stopped);
  EXPECT_EQ(o->mem, &other.bus);  // the owner and callbacks are not part of the state
  sh_free(load);
  sh_free(sh);
}

TEST(CpuState, ValidityOfLoadedRegisters) {
  // The cases pin down two rules: with 8-bit index registers the high bytes of X and Y must be
  // zero, and emulation mode requires both widths to be 8 bits. S is not restricted, since TCS can
  // move it out of page one in emulation mode.
  struct Case {
    const char* name;
    bool e, mf, xf;
    uint16_t x, y, sp;
    bool valid;
  } cases[] = {
      {"native 16-bit", false, false, false, 0x1234, 0x5678, 0x1fff, true},
      {"native 8-bit index", false, false, true, 0x12, 0x34, 0x1fff, true},
      {"emulation", true, true, true, 0x12, 0x34, 0x1ff, true},
      {"emulation with S moved by TCS", true, true, true, 0x12, 0x34, 0x1234, true},
      {"8-bit X with a high byte", false, false, true, 0x1234, 0x34, 0x1ff, false},
      {"8-bit Y with a high byte", false, true, true, 0x12, 0x3400, 0x1ff, false},
      {"emulation with 16-bit accumulator", true, false, true, 0x12, 0x34, 0x1ff, false},
      {"emulation with 16-bit index", true, true, false, 0x12, 0x34, 0x1ff, false},
  };
  for (const Case& tc : cases) {
    // A zeroed CPU without a bus is enough here, so the check has to get by on the register fields
    // alone.
    Cpu c{};
    c.e = tc.e;
    c.mf = tc.mf;
    c.xf = tc.xf;
    c.x = tc.x;
    c.y = tc.y;
    c.sp = tc.sp;
    EXPECT_EQ(cpu_stateValid(&c), tc.valid) << tc.name;
  }
}

}  // namespace
