// The console's bus: address routing, WRAM and its port, open bus, access times, the master
// clock's frame schedule and the system registers at $4016/$4017 and $4200-$421F.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "snes/snes.h"
#include "tests/support/console_image.h"

namespace {

// Lets SnesPtr release the console through snes_free, so it is also freed when a failed ASSERT
// leaves a test early.
struct SnesDeleter {
  void operator()(Snes* snes) const { snes_free(snes); }
};
using SnesPtr = std::unique_ptr<Snes, SnesDeleter>;

SnesPtr newConsole(const ConsoleImage& layout) {
  SnesPtr snes(console_newSnes(console_buildImage(layout)));
  EXPECT_NE(snes, nullptr);
  return snes;
}

SnesPtr newLoRom() { return newConsole(ConsoleImage{}); }

// Cycles a timed access costs, started at the given position of a line.
uint64_t costAt(Snes* snes, uint16_t hPos, void (*access)(Snes*)) {
  snes->hPos = hPos;
  snes->vPos = 10;
  uint64_t before = snes->cycles;
  access(snes);
  return snes->cycles - before;
}

// Wraps the two-argument snes_cpuIdle in the one-argument form that costAt takes as its access.
void idle(Snes* snes) { snes_cpuIdle(snes, false); }

// ---- Address routing -------------------------------------------------------------------

struct RomRow {
  // One CPU address and the offset in the ROM image that must answer it.
  uint32_t adr;
  long romIndex;  // -1: nothing mapped, reads return the open bus
};

struct MapCase {
  const char* name;
  int map;
  uint32_t size;
  std::vector<RomRow> rows;
};

TEST(BusMapping, RomBanksAndOpenBusOfEachMap) {
  // LoROM gives each bank 32 KB: $01:8123 is 1 * 0x8000 + 0x0123 = 0x008123. HiROM keeps the low
  // 22 bits: $7D:0000 becomes 0x3D0000. ExHiROM does the same but adds 0x400000 for banks below
  // $80, so $00:8000 lands at 0x408000 while $80:8000 lands at 0x008000. The -1 rows sit on the
  // edges of the unmapped ranges.
  const MapCase cases[] = {
      {"LoROM",
       1,
       0x400000,
       {{0x008000, 0x000000}, {0x808000, 0x000000}, {0x018123, 0x008123}, {0x3FFFFF, 0x1FFFFF},
        {0x400123, 0x200123}, {0x408123, 0x200123}, {0x6F7FFF, 0x37FFFF}, {0x700000, 0x380000},
        {0x7D7FFF, 0x3EFFFF}, {0xC08123, 0x200123}, {0xF00010, 0x380010}, {0xFFFFFF, 0x3FFFFF},
        {0x006000, -1}, {0x3F7FFF, -1}, {0x802000, -1}, {0x0020FF, -1}, {0x004000, -1},
        {0x004015, -1}, {0x004018, -1}, {0x0041FF, -1}, {0x004220, -1}, {0x0042FF, -1},
        {0x004380, -1}, {0x005FFF, -1}}},
      {"HiROM",
       2,
       0x400000,
       {{0x008000, 0x008000}, {0x808000, 0x008000}, {0x3FFFFF, 0x3FFFFF}, {0x400000, 0x000000},
        {0x401234, 0x001234}, {0x7D0000, 0x3D0000}, {0xC00000, 0x000000}, {0xFFFFFF, 0x3FFFFF},
        {0x006000, -1}, {0x207FFF, -1}, {0x005FFF, -1}, {0xBF2000, -1}}},
      {"ExHiROM",
       3,
       0x800000,
       {{0xC00000, 0x000000}, {0xFFFFFF, 0x3FFFFF}, {0x808000, 0x008000}, {0xBFFFFF, 0x3FFFFF},
        {0x400000, 0x400000}, {0x7D0000, 0x7D0000}, {0x008000, 0x408000}, {0x3FFFFF, 0x7FFFFF},
        {0x006000, -1}, {0x805FFF, -1}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleImage layout;
    layout.map = c.map;
    layout.size = c.size;
    SnesPtr snes = newConsole(layout);
    // Asserted, not expected: with the wrong map or size the rows below would index the ROM array
    // on false assumptions.
    ASSERT_EQ(snes->cart->type, c.map);
    ASSERT_EQ(snes->cart->romSize, c.size);
    uint8_t marker = 0x11;
    for (const RomRow& row : c.rows) {
      SCOPED_TRACE(testing::Message() << std::hex << "address $" << row.adr);
      // Consecutive markers can't be equal, because m * 5 + 3 differs from m by 4m + 3, which is
      // odd. A value left on the bus by the previous row therefore can't pass for this one; the
      // first row uses 0x11 * 5 + 3 = 0x58.
      marker = uint8_t(marker * 5 + 3);
      if (row.romIndex >= 0) {
        // Planting the marker straight into the ROM array ties the read to one exact index. Rows
        // that mirror the same index, such as $40:8123 and $C0:8123, each get a fresh marker.
        snes->cart->rom[row.romIndex] = marker;
        EXPECT_EQ(snes_read(snes.get(), row.adr), marker);
        EXPECT_EQ(snes->openBus, marker);
      } else {
        snes_write(snes.get(), 0x7E0000, marker);  // leaves marker on the data bus
        EXPECT_EQ(snes_read(snes.get(), row.adr), marker);
      }
    }
  }
}

TEST(BusMapping, WorkRamAndItsLowMirror) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  struct Row {
    uint32_t writeAdr;
    uint32_t readAdr;
    uint32_t ramIndex;
  };
  // Each row writes through one address, checks the array cell, then reads through another address
  // of the same cell. $7F:0000 is the start of the second 64 KB, index 0x10000.
  const Row rows[] = {
      {0x7E0000, 0x000000, 0x00000}, {0x001234, 0x7E1234, 0x01234}, {0x7E1FFF, 0x801FFF, 0x01FFF},
      {0x3F0800, 0xBF0800, 0x00800}, {0x7F0000, 0x7F0000, 0x10000}, {0x7FFFFF, 0x7FFFFF, 0x1FFFF},
      {0xA01000, 0x200FFF + 1, 0x01000},
  };
  uint8_t value = 0x40;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << row.writeAdr << " -> $" << row.readAdr);
    value++;
    snes_write(s, row.writeAdr, value);
    EXPECT_EQ(s->ram[row.ramIndex], value);
    EXPECT_EQ(snes_read(s, row.readAdr), value);
  }
  // $2000 and above in the system banks is not WRAM.
  s->ram[0x2000] = 0x99;
  // The write goes to cell 5 and leaves 0x12 on the data bus. Reading $00:2000 must then give 0x12
  // and not the 0x99 planted in cell 0x2000, which only bank $7E reaches.
  snes_write(s, 0x7E0005, 0x12);
  EXPECT_EQ(snes_read(s, 0x002000), 0x12);
  EXPECT_EQ(snes_read(s, 0x7E2000), 0x99);
  // All of banks $7E-$7F is WRAM, also where other banks hold ROM.
  s->ram[0x8000] = 0x3C;
  EXPECT_EQ(snes_read(s, 0x7E8000), 0x3C);
}

TEST(BusMapping, WramPortAddressesAndWraps) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  // The three registers supply low byte, middle byte and top bit of a 17-bit address: 0x34, 0x12
  // and 0xFF & 1 give 0x11234.
  snes_write(s, 0x002181, 0x34);
  snes_write(s, 0x002182, 0x12);
  snes_write(s, 0x002183, 0xFF);  // only bit 0 counts
  EXPECT_EQ(s->ramAdr, 0x11234u);
  // Each access to $2180 moves the address on by one, so the second byte, sent through the bank
  // $80 mirror, lands in the next cell.
  snes_write(s, 0x002180, 0xAB);
  snes_write(s, 0x802180, 0xCD);
  EXPECT_EQ(s->ram[0x11234], 0xAB);
  EXPECT_EQ(s->ram[0x11235], 0xCD);
  EXPECT_EQ(s->ramAdr, 0x11236u);

  s->ram[0x1FFFF] = 0x5A;
  s->ram[0] = 0xA5;
  // Points the port at the last WRAM byte, 0x1FFFF. The read there must step the address to 0
  // instead of 0x20000, which the following read of cell 0 confirms.
  snes_write(s, 0x002181, 0xFF);
  snes_write(s, 0x002182, 0xFF);
  snes_write(s, 0x002183, 0x01);
  EXPECT_EQ(snes_read(s, 0x002180), 0x5A);
  EXPECT_EQ(s->ramAdr, 0u);
  EXPECT_EQ(snes_read(s, 0x002180), 0xA5);
  // The address registers read as open bus, and $2184 and up do nothing.
  snes_write(s, 0x002184, 0x77);
  EXPECT_EQ(snes_read(s, 0x002181), 0x77);
  EXPECT_EQ(snes_read(s, 0x0021FF), 0x77);
  // Still 1 from the read after the wrap: neither the write to $2184 nor the open bus reads moved
  // the address.
  EXPECT_EQ(s->ramAdr, 1u);
}

TEST(BusMapping, SoundPortsGoToTheSoundUnit) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  s->apuCatchupCycles = -1e5;  // keeps the sound processor from running and answering
  snes_write(s, 0x002140, 0x11);
  snes_write(s, 0x002145, 0x22);  // $2144-$217F repeat the four ports
  snes_write(s, 0x80217F, 0x33);
  // The port number is the low two bits of the address: $2145 is port 1 and $217F is port 3.
  EXPECT_EQ(s->apu->inPorts[0], 0x11);
  EXPECT_EQ(s->apu->inPorts[1], 0x22);
  EXPECT_EQ(s->apu->inPorts[3], 0x33);
  // Each direction has its own latches. CPU writes land in inPorts, while CPU reads return
  // outPorts, so a port doesn't read back what was written to it.
  s->apu->outPorts[2] = 0x44;
  EXPECT_EQ(snes_read(s, 0x002142), 0x44);
  EXPECT_EQ(snes_read(s, 0x00217E), 0x44);
}

// ---- Access times and refresh ----------------------------------------------------------

TEST(BusTiming, AccessTimeByAddress) {
  struct Row {
    uint32_t adr;
    bool fastMem;
    int cycles;
  };
  // The fast flag shortens only ROM accesses in banks $80 and up, from 8 to 6 cycles: $80:8000
  // changes, $00:8000 and $40:0000 don't. $4000-$41FF costs 12 in the system banks whatever the
  // flag. $FF:2100 follows the flag because that bank has ROM there, not registers.
  const Row rows[] = {
      {0x000000, false, 8}, {0x001FFF, false, 8},  {0x002000, false, 6},  {0x002100, false, 6},
      {0x003FFF, false, 6}, {0x004000, false, 12}, {0x0041FF, false, 12}, {0x004200, false, 6},
      {0x005FFF, false, 6}, {0x006000, false, 8},  {0x007FFF, false, 8},  {0x008000, false, 8},
      {0x008000, true, 8},  {0x808000, false, 8},  {0x808000, true, 6},   {0x804000, true, 12},
      {0x800000, true, 8},  {0x400000, true, 8},   {0x7F0000, true, 8},   {0x7E0000, false, 8},
      {0xC00000, false, 8}, {0xC00000, true, 6},   {0xFF2100, true, 6},   {0xBFFFFF, true, 6},
  };
  SnesPtr snes = newLoRom();
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << row.adr << " fast " << row.fastMem);
    snes->fastMem = row.fastMem;
    EXPECT_EQ(snes_getAccessTime(snes.get(), row.adr), row.cycles);
  }
}

TEST(BusTiming, TimedAccessesCostTheirTimePlusRefresh) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  struct Row {
    const char* what;
    uint16_t hPos;
    void (*access)(Snes*);
    uint64_t cycles;
  };
  // Refresh adds 40 cycles when an access moves the clock from below 536 to 536 or beyond. An idle
  // from 530 ends exactly on 536 and costs 6 + 40 = 46; from 528 it ends at 534 and costs 6; from
  // 536 the point is already behind it. The 12-cycle read from 524 also ends on 536, giving 52.
  const Row rows[] = {
      {"idle", 100, idle, 6},
      {"read $00:4016", 100, [](Snes* x) { snes_cpuRead(x, 0x004016); }, 12},
      {"read $00:2100", 100, [](Snes* x) { snes_cpuRead(x, 0x002100); }, 6},
      {"read $00:8000", 100, [](Snes* x) { snes_cpuRead(x, 0x008000); }, 8},
      {"write $7E:0000", 100, [](Snes* x) { snes_cpuWrite(x, 0x7E0000, 1); }, 8},
      {"idle spanning 536", 532, idle, 46},
      {"idle from 536", 536, idle, 6},
      {"idle ending at 536", 530, idle, 46},
      {"idle ending at 534", 528, idle, 6},
      {"12-cycle read from 524", 524, [](Snes* x) { snes_cpuRead(x, 0x004000); }, 52},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(costAt(s, row.hPos, row.access), row.cycles);
  }
}

TEST(BusTiming, FastRomOnlyAfterMemsel) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  EXPECT_EQ(costAt(s, 100, [](Snes* x) { snes_cpuRead(x, 0x808000); }), 8u);
  // Bit 0 of $420D turns fast ROM on. The reads after it show that banks $00 and $40 stay at 8
  // cycles, and clearing the bit brings the upper banks back to 8.
  snes_write(s, 0x00420D, 0x01);
  EXPECT_EQ(costAt(s, 100, [](Snes* x) { snes_cpuRead(x, 0x808000); }), 6u);
  EXPECT_EQ(costAt(s, 100, [](Snes* x) { snes_cpuRead(x, 0x008000); }), 8u);
  EXPECT_EQ(costAt(s, 100, [](Snes* x) { snes_cpuRead(x, 0x408000); }), 8u);
  snes_write(s, 0x00420D, 0x00);
  EXPECT_EQ(costAt(s, 100, [](Snes* x) { snes_cpuRead(x, 0xC08000); }), 8u);
}

// ---- Frame schedule ---------------------------------------------------------------------

void runToFrameEnd(Snes* snes) {
  uint32_t frame = snes->frames;
  while (snes->frames == frame) snes_runCycle(snes);
}

TEST(BusClock, FrameLengthByTimingInterlaceAndField) {
  struct Row {
    bool pal, interlace, evenFrame;
    uint64_t cycles;
  };
  // A normal line is 1364 cycles; the short line has 1360 and the long one 1368. Interlace adds a
  // line only in the even field, so the two fields differ in length.
  const Row rows[] = {
      {false, false, false, 261 * 1364 + 1360},  // line 240 is short
      {false, false, true, 262 * 1364},
      {false, true, false, 262 * 1364},
      {false, true, true, 263 * 1364},           // line 262 added
      {true, false, false, 312 * 1364},
      {true, false, true, 312 * 1364},
      {true, true, false, 312 * 1364 + 4},       // line 311 is long
      {true, true, true, 313 * 1364},            // line 312 added
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "pal " << row.pal << " interlace " << row.interlace << " even "
                                    << row.evenFrame);
    ConsoleImage layout;
    layout.region = row.pal ? 2 : 1;
    SnesPtr snes = newConsole(layout);
    Snes* s = snes.get();
    ASSERT_EQ(s->palTiming, row.pal);
    snes_write(s, 0x002133, row.interlace ? 0x01 : 0x00);
    snes_runCycle(s);  // frame start: the picture unit's field flag flips here
    // Set after the first step, since that step flips the field flag and would undo an earlier
    // assignment.
    s->ppu->evenFrame = row.evenFrame;
    s->ppu->frameInterlace = row.interlace;
    uint64_t start = s->cycles - 2;
    runToFrameEnd(s);
    EXPECT_EQ(s->cycles - start, row.cycles);
    EXPECT_EQ(s->hPos, 0);
    EXPECT_EQ(s->vPos, 0);
    EXPECT_EQ(s->frames, 1u);
  }
}

TEST(BusClock, VblankStartsAtLine225OrWithOverscanAt240) {
  for (bool overscan : {false, true}) {
    SCOPED_TRACE(overscan ? "overscan" : "no overscan");
    SnesPtr snes = newLoRom();
    Snes* s = snes.get();
    snes_write(s, 0x002133, overscan ? 0x04 : 0x00);
    s->ppu->frameOverscan = overscan;
    snes_write(s, 0x004200, 0x80);
    // Cleared first, so that a request seen after the loop must come from the start of vblank.
    s->cpu->nmiWanted = false;
    while (!s->inVblank) snes_runCycle(s);
    EXPECT_EQ(s->vPos, overscan ? 240 : 225);
    // Vblank begins in the step taken at position 0, and that step then advances the clock by 2.
    EXPECT_EQ(s->hPos, 2);
    EXPECT_TRUE(s->inNmi);
    EXPECT_TRUE(s->cpu->nmiWanted);
    runToFrameEnd(s);
    EXPECT_TRUE(s->inVblank);  // until the first step of line 0
    snes_runCycle(s);
    EXPECT_FALSE(s->inVblank);
    EXPECT_FALSE(s->inNmi);
  }
}

TEST(BusClock, RunFrameReturnsAtVblankAndFinishesAVblankInProgress) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_runFrame(s);
  EXPECT_TRUE(s->inVblank);
  EXPECT_EQ(s->vPos, 225);
  EXPECT_EQ(s->frames, 0u);
  snes_runFrame(s);
  EXPECT_TRUE(s->inVblank);
  EXPECT_EQ(s->vPos, 225);
  EXPECT_EQ(s->frames, 1u);
  // The sound unit is caught up to less than one of its cycles at the end of each frame.
  EXPECT_LT(s->apuCatchupCycles, 1.0);
}

// ---- System registers ------------------------------------------------------------------

TEST(SystemRegisters, MultiplyAndDivideAreReadyAtOnce) {
  struct Mul {
    uint8_t a, b;
    uint16_t product;
  };
  const Mul muls[] = {{0, 0, 0}, {3, 5, 15}, {0xFF, 0xFF, 0xFE01}, {0x80, 2, 0x100}, {1, 0xFF, 0xFF}};
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  for (const Mul& m : muls) {
    SCOPED_TRACE(testing::Message() << int(m.a) << " * " << int(m.b));
    // The order matters: writing $4203 starts the multiplication, so the other factor must already
    // be in $4202. The result is read straight after, with no waiting.
    snes_cpuWrite(s, 0x004202, m.a);
    snes_cpuWrite(s, 0x004203, m.b);
    EXPECT_EQ(snes_cpuRead(s, 0x004216), uint8_t(m.product));
    EXPECT_EQ(snes_cpuRead(s, 0x004217), uint8_t(m.product >> 8));
  }
  struct Div {
    uint16_t dividend;
    uint8_t divisor;
    uint16_t quotient, remainder;
  };
  // Dividing by zero gives quotient 0xFFFF and the dividend as remainder, so 1000 / 0 leaves 1000.
  // 0xFFFF / 0xFF = 0x101 needs both quotient bytes.
  const Div divs[] = {{1000, 7, 142, 6},          {1000, 0, 0xFFFF, 1000}, {0xFFFF, 1, 0xFFFF, 0},
                      {0xFFFF, 0xFF, 0x101, 0},    {5, 10, 0, 5},           {0, 0, 0xFFFF, 0}};
  for (const Div& d : divs) {
    SCOPED_TRACE(testing::Message() << d.dividend << " / " << int(d.divisor));
    snes_cpuWrite(s, 0x804204, uint8_t(d.dividend));
    snes_cpuWrite(s, 0x804205, uint8_t(d.dividend >> 8));
    // Writing the divisor starts the division, so both dividend bytes go first. The remainder
    // comes back in $4216/$4217, the same registers that hold the product.
    snes_cpuWrite(s, 0x804206, d.divisor);
    EXPECT_EQ(snes_cpuRead(s, 0x804214), uint8_t(d.quotient));
    EXPECT_EQ(snes_cpuRead(s, 0x804215), uint8_t(d.quotient >> 8));
    EXPECT_EQ(snes_cpuRead(s, 0x804216), uint8_t(d.remainder));
    EXPECT_EQ(snes_cpuRead(s, 0x804217), uint8_t(d.remainder >> 8));
  }
}

TEST(SystemRegisters, ResetValues) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_write(s, 0x004206, 0x00);  // without touching the dividend: 0xFFFF / 0
  // Moves the quotient away from its reset value, so finding 0x0101 afterwards shows that the
  // reset restored it.
  EXPECT_EQ(s->divideResult, 0xFFFF);
  snes_reset(s, false);
  // The reset results match 0xFF * 0xFF = 0xFE01 and 0xFFFF / 0xFF = 0x0101; both timers start at
  // 0x1FF, the largest 9-bit value.
  EXPECT_EQ(s->multiplyResult, 0xFE01);
  EXPECT_EQ(s->divideResult, 0x0101);
  EXPECT_EQ(s->hTimer, 0x1FF);
  EXPECT_EQ(s->vTimer, 0x1FF);
  EXPECT_EQ(snes_read(s, 0x004214), 0x01);
  EXPECT_EQ(snes_read(s, 0x004217), 0xFE);
}

TEST(SystemRegisters, WriteOnlyRegistersReadAsOpenBus) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  for (uint32_t adr : {0x004200u, 0x004202u, 0x00420Bu, 0x00420Fu, 0x804207u}) {
    SCOPED_TRACE(testing::Message() << std::hex << "$" << adr);
    // Loads the bus afresh for each register, so the value read can be told from register
    // contents.
    snes_write(s, 0x7E0000, 0x5C);
    EXPECT_EQ(snes_read(s, adr), 0x5C);
  }
}

TEST(SystemRegisters, RdnmiFlagClearsOnRead) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  while (!s->inVblank) snes_runCycle(s);
  snes_write(s, 0x7E0000, 0x7F);  // open bus bits 4-6 show through, bit 1 is set
  EXPECT_EQ(snes_read(s, 0x004210), 0x80 | 0x70 | 0x02);
  // The clock hasn't moved and vblank is still on; only the read above took the flag down.
  EXPECT_EQ(snes_read(s, 0x004210) & 0x80, 0);
}

TEST(SystemRegisters, EnablingNmiInVblankRaisesItOnce) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  while (!s->inVblank) snes_runCycle(s);
  EXPECT_FALSE(s->cpu->nmiWanted);  // NMI was off at vblank start
  snes_write(s, 0x004200, 0x80);
  EXPECT_TRUE(s->cpu->nmiWanted);
  // Dropped by hand, as the CPU would on taking the NMI. The next write leaves the enable bit at
  // 1, and without a change from 0 to 1 no second request may appear.
  s->cpu->nmiWanted = false;
  snes_write(s, 0x004200, 0x80);
  EXPECT_FALSE(s->cpu->nmiWanted);
  // After RDNMI was read the flag is down and enabling again raises nothing.
  snes_write(s, 0x004200, 0x00);
  // Reading $4210 lowers the NMI flag during vblank, so the following 0 to 1 change of the enable
  // bit finds nothing to raise.
  snes_read(s, 0x004210);
  snes_write(s, 0x004200, 0x80);
  EXPECT_FALSE(s->cpu->nmiWanted);
}

// Steps the clock until the CPU's IRQ line rises; false when it does not within a frame.
bool runToIrq(Snes* s) {
  // Each step is 2 cycles, so the limit is 400000 cycles, a little more than the 357368 of a full
  // NTSC frame. A false result therefore covers each line at least once.
  for (int i = 0; i < 200000; i++) {
    snes_runCycle(s);
    if (s->cpu->irqWanted) return true;
  }
  return false;
}

TEST(SystemRegisters, TimerIrqPositions) {
  struct Row {
    const char* what;
    uint8_t nmitimen;
    uint16_t hTimer, vTimer;
    uint16_t vPos, hPos;  // position after the step that raised it
  };
  const Row rows[] = {
      {"V only", 0x20, 0x1FF, 100, 100, 2},
      {"H only", 0x10, 50, 0x1FF, 0, 202},
      {"H and V", 0x30, 10, 20, 20, 42},
      {"H at 0", 0x10, 0, 0x1FF, 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SnesPtr snes = newLoRom();
    Snes* s = snes.get();
    snes_write(s, 0x004207, uint8_t(row.hTimer));
    // The timers are 9 bits wide; the high register carries the ninth bit, 1 for 0x1FF.
    snes_write(s, 0x004208, uint8_t(row.hTimer >> 8));
    snes_write(s, 0x004209, uint8_t(row.vTimer));
    snes_write(s, 0x00420A, uint8_t(row.vTimer >> 8));
    snes_runCycle(s);  // past line 0, position 0
    snes_write(s, 0x004200, row.nmitimen);
    ASSERT_TRUE(runToIrq(s));
    EXPECT_EQ(s->vPos, row.vPos);
    EXPECT_EQ(s->hPos, row.hPos);
    EXPECT_TRUE(s->inIrq);
  }
}

TEST(SystemRegisters, HIrqBeyondTheLineNeverFires) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_write(s, 0x004207, 0x60);
  snes_write(s, 0x004208, 0x01);  // 0x160 * 4 = 1408 > 1362
  snes_write(s, 0x004200, 0x10);
  EXPECT_FALSE(runToIrq(s));
}

TEST(SystemRegisters, VIrqFiresOnceAndTimeupAcknowledges) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_write(s, 0x004209, 100);
  snes_write(s, 0x00420A, 0);
  snes_write(s, 0x004200, 0x20);
  ASSERT_TRUE(runToIrq(s));
  ASSERT_EQ(s->vPos, 100);
  // Clears the bus so that the low seven bits of $4211 read as 0 and the comparison sees just the
  // flag.
  snes_write(s, 0x7E0000, 0x00);
  EXPECT_EQ(snes_read(s, 0x004211), 0x80);
  EXPECT_FALSE(s->cpu->irqWanted);
  EXPECT_EQ(snes_read(s, 0x004211), 0x00);
  while (s->vPos == 100) {
    snes_runCycle(s);
    ASSERT_FALSE(s->cpu->irqWanted);
  }
  // The next frame's line 100 raises it again.
  EXPECT_TRUE(runToIrq(s));
  EXPECT_EQ(s->frames, 1u);
}

TEST(SystemRegisters, DisablingTimersClearsAPendingIrq) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_write(s, 0x004207, 20);
  snes_write(s, 0x004208, 0);
  snes_write(s, 0x004200, 0x10);
  ASSERT_TRUE(runToIrq(s));
  // Clearing both timer enables must drop the CPU's line and the $4211 flag together; otherwise
  // the handled IRQ would show up in a later read.
  snes_write(s, 0x004200, 0x00);
  EXPECT_FALSE(s->cpu->irqWanted);
  EXPECT_FALSE(s->inIrq);
  EXPECT_EQ(snes_read(s, 0x004211) & 0x80, 0);
}

TEST(SystemRegisters, HvbjoyBlankFlags) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  struct Row {
    uint16_t hPos;
    bool hBlank;
  };
  // The flag is set below position 4 and from 1096 on, so the rows stand on both sides of each
  // edge.
  const Row rows[] = {{0, true},     {2, true},     {4, false},   {500, false},
                      {1094, false}, {1096, true},  {1362, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hPos);
    s->hPos = row.hPos;
    snes_write(s, 0x7E0000, 0x00);
    EXPECT_EQ((snes_read(s, 0x004212) & 0x40) != 0, row.hBlank);
  }
  s->hPos = 100;
  snes_write(s, 0x7E0000, 0xFF);
  EXPECT_EQ(snes_read(s, 0x004212), 0x3E);  // open bus in bits 1-5
  // Sets the state directly instead of stepping to it: vblank gives bit 7 and a running automatic
  // read gives bit 0, together 0x81.
  s->inVblank = true;
  s->autoJoyTimer = 2;
  snes_write(s, 0x7E0000, 0x00);
  EXPECT_EQ(snes_read(s, 0x004212), 0x81);
}

TEST(SystemRegisters, WrioFallingEdgeLatchesCounters) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  EXPECT_EQ(snes_read(s, 0x004213), 0x00);
  // Bit 7 of $4201 drives ppuLatch, and $4213 reads back what was written.
  snes_write(s, 0x004201, 0x80);
  EXPECT_TRUE(s->ppuLatch);
  EXPECT_EQ(snes_read(s, 0x004213), 0x80);
  snes_write(s, 0x004201, 0x00);
  EXPECT_FALSE(s->ppuLatch);
}

// ---- Joypads ------------------------------------------------------------------------------

// Runs to the start of the next vblank with the automatic read on.
void runToAutoRead(Snes* s) {
  // Writes the whole register, so this also switches NMI and the timer IRQs off. Callers can read
  // the results right after the return, although the busy flag is still up.
  snes_write(s, 0x004200, 0x01);
  while (!s->inVblank) snes_runCycle(s);
}

TEST(Joypads, AutoReadPutsEachButtonInItsBit) {
  for (int button = 0; button < 12; button++) {
    for (int player : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "player " << player << " button " << button);
      // A new console for each pair, so no button from an earlier pass is still held.
      SnesPtr snes = newLoRom();
      Snes* s = snes.get();
      snes_setButtonState(s, player, button, true);
      runToAutoRead(s);
      // The automatic read puts the first button in the top bit: button 0 gives 0x8000 and button
      // 11 gives 0x0010. The low four bits stay 0.
      uint16_t expected = uint16_t(0x8000 >> button);
      uint32_t low = player == 1 ? 0x004218 : 0x00421A;
      EXPECT_EQ(snes_read(s, low), uint8_t(expected));
      EXPECT_EQ(snes_read(s, low + 1), uint8_t(expected >> 8));
      uint32_t other = player == 1 ? 0x00421A : 0x004218;
      EXPECT_EQ(snes_read(s, other) | snes_read(s, other + 1), 0);
      for (uint32_t adr = 0x00421C; adr <= 0x00421F; adr++) EXPECT_EQ(snes_read(s, adr), 0);
    }
  }
}

TEST(Joypads, AutoReadOfAllButtonsAndBusyFlag) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  for (int button = 0; button < 12; button++) snes_setButtonState(s, 1, button, true);
  snes_setButtonState(s, 2, 0, true);  // B
  snes_setButtonState(s, 2, 11, true); // R
  runToAutoRead(s);
  EXPECT_EQ(s->portAutoRead[0], 0xFFF0);
  EXPECT_EQ(s->portAutoRead[1], 0x8010);
  // Busy for 4224 cycles from the step that started vblank.
  EXPECT_EQ(snes_read(s, 0x004212) & 1, 1);
  // 4224 cycles are 2112 steps, and the step that started vblank counts as the first. After 2110
  // more the flag is still up at 4222 cycles; the single step below completes the 4224.
  for (int i = 0; i < 4224 / 2 - 2; i++) snes_runCycle(s);
  EXPECT_EQ(snes_read(s, 0x004212) & 1, 1);
  snes_runCycle(s);
  EXPECT_EQ(snes_read(s, 0x004212) & 1, 0);
}

TEST(Joypads, SerialReadAfterLatch) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  snes_setButtonState(s, 1, 0, true);   // B
  snes_setButtonState(s, 1, 9, true);   // X
  snes_setButtonState(s, 2, 3, true);   // Start
  // Writing 1 and then 0 captures the buttons and restarts the shift, so the first read returns
  // button 0.
  snes_write(s, 0x004016, 1);
  snes_write(s, 0x004016, 0);
  for (int i = 0; i < 20; i++) {
    SCOPED_TRACE(i);
    // Read i returns button i. Reads 12 to 15 give 0 and those from 16 on give 1, since the
    // sixteen bits are used up.
    bool expect1 = i == 0 || i == 9 || i >= 16;
    bool expect2 = i == 3 || i >= 16;
    snes_write(s, 0x7E0000, 0x00);
    EXPECT_EQ(snes_read(s, 0x004016), expect1 ? 1 : 0);
    // Bits 2-4 of $4017 read as 1 whatever is on the bus, hence the 0x1C.
    EXPECT_EQ(snes_read(s, 0x004017), (expect2 ? 1 : 0) | 0x1C);
  }
  // While the latch line is high every read gives the first button.
  snes_write(s, 0x004016, 1);
  for (int i = 0; i < 3; i++) EXPECT_EQ(snes_read(s, 0x004016) & 1, 1);
  // Open bus shows in the undriven bits.
  snes_write(s, 0x7E0000, 0xFF);
  // Bit 0 is the held B button, bit 1 is driven to 0 and the other six come from the bus: 0xFC + 1
  // = 0xFD. On $4017 player 2 doesn't hold B, so bit 0 is 0 as well, giving 0xFC.
  EXPECT_EQ(snes_read(s, 0x004016), 0xFD);
  snes_write(s, 0x7E0000, 0xFF);
  EXPECT_EQ(snes_read(s, 0x004017), 0xFC);
}

TEST(Joypads, ButtonStateByPlayer) {
  SnesPtr snes = newLoRom();
  Snes* s = snes.get();
  struct Row {
    int player, button;
    bool pressed;
    uint16_t port1, port2;
  };
  // The rows build on each other in one console. Player 1 goes to the first port and the other
  // numbers here, even 0 and -5, to the second. Button n is bit n, the reverse of the automatic
  // read's order: button 11 adds 0x0800 to 0x0002. Buttons 12 and -1 are outside 0 to 11 and
  // change nothing.
  const Row rows[] = {
      {1, 4, true, 0x0010, 0x0000},  {0, 1, true, 0x0010, 0x0002},  {3, 11, true, 0x0010, 0x0802},
      {2, 1, false, 0x0010, 0x0800}, {1, 4, false, 0x0000, 0x0800}, {1, 12, true, 0x0000, 0x0800},
      {2, -1, true, 0x0000, 0x0800}, {-5, 0, true, 0x0000, 0x0801},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "player " << row.player << " button " << row.button);
    snes_setButtonState(s, row.player, row.button, row.pressed);
    EXPECT_EQ(s->input1->currentState, row.port1);
    EXPECT_EQ(s->input2->currentState, row.port2);
  }
  // Held buttons survive a reset.
  snes_reset(s, true);
  EXPECT_EQ(s->input2->currentState, 0x0801);
}

}  // namespace
