#pragma once
// Finding games on the local network (and on a Radmin VPN network) over UDP.
#include <cstdint>

struct lan_game {
  char addr[32];   // dotted IPv4
  char name[32];   // the host computer's name
  int port;        // TCP port
  int total;       // players the game holds
  int joined;      // players present
  int radmin;      // non-zero when found on a Radmin VPN network
  uint32_t seen;   // tick of the last announcement
};

extern bool lan_loopback_only;

int lan_best_address(char* out, int n, int* is_radmin);
int lan_listen();
int lan_poll(lan_game* out, int max);
