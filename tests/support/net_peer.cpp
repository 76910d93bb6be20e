/*
 * Gives online-play tests a peer they script byte by byte, and the settings to run the real code
 * under. Messages are built as a type byte, a 32-bit little-endian length and a payload, sent over
 * raw loopback sockets, and taken apart again by the readers, several of which first collect
 * everything up to the close. The state calls, limits and clock are global hooks of the program:
 * net_test_enter installs them, and net_test_leave puts the limits and the clock back.
 */
#include "tests/support/net_peer.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "snes/snes.h"
#include "tests/support/console_image.h"
#include "src/lan.h"
#include "src/net_socket.h"
#include "src/netplay.h"

namespace {

// The stand-in stream: magic, total length, the work RAM, filler up to the size in use.
constexpr uint8_t kMagic[4] = {'T', 'S', 'T', 'V'};
// 4 bytes of magic, 4 of length and 0x20000 of work RAM make 131080 bytes, so at this size there
// is no filler.
constexpr int kStandInSize = 8 + 0x20000;
int standInSize = kStandInSize;
int standInLoads = 0;

// With null data it only reports the size, which lets a caller allocate first and save in a second
// call, as net_test_state does.
int standInSave(Snes* snes, uint8_t* data) {
  if (data) {
    std::memcpy(data, kMagic, 4);
    for (int i = 0; i < 4; i++) data[4 + i] = (standInSize >> (8 * i)) & 0xFF;
    std::memcpy(data + 8, snes->ram, sizeof(snes->ram));
    std::memset(data + 8 + sizeof(snes->ram), 0x33, size_t(standInSize) - 8 - sizeof(snes->ram));
  }
  return standInSize;
}

bool standInLoad(Snes* snes, const uint8_t* data, int size) {
  // Counted before the checks, so refused streams count as well.
  standInLoads++;
  if (size != standInSize || std::memcmp(data, kMagic, 4) != 0) return false;
  // The top byte is cast before its shift: as a plain int, 0x80 << 24 would not fit. For 131080
  // the four bytes are 08 00 02 00.
  uint32_t len = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
  if (len != static_cast<uint32_t>(size)) return false;
  std::memcpy(snes->ram, data + 8, sizeof(snes->ram));
  return true;
}

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; i++) v.push_back((x >> (8 * i)) & 0xFF);
}

}  // namespace

Snes* net_test_console(uint8_t seed) {
  ConsoleImage layout;
  layout.title = "NETPLAY TEST";
  Snes* snes = console_newSnes(console_buildImage(layout));
  if (!snes) snes = snes_init();
  // The multiplication wraps in 32 bits, so the same seed gives the same RAM on every run. Adding
  // 1 makes seed 0 start from x = 1.
  uint32_t x = seed * 2654435761u + 1;
  for (uint8_t& b : snes->ram) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after a short period.
    // Seed 0 gives x = 0x41C67EA6 first, so the first byte is 0x41.
    b = x >> 24;
  }
  return snes;
}

bool net_test_use_states() {
  Snes* probe = net_test_console(1);
  bool core = snes_saveState(probe, nullptr) > 0;
  snes_free(probe);
  standInSize = kStandInSize;
  net_save_state = core ? snes_saveState : standInSave;
  net_load_state = core ? snes_loadState : standInLoad;
  return core;
}

// The filler length is an unsigned subtraction in standInSave, so a size below 8 plus the work RAM
// would wrap to a huge count. Starts the load count again from 0.
void net_test_use_sized_states(int size) {
  standInSize = size;
  standInLoads = 0;
  net_save_state = standInSave;
  net_load_state = standInLoad;
}

int net_test_sized_loads() { return standInLoads; }

std::vector<uint8_t> net_test_state(Snes* snes) {
  std::vector<uint8_t> s(static_cast<size_t>(net_save_state(snes, nullptr)));
  net_save_state(snes, s.data());
  return s;
}

// Writes len as given, without looking at payload, so a test can announce more or fewer bytes than
// follow. net_frame passes the true size.
std::vector<uint8_t> net_frame_len(uint8_t type, uint32_t len, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> v{type};
  put32(v, len);
  v.insert(v.end(), payload.begin(), payload.end());
  return v;
}

std::vector<uint8_t> net_frame(uint8_t type, const std::vector<uint8_t>& payload) {
  return net_frame_len(type, static_cast<uint32_t>(payload.size()), payload);
}

std::vector<uint8_t> net_hello(uint32_t crc, const char* tag) {
  // Copies exactly 8 characters without looking for a terminator, so tag must have at least that
  // many.
  std::vector<uint8_t> p(tag, tag + 8);
  put32(p, crc);
  return net_frame(MSG_HELLO, p);
}

// Frame 258 with mask 0x0180 gives the payload 02 01 00 00 80 01.
std::vector<uint8_t> net_input(uint32_t frame, uint16_t mask) {
  std::vector<uint8_t> p;
  put32(p, frame);
  p.push_back(mask & 0xFF);
  p.push_back(mask >> 8);
  return net_frame(MSG_INPUT, p);
}

std::vector<uint8_t> net_hash(uint32_t frame, uint32_t hash) {
  std::vector<uint8_t> p;
  put32(p, frame);
  put32(p, hash);
  return net_frame(MSG_HASH, p);
}

static int listenOnLoopback(int backlog, int* port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(s, backlog) != 0) {
    close(s);
    return -1;
  }
  // The port was left 0 in bind, so the system chose one; only getsockname can tell which.
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return s;
}

int net_peer_listen(int* port) { return listenOnLoopback(4, port); }

int net_peer_unanswering(int* port, int* filler) {
  // Linux still queues one finished connection for a backlog of 0, and the filler takes that
  // place.
  int s = listenOnLoopback(0, port);
  if (s >= 0) *filler = net_peer_connect(*port);  // the one place of its queue, never accepted
  return s;
}

int net_peer_accept(int ls, int timeout_ms) {
  // The listening socket blocks, so waiting in poll first is what keeps accept within timeout_ms.
  pollfd p = {ls, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return -1;
  int c = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0) {
    int one = 1;
    // Small messages leave at once instead of being held back until earlier data is acknowledged.
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  }
  return c;
}

// A socket bound to the loopback address `from`, headed for 127.0.0.1:port.
static int clientFrom(const char* from, int port, bool nonblocking, int rcvbuf, sockaddr_in* to) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0), 0);
  if (rcvbuf) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof(rcvbuf));
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, from, &a.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(s);
    return -1;
  }
  *to = {};
  to->sin_family = AF_INET;
  to->sin_port = htons(static_cast<uint16_t>(port));
  to->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return s;
}

int net_peer_connect(int port, const char* from, int rcvbuf) {
  sockaddr_in a;
  int s = clientFrom(from, port, false, rcvbuf, &a);
  if (s < 0) return -1;
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(s);
    return -1;
  }
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return s;
}

int net_peer_connect_start(int port, const char* from, int rcvbuf) {
  sockaddr_in a;
  int s = clientFrom(from, port, true, rcvbuf, &a);
  if (s < 0) return -1;
  // EINPROGRESS is the usual result on a non-blocking socket: the handshake goes on, and
  // net_peer_connected tells how it ended.
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 && errno != EINPROGRESS) {
    close(s);
    return -1;
  }
  return s;
}

bool net_peer_connected(int s) {
  pollfd p = {s, POLLOUT, 0};
  int err = 0;
  socklen_t len = sizeof(err);
  // A failed attempt also makes poll return 1, so SO_ERROR has to tell success from failure.
  // Reading it clears the error.
  if (poll(&p, 1, 0) != 1 || getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return false;
  int flags = fcntl(s, F_GETFL);
  fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
  int one = 1;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return true;
}

bool net_peer_send(int s, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed connection
    // into an error return instead of a SIGPIPE that would end the test process.
    ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool net_peer_recv(int s, void* buf, size_t len, int timeout_ms) {
  uint8_t* p = static_cast<uint8_t*>(buf);
  // One deadline covers all the pieces, so a slow trickle cannot extend the wait. Bytes read
  // before a failure are gone from the stream.
  long long end = nowMs() + timeout_ms;
  while (len > 0) {
    long long left = end - nowMs();
    pollfd pfd = {s, POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) return false;
    ssize_t n = recv(s, p, len, 0);
    if (n <= 0) return false;
    p += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool net_peer_recv_msg(int s, uint8_t* type, std::vector<uint8_t>* payload, int timeout_ms) {
  uint8_t h[5];
  if (!net_peer_recv(s, h, 5, timeout_ms)) return false;
  *type = h[0];
  uint32_t len = h[1] | h[2] << 8 | h[3] << 16 | static_cast<uint32_t>(h[4]) << 24;
  payload->resize(len);
  return len == 0 || net_peer_recv(s, payload->data(), len, timeout_ms);
}

bool net_peer_read_while(int s, const std::function<bool()>& poll, uint8_t* type, std::vector<uint8_t>* payload,
                         int tries) {
  std::vector<uint8_t> got;
  bool playing = false;
  for (int i = 0; i < tries; i++) {
    // Once the host has reported that it plays, poll is not called again; the remaining tries only
    // read.
    if (!playing) playing = poll();
    uint8_t buf[1 << 16];
    ssize_t n = recv(s, buf, sizeof(buf), MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), buf, buf + n);
    // A close ends in false even when a whole message was already gathered.
    if (n == 0) return false;
    if (playing && got.size() >= 5) {
      uint32_t len = got[1] | got[2] << 8 | got[3] << 16 | static_cast<uint32_t>(got[4]) << 24;
      if (got.size() >= 5 + size_t(len)) {
        *type = got[0];
        payload->assign(got.begin() + 5, got.begin() + 5 + len);
        // Anything beyond the one message makes this false: with a length of 3, 8 bytes succeed
        // and 9 do not.
        return got.size() == 5 + size_t(len);
      }
    }
    // Sleeps only when nothing was there to read, so arriving data is drained at full speed.
    if (n < 0) usleep(200);
  }
  return false;
}

// What arrived before the other side closed within timeout_ms (*reset: it closed with a reset);
// false when it did not close.
static bool readUntilClosed(int s, int timeout_ms, std::vector<uint8_t>* got, bool* reset = nullptr) {
  long long end = nowMs() + timeout_ms;
  for (;;) {
    long long left = end - nowMs();
    pollfd pfd = {s, POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) return false;
    uint8_t buf[4096];
    ssize_t n = recv(s, buf, sizeof(buf), 0);
    // errno is looked at only after a failed recv, as a successful one leaves an old value in it.
    if (reset) *reset = n < 0 && errno == ECONNRESET;
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    if (n < 0) return false;
    got->insert(got->end(), buf, buf + n);
  }
}

long net_peer_bytes_before_close(int s, int timeout_ms) {
  std::vector<uint8_t> got;
  return readUntilClosed(s, timeout_ms, &got) ? long(got.size()) : -1;
}

std::vector<uint8_t> net_peer_last_message(int s, int timeout_ms) {
  std::vector<uint8_t> got;
  bool reset = false;
  if (!readUntilClosed(s, timeout_ms, &got, &reset) || reset) return {};
  // Walks from header to header, with last at the start of the newest whole message. For messages
  // of 5 and 9 bytes, at goes 0, 5, 14 and last ends at 5, so the final 9 bytes are returned.
  size_t at = 0, last = 0;
  while (got.size() - at >= 5) {
    size_t len = got[at + 1] | got[at + 2] << 8 | got[at + 3] << 16 | size_t(got[at + 4]) << 24;
    // Compares with what is left rather than adding len to at, so a huge length cannot overflow
    // the sum.
    if (got.size() - at - 5 < len) return {};
    last = at;
    at += 5 + len;
  }
  if (at != got.size() || got.empty()) return {};
  return std::vector<uint8_t>(got.begin() + long(last), got.end());
}

int net_peer_refusal(int s, int timeout_ms, std::vector<uint8_t>* payload) {
  std::vector<uint8_t> got;
  if (!readUntilClosed(s, timeout_ms, &got)) return -1;
  if (got.empty()) return 0;
  // Fewer than 5 bytes hold no full header; the length of 0 then leads to -1 below. Past that
  // check at least 6 bytes are there, so got[5] exists.
  uint32_t len = got.size() >= 5 ? got[1] | got[2] << 8 | got[3] << 16 | static_cast<uint32_t>(got[4]) << 24 : 0;
  if (got[0] != MSG_REFUSE || len == 0 || got.size() != 5 + size_t(len)) return -1;
  if (payload) payload->assign(got.begin() + 5, got.end());
  return got[5];
}

bool net_peer_closed_now(int s) {
  for (;;) {
    uint8_t buf[4096];
    ssize_t n = recv(s, buf, sizeof(buf), MSG_DONTWAIT);
    if (n > 0) continue;
    // An open connection with nothing waiting fails with EAGAIN, which gives false.
    return n == 0 || errno == ECONNRESET;
  }
}

bool net_peer_hung_up(int s) {
  pollfd p = {s, POLLRDHUP, 0};
  // POLLRDHUP is reported even while unread data is still queued, where recv would return that
  // data first. POLLHUP and POLLERR need no asking for.
  return poll(&p, 1, 0) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

bool net_peer_sees_close(int s, int timeout_ms) { return net_peer_bytes_before_close(s, timeout_ms) >= 0; }

void net_peer_close(int s) {
  if (s >= 0) close(s);
}

void net_peer_close_gracefully(int s) {
  shutdown(s, SHUT_WR);
  uint8_t buf[4096];
  // Closing a TCP socket with unread bytes makes Linux send a reset, so what has arrived is
  // emptied out first.
  while (recv(s, buf, sizeof(buf), MSG_DONTWAIT) > 0) {
  }
  close(s);
}

void net_peer_reset(int s) {
  // Lingering switched on with a time of 0 makes close drop the connection with a reset instead of
  // the normal ending.
  linger l = {1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  close(s);
}

int net_open_fds() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') count++;
    closedir(d);
  }
  return count - 1;  // the directory's own descriptor
}

static const NetLimits shippedLimits = net_limits;  // a constant's copy: taken before any test runs
static NetLimits savedLimits;

NetLimits net_test_shipped_limits() { return shippedLimits; }
static uint64_t (*savedClock)() = nullptr;
// Read by a join on a helper thread while the test moves it.
static std::atomic<uint64_t> fakeNow{0};
static std::atomic<uint64_t> busyMs{0};
// Moves the clock and returns the moved value: at 100 with busyMs 5, two reads give 105 and 110.
// net_test_now looks without moving it.
static uint64_t fakeClock() { return fakeNow += busyMs; }

// Stays within 30000 to 49999. It follows the process id, so a forked child computes another port,
// while the lan_port it inherited keeps the parent's.
int net_test_lan_port() { return 30000 + getpid() % 20000; }

void net_test_enter(const NetLimits& limits, uint32_t crc) {
  net_test_use_states();
  // There is one saved set, taken before the new limits go in; a second net_test_enter without a
  // net_test_leave between would save the first one's limits over the originals.
  savedLimits = net_limits;
  savedClock = net_clock;
  net_limits = limits;
  net_rom_crc = crc;
  net_loopback_only = true;
  lan_loopback_only = true;
  lan_port = net_test_lan_port();
}

// The loopback-only flags, the digest, the discovery port and the state calls stay as
// net_test_enter set them.
void net_test_leave() {
  busyMs = 0;
  net_limits = savedLimits;
  if (savedClock) net_clock = savedClock;
}

void net_test_fake_clock(uint64_t start) {
  // Set before the clock is switched over, so the first read already counts from start.
  fakeNow = start;
  net_clock = fakeClock;
}

void net_test_advance(uint64_t ms) { fakeNow += ms; }

void net_test_clock_busy(uint64_t ms) { busyMs = ms; }

uint64_t net_test_now() { return fakeNow; }

int net_peer_udp(const char* from, int port) {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, from, &a.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
    close(s);
    return -1;
  }
  return s;
}

bool net_peer_datagram(int s, int port, const std::vector<uint8_t>& data) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sendto(s, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) ==
         static_cast<ssize_t>(data.size());
}

std::vector<uint8_t> net_announcement(int port, int total, int joined, const char* name) {
  // Layout: 4 bytes of magic, the port low byte first, total, joined, then 32 bytes of name. Port
  // 7000 is stored as 58 1B. A shorter name is padded with zeros; one of 32 or more is cut and has
  // no terminator.
  std::vector<uint8_t> d(40, 0);
  std::memcpy(d.data(), "TDB ", 4);
  d[4] = port & 0xFF;
  d[5] = (port >> 8) & 0xFF;
  d[6] = static_cast<uint8_t>(total);
  d[7] = static_cast<uint8_t>(joined);
  size_t n = std::strlen(name);
  std::memcpy(d.data() + 8, name, n < 32 ? n : 32);
  return d;
}
