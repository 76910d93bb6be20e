// POSIX sockets in place of the platform's socket library.
#include "src/net_socket.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "src/platform.h"

// Wraps non-blocking Linux sockets so that callers get a NetIoResult instead of errno. The
// single-attempt calls retry only on EINTR and report a full or empty socket as NET_IO_OK with
// zero bytes done; the waiting calls build on them or on poll, in slices short enough to notice a
// request to end the program. The last recorded failure lives in one variable shared by all
// sockets. Success does not clear it, so read it right after an error result and before another
// call.
static int g_lastError = 0;

int net_last_error() { return g_lastError; }

static uint64_t sdlTicks() { return SDL_GetTicks64(); }

uint64_t (*net_clock)() = sdlTicks;

uint64_t net_ticks() { return net_clock(); }

uint64_t net_since(uint64_t t) {
  uint64_t now = net_ticks();
  // The comparison comes first because the subtraction is unsigned: a t still ahead would
  // otherwise give a huge elapsed time.
  return now > t ? now - t : 0;
}

net_socket net_tcp_socket() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) g_lastError = errno;
  return s < 0 ? NET_NO_SOCKET : s;
}

net_socket net_udp_socket() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) g_lastError = errno;
  return s < 0 ? NET_NO_SOCKET : s;
}

void net_close_socket(net_socket* s) {
  if (*s != NET_NO_SOCKET) close(*s);
  *s = NET_NO_SOCKET;
}

void net_close_after_sending(net_socket* s) {
  if (*s == NET_NO_SOCKET) return;
  shutdown(*s, SHUT_WR);
  uint8_t sink[4096];
  // Bounded to 256 reads of 4096 bytes, 1 MiB in all, so a partner that keeps sending cannot hold
  // the caller here.
  for (int i = 0; i < 256 && recv(*s, sink, sizeof(sink), MSG_DONTWAIT) > 0; i++) {
  }
  net_close_socket(s);
}

void net_abort_socket(net_socket* s) {
  if (*s == NET_NO_SOCKET) return;
  // Lingering switched on with zero seconds is what turns the close into a reset.
  linger now = {1, 0};
  setsockopt(*s, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
  net_close_socket(s);
}

void net_dotted(uint32_t ip, char* out, size_t size) {
  std::snprintf(out, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

bool net_bind(net_socket s, int port, bool loopbackOnly) {
  int one = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  // The cast wraps (65536 becomes 0, any free port), so the range must be checked before the call,
  // as net_host_listen does.
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
  return bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
}

bool net_tune_connection(net_socket s) {
  int one = 1;
  bool ok = setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0;
  // A partner whose PC is gone (not one that merely pauses: its system still answers) is
  // found within about 15 s, so a held frame cannot wait on it forever.
  int idle = 5, interval = 2, count = 3;
  // An idle link is given up after 5 + 3 * 2 = 11 s of unanswered probes; this covers sent data
  // that stays unacknowledged.
  unsigned userTimeout = 15000;
  setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof(one));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof(idle));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof(interval));
  setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count));
  setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof(userTimeout));
  return ok;
}

net_socket net_accept(net_socket ls, uint32_t* from) {
  sockaddr_in a = {};
  socklen_t len = sizeof(a);
  int c = accept4(ls, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (c < 0) return NET_NO_SOCKET;
  *from = len >= sizeof(a) && a.sin_family == AF_INET ? ntohl(a.sin_addr.s_addr) : 0;
  return c;
}

int net_unacked(net_socket s) {
  int n = 0;
  return ioctl(s, SIOCOUTQ, &n) == 0 ? n : -1;
}

bool net_hung_up(net_socket s) {
  // POLLRDHUP has to be asked for; POLLHUP and POLLERR are reported unasked.
  pollfd p = {s, POLLRDHUP, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

static int remaining(uint64_t deadline) {
  uint64_t now = net_ticks();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// The blocking waits (connecting, joining, the goodbye) look for a request to end the program
// this often, so that a signal ends a join as it ends the rest of the program.
static const int kQuitCheckMs = 100;

static int slice(int wait) { return wait < kQuitCheckMs ? wait : kQuitCheckMs; }

NetIoResult net_send_all(net_socket s, const void* buf, size_t len, uint64_t deadline) {
  const uint8_t* p = static_cast<const uint8_t*>(buf);
  while (len > 0) {
    size_t done;
    if (net_send_some(s, p, len, &done) != NET_IO_OK) return NET_IO_ERROR;
    p += done;
    len -= done;
    // After progress the next send follows at once; the deadline and the quit request are looked
    // at only when nothing went. A timeout can therefore leave part of a message sent, and the
    // stream's framing is then broken for further messages.
    if (done || len == 0) continue;
    if (remaining(deadline) == 0) return NET_IO_TIMEOUT;
    if (platform_quitRequested()) return NET_IO_STOPPED;
    SDL_Delay(1);
  }
  return NET_IO_OK;
}

NetIoResult net_send_some(net_socket s, const void* buf, size_t len, size_t* done) {
  *done = 0;
  for (;;) {
    ssize_t n = send(s, buf, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) {
      *done = static_cast<size_t>(n);
      return NET_IO_OK;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return NET_IO_OK;
    g_lastError = errno;
    return NET_IO_ERROR;
  }
}

NetIoResult net_recv_some(net_socket s, void* buf, size_t len, size_t* done) {
  *done = 0;
  for (;;) {
    ssize_t n = recv(s, buf, len, MSG_DONTWAIT);
    if (n > 0) {
      *done = static_cast<size_t>(n);
      return NET_IO_OK;
    }
    // Zero bytes mean the other side's end only if some were asked for.
    if (n == 0) return len == 0 ? NET_IO_OK : NET_IO_CLOSED;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return NET_IO_OK;
    g_lastError = errno;
    return NET_IO_ERROR;
  }
}

NetIoResult net_recv_within(net_socket s, void* buf, size_t len, size_t* done, int wait_ms) {
  NetIoResult r = net_recv_some(s, buf, len, done);
  // With wait_ms 0 this is a single attempt that skips the quit check too; receive_state uses it
  // so before its longer wait.
  if (r != NET_IO_OK || *done || wait_ms <= 0) return r;
  pollfd pfd = {s, POLLIN, 0};
  if (poll(&pfd, 1, slice(wait_ms)) < 0 && errno != EINTR) {
    g_lastError = errno;
    return NET_IO_ERROR;
  }
  if (platform_quitRequested()) return NET_IO_STOPPED;
  return net_recv_some(s, buf, len, done);
}

NetIoResult net_wait_connected(net_socket s, int wait_ms) {
  pollfd pfd = {s, POLLOUT, 0};
  // A negative wait would make poll block without limit, hence the clamp to 0.
  int r = poll(&pfd, 1, slice(wait_ms < 0 ? 0 : wait_ms));
  if (platform_quitRequested()) return NET_IO_STOPPED;
  // An interrupted wait counts as not yet connected, so connect_within checks its own deadline and
  // calls again.
  if (r < 0 && errno == EINTR) return NET_IO_TIMEOUT;
  if (r < 0) {
    g_lastError = errno;
    return NET_IO_ERROR;
  }
  if (r == 0) return NET_IO_TIMEOUT;
  int err = 0;
  socklen_t len = sizeof(err);
  // A failed connection makes the socket ready as well; only SO_ERROR tells it from an established
  // one.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) g_lastError = err;
  return err == 0 ? NET_IO_OK : NET_IO_ERROR;
}
