// The round display and fighter action scripts of bank $83 and the move-start dispatch and
// special-move command lists of bank $81, assembled from their listings at their addresses and
// run from the banks' own manifest entries, natively against the interpreter: the entries land
// on the listed instructions, and every path runs identically (registers, clock, bus trace,
// whole machine) through branches, block moves, width changes, computed and indirect jumps,
// data read as code, and calls whose return lies in the next window.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gen/bank_81.h"
#include "gen/bank_83.h"
#include "gen/rc_helpers.h"
#include "snes/snes.h"
#include "tests/support/listing_move_lists.h"
#include "tests/support/listing_twin_rig.h"

namespace {

// The ranges of the two banks that the listings hold: every case of $83:D000-$83:EBFF and of
// $81:A87D-$81:BBFF (the grid builder's cases before $81:A87D belong to the sprite assembly).
const std::initializer_list<ListingRange> kRanges83 = {{0x83D000, 0x83EBFF}};
const std::initializer_list<ListingRange> kRanges81 = {{0x81A87D, 0x81BBFF}};

RcManifests realEntries() {
  RcManifests man = listing_manifests(rc_manifest_83, kRanges83);
  listing_merge(man, listing_manifests(rc_manifest_81, kRanges81));
  return man;
}

// Immediates that bound the loops (starts, ends, block-move lengths) so that every run stays
// short; the image's other immediates are random.
constexpr std::pair<uint32_t, uint16_t> kLoopBounds[] = {
    {0x83D00A, 0x000F}, {0x83D00D, 0x0003},                      // bar scan: mask, fill value
    {0x83D040, 0x0000}, {0x83D04C, 0x000C},                      // flash preset
    {0x83D081, 0x0000}, {0x83D092, 0x0008}, {0x83D0A6, 0x0000}, {0x83D0B3, 0x0008},  // colour runs
    {0x83D155, 0x0000}, {0x83D163, 0x0004}, {0x83D16A, 0x0000}, {0x83D175, 0x0003},  // name tiles
    {0x83D202, 0x001F}, {0x83D237, 0x001F},                      // the two name block moves
    {0x83D2FB, 0x0000}, {0x83D308, 0x0010},                      // message colours
    {0x83D45D, 0x0000}, {0x83D46A, 0x0008},                      // caption colours
    {0x83D4C1, 0x0000}, {0x83D4D3, 0x0006}, {0x83D4DA, 0x0000}, {0x83D4E9, 0x0005},  // first tail
    {0x83D518, 0x2000}, {0x83D51B, 0x2002}, {0x83D51E, 0x003F},  // text-buffer preset
    {0x83D527, 0x0100}, {0x83D533, 0x0120}, {0x83D54A, 0x0200}, {0x83D556, 0x0210},  // clears
    {0x83D570, 0x0000}, {0x83D582, 0x0006}, {0x83D589, 0x0000}, {0x83D598, 0x0004},  // second tail
    {0x83D601, 0x0000}, {0x83D617, 0x0040}, {0x83D625, 0x0060},  // first loader: copy, fill
    {0x83D67F, 0x0000}, {0x83D695, 0x0040}, {0x83D6A3, 0x0060},  // second loader
    {0x83D6AB, 0x0000}, {0x83D6B8, 0x0004}, {0x83D6CC, 0x0100}, {0x83D6D6, 0x0104},  // strip, run
    {0x83DCB4, 0x000F},                                          // dispatcher bound
    {0x83DFAA, 0x0002}, {0x83DFAF, 0x0002}, {0x83DFD3, 0x0002}, {0x83DFE3, 0x0002},  // hit-test passes
    {0x83E6B2, 0x0002}, {0x83E6B7, 0x0003},                      // grab hold: sound interval, passes
    {0x83DD31, 0x0002}, {0x83DE94, 0x0000},                      // grab passes, drop line offset
    {0x83E373, 0x0002}, {0x83E387, 0x0002},                      // timed hit test loops
    {0x83E456, 0x0010}, {0x83E51B, 0x0200},                      // rising: velY up, leave at the first pass
    {0x83E89C, 0x0002}, {0x83E8AC, 0x0002},                      // leap hit-test intervals
    {0x83E9B1, 0x0200}, {0x83E9BC, 0x0050},                      // rise level, reappearance height
    {0x83EA55, 0x0000}, {0x83EA7F, 0x0002},                      // glide height, glide passes
    {0x83E7C3, 0x0003}, {0x83EB7E, 0x0002},                      // spawned test, lunge passes
    {0x83D07E, 0x0000}, {0x83D0A3, 0x0000},                      // colour runs from the palette's start
    {0x83D1FF, 0x4000}, {0x83D234, 0x4040},                      // name copies away from the stack
    {0x83D113, 0x0B00}, {0x83D1CC, 0x0B00}, {0x83D24E, 0x0B00}, {0x83D2AA, 0x0B00}, {0x83D2D8, 0x0B00},
    {0x83D349, 0x0B00}, {0x83D42E, 0x0B00}, {0x83DC52, 0x0B00}, {0x83DC84, 0x0B00},  // the text page
    {0x83D5C1, 0x0C00}, {0x83D63F, 0x0C00},                      // the decompressor's page
    {0x81A945, 0x0081},                                          // bank of the per-kind tables
    {0x81A91D, 0xB600}, {0x81A92C, 0xB600}, {0x81A93B, 0xB600}, {0x81A940, 0xB600}, {0x81A966, 0xB600},
    {0x81A975, 0xB600}, {0x81A97A, 0xB600}, {0x81A97F, 0xB600}, {0x81A984, 0xB600}, {0x81AACE, 0xB600},
    {0x81AAEC, 0xB600}, {0x81AC0D, 0xB600}, {0x81AC8A, 0xB600},  // every stub: the list table
};

// Record words of the running fighter (D = $0A00): own slot, opponent's slot, and the value the
// lunge stores through.
constexpr std::pair<uint32_t, uint16_t> kRecordWords[] = {{0x0A26, 4}, {0x0A5E, 6}, {0x0A0A, 0x0C40}};

// ROM data the paths read: the jump tables of the dispatchers, a per-kind table of command lists
// at $81:B600, and the fighter kinds' tile tables.
std::vector<uint8_t> words(std::initializer_list<uint16_t> list) {
  std::vector<uint8_t> out;
  for (uint16_t w : list) {
    out.push_back(uint8_t(w));
    out.push_back(uint8_t(w >> 8));
  }
  return out;
}

void putTables(RcImage& image) {
  image.put(0x83DCC1, words({0xDCDF, 0xDF72, 0xE072, 0xE584, 0xE766, 0xE76F, 0xEB32, 0xDD10, 0xDE60, 0xE133, 0xE350,
                             0xE436, 0xE837, 0xE97E, 0xEA1C}));
  image.put(0x81A901, words({0xA913, 0xA922, 0xA931, 0xA940, 0xA95C, 0xA96B, 0xA97A, 0xA97F, 0xA984}));
  image.put(0x81AABB, words({0xAACD, 0xAACE, 0xAAEC, 0xAC0D, 0xAC8A, 0xAC89}));
  image.put(0x81B600, words({0xACA9, 0xACC6, 0xAE36, 0xAE42, 0xAF1C, 0xB00B, 0xB0C3, 0xB0E0, 0xB0F1, 0xB115,
                             0xB2AA, 0xB31A, 0xB33F, 0xB38D, 0xB3A0, 0xB425, 0xB437, 0xB449, 0xAC89}));
  std::vector<uint16_t> blocks(17, 1), offsets, columns;
  for (uint16_t k = 0; k < 17; k++) {
    offsets.push_back(uint16_t(k * 16));
    columns.push_back(uint16_t(k * 2));
  }
  auto put = [&](uint32_t at, const std::vector<uint16_t>& v) {
    for (size_t i = 0; i < v.size(); i++) image.put(at + uint32_t(2 * i), words({v[i]}));
  };
  put(0x83D704, offsets);
  put(0x83D726, offsets);
  put(0x83D748, blocks);
  put(0x83D76A, columns);
}

// The three listings, assembled once, with what every case shares.
const ListingScene& scene() {
  static const ListingRig listed = [] {
    ListingRig r;
    std::string error;
    for (const Listing* l : {&listing_roundDisplay, &listing_actionScripts, &listing_moveDispatch}) {
      if (!r.add(*l, &error)) ADD_FAILURE() << error;
    }
    return r;
  }();
  static const ListingScene s = [] {
    ListingScene sc{&listed, realEntries(), putTables, {std::begin(kLoopBounds), std::end(kLoopBounds)},
                    {std::begin(kRecordWords), std::end(kRecordWords)}};
    sc.ram.push_back({0x2ef8, 3});  // fighter kinds inside the kind tables
    sc.ram.push_back({0x30a6, 5});
    sc.ram.push_back({0x2ec6, 0});       // camera height: the drop's line lies above the fighter
    sc.ram.push_back({0x3632, 0x0100});  // the fighter's height
    sc.ram.push_back({0x0a76, 0x0050});  // its ground line, where the rise-and-drop lands
    sc.standIns.push_back({0x85E5FC, "LDA #$0003\nRTL\n"});  // the divider: a short leap
    return sc;
  }();
  return s;
}



const char* const kSec = "SEC\nRTL\n";
const char* const kClc = "CLC\nRTL\n";

// The paths through the round display.
const ListingCase kRoundDisplayCases[] = {
    {.name = "bar raise, scan and queue", .entry = 0x83D003, .end = 0x80FF00},
    {.name = "bar lowered in the previous window", .entry = 0x83D001, .end = 0x80FF00},
    {.name = "bars and flash from the main loop, flash off", .entry = 0x83D037,
     .ram = {{0xD184, 0}, {0xD186, 0}}, .end = 0x80FF00},
    {.name = "flash toggle to the image colours, both stop", .entry = 0x83D059,
     .ram = {{0xD184, 1}, {0xD186, 1}, {0xD188, 1}, {0xD18A, 0}, {0xD18C, 1}, {0xD18E, 1}}, .end = 0x80FF00},
    {.name = "flash toggle to the fixed colour, counts run on", .entry = 0x83D059,
     .ram = {{0xD184, 1}, {0xD186, 0}, {0xD188, 1}, {0xD18A, 1}, {0xD18C, 0}}, .end = 0x80FF00},
    {.name = "flash timer still running", .entry = 0x83D059, .ram = {{0xD184, 0}, {0xD186, 2}, {0xD188, 5}},
     .end = 0x80FF00},
    {.name = "flash preset", .entry = 0x83D040, .end = 0x80FF00},
    {.name = "flash settle", .entry = 0x83D0ED, .ram = {{0xD184, 1}, {0xD186, 0}}, .end = 0x80FF00},
    {.name = "winner's name as text", .entry = 0x83D108, .ram = {{0x3330, 0}}, .a = 4, .end = 0x80FF00},
    {.name = "winner's name as tiles, same kind as player 1", .entry = 0x83D108, .ram = {{0x3330, 1}, {0x3332, 4}},
     .a = 4, .end = 0x80FF00},
    {.name = "winner's name as tiles, other kind", .entry = 0x83D108, .ram = {{0x3330, 1}, {0x3332, 2}}, .a = 4,
     .end = 0x80FF00},
    {.name = "fighter names with their block moves", .entry = 0x83D1CB, .end = 0x80FF00},
    {.name = "tilemap region clear", .entry = 0x83D24A, .end = 0x80FF00},
    {.name = "message page", .entry = 0x83D24D, .end = 0x80FF00},
    {.name = "other message page", .entry = 0x83D2A9, .end = 0x80FF00},
    {.name = "coloured message page", .entry = 0x83D2D7, .end = 0x80FF00},
    {.name = "round text 1", .entry = 0x83D348, .imms = {{0x83D359, 1}}, .ram = {{0x327C, 1}}, .end = 0x80FF00},
    {.name = "round text 2", .entry = 0x83D348, .imms = {{0x83D359, 1}}, .ram = {{0x327C, 2}}, .end = 0x80FF00},
    {.name = "round text 3", .entry = 0x83D348, .imms = {{0x83D359, 1}}, .ram = {{0x327C, 3}}, .end = 0x80FF00},
    {.name = "round text 4", .entry = 0x83D348, .imms = {{0x83D359, 1}}, .ram = {{0x327C, 4}}, .end = 0x80FF00},
    {.name = "round text 5", .entry = 0x83D348, .imms = {{0x83D359, 1}}, .ram = {{0x327C, 9}}, .end = 0x80FF00},
    {.name = "round text, the comparison value first", .entry = 0x83D348, .imms = {{0x83D359, 3}},
     .ram = {{0x327C, 3}}, .end = 0x80FF00},
    {.name = "numbered caption", .entry = 0x83D42C, .end = 0x80FF00},
    {.name = "tilemap buffer clear", .entry = 0x83D54A, .end = 0x80FF00},
    {.name = "player 1 tiles", .entry = 0x83D5C0, .end = 0x80FF00},
    {.name = "player 1 tiles, copy past the fill limit", .entry = 0x83D5C0, .imms = {{0x83D617, 0x0008}},
     .end = 0x80FF00},
    {.name = "player 2 tiles, strip, run and round marks", .entry = 0x83D63E, .end = 0x80FF00},
    {.name = "round marks none", .entry = 0x83D963, .ram = {{0x2F04, 0}, {0x30B2, 0}}, .end = 0x80FF00},
    {.name = "round marks one and two", .entry = 0x83D963, .ram = {{0x2F04, 1}, {0x30B2, 2}}, .end = 0x80FF00},
    {.name = "round marks with the top bit", .entry = 0x83D963, .ram = {{0x2F04, 0x8000}, {0x30B2, 0}},
     .end = 0x80FF00},
};

// The dispatcher and the fighter action scripts of bank $83 (they end off the listings).
const ListingCase kActionScriptCases[] = {
    {.name = "dispatch above the bound", .entry = 0x83DCB4, .a = 15, .end = 0x83EE31},
    {.name = "dispatch to the follow-up, opponent airborne", .entry = 0x83DCB4, .standIns = {{0x849FDB, kSec}},
     .a = 0, .end = 0x83EE31},
    {.name = "dispatch to the follow-up, opponent standing", .entry = 0x83DCB4, .standIns = {{0x849FDB, kClc}},
     .a = 0, .end = 0x85AA4A},
    {.name = "caption drawer", .entry = 0x83DC50, .a = 2, .x = 0x0101, .end = 0x80FF00},
    {.name = "second caption drawer, odd offset", .entry = 0x83DC82, .a = 3, .x = 0x0101, .end = 0x80FF00},
    {.name = "moving hit test without a hit", .entry = 0x83DF72, .standIns = {{0x849BA5, kClc}}, .end = 0x84929E},
    {.name = "moving hit test, hit answered here", .entry = 0x83DF72, .standIns = {{0x849BA5, kSec}},
     .ram = {{0x004A, 0}}, .end = 0x84929E},
    {.name = "moving hit test, hit already answered", .entry = 0x83DF72, .standIns = {{0x849BA5, kSec}},
     .ram = {{0x004A, 1}, {0x0A76, 0xFFFF}}, .end = 0x83EE31},
    {.name = "voiced airborne", .entry = 0x83E072, .end = 0x83EE31},
    {.name = "airborne grab", .entry = 0x83E584, .end = 0x85DF73},
    {.name = "grab hook counting down", .entry = 0x83E5D0, .ram = {{0x0A32, 2}}, .end = 0x80FF00},
    {.name = "grab hook without a hit", .entry = 0x83E5D0, .standIns = {{0x849BA5, kClc}}, .ram = {{0x0A32, 0}},
     .end = 0x80FF00},
    {.name = "grab hook hit, already answered", .entry = 0x83E5D0, .standIns = {{0x849BA5, kSec}},
     .ram = {{0x0A32, 0}, {0x004A, 1}}, .end = 0x83EE31},
    {.name = "grab hook hit, airborne opponent near", .entry = 0x83E5D0,
     .standIns = {{0x849BA5, kSec}, {0x84A041, kClc}, {0x849FDB, kSec}, {0x849AC8, "LDA #$0000\nRTL\n"}},
     .imms = {{0x83E62D, 0x0010}}, .ram = {{0x0A32, 0}, {0x004A, 0}, {0x0A72, 0}}, .end = 0x83EE31},
    {.name = "grab hook hit, airborne opponent far", .entry = 0x83E5D0,
     .standIns = {{0x849BA5, kSec}, {0x84A041, kSec}, {0x849FDB, kSec}, {0x849AC8, "LDA #$0040\nRTL\n"}},
     .imms = {{0x83E62D, 0x0010}}, .ram = {{0x0A32, 0}, {0x004A, 0}}, .end = 0x83EE31},
    {.name = "grab hook hit, standing opponent", .entry = 0x83E5D0,
     .standIns = {{0x849BA5, kSec}, {0x849FDB, kClc}}, .ram = {{0x0A32, 0}, {0x004A, 0}}, .end = 0x83EE31},
    {.name = "await the opponent's change", .entry = 0x83E766, .end = 0x81C569},
    {.name = "spawned timed hit test, hit", .entry = 0x83E76F, .standIns = {{0x849BA5, kSec}},
     .imms = {{0x83E7CE, 0x0010}}, .end = 0x85DF73},
    {.name = "spawned timed hit test, no hit", .entry = 0x83E76F, .standIns = {{0x849BA5, kClc}}, .end = 0x85DF73},
    {.name = "spawned timed hit test, threshold 0", .entry = 0x83E76F, .imms = {{0x83E7CE, 0}}, .end = 0x85DF73},
    {.name = "flag bits", .entry = 0x83EB2A, .end = 0x80FF00},
    {.name = "lunge grab, contact and seize", .entry = 0x83EB32, .standIns = {{0x849BAB, kSec}},
     .ram = {{0x004A, 0}}, .end = 0x83EC01},
    {.name = "lunge grab, contact already answered", .entry = 0x83EB32, .standIns = {{0x849BAB, kSec}},
     .ram = {{0x004A, 1}}, .end = 0x83ECA4},
    {.name = "lunge grab, no contact, airborne", .entry = 0x83EB32,
     .standIns = {{0x849BAB, kClc}, {0x849FF0, kSec}}, .end = 0x83EE31},
    {.name = "lunge grab, no contact, standing", .entry = 0x83EB32,
     .standIns = {{0x849BAB, kClc}, {0x849FF0, kClc}}, .end = 0x83EE31},
    {.name = "grab, opponent of an excluded kind", .entry = 0x83DD10, .standIns = {{0x83F638, kSec}}, .end = 0x83EE31},
    {.name = "grab, hit already answered", .entry = 0x83DD10, .standIns = {{0x83F638, kClc}, {0x849BA5, kSec}},
     .ram = {{0x004A, 1}}, .end = 0x84929E},
    {.name = "grab, seize", .entry = 0x83DD10, .standIns = {{0x83F638, kClc}, {0x849BA5, kSec}},
     .ram = {{0x004A, 0}}, .end = 0x83EE31},
    {.name = "drop onto the opponent", .entry = 0x83DE60, .end = 0x85DF73},
    {.name = "companion airborne, standing", .entry = 0x83E133, .standIns = {{0x849FF0, kClc}}, .end = 0x83EE31},
    {.name = "companion airborne, in the air", .entry = 0x83E133, .standIns = {{0x849FF0, kSec}}, .end = 0x83EE31},
    {.name = "timed hit test, follow-up", .entry = 0x83E350, .standIns = {{0x849BAB, kSec}}, .ram = {{0x004A, 0}},
     .end = 0x83EE31},
    {.name = "timed hit test, answered", .entry = 0x83E350, .standIns = {{0x849BAB, kSec}}, .ram = {{0x004A, 1}},
     .end = 0x83EE31},
    {.name = "timed hit test, no hit", .entry = 0x83E350, .standIns = {{0x849BAB, kClc}}, .end = 0x83EE31},
    {.name = "rising hit test, hit-stop", .entry = 0x83E436,
     .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}, {0x849BA5, kSec}}, .imms = {{0x83E49C, 2}}, .ram = {{0x004A, 0}},
     .end = 0x85DF73},
    {.name = "rising hit test, the opponent's code", .entry = 0x83E436, .standIns = {{0x83EF16, "LDA #$0002\nRTL\n"}},
     .imms = {{0x83E49C, 2}}, .end = 0x85DF73},
    {.name = "leap, hit and drop", .entry = 0x83E837, .standIns = {{0x849BA5, kSec}}, .ram = {{0x004A, 0}},
     .end = 0x83EE31},
    {.name = "leap, hit answered", .entry = 0x83E837, .standIns = {{0x849BA5, kSec}}, .ram = {{0x004A, 1}},
     .end = 0x83EE31},
    {.name = "leap, no hit", .entry = 0x83E837, .standIns = {{0x849BA5, kClc}}, .end = 0x83EE31},
    {.name = "drop after a hit", .entry = 0x83E931, .end = 0x85DF73},
    {.name = "rise and drop", .entry = 0x83E97E, .end = 0x85DF73},
    {.name = "rise and glide, hit", .entry = 0x83EA1C, .standIns = {{0x849BAB, kSec}}, .end = 0x83EE31},
    {.name = "rise and glide, no hit", .entry = 0x83EA1C, .standIns = {{0x849BAB, kClc}}, .end = 0x83EE31},
};

// The move-start chain, the command lists and their tests (D = the system page, slot 2).
const ListingCase kMoveDispatchCases[] = {
    {.name = "return to neutral, airborne", .entry = 0x81A87D, .standIns = {{0x849FF0, kSec}}, .end = 0x81E74E},
    {.name = "return to neutral, player control", .entry = 0x81A87D, .standIns = {{0x849FF0, kClc}},
     .ram = {{0x0A78, 0x0001}}, .end = 0x84911F},
    {.name = "return to neutral, computer control", .entry = 0x81A87D, .standIns = {{0x849FF0, kClc}},
     .ram = {{0x0A78, 0xFFFE}}, .end = 0x80CACC},
    {.name = "long stub, move script, kind list 1", .entry = 0x81A8FE, .dp = 0,
     .ram = {{0x0026, 2}, {0x4C12, 0}, {0x0006, 1}, {0x000E, 0}}, .x = 0, .end = 0},
    {.name = "long stub for player 2, no move script", .entry = 0x81A8FE, .dp = 0,
     .imms = {{0x81A8B8, 0x007E}}, .ram = {{0x0026, 0}, {0x4C10, 8}, {0x0006, 0}, {0x000E, 7}, {0x30A2, 0x3000}, {0x3000, 0}},
     .x = 2, .end = 0},
    {.name = "short stub to kind list 9", .entry = 0x81A8FE, .dp = 0, .standIns = {{0x81C8CB, kClc}},
     .ram = {{0x0026, 4}, {0x4C14, 8}}, .x = 14, .end = 0x80FF00},
    {.name = "falling stub to kind list 5", .entry = 0x81A8FE, .dp = 0, .ram = {{0x0026, 4}, {0x4C14, 4}}, .x = 6},
    {.name = "other table, bare RTL", .entry = 0x81AAB8, .dp = 0, .x = 0, .end = 0x80FF00},
    {.name = "other table, stub to kind list 2", .entry = 0x81AAB8, .dp = 0, .ram = {{0x0026, 2}, {0x4C12, 1}},
     .x = 2},
    {.name = "table words read as code", .entry = 0x81AAD4, .dp = 0, .ram = {{0x0026, 2}, {0x4C12, 18}}},
    {.name = "command list dispatch", .entry = 0x81AC0D, .dp = 0, .ram = {{0x0026, 2}, {0x4C12, 12}}},
    {.name = "other command list dispatch", .entry = 0x81AC8A, .dp = 0, .ram = {{0x0026, 2}, {0x4C12, 17}}},
    {.name = "list 1, round guard fails", .entry = 0x81ACA9, .imms = {{0x81ACAC, 5}}, .ram = {{0x327E, 4}},
     .end = 0x80FF00},
    {.name = "list 1, within-distance start", .entry = 0x81ACA9, .standIns = {{0x81C8CB, kSec}},
     .imms = {{0x81ACAC, 5}}, .ram = {{0x327E, 5}}, .end = 0x81C7C6},
    {.name = "list 2, too soon", .entry = 0x81ACC6, .standIns = {{0x83F9B8, "LDA #$0001\nRTL\n"}},
     .imms = {{0x81ACCD, 0x0010}}, .end = 0x80FF00},
    {.name = "list 2, timed start", .entry = 0x81ACC6, .standIns = {{0x83F9B8, "LDA #$0020\nRTL\n"}},
     .imms = {{0x81ACCD, 0x0010}}, .end = 0x81C83F},
    {.name = "list 3, held buttons start", .entry = 0x81AE36, .standIns = {{0x849F60, kSec}},
     .imms = {{0x81AED2, 0}, {0x81AEDA, 0}}, .ram = {{0x0A26, 0}, {0x2E82, 0xFFFF}, {0x3066, 0x00F0}},
     .end = 0x81C83F},
    {.name = "list 3, pad test fails, sequence tail", .entry = 0x81AE36, .standIns = {{0x849F60, kClc}},
     .end = 0x81C78F},
    {.name = "list 4, all-held test fails", .entry = 0x81AE42, .standIns = {{0x849F60, kSec}},
     .imms = {{0x81AED2, 0}}, .ram = {{0x0A26, 2}, {0x2E84, 0x0000}, {0x3216, 0x0001}}, .end = 0x80FF00},
    {.name = "list 4, any-held test fails", .entry = 0x81AE42, .standIns = {{0x849F60, kSec}},
     .imms = {{0x81AED2, 0}, {0x81AEDA, 2}}, .ram = {{0x0A26, 2}, {0x3216, 0}, {0x3218, 0}}, .end = 0x80FF00},
    {.name = "list 5, previous event starts", .entry = 0x81AF1C,
     .standIns = {{0x849F60, kClc}, {0x81C8CB, kSec}, {0x85DF2A, "LDA #$0000\nRTL\n"}},
     .imms = {{0x81AF39, 0x0033}, {0x81AF44, 0x0100}}, .ram = {{0x0A08, 0x0033}, {0x1906, 0x0150}, {0x0A06, 0x0100}},
     .end = 0x81C83F},
    {.name = "list 5, previous event too old", .entry = 0x81AF1C, .standIns = {{0x849F60, kClc}, {0x81C8CB, kSec}},
     .imms = {{0x81AF39, 0x0033}, {0x81AF44, 0x0010}}, .ram = {{0x0A08, 0x0033}, {0x1906, 0x0150}, {0x0A06, 0x0100}},
     .end = 0x80FF00},
    {.name = "list 5, second entry in the distance window", .entry = 0x81AF1C,
     .standIns = {{0x849F60, kClc}, {0x81C8CB, "LDA $0AF0\nLSR A\nSTA $0AF0\nRTL\n"}, {0x849AC8, "LDA #$0020\nRTL\n"}},
     .imms = {{0x81AF68, 5}, {0x81AF87, 0x0010}, {0x81AF8C, 0x0030}},
     .ram = {{0x0AF0, 0x0002}, {0x327E, 5}, {0x0A26, 2}, {0x2692, 0}}, .end = 0x81C7F2},
    {.name = "list 6", .entry = 0x81B00B, .standIns = {{0x81C8CB, "LDA $0AF0\nLSR A\nSTA $0AF0\nRTL\n"}},
     .ram = {{0x0AF0, 0x0004}}, .end = 0x81C83F},
    {.name = "list 7", .entry = 0x81B0C3, .standIns = {{0x81C8CB, kSec}}, .imms = {{0x81B0C6, 1}},
     .ram = {{0x327E, 1}}, .end = 0x81C7C6},
    {.name = "list 8", .entry = 0x81B0E0, .end = 0x81C78F},
    {.name = "list 9, second entry", .entry = 0x81B0F1, .standIns = {{0x81C8CB, "LDA $0AF0\nLSR A\nSTA $0AF0\nRTL\n"}},
     .ram = {{0x0AF0, 0x0002}}, .end = 0x81C83F},
    {.name = "list 10, previous event", .entry = 0x81B115, .imms = {{0x81B115, 0x0021}, {0x81B384, 0x0040}},
     .ram = {{0x0A08, 0x0021}, {0x1906, 0x0130}, {0x0A06, 0x0100}}, .end = 0x81C83F},
    {.name = "list 10, another event", .entry = 0x81B115, .imms = {{0x81B115, 0x0021}}, .ram = {{0x0A08, 0x0022}},
     .end = 0x80FF00},
    {.name = "list 11, distance fails, second entry", .entry = 0x81B2AA,
     .standIns = {{0x81C8CB, "LDA $0AF0\nLSR A\nSTA $0AF0\nRTL\n"}, {0x849AC8, "LDA #$0050\nRTL\n"}},
     .imms = {{0x81B2AD, 5}, {0x81B2C2, 0x0040}}, .ram = {{0x327E, 5}, {0x0AF0, 0x0003}}, .end = 0x81C83F},
    {.name = "list 11, previous-event entry", .entry = 0x81B2AA, .standIns = {{0x81C8CB, kClc}},
     .imms = {{0x81B2DF, 0x0021}, {0x81B384, 0x0040}}, .ram = {{0x0A08, 0x0021}, {0x1906, 0x0130}, {0x0A06, 0x0100}},
     .end = 0x81C83F},
    {.name = "list 12", .entry = 0x81B31A, .standIns = {{0x81C8CB, kClc}}, .end = 0x80FF00},
    {.name = "list 13, draw flag set", .entry = 0x81B33F, .standIns = {{0x81C8CB, kSec}}, .imms = {{0x81B342, 5}},
     .ram = {{0x327E, 5}, {0x0A26, 2}, {0x2692, 1}}, .end = 0x81C7C6},
    {.name = "list 13, draw flag clear", .entry = 0x81B33F, .standIns = {{0x81C8CB, kSec}}, .imms = {{0x81B342, 5}},
     .ram = {{0x327E, 5}, {0x0A26, 2}, {0x2692, 0}}, .end = 0x80FF00},
    {.name = "list 14", .entry = 0x81B38D, .standIns = {{0x81C8CB, kSec}}, .end = 0x81C83F},
    {.name = "list 15", .entry = 0x81B3A0, .end = 0x81C78F},
    {.name = "list 16", .entry = 0x81B425, .standIns = {{0x81C8CB, kSec}}, .end = 0x81C864},
    {.name = "list 17", .entry = 0x81B437, .standIns = {{0x81C8CB, kClc}}, .end = 0x80FF00},
    {.name = "list 18, guard", .entry = 0x81B449, .standIns = {{0x81C8CB, kClc}}, .imms = {{0x81B45E, 3}},
     .ram = {{0x327E, 4}}, .end = 0x80FF00},
    {.name = "all-held test from a long call, player 1", .entry = 0x81AF97, .ram = {{0x0A26, 0}}, .x = 0,
     .end = 0x80FF00},
    {.name = "any-held test, player 2", .entry = 0x81AFB9, .ram = {{0x0A26, 6}}, .x = 0, .end = 0x80FF00},
    {.name = "action entry stub into a bank-$83 script", .entry = 0x81B526, .standIns = {{0x849BA5, kClc}},
     .imms = {{0x81B526, 1}}, .end = 0x84929E},
    {.name = "companion hit, opponent airborne", .entry = 0x81B8E1, .standIns = {{0x849FDB, kSec}}, .end = 0x83FB1C},
    {.name = "companion hit, opponent damaged", .entry = 0x81B8E1, .standIns = {{0x849FDB, kClc}, {0x83F638, kClc}},
     .end = 0x83FB1C},
    {.name = "random kind change", .entry = 0x81B973, .standIns = {{0x80FF49, "LDA #$0003\nRTL\n"}},
     .imms = {{0x81B97B, 2}}, .end = 0x85DF73},
    {.name = "kind change to the opponent's kind", .entry = 0x81B9BA, .ram = {{0x4C16, 6}, {0x4DEA, 0}}, .a = 6,
     .end = 0x85DF73},
    {.name = "kind change, opponent already marked", .entry = 0x81B9BA, .ram = {{0x4C16, 6}, {0x4DEA, 0x0040}}, .a = 6,
     .end = 0x85DF73},
    {.name = "kind change to another kind", .entry = 0x81B9BA, .ram = {{0x4C16, 7}}, .a = 6, .end = 0x85DF73},
    {.name = "numbered stub", .entry = 0x81BAE5, .end = 0x838000},
    {.name = "second numbered stub", .entry = 0x81BB08, .end = 0x838000},
    {.name = "last numbered stub", .entry = 0x81BB82, .end = 0x838000},
    {.name = "numbered stub or fall, standing", .entry = 0x81BB39, .standIns = {{0x849FF0, kClc}}, .end = 0x838000},
    {.name = "numbered stub or fall, airborne", .entry = 0x81BB39, .standIns = {{0x849FF0, kSec}}},
    {.name = "play the next sequence", .entry = 0x81BB8C, .end = 0x83F39C},
    {.name = "stop and play", .entry = 0x81BB9F, .end = 0x83F399},
    {.name = "kind-timed animation", .entry = 0x81BBB4, .ram = {{0x4C14, 3}}, .end = 0x85DF73},
    {.name = "action entry stub above the bound", .entry = 0x81B558, .imms = {{0x81B558, 0x10}}, .end = 0x83EE31},
};


TEST(GameMoveLists, ManifestEntriesLandOnTheListedInstructions) {
  // With the facts of the windows listed whole: their stated totals must come out too.
  RcManifests man = listing_manifests(rc_manifest_83, kRanges83, true);
  listing_merge(man, listing_manifests(rc_manifest_81, kRanges81, true));
  auto twin = listing_expectEntriesLand(*scene().listed, man,
                                        {{0x20F4, 349}, {0x20F5, 290}, {0x20F6, 32}, {0x20F7, 279}, {0x20F8, 188},
                                         {0x20F9, 378}, {0x20FA, 350}, {0x206B, 115}, {0x206C, 145}, {0x206D, 46},
                                         {0x206E, 170}});
  // The mode-1 pair of the grab hook has no mode-0 cases.
  EXPECT_NE(rc_findCase(0x83E5E5, 1), nullptr);
  EXPECT_EQ(rc_findCase(0x83E5E5, 0), nullptr);
  EXPECT_EQ(rc_findCase(0x83E5E6, 0), nullptr);
}

TEST(GameMoveLists, ListedPathsRunAsInterpreted) {
  listing_expectCaseGroups(scene(),
                           {{"round display", kRoundDisplayCases, std::size(kRoundDisplayCases)},
                            {"action scripts", kActionScriptCases, std::size(kActionScriptCases)},
                            {"move dispatch", kMoveDispatchCases, std::size(kMoveDispatchCases)}},
                           3);
}

// The text-buffer preset's block move is one case that runs once per byte: an interrupt between
// two bytes ends the call with PC still on the move, and the next call resumes it there.
TEST(GameMoveLists, TextBufferBlockMoveResumesAfterAnInterrupt) {
  ListingCaseTwin ct;
  ct.build(scene(), {.name = "text buffer preset", .entry = 0x83D511}, 7);
  ASSERT_FALSE(HasFatalFailure());
  RcTwin& twin = *ct.twin;
  twin.onCycle = [](Snes* s, size_t i) {
    if (i == 60) cpu_nmi(s->cpu);
  };
  RcTwin::Step s = listing_stepMatching(twin);
  twin.onCycle = nullptr;
  const Cpu& c = *twin.native->cpu;
  ASSERT_TRUE(s.hooked);
  EXPECT_GT(s.count, 6u);  // the loads and PHB, then some bytes of the move
  EXPECT_EQ(listing_pc(twin), 0x83D522u);
  EXPECT_TRUE(c.intWanted);
  uint16_t left = c.a;
  EXPECT_LT(left, 0x003Fu);
  EXPECT_EQ(c.db, 0x7F);
  EXPECT_FALSE(listing_stepMatching(twin).hooked);  // the interrupt
  EXPECT_EQ(c.k, 0x00);
  EXPECT_FALSE(listing_stepMatching(twin).hooked);  // its RTI
  EXPECT_EQ(listing_pc(twin), 0x83D522u);
  s = listing_stepMatching(twin);
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, uint64_t(left) + 1 + 2);  // the rest of the bytes, PLB, RTS
  EXPECT_EQ(c.a, 0xFFFF);
  EXPECT_EQ(listing_pc(twin), 0x83FF00u);
  // The word stored at $7F:2000 now fills the buffer up to the end of the move.
  const uint8_t* buf = twin.native->ram + 0x12000;
  for (int i = 2; i < 0x42; i++) EXPECT_EQ(buf[i], buf[i & 1]) << i;
}

// The grab hook drops a 3-byte return address across SEP #$20 / REP #$20: its PLA at $E5E5 and
// the REP at $E5E6 exist in mode 1 only; called in another mode, the chunk declines.
TEST(GameMoveLists, GrabHookWidthChangeRunsInItsModesOnly) {
  struct Case {
    uint32_t entry;
    int mode;
    bool hooked;
    uint64_t count;  // up to the JSL at $E5EF
  };
  const Case cases[] = {
      {0x83E5E3, 0, true, 8}, {0x83E5E5, 1, true, 7}, {0x83E5E6, 1, true, 6}, {0x83E5E8, 0, true, 5},
      {0x83E5E5, 0, false, 1}, {0x83E5E6, 0, false, 1}, {0x83E5E8, 1, false, 1}, {0x83E5E3, 1, false, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.entry << " mode " << k.mode);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "grab hook", .entry = k.entry}, 3);
    ASSERT_FALSE(HasFatalFailure());
    Cpu st = *ct.twin->native->cpu;
    st.mf = rc_modeMf(k.mode);
    ct.twin->setCpu(st);
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_EQ(s.hooked, k.hooked);
    EXPECT_EQ(s.hooked ? s.count : 1u, k.count);
    if (k.hooked) {
      EXPECT_EQ(listing_pc(*ct.twin), 0x8495ABu);  // in ftr_stop_motion, 16-bit again
      EXPECT_EQ(rc_mode(ct.twin->native->cpu), 0);
    }
  }
}

// Bytes inside an uncompiled entry of list 6 decode as WAI and six more instructions: the WAI
// ends the chain with the processor waiting; entered after it, the chain runs into the list.
TEST(GameMoveLists, WaitDecodedFromAListEntryEndsTheChain) {
  for (uint32_t entry : {0x81B000u, 0x81B001u}) {
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "list 6 bytes", .entry = entry}, 5);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_TRUE(s.hooked);
    if (entry == 0x81B000) {
      EXPECT_EQ(s.count, 1u);
      EXPECT_TRUE(ct.twin->native->cpu->waiting);
      EXPECT_FALSE(listing_stepMatching(*ct.twin).hooked);  // the interpreter idles on both consoles
    } else {
      EXPECT_EQ(s.count, 9u);  // six decoded cases, then LDX, LDA and the JSL of $B00B
      EXPECT_EQ(listing_pc(*ct.twin), 0x81C8CBu);
    }
  }
}

// A call whose operand bytes reach into the next window returns there: the next chunk takes over
// at the return address when it has a case for it, and the interpreter otherwise.
TEST(GameMoveLists, CallsReturningIntoTheNextWindowContinueThere) {
  struct Case {
    uint32_t call, back;
    bool backHooked;
  };
  const Case cases[] = {{0x83DFFF, 0x83E003, true}, {0x83E7FE, 0x83E802, true}, {0x83EBFD, 0x83EC01, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.call);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = "straddling call", .entry = k.call}, 11);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin& twin = *ct.twin;
    RcTwin::Step s = listing_stepMatching(twin);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, 1u);
    EXPECT_FALSE(listing_stepMatching(twin).hooked);  // the callee's RTL
    EXPECT_EQ(listing_pc(twin), k.back);
    EXPECT_EQ(listing_stepMatching(twin).hooked, k.backHooked);
  }
}

// The energy-bar step's lowering path ends with an instruction at $83:CFFE whose last byte is
// $83:D000; its window's chunk stops there and the next one runs on from $83:D001.
TEST(GameMoveLists, BarStepEntersFromThePreviousWindow) {
  ListingRig rig = *scene().listed;
  std::string error;
  ASSERT_TRUE(rig.image.assemble(0x83CFFE, "DEC $30AE\n", AsmWidths{false, false}, &error)) << error;
  ASSERT_TRUE(listing_addCalleeStandIns(rig, &error)) << error;
  RcManifests man = realEntries();
  man.run(0x83CFFE, 0, 1, 0x83D000, 0, "lowering step");
  RcTwin twin(rig.image, man);
  ASSERT_EQ(twin.decodeLines, "");
  listing_start(twin, 0x83CFFE, 0x0A00);
  RcTwin::Step s = listing_stepMatching(twin);
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, 1u);
  EXPECT_EQ(listing_pc(twin), 0x83D001u);
  s = listing_stepMatching(twin);
  EXPECT_TRUE(s.hooked);
  EXPECT_EQ(s.count, 7u);  // BRA to the transfer, its push and loads, the JSL
}

// Jumps through tables: the dispatcher reads its entry from bank $83 at $DCC1 + 2n, the two move
// tables from bank $81, the kind dispatch through the long pointer it stores at $1900; the table
// words at $81:AAD4 run as code into the stub after them and on through the kind dispatch.
TEST(GameMoveLists, TableJumpsLeaveForTheirEntries) {
  struct Case {
    const char* name;
    uint32_t entry;
    int a, x;
    uint64_t count;
    uint32_t to;  // 0: wherever the random bytes lead
  };
  const Case cases[] = {
      {"dispatcher", 0x83DCB4, 2, -1, 5, 0x83E072},
      {"move table", 0x81A8FE, -1, 4, 1, 0x81A931},
      {"other move table", 0x81AAB8, -1, 6, 1, 0x81AC0D},
      {"kind dispatch", 0x81A943, 0xB600, -1, 11, 0x81B0C3},
      {"table words as code", 0x81AAD4, -1, -1, 25, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ListingCaseTwin ct;
    ct.build(scene(), {.name = k.name, .entry = k.entry, .dp = 0, .ram = {{0x0026, 2}, {0x4C12, 6}}, .a = k.a, .x = k.x}, 13);
    ASSERT_FALSE(HasFatalFailure());
    RcTwin::Step s = listing_stepMatching(*ct.twin);
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(s.count, k.count);
    if (k.to) {
      EXPECT_EQ(listing_pc(*ct.twin), k.to) << std::hex << listing_pc(*ct.twin);
    }
  }
}

// The rising hit test keeps three motion words on the private return stack across the sleep of
// its hit-stop: the pops leave returnStackPtr where the pushes found it, with the words back in
// place (the sleep and the speed stand-ins change neither).
TEST(GameMoveLists, HitStopLeavesThePrivateStackBalanced) {
  ListingCaseTwin ct;
  ct.build(scene(), {.name = "rising hit test",
            .entry = 0x83E487,
            .standIns = {{0x83EF16, "LDA #$0001\nRTL\n"}, {0x849BA5, kSec}},
            .imms = {{0x83E49C, 2}, {0x83E4AA, 1}},
            .ram = {{0x004A, 0}, {0x0A7C, 0}, {0x0A36, 0x0D80}, {0x3336 + 4, 0x1234}, {0x33F4 + 4, 0x2345},
                    {0x37AA + 4, 0x3456}}},
           29);
  ASSERT_FALSE(HasFatalFailure());
  RcTwin& twin = *ct.twin;
  // Up to the instruction after the pops: the stores back into the object and the speed call.
  for (int i = 0; i < 200 && listing_pc(twin) != 0x83E50B; i++) {
    twin.step();
    ASSERT_EQ(twin.compare(false), "");
  }
  EXPECT_EQ(twin.compare(true), "");
  ASSERT_EQ(listing_pc(twin), 0x83E50B);
  EXPECT_EQ(listing_peekWord(twin, 0x0A36), 0x0D80);
  EXPECT_EQ(listing_peekWord(twin, 0x0D7E), 0x1234);  // velX, pushed first
  EXPECT_EQ(listing_peekWord(twin, 0x0D7C), 0x2345);  // velY
  EXPECT_EQ(listing_peekWord(twin, 0x0D7A), 0x3456);  // accelY
  EXPECT_EQ(listing_peekWord(twin, 0x37AA + 4), 0x3456);
  EXPECT_EQ(listing_peekWord(twin, 0x33F4 + 4), 0x2345);
}

}  // namespace
