#pragma once
// Shared by the two suites of published processor vectors: a vector's starting state and
// expected result in one form, their comparison with our CPU, the one table of expected
// deviations and the tally.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/cpu_bus.h"

struct CpuVectorStart {
  uint8_t opcode, operand;  // the operand's first byte (0 when there is none)
  bool e;
  uint8_t p;
  uint16_t a, x, y, s, d, pc;
  uint8_t dbr, pbr;
};

// What a vector expects; -1 marks a register it does not give.
struct CpuVectorExpect {
  int32_t a = -1, x = -1, y = -1, s = -1, d = -1, pc = -1, p = -1, dbr = -1, pbr = -1, e = -1;
  std::vector<std::pair<uint32_t, uint8_t>> memory;
  bool hasCycles = false;
  std::vector<CpuCycle> cycles;  // idle cycles by position only
};

// Where our processor deliberately differs from a vector: the opcodes, the processor mode and
// the condition on the starting state, with the rule that makes the difference. Where the
// rule's result can be stated, `adjust` rewrites the vector's expectation into it and the
// vector must then match exactly; otherwise a vector under the entry may differ.
struct CpuDeviation {
  const char* opcodes;
  const char* mode;  // "emulation mode", "native mode" or "both modes"
  bool (*applies)(const CpuVectorStart& s);
  void (*adjust)(const CpuVectorStart& s, CpuVectorExpect* expect);
  const char* reason;
};

extern const std::vector<CpuDeviation> cpu_deviations;
const CpuDeviation* cpu_findDeviation(const CpuVectorStart& s);

// "" when the CPU, memory and recorded cycles match the expectation, else what differs.
std::string cpu_compareVector(const CpuVectorExpect& expect, const CpuTestBus& bus);

struct CpuVectorTally {
  int passed = 0, failed = 0, deviations = 0;
  std::vector<int> perEntry = std::vector<int>(cpu_deviations.size(), 0);
  // Judges one vector that has run on `bus`; returns "" unless it counts as failed.
  std::string judge(const CpuVectorStart& start, CpuVectorExpect expect, const CpuTestBus& bus);
  // The deviations per entry, then the last line "N passed, M failed, D expected deviations".
  void print(const char* suite) const;
};
