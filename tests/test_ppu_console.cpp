// The picture unit inside a running console: a scene set up the way a game's start-up code
// does it (stores to the registers through the console bus, DMA from the cartridge into colour
// RAM and VRAM, a sprite through the sprite-table port), whole console frames, and the frame
// the front end takes, probed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "tests/support/console_image.h"
#include "tests/support/ppu_rig.h"

namespace {

struct SnesFree {
  void operator()(Snes* s) const { snes_free(s); }
};
using SnesPtr = std::unique_ptr<Snes, SnesFree>;

constexpr uint16_t bgColour = rgb555(31, 16, 0);
constexpr uint16_t backdrop = rgb555(0, 0, 8);
constexpr uint16_t spriteColour = rgb555(0, 31, 31);

// The stores a game's start-up code makes, sent through the console bus; a DMA started through
// $420B runs within the next CPU bus cycles, as it does behind a store instruction.
struct Setup {
  Snes* snes;
  void sta(uint16_t adr, uint8_t v) const { snes_write(snes, adr, v); }
  // DMA channel 0 from bank $00 to B-bus register $21xx.
  void dma(uint8_t mode, uint8_t bReg, uint16_t src, uint16_t count) const {
    sta(0x4300, mode);
    sta(0x4301, bReg);
    sta(0x4302, uint8_t(src));
    sta(0x4303, uint8_t(src >> 8));
    sta(0x4304, 0x00);
    sta(0x4305, uint8_t(count));
    sta(0x4306, uint8_t(count >> 8));
    sta(0x420B, 0x01);
    snes_cpuIdle(snes, false);  // the transfer begins one bus cycle after the store
    snes_cpuIdle(snes, false);
  }
};

constexpr uint16_t palData = 0x9000, tileData = 0x9010, oneByte = 0x9040;

std::vector<uint8_t> sceneImage() {
  ConsoleImage layout;
  std::vector<uint8_t> image = console_buildImage(layout);
  console_put(image, layout, palData,
              {uint8_t(backdrop), uint8_t(backdrop >> 8), uint8_t(bgColour), uint8_t(bgColour >> 8)});
  for (int row = 0; row < 8; row++) console_put(image, layout, uint32_t(tileData + 2 * row), {0xFF, 0x00});
  console_put(image, layout, oneByte, {0x01});
  return image;
}

void buildScene(Snes* snes) {
  Setup p{snes};
  p.sta(0x2100, 0x80);  // forced blank while loading
  p.sta(0x2105, 0x01);  // Mode 1
  p.sta(0x2107, 0x7C);  // BG1 map at 0x7C00
  p.sta(0x210B, 0x00);  // BG1 characters at 0
  p.sta(0x2121, 0x00);
  p.dma(0x00, 0x22, palData, 4);  // colours 0 and 1
  p.sta(0x2121, 129);
  p.sta(0x2122, uint8_t(spriteColour));
  p.sta(0x2122, uint8_t(spriteColour >> 8));
  p.sta(0x2115, 0x80);
  p.sta(0x2116, 0x10);  // tile 1
  p.sta(0x2117, 0x00);
  p.dma(0x01, 0x18, tileData, 32);
  p.sta(0x2115, 0x00);  // map entries through the low byte only
  p.sta(0x2116, 0x00);
  p.sta(0x2117, 0x7C);
  p.dma(0x08, 0x18, oneByte, 0x400);  // fixed source: 1024 entries of tile 1
  p.sta(0x2102, 0x00);
  p.sta(0x2103, 0x00);
  for (uint8_t b : {16, 20, 1, 0x30}) p.sta(0x2104, b);  // sprite 0: X 16, Y 20, tile 1, priority 3
  p.sta(0x212C, 0x11);
  p.sta(0x2100, 0x0F);
}

SnesPtr newConsole(const std::vector<uint8_t>& image) {
  testing::internal::CaptureStdout();
  SnesPtr snes(console_newSnes(image));
  testing::internal::GetCapturedStdout();
  return snes;
}

uint32_t pixelAt(const std::vector<uint8_t>& frame, int row, int px) {
  const uint8_t* p = frame.data() + row * ppu_rowBytes + px * 4;
  return uint32_t(p[3]) << 16 | uint32_t(p[2]) << 8 | p[1];  // BGRX
}

TEST(PpuConsole, FramesShowTheSceneTheProgramBuilt) {
  SnesPtr snes = newConsole(sceneImage());
  ASSERT_NE(snes, nullptr);
  snes_setPixelFormat(snes.get(), 1);
  buildScene(snes.get());
  std::vector<uint8_t> frame(ppu_frameSize, 0xEE);
  for (int f = 0; f < 3; f++) snes_runFrame(snes.get());
  snes_setPixels(snes.get(), frame.data());
  struct Probe {
    int line, dot;
    uint16_t colour;
  } probes[] = {{1, 0, bgColour},      {224, 255, bgColour}, {21, 16, spriteColour},
                {28, 23, spriteColour}, {20, 16, bgColour},  {29, 16, bgColour},
                {21, 24, bgColour},    {100, 8, backdrop}};
  for (const Probe& p : probes) {
    int row = 16 + 2 * (p.line - 1);
    uint16_t c = p.colour;
    if (p.colour == backdrop) c = bgColour;  // the map covers the whole screen
    for (int r = row; r < row + 2; r++)
      for (int px : {2 * p.dot, 2 * p.dot + 1})
        EXPECT_EQ(pixelAt(frame, r, px), PpuRig::expected(c)) << "line " << p.line << " dot " << p.dot;
  }
  for (int row : {0, 15, 464, 479})
    for (int px = 0; px < 512; px++) ASSERT_EQ(pixelAt(frame, row, px), 0u) << "row " << row;
  // The picture stays the same frame after frame, whichever field was rendered.
  std::vector<uint8_t> next(ppu_frameSize);
  snes_runFrame(snes.get());
  snes_setPixels(snes.get(), next.data());
  EXPECT_EQ(frame, next);
}

TEST(PpuConsole, VblankAndFrameStartReachTheUnit) {
  SnesPtr snes = newConsole(sceneImage());
  ASSERT_NE(snes, nullptr);
  buildScene(snes.get());
  snes_runFrame(snes.get());
  bool even = snes->ppu->evenFrame;
  snes_runFrame(snes.get());
  EXPECT_NE(snes->ppu->evenFrame, even);
  // The sprites on lines 1-8 (127 of them at Y = 0) overflowed the per-line limit this frame.
  EXPECT_TRUE(snes->ppu->rangeOver);
  EXPECT_TRUE(ppu_stateValid(snes->ppu));
}

// A stream whose picture-unit record holds a value no register write produces is refused as a
// whole, and the console it was offered to keeps its own state.
TEST(PpuConsole, LoadRefusesAnImpossiblePictureRecord) {
  SnesPtr source = newConsole(sceneImage());
  SnesPtr target = newConsole(sceneImage());
  ASSERT_TRUE(source && target);
  buildScene(source.get());
  snes_runFrame(source.get());
  struct Case {
    const char* field;
    void (*corrupt)(Ppu*);
  } cases[] = {
      {"none", [](Ppu*) {}},
      {"mode", [](Ppu* p) { p->mode = 9; }},
      {"objSize", [](Ppu* p) { p->objSize = 200; }},
      {"mosaicSize", [](Ppu* p) { p->mosaicSize = 0; }},
      {"vramRemapMode", [](Ppu* p) { p->vramRemapMode = 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    auto saved = std::make_unique<Ppu>(*source->ppu);
    c.corrupt(source->ppu);
    std::vector<uint8_t> stream(size_t(snes_saveState(source.get(), nullptr)));
    snes_saveState(source.get(), stream.data());
    *source->ppu = *saved;
    target->ppu->brightness = 3;
    testing::internal::CaptureStdout();
    bool loaded = snes_loadState(target.get(), stream.data(), int(stream.size()));
    testing::internal::GetCapturedStdout();
    bool valid = std::string(c.field) == "none";
    EXPECT_EQ(loaded, valid);
    EXPECT_EQ(target->ppu->brightness, valid ? 15 : 3);
  }
}

}  // namespace
