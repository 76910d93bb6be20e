#pragma once
// Two-player online play in lockstep over TCP.
#include <cstdint>

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

struct Net {
  NetState state;
  bool is_host;
  uint32_t frame;    // lockstep frames completed
  uint32_t desyncs;  // RAM-hash mismatches seen
  char status[128];  // shown in the window title and the final report
};

extern bool net_loopback_only;
extern uint32_t net_rom_crc;

bool net_startup();
bool net_host_listen(Net* net, int port, int delay);
bool net_host_poll(Net* net, Snes* snes);
bool net_join(Net* net, const char* address, Snes* snes, int timeout_ms);
bool net_next_frame(Net* net, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_after_frame(Net* net, Snes* snes);
void net_close(Net* net);
