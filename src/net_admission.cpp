// Who may join a hosting PC, what a guest turned away is told, and how far a joining guest's
// state has come.
#include "src/net_admission.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "src/net_socket.h"
#include "src/netplay.h"

// ---- What the host says of refused and failed connections ----

// One line of each kind per NET_LOG_EVERY_MS, the next one shown telling how many were not, so
// that no peer can fill the log.
static const char* const kLogWords[NET_LOG_KINDS] = {
    "rejected a connection (not this game)",
    "rejected a connection (different ROM)",
    "rejected a connection (another player is joining)",
    "rejected a connection (already playing with a partner)",
    "rejected a connection (too many connections from one address)",
    "rejected a connection (too many connections at once)",
    "rejected a connection (a join from its address failed)",
    "could not send the game to the joining player",
    "the joining player did not start the game",
    "the joining player left before its game was sent",
};

const char* net_log_words(NetLogKind kind) { return kLogWords[kind]; }

void net_log_limited(Net* n, NetLogKind kind, const char* fmt, ...) {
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

void net_log_held_back(Net* n) {
  for (int k = 0; k < NET_LOG_KINDS; k++) {
    if (n->log[k].unshown) std::printf("online: %u more \"%s\" not shown\n", n->log[k].unshown, kLogWords[k]);
    n->log[k] = {};
  }
}

// ---- Bars ----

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

uint64_t net_strike_address(Net* n, uint32_t from, NetBarCause cause, char* told, size_t size) {
  NetBar* b = bar_of(n, from);
  uint64_t now = net_ticks();
  if (!b) {
    if (n->bars < NET_MAX_BARS) {
      b = &n->bar[n->bars++];
    } else {
      b = &n->bar[0];
      for (NetBar& e : n->bar)
        if (e.until < b->until) b = &e;
    }
    *b = {from, 0, 0, cause};
  } else if (now >= b->until + NET_STRIKES_KEPT_MS) {
    b->strikes = 0;  // its last early end, or its bar, is long enough over
  }
  char addr[16];
  net_dotted(from, addr, sizeof(addr));
  b->cause = cause;
  if (b->strikes++ == 0) {
    b->until = now;
    std::snprintf(told, size, "; another early end within %u minutes bars %s for %u minutes",
                  unsigned(NET_STRIKES_KEPT_MS / 60000), addr, unsigned(NET_BAR_FIRST_MS / 60000));
    return 0;
  }
  uint64_t ms = NET_BAR_FIRST_MS;
  for (uint32_t i = 2; i < b->strikes && ms < NET_BAR_LONGEST_MS; i++) ms *= 2;
  if (ms > NET_BAR_LONGEST_MS) ms = NET_BAR_LONGEST_MS;
  b->until = now + ms;
  unsigned minutes = unsigned(ms / 60000);
  std::snprintf(told, size, "; joins from %s refused for %u minute%s", addr, minutes, minutes == 1 ? "" : "s");
  return ms;
}

void net_forget_strikes(Net* n, uint32_t from) {
  if (NetBar* b = bar_of(n, from)) *b = n->bar[--n->bars];
}

// ---- Turning a connection away ----

static NetRefusal refusal_for(NetLogKind kind) {
  switch (kind) {
    case NET_LOG_DIFFERENT_ROM: return NET_REFUSED_DIFFERENT_ROM;
    case NET_LOG_JOINING: return NET_REFUSED_JOINING;
    case NET_LOG_PLAYING: return NET_REFUSED_PLAYING;
    case NET_LOG_BARRED: return NET_REFUSED_BARRED;
    case NET_LOG_CROWDED:
    case NET_LOG_EVICTED: return NET_REFUSED_BUSY;
    default: return NET_REFUSED_NOT_THIS_GAME;
  }
}

// The line (limited as every refusal's), then the reason for the guest, then the close. A
// guest of a version that knows no refusal reads it as a message that is not the game.
static void refuse(Net* n, net_socket* c, NetLogKind kind, uint32_t from) {
  uint8_t msg[5 + NET_REFUSAL_LENGTH] = {MSG_REFUSE};
  net_put32(msg + 1, NET_REFUSAL_LENGTH);
  msg[5] = refusal_for(kind);
  if (kind == NET_LOG_BARRED) {
    NetBar* b = bar_of(n, from);
    unsigned seconds = unsigned((barred_for(n, from) + 999) / 1000);
    msg[6] = b ? b->cause : 0;
    net_put32(msg + 7, seconds);
    char addr[16];
    net_dotted(from, addr, sizeof(addr));
    net_log_limited(n, kind, "rejected a connection (a join from %s failed: refused for %u more second%s)", addr,
                    seconds, seconds == 1 ? "" : "s");
  } else {
    net_log_limited(n, kind, "%s", kLogWords[kind]);
  }
  size_t went;  // a new connection's buffer is empty: the few bytes go at once, or not at all
  net_send_some(*c, msg, sizeof(msg), &went);
  net_close_after_sending(c);
}

// ---- Connections waiting for their hello ----

static_assert(sizeof(NetArrival::hello) == 5 + NET_HELLO_LENGTH, "the arrival holds one framed hello");

// Closes arrival i, telling it why (unless kind is NET_LOG_KINDS); the rest stay oldest first.
static void drop_arrival(Net* n, int i, NetLogKind kind) {
  if (kind != NET_LOG_KINDS) refuse(n, &n->arrival[i].sock, kind, n->arrival[i].from);
  net_close_socket(&n->arrival[i].sock);
  std::memmove(&n->arrival[i], &n->arrival[i + 1], sizeof(NetArrival) * static_cast<size_t>(n->arrivals - i - 1));
  n->arrival[--n->arrivals].sock = NET_NO_SOCKET;
}

void net_close_arrivals(Net* n) {
  while (n->arrivals > 0) drop_arrival(n, 0, NET_LOG_KINDS);
}

void net_turn_away_new(Net* n, NetLogKind kind) {
  for (;;) {
    uint32_t from;
    net_socket c = net_accept(n->listen_sock, &from);
    if (c == NET_NO_SOCKET) return;
    refuse(n, &c, kind, from);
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
    if (a->got == 5 && (a->hello[0] != MSG_HELLO || net_get32(a->hello + 1) != NET_HELLO_LENGTH))
      return NET_LOG_NOT_THIS_GAME;
  }
  const uint8_t* payload = a->hello + 5;
  if (std::memcmp(payload, NET_HELLO_TAG, 8) != 0) return NET_LOG_NOT_THIS_GAME;
  if (net_get32(payload + 8) != net_rom_crc) return NET_LOG_DIFFERENT_ROM;
  *done = true;
  return NET_LOG_KINDS;
}

uint8_t net_left_why(net_socket s) {
  uint8_t bye[5 + 1];
  size_t got;
  if (net_recv_some(s, bye, sizeof(bye), &got) != NET_IO_OK || got < sizeof(bye)) return 0;
  return bye[0] == MSG_BYE && net_get32(bye + 1) == 1 ? bye[5] : 0;
}

const char* net_left_words(uint8_t why, bool away) {
  if (why == NET_BYE_GIVEN_UP) return "its player gave up the join";
  // What it waited for did not come while this PC was not there to send it.
  if (why == NET_BYE_TOO_SLOW)
    return away ? "it stopped waiting while this PC was away" : "the game state came too slowly for it";
  return "it closed the connection";
}

// Reads arrival i's hello as far as it has come; true when it is a valid one. A refused
// arrival is turned away and removed; so is one whose guest has left already (it costs no
// journey, and nobody is blamed: it may have waited for a host that was away).
static bool hello_valid(Net* n, int i, bool* removed) {
  bool done;
  NetLogKind why = read_hello(&n->arrival[i], &done);
  if (done && net_hung_up(n->arrival[i].sock)) {
    const char* said = net_left_words(net_left_why(n->arrival[i].sock), n->arrival[i].waited);
    net_log_limited(n, NET_LOG_LEFT, "%s (%s)", kLogWords[NET_LOG_LEFT], said);
    drop_arrival(n, i, NET_LOG_KINDS);
    *removed = true;
    return false;
  }
  *removed = why != NET_LOG_KINDS;
  if (*removed) drop_arrival(n, i, why);
  return done;
}

static int arrivals_from(const Net* n, uint32_t from) {
  int count = 0;
  for (int i = 0; i < n->arrivals; i++) count += n->arrival[i].from == from;
  return count;
}

// A new connection is turned away at once when its address is barred, or already holds its
// share of the places; true when it may wait for its hello.
static bool may_arrive(Net* n, net_socket* c, uint32_t from) {
  NetLogKind why = NET_LOG_KINDS;
  if (barred_for(n, from)) why = NET_LOG_BARRED;
  else if (arrivals_from(n, from) >= NET_MAX_ARRIVALS_FROM_ONE) why = NET_LOG_CROWDED;
  if (why == NET_LOG_KINDS) return true;
  refuse(n, c, why, from);
  return false;
}

int net_admit(Net* n) {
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
        refuse(n, &c, NET_LOG_JOINING, from);
        return 0;
      }
      if (!removed) drop_arrival(n, 0, NET_LOG_EVICTED);
    }
    int i = n->arrivals++;
    NetArrival* a = &n->arrival[i];
    std::memset(a, 0, sizeof(*a));
    a->sock = c;
    a->from = from;
    a->deadline = net_ticks() + static_cast<uint64_t>(net_limits.hello_ms < 0 ? 0 : net_limits.hello_ms);
    a->waited = n->resumed;  // it came while the host was away
    bool removed;
    if (hello_valid(n, i, &removed)) return i;
  }
}

void net_arrivals_held(Net* n, uint64_t ms) {
  for (int i = 0; i < n->arrivals; i++) {
    n->arrival[i].waited = true;
    n->arrival[i].deadline += ms;
  }
}

void net_let_in(Net* n, int i, net_socket* sock, uint32_t* from) {
  *sock = n->arrival[i].sock;
  *from = n->arrival[i].from;
  n->arrival[i].sock = NET_NO_SOCKET;
  drop_arrival(n, i, NET_LOG_KINDS);
  while (n->arrivals > 0) drop_arrival(n, 0, NET_LOG_JOINING);
}

// ---- The guest's side of a refusal ----

// "2 minutes": a bar's time, whole minutes rounded up once it is a minute or more.
static void bar_time_told(uint32_t seconds, char* out, size_t size) {
  if (seconds < 60) {
    std::snprintf(out, size, "%u second%s", seconds, seconds == 1 ? "" : "s");
    return;
  }
  unsigned minutes = unsigned((uint64_t(seconds) + 59) / 60);
  std::snprintf(out, size, "%u minute%s", minutes, minutes == 1 ? "" : "s");
}

// No host bars longer: a larger figure is no bar this program set.
static uint32_t bar_seconds(const uint8_t* p) {
  return std::min(net_get32(p), static_cast<uint32_t>(NET_BAR_LONGEST_MS / 1000));
}

// Behind one address may be several PCs (a home network): the bar is told of the address.
static const char* bar_cause_words(uint8_t cause) {
  switch (cause) {
    case NET_BAR_STATE_NOT_TAKEN: return "the last join from it did not take the game state in time";
    case NET_BAR_NOT_STARTED: return "the last join from it took the game state but sent no input";
    case NET_BAR_SHORT_GAME: return "the last game from it ended before 10 seconds of play";
    case NET_BAR_GIVEN_UP: return "the last join from it was given up before the game arrived";
    case NET_BAR_STATE_LEFT: return "the last join from it closed before the game state arrived";
    default: return "the last join from it ended before a game";
  }
}

bool net_refusal_told(const uint8_t* p, uint32_t len, char* why, size_t why_size, char* advice, size_t advice_size) {
  if (len < NET_REFUSAL_LENGTH || len > NET_REFUSAL_MOST) return false;
  const char* what = nullptr;
  const char* todo = "";
  switch (p[0]) {
    case NET_REFUSED_BARRED: {
      uint32_t seconds = bar_seconds(p + 2);
      std::snprintf(why, why_size, "the host refuses joins from this address for %u more second%s: %s", seconds,
                    seconds == 1 ? "" : "s", bar_cause_words(p[1]));
      char left[32];
      bar_time_told(seconds, left, sizeof(left));
      std::snprintf(advice, advice_size, "try again in %s", left);
      return true;
    }
    case NET_REFUSED_JOINING:
      what = "another player is joining its game";
      todo = "try again in a minute";
      break;
    case NET_REFUSED_PLAYING:
      what = "it is playing with a partner";
      todo = "try again when their game is over";
      break;
    case NET_REFUSED_DIFFERENT_ROM:
      what = "it runs a different ROM";
      todo = "both PCs need the same Tidebreaker (USA) version 1.1 ROM";
      break;
    case NET_REFUSED_NOT_THIS_GAME:
      what = "it did not take this PC's hello (another version of the program, or a very slow link)";
      todo = "both PCs need the same version of this program";
      break;
    case NET_REFUSED_BUSY:
      what = "too many connections were waiting at once";
      todo = "try again in a few seconds";
      break;
    default:
      std::snprintf(why, why_size, "the host refused the join (for a reason this program does not know: %u)", p[0]);
      std::snprintf(advice, advice_size, "%s", "");
      return true;
  }
  std::snprintf(why, why_size, "the host refused the join: %s", what);
  std::snprintf(advice, advice_size, "%s", todo);
  return true;
}

// ---- A partner that stopped waiting ----

bool net_no_word_told(const uint8_t* p, uint32_t len, bool host, char* why, size_t why_size, char* cost,
                      size_t cost_size) {
  if (len < NET_BYE_NO_WORD_LENGTH || p[0] != NET_BYE_NO_WORD) return false;
  // No side of this program waits longer for a word than a bar lasts.
  uint32_t waited = std::min(net_get32(p + 1), static_cast<uint32_t>(NET_BAR_LONGEST_MS));
  std::snprintf(why, why_size, "the %s stopped waiting after %g seconds without a word from this PC",
                host ? "partner" : "host", net_seconds_told(waited));
  std::snprintf(cost, cost_size, "%s", "");
  if (host) return true;  // a guest counts nothing against the host
  if (p[5] == NET_COST_FORGIVEN) {
    std::snprintf(cost, cost_size,
                  "; the host counts it as an early end of this address: another within %u minutes makes it refuse "
                  "joins from this address for %u minutes",
                  unsigned(NET_STRIKES_KEPT_MS / 60000), unsigned(NET_BAR_FIRST_MS / 60000));
  } else if (p[5] == NET_COST_BARRED) {
    char bar[32];
    bar_time_told(bar_seconds(p + 6), bar, sizeof(bar));
    std::snprintf(cost, cost_size,
                  "; the host counts it as an early end of this address and refuses joins from it for %s", bar);
  }
  return true;
}

// ---- The state's journey ----

void net_progress_begin(NetProgress* p, uint32_t len) {
  *p = {};
  p->len = len;
  p->began = net_ticks();
  p->came = p->began;
}

void net_progress_hold(NetProgress* p, uint64_t ms) {
  p->began += ms;
  p->came += ms;
  for (uint64_t& at : p->reached_at) at += ms;
}

void net_progress_moved(NetProgress* p, uint32_t moved) {
  if (moved <= p->moved) return;
  uint32_t first = p->moved / NET_PROGRESS_GRAIN + 1, last = moved / NET_PROGRESS_GRAIN;
  if (last >= first + NET_PROGRESS_MARKS) first = last - NET_PROGRESS_MARKS + 1;
  for (uint32_t k = first; k <= last; k++) p->reached_at[k % NET_PROGRESS_MARKS] = net_ticks();
  p->moved = moved;
  p->came = net_ticks();
}

bool net_progress_failed(const NetProgress* p) {
  if (net_since(p->began) >= static_cast<uint64_t>(net_limits.state_ms)) return true;
  uint64_t window = static_cast<uint64_t>(net_limits.progress_ms);
  if (p->moved < NET_PROGRESS_BYTES) return net_since(p->began) >= window;
  // Since when the last NET_PROGRESS_BYTES have been on their way: the first multiple of the
  // grain above what had moved before them.
  uint32_t k = (p->moved - NET_PROGRESS_BYTES) / NET_PROGRESS_GRAIN + 1;
  return net_since(p->reached_at[k % NET_PROGRESS_MARKS]) >= window;
}

bool net_progress_stalled(const NetProgress* p) {
  return net_since(p->came) >= static_cast<uint64_t>(net_limits.progress_ms);
}

unsigned net_progress_percent(const NetProgress* p) {
  return p->len ? static_cast<unsigned>(uint64_t(p->moved) * 100 / p->len) : 0;
}

void net_progress_told(const NetProgress* p, char* out, size_t size) {
  std::snprintf(out, size, "%u of %u bytes in %g seconds", p->moved, p->len, net_seconds_told(net_since(p->began)));
}
