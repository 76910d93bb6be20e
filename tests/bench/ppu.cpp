// Picture unit: frames per second for two busy scenes, a digest of every frame they render,
// and the number of heap allocations the rendering makes per frame.
// - Mode 1: three backgrounds, 128 sprites, colour math with the sub screen, windows on every
//   layer, scroll changed on every line.
// - Mode 7: two Mode 1 backgrounds over the top 48 lines, then a turning, tilted Mode 7 floor
//   whose matrix is rewritten on every line as HDMA would, 128 sprites, windows and colour math.
// - Quiet: no background, eight small sprites moving over the backdrop; the sprite table sent
//   again and the backdrop colour stepped before every frame, as a game's vblank would.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Random colours, and 128 sprites of random tiles, palettes, priorities, sizes and flips
// spread over the screen.
static void randomColoursAndSprites(PpuRig& t, std::mt19937& rng) {
  t.w(0x21, 0);
  for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng() & 0x7FFF));
  for (int n = 0; n < 128; n++)
    t.sprite(n, (int(rng() % 288) - 16) & 0x1FF, int(rng() % 224), int(rng() % 256), int(rng() % 8),
             int(rng() % 4), rng() % 4 == 0, rng() % 2, rng() % 2);
  t.uploadOam();
}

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
  for (int i = 0; i < 0x7000; i++) t.vramWord(uint16_t(rng() & rng()));  // character data
  for (int i = 0x7000; i < 0x8000; i++) t.vramWord(uint16_t(rng() & 0xFFFF));  // maps
  randomColoursAndSprites(t, rng);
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

// Mode 7 map (low bytes) and characters (high bytes) in the first 16 K words; above them the
// sprite tiles and the two Mode 1 backgrounds of the top lines.
static void mode7Scene(PpuRig& t) {
  std::mt19937 rng(77);
  t.w(0x00, 0x0F);
  t.w(0x01, 0x02 | (1 << 5));  // sprites 8 and 32 dots, tiles at 0x4000
  t.w(0x15, 0x00);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int i = 0; i < 0x4000; i++) t.w(0x18, uint8_t((i >> 7) * 3 + (i & 127) + (rng() % 4 == 0)));
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0);
  for (int i = 0; i < 0x4000; i++) t.w(0x19, uint8_t(rng() % 3 ? (i >> 6) + (i & 7) : 0));
  t.w(0x16, 0);
  t.w(0x17, 0x40);
  for (int i = 0x4000; i < 0x7000; i++) t.vramWord(uint16_t(rng() & rng()));
  for (int i = 0x7000; i < 0x8000; i++) t.vramWord(uint16_t(rng() & 0xE3FF));
  t.w(0x07, 0x70);
  t.w(0x08, 0x78 | 1);
  t.w(0x0B, 0x65);  // BG1 chars at 0x5000, BG2 at 0x6000
  randomColoursAndSprites(t, rng);
  t.w2(0x1F, 128);  // centre
  t.w2(0x20, 400);
  t.w(0x2C, 0x13);  // main: BG1, BG2, OBJ
  t.w(0x2D, 0x12);  // sub: BG2, OBJ
  t.w(0x23, 0x02);  // BG1: window 1
  t.w(0x25, 0x28);  // OBJ window 2, colour window 1
  t.w(0x26, 100);
  t.w(0x27, 150);
  t.w(0x28, 64);
  t.w(0x29, 240);
  t.w(0x2E, 0x11);
  t.w(0x30, 0x12);  // add the sub screen, prevent math outside the colour window
  t.w(0x31, 0x61);  // half, BG1 and backdrop
  t.w(0x32, 0xE6);
}

static void mode7Line(PpuRig& t, int f, int line) {
  if (line == 1) {
    t.w(0x05, 0x01);
    t.w2(0x0F, uint16_t(f & 0x3FF));
    t.w(0x1A, uint8_t(f % 3 == 0 ? 0xC0 : f % 3 == 1 ? 0x80 : 0x00));
  }
  if (line < 48) {
    t.w2(0x11, uint16_t((f * 2 + line) & 0x3FF));
    return;
  }
  if (line == 48) t.w(0x05, 0x07);
  // A floor seen from above at an angle: the scale shrinks towards the horizon.
  double angle = f * 0.01;
  double scale = 0x100 * 48.0 / (line - 24);
  auto fixed = [](double v) { return uint16_t(int16_t(std::lround(v))); };
  t.w2(0x1B, fixed(std::cos(angle) * scale));
  t.w2(0x1C, fixed(std::sin(angle) * scale));
  t.w2(0x1D, fixed(-std::sin(angle) * scale));
  t.w2(0x1E, fixed(std::cos(angle) * scale));
  t.w2(0x0D, uint16_t((f * 3) & 0x1FFF));
  t.w2(0x0E, uint16_t((f * 2 - line) & 0x1FFF));
}

static void quietScene(PpuRig& t) {
  std::mt19937 rng(5);
  t.w(0x00, 0x0F);
  t.w(0x01, 0x02);  // sprites 8 and 16 dots, tiles at 0x4000
  t.w(0x05, 0x01);
  t.w(0x15, 0x80);
  t.w(0x16, 0);
  t.w(0x17, 0x40);
  for (int i = 0; i < 0x1000; i++) t.vramWord(uint16_t(rng()));
  t.w(0x21, 0);
  for (int i = 0; i < 256; i++) t.w2(0x22, uint16_t(rng() & 0x7FFF));
  t.w(0x2C, 0x10);  // main: OBJ
}

static void quietLine(PpuRig& t, int f, int line) {
  if (line != 1) return;
  for (int n = 0; n < 128; n++)
    t.sprite(n, n < 8 ? (f * (n + 1)) & 0xFF : 0, n < 8 ? 20 + n * 24 + f % 8 : 240, n, n % 8, 2, false);
  t.uploadOam();
  t.cgram(0, {uint16_t(f & 0x7FFF)});
}

struct Workload {
  const char* name;
  void (*setup)(PpuRig& t);
  void (*beforeLine)(PpuRig& t, int f, int line);
};

static void busyLine(PpuRig& t, int f, int line) {
  t.w2(0x0F, uint16_t((f + line / 4) & 0x3FF));  // per-line parallax, as HDMA would
}

int main() {
  const Workload workloads[] = {{"mode 1 busy scene", busyScene, busyLine},
                                {"mode 7 busy scene", mode7Scene, mode7Line},
                                {"quiet scene", quietScene, quietLine}};
  bool clean = true;
  for (const Workload& w : workloads) {
    PpuRig t;
    w.setup(t);
    const int warmup = 20, frames = 600;
    uint64_t digest = 0xCBF29CE484222325u;  // FNV-1a over every frame, a word at a time
    auto frame = [&](int f) {
      ppu_handleFrameStart(t.ppu);
      for (int line = 1; line <= 224; line++) {
        t.snes->vPos = uint16_t(line);
        w.beforeLine(t, f, line);
        ppu_runLine(t.ppu, line);
      }
      ppu_handleVblank(t.ppu);
      ppu_putPixels(t.ppu, t.frame.data());
    };
    auto hashFrame = [&] {
      for (size_t i = 0; i < t.frame.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, t.frame.data() + i, 8);
        digest = (digest ^ word) * 0x100000001B3u;
      }
    };
    for (int f = 0; f < warmup; f++) frame(f);
    long before = 0;
#ifdef TDB_COUNTS_ALLOCATIONS
    before = allocations;
#endif
    counting = true;
    double seconds = 0;
    for (int f = 0; f < frames; f++) {
      auto start = std::chrono::steady_clock::now();
      frame(warmup + f);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      hashFrame();
    }
    counting = false;
    std::printf("ppu %s: %d frames in %.3f s: %.1f frames/s, %.3f ms/frame\n", w.name, frames,
                seconds, frames / seconds, 1000.0 * seconds / frames);
    std::printf("ppu %s: frame digest %016llx, sprite flags range over %d, time over %d\n",
                w.name, static_cast<unsigned long long>(digest), t.ppu->rangeOver,
                t.ppu->timeOver);
#ifdef TDB_COUNTS_ALLOCATIONS
    long made = allocations - before;
    std::printf("ppu %s: heap allocations while rendering: %ld (%.2f per frame)\n", w.name, made,
                double(made) / frames);
    clean = clean && made == 0;
#else
    (void)before;
    std::printf("ppu %s: heap allocations not counted in this build\n", w.name);
#endif
  }
  return clean ? 0 : 1;
}
