#pragma once
// The packed-tile decompressor of bank $81 as assembler source, laid out by its rule: the
// unpacking entry at $81:8402 (40 instructions), the 256 control-byte routines back to back
// from $81:8451 and their address table at $81:A451.
//
// Routine b is LDX $1A, then one group per 2-bit code of b (bits 7-6 first) storing word k at
// $76BC + 2k,X, then RTS:
//   00  STZ abs,X
//   01  LDA [$46],Y; INY; AND #; XBA; STA abs,X
//   10  LDA [$46],Y; INY; AND #; STA abs,X
//   11  LDA [$46],Y; INY; INY; STA abs,X
// The immediates belong to the image, so a fixture chooses them.
#include <cstdint>
#include <string>

// The immediates of the unpacking entry.
struct PackedTileEntry {
  uint16_t ctrlOffset = 2;  // LDY at $840A: where control bytes 2 and 3 lie in the tile
  uint16_t dataOffset = 4;  // LDY at $8411: the first data byte
  uint16_t ctrlMask[4] = {0x00ff, 0x00ff, 0x00ff, 0x00ff};  // AND before each dispatch
  uint16_t stride[3] = {8, 8, 8};                           // ADC between two groups
};

// The immediates of the routines' AND instructions, by routine and output word (only the
// words of codes 01 and 10 have one).
struct PackedTileMasks {
  uint16_t word[256][4];
};

// Address in bank $81 of routine b; b = 256 gives the table's address.
uint16_t packedTile_routineAddress(int b);

// Source for the assembler, from $81:8402 through the table's last word at $81:A650, with the
// labels tile_decompress_packed, tile_expand_control_byte_XX and tile_expand_table.
std::string packedTile_source(const PackedTileEntry& entry, const PackedTileMasks& masks);
