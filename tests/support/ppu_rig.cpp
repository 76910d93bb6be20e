/*
 * Owns a zeroed console object and the picture unit made on it, and builds scenes through register
 * writes. Sprites gather in oamShadow and reach the unit when uploadOam sends the table, so a test
 * sets its scene, uploads, calls renderFrame and then probes `frame`. framePixel and expected give
 * colours in the same form, ready to compare.
 */
#include "tests/support/ppu_rig.h"

#include <cstdlib>
#include <cstring>

#include "snes/snes.h"

// The 0xEE fill keeps bytes that were never output from passing for black.
PpuRig::PpuRig() : frame(ppu_frameSize, 0xEE) {
  snes = static_cast<Snes*>(std::calloc(1, sizeof(Snes)));
  ppu = ppu_init(snes);
  ppu_reset(ppu);
  // Park every sprite where it can be in range of no line (X = -256).
  for (int n = 0; n < 128; n++) sprite(n, 256, 240, 0, 0, 0, false);
}

// The unit was made on `snes`, so it is freed first.
PpuRig::~PpuRig() {
  ppu_free(ppu);
  std::free(snes);
}

void PpuRig::w2(uint8_t adr, uint16_t val) const {
  w(adr, val & 0xFF);
  w(adr, val >> 8);
}

void PpuRig::vram(uint16_t adr, std::initializer_list<uint16_t> words) const {
  w(0x15, 0x80);
  w(0x16, adr & 0xFF);
  w(0x17, adr >> 8);
  for (uint16_t word : words) vramWord(word);
}

void PpuRig::vramFill(uint16_t adr, int count, uint16_t word) const {
  w(0x15, 0x80);
  w(0x16, adr & 0xFF);
  w(0x17, adr >> 8);
  for (int i = 0; i < count; i++) vramWord(word);
}

void PpuRig::vramWord(uint16_t word) const {
  w(0x18, word & 0xFF);
  w(0x19, word >> 8);
}

// Spreads each dot's bits over the planes, leftmost dot in bit 7. Value 5 at (0, 0) with 4 bits
// sets 0x80 in words 0 and 8. The buffer holds up to 8 bits per pixel.
void PpuRig::tile(uint16_t adr, int bpp, const std::function<int(int x, int y)>& pixel) const {
  uint16_t words[32] = {};
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      int p = pixel(x, y);
      for (int plane = 0; plane < bpp; plane++)
        if (p & (1 << plane))
          words[(plane / 2) * 8 + y] |= uint16_t((0x80 >> x) << (8 * (plane & 1)));
    }
  w(0x15, 0x80);
  w(0x16, adr & 0xFF);
  w(0x17, adr >> 8);
  for (int i = 0; i < bpp * 4; i++) {
    w(0x18, words[i] & 0xFF);
    w(0x19, words[i] >> 8);
  }
}

void PpuRig::solidTile(uint16_t adr, int bpp, int pixel) const {
  tile(adr, bpp, [pixel](int, int) { return pixel; });
}

void PpuRig::cgram(uint8_t index, std::initializer_list<uint16_t> colours) const {
  w(0x21, index);
  for (uint16_t c : colours) w2(0x22, c);
}

void PpuRig::identityPalette() const {
  w(0x21, 0);
  for (int i = 0; i < 256; i++) w2(0x22, uint16_t(i));
}

// The ninth x bit and the size go to the high table, four sprites to a byte. Sprite 5 changes bits
// 2-3 of byte 513 and leaves its neighbours' bits alone.
void PpuRig::sprite(int n, int x9, int y, int tile, int palette, int priority, bool large,
                    bool hFlip, bool vFlip, bool secondTable) {
  uint8_t* low = oamShadow + n * 4;
  low[0] = x9 & 0xFF;
  low[1] = uint8_t(y);
  low[2] = uint8_t(tile);
  low[3] = uint8_t((secondTable ? 1 : 0) | (palette << 1) | (priority << 4) | (hFlip ? 0x40 : 0) |
                   (vFlip ? 0x80 : 0));
  uint8_t& high = oamShadow[512 + n / 4];
  int shift = (n & 3) * 2;
  high = uint8_t((high & ~(3 << shift)) | ((((x9 >> 8) & 1) | (large ? 2 : 0)) << shift));
}

void PpuRig::uploadOam() const {
  w(0x02, 0);
  w(0x03, 0);
  for (uint8_t b : oamShadow) w(0x04, b);
}

void PpuRig::renderFrame(const std::function<void(int line)>& beforeLine) {
  snes->vPos = 0;
  snes->hPos = 0;
  ppu_handleFrameStart(ppu);
  auto line = [&](int l) {
    snes->vPos = uint16_t(l);
    snes->hPos = 0;
    if (beforeLine) beforeLine(l);
    // The callback ran at dot 0, so its register writes are in place before the line is drawn.
    snes->hPos = 512;
    ppu_runLine(ppu, l);
  };
  for (int l = 1; l <= 224; l++) line(l);
  snes->vPos = 225;
  snes->hPos = 0;
  if (ppu_checkOverscan(ppu)) {
    for (int l = 225; l <= 239; l++) line(l);
    snes->vPos = 240;
    snes->hPos = 0;
  }
  ppu_handleVblank(ppu);
  ppu_putPixels(ppu, frame.data());
}

// The first byte of a pixel is skipped in the BGRX format; blue, green and red follow in that
// order.
uint32_t PpuRig::framePixel(int row, int px) const {
  const uint8_t* p = frame.data() + row * ppu_rowBytes + px * 4;
  int o = ppu->pixelOutputFormat == ppu_pixelOutputFormatBGRX ? 1 : 0;
  return uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 1]) << 8 | p[o];
}

int PpuRig::rowOfLine(int line) const {
  return (ppu->frameOverscan ? 2 : 16) + 2 * (line - 1);
}

uint32_t PpuRig::expected(uint16_t colour) {
  return uint32_t(expand5(colour & 0x1F)) << 16 | uint32_t(expand5((colour >> 5) & 0x1F)) << 8 |
         uint32_t(expand5((colour >> 10) & 0x1F));
}
