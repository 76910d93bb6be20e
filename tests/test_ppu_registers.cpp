// The picture unit's register ports: VRAM, colour RAM and sprite-table access, write-twice
// latches, the counter latch, the multiplier and the open-bus bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "snes/snes.h"
#include "tests/support/ppu_rig.h"

namespace {

void setVramAddress(PpuRig& t, uint16_t adr) {
  t.w(0x16, adr & 0xFF);
  t.w(0x17, adr >> 8);
}

TEST(PpuVram, ResetLeavesIncrementOneOnLowByte) {
  PpuRig t;
  setVramAddress(t, 0x1234);
  t.w(0x18, 0xAA);
  t.w(0x18, 0xBB);
  EXPECT_EQ(t.ppu->vram[0x1234], 0x00AA);
  EXPECT_EQ(t.ppu->vram[0x1235], 0x00BB);
  EXPECT_TRUE(t.ppu->forcedBlank);
  EXPECT_EQ(t.ppu->brightness, 0);
  EXPECT_EQ(t.ppu->mosaicSize, 1);
}

TEST(PpuVram, IncrementOnHighStoresOneWordPerPair) {
  PpuRig t;
  t.w(0x15, 0x80);
  setVramAddress(t, 0x0100);
  t.w(0x18, 0x34);
  t.w(0x19, 0x12);
  t.w(0x18, 0x78);
  t.w(0x19, 0x56);
  EXPECT_EQ(t.ppu->vram[0x0100], 0x1234);
  EXPECT_EQ(t.ppu->vram[0x0101], 0x5678);
  EXPECT_EQ(t.ppu->vramPointer, 0x0102);
}

TEST(PpuVram, StepSizes) {
  struct Case {
    uint8_t vmain;
    uint16_t step;
  } cases[] = {{0x80, 1}, {0x81, 32}, {0x82, 128}, {0x83, 128}};
  for (const Case& c : cases) {
    PpuRig t;
    t.w(0x15, c.vmain);
    setVramAddress(t, 0xFFFF);
    t.w(0x19, 0x01);
    EXPECT_EQ(t.ppu->vramPointer, uint16_t(0xFFFF + c.step)) << "VMAIN " << int(c.vmain);
    EXPECT_EQ(t.ppu->vram[0x7FFF], 0x0100);  // the word address is masked to 15 bits
  }
}

TEST(PpuVram, AddressRemapping) {
  struct Case {
    uint8_t vmain;
    uint16_t pointer, word;
  } cases[] = {
      {0x80, 0x0021, 0x0021}, {0x84, 0x0021, 0x0009}, {0x84, 0x0123, 0x0119},
      {0x84, 0xFFFF, 0x7FFF},
      {0x88, 0x0041, 0x0009}, {0x88, 0x0201, 0x0208}, {0x8C, 0x0081, 0x0009},
      {0x8C, 0x0401, 0x0408},
  };
  for (const Case& c : cases) {
    PpuRig t;
    t.w(0x15, c.vmain);
    setVramAddress(t, c.pointer);
    t.w(0x18, 0xCD);
    t.w(0x19, 0xAB);
    EXPECT_EQ(t.ppu->vram[c.word], 0xABCD) << "VMAIN " << int(c.vmain) << " pointer " << c.pointer;
    EXPECT_EQ(t.ppu->vramPointer, uint16_t(c.pointer + 1));  // the step applies untranslated
  }
}

TEST(PpuVram, ReadsComeFromThePrefetchBuffer) {
  PpuRig t;
  t.vram(0x2000, {0x1111, 0x2222, 0x3333, 0x4444});
  // Increment on the low byte: A, A, A+1, A+2 ...
  t.w(0x15, 0x00);
  setVramAddress(t, 0x2000);
  std::vector<int> low;
  for (int i = 0; i < 4; i++) low.push_back(t.r(0x39));
  EXPECT_EQ(low, (std::vector<int>{0x11, 0x11, 0x22, 0x33}));
  // Increment on the high byte: the pairs read word by word after the first prefetch.
  t.w(0x15, 0x80);
  setVramAddress(t, 0x2001);
  std::vector<int> pairs;
  for (int i = 0; i < 3; i++) {
    pairs.push_back(t.r(0x39));
    pairs.push_back(t.r(0x3A));
  }
  EXPECT_EQ(pairs, (std::vector<int>{0x22, 0x22, 0x22, 0x22, 0x33, 0x33}));
}

TEST(PpuCgram, WritePairsAndReadBack) {
  PpuRig t;
  t.w(0x21, 0x10);
  t.w(0x22, 0x1F);
  t.w(0x22, 0x7C);
  t.w(0x22, 0xFF);
  t.w(0x22, 0x80);
  EXPECT_EQ(t.ppu->cgram[0x10], 0x7C1F);
  EXPECT_EQ(t.ppu->cgram[0x11], 0x80FF);  // bit 15 is kept as written
  t.w(0x21, 0x10);
  EXPECT_EQ(t.r(0x3B), 0x1F);
  EXPECT_EQ(t.r(0x3B), 0x7C);
  EXPECT_EQ(t.r(0x3B), 0xFF);
  EXPECT_EQ(t.r(0x3B), 0x80);  // bit 7 from the chip's open bus (0xFF), bits 0-6 from bits 8-14
  // The pointer wraps at 256 and a single first write stores nothing.
  t.w(0x21, 0xFF);
  t.w2(0x22, 0x1234);
  t.w2(0x22, 0x0042);
  EXPECT_EQ(t.ppu->cgram[0xFF], 0x1234);
  EXPECT_EQ(t.ppu->cgram[0x00], 0x0042);
  t.w(0x22, 0x55);
  t.w(0x21, 0x05);
  t.w(0x22, 0x66);
  EXPECT_EQ(t.ppu->cgram[0x01], 0);
  EXPECT_EQ(t.ppu->cgram[0x05], 0);
}

TEST(PpuOam, LowTableWordsAndWrapIntoHighTable) {
  PpuRig t;
  t.w(0x02, 0x00);
  t.w(0x03, 0x00);
  t.w(0x04, 0x34);
  EXPECT_EQ(t.ppu->oam[0], 0);  // the first byte waits for the second
  t.w(0x04, 0x12);
  EXPECT_EQ(t.ppu->oam[0], 0x1234);
  t.w(0x02, 0xFF);
  t.w(0x04, 0xCD);
  t.w(0x04, 0xAB);
  EXPECT_EQ(t.ppu->oam[0xFF], 0xABCD);
  t.w(0x04, 0x5A);  // now in the high table
  EXPECT_EQ(t.ppu->highOam[0], 0x5A);
}

TEST(PpuOam, HighTableWraps) {
  PpuRig t;
  t.w(0x03, 0x01);
  t.w(0x02, 0x00);  // keeps the high-table selection
  for (int i = 0; i < 34; i++) t.w(0x04, uint8_t(i + 1));
  EXPECT_EQ(t.ppu->highOam[0], 33);
  EXPECT_EQ(t.ppu->highOam[1], 34);
  EXPECT_EQ(t.ppu->highOam[2], 3);
  EXPECT_EQ(t.ppu->highOam[31], 32);
  // Address 5 in the high table writes bytes 10 and 11.
  t.w(0x02, 0x05);
  t.w(0x04, 0xEE);
  EXPECT_EQ(t.ppu->highOam[10], 0xEE);
  // High-table address 255: the second byte wraps the address and leaves the high table.
  t.w(0x02, 0xFF);
  t.w(0x04, 0x01);
  t.w(0x04, 0x02);
  EXPECT_EQ(t.ppu->highOam[30], 0x01);
  EXPECT_EQ(t.ppu->highOam[31], 0x02);
  t.w(0x04, 0x78);
  t.w(0x04, 0x56);
  EXPECT_EQ(t.ppu->oam[0], 0x5678);
}

TEST(PpuOam, Reads) {
  PpuRig t;
  t.w(0x02, 0x00);
  t.w2(0x04, 0xBEEF);
  t.w(0x02, 0xFF);
  t.w2(0x04, 0x1234);
  t.w2(0x04, 0x7766);  // high table bytes 0 and 1
  t.w(0x02, 0x00);
  t.w(0x03, 0x00);
  EXPECT_EQ(t.r(0x38), 0xEF);
  EXPECT_EQ(t.r(0x38), 0xBE);
  t.w(0x02, 0xFF);
  EXPECT_EQ(t.r(0x38), 0x34);
  EXPECT_EQ(t.r(0x38), 0x12);
  EXPECT_EQ(t.r(0x38), 0x66);  // wrapped into the high table
  EXPECT_EQ(t.r(0x38), 0x77);
  EXPECT_EQ(t.r(0x04), 0x77);  // the chip's open bus holds the last byte read
}

TEST(PpuOam, VblankReloadsTheWrittenAddressUnlessBlanked) {
  for (bool blank : {false, true}) {
    PpuRig t;
    t.w(0x00, blank ? 0x80 : 0x0F);
    t.w(0x02, 0x10);
    t.w2(0x04, 0x1111);
    t.w2(0x04, 0x2222);
    t.w(0x04, 0x33);  // half a word pending
    ppu_handleVblank(t.ppu);
    t.w2(0x04, 0x4444);
    if (blank) {
      EXPECT_EQ(t.ppu->oam[0x10], 0x1111);
      EXPECT_EQ(t.ppu->oam[0x12], 0x4433);
    } else {
      EXPECT_EQ(t.ppu->oam[0x10], 0x4444);
      EXPECT_EQ(t.ppu->oam[0x12], 0);
    }
  }
}

TEST(PpuScroll, WriteTwiceLatches) {
  PpuRig t;
  t.w(0x0D, 0x12);
  t.w(0x0D, 0x01);
  EXPECT_EQ(t.ppu->bgLayer[0].hScroll, 0x112);
  EXPECT_EQ(t.ppu->m7matrix[6], 0x0112);
  // A Mode 7 write between the two bytes leaves the scroll latch alone.
  t.w(0x0D, 0x34);
  t.w(0x1B, 0x56);
  t.w(0x0D, 0x01);
  EXPECT_EQ(t.ppu->bgLayer[0].hScroll, 0x134);
  EXPECT_EQ(t.ppu->m7matrix[6], 0x0156);
  t.w(0x0E, 0x78);
  t.w(0x0E, 0x02);
  EXPECT_EQ(t.ppu->bgLayer[0].vScroll, 0x278);
  EXPECT_EQ(t.ppu->m7matrix[7], 0x0278);
  // The low three bits of a horizontal value come from the last horizontal write only.
  t.w(0x0F, 0x07);
  t.w(0x10, 0xF0);
  EXPECT_EQ(t.ppu->bgLayer[1].vScroll, 0x007);
  t.w(0x0F, 0x01);
  EXPECT_EQ(t.ppu->bgLayer[1].hScroll, 0x1F7);
  // The Mode 7 centre takes 13 bits.
  t.w(0x1F, 0xFF);
  t.w(0x1F, 0xFF);
  EXPECT_EQ(t.ppu->m7matrix[4], 0x1FFF);
}

TEST(PpuCounters, LatchAndReadInTwoHalves) {
  PpuRig t;
  t.snes->hPos = 1360;  // dot 340 = 0x154
  t.snes->vPos = 0x105;
  t.snes->openBus = 0xA5;
  EXPECT_EQ(t.r(0x37), 0xA5);
  t.snes->hPos = 0;
  EXPECT_EQ(t.r(0x3C), 0x54);
  EXPECT_EQ(t.r(0x3C), 0x55);  // bit 8, bits 1-7 from the chip's open bus
  EXPECT_EQ(t.r(0x3D), 0x05);
  EXPECT_EQ(t.r(0x3F) & 0x40, 0x40);
  EXPECT_EQ(t.r(0x3F) & 0x40, 0x00);
  EXPECT_EQ(t.r(0x3C), 0x54);  // $213F restarted the halves
  EXPECT_EQ(t.r(0x3D), 0x05);
  EXPECT_EQ(t.r(0x3D), 0x05);
}

TEST(PpuStatus, Port213F) {
  PpuRig t;
  t.snes->palTiming = true;
  ppu_handleFrameStart(t.ppu);  // even frame
  EXPECT_EQ(t.r(0x3F), 0x80 | 0x10 | 0x03);
  ppu_handleFrameStart(t.ppu);
  t.snes->palTiming = false;
  t.r(0x37);
  EXPECT_EQ(t.r(0x3F), 0x40 | 0x03);
}

TEST(PpuStatus, Port213E) {
  PpuRig t;
  t.w(0x1B, 0x00);
  t.w(0x1B, 0x10);  // A = 0x1000
  t.w(0x1C, 0x00);
  t.w(0x1C, 0x01);  // product 0x1000 -> bytes 00 10 00
  EXPECT_EQ(t.r(0x35), 0x10);
  EXPECT_EQ(t.r(0x3E), 0x11);  // bit 4 from the chip's open bus, bit 0 set
  t.ppu->timeOver = true;
  t.ppu->rangeOver = true;
  EXPECT_EQ(t.r(0x3E), 0xD1);
}

TEST(PpuMultiplier, SignedProductOfMode7AAndBHighByte) {
  struct Case {
    uint16_t a, b;
    uint8_t bytes[3];
  } cases[] = {
      {0x0100, 0xFF00, {0x00, 0xFF, 0xFF}},
      {0x1234, 0x0500, {0x04, 0x5B, 0x00}},
      {0xFFFE, 0x03AA, {0xFA, 0xFF, 0xFF}},
      {0x8000, 0x8000, {0x00, 0x00, 0x40}},
  };
  for (const Case& c : cases) {
    PpuRig t;
    t.w2(0x1B, c.a);
    t.w2(0x1C, c.b);
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(t.r(uint8_t(0x34 + i)), c.bytes[i]) << std::hex << c.a << " x " << c.b;
  }
}

TEST(PpuOpenBus, UndrivenRegistersReturnTheirBus) {
  const std::vector<int> chip1 = {0x04, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x14, 0x15, 0x16,
                                  0x18, 0x19, 0x1A, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A};
  PpuRig t;
  t.w2(0x1B, 0x0100);
  t.w2(0x1C, 0xC300);
  ASSERT_EQ(t.r(0x35), 0xC3);  // 256 x -61 = 0xFFC300
  t.snes->openBus = 0x5A;
  for (int adr = 0x00; adr <= 0xFF; adr++) {
    if (adr >= 0x34 && adr <= 0x3F) continue;
    bool isChip1 = std::find(chip1.begin(), chip1.end(), adr) != chip1.end();
    EXPECT_EQ(t.r(uint8_t(adr)), isChip1 ? 0xC3 : 0x5A) << "register " << std::hex << adr;
  }
}

TEST(PpuWrites, SettingsFields) {
  PpuRig t;
  t.w(0x01, 0xBB);  // size 5, table 1 at 0x6000, table 2 0x4000 words later
  EXPECT_EQ(t.ppu->objSize, 5);
  EXPECT_EQ(t.ppu->objTileAdr1, 0x6000);
  EXPECT_EQ(t.ppu->objTileAdr2, 0xA000);
  t.w(0x01, 0x1F);  // table 2 wraps at 16 bits
  EXPECT_EQ(t.ppu->objTileAdr2, uint16_t(0xE000 + 0x4000));
  t.w(0x32, 0x3F);
  t.w(0x32, 0x45);
  t.w(0x32, 0x80 | 0x0A);
  EXPECT_EQ(t.ppu->fixedColorR, 31);
  EXPECT_EQ(t.ppu->fixedColorG, 5);
  EXPECT_EQ(t.ppu->fixedColorB, 10);
  t.snes->vPos = 0x1F3;
  t.w(0x06, 0xF5);
  EXPECT_EQ(t.ppu->mosaicSize, 16);
  EXPECT_EQ(t.ppu->mosaicStartLine, 0xF3);
  EXPECT_TRUE(t.ppu->bgLayer[0].mosaicEnabled);
  EXPECT_FALSE(t.ppu->bgLayer[1].mosaicEnabled);
  EXPECT_TRUE(t.ppu->bgLayer[2].mosaicEnabled);
  ppu_handleFrameStart(t.ppu);
  EXPECT_EQ(t.ppu->mosaicStartLine, 1);
  t.w(0x0B, 0xA7);
  EXPECT_EQ(t.ppu->bgLayer[0].tileAdr, 0x7000);
  EXPECT_EQ(t.ppu->bgLayer[1].tileAdr, 0xA000);
  t.w(0x09, 0xFF);
  EXPECT_EQ(t.ppu->bgLayer[2].tilemapAdr, 0xFC00);
  EXPECT_TRUE(t.ppu->bgLayer[2].tilemapWider && t.ppu->bgLayer[2].tilemapHigher);
  t.w(0x2B, 0x0E);
  EXPECT_EQ(t.ppu->windowLayer[4].maskLogic, 2);
  EXPECT_EQ(t.ppu->windowLayer[5].maskLogic, 3);
  t.w(0x40, 0xFF);  // beyond the register file: ignored
  EXPECT_EQ(t.ppu->brightness, 0);
}

}  // namespace
