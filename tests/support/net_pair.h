#pragma once
// Two online-play records in one process: a host and a guest on 127.0.0.1.
#include <string>

#include "src/netplay.h"

struct Snes;

std::string net_local_address(int port);  // "127.0.0.1:port"
// Joins guest to host: the guest's blocking join runs on a helper thread while this thread
// polls the host. True when both ended up in lockstep.
bool net_connect_pair(Net* host, Snes* hostConsole, Net* guest, Snes* guestConsole);
// Runs host and guest alternately until both ran `frames` lockstep frames (or stalled).
// Each frame's masks go through `play` on that side's console, then net_after_frame.
typedef void (*NetPlayFn)(Snes* snes, uint32_t frame, uint16_t p1, uint16_t p2, bool host);
typedef uint16_t (*NetMaskFn)(uint32_t frame, bool host);
bool net_run_pair(Net* host, Snes* hs, Net* guest, Snes* gs, uint32_t frames, NetMaskFn mask, NetPlayFn play);
