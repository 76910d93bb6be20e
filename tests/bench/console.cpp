// Speed of the console's bus and clock without the processors: frames of idle CPU cycles, and
// general DMA through the WRAM port. Prints figures; checks nothing.
#include <chrono>
#include <cstdio>

#include "snes/snes.h"
#include "tests/support/console_image.h"

static double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int main() {
  std::vector<uint8_t> image = console_buildImage(ConsoleImage{});
  Snes* snes = console_newSnes(image);
  if (snes == nullptr) return 1;

  const int frames = 600;
  uint64_t cycles = snes->cycles;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++) {
    for (int i = 0; i < 60000; i++) snes_cpuIdle(snes, false);
  }
  double idleSeconds = secondsSince(start);
  // The step count comes from the console's own clock, so the figure stays right whatever number
  // of cycles one snes_cpuIdle call advances.
  double steps = double(snes->cycles - cycles) / 2;
  std::printf("idle cycles: %.1f ns per 2-cycle step, %.0f emulated frames/s\n", idleSeconds * 1e9 / steps,
              (snes->cycles - cycles) / 357366.0 / idleSeconds);

  const int transfers = 200;
  cycles = snes->cycles;
  start = std::chrono::steady_clock::now();
  for (int t = 0; t < transfers; t++) {
    // Channel 0 copies from the A bus to one B-bus register, $2180, with the source address
    // counting up from $00:8000 and wrapping inside the bank.
    snes_write(snes, 0x004300, 0x00);
    snes_write(snes, 0x004301, 0x80);
    snes_write(snes, 0x004302, 0x00);
    snes_write(snes, 0x004303, 0x80);
    snes_write(snes, 0x004304, 0x00);
    // A size of zero means 65536 bytes, because the counter is decremented before it is tested.
    snes_write(snes, 0x004305, 0x00);
    snes_write(snes, 0x004306, 0x00);
    // This must come last, since it starts channel 0 with whatever the registers hold.
    snes_write(snes, 0x00420B, 0x01);
    snes_cpuIdle(snes, false);
    snes_cpuIdle(snes, false);
  }
  // The time includes the register writes and idle calls, spread over 200 * 65536 = 13107200
  // bytes.
  double dmaSeconds = secondsSince(start);
  std::printf("DMA: %.1f ns per byte (65536-byte transfers), %.1f MB/s\n", dmaSeconds * 1e9 / (transfers * 65536.0),
              transfers * 65536.0 / dmaSeconds / 1e6);
  snes_free(snes);
  return 0;
}
