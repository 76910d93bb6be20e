// The hardware-verified instruction results (registers and memory) against our CPU, each test's
// instruction assembled from its text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "snes/cpu_ops.h"
#include "tests/support/asm65816.h"
#include "tests/support/cpu_bus.h"
#include "tests/support/cpu_vectors.h"
#include "tests/support/testdata.h"

namespace {

// Where the instruction under test is placed: a bank no test touches.
constexpr uint32_t kCode = 0xc08000;

// A value of -1 means the text does not mention the register. The fields are wider than any
// register, so no real value can collide with it.
struct HwState {
  int64_t a = -1, x = -1, y = -1, p = -1, e = -1, s = -1, dbr = -1, d = -1;
  std::vector<std::pair<uint32_t, uint8_t>> memory;
};

// The name is the part of the heading before the colon and the text is the instruction after it. A
// test with extraSetup is never run.
struct HwTest {
  std::string name, text;
  HwState input, output;
  bool extraSetup = false;
};

// "A=$1234 X=$3456 ... S=01eb ($7f1212)=$cb" (the output side sometimes omits the '$').
bool parseState(const std::string& line, HwState* st, std::string* error) {
  std::istringstream in(line);
  std::string tok;
  while (in >> tok) {
    size_t eq = tok.find('=');
    // Words without an equals sign are skipped as filler rather than reported.
    if (eq == std::string::npos) continue;
    std::string key = tok.substr(0, eq), val = tok.substr(eq + 1);
    if (!val.empty() && val[0] == '$') val = val.substr(1);
    char* end;
    long v = std::strtol(val.c_str(), &end, 16);
    // The end pointer catches trailing characters that are not hex digits. An empty value, from
    // "A=" or "A=$", needs its own check because strtol then stops at the terminator and looks
    // successful.
    if (val.empty() || *end) {
      *error = "bad value in '" + tok + "'";
      return false;
    }
    // A memory cell. For "($7f1212)" the key has 9 characters, and dropping "($" and ")" leaves
    // the 6 digits; requiring more than 3 characters guarantees at least one digit position.
    if (key.size() > 3 && key[0] == '(' && key[1] == '$' && key.back() == ')') {
      st->memory.push_back({uint32_t(std::strtol(key.substr(2, key.size() - 3).c_str(), nullptr, 16)), uint8_t(v)});
    } else if (key == "A") st->a = v;
    else if (key == "X") st->x = v;
    else if (key == "Y") st->y = v;
    else if (key == "P") st->p = v;
    else if (key == "E") st->e = v;
    else if (key == "S") st->s = v;
    else if (key == "DBR") st->dbr = v;
    else if (key == "D") st->d = v;
    else {
      *error = "unknown field '" + key + "'";
      return false;
    }
  }
  return true;
}

// A blank string gives an empty one. Carriage returns are stripped too, so files with CRLF line
// ends read the same.
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Each "Test" heading starts a new entry, and the lines below it fill the latest one, so order in
// the file matters. A bad state line ends the reading at once, leaving the tests read so far in
// the vector.
bool readTests(const std::string& path, std::vector<HwTest>* tests, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trimmed(line);
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    if (t.rfind("Test ", 0) == 0) {
      size_t colon = t.find(':');
      HwTest test;
      test.name = t.substr(0, colon);
      test.text = trimmed(t.substr(colon + 1));
      tests->push_back(test);
    } else if (tests->empty()) {
      // Text before the first heading is dropped here, which also guarantees that back() below has
      // an entry to return.
      continue;
    } else if (t.rfind("Input:", 0) == 0) {
      // The 6 here and the 16 below are the lengths of the prefixes just matched.
      if (!parseState(t.substr(6), &tests->back().input, error)) return false;
    } else if (t.rfind("Expected output:", 0) == 0) {
      if (!parseState(t.substr(16), &tests->back().output, error)) return false;
    } else if (t.rfind("Additional initialization", 0) == 0) {
      tests->back().extraSetup = true;
    }
  }
  return true;
}

// Names the opcodes whose final PC cannot be predicted from the instruction length alone, or that
// halt or trap. runTest leaves the PC expectation unset for them.
bool changesFlow(uint8_t op) {
  static const char* const names[] = {"BRA", "BRL", "BPL", "BMI", "BVC", "BVS", "BCC", "BCS", "BNE",
                                      "BEQ", "JMP", "JML", "JSR", "JSL", "RTS", "RTL", "RTI", "BRK",
                                      "COP", "STP", "WAI"};
  for (const char* n : names) {
    // Comparing 4 characters of a 3-letter name includes the terminator, so the match is exact.
    if (std::strncmp(cpu_opInfo[op].mnemonic, n, 4) == 0) return true;
  }
  return false;
}

// The test cartridge's ROM in bank $00, which some tests read as pointer tables without the
// text giving its bytes.
bool readsUngivenRom(const CpuTestBus& bus, const HwTest& test) {
  // Looks for a read in $008000-$00FFFF whose address the input does not list. The instruction's
  // own bytes come from bank $c0 and so do not count.
  for (const CpuCycle& c : bus.cycles) {
    if (c.kind != CpuCycle::read || (c.adr >> 16) != 0 || (c.adr & 0xffff) < 0x8000) continue;
    bool given = false;
    for (const auto& m : test.input.memory) given |= m.first == c.adr;
    if (!given) return true;
  }
  return false;
}

// Sets up and runs one test; fills its start and expectation for judging.
bool runTest(CpuTestBus& bus, const HwTest& test, CpuVectorStart* start, CpuVectorExpect* expect,
             std::string* error) {
  Cpu* cpu = bus.cpu;
  const HwState& in = test.input;
  bool e = in.e == 1;
  uint8_t p = uint8_t(in.p < 0 ? 0 : in.p);
  std::vector<uint8_t> code;
  // Emulation mode forces both widths to 8 bits; otherwise bits $20 and $10 of P decide. Assembly
  // comes before any write to the bus, so a failure leaves nothing to clean up.
  if (!asm_assembleLine(test.text, kCode, AsmWidths{e || (p & 0x20), e || (p & 0x10)}, &code, error)) return false;
  for (const auto& m : in.memory) bus.mem[m.first] = m.second;
  bus.load(kCode, code);
  // Registers as loaded in native mode, then E and P (which clear the index high bytes).
  cpu->a = uint16_t(in.a);
  cpu->x = uint16_t(in.x);
  cpu->y = uint16_t(in.y);
  cpu->sp = uint16_t(in.s < 0 ? 0x1ef : in.s);
  cpu->dp = uint16_t(in.d < 0 ? 0 : in.d);
  cpu->db = uint8_t(in.dbr < 0 ? 0 : in.dbr);
  cpu->k = kCode >> 16;
  cpu->pc = kCode & 0xffff;
  cpu->e = e;
  cpu_setFlags(cpu, p);
  // The CPU is shared by all tests, so a stop, wait or interrupt request left by one must not
  // reach the next.
  cpu->waiting = cpu->stopped = cpu->irqWanted = cpu->nmiWanted = cpu->intWanted = cpu->resetWanted = false;
  *start = CpuVectorStart{code[0], uint8_t(code.size() > 1 ? code[1] : 0), e, cpu_getFlags(cpu), cpu->a, cpu->x,
                          cpu->y, cpu->sp, cpu->dp, cpu->pc, cpu->db, cpu->k};
  bus.clearCycles();
  // A block move runs once per byte, its PC staying on the instruction until the last.
  int steps = 0;
  do {
    // Runs until PC leaves the instruction: a block move with A=$0002 moves three bytes and takes
    // three rounds. The cap of $20000 rounds is twice the longest move, 65536 bytes, and ends an
    // instruction that jumps to itself.
    cpu_runOpcode(cpu);
  } while (cpu->k == (kCode >> 16) && cpu->pc == (kCode & 0xffff) && ++steps < 0x20000);

  const HwState& out = test.output;
  *expect = CpuVectorExpect();
  // Narrowing keeps -1 as -1, so a register the text omits stays marked as such in the
  // expectation.
  expect->a = int32_t(out.a);
  expect->x = int32_t(out.x);
  expect->y = int32_t(out.y);
  expect->p = int32_t(out.p);
  expect->e = int32_t(out.e);
  expect->s = int32_t(out.s);
  expect->dbr = int32_t(out.dbr);
  expect->d = int32_t(out.d);
  expect->memory = out.memory;
  // The text gives no PC; an instruction that does not branch ends right after itself.
  if (!changesFlow(code[0])) {
    // The cast drops the bank: a two-byte instruction gives $8002.
    expect->pc = uint16_t(kCode + code.size());
    expect->pbr = kCode >> 16;
  }
  return true;
}

// Returns the touched memory to zero: the given cells, whatever the instruction wrote, and the
// code bytes. It relies on the cycles of the run just judged, so it must come before they are
// cleared.
void cleanUp(CpuTestBus& bus, const HwTest& test, size_t codeSize) {
  for (const auto& m : test.input.memory) bus.mem[m.first] = 0;
  for (const CpuCycle& c : bus.cycles) {
    if (c.kind == CpuCycle::write) bus.mem[c.adr & 0xffffff] = 0;
  }
  bus.load(kCode, std::vector<uint8_t>(codeSize, 0));
}

TEST(CpuHwVectors, InstructionResults) {
  std::string path = testdataDir() + "/hw-vectors/cpu-tests-full.txt";
  if (!testdataPathExists(path)) GTEST_SKIP() << "published test vectors not found: " << path << " (set TDB_TESTDATA)";
  std::vector<HwTest> tests;
  std::string error;
  ASSERT_TRUE(readTests(path, &tests, &error)) << error;
  ASSERT_FALSE(tests.empty());

  CpuTestBus bus;
  CpuVectorTally tally;
  int shown = 0, skipped = 0, romReads = 0;
  for (const HwTest& test : tests) {
    if (test.extraSetup) {
      skipped++;
      continue;
    }
    CpuVectorStart start;
    CpuVectorExpect expect;
    std::string error;
    // A line that cannot be assembled counts as a failure but does not end the run.
    if (!runTest(bus, test, &start, &expect, &error)) {
      tally.failed++;
      ADD_FAILURE() << test.name << ": cannot assemble: " << error;
      continue;
    }
    int failedBefore = tally.failed;
    std::string diff = tally.judge(start, expect, bus);
    // Only a failed test is excused for reading unlisted ROM; one that passes still counts as
    // passed. This is asked before the report, so an excused test prints nothing.
    if (tally.failed > failedBefore && readsUngivenRom(bus, test)) {
      tally.failed--;
      romReads++;
    } else if (!diff.empty() && shown++ < 40) {
      ADD_FAILURE() << test.name << ": " << test.text << diff;
    }
    cleanUp(bus, test, cpu_opLength(start.opcode, start.p & 0x20, start.p & 0x10));
  }
  std::printf("hw-vectors: %d tests need set-up the text does not carry, skipped\n", skipped);
  std::printf("hw-vectors: %d tests read test-cartridge ROM the text does not give, skipped\n", romReads);
  tally.print("hw-vectors");
  // At most 40 failures are printed in detail, but the tally counts beyond that, so this check
  // still fails for the rest.
  EXPECT_EQ(tally.failed, 0);
}

}  // namespace
