/*
 * Compares the CPU, memory and bus cycles after a vector with what the vector expects, and sorts
 * each mismatch into a failure or a listed deviation. The deviation table is consulted after a
 * plain comparison has failed, so a vector that matches outright counts as passed even when an
 * entry covers its starting state. An entry that can state our result rewrites the expectation and
 * the comparison runs again; an entry that can't accepts any difference.
 */
#include "tests/support/cpu_vectors.h"

#include <cstdio>
#include <cstdlib>

#include "snes/cpu_ops.h"

namespace {

// Bytes each stack instruction pushes or pulls, for those the chip lets leave page $01.
int pushCount(uint8_t op) {
  // Opcodes not listed give 0, and the table's test "low byte of S < count - 1" can't hold for -1,
  // so they never fall under the push entry.
  switch (op) {
    case 0xf4: case 0xd4: case 0x62: case 0x0b: case 0xfc: return 2;  // PEA PEI PER PHD JSR (abs,X)
    case 0x22: return 3;                                               // JSL
    default: return 0;
  }
}

int pullCount(uint8_t op) {
  switch (op) {
    // With S at $01FE, PLD reads $FF and then leaves the page: 0xFE + 2 = 0x100 exceeds 0xFF and
    // the entry applies. At $01FD the sum is 0xFF and it doesn't. A count of 0 can't exceed 0xFF.
    case 0xab: return 1;  // PLB
    case 0x2b: return 2;  // PLD
    case 0x6b: return 3;  // RTL
    default: return 0;
  }
}

// The direct-page address of an indexed or indirect operand as our rule forms it.
bool dpPageCrossing(const CpuVectorStart& s) {
  CpuForm form = cpu_opInfo[s.opcode].form;
  // For (dp),Y the index stays 0, because Y is added after the pointer has been read and has no
  // part in the pointer's address.
  uint16_t index = form == cpu_formDpx || form == cpu_formIdx ? s.x : form == cpu_formDpy ? s.y : 0;
  bool indexed = form == cpu_formDpx || form == cpu_formDpy || form == cpu_formIdx;
  bool pointer = form == cpu_formIdx || form == cpu_formIdp || form == cpu_formIdy;
  if (!indexed && !pointer) return false;
  if (s.opcode == 0xd4) return false;  // PEI: the chip does not wrap here either
  // The two rules part when D's low byte is 0 and the sum passes the page: D = 0, operand $F0 and
  // X = $20 give $0110 here but $0010 on the chip.
  if (indexed && (s.d & 0xff) == 0 && s.operand + index > 0xff) return true;
  // A pointer whose low byte sits at the end of a page has its high byte in the next page under
  // our rule.
  return pointer && ((s.d + s.operand + index) & 0xff) == 0xff;
}

}  // namespace

// The lookup takes the first entry that applies, and the tally counts by position in this table.
const std::vector<CpuDeviation> cpu_deviations = {
    {"1B TCS", "emulation mode", [](const CpuVectorStart& s) { return s.opcode == 0x1b && s.e && (s.a >> 8) != 1; },
     [](const CpuVectorStart& s, CpuVectorExpect* x) { x->s = s.a; },
     "TCS copies all 16 bits of A into S in emulation mode too; the chip forces S's high byte to $01"},
    {"9A TXS", "emulation mode", [](const CpuVectorStart& s) { return s.opcode == 0x9a && s.e; },
     [](const CpuVectorStart& s, CpuVectorExpect* x) { x->s = s.x; },
     "TXS copies all 16 bits of X (high byte 0) into S in emulation mode too; the chip forces $01"},
    {"42 WDM", "both modes", [](const CpuVectorStart& s) { return s.opcode == 0x42; },
     [](const CpuVectorStart& s, CpuVectorExpect* x) {
       // A vector without cycles, or with another number of them, keeps its expectation unchanged.
       if (x->hasCycles && x->cycles.size() == 2) {
         x->cycles[1] = {CpuCycle::read, (uint32_t(s.pbr) << 16) | uint16_t(s.pc + 1), s.operand};
       }
     },
     "WDM's second cycle fetches its operand byte from K:PC+1; the vector records an internal cycle"},
    {"F4 PEA, D4 PEI, 62 PER, 0B PHD, 22 JSL, FC JSR (abs,X)", "emulation mode",
     [](const CpuVectorStart& s) { return s.e && (s.s & 0xff) < pushCount(s.opcode) - 1; },
     [](const CpuVectorStart& s, CpuVectorExpect* x) {
       for (int i = 0; i < pushCount(s.opcode); i++) {
         // JSL with S = $0101 pushes to $0101, $0100 and $00FF on the chip; the last one becomes
         // $01FF. For pushes that stay in page $01 both addresses are equal and nothing changes.
         uint32_t chip = uint16_t(s.s - i), ours = 0x100 | ((s.s - i) & 0xff);
         for (auto& m : x->memory) {
           if (m.first == chip) m.first = ours;
         }
       }
     },
     "in emulation mode every push wraps inside page $01; the chip lets these pushes leave the page"},
    {"AB PLB, 2B PLD, 6B RTL", "emulation mode",
     [](const CpuVectorStart& s) { return s.e && (s.s & 0xff) + pullCount(s.opcode) > 0xff; }, nullptr,
     "in emulation mode every pull wraps inside page $01; the chip lets these pulls leave the page"},
    {"dp,X dp,Y (dp,X) (dp) (dp),Y forms", "emulation mode", [](const CpuVectorStart& s) { return s.e && dpPageCrossing(s); },
     nullptr,
     "direct-page sums of D, operand and index wrap at 16 bits only, never inside a page; the chip "
     "keeps emulation-mode operands and pointers inside the direct page"},
};

const CpuDeviation* cpu_findDeviation(const CpuVectorStart& s) {
  // Iterates by reference, because the tally works out the entry's index from the returned
  // pointer, which must point into the table itself.
  for (const CpuDeviation& d : cpu_deviations) {
    if (d.applies(s)) return &d;
  }
  return nullptr;
}

std::string cpu_compareVector(const CpuVectorExpect& x, const CpuTestBus& bus) {
  const Cpu* cpu = bus.cpu;
  std::string diff;
  auto check = [&](const char* name, int64_t want, int64_t got) {
    // A negative `want` marks a register the vector doesn't give, and it is skipped. Memory values
    // are unsigned bytes, so they are always compared.
    if (want >= 0 && want != got) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "\n  %s: want %04llX got %04llX", name, (long long)want, (long long)got);
      diff += buf;
    }
  };
  check("A", x.a, cpu->a);
  check("X", x.x, cpu->x);
  check("Y", x.y, cpu->y);
  check("S", x.s, cpu->sp);
  check("D", x.d, cpu->dp);
  check("PC", x.pc, cpu->pc);
  check("P", x.p, cpu_getFlags(cpu));
  check("DBR", x.dbr, cpu->db);
  check("PBR", x.pbr, cpu->k);
  check("E", x.e, cpu->e);
  for (const auto& m : x.memory) {
    char name[24];
    std::snprintf(name, sizeof name, "memory %06X", m.first);
    check(name, m.second, bus.mem[m.first & 0xffffff]);
  }
  // Compares the whole record of the bus, so it must hold this vector's cycles alone: clear it
  // before the run and leave recording on.
  if (x.hasCycles && x.cycles != bus.cycles) {
    diff += "\n  cycles: want " + cpu_cyclesText(x.cycles) + "\n          got  " + cpu_cyclesText(bus.cycles);
  }
  return diff;
}

// Takes the expectation by value, so that an entry can rewrite it without touching the caller's
// copy.
std::string CpuVectorTally::judge(const CpuVectorStart& start, CpuVectorExpect expect, const CpuTestBus& bus) {
  std::string diff = cpu_compareVector(expect, bus);
  if (diff.empty()) {
    passed++;
    return "";
  }
  const CpuDeviation* dev = cpu_findDeviation(start);
  if (!dev) {
    failed++;
    return diff;
  }
  if (dev->adjust) {
    dev->adjust(start, &expect);
    // The full comparison runs again, so a covered vector still fails if anything beyond the
    // stated deviation differs.
    diff = cpu_compareVector(expect, bus);
    if (!diff.empty()) {
      failed++;
      return diff + "\n  (compared with our rule: " + dev->reason + ")";
    }
  }
  deviations++;
  // The distance from the table's start is the entry's index, which matches `perEntry`, sized from
  // the same table.
  perEntry[dev - cpu_deviations.data()]++;
  return "";
}

void CpuVectorTally::print(const char* suite) const {
  for (size_t i = 0; i < cpu_deviations.size(); i++) {
    // Entries that no vector fell under are left out, and the totals come last.
    if (perEntry[i]) {
      std::printf("  %d differ as expected: %s (%s): %s\n", perEntry[i], cpu_deviations[i].opcodes,
                  cpu_deviations[i].mode, cpu_deviations[i].reason);
    }
  }
  std::printf("%s vectors:\n%d passed, %d failed, %d expected deviations\n", suite, passed, failed, deviations);
  std::fflush(stdout);
}
