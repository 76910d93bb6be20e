// Every instruction body run under the replay fetch policy (operands decoded in advance, PC
// set to the next instruction first) must produce the interpreter's exact bus traffic and
// state: the guarantee recompiled code builds on.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "snes/cpu_ops.h"
#include "tests/support/cpu_bus.h"
#include "tests/support/cpu_replay.h"

namespace {

// The byte depends on the address alone, so any cell can be recomputed later without keeping a
// second copy of the 16 MB. Shifts bind tighter than the xor, and the cast keeps the low 8 bits.
uint8_t pattern(uint32_t adr) {
  uint32_t h = adr * 2654435761u;
  return uint8_t(h >> 24 ^ h >> 11);
}

void fill(CpuTestBus& bus) {
  for (uint32_t a = 0; a < (1u << 24); a++) bus.mem[a] = pattern(a);
}

// Undoes just the recorded writes, which is far cheaper than refilling memory for every trial. The
// cycles are the list of what to undo, so they are cleared last.
void restore(CpuTestBus& bus) {
  for (const CpuCycle& c : bus.cycles) {
    if (c.kind == CpuCycle::write) bus.mem[c.adr & 0xffffff] = pattern(c.adr & 0xffffff);
  }
  bus.clearCycles();
}

// Returns an empty string when the states agree. The flags are compared as one packed P byte.
std::string diffState(const Cpu& a, const Cpu& b) {
  std::string d;
  auto cmp = [&](const char* name, int x, int y) {
    if (x != y) d += std::string(" ") + name + ": " + std::to_string(x) + " vs " + std::to_string(y);
  };
  cmp("a", a.a, b.a); cmp("x", a.x, b.x); cmp("y", a.y, b.y); cmp("sp", a.sp, b.sp); cmp("pc", a.pc, b.pc);
  cmp("dp", a.dp, b.dp); cmp("k", a.k, b.k); cmp("db", a.db, b.db); cmp("p", cpu_getFlags(&a), cpu_getFlags(&b));
  cmp("e", a.e, b.e); cmp("waiting", a.waiting, b.waiting); cmp("stopped", a.stopped, b.stopped);
  cmp("intWanted", a.intWanted, b.intWanted); cmp("nmiWanted", a.nmiWanted, b.nmiWanted);
  return d;
}

TEST(CpuReplay, EveryOpcodeMatchesTheInterpreterInEveryMode) {
  CpuTestBus live, replay;
  fill(live);
  fill(replay);
  // A fixed seed repeats the same sequence of states on each run, so a mismatch can be reproduced.
  std::mt19937 rng(1234);
  int mismatches = 0;
  for (int op = 0; op < 256; op++) {
    for (int mode = 0; mode < 5; mode++) {  // m = xf * 2 + mf, then emulation mode
      for (int trial = 0; trial < 24; trial++) {
        Cpu start{};
        start.a = rng();
        start.x = rng();
        start.y = rng();
        start.sp = rng();
        start.dp = trial & 1 ? rng() & 0xff00 : rng();  // both sides of the DL idle
        start.db = rng();
        start.k = rng();
        // Near the end of the bank now and then, so operand fetches wrap inside it.
        start.pc = trial % 4 == 3 ? 0xfffe + (rng() & 1) : rng();
        start.e = mode == 4;
        uint8_t p = rng();
        // Mode 3 sets both $20 and $10, giving 8-bit registers throughout, and mode 0 clears both.
        // Emulation mode keeps the random P.
        if (mode < 4) p = (p & ~0x30) | (mode & 1 ? 0x20 : 0) | (mode & 2 ? 0x10 : 0);
        start.irqWanted = rng() % 3 == 0;
        start.nmiWanted = rng() % 5 == 0;
        Cpu* cpus[2] = {live.cpu, replay.cpu};
        for (Cpu* c : cpus) {
          // The copy of start would overwrite the memory pointer and the bus handlers with nulls.
          // Each CPU has its own bus, so these are saved and put back.
          void* mem = c->mem;
          CpuReadHandler r = c->read;
          CpuWriteHandler w = c->write;
          CpuIdleHandler i = c->idle;
          *c = start;
          c->mem = mem;
          c->read = r;
          c->write = w;
          c->idle = i;
          // Flags go in after E and the registers, since setting them can clear the index high
          // bytes.
          cpu_setFlags(c, p);
        }
        uint32_t at = (uint32_t(start.k) << 16) | start.pc;
        // Only the opcode is planted; its operands are the pattern bytes that follow, identical on
        // both buses.
        live.mem[at] = replay.mem[at] = uint8_t(op);
        cpu_runOpcode(live.cpu);
        cpu_replayInstruction(replay.cpu, replay.mem.data());
        std::string state = diffState(*live.cpu, *replay.cpu);
        bool sameBus = live.cycles == replay.cycles;
        // The count rises only on a mismatch, because && stops before it otherwise. The first ten
        // are reported in full.
        if ((!state.empty() || !sameBus) && mismatches++ < 10) {
          ADD_FAILURE() << "opcode " << std::hex << op << std::dec << " mode " << mode << ":" << state
                        << (sameBus ? "" : "\n  live:   " + cpu_cyclesText(live.cycles) +
                                               "\n  replay: " + cpu_cyclesText(replay.cycles));
        }
        // The opcode was planted directly and is not among the recorded writes, so restore() would
        // miss it.
        live.mem[at] = replay.mem[at] = pattern(at);
        restore(live);
        restore(replay);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
