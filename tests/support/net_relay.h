#pragma once
// A slow link between two programs on this PC: a relay on 127.0.0.1 that passes one
// connection to a port, the way from it back to the connecting side limited to a rate.
#include <atomic>
#include <thread>

struct NetRelay {
  int port = 0;  // where the connecting side connects
  int listenSock = -1;
  int target = 0;
  int bytesPerSecond = 0;
  std::atomic<bool> stop{false};
  std::atomic<long> passed{0};  // bytes passed from the target so far
  std::thread worker;
};

// Opens the relay's port towards 127.0.0.1:target; false when it cannot listen. A connection
// may come at once: it waits until the relay starts.
bool net_relay_open(NetRelay* r, int target, int bytesPerSecond);
// Starts passing. Only after the test has forked what it forks: a child forked while the
// relay's thread runs could inherit a lock that the thread holds (the allocator's) and hang.
void net_relay_start(NetRelay* r);
// Closes both sides and waits for the relay to end.
void net_relay_stop(NetRelay* r);
