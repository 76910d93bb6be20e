// Listing of routines of the sprite assembly in bank $81: the last three control-byte routines of
// the packed-tile decompressor and the grid sprite builder's eight cell fetchers
#include "tests/support/listing_sprite_assembly.h"

#include <iterator>

namespace {

// Copies three words from the stream at [$46],Y to $76BC,X onward, then makes the fourth word from
// one stream byte. The last LDA reads two bytes but only one INY follows, so seven bytes are used
// up and the next one stays for the next reader. XBA swaps the halves of the masked word, which
// puts its low byte at $76C3,X.
constexpr ListingRow kTileUnpackGroupFd[] = {
    {0x81A3EF, 0, "LDX $1A"},
    {0x81A3F1, 0, "LDA [$46],Y"},
    {0x81A3F3, 0, "STA $76BC,X"},
    {0x81A3F6, 0, "INY"},
    {0x81A3F7, 0, "INY"},
    {0x81A3F8, 0, "LDA [$46],Y"},
    {0x81A3FA, 0, "STA $76BE,X"},
    {0x81A3FD, 0, "INY"},
    {0x81A3FE, 0, "INY"},
    {0x81A3FF, 0, "LDA [$46],Y"},
    {0x81A401, 0, "STA $76C0,X"},
    {0x81A404, 0, "INY"},
    {0x81A405, 0, "INY"},
    {0x81A406, 0, "LDA [$46],Y"},
    {0x81A408, 0, "AND #imm"},
    {0x81A40B, 0, "XBA"},
    {0x81A40C, 0, "STA $76C2,X"},
    {0x81A40F, 0, "INY"},
    {0x81A410, 0, "RTS"},
};

// Uses up seven stream bytes like the $FD rows, but without XBA the low byte of the masked word
// stays low and lands at $76C2,X.
constexpr ListingRow kTileUnpackGroupFe[] = {
    {0x81A411, 0, "LDX $1A"},
    {0x81A413, 0, "LDA [$46],Y"},
    {0x81A415, 0, "STA $76BC,X"},
    {0x81A418, 0, "INY"},
    {0x81A419, 0, "INY"},
    {0x81A41A, 0, "LDA [$46],Y"},
    {0x81A41C, 0, "STA $76BE,X"},
    {0x81A41F, 0, "INY"},
    {0x81A420, 0, "INY"},
    {0x81A421, 0, "LDA [$46],Y"},
    {0x81A423, 0, "STA $76C0,X"},
    {0x81A426, 0, "INY"},
    {0x81A427, 0, "INY"},
    {0x81A428, 0, "LDA [$46],Y"},
    {0x81A42A, 0, "AND #imm"},
    {0x81A42D, 0, "STA $76C2,X"},
    {0x81A430, 0, "INY"},
    {0x81A431, 0, "RTS"},
};

// Stores all four words unmasked, so Y ends eight bytes further on. The RTS at $A450 lies directly
// before $A451, the base of the jump table that the unpack fetchers index.
constexpr ListingRow kTileUnpackGroupFf[] = {
    {0x81A432, 0, "LDX $1A"},
    {0x81A434, 0, "LDA [$46],Y"},
    {0x81A436, 0, "STA $76BC,X"},
    {0x81A439, 0, "INY"},
    {0x81A43A, 0, "INY"},
    {0x81A43B, 0, "LDA [$46],Y"},
    {0x81A43D, 0, "STA $76BE,X"},
    {0x81A440, 0, "INY"},
    {0x81A441, 0, "INY"},
    {0x81A442, 0, "LDA [$46],Y"},
    {0x81A444, 0, "STA $76C0,X"},
    {0x81A447, 0, "INY"},
    {0x81A448, 0, "INY"},
    {0x81A449, 0, "LDA [$46],Y"},
    {0x81A44B, 0, "STA $76C2,X"},
    {0x81A44E, 0, "INY"},
    {0x81A44F, 0, "INY"},
    {0x81A450, 0, "RTS"},
};

// Makes the source offset A * 8 + base, so 5 gives base + 40. No CLC precedes the first ADC: it
// counts on the last ASL shifting out a zero, which holds for A below $2000. MVN moves A + 1 bytes
// from bank $C6 to bank $7E and leaves the data bank register at $7E.
constexpr ListingRow kSprGridCopyCellA[] = {
    {0x81A651, 0, "ASL A"},
    {0x81A652, 0, "ASL A"},
    {0x81A653, 0, "ASL A"},
    {0x81A654, 0, "ADC #imm"},
    {0x81A657, 0, "TAX"},
    {0x81A658, 0, "LDA $1A"},
    {0x81A65A, 0, "CLC"},
    {0x81A65B, 0, "ADC #imm"},
    {0x81A65E, 0, "TAY"},
    {0x81A65F, 0, "LDA #imm"},
    {0x81A662, 0, "MVN $C6,$7E"},
    {0x81A665, 0, "RTS"},
};

// The same instructions as kSprGridCopyCellA, $15 bytes further on. Operands stand as #imm, so the
// rows cannot show whether the two differ in base or length.
constexpr ListingRow kSprGridCopyCellB[] = {
    {0x81A666, 0, "ASL A"},
    {0x81A667, 0, "ASL A"},
    {0x81A668, 0, "ASL A"},
    {0x81A669, 0, "ADC #imm"},
    {0x81A66C, 0, "TAX"},
    {0x81A66D, 0, "LDA $1A"},
    {0x81A66F, 0, "CLC"},
    {0x81A670, 0, "ADC #imm"},
    {0x81A673, 0, "TAY"},
    {0x81A674, 0, "LDA #imm"},
    {0x81A677, 0, "MVN $C6,$7E"},
    {0x81A67A, 0, "RTS"},
};

// Forms A * 8 - $0E, which is 7n when both hold n: 5 gives 40 - 5 = 35. SBC leaves carry set when
// nothing is borrowed, so without the CLC the pointer would be one too high. The word at the
// pointer is masked and doubled into a table index: $FF gives X = $1FE and the entry at $A64F. JMP
// pushes nothing, so an RTS in the target returns to the fetcher's caller.
constexpr ListingRow kSprGridUnpackCell7[] = {
    {0x81A67B, 0, "ASL A"},
    {0x81A67C, 0, "ASL A"},
    {0x81A67D, 0, "ASL A"},
    {0x81A67E, 0, "SEC"},
    {0x81A67F, 0, "SBC $0E"},
    {0x81A681, 0, "CLC"},
    {0x81A682, 0, "ADC #imm"},
    {0x81A685, 0, "STA $46"},
    {0x81A687, 0, "LDA #imm"},
    {0x81A68A, 0, "STA $48"},
    {0x81A68C, 0, "LDA [$46]"},
    {0x81A68E, 0, "AND #imm"},
    {0x81A691, 0, "ASL A"},
    {0x81A692, 0, "TAX"},
    {0x81A693, 0, "JMP ($A451,X)"},
};

// Adds 2n to 4n, so 5 gives 10 + 20 = 30. It overwrites $0E with 2n, while the fetchers for 7, 5
// and 3 only read $0E.
constexpr ListingRow kSprGridUnpackCell6[] = {
    {0x81A696, 0, "ASL A"},
    {0x81A697, 0, "STA $0E"},
    {0x81A699, 0, "ASL A"},
    {0x81A69A, 0, "ADC $0E"},
    {0x81A69C, 0, "ADC #imm"},
    {0x81A69F, 0, "STA $46"},
    {0x81A6A1, 0, "LDA #imm"},
    {0x81A6A4, 0, "STA $48"},
    {0x81A6A6, 0, "LDA [$46]"},
    {0x81A6A8, 0, "AND #imm"},
    {0x81A6AB, 0, "ASL A"},
    {0x81A6AC, 0, "TAX"},
    {0x81A6AD, 0, "JMP ($A451,X)"},
};

// Adds $0E to 4n, giving 25 for 5 when $0E holds n too; these rows never set it.
constexpr ListingRow kSprGridUnpackCell5[] = {
    {0x81A6B0, 0, "ASL A"},
    {0x81A6B1, 0, "ASL A"},
    {0x81A6B2, 0, "ADC $0E"},
    {0x81A6B4, 0, "ADC #imm"},
    {0x81A6B7, 0, "STA $46"},
    {0x81A6B9, 0, "LDA #imm"},
    {0x81A6BC, 0, "STA $48"},
    {0x81A6BE, 0, "LDA [$46]"},
    {0x81A6C0, 0, "AND #imm"},
    {0x81A6C3, 0, "ASL A"},
    {0x81A6C4, 0, "TAX"},
    {0x81A6C5, 0, "JMP ($A451,X)"},
};

// Needs no $0E, as two shifts already give 4n.
constexpr ListingRow kSprGridUnpackCell4[] = {
    {0x81A6C8, 0, "ASL A"},
    {0x81A6C9, 0, "ASL A"},
    {0x81A6CA, 0, "ADC #imm"},
    {0x81A6CD, 0, "STA $46"},
    {0x81A6CF, 0, "LDA #imm"},
    {0x81A6D2, 0, "STA $48"},
    {0x81A6D4, 0, "LDA [$46]"},
    {0x81A6D6, 0, "AND #imm"},
    {0x81A6D9, 0, "ASL A"},
    {0x81A6DA, 0, "TAX"},
    {0x81A6DB, 0, "JMP ($A451,X)"},
};

// Adds $0E to 2n, so $0E must hold n on entry for a result of 3n.
constexpr ListingRow kSprGridUnpackCell3[] = {
    {0x81A6DE, 0, "ASL A"},
    {0x81A6DF, 0, "ADC $0E"},
    {0x81A6E1, 0, "ADC #imm"},
    {0x81A6E4, 0, "STA $46"},
    {0x81A6E6, 0, "LDA #imm"},
    {0x81A6E9, 0, "STA $48"},
    {0x81A6EB, 0, "LDA [$46]"},
    {0x81A6ED, 0, "AND #imm"},
    {0x81A6F0, 0, "ASL A"},
    {0x81A6F1, 0, "TAX"},
    {0x81A6F2, 0, "JMP ($A451,X)"},
};

// A single shift gives 2n; the carry it leaves goes into the ADC, so n has to stay below $8000.
constexpr ListingRow kSprGridUnpackCell2[] = {
    {0x81A6F5, 0, "ASL A"},
    {0x81A6F6, 0, "ADC #imm"},
    {0x81A6F9, 0, "STA $46"},
    {0x81A6FB, 0, "LDA #imm"},
    {0x81A6FE, 0, "STA $48"},
    {0x81A700, 0, "LDA [$46]"},
    {0x81A702, 0, "AND #imm"},
    {0x81A705, 0, "ASL A"},
    {0x81A706, 0, "TAX"},
    {0x81A707, 0, "JMP ($A451,X)"},
};

// Keeps the routines in address order. The names are the keys that listing_routine compares, and
// std::size keeps each count in step with its array.
constexpr ListingRoutine kRoutines[] = {
    {"tile_unpack_group_fd", kTileUnpackGroupFd, std::size(kTileUnpackGroupFd)},
    {"tile_unpack_group_fe", kTileUnpackGroupFe, std::size(kTileUnpackGroupFe)},
    {"tile_unpack_group_ff", kTileUnpackGroupFf, std::size(kTileUnpackGroupFf)},
    {"spr_grid_copy_cell_a", kSprGridCopyCellA, std::size(kSprGridCopyCellA)},
    {"spr_grid_copy_cell_b", kSprGridCopyCellB, std::size(kSprGridCopyCellB)},
    {"spr_grid_unpack_cell_7", kSprGridUnpackCell7, std::size(kSprGridUnpackCell7)},
    {"spr_grid_unpack_cell_6", kSprGridUnpackCell6, std::size(kSprGridUnpackCell6)},
    {"spr_grid_unpack_cell_5", kSprGridUnpackCell5, std::size(kSprGridUnpackCell5)},
    {"spr_grid_unpack_cell_4", kSprGridUnpackCell4, std::size(kSprGridUnpackCell4)},
    {"spr_grid_unpack_cell_3", kSprGridUnpackCell3, std::size(kSprGridUnpackCell3)},
    {"spr_grid_unpack_cell_2", kSprGridUnpackCell2, std::size(kSprGridUnpackCell2)},
};

}  // namespace

// The extern declaration in the header gives this const object external linkage; without it the
// name would be local to this source file.
const Listing listing_spriteFetchers = {kRoutines, std::size(kRoutines)};
