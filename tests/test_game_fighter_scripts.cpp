// The fighter move scripts, recoveries, throws, reaction handlers and long-jump veneers of bank
// $81, assembled from their listings at their addresses and run from the bank's own manifest
// entries, natively against the interpreter: the entries land on the listed instructions, and
// every path runs identically (registers, clock, bus trace, whole machine), through width
// changes that drop a return address, instructions that straddle window edges, jumps through
// class tables, inline data read as code, and the veneers.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_81.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/listing_fighter_scripts.h"
#include "tests/support/listing_twin_rig.h"

namespace {

// The listed ranges; $81:BC00-$81:C3FF and $81:F000-$81:FFFF are listed whole.
const std::initializer_list<ListingRange> kRanges = {
    {0x81BC00, 0x81C3FF}, {0x81EB09, 0x81EB4D}, {0x81EECA, 0x81EF1D}, {0x81EFA6, 0x81EFA9}, {0x81F000, 0x81FFFF}};

std::vector<uint8_t> words(std::initializer_list<uint16_t> list) {
  std::vector<uint8_t> out;
  for (uint16_t w : list) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}

// The class tables of the two reaction handlers and the choice table of the second.
void putTables(RcImage& image) {
  image.put(0x81F827, words({0xF839, 0xF8D9, 0xF96D, 0x0000}));
  image.put(0x81FE3C, words({0xFE57, 0xFE71, 0xFE97, 0xFEEE, 0xFF25, 0x0000}));
  image.put(0x81FE6B, words({0xFE71, 0xFE97, 0xFEEE}));
}

// Immediates that keep the loops short and the stores inside RAM.
constexpr std::pair<uint32_t, uint16_t> kSceneImmediates[] = {
    {0x81F326, 0x0C80},                                          // the throw's restart bank: X for its store
    {0x81F816, 0x00FF}, {0x81FE2B, 0x00FF},                      // class masks
    {0x81F45F, 0x0010},                                          // leap height
    {0x81FD1E, 0x0003}, {0x81FD23, 0x0002}, {0x81FD37, 0x0002}, {0x81FD6B, 0x0002},  // rush steps
    {0x81FBF5, 0x0002},                                          // facing wait passes
};

// Record words of the fighter (D = $0A00): own and opponent's slots, the opponent's record.
constexpr std::pair<uint32_t, uint16_t> kRecordWords[] = {{0x0A26, 4}, {0x0A5E, 6}, {0x0A64, 0x0C80}};

const ListingScene& scene() {
  static const ListingRig listed = [] {
    ListingRig r;
    std::string error;
    for (const Listing* l : {&listing_moveScripts, &listing_roundGuards, &listing_fighterHandlers}) {
      if (!r.add(*l, &error)) ADD_FAILURE() << error;
    }
    return r;
  }();
  static const ListingScene s{&listed, listing_manifests(rc_manifest_81, kRanges), putTables,
                              {std::begin(kSceneImmediates), std::end(kSceneImmediates)},
                              {std::begin(kRecordWords), std::end(kRecordWords)},
                              {{0x85E11A, "RTL\n"}}};  // the sound preset's target returns to its caller
  return s;
}

const char* const kSec = "SEC\nRTL\n";
const char* const kClc = "CLC\nRTL\n";
// A carry answer that shifts out of $7E:0AF0 bit by bit, one bit per call.
const char* const kCarrySequence = "LDA $0AF0\nLSR A\nSTA $0AF0\nRTL\n";
const std::string kProcHit = listing_procCallStandIn("SEC\n");
const std::string kProcMiss = listing_procCallStandIn("CLC\n");
const char* const kDistance0 = "LDA #$0000\nRTL\n";
const char* const kDistance40 = "LDA #$0040\nRTL\n";

constexpr uint32_t kNeutral = 0x81A87D;  // the shared end of moves, reached through the veneer

const ListingCase kMoveScriptCases[] = {
    {.name = "voiced move, box 0", .entry = 0x81BC1E, .end = 0x81C65A},
    {.name = "voiced move, hit", .entry = 0x81BC42, .standIns = {{0x85DF5D, kProcHit.c_str()}}, .end = 0x81C65A},
    {.name = "move from a reaction, miss", .entry = 0x81BC8C, .standIns = {{0x85DF5D, kProcMiss.c_str()}},
     .end = 0x81C65A},
    {.name = "move from a reaction, hit", .entry = 0x81BC8C, .standIns = {{0x85DF5D, kProcHit.c_str()}},
     .end = 0x81C65A},
    {.name = "preset recovery", .entry = 0x81BCCB, .end = 0x81C657},
    {.name = "play only a", .entry = 0x81BCFB, .end = 0x849F28},
    {.name = "play only b", .entry = 0x81BD1E, .end = 0x849F28},
    {.name = "two-stage move, miss", .entry = 0x81BD41, .standIns = {{0x85DF5D, kProcMiss.c_str()}},
     .end = 0x85DF73},
    {.name = "two-stage move, hit restarted the opponent", .entry = 0x81BD41,
     .standIns = {{0x85DF5D, kProcHit.c_str()}}, .ram = {{0x004A, 1}}, .end = 0x85DF73},
    {.name = "two-stage move, hit in another arena", .entry = 0x81BD41, .standIns = {{0x85DF5D, kProcHit.c_str()}},
     .ram = {{0x004A, 0}, {0x3270, 1}}, .end = 0x85DF73},
    {.name = "two-stage move, computer's follow-up", .entry = 0x81BD41,
     .standIns = {{0x85DF5D, kProcHit.c_str()}, {0x84A01B, kClc}}, .imms = {{0x81BDA0, 5}},
     .ram = {{0x004A, 0}, {0x3270, 0}, {0x327E, 5}}, .end = 0x84EA8F},
    {.name = "two-stage move, player's follow-up", .entry = 0x81BD41,
     .standIns = {{0x85DF5D, kProcHit.c_str()}, {0x84A01B, kSec}, {0x81AF97, kSec}}, .imms = {{0x81BDA0, 5}},
     .ram = {{0x004A, 0}, {0x3270, 0}, {0x327E, 5}}, .end = 0x84EA8F},
    {.name = "two-stage move, combination not held", .entry = 0x81BD41,
     .standIns = {{0x85DF5D, kProcHit.c_str()}, {0x84A01B, kSec}, {0x81AF97, kClc}}, .imms = {{0x81BDA0, 5}},
     .ram = {{0x004A, 0}, {0x3270, 0}, {0x327E, 5}}, .end = 0x85DF73},
    {.name = "two-stage move, no height wait", .entry = 0x81BD41, .standIns = {{0x85DF5D, kProcMiss.c_str()}},
     .imms = {{0x81BE11, 7}}, .ram = {{0x3252, 7}}, .end = 0x85DF73},
    {.name = "air attack a, hit", .entry = 0x81BE2C, .standIns = {{0x85DF5D, kProcHit.c_str()}}, .end = 0x83F39C},
    {.name = "air attack b, landed", .entry = 0x81BE55, .standIns = {{0x85DF5D, kProcMiss.c_str()}},
     .end = 0x83F39C},
    {.name = "per-kind speed, hit", .entry = 0x81BFD8, .standIns = {{0x85DF5D, kProcHit.c_str()}},
     .ram = {{0x4C14, 3}}, .end = 0x81C657},
    {.name = "per-kind speed, miss", .entry = 0x81BFD8, .standIns = {{0x85DF5D, kProcMiss.c_str()}},
     .ram = {{0x4C14, 7}}, .end = 0x81C657},
    {.name = "extra move, excluded kind", .entry = 0x81C346, .imms = {{0x81C352, 2}}, .ram = {{0x4C16, 2}},
     .end = 0x83F39C},
    {.name = "extra move, excluded action", .entry = 0x81C346,
     .standIns = {{0x83F638, kClc}, {0x83EF16, "LDA #$0005\nRTL\n"}},
     .imms = {{0x81C352, 1}, {0x81C357, 1}, {0x81C35C, 1}, {0x81C36B, 5}}, .ram = {{0x4C16, 2}}, .end = 0x83F39C},
    {.name = "extra move, move player", .entry = 0x81C346,
     .standIns = {{0x83F638, kClc}, {0x83EF16, "LDA #$0006\nRTL\n"}, {0x85DF5D, kProcHit.c_str()}},
     .imms = {{0x81C352, 1}, {0x81C357, 1}, {0x81C35C, 1}, {0x81C36B, 5}}, .ram = {{0x4C16, 2}}, .end = 0x83F39C},
};

const ListingCase kGuardCases[] = {
    {.name = "guard, round undecided", .entry = 0x81EB09, .ram = {{0x327E, 0}}, .end = 0x81FF00},
    {.name = "guard, the let-through code", .entry = 0x81EB09, .imms = {{0x81EB0E, 9}}, .ram = {{0x327E, 9}},
     .end = 0x81FF00},
    {.name = "guard, own side won", .entry = 0x81EB09, .imms = {{0x81EB0E, 9}}, .ram = {{0x327E, 4}, {0x0A02, 4}},
     .end = 0x81FF00},
    {.name = "guard, round lost: parked", .entry = 0x81EB09, .standIns = {{0x84A05C, kClc}},
     .imms = {{0x81EB0E, 9}}, .ram = {{0x327E, 3}, {0x0A02, 4}}, .end = 0x83F9E7},
    {.name = "guard, round lost: round script", .entry = 0x81EB09, .standIns = {{0x84A05C, kSec}},
     .imms = {{0x81EB0E, 9}, {0x81EB36, 1}, {0x81EB3E, 2}}, .ram = {{0x327E, 3}, {0x0A02, 4}, {0x4DFE, 1}, {0x30B2, 2}},
     .end = 0x84F0A8},
    {.name = "rounds won, player 1 counted, no match", .entry = 0x81EB25, .standIns = {{0x84A05C, kSec}},
     .imms = {{0x81EB36, 1}, {0x81EB3E, 2}}, .ram = {{0x4DFE, 0}, {0x2F04, 1}}, .end = 0x80FF00},
    {.name = "animation by kind pair", .entry = 0x81EECA, .end = 0x80FF00},
    {.name = "two-frame loop", .entry = 0x81EEEA, .x = 3, .y = 2, .end = 0x85DF73},
    {.name = "end of script", .entry = 0x81EFA6, .end = kNeutral},
};

// The decision and reaction handlers, their moves and the veneers.
const ListingCase kHandlerCases[] = {
    {.name = "decide by distance: approach, then the box attack", .entry = 0x81F14F,
     .standIns = {{0x849AC8, kDistance0}, {0x80FF64, kClc}, {0x84A024, kSec}, {0x83EF16, kDistance0}, {0x849FDB, kSec}},
     .imms = {{0x81F21D, 0x10}, {0x81F251, 0x10}, {0x81F186, 0x10}, {0x81F18F, 5}, {0x81F1D2, 0x10}},
     .ram = {{0x33FA, 1}}, .end = kNeutral},
    {.name = "decide by distance: the leap", .entry = 0x81F14F,
     .standIns = {{0x849AC8, kDistance0}, {0x80FF64, kSec}, {0x83F6D3, "LDA #$7FFF\nRTL\n"}},
     .imms = {{0x81F21D, 0x10}}, .end = kNeutral},
    {.name = "decide by distance: counts, then the throw", .entry = 0x81F14F,
     .standIns = {{0x849AC8, kDistance0}, {0x80FF64, kCarrySequence}, {0x84A024, kSec}, {0x83EF16, "LDA #$0005\nRTL\n"},
                  {0x80C9C1, "LDA #$0009\nRTL\n"}},
     .imms = {{0x81F21D, 0x10}, {0x81F251, 0x10}, {0x81F186, 0x10}, {0x81F18F, 5}, {0x81F19B, 3}},
     .ram = {{0x0AF0, 0x0006}}, .end = kNeutral},
    {.name = "decide by distance: hooked actions while the opponent rises", .entry = 0x81F14F,
     .standIns = {{0x849AC8, kDistance0}, {0x80FF64, kClc}, {0x84A024, kCarrySequence}, {0x83EF16, kDistance0},
                  {0x849FDB, kSec}},
     .imms = {{0x81F21D, 0x10}, {0x81F251, 0x10}, {0x81F186, 0x10}, {0x81F18F, 5}},
     .ram = {{0x33FA, 0x8000}, {0x0AF0, 0x0003}}, .end = 0x80D039},
    {.name = "counted move from afar, fast path", .entry = 0x81F24D,
     .standIns = {{0x849AC8, kDistance40}, {0x80F26D, kSec}, {0x80FF64, kSec}}, .imms = {{0x81F251, 0x10}, {0x81F25F, 5}},
     .ram = {{0x331E, 0}}, .end = kNeutral},
    {.name = "counted move, limit equal to the count", .entry = 0x81F298,
     .standIns = {{0x80C9B3, "LDA #$0010\nRTL\n"}, {0x80C916, kSec}}, .ram = {{0x331E, 0x10}}, .end = kNeutral},
    {.name = "counted move, limit below the count", .entry = 0x81F298,
     .standIns = {{0x80C9B3, "LDA #$000F\nRTL\n"}}, .ram = {{0x331E, 0x10}}, .end = 0x81FF00},
    {.name = "kind script from afar", .entry = 0x81F219, .standIns = {{0x849AC8, kDistance40}, {0x80FF64, kSec}},
     .imms = {{0x81F21D, 0x10}}, .end = 0x80D662},
    {.name = "fixed chance", .entry = 0x81F2EC, .end = 0x80FF00},
    {.name = "throw", .entry = 0x81F319, .end = kNeutral},
    {.name = "leap", .entry = 0x81F41A, .standIns = {{0x83F6D3, "LDA #$7FFF\nRTL\n"}}, .end = kNeutral},
    {.name = "preset animation", .entry = 0x81F50C, .end = 0x80FF00},
    {.name = "box attack, miss", .entry = 0x81F660, .standIns = {{0x85DF5D, kProcMiss.c_str()}}, .end = kNeutral},
    {.name = "box attack, hit that restarted", .entry = 0x81F660, .standIns = {{0x85DF5D, kProcHit.c_str()}},
     .ram = {{0x004A, 1}}, .end = kNeutral},
    {.name = "box attack, plain hit and follow-up", .entry = 0x81F660, .standIns = {{0x85DF5D, kProcHit.c_str()}},
     .ram = {{0x004A, 0}}, .end = kNeutral},
    {.name = "move then throw: cut short", .entry = 0x81F78C, .ram = {{0x0A2E, 1}}, .end = kNeutral},
    {.name = "move then throw: near", .entry = 0x81F78C, .standIns = {{0x849AC8, kDistance0}},
     .imms = {{0x81F91B, 0x10}}, .ram = {{0x0A2E, 0}}, .end = kNeutral},
    {.name = "move then numbered script", .entry = 0x81F78C, .standIns = {{0x849AC8, kDistance40}, {0x80FF64, kSec}},
     .imms = {{0x81F91B, 0x10}}, .ram = {{0x0A2E, 0}}, .end = 0x80D662},
    {.name = "move then two actions", .entry = 0x81F7D5, .end = kNeutral},
    {.name = "reaction by class: no action", .entry = 0x81F80C, .standIns = {{0x83EF16, kDistance0}}, .end = 0x80CBA3},
    {.name = "reaction by class: stance check", .entry = 0x81F80C,
     .standIns = {{0x83EF16, "LDA #$0100\nRTL\n"}, {0x849FDB, kClc}}, .imms = {{0x81F8DD, 0x0100}}},
    {.name = "reaction by class: repeat count", .entry = 0x81F80C,
     .standIns = {{0x83EF16, "LDA #$0200\nRTL\n"}, {0x80C9C1, "LDA #$0003\nRTL\n"}},
     .imms = {{0x81F971, 0x0200}, {0x81F9DD, 3}}, .end = 0x80D662},
    {.name = "reaction by class: empty class", .entry = 0x81F80C, .standIns = {{0x83EF16, "LDA #$0300\nRTL\n"}},
     .end = 0x80CBA3},
    {.name = "direct reaction", .entry = 0x81F839, .end = 0x81F84C},
    {.name = "stance check, first decision", .entry = 0x81F8D9, .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}},
     .imms = {{0x81F8DD, 2}, {0x81F8E2, 3}}},
    {.name = "stance check, opponent away", .entry = 0x81F924,
     .standIns = {{0x849FDB, kSec}, {0x849AC8, kDistance40}, {0x80C9F6, kClc}}, .imms = {{0x81F966, 0x10}},
     .end = 0x80CBA3},
    {.name = "stance check, opponent approaching", .entry = 0x81F924,
     .standIns = {{0x849FDB, kSec}, {0x849AC8, kDistance40}, {0x80C9F6, kSec}}, .imms = {{0x81F966, 0x10}}},
    {.name = "opponent near", .entry = 0x81F917, .standIns = {{0x849AC8, kDistance0}}, .end = 0x80FF00},
    {.name = "repeat check, decision", .entry = 0x81F96D, .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}},
     .imms = {{0x81F971, 2}, {0x81F976, 3}}, .end = 0x80D662},
    {.name = "repeat check, too few", .entry = 0x81F9D6, .standIns = {{0x80C9C1, "LDA #$0002\nRTL\n"}},
     .imms = {{0x81F9DD, 3}}, .end = 0x80CBA3},
    {.name = "random script", .entry = 0x81FA50, .end = 0x80C966},
    {.name = "sound preset", .entry = 0x81FA64, .end = 0x80FF00},
    {.name = "decide by timer, too early", .entry = 0x81FA6B,
     .standIns = {{0x80F26D, kClc}, {0x83F06C, kClc}, {0x849FDB, kSec}}, .imms = {{0x81FADA, 0x0100}},
     .ram = {{0x1906, 0}}, .end = 0x80C966},
    {.name = "decide by timer, limited sequence", .entry = 0x81FA6B,
     .standIns = {{0x80C9B3, "LDA #$0005\nRTL\n"}, {0x80C916, kSec}, {0x80FF49, "LDA #$0001\nRTL\n"}},
     .imms = {{0x81FADA, 0x0100}}, .ram = {{0x1906, 0x0200}, {0x331C, 5}}, .end = kNeutral},
    {.name = "decide by timer, facing wait", .entry = 0x81FA6B,
     .standIns = {{0x80F26D, kSec}, {0x80FF64, kSec}, {0x84A024, kSec}}, .imms = {{0x81FADA, 0x0100}, {0x81FA85, 1}, {0x81FC05, 1}},
     .ram = {{0x1906, 0}, {0x327E, 2}}, .end = 0x80C966},
    {.name = "rush attack, hit", .entry = 0x81FCED, .standIns = {{0x849BA5, kSec}}, .end = kNeutral},
    {.name = "rush attack, time-out and slide", .entry = 0x81FCED, .standIns = {{0x849BA5, kClc}, {0x84A024, kSec}},
     .ram = {{0x333A, 0xFF00}}, .end = kNeutral},
    {.name = "rush attack, time-out facing away", .entry = 0x81FCED, .standIns = {{0x849BA5, kClc}, {0x84A024, kClc}},
     .end = kNeutral},
    {.name = "random state, cut short", .entry = 0x81FDC4, .ram = {{0x0A2E, 1}}, .end = kNeutral},
    {.name = "random state, rush", .entry = 0x81FDC4, .standIns = {{0x849BA5, kSec}}, .ram = {{0x0A2E, 0}, {0x2D72, 0x8000}},
     .end = kNeutral},
    {.name = "random state, numbered stub", .entry = 0x81FDC4, .ram = {{0x0A2E, 0}, {0x2D72, 0x0001}}, .end = kNeutral},
    {.name = "second kind: no action", .entry = 0x81FE24, .standIns = {{0x83EF16, kDistance0}}, .end = 0x80CBA3},
    {.name = "second kind: empty class", .entry = 0x81FE24, .standIns = {{0x83EF16, "LDA #$0500\nRTL\n"}},
     .end = 0x80CBA3},
    {.name = "second kind: still opponent, far enough", .entry = 0x81FE24,
     .standIns = {{0x83EF16, "LDA #$0300\nRTL\n"}, {0x849AC8, "LDA #$0008\nRTL\n"}},
     .imms = {{0x81FEF2, 0x0300}, {0x81FF02, 0x0010}, {0x81FF0C, 0x0004}}, .ram = {{0x333C, 0}, {0x2D72, 1}},
     .end = kNeutral},
    {.name = "still opponent, random bit", .entry = 0x81FEEE,
     .standIns = {{0x83EF16, "LDA #$0300\nRTL\n"}, {0x849AC8, "LDA #$0008\nRTL\n"}},
     .imms = {{0x81FEF2, 0x0300}, {0x81FF02, 0x0010}}, .ram = {{0x333C, 0}, {0x2D72, 0x8000}}, .end = kNeutral},
    {.name = "still opponent, moving", .entry = 0x81FEEE, .standIns = {{0x83EF16, "LDA #$0300\nRTL\n"}},
     .imms = {{0x81FEF2, 0x0300}}, .ram = {{0x333C, 0x0100}}, .end = 0x80CBA3},
    {.name = "random or repeat, repeated", .entry = 0x81FE57,
     .standIns = {{0x83EF16, "LDA #$0005\nRTL\n"}, {0x80C9C1, "LDA #$0003\nRTL\n"}}, .imms = {{0x81FE5B, 5}, {0x81FE8F, 3}},
     .end = kNeutral},
    {.name = "random or repeat, random choice", .entry = 0x81FE57,
     .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}, {0x80F23E, "LDA #$0005\nRTL\n"}},
     .imms = {{0x81FE5B, 5}, {0x81FE60, 6}, {0x81FF9D, 3}, {0x81FFA2, 2}}},
    {.name = "by distance, near", .entry = 0x81FE71, .standIns = {{0x849AC8, "LDA #$0004\nRTL\n"}},
     .imms = {{0x81FE75, 8}, {0x81FE7D, 0x20}}, .end = kNeutral},
    {.name = "by distance, middle", .entry = 0x81FE71, .standIns = {{0x849AC8, "LDA #$0010\nRTL\n"}},
     .imms = {{0x81FE75, 8}, {0x81FE7D, 0x20}}, .end = kNeutral},
    {.name = "by distance, far", .entry = 0x81FE71, .standIns = {{0x849AC8, "LDA #$0020\nRTL\n"}},
     .imms = {{0x81FE75, 8}, {0x81FE7D, 0x20}}, .end = kNeutral},
    {.name = "stance check of the second kind, decision", .entry = 0x81FE97,
     .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}}, .imms = {{0x81FE9B, 2}, {0x81FEA0, 3}}, .ram = {{0x0A2E, 1}},
     .end = kNeutral},
    {.name = "stance check of the second kind, stance", .entry = 0x81FE97,
     .standIns = {{0x83EF16, "LDA #$0002\nRTL\n"}, {0x849FDB, kSec}, {0x849AC8, kDistance40}, {0x80C9F6, kSec}},
     .imms = {{0x81FE9B, 2}, {0x81F966, 0x10}}, .ram = {{0x0A2E, 1}}, .end = kNeutral},
    {.name = "direct or decide, direct", .entry = 0x81FF25, .standIns = {{0x83EF16, "LDA #$0007\nRTL\n"}},
     .imms = {{0x81FF29, 7}}, .ram = {{0x0A2E, 1}}, .end = kNeutral},
    {.name = "direct or decide, decision", .entry = 0x81FF25, .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}},
     .imms = {{0x81FF29, 7}, {0x81FF2E, 8}}},
    {.name = "fixed move, then the random pick", .entry = 0x81FF57, .ram = {{0x0A2E, 0}, {0x2D72, 0x0001}},
     .end = kNeutral},
    {.name = "stop, ground and face", .entry = 0x81FF8A, .end = 0x80FF00},
    {.name = "random choice index", .entry = 0x81FF96, .end = 0x81FF00},
    {.name = "opponent action veneer", .entry = 0x81FFBC, .end = 0x80FF00},
    {.name = "neutral veneer", .entry = 0x81FFC0, .end = kNeutral},
    {.name = "distance veneer", .entry = 0x81FFC4, .end = 0x80FF00},
    {.name = "resume veneer", .entry = 0x81FFE8, .end = 0x80CBA3},
};


TEST(GameFighterScripts, ManifestEntriesLandOnTheListedInstructions) {
  auto twin = listing_expectEntriesLand(*scene().listed, listing_manifests(rc_manifest_81, kRanges, true),
                                        {{0x206F, 271}, {0x2070, 64}, {0x207C, 174}, {0x207D, 161}, {0x207E, 164},
                                         {0x207F, 230}});
  // The windows listed whole hold mode-0 cases only.
  for (uint16_t chunk : {0x206F, 0x2070, 0x207C, 0x207D, 0x207E, 0x207F}) {
    EXPECT_EQ(rc_caseCount(chunk, 0), rc_caseCount(chunk, rc_allModes)) << std::hex << chunk;
  }
  EXPECT_NE(rc_findCase(0x81EB46, 1), nullptr);
  EXPECT_EQ(rc_findCase(0x81EB46, 0), nullptr);
  EXPECT_EQ(rc_findCase(0x81EB47, 0), nullptr);
}

TEST(GameFighterScripts, ListedPathsRunAsInterpreted) {
  listing_expectCaseGroups(scene(),
                           {{"move scripts", kMoveScriptCases, std::size(kMoveScriptCases)},
                            {"round guards", kGuardCases, std::size(kGuardCases)},
                            {"handlers", kHandlerCases, std::size(kHandlerCases)}},
                           3);
}

// Each veneer is one JML: the target gets every register and flag as they were; the veneers
// have cases in mode 0 only.
TEST(GameFighterScripts, VeneersChangeNothingButTheProgramCounter) {
  const std::pair<uint32_t, uint32_t> veneers[] = {
      {0x81FFBC, 0x83EF16}, {0x81FFC0, 0x81A87D}, {0x81FFC4, 0x849AC8}, {0x81FFE8, 0x80CBA3}};
  for (const auto& [veneer, target] : veneers) {
    for (int mode = 0; mode < 4; mode++) {
      SCOPED_TRACE(testing::Message() << std::hex << veneer << " mode " << mode);
      ListingCaseTwin ct;
      ct.build(scene(), {.name = "veneer", .entry = veneer}, 17 + mode);
      ASSERT_FALSE(HasFatalFailure());
      std::mt19937 rng(uint32_t(veneer) + mode);
      Cpu st = rc_randomCpu(rng, mode, false);
      st.irqWanted = st.nmiWanted = false;
      st.i = true;
      st.k = uint8_t(veneer >> 16);
      st.pc = uint16_t(veneer);
      ct.twin->setCpu(st);
      RcTwin::Step s = listing_stepMatching(*ct.twin);
      EXPECT_EQ(s.hooked, mode == 0);
      const Cpu& c = *ct.twin->native->cpu;
      EXPECT_EQ(listing_pc(*ct.twin), target);
      EXPECT_EQ(c.a, st.a);
      EXPECT_EQ(c.x, st.x);
      EXPECT_EQ(c.y, st.y);
      EXPECT_EQ(c.sp, st.sp);
      EXPECT_EQ(c.dp, st.dp);
      EXPECT_EQ(c.db, st.db);
      EXPECT_EQ(cpu_getFlags(&c), cpu_getFlags(&st));
    }
  }
}

// The round guard drops a 3-byte return address across SEP #$20 / REP #$20: its PLA at $EB46
// and the REP at $EB47 exist in mode 1 only.
TEST(GameFighterScripts, RoundGuardWidthChangeRunsInItsModesOnly) {
  struct Case {
    uint32_t entry;
    int mode;
    bool hooked;
    uint64_t count;  // up to the JML at $EB49
    int pulled;      // stack bytes the chain pulls
  };
  const Case cases[] = {
      {0x81EB43, 0, true, 5, 3}, {0x81EB44, 0, true, 4, 1}, {0x81EB46, 1, true, 3, 1}, {0x81EB47, 1, true, 2, 0},
      {0x81EB49, 0, true, 1, 0}, {0x81EB46, 0, false, 1, 0}, {0x81EB47, 0, false, 1, 0}, {0x81EB49, 1, false, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " mode " << k.mode);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "round guard", .entry = k.entry}, 5);
    ASSERT_FALSE(HasFatalFailure());
    Cpu st = *ct.twin->native->cpu;
    st.mf = rc_modeMf(k.mode);
    ct.twin->setCpu(st);
    uint16_t sp = st.sp;
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_EQ(s.hooked, k.hooked);
    EXPECT_EQ(s.hooked ? s.count : 1u, k.count);
    if (k.hooked) {
      EXPECT_EQ(listing_pc(*ct.twin), 0x84F0A8u);
      EXPECT_EQ(rc_mode(ct.twin->native->cpu), 0);
      // PLA of two bytes, then PLA of one: from $EB43 the three bytes of a return address.
      EXPECT_EQ(ct.twin->native->cpu->sp - sp, k.pulled);
    }
  }
}

// Instructions at the window edges: the PEA at $F7FE ends its window's chain and the next window
// goes on at $F801; the JSL at $FBFE returns into $FC02; a run ends with the STA at $BFFE
// whose last byte is $BFFF and the next window starts at $C000.
TEST(GameFighterScripts, InstructionsAtWindowEdgesHandOnToTheNextWindow) {
  struct Case {
    uint32_t entry;
    uint64_t count;      // the first chunk call
    uint32_t next;       // PC after it (after the callee's RTL for a call)
    bool call;
    uint64_t nextCount;  // the next window's chunk call
  };
  const Case cases[] = {
      {0x81F7FE, 1, 0x81F801, false, 3},  // PEA; then PEA, PHA and the JSL
      {0x81FBFE, 1, 0x81FC02, true, 4},   // JSL; then LDA, CMP, BEQ and the next JSL
      {0x81BFFB, 2, 0x81C000, false, 0},  // LDA, STA; then up to the process call's JSL
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "window edge", .entry = k.entry, .imms = {{0x81FC05, 1}}, .ram = {{0x327E, 2}}}, 9);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin& twin = *ct.twin;
    RcTwin::Step s = listing_stepMatching(twin);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count);
    if (k.call) {
      EXPECT_FALSE(listing_stepMatching(twin).hooked);  // the callee's RTL
    }
    EXPECT_EQ(listing_pc(twin), k.next);
    s = listing_stepMatching(twin);
    EXPECT_TRUE(s.hooked);
    if (k.nextCount) {
      EXPECT_EQ(s.count, k.nextCount);
    } else {
      EXPECT_EQ(s.count, 9u);  // LDA, STA, LDA, STA, STA, PEA, PEA, PHA, JSL
    }
  }
}

// Branches and jumps that stay in their window keep the chain going: the BRA at $F71E to the
// next instruction (a taken branch, with its cycle), the branch back into the previous routine
// at $FDC6 followed by a JMP to the veneer, jumps through the class and choice tables.
TEST(GameFighterScripts, TransfersInsideTheWindowKeepTheChainGoing) {
  struct Case {
    const char* name;
    uint32_t entry;
    int a, x;
    std::vector<std::pair<uint32_t, uint16_t>> ram;
    uint64_t count;
    uint32_t to;
  };
  const Case cases[] = {
      {"BRA to the next instruction", 0x81F71E, -1, -1, {}, 3, 0x80FF64},
      {"branch back, then the veneer", 0x81FDC4, -1, -1, {{0x0A2E, 1}}, 4, kNeutral},
      {"first class table", 0x81F815, 0x0100, -1, {}, 7, 0x81F8D9},
      {"second class table", 0x81FE2A, 0x0200, -1, {}, 7, 0x81FE97},
      {"choice table", 0x81FE68, -1, 2, {}, 1, 0x81FE97},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = k.name, .entry = k.entry, .ram = k.ram, .a = k.a, .x = k.x}, 21);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count);
    EXPECT_EQ(listing_pc(*ct.twin), k.to) << std::hex << listing_pc(*ct.twin);
  }
}

// Inline blocks after the calls of the reaction decision are decoded as code that no transfer
// reaches: run anyway, they behave as the interpreter runs those bytes (WAI waits, the WDM's
// chain ends where the block has no more cases, the JMP leaves for another window).
TEST(GameFighterScripts, InlineBlocksReadAsCodeRunAsInterpreted) {
  struct Case {
    uint32_t entry;
    uint64_t count;
    bool waiting;
    uint32_t to;  // PC after the call (0 when waiting)
  };
  const Case cases[] = {
      {0x81FEC3, 1, true, 0},          {0x81FEC7, 1, true, 0},        {0x81FEC4, 2, true, 0},
      {0x81FF3A, 1, false, 0x81FF3C}, {0x81F844, 1, false, 0x8181F8}, {0x81FEB0, 5, false, 0x83EF16},
      {0x81F92F, 5, false, 0x81F95A}, {0x81F8F2, 2, false, 0x81F8F6}, {0x81F982, 2, false, 0x81F986},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "inline block", .entry = k.entry}, 23);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count);
    EXPECT_EQ(ct.twin->native->cpu->waiting, k.waiting);
    if (k.to) {
      EXPECT_EQ(listing_pc(*ct.twin), k.to) << std::hex << listing_pc(*ct.twin);
    }
    if (k.entry == 0x81FF3A) {
      EXPECT_FALSE(listing_stepMatching(*ct.twin).hooked);  // no case after the block's first two bytes
    }
  }
}

}  // namespace
