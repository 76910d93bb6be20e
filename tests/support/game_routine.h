#pragma once
// Game routines from a listing on the twin consoles: the listing assembled at its addresses
// into a synthetic image, the bank's own manifest entries for its routines, and one call of a
// routine stepped until it returns, the native and the interpreting console compared after
// every hook call.
//
//   RcImage image;
//   listing_assemble(listing_mainLoop, &image, &error);
//   RcManifests man = listing_manifests(listing_mainLoop, rc_manifest_85);
//   image.randomizeImmediates(man, rng);
//   RcTwin twin(image, man);                          // twin.decodeLines: "" when all land
//   EXPECT_EQ(listing_caseDifferences(listing_mainLoop), "");
//   twin.setCpu(rc_longCall(twin, 0x85D220, kStop, 0x0400));
//   std::vector<RoutineStep> steps = rc_runTo(twin, kStop, 100, &difference);
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gen/rc_manifest.h"
#include "snes/cpu.h"
#include "tests/support/listing.h"
#include "tests/support/rc_harness.h"

// Every row at its address in its mode; "#imm" operands are marked for randomizeImmediates.
// False with the first failing row's message.
bool listing_assemble(const Listing& listing, RcImage* image, std::string* error);

// The runs and notes of a bank's manifest that start between the first and the last row of
// one of the listing's routines, each once.
RcManifests listing_manifests(const Listing& listing, const RcManifest& bank);

// Against the decoded case tables: "" when every row has its case and every case between a
// routine's first and last row is one of its rows; otherwise one line per difference.
std::string listing_caseDifferences(const Listing& listing);

// Branches, jumps and calls whose target lies inside one of the listing's routines but on no
// row of it: one line each, "" when there are none.
std::string listing_targetDifferences(const Listing& listing);

// The 16-bit immediate of the instruction at `insn` (its two operand bytes).
uint16_t rc_immediate(const RcImage& image, uint32_t insn);
// Puts a 16-bit immediate into the instruction at `insn`.
void rc_setImmediate(RcImage& image, uint32_t insn, uint16_t value);

// A word of work RAM ($7E:0000-$7F:FFFF, or a bank-$00 low-RAM address) on both consoles.
void rc_poke16(RcTwin& twin, uint32_t adr, uint16_t value);
uint16_t rc_peek16(const Snes* snes, uint32_t adr);

// The state of a long call of `entry` in `mode` with D = dp, DB = $7E and the stack pointer
// at sp before the call: the return address that makes its RTL land on `stop` is written below
// sp on both consoles. Change registers on the result, then pass it to twin.setCpu.
Cpu rc_longCall(RcTwin& twin, uint32_t entry, uint32_t stop, uint16_t dp, uint16_t sp = 0x1ff0,
                int mode = 0);

// One hook call of a routine run.
struct RoutineStep {
  uint32_t at;     // K:PC where it began
  bool hooked;     // a chunk ran
  uint64_t count;  // instructions run
};

// Steps the twin until the native console's K:PC is `stop`, at most `limit` steps, comparing the
// consoles' registers, clock and bus trace after every step and the whole machines at the end.
// A difference ends the run and is put into *difference, as is a run that never reaches `stop`.
std::vector<RoutineStep> rc_runTo(RcTwin& twin, uint32_t stop, size_t limit, std::string* difference);

// The hooked steps of a run, as (start address, instruction count) pairs.
std::vector<std::pair<uint32_t, uint64_t>> rc_hookedSteps(const std::vector<RoutineStep>& steps);

// A fixture for such runs: the test assembles its listings and stand-ins into `image` and sets
// `man`, then finish() fills the immediates at random, lets the test fix the values its
// scenarios need, and builds the twin.
class GameRoutineTest : public ::testing::Test {
 protected:
  // Routines around the listing, interpreted, each at its address (16-bit widths).
  void standIns(const std::vector<std::pair<uint32_t, const char*>>& routines);
  void finish(uint32_t seed, const std::function<void(RcImage&)>& fix);
  // rc_runTo, expecting no difference.
  std::vector<RoutineStep> run(uint32_t stop, size_t limit = 300);
  // Words of WRAM bank $7E on the native console, and on both.
  uint16_t word(uint16_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }
  void poke(uint16_t adr, uint16_t value) { rc_poke16(*twin, 0x7e0000 | adr, value); }

  RcImage image;
  RcManifests man;
  std::unique_ptr<RcTwin> twin;
};
