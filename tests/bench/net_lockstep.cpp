// Figures of online play: the cost of one lockstep frame on both sides over 127.0.0.1 (no
// emulation), of one RAM hash, and of the announcer's call while no announcement is due.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/net_pair.h"
#include "tests/support/net_peer.h"

// The two sides get different multipliers so their inputs differ: at frame 1000 the host gives
// 5000 & 0x0FFF = 904 and the guest 9000 & 0x0FFF = 808.
static uint16_t mask(uint32_t frame, bool host) { return static_cast<uint16_t>((frame * (host ? 5 : 9)) & 0x0FFF); }
// Stands in for emulation: RAM depends on both players' inputs and the frame number alone, so the
// consoles stay alike only while both sides apply the same masks. The index wraps after 65536
// frames.
static void play(Snes* s, uint32_t f, uint16_t p1, uint16_t p2, bool) { s->ram[f & 0xFFFF] ^= p1 ^ p2; }

static double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int main() {
  net_test_enter(net_limits, 0x1234);
  Snes* hs = net_test_console(1);
  Snes* gs = net_test_console(2);
  auto host = std::make_unique<Net>();
  auto guest = std::make_unique<Net>();
  if (!net_host_listen(host.get(), 0, 3) || !net_connect_pair(host.get(), hs, guest.get(), gs)) {
    std::printf("bench net_lockstep: could not connect\n");
    return 1;
  }
  const uint32_t frames = 200000;
  auto t0 = std::chrono::steady_clock::now();
  // One timing covers both sides, so the result is per frame pair: 2 s for 200000 frames would
  // print 10 us.
  bool ok = net_run_pair(host.get(), hs, guest.get(), gs, frames, mask, play);
  double s = seconds(t0);
  std::printf("lockstep: %u frames on both sides in %.3f s: %.0f frames/s, %.2f us per frame pair (%s, %u desyncs)\n",
              frames, s, frames / s, 1e6 * s / frames, ok ? "ok" : "stalled", host->desyncs + guest->desyncs);

  t0 = std::chrono::steady_clock::now();
  uint32_t h = 0;
  // The hashes are summed and printed so that their results are used and the calls cannot be
  // optimised away.
  for (int i = 0; i < 2000; i++) h += net_ram_hash(hs);
  s = seconds(t0);
  std::printf("RAM hash: %.1f us per 128 KiB hash (%08x)\n", 1e6 * s / 2000, h);

  lan_announce(7845, 2, 1);  // the first call sends; the rest fall within 500 ms
  const int calls = 10000000;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; i++) lan_announce(7845, 2, 1);
  s = seconds(t0);
  std::printf("announcer: %.1f ns per call while no announcement is due\n", 1e9 * s / calls);

  // Both sessions are closed before the consoles they were connected with are freed.
  net_close(guest.get());
  net_close(host.get());
  snes_free(hs);
  snes_free(gs);
  net_test_leave();
  return 0;
}
