/*
 * Turns a row's mode into assembler widths and its "#imm" into a number of matching width.
 */
#include "tests/support/listing.h"

#include <cstdio>

AsmWidths listing_widths(uint8_t mode) {
  AsmWidths w;
  w.m8 = (mode & 1) != 0;
  w.x8 = (mode & 2) != 0;
  return w;
}

std::string listing_line(const ListingRow& row, uint16_t imm) {
  std::string line = row.insn;
  size_t at = line.find("#imm");
  if (at == std::string::npos) return line;
  // LDX, LDY, CPX and CPY take the index width, every other immediate the accumulator's.
  bool index = line.compare(0, 3, "LDX") == 0 || line.compare(0, 3, "LDY") == 0 ||
               line.compare(0, 3, "CPX") == 0 || line.compare(0, 3, "CPY") == 0;
  // With imm $1234 in mode 1, "LDA #imm" becomes "LDA #$34" but "LDX #imm" becomes "LDX #$1234",
  // because only the accumulator is 8-bit there.
  bool wide = index ? (row.mode & 2) == 0 : (row.mode & 1) == 0;
  char value[8];
  if (wide)
    snprintf(value, sizeof value, "#$%04X", imm);
  else
    snprintf(value, sizeof value, "#$%02X", imm & 0xff);
  line.replace(at, 4, value);
  return line;
}
