#pragma once
// A slow model of the picture unit's line rendering that follows the rules one dot and one
// layer entry at a time, with no line buffers and no caches: the oracle for the line renderer.
// It reads the unit's registers and memories as they stand when ppu_runLine(line) has set the
// line's Mode 7 start, and finds the line's sprites itself.
#include <cstdint>

#include "snes/ppu.h"

// The sprites of one line, per dot: colour value (0 = none) and priority; and whether the line
// had more than 32 sprites in range or more than 34 slivers.
struct PpuRefSprites {
  uint8_t pixel[256];
  uint8_t priority[256];
  bool rangeOver;
  bool timeOver;
};

void ppuref_sprites(const Ppu* ppu, int line, PpuRefSprites* out);
// The 2048 bytes of the line's row (colour bytes only).
void ppuref_composeLine(const Ppu* ppu, int line, uint8_t* row);
