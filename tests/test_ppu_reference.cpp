// The line renderer against the dot-by-dot model of the composition rules, over random
// memories and register settings in every mode, with registers changing between lines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "snes/snes.h"
#include "tests/support/ppu_reference.h"
#include "tests/support/ppu_rig.h"
#include "tests/support/reference_pair.h"

namespace {

// Random memories and settings for `mode`; the registers a game changes between lines are
// written again before every line.
struct RandomScene {
  std::mt19937 rng;
  int mode;

  RandomScene(uint32_t seed, int mode) : rng(seed), mode(mode) {}

  uint8_t byte() { return uint8_t(rng()); }
  bool chance(int percent) { return int(rng() % 100) < percent; }

  void setup(PpuRig& t) {
    t.w(0x15, 0x80);
    t.w(0x16, 0);
    t.w(0x17, 0);
    // Sparse character data keeps many pixels transparent so lower layers show too.
    for (int i = 0; i < 0x8000; i++) t.vramWord(uint16_t(chance(60) ? rng() & rng() : rng()));
    t.w(0x21, 0);
    for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng()));
    for (int n = 0; n < 128; n++)
      t.sprite(n, int(rng() % 512), int(rng() % 256), byte(), int(rng() % 8), int(rng() % 4),
               chance(30), chance(50), chance(50), chance(50));
    t.uploadOam();
    t.w(0x00, uint8_t(chance(80) ? 0x0F : rng() % 16));
    t.w(0x01, byte());
    for (uint8_t adr = 0x07; adr <= 0x0C; adr++) t.w(adr, byte());
    t.w(0x1A, byte());
    for (uint8_t adr = 0x1B; adr <= 0x20; adr++) t.w2(adr, uint16_t(rng()));
    t.w(0x33, uint8_t(byte() & 0x4B));  // interlace, sprite interlace, pseudo hi-res, EXTBG
    lineWrites(t);
  }

  void lineWrites(PpuRig& t) {
    t.w(0x05, uint8_t((byte() & 0xF8) | mode));
    if (chance(30)) t.w(0x06, byte());
    else t.w(0x06, 0);
    for (uint8_t adr = 0x0D; adr <= 0x14; adr++) t.w2(adr, uint16_t(rng() & 0x3FF));
    for (uint8_t adr = 0x23; adr <= 0x2F; adr++) t.w(adr, byte());
    for (uint8_t adr = 0x30; adr <= 0x32; adr++) t.w(adr, byte());
    t.w(0x32, byte());
    if (mode == 7) {
      // Mostly gentle transforms, so that lines show more than the fill.
      int16_t scale = int16_t(chance(50) ? 0x100 : int16_t(rng()) >> (rng() % 8));
      t.w2(0x1B, uint16_t(scale));
      t.w2(0x1C, uint16_t(int16_t(rng()) >> (rng() % 10)));
      t.w2(0x1D, uint16_t(int16_t(rng()) >> (rng() % 10)));
      t.w2(0x1E, uint16_t(scale));
    }
  }
};

std::string firstDifference(const uint8_t* want, const uint8_t* got) {
  for (int i = 0; i < ppu_rowBytes; i++)
    if (want[i] != got[i]) {
      char buf[96];
      int px = i / 4;
      std::snprintf(buf, sizeof buf, "dot %d (%s pixel), byte %d: want %d, got %d", px / 2,
                    px % 2 ? "second" : "first", i % 4, want[i], got[i]);
      return buf;
    }
  return "";
}

// The unit's own paths (vectors and runs), and on half the scenes the reference machine's
// per-dot path.
TEST(PpuReference, LinesMatchTheDotModelInEveryMode) {
  uint8_t want[ppu_rowBytes];
  for (bool perDot : {false, true})
  for (int mode = 0; mode < 8; mode++)
    for (uint32_t seed = 1; seed <= (perDot ? 3u : 6u); seed++) {
      SCOPED_TRACE(perDot ? "per-dot path" : "fast paths");
      StepByStepScope path(perDot);
      PpuRig t;
      RandomScene scene(seed * 8 + uint32_t(mode), mode);
      scene.setup(t);
      ppu_handleFrameStart(t.ppu);
      bool rangeOver = false, timeOver = false;
      for (int line = 1; line <= 224; line++) {
        t.snes->vPos = uint16_t(line);
        if (line > 1 && scene.chance(50)) scene.lineWrites(t);
        ppu_runLine(t.ppu, line);
        std::memset(want, 0, sizeof want);
        ppuref_composeLine(t.ppu, line, want);
        const uint8_t* got = t.ppu->pixelBuffer + (line - 1) * ppu_rowBytes;
        std::string diff = firstDifference(want, got);
        ASSERT_EQ(diff, "") << "mode " << mode << " seed " << seed << " line " << line;
        // The flags gather over the frame.
        PpuRefSprites obj;
        ppuref_sprites(t.ppu, line, &obj);
        rangeOver |= obj.rangeOver;
        timeOver |= obj.timeOver;
        ASSERT_EQ(t.ppu->rangeOver, rangeOver) << "mode " << mode << " seed " << seed << " line " << line;
        ASSERT_EQ(t.ppu->timeOver, timeOver) << "mode " << mode << " seed " << seed << " line " << line;
      }
    }
}

// Mode 7 at the ends of every range: the largest and most negative matrix entries, the centre
// and offsets at the ends of their 13 bits, single steps, no step, both flips, the large field
// with and without fill, mosaic and EXTBG. Each line is compared with the per-dot model, which
// forms every dot's map position as its own matrix product.
struct Mode7Extreme {
  const char* name;
  int16_t a, b, c, d;
  uint16_t cx, cy, h, v;  // 13-bit register values
  uint8_t sel, mosaic;
  bool extBg;
};

const Mode7Extreme kMode7Extremes[] = {
    {"largest entries, centre up, offsets down", 32767, 32767, 32767, 32767, 0x0FFF, 0x0FFF,
     0x1000, 0x1000, 0x00, 0x00, false},
    {"most negative entries, centre down, offsets up", -32768, -32768, -32768, -32768, 0x1000,
     0x1000, 0x0FFF, 0x0FFF, 0x00, 0x00, false},
    {"mixed ends, flipped", -32768, 1, 32767, -1, 0x1000, 0x0FFF, 0x1FFF, 0x0001, 0x03, 0x00,
     false},
    {"mixed ends, large field transparent", 32767, -32768, -32768, 32767, 0x0FFF, 0x1000, 0x0000,
     0x1FFF, 0x80, 0x00, false},
    {"mixed ends, large field filled, flipped", -32768, 32767, 32767, -32768, 0x0800, 0x1800,
     0x0400, 0x1C00, 0xC3, 0x00, false},
    {"single steps", 1, -1, -1, 1, 0x0000, 0x0000, 0x0000, 0x0000, 0x00, 0x00, false},
    {"single steps flipped, large field", -1, 1, 1, -1, 0x0010, 0x1FF0, 0x1FF0, 0x0010, 0x83, 0x00,
     false},
    {"no step along the line", 0, 0x0100, 0, 0x0100, 0x0080, 0x0080, 0x0100, 0x0100, 0x00, 0x00,
     false},
    {"mosaic 16 with large steps", 32767, 0x0100, -32768, 0x0100, 0x0FFF, 0x1000, 0x0FFF, 0x1000,
     0x01, 0xF1, false},
    {"mosaic 3, filled large field", 0x0180, -0x0300, 0x0300, 0x0180, 0x0040, 0x0040, 0x1F00,
     0x0100, 0xC0, 0x21, false},
    // Unit scale with the view across the edges of the 1024x1024 field.
    {"across the right edge, large field transparent", 0x100, 0, 0, 0x100, 0, 0, 896, 0, 0x80,
     0x00, false},
    {"across the right edge, wrapping", 0x100, 0, 0, 0x100, 0, 0, 896, 0, 0x00, 0x00, false},
    {"across the bottom edge, large field filled", 0x100, 0, 0, 0x100, 0, 0, 0, 924, 0xC0, 0x00,
     false},
    {"across the top left corner, large field transparent, flipped", 0x100, 0, 0, 0x100, 0, 0,
     0x1F80, 0x1F80, 0x83, 0x00, false},
    {"EXTBG at the ends, flipped", -32768, 32767, 32767, -32768, 0x0FFF, 0x0FFF, 0x1000, 0x1000,
     0x03, 0x00, true},
    {"EXTBG, large field filled, mosaic", 0x4000, -0x4000, 0x4000, 0x4000, 0x0200, 0x0200, 0x1E00,
     0x0300, 0xC0, 0x53, true},
};

TEST(PpuReference, Mode7AtTheEndsOfItsRangesMatchesThePerDotProduct) {
  uint8_t want[ppu_rowBytes];
  uint32_t seed = 100;
  for (const Mode7Extreme& c : kMode7Extremes) {
    SCOPED_TRACE(c.name);
    PpuRig t;
    RandomScene scene(seed++, 7);
    scene.setup(t);
    t.w(0x00, 0x0F);
    t.w(0x05, 0x07);
    t.w(0x06, c.mosaic);
    t.w(0x1A, c.sel);
    t.w2(0x1B, uint16_t(c.a));
    t.w2(0x1C, uint16_t(c.b));
    t.w2(0x1D, uint16_t(c.c));
    t.w2(0x1E, uint16_t(c.d));
    t.w2(0x1F, c.cx);
    t.w2(0x20, c.cy);
    t.w2(0x0D, c.h);
    t.w2(0x0E, c.v);
    t.w(0x33, c.extBg ? 0x40 : 0x00);
    t.w(0x2C, c.extBg ? 0x03 : 0x01);
    t.w(0x2D, 0x00);
    t.w(0x2E, 0x00);
    t.w(0x30, 0x00);
    t.w(0x31, 0x00);
    ppu_handleFrameStart(t.ppu);
    for (int line = 1; line <= 224; line++) {
      t.snes->vPos = uint16_t(line);
      ppu_runLine(t.ppu, line);
      std::memset(want, 0, sizeof want);
      ppuref_composeLine(t.ppu, line, want);
      const uint8_t* got = t.ppu->pixelBuffer + (line - 1) * ppu_rowBytes;
      ASSERT_EQ(firstDifference(want, got), "") << "line " << line;
    }
  }
}

}  // namespace
