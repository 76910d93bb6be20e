// What the picture unit keeps from line to line so that a line costs what it holds: the sprites
// in range of each line, colour RAM's colour words per brightness, whether the sprite line
// buffer is already clear, whether the bytes a row leaves unwritten are 0. Each case drives a
// twin pair alike, one unit on its own paths and one on the reference machine's per-dot path,
// which keeps nothing; after every line both must hold the same row and the same state (the
// sprite flags and line buffers included), whatever changes between lines, between frames,
// through a loaded state or a reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "snes/statehandler.h"
#include "tests/support/ppu_rig.h"
#include "tests/support/reference_pair.h"
#include "tests/support/state_bytes.h"

namespace {

std::vector<uint8_t> stateOf(Ppu* ppu) { return test_stateBytes(ppu, ppu_handleState); }

void loadState(Ppu* ppu, const std::vector<uint8_t>& bytes) {
  StateHandler* sh = sh_init(false, bytes.data(), int(bytes.size()));
  ppu_handleState(ppu, sh);
  sh_free(sh);
}

std::string firstDifference(const char* what, const uint8_t* fast, const uint8_t* ref, size_t size) {
  for (size_t i = 0; i < size; i++)
    if (fast[i] != ref[i]) {
      char text[120];
      std::snprintf(text, sizeof text, "%s byte %zu: fast %d, per-dot %d", what, i, fast[i], ref[i]);
      return text;
    }
  return "";
}

// A line callback, run on both units before each line; it must do the same to both.
using BetweenLines = std::function<void(PpuRig& t, int line)>;

struct Twin {
  PpuRig fast, ref;

  void both(const std::function<void(PpuRig&)>& step) {
    step(fast);
    step(ref);
  }

  // One frame as the console timing runs it, each unit on its path; empty when both agree on
  // the row and on what the line leaves in the unit after every line, and on the whole state
  // and field buffer at the end.
  std::string frame(const BetweenLines& between = nullptr) {
    both([](PpuRig& t) {
      t.snes->vPos = 0;
      ppu_handleFrameStart(t.ppu);
    });
    for (int line = 1; line <= 224; line++) {
      both([&](PpuRig& t) {
        t.snes->vPos = uint16_t(line);
        if (between) between(t, line);
      });
      {
        StepByStepScope path(false);
        ppu_runLine(fast.ppu, line);
      }
      {
        StepByStepScope path(true);
        ppu_runLine(ref.ppu, line);
      }
      const int row = (fast.ppu->evenFrame ? 0 : ppu_fieldRows) + line - 1;
      std::string diff = firstDifference("row", fast.ppu->pixelBuffer + row * ppu_rowBytes,
                                         ref.ppu->pixelBuffer + row * ppu_rowBytes, ppu_rowBytes);
      if (diff.empty()) diff = lineLeftovers(fast.ppu, ref.ppu);
      if (!diff.empty()) return "line " + std::to_string(line) + ": " + diff;
    }
    both([](PpuRig& t) {
      t.snes->vPos = 225;
      ppu_handleVblank(t.ppu);
    });
    std::vector<uint8_t> a = stateOf(fast.ppu), b = stateOf(ref.ppu);
    std::string diff = firstDifference("state", a.data(), b.data(), a.size());
    if (!diff.empty()) return diff;
    return firstDifference("field buffer", fast.ppu->pixelBuffer, ref.ppu->pixelBuffer, ppu_pixelBufferSize);
  }

  // The state a line writes: the sprite flags and line buffers, the Mode 7 start.
  static std::string lineLeftovers(const Ppu* a, const Ppu* b) {
    if (a->rangeOver != b->rangeOver) return "rangeOver";
    if (a->timeOver != b->timeOver) return "timeOver";
    if (a->m7startX != b->m7startX || a->m7startY != b->m7startY) return "Mode 7 start";
    std::string diff = firstDifference("objPixelBuffer", a->objPixelBuffer, b->objPixelBuffer, 256);
    if (diff.empty()) diff = firstDifference("objPriorityBuffer", a->objPriorityBuffer, b->objPriorityBuffer, 256);
    return diff;
  }
};

// Random character data, colours and backgrounds, sprites 0 to shown - 1 at random over the
// picture, the others parked below it; Mode 1 with BG1 and the sprites on the main screen.
void spriteScene(PpuRig& t, uint32_t seed, int shown) {
  std::mt19937 rng(seed);
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int i = 0; i < 0x8000; i++) t.vramWord(uint16_t(rng() % 3 ? rng() & rng() : rng()));
  t.w(0x21, 0);
  for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng() & 0x7FFF));
  for (int n = 0; n < 128; n++) {
    if (n < shown)
      t.sprite(n, int(rng() % 512), int(rng() % 224), int(rng() % 256), int(rng() % 8),
               int(rng() % 4), rng() % 3 == 0, rng() % 2, rng() % 2, rng() % 2);
    else
      t.sprite(n, int(rng() % 256), 240, 0, 0, 0, false);
  }
  t.uploadOam();
  t.w(0x00, 0x0F);
  t.w(0x01, 0x62);  // 16 and 32 dots square, characters at $4000
  t.w(0x05, 0x01);
  t.w(0x07, 0x7C);
  t.w(0x0B, 0x00);
  t.w(0x2C, 0x11);
}

// Sprite n placed through the data port at word address 2n, its high bits left as they are.
void writeSprite(const PpuRig& t, int n, int x, int y, int tile, uint8_t attr) {
  t.w(0x02, uint8_t(2 * n));
  t.w(0x03, 0x00);
  for (int b : {x & 0xFF, y, tile, int(attr)}) t.w(0x04, uint8_t(b));
}

// The high bits of sprites 4k to 4k + 3 (X bit 8 and size in each pair of bits).
void writeHighBits(const PpuRig& t, int k, uint8_t bits) {
  t.w(0x02, uint8_t(k / 2));
  t.w(0x03, 0x01);
  if (k & 1) t.w(0x04, t.ppu->highOam[k & ~1]);  // the first of the pair, unchanged
  t.w(0x04, bits);
}

struct TableCase {
  const char* name;
  int shown;
  BetweenLines between;
};

// Sprites that appear, move and disappear through the sprite tables during the frame, on a
// few lines (the marks made again) and on every line (past two builds a frame the line scans).
TEST(PpuLineMemory, SpritesChangedThroughTheTablesBetweenLines) {
  std::vector<uint8_t> rewrite(544 * 8);
  std::mt19937 rng(5);
  for (uint8_t& b : rewrite) b = uint8_t(rng());
  const TableCase cases[] = {
      {"a sprite moved onto the lines below, once a frame", 20,
       [](PpuRig& t, int line) {
         if (line == 100) writeSprite(t, 5, 40, 110, 3, 0x3E);
       }},
      {"a sprite appears on line 60 and leaves on line 120", 10,
       [](PpuRig& t, int line) {
         if (line == 60) writeSprite(t, 90, 200, 61, 7, 0x22);
         if (line == 120) writeSprite(t, 90, 200, 240, 7, 0x22);
       }},
      {"sprites moved on three lines a frame", 40,
       [](PpuRig& t, int line) {
         if (line == 30 || line == 90 || line == 170) {
           for (int n = 0; n < 8; n++) writeSprite(t, n * 3, line + 16 * n, line + 2 + n, n, 0x30);
         }
       }},
      {"a sprite moved on every line", 30,
       [](PpuRig& t, int line) { writeSprite(t, line % 128, (line * 7) & 0x1FF, line + 1, line, uint8_t(line)); }},
      {"size bits and X bit 8 through the high table every fourth line", 64,
       [](PpuRig& t, int line) {
         if (line % 4 == 0) writeHighBits(t, (line / 4) % 32, uint8_t(line * 37));
       }},
      {"the whole table rewritten every 40 lines", 0,
       [&rewrite](PpuRig& t, int line) {
         if (line % 40 != 20) return;
         t.w(0x02, 0);
         t.w(0x03, 0);
         for (int i = 0; i < 544; i++) t.w(0x04, rewrite[size_t(544 * ((line / 40) % 8) + i)]);
       }},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    Twin twin;
    twin.both([&](PpuRig& t) { spriteScene(t, 11, c.shown); });
    for (int frame = 0; frame < 3; frame++) ASSERT_EQ(twin.frame(c.between), "") << "frame " << frame;
  }
}

// The size setting and sprite interlace change which lines a sprite covers; on some lines the
// same value is written again. Two frames, so that interlace shows both fields.
TEST(PpuLineMemory, SizeSettingAndSpriteInterlaceChangedBetweenLines) {
  const TableCase cases[] = {
      {"a new size setting every ninth line", 60,
       [](PpuRig& t, int line) {
         if (line % 9 == 0) t.w(0x01, uint8_t(((line / 9) % 8) << 5 | 0x02));
       }},
      {"the same size setting written again on every line", 60, [](PpuRig& t, int) { t.w(0x01, 0x62); }},
      {"sprite interlace on and off every seventh line", 60,
       [](PpuRig& t, int line) {
         if (line % 7 == 0) t.w(0x33, uint8_t((line / 7) % 2 ? 0x02 : 0x00));
       }},
      {"sprite interlace and sizes together", 80,
       [](PpuRig& t, int line) {
         if (line % 5 == 0) t.w(0x33, uint8_t((line / 5) % 3 ? 0x02 : 0x00));
         if (line % 11 == 0) t.w(0x01, uint8_t(((line / 11) % 8) << 5 | 0x02));
       }},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    Twin twin;
    twin.both([&](PpuRig& t) { spriteScene(t, 23, c.shown); });
    for (int frame = 0; frame < 2; frame++) ASSERT_EQ(twin.frame(c.between), "") << "frame " << frame;
  }
}

// With the priority rotation on, the scan starts at the sprite the table address points at:
// with more than 32 sprites on a line the start decides which are drawn. The address moves
// through $2102/$2103 writes and table reads between lines, which leave the tables as they are.
TEST(PpuLineMemory, ScanStartRotatedBetweenLines) {
  Twin twin;
  twin.both([](PpuRig& t) {
    spriteScene(t, 31, 0);
    // 100 small sprites, up to 64 on each of lines 41-60.
    for (int n = 0; n < 100; n++) t.sprite(n, (n * 23) % 256, 40 + n / 8, n, n % 8, n % 4, false);
    t.uploadOam();
    t.w(0x01, 0x02);
  });
  const BetweenLines between = [](PpuRig& t, int line) {
    switch (line % 4) {
      case 0:
        t.w(0x02, uint8_t(line * 13));
        t.w(0x03, 0x80);
        break;
      case 1: t.r(0x38); break;
      case 2:
        t.r(0x38);
        t.r(0x38);
        break;
      default:
        t.w(0x03, line % 8 < 4 ? 0x00 : 0x80);
        break;
    }
  };
  for (int frame = 0; frame < 2; frame++) ASSERT_EQ(twin.frame(between), "") << "frame " << frame;
  EXPECT_TRUE(twin.fast.ppu->rangeOver);
}

// The range-over and time-over flags from the marks, as the scan sets them: more than 32
// sprites on a line, more than 34 slivers on a line, both, neither; the flags are cleared at
// frame start and gather over the frame.
TEST(PpuLineMemory, SpriteFlagsFromTheMarks) {
  struct Case {
    const char* name;
    int count, size, y;
    uint8_t objSize;
    bool rangeOver, timeOver;
  } cases[] = {
      {"32 small sprites on a line", 32, 8, 100, 0x02, false, false},
      {"33 small sprites on a line", 33, 8, 100, 0x02, true, false},
      {"9 wide sprites, 36 slivers", 9, 32, 50, 0x62, false, true},
      {"40 wide sprites", 40, 32, 150, 0x62, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Twin twin;
    twin.both([&](PpuRig& t) {
      spriteScene(t, 41, 0);
      for (int n = 0; n < c.count; n++) t.sprite(n, (n * 7) % 224, c.y, n, 1, 2, c.size > 8);
      t.uploadOam();
      t.w(0x01, c.objSize);
    });
    ASSERT_EQ(twin.frame(), "");
    EXPECT_EQ(twin.fast.ppu->rangeOver, c.rangeOver);
    EXPECT_EQ(twin.fast.ppu->timeOver, c.timeOver);
    // Moved below the picture on line 10 of the next frame (at 224, where even the largest
    // end before wrapping to the top): the flags stay clear.
    ASSERT_EQ(twin.frame([](PpuRig& t, int line) {
      if (line == 10)
        for (int n = 0; n < 40; n++) writeSprite(t, n, 0, 224, 0, 0);
    }),
              "");
    EXPECT_FALSE(twin.fast.ppu->rangeOver);
    EXPECT_FALSE(twin.fast.ppu->timeOver);
  }
}

// A state loaded in the middle of a frame brings other sprite tables, colours and a sprite line
// buffer holding pixels; so does a reset followed by a new scene. Nothing kept from before may
// show, whether the line after it is drawn or blanked.
TEST(PpuLineMemory, ALoadedStateOrAResetReplacesWhatWasKept) {
  // The state to load: another scene, saved after a frame with its sprite buffer full.
  PpuRig other;
  spriteScene(other, 77, 90);
  other.sprite(89, 100, 200, 4, 3, 1, true);  // on the last line
  other.uploadOam();
  other.w(0x00, 0x07);
  other.renderFrame();
  const std::vector<uint8_t> saved = stateOf(other.ppu);
  ASSERT_NE(std::vector<uint8_t>(other.ppu->objPixelBuffer, other.ppu->objPixelBuffer + 256), std::vector<uint8_t>(256, 0));
  struct Case {
    const char* name;
    int shown;  // sprites of the scene before
    BetweenLines change;
  } cases[] = {
      {"state loaded, the next line drawn", 70, [&saved](PpuRig& t, int line) {
         if (line == 120) loadState(t.ppu, saved);
       }},
      {"state loaded over a scene without sprites, the next line blanked", 0, [&saved](PpuRig& t, int line) {
         if (line == 120) {
           loadState(t.ppu, saved);
           t.w(0x00, 0x80);
         }
         if (line == 130) t.w(0x00, 0x0F);
       }},
      {"reset and a new scene", 70, [](PpuRig& t, int line) {
         if (line == 120) {
           ppu_reset(t.ppu);
           spriteScene(t, 78, 50);
           t.w(0x00, 0x09);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Twin twin;
    twin.both([&](PpuRig& t) { spriteScene(t, 76, c.shown); });
    ASSERT_EQ(twin.frame(), "");
    ASSERT_EQ(twin.frame(c.change), "");
    ASSERT_EQ(twin.frame(), "");
  }
}

// Colour RAM written between lines, brightness stepping between lines (so that colour words at
// several brightnesses are kept at once and every colour write must reach them all), and
// colour RAM set directly between frames, which shows from the next frame on.
TEST(PpuLineMemory, ColoursAndBrightnessChangedBetweenLines) {
  Twin twin;
  twin.both([](PpuRig& t) {
    spriteScene(t, 51, 40);
    t.w(0x2C, 0x13);  // BG1, BG2 and sprites
    t.w(0x08, 0x78);
    t.w(0x0B, 0x40);
  });
  const uint8_t brightness[] = {15, 7, 15, 3, 7, 0, 15, 12};
  const BetweenLines between = [&brightness](PpuRig& t, int line) {
    if (line % 3 == 0) t.w(0x00, brightness[(line / 3) % 8]);
    if (line % 5 == 0) t.cgram(uint8_t(line * 11), {uint16_t(line * 1237 & 0x7FFF), uint16_t(line * 71)});
    if (line % 17 == 0) t.cgram(0, {uint16_t(line * 977 & 0x7FFF)});
    if (line % 23 == 0) t.w(0x22, uint8_t(line));  // a first byte alone, dropped by the next $2121
  };
  for (int frame = 0; frame < 2; frame++) ASSERT_EQ(twin.frame(between), "") << "frame " << frame;
  twin.both([](PpuRig& t) {
    t.ppu->cgram[0] = 0x7C1F;
    t.ppu->cgram[1] = 0x03E0;
  });
  ASSERT_EQ(twin.frame(), "");
}

// The byte order switched between pictures: the byte each order leaves unwritten keeps what
// the other order wrote there, on drawn and on blanked lines.
TEST(PpuLineMemory, ByteOrderSwitchedBetweenPictures) {
  Twin twin;
  twin.both([](PpuRig& t) { spriteScene(t, 61, 50); });
  const int bgrx = ppu_pixelOutputFormatBGRX, xbgr = ppu_pixelOutputFormatXBGR;
  const int orders[] = {bgrx, bgrx, xbgr, xbgr, bgrx, xbgr, xbgr, bgrx};
  int frame = 0;
  for (int order : orders) {
    twin.both([&](PpuRig& t) { ppu_setPixelOutputFormat(t.ppu, order); });
    ASSERT_EQ(twin.frame([](PpuRig& t, int line) {
      if (line == 1) t.w(0x2C, 0x11);
      if (line == 50) t.w(0x00, 0x80);
      if (line == 70) t.w(0x00, 0x0F);
      if (line == 150) t.w(0x2C, 0x00);  // the backdrop alone
    }),
              "")
        << "frame " << frame++;
  }
}

// Lines that hold nothing but the backdrop and a few sprites, under a range of screen, colour
// window, clip and colour-math settings that change between lines: the stretches where no
// screen paints are filled whole, the rest dot by dot.
TEST(PpuLineMemory, BackdropAndSpriteStretchesUnderColourSettings) {
  std::mt19937 rng(71);
  std::vector<uint8_t> writes(224 * 10);
  for (uint8_t& b : writes) b = uint8_t(rng());
  Twin twin;
  twin.both([](PpuRig& t) {
    spriteScene(t, 81, 12);
    t.w(0x26, 60);
    t.w(0x27, 190);
    t.w(0x28, 120);
    t.w(0x29, 250);
    t.w(0x32, 0xE5);
  });
  const BetweenLines between = [&writes](PpuRig& t, int line) {
    const uint8_t* v = &writes[size_t(10 * (line - 1))];
    if (line % 2) return;
    const uint8_t screens[] = {0x00, 0x10, 0x01, 0x11};
    t.w(0x2C, screens[v[0] % 4]);
    t.w(0x2D, screens[v[1] % 4]);
    t.w(0x2E, v[2] & 0x11);
    t.w(0x2F, v[3] & 0x11);
    t.w(0x25, v[4]);
    t.w(0x2B, v[5]);
    t.w(0x30, v[6] & 0xF3);
    t.w(0x31, v[7]);
    if (v[8] % 4 == 0) t.w(0x32, v[9]);
    if (v[8] % 8 == 1) t.w(0x33, 0x08);  // pseudo hi-res now and then
    if (v[8] % 8 == 2) t.w(0x33, 0x00);
  };
  for (int frame = 0; frame < 3; frame++) ASSERT_EQ(twin.frame(between), "") << "frame " << frame;
}

}  // namespace
