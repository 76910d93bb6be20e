/*
 * Writes the bank $81 packed-tile unpacker as assembler text and computes where each control-byte
 * routine in it begins. Source and addresses rest on the same 2-bit code split: the emitted groups
 * must assemble to the lengths in kGroupBytes, or the .dw table would point into the middle of
 * routines.
 */
#include "tests/support/listing_packed_tiles.h"

#include <cstdio>

namespace {

// Bytes of each code's group in mode 0.
constexpr int kGroupBytes[4] = {3, 10, 9, 7};

// Group 0 sits in the top bits: $1B (00 01 10 11) gives codes 0, 1, 2, 3 for k = 0 to 3.
int code(int b, int k) { return (b >> (6 - 2 * k)) & 3; }

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "$%04X", v & 0xffff);
  return buf;
}

}  // namespace

// Sums the lengths of all routines before b. Routine 0 is four STZ groups, 3 + 4 * 3 = 15 bytes,
// so routine 1 starts at $8460.
uint16_t packedTile_routineAddress(int b) {
  unsigned a = 0x8451;
  for (int r = 0; r < b; r++) {
    a += 3;  // LDX dp, RTS
    for (int k = 0; k < 4; k++) a += kGroupBytes[code(r, k)];
  }
  return uint16_t(a);
}

std::string packedTile_source(const PackedTileEntry& e, const PackedTileMasks& masks) {
  std::string s = ".org $818402\n.a16\n.i16\ntile_decompress_packed:\n";
  s += "STA $46\nSTX $1A\nLDA [$46]\nSTA $1C\n";
  s += "LDY #" + hex4(e.ctrlOffset) + "\nLDA [$46],Y\nSTA $1E\n";
  s += "LDY #" + hex4(e.dataOffset) + "\n";
  for (int k = 0; k < 4; k++) {
    char load[16];
    std::snprintf(load, sizeof load, "LDA $%02X\n", 0x1c + k);
    s += load;
    s += "AND #" + hex4(e.ctrlMask[k]) + "\nASL A\nTAX\n";
    // Each routine leaves the output offset in X, so TXA and ADC derive the next group's offset.
    // The last dispatch is a JMP, so that routine's RTS returns straight to the unpacker's caller.
    if (k < 3) {
      s += "JSR ($A451,X)\nTXA\nCLC\nADC #" + hex4(e.stride[k]) + "\nSTA $1A\n";
    } else {
      s += "JMP ($A451,X)\n";
    }
  }
  for (int b = 0; b < 256; b++) {
    char label[40];
    std::snprintf(label, sizeof label, "tile_expand_control_byte_%02x:\n", b);
    s += label;
    s += "LDX $1A\n";
    for (int k = 0; k < 4; k++) {
      std::string store = hex4(0x76bc + 2 * k) + ",X\n";
      std::string andImm = "AND #" + hex4(masks.word[b][k]) + "\n";
      switch (code(b, k)) {
        case 0: s += "STZ " + store; break;
        case 1: s += "LDA [$46],Y\nINY\n" + andImm + "XBA\nSTA " + store; break;
        case 2: s += "LDA [$46],Y\nINY\n" + andImm + "STA " + store; break;
        case 3: s += "LDA [$46],Y\nINY\nINY\nSTA " + store; break;
      }
    }
    s += "RTS\n";
  }
  s += "tile_expand_table:\n";
  for (int b = 0; b < 256; b++) s += ".dw " + hex4(packedTile_routineAddress(b)) + "\n";
  return s;
}
