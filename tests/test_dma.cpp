// DMA and HDMA on a synthetic image: the transfer patterns, directions and address steps, the
// special cases of the A and B sides, the cost of every byte and table read, and HDMA tables
// run line by line through a frame. The WRAM port ($2180) and the sound ports ($2140-$2143)
// serve as B-bus registers whose effect a test can see without the picture unit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "snes/snes.h"
#include "tests/support/console_image.h"

namespace {

// Lets SnesPtr release a console through snes_free when a test's scope ends, also when a failed
// ASSERT returns early.
struct SnesDeleter {
  void operator()(Snes* snes) const { snes_free(snes); }
};
using SnesPtr = std::unique_ptr<Snes, SnesDeleter>;

// Four different non-zero values, so a received byte tells which port it came from and can't be
// taken for work RAM that still holds 0.
const uint8_t kPortValues[4] = {0xA0, 0xA1, 0xA2, 0xA3};

// Owns all that one test needs. Members are destroyed in reverse order, so the console is freed
// before the image it was built from.
struct Console {
  ConsoleImage layout;
  std::vector<uint8_t> image;
  SnesPtr snes;
};

// A LoROM console, with data placed in ROM, the sound unit held back so that its output ports
// keep the values a test gives them, and the clock in the middle of a visible line.
Console newConsole(std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> romData = {}) {
  Console c;
  c.image = console_buildImage(c.layout);
  for (const auto& [adr, bytes] : romData) {
    // The address is a bus address, such as $00:9000, and the cartridge map turns it into an image
    // offset. at() throws if a block runs past the end of the image.
    long at = console_romOffset(c.layout.map, adr);
    for (size_t i = 0; i < bytes.size(); i++) c.image.at(at + i) = bytes[i];
  }
  // The image has to be patched before this call, because the console is built from it here.
  c.snes.reset(console_newSnes(c.image));
  Snes* s = c.snes.get();
  // A large negative balance keeps the sound CPU from running, so its program can't overwrite the
  // output ports set below or react to the input ports.
  s->apuCatchupCycles = -1e7;
  for (int i = 0; i < 4; i++) s->apu->outPorts[i] = kPortValues[i];
  s->hPos = 600;
  s->vPos = 10;
  return c;
}

// Writes $43x0-$43x6 of one channel over the bus; channel 3 starts at $4330. For HDMA the low half
// of aAdr is the table start and size is the indirect address. The indirect bank, the running
// table address and the line count are left alone, so a test that needs them sets them itself.
void setChannel(Snes* s, int ch, uint8_t control, uint8_t bAdr, uint32_t aAdr, uint16_t size) {
  uint32_t base = 0x4300 + ch * 0x10;
  // Bit 7 selects B to A, bit 6 indirect HDMA, bit 4 decrement, bit 3 a fixed A address, and the
  // low three bits the transfer mode.
  snes_write(s, base + 0, control);
  snes_write(s, base + 1, bAdr);
  snes_write(s, base + 2, uint8_t(aAdr));
  snes_write(s, base + 3, uint8_t(aAdr >> 8));
  snes_write(s, base + 4, uint8_t(aAdr >> 16));
  snes_write(s, base + 5, uint8_t(size));
  snes_write(s, base + 6, uint8_t(size >> 8));
}

// Sets the address behind $2180, an offset into the 128 KB of work RAM: 0x10100 is $7F:0100. The
// port steps it by one for each byte, so the tests also read ramAdr as a count of bytes received.
void setRamAdr(Snes* s, uint32_t adr) {
  snes_write(s, 0x2181, uint8_t(adr));
  snes_write(s, 0x2182, uint8_t(adr >> 8));
  snes_write(s, 0x2183, uint8_t(adr >> 16));
}

// Starts a general DMA and lets it run at the service points of two CPU accesses.
void runDma(Snes* s, uint8_t channels) {
  // The write only arms the DMA (dmaState 1). The first idle moves it to state 2, and the second
  // carries out the whole transfer before it returns, however long that takes.
  snes_write(s, 0x420B, channels);
  snes_cpuIdle(s, false);
  snes_cpuIdle(s, false);
}

// Copies n bytes starting at a work RAM offset, not a bus address. The range isn't checked, so at
// + n must stay inside the 128 KB.
std::vector<uint8_t> wram(Snes* s, uint32_t at, size_t n) { return {s->ram + at, s->ram + at + n}; }

// ---- General DMA ---------------------------------------------------------------------------

TEST(Dma, EachTransferPatternFromTheBBus) {
  // Port index of each of the first eight bytes, by mode.
  const std::vector<uint8_t> patterns[8] = {
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 0, 1, 0, 1, 0, 1},
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0, 1, 1},
  };
  for (int mode = 0; mode < 8; mode++) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    Console c = newConsole();
    Snes* s = c.snes.get();
    // Bit 7 makes the sound ports the source and work RAM the target. Channel 3 is bit 3 of the
    // enable mask, hence the 0x08 below.
    setChannel(s, 3, uint8_t(0x80 | mode), 0x40, 0x7E2000, 8);
    runDma(s, 0x08);
    std::vector<uint8_t> expected;
    for (uint8_t port : patterns[mode]) expected.push_back(kPortValues[port]);
    EXPECT_EQ(wram(s, 0x2000, 8), expected);
    // The byte after the eighth must still be 0, which shows that the transfer stopped at its
    // count.
    EXPECT_EQ(s->ram[0x2008], 0);
    const DmaChannel& ch = s->dma->channel[3];
    EXPECT_EQ(ch.aAdr, 0x2008);
    EXPECT_EQ(ch.size, 0);
    EXPECT_FALSE(ch.dmaActive);
    EXPECT_EQ(s->dma->dmaState, 0);
  }
}

// Six bytes are one and a half rounds of a four-byte pattern, so a pattern cut short is covered
// too. In mode 3 the ports run 0, 0, 1, 1, 0, 0: port 0 ends with 0x15 and port 1 with 0x13. In
// mode 4 from $2141 the fourth byte goes to $2144, which mirrors port 0, so port 0 gets 0x13.
TEST(Dma, EachTransferPatternToTheBBus) {
  // Four ROM bytes to the sound ports: each port keeps the last byte sent to it.
  struct Row {
    uint8_t mode;
    uint8_t bAdr;
    std::vector<uint8_t> inPorts;
  };
  const std::vector<uint8_t> data = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  const Row rows[] = {
      {0, 0x40, {0x15, 0, 0, 0}},    {1, 0x40, {0x14, 0x15, 0, 0}}, {2, 0x41, {0, 0x15, 0, 0}},
      {3, 0x40, {0x15, 0x13, 0, 0}}, {4, 0x40, {0x14, 0x15, 0x12, 0x13}}, {5, 0x42, {0, 0, 0x14, 0x15}},
      {6, 0x43, {0, 0, 0, 0x15}},    {7, 0x42, {0, 0, 0x15, 0x13}},   {4, 0x41, {0x13, 0x14, 0x15, 0x12}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "mode " << int(row.mode) << " B $" << std::hex << int(row.bAdr));
    Console c = newConsole({{0x009000, data}});
    Snes* s = c.snes.get();
    setChannel(s, 0, row.mode, row.bAdr, 0x009000, 6);
    runDma(s, 0x01);
    EXPECT_EQ(std::vector<uint8_t>(s->apu->inPorts, s->apu->inPorts + 4), row.inPorts);
  }
}

TEST(Dma, AddressStepsAndCount) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Row {
    const char* what;
    uint8_t control;
    uint16_t aAdr;
    std::vector<uint8_t> received;
    uint16_t aAdrAfter;
  };
  // All rows move five bytes. Decrementing from $9007 reads 8, 7, 6, 5, 4 and leaves the address
  // at $9002, one step past the last byte read.
  const Row rows[] = {
      {"increment", 0x00, 0x9000, {1, 2, 3, 4, 5}, 0x9005},
      {"decrement", 0x10, 0x9007, {8, 7, 6, 5, 4}, 0x9002},
      {"fixed", 0x08, 0x9002, {3, 3, 3, 3, 3}, 0x9002},
      {"fixed wins over decrement", 0x18, 0x9004, {5, 5, 5, 5, 5}, 0x9004},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Console c = newConsole({{0x009000, data}});
    Snes* s = c.snes.get();
    setRamAdr(s, 0x10100);
    setChannel(s, 1, row.control, 0x80, row.aAdr, 5);
    runDma(s, 0x02);
    EXPECT_EQ(wram(s, 0x10100, 5), row.received);
    // The port address moves forward by five in every row, whichever way the A address steps.
    EXPECT_EQ(s->ramAdr, 0x10105u);
    EXPECT_EQ(s->dma->channel[1].aAdr, row.aAdrAfter);
  }
}

TEST(Dma, CountZeroMovesAWholeBankAndStaysInIt) {
  ConsoleImage layout;
  // This map shows bank $C1 as one linear 64 KB block at image offset 0x10000, so a whole bank can
  // be the source.
  layout.map = 2;
  std::vector<uint8_t> image = console_buildImage(layout);
  // Adding the page number gives each 256-byte page of the bank its own sequence, so data from a
  // wrong page can't match by chance.
  for (size_t i = 0x10000; i < 0x20000; i++) image[i] = uint8_t(i * 3 + (i >> 8));
  SnesPtr snes(console_newSnes(image));
  Snes* s = snes.get();
  // Size 0 stands for 65536 bytes. Starting at $C1:8000, the address wraps after 0x8000 bytes to
  // $C1:0000, not $C2:0000, and ends where it began.
  setChannel(s, 0, 0x00, 0x80, 0xC18000, 0);
  runDma(s, 0x01);
  EXPECT_EQ(s->ramAdr, 0x10000u);
  EXPECT_EQ(s->dma->channel[0].aAdr, 0x8000);
  EXPECT_EQ(s->dma->channel[0].aBank, 0xC1);
  for (uint32_t i = 0; i < 0x10000; i++) {
    // Byte 0x8000 of the target, for example, must come from image offset 0x10000, the start of
    // the bank. ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(s->ram[i], image[0x10000 + ((0x8000 + i) & 0xFFFF)]) << i;
  }
}

TEST(Dma, SeveralChannelsRunInOrder) {
  Console c = newConsole({{0x009000, {0x31, 0x32}}, {0x009100, {0x41, 0x42, 0x43}}});
  Snes* s = c.snes.get();
  setRamAdr(s, 0x300);
  // Channel 5 is set up before channel 2, yet channel 2's bytes must arrive first: the channel
  // number decides the order, not the order of setup. Both write to the same port, so their output
  // forms one sequence.
  setChannel(s, 5, 0x00, 0x80, 0x009100, 3);
  setChannel(s, 2, 0x00, 0x80, 0x009000, 2);
  runDma(s, 0x24);
  EXPECT_EQ(wram(s, 0x300, 5), (std::vector<uint8_t>{0x31, 0x32, 0x41, 0x42, 0x43}));
}

TEST(Dma, WramPortCannotReachWram) {
  struct Row {
    const char* what;
    uint8_t control;
    uint32_t aAdr;
  };
  const Row rows[] = {
      {"from bank $7E", 0x00, 0x7E1000},
      {"from the low mirror", 0x00, 0x801000},
      {"to bank $7F", 0x80, 0x7F1000},
      {"to the low mirror", 0x80, 0x001000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Console c = newConsole();
    Snes* s = c.snes.get();
    for (int i = 0; i < 4; i++) s->ram[(row.aAdr & 0x1FFFF) + i] = uint8_t(0x60 + i);
    if ((row.aAdr >> 16) != 0x7F) {
      for (int i = 0; i < 4; i++) s->ram[(row.aAdr & 0xFFFF) + i] = uint8_t(0x60 + i);
    }
    // This offset lies away from all the A addresses in the table, so a byte that slipped through
    // the port would show up on its own.
    setRamAdr(s, 0x18000);
    setChannel(s, 0, row.control, 0x80, row.aAdr, 4);
    snes_write(s, 0x420B, 0x01);
    // The open bus is set after the last register write, because a write leaves its own value on
    // the bus. That is why these steps are spelled out instead of calling runDma.
    s->openBus = 0x5D;
    snes_cpuIdle(s, false);
    snes_cpuIdle(s, false);
    // The port address must not move in either direction: the blocked access doesn't count as a
    // use of $2180.
    EXPECT_EQ(s->ramAdr, 0x18000u);
    EXPECT_EQ(s->ram[0x18000], 0);
    if (row.control & 0x80) {
      // B to A writes the open bus to the A address.
      EXPECT_EQ(wram(s, row.aAdr & 0x1FFFF, 4), std::vector<uint8_t>(4, 0x5D));
    } else {
      EXPECT_EQ(s->ram[(row.aAdr & 0x1FFFF) + 3], 0x63);
    }
  }
}

TEST(Dma, ARegistersAreLeftOutOfTheTransfer) {
  // A to B from the sound port $2140 sends the open bus, not the port's value.
  {
    Console c = newConsole();
    Snes* s = c.snes.get();
    setRamAdr(s, 0x500);
    setChannel(s, 0, 0x00, 0x80, 0x002140, 2);
    snes_write(s, 0x420B, 0x01);
    // Differs from the 0xA0 held in port 0, so the received bytes show which of the two was sent.
    s->openBus = 0x5D;
    snes_cpuIdle(s, false);
    snes_cpuIdle(s, false);
    EXPECT_EQ(wram(s, 0x500, 2), (std::vector<uint8_t>{0x5D, 0x5D}));
  }
  // B to A onto registers writes nothing: not the WRAM port, not $420B, not the DMA registers.
  struct Row {
    const char* what;
    uint32_t aAdr;
  };
  const Row rows[] = {{"$2180", 0x002180}, {"$420B", 0x80420B}, {"$420C", 0x00420C}, {"$4310", 0x004310},
                      {"$21FF", 0x0021FF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Console c = newConsole();
    Snes* s = c.snes.get();
    // The byte that would be written. Its bit 1 would start DMA or HDMA on channel 1 if it reached
    // $420B or $420C, and on $2180 it would move ramAdr, so each leak has a visible effect below.
    s->apu->outPorts[0] = 0x02;
    setRamAdr(s, 0x500);
    setChannel(s, 1, 0x3F, 0x55, 0x123456, 0x7777);  // what a stray write to $4310-$4316 would change
    setChannel(s, 0, 0x88, 0x40, row.aAdr, 1);
    runDma(s, 0x01);
    EXPECT_EQ(s->ramAdr, 0x500u);
    EXPECT_EQ(s->ram[0x500], 0);
    EXPECT_EQ(s->dma->dmaState, 0);
    EXPECT_FALSE(s->dma->channel[1].dmaActive);
    EXPECT_FALSE(s->dma->channel[1].hdmaActive);
    EXPECT_EQ(snes_read(s, 0x4310), 0x3F);
    EXPECT_EQ(snes_read(s, 0x4311), 0x55);
  }
}

TEST(Dma, StartsBeforeTheSecondAccessAfterTheWrite) {
  Console c = newConsole({{0x009000, {0x99}}});
  Snes* s = c.snes.get();
  setRamAdr(s, 0x40);
  setChannel(s, 0, 0x00, 0x80, 0x009000, 1);
  snes_cpuWrite(s, 0x00420B, 0x01);  // last cycle of the store
  snes_cpuRead(s, 0x008000);         // opcode fetch of a one-cycle instruction
  EXPECT_EQ(s->ramAdr, 0x40u);
  EXPECT_EQ(s->dma->dmaState, 2);
  // Taken after the store (6 clocks) and the opcode fetch (8), so the clock stands at 14, which is
  // 2 short of a multiple of 8. The transfer then takes 2 + 8 + 8 + 8 = 26 clocks, rounded up to
  // 30.
  uint64_t before = s->cycles;
  snes_cpuIdle(s, false);            // its internal cycle
  EXPECT_EQ(s->ram[0x40], 0x99);
  // 2 to align, two waits, one byte, rounded up to the idle's 6; then the idle itself.
  EXPECT_EQ(s->cycles - before, 30u + 6u);
}

TEST(Dma, ZeroWriteToMdmaenCancels) {
  Console c = newConsole({{0x009000, {0x99}}});
  Snes* s = c.snes.get();
  setRamAdr(s, 0x40);
  setChannel(s, 0, 0x00, 0x80, 0x009000, 1);
  snes_write(s, 0x420B, 0x01);
  // snes_write doesn't advance the clock, so no service point falls between the two writes and the
  // cancel comes while the DMA is only armed.
  snes_write(s, 0x420B, 0x00);
  snes_cpuIdle(s, false);
  snes_cpuIdle(s, false);
  EXPECT_EQ(s->ramAdr, 0x40u);
  EXPECT_FALSE(s->dma->channel[0].dmaActive);
}

TEST(DmaTiming, CostOfAGeneralTransfer) {
  // Serviced at an aligned clock away from the refresh: 8 to open the window, a wait, a
  // channel wait, 8 per byte, then rounded up (a full unit when already aligned) to the
  // access time of the access it interrupted.
  struct Row {
    int bytes;
    int accessTime;
    uint64_t cycles;
  };
  // One byte takes 8 + 8 + 8 + 8 = 32 clocks. Before an 8-clock access that is already aligned, so
  // a full unit is added: 40. Before a 6- or 12-clock access it rounds up to 36.
  const Row rows[] = {{1, 8, 40},  {1, 6, 36}, {1, 12, 36}, {2, 8, 48}, {2, 6, 42},
                      {2, 12, 48}, {3, 8, 56}, {3, 6, 54},  {3, 12, 60}, {16, 8, 160}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.bytes << " bytes before a " << row.accessTime << "-cycle access");
    Console c = newConsole();
    Snes* s = c.snes.get();
    ASSERT_EQ(s->cycles % 8, 0u);
    setChannel(s, 0, 0x80, 0x40, 0x7E2000, uint16_t(row.bytes));
    snes_write(s, 0x420B, 0x01);
    // The first call only moves the state on and must cost nothing; the second runs the transfer.
    dma_handleDma(s->dma, row.accessTime);
    ASSERT_EQ(s->cycles, 0u);
    dma_handleDma(s->dma, row.accessTime);
    EXPECT_EQ(s->cycles, row.cycles);
  }
}

TEST(DmaTiming, WindowIsAMultipleOfTheAccessTime) {
  Console c = newConsole();
  Snes* s = c.snes.get();
  for (int accessTime : {6, 8, 12}) {
    for (int bytes = 1; bytes <= 4; bytes++) {
      // These positions carry the transfer across the memory refresh of the line, so the 40-clock
      // pause falls before, inside and after it. With the skews, all alignments of an even clock
      // are covered.
      for (uint16_t hPos = 470; hPos < 560; hPos += 2) {
        for (int skew = 0; skew < 8; skew += 2) {
          SCOPED_TRACE(testing::Message() << "t " << accessTime << " bytes " << bytes << " hPos " << hPos
                                          << " skew " << skew);
          // One console serves every combination, so the clock and position are put back by hand
          // each time.
          s->cycles = uint64_t(skew);
          s->vPos = 10;
          s->hPos = hPos;
          setChannel(s, 0, 0x80, 0x40, 0x7E2000, uint16_t(bytes));
          snes_write(s, 0x420B, 0x01);
          dma_handleDma(s->dma, accessTime);
          dma_handleDma(s->dma, accessTime);
          uint64_t window = s->cycles - s->syncCycle;
          bool aligned = window % accessTime == 0;
          // If the refresh comes during the closing alignment, its 40 clocks are added after the
          // rounding was worked out. The window is then a multiple only once they are taken off.
          bool alignedBeforeClosingRefresh = window > 40 && (window - 40) % accessTime == 0;
          EXPECT_TRUE(aligned || alignedBeforeClosingRefresh) << window;
          // The least possible window is 2 to align, two waits of 8, 8 per byte and a closing step
          // of at least 2: 28 for one byte.
          EXPECT_GE(window, uint64_t(20 + 8 * bytes));
        }
      }
    }
  }
}

// ---- HDMA costs ---------------------------------------------------------------------------

struct HdmaChannelSetup {
  bool indirect;
  uint8_t mode;
  // The line count as it stands before the line. $83 has the repeat bit and three lines left, so
  // it runs on, while $01 reaches zero and the next table entry is loaded.
  uint8_t repCount;
  bool doTransfer;
  bool terminated;
};

TEST(DmaTiming, CostOfHdmaLinesAndInit) {
  // Table bytes at $00:9000: counts and indirect addresses; all reads come from there.
  struct Row {
    const char* what;
    bool init;
    std::vector<HdmaChannelSetup> channels;
    std::vector<uint8_t> table;
    uint64_t cycles;
    int accessTime = 8;
  };
  // A service costs 8 to open, 8 to wait, 8 per active channel, 8 per byte moved and 16 for an
  // indirect address, then the closing alignment. The indirect reload is 8 + 8 + 8 + 8 + 16 = 48,
  // closed to 56. A table that ends on the last active channel reads only one address byte, which
  // makes 48.
  const Row rows[] = {
      {"no channel enabled", false, {}, {}, 0},
      {"direct, one byte, count runs on", false, {{false, 0, 0x83, true, false}}, {0x00}, 40},
      {"direct, one byte, count reloads", false, {{false, 0, 0x01, true, false}}, {0x05}, 40},
      {"direct, four bytes", false, {{false, 4, 0x83, true, false}}, {0, 0, 0, 0}, 64},
      {"direct, no transfer this line", false, {{false, 4, 0x03, false, false}}, {0x00}, 32},
      {"terminated", false, {{false, 0, 0x00, true, true}}, {0x00}, 24},
      {"indirect reload", false, {{true, 0, 0x01, true, false}}, {0x05, 0x00, 0x91}, 56},
      {"indirect end on the last channel", false, {{true, 0, 0x01, true, false}}, {0x00, 0x00, 0x91}, 48},
      {"indirect end before another channel", false,
       {{true, 0, 0x01, true, false}, {false, 0, 0x83, true, false}}, {0x00, 0x00, 0x91}, 72},
      {"two direct channels", false, {{false, 0, 0x83, true, false}, {false, 1, 0x83, true, false}},
       {0, 0, 0}, 64},
      {"init, direct", true, {{false, 0, 0, false, false}}, {0x05}, 32},
      {"init, indirect", true, {{true, 0, 0, false, false}}, {0x05, 0x00, 0x91}, 48},
      {"init, two channels", true, {{false, 0, 0, false, false}, {true, 0, 0, false, false}},
       {0x05, 0x00, 0x91}, 56},
      {"direct line before a 6-cycle access", false, {{false, 0, 0x83, true, false}}, {0x00}, 36, 6},
      {"direct line before a 12-cycle access", false, {{false, 0, 0x83, true, false}}, {0x00}, 36, 12},
      {"init before a 6-cycle access", true, {{false, 0, 0, false, false}}, {0x05}, 30, 6},
      {"init before a 12-cycle access", true, {{false, 0, 0, false, false}}, {0x05}, 36, 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Console c = newConsole({{0x009000, row.table}});
    Snes* s = c.snes.get();
    Dma* dma = s->dma;
    uint8_t enable = 0;
    for (size_t i = 0; i < row.channels.size(); i++) {
      const HdmaChannelSetup& setup = row.channels[i];
      setChannel(s, int(i), uint8_t((setup.indirect ? 0x40 : 0) | setup.mode), 0x40, 0x009000, 0x9100);
      DmaChannel& ch = dma->channel[i];
      // Puts the channel in the state it would have in the middle of a frame, since the line rows
      // run without an init before them.
      ch.tableAdr = 0x9000;
      ch.indBank = 0x00;
      ch.repCount = setup.repCount;
      ch.doTransfer = setup.doTransfer;
      ch.terminated = setup.terminated;
      enable |= uint8_t(1 << i);
    }
    snes_write(s, 0x420C, enable);
    if (row.init) {
      // The request is raised directly instead of letting the clock reach it, so the measured
      // cycles hold nothing but the HDMA work.
      dma->hdmaInitRequested = true;
    } else {
      dma->hdmaRunRequested = true;
    }
    // One call is enough here: HDMA is served at once, without the extra step a general DMA takes.
    dma_handleDma(dma, row.accessTime);
    EXPECT_EQ(s->cycles, row.cycles);
    EXPECT_FALSE(dma->hdmaInitRequested);
    EXPECT_FALSE(dma->hdmaRunRequested);
  }
}

// ---- HDMA through a frame -----------------------------------------------------------------

struct HdmaFrameCase {
  const char* what;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rom;
  // Per channel: control, table address; all to the WRAM port, indirect data in bank $00.
  std::vector<std::pair<uint8_t, uint16_t>> channels;
  std::vector<uint8_t> received;
  std::vector<int> countAfterLine;  // bytes received after lines 0, 1, 2, ...
};

TEST(Hdma, TablesRunLineByLine) {
  const HdmaFrameCase cases[] = {
      {"direct: repeat run, then single lines with waits",
       {{0x009000, {0x83, 0x11, 0x22, 0x33, 0x03, 0x44, 0x01, 0x55, 0x00}}},
       {{0x00, 0x9000}},
       {0x11, 0x22, 0x33, 0x44, 0x55},
       {1, 2, 3, 4, 4, 4, 5, 5, 5, 5}},
      {"indirect: two bytes a line from two blocks",
       {{0x009000, {0x82, 0x00, 0xA0, 0x01, 0x00, 0xA1, 0x00}}, {0x00A000, {1, 2, 3, 4}}, {0x00A100, {9, 8}}},
       {{0x42, 0x9000}},
       {1, 2, 3, 4, 9, 8},
       {2, 4, 6, 6, 6}},
      {"both at once, lower channel first",
       {{0x009000, {0x83, 0x11, 0x22, 0x33, 0x03, 0x44, 0x01, 0x55, 0x00}},
        {0x009100, {0x82, 0x00, 0xA0, 0x01, 0x00, 0xA1, 0x00}},
        {0x00A000, {1, 2, 3, 4}},
        {0x00A100, {9, 8}}},
       {{0x00, 0x9000}, {0x42, 0x9100}},
       {0x11, 1, 2, 0x22, 3, 4, 0x33, 9, 8, 0x44, 0x55},
       {3, 6, 9, 10, 10, 10, 11, 11}},
      {"table that starts with 0 ends at once", {{0x009000, {0x00, 0x77, 0x77}}}, {{0x00, 0x9000}}, {}, {0, 0, 0}},
      {"a count of 127 lines",
       {{0x009000, {0x7F, 0xEE, 0x01, 0xDD, 0x00}}},
       {{0x00, 0x9000}},
       {0xEE, 0xDD},
       [] {
         std::vector<int> counts(127, 1);
         counts.insert(counts.end(), {2, 2});
         return counts;
       }()},
  };
  for (const HdmaFrameCase& hc : cases) {
    SCOPED_TRACE(hc.what);
    Console c = newConsole({});
    for (const auto& [adr, bytes] : hc.rom) {
      for (size_t i = 0; i < bytes.size(); i++) c.snes->cart->rom[console_romOffset(1, adr) + i] = bytes[i];
    }
    Snes* s = c.snes.get();
    // Starts at the very beginning of the frame, so that the HDMA init of this frame is still to
    // come and loads the tables.
    s->hPos = 0;
    s->vPos = 0;
    setRamAdr(s, 0x4000);
    uint8_t enable = 0;
    for (size_t i = 0; i < hc.channels.size(); i++) {
      setChannel(s, int(i), hc.channels[i].first, 0x80, hc.channels[i].second, 0);
      // The indirect bank is $FF after reset and setChannel doesn't write it, so it has to be set
      // for the blocks in bank $00.
      snes_write(s, 0x4307 + i * 0x10, 0x00);
      enable |= uint8_t(1 << i);
    }
    snes_write(s, 0x420C, enable);
    for (size_t line = 0; line < hc.countAfterLine.size(); line++) {
      while (s->vPos == line) snes_cpuIdle(s, false);
      EXPECT_EQ(int(s->ramAdr - 0x4000), hc.countAfterLine[line]) << "after line " << line;
    }
    while (!s->inVblank) snes_cpuIdle(s, false);
    // Compares one byte more than expected, with 0 at the end, to catch a stray extra transfer.
    EXPECT_EQ(wram(s, 0x4000, hc.received.size() + 1),
              [&] { auto v = hc.received; v.push_back(0); return v; }());
    EXPECT_EQ(int(s->ramAdr - 0x4000), int(hc.received.size()));
    // The next frame's init starts the tables over.
    while (s->vPos != 1) snes_cpuIdle(s, false);
    EXPECT_EQ(int(s->ramAdr - 0x4000), int(hc.received.size()) + hc.countAfterLine[0]);
  }
}

TEST(Hdma, NoLinesInVblank) {
  Console c = newConsole({{0x009000, {0xFF, 0xEE, 0xEE}}});
  Snes* s = c.snes.get();
  setRamAdr(s, 0x4000);
  setChannel(s, 0, 0x02, 0x80, 0x009000, 0);
  snes_write(s, 0x420C, 0x01);
  while (!s->inVblank) snes_cpuIdle(s, false);
  // A channel that would transfer on every line it is given.
  DmaChannel& ch = s->dma->channel[0];
  // Points past the count byte to the data, with the repeat bit set and 127 lines left, so that
  // only vblank can hold the channel back.
  ch.tableAdr = 0x9001;
  ch.repCount = 0xFF;
  ch.doTransfer = true;
  ch.terminated = false;
  uint32_t before = s->ramAdr;
  while (s->vPos != 0) snes_cpuIdle(s, false);
  EXPECT_EQ(s->ramAdr, before);
  EXPECT_EQ(ch.tableAdr, 0x9001);
}

TEST(Hdma, LineEndsADmaOnTheSameChannel) {
  Console c = newConsole();
  Snes* s = c.snes.get();
  // Shortly before the HDMA point of the line, so the DMA gets through some bytes before the HDMA
  // cuts in.
  s->hPos = 1000;
  setRamAdr(s, 0x8000);
  setChannel(s, 0, 0x00, 0x80, 0xC00000, 0x2000);
  snes_write(s, 0x420C, 0x01);
  runDma(s, 0x01);
  const DmaChannel& ch = s->dma->channel[0];
  EXPECT_FALSE(ch.dmaActive);
  EXPECT_EQ(s->dma->dmaState, 0);
  EXPECT_GT(ch.size, 0x1F00);
  EXPECT_LT(s->ramAdr - 0x8000, 0x100u);
  // Bytes delivered and bytes left must add up to the full count: the cut falls between two bytes
  // and loses none.
  EXPECT_EQ(s->ramAdr - 0x8000, 0x2000u - ch.size);
}

TEST(Hdma, LineOnAnotherChannelPausesTheDma) {
  Console c = newConsole({{0x009000, {0xFF, 0xEE}}});
  Snes* s = c.snes.get();
  s->hPos = 1000;
  setRamAdr(s, 0x8000);
  // 64 bytes take 512 clocks, more than the rest of the line, so the HDMA on channel 1 is sure to
  // fall inside this transfer.
  setChannel(s, 0, 0x00, 0x80, 0xC00000, 0x40);
  setChannel(s, 1, 0x00, 0x40, 0x009000, 0);
  s->dma->channel[1].tableAdr = 0x9001;
  s->dma->channel[1].repCount = 0xFF;
  s->dma->channel[1].doTransfer = true;
  snes_write(s, 0x420C, 0x02);
  runDma(s, 0x01);
  EXPECT_EQ(s->ramAdr - 0x8000, 0x40u);
  EXPECT_EQ(s->apu->inPorts[0], 0xEE);
}

// ---- Registers -----------------------------------------------------------------------------

TEST(DmaRegisters, ReadBackAndResetValues) {
  Console c = newConsole();
  Snes* s = c.snes.get();
  for (int ch = 0; ch < 8; ch++) {
    SCOPED_TRACE(ch);
    uint32_t base = 0x4300 + ch * 0x10;
    // After reset every register reads $FF, the three holes read the open bus.
    for (int r = 0; r < 16; r++) {
      snes_write(s, 0x7E0000, 0x3C);
      EXPECT_EQ(snes_read(s, base + r), (r >= 0xC && r <= 0xE) ? 0x3C : 0xFF) << "register " << r;
    }
    // Each register gets its own value, 0x71 to 0x80 for channel 7, so a mixed-up register or
    // channel shows. The next round finds the next channel still at $FF, which proves that these
    // writes didn't spill over.
    for (int r = 0; r < 16; r++) snes_write(s, base + r, uint8_t(0x10 * ch + r + 1));
    for (int r = 0; r < 16; r++) {
      snes_write(s, 0x7E0000, 0x3C);
      // $43xB and $43xF are one byte under two addresses. $43xF is written last, so both read back
      // its value, 0x80 on channel 7.
      uint8_t expected = (r >= 0xC && r <= 0xE) ? 0x3C : r == 0xB ? uint8_t(0x10 * ch + 0xF + 1)
                                                                  : uint8_t(0x10 * ch + r + 1);
      EXPECT_EQ(snes_read(s, base + r), expected) << "register " << r;
    }
  }
  const DmaChannel& ch7 = s->dma->channel[7];
  EXPECT_EQ(ch7.mode, 0x71 & 7);
  EXPECT_FALSE(ch7.fixed);
  EXPECT_TRUE(ch7.decrement);
  EXPECT_TRUE(ch7.unusedBit);
  EXPECT_TRUE(ch7.indirect);
  EXPECT_FALSE(ch7.fromB);
  // Registers 2 and 3 hold 0x73 and 0x74, low byte first. The size and table address below are put
  // together the same way.
  EXPECT_EQ(ch7.aAdr, 0x7473);
  EXPECT_EQ(ch7.size, 0x7776);
  EXPECT_EQ(ch7.tableAdr, 0x7A79);
  // $4380 and up are not DMA registers.
  snes_write(s, 0x7E0000, 0x3C);
  EXPECT_EQ(snes_read(s, 0x4380), 0x3C);
}

TEST(DmaRegisters, EnableRegistersSetTheChannels) {
  Console c = newConsole();
  Snes* s = c.snes.get();
  // 0xA5 and 0x5A are complements, so every channel has exactly one of its two flags set, and a
  // swapped register or reversed bit order fails.
  snes_write(s, 0x420C, 0xA5);
  snes_write(s, 0x420B, 0x5A);
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s->dma->channel[i].hdmaActive, ((0xA5 >> i) & 1) != 0);
    EXPECT_EQ(s->dma->channel[i].dmaActive, ((0x5A >> i) & 1) != 0);
  }
  // The state is 1 because the write has only armed the transfer; no access has served it yet.
  EXPECT_EQ(s->dma->dmaState, 1);
}

}  // namespace
