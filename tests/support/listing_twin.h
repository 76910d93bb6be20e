#pragma once
// Listings on twin consoles: the rows of routine listings assembled at their addresses in a
// synthetic image, stand-ins where their calls and jumps leave the listed code, and a walk that
// runs a routine one hook call at a time, natively on one console and interpreted on the other,
// until it leaves the listed code.
//
//   class Area : public ListingTwinTest {
//     const ListingFixture& fixture() const override {
//       static const ListingFixture f = [] {
//         ListingFixture f({&listing_introSequence}, {0x83});  // rows, stand-ins, exit $83:FFF0
//         f.entries(rc_manifest_83, 0x83B451, 0x83BBFF);      // the game's own entries there
//         return f;
//       }();
//       return f;
//     }
//   };
//   TEST_F(Area, Case) {
//     randomize(1);                                   // the image's immediates
//     start(0x83B86A, 0, 7);                          // twin consoles, random RAM, PC and mode
//     listing_pushReturn(*twin, ListingFixture::exitIn(0x83), false);  // as a JSR would
//     ListingWalk w = walk();                         // fails the case on any disagreement
//   }
//
// At every step the walk compares registers, clock and bus trace (every 16 steps and at its
// end the whole machine); it also checks that a row reached in its own mode ran natively
// (unless an interrupt, wait or stop preempted the hook) and that a chain during which vertical
// blank began or ended, or the frame ended, stopped right after the instruction in which that
// happened.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/listing.h"
#include "tests/support/rc_harness.h"

struct ListingWalkStep {
  uint32_t at;     // K:PC before the step
  uint8_t mode;    // the mode before the step
  uint16_t sp;     // the stack pointer before the step
  bool native;     // a chunk ran
  uint64_t count;  // instructions the chunk ran (1 when it did not)
};

struct ListingWalk {
  std::vector<ListingWalkStep> steps;
  std::string failure;      // the first disagreement or fault; "" when none
  uint32_t end = 0;         // K:PC where the walk stopped
  bool atExit = false;      // stopped at an exit (not by leaving the code or by a limit)
  uint64_t nativeInsns = 0;  // instructions run by chunks
  uint64_t interpreted = 0;  // steps the interpreter ran
  // Steps that started at adr (any mode).
  int visits(uint32_t adr) const;
  // Whether some step started at adr in mode and ran natively.
  bool ranNatively(uint32_t adr, int mode) const;
};

struct ListingWalkLimits {
  int steps = 4000;
  uint64_t instructions = 400000;
  // The console pays the sound unit's cycles at the end of snes_runFrame, which a walk never
  // calls: a state more than about a second of unpaid sound cycles deep no longer loads.
  uint32_t frames = 30;
};

class ListingCode {
 public:
  // Assembles every row of the listing at its address (an address listed in two modes once).
  bool add(RcImage& image, const Listing& listing, std::string* error);
  // Assembles a stand-in of the test's own at adr, over an automatic one (putStandIns leaves a
  // target that a stand-in already holds).
  bool addStandIn(RcImage& image, uint32_t adr, const std::string& source, std::string* error);
  // For every JSL, JSR, JML and JMP (absolute) whose target is not a row: RTL at a JSL's target,
  // RTS at a JSR's, an exit at a jump's. Targets that assembled bytes already hold are left.
  void putStandIns(RcImage& image);
  // An exit (an address the walk stops at, holding STP) at bank:$FFF0.
  uint32_t exitIn(RcImage& image, uint8_t bank);

  bool isRow(uint32_t adr, int mode) const { return rows_.count({adr, uint8_t(mode)}) != 0; }
  bool isExit(uint32_t adr) const { return exits_.count(adr) != 0; }
  // Rows, stand-ins, exits and the blank image's interrupt return.
  bool isKnown(uint32_t adr) const;
  // The listed rows of one routine's first address and mode, for sweeps over every routine.
  struct Entry {
    const char* name;
    uint32_t addr;
    uint8_t mode;
  };
  const std::vector<Entry>& entries() const { return entries_; }

  // Runs hook calls on the twin until the PC is at an exit or outside the known code, a limit
  // is reached or the consoles disagree. `after` sees every step (the traces still hold it).
  ListingWalk walk(RcTwin& twin, ListingWalkLimits limits = {},
                   const std::function<void(const ListingWalkStep&)>& after = {}) const;

 private:
  bool occupied(uint32_t adr) const { return bytes_.count(adr) != 0; }
  void occupy(uint32_t adr, size_t length);
  std::set<std::pair<uint32_t, uint8_t>> rows_;
  std::set<uint32_t> rowAddrs_, standIns_, exits_, bytes_;
  std::vector<std::pair<uint32_t, std::string>> targets_;  // outside targets: address, mnemonic
  std::vector<Entry> entries_;
};

// Pushes a return address to `to` on both consoles' stacks, as JSR (2 bytes, to - 1) or JSL
// (3 bytes, with the bank) made at `to` would.
void listing_pushReturn(RcTwin& twin, uint32_t to, bool longCall);

// Sets the immediate of the instruction at adr (its opcode's address) to value, in `bytes` bytes.
void listing_setImmediate(RcImage& image, uint32_t adr, uint16_t value, int bytes);

// A processor state for a routine entry: mode's widths, native (e false), random A, X, Y and
// flags, no interrupt pending, stack at sp, data bank db, direct page dp.
Cpu listing_entryState(std::mt19937& rng, uint32_t at, int mode, uint16_t sp, uint8_t db, uint16_t dp);

// The image a group of cases starts from: listings, their stand-ins, exits in the given banks
// and the game's manifest entries for the listed stretches (their window facts too).
struct ListingFixture {
  RcImage image;
  ListingCode code;
  RcManifests manifests;
  std::string error;  // the first listing that did not assemble

  ListingFixture(std::initializer_list<const Listing*> listings, std::initializer_list<uint8_t> exitBanks);
  // Adds the entries of m whose runs start in first..last.
  ListingFixture& entries(const RcManifest& m, uint32_t first, uint32_t last);
  static uint32_t exitIn(uint8_t bank) { return uint32_t(bank) << 16 | 0xfff0; }
};

// Cases on twin consoles built from a fixture's image: each case copies the image, gives it
// its own immediates, starts the twin at a routine and walks it.
class ListingTwinTest : public ::testing::Test {
 protected:
  virtual const ListingFixture& fixture() const = 0;
  void SetUp() override;
  // Random immediates for the image (a case may then set some of its own), before start().
  void randomize(uint32_t seed);
  // The data bank the routine at `at` runs with.
  virtual uint8_t dataBankAt(uint32_t at) const { return 0x7e; }
  // The twin consoles (the decoder must report nothing); random work RAM; the processor at `at`
  // in `mode` with the stack at kStack, direct page dp and the routine's data bank.
  void start(uint32_t at, int mode, uint32_t seed, uint16_t dp = 0x0400);
  // Changes the native console, then gives the interpreting one the same machine.
  void onBoth(const std::function<void(Snes*)>& change);
  // Walks from the current state; a disagreement fails the case.
  ListingWalk walk(ListingWalkLimits limits = {}, const std::function<void(const ListingWalkStep&)>& after = {});
  // Puts the fixture's image back (the case's immediates and stand-ins are dropped).
  void restoreImage();
  // Every routine of the fixture from its first row, each on its own random immediates, work RAM
  // and registers, called as by a JSL from the exit of its bank.
  void sweepRoutines(uint32_t seed, ListingWalkLimits limits);
  // Every row of the listing has a case decoded from its own bytes (opcode, length), every
  // transfer into one of its routines lands on a row, and the decoder reports nothing for the
  // fixture's image.
  void expectRowCases(const Listing& listing);
  Snes* native() { return twin->native; }
  Cpu* cpu();

  static constexpr uint16_t kStack = 0x1f80;
  RcImage image;
  ListingCode code;
  std::unique_ptr<RcTwin> twin;
};
