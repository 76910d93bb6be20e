// Lockstep play over TCP: hello, state, input, hash and bye messages between two PCs.
#include "src/netplay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/net_socket.h"

bool net_loopback_only = false;
uint32_t net_rom_crc = 0;
// The state may take two minutes on a slow link, as long as it keeps coming; a partner in
// lockstep may keep this side waiting 15 s for any word at all while a frame is held for it.
NetLimits net_limits = {5000, 120000, 1000, 1000, 15000, 10000, 5000};
NetJoinWatch net_join_watch = {nullptr, nullptr};
int (*net_save_state)(Snes*, uint8_t*) = snes_saveState;
bool (*net_load_state)(Snes*, const uint8_t*, int) = snes_loadState;

static const char kHelloTag[8] = {'T', 'D', 'B', 'N', 'E', 'T', '0', '1'};
constexpr uint32_t kHelloLength = 12;
static_assert(sizeof(NetArrival::hello) == 5 + kHelloLength, "the arrival holds one framed hello");

static void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
static void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 0xFF;
}
static uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static uint32_t get32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t net_ram_hash(const Snes* snes) {
  uint32_t h = 0x811C9DC5u;
  for (uint8_t b : snes->ram) h = (h ^ b) * 16777619u;
  return h;
}

bool net_startup() { return true; }  // POSIX sockets need no library start-up

static void clear(Net* n) {
  std::memset(n, 0, sizeof(*n));
  n->listen_sock = NET_NO_SOCKET;
  n->sock = NET_NO_SOCKET;
  for (NetArrival& a : n->arrival) a.sock = NET_NO_SOCKET;
  n->joining.sock = NET_NO_SOCKET;
}

static uint64_t deadline_in(int ms) { return net_ticks() + static_cast<uint64_t>(ms < 0 ? 0 : ms); }

static uint64_t since(uint64_t t) {
  uint64_t now = net_ticks();
  return now > t ? now - t : 0;
}

static void dotted(uint32_t ip, char* out, size_t size) {
  std::snprintf(out, size, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}

static void progress_begin(NetProgress* p, uint32_t len) {
  *p = {};
  p->len = len;
  p->began = net_ticks();
}

static void progress_moved(NetProgress* p, uint32_t moved) {
  if (moved <= p->moved) return;
  uint32_t first = p->moved / NET_PROGRESS_GRAIN + 1, last = moved / NET_PROGRESS_GRAIN;
  if (last >= first + NET_PROGRESS_MARKS) first = last - NET_PROGRESS_MARKS + 1;
  for (uint32_t k = first; k <= last; k++) p->reached_at[k % NET_PROGRESS_MARKS] = net_ticks();
  p->moved = moved;
}

// Whether the journey has failed: less than NET_PROGRESS_BYTES (to within a grain) moved in the
// last progress_ms, or it took too long in all.
static bool progress_failed(const NetProgress* p) {
  if (since(p->began) >= static_cast<uint64_t>(net_limits.state_ms)) return true;
  uint64_t window = static_cast<uint64_t>(net_limits.progress_ms);
  if (p->moved < NET_PROGRESS_BYTES) return since(p->began) >= window;
  // Since when the last NET_PROGRESS_BYTES have been on their way: the first multiple of the
  // grain above what had moved before them.
  uint32_t k = (p->moved - NET_PROGRESS_BYTES) / NET_PROGRESS_GRAIN + 1;
  return since(p->reached_at[k % NET_PROGRESS_MARKS]) >= window;
}

static unsigned progress_percent(const NetProgress* p) {
  return p->len ? static_cast<unsigned>(uint64_t(p->moved) * 100 / p->len) : 0;
}

// "123 of 273141 bytes in 10 seconds": how far a failed journey came.
static void progress_told(const NetProgress* p, char* out, size_t size) {
  std::snprintf(out, size, "%u of %u bytes in %g seconds", p->moved, p->len, double(since(p->began) / 100) / 10);
}

// Lines about refused, evicted and failed connections: one of each kind per NET_LOG_EVERY_MS,
// the next one shown telling how many were not, so that no peer can fill the log.
static const char* const kLogKinds[NET_LOG_KINDS] = {
    "rejected a connection (not this game)",
    "rejected a connection (different ROM)",
    "rejected a connection (another player is joining)",
    "rejected a connection (already playing with a partner)",
    "rejected a connection (too many connections from one address)",
    "rejected a connection (too many connections at once)",
    "rejected a connection (a join from its address failed)",
    "could not send the game to the joining player",
    "the joining player did not start the game",
};

__attribute__((format(printf, 3, 4))) static void log_line(Net* n, NetLogKind kind, const char* fmt, ...) {
  NetLogGate* g = &n->log[kind];
  uint64_t now = net_ticks();
  if (now < g->next) {
    g->unshown++;
    return;
  }
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof(line), fmt, args);
  va_end(args);
  if (g->unshown) std::printf("online: %s [%u more not shown]\n", line, g->unshown);
  else std::printf("online: %s\n", line);
  g->unshown = 0;
  g->next = now + NET_LOG_EVERY_MS;
}

static void log_refusal(Net* n, NetLogKind kind) { log_line(n, kind, "%s", kLogKinds[kind]); }

// The lines held back when the record closes, so that the log tells them all.
static void log_unshown(Net* n) {
  for (int k = 0; k < NET_LOG_KINDS; k++) {
    if (n->log[k].unshown)
      std::printf("online: %u more \"%s\" not shown\n", n->log[k].unshown, kLogKinds[k]);
    n->log[k] = {};
  }
}

static NetBar* bar_of(Net* n, uint32_t from) {
  for (int i = 0; i < n->bars; i++)
    if (n->bar[i].from == from) return &n->bar[i];
  return nullptr;
}

// Milliseconds for which joins from the address are still refused; 0 when they are not.
static uint64_t barred_for(Net* n, uint32_t from) {
  NetBar* b = bar_of(n, from);
  uint64_t now = net_ticks();
  return b && b->until > now ? b->until - now : 0;
}

// A join from the address ended without a game: its joins are refused for a while, longer each
// time. The table keeps the addresses refused longest when it is full. Returns the time.
static uint64_t bar(Net* n, uint32_t from) {
  NetBar* b = bar_of(n, from);
  if (!b) {
    if (n->bars < NET_MAX_BARS) {
      b = &n->bar[n->bars++];
    } else {
      b = &n->bar[0];
      for (NetBar& e : n->bar)
        if (e.until < b->until) b = &e;
    }
    *b = {from, 0, 0};
  }
  uint64_t ms = NET_BAR_FIRST_MS;
  for (uint32_t i = 0; i < b->strikes && ms < NET_BAR_LONGEST_MS; i++) ms *= 2;
  if (ms > NET_BAR_LONGEST_MS) ms = NET_BAR_LONGEST_MS;
  b->strikes++;
  b->until = net_ticks() + ms;
  return ms;
}

// A game with the address was played: what its earlier joins did is forgotten.
static void unbar(Net* n, uint32_t from) {
  if (NetBar* b = bar_of(n, from)) *b = n->bar[--n->bars];
}

// "; joins from 1.2.3.4 refused for 2 minutes", told with the failure that bars the address.
static void bar_told(Net* n, uint32_t from, char* out, size_t size) {
  char addr[16];
  dotted(from, addr, sizeof(addr));
  uint64_t minutes = bar(n, from) / 60000;
  std::snprintf(out, size, "; joins from %s refused for %u minute%s", addr, unsigned(minutes), minutes == 1 ? "" : "s");
}

// Milliseconds the partner has kept a held frame waiting: since its last word or since the
// hold began, whichever is later (this side's own stalls before the hold do not count).
static uint64_t waited_for_partner(const Net* n) {
  uint64_t from = std::max(n->heard_at, n->held_since), now = net_ticks();
  return now > from ? now - from : 0;
}

static void put_header(uint8_t* p, uint8_t type, uint32_t len) {
  p[0] = type;
  put32(p + 1, len);
}

// One framed message; the small ones go out as a single segment.
static NetIoResult send_msg(net_socket s, uint8_t type, const void* payload, uint32_t len, uint64_t deadline) {
  uint8_t buf[5 + 16];
  put_header(buf, type, len);
  if (len <= 16) {
    if (len) std::memcpy(buf + 5, payload, len);
    return net_send_all(s, buf, 5 + len, deadline);
  }
  NetIoResult r = net_send_all(s, buf, 5, deadline);
  return r != NET_IO_OK ? r : net_send_all(s, payload, len, deadline);
}

static void begin_lockstep(Net* n) {
  n->state = NET_PLAYING;
  n->frame = 0;
  n->rx_len = 0;
  n->desyncs = 0;
  std::memset(n->have_remote, 0, sizeof(n->have_remote));
  for (int i = 0; i < NET_HASH_SLOTS; i++) n->my_hash_frame[i] = n->their_hash_frame[i] = NET_NO_FRAME;
  // The first frames run with no buttons on both sides, without waiting.
  for (int f = 0; f < n->delay; f++) {
    n->local[f] = 0;
    n->remote[f] = 0;
    n->have_remote[f] = true;
  }
  n->sent_upto = static_cast<uint32_t>(n->delay);
  n->recv_upto = static_cast<uint32_t>(n->delay);
  n->their_last_hash = NET_NO_FRAME;
  n->heard_at = net_ticks();
  n->heard_first = false;
  n->held = false;
  if (n->is_host) lan_announce_stop();
  std::snprintf(n->status, sizeof(n->status), "online %s - player %d", n->is_host ? "host" : "guest",
                n->is_host ? 1 : 2);
  std::printf("online: connected, playing as player %d (input delay %d frames)\n", n->is_host ? 1 : 2,
              n->delay);
}

// Lockstep is over: a host waits for a new guest, a guest plays on alone.
static void end_link(Net* n) {
  net_close_socket(&n->sock);
  if (n->is_host && n->listen_sock != NET_NO_SOCKET) {
    n->state = NET_HOST_WAITING;
    std::snprintf(n->status, sizeof(n->status), "partner left - %s", n->wait_status);
  } else {
    n->state = NET_LOST;
    std::snprintf(n->status, sizeof(n->status), "partner disconnected");
  }
}

// A guest that took the state but never said a word: its address is barred for a while, and
// the host waits as before.
static void not_started(Net* n, const char* reason) {
  char barred[64];
  bar_told(n, n->partner_from, barred, sizeof(barred));
  log_line(n, NET_LOG_NOT_STARTED, "%s (%s)%s", kLogKinds[NET_LOG_NOT_STARTED], reason, barred);
  end_link(n);
  std::snprintf(n->status, sizeof(n->status), "%s", n->wait_status);
}

static void lose(Net* n, const char* reason) {
  if (n->state == NET_PLAYING && n->is_host && !n->heard_first) return not_started(n, reason);
  if (n->state == NET_PLAYING)
    std::printf("online: connection lost (%s) - continuing single-player\n", reason);
  end_link(n);
}

bool net_host_listen(Net* n, int port, int delay) {
  clear(n);
  n->delay = delay < 1 ? 1 : delay > NET_MAX_DELAY ? NET_MAX_DELAY : delay;
  n->is_host = true;
  n->port = port;
  net_socket s = net_tcp_socket();
  if (s == NET_NO_SOCKET) return false;
  int err = 0;
  if (port < 0 || port > 65535)
    err = EINVAL;
  else if (!net_bind(s, port, net_loopback_only) || listen(s, NET_LISTEN_BACKLOG) != 0)
    err = errno;
  if (err) {
    std::printf("online: cannot listen on port %d (error %d)\n", port, err);
    net_close_socket(&s);
    return false;
  }
  if (port == 0) {  // an ephemeral port: show the one the system picked
    sockaddr_in a = {};
    socklen_t len = sizeof(a);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0) n->port = ntohs(a.sin_port);
  }
  n->listen_sock = s;
  n->state = NET_HOST_WAITING;
  char addr[32];  // dotted IPv4
  lan_best_address(addr, sizeof(addr), nullptr);
  std::snprintf(n->wait_status, sizeof(n->wait_status), "hosting at %s:%d - waiting for player 2", addr,
                n->port);
  std::snprintf(n->join_status, sizeof(n->join_status), "hosting at %s:%d - player 2 is joining", addr, n->port);
  std::snprintf(n->status, sizeof(n->status), "%s", n->wait_status);
  std::printf("online: hosting on port %d, waiting for player 2\n", n->port);
  return true;
}

// Closes arrival i (telling why, unless kind is NET_LOG_KINDS); the rest stay oldest first.
static void drop_arrival(Net* n, int i, NetLogKind kind) {
  if (kind != NET_LOG_KINDS) log_refusal(n, kind);
  net_close_socket(&n->arrival[i].sock);
  std::memmove(&n->arrival[i], &n->arrival[i + 1], sizeof(NetArrival) * static_cast<size_t>(n->arrivals - i - 1));
  n->arrival[--n->arrivals].sock = NET_NO_SOCKET;
}

static void drop_arrivals(Net* n, NetLogKind kind) {
  while (n->arrivals > 0) drop_arrival(n, 0, kind);
}

static void end_state_send(NetStateSend* j) {
  net_close_socket(&j->sock);
  std::free(j->msg);
  j->msg = nullptr;
}

// Connections beyond the guest being let in (or the partner) are closed at once: their guest
// learns that the host closed the connection instead of waiting out its time-out.
static void turn_away_others(Net* n, NetLogKind kind) {
  for (;;) {
    uint32_t from;
    net_socket c = net_accept(n->listen_sock, &from);
    if (c == NET_NO_SOCKET) return;
    log_refusal(n, kind);
    net_close_socket(&c);
  }
}

// The hello as far as it has come: NET_LOG_KINDS while it may still become acceptable or once
// it is, else the kind of refusal. *done tells the two apart.
static NetLogKind read_hello(NetArrival* a, bool* done) {
  *done = false;
  for (;;) {
    uint32_t want = a->got < 5 ? 5 : sizeof(a->hello);
    if (a->got == want) break;
    size_t got;
    if (net_recv_some(a->sock, a->hello + a->got, want - a->got, &got) != NET_IO_OK) return NET_LOG_NOT_THIS_GAME;
    if (got == 0) return net_ticks() >= a->deadline ? NET_LOG_NOT_THIS_GAME : NET_LOG_KINDS;
    a->got += static_cast<uint32_t>(got);
    if (a->got == 5 && (a->hello[0] != MSG_HELLO || get32(a->hello + 1) != kHelloLength))
      return NET_LOG_NOT_THIS_GAME;
  }
  const uint8_t* payload = a->hello + 5;
  if (std::memcmp(payload, kHelloTag, sizeof(kHelloTag)) != 0) return NET_LOG_NOT_THIS_GAME;
  if (get32(payload + 8) != net_rom_crc) return NET_LOG_DIFFERENT_ROM;
  *done = true;
  return NET_LOG_KINDS;
}

// Reads arrival i's hello as far as it has come; true when it is a valid one. A refused
// arrival is closed and removed.
static bool hello_valid(Net* n, int i, bool* removed) {
  bool done;
  NetLogKind why = read_hello(&n->arrival[i], &done);
  *removed = why != NET_LOG_KINDS;
  if (*removed) drop_arrival(n, i, why);
  return done;
}

static int arrivals_from(const Net* n, uint32_t from) {
  int count = 0;
  for (int i = 0; i < n->arrivals; i++) count += n->arrival[i].from == from;
  return count;
}

// A new connection is closed at once when its address is barred, or already holds its share
// of the places; true when it may wait for its hello.
static bool may_arrive(Net* n, net_socket* c, uint32_t from) {
  NetLogKind why = NET_LOG_KINDS;
  uint64_t left = barred_for(n, from);
  if (left) why = NET_LOG_BARRED;
  else if (arrivals_from(n, from) >= NET_MAX_ARRIVALS_FROM_ONE) why = NET_LOG_CROWDED;
  if (why == NET_LOG_KINDS) return true;
  if (why == NET_LOG_BARRED) {
    char addr[16];
    dotted(from, addr, sizeof(addr));
    unsigned seconds = unsigned((left + 999) / 1000);
    log_line(n, why, "rejected a connection (a join from %s failed: refused for %u more second%s)", addr, seconds,
             seconds == 1 ? "" : "s");
  } else {
    log_refusal(n, why);
  }
  net_close_socket(c);
  return false;
}

// Every waiting connection's hello as far as it has come, oldest first, then the new
// connections, each read at once (its hello is often in already); when all places are taken
// the oldest gives its place up, unless its hello has come meanwhile. The index of the first
// valid hello, or -1.
static int admit(Net* n) {
  for (int i = 0; i < n->arrivals;) {
    bool removed;
    if (hello_valid(n, i, &removed)) return i;
    if (!removed) i++;
  }
  for (;;) {
    uint32_t from;
    net_socket c = net_accept(n->listen_sock, &from);
    if (c == NET_NO_SOCKET) return -1;
    if (!may_arrive(n, &c, from)) continue;
    net_tune_connection(c);
    if (n->arrivals == NET_MAX_ARRIVALS) {
      bool removed;
      if (hello_valid(n, 0, &removed)) {
        log_refusal(n, NET_LOG_JOINING);
        net_close_socket(&c);
        return 0;
      }
      if (!removed) drop_arrival(n, 0, NET_LOG_EVICTED);
    }
    int i = n->arrivals++;
    NetArrival* a = &n->arrival[i];
    std::memset(a, 0, sizeof(*a));
    a->sock = c;
    a->from = from;
    a->deadline = deadline_in(net_limits.hello_ms);
    bool removed;
    if (hello_valid(n, i, &removed)) return i;
  }
}

// The framed state message of the machine as it is now, with the input delay in front.
static bool take_state(NetStateSend* j, Snes* snes, int delay) {
  int size = net_save_state(snes, nullptr);
  if (size <= 0 || static_cast<uint32_t>(size) >= NET_MAX_MESSAGE) return false;
  uint32_t len = 5 + 1 + static_cast<uint32_t>(size);
  j->msg = static_cast<uint8_t*>(std::malloc(len));
  if (!j->msg) return false;
  put_header(j->msg, MSG_STATE, 1 + static_cast<uint32_t>(size));
  j->msg[5] = static_cast<uint8_t>(delay);
  if (net_save_state(snes, j->msg + 6) != size) return false;
  j->len = len;
  j->sent = 0;
  return true;
}

// The state did not reach the guest. When the guest is to blame its address is barred.
static void state_not_sent(Net* n, const char* why, bool guests_fault) {
  char barred[64] = "";
  if (guests_fault) bar_told(n, n->joining.from, barred, sizeof(barred));
  log_line(n, NET_LOG_NOT_SENT, "%s (%s)%s", kLogKinds[NET_LOG_NOT_SENT], why, barred);
  end_state_send(&n->joining);
}

// Arrival i said a valid hello: it takes the slot, every other waiting connection is closed,
// and the state of this moment starts on its way.
static void start_state_send(Net* n, int i, Snes* snes) {
  NetStateSend* j = &n->joining;
  j->sock = n->arrival[i].sock;
  j->from = n->arrival[i].from;
  n->arrival[i].sock = NET_NO_SOCKET;
  drop_arrival(n, i, NET_LOG_KINDS);
  drop_arrivals(n, NET_LOG_JOINING);
  if (!take_state(j, snes, n->delay)) return state_not_sent(n, "the game state could not be taken", false);
  progress_begin(&j->way, j->len);
}

// One step of the state's way that never waits; true when all of it has reached the guest
// and lockstep has begun. What waits in this system's queue has not reached it.
static bool step_state_send(Net* n) {
  NetStateSend* j = &n->joining;
  while (j->sent < j->len) {
    size_t went;
    if (net_send_some(j->sock, j->msg + j->sent, j->len - j->sent, &went) != NET_IO_OK) {
      int err = net_last_error();
      char why[128];
      if (err == EPIPE || err == ECONNRESET) std::snprintf(why, sizeof(why), "the player closed the connection");
      else std::snprintf(why, sizeof(why), "network error: %s", std::strerror(err));
      state_not_sent(n, why, true);
      return false;
    }
    if (went == 0) break;
    j->sent += static_cast<uint32_t>(went);
  }
  int queued = net_unacked(j->sock);
  if (queued < 0 || static_cast<uint32_t>(queued) > j->sent) queued = 0;
  progress_moved(&j->way, j->sent - static_cast<uint32_t>(queued));
  if (j->way.moved < j->len) {
    if (progress_failed(&j->way)) {
      char why[128], told[80];
      progress_told(&j->way, told, sizeof(told));
      std::snprintf(why, sizeof(why), "it took %s", told);
      state_not_sent(n, why, true);
    }
    return false;
  }
  n->sock = j->sock;
  n->partner_from = j->from;
  j->sock = NET_NO_SOCKET;
  end_state_send(j);
  begin_lockstep(n);
  return true;
}

bool net_host_poll(Net* n, Snes* snes) {
  if (n->state == NET_PLAYING) return true;
  if (n->state != NET_HOST_WAITING) return false;
  lan_announce(n->port, 2, 1);
  if (n->joining.sock != NET_NO_SOCKET) {
    turn_away_others(n, NET_LOG_JOINING);
  } else {
    int i = admit(n);
    if (i < 0) return false;
    start_state_send(n, i, snes);
    if (n->joining.sock == NET_NO_SOCKET) return false;
  }
  return step_state_send(n);
}

bool net_host_joining(const Net* n) { return n->state == NET_HOST_WAITING && n->joining.sock != NET_NO_SOCKET; }

// A failed join prints its line and closes the socket; the record keeps the line (after its
// "online: ") in status, so the caller may show the user the same reason.
__attribute__((format(printf, 3, 4))) static bool join_fail(Net* n, net_socket* s, const char* fmt, ...) {
  char line[sizeof(n->status) + 8];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof(line), fmt, args);
  va_end(args);
  std::printf("%s\n", line);
  const char* prefix = "online: ";
  size_t skip = std::strncmp(line, prefix, std::strlen(prefix)) == 0 ? std::strlen(prefix) : 0;
  std::snprintf(n->status, sizeof(n->status), "%s", line + skip);
  n->receiving = false;
  net_close_socket(s);
  return false;
}

// Receives len bytes of the state's journey: NET_IO_TIMEOUT when too little came lately or it
// took too long in all, NET_IO_STOPPED when the caller's watch ended the join.
static NetIoResult receive_state(Net* n, net_socket s, uint8_t* buf, uint32_t len) {
  NetProgress* way = &n->joining.way;
  uint64_t ticked = net_ticks();
  for (uint32_t got = 0; got < len;) {
    if (progress_failed(way)) return NET_IO_TIMEOUT;
    size_t done;
    NetIoResult r = net_recv_within(s, buf + got, len - got, &done, 0);
    if (r == NET_IO_OK && done == 0) {
      // Nothing waiting: the caller's turn, then a wait for more.
      if (net_join_watch.tick && !net_join_watch.tick(net_join_watch.ctx, n)) return NET_IO_STOPPED;
      ticked = net_ticks();
      if (progress_failed(way)) return NET_IO_TIMEOUT;
      r = net_recv_within(s, buf + got, len - got, &done, 100);
    } else if (net_join_watch.tick && since(ticked) >= 100) {
      if (!net_join_watch.tick(net_join_watch.ctx, n)) return NET_IO_STOPPED;
      ticked = net_ticks();
    }
    if (r != NET_IO_OK) return r;
    got += static_cast<uint32_t>(done);
    progress_moved(way, way->moved + static_cast<uint32_t>(done));
  }
  return NET_IO_OK;
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  clear(n);
  char host[256];
  std::snprintf(host, sizeof(host), "%s", address ? address : "");
  char port[16] = "7845";
  if (char* colon = std::strrchr(host, ':')) {
    std::snprintf(port, sizeof(port), "%s", colon + 1);
    *colon = 0;
  }
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  net_socket s = NET_NO_SOCKET;
  if (host[0] == 0 || getaddrinfo(host, port, &hints, &res) != 0 || !res) {
    if (res) freeaddrinfo(res);
    return join_fail(n, &s, "online: cannot find %s", host);
  }
  std::printf("online: connecting to %s:%s ...\n", host, port);
  s = net_tcp_socket();
  bool connected = false;
  if (s != NET_NO_SOCKET) {
    int r = connect(s, res->ai_addr, res->ai_addrlen);
    connected = r == 0 || (errno == EINPROGRESS && net_wait_connected(s, timeout_ms));
  }
  freeaddrinfo(res);
  if (!connected) return join_fail(n, &s, "online: no answer from %s:%s", host, port);
  net_tune_connection(s);

  static const char kNoGame[] = "online: the host did not send the game (is it running this same ROM?)";
  static const char kNoLoad[] = "online: could not load the host's game state";
  std::snprintf(n->join_status, sizeof(n->join_status), "joining %.64s:%s", host, port);
  NetProgress* way = &n->joining.way;
  progress_begin(way, 0);
  n->receiving = true;
  uint8_t hello[kHelloLength];
  std::memcpy(hello, kHelloTag, sizeof(kHelloTag));
  put32(hello + 8, net_rom_crc);
  uint8_t header[5] = {};
  uint8_t* payload = nullptr;
  NetIoResult r = send_msg(s, MSG_HELLO, hello, sizeof(hello), way->began + static_cast<uint64_t>(net_limits.state_ms));
  if (r == NET_IO_OK) r = receive_state(n, s, header, sizeof(header));
  uint32_t len = get32(header + 1);
  if (r == NET_IO_OK) {
    if (header[0] != MSG_STATE || len <= 1 || len > NET_MAX_MESSAGE) return join_fail(n, &s, "%s", kNoGame);
    // Only a state of exactly this console's size can be one (same image, same program).
    int expected = net_save_state(snes, nullptr);
    if (expected <= 0 || len != 1 + static_cast<uint32_t>(expected)) return join_fail(n, &s, "%s", kNoLoad);
    payload = static_cast<uint8_t*>(std::malloc(len));
    if (!payload) return join_fail(n, &s, "%s", kNoLoad);
    way->len = 5 + len;
    r = receive_state(n, s, payload, len);
  }
  if (r != NET_IO_OK) {
    std::free(payload);
    if (r == NET_IO_TIMEOUT && way->len == 0)
      return join_fail(n, &s, "online: no game state arrived from the host within %g seconds",
                       std::min(net_limits.progress_ms, net_limits.state_ms) / 1000.0);
    if (r == NET_IO_TIMEOUT) {
      char told[80];
      progress_told(way, told, sizeof(told));
      return join_fail(n, &s, "online: the game state came too slowly from the host (%s)", told);
    }
    if (r == NET_IO_STOPPED) return join_fail(n, &s, "online: the join was given up before the game arrived");
    // A reset is the host closing too: it does so when it hangs up with our hello unread.
    return join_fail(n, &s, "online: the host closed the connection (it may be running another ROM, or already "
                            "have a partner)");
  }
  int delay = payload[0];
  bool loaded = delay >= 1 && delay <= NET_MAX_DELAY &&
                net_load_state(snes, payload + 1, static_cast<int>(len - 1));
  std::free(payload);
  if (!loaded) return join_fail(n, &s, "%s", kNoLoad);
  n->receiving = false;
  n->delay = delay;
  n->sock = s;
  n->is_host = false;
  begin_lockstep(n);
  return true;
}

static bool send_lockstep(Net* n, uint8_t type, const uint8_t* payload, uint32_t len) {
  return send_msg(n->sock, type, payload, len, deadline_in(net_limits.send_ms)) == NET_IO_OK;
}

// Applies one complete lockstep message; a counter out of range ends lockstep.
static void apply_message(Net* n, uint8_t type, const uint8_t* p, uint32_t len) {
  // How far ahead of this side an honest partner's counters can be.
  uint32_t ahead = 2 * static_cast<uint32_t>(n->delay) + 1;
  if (type == MSG_INPUT && len == 6) {
    uint32_t f = get32(p);
    if (f != n->recv_upto || f - n->frame > ahead) return lose(n, "bad message from partner");
    n->remote[f & 0xFF] = get16(p + 4);
    n->have_remote[f & 0xFF] = true;
    n->recv_upto++;
  } else if (type == MSG_HASH && len == 8) {
    uint32_t f = get32(p);
    bool later = n->their_last_hash == NET_NO_FRAME || f > n->their_last_hash;
    if (f % NET_HASH_EVERY != 0 || !later || f > n->frame + ahead) return lose(n, "bad message from partner");
    int slot = static_cast<int>((f / NET_HASH_EVERY) % NET_HASH_SLOTS);
    n->their_hash_frame[slot] = f;
    n->their_hash[slot] = get32(p + 4);
    n->their_last_hash = f;
  } else if (type == MSG_BYE && len == 0) {
    lose(n, "partner left");
  }
  // Any other type, or a known type with another length, is skipped.
}

static void drain(Net* n) {
  // How the stream ended, told only after the bytes before the end: a goodbye among them says why.
  const char* ended = nullptr;
  for (;;) {
    if (n->rx_len >= NET_RX_SIZE) return lose(n, "receive buffer full");
    ssize_t r = recv(n->sock, n->rx + n->rx_len, static_cast<size_t>(NET_RX_SIZE - n->rx_len), MSG_DONTWAIT);
    if (r == 0) {
      ended = "partner closed the game";
      break;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) ended = "network error";
      break;
    }
    n->rx_len += static_cast<int>(r);
  }
  int pos = 0;
  while (n->state == NET_PLAYING && n->rx_len - pos >= 5) {
    uint8_t type = n->rx[pos];
    uint32_t len = get32(n->rx + pos + 1);
    if (len > static_cast<uint32_t>(NET_RX_SIZE - 5)) return lose(n, "receive buffer full");
    if (static_cast<uint32_t>(n->rx_len - pos - 5) < len) break;
    apply_message(n, type, n->rx + pos + 5, len);
    n->heard_at = net_ticks();
    pos += 5 + static_cast<int>(len);
    if (n->state == NET_PLAYING && n->is_host && !n->heard_first) {
      n->heard_first = true;  // a game with it is under way
      unbar(n, n->partner_from);
    }
  }
  if (n->state != NET_PLAYING) return;
  if (ended) return lose(n, ended);
  std::memmove(n->rx, n->rx + pos, static_cast<size_t>(n->rx_len - pos));
  n->rx_len -= pos;
}

bool net_next_frame(Net* n, uint16_t local_buttons, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  if (n->is_host && n->listen_sock != NET_NO_SOCKET) turn_away_others(n, NET_LOG_PLAYING);
  drain(n);
  if (n->state != NET_PLAYING) return false;
  if (n->frame + static_cast<uint32_t>(n->delay) >= n->sent_upto) {
    n->local[n->sent_upto & 0xFF] = local_buttons;
    uint8_t msg[6];
    put32(msg, n->sent_upto);
    put16(msg + 4, local_buttons);
    if (!send_lockstep(n, MSG_INPUT, msg, sizeof(msg))) {
      lose(n, "send failed");
      return false;
    }
    n->sent_upto++;
  }
  int i = n->frame & 0xFF;
  if (!n->have_remote[i]) {
    if (!n->held) {
      n->held = true;
      n->held_since = net_ticks();
    }
    if (n->is_host && !n->heard_first) {
      if (since(n->heard_at) >= static_cast<uint64_t>(net_limits.first_ms)) {
        char why[64];
        std::snprintf(why, sizeof(why), "no word from it within %g seconds of the game state",
                      net_limits.first_ms / 1000.0);
        not_started(n, why);
      }
    } else if (waited_for_partner(n) >= static_cast<uint64_t>(net_limits.silence_ms)) {
      char barred[64] = "";
      if (n->is_host && n->recv_upto < NET_SHORT_GAME_FRAMES) bar_told(n, n->partner_from, barred, sizeof(barred));
      std::printf("online: no word from the partner for %g seconds%s\n", net_limits.silence_ms / 1000.0, barred);
      end_link(n);
    }
    return false;
  }
  n->held = false;
  n->have_remote[i] = false;
  *p1 = n->is_host ? n->local[i] : n->remote[i];
  *p2 = n->is_host ? n->remote[i] : n->local[i];
  n->frame++;
  return true;
}

void net_after_frame(Net* n, Snes* snes) {
  if (n->state != NET_PLAYING) return;
  uint32_t f = n->frame - 1;
  int slot = static_cast<int>((f / NET_HASH_EVERY) % NET_HASH_SLOTS);
  if (n->frame > 0 && f % NET_HASH_EVERY == 0 && n->my_hash_frame[slot] != f) {
    uint32_t h = net_ram_hash(snes);
    n->my_hash_frame[slot] = f;
    n->my_hash[slot] = h;
    uint8_t msg[8];
    put32(msg, f);
    put32(msg + 4, h);
    send_lockstep(n, MSG_HASH, msg, sizeof(msg));  // a broken link shows at the next frame
  }
  for (int s = 0; s < NET_HASH_SLOTS; s++) {
    if (n->my_hash_frame[s] == NET_NO_FRAME || n->my_hash_frame[s] != n->their_hash_frame[s]) continue;
    uint32_t at = n->my_hash_frame[s];
    if (n->my_hash[s] != n->their_hash[s]) {
      n->desyncs++;
      std::printf("online: DESYNC at frame %u (game RAM differs between the two PCs)\n", at);
      std::snprintf(n->status, sizeof(n->status), "online - DESYNC at frame %u", at);
    }
    n->hash_frame = at;
    n->my_hash_frame[s] = n->their_hash_frame[s] = NET_NO_FRAME;
  }
}

void net_close(Net* n) {
  lan_announce_stop();
  // A record in NET_OFF owns no socket; a merely zeroed one must not close descriptor 0.
  if (n->state == NET_OFF) return;
  if (n->sock != NET_NO_SOCKET) {
    if (n->state == NET_PLAYING) {
      send_msg(n->sock, MSG_BYE, nullptr, 0, deadline_in(net_limits.bye_ms));
      shutdown(n->sock, SHUT_WR);
      // Unread bytes would turn the close into a reset that can overtake the goodbye.
      uint8_t sink[4096];
      while (recv(n->sock, sink, sizeof(sink), MSG_DONTWAIT) > 0) {
      }
    }
    net_close_socket(&n->sock);
  }
  drop_arrivals(n, NET_LOG_KINDS);
  end_state_send(&n->joining);
  net_close_socket(&n->listen_sock);
  log_unshown(n);
  n->state = NET_OFF;
}

void net_title(const Net* n, char* out, size_t size) {
  if (net_host_joining(n) || n->receiving) {
    std::snprintf(out, size, "%s - %u %%", n->join_status, progress_percent(&n->joining.way));
    return;
  }
  if (n->state == NET_PLAYING && n->held) {
    // Brief holds are the network's usual jitter: only a wait the player notices is told.
    uint64_t waited = waited_for_partner(n);
    if (waited >= 1000) {
      std::snprintf(out, size, "%s - waiting for the partner (%u s)", n->status, static_cast<unsigned>(waited / 1000));
      return;
    }
  }
  std::snprintf(out, size, "%s", n->status);
}
