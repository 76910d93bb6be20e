#pragma once
// The picture unit: video, colour and sprite memories, the $2100-$213F registers, the line
// renderer and the 512x480 frame output.
#include <cstdint>

struct Snes;
struct StateHandler;

enum { ppu_pixelOutputFormatXBGR = 0, ppu_pixelOutputFormatBGRX = 1 };

struct BgLayer {
  uint16_t hScroll;
  uint16_t vScroll;
  bool tilemapWider;
  bool tilemapHigher;
  uint16_t tilemapAdr;
  uint16_t tileAdr;
  bool bigTiles;
  bool mosaicEnabled;
};

struct Layer {
  bool mainScreenEnabled;
  bool subScreenEnabled;
  bool mainScreenWindowed;
  bool subScreenWindowed;
};

struct WindowLayer {
  bool window1enabled;
  bool window2enabled;
  bool window1inversed;
  bool window2inversed;
  uint8_t maskLogic;  // 0 OR, 1 AND, 2 XOR, 3 XNOR
};

// Two fields of 239 lines, 512 pixels of 4 bytes each.
constexpr int ppu_fieldRows = 239;
constexpr int ppu_rowBytes = 2048;
constexpr int ppu_pixelBufferSize = 2 * ppu_fieldRows * ppu_rowBytes;  // 978944
constexpr int ppu_frameSize = 480 * ppu_rowBytes;                      // 983040

struct Ppu {
  Snes* snes;
  // video RAM and its port
  uint16_t vram[0x8000];
  uint16_t vramPointer;
  bool vramIncrementOnHigh;
  uint16_t vramIncrement;
  uint8_t vramRemapMode;
  uint16_t vramReadBuffer;
  // colour RAM
  uint16_t cgram[0x100];
  uint8_t cgramPointer;
  bool cgramSecondWrite;
  uint8_t cgramBuffer;
  // sprite tables
  uint16_t oam[0x100];
  uint8_t highOam[0x20];
  uint8_t oamAdr;
  uint8_t oamAdrWritten;
  bool oamInHigh;
  bool oamInHighWritten;
  bool oamSecondWrite;
  uint8_t oamBuffer;
  bool objPriority;
  uint16_t objTileAdr1;
  uint16_t objTileAdr2;
  uint8_t objSize;
  uint8_t objPixelBuffer[256];
  uint8_t objPriorityBuffer[256];
  bool timeOver;
  bool rangeOver;
  bool objInterlace;
  // backgrounds
  BgLayer bgLayer[4];
  uint8_t scrollPrev;
  uint8_t scrollPrev2;
  uint8_t mosaicSize;
  uint8_t mosaicStartLine;
  // layers (BG1-BG4, OBJ)
  Layer layer[5];
  // Mode 7
  int16_t m7matrix[8];  // A, B, C, D, centre X, centre Y, horizontal offset, vertical offset
  uint8_t m7prev;
  bool m7largeField;
  bool m7charFill;
  bool m7xFlip;
  bool m7yFlip;
  bool m7extBg;
  int32_t m7startX;
  int32_t m7startY;
  // windows (BG1-BG4, OBJ, colour window)
  WindowLayer windowLayer[6];
  uint8_t window1left;
  uint8_t window1right;
  uint8_t window2left;
  uint8_t window2right;
  // colour math
  uint8_t clipMode;
  uint8_t preventMathMode;
  bool addSubscreen;
  bool subtractColor;
  bool halfColor;
  bool mathEnabled[6];
  uint8_t fixedColorR;
  uint8_t fixedColorG;
  uint8_t fixedColorB;
  // screen settings
  bool forcedBlank;
  uint8_t brightness;
  uint8_t mode;
  bool bg3priority;
  bool evenFrame;
  bool pseudoHires;
  bool overscan;
  bool frameOverscan;
  bool interlace;
  bool frameInterlace;
  bool directColor;
  // counter latch and open bus
  uint16_t hCount;
  uint16_t vCount;
  bool hCountSecond;
  bool vCountSecond;
  bool countersLatched;
  uint8_t ppu1openBus;
  uint8_t ppu2openBus;
  // output
  uint8_t pixelBuffer[ppu_pixelBufferSize];
  uint8_t pixelOutputFormat;
  // Not state: per field row, 1 + the byte order in which a forced-blank line last cleared it
  // with nothing drawn there since, so that blanking it again can be skipped; 0 otherwise.
  uint8_t blankedRows[2 * ppu_fieldRows];
  // Not state: which sprites are in range of each visible line (bit n of the 128: sprite n),
  // found from the sprite tables, the size setting and sprite interlace, so that a line need
  // not test all 128. Valid while spriteRowsValid; every change of those clears it (a write
  // to oam or highOam other than through $2104 must clear it too). spriteRowsBuilt counts
  // the builds of the frame: past two, a line scans the table itself.
  uint64_t spriteRows[ppu_fieldRows][2];
  bool spriteRowsValid;
  uint8_t spriteRowsBuilt;
  // Not state: each colour RAM entry at each brightness as the output stores its colour
  // bytes (blue, green, red from the low byte up), valid at brightness b while
  // colourWordsMade[b] == colourWordsAge. Colour writes keep the valid ones up to date; a
  // frame start, a reset and a loaded state make them all invalid.
  uint32_t colourWords[16][256];
  uint32_t colourWordsMade[16];
  uint32_t colourWordsAge;
  // Not state: every pixel's unwritten byte in the field buffer is 0, as from a reset until
  // the byte order changes, so that rows can be stored without being read first.
  bool unusedBytesZero;
  // Not state: the sprite line buffer's pixels are all 0, so that clearing it can be skipped.
  bool spriteDotsClear;
};

Ppu* ppu_init(Snes* snes);
void ppu_free(Ppu* ppu);
void ppu_reset(Ppu* ppu);
void ppu_handleState(Ppu* ppu, StateHandler* sh);
// False when loaded fields hold values that no register write can produce.
bool ppu_stateValid(const Ppu* ppu);
bool ppu_checkOverscan(Ppu* ppu);
void ppu_handleVblank(Ppu* ppu);
void ppu_handleFrameStart(Ppu* ppu);
void ppu_runLine(Ppu* ppu, int line);
uint8_t ppu_read(Ppu* ppu, uint8_t adr);
void ppu_write(Ppu* ppu, uint8_t adr, uint8_t val);
uint16_t ppu_getVramRemap(Ppu* ppu);
void ppu_putPixels(Ppu* ppu, uint8_t* pixels);
void ppu_setPixelOutputFormat(Ppu* ppu, int format);
