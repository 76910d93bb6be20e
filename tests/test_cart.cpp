// Loading a cartridge image: header detection, copier header, mirroring, map type, timing and
// battery RAM; and the battery RAM on the bus and through the front end's calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "snes/snes.h"
#include "tests/support/console_image.h"

namespace {

// Lets unique_ptr release a console through snes_free, so a test that returns early from a failed
// ASSERT still frees it.
struct SnesDeleter {
  void operator()(Snes* snes) const { snes_free(snes); }
};
using SnesPtr = std::unique_ptr<Snes, SnesDeleter>;

// Loads an image and returns the console with what the loader printed.
SnesPtr load(const std::vector<uint8_t>& image, std::string* printed = nullptr) {
  SnesPtr snes(snes_init());
  testing::internal::CaptureStdout();
  // The loader prints to stdout whether it succeeds or not, and Google Test allows one stdout
  // capture at a time, so the capture is closed right after this call, before any check can
  // return.
  bool ok = snes_loadRom(snes.get(), image.data(), int(image.size()));
  std::string out = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  // A failed load comes back as null, with the console already freed; callers check for null
  // before they touch the cart.
  if (!ok) snes.reset();
  return snes;
}

TEST(CartLoad, HeaderDetectionChoosesMapTimingAndBattery) {
  struct Row {
    const char* what;
    ConsoleImage layout;
    int type;
    // Size after mirroring, not the size of the file: the 0x500000 image is expected as 0x800000,
    // which is also why its text says 128 banks of 64K.
    uint32_t romSize;
    uint32_t ramSize;
    bool pal;
    // Null where the row leaves the loader's text unchecked.
    const char* printed;
  };
  auto image = [](int map, uint32_t size, uint8_t chips, uint8_t ramCode, uint8_t region, bool copier) {
    ConsoleImage layout;
    layout.map = map;
    layout.size = size;
    layout.chips = chips;
    layout.ramSizeCode = ramCode;
    layout.region = region;
    layout.copierHeader = copier;
    return layout;
  };
  // RAM code n stands for 1 KiB shifted left by n, so code 3 gives 0x2000; code 31 must stop at
  // 0x80000, and with chips 0 the code counts for nothing. The region rows probe the edges of the
  // PAL range: 2, 12 and 17 are PAL, while 1 and 13 are NTSC. The copier rows expect the size
  // without the extra 512 bytes.
  const Row rows[] = {
      {"LoROM", image(1, 0x20000, 0, 0, 1, false), 1, 0x20000, 0, false,
       "Loaded LoROM rom (NTSC)\n\"CONSOLE TEST         \"\n32K banks: 4, ramsize: 0\n"},
      {"HiROM", image(2, 0x20000, 0, 0, 1, false), 2, 0x20000, 0, false,
       "Loaded HiROM rom (NTSC)\n\"CONSOLE TEST         \"\n64K banks: 2, ramsize: 0\n"},
      {"ExHiROM", image(3, 0x500000, 0, 0, 1, false), 3, 0x800000, 0, false,
       "Loaded ExHiROM rom (NTSC)\n\"CONSOLE TEST         \"\n64K banks: 128, ramsize: 0\n"},
      {"LoROM with copier header", image(1, 0x40000, 0, 0, 1, true), 1, 0x40000, 0, false, nullptr},
      {"HiROM with copier header", image(2, 0x40000, 0, 0, 1, true), 2, 0x40000, 0, false, nullptr},
      {"ExHiROM with copier header", image(3, 0x420000, 0, 0, 1, true), 3, 0x800000, 0, false, nullptr},
      {"PAL", image(1, 0x20000, 0, 0, 2, false), 1, 0x20000, 0, true,
       "Loaded LoROM rom (PAL)\n\"CONSOLE TEST         \"\n32K banks: 4, ramsize: 0\n"},
      {"region 12 is PAL", image(1, 0x20000, 0, 0, 12, false), 1, 0x20000, 0, true, nullptr},
      {"region 13 is NTSC", image(1, 0x20000, 0, 0, 13, false), 1, 0x20000, 0, false, nullptr},
      {"region 17 is PAL", image(1, 0x20000, 0, 0, 17, false), 1, 0x20000, 0, true, nullptr},
      {"battery RAM", image(1, 0x20000, 2, 3, 1, false), 1, 0x20000, 0x2000, false,
       "Loaded LoROM rom (NTSC)\n\"CONSOLE TEST         \"\n32K banks: 4, ramsize: 8192\n"},
      {"RAM size without chips", image(2, 0x20000, 0, 3, 1, false), 2, 0x20000, 0, false, nullptr},
      {"RAM beyond any map's reach", image(2, 0x20000, 2, 31, 1, false), 2, 0x20000, 0x80000, false, nullptr},
      {"3 MiB mirrored to 4", image(1, 0x300000, 0, 0, 1, false), 1, 0x400000, 0, false, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string printed;
    SnesPtr snes = load(console_buildImage(row.layout), &printed);
    ASSERT_NE(snes, nullptr);
    EXPECT_EQ(snes->cart->type, row.type);
    EXPECT_EQ(snes->cart->romSize, row.romSize);
    EXPECT_EQ(snes->cart->ramSize, row.ramSize);
    EXPECT_EQ(snes->palTiming, row.pal);
    // With a null buffer the call just reports the size, which must agree with the cart's own
    // field.
    EXPECT_EQ(snes_saveBattery(snes.get(), nullptr), int(row.ramSize));
    if (row.printed != nullptr) {
      EXPECT_EQ(printed, row.printed);
    }
    // The reset vector's code is where the CPU will look for it.
    EXPECT_EQ(snes_read(snes.get(), 0x008000), 0x78);
  }
}

// The header's place in the image decides the map type: a best score at 0x7FC0 means type 1, at
// 0xFFC0 type 2. Each row starts from a known image and spoils or duplicates one header, so the
// expected type shows which place won.
TEST(CartLoad, PlausibilityScoreChoosesThePlace) {
  // Images of 256 KiB, made from a valid LoROM header at 0x7FC0 (or none) and then changed.
  struct Row {
    const char* what;
    bool header;
    std::function<void(std::vector<uint8_t>&)> change;
    int type;
  };
  // The same header at 0xFFC0, with its reset code at image offset 0x8000.
  auto copyToHiRomPlace = [](std::vector<uint8_t>& image) {
    // The 0x40 bytes take in the vectors as well as the title and checksum fields, so both places
    // carry the same reset vector, $8000. Under HiROM that address is image offset 0x8000, hence
    // the opcode stored there next.
    std::memcpy(&image[0xFFC0], &image[0x7FC0], 0x40);
    image[0x8000] = 0x78;
  };
  const Row rows[] = {
      {"no score above 0 anywhere: candidate 0", false, [](std::vector<uint8_t>&) {}, 1},
      {"all bytes $FF: candidate 0", false, [](std::vector<uint8_t>& image) { std::fill(image.begin(), image.end(), 0xFF); }, 1},
      {"equal best scores: the later place", true, copyToHiRomPlace, 2},
      {"a wrong checksum pair still beats nothing", true, [](std::vector<uint8_t>& image) { image[0x7FDC] ^= 0xFF; }, 1},
      {"a valid header beats one with a wrong checksum pair", true,
       [&](std::vector<uint8_t>& image) {
         copyToHiRomPlace(image);
         // 0x7FDC is the low byte of the checksum complement; once flipped, it no longer adds up
         // to 0xFFFF with the checksum, so the first place scores lower than the intact copy.
         image[0x7FDC] ^= 0xFF;
       },
       2},
      {"a reset vector below $8000 loses", true,
       [&](std::vector<uint8_t>& image) {
         copyToHiRomPlace(image);
         // High byte of the copied reset vector: $80xx becomes $70xx, which is below the ROM half
         // of bank 0, so the LoROM place wins although its header is otherwise the same.
         image[0xFFFD] = 0x70;
       },
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConsoleImage layout;
    layout.size = 0x40000;
    std::vector<uint8_t> image = row.header ? console_buildImage(layout) : std::vector<uint8_t>(layout.size, 0);
    row.change(image);
    SnesPtr snes = load(image);
    ASSERT_NE(snes, nullptr);
    EXPECT_EQ(snes->cart->type, row.type);
  }
}

// An image whose size is no power of two is filled up by repeating its tail. For 0x18000 bytes the
// last 0x8000, from 0x10000, appear again at 0x18000, giving 0x20000.
TEST(CartLoad, MirroringRepeatsTheTail) {
  struct Row {
    uint32_t size, mirrored;
    // Each pair: a region of the mirrored image and the image offset it repeats.
    std::vector<std::pair<uint32_t, uint32_t>> copies;
    // Bytes compared for each pair of the row; the row without pairs needs no filling and leaves
    // it 0.
    uint32_t length;
  };
  const Row rows[] = {
      {0x18000, 0x20000, {{0x18000, 0x10000}}, 0x8000},
      {0x300000, 0x400000, {{0x300000, 0x200000}}, 0x100000},
      {0x500000, 0x800000, {{0x500000, 0x400000}, {0x600000, 0x400000}}, 0x100000},
      {0x8000, 0x8000, {}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    ConsoleImage layout;
    layout.size = row.size;
    std::vector<uint8_t> image = console_buildImage(layout);
    // Marks the data so that a copy taken from a wrong offset shows up. Starting at 0x10000 leaves
    // the header places at 0x7FC0 and 0xFFC0 alone; the 0x8000 row gets no marks.
    for (uint32_t i = 0x10000; i < row.size; i += 0x1001) image[i] = uint8_t(i * 13 + (i >> 12));
    SnesPtr snes = load(image);
    ASSERT_NE(snes, nullptr);
    ASSERT_EQ(snes->cart->romSize, row.mirrored);
    EXPECT_EQ(std::memcmp(snes->cart->rom, image.data(), row.size), 0);
    for (auto [at, from] : row.copies) {
      // Compared with the source image rather than with the loaded ROM, so a damaged original
      // cannot hide a damaged copy.
      EXPECT_EQ(std::memcmp(snes->cart->rom + at, image.data() + from, row.length), 0) << std::hex << at;
    }
  }
}

TEST(CartLoad, AnySizeLoadsOrFailsCleanly) {
  struct Row {
    int size;
    bool loads;
  };
  // The limit is 0x8000 bytes, one LoROM bank. The other sizes lie around whole banks and around
  // 512 bytes more, where a copier header comes into question.
  const Row rows[] = {{0, false},       {1, false},       {0x7FFF, false},  {0x8000, true},
                      {0x8001, true},   {0x81FF, true},   {0x8200, true},   {0x8201, true},
                      {0xFFFF, true},   {0x10001, true},  {0x101FF, true},  {0x10200, true},
                      {0x300001, true}, {0x300200, true}, {0x410000, true}, {0x410200, true}};
  // A fixed seed keeps the random images the same from run to run.
  std::mt19937 random(7);
  for (const Row& row : rows) {
    for (int fill = 0; fill < 3; fill++) {
      SCOPED_TRACE(testing::Message() << "size " << row.size << " fill " << fill);
      // One byte more than the size passed on, so that even size 0 has a real buffer behind
      // data().
      std::vector<uint8_t> image(size_t(row.size) + 1);
      for (uint8_t& b : image) b = fill == 0 ? 0 : fill == 1 ? 0xFF : uint8_t(random());
      // Built here and not with load(), which frees the console on failure; the failing rows still
      // look into it.
      SnesPtr snes(snes_init());
      testing::internal::CaptureStdout();
      bool ok = snes_loadRom(snes.get(), image.data(), row.size);
      std::string printed = testing::internal::GetCapturedStdout();
      EXPECT_EQ(ok, row.loads);
      if (!row.loads) {
        EXPECT_EQ(printed, "Failed to load rom: rom to small (" + std::to_string(row.size) + " bytes)\n");
        EXPECT_EQ(snes->cart->type, 0);
        EXPECT_EQ(snes_saveBattery(snes.get(), nullptr), 0);
        continue;
      }
      uint32_t romSize = snes->cart->romSize;
      // The bus masks addresses with romSize - 1, which works just for a power of two.
      EXPECT_EQ(romSize & (romSize - 1), 0u);
      // A copier header may have been taken off, so the ROM can be up to 512 bytes smaller than
      // the file: 0x8200 may load as 0x8000. Sizes that get here are at least 0x8000, so the
      // subtraction cannot wrap.
      EXPECT_GE(romSize, uint32_t(row.size) - 512);
      // Every address of the bus reads something, whatever the map.
      for (uint32_t bank = 0; bank < 0x100; bank += 0x11) {
        for (uint32_t offset : {0x0000u, 0x6000u, 0x7FFFu, 0x8000u, 0xFFFFu}) {
          // The values don't matter; the accesses have to complete without leaving the ROM or RAM
          // buffers.
          snes_read(snes.get(), bank << 16 | offset);
          snes_write(snes.get(), bank << 16 | offset, 0x55);
        }
      }
    }
  }
}

TEST(CartLoad, LaterLoadReplacesImageAndBlanksBattery) {
  ConsoleImage layout;
  layout.chips = 2;
  layout.ramSizeCode = 1;
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  // Lands at battery offset 0, the byte that $30:6000 shows under the HiROM image loaded next; RAM
  // carried over would read 0x42 there.
  snes_write(snes.get(), 0x700000, 0x42);
  ConsoleImage hi;
  hi.map = 2;
  hi.chips = 2;
  hi.ramSizeCode = 3;
  std::vector<uint8_t> image = console_buildImage(hi);
  testing::internal::CaptureStdout();
  // Loads into the same console, which load() cannot do since it makes a new one.
  ASSERT_TRUE(snes_loadRom(snes.get(), image.data(), int(image.size())));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(snes->cart->type, 2);
  EXPECT_EQ(snes->cart->ramSize, 0x2000u);
  EXPECT_EQ(snes_read(snes.get(), 0x306000), 0x00);
}

// ---- Battery RAM on the bus ---------------------------------------------------------------

TEST(CartBattery, LoRomRamBanksAndMasking) {
  // 4 MiB gives bank $70 ROM of its own at 0x380000, without mirroring, for the check of its upper
  // half.
  ConsoleImage layout;
  layout.size = 0x400000;
  layout.chips = 2;
  layout.ramSizeCode = 5;  // 32 KiB: one bank's worth, so every bank shows the same RAM
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  Snes* s = snes.get();
  snes_write(s, 0xF00010, 0xA1);
  EXPECT_EQ(snes_read(s, 0x700010), 0xA1);
  EXPECT_EQ(snes_read(s, 0xF00010), 0xA1);
  EXPECT_EQ(s->cart->ram[0x0010], 0xA1);
  // Bank $7D is 13 banks past $70: 13 << 15 | 0x7FFF is 0x6FFFF, and masked with 0x7FFF it leaves
  // 0x7FFF.
  snes_write(s, 0x7D7FFF, 0xB2);  // block 13, masked by the size
  EXPECT_EQ(s->cart->ram[0x7FFF], 0xB2);
  // Bank $FF reaches the battery, unlike $7F, which is work RAM.
  EXPECT_EQ(snes_read(s, 0xFF7FFF), 0xB2);
  // The RAM area stops at $8000 and at bank $7D; WRAM and ROM do not reach the battery.
  uint8_t romByte = s->cart->rom[(0x70 << 15) | 0x0010];
  EXPECT_EQ(snes_read(s, 0x708010), romByte);
  snes_write(s, 0x708010, 0xC3);
  snes_write(s, 0x7E0000, 0xC4);
  snes_write(s, 0x6F0000, 0xC5);
  // Offsets 0x0010 and 0x7FFF hold the values stored above; the rest must still be blank.
  for (uint32_t i = 0; i < s->cart->ramSize; i++) {
    if (i != 0x0010 && i != 0x7FFF) {
      ASSERT_EQ(s->cart->ram[i], 0) << i;
    }
  }
}

TEST(CartBattery, LoRomLargeRamSpansBanks) {
  ConsoleImage layout;
  layout.size = 0x400000;
  layout.chips = 2;
  layout.ramSizeCode = 8;  // 256 KiB: eight banks of 32 KiB
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  snes_write(snes.get(), 0x7D7FFF, 0x11);
  // 0x6FFFF masked to 256 KiB is 0x2FFFF.
  EXPECT_EQ(snes->cart->ram[(13 << 15 | 0x7FFF) & 0x3FFFF], 0x11);
  snes_write(snes.get(), 0x710000, 0x22);
  EXPECT_EQ(snes->cart->ram[0x8000], 0x22);
  EXPECT_EQ(snes_read(snes.get(), 0xF10000), 0x22);
  EXPECT_EQ(snes_read(snes.get(), 0x790000), 0x22);  // block 9 masks to block 1
}

// Under HiROM the battery shows in the 8 KiB window $6000-$7FFF of the system banks. With 8 KiB of
// RAM each bank's window shows the same bytes, so a write through $20 reads back through $00 and
// $BF.
TEST(CartBattery, HiRomRamWindow) {
  ConsoleImage layout;
  layout.map = 2;
  layout.chips = 2;
  layout.ramSizeCode = 3;  // 8 KiB
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  Snes* s = snes.get();
  snes_write(s, 0x206000, 0x5A);
  EXPECT_EQ(snes_read(s, 0x006000), 0x5A);
  EXPECT_EQ(snes_read(s, 0xBF6000), 0x5A);
  snes_write(s, 0x807FFF, 0x6B);
  EXPECT_EQ(s->cart->ram[0x1FFF], 0x6B);
  // Outside $6000-$7FFF of the system banks nothing is battery RAM.
  snes_write(s, 0x405FFF, 0x01);
  snes_write(s, 0x005FFF, 0x02);
  snes_write(s, 0xC06000, 0x03);
  // Stops short of 0x1FFF, which holds the 0x6B written above.
  for (uint32_t i = 0; i < 0x1FFF; i++) ASSERT_EQ(s->cart->ram[i], i == 0 ? 0x5A : 0) << i;
}

TEST(CartBattery, ExHiRomRamWindow) {
  ConsoleImage layout;
  layout.map = 3;
  // The smallest whole-bank size that still contains the ExHiROM header place at 0x40FFC0.
  layout.size = 0x410000;
  layout.chips = 2;
  layout.ramSizeCode = 1;  // 2 KiB
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  // 0x800 into the window, which wraps to offset 0 in 2 KiB of RAM.
  snes_write(snes.get(), 0x006800, 0x77);
  EXPECT_EQ(snes->cart->ram[0], 0x77);
  EXPECT_EQ(snes_read(snes.get(), 0x806000), 0x77);
}

// Follows a front end's order of calls: ask for the size with a null buffer, load a file of
// exactly that size, then save into a buffer of that size.
TEST(CartBattery, SaveAndLoadThroughTheFrontEndCalls) {
  ConsoleImage layout;
  layout.chips = 2;
  layout.ramSizeCode = 1;
  SnesPtr snes = load(console_buildImage(layout));
  ASSERT_NE(snes, nullptr);
  Snes* s = snes.get();
  ASSERT_EQ(snes_saveBattery(s, nullptr), 2048);
  std::vector<uint8_t> file(2048);
  for (int i = 0; i < 2048; i++) file[i] = uint8_t(i * 7);
  EXPECT_TRUE(snes_loadBattery(s, file.data(), 2048));
  // 0x123 * 7 is 0x7F5, so the byte is 0xF5.
  EXPECT_EQ(snes_read(s, 0x700123), uint8_t(0x123 * 7));
  std::vector<uint8_t> out(2048);
  EXPECT_EQ(snes_saveBattery(s, out.data()), 2048);
  EXPECT_EQ(out, file);
  // A file of another size changes nothing.
  std::vector<uint8_t> other(4096, 0xEE);
  // Empty, one byte short, one byte long and double: a file must match exactly, and a refused one
  // may not be copied even in part.
  for (int size : {0, 2047, 2049, 4096}) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(snes_loadBattery(s, other.data(), size));
    EXPECT_EQ(snes_saveBattery(s, out.data()), 2048);
    EXPECT_EQ(out, file);
  }
  // Battery RAM survives both kinds of reset.
  snes_reset(s, true);
  snes_reset(s, false);
  EXPECT_EQ(snes_saveBattery(s, out.data()), 2048);
  EXPECT_EQ(out, file);
}

TEST(CartBattery, NoBatteryRam) {
  SnesPtr snes = load(console_buildImage(ConsoleImage{}));
  ASSERT_NE(snes, nullptr);
  EXPECT_EQ(snes_saveBattery(snes.get(), nullptr), 0);
  uint8_t byte = 1;
  // Zero bytes match a battery of size zero, so this succeeds, while a single byte is already a
  // mismatch.
  EXPECT_TRUE(snes_loadBattery(snes.get(), &byte, 0));
  EXPECT_FALSE(snes_loadBattery(snes.get(), &byte, 1));
  // $70:0000 is ROM without battery RAM.
  EXPECT_EQ(snes_read(snes.get(), 0x700000), snes->cart->rom[0x380000 & (snes->cart->romSize - 1)]);
}

}  // namespace
