#include "tests/support/net_relay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/net_peer.h"

namespace {

// Small buffers on the side towards the target: what the target's system counts as taken is
// what the link has passed, not what a large buffer of the relay holds.
constexpr int kSmallBuffer = 4096;

long long nowUs() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void relay(NetRelay* r) {
  int in = net_peer_accept(r->listenSock, 20000);
  int out = in < 0 ? -1 : net_peer_connect(r->target, "127.0.0.1", kSmallBuffer);
  long long start = nowUs();
  uint8_t buf[1024];
  while (!r->stop && in >= 0 && out >= 0) {
    pollfd p[2] = {{in, POLLIN, 0}, {out, POLLIN, 0}};
    // The way back waits until the rate allows its next piece.
    long long due = start + r->passed * 1000000LL / r->bytesPerSecond;
    if (nowUs() < due) p[1].events = 0;
    if (poll(p, 2, 1) < 0) break;
    if (p[0].revents) {
      ssize_t n = recv(in, buf, sizeof(buf), 0);
      if (n <= 0 || !net_peer_send(out, std::vector<uint8_t>(buf, buf + n))) break;
    }
    if (p[1].revents) {
      ssize_t n = recv(out, buf, sizeof(buf), 0);
      if (n <= 0 || !net_peer_send(in, std::vector<uint8_t>(buf, buf + n))) break;
      r->passed += n;
    }
  }
  net_peer_close(in);
  net_peer_close(out);
}

}  // namespace

bool net_relay_open(NetRelay* r, int target, int bytesPerSecond) {
  r->target = target;
  r->bytesPerSecond = bytesPerSecond;
  r->listenSock = net_peer_listen(&r->port);
  return r->listenSock >= 0;
}

void net_relay_start(NetRelay* r) { r->worker = std::thread(relay, r); }

void net_relay_stop(NetRelay* r) {
  r->stop = true;
  if (r->worker.joinable()) r->worker.join();
  net_peer_close(r->listenSock);
  r->listenSock = -1;
}
