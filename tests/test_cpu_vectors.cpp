// The per-opcode processor vectors (registers, memory and every bus cycle) against our CPU.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "snes/cpu_ops.h"
#include "tests/support/cpu_bus.h"
#include "tests/support/cpu_vectors.h"
#include "tests/support/json.h"
#include "tests/support/testdata.h"

namespace {

// A key that is absent reads as 0, so a vector without "e" runs in native mode.
int field(const TestJson& v, const char* key) {
  const TestJson* m = v.get(key);
  return m ? int(m->asInt()) : 0;
}

// Sets up and runs one vector; fills its start and expectation for judging.
void runVector(CpuTestBus& bus, const TestJson& test, CpuVectorStart* start, CpuVectorExpect* expect) {
  const TestJson& initial = *test.get("initial");
  const TestJson& final = *test.get("final");
  Cpu* cpu = bus.cpu;
  // Each cell is an address and value pair. The instruction itself comes from these cells, so they
  // must be loaded before the opcode is read for start.
  for (const TestJson& cell : initial.get("ram")->items) {
    bus.mem[cell.items[0].asInt() & 0xffffff] = uint8_t(cell.items[1].asInt());
  }
  // E is set first because the choice of stack pointer below depends on it.
  cpu->e = field(initial, "e") != 0;
  cpu->a = field(initial, "a");
  cpu->x = field(initial, "x");
  cpu->y = field(initial, "y");
  // The vectors' emulation-mode S carries a random high byte; the results treat it as $01.
  cpu->sp = cpu->e ? ((field(initial, "s") & 0xff) | 0x100) : field(initial, "s");
  cpu->dp = field(initial, "d");
  cpu->db = field(initial, "dbr");
  cpu->k = field(initial, "pbr");
  cpu->pc = field(initial, "pc");
  cpu_setFlags(cpu, field(initial, "p"));
  cpu->waiting = cpu->stopped = cpu->irqWanted = cpu->nmiWanted = cpu->intWanted = cpu->resetWanted = false;
  // The bank is kept apart so that the second byte wraps inside it: with PC at $FFFF it is read
  // from $0000 of the same bank.
  uint32_t bank = uint32_t(cpu->k) << 16;
  *start = CpuVectorStart{bus.mem[bank | cpu->pc], bus.mem[bank | uint16_t(cpu->pc + 1)], cpu->e,
                          cpu_getFlags(cpu), cpu->a, cpu->x, cpu->y, cpu->sp, cpu->dp, cpu->pc, cpu->db, cpu->k};

  // Drops the previous vector's cycles, so the comparison sees only this instruction's traffic.
  bus.clearCycles();
  // One call per vector, even when PC stays on the instruction, as in a block move.
  cpu_runOpcode(cpu);

  *expect = CpuVectorExpect();
  expect->a = field(final, "a");
  expect->x = field(final, "x");
  expect->y = field(final, "y");
  expect->s = field(final, "s");
  expect->d = field(final, "d");
  expect->pc = field(final, "pc");
  expect->p = field(final, "p");
  expect->dbr = field(final, "dbr");
  expect->pbr = field(final, "pbr");
  expect->e = field(final, "e");
  for (const TestJson& cell : final.get("ram")->items) {
    expect->memory.push_back({uint32_t(cell.items[0].asInt()), uint8_t(cell.items[1].asInt())});
  }
  // A null value with neither the data nor the program address valid is an internal cycle.
  expect->hasCycles = true;
  // Each entry holds the address, the value or null, and a string of flag characters.
  for (const TestJson& c : test.get("cycles")->items) {
    const std::string& flags = c.items[2].string;
    bool isNull = c.items[1].type == TestJson::Null;
    if (isNull && flags.size() > 1 && flags[0] == '-' && flags[1] == '-') {
      expect->cycles.push_back({CpuCycle::idle, 0, 0});
    } else {
      // A 'w' in the fourth place marks a write; anything else counts as a read. A null value with
      // a valid address is expected as a read of 0.
      bool write = flags.size() > 3 && flags[3] == 'w';
      expect->cycles.push_back({write ? CpuCycle::write : CpuCycle::read, uint32_t(c.items[0].asInt()),
                                uint8_t(isNull ? 0 : c.items[1].asInt())});
    }
  }
}

// Clears what a vector left in memory.
void cleanUp(CpuTestBus& bus, const TestJson& test) {
  // The bus is shared, so the next vector must find zeroes in the cells it does not list. The
  // recorded writes are needed here, hence the call before the next run clears them.
  for (const TestJson& cell : test.get("initial")->get("ram")->items) bus.mem[cell.items[0].asInt() & 0xffffff] = 0;
  for (const CpuCycle& c : bus.cycles) {
    if (c.kind == CpuCycle::write) bus.mem[c.adr & 0xffffff] = 0;
  }
}

// A directory that cannot be opened gives an empty list, which makes the test skip rather than
// fail.
std::vector<std::string> vectorFiles(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // The size check leaves out a file named just ".json".
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) files.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order, so sorting keeps the sequence of reports stable.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CpuVectors, PerOpcodeJsonVectors) {
  std::string dir = testdataDir() + "/cpu65816";
  std::vector<std::string> files = vectorFiles(dir);
  if (files.empty()) GTEST_SKIP() << "published test vectors not found in " << dir << " (set TDB_TESTDATA)";

  CpuTestBus bus;
  CpuVectorTally tally;
  int shown = 0;
  for (const std::string& file : files) {
    TestJson doc;
    std::string error;
    // A file that does not load ends the whole test, not just its own part.
    ASSERT_TRUE(testJsonLoadFile(dir + "/" + file, &doc, &error)) << error;
    // The tally runs across all files, so the count before each one is kept to print that file's
    // share.
    int failedBefore = tally.failed;
    for (const TestJson& test : doc.items) {
      CpuVectorStart start;
      CpuVectorExpect expect;
      runVector(bus, test, &start, &expect);
      std::string diff = tally.judge(start, expect, bus);
      // Details stop after 20 vectors, while the tally keeps counting for the per-file lines and
      // the final check.
      if (!diff.empty() && shown++ < 20) ADD_FAILURE() << file << " " << test.get("name")->string << diff;
      // Comes after the judging, which is handed the bus with the results still in it.
      cleanUp(bus, test);
    }
    if (tally.failed > failedBefore) std::printf("  %s: %d failed\n", file.c_str(), tally.failed - failedBefore);
  }
  tally.print("cpu65816");
  EXPECT_EQ(tally.failed, 0);
}

}  // namespace
