// Synthetic scenes set up through the picture registers, rendered for one frame and probed dot
// by dot. Most scenes use the identity palette (colour RAM entry i holds the colour value i),
// so an expected colour names the colour index the dot must show.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ppu_rig.h"

namespace {

struct Probe {
  int line;
  int dot;
  int main;        // 15-bit colour of the second output pixel of the dot
  int first = -1;  // of the first output pixel; -1: the same as `main`
};

struct Scene {
  std::string name;
  std::function<void(PpuRig&)> setup;
  std::vector<Probe> probes;
  std::function<void(PpuRig&, int line)> beforeLine = nullptr;
};

// Character and map areas, in VRAM words. Sprites use name table 1 at word 0.
constexpr uint16_t mapAdr[4] = {0x7C00, 0x7800, 0x7400, 0x7000};
constexpr uint16_t charAdr[4] = {0x4000, 0x5000, 0x6000, 0x6000};
constexpr int bitsOf(int mode, int l) {
  constexpr int depths[8][4] = {{2, 2, 2, 2}, {4, 4, 2, 0}, {4, 4, 0, 0}, {8, 4, 0, 0},
                                {8, 2, 0, 0}, {4, 2, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}};
  return depths[mode][l];
}

// Bright, identity palette, mode `mode`, every background's map and character base set.
void base(PpuRig& t, int mode) {
  t.w(0x00, 0x0F);
  t.w(0x05, uint8_t(mode));
  for (int l = 0; l < 4; l++) t.w(uint8_t(0x07 + l), uint8_t(mapAdr[l] >> 8));
  t.w(0x0B, 0x54);
  t.w(0x0C, 0x66);
  t.identityPalette();
}

// Fills background l's whole 32x32 map with one entry.
void fillMap(PpuRig& t, int l, uint16_t entry) { t.vramFill(mapAdr[l], 1024, entry); }

// Tile n of background l's character area.
void bgTile(PpuRig& t, int mode, int l, int n, const std::function<int(int, int)>& pixel) {
  int bpp = bitsOf(mode, l);
  t.tile(uint16_t(charAdr[l] + n * bpp * 4), bpp, pixel);
}

// Column and half pattern: dots 0-7 of rows 0-3 are 1-8, of rows 4-7 are 8-15.
int pattern(int x, int y) { return y < 4 ? x + 1 : x + 8; }

// Every sprite tile of the name table at `adr` solid with pixel 1.
void solidSpriteTiles(PpuRig& t, uint16_t adr = 0) {
  for (int n = 0; n < 256; n++) t.solidTile(uint16_t(adr + n * 16), 4, 1);
}

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

void runScene(const Scene& s) {
  PpuRig t;
  s.setup(t);
  if (s.beforeLine) {
    auto hook = s.beforeLine;
    t.renderFrame([&](int line) { hook(t, line); });
  } else {
    t.renderFrame();
  }
  for (const Probe& p : s.probes) {
    SCOPED_TRACE("line " + std::to_string(p.line) + " dot " + std::to_string(p.dot));
    int row = t.rowOfLine(p.line);
    uint16_t first = uint16_t(p.first < 0 ? p.main : p.first);
    for (int r = row; r < row + 2; r++) {
      EXPECT_EQ(t.framePixel(r, 2 * p.dot), PpuRig::expected(first)) << "first pixel, row " << r;
      EXPECT_EQ(t.framePixel(r, 2 * p.dot + 1), PpuRig::expected(uint16_t(p.main)))
          << "second pixel, row " << r;
    }
  }
}

// One background per mode: its bit depth and palette offset decide the colour index.
struct ModeCase {
  int mode, layer, palette, pixel, index;
  bool hires;
};

std::vector<Scene> modeScenes() {
  const ModeCase cases[] = {
      {0, 0, 2, 3, 3 + (2 + 0) * 4, false},  {0, 1, 2, 3, 3 + (2 + 8) * 4, false},
      {0, 2, 2, 3, 3 + (2 + 16) * 4, false}, {0, 3, 2, 1, 1 + (2 + 24) * 4, false},
      {1, 0, 3, 5, 5 + 3 * 16, false},       {1, 1, 6, 15, 15 + 6 * 16, false},
      {1, 2, 3, 2, 2 + 3 * 4, false},        {2, 0, 1, 9, 9 + 16, false},
      {2, 1, 7, 1, 1 + 7 * 16, false},       {3, 0, 5, 200, 200, false},
      {3, 1, 2, 4, 4 + 2 * 16, false},       {4, 0, 0, 77, 77, false},
      {4, 1, 5, 3, 3 + 5 * 4, false},        {5, 0, 4, 6, 6 + 4 * 16, true},
      {5, 1, 1, 2, 2 + 1 * 4, true},         {6, 0, 2, 12, 12 + 2 * 16, true},
  };
  std::vector<Scene> out;
  for (const ModeCase& c : cases) {
    Scene s;
    s.name = "Mode" + std::to_string(c.mode) + "Bg" + std::to_string(c.layer + 1);
    s.setup = [c](PpuRig& t) {
      base(t, c.mode);
      fillMap(t, c.layer, uint16_t(1 | (c.palette << 10)));
      // Hi-res tiles are 16 dots wide: tile 1 and its right neighbour.
      bgTile(t, c.mode, c.layer, 1, [&](int, int) { return c.pixel; });
      bgTile(t, c.mode, c.layer, 2, [&](int, int) { return c.pixel; });
      t.w(0x2C, uint8_t(1 << c.layer));
    };
    // Hi-res: the first pixel is the sub screen, which shows its backdrop here.
    int first = c.hires ? 0 : -1;
    s.probes = {{1, 0, c.index, first}, {120, 131, c.index, first}, {224, 255, c.index, first}};
    out.push_back(s);
  }
  {
    Scene s{"Mode1HasNoBg4", nullptr, {{1, 0, 0}, {100, 100, 0}}};
    s.setup = [](PpuRig& t) {
      base(t, 1);
      t.cgram(0, {0});
      fillMap(t, 3, 1);
      bgTile(t, 0, 3, 1, [](int, int) { return 3; });
      t.w(0x2C, 0x08);
    };
    out.push_back(s);
  }
  return out;
}

// Mode 1 BG1 with one map entry at the top-left corner of the map, the rest empty.
std::function<void(PpuRig&)> cornerTile(uint16_t entry, bool big) {
  return [entry, big](PpuRig& t) {
    base(t, 1);
    if (big) t.w(0x05, 0x11);
    t.vram(mapAdr[0], {entry});
    bgTile(t, 1, 0, 1, pattern);
    for (auto [n, v] : {std::pair{2, 1}, {3, 2}, {18, 3}, {19, 4}})
      bgTile(t, 1, 0, n, [v](int, int) { return v; });
    t.w(0x2C, 0x01);
  };
}

std::vector<Scene> tileScenes() {
  return {
      {"Plain", cornerTile(0x0001, false), {{1, 0, 1}, {1, 7, 8}, {5, 2, 10}, {1, 8, 0}}},
      {"HFlip", cornerTile(0x4001, false), {{1, 0, 8}, {1, 7, 1}, {5, 2, 13}}},
      {"VFlip", cornerTile(0x8001, false), {{1, 0, 8}, {5, 2, 3}, {7, 7, 8}}},
      {"HVFlip", cornerTile(0xC001, false), {{1, 0, 15}, {5, 2, 6}}},
      {"PaletteBits", cornerTile(0x1401, false), {{1, 0, 1 + 5 * 16}}},
      {"Big", cornerTile(0x0002, true), {{1, 0, 1}, {1, 8, 2}, {9, 0, 3}, {9, 15, 4}, {1, 16, 0}}},
      {"BigHFlip", cornerTile(0x4002, true), {{1, 0, 2}, {1, 8, 1}, {9, 0, 4}}},
      {"BigVFlip", cornerTile(0x8002, true), {{1, 0, 3}, {9, 0, 1}, {9, 8, 2}}},
  };
}

// Mode 1 BG1, every map entry tile 1 (the column pattern); scroll values written twice.
std::function<void(PpuRig&)> scrolled(uint16_t h, uint16_t v) {
  return [h, v](PpuRig& t) {
    base(t, 1);
    fillMap(t, 0, 1);
    bgTile(t, 1, 0, 1, pattern);
    t.w2(0x0D, h);
    t.w2(0x0E, v);
    t.w(0x2C, 0x01);
  };
}

// BG1 maps of 0x400 words from 0x6800, map k filled with tile k + 1 (solid k + 1).
std::function<void(PpuRig&)> mapSizes(uint8_t sizeBits, uint16_t h, uint16_t v) {
  return [=](PpuRig& t) {
    base(t, 1);
    t.w(0x07, uint8_t(0x68 | sizeBits));
    for (int k = 0; k < 4; k++) {
      t.vramFill(uint16_t(0x6800 + k * 0x400), 0x400, uint16_t(k + 1));
      bgTile(t, 1, 0, k + 1, [k](int, int) { return k + 1; });
    }
    t.w2(0x0D, h);
    t.w2(0x0E, v);
    t.w(0x2C, 0x01);
  };
}

std::vector<Scene> scrollScenes() {
  return {
      {"HScroll3", scrolled(3, 0), {{1, 0, 4}, {1, 4, 8}, {1, 5, 1}, {5, 5, 8}}},
      {"VScroll5", scrolled(0, 5), {{1, 0, 8}, {3, 3, 4}, {4, 0, 1}}},
      {"BothScrolls", scrolled(0x3FE, 0x3FD), {{1, 0, 14}, {1, 2, 8}, {4, 2, 1}, {8, 2, 8}}},
      {"NarrowMapWraps", mapSizes(0, 0x100, 0), {{1, 0, 1}}},
      {"WideMapRight", mapSizes(1, 0x100, 0), {{1, 0, 2}, {1, 255, 2}}},
      {"WideMapEdge", mapSizes(1, 0x1F8, 0), {{1, 0, 2}, {1, 7, 2}, {1, 8, 1}}},
      {"TallMapLower", mapSizes(2, 0, 0xFF), {{1, 0, 2}, {2, 0, 2}}},
      {"TallMapWraps", mapSizes(2, 0, 0x1FF), {{1, 0, 1}}},
      {"WideTallMapCorner", mapSizes(3, 0x100, 0xFF), {{1, 0, 4}}},
      {"WideTallMapLowerLeft", mapSizes(3, 0, 0xFF), {{1, 0, 3}}},
  };
}

// Mode 1 priorities: backgrounds (layer, tile priority) with pixel 1 of palette layer + 1,
// and an 8x8 sprite of palette 0 over lines 1-8, dots 0-7, when objPriority >= 0.
// Colour indices: BG1 17, BG2 33, BG3 13, sprite 129.
struct PriorityCase {
  const char* name;
  std::vector<std::pair<int, int>> bgs;
  int objPriority;
  bool bg3OnTop;
  int index;
};

std::vector<Scene> priorityScenes() {
  const PriorityCase cases[] = {
      {"Bg1LowOverObj0", {{0, 0}}, 0, false, 17},
      {"Bg1LowOverObj1", {{0, 0}}, 1, false, 17},
      {"Obj2OverBg1Low", {{0, 0}}, 2, false, 129},
      {"Bg1HighOverObj2", {{0, 1}}, 2, false, 17},
      {"Obj3OverBg1High", {{0, 1}}, 3, false, 129},
      {"Bg3HighOverObj0", {{2, 1}}, 0, false, 13},
      {"Obj1OverBg3High", {{2, 1}}, 1, false, 129},
      {"Obj0OverBg3Low", {{2, 0}}, 0, false, 129},
      {"Bg3TopOverObj3", {{2, 1}}, 3, true, 13},
      {"Obj0OverBg3LowWithTop", {{2, 0}}, 0, true, 129},
      {"Bg2HighOverBg1Low", {{0, 0}, {1, 1}}, -1, false, 33},
      {"Bg1LowOverBg2Low", {{0, 0}, {1, 0}}, -1, false, 17},
      {"Bg2LowOverBg3High", {{1, 0}, {2, 1}}, -1, false, 33},
      {"Bg3TopOverBg1High", {{0, 1}, {2, 1}}, -1, true, 13},
      {"Bg1HighOverBg3TopLow", {{0, 1}, {2, 0}}, -1, true, 17},
  };
  std::vector<Scene> out;
  for (const PriorityCase& c : cases) {
    Scene s{c.name, nullptr, {{1, 0, c.index}, {8, 7, c.index}}};
    s.setup = [c](PpuRig& t) {
      base(t, 1);
      if (c.bg3OnTop) t.w(0x05, 0x09);
      uint8_t enabled = 0;
      for (auto [l, prio] : c.bgs) {
        fillMap(t, l, uint16_t(1 | ((l + 1) << 10) | (prio << 13)));
        bgTile(t, 1, l, 1, [](int, int) { return 1; });
        enabled |= uint8_t(1 << l);
      }
      if (c.objPriority >= 0) {
        solidSpriteTiles(t);
        t.sprite(0, 0, 0, 0, 0, c.objPriority, false);
        t.uploadOam();
        enabled |= 0x10;
      }
      t.w(0x2C, enabled);
    };
    out.push_back(s);
  }
  return out;
}

// Sprite width and height by objSize, small then large.
const int spriteSize[8][2][2] = {
    {{8, 8}, {16, 16}},   {{8, 8}, {32, 32}},   {{8, 8}, {64, 64}},   {{16, 16}, {32, 32}},
    {{16, 16}, {64, 64}}, {{32, 32}, {64, 64}}, {{16, 32}, {32, 64}}, {{16, 32}, {32, 32}}};

// A sprite at X = 16, Y = 9 covers lines 10 to 9 + height and dots 16 to 15 + width.
std::vector<Scene> spriteSizeScenes() {
  std::vector<Scene> out;
  for (int objSize = 0; objSize < 8; objSize++)
    for (int large = 0; large < 2; large++) {
      int w = spriteSize[objSize][large][0], h = spriteSize[objSize][large][1];
      Scene s;
      s.name = "ObjSize" + std::to_string(objSize) + (large ? "Large" : "Small");
      s.setup = [objSize, large](PpuRig& t) {
        base(t, 1);
        t.w(0x01, uint8_t(objSize << 5));
        solidSpriteTiles(t);
        t.sprite(0, 16, 9, 0, 0, 0, large);
        t.uploadOam();
        t.w(0x2C, 0x10);
      };
      s.probes = {{10, 16, 129}, {9 + h, 15 + w, 129}, {10 + h, 16, 0},
                  {10, 16 + w, 0}, {9, 16, 0},        {10, 15, 0}};
      out.push_back(s);
    }
  return out;
}

// Rectangular sprites (objSize 6: 16x32 small, 32x64 large) at X = 40, Y = 19 from tile 0.
// Sprite tile (row r, column c) is solid r + c + 1, so a probed colour names the tile; with
// palette 0 a pixel p shows colour 128 + p.
std::function<void(PpuRig&)> tallSprite(bool large, bool hFlip, bool vFlip, int x9 = 40,
                                        bool interlace = false) {
  return [=](PpuRig& t) {
    base(t, 1);
    t.w(0x01, 6 << 5);
    for (int r = 0; r < 8; r++)
      for (int c = 0; c < 4; c++) t.solidTile(uint16_t((r * 16 + c) * 16), 4, r + c + 1);
    t.sprite(0, x9, 19, 0, 0, 0, large, hFlip, vFlip);
    t.uploadOam();
    if (interlace) t.w(0x33, 0x02);
    t.w(0x2C, 0x10);
  };
}

// objSize 6, large: nine 32x64 sprites of four slivers each on lines 10-73. Sprites 1-8 at
// X = 192 are drawn first (32 slivers), then two slivers of sprite 0 at X = 0.
void tallCrowd(PpuRig& t) {
  base(t, 1);
  t.w(0x01, 6 << 5);
  solidSpriteTiles(t);
  t.sprite(0, 0, 9, 0, 1, 0, true);
  for (int i = 1; i <= 8; i++) t.sprite(i, 192, 9, 0, 0, 0, true);
  t.uploadOam();
  t.w(0x2C, 0x10);
}

std::vector<Scene> tallSpriteScenes() {
  const int p = 128;
  return {
      // 16x32: lines 20-51, dots 40-55, tile rows 0-3 and columns 0-1.
      {"Tall16x32", tallSprite(false, false, false),
       {{20, 40, p + 1}, {20, 48, p + 2}, {36, 40, p + 3}, {51, 55, p + 5}, {52, 40, 0},
        {20, 56, 0}}},
      {"Tall16x32VFlip", tallSprite(false, false, true),
       {{20, 40, p + 4}, {20, 48, p + 5}, {51, 40, p + 1}}},
      {"Tall16x32HFlip", tallSprite(false, true, false),
       {{20, 40, p + 2}, {20, 55, p + 1}, {51, 40, p + 5}}},
      // Interlaced: 16 lines, rows 0, 2 ... 30 on the even field.
      {"Tall16x32Interlaced", tallSprite(false, false, false, 40, true),
       {{20, 40, p + 1}, {28, 40, p + 3}, {35, 48, p + 5}, {36, 40, 0}}},
      {"Tall16x32InterlacedVFlip", tallSprite(false, false, true, 40, true),
       {{20, 40, p + 4}, {35, 40, p + 1}}},
      // At X = 500 (-12) only columns 12-15 show, at dots 0-3.
      {"Tall16x32AtXWrap", tallSprite(false, false, false, 500),
       {{20, 0, p + 2}, {20, 3, p + 2}, {20, 4, 0}, {51, 0, p + 5}}},
      // At X = 492 (-20) the 16 columns are all left of dot 0.
      {"Tall16x32WhollyLeftOfScreen", tallSprite(false, false, false, 492),
       {{20, 0, 0}, {51, 11, 0}}},
      // 32x64: lines 20-83, dots 40-71, tile rows 0-7 and columns 0-3.
      {"Tall32x64", tallSprite(true, false, false),
       {{20, 40, p + 1}, {20, 71, p + 4}, {76, 40, p + 8}, {83, 71, p + 11}, {84, 40, 0},
        {20, 72, 0}}},
      {"Tall32x64VFlip", tallSprite(true, false, true),
       {{20, 40, p + 8}, {20, 71, p + 11}, {83, 40, p + 1}}},
      {"Tall32x64HFlip", tallSprite(true, true, false),
       {{20, 40, p + 4}, {20, 71, p + 1}, {83, 40, p + 11}}},
      {"Tall32x64HVFlip", tallSprite(true, true, true), {{20, 40, p + 11}, {83, 71, p + 1}}},
      // Interlaced: 32 lines; line 51 shows row 62 (tile row 7).
      {"Tall32x64Interlaced", tallSprite(true, false, false, 40, true),
       {{20, 40, p + 1}, {51, 40, p + 8}, {52, 40, 0}}},
      // At X = 481 (-31) column 31 shows at dot 0.
      {"Tall32x64AtXWrap", tallSprite(true, false, false, 481),
       {{20, 0, p + 4}, {20, 1, 0}, {83, 0, p + 11}}},
      {"Tall32x64TimeOver", tallCrowd,
       {{10, 0, 145}, {10, 15, 145}, {10, 16, 0}, {73, 15, 145}, {10, 192, 129}, {73, 223, 129}}},
  };
}

// Sprite name-table arithmetic: a 16x16 sprite at X = 40, Y = 19 (lines 20-35, dots 40-55).
std::function<void(PpuRig&)> sprite16(int tile, bool hFlip, bool vFlip, bool second, int x9 = 40) {
  return [=](PpuRig& t) {
    base(t, 1);
    t.w(0x01, 0x08);  // table 1 at 0, table 2 at 0x2000
    for (auto [n, v] : {std::pair{0x22, 1}, {0x23, 2}, {0x32, 3}, {0x33, 4}, {0x0F, 5},
                        {0x00, 6}, {0x1F, 7}, {0x10, 8}})
      t.solidTile(uint16_t(n * 16), 4, v);
    t.solidTile(uint16_t(0x2000 + 0x22 * 16), 4, 9);
    t.tile(uint16_t(0x44 * 16), 4, [](int x, int) { return x + 1; });
    t.tile(uint16_t(0x45 * 16), 4, [](int x, int) { return x + 8; });
    t.sprite(0, x9, 19, tile, 3, 0, true, hFlip, vFlip, second);
    t.uploadOam();
    t.w(0x2C, 0x10);
  };
}

std::vector<Scene> spriteScenes() {
  const int pal3 = 128 + 3 * 16;
  std::vector<Scene> out = {
      {"SpriteTiles", sprite16(0x22, false, false, false),
       {{20, 40, pal3 + 1}, {20, 48, pal3 + 2}, {28, 40, pal3 + 3}, {35, 55, pal3 + 4},
        {19, 40, 0}, {36, 40, 0}, {20, 56, 0}}},
      {"SpriteHFlip", sprite16(0x22, true, false, false), {{20, 40, pal3 + 2}, {28, 48, pal3 + 3}}},
      {"SpriteVFlip", sprite16(0x22, false, true, false), {{20, 40, pal3 + 3}, {28, 48, pal3 + 2}}},
      {"SpriteSecondTable", sprite16(0x22, false, false, true), {{20, 40, pal3 + 9}}},
      {"SpriteTileColumnWraps", sprite16(0x0F, false, false, false),
       {{20, 40, pal3 + 5}, {20, 48, pal3 + 6}, {28, 40, pal3 + 7}, {28, 48, pal3 + 8}}},
      // X = 500 is -12: the last four columns show at dots 0-3.
      {"SpriteLeftOfScreen", sprite16(0x44, false, false, false, 500),
       {{20, 0, pal3 + 12}, {20, 3, pal3 + 15}, {20, 4, 0}}},
  };

  // Sprite 5 (priority 0, palette 1) over sprite 9 (priority 3, palette 2) at lines 1-8,
  // dots 0-7; with BG1 (tile priority 0) behind, BG1's priority-0 entry comes before the
  // priority-0 sprite, and sprite 9 stays hidden below sprite 5.
  for (bool withBg : {false, true}) {
    Scene s{withBg ? "OverlapOverBg" : "Overlap", nullptr, {{1, 0, withBg ? 17 : 145}}};
    s.setup = [withBg](PpuRig& t) {
      base(t, 1);
      solidSpriteTiles(t);
      t.sprite(5, 0, 0, 0, 1, 0, false);
      t.sprite(9, 0, 0, 0, 2, 3, false);
      t.uploadOam();
      if (withBg) {
        fillMap(t, 0, 1 | (1 << 10));
        bgTile(t, 1, 0, 1, [](int, int) { return 1; });
      }
      t.w(0x2C, withBg ? 0x11 : 0x10);
    };
    out.push_back(s);
  }

  // 33 sprites on lines 10-17: sprite 0 (palette 1) at X = 0 and sprites 1-32 (palette 0) at
  // X = 8 (i - 1). The scan keeps the first 32 it finds.
  auto crowd = [](bool rotate) {
    return [rotate](PpuRig& t) {
      base(t, 1);
      solidSpriteTiles(t);
      t.sprite(0, 0, 9, 0, 1, 0, false);
      for (int i = 1; i <= 32; i++) t.sprite(i, 8 * (i - 1), 9, 0, 0, 0, false);
      t.uploadOam();
      if (rotate) {
        t.w(0x02, 0x21);  // evaluation starts at sprite 16
        t.w(0x03, 0x80);
      }
      t.w(0x2C, 0x10);
    };
  };
  out.push_back({"RangeOver", crowd(false),
                 {{10, 0, 145}, {10, 240, 129}, {10, 248, 0}, {17, 112, 129}}});
  out.push_back({"RangeOverRotated", crowd(true),
                 {{10, 0, 145}, {10, 248, 129}, {10, 112, 0}, {10, 120, 129}}});

  // Five 64-dot sprites (40 slivers) on lines 10-73: sprites 1-4 at X = 192 are drawn first
  // (32 slivers), then only two slivers of sprite 0 at X = 0.
  auto slivers = [](int x9) {
    return [x9](PpuRig& t) {
      base(t, 1);
      t.w(0x01, 2 << 5);
      solidSpriteTiles(t);
      t.sprite(0, x9, 9, 0, 1, 0, true);
      for (int i = 1; i <= 4; i++) t.sprite(i, 192, 9, 0, 0, 0, true);
      t.uploadOam();
      t.w(0x2C, 0x10);
    };
  };
  out.push_back({"TimeOver", slivers(0),
                 {{10, 0, 145}, {10, 15, 145}, {10, 16, 0}, {73, 63, 0}, {10, 192, 129}}});
  // At X = -56 only the last sliver is on screen: the 33rd counted, so it is drawn.
  out.push_back({"SliversLeftOfScreenDoNotCount", slivers(456),
                 {{10, 0, 145}, {10, 7, 145}, {10, 8, 0}, {10, 255, 129}}});
  return out;
}

// Windows on BG1 (solid index 1) over dots 10-20 (window 1) and 15-30 (window 2); probes at
// dots 5, 12, 17, 25 and 40: shown (1) or masked to the backdrop (0).
struct WindowCase {
  const char* name;
  uint8_t sel, logic;
  int w1l, w1r;
  int shown[5];
};

std::vector<Scene> windowScenes() {
  const WindowCase cases[] = {
      {"Window1", 0x02, 0, 10, 20, {1, 0, 0, 1, 1}},
      {"Window1Inverted", 0x03, 0, 10, 20, {0, 1, 1, 0, 0}},
      {"Window2", 0x08, 0, 10, 20, {1, 1, 0, 0, 1}},
      {"Window2Inverted", 0x0C, 0, 10, 20, {0, 0, 1, 1, 0}},
      {"Or", 0x0A, 0, 10, 20, {1, 0, 0, 0, 1}},
      {"And", 0x0A, 1, 10, 20, {1, 1, 0, 1, 1}},
      {"Xor", 0x0A, 2, 10, 20, {1, 0, 1, 0, 1}},
      {"Xnor", 0x0A, 3, 10, 20, {0, 1, 0, 1, 0}},
      {"Inverted1AndWindow2", 0x0B, 1, 10, 20, {1, 1, 1, 0, 1}},
      {"LeftAboveRightCoversNothing", 0x02, 0, 20, 10, {1, 1, 1, 1, 1}},
      {"LeftAboveRightInvertedCoversAll", 0x03, 0, 20, 10, {0, 0, 0, 0, 0}},
      {"NoWindowEnabled", 0x00, 0, 10, 20, {1, 1, 1, 1, 1}},
  };
  std::vector<Scene> out;
  for (const WindowCase& c : cases) {
    Scene s{std::string("Bg1") + c.name, nullptr, {}};
    const int dots[5] = {5, 12, 17, 25, 40};
    for (int i = 0; i < 5; i++) s.probes.push_back({50, dots[i], c.shown[i]});
    s.setup = [c](PpuRig& t) {
      base(t, 1);
      fillMap(t, 0, 1);
      bgTile(t, 1, 0, 1, [](int, int) { return 1; });
      t.w(0x23, c.sel);
      t.w(0x2A, c.logic);
      t.w(0x26, uint8_t(c.w1l));
      t.w(0x27, uint8_t(c.w1r));
      t.w(0x28, 15);
      t.w(0x29, 30);
      t.w(0x2C, 0x01);
      t.w(0x2E, 0x01);
    };
    out.push_back(s);
  }
  // The same window, but masking on the sub screen only: the main screen ignores it.
  {
    Scene s{"Bg1WindowOnSubOnly", nullptr, {{50, 12, 1}}};
    s.setup = [](PpuRig& t) {
      base(t, 1);
      fillMap(t, 0, 1);
      bgTile(t, 1, 0, 1, [](int, int) { return 1; });
      t.w(0x23, 0x02);
      t.w(0x26, 10);
      t.w(0x27, 20);
      t.w(0x2C, 0x01);
      t.w(0x2F, 0x01);
    };
    out.push_back(s);
  }
  // Sprite window: an 8x8 sprite at dots 8-15 masked from dot 10 on, over BG2 (index 33).
  {
    Scene s{"ObjWindowShowsLayerBelow", nullptr, {{1, 9, 129}, {1, 12, 33}, {1, 16, 33}}};
    s.setup = [](PpuRig& t) {
      base(t, 1);
      solidSpriteTiles(t);
      t.sprite(0, 8, 0, 0, 0, 3, false);
      t.uploadOam();
      fillMap(t, 1, 1 | (2 << 10));
      bgTile(t, 1, 1, 1, [](int, int) { return 1; });
      t.w(0x25, 0x02);
      t.w(0x26, 10);
      t.w(0x27, 200);
      t.w(0x2C, 0x12);
      t.w(0x2E, 0x10);
    };
    out.push_back(s);
  }
  return out;
}

// Colour math: BG1 on the main screen (10, 30, 31), BG2 on the sub screen (20, 20, 20),
// fixed colour (8, 8, 8), backdrop (4, 4, 4); a colour window over dots 10-20.
struct MathCase {
  const char* name;
  uint8_t cgwsel, cgadsub;
  bool subBg2;
  int clipDot5, clipDot12;  // expected at dots 5 and 12
};

constexpr uint16_t mainColour = rgb555(10, 30, 31);
constexpr uint16_t subColour = rgb555(20, 20, 20);

std::vector<Scene> mathScenes() {
  const MathCase cases[] = {
      {"AddSubHalf", 0x02, 0x41, true, rgb555(15, 25, 25), rgb555(15, 25, 25)},
      {"AddSub", 0x02, 0x01, true, rgb555(30, 31, 31), rgb555(30, 31, 31)},
      {"SubtractSub", 0x02, 0x81, true, rgb555(0, 10, 11), rgb555(0, 10, 11)},
      {"SubtractSubHalf", 0x02, 0xC1, true, rgb555(0, 5, 5), rgb555(0, 5, 5)},
      // Where the sub screen shows its backdrop the fixed colour is added, never halved.
      {"AddSubBackdropUsesFixedUnhalved", 0x02, 0x41, false, rgb555(18, 31, 31), rgb555(18, 31, 31)},
      {"AddFixedHalf", 0x00, 0x41, true, rgb555(9, 19, 19), rgb555(9, 19, 19)},
      {"SubtractFixed", 0x00, 0x81, true, rgb555(2, 22, 23), rgb555(2, 22, 23)},
      {"MathOffForBg1", 0x02, 0x42, true, mainColour, mainColour},
      {"PreventAlways", 0x32, 0x41, true, mainColour, mainColour},
      {"PreventInsideWindow", 0x22, 0x41, true, rgb555(15, 25, 25), mainColour},
      {"PreventOutsideWindow", 0x12, 0x41, true, mainColour, rgb555(15, 25, 25)},
      {"ClipAlways", 0xC0, 0x00, true, 0, 0},
      {"ClipInsideWindow", 0x80, 0x00, true, mainColour, 0},
      {"ClipOutsideWindow", 0x40, 0x00, true, 0, mainColour},
      // Black plus the fixed colour where math is allowed, black where it is prevented.
      {"ClipAlwaysAddFixed", 0xD0, 0x01, true, 0, rgb555(8, 8, 8)},
  };
  std::vector<Scene> out;
  for (const MathCase& c : cases) {
    Scene s{c.name, nullptr, {{50, 5, c.clipDot5}, {50, 12, c.clipDot12}}};
    s.setup = [c](PpuRig& t) {
      base(t, 1);
      t.cgram(0, {rgb555(4, 4, 4)});
      t.cgram(1 + 16, {mainColour});
      t.cgram(1 + 32, {subColour});
      fillMap(t, 0, 1 | (1 << 10));
      fillMap(t, 1, 1 | (2 << 10));
      bgTile(t, 1, 0, 1, [](int, int) { return 1; });
      bgTile(t, 1, 1, 1, [](int, int) { return 1; });
      t.w(0x32, 0xE8);
      t.w(0x25, 0x20);  // colour window: window 1
      t.w(0x26, 10);
      t.w(0x27, 20);
      t.w(0x2C, 0x01);
      t.w(0x2D, c.subBg2 ? 0x02 : 0x00);
      t.w(0x30, c.cgwsel);
      t.w(0x31, c.cgadsub);
    };
    out.push_back(s);
  }
  // Backdrop math, and sprites: only palettes 4-7 take part.
  {
    Scene s{"BackdropAndSpriteMath", nullptr,
            {{50, 100, rgb555(12, 12, 12)}, {1, 0, rgb555(1, 2, 3)}, {1, 8, rgb555(9, 10, 11)}}};
    s.setup = [](PpuRig& t) {
      base(t, 1);
      t.cgram(0, {rgb555(4, 4, 4)});
      t.cgram(129, {rgb555(1, 2, 3)});
      t.cgram(193, {rgb555(1, 2, 3)});
      solidSpriteTiles(t);
      t.sprite(0, 0, 0, 0, 0, 0, false);
      t.sprite(1, 8, 0, 0, 4, 0, false);
      t.uploadOam();
      t.w(0x32, 0xE8);
      t.w(0x2C, 0x10);
      t.w(0x30, 0x00);
      t.w(0x31, 0x30);
    };
    out.push_back(s);
  }
  return out;
}

// Mosaic on BG1 (pattern tile everywhere): blocks of `size` counted from the start line.
std::vector<Scene> mosaicScenes() {
  auto setup = [](uint8_t mosaic) {
    return [mosaic](PpuRig& t) {
      base(t, 1);
      fillMap(t, 0, 1);
      bgTile(t, 1, 0, 1, pattern);
      t.w(0x06, mosaic);
      t.w(0x2C, 0x01);
    };
  };
  std::vector<Scene> out = {
      {"MosaicSize4", setup(0x31),
       {{1, 0, 1}, {3, 2, 1}, {4, 3, 1}, {5, 6, 12}, {8, 7, 12}, {9, 9, 1}}},
      {"MosaicOtherLayerOnly", setup(0x32), {{3, 2, 3}, {5, 6, 14}}},
      {"MosaicSize1IsOff", setup(0x01), {{3, 2, 3}}},
  };
  // Mosaic switched on before line 100: blocks start at line 100.
  Scene s{"MosaicStartsAtWriteLine", setup(0x00), {{99, 3, 4}, {101, 3, 8}, {103, 3, 8}, {104, 3, 1}}};
  s.beforeLine = [](PpuRig& t, int line) {
    if (line == 100) t.w(0x06, 0x31);
  };
  out.push_back(s);
  return out;
}

// Mode 7: map tile at (tx, ty) is (tx + 3 ty) & 255; tile t is solid t, except tile 0 (solid
// 0x77) and tile 2 (0x80 + row * 8 + column). Written as a game does: map bytes through the
// low port, character bytes through the high port.
void mode7World(PpuRig& t) {
  t.w(0x00, 0x0F);
  t.w(0x05, 0x07);
  t.identityPalette();
  t.w(0x15, 0x00);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int ty = 0; ty < 128; ty++)
    for (int tx = 0; tx < 128; tx++) t.w(0x18, uint8_t(tx + 3 * ty));
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int tile = 0; tile < 256; tile++)
    for (int p = 0; p < 64; p++) {
      int v = tile == 0 ? 0x77 : tile == 2 ? 0x80 + p : tile;
      t.w(0x19, uint8_t(v));
    }
  t.w(0x2C, 0x01);
}

// A = D = 1.0 from reset (B = C = 0): the map unrotated and unscaled.
void mode7Unscaled(PpuRig& t) {
  t.w2(0x1B, 0x0100);
  t.w2(0x1E, 0x0100);
}

struct Mode7Setting {
  int16_t a, b, c, d;
  int16_t cx, cy, h, v;
  uint8_t sel;
};

std::function<void(PpuRig&)> mode7(Mode7Setting m) {
  return [m](PpuRig& t) {
    mode7World(t);
    t.w2(0x1B, uint16_t(m.a));
    t.w2(0x1C, uint16_t(m.b));
    t.w2(0x1D, uint16_t(m.c));
    t.w2(0x1E, uint16_t(m.d));
    t.w2(0x1F, uint16_t(m.cx));
    t.w2(0x20, uint16_t(m.cy));
    t.w2(0x0D, uint16_t(m.h & 0x1FFF));
    t.w2(0x0E, uint16_t(m.v & 0x1FFF));
    t.w(0x1A, m.sel);
  };
}

std::vector<Scene> mode7Scenes() {
  const Mode7Setting identity{0x100, 0, 0, 0x100, 0, 0, 0, 0, 0};
  Mode7Setting h1020 = identity;
  h1020.h = 1020;
  Mode7Setting up8 = identity;
  up8.v = -8;
  Mode7Setting rotate{0, 0x100, -0x100, 0, 128, 128, 0, 0, 0};
  auto with = [](Mode7Setting m, uint8_t sel) {
    m.sel = sel;
    return m;
  };
  std::vector<Scene> out = {
      {"Mode7Identity", mode7(identity),
       {{1, 16, 0x88}, {1, 21, 0x8D}, {7, 23, 0xBF}, {9, 0, 3}, {100, 200, 61}, {1, 0, 0x77}}},
      {"Mode7WrapsByDefault", mode7(h1020), {{9, 0, 130}, {9, 4, 3}}},
      {"Mode7LargeFieldTransparent", mode7(with(h1020, 0x80)), {{9, 0, 130}, {9, 4, 0}}},
      {"Mode7LargeFieldCharFill", mode7(with(h1020, 0xC0)), {{9, 0, 130}, {9, 4, 0x77}}},
      {"Mode7AboveMapWraps", mode7(up8), {{1, 16, 127}, {9, 16, 0x88}}},
      {"Mode7AboveMapTransparent", mode7(with(up8, 0x80)), {{1, 16, 0}, {9, 16, 0x88}}},
      // A quarter turn about (128, 128): the dot (x, y) shows map position (y, 256 - x).
      {"Mode7Rotation", mode7(rotate), {{1, 0, 96}, {16, 128, 50}, {100, 255, 12}}},
      {"Mode7XFlip", mode7(with(identity, 0x01)), {{1, 255, 0x77}, {1, 239, 0x88}}},
      {"Mode7YFlip", mode7(with(identity, 0x02)), {{1, 0, 93}}},
  };
  Scene mosaic{"Mode7Mosaic", nullptr, {{3, 18, 0x88}, {5, 17, 0x80 + 40}}};
  mosaic.setup = [identity](PpuRig& t) {
    mode7(identity)(t);
    t.w(0x06, 0x31);
  };
  out.push_back(mosaic);

  // EXTBG: BG2 takes the Mode 7 pixel's bit 7 as its priority and shows pixel & 0x7F, against a
  // sprite at lines 1-8, dots 0-7.
  auto extBg = [](int pixel, int objPriority) {
    return [=](PpuRig& t) {
      t.w(0x00, 0x0F);
      t.w(0x05, 0x07);
      t.identityPalette();
      t.vramFill(0, 0x4000, uint16_t(pixel << 8));  // every tile 0, every pixel `pixel`
      t.w(0x01, 0x02);  // sprite tiles above the Mode 7 area
      solidSpriteTiles(t, 0x4000);
      t.sprite(0, 0, 0, 0, 0, objPriority, false);
      t.uploadOam();
      t.w(0x33, 0x40);
      t.w(0x2C, 0x12);
      mode7Unscaled(t);
    };
  };
  out.push_back({"ExtBgHighOverObj1", extBg(0x85, 1), {{1, 0, 5}, {1, 8, 5}}});
  out.push_back({"ExtBgHighUnderObj2", extBg(0x85, 2), {{1, 0, 129}}});
  out.push_back({"ExtBgLowUnderObj0", extBg(0x05, 0), {{1, 0, 129}, {1, 8, 5}}});
  out.push_back({"ExtBgPriorityBitOnlyIsTransparent", extBg(0x80, 0), {{1, 8, 0}}});
  // Outside the large field without fill, BG2 is transparent too: the sprite and then the
  // backdrop show from dot 4 on (horizontal offset 1020).
  Scene outside{"ExtBgOutsideLargeField", nullptr, {{1, 0, 5}, {1, 4, 129}, {1, 8, 0}}};
  outside.setup = [extBg](PpuRig& t) {
    extBg(0x85, 0)(t);
    t.w2(0x0D, 1020);
    t.w(0x1A, 0x80);
  };
  out.push_back(outside);
  return out;
}

// Direct colour: 8-bit layers take their colour from the pixel and palette bits.
std::vector<Scene> directColourScenes() {
  Scene m3{"DirectColourMode3", nullptr, {{1, 0, rgb555(30, 30, 28)}, {1, 8, 5 + 16}}};
  m3.setup = [](PpuRig& t) {
    base(t, 3);
    t.vram(mapAdr[0], {uint16_t(1 | (7 << 10))});
    bgTile(t, 3, 0, 1, [](int, int) { return 0xFF; });
    fillMap(t, 1, 1 | (1 << 10));
    bgTile(t, 3, 1, 1, [](int, int) { return 5; });
    t.w(0x2C, 0x03);
    t.w(0x30, 0x01);
  };
  Scene m7{"DirectColourMode7", nullptr, {{1, 0, rgb555(28, 28, 24)}}};
  m7.setup = [](PpuRig& t) {
    t.w(0x00, 0x0F);
    t.w(0x05, 0x07);
    t.vramFill(0, 0x4000, 0xFF00);
    mode7Unscaled(t);
    t.w(0x2C, 0x01);
    t.w(0x30, 0x01);
  };
  return {m3, m7};
}

// Hi-res: in Mode 5 the main screen samples the odd half-dot and the sub screen the even one.
// BG1: every map entry tile 1; tile 1 columns 1-8, its right half (tile 2) columns 8-15.
std::function<void(PpuRig&)> hires(uint8_t main, uint8_t sub, uint16_t h, uint8_t mosaic) {
  return [=](PpuRig& t) {
    base(t, 5);
    fillMap(t, 0, 1);
    bgTile(t, 5, 0, 1, [](int x, int) { return x + 1; });
    bgTile(t, 5, 0, 2, [](int x, int) { return x + 8; });
    t.w2(0x0D, h);
    t.w(0x06, mosaic);
    t.w(0x2C, main);
    t.w(0x2D, sub);
  };
}

std::vector<Scene> hiresScenes() {
  std::vector<Scene> out = {
      {"Mode5MainOddSubEven", hires(1, 1, 0, 0), {{1, 0, 2, 1}, {1, 5, 11, 10}}},
      {"Mode5Scrolled", hires(1, 1, 1, 0), {{1, 0, 4, 3}}},
      {"Mode5SubBackdrop", hires(1, 0, 0, 0), {{1, 0, 2, 0}}},
      {"Mode5MosaicSamplesEven", hires(1, 1, 0, 0x01), {{1, 0, 1, 1}, {1, 5, 10, 10}}},
  };
  // Clip and fixed-colour math: the odd pixel is black plus the fixed colour (4, 4, 4); the even
  // one is the sub screen plus the fixed colour, the clip blacking only the main screen's colour,
  // which takes no part in that half: colour 1 + (4, 4, 4) at dot 0, colour 7 + (4, 4, 4) at 3.
  Scene clip{"Mode5ClipLeavesTheSubHalfOfFixedColourMath", nullptr,
             {{1, 0, rgb555(4, 4, 4), rgb555(5, 4, 4)}, {1, 3, rgb555(4, 4, 4), rgb555(11, 4, 4)}}};
  clip.setup = [](PpuRig& t) {
    hires(1, 1, 0, 0)(t);
    t.w(0x32, 0xE4);
    t.w(0x30, 0xC0);
    t.w(0x31, 0x01);
  };
  out.push_back(clip);
  // Half-add in pseudo hi-res, BG1 main (dot x: pixel x % 8 + 1, colour (2p, 10, 31)), BG2 sub
  // (20, 20, 0), backdrop (4, 4, 4); math prevented inside the colour window over dots 10-20.
  // Odd pixel: (main[x] + sub[x]) / 2; even pixel: (sub[x] + main[x - 1]) / 2, the backdrop
  // standing left of dot 0.
  Scene halfAdd{"PseudoHiresHalfAddBothHalves", nullptr,
                {{50, 0, rgb555(11, 15, 15), rgb555(12, 12, 2)},
                 {50, 1, rgb555(12, 15, 15), rgb555(11, 15, 15)},
                 {50, 8, rgb555(11, 15, 15), rgb555(18, 15, 15)},
                 {50, 12, rgb555(10, 10, 31), rgb555(20, 20, 0)},
                 {50, 21, rgb555(16, 15, 15), rgb555(15, 15, 15)}}};
  halfAdd.setup = [](PpuRig& t) {
    base(t, 1);
    t.cgram(0, {rgb555(4, 4, 4)});
    for (int p = 1; p <= 8; p++) t.cgram(uint8_t(16 + p), {rgb555(2 * p, 10, 31)});
    t.cgram(33, {rgb555(20, 20, 0)});
    fillMap(t, 0, 1 | (1 << 10));
    fillMap(t, 1, 1 | (2 << 10));
    bgTile(t, 1, 0, 1, [](int x, int) { return x + 1; });
    bgTile(t, 1, 1, 1, [](int, int) { return 1; });
    t.w(0x25, 0x20);  // colour window: window 1
    t.w(0x26, 10);
    t.w(0x27, 20);
    t.w(0x33, 0x08);
    t.w(0x2C, 0x01);
    t.w(0x2D, 0x02);
    t.w(0x30, 0x22);
    t.w(0x31, 0x41);
  };
  out.push_back(halfAdd);
  // The same with the fixed colour (6, 2, 0) as the addend, no clip: odd pixel
  // (main[x] + fixed) / 2, even pixel (sub[x] + fixed) / 2 = (13, 11, 0); raw inside the window.
  Scene fixedHalfAdd{"PseudoHiresFixedColourHalfAddBothHalves", nullptr,
                     {{50, 0, rgb555(4, 6, 15), rgb555(13, 11, 0)},
                      {50, 1, rgb555(5, 6, 15), rgb555(13, 11, 0)},
                      {50, 8, rgb555(4, 6, 15), rgb555(13, 11, 0)},
                      {50, 12, rgb555(10, 10, 31), rgb555(20, 20, 0)},
                      {50, 21, rgb555(9, 6, 15), rgb555(13, 11, 0)}}};
  fixedHalfAdd.setup = [halfAdd](PpuRig& t) {
    halfAdd.setup(t);
    t.w(0x30, 0x20);
    t.w(0x32, 0x26);
    t.w(0x32, 0x42);
    t.w(0x32, 0x80);
  };
  out.push_back(fixedHalfAdd);
  // Subtract in Mode 5: BG1 main shows colour (10, 5, 30) at dots 8k to 8k + 3 and (2, 25, 8)
  // at 8k + 4 to 8k + 7; BG2 sub (20, 20, 20); backdrop (4, 4, 4).
  // Odd pixel: main[x] - sub[x]; even pixel: sub[x] - main[x - 1]; clamped at 0.
  Scene subtract{"Mode5SubtractBothHalves", nullptr,
                 {{1, 0, rgb555(0, 0, 10), rgb555(16, 16, 16)},
                  {1, 3, rgb555(0, 0, 10), rgb555(10, 15, 0)},
                  {1, 4, rgb555(0, 5, 0), rgb555(10, 15, 0)},
                  {1, 8, rgb555(0, 0, 10), rgb555(18, 0, 12)}}};
  subtract.setup = [](PpuRig& t) {
    base(t, 5);
    t.cgram(0, {rgb555(4, 4, 4)});
    t.cgram(3, {rgb555(20, 20, 20)});
    t.cgram(17, {rgb555(10, 5, 30), rgb555(2, 25, 8)});
    fillMap(t, 0, 1 | (1 << 10));
    fillMap(t, 1, 1);
    bgTile(t, 5, 0, 1, [](int, int) { return 1; });
    bgTile(t, 5, 0, 2, [](int, int) { return 2; });
    bgTile(t, 5, 1, 1, [](int, int) { return 3; });
    bgTile(t, 5, 1, 2, [](int, int) { return 3; });
    t.w(0x2C, 0x01);
    t.w(0x2D, 0x02);
    t.w(0x30, 0x02);
    t.w(0x31, 0x81);
  };
  out.push_back(subtract);
  // The same subtracting the fixed colour (8, 8, 8), no clip: odd pixel main[x] - fixed,
  // (2, 0, 22) at dots 8k to 8k + 3 and (0, 17, 0) after; even pixel sub[x] - fixed = (12, 12, 12).
  Scene fixedSubtract{"Mode5FixedColourSubtractBothHalves", nullptr,
                      {{1, 0, rgb555(2, 0, 22), rgb555(12, 12, 12)},
                       {1, 3, rgb555(2, 0, 22), rgb555(12, 12, 12)},
                       {1, 4, rgb555(0, 17, 0), rgb555(12, 12, 12)},
                       {1, 8, rgb555(2, 0, 22), rgb555(12, 12, 12)}}};
  fixedSubtract.setup = [subtract](PpuRig& t) {
    subtract.setup(t);
    t.w(0x30, 0x00);
    t.w(0x32, 0xE8);
  };
  out.push_back(fixedSubtract);
  Scene pseudo{"PseudoHiresMode1", nullptr, {{1, 0, 17, 33}, {1, 100, 17, 33}}};
  pseudo.setup = [](PpuRig& t) {
    base(t, 1);
    fillMap(t, 0, 1 | (1 << 10));
    fillMap(t, 1, 1 | (2 << 10));
    bgTile(t, 1, 0, 1, [](int, int) { return 1; });
    bgTile(t, 1, 1, 1, [](int, int) { return 1; });
    t.w(0x33, 0x08);
    t.w(0x2C, 0x01);
    t.w(0x2D, 0x02);
  };
  out.push_back(pseudo);
  return out;
}

// Offset-per-tile in Mode 2: BG3's map row 0 holds horizontal offsets, row 1 vertical ones,
// for the tile columns from 1 on. BG1: map row r holds tile r + 1 (solid r + 1) in every column
// except column 5, which holds tile 9 (solid 9).
std::function<void(PpuRig&)> opt(uint16_t hOffset, uint16_t vOffset, int mode = 2, int entry = 1) {
  return [=](PpuRig& t) {
    base(t, mode);
    for (int r = 0; r < 32; r++)
      for (int c = 0; c < 32; c++)
        t.vram(uint16_t(mapAdr[0] + r * 32 + c), {uint16_t(c == 5 ? 9 : (r % 8) + 1)});
    for (int n = 1; n <= 9; n++) bgTile(t, mode, 0, n, [n](int, int) { return n; });
    // BG3 map (offsets) at 0x7400: entry e of rows 0 and 1 serves tile column e + 1.
    t.vram(uint16_t(mapAdr[2] + entry), {hOffset});
    t.vram(uint16_t(mapAdr[2] + 32 + entry), {vOffset});
    t.w(0x2C, 0x01);
  };
}

std::vector<Scene> optScenes() {
  return {
      // Column 2 (dots 16-23) scrolled horizontally by 24: it shows map column 5.
      {"OffsetPerTileHorizontal", opt(0x2000 | 24, 0), {{1, 16, 9}, {1, 8, 1}, {1, 24, 1}}},
      // Column 2 scrolled vertically by 16: line 1 shows map row 2 (tile 3).
      {"OffsetPerTileVertical", opt(0, 0x2000 | 16), {{1, 16, 3}, {1, 15, 1}}},
      // Offsets without BG1's valid bit change nothing.
      {"OffsetPerTileOtherLayer", opt(0x4000 | 24, 0x4000 | 16), {{1, 16, 1}}},
      // Entry 0 serves column 1 (dots 8-15); the leftmost column never moves.
      {"OffsetPerTileColumn0Stays", opt(0x2000 | 32, 0x2000 | 16, 2, 0),
       {{1, 0, 1}, {1, 7, 1}, {1, 8, 9}, {1, 16, 1}}},
      // Mode 4 has one offset word per column: bit 15 makes it vertical.
      {"OffsetPerTileMode4Horizontal", opt(0x2000 | 24, 0x2000 | 16, 4), {{1, 16, 9}, {1, 24, 1}}},
      {"OffsetPerTileMode4Vertical", opt(0xA000 | 16, 0x2000 | 24, 4), {{1, 16, 3}, {1, 15, 1}}},
  };
}

// Forced blank and master brightness on a backdrop of (31, 16, 0).
std::vector<Scene> brightnessScenes() {
  auto lit = [](uint8_t inidisp) {
    return [inidisp](PpuRig& t) {
      t.cgram(0, {rgb555(31, 16, 0)});
      t.w(0x00, inidisp);
    };
  };
  Scene blankMid{"ForcedBlankFromLine100", lit(0x0F), {{99, 10, rgb555(31, 16, 0)}, {100, 10, 0}}};
  blankMid.beforeLine = [](PpuRig& t, int line) {
    if (line == 100) t.w(0x00, 0x8F);
  };
  return {{"ForcedBlank", lit(0x8F), {{1, 0, 0}, {224, 255, 0}}}, blankMid};
}

std::vector<Scene> allScenes() {
  std::vector<Scene> all;
  for (auto list : {modeScenes(), tileScenes(), scrollScenes(), priorityScenes(),
                    spriteSizeScenes(), tallSpriteScenes(), spriteScenes(), windowScenes(), mathScenes(),
                    mosaicScenes(), mode7Scenes(), directColourScenes(), hiresScenes(),
                    optScenes(), brightnessScenes()})
    for (Scene& s : list) all.push_back(s);
  return all;
}

class PpuScene : public ::testing::TestWithParam<Scene> {};

TEST_P(PpuScene, ProbedDotsMatch) { runScene(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Scenes, PpuScene, ::testing::ValuesIn(allScenes()),
                         [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });

// Master brightness scales each expanded component by brightness / 15, rounding down.
TEST(PpuBrightness, ScalesComponents) {
  struct Case {
    uint8_t inidisp;
    uint32_t rgb;
  } cases[] = {{0x0F, 0xFF8400}, {0x08, 0x884600}, {0x01, 0x110800}, {0x00, 0x000000}};
  for (const Case& c : cases) {
    PpuRig t;
    t.cgram(0, {rgb555(31, 16, 0)});
    t.w(0x00, c.inidisp);
    t.renderFrame();
    EXPECT_EQ(t.framePixel(t.rowOfLine(50), 77), c.rgb) << "INIDISP " << int(c.inidisp);
  }
}

// Sprite flags: range over and time over are reported through $213E and cleared at frame start.
TEST(PpuSpriteFlags, ReportedAndClearedEachFrame) {
  struct Case {
    const char* scene;
    uint8_t flags;
  } cases[] = {{"RangeOver", 0x40}, {"TimeOver", 0x80}, {"SliversLeftOfScreenDoNotCount", 0x00},
               {"SpriteTiles", 0x00}, {"Tall32x64TimeOver", 0x80}, {"Tall32x64", 0x00}};
  auto scenes = spriteScenes();
  for (const Scene& s : tallSpriteScenes()) scenes.push_back(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    PpuRig t;
    for (const Scene& s : scenes)
      if (s.name == c.scene) s.setup(t);
    t.renderFrame();
    EXPECT_EQ(t.r(0x3E) & 0xC0, c.flags);
    t.w(0x2C, 0x00);
    t.w(0x00, 0x8F);  // forced blank: no sprite is evaluated
    t.renderFrame();
    EXPECT_EQ(t.r(0x3E) & 0xC0, 0);
  }
}

// Sprite interlace: sprites are half as tall and take every other row, by field.
TEST(PpuSpriteInterlace, HalfHeightRowsByField) {
  PpuRig t;
  base(t, 1);
  t.tile(0, 4, [](int, int y) { return y + 1; });  // row r has pixel r + 1
  t.sprite(0, 0, 0, 0, 0, 0, false);
  t.uploadOam();
  t.w(0x33, 0x02);
  t.w(0x2C, 0x10);
  t.renderFrame();  // even frame: rows 0, 2, 4, 6 on lines 1-4
  EXPECT_EQ(t.framePixel(t.rowOfLine(1), 1), PpuRig::expected(129));
  EXPECT_EQ(t.framePixel(t.rowOfLine(2), 1), PpuRig::expected(131));
  EXPECT_EQ(t.framePixel(t.rowOfLine(4), 1), PpuRig::expected(135));
  EXPECT_EQ(t.framePixel(t.rowOfLine(5), 1), PpuRig::expected(0));
  t.renderFrame();  // odd frame: rows 1, 3, 5, 7
  EXPECT_EQ(t.framePixel(t.rowOfLine(1), 1), PpuRig::expected(130));
  EXPECT_EQ(t.framePixel(t.rowOfLine(4), 1), PpuRig::expected(136));
}

// Mode 5 with interlace reads line 2y on even frames and 2y + 1 on odd ones.
TEST(PpuHiresInterlace, FieldPicksTileRow) {
  PpuRig t;
  base(t, 5);
  fillMap(t, 0, 1);
  for (int n = 1; n <= 2; n++) bgTile(t, 5, 0, n, [](int, int y) { return y + 1; });
  t.w(0x2C, 0x01);
  t.w(0x33, 0x01);
  t.renderFrame();
  const uint8_t* field = t.ppu->pixelBuffer;  // even field, line 1
  EXPECT_EQ(field[1 * 4 + 3], expand5(3));     // row 2: pixel 3 (red of the odd half-dot)
  t.renderFrame();
  field = t.ppu->pixelBuffer + ppu_fieldRows * ppu_rowBytes;  // odd field, line 1
  EXPECT_EQ(field[1 * 4 + 3], expand5(4));                    // row 3: pixel 4
}

}  // namespace
