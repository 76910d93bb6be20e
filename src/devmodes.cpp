/*
 * Runs the emulated console headless on the bot's input for a given number of frames and turns the
 * outcome into an exit status, 1 for a mismatch, a desync, a lost link or a file that could not be
 * written. Each mode makes its own console and frees it before returning. Trace and bench share
 * one loop, while the other modes have their own because they compare, rewind or wait between
 * frames. Within a frame the buttons are set first, then the frame runs, then its result is looked
 * at. All pictures pass through one static buffer, so only one can be taken at a time.
 */
#include "src/devmodes.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "snes/ppu.h"
#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"
#include "src/image.h"
#include "src/netplay.h"
#include "src/platform.h"
#include "src/rc_rt.h"

static uint8_t g_shotBuffer[512 * 480 * 4];

bool saveShot(Snes* snes, uint32_t frame) {
  snes_setPixels(snes, g_shotBuffer);
  char folder[32], path[APP_FILE_SIZE];
  std::snprintf(folder, sizeof(folder), "build/shots_%s/", g_shotTag);
  std::snprintf(path, sizeof(path), "%s%sf%06u.bmp", g_base, folder, frame);
  files_makeFolders(folder);
  // The surface borrows g_shotBuffer instead of copying it, so freeing it leaves the pixels alone.
  // The pitch is 512 pixels of 4 bytes, 2048.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(g_shotBuffer, 512, 480, 32, 2048, SDL_PIXELFORMAT_RGBX8888);
  SDL_RWops* rw = s ? SDL_RWFromFile(path, "wb") : nullptr;
  // A null surface or a file that did not open leaves rw null and ends in the same message. The 1
  // has SDL close rw whether or not the save works.
  bool ok = rw && SDL_SaveBMP_RW(s, rw, 1) == 0;
  if (!ok) std::printf("can't write %s: %s\n", path, SDL_GetError());
  if (s) SDL_FreeSurface(s);
  return ok;
}

namespace {

// The screenshots of one run: after one could not be written no more are tried, so the
// failure is told once, and the mode ends with status 1.
struct Shots {
  bool failed;
  void take(Snes* snes, uint32_t frame) {
    if (!failed && !saveShot(snes, frame)) failed = true;
  }
};

// The bot plays `frames` frames; with "--shots" every `shotEvery`th is photographed. Returns
// the seconds it took.
double botRun(Snes* snes, uint32_t frames, CpuExecHook hook, uint32_t shotEvery, bool progress, Shots* shots) {
  double t0 = platform_seconds();
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    runFrame(snes, hook);
    if (progress && f % 3600 == 0) std::printf("frame %u, %llu entries\n", f, static_cast<unsigned long long>(g_covNew));
    // Frame 0 counts too: with shotEvery 600 the pictures are of frames 0, 600, 1200 and so on.
    if (g_shots && f % shotEvery == 0) shots->take(snes, f);
  }
  return platform_seconds() - t0;
}

}  // namespace

int modeTrace(uint32_t frames) {
  Snes* snes = newSnes();
  Shots shots{};
  std::printf("traced %u frames in %.1fs\n", frames, botRun(snes, frames, hookTrace, 600, true, &shots));
  // Written even after a failed screenshot, so the trace is not lost with it; a run that found no
  // new entries writes no file and still counts as written.
  bool written = files_writeCoverage("trace_bot");
  snes_free(snes);
  return written && !shots.failed ? 0 : 1;
}

static int cpuPc(const Snes* s) { return s->cpu->pc; }

int modeVerify(uint32_t frames) {
  Snes* a = newSnes();
  Snes* b = newSnes();
  // A negative size is taken as 0, since as a size_t it would ask for a huge buffer.
  std::vector<uint8_t> sa(size_t(std::max(snes_saveState(a, nullptr), 0))), sb(sa.size());
  double t0 = platform_seconds();
  for (uint32_t f = 0; f < frames; f++) {
    // Drawn once and given to both consoles: a second draw could advance the bot's random state
    // and give them different input.
    uint16_t m = botButtons(f);
    controls_setButtons(a, m, m);
    controls_setButtons(b, m, m);
    runFrame(a, nullptr);
    runFrame(b, hookRecomp);
    int la = snes_saveState(a, nullptr), lb = snes_saveState(b, nullptr);
    if (size_t(la) > sa.size()) sa.resize(size_t(la));
    if (size_t(lb) > sb.size()) sb.resize(size_t(lb));
    snes_saveState(a, sa.data());
    snes_saveState(b, sb.data());
    // Differing lengths are a mismatch in themselves, placed at the end of the shorter state
    // unless the loop finds an earlier byte: lengths 100 and 104 with equal first 100 bytes give
    // 100.
    int diff = la != lb ? (la < lb ? la : lb) : -1;
    for (int i = 0; i < la && i < lb; i++) {
      if (sa[size_t(i)] != sb[size_t(i)]) {
        diff = i;
        break;
      }
    }
    if (diff >= 0) {
      std::printf("MISMATCH after frame %u at state offset %d (cpu a: k=%02x pc=%04x  b: k=%02x pc=%04x)\n", f, diff,
                  a->cpu->k, cpuPc(a), b->cpu->k, cpuPc(b));
      snes_free(a);
      snes_free(b);
      return 1;
    }
  }
  std::printf("verify OK: %u frames identical to the interpreter (full machine state)\n", frames);
  report(platform_seconds() - t0, frames);
  snes_free(a);
  snes_free(b);
  return 0;
}

int modeBench(uint32_t frames) {
  Snes* snes = newSnes();
  Shots shots{};
  // The time measured includes taking the screenshots when "--shots" is on.
  report(botRun(snes, frames, hookRecomp, 1200, false, &shots), frames);
  bool written = files_writeCoverage("bench");
  snes_free(snes);
  return written && !shots.failed ? 0 : 1;
}

// Keeps the chosen layers on the main screen only, over a magenta backdrop.
static void isolateLayers(Ppu* ppu, long mask) {
  for (int i = 0; i < 5; i++) {
    ppu->layer[i].subScreenEnabled = false;
    // A mask bit only lets a layer stay; one that is already off the main screen is not turned on.
    ppu->layer[i].mainScreenEnabled = ppu->layer[i].mainScreenEnabled && ((mask >> i) & 1);
  }
  ppu->cgram[0] = 0x7C1F;
}

int modeSprites(uint32_t frames) {
  Snes* snes = newSnes();
  static uint8_t state[1 << 20];
  Shots shots{};
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    if (f >= 600 && f % 60 == 0) {
      int size = snes_saveState(snes, nullptr);
      // A state too big for the buffer means no pictures for this frame, and the game plays on.
      if (size > 0 && size_t(size) <= sizeof(state)) {
        snes_saveState(snes, state);
        runFrame(snes, hookRecomp);
        g_shotTag = "full";
        shots.take(snes, f);
        snes_loadState(snes, state, size);
        applyBot(snes, f);
        const char* env = std::getenv("TBR_SHOT_LAYERS");
        // Base 0 accepts "0x10" as well as "16". The default 16 is bit 4, which leaves only layer
        // 4; text that is no number gives 0 and hides all five.
        long mask = env ? std::strtol(env, nullptr, 0) : 16;
        isolateLayers(snes->ppu, mask);
        runFrame(snes, hookRecomp);
        g_shotTag = "obj";
        shots.take(snes, f);
        // Rewinds once more, since both photographed runs of this frame were only for the
        // pictures: the runFrame below plays it for good, with its layers and backdrop as they
        // were.
        snes_loadState(snes, state, size);
        applyBot(snes, f);
      }
    }
    runFrame(snes, hookRecomp);
  }
  snes_free(snes);
  return shots.failed ? 1 : 0;
}

// The lockstep game of the nettest mode on a console made for it.
static int netTest(Snes* snes, const char* role, const char* where, uint32_t frames) {
  net_loopback_only = true;
  Net net;
  std::memset(&net, 0, sizeof(net));
  bool host = std::strcmp(role, "host") == 0;
  if (!host) {
    // A start other than the host's 12345, so that the two bots do not draw the same buttons.
    g_rng = 777;
    if (!addressPortOk(where)) {
      std::printf("online: the port in '%s' is not a number from 1 to 65535\n", where);
      return 1;
    }
    if (!net_join(&net, where, snes, 10000)) return 1;
  } else {
    int port;
    if (!parsePort(where, &port)) {
      std::printf("online: '%s' is not a port (1..65535)\n", where);
      return 1;
    }
    if (!net_host_listen(&net, port, g_netDelay)) return 1;
    for (uint32_t f = 0; !net_host_poll(&net, snes);) {
      if (net_host_joining(&net)) {  // the guest starts from the state on its way
        SDL_Delay(1);
        continue;
      }
      applyBot(snes, f++);
      runFrame(snes, hookRecomp);
    }
  }
  uint32_t local = 600;
  while (net.state == NET_PLAYING && net.frame < frames) {
    uint16_t m1, m2;
    // No frame can be played yet, so the loop tries again with the same `local`; it moves on only
    // with a frame that runs.
    if (!net_next_frame(&net, botButtons(local), &m1, &m2)) {
      SDL_Delay(0);
      continue;
    }
    local++;
    controls_setButtons(snes, m1, m2);
    runFrame(snes, hookRecomp);
    net_after_frame(&net, snes);
  }
  std::printf("nettest %s: %u lockstep frames, %u desyncs, final RAM hash %08x\n", role, net.frame, net.desyncs,
              net_ram_hash(snes));
  // The loop ends short of `frames` only when the state is no longer NET_PLAYING.
  bool cut = net.frame < frames;
  if (cut) std::printf("nettest %s: the link was lost after %u of %u frames (%s)\n", role, net.frame, frames, net.status);
  SDL_Delay(1500);
  net_close(&net);
  return net.desyncs > 0 || cut ? 1 : 0;
}

int modeNetTest(const char* role, const char* where, uint32_t frames) {
  if (!net_startup()) {
    std::printf("winsock failed\n");
    return 1;
  }
  Snes* snes = newSnes();
  int status = netTest(snes, role, where, frames);
  snes_free(snes);
  return status;
}
