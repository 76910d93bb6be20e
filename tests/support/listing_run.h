#pragma once
// Running routine listings as fixtures: place a listing's rows in a synthetic image, hold a
// bank's manifest entries against the rows, and step a twin console pair through a routine,
// native against interpreted, comparing after every step.
//
//   RcImage image;
//   listing_place(image, listing_mode7Scroll, &error);        // every row at its address
//   EXPECT_EQ(listing_compareManifest({&listing_mode7Scroll}, rc_runs_84, 0x84D1C9, 0x84D29D), "");
//   RcManifests man = RcManifests::from(rc_manifest_84, 0x84D000, 0x84D3FF, true);
//   RcTwin twin(image, man);
//   RcDrive d = rc_drive(twin, {0x809000}, 500);               // until K:PC = $80:9000
//   EXPECT_EQ(d.diff, "");
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/rc_manifest.h"
#include "tests/support/listing.h"
#include "tests/support/rc_harness.h"

// Assembles every row at its address in its mode ("#imm" stays an immediate of the image); an
// address listed in two modes is assembled once. False with the row's message on error, or when
// the rows of a routine are out of address order.
bool listing_place(RcImage& image, const Listing& listing, std::string* error);

// Rows whose bytes other rows or ROM tables already placed (overlapping decodes, table words
// decoded as code): each must assemble to the bytes the image holds. "" when all agree.
std::string listing_checkBytes(const RcImage& image, const Listing& listing);

// Walks every run of `runs` that starts in first..last with the rows' lengths: each case must be
// a row of the listings in the run's mode, the run must end where it says (count and last), and
// every row in first..last must be a case of exactly one run. "" when all agree.
std::string listing_compareManifest(const std::vector<const Listing*>& listings, const RcRun* runs,
                                    uint32_t first, uint32_t last);

// The 24-bit address at which the row that starts at `addr` (mode `mode`) ends, plus one.
uint32_t listing_next(const Listing& listing, uint32_t addr, int mode);

struct RcDrive {
  int steps = 0;            // hook calls made
  int hookedSteps = 0;      // calls in which a chunk ran
  uint64_t nativeInsns = 0;  // instructions the chunks ran
  bool stopped = false;     // reached one of the stop addresses
  std::string diff;         // the first difference between the consoles, "" when none
  std::vector<uint32_t> starts;  // K:PC at the start of each call
  bool visited(uint32_t adr) const;
};

// Steps the twin (RcTwin::step) until K:PC is one of `stops` or `maxSteps` calls have been
// made, comparing registers, clock, bus trace and the whole machine after every call; stops at
// the first difference.
RcDrive rc_drive(RcTwin& twin, const std::vector<uint32_t>& stops, int maxSteps);

// One twin step in which the NMI line rises on both consoles after cycle `cycle` of the step
// (none when cycle is negative).
RcTwin::Step rc_stepWithNmiAt(RcTwin& twin, long cycle);

// The 16-bit word at a WRAM address ($7E:0000-$7F:FFFF as 0-$1FFFF) of a console.
uint16_t rc_ramWord(const Snes* snes, uint32_t wram);
// Stores the same word into the WRAM of both consoles of the twin.
void rc_pokeWord(RcTwin& twin, uint32_t wram, uint16_t value);
// Writes the immediate operand of the instruction at `addr` (bytes from addr + 1 on, low first;
// `bytes` is 1 for an 8-bit immediate).
void rc_setImmediate(RcImage& image, uint32_t addr, uint16_t value, int bytes = 2);

// Stand-ins for the routines a listing calls: each source assembled at its address with 16-bit
// registers. False with the message on error.
struct RcStub {
  uint32_t addr;
  const char* source;
};
bool rc_putStubs(RcImage& image, const std::vector<RcStub>& stubs, std::string* error);

// A stand-in for the process kernel's proc_call ($85:DF5D): drops the target words and A that
// the caller pushed (PEA, PEA, PHA) from under the return address and returns to the caller.
extern const char* const rc_procCallStub;

// Puts both processors at `entry` in `mode` (not emulation), with the data bank and direct page
// given and the stack at $1FF0; with callBytes 3 (long call) or 2 (short call) a return address
// to bank:$9000 is pushed first. Returns that return address (the address to stop at).
uint32_t rc_enter(RcTwin& twin, uint32_t entry, int mode, uint8_t db, uint16_t dp, int callBytes);

// A stretch of a bank whose manifest entries a fixture decodes; with wholeWindows the stretch
// is whole windows, whose stated counts the decoder checks too.
struct RcListingRange {
  const RcManifest* bank;
  uint32_t first, last;
  bool wholeWindows;
};

// An immediate a fixture fixes (loop bounds, pointers into scratch WRAM): the operand of the
// instruction at `insn`, `bytes` wide.
struct RcListingImmediate {
  uint32_t insn;
  uint16_t value;
  int bytes = 2;
};

// What a listing fixture holds: the image, the manifest entries of its stretches, the twin
// consoles, and reads and writes of both consoles at once.
class RcRig {
 public:
  // A fresh image with the listing and the stand-ins placed and the entries of the ranges
  // collected ("" or what went wrong). ROM data goes in between this and start().
  std::string begin(const Listing& listing, const std::vector<RcListingRange>& ranges,
                    const std::vector<RcStub>& stubs);
  // Random immediates from the seed, then the fixed ones; the twin consoles (the decoder's
  // lines are in twin->decodeLines); random WRAM. "" or what went wrong.
  std::string start(uint32_t seed, const std::vector<RcListingImmediate>& immediates);
  // begin(), then `tables` (ROM data), then start() with both lists of immediates: "" when
  // the consoles are up and the decoder found every run where the manifests say, else what
  // went wrong or the decoder's lines.
  std::string build(const Listing& listing, const std::vector<RcListingRange>& ranges,
                    const std::vector<RcStub>& stubs, const std::function<void()>& tables, uint32_t seed,
                    const std::vector<RcListingImmediate>& immediates,
                    const std::vector<RcListingImmediate>& extra = {});

  void putWords(uint32_t adr, const std::vector<uint16_t>& words);
  uint16_t imm(uint32_t insn) const;  // the 16-bit immediate of the instruction at insn
  uint16_t word(uint32_t wram) const;  // of the native console
  void poke(uint32_t wram, uint16_t value);
  void setA(uint16_t value);
  void setX(uint16_t value);
  void setY(uint16_t value);
  uint32_t pc() const;  // K:PC of the native console

  RcImage image;
  RcManifests man;
  std::unique_ptr<RcTwin> twin;
  std::mt19937 rng;
};
