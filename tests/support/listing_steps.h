#pragma once
// More for running listings (listing.h) in the differential harness (rc_harness.h), beside
// game_routine.h: a listing checked against the bank manifest's runs without decoding, an
// immediate of either width set from a listing row, and a twin stepped while a condition holds,
// counting what the interpreter ran inside a watched range.
//
//   listing_assemble(listing_soundDriver, &image, &error);         // game_routine.h
//   listing_checkManifest(listing_soundDriver, rc_manifest_84, 0x848000, 0x848BFF);  // "" = agree
//   image.randomizeImmediates(manifests, rng);
//   listing_setImmediate(image, listing_soundDriver, 0x848128, 0xCC);  // an 8-bit one, by its row
//   auto twin = listing_newTwin(image, manifests, listing_callerState(0x80F000, 0, 0x80));
//   ListingRun r = listing_runUntil(*twin, 0x80F00A, 5000);        // r.fault is "" when both agree
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gen/rc_manifest.h"
#include "tests/support/game_routine.h"
#include "tests/support/listing.h"
#include "tests/support/rc_harness.h"

// The routine of that name, or null.
const ListingRoutine* listing_routine(const Listing& listing, const char* name);

// Writes value into the immediate operand of the listed instruction at addr (in the row's own
// width). False when no row there has an "#imm".
bool listing_setImmediate(RcImage& image, const Listing& listing, uint32_t addr, uint16_t value);

// Compares the manifest's runs that start in first..last with the rows: each case of a run must
// be a row (address and mode) and the run must end on its last address; every row in the range
// must be decoded by exactly one run. "" when they agree, else one line per disagreement.
std::string listing_checkManifest(const Listing& listing, const RcManifest& manifest, uint32_t first,
                                  uint32_t last);

// The same over each routine's own range (its first to its last row), for a listing that holds
// some routines of a window only.
std::string listing_checkRoutines(const Listing& listing, const RcManifest& manifest);

// The state of a caller at org (24-bit) in native mode with 16-bit registers: S = $1FF0, the
// given D and DB, A, X and Y.
Cpu listing_callerState(uint32_t org, uint16_t dp, uint8_t db, uint16_t a = 0, uint16_t x = 0, uint16_t y = 0);
// Two consoles from the image with the manifests decoded (null when the report is not empty, the
// lines in *report), work RAM filled from the seed, then the state set. A fixture drops its old
// twin first: a twin's end drops the case tables.
std::unique_ptr<RcTwin> listing_newTwin(const RcImage& image, const RcManifests& manifests, const Cpu& state,
                                        uint32_t seed = 7, std::string* report = nullptr);

struct ListingRun {
  int steps = 0;          // hook calls (and single interpreted instructions)
  int hooked = 0;         // of them, calls in which a chunk ran
  uint64_t native = 0;    // instructions the chunks ran
  bool reached = false;   // the native console stands at the stop address
  int missed = 0;         // interpreted instructions inside the watched range (no interrupt due)
  uint32_t firstMiss = 0; // the address of the first of them
  std::string fault;      // the first difference between the consoles, "" when none
};

// Steps the twin while more(native console) holds, at most maxSteps, comparing registers, clock
// and bus trace after every step and the whole machine every wholeEvery steps (0: never) and at
// the end. Instructions that the interpreter ran at addresses watchFirst..watchLast are counted.
ListingRun listing_runWhile(RcTwin& twin, const std::function<bool(const Snes*)>& more, int maxSteps,
                            int wholeEvery = 1, uint32_t watchFirst = 1, uint32_t watchLast = 0);
// The same until the native console's K:PC is stop (24-bit); reached tells whether it got there.
ListingRun listing_runUntil(RcTwin& twin, uint32_t stop, int maxSteps, int wholeEvery = 1,
                            uint32_t watchFirst = 1, uint32_t watchLast = 0);
