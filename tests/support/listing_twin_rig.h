#pragma once
// A synthetic image built from routine listings at their addresses, with small stand-ins for the
// routines the listed code calls, and a runner that drives a twin console (chunks against the
// interpreter) along the listed code, comparing after every hook call.
//
//   ListingRig rig;
//   rig.add(listing_moveDispatch, &error);            // every row, "#imm" as image immediates
//   rig.standIn(0x849BA5, "SEC\nRTL\n", &error);      // a callee with a chosen answer
//   rig.fillStandIns(&error);                          // RTL/RTS for every other call target
//   RcManifests man = listing_manifests(rc_manifest_81, {{0x81A87D, 0x81ABFF}});
//   rig.image.randomizeImmediates(man, rng);
//   rig.setImmediate(0x81A945, 0x0081);                // an immediate the path needs
//   RcTwin twin(rig.image, man);
//   ListingRun run = listing_runTwin(twin, rig, 400);  // stops where no listed code is
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/listing.h"
#include "tests/support/rc_harness.h"

struct ListingRange {
  uint32_t first, last;  // 24-bit addresses, both included
};

class ListingRig {
 public:
  // Assembles every row at its address in its mode; an address listed in two modes must hold
  // the same bytes in both.
  bool add(const Listing& listing, std::string* error);
  // The test's own code at adr in place of a routine the listing calls (mode 0 widths).
  bool standIn(uint32_t adr, const std::string& source, std::string* error);
  // An RTL at every JSL target and an RTS at every JSR target (absolute operands) that no row
  // and no stand-in covers yet. Transfers by JMP and JML to such addresses stay uncovered: the
  // runner stops there.
  bool fillStandIns(std::string* error);
  // Overwrites the immediate operand of the instruction listed at rowAdr (any mode).
  void setImmediate(uint32_t rowAdr, uint16_t value);

  bool listed(uint32_t adr) const;  // a row starts here
  bool known(uint32_t adr) const;   // a row starts here or a stand-in covers adr
  // The rows of a listing that fall in the range, as (address, mode) with their lengths.
  const std::map<std::pair<uint32_t, int>, int>& rows() const { return rows_; }

  RcImage image;

 private:
  std::map<std::pair<uint32_t, int>, int> rows_;  // (address, mode) -> length
  std::set<uint32_t> standIns_;
  std::set<uint32_t> jslTargets_, jsrTargets_;
};

// The bank's own entries for several ranges at once (see RcManifests::from); with facts, the
// facts of the windows that lie wholly inside one of the ranges.
RcManifests listing_manifests(const RcManifest& bank, std::initializer_list<ListingRange> ranges,
                              bool facts = false);
// Appends the entries of `more` to `into` (two banks in one decode).
void listing_merge(RcManifests& into, const RcManifests& more);

// After a decode: every row has a case of its mode with the row's length, and in the windows
// `fullWindows` every case is a row. "" when both hold, else one line per fault.
std::string listing_checkCases(const ListingRig& rig, const std::vector<uint16_t>& fullWindows);

struct ListingRun {
  int steps = 0;               // hook calls made
  int hookedSteps = 0;         // of them, the ones a chunk ran
  uint64_t nativeInsns = 0;    // instructions the chunks ran
  uint32_t endPc = 0;          // K:PC where the run stopped
  std::vector<uint32_t> hookedAt;  // K:PC at the start of each hooked step
  std::string difference;      // the first difference between the consoles, "" if none
};

// Steps the twin while its K:PC starts a row or lies in a stand-in, at most maxSteps times,
// comparing registers, clock and bus trace after every step and the whole machine at the end.
ListingRun listing_runTwin(RcTwin& twin, const ListingRig& rig, int maxSteps);

// Puts both consoles at entry: mode 0, native mode, IRQs masked, data bank $7E, the given direct
// page, and a stack whose top holds a return address (for RTS and RTL) to $FF00 of the bank,
// respectively to $80:FF00, where nothing is listed.
void listing_start(RcTwin& twin, uint32_t entry, uint16_t directPage);
// Writes bytes into work RAM ($7E:0000 + offset) of both consoles.
void listing_poke(RcTwin& twin, uint32_t offset, const std::vector<uint8_t>& bytes);
// A 16-bit word of the native console's work RAM.
uint16_t listing_peekWord(const RcTwin& twin, uint32_t offset);

// One path through listed code: where it starts, what its callees answer, the immediates and
// work RAM words it needs, the registers it is given, and where it must stop.
struct ListingCase {
  const char* name;
  uint32_t entry;
  uint16_t dp = 0x0a00;
  std::vector<std::pair<uint32_t, const char*>> standIns = {};  // callee answers
  std::vector<std::pair<uint32_t, uint16_t>> imms = {};         // immediates the path needs
  std::vector<std::pair<uint32_t, uint16_t>> ram = {};          // work RAM words ($7E offsets)
  int a = -1, x = -1, y = -1;                                    // inputs, random when negative
  uint32_t end = 0;                                              // where the run stops (0: anywhere)
};

// What the cases of one group share: the assembled listings, the manifest entries decoded for
// them, the ROM tables their paths read, and the immediates and work RAM words that keep every
// run short and its stores inside RAM.
struct ListingScene {
  const ListingRig* listed;
  RcManifests manifests;
  std::function<void(RcImage&)> tables;
  std::vector<std::pair<uint32_t, uint16_t>> imms;
  std::vector<std::pair<uint32_t, uint16_t>> ram;
  // Routines reached by a long jump that return to the caller of the jumping routine.
  std::vector<std::pair<uint32_t, const char*>> standIns = {};
};

// Stand-ins that keep the stack as the real callees leave it (the VRAM queue drops the word
// pushed before its call, a process call returns at once with A as pushed and its three words
// gone, a spawn hands out one fixed record, the reaction decision goes on at the first address
// of the block after its call), added where the listings have no code of their own.
bool listing_addCalleeStandIns(ListingRig& rig, std::string* error);
// The process-call stand-in with its own code before the RTL (SEC, CLC: the called routine's
// carry answer), for $85:DF5D.
std::string listing_procCallStandIn(const char* beforeReturn);

// A twin for one case: the scene's listings with the case's stand-ins, the callee stand-ins,
// RTL/RTS everywhere else, the tables, random immediates from the seed with the scene's and the
// case's values on top, random work RAM with the scene's and the case's words, and the
// processor at the entry (listing_start) with the case's registers. Null with the reason.
std::unique_ptr<RcTwin> listing_buildCase(const ListingScene& scene, const ListingCase& k, uint32_t seed,
                                          ListingRig* rig, std::string* error);

// One case's twin with the rig it was built from.
struct ListingCaseTwin {
  ListingRig rig;
  std::unique_ptr<RcTwin> twin;
  // listing_buildCase; a failure to build is a test failure.
  void build(const ListingScene& scene, const ListingCase& k, uint32_t seed);
};

// Runs the case from seeds 1..seeds and expects each run identical on both consoles, off the
// listed code within maxSteps hook calls, entered by a chunk at the case's entry and stopped at
// the case's end address when it names one.
void listing_expectCaseRuns(const ListingScene& scene, const ListingCase& k, int seeds, int maxSteps = 2000);

// A named table of cases.
struct ListingCaseGroup {
  const char* name;
  const ListingCase* cases;
  size_t count;
};
// listing_expectCaseRuns for every case of every group, stopping at the first fatal failure.
void listing_expectCaseGroups(const ListingScene& scene, std::initializer_list<ListingCaseGroup> groups, int seeds);

// Decodes `withFacts` (the bank entries for the listed ranges, facts included) from the rig's
// image and expects no load-time report, a case for every row, only listed rows in the windows
// named, and those windows' stated totals. The twin stays alive so that the caller can look at
// the decoded cases.
std::unique_ptr<RcTwin> listing_expectEntriesLand(const ListingRig& rig, const RcManifests& withFacts,
                                                  std::initializer_list<std::pair<uint16_t, int>> fullWindows);

// One hook call, expecting both consoles identical afterwards (whole machine).
RcTwin::Step listing_stepMatching(RcTwin& twin);
// The native console's K:PC.
uint32_t listing_pc(const RcTwin& twin);
