// The replay operations of recompiled cases: the interpreter's fetch cycles at the same
// addresses, the operand taken from the decoded value.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "gen/rc_helpers.h"
#include "tests/support/cpu_bus.h"
#include "tests/support/rc_harness.h"

namespace {

// Builds an expected trace of reads only. Comparing it whole with bus.cycles checks order,
// addresses and values, and also fails on a stray idle cycle.
std::vector<CpuCycle> R(std::initializer_list<std::pair<uint32_t, uint8_t>> reads) {
  std::vector<CpuCycle> v;
  for (auto [adr, val] : reads) v.push_back({CpuCycle::read, adr, val});
  return v;
}

TEST(RcHelpers, FetchesWrapInsideTheBank) {
  CpuTestBus bus;
  bus.mem[0x80ffff] = 0x11;
  bus.mem[0x800000] = 0x22;
  // This byte is a decoy: a fetch that carried into the next bank would record $810000 and 0x33
  // instead of $800000 and 0x22.
  bus.mem[0x810000] = 0x33;
  EXPECT_EQ(rc_fa(0x80ffff, 1), 0x800000u);
  EXPECT_EQ(rc_fa(0x80fffe, 2), 0x800000u);
  // Memory holds 0x2211 here, yet the decoded 0xbeef must come back, with both reads still on the
  // bus.
  EXPECT_EQ(rc_f16(bus.cpu, 0x80ffff, 0xbeef, false), 0xbeef);
  EXPECT_EQ(bus.cycles, R({{0x80ffff, 0x11}, {0x800000, 0x22}}));
}

TEST(RcHelpers, DecodedOperandWinsOverTheBusButImmediatesComeFromTheBus) {
  CpuTestBus bus;
  bus.mem[0x808001] = 0x5a;
  bus.mem[0x808002] = 0xa5;
  EXPECT_EQ(rc_f8(bus.cpu, 0x808001, 0x77), 0x77);
  EXPECT_EQ(bus.cycles, R({{0x808001, 0x5a}}));
  // Without this, the read made by rc_f8 would break the empty-trace check on rc_adrImm.
  bus.clearCycles();
  // 8-bit immediate: no cycle for the address, the operation reads the image's byte.
  Cpu& c = *bus.cpu;
  c.mf = true;
  uint32_t low = 0;
  // With an 8-bit operand there is no second byte, so the returned high address is 0. The decoded
  // 0x77 is passed in but must not be used.
  EXPECT_EQ(rc_adrImm(bus.cpu, 0x808001, 0x77, &low, false), 0u);
  EXPECT_EQ(low, 0x808001u);
  EXPECT_TRUE(bus.cycles.empty());
  cpu_lda(bus.cpu, low, 0);
  EXPECT_EQ(c.a & 0xff, 0x5a);
  // 16-bit: the second byte's address, wrapping in the bank; xFlag follows xf instead.
  c.mf = false;
  EXPECT_EQ(rc_adrImm(bus.cpu, 0x80ffff, 0, &low, false), 0x800000u);
  // mf is still false, so the 0 returned next can only come from the last argument selecting xf.
  c.xf = true;
  EXPECT_EQ(rc_adrImm(bus.cpu, 0x808001, 0, &low, true), 0u);
}

TEST(RcHelpers, AddressingEdgeCases) {
  struct Case {
    const char* what;
    uint16_t dp, x;
    uint8_t db;
    bool xf;
    // The return value is the address of the operand's high byte; the low byte's address goes out
    // through the pointer.
    uint32_t (*adr)(Cpu*, uint32_t, uint32_t, uint32_t*);
    uint32_t v;
    uint32_t low, high;
    int idles;
  };
  // Fixes the write argument to false, so the idle depends on the index alone. With 0x12f0, X =
  // 0x10 gives 0x1300 and one idle, X = 0x0f gives 0x12ff and none, and a 16-bit index idles even
  // without a crossing. Capturing nothing lets the lambda convert to the function pointer in Case.
  auto abx = [](Cpu* c, uint32_t fa, uint32_t v, uint32_t* low) { return rc_adrAbx(c, fa, v, low, false); };
  // Data addresses carry into the next bank ($7EFFFF, then $7F0000), unlike instruction fetches.
  // Direct page stays in bank 0: 0xff80 + 0x90 wraps to 0x0010, and the nonzero low byte of dp
  // costs one idle.
  const Case cases[] = {
      {"abs across the bank end", 0, 0, 0x7e, false, rc_adrAbs, 0xffff, 0x7effff, 0x7f0000, 0},
      {"dp off a page boundary", 0xff80, 0, 0, false, rc_adrDp, 0x90, 0x000010, 0x000011, 1},
      {"dp on a page boundary", 0x0100, 0, 0, false, rc_adrDp, 0x90, 0x000190, 0x000191, 0},
      {"abs,X crossing a page", 0, 0x10, 0x12, true, abx, 0x12f0, 0x121300, 0x121301, 1},
      {"abs,X within a page", 0, 0x0f, 0x12, true, abx, 0x12f0, 0x1212ff, 0x121300, 0},
      {"abs,X with 16-bit index", 0, 0x0f, 0x12, false, abx, 0x12f0, 0x1212ff, 0x121300, 1},
  };
  for (const Case& k : cases) {
    CpuTestBus bus;
    Cpu& c = *bus.cpu;
    c.dp = k.dp;
    c.x = k.x;
    c.db = k.db;
    c.xf = k.xf;
    uint32_t low = 0;
    uint32_t high = k.adr(bus.cpu, 0x808001, k.v, &low);
    EXPECT_EQ(low, k.low) << k.what;
    EXPECT_EQ(high, k.high) << k.what;
    int idles = 0;
    for (const CpuCycle& cy : bus.cycles) idles += cy.kind == CpuCycle::idle;
    EXPECT_EQ(idles, k.idles) << k.what;
  }
}

// Where the branch polls: an NMI raised after cycle `raiseAfter` is seen or not.
TEST(RcHelpers, BranchPollOrder) {
  struct Case {
    bool taken;
    size_t raiseAfter;  // cycle index after which the NMI line goes up
    bool seen;
  };
  const Case cases[] = {
      {false, 0, false},  // not taken: poll, then the fetch read
      {true, 0, true},    // taken: read, poll, idle
      {true, 1, false},
  };
  for (const Case& k : cases) {
    CpuTestBus bus;
    // Cycle indexes start at 0. Raised after cycle 0, the NMI is too late for an untaken branch,
    // which has already polled, but in time for a taken one, which polls between its read and its
    // idle.
    bus.onCycle = [&](CpuTestBus& b, size_t i) {
      if (i == k.raiseAfter) b.cpu->nmiWanted = true;
    };
    // PC already stands past the two-byte branch at $8000, so the offset counts from here: 0x8002
    // - 4 = 0x7ffe.
    bus.cpu->pc = 0x8002;
    rc_branch(bus.cpu, k.taken, 0x808001, -4);
    EXPECT_EQ(bus.cpu->intWanted, k.seen) << k.taken << " " << k.raiseAfter;
    EXPECT_EQ(bus.cpu->pc, k.taken ? 0x7ffe : 0x8002);
    EXPECT_EQ(bus.cycles.front().kind, CpuCycle::read);
    EXPECT_EQ(bus.cycles.size(), k.taken ? 2u : 1u);
  }
}

// Each replay against the interpreter's routine on the same bytes: same cycles, same addresses.
TEST(RcHelpers, ReplaysMatchTheInterpretersAddressingRoutines) {
  using Replay = uint32_t (*)(Cpu*, uint32_t, uint32_t, uint32_t*, bool);
  using Live = uint32_t (*)(Cpu*, CpuFetchLive&, uint32_t*, bool);
// Adapts routines that have no write argument to the common signature, dropping the flag, so one
// loop can drive them all.
#define PLAIN(name, n)                                                                            \
  {#name, [](Cpu* c, uint32_t fa, uint32_t v, uint32_t* low, bool) { return rc_##name(c, fa, v, low); }, \
   [](Cpu* c, CpuFetchLive& f, uint32_t* low, bool) { return cpu_##name(c, f, low); }, n}
#define WRITE(name, n)                                                                                 \
  {#name, [](Cpu* c, uint32_t fa, uint32_t v, uint32_t* low, bool w) { return rc_##name(c, fa, v, low, w); }, \
   [](Cpu* c, CpuFetchLive& f, uint32_t* low, bool w) { return cpu_##name(c, f, low, w); }, n}
  struct Routine {
    const char* name;
    Replay replay;
    Live live;
    int operandBytes;
  };
  const Routine routines[] = {
      PLAIN(adrDp, 1),  PLAIN(adrDpx, 1), PLAIN(adrDpy, 1), PLAIN(adrIdp, 1), PLAIN(adrIdx, 1),
      WRITE(adrIdy, 1), PLAIN(adrIdl, 1), PLAIN(adrIly, 1), PLAIN(adrSr, 1),  PLAIN(adrIsy, 1),
      PLAIN(adrAbs, 2), WRITE(adrAbx, 2), WRITE(adrAby, 2), PLAIN(adrAbl, 3), PLAIN(adrAlx, 3),
  };
#undef PLAIN
#undef WRITE
  std::mt19937 rng(7);
  CpuTestBus live, replay;
  // Both buses need identical contents, so that a difference in the traces can only come from the
  // routines.
  for (uint32_t a = 0; a < (1u << 24); a++) live.mem[a] = replay.mem[a] = uint8_t(a * 2654435761u >> 13);
  for (size_t r = 0; r < std::size(routines); r++) {
    for (int t = 0; t < 200; t++) {
      Cpu st{};
      // Odd trials use a page-aligned direct page, even ones any value, to cover runs with and
      // without the extra idle.
      st.dp = t & 1 ? uint16_t(rng() & 0xff00) : uint16_t(rng());
      st.sp = uint16_t(rng());
      st.x = uint16_t(rng() & (t & 2 ? 0xff : 0xffff));
      st.y = uint16_t(rng() & (t & 2 ? 0xff : 0xffff));
      // Uses the same bit that masks X and Y above, since 8-bit index registers have a zero high
      // byte.
      st.xf = t & 2;
      st.db = uint8_t(rng());
      st.k = uint8_t(rng());
      // Every fifth trial puts the first operand byte at $FFFF, so longer operands wrap to $0000
      // of the same bank.
      st.pc = t % 5 == 0 ? uint16_t(0xfffe) : uint16_t(rng());
      bool write = t & 4;
      for (CpuTestBus* b : {&live, &replay}) {
        rc_putCpu(b->cpu, st);
        b->clearCycles();
      }
      uint32_t fa = (uint32_t(st.k) << 16) | uint16_t(st.pc + 1);
      uint32_t v = 0;
      // Assembles the operand low byte first, as the decoder would supply it: bytes 0x34, 0x12
      // give 0x1234. Reading mem directly adds no bus cycle.
      for (int i = 0; i < routines[r].operandBytes; i++) v |= uint32_t(live.mem[rc_fa(fa, i)]) << (8 * i);
      // The live routine fetches through PC, so it must start past the opcode. The replay gets the
      // same address as fa and keeps its PC on the opcode.
      live.cpu->pc = uint16_t(st.pc + 1);
      CpuFetchLive f;
      uint32_t lowLive = 0, lowReplay = 0;
      uint32_t highLive = routines[r].live(live.cpu, f, &lowLive, write);
      uint32_t highReplay = routines[r].replay(replay.cpu, fa, v, &lowReplay, write);
      ASSERT_EQ(lowLive, lowReplay) << routines[r].name;
      ASSERT_EQ(highLive, highReplay) << routines[r].name;
      ASSERT_EQ(live.cycles, replay.cycles) << routines[r].name << "\n  live:   " << cpu_cyclesText(live.cycles)
                                            << "\n  replay: " << cpu_cyclesText(replay.cycles);
      ASSERT_EQ(replay.cpu->pc, st.pc) << routines[r].name << ": a replay never moves PC";
    }
  }
}

}  // namespace
