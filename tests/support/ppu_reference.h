#pragma once
// A slow model of the picture unit's dot composition that follows the rules one dot and one
// layer entry at a time, with no line buffers and no caches: the oracle for the line renderer.
// It reads the unit's state after ppu_runLine(line) has drawn that line's sprites and set its
// Mode 7 start, and writes the 2048 bytes of the line's row (colour bytes only).
#include <cstdint>

#include "snes/ppu.h"

void ppuref_composeLine(const Ppu* ppu, int line, uint8_t* row);
