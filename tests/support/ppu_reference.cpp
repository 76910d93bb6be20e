/*
 * Works out one line's sprites and one line's output bytes straight from the registers and
 * memories of a Ppu, which it reads and never changes. ppuref_composeLine takes the line's sprites
 * from ppuref_sprites, then asks getPixel for the main screen's colour at each dot and for the sub
 * screen's where the dot needs it. getPixel walks the front-to-back entries of the mode's table
 * row and stops at the first opaque one. Background, Mode 7 and sprite lookups share one
 * convention: 0 is transparent, any other value is a colour number. Nothing is kept between calls.
 */
#include "tests/support/ppu_reference.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Front-to-back entries by table row: "layer priority" pairs, O for the sprites, 1-4 for BG1-4.
const char* const entryOrder[10] = {
    "O3 11 21 O2 10 20 O1 31 41 O0 30 40",  // mode 0
    "O3 11 21 O2 10 20 O1 31 O0 30",        // mode 1
    "O3 11 O2 21 O1 10 O0 20",              // modes 2-5
    "O3 11 O2 21 O1 10 O0 20",
    "O3 11 O2 21 O1 10 O0 20",
    "O3 11 O2 21 O1 10 O0 20",
    "O3 11 O2 O1 10 O0",                    // mode 6
    "O3 O2 O1 10 O0",                       // mode 7
    "31 O3 11 21 O2 10 20 O1 O0 30",        // mode 1, BG3 on top
    "O3 O2 21 O1 10 O0 20",                 // mode 7, EXTBG
};
// Bits per pixel of BG1-BG4 by row; '-' where the mode has no such layer, '7' for EXTBG.
const char* const depthOf[10] = {"2222", "442-", "44--", "84--", "82--",
                                 "42--", "4---", "8---", "442-", "87--"};

// Layer 0-3 is BG1-BG4 and 4 the sprites, the same numbers that index p->layer and p->windowLayer.
// Priority runs 0-3 for sprites and 0-1 for backgrounds.
struct Entry {
  int layer, priority;
};

// An entry and its space take three characters, so the step is 3 and the last entry needs no space
// after it. "O3 11 21" gives {4,3}, {0,1}, {1,1}.
std::vector<Entry> entries(int row) {
  std::vector<Entry> out;
  std::string s = entryOrder[row];
  for (size_t i = 0; i + 1 < s.size(); i += 3)
    out.push_back({s[i] == 'O' ? 4 : s[i] - '1', s[i + 1] - '0'});
  return out;
}

// Row 3 is "84--": 8 for BG1, 4 for BG2, 0 for the others. The 7 of EXTBG keeps its BG2 out of
// getPixel's direct colour test, which asks for exactly 8.
int depth(int row, int l) {
  char c = depthOf[row][l];
  return c == '-' ? 0 : c - '0';
}

// Rows 8 and 9 are variants of modes 1 and 7, so the result indexes the two tables but is not a
// mode number.
int tableRow(const Ppu* p) {
  int mode = p->mode & 7;
  if (mode == 1 && p->bg3priority) return 8;
  if (mode == 7 && p->m7extBg) return 9;
  return mode;
}

// Index 5 is the colour window that ppuref_composeLine asks for. With neither window enabled the
// answer is false, whatever the inversion bits say.
bool windowState(const Ppu* p, int l, int x) {
  const WindowLayer& w = p->windowLayer[l];
  if (!w.window1enabled && !w.window2enabled) return false;
  // A left edge beyond the right edge makes an empty window; inverted, it covers the whole line.
  bool in1 = p->window1left <= p->window1right && x >= p->window1left && x <= p->window1right;
  bool in2 = p->window2left <= p->window2right && x >= p->window2left && x <= p->window2right;
  bool t1 = w.window1inversed ? !in1 : in1;
  bool t2 = w.window2inversed ? !in2 : in2;
  if (w.window1enabled && !w.window2enabled) return t1;
  if (!w.window1enabled) return t2;
  // The logic counts only when both windows are enabled: 0 is OR, 1 AND, 2 XOR, 3 XNOR. For a dot
  // in the first window alone these give true, false, true, false.
  int logic = w.maskLogic & 3;
  if (logic == 0) return t1 || t2;
  if (logic == 1) return t1 && t2;
  if (logic == 2) return t1 ^ t2;
  return !(t1 ^ t2);
}

// Addresses wrap at 0x8000 words, so callers may add offsets past the end.
uint16_t vramAt(const Ppu* p, int adr) { return p->vram[adr & 0x7FFF]; }

// Reads a word of BG3's tilemap as an offset for another layer. Columns and rows count from BG3's
// own scroll: with 8-dot tiles, hScroll 16 and col 3 give hx 40, map column 5.
uint16_t offsetValue(const Ppu* p, int col, int row) {
  const BgLayer& bg = p->bgLayer[2];
  int shift = bg.bigTiles ? 4 : 3;
  int high = bg.bigTiles ? 0x200 : 0x100;
  int hx = bg.hScroll + col * 8;
  int vy = bg.vScroll + row * 8;
  int adr = bg.tilemapAdr + (((vy >> shift) << 5) & 0x3E0) + ((hx >> shift) & 31);
  // Past 32 tiles the next screen of the map is used, 0x400 words on. The lower screens follow
  // both upper ones when the map is wide, hence 0x800.
  if ((hx & high) && bg.tilemapWider) adr += 0x400;
  if ((vy & high) && bg.tilemapHigher) adr += bg.tilemapWider ? 0x800 : 0x400;
  return vramAt(p, adr);
}

// Changes the scrolled X and Y in place for modes 2, 4 and 6. The leftmost column has no entry and
// keeps the layer's scroll; column 1 uses entry 0. With hs 5 and dot 3, X is 8 and the column is
// already 1.
void offsetPerTile(const Ppu* p, int l, int y, int* X, int* Y) {
  int mode = p->mode & 7;
  int hs = p->bgLayer[l].hScroll;
  int column;
  // X is already doubled in mode 6, so a column is 16 dots and the scroll is doubled to match.
  if (mode == 6) column = ((*X & ~15) - ((hs * 2) & 0xFFF0)) >> 4;
  else column = ((*X & ~7) - (hs & 0xFFF8)) >> 3;
  if (column <= 0) return;
  // Bit 13 makes an entry count for BG1, bit 14 for BG2.
  int valid = l == 0 ? 0x2000 : 0x4000;
  int h = offsetValue(p, column - 1, 0);
  if (mode == 4) {
    // Mode 4 has one entry per column for both directions, and bit 15 makes it vertical.
    if (h & 0x8000) {
      if (h & valid) *Y = y + (h & 0x3FF);
    } else if (h & valid) {
      *X = ((h & 0x3F8) + column * 8) | (*X & 7);
    }
    return;
  }
  int v = offsetValue(p, column - 1, 1);
  // The entry replaces the scroll in whole tiles while the low bits of X stay. For BG1 in column
  // 2, 0x2013 gives 16 + 16 = 32 plus X & 7.
  if (h & valid) {
    if (mode == 6) *X = (((h & 0x3F8) + column * 8) * 2) | (*X & 15);
    else *X = ((h & 0x3F8) + column * 8) | (*X & 7);
  }
  // The vertical offset replaces vScroll altogether, so it is added to the unscrolled line.
  if (v & valid) *Y = y + (v & 0x3FF);
}

// Returns 0 also when the tile's priority bit is not the one asked for. Each background stands
// twice in most table rows, and this makes a tile show at just one of the two places.
int bgPixel(const Ppu* p, int x, int y, int l, bool priority, bool sub) {
  const BgLayer& bg = p->bgLayer[l];
  int mode = p->mode & 7;
  int bpp = depth(tableRow(p), l);
  int X = x + bg.hScroll;
  // These modes have 512 dots across: the main screen takes the odd ones and the sub screen the
  // even ones, so X 10 becomes 21 and 20. With mosaic both take the even one.
  if (mode == 5 || mode == 6) {
    X = (!sub && !bg.mosaicEnabled) ? X * 2 + 1 : X * 2;
    if (p->interlace) y = (!bg.mosaicEnabled && !p->evenFrame) ? y * 2 + 1 : y * 2;
  }
  int Y = y + bg.vScroll;
  if (mode == 2 || mode == 4 || mode == 6) offsetPerTile(p, l, y, &X, &Y);
  bool wide = bg.bigTiles || mode == 5 || mode == 6;
  bool tall = bg.bigTiles;
  // 1024 dots is the largest map, 64 tiles of 16 dots. The remainder of a negative number is
  // negative in C++, hence the corrections below.
  X %= 1024;
  Y %= 1024;
  if (X < 0) X += 1024;
  if (Y < 0) Y += 1024;
  int bitsX = wide ? 4 : 3, bitsY = tall ? 4 : 3;
  uint16_t map = uint16_t(bg.tilemapAdr + (((Y >> bitsY) & 31) << 5) + ((X >> bitsX) & 31));
  if ((X & (wide ? 0x200 : 0x100)) && bg.tilemapWider) map += 0x400;
  if ((Y & (tall ? 0x200 : 0x100)) && bg.tilemapHigher) map += bg.tilemapWider ? 0x800 : 0x400;
  uint16_t w = vramAt(p, map);
  // Map word: tile in bits 0-9, palette 10-12, priority 13, horizontal flip 14, vertical flip 15.
  if (((w >> 13) & 1) != (priority ? 1 : 0)) return 0;
  int tile = w & 0x3FF;
  int palette = (w >> 10) & 7;
  bool hf = (w >> 14) & 1, vf = (w >> 15) & 1;
  int row = vf ? 7 - (Y & 7) : Y & 7;
  int bit = hf ? X & 7 : 7 - (X & 7);
  // A 16-dot tile is built from tiles n, n+1, n+16 and n+17. A flip swaps the halves as well as
  // the dots inside them, so a flipped tile takes n+1 on its left.
  if (wide && ((X >> 3) & 1) != hf) tile += 1;
  if (tall && ((Y >> 3) & 1) != vf) tile += 16;
  tile %= 1024;
  // In mode 0 each layer has 32 colours of its own: BG2 starts at palette 8, colour 32.
  if (mode == 0) palette += l * 8;
  int adr = bg.tileAdr + tile * bpp * 4 + row;
  int pixel = 0;
  for (int plane = 0; plane < bpp; plane++) {
    // Planes come in pairs 8 words apart, the even plane in the low byte and the odd one in the
    // high byte.
    uint16_t word = vramAt(p, adr + (plane / 2) * 8);
    int byte = plane % 2 ? word >> 8 : word & 0xFF;
    pixel |= ((byte >> bit) & 1) << plane;
  }
  if (pixel == 0) return 0;
  // With 8 bits per pixel the palette lands in bits 8-10. Colour RAM lookup masks it off, but
  // direct colour needs it.
  return pixel + palette * (bpp == 2 ? 4 : bpp == 4 ? 16 : 256);
}

// Takes no line number because m7startX and m7startY already hold the line's start. Positions have
// 8 fraction bits, and matrix entries 0 and 2 are the steps per dot.
int mode7Pixel(const Ppu* p, int x, int l, bool priority) {
  int rx = p->m7xFlip ? 255 - x : x;
  int32_t xPos = int32_t(int64_t(p->m7matrix[0]) * rx + p->m7startX);
  int32_t yPos = int32_t(int64_t(p->m7matrix[2]) * rx + p->m7startY);
  int tx = xPos >> 8, ty = yPos >> 8;
  bool inside = tx >= 0 && tx < 1024 && ty >= 0 && ty < 1024;
  int tile;
  // Outside the 1024x1024 field there are three cases: transparent, tile 0 repeated, or, without
  // the large field, the map wrapped by the & 127 below.
  if (!inside && p->m7largeField && !p->m7charFill) return 0;
  if (!inside && p->m7largeField) tile = 0;
  else tile = p->vram[((yPos >> 11) & 127) * 128 + ((xPos >> 11) & 127)] & 0xFF;
  // Map and pixels share the same words, tile numbers in the low bytes and pixels in the high
  // ones. Tile 2, row 3, column 5 is word 128 + 24 + 5 = 157.
  int pixel = p->vram[tile * 64 + ((yPos >> 8) & 7) * 8 + ((xPos >> 8) & 7)] >> 8;
  // BG1 uses all eight bits and ignores the priority; the EXTBG layer takes bit 7 as its priority.
  if (l == 0) return pixel;
  if (((pixel >> 7) & 1) != (priority ? 1 : 0)) return 0;
  return pixel & 0x7F;
}

// Sprite sizes by objSize, small then large, as "width x height".
const char* const spriteSizeText[8] = {"8x8 16x16", "8x8 32x32", "8x8 64x64", "16x16 32x32",
                                       "16x16 64x64", "32x32 64x64", "16x32 32x64",
                                       "16x32 32x32"};

void spriteSize(const Ppu* p, bool large, int* w, int* h) {
  int sw[2], sh[2];
  std::sscanf(spriteSizeText[p->objSize & 7], "%dx%d %dx%d", &sw[0], &sh[0], &sw[1], &sh[1]);
  *w = sw[large];
  *h = sh[large];
}

struct Sprite {
  int x, y, tile, table, palette, priority, w, h;
  bool hf, vf;
};

// Each sprite has two words in the low table and two bits in the high one. Sprite 5 has words 10
// and 11 and bits 2-3 of high byte 1.
Sprite spriteAt(const Ppu* p, int n) {
  Sprite s;
  uint16_t w0 = p->oam[n * 2], w1 = p->oam[n * 2 + 1];
  int hi = (p->highOam[n / 4] >> ((n % 4) * 2)) & 3;
  s.x = (w0 & 0xFF) + ((hi & 1) ? 256 : 0);
  // Nine-bit positions from 256 up lie left of the screen: 508 becomes -4.
  if (s.x >= 256) s.x -= 512;
  s.y = w0 >> 8;
  s.tile = w1 & 0xFF;
  s.table = (w1 >> 8) & 1;
  s.palette = (w1 >> 9) & 7;
  s.priority = (w1 >> 12) & 3;
  s.hf = (w1 >> 14) & 1;
  s.vf = (w1 >> 15) & 1;
  spriteSize(p, hi & 2, &s.w, &s.h);
  return s;
}

// Row of the sprite's picture that `line` shows.
int spriteRow(const Ppu* p, const Sprite& s, int line) {
  int r = (line - 1 - s.y) & 255;
  if (p->objInterlace) r = r * 2 + (p->evenFrame ? 0 : 1);
  return s.vf ? s.h - 1 - r : r;
}

// Pixel 0-15 at column c (0 to width - 1) of the sprite's picture row.
int spritePixel(const Ppu* p, const Sprite& s, int row, int c) {
  int tc = s.hf ? s.w - 1 - c : c;
  // Columns and rows wrap inside the 16x16 tile table without a carry: right of tile 0x0F comes
  // 0x00, not 0x10.
  int tileX = ((s.tile & 15) + tc / 8) & 15;
  int tileY = ((s.tile >> 4) + row / 8) & 15;
  int base = s.table ? p->objTileAdr2 : p->objTileAdr1;
  int adr = base + (tileY * 16 + tileX) * 16 + row % 8;
  int bit = 7 - tc % 8;
  int pixel = 0;
  for (int plane = 0; plane < 4; plane++) {
    uint16_t word = vramAt(p, adr + (plane / 2) * 8);
    int byte = plane % 2 ? word >> 8 : word & 0xFF;
    pixel |= ((byte >> bit) & 1) << plane;
  }
  return pixel;
}

void split(uint16_t c, int* r, int* g, int* b) {
  *r = c & 31;
  *g = (c >> 5) & 31;
  *b = (c >> 10) & 31;
}

// Returns which layer won: 0-3 a background, 4 a sprite with palette 4-7, 5 the backdrop, 6 a
// sprite with palette 0-3. The caller uses it to choose colour math.
int getPixel(const Ppu* p, const PpuRefSprites& obj, int x, int y, bool sub, int* r, int* g,
             int* b) {
  int row = tableRow(p);
  for (const Entry& e : entries(row)) {
    const Layer& layer = p->layer[e.layer];
    if (!(sub ? layer.subScreenEnabled : layer.mainScreenEnabled)) continue;
    if ((sub ? layer.subScreenWindowed : layer.mainScreenWindowed) && windowState(p, e.layer, x))
      continue;
    int v;
    if (e.layer == 4) {
      v = obj.priority[x] == e.priority ? obj.pixel[x] : 0;
    } else {
      int lx = x, ly = y;
      if (p->bgLayer[e.layer].mosaicEnabled && p->mosaicSize > 1) {
        lx -= lx % p->mosaicSize;
        ly -= (ly - p->mosaicStartLine) % p->mosaicSize;
      }
      v = (p->mode & 7) == 7 ? mode7Pixel(p, lx, e.layer, e.priority != 0)
                             : bgPixel(p, lx, ly, e.layer, e.priority != 0, sub);
    }
    if (v <= 0) continue;
    // The value itself is the colour: three bits red, three green, two blue, each with one lower
    // bit from the palette. 0x107 gives red 28 + 2 = 30.
    if (p->directColor && e.layer < 4 && depth(row, e.layer) == 8) {
      *r = ((v & 7) << 2) | ((v >> 7) & 2);
      *g = ((v >> 1) & 0x1C) | ((v >> 8) & 2);
      *b = ((v >> 3) & 0x18) | ((v >> 8) & 4);
      return e.layer;
    }
    split(p->cgram[v & 0xFF], r, g, b);
    // Sprite colours start at 128 with 16 per palette, so palette 4 begins at 192.
    return e.layer == 4 && v < 192 ? 6 : e.layer;
  }
  split(p->cgram[0], r, g, b);
  return 5;
}

int clamp(int v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// Widens to eight bits before dimming: 31 becomes 255, and at brightness 7 it gives 119.
int scale(const Ppu* p, int v) { return ((v << 3) | (v >> 2)) * (p->brightness & 15) / 15; }

}  // namespace

void ppuref_sprites(const Ppu* p, int line, PpuRefSprites* out) {
  *out = PpuRefSprites{};
  if (p->forcedBlank) return;
  // Range: up to 32 sprites from the scan start, in scan order.
  std::vector<Sprite> found;
  // The OAM address counts words, two per sprite: 0x14 starts the scan at sprite 10.
  int first = p->objPriority ? (p->oamAdr & 0xFE) / 2 : 0;
  for (int i = 0; i < 128; i++) {
    Sprite s = spriteAt(p, (first + i) % 128);
    int height = p->objInterlace ? s.h / 2 : s.h;
    bool rows = ((line - 1 - s.y) & 255) < height;
    // A sprite wholly left of the screen takes none of the 32 places. No right-hand test is
    // needed, as x is at most 255.
    bool columns = s.x > -s.w;
    if (!rows || !columns) continue;
    if (found.size() == 32) {
      out->rangeOver = true;
      break;
    }
    found.push_back(s);
  }
  // Time: slivers on screen are fetched from the last found sprite back to the first, 34 at
  // most; drawn[i][k] says whether sliver k of found sprite i made it.
  std::vector<std::vector<bool>> drawn(found.size());
  int fetched = 0;
  // Going backwards means that the sprites found first, those in front, lose their slivers when
  // time runs out.
  for (int i = int(found.size()) - 1; i >= 0; i--) {
    drawn[i].assign(size_t(found[i].w / 8), false);
    for (int k = 0; k < found[i].w / 8; k++) {
      int left = found[i].x + 8 * k;
      // Slivers off the screen cost nothing: 16 dots wide at x -12, the first sliver is skipped
      // and the second, -4 to 3, counts.
      if (left + 7 < 0 || left > 255) continue;
      if (out->timeOver) continue;
      if (++fetched > 34) {
        out->timeOver = true;
        continue;
      }
      drawn[i][k] = true;
    }
  }
  // Each dot shows the first found sprite with an opaque pixel there.
  for (int x = 0; x < 256; x++)
    for (size_t i = 0; i < found.size(); i++) {
      const Sprite& s = found[i];
      int c = x - s.x;
      if (c < 0 || c >= s.w || !drawn[i][c / 8]) continue;
      int pixel = spritePixel(p, s, spriteRow(p, s, line), c);
      if (pixel == 0) continue;
      out->pixel[x] = uint8_t(128 + s.palette * 16 + pixel);
      // Priority has no say in which sprite wins the dot; it just places the winner among the
      // backgrounds.
      out->priority[x] = uint8_t(s.priority);
      break;
    }
}

// Each dot fills two four-byte pixels, first the sub-screen half, then the main one. One byte of
// each is left unwritten, and `format` decides whether it is the last or the first.
void ppuref_composeLine(const Ppu* p, int y, uint8_t* out) {
  int format = p->pixelOutputFormat ? 1 : 0;
  int mode = p->mode & 7;
  bool hires = p->pseudoHires || mode == 5 || mode == 6;
  PpuRefSprites obj;
  ppuref_sprites(p, y, &obj);
  // The main screen's colour one dot to the left, as fetched; the backdrop left of dot 0.
  int pr, pg, pb;
  split(p->cgram[0], &pr, &pg, &pb);
  for (int x = 0; x < 256; x++) {
    uint8_t* px = out + x * 8 + format;
    if (p->forcedBlank) {
      for (int i : {0, 1, 2, 4, 5, 6}) px[i] = 0;
      continue;
    }
    int r, g, b, r2 = 0, g2 = 0, b2 = 0;
    int code = getPixel(p, obj, x, y, false, &r, &g, &b);
    int leftR = pr, leftG = pg, leftB = pb;
    pr = r, pg = g, pb = b;
    bool cw = windowState(p, 5, x);
    bool clipped = p->clipMode == 3 || (p->clipMode == 2 && cw) || (p->clipMode == 1 && !cw);
    // Clipping blackens the colour but keeps the layer code, so math can still add to the black.
    if (clipped) r = g = b = 0;
    bool prevented = p->preventMathMode == 3 || (p->preventMathMode == 2 && cw) ||
                     (p->preventMathMode == 1 && !cw);
    // Code 6 fails here, which exempts sprites with palettes 0-3 and keeps the index inside the
    // layers that have a math bit.
    if (code < 6 && p->mathEnabled[code] && !prevented) {
      int sign = p->subtractColor ? -1 : 1;
      bool halve = p->halfColor;
      if (p->addSubscreen) {
        int code2 = getPixel(p, obj, x, y, true, &r2, &g2, &b2);
        if (code2 == 5) {
          r += sign * p->fixedColorR;
          g += sign * p->fixedColorG;
          b += sign * p->fixedColorB;
          // Where the sub screen shows its backdrop, the fixed colour stands in and the result is
          // not halved. The hires half below uses the same cleared flag.
          halve = false;
        } else {
          r += sign * r2;
          g += sign * g2;
          b += sign * b2;
        }
      } else {
        if (hires) getPixel(p, obj, x, y, true, &r2, &g2, &b2);
        r += sign * p->fixedColorR;
        g += sign * p->fixedColorG;
        b += sign * p->fixedColorB;
      }
      // Halving must come before clamping: 31 + 31 is 62 and halves to 31, while clamping first
      // would give 15.
      if (halve) r >>= 1, g >>= 1, b >>= 1;
      r = clamp(r);
      g = clamp(g);
      b = clamp(b);
      if (hires) {
        // The sub-screen half with the screens' roles swapped: against the main screen one dot
        // to the left (clipped as dot x) when the math adds the sub screen, else the fixed
        // colour.
        int ar = p->fixedColorR, ag = p->fixedColorG, ab = p->fixedColorB;
        if (p->addSubscreen) {
          if (clipped) leftR = leftG = leftB = 0;
          ar = leftR, ag = leftG, ab = leftB;
        }
        r2 = clamp((r2 + sign * ar) >> (halve ? 1 : 0));
        g2 = clamp((g2 + sign * ag) >> (halve ? 1 : 0));
        b2 = clamp((b2 + sign * ab) >> (halve ? 1 : 0));
      }
    } else if (hires) {
      getPixel(p, obj, x, y, true, &r2, &g2, &b2);
    }
    if (!hires) r2 = r, g2 = g, b2 = b;
    px[0] = uint8_t(scale(p, b2));
    px[1] = uint8_t(scale(p, g2));
    px[2] = uint8_t(scale(p, r2));
    px[4] = uint8_t(scale(p, b));
    px[5] = uint8_t(scale(p, g));
    px[6] = uint8_t(scale(p, r));
  }
}
