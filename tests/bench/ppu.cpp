// Picture unit: frames per second for a busy scene (Mode 1, three backgrounds, 128 sprites,
// colour math with the sub screen, windows on every layer, scroll changed on every line), and
// the number of heap allocations the rendering makes per frame.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "snes/snes.h"
#include "tests/support/ppu_rig.h"

// Every allocation of the process passes through here while counting is on (not under the
// address sanitizer, which owns the allocator itself).
static bool counting = false;
#if !defined(__SANITIZE_ADDRESS__)
static long allocations = 0;
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
  if (counting) allocations++;
  return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
  if (counting) allocations++;
  return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
  if (counting) allocations++;
  return __libc_realloc(p, n);
}
#define TDB_COUNTS_ALLOCATIONS 1
#endif

static void busyScene(PpuRig& t) {
  std::mt19937 rng(2024);
  t.w(0x00, 0x0F);
  t.w(0x01, 0x02 | (1 << 5));  // sprites 8 and 32 dots, tiles at 0x4000
  t.w(0x05, 0x01);             // Mode 1
  t.w(0x07, 0x70);
  t.w(0x08, 0x74);
  t.w(0x09, 0x78 | 1);  // BG3 64 tiles wide
  t.w(0x0B, 0x10);      // BG1 chars at 0x0000, BG2 at 0x1000
  t.w(0x0C, 0x03);      // BG3 chars at 0x3000
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int i = 0; i < 0x7000; i++) t.w2(0x18, uint16_t(rng() & rng()));  // character data
  for (int i = 0x7000; i < 0x8000; i++) t.w2(0x18, uint16_t(rng() & 0xFFFF));  // maps
  t.w(0x21, 0);
  for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng() & 0x7FFF));
  for (int n = 0; n < 128; n++)
    t.sprite(n, (int(rng() % 288) - 16) & 0x1FF, int(rng() % 224), int(rng() % 256), int(rng() % 8),
             int(rng() % 4), rng() % 4 == 0, rng() % 2, rng() % 2);
  t.uploadOam();
  t.w(0x2C, 0x13);  // main: BG1, BG2, OBJ
  t.w(0x2D, 0x14);  // sub: BG3, OBJ
  t.w(0x23, 0x32);  // BG1: window 1; BG2: window 1 inverted
  t.w(0x25, 0x28);  // OBJ window 2, colour window 1
  t.w(0x26, 40);
  t.w(0x27, 180);
  t.w(0x28, 100);
  t.w(0x29, 220);
  t.w(0x2A, 0x04);
  t.w(0x2E, 0x13);
  t.w(0x2F, 0x04);
  t.w(0x30, 0x22);  // add the sub screen, prevent math inside the colour window
  t.w(0x31, 0x63);  // half, BG1, BG2 and backdrop
  t.w(0x32, 0xE3);
}

int main() {
  PpuRig t;
  busyScene(t);
  const int warmup = 20, frames = 600;
  auto frame = [&](int f) {
    ppu_handleFrameStart(t.ppu);
    for (int line = 1; line <= 224; line++) {
      t.snes->vPos = uint16_t(line);
      t.w2(0x0F, uint16_t((f + line / 4) & 0x3FF));  // per-line parallax, as HDMA would
      ppu_runLine(t.ppu, line);
    }
    ppu_handleVblank(t.ppu);
    ppu_putPixels(t.ppu, t.frame.data());
  };
  for (int f = 0; f < warmup; f++) frame(f);
  counting = true;
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++) frame(f);
  auto end = std::chrono::steady_clock::now();
  counting = false;
  double seconds = std::chrono::duration<double>(end - start).count();
  std::printf("ppu busy scene: %d frames in %.3f s: %.1f frames/s, %.3f ms/frame\n", frames,
              seconds, frames / seconds, 1000.0 * seconds / frames);
  std::printf("ppu busy scene: sprite flags range over %d, time over %d\n", t.ppu->rangeOver,
              t.ppu->timeOver);
#ifdef TDB_COUNTS_ALLOCATIONS
  std::printf("ppu busy scene: heap allocations while rendering: %ld (%.2f per frame)\n",
              allocations, double(allocations) / frames);
  return allocations == 0 ? 0 : 1;
#else
  std::printf("ppu busy scene: heap allocations not counted in this build\n");
  return 0;
#endif
}
