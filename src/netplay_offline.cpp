// Offline placeholders for online play, the LAN discovery and the menus until they land.
#include <cstdio>
#include <cstring>

#include "src/lan.h"
#include "src/mpmenu.h"
#include "src/netplay.h"

// Nothing here opens a socket or waits for a partner: hosting and joining print a line and return
// false, so the caller goes on as after a failed connection. The calls share no state but the
// caller's Net.
bool net_loopback_only = false;
uint32_t net_rom_crc = 0;
bool lan_loopback_only = false;

bool net_startup() { return true; }
// Leaves `net` untouched, unlike net_join, so its `state` must be set before net_host_poll reads
// it.
bool net_host_listen(Net* net, int port, int delay) {
  std::printf("online: cannot listen on port %d (error %d)\n", port, 0);
  return false;
}
bool net_host_poll(Net* net, Snes* snes) { return net->state == NET_PLAYING; }
bool net_join(Net* net, const char* address, Snes* snes, int timeout_ms) {
  // Zero bytes make `state` NET_OFF (0) and `status` and `advice` empty strings.
  std::memset(net, 0, sizeof(*net));
  std::printf("online: cannot find %s\n", address);
  return false;
}
bool net_next_frame(Net* net, uint16_t local, uint16_t* p1, uint16_t* p2) { return false; }
void net_after_frame(Net* net, Snes* snes) {}
void net_close(Net* net) { net->state = NET_OFF; }

int lan_best_address(char* out, int n, int* is_radmin) {
  // Cut to fit `n`, terminator included: n = 8 gives "127.0.0".
  std::snprintf(out, n, "127.0.0.1");
  if (is_radmin) *is_radmin = 0;
  return 0;
}
int lan_listen() { return 0; }
int lan_poll(lan_game* out, int max) { return 0; }

void mp_logfile(const char* path) {}
void mp_console() {}
int mp_selftest(int port, int delay) { return 1; }
int mp_dialog(mp_handle owner, int join, int port, int delay, const char* lastHost, mp_choice* out) { return 0; }
mp_handle mp_attach(SDL_Window* window, int online) { return nullptr; }
void mp_show_menu(mp_handle handle, int show) {}
void mp_refresh_controllers(mp_handle handle) {}
// Writes neither `player` nor `choice`.
int mp_event_command(const SDL_Event* event, int* player, int* choice) { return MP_NONE; }
void mp_message(mp_handle owner, const char* text) {
  // The null parent leaves `owner` unused; the call returns once the box is dismissed.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Tidebreaker - online play", text, nullptr);
}
int mp_ask_rom(char* out, int n) { return 0; }
int mp_relaunch(const char* const* args) { return 0; }
void mp_post_testcmd(mp_handle handle, int player, int choice) {}
