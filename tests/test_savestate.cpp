// The save-state stream: its layout, save/load round trips, a restored console running on
// exactly like the original, and streams from outside that must be refused without touching
// the machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/statehandler.h"
#include "tests/support/asm65816.h"
#include "tests/support/clock_programs.h"
#include "tests/support/console_image.h"

namespace {

struct SnesDeleter {
  void operator()(Snes* snes) const { snes_free(snes); }
};
using SnesPtr = std::unique_ptr<Snes, SnesDeleter>;
using Stream = std::vector<uint8_t>;

// Positions in the stream: the header, then the console's own record (its fields in order).
constexpr size_t kLengthField = 8;
constexpr size_t kCartType = 12;
constexpr size_t kPalTiming = 21;
constexpr size_t kInVblank = 28;
constexpr size_t kHPos = 34;
constexpr size_t kVPos = 36;
constexpr size_t kHTimer = 38;
constexpr size_t kVTimer = 40;
constexpr size_t kAutoJoyTimer = 50;
constexpr size_t kRamAdr = 58;
constexpr size_t kApuCatchup = 82;
constexpr size_t kRam = 90;
constexpr size_t kCpuRecord = kRam + 0x20000;
// Within the DMA record: two request flags, the state byte, then 21 bytes per channel.
constexpr size_t kDmaState = 2;
constexpr size_t kDmaChannel0 = 3;
constexpr size_t kDmaChannelSize = 21;
constexpr size_t kDmaMode = 14;

Stream save(Snes* snes) {
  Stream s(size_t(snes_saveState(snes, nullptr)));
  EXPECT_EQ(snes_saveState(snes, s.data()), int(s.size()));
  return s;
}

size_t dmaRecord(Snes* snes) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  cpu_handleState(snes->cpu, sh);
  size_t cpuLength = size_t(sh->offset);
  sh_free(sh);
  return kCpuRecord + cpuLength;
}

void put(Stream& s, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; i++) s.at(at + i) = uint8_t(value >> (8 * i));
}

void putDouble(Stream& s, size_t at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  put(s, at, bits, 8);
}

uint32_t get32(const Stream& s, size_t at) {
  return uint32_t(s[at]) | uint32_t(s[at + 1]) << 8 | uint32_t(s[at + 2]) << 16 | uint32_t(s[at + 3]) << 24;
}

// A small program that keeps the console busy: native mode, NMI and the automatic joypad read
// on, a loop that counts and copies the joypad and HVBJOY into WRAM, and an NMI that runs a DMA
// from ROM through the WRAM port.
std::vector<uint8_t> busyImage(ConsoleImage layout = {}) {
  std::vector<uint8_t> image = console_buildImage(layout);
  std::vector<uint8_t> code = {
      0x78,                    // SEI
      0x18, 0xFB,              // CLC; XCE
      0xC2, 0x30,              // REP #$30
      0xA2, 0xFF, 0x1F,        // LDX #$1FFF
      0x9A,                    // TXS
      0xA9, 0x00, 0x80,        // LDA #$8000
      0x8D, 0x00, 0x43,        // STA $4300: mode 0 to $2180
      0x9C, 0x04, 0x43,        // STZ $4304: bank 0
      0xA9, 0x81, 0x00,        // LDA #$0081
      0x8D, 0x00, 0x42,        // STA $4200: NMI and automatic joypad read
      0x58,                    // CLI
  };
  uint16_t loop = uint16_t(0x8000 + code.size());
  std::vector<uint8_t> body = {
      0xEE, 0x00, 0x00,        // INC $0000
      0xAF, 0x18, 0x42, 0x00,  // LDA $004218
      0x8F, 0x02, 0x00, 0x7E,  // STA $7E0002
      0xAD, 0x12, 0x42,        // LDA $4212
      0x8F, 0x04, 0x00, 0x7E,  // STA $7E0004
  };
  code.insert(code.end(), body.begin(), body.end());
  code.push_back(0x80);  // BRA loop
  code.push_back(uint8_t(loop - (0x8000 + code.size() + 1)));
  uint16_t nmi = uint16_t(0x8000 + code.size());
  std::vector<uint8_t> handler = {
      0xC2, 0x30,              // REP #$30
      0x48,                    // PHA
      0xA9, 0x10, 0x00,        // LDA #$0010
      0x8D, 0x05, 0x43,        // STA $4305: 16 bytes
      0xA9, 0x00, 0x80,        // LDA #$8000
      0x8D, 0x02, 0x43,        // STA $4302
      0xE2, 0x20,              // SEP #$20
      0xA9, 0x01,              // LDA #$01
      0x8D, 0x0B, 0x42,        // STA $420B
      0xC2, 0x20,              // REP #$20
      0xEE, 0x10, 0x00,        // INC $0010
      0x68,                    // PLA
      0x40,                    // RTI
  };
  code.insert(code.end(), handler.begin(), handler.end());
  for (size_t i = 0; i < code.size(); i++) console_put(image, layout, uint32_t(0x008000 + i), {code[i]});
  console_put(image, layout, 0x00FFEA, {uint8_t(nmi), uint8_t(nmi >> 8)});
  return image;
}

SnesPtr newConsole(const std::vector<uint8_t>& image) {
  testing::internal::CaptureStdout();
  SnesPtr snes(console_newSnes(image));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(snes, nullptr);
  return snes;
}

// Runs frames with a button pattern that changes every frame.
void runFrames(Snes* snes, int frames, int seed) {
  for (int f = 0; f < frames; f++) {
    for (int b = 0; b < 12; b++) {
      snes_setButtonState(snes, 1, b, ((f + seed) >> (b % 4)) & 1);
      snes_setButtonState(snes, 2, b, ((f * 3 + seed) >> (b % 3)) & 1);
    }
    snes_runFrame(snes);
  }
}

bool tryLoad(Snes* snes, const Stream& s) {
  testing::internal::CaptureStdout();
  bool ok = snes_loadState(snes, s.data(), int(s.size()));
  testing::internal::GetCapturedStdout();
  return ok;
}

// ---- Layout ----------------------------------------------------------------------------------

TEST(SaveState, HeaderAndLength) {
  SnesPtr snes = newConsole(busyImage());
  runFrames(snes.get(), 2, 0);
  Stream a = save(snes.get());
  Stream b = save(snes.get());
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "PKSV");
  EXPECT_EQ(get32(a, 4), 2u);
  EXPECT_EQ(get32(a, kLengthField), a.size());
  EXPECT_EQ(a[kCartType], 1);
  EXPECT_EQ(get32(a, 13), 0x20000u);
  EXPECT_EQ(get32(a, 17), 0u);
  EXPECT_EQ(std::memcmp(a.data() + kRam, snes->ram, 0x20000), 0);
  // The length is the same whatever the machine does.
  runFrames(snes.get(), 3, 1);
  EXPECT_EQ(save(snes.get()).size(), a.size());
}

TEST(SaveState, StreamEndsWithTheJoypadsThenTheBatteryRam) {
  ConsoleImage withRam;
  withRam.chips = 2;
  withRam.ramSizeCode = 1;
  SnesPtr plain = newConsole(busyImage());
  SnesPtr battery = newConsole(busyImage(withRam));
  for (Snes* s : {plain.get(), battery.get()}) {
    s->input1->currentState = 0x0123;
    s->input2->currentState = 0x0ABC;
    s->input2->latchedState = 0xFEDC;
  }
  for (int i = 0; i < 2048; i++) battery->cart->ram[i] = uint8_t(i * 5 + 1);
  Stream p = save(plain.get());
  Stream q = save(battery.get());
  ASSERT_EQ(q.size(), p.size() + 2048);
  // Port 2's record closes a stream without battery RAM: type, latch line, buttons, shifter.
  const uint8_t port2[6] = {1, 0, 0xBC, 0x0A, 0xDC, 0xFE};
  EXPECT_EQ(std::memcmp(p.data() + p.size() - 6, port2, 6), 0);
  EXPECT_EQ(std::memcmp(q.data() + p.size() - 6, port2, 6), 0);
  EXPECT_EQ(std::memcmp(q.data() + p.size(), battery->cart->ram, 2048), 0);
  EXPECT_EQ(get32(q, 17), 2048u);
}

// ---- Round trips ---------------------------------------------------------------------------

TEST(SaveState, SaveLoadSaveIsBitIdentical) {
  std::vector<uint8_t> image = busyImage();
  SnesPtr source = newConsole(image);
  runFrames(source.get(), 3, 0);
  // Put something in every part of the console record.
  for (int i = 0; i < 0x20000; i += 97) source->ram[i] = uint8_t(i);
  snes_write(source.get(), 0x004202, 0x17);
  snes_write(source.get(), 0x004203, 0x29);
  snes_write(source.get(), 0x002181, 0x45);
  snes_write(source.get(), 0x004325, 0x66);
  Stream a = save(source.get());

  SnesPtr target = newConsole(image);
  runFrames(target.get(), 1, 5);
  ASSERT_NE(save(target.get()), a);
  ASSERT_TRUE(tryLoad(target.get(), a));
  EXPECT_EQ(save(target.get()), a);
  EXPECT_EQ(std::memcmp(target->ram, source->ram, 0x20000), 0);
  EXPECT_EQ(target->frames, source->frames);
  EXPECT_EQ(target->cycles, source->cycles);
  EXPECT_EQ(target->multiplyResult, 0x17 * 0x29);
  EXPECT_EQ(target->dma->channel[2].size & 0xFF, 0x66);
  // Loading into the console it came from changes nothing either.
  ASSERT_TRUE(tryLoad(source.get(), a));
  EXPECT_EQ(save(source.get()), a);
}

TEST(SaveState, BatteryRamTravelsWithTheState) {
  ConsoleImage withRam;
  withRam.chips = 2;
  withRam.ramSizeCode = 3;
  std::vector<uint8_t> image = busyImage(withRam);
  SnesPtr source = newConsole(image);
  for (int i = 0; i < 0x2000; i++) source->cart->ram[i] = uint8_t(i ^ 0x5A);
  SnesPtr target = newConsole(image);
  ASSERT_TRUE(tryLoad(target.get(), save(source.get())));
  EXPECT_EQ(std::memcmp(target->cart->ram, source->cart->ram, 0x2000), 0);
  EXPECT_EQ(snes_read(target.get(), 0x701234), uint8_t(0x1234 ^ 0x5A));
}

TEST(SaveState, RestoredConsoleRunsOnBitIdentically) {
  std::vector<uint8_t> image = busyImage();
  SnesPtr original = newConsole(image);
  runFrames(original.get(), 4, 0);
  Stream at = save(original.get());
  SnesPtr restored = newConsole(image);
  runFrames(restored.get(), 2, 9);
  ASSERT_TRUE(tryLoad(restored.get(), at));
  std::vector<uint8_t> pixelsA(512 * 480 * 4), pixelsB(512 * 480 * 4);
  std::vector<int16_t> samplesA(2 * 534), samplesB(2 * 534);
  for (int f = 0; f < 6; f++) {
    SCOPED_TRACE(f);
    runFrames(original.get(), 1, 20 + f);
    runFrames(restored.get(), 1, 20 + f);
    ASSERT_EQ(save(restored.get()), save(original.get()));
    snes_setPixels(original.get(), pixelsA.data());
    snes_setPixels(restored.get(), pixelsB.data());
    EXPECT_EQ(pixelsA, pixelsB);
    snes_setSamples(original.get(), samplesA.data(), 534);
    snes_setSamples(restored.get(), samplesB.data(), 534);
    EXPECT_EQ(samplesA, samplesB);
  }
}

// ---- Refusals ------------------------------------------------------------------------------

struct Damage {
  std::string what;
  std::function<void(Stream&)> apply;
};

std::vector<Damage> damagedStreams(size_t dmaAt) {
  auto setLength = [](Stream& s) { put(s, kLengthField, s.size(), 4); };
  std::vector<Damage> d = {
      {"empty", [](Stream& s) { s.clear(); }},
      {"header only", [&](Stream& s) { s.resize(21); setLength(s); }},
      {"truncated by one", [](Stream& s) { s.pop_back(); }},
      {"truncated by one, length field to match", [&](Stream& s) { s.pop_back(); setLength(s); }},
      {"truncated inside work RAM, length field to match", [&](Stream& s) { s.resize(kRam + 100); setLength(s); }},
      {"padded by one", [](Stream& s) { s.push_back(0); }},
      {"padded by one, length field to match", [&](Stream& s) { s.push_back(0); setLength(s); }},
      {"length field one too large", [](Stream& s) { put(s, kLengthField, s.size() + 1, 4); }},
      {"length field one too small", [](Stream& s) { put(s, kLengthField, s.size() - 1, 4); }},
      {"odd hPos", [](Stream& s) { put(s, kHPos, 101, 2); }},
      {"hPos past the line", [](Stream& s) { put(s, kHPos, 1364, 2); }},
      {"hPos of a long PAL line on NTSC", [](Stream& s) { put(s, kHPos, 1366, 2); }},
      {"hPos far out", [](Stream& s) { put(s, kHPos, 0xFFFE, 2); }},
      {"vPos past the frame", [](Stream& s) { put(s, kVPos, 263, 2); }},
      {"vPos far out", [](Stream& s) { put(s, kVPos, 0x8000, 2); }},
      {"line beyond the picture outside vblank",
       [](Stream& s) { put(s, kVPos, 241, 2); put(s, kInVblank, 0, 1); }},
      {"line 240 past its start outside vblank",
       [](Stream& s) { put(s, kVPos, 240, 2); put(s, kHPos, 2, 2); put(s, kInVblank, 0, 1); }},
      {"WRAM port address past WRAM", [](Stream& s) { put(s, kRamAdr, 0x20000, 4); }},
      {"WRAM port address far out", [](Stream& s) { put(s, kRamAdr, 0xFFFFFFFF, 4); }},
      {"H timer of 10 bits", [](Stream& s) { put(s, kHTimer, 0x200, 2); }},
      {"V timer far out", [](Stream& s) { put(s, kVTimer, 0xFFFF, 2); }},
      {"odd joypad busy count", [](Stream& s) { put(s, kAutoJoyTimer, 1, 2); }},
      {"joypad busy count too long", [](Stream& s) { put(s, kAutoJoyTimer, 4226, 2); }},
      {"sound debt not a number",
       [](Stream& s) { putDouble(s, kApuCatchup, std::numeric_limits<double>::quiet_NaN()); }},
      {"sound debt infinite", [](Stream& s) { putDouble(s, kApuCatchup, INFINITY); }},
      {"sound debt beyond int", [](Stream& s) { putDouble(s, kApuCatchup, 1e30); }},
      {"sound debt too far paid", [](Stream& s) { putDouble(s, kApuCatchup, -1e30); }},
      {"DMA state 3", [=](Stream& s) { put(s, dmaAt + kDmaState, 3, 1); }},
      {"DMA state 255", [=](Stream& s) { put(s, dmaAt + kDmaState, 255, 1); }},
      {"DMA mode 8 on channel 0", [=](Stream& s) { put(s, dmaAt + kDmaChannel0 + kDmaMode, 8, 1); }},
      {"DMA mode 255 on channel 7",
       [=](Stream& s) { put(s, dmaAt + kDmaChannel0 + 7 * kDmaChannelSize + kDmaMode, 255, 1); }},
  };
  for (size_t i = 0; i < 21; i++) {
    d.push_back({"header byte " + std::to_string(i) + " altered", [i](Stream& s) { s[i] ^= 0x01; }});
    d.push_back({"header byte " + std::to_string(i) + " cleared",
                 [i](Stream& s) { s[i] = s[i] == 0 ? 0xFF : 0x00; }});
  }
  return d;
}

TEST(SaveState, DamagedStreamsAreRefusedAndChangeNothing) {
  std::vector<uint8_t> image = busyImage();
  SnesPtr source = newConsole(image);
  runFrames(source.get(), 3, 0);
  const Stream good = save(source.get());
  SnesPtr target = newConsole(image);
  SnesPtr twin = newConsole(image);
  runFrames(target.get(), 1, 7);
  runFrames(twin.get(), 1, 7);
  const Stream before = save(target.get());
  ASSERT_EQ(save(twin.get()), before);
  for (const Damage& damage : damagedStreams(dmaRecord(source.get()))) {
    SCOPED_TRACE(damage.what);
    Stream bad = good;
    damage.apply(bad);
    ASSERT_NE(bad, good);
    EXPECT_FALSE(tryLoad(target.get(), bad));
    EXPECT_EQ(save(target.get()), before);
  }
  // And the machine runs on as if no load had been tried.
  runFrames(target.get(), 1, 3);
  runFrames(twin.get(), 1, 3);
  EXPECT_EQ(save(target.get()), save(twin.get()));
}

TEST(SaveState, RefusalPrintsWhy) {
  SnesPtr snes = newConsole(busyImage());
  Stream s = save(snes.get());
  s[0] = 'X';
  testing::internal::CaptureStdout();
  EXPECT_FALSE(snes_loadState(snes.get(), s.data(), int(s.size())));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to load state: not a save state\n");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(snes_loadState(snes.get(), nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to load state:"), std::string::npos);
}

TEST(SaveState, StreamsOfAnotherCartridgeAreRefused) {
  // Another map or ROM size gives a stream of the same length; battery RAM a longer one.
  ConsoleImage hi;
  hi.map = 2;
  ConsoleImage big;
  big.size = 0x40000;
  ConsoleImage battery;
  battery.chips = 2;
  battery.ramSizeCode = 1;
  SnesPtr target = newConsole(busyImage());
  const Stream before = save(target.get());
  for (const ConsoleImage& layout : {hi, big, battery}) {
    SCOPED_TRACE(testing::Message() << "map " << layout.map << " size " << layout.size << " ram code "
                                    << int(layout.ramSizeCode));
    SnesPtr other = newConsole(busyImage(layout));
    EXPECT_FALSE(tryLoad(target.get(), save(other.get())));
    EXPECT_EQ(save(target.get()), before);
  }
  // The same map and sizes with other image bytes is the same cartridge as far as the stream goes.
  ConsoleImage sameShape;
  sameShape.title = "ANOTHER TITLE";
  SnesPtr other = newConsole(busyImage(sameShape));
  EXPECT_TRUE(tryLoad(target.get(), save(other.get())));
}

// A program for the timer IRQs: native mode with NMI and the automatic joypad read, a loop of
// plain ROM and work-RAM accesses (the kind that passes the clock's quiet stretches), and an IRQ
// handler that latches the counters and logs the dot and line it ran at into work RAM from
// $7E:4000, counting its entries at $0010.
std::vector<uint8_t> irqLogImage() {
  const ConsoleImage layout;
  std::vector<uint8_t> image = console_buildImage(layout);
  AsmProgram prog(0x008100);
  prog.add(std::string(kClockNativeStart) +
      "        STA $10\n"
      "        SEP #$20\n"
      "        PHA\n"
      "        PLB\n"
      "        LDA #$81\n"
      "        STA $4200\n"
      "        CLI\n"
      "loop:   LDA $8000\n"
      "        STA $0200\n"
      "        LDA $0201\n"
      "        INC A\n"
      "        STA $0201\n"
      "        LDA $7E4800\n"
      "        NOP\n"
      "        BRA loop\n"
      "irq:    REP #$30\n"
      "        PHA\n"
      "        PHX\n"
      "        SEP #$20\n"
      "        LDA $4211\n" +
      kClockLogCounters +
      "        STX $10\n"
      "        REP #$30\n"
      "        PLX\n"
      "        PLA\n"
      "        RTI\n"
      "nmi:    PHA\n"
      "        LDA $4210\n"
      "        PLA\n"
      "        RTI\n");
  std::string error;
  EXPECT_TRUE(prog.assemble(&error)) << error;
  clock_putProgram(image, layout, prog);
  return image;
}

// Where two streams first differ, or "".
std::string firstDifference(const Stream& a, const Stream& b) {
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) return "byte " + std::to_string(i) + ": " + std::to_string(a[i]) + " and " + std::to_string(b[i]);
  return "";
}

// Runs whole instructions until the clock is on `line` at `dot` (master cycles) or past it.
void runTo(Snes* snes, int line, int dot) {
  while (snes->vPos != line || snes->hPos < dot || snes->inVblank) cpu_runOpcode(snes->cpu);
}

// The stereo frames the DSP put in its ring since `heard`, which moves on to now.
std::vector<int16_t> soundSince(const Snes* snes, uint16_t* heard) {
  const Dsp* dsp = snes->apu->dsp;
  std::vector<int16_t> out;
  for (; *heard != dsp->sampleOffset; (*heard)++) {
    out.push_back(dsp->sampleBuffer[(*heard & 0x3FF) * 2]);
    out.push_back(dsp->sampleBuffer[(*heard & 0x3FF) * 2 + 1]);
  }
  return out;
}

// A state loaded into a console that has been running takes nothing from where that console
// was: it holds a quiet stretch of the clock worked out with its own settings (IRQs off), on the
// load point's line or on another, and the loaded state has a timer IRQ due shortly after the
// load point. From the load on, its state after every frame, its pictures once both fields were
// drawn again, and its sound equal those of a fresh console that loads the same state.
TEST(SaveState, LoadedIntoARunningConsoleThatHoldsAQuietStretch) {
  const int line = 100, loadFrom = 640;  // the state is saved at line 100, hPos 640 or just after
  enum Irq { hAhead, vNow, hvNextLine };
  struct Case {
    const char* what;
    Irq irq;
    int runningLine;  // where the running console stands
  };
  const Case cases[] = {
      {"H IRQ 100 dots ahead, same line", hAhead, line},
      {"H IRQ 100 dots ahead, other line", hAhead, line + 7},
      {"V IRQ switched on at its own line, same line", vNow, line},
      {"V IRQ switched on at its own line, other line", vNow, line - 3},
      {"H and V IRQ early on the next line, same line", hvNextLine, line},
  };
  const std::vector<uint8_t> image = irqLogImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnesPtr source = newConsole(image);
    runFrames(source.get(), 2, 1);
    runTo(source.get(), line, loadFrom);
    const int loadAt = source->hPos;
    const int hTimer = c.irq == hAhead ? loadAt / 4 + 100 : 30;
    // As the program's own stores would set them.
    snes_write(source.get(), 0x4207, uint8_t(hTimer));
    snes_write(source.get(), 0x4208, uint8_t(hTimer >> 8));
    snes_write(source.get(), 0x4209, uint8_t(c.irq == vNow ? line : line + 1));
    snes_write(source.get(), 0x420A, 0);
    snes_write(source.get(), 0x4200, c.irq == hAhead ? 0x91 : c.irq == vNow ? 0xA1 : 0xB1);
    const Stream state = save(source.get());

    SnesPtr running = newConsole(image);
    runFrames(running.get(), 3, 4);
    runTo(running.get(), c.runningLine, 540);
    // It holds a stretch, worked out without the IRQ, from before the load point past the H
    // timer's position.
    ASSERT_EQ(running->quietLine, c.runningLine);
    ASSERT_LE(running->quietFrom, uint32_t(loadAt));
    ASSERT_GE(running->quietTo, uint32_t(4 * hTimer + 8));
    SnesPtr fresh = newConsole(image);
    ASSERT_TRUE(tryLoad(running.get(), state));
    ASSERT_TRUE(tryLoad(fresh.get(), state));

    uint16_t heardRunning = running->apu->dsp->sampleOffset, heardFresh = fresh->apu->dsp->sampleOffset;
    std::string differs;
    for (int f = 0; f < 3 && differs.empty(); f++) {
      runFrames(running.get(), 1, f);
      runFrames(fresh.get(), 1, f);
      differs = firstDifference(save(running.get()), save(fresh.get()));
      EXPECT_EQ(differs, "") << "state after frame " << f << " from the load";
      EXPECT_TRUE(soundSince(running.get(), &heardRunning) == soundSince(fresh.get(), &heardFresh))
          << "sound of frame " << f << " from the load";
    }
    if (!differs.empty()) continue;
    // The load's own frame drew only its lower lines; both fields were drawn anew since.
    EXPECT_EQ(std::memcmp(running->ppu->pixelBuffer, fresh->ppu->pixelBuffer, ppu_pixelBufferSize), 0);
    // And the IRQs came: the handler logged itself.
    EXPECT_GT(running->ram[0x10] | running->ram[0x11] << 8, 0);
  }
}

// MEMSEL's fast bit comes with a loaded state and goes with a reset, for the reads the routing
// times and for those the page table takes: ROM in bank $80 then takes 6 master cycles, in bank
// $00 always 8.
TEST(SaveState, MemselFastBitTimesReadsAfterALoadAndAReset) {
  const std::vector<uint8_t> image = console_buildImage(ConsoleImage{});
  SnesPtr source = newConsole(image);
  snes_write(source.get(), 0x420D, 0x01);
  const Stream state = save(source.get());
  SnesPtr target = newConsole(image);
  // Read times of a few reads in a row inside one line, the first one by the routing.
  auto readTimes = [](Snes* s, uint32_t adr) {
    s->vPos = 10;
    s->hPos = 600;
    snes_dropQuietSpan(s);
    std::vector<int> times;
    for (int i = 0; i < 4; i++) {
      const uint64_t before = s->cycles;
      snes_cpuRead(s, adr);
      times.push_back(int(s->cycles - before));
    }
    return times;
  };
  const std::vector<int> fast(4, 6), slow(4, 8);
  EXPECT_EQ(readTimes(target.get(), 0x808000), slow);
  ASSERT_TRUE(tryLoad(target.get(), state));
  EXPECT_EQ(readTimes(target.get(), 0x808000), fast);
  EXPECT_EQ(readTimes(target.get(), 0x008000), slow);
  snes_reset(target.get(), false);
  EXPECT_EQ(readTimes(target.get(), 0x808000), slow);
}

TEST(SaveState, ValuesAtTheEdgeOfTheirRangeAreAccepted) {
  struct Edge {
    const char* what;
    std::function<void(Stream&)> apply;
    std::function<bool(const Snes*)> holds;
  };
  std::vector<uint8_t> image = busyImage();
  SnesPtr source = newConsole(image);
  runFrames(source.get(), 2, 0);
  const size_t dmaAt = dmaRecord(source.get());
  const Edge edges[] = {
      {"last hPos of a line", [](Stream& s) { put(s, kHPos, 1362, 2); }, [](const Snes* x) { return x->hPos == 1362; }},
      {"long PAL line", [](Stream& s) { put(s, kPalTiming, 1, 1); put(s, kVPos, 311, 2); put(s, kHPos, 1366, 2); },
       [](const Snes* x) { return x->palTiming && x->hPos == 1366; }},
      {"extra line of a long frame", [](Stream& s) { put(s, kVPos, 262, 2); put(s, kInVblank, 1, 1); },
       [](const Snes* x) { return x->vPos == 262; }},
      {"extra PAL line", [](Stream& s) { put(s, kPalTiming, 1, 1); put(s, kVPos, 312, 2); put(s, kInVblank, 1, 1); },
       [](const Snes* x) { return x->vPos == 312; }},
      {"line 240 at its start outside vblank",
       [](Stream& s) { put(s, kVPos, 240, 2); put(s, kHPos, 0, 2); put(s, kInVblank, 0, 1); },
       [](const Snes* x) { return x->vPos == 240 && !x->inVblank; }},
      {"last WRAM port address", [](Stream& s) { put(s, kRamAdr, 0x1FFFF, 4); }, [](const Snes* x) { return x->ramAdr == 0x1FFFF; }},
      {"9-bit timers", [](Stream& s) { put(s, kHTimer, 0x1FF, 2); put(s, kVTimer, 0x1FF, 2); },
       [](const Snes* x) { return x->hTimer == 0x1FF && x->vTimer == 0x1FF; }},
      {"joypad busy from the start", [](Stream& s) { put(s, kAutoJoyTimer, 4224, 2); },
       [](const Snes* x) { return x->autoJoyTimer == 4224; }},
      {"sound overpaid a little", [](Stream& s) { putDouble(s, kApuCatchup, -7.5); },
       [](const Snes* x) { return x->apuCatchupCycles == -7.5; }},
      {"DMA due", [=](Stream& s) { put(s, dmaAt + kDmaState, 2, 1); }, [](const Snes* x) { return x->dma->dmaState == 2; }},
      {"DMA mode 7", [=](Stream& s) { put(s, dmaAt + kDmaChannel0 + 7 * kDmaChannelSize + kDmaMode, 7, 1); },
       [](const Snes* x) { return x->dma->channel[7].mode == 7; }},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE(edge.what);
    Stream s = save(source.get());
    edge.apply(s);
    SnesPtr target = newConsole(image);
    ASSERT_TRUE(tryLoad(target.get(), s));
    EXPECT_TRUE(edge.holds(target.get()));
    EXPECT_EQ(save(target.get()), s);
    // A console loaded from such a state finishes its frames.
    snes_runFrame(target.get());
    snes_runFrame(target.get());
  }
}

}  // namespace
