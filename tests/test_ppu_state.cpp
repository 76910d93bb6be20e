// The picture unit's save-state record: field order and size, round trips, the validity check
// for loaded streams, and memory safety when a stream holds arbitrary values.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "snes/snes.h"
#include "snes/statehandler.h"
#include "tests/support/ppu_rig.h"
#include "tests/support/state_bytes.h"

namespace {

// 35 bools, 25 bytes, 7 words, 8 signed words, 2 signed longs, 4 x (4 bools + 4 words),
// 5 x 4 bools, 6 x (4 bools + 1 byte), then the memories and the sprite line buffers.
constexpr int recordSize = 35 + 25 + 14 + 16 + 8 + 4 * 12 + 5 * 4 + 6 * 5 + 65536 + 512 + 512 + 32 + 512;

std::vector<uint8_t> save(Ppu* ppu) { return test_stateBytes(ppu, ppu_handleState); }

void load(Ppu* ppu, const std::vector<uint8_t>& bytes) {
  StateHandler* sh = sh_init(false, bytes.data(), int(bytes.size()));
  ppu_handleState(ppu, sh);
  sh_free(sh);
}

// A scene that sets most registers and memories: random register writes and data.
void randomScene(PpuRig& t, uint32_t seed) {
  std::mt19937 rng(seed);
  t.vramFill(0, 0x8000, 0);
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int i = 0; i < 0x8000; i++) t.vramWord(uint16_t(rng()));
  t.w(0x21, 0);
  for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng()));
  t.w(0x02, 0);
  t.w(0x03, 0);
  for (int i = 0; i < 544; i++) t.w(0x04, uint8_t(rng()));
  for (int i = 0; i < 400; i++) {
    uint8_t adr = uint8_t(rng() % 0x34);
    if (adr == 0x04 || adr == 0x18 || adr == 0x19 || adr == 0x22) continue;
    t.w(adr, uint8_t(rng()));
  }
}

TEST(PpuState, RecordSizeAndFieldPositions) {
  PpuRig t;
  t.ppu->vramIncrementOnHigh = true;
  t.ppu->countersLatched = true;
  t.ppu->vramRemapMode = 3;
  t.ppu->ppu2openBus = 0xA7;
  t.ppu->vramPointer = 0x1234;
  t.ppu->vCount = 0x0105;
  t.ppu->m7matrix[0] = -2;
  t.ppu->m7startX = -3;
  t.ppu->m7startY = 0x01020304;
  t.ppu->bgLayer[0].tilemapWider = true;
  t.ppu->bgLayer[0].hScroll = 0x3FF;
  t.ppu->bgLayer[3].tileAdr = 0xF000;
  t.ppu->layer[0].mainScreenEnabled = true;
  t.ppu->layer[4].subScreenWindowed = true;
  t.ppu->windowLayer[0].window1inversed = true;
  t.ppu->windowLayer[5].maskLogic = 3;
  t.ppu->vram[0] = 0xBEEF;
  t.ppu->objPriorityBuffer[255] = 3;
  std::vector<uint8_t> s = save(t.ppu);
  ASSERT_EQ(int(s.size()), recordSize);
  struct Landmark {
    int offset;
    uint8_t value;
  } marks[] = {
      {0, 1},                       // vramIncrementOnHigh
      {34, 1},                      // countersLatched, the last bool
      {35, 3},                      // vramRemapMode, the first byte
      {59, 0xA7},                   // ppu2openBus, the last byte
      {60, 0x34}, {61, 0x12},       // vramPointer
      {72, 0x05}, {73, 0x01},       // vCount
      {74, 0xFE}, {75, 0xFF},       // m7matrix[0]
      {90, 0xFD}, {93, 0xFF},       // m7startX
      {94, 0x04}, {97, 0x01},       // m7startY
      {98, 1},                      // BG1 tilemapWider
      {102, 0xFF}, {103, 0x03},     // BG1 hScroll
      {98 + 36 + 10, 0x00}, {98 + 36 + 11, 0xF0},  // BG4 tileAdr
      {146, 1},                     // layer[0].mainScreenEnabled
      {146 + 19, 1},                // layer[4].subScreenWindowed
      {166 + 1, 1},                 // windowLayer[0].window1inversed
      {166 + 29, 3},                // windowLayer[5].maskLogic
      {196, 0xEF}, {197, 0xBE},     // vram[0]
      {recordSize - 1, 3},          // objPriorityBuffer[255]
  };
  for (const Landmark& m : marks) EXPECT_EQ(s[m.offset], m.value) << "offset " << m.offset;
}

TEST(PpuState, RoundTripRestoresTheMachine) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    PpuRig a, b;
    randomScene(a, seed);
    a.w(0x00, 0x0F);
    a.renderFrame();
    std::vector<uint8_t> s = save(a.ppu);
    load(b.ppu, s);
    EXPECT_EQ(save(b.ppu), s);
    EXPECT_TRUE(ppu_stateValid(b.ppu));
    a.renderFrame();
    b.renderFrame();
    // The field buffers are not in the stream: compare the field this frame rendered.
    int field = a.ppu->evenFrame ? 0 : ppu_fieldRows * ppu_rowBytes;
    EXPECT_EQ(0, std::memcmp(a.ppu->pixelBuffer + field, b.ppu->pixelBuffer + field,
                             ppu_fieldRows * ppu_rowBytes))
        << "seed " << seed;
    EXPECT_EQ(save(a.ppu), save(b.ppu));
  }
}

// Whatever the registers are written with, the state stays valid.
TEST(PpuState, RegisterWritesNeverMakeAnInvalidState) {
  PpuRig t;
  EXPECT_TRUE(ppu_stateValid(t.ppu));
  std::mt19937 rng(7);
  for (int frame = 0; frame < 3; frame++) {
    randomScene(t, rng());
    t.renderFrame([&](int line) {
      for (int i = 0; i < 4; i++) t.w(uint8_t(rng() % 0x34), uint8_t(rng()));
      t.r(uint8_t(0x34 + rng() % 12));
    });
    ASSERT_TRUE(ppu_stateValid(t.ppu)) << "frame " << frame;
  }
  // Extreme Mode 7 settings keep the line starts in range.
  for (uint16_t v : {0x8000, 0x7FFF}) {
    PpuRig m;
    for (uint8_t adr = 0x1B; adr <= 0x1E; adr++) m.w2(adr, v);
    m.w2(0x1F, 0x1000);
    m.w2(0x20, 0x0FFF);
    m.w2(0x0D, 0x0FFF);
    m.w2(0x0E, 0x1000);
    m.w(0x05, 0x07);
    m.w(0x1A, 0x02);
    m.w(0x00, 0x0F);
    m.renderFrame();
    EXPECT_TRUE(ppu_stateValid(m.ppu)) << std::hex << v;
  }
}

TEST(PpuState, ValidityRejectsValuesNoWriteProduces) {
  struct Case {
    const char* field;
    std::function<void(Ppu*)> corrupt;
  } cases[] = {
      {"vramRemapMode", [](Ppu* p) { p->vramRemapMode = 4; }},
      {"vramIncrement", [](Ppu* p) { p->vramIncrement = 2; }},
      {"objSize", [](Ppu* p) { p->objSize = 8; }},
      {"mode", [](Ppu* p) { p->mode = 8; }},
      {"mosaicSize zero", [](Ppu* p) { p->mosaicSize = 0; }},
      {"mosaicSize 17", [](Ppu* p) { p->mosaicSize = 17; }},
      {"clipMode", [](Ppu* p) { p->clipMode = 4; }},
      {"preventMathMode", [](Ppu* p) { p->preventMathMode = 255; }},
      {"brightness", [](Ppu* p) { p->brightness = 16; }},
      {"fixedColorR", [](Ppu* p) { p->fixedColorR = 32; }},
      {"fixedColorB", [](Ppu* p) { p->fixedColorB = 200; }},
      {"objTileAdr1", [](Ppu* p) { p->objTileAdr1 = 0x1000; }},
      {"objTileAdr2", [](Ppu* p) { p->objTileAdr2 = 0x0800; }},
      {"hScroll", [](Ppu* p) { p->bgLayer[1].hScroll = 0x400; }},
      {"vScroll", [](Ppu* p) { p->bgLayer[3].vScroll = 0xFFFF; }},
      {"tilemapAdr", [](Ppu* p) { p->bgLayer[2].tilemapAdr = 0x0100; }},
      {"tileAdr", [](Ppu* p) { p->bgLayer[0].tileAdr = 0x0800; }},
      {"m7 centre negative", [](Ppu* p) { p->m7matrix[4] = -1; }},
      {"m7 offset wide", [](Ppu* p) { p->m7matrix[7] = 0x2000; }},
      {"maskLogic", [](Ppu* p) { p->windowLayer[5].maskLogic = 4; }},
      {"m7startX", [](Ppu* p) { p->m7startX = 1 << 28; }},
      {"m7startY", [](Ppu* p) { p->m7startY = -(1 << 28); }},
      {"hCount", [](Ppu* p) { p->hCount = 0x200; }},
      {"vCount", [](Ppu* p) { p->vCount = 0xFFFF; }},
  };
  for (const Case& c : cases) {
    PpuRig t;
    randomScene(t, 11);
    ASSERT_TRUE(ppu_stateValid(t.ppu));
    c.corrupt(t.ppu);
    EXPECT_FALSE(ppu_stateValid(t.ppu)) << c.field;
  }
}

// A stream from a remote host may hold anything: every index stays inside the memories.
TEST(PpuState, ArbitraryStreamsRenderSafely) {
  std::mt19937 rng(99);
  for (int round = 0; round < 12; round++) {
    std::vector<uint8_t> s(recordSize);
    for (uint8_t& b : s) b = round == 0 ? 0xFF : uint8_t(rng());
    PpuRig t;
    load(t.ppu, s);
    t.ppu->forcedBlank = false;
    for (uint8_t mode = 0; mode < 8; mode++) {
      t.ppu->mode = uint8_t(mode | (round << 3));
      t.renderFrame();
      for (int adr = 0x34; adr <= 0x3F; adr++) t.r(uint8_t(adr));
      for (uint8_t adr : {0x04, 0x18, 0x19, 0x22}) t.w(adr, uint8_t(rng()));
    }
  }
}

}  // namespace
