// Lockstep play over TCP: hello, state, input, hash and bye messages between two PCs. Who may
// join a host, and what a guest turned away is told, is net_admission's.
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
#include "src/net_resolve.h"
#include "src/net_socket.h"

bool net_loopback_only = false;
uint32_t net_rom_crc = 0;
// The state may take two minutes on a slow link, as long as it keeps coming; a partner in
// lockstep may keep this side waiting 15 s for its next input while a frame is held for it.
NetLimits net_limits = {5000, 120000, 1000, 1000, 15000, 10000, 5000};
NetJoinWatch net_join_watch = {nullptr, nullptr};
int (*net_save_state)(Snes*, uint8_t*) = snes_saveState;
bool (*net_load_state)(Snes*, const uint8_t*, int) = snes_loadState;

static void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
static uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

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

// Milliseconds the partner has kept a held frame waiting: since its last input or since the
// hold began, whichever is later (this side's own stalls before the hold do not count).
static uint64_t waited_for_partner(const Net* n) { return net_since(std::max(n->heard_at, n->held_since)); }

static void put_header(uint8_t* p, uint8_t type, uint32_t len) {
  p[0] = type;
  net_put32(p + 1, len);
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
  n->played_ms = 0;
  n->unheard_ms = 0;
  n->served_at = net_ticks();
  n->away_ms = 0;
  n->back_at = 0;
  if (n->is_host) lan_announce_stop();
  std::snprintf(n->status, sizeof(n->status), "online %s - player %d", n->is_host ? "host" : "guest",
                n->is_host ? 1 : 2);
  std::printf("online: connected, playing as player %d (input delay %d frames)\n", n->is_host ? 1 : 2,
              n->delay);
}

// A host that still listens waits for a new guest once its partner is gone.
static bool hosting_on(const Net* n) { return n->is_host && n->listen_sock != NET_NO_SOCKET; }

// Lockstep is over: a host waits for a new guest, a guest plays on alone; the title says what
// became of the partner (`what`, or by default that it left).
static void end_link(Net* n, const char* what = nullptr) {
  net_close_socket(&n->sock);
  if (hosting_on(n)) {
    n->state = NET_HOST_WAITING;
    std::snprintf(n->status, sizeof(n->status), "%s - %s", what ? what : "partner left", n->wait_status);
  } else {
    n->state = NET_LOST;
    std::snprintf(n->status, sizeof(n->status), "%s", what ? what : "partner disconnected");
  }
}

// What the end of a guest's join or game costs its address on the host.
struct NetCost {
  NetByeCost what;
  uint32_t bar_s;  // the bar's seconds (NET_COST_BARRED)
};

// A goodbye that says why this side leaves (at most NET_BYE_NO_WORD_LENGTH bytes), then the close.
static void say_bye(net_socket* s, const uint8_t* why, uint32_t len) {
  uint8_t bye[5 + NET_BYE_NO_WORD_LENGTH];
  put_header(bye, MSG_BYE, len);
  std::memcpy(bye + 5, why, len);
  size_t went;  // one short message into an idle connection: it goes at once, or not at all
  net_send_some(*s, bye, 5 + len, &went);
  net_close_after_sending(s);
}

// This side stops waiting for its partner's word after `waited_ms`: the partner, back, is told so,
// and a guest what that costs its address.
static void say_no_word(Net* n, uint64_t waited_ms, NetCost cost) {
  uint8_t why[NET_BYE_NO_WORD_LENGTH] = {NET_BYE_NO_WORD};
  net_put32(why + 1, static_cast<uint32_t>(waited_ms));
  why[5] = cost.what;
  net_put32(why + 6, cost.bar_s);
  say_bye(&n->sock, why, sizeof(why));
}

// The guest had not yet played ten seconds: whatever ends the game now, it was no game.
static bool short_game(const Net* n) { return n->is_host && n->played_ms < NET_GAME_MS; }

// The join or game of the guest from `from` ended early: a strike against its address, unless
// this PC was away meanwhile. `told` gets what the host's line adds; the result is what it costs.
static NetCost early_end(Net* n, uint32_t from, NetBarCause cause, char* told, size_t size) {
  told[0] = 0;
  if (n->excused) return {NET_COST_NONE, 0};
  uint64_t bar_ms = net_strike_address(n, from, cause, told, size);
  if (!bar_ms) return {NET_COST_FORGIVEN, 0};
  return {NET_COST_BARRED, static_cast<uint32_t>((bar_ms + 999) / 1000)};
}

// A guest that took the state but never sent an input: a strike, and the host waits as before.
// When the host stops waiting for its first word (after `waited_ms`), it tells the guest so.
static void not_started(Net* n, const char* reason, uint64_t waited_ms = 0) {
  char barred[96];
  NetCost cost = early_end(n, n->partner_from, NET_BAR_NOT_STARTED, barred, sizeof(barred));
  if (waited_ms) say_no_word(n, waited_ms, cost);
  net_log_limited(n, NET_LOG_NOT_STARTED, "%s (%s)%s", net_log_words(NET_LOG_NOT_STARTED), reason, barred);
  end_link(n);
  std::snprintf(n->status, sizeof(n->status), "%s", n->wait_status);
}

// Lockstep ends for `reason`; `what` is the title's (see end_link), `cost` what a guest's line adds
// of what the host counts against it.
static void lose(Net* n, const char* reason, const char* what = nullptr, const char* cost = "") {
  if (n->state != NET_PLAYING) return end_link(n, what);
  if (n->is_host && !n->heard_first) return not_started(n, reason);
  char barred[96] = "";
  if (short_game(n)) early_end(n, n->partner_from, NET_BAR_SHORT_GAME, barred, sizeof(barred));
  std::printf("online: connection lost (%s) - %s%s%s\n", reason,
              hosting_on(n) ? "still hosting, waiting for player 2" : "continuing single-player", barred, cost);
  end_link(n, what);
}

// This PC's last pause from its link ended so lately that the partner may have stopped waiting
// for it over that pause: a close without a word is then told as the pause, blaming nobody.
static bool away_lately(const Net* n) {
  return n->away_ms && net_since(n->back_at) < static_cast<uint64_t>(net_limits.silence_ms);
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
  n->served_at = net_ticks();
  char addr[32];  // dotted IPv4
  lan_best_address(addr, sizeof(addr), nullptr);
  std::snprintf(n->wait_status, sizeof(n->wait_status), "hosting at %s:%d - waiting for player 2", addr,
                n->port);
  std::snprintf(n->join_status, sizeof(n->join_status), "hosting at %s:%d - player 2 is joining", addr, n->port);
  std::snprintf(n->status, sizeof(n->status), "%s", n->wait_status);
  std::printf("online: hosting on port %d, waiting for player 2\n", n->port);
  return true;
}

// A journey that ends before the guest has the state is dropped with a reset: the rest of the
// state this system still holds must not reach the guest and start a game nobody hosts.
static void end_state_send(NetStateSend* j) {
  net_abort_socket(&j->sock);
  std::free(j->msg);
  j->msg = nullptr;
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

// The state did not reach the guest: an early end of the guest's (cause), or none when the
// guest is not to blame (cause 0).
static void state_not_sent(Net* n, const char* why, uint8_t cause) {
  char barred[96] = "";
  if (cause) early_end(n, n->joining.from, NetBarCause(cause), barred, sizeof(barred));
  net_log_limited(n, NET_LOG_NOT_SENT, "%s (%s)%s", net_log_words(NET_LOG_NOT_SENT), why, barred);
  end_state_send(&n->joining);
}

// The guest closed while its state came: what it said as it left tells why (a state too slow
// for it is its link's fault only when this PC was not away meanwhile).
static void guest_left(Net* n) {
  NetStateSend* j = &n->joining;
  uint8_t said = net_left_why(j->sock);
  if (said == NET_BYE_TOO_SLOW && !n->excused) {
    char why[128], told[80];
    net_progress_told(&j->way, told, sizeof(told));
    std::snprintf(why, sizeof(why), "its link was too slow: %s", told);
    return state_not_sent(n, why, NET_BAR_STATE_NOT_TAKEN);
  }
  state_not_sent(n, net_left_words(said, n->excused), said == NET_BYE_GIVEN_UP ? NET_BAR_GIVEN_UP : NET_BAR_STATE_LEFT);
}

// Arrival i said a valid hello: it takes the slot, every other waiting connection is turned
// away, and the state of this moment starts on its way.
static void start_state_send(Net* n, int i, Snes* snes) {
  NetStateSend* j = &n->joining;
  n->excused = n->arrival[i].waited;
  net_let_in(n, i, &j->sock, &j->from);
  if (!take_state(j, snes, n->delay)) return state_not_sent(n, "the game state could not be taken", 0);
  net_progress_begin(&j->way, j->len);
}

// One step of the state's way that never waits; true when all of it has reached the guest
// and lockstep has begun. What waits in this system's queue has not reached it; a guest that
// closed or reset is noticed at once, however much of the state the system still holds.
static bool step_state_send(Net* n) {
  NetStateSend* j = &n->joining;
  while (j->sent < j->len) {
    size_t went;
    if (net_send_some(j->sock, j->msg + j->sent, j->len - j->sent, &went) != NET_IO_OK) {
      int err = net_last_error();
      if (err == EPIPE || err == ECONNRESET) {
        guest_left(n);
        return false;
      }
      char why[128];
      std::snprintf(why, sizeof(why), "network error: %s", std::strerror(err));
      state_not_sent(n, why, NET_BAR_STATE_NOT_TAKEN);
      return false;
    }
    if (went == 0) break;
    j->sent += static_cast<uint32_t>(went);
  }
  int queued = net_unacked(j->sock);
  if (queued < 0 || static_cast<uint32_t>(queued) > j->sent) queued = 0;
  net_progress_moved(&j->way, j->sent - static_cast<uint32_t>(queued));
  if (j->way.moved < j->len) {
    if (net_hung_up(j->sock)) {
      guest_left(n);
    } else if (net_progress_failed(&j->way)) {
      char why[128], told[80];
      net_progress_told(&j->way, told, sizeof(told));
      std::snprintf(why, sizeof(why), "it took %s", told);
      state_not_sent(n, why, NET_BAR_STATE_NOT_TAKEN);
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

// Each poll of the network code begins here: the time since the last one was play, or this
// PC's own pause (see NET_AWAY_MS), which nothing under way may be blamed for and which does
// not count as play; the host's own bounds on what waits for a guest stand still for it.
static void poll_begins(Net* n) {
  uint64_t now = net_ticks();
  uint64_t away = now > n->served_at ? now - n->served_at : 0;
  n->poll_began = now;
  n->resumed = away >= NET_AWAY_MS;
  if (n->resumed) {
    if (n->state == NET_PLAYING) {
      n->away_ms = away;
      n->back_at = now;
    }
    if (!n->is_host) return;
    if (n->state == NET_PLAYING || net_host_joining(n)) n->excused = true;
    if (net_host_joining(n)) net_progress_hold(&n->joining.way, away);
    net_arrivals_held(n, away);
    return;
  }
  if (n->state == NET_PLAYING && n->heard_first) n->unheard_ms += away;
}

// The poll's own time is play too: a host that turns a flood of connections away meanwhile is
// serving its link all the while.
static void poll_ends(Net* n) {
  uint64_t now = net_ticks();
  if (n->state == NET_PLAYING && n->heard_first && now > n->poll_began) n->unheard_ms += now - n->poll_began;
  n->served_at = now;
  n->resumed = false;
}

static bool host_poll(Net* n, Snes* snes) {
  lan_announce(n->port, 2, 1);
  if (n->joining.sock != NET_NO_SOCKET) {
    net_turn_away_new(n, NET_LOG_JOINING);
  } else {
    int i = net_admit(n);
    if (i < 0) return false;
    start_state_send(n, i, snes);
    if (n->joining.sock == NET_NO_SOCKET) return false;
  }
  return step_state_send(n);
}

bool net_host_poll(Net* n, Snes* snes) {
  if (n->state != NET_HOST_WAITING) return n->state == NET_PLAYING;
  poll_begins(n);
  bool playing = host_poll(n, snes);
  poll_ends(n);
  return playing;
}

bool net_host_joining(const Net* n) { return n->state == NET_HOST_WAITING && n->joining.sock != NET_NO_SOCKET; }

// The join is over (it failed): the record tells no more of a join under way.
static void join_over(Net* n, net_socket* s) {
  n->connecting = false;
  n->receiving = false;
  net_close_socket(s);
}

// A failed join prints its line and closes the socket; the record keeps the line (after its
// "online: ") in status, so the caller may show the user the same reason, and beside it
// what the player can do.
__attribute__((format(printf, 4, 5))) static bool join_fail(Net* n, net_socket* s, const char* advice,
                                                            const char* fmt, ...) {
  char line[sizeof(n->status) + 8];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof(line), fmt, args);
  va_end(args);
  std::printf("%s\n", line);
  const char* prefix = "online: ";
  size_t skip = std::strncmp(line, prefix, std::strlen(prefix)) == 0 ? std::strlen(prefix) : 0;
  std::snprintf(n->status, sizeof(n->status), "%s", line + skip);
  std::snprintf(n->advice, sizeof(n->advice), "%s", advice);
  join_over(n, s);
  return false;
}

// The join ended so: the line tells the record's reason with what the player can do.
static bool join_told(Net* n, net_socket* s) {
  std::printf("online: %s%s%s\n", n->status, n->advice[0] ? "; " : "", n->advice);
  join_over(n, s);
  return false;
}

// The host said why it turned this PC away.
static bool join_refused(Net* n, net_socket* s, const uint8_t* payload, uint32_t len) {
  net_refusal_told(payload, len, n->status, sizeof(n->status), n->advice, sizeof(n->advice));
  return join_told(n, s);
}

// What an early end costs, for the player who ends a join or a game early.
static void early_ends_told(char* out, size_t size) {
  std::snprintf(out, size,
                "two early ends within %u minutes make the host refuse joins from this address for %u minutes",
                unsigned(NET_STRIKES_KEPT_MS / 60000), unsigned(NET_BAR_FIRST_MS / 60000));
}

// This side ends its join while the state comes: the host hears why before the close.
static void say_leaving(net_socket* s, NetByeWhy why) {
  uint8_t said = why;
  say_bye(s, &said, 1);
}

// The caller's turn while the join waits; false when it ends the join.
static bool watch_says_go_on(const Net* n) { return !net_join_watch.tick || net_join_watch.tick(net_join_watch.ctx, n); }

// Makes the connection within timeout_ms, the caller's watch called between the waits.
static NetIoResult connect_within(const Net* n, net_socket s, const addrinfo* to, int timeout_ms) {
  if (connect(s, to->ai_addr, to->ai_addrlen) == 0) return NET_IO_OK;
  if (errno != EINPROGRESS) return NET_IO_ERROR;
  uint64_t deadline = deadline_in(timeout_ms);
  for (;;) {
    uint64_t left = deadline - std::min(deadline, net_ticks());
    NetIoResult r = net_wait_connected(s, static_cast<int>(std::min<uint64_t>(left, 100)));
    if (r != NET_IO_TIMEOUT) return r;
    if (net_ticks() >= deadline) return NET_IO_TIMEOUT;
    if (!watch_says_go_on(n)) return NET_IO_STOPPED;
  }
}

// Receives len bytes of the state's journey: NET_IO_TIMEOUT when too little came lately or it
// took too long in all, NET_IO_STOPPED when the caller's watch or a request to end the program
// ended the join.
static NetIoResult receive_state(Net* n, net_socket s, uint8_t* buf, uint32_t len) {
  NetProgress* way = &n->joining.way;
  uint64_t ticked = net_ticks();
  for (uint32_t got = 0; got < len;) {
    if (net_progress_failed(way)) return NET_IO_TIMEOUT;
    size_t done;
    NetIoResult r = net_recv_within(s, buf + got, len - got, &done, 0);
    if (r == NET_IO_OK && done == 0) {
      // Nothing waiting: the caller's turn, then a wait for more.
      if (!watch_says_go_on(n)) return NET_IO_STOPPED;
      ticked = net_ticks();
      if (net_progress_failed(way)) return NET_IO_TIMEOUT;
      r = net_recv_within(s, buf + got, len - got, &done, 100);
    } else if (net_since(ticked) >= 100) {
      if (!watch_says_go_on(n)) return NET_IO_STOPPED;
      ticked = net_ticks();
    }
    if (r != NET_IO_OK) return r;
    got += static_cast<uint32_t>(done);
    net_progress_moved(way, way->moved + static_cast<uint32_t>(done));
  }
  return NET_IO_OK;
}

bool net_address_ipv6(const char* address) {
  const char* colon = std::strchr(address, ':');
  return address[0] == '[' || (colon && std::strchr(colon + 1, ':'));
}

bool net_join(Net* n, const char* address, Snes* snes, int timeout_ms) {
  clear(n);
  if (address && net_address_ipv6(address)) {
    net_socket none = NET_NO_SOCKET;
    std::snprintf(n->status, sizeof(n->status), "IPv6 addresses are not taken");
    std::snprintf(n->advice, sizeof(n->advice), "give the host's IPv4 address or its name");
    return join_told(n, &none);
  }
  char host[256];
  std::snprintf(host, sizeof(host), "%s", address ? address : "");
  char port[16] = "7845";
  if (char* colon = std::strrchr(host, ':')) {
    std::snprintf(port, sizeof(port), "%s", colon + 1);
    *colon = 0;
  }
  net_socket s = NET_NO_SOCKET;
  // The name's lookup is the first part of the connection's wait, watched and told as it is.
  std::snprintf(n->join_status, sizeof(n->join_status), "connecting to %.60s:%s ...", host, port);
  n->connecting = true;
  addrinfo* res = nullptr;
  auto go_on = [](void* net) { return watch_says_go_on(static_cast<const Net*>(net)); };
  NetLookup found = host[0] ? net_resolve(host, port, &res, go_on, n) : NET_LOOKUP_NO_SUCH_NAME;
  if (found == NET_LOOKUP_STOPPED)
    return join_fail(n, &s, "", "online: the join was given up before the host answered");
  if (found == NET_LOOKUP_NO_ANSWER)
    return join_fail(n, &s, "check this PC's network connection and try again, or give the host's address in numbers",
                     "online: cannot find %s: the name server did not answer, or could not be reached (the name may "
                     "be right)",
                     host);
  if (found == NET_LOOKUP_NO_IPV4)
    return join_fail(n, &s, "check the address, or give the host's IPv4 address in numbers",
                     "online: cannot find %s: that name has no IPv4 address", host);
  if (found != NET_LOOKUP_FOUND)
    return join_fail(n, &s, "check the address",
                     host[0] ? "online: cannot find %s: that name does not exist" : "online: cannot find %s", host);
  std::printf("online: connecting to %s:%s ...\n", host, port);
  s = net_tcp_socket();
  NetIoResult c = s == NET_NO_SOCKET ? NET_IO_ERROR : connect_within(n, s, res, timeout_ms);
  freeaddrinfo(res);
  if (c == NET_IO_STOPPED) return join_fail(n, &s, "", "online: the join was given up before the host answered");
  if (c != NET_IO_OK)
    return join_fail(n, &s, "check the address and the port, and that the game is hosted there",
                     "online: no answer from %s:%s", host, port);
  n->connecting = false;
  net_tune_connection(s);

  static const char kNoGame[] = "online: the host did not send the game (is it running this same ROM?)";
  static const char kNoLoad[] = "online: could not load the host's game state";
  static const char kSameRom[] = "check the address and the port, and that both PCs run the same ROM";
  static const char kSameProgram[] = "both PCs need the same ROM and the same version of this program";
  std::snprintf(n->join_status, sizeof(n->join_status), "joining %.60s:%s", host, port);
  NetProgress* way = &n->joining.way;
  net_progress_begin(way, 0);
  n->receiving = true;
  uint8_t hello[NET_HELLO_LENGTH];
  std::memcpy(hello, NET_HELLO_TAG, 8);
  net_put32(hello + 8, net_rom_crc);
  uint8_t header[5] = {};
  uint8_t* payload = nullptr;
  NetIoResult r = send_msg(s, MSG_HELLO, hello, sizeof(hello), way->began + static_cast<uint64_t>(net_limits.state_ms));
  if (r == NET_IO_OK) r = receive_state(n, s, header, sizeof(header));
  uint32_t len = net_get32(header + 1);
  if (r == NET_IO_OK && header[0] == MSG_REFUSE && len >= NET_REFUSAL_LENGTH && len <= NET_REFUSAL_MOST) {
    uint8_t why[NET_REFUSAL_MOST];
    way->len = 5 + len;
    r = receive_state(n, s, why, len);
    if (r == NET_IO_OK) return join_refused(n, &s, why, len);
  } else if (r == NET_IO_OK) {
    if (header[0] != MSG_STATE || len <= 1 || len > NET_MAX_MESSAGE) return join_fail(n, &s, kSameRom, "%s", kNoGame);
    // Only a state of exactly this console's size can be one (same image, same program).
    int expected = net_save_state(snes, nullptr);
    if (expected <= 0 || len != 1 + static_cast<uint32_t>(expected)) return join_fail(n, &s, kSameProgram, "%s", kNoLoad);
    payload = static_cast<uint8_t*>(std::malloc(len));
    if (!payload) return join_fail(n, &s, kSameProgram, "%s", kNoLoad);
    way->len = 5 + len;
    r = receive_state(n, s, payload, len);
  }
  if (r != NET_IO_OK) {
    std::free(payload);
    // Nothing at all came lately: the host's program may not be serving its link (a host lets a
    // join it was away for try again at once), or the link stalled.
    static const char kHostAway[] =
        "the host may be away from its game (its player in a dialog, or its program stopped), or the link stalled; "
        "try again once the host is back";
    const char* slow = net_progress_stalled(way) ? kHostAway
                                                 : "the link to the host is too slow for the game to arrive in time; "
                                                   "try again in a few minutes, over a faster link if you can";
    if (r == NET_IO_TIMEOUT) say_leaving(&s, NET_BYE_TOO_SLOW);
    if (r == NET_IO_TIMEOUT && way->len == 0)
      return join_fail(n, &s, slow, "online: no game state arrived from the host within %g seconds",
                       std::min(net_limits.progress_ms, net_limits.state_ms) / 1000.0);
    char told[80];
    net_progress_told(way, told, sizeof(told));
    if (r == NET_IO_TIMEOUT)
      return join_fail(n, &s, slow, "online: the game state came too slowly from the host (%s)", told);
    if (r == NET_IO_STOPPED) {
      say_leaving(&s, NET_BYE_GIVEN_UP);
      std::snprintf(n->status, sizeof(n->status), "the join was given up before the game arrived");
      early_ends_told(n->advice, sizeof(n->advice));
      return join_told(n, &s);
    }
    // A reset is the host closing too: an older host hangs up so, with our hello unread; a host
    // drops a join so once the state is on its way.
    bool closed = r == NET_IO_CLOSED || (r == NET_IO_ERROR && net_last_error() == ECONNRESET);
    bool stateCame = header[0] == MSG_STATE && way->len > 0;
    if (stateCame && closed)
      return join_fail(n, &s,
                       "the host may have stopped hosting, or found the link too slow; try again, over a faster link "
                       "if it happens again",
                       "online: the host closed the connection while the game state was on its way (%s)", told);
    if (stateCame)
      return join_fail(n, &s, "check the network and try again",
                       "online: the link to the host failed while the game state was on its way (%s)", told);
    return join_fail(n, &s, "try again later",
                     "online: the host closed the connection (it may be running another ROM, or already "
                     "have a partner)");
  }
  int delay = payload[0];
  bool loaded = delay >= 1 && delay <= NET_MAX_DELAY &&
                net_load_state(snes, payload + 1, static_cast<int>(len - 1));
  std::free(payload);
  if (!loaded) return join_fail(n, &s, kSameProgram, "%s", kNoLoad);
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

// Applies one complete lockstep message; a counter out of range ends lockstep. Only an input
// is the partner's word: it alone keeps a held frame's wait going.
static void apply_message(Net* n, uint8_t type, const uint8_t* p, uint32_t len) {
  // How far ahead of this side an honest partner's counters can be.
  uint32_t ahead = 2 * static_cast<uint32_t>(n->delay) + 1;
  if (type == MSG_INPUT && len == 6) {
    uint32_t f = net_get32(p);
    if (f != n->recv_upto || f - n->frame > ahead) return lose(n, "bad message from partner");
    n->remote[f & 0xFF] = get16(p + 4);
    n->have_remote[f & 0xFF] = true;
    n->recv_upto++;
    n->heard_at = net_ticks();
    // The time since its last input was play, but for what a wait for it took beyond a second.
    bool game = n->played_ms >= NET_GAME_MS;
    if (n->heard_first) n->played_ms += std::min(n->unheard_ms, NET_NOTICED_WAIT_MS);
    else n->poll_began = n->heard_at;  // play counts from its first word
    n->unheard_ms = 0;
    n->heard_first = true;
    if (n->is_host && !game && n->played_ms >= NET_GAME_MS) net_forget_strikes(n, n->partner_from);
  } else if (type == MSG_HASH && len == 8) {
    uint32_t f = net_get32(p);
    bool later = n->their_last_hash == NET_NO_FRAME || f > n->their_last_hash;
    if (f % NET_HASH_EVERY != 0 || !later || f > n->frame + ahead) return lose(n, "bad message from partner");
    int slot = static_cast<int>((f / NET_HASH_EVERY) % NET_HASH_SLOTS);
    n->their_hash_frame[slot] = f;
    n->their_hash[slot] = net_get32(p + 4);
    n->their_last_hash = f;
  } else if (type == MSG_BYE && len == 0) {
    lose(n, "partner left");
  } else if (type == MSG_BYE) {
    char why[128], cost[192];
    if (net_no_word_told(p, len, n->is_host, why, sizeof(why), cost, sizeof(cost)))
      lose(n, why, n->is_host ? "the partner stopped waiting for this PC" : "the host stopped waiting for this PC",
           cost);
  }
  // Any other type, or a known type with another length, is skipped (so is a goodbye that says
  // what this program does not read: the close after it tells the rest).
}

enum StreamEnd { STREAM_ON, STREAM_CLOSED, STREAM_RESET, STREAM_FAILED };

// Reads what has come into the free part of rx; false once the buffer is full with more perhaps
// waiting. How the stream ended goes to *ended.
static bool take_in(Net* n, StreamEnd* ended) {
  while (n->rx_len < NET_RX_SIZE) {
    ssize_t r = recv(n->sock, n->rx + n->rx_len, static_cast<size_t>(NET_RX_SIZE - n->rx_len), MSG_DONTWAIT);
    if (r == 0) {
      *ended = STREAM_CLOSED;
      return true;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      if (errno == ECONNRESET) *ended = STREAM_RESET;
      else if (errno != EAGAIN && errno != EWOULDBLOCK) *ended = STREAM_FAILED;
      return true;
    }
    n->rx_len += static_cast<int>(r);
  }
  return false;
}

// The partner's stream ended without a word that says why.
static void stream_ended(Net* n, StreamEnd ended) {
  if (ended == STREAM_FAILED) return lose(n, "network error");
  if (!away_lately(n))
    return lose(n, ended == STREAM_CLOSED ? "partner closed the game"
                                          : "the partner's program ended or the network failed");
  char why[128];
  std::snprintf(why, sizeof(why), "this PC was away for %g seconds, and %s", net_seconds_told(n->away_ms),
                ended == STREAM_RESET ? "the connection was reset"
                : n->is_host          ? "the partner closed the connection"
                                      : "the host closed the connection");
  lose(n, why, n->is_host ? "the partner left while this PC was away" : "the host left while this PC was away");
}

static void drain(Net* n) {
  // How the stream ended, told only after the bytes before the end: a goodbye among them says why.
  StreamEnd ended = STREAM_ON;
  // A full buffer holds at least one whole message (no longer one is taken): once they are
  // applied there is room for what follows.
  for (bool all = false; !all;) {
    all = take_in(n, &ended);
    int pos = 0;
    while (n->state == NET_PLAYING && n->rx_len - pos >= 5) {
      uint8_t type = n->rx[pos];
      uint32_t len = net_get32(n->rx + pos + 1);
      if (len > static_cast<uint32_t>(NET_RX_SIZE - 5)) return lose(n, "receive buffer full");
      if (static_cast<uint32_t>(n->rx_len - pos - 5) < len) break;
      apply_message(n, type, n->rx + pos + 5, len);
      pos += 5 + static_cast<int>(len);
    }
    if (n->state != NET_PLAYING) return;
    std::memmove(n->rx, n->rx + pos, static_cast<size_t>(n->rx_len - pos));
    n->rx_len -= pos;
  }
  if (ended != STREAM_ON) stream_ended(n, ended);
}

static bool next_frame(Net* n, uint16_t local_buttons, uint16_t* p1, uint16_t* p2) {
  if (hosting_on(n)) net_turn_away_new(n, NET_LOG_PLAYING);
  drain(n);
  if (n->state != NET_PLAYING) return false;
  if (n->frame + static_cast<uint32_t>(n->delay) >= n->sent_upto) {
    n->local[n->sent_upto & 0xFF] = local_buttons;
    uint8_t msg[6];
    net_put32(msg, n->sent_upto);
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
      if (net_since(n->heard_at) >= static_cast<uint64_t>(net_limits.first_ms)) {
        char why[64];
        std::snprintf(why, sizeof(why), "no word from it within %g seconds of the game state",
                      net_limits.first_ms / 1000.0);
        not_started(n, why, static_cast<uint64_t>(net_limits.first_ms));
      }
    } else if (waited_for_partner(n) >= static_cast<uint64_t>(net_limits.silence_ms)) {
      char barred[96] = "";
      NetCost cost = {NET_COST_NONE, 0};
      if (short_game(n)) cost = early_end(n, n->partner_from, NET_BAR_SHORT_GAME, barred, sizeof(barred));
      say_no_word(n, static_cast<uint64_t>(net_limits.silence_ms), cost);
      std::printf("online: no word from the partner for %g seconds%s\n", net_limits.silence_ms / 1000.0, barred);
      end_link(n, "no word from the partner");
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

bool net_next_frame(Net* n, uint16_t local_buttons, uint16_t* p1, uint16_t* p2) {
  if (n->state != NET_PLAYING) return false;
  poll_begins(n);
  bool ran = next_frame(n, local_buttons, p1, p2);
  poll_ends(n);
  return ran;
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
    net_put32(msg, f);
    net_put32(msg + 4, h);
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
      if (!n->is_host && n->played_ms < NET_GAME_MS) {
        char cost[160];
        early_ends_told(cost, sizeof(cost));
        std::printf("online: left the game before %u seconds of play; %s\n", unsigned(NET_GAME_MS / 1000), cost);
      }
      send_msg(n->sock, MSG_BYE, nullptr, 0, deadline_in(net_limits.bye_ms));
      // Unread bytes would turn the close into a reset that can overtake the goodbye.
      net_close_after_sending(&n->sock);
    }
    net_close_socket(&n->sock);
  }
  net_close_arrivals(n);
  char dropped[224] = "";
  if (net_host_joining(n)) {
    char from[16], told[80];
    net_dotted(n->joining.from, from, sizeof(from));
    net_progress_told(&n->joining.way, told, sizeof(told));
    std::snprintf(dropped, sizeof(dropped),
                  "dropped the join of %s as hosting ends (the game state was on its way: %s)", from, told);
  }
  end_state_send(&n->joining);
  net_close_socket(&n->listen_sock);
  net_log_held_back(n);
  // The host's last line.
  if (dropped[0]) std::printf("online: %s\n", dropped);
  n->state = NET_OFF;
}

void net_title(const Net* n, char* out, size_t size) {
  if (n->connecting) {
    std::snprintf(out, size, "%s", n->join_status);
    return;
  }
  if (net_host_joining(n) || n->receiving) {
    std::snprintf(out, size, "%s - %u %%", n->join_status, net_progress_percent(&n->joining.way));
    return;
  }
  if (n->state == NET_PLAYING && n->held) {
    // Brief holds are the network's usual jitter: only a wait the player notices is told.
    uint64_t waited = waited_for_partner(n);
    if (waited >= NET_NOTICED_WAIT_MS) {
      std::snprintf(out, size, "%s - waiting for the partner (%u s)", n->status, static_cast<unsigned>(waited / 1000));
      return;
    }
  }
  std::snprintf(out, size, "%s", n->status);
}
