#pragma once
// Listings of game routines: the address, register-width mode and instruction text of each
// recompiled instruction, so that a fixture can assemble a routine at its own addresses
// (asm65816) and run it natively and under the interpreter.
//
// Mode is xf * 2 + mf. "#imm" marks an immediate whose value comes from the user's image; put a
// value in its place with listing_line. Rows are in address order; an address listed in two
// modes holds the same bytes in both (assemble it once). A routine may have gaps (jump tables,
// data, a stretch told elsewhere) where the next row's address does not follow the previous one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/support/asm65816.h"

struct ListingRow {
  uint32_t addr;     // 24-bit address of the opcode
  uint8_t mode;      // xf * 2 + mf
  const char* insn;  // assembler text
};

struct ListingRoutine {
  const char* name;
  const ListingRow* rows;
  size_t count;
};

struct Listing {
  const ListingRoutine* routines;
  size_t count;
};

// Bank $82: the match screen and its local routines, the fighter-queue screen.
extern const Listing listing_matchScreens;
// Bank $83 up to $B450: round, match and game flow routines.
extern const Listing listing_gameState;
// Bank $83 from $B451: the intro sequence and its frame primitives.
extern const Listing listing_introSequence;
// Bank $83, $8000-$A002: process scripts, their helpers and the game-flow hub.
extern const Listing listing_processScripts;
// Bank $83, $CA28-$D000: the fight layer's screen builders.
extern const Listing listing_fightLayer;

// The register widths of a mode, for the assembler.
AsmWidths listing_widths(uint8_t mode);

// The row's text with "#imm" replaced by the value (cut to the immediate's width).
std::string listing_line(const ListingRow& row, uint16_t imm);
