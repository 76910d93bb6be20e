#include "snes/ppu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "snes/snes.h"
#include "snes/statehandler.h"

// ---------------------------------------------------------------------------------------------
// Constant tables

namespace {

// Rows 0-7: BG modes 0-7; row 8: Mode 1 with BG3 on top; row 9: Mode 7 with EXTBG.
// Layers 0-3 are BG1-BG4, 4 is OBJ. Entries front to back.
const uint8_t layersPerMode[10][12] = {
    {4, 0, 1, 4, 0, 1, 4, 2, 3, 4, 2, 3},
    {4, 0, 1, 4, 0, 1, 4, 2, 4, 2, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5},
    {4, 0, 4, 4, 0, 4, 5, 5, 5, 5, 5, 5},
    {4, 4, 4, 0, 4, 5, 5, 5, 5, 5, 5, 5},
    {2, 4, 0, 1, 4, 0, 1, 4, 4, 2, 5, 5},
    {4, 4, 1, 4, 0, 4, 1, 5, 5, 5, 5, 5},
};
const uint8_t prioritysPerMode[10][12] = {
    {3, 1, 1, 2, 0, 0, 1, 1, 1, 0, 0, 0},
    {3, 1, 1, 2, 0, 0, 1, 1, 0, 0, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5},
    {3, 1, 2, 1, 0, 0, 5, 5, 5, 5, 5, 5},
    {3, 2, 1, 0, 0, 5, 5, 5, 5, 5, 5, 5},
    {1, 3, 1, 1, 2, 0, 0, 1, 0, 0, 5, 5},
    {3, 2, 1, 1, 0, 0, 0, 5, 5, 5, 5, 5},
};
const uint8_t layerCountPerMode[10] = {12, 10, 8, 8, 8, 8, 6, 5, 10, 7};
// Bits per pixel of BG1-BG4; 5: the mode has no such layer; 7: the EXTBG layer.
const uint8_t bitDepthsPerMode[10][4] = {
    {2, 2, 2, 2}, {4, 4, 2, 5}, {4, 4, 5, 5}, {8, 4, 5, 5}, {8, 2, 5, 5},
    {4, 2, 5, 5}, {4, 5, 5, 5}, {8, 5, 5, 5}, {4, 4, 2, 5}, {8, 7, 5, 5},
};
// Sprite width and height by objSize and the sprite's size bit; rows 6 and 7 are upright
// rectangles.
struct SpriteSize {
  uint8_t width, height;
};
const SpriteSize spriteSizes[8][2] = {
    {{8, 8}, {16, 16}},   {{8, 8}, {32, 32}},   {{8, 8}, {64, 64}},   {{16, 16}, {32, 32}},
    {{16, 16}, {64, 64}}, {{32, 32}, {64, 64}}, {{16, 32}, {32, 64}}, {{16, 32}, {32, 32}},
};

// Byte j of spreadBits[b] is bit (7 - j) of b: one plane byte spread to eight dots.
struct SpreadTable {
  uint64_t v[256];
  constexpr SpreadTable() : v() {
    for (int b = 0; b < 256; b++)
      for (int j = 0; j < 8; j++)
        if (b & (0x80 >> j)) v[b] |= uint64_t(1) << (8 * j);
  }
};
constexpr SpreadTable spreadBits;

// brightTable.v[b][v]: the output byte of 5-bit component v at brightness b.
struct BrightTable {
  uint8_t v[16][32];
  constexpr BrightTable() : v() {
    for (int b = 0; b < 16; b++)
      for (int c = 0; c < 32; c++) v[b][c] = uint8_t(((c << 3) | (c >> 2)) * b / 15);
  }
};
constexpr BrightTable brightTable;

// The colour bytes of one output pixel, blue, green, red from the low byte up.
inline uint32_t colourWord(const uint8_t* bright, int r, int g, int b) {
  return uint32_t(bright[b]) | uint32_t(bright[g]) << 8 | uint32_t(bright[r]) << 16;
}

inline uint32_t colourWordOf(const uint8_t* bright, uint16_t c) {
  return colourWord(bright, c & 0x1F, (c >> 5) & 0x1F, (c >> 10) & 0x1F);
}

constexpr uint16_t bgPriorityBit = 0x8000;
constexpr int codeBackdrop = 5;
constexpr int codeObjLowPalette = 6;

// What one line needs of each screen: the entries it walks and where their pixels are.
struct LineEntry {
  uint8_t layer;
  uint8_t priority;
  bool windowed;
};

struct LineScreen {
  LineEntry entry[12];
  int count;
  const uint16_t* bg[4];  // per-dot background values: colour value | bgPriorityBit, 0 = none
};

// A composed dot: the front layer's colour value in bits 0-10 and its code in bits 11-13.
constexpr int frontCodeShift = 11;
constexpr uint16_t frontValueMask = 0x7FF;

struct LineWork {
  int row;  // table row
  bool colourWindowUsed;
  LineScreen screen[2];
  uint16_t bg[2][4][256];
  uint16_t obj[256];  // sprite dots: colour value | code << 11 | priority << 14, 0 = none
  uint8_t window[6][256];
  uint16_t front[2][256];  // per screen and dot: the front layer, as above
  int paintLeft[2], paintRight[2];  // per screen: outside these dots the backdrop shows
};

inline int sext13(int v) { return ((v & 0x1FFF) ^ 0x1000) - 0x1000; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

Ppu* ppu_init(Snes* snes) {
  Ppu* ppu = static_cast<Ppu*>(std::calloc(1, sizeof(Ppu)));
  if (!ppu) return nullptr;
  ppu->snes = snes;
  ppu->pixelOutputFormat = ppu_pixelOutputFormatBGRX;
  ppu->colourWordsAge = 1;
  ppu->unusedBytesZero = true;
  return ppu;
}

void ppu_free(Ppu* ppu) { std::free(ppu); }

void ppu_reset(Ppu* ppu) {
  Snes* snes = ppu->snes;
  uint8_t format = ppu->pixelOutputFormat;
  std::memset(static_cast<void*>(ppu), 0, sizeof(Ppu));
  ppu->snes = snes;
  ppu->pixelOutputFormat = format;
  ppu->vramIncrement = 1;
  ppu->mosaicSize = 1;
  ppu->mosaicStartLine = 1;
  ppu->forcedBlank = true;
  ppu->colourWordsAge = 1;
  ppu->unusedBytesZero = true;
}

// Drops every colour word made so far.
static void ppu_dropColourWords(Ppu* ppu) {
  if (++ppu->colourWordsAge == 0) {
    std::memset(ppu->colourWordsMade, 0, sizeof(ppu->colourWordsMade));
    ppu->colourWordsAge = 1;
  }
}

void ppu_handleState(Ppu* ppu, StateHandler* sh) {
  sh_handleBools(sh, &ppu->vramIncrementOnHigh, &ppu->cgramSecondWrite, &ppu->oamInHigh,
                 &ppu->oamInHighWritten, &ppu->oamSecondWrite, &ppu->objPriority, &ppu->timeOver,
                 &ppu->rangeOver, &ppu->objInterlace, &ppu->m7largeField, &ppu->m7charFill,
                 &ppu->m7xFlip, &ppu->m7yFlip, &ppu->m7extBg, &ppu->addSubscreen,
                 &ppu->subtractColor, &ppu->halfColor, &ppu->mathEnabled[0],
                 &ppu->mathEnabled[1], &ppu->mathEnabled[2], &ppu->mathEnabled[3],
                 &ppu->mathEnabled[4], &ppu->mathEnabled[5], &ppu->forcedBlank,
                 &ppu->bg3priority, &ppu->evenFrame, &ppu->pseudoHires, &ppu->overscan,
                 &ppu->frameOverscan, &ppu->interlace, &ppu->frameInterlace, &ppu->directColor,
                 &ppu->hCountSecond, &ppu->vCountSecond, &ppu->countersLatched, nullptr);
  sh_handleBytes(sh, &ppu->vramRemapMode, &ppu->cgramPointer, &ppu->cgramBuffer, &ppu->oamAdr,
                 &ppu->oamAdrWritten, &ppu->oamBuffer, &ppu->objSize, &ppu->scrollPrev,
                 &ppu->scrollPrev2, &ppu->mosaicSize, &ppu->mosaicStartLine, &ppu->m7prev,
                 &ppu->window1left, &ppu->window1right, &ppu->window2left, &ppu->window2right,
                 &ppu->clipMode, &ppu->preventMathMode, &ppu->fixedColorR, &ppu->fixedColorG,
                 &ppu->fixedColorB, &ppu->brightness, &ppu->mode, &ppu->ppu1openBus,
                 &ppu->ppu2openBus, nullptr);
  sh_handleWords(sh, &ppu->vramPointer, &ppu->vramIncrement, &ppu->vramReadBuffer,
                 &ppu->objTileAdr1, &ppu->objTileAdr2, &ppu->hCount, &ppu->vCount, nullptr);
  sh_handleWordsS(sh, &ppu->m7matrix[0], &ppu->m7matrix[1], &ppu->m7matrix[2],
                  &ppu->m7matrix[3], &ppu->m7matrix[4], &ppu->m7matrix[5], &ppu->m7matrix[6],
                  &ppu->m7matrix[7], nullptr);
  sh_handleIntsS(sh, &ppu->m7startX, &ppu->m7startY, nullptr);
  for (BgLayer& bg : ppu->bgLayer) {
    sh_handleBools(sh, &bg.tilemapWider, &bg.tilemapHigher, &bg.bigTiles, &bg.mosaicEnabled,
                   nullptr);
    sh_handleWords(sh, &bg.hScroll, &bg.vScroll, &bg.tilemapAdr, &bg.tileAdr, nullptr);
  }
  for (Layer& l : ppu->layer)
    sh_handleBools(sh, &l.mainScreenEnabled, &l.subScreenEnabled, &l.mainScreenWindowed,
                   &l.subScreenWindowed, nullptr);
  for (WindowLayer& w : ppu->windowLayer) {
    sh_handleBools(sh, &w.window1enabled, &w.window1inversed, &w.window2enabled,
                   &w.window2inversed, nullptr);
    sh_handleBytes(sh, &w.maskLogic, nullptr);
  }
  sh_handleWordArray(sh, ppu->vram, 0x8000);
  sh_handleWordArray(sh, ppu->cgram, 0x100);
  sh_handleWordArray(sh, ppu->oam, 0x100);
  sh_handleByteArray(sh, ppu->highOam, 0x20);
  sh_handleByteArray(sh, ppu->objPixelBuffer, 256);
  sh_handleByteArray(sh, ppu->objPriorityBuffer, 256);
  if (!sh->saving) {
    // A loaded state brings other memories and settings.
    ppu->spriteRowsValid = false;
    ppu->spriteDotsClear = false;
    ppu_dropColourWords(ppu);
  }
}

// Every index the unit forms is masked where it is used; this rejects the values that no
// sequence of register writes can leave behind, which only a forged or damaged stream holds.
bool ppu_stateValid(const Ppu* ppu) {
  if (ppu->vramRemapMode > 3 || ppu->objSize > 7 || ppu->mode > 7) return false;
  if (ppu->vramIncrement != 1 && ppu->vramIncrement != 32 && ppu->vramIncrement != 128)
    return false;
  if (ppu->mosaicSize < 1 || ppu->mosaicSize > 16) return false;
  if (ppu->clipMode > 3 || ppu->preventMathMode > 3 || ppu->brightness > 15) return false;
  if (ppu->fixedColorR > 31 || ppu->fixedColorG > 31 || ppu->fixedColorB > 31) return false;
  if (ppu->objTileAdr1 & 0x1FFF) return false;
  if (uint16_t(ppu->objTileAdr2 - ppu->objTileAdr1) & 0x0FFF) return false;
  for (const BgLayer& bg : ppu->bgLayer) {
    if (bg.hScroll > 0x3FF || bg.vScroll > 0x3FF) return false;
    if ((bg.tilemapAdr & 0x3FF) || (bg.tileAdr & 0xFFF)) return false;
  }
  for (int i = 4; i < 8; i++)
    if (ppu->m7matrix[i] < 0 || ppu->m7matrix[i] > 0x1FFF) return false;
  for (const WindowLayer& w : ppu->windowLayer)
    if (w.maskLogic > 3) return false;
  // Line starts come from the matrix: bounded far inside the 32-bit range.
  const int32_t startLimit = 1 << 28;
  if (ppu->m7startX <= -startLimit || ppu->m7startX >= startLimit) return false;
  if (ppu->m7startY <= -startLimit || ppu->m7startY >= startLimit) return false;
  if (ppu->hCount > 0x1FF || ppu->vCount > 0x1FF) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Timing hooks

bool ppu_checkOverscan(Ppu* ppu) {
  ppu->frameOverscan = ppu->overscan;
  return ppu->frameOverscan;
}

void ppu_handleVblank(Ppu* ppu) {
  if (!ppu->forcedBlank) {
    ppu->oamAdr = ppu->oamAdrWritten;
    ppu->oamInHigh = ppu->oamInHighWritten;
    ppu->oamSecondWrite = false;
  }
  ppu->frameInterlace = ppu->interlace;
}

void ppu_handleFrameStart(Ppu* ppu) {
  ppu->evenFrame = !ppu->evenFrame;
  ppu->mosaicStartLine = 1;
  ppu->timeOver = false;
  ppu->rangeOver = false;
  ppu->spriteRowsBuilt = 0;
  // Made again once a frame, so that colour RAM set directly between frames shows.
  ppu_dropColourWords(ppu);
}

// ---------------------------------------------------------------------------------------------
// Registers

uint16_t ppu_getVramRemap(Ppu* ppu) {
  uint16_t p = ppu->vramPointer;
  switch (ppu->vramRemapMode & 3) {
    case 0: return p;
    case 1: return (p & 0xFF00) | ((p & 0xE0) >> 5) | ((p & 0x1F) << 3);
    case 2: return (p & 0xFE00) | ((p & 0x1C0) >> 6) | ((p & 0x3F) << 3);
    default: return (p & 0xFC00) | ((p & 0x380) >> 7) | ((p & 0x7F) << 3);
  }
}

static uint16_t& ppu_vramAtPointer(Ppu* ppu) { return ppu->vram[ppu_getVramRemap(ppu) & 0x7FFF]; }

static void ppu_vramPrefetchAndStep(Ppu* ppu) {
  ppu->vramReadBuffer = ppu_vramAtPointer(ppu);
  ppu->vramPointer += ppu->vramIncrement;
}

static void ppu_setWindowPair(Ppu* ppu, int first, uint8_t val) {
  for (int i = 0; i < 2; i++) {
    WindowLayer& w = ppu->windowLayer[first + i];
    uint8_t bits = val >> (4 * i);
    w.window1inversed = bits & 1;
    w.window1enabled = bits & 2;
    w.window2inversed = bits & 4;
    w.window2enabled = bits & 8;
  }
}

static void ppu_writeHScroll(Ppu* ppu, int n, uint8_t val) {
  ppu->bgLayer[n].hScroll = ((val & 3) << 8) | (ppu->scrollPrev & 0xF8) | (ppu->scrollPrev2 & 7);
  ppu->scrollPrev = val;
  ppu->scrollPrev2 = val;
}

static void ppu_writeVScroll(Ppu* ppu, int n, uint8_t val) {
  ppu->bgLayer[n].vScroll = ((val & 3) << 8) | ppu->scrollPrev;
  ppu->scrollPrev = val;
}

static void ppu_writeOam(Ppu* ppu, uint8_t val) {
  if (ppu->oamInHigh) {
    ppu->highOam[((ppu->oamAdr * 2) & 0x1E) | ppu->oamSecondWrite] = val;
    if (ppu->oamSecondWrite) {
      ppu->oamAdr++;
      if (ppu->oamAdr == 0) ppu->oamInHigh = false;
    }
  } else if (!ppu->oamSecondWrite) {
    ppu->oamBuffer = val;
  } else {
    ppu->oam[ppu->oamAdr] = (val << 8) | ppu->oamBuffer;
    ppu->oamAdr++;
    if (ppu->oamAdr == 0) ppu->oamInHigh = true;
  }
  ppu->oamSecondWrite = !ppu->oamSecondWrite;
  ppu->spriteRowsValid = false;
}

// Keeps the colour words made at any brightness up to date with colour RAM entry `index`.
static void ppu_remakeColourWord(Ppu* ppu, uint8_t index) {
  for (int b = 0; b < 16; b++)
    if (ppu->colourWordsMade[b] == ppu->colourWordsAge)
      ppu->colourWords[b][index] = colourWordOf(brightTable.v[b], ppu->cgram[index]);
}

// The colour words at `brightness`, made first where they are not valid.
static const uint32_t* ppu_colourWordsAt(Ppu* ppu, int brightness) {
  uint32_t* words = ppu->colourWords[brightness];
  if (ppu->colourWordsMade[brightness] != ppu->colourWordsAge) {
    for (int i = 0; i < 256; i++) words[i] = colourWordOf(brightTable.v[brightness], ppu->cgram[i]);
    ppu->colourWordsMade[brightness] = ppu->colourWordsAge;
  }
  return words;
}

static uint8_t ppu_readOam(Ppu* ppu) {
  uint8_t ret;
  if (ppu->oamInHigh) {
    ret = ppu->highOam[((ppu->oamAdr * 2) & 0x1E) | ppu->oamSecondWrite];
    if (ppu->oamSecondWrite) {
      ppu->oamAdr++;
      if (ppu->oamAdr == 0) ppu->oamInHigh = false;
    }
  } else if (!ppu->oamSecondWrite) {
    ret = ppu->oam[ppu->oamAdr] & 0xFF;
  } else {
    ret = ppu->oam[ppu->oamAdr] >> 8;
    ppu->oamAdr++;
    if (ppu->oamAdr == 0) ppu->oamInHigh = true;
  }
  ppu->oamSecondWrite = !ppu->oamSecondWrite;
  return ret;
}

void ppu_write(Ppu* ppu, uint8_t adr, uint8_t val) {
  switch (adr) {
    case 0x00:
      ppu->forcedBlank = val & 0x80;
      ppu->brightness = val & 0xF;
      break;
    case 0x01:
      if (ppu->objSize != val >> 5) ppu->spriteRowsValid = false;
      ppu->objSize = val >> 5;
      ppu->objTileAdr1 = (val & 7) << 13;
      ppu->objTileAdr2 = uint16_t(ppu->objTileAdr1 + ((((val & 0x18) >> 3) + 1) << 12));
      break;
    case 0x02:
      ppu->oamAdr = val;
      ppu->oamAdrWritten = val;
      ppu->oamInHigh = ppu->oamInHighWritten;
      ppu->oamSecondWrite = false;
      break;
    case 0x03:
      ppu->objPriority = val & 0x80;
      ppu->oamInHigh = val & 1;
      ppu->oamInHighWritten = ppu->oamInHigh;
      ppu->oamAdr = ppu->oamAdrWritten;
      ppu->oamSecondWrite = false;
      break;
    case 0x04: ppu_writeOam(ppu, val); break;
    case 0x05:
      ppu->mode = val & 7;
      ppu->bg3priority = val & 8;
      for (int n = 0; n < 4; n++) ppu->bgLayer[n].bigTiles = val & (0x10 << n);
      break;
    case 0x06:
      for (int n = 0; n < 4; n++) ppu->bgLayer[n].mosaicEnabled = val & (1 << n);
      ppu->mosaicSize = (val >> 4) + 1;
      ppu->mosaicStartLine = uint8_t(ppu->snes->vPos);
      break;
    case 0x07: case 0x08: case 0x09: case 0x0A: {
      BgLayer& bg = ppu->bgLayer[adr - 7];
      bg.tilemapWider = val & 1;
      bg.tilemapHigher = val & 2;
      bg.tilemapAdr = (val & 0xFC) << 8;
      break;
    }
    case 0x0B:
      ppu->bgLayer[0].tileAdr = (val & 0xF) << 12;
      ppu->bgLayer[1].tileAdr = (val & 0xF0) << 8;
      break;
    case 0x0C:
      ppu->bgLayer[2].tileAdr = (val & 0xF) << 12;
      ppu->bgLayer[3].tileAdr = (val & 0xF0) << 8;
      break;
    case 0x0D:
      ppu->m7matrix[6] = int16_t(((val << 8) & 0x1FFF) | ppu->m7prev);
      ppu->m7prev = val;
      ppu_writeHScroll(ppu, 0, val);
      break;
    case 0x0E:
      ppu->m7matrix[7] = int16_t(((val << 8) & 0x1FFF) | ppu->m7prev);
      ppu->m7prev = val;
      ppu_writeVScroll(ppu, 0, val);
      break;
    case 0x0F: case 0x11: case 0x13: ppu_writeHScroll(ppu, (adr - 0x0D) / 2, val); break;
    case 0x10: case 0x12: case 0x14: ppu_writeVScroll(ppu, (adr - 0x0E) / 2, val); break;
    case 0x15:
      ppu->vramIncrement = (val & 3) == 0 ? 1 : (val & 3) == 1 ? 32 : 128;
      ppu->vramRemapMode = (val >> 2) & 3;
      ppu->vramIncrementOnHigh = val & 0x80;
      break;
    case 0x16:
      ppu->vramPointer = (ppu->vramPointer & 0xFF00) | val;
      ppu->vramReadBuffer = ppu_vramAtPointer(ppu);
      break;
    case 0x17:
      ppu->vramPointer = (ppu->vramPointer & 0x00FF) | (val << 8);
      ppu->vramReadBuffer = ppu_vramAtPointer(ppu);
      break;
    case 0x18: {
      uint16_t& w = ppu_vramAtPointer(ppu);
      w = (w & 0xFF00) | val;
      if (!ppu->vramIncrementOnHigh) ppu->vramPointer += ppu->vramIncrement;
      break;
    }
    case 0x19: {
      uint16_t& w = ppu_vramAtPointer(ppu);
      w = (w & 0x00FF) | (val << 8);
      if (ppu->vramIncrementOnHigh) ppu->vramPointer += ppu->vramIncrement;
      break;
    }
    case 0x1A:
      ppu->m7largeField = val & 0x80;
      ppu->m7charFill = val & 0x40;
      ppu->m7yFlip = val & 2;
      ppu->m7xFlip = val & 1;
      break;
    case 0x1B: case 0x1C: case 0x1D: case 0x1E:
      ppu->m7matrix[adr - 0x1B] = int16_t((val << 8) | ppu->m7prev);
      ppu->m7prev = val;
      break;
    case 0x1F: case 0x20:
      ppu->m7matrix[adr - 0x1B] = int16_t(((val & 0x1F) << 8) | ppu->m7prev);
      ppu->m7prev = val;
      break;
    case 0x21:
      ppu->cgramPointer = val;
      ppu->cgramSecondWrite = false;
      break;
    case 0x22:
      if (!ppu->cgramSecondWrite) {
        ppu->cgramBuffer = val;
      } else {
        ppu->cgram[ppu->cgramPointer] = (val << 8) | ppu->cgramBuffer;
        ppu_remakeColourWord(ppu, ppu->cgramPointer);
        ppu->cgramPointer++;
      }
      ppu->cgramSecondWrite = !ppu->cgramSecondWrite;
      break;
    case 0x23: ppu_setWindowPair(ppu, 0, val); break;
    case 0x24: ppu_setWindowPair(ppu, 2, val); break;
    case 0x25: ppu_setWindowPair(ppu, 4, val); break;
    case 0x26: ppu->window1left = val; break;
    case 0x27: ppu->window1right = val; break;
    case 0x28: ppu->window2left = val; break;
    case 0x29: ppu->window2right = val; break;
    case 0x2A:
      for (int n = 0; n < 4; n++) ppu->windowLayer[n].maskLogic = (val >> (2 * n)) & 3;
      break;
    case 0x2B:
      ppu->windowLayer[4].maskLogic = val & 3;
      ppu->windowLayer[5].maskLogic = (val >> 2) & 3;
      break;
    case 0x2C: for (int i = 0; i < 5; i++) ppu->layer[i].mainScreenEnabled = val & (1 << i); break;
    case 0x2D: for (int i = 0; i < 5; i++) ppu->layer[i].subScreenEnabled = val & (1 << i); break;
    case 0x2E: for (int i = 0; i < 5; i++) ppu->layer[i].mainScreenWindowed = val & (1 << i); break;
    case 0x2F: for (int i = 0; i < 5; i++) ppu->layer[i].subScreenWindowed = val & (1 << i); break;
    case 0x30:
      ppu->directColor = val & 1;
      ppu->addSubscreen = val & 2;
      ppu->preventMathMode = (val >> 4) & 3;
      ppu->clipMode = (val >> 6) & 3;
      break;
    case 0x31:
      for (int i = 0; i < 6; i++) ppu->mathEnabled[i] = val & (1 << i);
      ppu->halfColor = val & 0x40;
      ppu->subtractColor = val & 0x80;
      break;
    case 0x32:
      if (val & 0x20) ppu->fixedColorR = val & 0x1F;
      if (val & 0x40) ppu->fixedColorG = val & 0x1F;
      if (val & 0x80) ppu->fixedColorB = val & 0x1F;
      break;
    case 0x33:
      ppu->interlace = val & 1;
      if (ppu->objInterlace != bool(val & 2)) ppu->spriteRowsValid = false;
      ppu->objInterlace = val & 2;
      ppu->overscan = val & 4;
      ppu->pseudoHires = val & 8;
      ppu->m7extBg = val & 0x40;
      break;
    default: break;
  }
}

uint8_t ppu_read(Ppu* ppu, uint8_t adr) {
  switch (adr) {
    case 0x34: case 0x35: case 0x36: {
      int32_t product = int32_t(ppu->m7matrix[0]) * int8_t(uint16_t(ppu->m7matrix[1]) >> 8);
      ppu->ppu1openBus = uint8_t(uint32_t(product) >> (8 * (adr - 0x34)));
      return ppu->ppu1openBus;
    }
    case 0x37:
      ppu->hCount = ppu->snes->hPos / 4;
      ppu->vCount = ppu->snes->vPos;
      ppu->countersLatched = true;
      return ppu->snes->openBus;
    case 0x38:
      ppu->ppu1openBus = ppu_readOam(ppu);
      return ppu->ppu1openBus;
    case 0x39:
      ppu->ppu1openBus = ppu->vramReadBuffer & 0xFF;
      if (!ppu->vramIncrementOnHigh) ppu_vramPrefetchAndStep(ppu);
      return ppu->ppu1openBus;
    case 0x3A:
      ppu->ppu1openBus = ppu->vramReadBuffer >> 8;
      if (ppu->vramIncrementOnHigh) ppu_vramPrefetchAndStep(ppu);
      return ppu->ppu1openBus;
    case 0x3B:
      if (!ppu->cgramSecondWrite) {
        ppu->ppu2openBus = ppu->cgram[ppu->cgramPointer] & 0xFF;
      } else {
        ppu->ppu2openBus = (ppu->ppu2openBus & 0x80) | ((ppu->cgram[ppu->cgramPointer] >> 8) & 0x7F);
        ppu->cgramPointer++;
      }
      ppu->cgramSecondWrite = !ppu->cgramSecondWrite;
      return ppu->ppu2openBus;
    case 0x3C:
      if (!ppu->hCountSecond) ppu->ppu2openBus = ppu->hCount & 0xFF;
      else ppu->ppu2openBus = (ppu->ppu2openBus & 0xFE) | ((ppu->hCount >> 8) & 1);
      ppu->hCountSecond = !ppu->hCountSecond;
      return ppu->ppu2openBus;
    case 0x3D:
      if (!ppu->vCountSecond) ppu->ppu2openBus = ppu->vCount & 0xFF;
      else ppu->ppu2openBus = (ppu->ppu2openBus & 0xFE) | ((ppu->vCount >> 8) & 1);
      ppu->vCountSecond = !ppu->vCountSecond;
      return ppu->ppu2openBus;
    case 0x3E:
      ppu->ppu1openBus = (ppu->timeOver << 7) | (ppu->rangeOver << 6) | (ppu->ppu1openBus & 0x10) | 1;
      return ppu->ppu1openBus;
    case 0x3F:
      ppu->ppu2openBus = (ppu->evenFrame << 7) | (ppu->countersLatched << 6) |
                         (ppu->ppu2openBus & 0x20) | (ppu->snes->palTiming << 4) | 3;
      ppu->countersLatched = false;
      ppu->hCountSecond = false;
      ppu->vCountSecond = false;
      return ppu->ppu2openBus;
    case 0x04: case 0x05: case 0x06: case 0x08: case 0x09: case 0x0A:
    case 0x14: case 0x15: case 0x16: case 0x18: case 0x19: case 0x1A:
    case 0x24: case 0x25: case 0x26: case 0x28: case 0x29: case 0x2A:
      return ppu->ppu1openBus;
    default:
      return ppu->snes->openBus;
  }
}

// ---------------------------------------------------------------------------------------------
// Sprites

namespace {

// Where one line's sprites were drawn: only dots left..right-1 may hold a sprite pixel, and
// only of the priorities in bits 0-3 of `priorities`.
struct SpriteSpan {
  int left, right;
  uint8_t priorities;
};

// How many lines from the one below its Y a sprite with table word `pos` and high bits `high`
// is in range of: none when it lies wholly left of the picture.
inline int ppu_spriteRange(const Ppu* ppu, const SpriteSize* sizes, uint16_t pos, int high) {
  const SpriteSize& size = sizes[(high >> 1) & 1];
  int x9 = ((high & 1) << 8) | (pos & 0xFF);
  if (!(x9 < 256 || x9 - 512 > -size.width)) return 0;
  return ppu->objInterlace ? size.height / 2 : size.height;
}

}  // namespace

// The sprites in range of `line`, up to 32 word indices in scan order into `found`, found by
// testing all 128 from the scan start; a 33rd sets rangeOver.
static int ppu_scanSprites(Ppu* ppu, int line, uint8_t* found) {
  int count = 0;
  const SpriteSize* sizes = spriteSizes[ppu->objSize & 7];
  int index = ppu->objPriority ? (ppu->oamAdr & 0xFE) : 0;
  for (int i = 0; i < 128; i++) {
    uint16_t pos = ppu->oam[index];
    int high = ppu->highOam[index >> 3] >> (index & 7);
    if (((line - 1 - (pos >> 8)) & 0xFF) < ppu_spriteRange(ppu, sizes, pos, high)) {
      if (count == 32) {
        ppu->rangeOver = true;
        break;
      }
      found[count++] = uint8_t(index);
    }
    index = (index + 2) & 0xFF;
  }
  return count;
}

// Marks, for every visible line, the sprites in range of it.
static void ppu_buildSpriteRows(Ppu* ppu) {
  std::memset(ppu->spriteRows, 0, sizeof(ppu->spriteRows));
  const SpriteSize* sizes = spriteSizes[ppu->objSize & 7];
  for (int n = 0; n < 128; n++) {
    uint16_t pos = ppu->oam[2 * n];
    int high = ppu->highOam[n >> 2] >> (2 * (n & 3));
    int height = ppu_spriteRange(ppu, sizes, pos, high);
    const uint64_t bit = uint64_t(1) << (n & 63);
    for (int k = 0; k < height; k++) {
      int row = ((pos >> 8) + k) & 0xFF;
      if (row < ppu_fieldRows) ppu->spriteRows[row][n >> 6] |= bit;
    }
  }
  ppu->spriteRowsValid = true;
}

// The same as ppu_scanSprites from the marks of the line.
static int ppu_spritesOfRow(Ppu* ppu, int line, uint8_t* found) {
  uint64_t lo = ppu->spriteRows[line - 1][0], hi = ppu->spriteRows[line - 1][1];
  if ((lo | hi) == 0) return 0;
  if (__builtin_popcountll(lo) + __builtin_popcountll(hi) > 32) ppu->rangeOver = true;
  // Turned so that bit 0 is the scan start.
  int start = ppu->objPriority ? (ppu->oamAdr >> 1) & 0x7F : 0;
  if (start & 64) std::swap(lo, hi);
  if (int k = start & 63) {
    uint64_t l = lo >> k | hi << (64 - k), h = hi >> k | lo << (64 - k);
    lo = l, hi = h;
  }
  int count = 0;
  for (; lo && count < 32; lo &= lo - 1) found[count++] = uint8_t(2 * ((start + __builtin_ctzll(lo)) & 0x7F));
  for (; hi && count < 32; hi &= hi - 1)
    found[count++] = uint8_t(2 * ((start + 64 + __builtin_ctzll(hi)) & 0x7F));
  return count;
}

// Draws the `count` sprites of `found` from the last to the first into the line buffers;
// past 34 slivers on the line timeOver is set and drawing stops. perDot: every sliver dot by
// dot, as the reference machine draws them (snes_stepByStep).
template <bool perDot>
static void ppu_drawSprites(Ppu* ppu, int line, const uint8_t* found, int count, SpriteSpan* span) {
  const SpriteSize* sizes = spriteSizes[ppu->objSize & 7];
  int slivers = 0;
  for (int s = count - 1; s >= 0; s--) {
    int idx = found[s];
    uint16_t pos = ppu->oam[idx];
    uint16_t attr = ppu->oam[idx + 1];
    int high = ppu->highOam[idx >> 3] >> (idx & 7);
    const SpriteSize& size = sizes[(high >> 1) & 1];
    int x = ((high & 1) << 8) | (pos & 0xFF);
    if (x >= 256) x -= 512;
    int row = (line - 1 - (pos >> 8)) & 0xFF;
    if (ppu->objInterlace) row = row * 2 + (ppu->evenFrame ? 0 : 1);
    bool hFlip = attr & 0x4000;
    if (attr & 0x8000) row = size.height - 1 - row;
    uint16_t base = (attr & 0x100) ? ppu->objTileAdr2 : ppu->objTileAdr1;
    uint8_t value = 128 + ((attr >> 9) & 7) * 16;
    uint8_t priority = (attr >> 12) & 3;
    for (int col = 0; col < size.width; col += 8) {
      int sx = x + col;
      if (sx + 7 < 0 || sx > 255) continue;
      if (++slivers > 34) {
        ppu->timeOver = true;
        return;
      }
      span->left = std::min(span->left, std::max(sx, 0));
      span->right = std::max(span->right, std::min(sx + 8, 256));
      span->priorities |= uint8_t(1 << priority);
      int tcol = hFlip ? size.width - 1 - col : col;
      int tile = (((attr & 0x0F) + tcol / 8) & 0x0F) | (((((attr >> 4) & 0x0F) + (row >> 3)) & 0x0F) << 4);
      int adr = base + tile * 16 + (row & 7);
      uint16_t p01 = ppu->vram[adr & 0x7FFF];
      uint16_t p23 = ppu->vram[(adr + 8) & 0x7FFF];
      uint64_t pixels = spreadBits.v[p01 & 0xFF] | (spreadBits.v[p01 >> 8] << 1) |
                        (spreadBits.v[p23 & 0xFF] << 2) | (spreadBits.v[p23 >> 8] << 3);
      if (hFlip) pixels = __builtin_bswap64(pixels);
      if (!perDot && sx >= 0 && sx <= 248) {
        // All eight dots on the line: the opaque ones replace theirs, eight bytes at a time.
        constexpr uint64_t ones = 0x0101010101010101u;
        uint64_t opaque = (((pixels + 0x7F * ones) | pixels) >> 7 & ones) * 0xFF;
        uint64_t pix, prio;
        std::memcpy(&pix, ppu->objPixelBuffer + sx, 8);
        std::memcpy(&prio, ppu->objPriorityBuffer + sx, 8);
        pix = (pix & ~opaque) | ((value * ones + pixels) & opaque);
        prio = (prio & ~opaque) | (priority * ones & opaque);
        std::memcpy(ppu->objPixelBuffer + sx, &pix, 8);
        std::memcpy(ppu->objPriorityBuffer + sx, &prio, 8);
        continue;
      }
      for (int k = 0; k < 8; k++, pixels >>= 8) {
        int dot = sx + k;
        uint8_t pixel = pixels & 0xF;
        if (pixel && dot >= 0 && dot < 256) {
          ppu->objPixelBuffer[dot] = value + pixel;
          ppu->objPriorityBuffer[dot] = priority;
        }
      }
    }
  }
}

// Finds and draws the sprites of `line` into the line buffers (cleared before) and tells
// where they went. perDot: the reference machine's way, all 128 tested on every line.
template <bool perDot>
static void ppu_evaluateSprites(Ppu* ppu, int line, SpriteSpan* span) {
  *span = {256, 0, 0};
  uint8_t found[32];
  int count;
  if (perDot) {
    count = ppu_scanSprites(ppu, line, found);
  } else {
    // The marks are made again at most twice a frame: a table rewritten on every line is
    // cheaper scanned.
    if (!ppu->spriteRowsValid && ppu->spriteRowsBuilt < 2) {
      ppu->spriteRowsBuilt++;
      ppu_buildSpriteRows(ppu);
    }
    count = ppu->spriteRowsValid ? ppu_spritesOfRow(ppu, line, found) : ppu_scanSprites(ppu, line, found);
  }
  if (count) {
    ppu->spriteDotsClear = false;
    ppu_drawSprites<perDot>(ppu, line, found, count, span);
  }
}

// ---------------------------------------------------------------------------------------------
// Mode 7

static int ppu_clip10(int v) { return (v & 0x2000) ? (v | ~0x3FF) : (v & 0x3FF); }

static void ppu_calculateMode7Starts(Ppu* ppu, int y) {
  int a = ppu->m7matrix[0], b = ppu->m7matrix[1], c = ppu->m7matrix[2], d = ppu->m7matrix[3];
  int hScroll = sext13(ppu->m7matrix[6]);
  int vScroll = sext13(ppu->m7matrix[7]);
  int xCenter = sext13(ppu->m7matrix[4]);
  int yCenter = sext13(ppu->m7matrix[5]);
  int clippedH = ppu_clip10(hScroll - xCenter);
  int clippedV = ppu_clip10(vScroll - yCenter);
  if (ppu->bgLayer[0].mosaicEnabled && ppu->mosaicSize > 1)
    y -= (y - ppu->mosaicStartLine) % ppu->mosaicSize;
  int ry = ppu->m7yFlip ? 255 - (y & 0xFF) : (y & 0xFF);
  ppu->m7startX = ((a * clippedH) & ~63) + ((b * clippedV) & ~63) + ((b * ry) & ~63) + xCenter * 256;
  ppu->m7startY = ((c * clippedH) & ~63) + ((d * clippedV) & ~63) + ((d * ry) & ~63) + yCenter * 256;
}

// The dots of a Mode 7 line from map position (xPos, yPos) stepping by (xStep, yStep), each
// dot on its own. field: 0 the map repeats, 1 transparent outside it, 2 character 0 outside.
template <bool extBg, int field>
static void ppu_mode7Dots(const uint16_t* vram, uint32_t xPos, uint32_t yPos, uint32_t xStep,
                          uint32_t yStep, uint16_t* out) {
  for (int x = 0; x < 256; x++, xPos += xStep, yPos += yStep) {
    // The map entry at (X >> 11, Y >> 11) of 128 x 128; the dot (X >> 8 & 7, Y >> 8 & 7) of
    // its character. The bits taken lie below bit 18, where shifting the unsigned position
    // takes the same bits as shifting the signed one.
    uint32_t tile;
    if constexpr (field == 0) {
      tile = vram[(yPos >> 4 & 0x3F80) | (xPos >> 11 & 0x7F)] & 0xFF;
    } else {
      bool outside = ((int32_t(xPos) | int32_t(yPos)) >> 8) & ~0x3FF;
      if (field == 1 && outside) {
        out[x] = 0;
        continue;
      }
      tile = outside ? 0 : vram[(yPos >> 4 & 0x3F80) | (xPos >> 11 & 0x7F)] & 0xFF;
    }
    int pixel = vram[tile << 6 | (yPos >> 5 & 0x38) | (xPos >> 8 & 7)] >> 8;
    if constexpr (!extBg) out[x] = uint16_t(pixel);
    else out[x] = (pixel & 0x7F) ? uint16_t((pixel & 0x7F) | ((pixel & 0x80) << 8)) : 0;
  }
}

// One line of the Mode 7 layer `l` into out[256] (colour value | bgPriorityBit for EXTBG; 0 where
// transparent). The map position of dot x is A * rx + start (rx = x, or 255 - x flipped) in
// 32-bit arithmetic that wraps; it is reached by adding A (or -A) once per dot, which lands on
// the same 32-bit value as the product because both are equal modulo 2^32. perDot: each dot's
// own product, as the reference machine forms it. extBg: BG2, the EXTBG layer.
template <bool perDot, bool extBg>
static void ppu_renderMode7Line(const Ppu* ppu, bool mosaic, int mosaicSize, uint16_t* out) {
  int a = ppu->m7matrix[0], c = ppu->m7matrix[2];
  int rx0 = ppu->m7xFlip ? 255 : 0;
  uint32_t xPos = uint32_t(a * rx0) + uint32_t(ppu->m7startX);
  uint32_t yPos = uint32_t(c * rx0) + uint32_t(ppu->m7startY);
  uint32_t xStep = uint32_t(ppu->m7xFlip ? -a : a), yStep = uint32_t(ppu->m7xFlip ? -c : c);
  bool transparentOutside = ppu->m7largeField && !ppu->m7charFill;
  bool fillOutside = ppu->m7largeField && ppu->m7charFill;
  const uint16_t* vram = ppu->vram;
  if constexpr (!perDot) {
    // Every dot, then the mosaic blocks copied from their first dot.
    if (!ppu->m7largeField) ppu_mode7Dots<extBg, 0>(vram, xPos, yPos, xStep, yStep, out);
    else if (transparentOutside) ppu_mode7Dots<extBg, 1>(vram, xPos, yPos, xStep, yStep, out);
    else ppu_mode7Dots<extBg, 2>(vram, xPos, yPos, xStep, yStep, out);
    if (mosaic)
      for (int x = 0; x < 256; x++)
        if (x % mosaicSize) out[x] = out[x - x % mosaicSize];
    return;
  }
  for (int x = 0; x < 256; x++) {
    if (mosaic && x % mosaicSize) {
      out[x] = out[x - x % mosaicSize];
      continue;
    }
    const int rx = ppu->m7xFlip ? 255 - x : x;
    int32_t X = a * rx + ppu->m7startX;
    int32_t Y = c * rx + ppu->m7startY;
    bool outside = ((X | Y) >> 8) & ~0x3FF;
    if (outside && transparentOutside) {
      out[x] = 0;
      continue;
    }
    int tile = outside && fillOutside ? 0 : vram[((Y >> 11) & 0x7F) * 128 + ((X >> 11) & 0x7F)] & 0xFF;
    int pixel = vram[tile * 64 + ((Y >> 8) & 7) * 8 + ((X >> 8) & 7)] >> 8;
    if constexpr (!extBg) out[x] = uint16_t(pixel);
    else out[x] = (pixel & 0x7F) ? uint16_t((pixel & 0x7F) | ((pixel & 0x80) << 8)) : 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Windows

// Whether each dot of the line is inside the combined window of `layer` (0-3 BG, 4 OBJ, 5 the
// colour window); in1 / in2 mark the dots that window 1 and window 2 cover.
static void ppu_getWindowState(const Ppu* ppu, int layer, const uint8_t* in1, const uint8_t* in2,
                           uint8_t* out) {
  const WindowLayer& w = ppu->windowLayer[layer];
  uint8_t inv1 = w.window1inversed, inv2 = w.window2inversed;
  if (!w.window1enabled && !w.window2enabled) {
    std::memset(out, 0, 256);
  } else if (!w.window2enabled) {
    for (int x = 0; x < 256; x++) out[x] = in1[x] ^ inv1;
  } else if (!w.window1enabled) {
    for (int x = 0; x < 256; x++) out[x] = in2[x] ^ inv2;
  } else {
    switch (w.maskLogic & 3) {
      case 0: for (int x = 0; x < 256; x++) out[x] = (in1[x] ^ inv1) | (in2[x] ^ inv2); break;
      case 1: for (int x = 0; x < 256; x++) out[x] = (in1[x] ^ inv1) & (in2[x] ^ inv2); break;
      case 2: for (int x = 0; x < 256; x++) out[x] = in1[x] ^ inv1 ^ in2[x] ^ inv2; break;
      default: for (int x = 0; x < 256; x++) out[x] = (in1[x] ^ inv1 ^ in2[x] ^ inv2) ^ 1; break;
    }
  }
}

static void ppu_windowSpan(uint8_t left, uint8_t right, uint8_t* in) {
  std::memset(in, 0, 256);
  if (left <= right) std::memset(in + left, 1, right - left + 1);
}

// ---------------------------------------------------------------------------------------------
// Backgrounds

static uint16_t ppu_getOffsetValue(const Ppu* ppu, int col, int row) {
  const BgLayer& bg3 = ppu->bgLayer[2];
  int s = bg3.bigTiles ? 4 : 3;
  int highBit = bg3.bigTiles ? 0x200 : 0x100;
  int hx = bg3.hScroll + col * 8;
  int vy = bg3.vScroll + row * 8;
  int adr = bg3.tilemapAdr + (((vy >> s) << 5) & 0x3E0) + ((hx >> s) & 31);
  if ((hx & highBit) && bg3.tilemapWider) adr += 0x400;
  if ((vy & highBit) && bg3.tilemapHigher) adr += bg3.tilemapWider ? 0x800 : 0x400;
  return ppu->vram[adr & 0x7FFF];
}

// Offset-per-tile: X and Y are the scrolled coordinates, y the unscrolled line.
static void ppu_handleOPT(const Ppu* ppu, int layer, int y, int* lx, int* ly) {
  int x = *lx;
  int hScroll = ppu->bgLayer[layer].hScroll;
  int mode = ppu->mode & 7;
  int column = mode == 6 ? ((x & ~15) - ((hScroll * 2) & 0xFFF0)) >> 4
                         : ((x & ~7) - (hScroll & 0xFFF8)) >> 3;
  if (column <= 0) return;
  uint16_t valid = layer == 0 ? 0x2000 : 0x4000;
  uint16_t h = ppu_getOffsetValue(ppu, column - 1, 0);
  if (mode == 4) {
    if (h & 0x8000) {
      if (h & valid) *ly = y + (h & 0x3FF);
    } else if (h & valid) {
      *lx = ((h & 0x3F8) + column * 8) | (x & 7);
    }
    return;
  }
  uint16_t v = ppu_getOffsetValue(ppu, column - 1, 1);
  if (h & valid) {
    if (mode == 6) *lx = (((h & 0x3F8) + column * 8) * 2) | (x & 15);
    else *lx = ((h & 0x3F8) + column * 8) | (x & 7);
  }
  if (v & valid) *ly = y + (v & 0x3FF);
}

namespace {

// What a background line keeps fixed while its dots are fetched.
struct BgGeometry {
  const BgLayer* bg;
  int depth;
  bool wide, tall;
  int paletteShift, paletteAdd;
};

// The eight dots of the tile row at (X, Y), X and Y within 0-1023: byte j of the result is the
// pixel of dot (X & ~7) + j; *base receives the palette part and the priority bit.
inline uint64_t ppu_fetchSliver(const Ppu* ppu, const BgGeometry& g, int X, int Y,
                                uint16_t* base) {
  const BgLayer& bg = *g.bg;
  int tileBitsX = g.wide ? 4 : 3, tileBitsY = g.tall ? 4 : 3;
  uint16_t mapAdr = bg.tilemapAdr + (((Y >> tileBitsY) & 31) << 5) + ((X >> tileBitsX) & 31);
  if ((X & (g.wide ? 0x200 : 0x100)) && bg.tilemapWider) mapAdr += 0x400;
  if ((Y & (g.tall ? 0x200 : 0x100)) && bg.tilemapHigher) mapAdr += bg.tilemapWider ? 0x800 : 0x400;
  uint16_t entry = ppu->vram[mapAdr & 0x7FFF];
  int tile = entry & 0x3FF;
  bool hFlip = entry & 0x4000, vFlip = entry & 0x8000;
  int tileRow = vFlip ? 7 - (Y & 7) : (Y & 7);
  if (g.wide && (((X >> 3) & 1) != hFlip)) tile++;
  if (g.tall && (((Y >> 3) & 1) != vFlip)) tile += 16;
  tile &= 0x3FF;
  int palette = ((entry >> 10) & 7) + g.paletteAdd;
  *base = uint16_t((palette << g.paletteShift) | ((entry & 0x2000) << 2));
  int charAdr = bg.tileAdr + tile * g.depth * 4 + tileRow;
  uint64_t pixels = 0;
  for (int plane = 0; plane < g.depth; plane += 2) {
    uint16_t w = ppu->vram[(charAdr + plane * 4) & 0x7FFF];
    pixels |= (spreadBits.v[w & 0xFF] << plane) | (spreadBits.v[w >> 8] << (plane + 1));
  }
  return hFlip ? __builtin_bswap64(pixels) : pixels;
}

}  // namespace

// One line of background `l` into out[256] (colour value | bgPriorityBit; 0 where transparent),
// as the main screen (`sub` false) or the sub screen sees it. perDot: every dot fetched on its
// own, as the reference machine fetches them.
template <bool perDot>
static void ppu_renderBgLine(const Ppu* ppu, int row, int l, int line, bool sub, uint16_t* out) {
  const BgLayer& bg = ppu->bgLayer[l];
  int mode = ppu->mode & 7;
  bool mosaic = bg.mosaicEnabled && ppu->mosaicSize > 1;
  int mosaicSize = ppu->mosaicSize;
  int y = mosaic ? line - (line - ppu->mosaicStartLine) % mosaicSize : line;

  if (mode == 7) {
    if (l == 0) ppu_renderMode7Line<perDot, false>(ppu, mosaic, mosaicSize, out);
    else ppu_renderMode7Line<perDot, true>(ppu, mosaic, mosaicSize, out);
    return;
  }

  BgGeometry g;
  g.bg = &bg;
  g.depth = bitDepthsPerMode[row][l];
  bool hires = mode == 5 || mode == 6;
  bool opt = mode == 2 || mode == 4 || mode == 6;
  g.wide = bg.bigTiles || hires;
  g.tall = bg.bigTiles;
  g.paletteShift = g.depth == 2 ? 2 : g.depth == 4 ? 4 : 8;
  g.paletteAdd = mode == 0 ? l * 8 : 0;

  if (!hires && !opt && !perDot) {
    // Dot x reads X = x + hScroll: whole tile rows at a time, then mosaic blocks copied.
    int Y = (y + bg.vScroll) & 0x3FF;
    int X = bg.hScroll & 0x3FF;
    for (int x = 0; x < 256;) {
      uint16_t base;
      uint64_t pixels = ppu_fetchSliver(ppu, g, X & ~7, Y, &base) >> (8 * (X & 7));
      int n = 8 - (X & 7);
      if (n > 256 - x) n = 256 - x;
      for (int k = 0; k < n; k++, pixels >>= 8) {
        int pixel = pixels & 0xFF;
        out[x + k] = pixel ? uint16_t(base + pixel) : 0;
      }
      x += n;
      X = (X + n) & 0x3FF;
    }
    if (mosaic)
      for (int x = 0; x < 256; x++)
        if (x % mosaicSize) out[x] = out[x - x % mosaicSize];
    return;
  }

  if (hires && ppu->interlace) y = (!bg.mosaicEnabled && !ppu->evenFrame) ? y * 2 + 1 : y * 2;
  int xAdd = hires && !sub && !bg.mosaicEnabled ? 1 : 0;
  // The last fetched eight dots: valid while X (without its low 3 bits) and Y stay the same.
  int cachedX = -1, cachedY = -1;
  uint64_t cachedPixels = 0;
  uint16_t cachedBase = 0;
  for (int x = 0; x < 256; x++) {
    if (mosaic && x % mosaicSize) {
      out[x] = out[x - x % mosaicSize];
      continue;
    }
    int X = x + bg.hScroll;
    if (hires) X = X * 2 + xAdd;
    int Y = y + bg.vScroll;
    if (opt) ppu_handleOPT(ppu, l, y, &X, &Y);
    X &= 0x3FF;
    Y &= 0x3FF;
    if (perDot || (X & ~7) != cachedX || Y != cachedY) {
      cachedX = X & ~7;
      cachedY = Y;
      cachedPixels = ppu_fetchSliver(ppu, g, cachedX, Y, &cachedBase);
    }
    int pixel = (cachedPixels >> (8 * (X & 7))) & 0xFF;
    out[x] = pixel ? uint16_t(cachedBase + pixel) : 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Line compositor

static int ppu_tableRow(const Ppu* ppu) {
  int mode = ppu->mode & 7;
  if (mode == 1 && ppu->bg3priority) return 8;
  if (mode == 7 && ppu->m7extBg) return 9;
  return mode;
}

// Lays one layer entry over a screen's line: every dot where `src` has a pixel of the wanted
// priority (its bits under `select` equal to `want`) and no window masks it takes that pixel's
// bits under `keep` plus `add`. Written without branches so that it runs on whole vectors.
template <bool windowed>
inline void ppu_paintEntry(uint16_t* front, const uint16_t* src, const uint8_t* masked, int left,
                           int right, uint16_t select, uint16_t want, uint16_t keep, uint16_t add) {
  for (int x = left; x < right; x++) {
    uint16_t s = src[x];
    bool open = windowed ? masked[x] == 0 : true;
    bool take = (s != 0) & ((s & select) == want) & open;
    front[x] = take ? uint16_t((s & keep) | add) : front[x];
  }
}

// One screen's line all backdrop.
static void ppu_fillFront(LineWork& work, int s) {
  for (int x = 0; x < 256; x++) work.front[s][x] = uint16_t(codeBackdrop << frontCodeShift);
}

// Paints one screen's line back to front: per dot the colour value of the front layer and its
// code (0-3 background, 4 sprite of palette 4-7, 5 backdrop with value 0, 6 sprite of
// palette 0-3). The sprite entries cover only the dots and priorities the line's sprites
// were drawn with. A screen where no entry paints is left unwritten unless `whole`; returns
// whether any entry paints.
static bool ppu_composeScreen(LineWork& work, int s, const SpriteSpan& sprites, bool whole) {
  const LineScreen& screen = work.screen[s];
  uint16_t* front = work.front[s];
  bool painting = false;
  for (int i = 0; i < screen.count; i++)
    painting |= screen.entry[i].layer != 4 || (sprites.priorities >> screen.entry[i].priority & 1);
  work.paintLeft[s] = 256;
  work.paintRight[s] = 0;
  if (painting || whole) ppu_fillFront(work, s);
  if (!painting) return false;
  int paintLeft = 256, paintRight = 0;
  for (int i = screen.count - 1; i >= 0; i--) {
    const LineEntry& e = screen.entry[i];
    bool obj = e.layer == 4;
    if (obj && !(sprites.priorities >> e.priority & 1)) continue;
    int left = obj ? sprites.left : 0, right = obj ? sprites.right : 256;
    paintLeft = std::min(paintLeft, left);
    paintRight = std::max(paintRight, right);
    const uint16_t* src = obj ? work.obj : screen.bg[e.layer];
    uint16_t select = obj ? 0xC000 : bgPriorityBit;
    uint16_t want = obj ? uint16_t(e.priority << 14) : e.priority ? bgPriorityBit : 0;
    uint16_t keep = obj ? 0x3FFF : frontValueMask;
    uint16_t add = obj ? 0 : uint16_t(e.layer << frontCodeShift);
    if (e.windowed) ppu_paintEntry<true>(front, src, work.window[e.layer], left, right, select, want, keep, add);
    else ppu_paintEntry<false>(front, src, nullptr, left, right, select, want, keep, add);
  }
  work.paintLeft[s] = paintLeft;
  work.paintRight[s] = paintRight;
  return true;
}

// The same line walked dot by dot from the front entry back, as the reference machine composes
// it: the first entry with a pixel of its priority that no window masks shows.
__attribute__((noinline)) static void ppu_composeScreenByDot(LineWork& work, int s) {
  const LineScreen& screen = work.screen[s];
  for (int x = 0; x < 256; x++) {
    uint16_t front = uint16_t(codeBackdrop << frontCodeShift);
    for (int i = 0; i < screen.count; i++) {
      const LineEntry& e = screen.entry[i];
      if (e.windowed && work.window[e.layer][x]) continue;
      if (e.layer == 4) {
        const uint16_t dot = work.obj[x];
        if (dot == 0 || dot >> 14 != e.priority) continue;
        front = uint16_t(dot & 0x3FFF);
      } else {
        const uint16_t dot = screen.bg[e.layer][x];
        if (dot == 0 || ((dot & bgPriorityBit) != 0) != (e.priority != 0)) continue;
        front = uint16_t((dot & frontValueMask) | e.layer << frontCodeShift);
      }
      break;
    }
    work.front[s][x] = front;
  }
  work.paintLeft[s] = 0;
  work.paintRight[s] = 256;
}

// The line's sprite dots in the form the screens are painted from, made once for both.
static void ppu_prepareSprites(const Ppu* ppu, LineWork& work, int left, int right) {
  for (int x = left; x < right; x++) {
    int pix = ppu->objPixelBuffer[x];
    int code = pix < 192 ? codeObjLowPalette : 4;
    uint16_t packed = uint16_t(pix | code << frontCodeShift | (ppu->objPriorityBuffer[x] & 3) << 14);
    work.obj[x] = pix ? packed : 0;
  }
}

template <bool perDot>
static void ppu_prepareLine(const Ppu* ppu, int line, bool needSub, const SpriteSpan& sprites,
                            LineWork& work) {
  int row = work.row = ppu_tableRow(ppu);
  int mode = ppu->mode & 7;
  bool hiresBg = mode == 5 || mode == 6;
  bool bgNeeded[2][4] = {};
  bool windowNeeded[6] = {};
  for (int s = 0; s < 2; s++) {
    LineScreen& screen = work.screen[s];
    screen.count = 0;
    if (s == 1 && !needSub) continue;
    for (int i = 0; i < layerCountPerMode[row]; i++) {
      int l = layersPerMode[row][i];
      const Layer& layer = ppu->layer[l];
      if (!(s ? layer.subScreenEnabled : layer.mainScreenEnabled)) continue;
      bool windowed = s ? layer.subScreenWindowed : layer.mainScreenWindowed;
      screen.entry[screen.count++] = {uint8_t(l), prioritysPerMode[row][i], windowed};
      if (windowed) windowNeeded[l] = true;
      if (l < 4) bgNeeded[s][l] = true;
    }
  }
  uint8_t clip = ppu->clipMode, prevent = ppu->preventMathMode;
  work.colourWindowUsed = clip == 1 || clip == 2 || prevent == 1 || prevent == 2;
  windowNeeded[5] = work.colourWindowUsed;
  bool anyWindow = false;
  for (bool n : windowNeeded) anyWindow |= n;
  if (anyWindow) {
    uint8_t in1[256], in2[256];
    ppu_windowSpan(ppu->window1left, ppu->window1right, in1);
    ppu_windowSpan(ppu->window2left, ppu->window2right, in2);
    for (int l = 0; l < 6; l++)
      if (windowNeeded[l]) ppu_getWindowState(ppu, l, in1, in2, work.window[l]);
  }

  for (int l = 0; l < 4; l++) {
    if (hiresBg) {
      for (int s = 0; s < 2; s++) {
        if (bgNeeded[s][l]) ppu_renderBgLine<perDot>(ppu, row, l, line, s, work.bg[s][l]);
        work.screen[s].bg[l] = work.bg[s][l];
      }
    } else {
      if (bgNeeded[0][l] || bgNeeded[1][l]) ppu_renderBgLine<perDot>(ppu, row, l, line, false, work.bg[0][l]);
      work.screen[0].bg[l] = work.screen[1].bg[l] = work.bg[0][l];
    }
  }
  if constexpr (perDot) {
    ppu_prepareSprites(ppu, work, 0, 256);
    ppu_composeScreenByDot(work, 0);
    if (needSub) ppu_composeScreenByDot(work, 1);
    return;
  }
  ppu_prepareSprites(ppu, work, sprites.left, sprites.right);
  // Hi-res reads both screens at every dot; else only where one of them paints.
  bool whole = mode == 5 || mode == 6 || ppu->pseudoHires;
  bool mainPainted = ppu_composeScreen(work, 0, sprites, whole);
  if (!needSub) return;
  bool subPainted = ppu_composeScreen(work, 1, sprites, whole);
  if (mainPainted != subPainted && !whole) ppu_fillFront(work, mainPainted ? 1 : 0);
}

namespace {

// The settings one line's dots use, copied out of the unit so that the byte stores of the
// output cannot make the compiler read them again for every dot.
struct DotSettings {
  const uint16_t* cgram;
  uint8_t directLayers;  // bit l: background l shows direct colour
  uint8_t mathLayers;    // bit code: colour math applies to that code
  bool clipInside, clipOutside, preventInside, preventOutside;
  bool addSubscreen, subtract, half, hires, colourWindow;
  bool plain;  // nothing on the line can be clipped or blended
  int fixedR, fixedG, fixedB;
  uint8_t bright[32];
  const uint32_t* words;  // colour RAM's colour words at the line's brightness
};

inline void ppu_colourOf(const DotSettings& d, int code, int value, int* r, int* g, int* b) {
  if (code < 4 && (d.directLayers >> code & 1)) {
    *r = ((value & 7) << 2) | ((value >> 7) & 2);
    *g = ((value >> 1) & 0x1C) | ((value >> 8) & 2);
    *b = ((value >> 3) & 0x18) | ((value >> 8) & 4);
    return;
  }
  uint16_t c = d.cgram[value & 0xFF];
  *r = c & 0x1F;
  *g = (c >> 5) & 0x1F;
  *b = (c >> 10) & 0x1F;
}

// The front layer at dot x of one screen: its colour and its code.
inline int ppu_getPixel(const DotSettings& d, const LineWork& work, int x, bool sub, int* r,
                        int* g, int* b) {
  uint16_t front = work.front[sub][x];
  int code = front >> frontCodeShift;
  ppu_colourOf(d, code, front & frontValueMask, r, g, b);
  return code;
}

inline int ppu_clamp5(int v) { return v < 0 ? 0 : v > 31 ? 31 : v; }

// One colour-math step: (r, g, b) plus or minus (ar, ag, ab), halved or not, clamped.
inline void ppu_mathStep(bool subtract, bool halve, int ar, int ag, int ab, int* r, int* g,
                         int* b) {
  int s = subtract ? -1 : 1, h = halve ? 1 : 0;
  *r = ppu_clamp5((*r + s * ar) >> h);
  *g = ppu_clamp5((*g + s * ag) >> h);
  *b = ppu_clamp5((*b + s * ab) >> h);
}

// Composes dot x and stores its two output pixels at out (8 bytes from the pixel format).
// prev holds the main-screen colour of dot x - 1 as fetched (before clip and math), which the
// hi-res first half combines with when the math adds the sub screen; it receives dot x's.
inline void ppu_handlePixel(const DotSettings& d, const LineWork& work, int x, int* prev,
                            uint8_t* out) {
  int r, g, b;
  int r2 = 0, g2 = 0, b2 = 0;
  int code = ppu_getPixel(d, work, x, false, &r, &g, &b);
  int pr = prev[0], pg = prev[1], pb = prev[2];
  prev[0] = r, prev[1] = g, prev[2] = b;
  bool cw = d.colourWindow && work.window[5][x];
  bool clip = cw ? d.clipInside : d.clipOutside;
  if (clip) r = g = b = 0;
  bool math = (d.mathLayers >> code & 1) && !(cw ? d.preventInside : d.preventOutside);
  if (math) {
    bool halve = d.half;
    int ar = d.fixedR, ag = d.fixedG, ab = d.fixedB;
    if (d.addSubscreen) {
      int code2 = ppu_getPixel(d, work, x, true, &r2, &g2, &b2);
      if (code2 == codeBackdrop) halve = false;
      else ar = r2, ag = g2, ab = b2;
    } else if (d.hires) {
      ppu_getPixel(d, work, x, true, &r2, &g2, &b2);
    }
    ppu_mathStep(d.subtract, halve, ar, ag, ab, &r, &g, &b);
    if (d.hires) {
      // The sub-screen half takes the same step with the screens' roles swapped: the sub
      // screen's colour against the addend the register chooses, which is the main screen one
      // dot back (blacked where dot x is clipped) or the fixed colour.
      if (d.addSubscreen) {
        ar = clip ? 0 : pr, ag = clip ? 0 : pg, ab = clip ? 0 : pb;
      }
      ppu_mathStep(d.subtract, halve, ar, ag, ab, &r2, &g2, &b2);
    }
  } else if (d.hires) {
    ppu_getPixel(d, work, x, true, &r2, &g2, &b2);
  }
  if (!d.hires) r2 = r, g2 = g, b2 = b;
  out[0] = d.bright[b2];
  out[1] = d.bright[g2];
  out[2] = d.bright[r2];
  out[4] = d.bright[b];
  out[5] = d.bright[g];
  out[6] = d.bright[r];
}

}  // namespace

namespace {

// The colour word of a dot whose front is `front` when neither clip nor math touches it.
inline uint32_t ppu_plainWord(const DotSettings& d, uint16_t front) {
  int code = front >> frontCodeShift;
  if (code < 4 && (d.directLayers >> code & 1)) {
    int r, g, b;
    ppu_colourOf(d, code, front & frontValueMask, &r, &g, &b);
    return colourWord(d.bright, r, g, b);
  }
  return d.words[front & 0xFF];
}

// The colour word of a dot outside hi-res, as ppu_handlePixel forms it, from the two screens'
// fronts and whether the colour window covers it.
inline uint32_t ppu_dotWord(const DotSettings& d, uint16_t mainFront, uint16_t subFront, bool cw) {
  int code = mainFront >> frontCodeShift;
  bool clip = cw ? d.clipInside : d.clipOutside;
  bool math = (d.mathLayers >> code & 1) && !(cw ? d.preventInside : d.preventOutside);
  if (!clip && !math) return ppu_plainWord(d, mainFront);
  int r = 0, g = 0, b = 0;
  if (!clip) ppu_colourOf(d, code, mainFront & frontValueMask, &r, &g, &b);
  if (math) {
    bool halve = d.half;
    int ar = d.fixedR, ag = d.fixedG, ab = d.fixedB;
    if (d.addSubscreen) {
      int code2 = subFront >> frontCodeShift;
      if (code2 == codeBackdrop) halve = false;
      else ppu_colourOf(d, code2, subFront & frontValueMask, &ar, &ag, &ab);
    }
    ppu_mathStep(d.subtract, halve, ar, ag, ab, &r, &g, &b);
  }
  return colourWord(d.bright, r, g, b);
}

// Four output pixels.
typedef uint32_t Pixels4 __attribute__((vector_size(16)));

inline Pixels4 ppu_load4(const void* p) {
  Pixels4 v;
  std::memcpy(&v, p, 16);
  return v;
}

inline void ppu_store4(void* p, Pixels4 v) { std::memcpy(p, &v, 16); }

// Stores both pixels of every dot of a row from one colour word per dot, leaving each pixel's
// unwritten byte alone (which need not be read where it is known to be 0).
inline void ppu_storeRow(uint8_t* row, const uint32_t* words, int format, bool unusedZero) {
  const uint32_t k = format ? 0x000000FFu : 0xFF000000u;
  const Pixels4 keep = {k, k, k, k};
  const int shift = format ? 8 : 0;
  for (int x = 0; x < 256; x += 4, row += 32) {
    Pixels4 c = ppu_load4(words + x) << shift;
    Pixels4 first = __builtin_shufflevector(c, c, 0, 0, 1, 1);
    Pixels4 second = __builtin_shufflevector(c, c, 2, 2, 3, 3);
    if (!unusedZero) {
      first |= ppu_load4(row) & keep;
      second |= ppu_load4(row + 16) & keep;
    }
    ppu_store4(row, first);
    ppu_store4(row + 16, second);
  }
}

// The same with one colour word for the whole row.
inline void ppu_fillRow(uint8_t* row, uint32_t word, int format, bool unusedZero) {
  const uint32_t k = format ? 0x000000FFu : 0xFF000000u, w = word << (format ? 8 : 0);
  const Pixels4 keep = {k, k, k, k}, c = {w, w, w, w};
  for (uint8_t* end = row + ppu_rowBytes; row < end; row += 64)
    for (int i = 0; i < 64; i += 16) ppu_store4(row + i, unusedZero ? c : c | (ppu_load4(row + i) & keep));
}

// The output of a line outside hi-res: the dots where neither screen paints anything take the
// backdrop's word in whole runs; where nothing can clip or blend, the others take their
// colour's word straight from the table; else dots that repeat the one before (both screens'
// fronts and the colour window) repeat its word.
void ppu_outputLine(const DotSettings& d, const LineWork& work, bool subUsed, int format,
                    bool unusedZero, uint8_t* row) {
  const uint16_t backdrop = uint16_t(codeBackdrop << frontCodeShift);
  int left = work.paintLeft[0], right = work.paintRight[0];
  if (subUsed) left = std::min(left, work.paintLeft[1]), right = std::max(right, work.paintRight[1]);
  const uint32_t outside[2] = {ppu_dotWord(d, backdrop, backdrop, false), ppu_dotWord(d, backdrop, backdrop, true)};
  if (left >= right && !d.colourWindow) {
    ppu_fillRow(row, outside[0], format, unusedZero);
    return;
  }
  if (left >= right) left = right = 0;
  const uint8_t* cw = work.window[5];
  uint32_t words[256];
  if (d.colourWindow) {
    for (int x = 0; x < left; x++) words[x] = outside[cw[x]];
    for (int x = right; x < 256; x++) words[x] = outside[cw[x]];
  } else {
    for (int x = 0; x < left; x++) words[x] = outside[0];
    for (int x = right; x < 256; x++) words[x] = outside[0];
  }
  const uint16_t* mainFront = work.front[0];
  const uint16_t* subFront = work.front[1];
  if (d.plain) {
    if (d.directLayers) {
      for (int x = left; x < right; x++) words[x] = ppu_plainWord(d, mainFront[x]);
    } else {
      for (int x = left; x < right; x++) words[x] = d.words[mainFront[x] & 0xFF];
    }
  } else {
    uint32_t lastKey = ~0u, word = 0;
    for (int x = left; x < right; x++) {
      uint16_t sub = subUsed ? subFront[x] : backdrop;
      bool inside = d.colourWindow && cw[x];
      uint32_t key = mainFront[x] | uint32_t(sub) << 16 | uint32_t(inside) << 31;
      if (key != lastKey) word = ppu_dotWord(d, mainFront[x], sub, inside), lastKey = key;
      words[x] = word;
    }
  }
  ppu_storeRow(row, words, format, unusedZero);
}

}  // namespace

// A bit per code (0-3 backgrounds, 4 sprites, 5 backdrop) to which colour math applies.
static uint8_t ppu_mathLayers(const Ppu* ppu) {
  uint8_t layers = 0;
  for (int i = 0; i < 6; i++) layers |= uint8_t(ppu->mathEnabled[i] << i);
  return layers;
}

// The line's settings for its dots.
static void ppu_dotSettings(Ppu* ppu, const LineWork& work, DotSettings* d) {
  int mode = ppu->mode & 7;
  d->cgram = ppu->cgram;
  d->words = nullptr;
  d->hires = ppu->pseudoHires || mode == 5 || mode == 6;
  d->mathLayers = ppu_mathLayers(ppu);
  uint8_t clip = ppu->clipMode, prevent = ppu->preventMathMode;
  d->clipInside = clip == 3 || clip == 2;
  d->clipOutside = clip == 3 || clip == 1;
  d->preventInside = prevent == 3 || prevent == 2;
  d->preventOutside = prevent == 3 || prevent == 1;
  d->plain = clip == 0 && (d->mathLayers == 0 || prevent == 3);
  d->addSubscreen = ppu->addSubscreen;
  d->subtract = ppu->subtractColor;
  d->half = ppu->halfColor;
  d->fixedR = ppu->fixedColorR;
  d->fixedG = ppu->fixedColorG;
  d->fixedB = ppu->fixedColorB;
  std::memcpy(d->bright, brightTable.v[ppu->brightness & 0xF], 32);
  d->colourWindow = work.colourWindowUsed;
  d->directLayers = 0;
  if (ppu->directColor)
    for (int l = 0; l < 4; l++)
      if (bitDepthsPerMode[work.row][l] == 8) d->directLayers |= uint8_t(1 << l);
}

// Renders one line. perDot: the reference machine's line, which tests all 128 sprites, draws,
// composes and stores every dot on its own and blanks every forced-blank row. Else the
// sprites come from the marks, their entries cover only the dots they were drawn on, and the
// row is stored from colour words (hi-res rows dot by dot).
template <bool perDot>
static inline void ppu_renderLine(Ppu* ppu, int line) {
  if (perDot || !ppu->spriteDotsClear) std::memset(ppu->objPixelBuffer, 0, sizeof(ppu->objPixelBuffer));
  ppu->spriteDotsClear = true;
  SpriteSpan sprites = {256, 0, 0};
  if (!ppu->forcedBlank) ppu_evaluateSprites<perDot>(ppu, line, &sprites);
  if ((ppu->mode & 7) == 7) ppu_calculateMode7Starts(ppu, line);

  int row = ppu->evenFrame ? line - 1 : line - 1 + ppu_fieldRows;
  if (ppu->forcedBlank) {
    // Clearing a row again in the same byte order would leave it as it is.
    const uint8_t blanked = uint8_t(1 + (ppu->pixelOutputFormat ? 1 : 0));
    if (ppu->blankedRows[row] == blanked && !perDot) return;
    ppu_fillRow(ppu->pixelBuffer + row * ppu_rowBytes, 0, ppu->pixelOutputFormat, !perDot && ppu->unusedBytesZero);
    ppu->blankedRows[row] = blanked;
    return;
  }
  ppu->blankedRows[row] = 0;
  int mode = ppu->mode & 7;
  bool hires = ppu->pseudoHires || mode == 5 || mode == 6;
  bool needSub = hires || (ppu->addSubscreen && ppu_mathLayers(ppu) != 0);
  LineWork work;
  ppu_prepareLine<perDot>(ppu, line, needSub, sprites, work);
  DotSettings d;
  ppu_dotSettings(ppu, work, &d);
  if (!perDot && !hires) {
    d.words = ppu_colourWordsAt(ppu, ppu->brightness & 0xF);
    ppu_outputLine(d, work, needSub, ppu->pixelOutputFormat, ppu->unusedBytesZero,
                   ppu->pixelBuffer + row * ppu_rowBytes);
    return;
  }
  uint8_t* out = ppu->pixelBuffer + row * ppu_rowBytes + (ppu->pixelOutputFormat ? 1 : 0);
  // Left of dot 0 the main screen shows its backdrop.
  int prev[3];
  ppu_colourOf(d, codeBackdrop, 0, &prev[0], &prev[1], &prev[2]);
  for (int x = 0; x < 256; x++, out += 8) ppu_handlePixel(d, work, x, prev, out);
}

__attribute__((noinline)) static void ppu_renderLineByDot(Ppu* ppu, int line) { ppu_renderLine<true>(ppu, line); }

void ppu_runLine(Ppu* ppu, int line) {
  if (line < 1 || line > ppu_fieldRows) return;
  if (__builtin_expect(snes_stepByStep, 0)) {
    ppu_renderLineByDot(ppu, line);
    return;
  }
  ppu_renderLine<false>(ppu, line);
}

// ---------------------------------------------------------------------------------------------
// Frame output

void ppu_putPixels(Ppu* ppu, uint8_t* pixels) {
  int lines = ppu->frameOverscan ? 239 : 224;
  int first = ppu->frameOverscan ? 2 : 16;
  for (int y = 0; y < lines; y++) {
    int field1 = ppu->frameInterlace ? y : y + (ppu->evenFrame ? 0 : ppu_fieldRows);
    int field2 = ppu->frameInterlace ? y + ppu_fieldRows : field1;
    std::memcpy(pixels + (first + 2 * y) * ppu_rowBytes, ppu->pixelBuffer + field1 * ppu_rowBytes,
                ppu_rowBytes);
    std::memcpy(pixels + (first + 2 * y + 1) * ppu_rowBytes,
                ppu->pixelBuffer + field2 * ppu_rowBytes, ppu_rowBytes);
  }
  std::memset(pixels, 0, 2 * ppu_rowBytes);
  if (!ppu->frameOverscan) {
    std::memset(pixels + 2 * ppu_rowBytes, 0, 14 * ppu_rowBytes);
    std::memset(pixels + 464 * ppu_rowBytes, 0, 16 * ppu_rowBytes);
  }
}

// Only the two defined byte orders: any other value would place pixels beyond their row.
void ppu_setPixelOutputFormat(Ppu* ppu, int format) {
  uint8_t chosen = format == ppu_pixelOutputFormatXBGR ? ppu_pixelOutputFormatXBGR : ppu_pixelOutputFormatBGRX;
  // The byte now left unwritten may hold colour written in the other order.
  if (chosen != ppu->pixelOutputFormat) ppu->unusedBytesZero = false;
  ppu->pixelOutputFormat = chosen;
}
