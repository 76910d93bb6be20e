/*
 * Runs a host and a guest against each other in one process: net_connect_pair brings both to
 * NET_PLAYING, after which net_run_pair steps them in turn on the calling thread. Both loops have
 * a limit read from SDL_GetTicks, so a stalled side ends them and the result is false.
 */
#include "tests/support/net_pair.h"

#include <SDL.h>

#include <thread>

std::string net_local_address(int port) { return "127.0.0.1:" + std::to_string(port); }

bool net_connect_pair(Net* host, Snes* hs, Net* guest, Snes* gs) {
  bool joined = false;
  std::string address = net_local_address(host->port);
  std::thread t([&] { joined = net_join(guest, address.c_str(), gs, 10000); });
  uint32_t end = SDL_GetTicks() + 15000;
  while (!net_host_poll(host, hs) && SDL_GetTicks() < end) SDL_Delay(1);
  // Must come before joined is read, since the helper thread writes it.
  t.join();
  return joined && host->state == NET_PLAYING && guest->state == NET_PLAYING;
}

bool net_run_pair(Net* host, Snes* hs, Net* guest, Snes* gs, uint32_t frames, NetMaskFn mask, NetPlayFn play) {
  uint32_t end = SDL_GetTicks() + 120000;  // a bound, not a pace: sanitizer builds on a loaded machine are slow
  while ((host->frame < frames || guest->frame < frames) && SDL_GetTicks() < end) {
    for (int side = 0; side < 2; side++) {
      Net* n = side == 0 ? host : guest;
      Snes* s = side == 0 ? hs : gs;
      if (n->state != NET_PLAYING || n->frame >= frames) continue;
      uint16_t p1, p2;
      uint32_t f = n->frame;
      // On false nothing is played and p1 and p2 stay unread; the same frame is tried again next
      // round, after the other side had its turn.
      if (net_next_frame(n, mask(f, side == 0), &p1, &p2)) {
        play(s, f, p1, p2, side == 0);
        net_after_frame(n, s);
      }
    }
    if (host->state != NET_PLAYING || guest->state != NET_PLAYING) return false;
  }
  return host->frame >= frames && guest->frame >= frames;
}
