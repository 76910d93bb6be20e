#pragma once
// A picture unit on a bare console object, driven through its registers the way a game and
// the console timing drive it, with helpers to build scenes and probe the output frame.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "snes/ppu.h"

struct Snes;

// 15-bit colour: red in bits 0-4, green 5-9, blue 10-14.
constexpr uint16_t rgb555(int r, int g, int b) { return uint16_t(r | (g << 5) | (b << 10)); }
// The 8-bit component a 5-bit one becomes at full brightness.
constexpr int expand5(int v) { return (v << 3) | (v >> 2); }

struct PpuRig {
  Snes* snes;
  Ppu* ppu;
  std::vector<uint8_t> frame;  // 512 x 480 x 4
  uint8_t oamShadow[544];      // low table then high table, uploaded by uploadOam

  PpuRig();
  ~PpuRig();
  PpuRig(const PpuRig&) = delete;
  PpuRig& operator=(const PpuRig&) = delete;

  void w(uint8_t adr, uint8_t val) const { ppu_write(ppu, adr, val); }
  uint8_t r(uint8_t adr) const { return ppu_read(ppu, adr); }
  // Two writes to a write-twice register: low byte, then high byte.
  void w2(uint8_t adr, uint16_t val) const;

  // Word writes through the data port from word address `adr`, incrementing after the high byte.
  void vram(uint16_t adr, std::initializer_list<uint16_t> words) const;
  // One word through the data port at its current address: low byte, then high byte.
  void vramWord(uint16_t word) const;
  void vramFill(uint16_t adr, int count, uint16_t word) const;
  // One 8x8 tile of `bpp` bits per pixel at word address `adr`; pixel(x, y) gives each dot.
  void tile(uint16_t adr, int bpp, const std::function<int(int x, int y)>& pixel) const;
  void solidTile(uint16_t adr, int bpp, int pixel) const;
  // Colour RAM entries from `index` through the data port.
  void cgram(uint8_t index, std::initializer_list<uint16_t> colours) const;
  // Colour RAM entry i holds the 15-bit value i: a probed colour then names its index.
  void identityPalette() const;

  // Sprite n in the shadow table (uploaded as a whole by uploadOam).
  void sprite(int n, int x9, int y, int tile, int palette, int priority, bool large,
              bool hFlip = false, bool vFlip = false, bool secondTable = false);
  void uploadOam() const;

  // One frame as the console timing runs it: frame start, lines 1-224 (or 239 with overscan)
  // at dot 512, overscan latch, vblank, then the 512x480 frame output. `beforeLine` runs
  // before each rendered line with the console's line counter set.
  void renderFrame(const std::function<void(int line)>& beforeLine = nullptr);

  // Output pixel `px` (0-511) of frame row `row` as 0xRRGGBB.
  uint32_t framePixel(int row, int px) const;
  // The frame row of the first of the two rows that carry `line`.
  int rowOfLine(int line) const;
  // The colour that full brightness makes of a 15-bit colour, as 0xRRGGBB.
  static uint32_t expected(uint16_t colour);
};
