// Frame output: where the rendered lines land in the 512x480 frame, line doubling, interlace
// weaving, the black border rows, the latched layout and the pixel byte orders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/ppu_rig.h"

namespace {

constexpr uint16_t colourA = rgb555(31, 0, 8);
constexpr uint16_t colourB = rgb555(2, 20, 31);

bool rowIsZero(const PpuRig& t, int row) {
  const uint8_t* p = t.frame.data() + row * ppu_rowBytes;
  for (int i = 0; i < ppu_rowBytes; i++)
    if (p[i]) return false;
  return true;
}

bool rowIs(const PpuRig& t, int row, uint16_t colour) {
  for (int px = 0; px < 512; px++)
    if (t.framePixel(row, px) != PpuRig::expected(colour)) return false;
  return true;
}

void lit(PpuRig& t, uint16_t backdrop, uint8_t setini = 0) {
  t.w(0x00, 0x0F);
  t.cgram(0, {backdrop});
  t.w(0x33, setini);
}

// Which frame rows are black and which carry which colour, for a frame whose lines all show
// the backdrop, optionally with a different colour from some line on.
struct LayoutCase {
  const char* name;
  uint8_t setini;
  int changeLine;  // from this line on the backdrop is colourB; 0: never
  struct Rows {
    int first, last;
    int colour;  // -1: black (all bytes zero)
  };
  std::vector<Rows> rows;
};

TEST(PpuFrame, Layouts) {
  const LayoutCase cases[] = {
      {"NoOverscan", 0x00, 0, {{0, 15, -1}, {16, 463, colourA}, {464, 479, -1}}},
      {"NoOverscanLastLine", 0x00, 224, {{16, 461, colourA}, {462, 463, colourB}, {464, 479, -1}}},
      {"Overscan", 0x04, 0, {{0, 1, -1}, {2, 479, colourA}}},
      {"OverscanLastLine", 0x04, 239, {{2, 477, colourA}, {478, 479, colourB}}},
      {"OverscanFirstLine", 0x04, 1, {{0, 1, -1}, {2, 3, colourB}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    PpuRig t;
    lit(t, colourA, c.setini);
    t.renderFrame([&](int line) {
      if (line == c.changeLine) t.cgram(0, {colourB});
    });
    for (const auto& r : c.rows)
      for (int row = r.first; row <= r.last; row++) {
        if (r.colour < 0) ASSERT_TRUE(rowIsZero(t, row)) << "row " << row;
        else ASSERT_TRUE(rowIs(t, row, uint16_t(r.colour))) << "row " << row;
      }
  }
}

TEST(PpuFrame, EachLineFillsTwoIdenticalRows) {
  PpuRig t;
  lit(t, colourA);
  t.renderFrame([&](int line) { t.cgram(0, {uint16_t(line)}); });
  for (int line = 1; line <= 224; line++) {
    int row = 16 + 2 * (line - 1);
    ASSERT_EQ(0, std::memcmp(t.frame.data() + row * ppu_rowBytes,
                             t.frame.data() + (row + 1) * ppu_rowBytes, ppu_rowBytes));
    ASSERT_EQ(t.framePixel(row, 300), PpuRig::expected(uint16_t(line))) << "line " << line;
  }
}

TEST(PpuFrame, InterlaceWeavesTheTwoFields) {
  PpuRig t;
  lit(t, colourA, 0x01);
  t.renderFrame();  // even field; the odd one has not been rendered since reset
  EXPECT_TRUE(rowIs(t, 16, colourA));
  EXPECT_TRUE(rowIs(t, 17, 0));
  EXPECT_TRUE(rowIs(t, 463, 0));
  t.cgram(0, {colourB});
  t.renderFrame();  // odd field
  EXPECT_TRUE(rowIs(t, 16, colourA));
  EXPECT_TRUE(rowIs(t, 17, colourB));
  EXPECT_TRUE(rowIs(t, 462, colourA));
  EXPECT_TRUE(rowIs(t, 463, colourB));
}

TEST(PpuFrame, ProgressiveOddFrameComesFromTheOddField) {
  PpuRig t;
  lit(t, colourA);
  t.renderFrame();
  std::vector<uint8_t> evenField(t.ppu->pixelBuffer, t.ppu->pixelBuffer + ppu_fieldRows * ppu_rowBytes);
  t.cgram(0, {colourB});
  t.renderFrame();
  EXPECT_FALSE(t.ppu->evenFrame);
  EXPECT_TRUE(rowIs(t, 16, colourB));
  EXPECT_TRUE(rowIs(t, 17, colourB));
  EXPECT_TRUE(rowIs(t, 463, colourB));
  // The odd frame left the even field's rows alone.
  EXPECT_EQ(0, std::memcmp(evenField.data(), t.ppu->pixelBuffer, evenField.size()));
}

TEST(PpuFrame, LayoutFollowsTheLatchedSettings) {
  PpuRig t;
  lit(t, colourA);
  t.renderFrame();
  std::vector<uint8_t> before = t.frame;
  t.w(0x33, 0x05);  // overscan and interlace now, but latched only at line 225 and vblank
  ppu_putPixels(t.ppu, t.frame.data());
  EXPECT_EQ(before, t.frame);
  EXPECT_FALSE(t.ppu->frameOverscan);
  EXPECT_FALSE(t.ppu->frameInterlace);
}

TEST(PpuFrame, PixelByteOrders) {
  struct Case {
    int format;
    int colourAt, unusedAt;
  } cases[] = {{ppu_pixelOutputFormatBGRX, 1, 0}, {ppu_pixelOutputFormatXBGR, 0, 3}};
  for (const Case& c : cases) {
    PpuRig t;
    ppu_setPixelOutputFormat(t.ppu, c.format);
    ppu_reset(t.ppu);  // keeps the format
    EXPECT_EQ(t.ppu->pixelOutputFormat, c.format);
    lit(t, rgb555(1, 2, 3));
    t.renderFrame();
    for (int i = 0; i < ppu_frameSize; i += 4) {
      ASSERT_EQ(t.frame[i + c.unusedAt], 0) << "format " << c.format << " byte " << i;
      if (i / ppu_rowBytes >= 16 && i / ppu_rowBytes < 464) {
        ASSERT_EQ(t.frame[i + c.colourAt], expand5(3));
        ASSERT_EQ(t.frame[i + c.colourAt + 1], expand5(2));
        ASSERT_EQ(t.frame[i + c.colourAt + 2], expand5(1));
      }
    }
  }
}

// Only the two byte orders exist; any other value selects the front end's order.
TEST(PpuFrame, UnknownFormatSelectsBgrx) {
  PpuRig t;
  for (int format : {2, -1, 255, 0x101}) {
    ppu_setPixelOutputFormat(t.ppu, format);
    EXPECT_EQ(t.ppu->pixelOutputFormat, ppu_pixelOutputFormatBGRX) << format;
  }
  ppu_setPixelOutputFormat(t.ppu, 0);
  EXPECT_EQ(t.ppu->pixelOutputFormat, ppu_pixelOutputFormatXBGR);
}

// A forced-blank line clears every pixel but for the byte its byte order leaves unwritten,
// whatever the row held: a picture, a blank in the other byte order, or the same blank again.
// A picture in BGRX leaves its red in byte 3, which an XBGR blank keeps and a BGRX blank clears.
TEST(PpuFrame, ForcedBlankKeepsOnlyTheUnwrittenByte) {
  struct Step {
    int format;
    bool blank;
  };
  const int bgrx = ppu_pixelOutputFormatBGRX, xbgr = ppu_pixelOutputFormatXBGR;
  // Two frames a step, one for each field.
  const Step steps[] = {{bgrx, false}, {xbgr, true},  {xbgr, true}, {bgrx, true},
                        {bgrx, true},  {bgrx, false}, {bgrx, true}, {xbgr, false},
                        {xbgr, true},  {bgrx, false}, {xbgr, true}};
  PpuRig t;
  t.cgram(0, {rgb555(31, 20, 9)});
  int step = 0;
  for (const Step& s : steps) {
    for (int field = 0; field < 2; field++) {
      SCOPED_TRACE(testing::Message() << "step " << step << ", frame " << field);
      ppu_setPixelOutputFormat(t.ppu, s.format);
      t.w(0x00, s.blank ? 0x8F : 0x0F);
      std::vector<uint8_t> before(t.ppu->pixelBuffer, t.ppu->pixelBuffer + ppu_pixelBufferSize);
      t.renderFrame();
      if (!s.blank) continue;
      const uint32_t keep = s.format == bgrx ? 0x000000FFu : 0xFF000000u;
      int first = (t.ppu->evenFrame ? 0 : ppu_fieldRows) * ppu_rowBytes;
      for (int i = first; i < first + 224 * ppu_rowBytes; i += 4) {
        uint32_t was, now;
        std::memcpy(&was, before.data() + i, 4);
        std::memcpy(&now, t.ppu->pixelBuffer + i, 4);
        ASSERT_EQ(now, was & keep) << "byte " << i - first << " of the field";
      }
    }
    step++;
  }
}

// Line 0 and lines past the field are never rendered.
TEST(PpuFrame, LinesOutsideTheFieldAreIgnored) {
  PpuRig t;
  lit(t, colourA);
  ppu_handleFrameStart(t.ppu);
  std::vector<uint8_t> before(t.ppu->pixelBuffer, t.ppu->pixelBuffer + ppu_pixelBufferSize);
  for (int line : {0, -1, 240, 261, 100000}) ppu_runLine(t.ppu, line);
  EXPECT_EQ(0, std::memcmp(before.data(), t.ppu->pixelBuffer, before.size()));
}

}  // namespace
