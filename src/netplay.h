#pragma once
// Two-player online play in lockstep over TCP: the host sends its whole machine state to a
// joining guest, then both run the same console frame by frame, exchanging each frame's
// joypad word with an input delay and, every 120 frames, a hash of work RAM.
#include <cstddef>
#include <cstdint>

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

enum NetMsgType { MSG_HELLO = 1, MSG_STATE = 2, MSG_INPUT = 3, MSG_HASH = 4, MSG_BYE = 5 };

typedef int net_socket;
constexpr net_socket NET_NO_SOCKET = -1;

constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_MAX_DELAY = 30;
constexpr uint32_t NET_HASH_EVERY = 120;
constexpr int NET_HASH_SLOTS = 64;
constexpr uint32_t NET_NO_FRAME = 0xFFFFFFFFu;
constexpr int NET_RX_SIZE = 65536;
constexpr uint32_t NET_MAX_MESSAGE = 0x4000000;  // 64 MiB: no message of the protocol is larger

// Connections that may wait for their hello at once: a few silent or slow ones cannot keep an
// honest guest out, and a flood cannot take more than this many sockets.
constexpr int NET_MAX_ARRIVALS = 8;
// Of those, the most that one address may hold: one PC cannot take every place.
constexpr int NET_MAX_ARRIVALS_FROM_ONE = 2;
// Connections the system keeps for the host until its next poll takes them: a crowd of them
// from one address leaves room for an honest guest's.
constexpr int NET_LISTEN_BACKLOG = 256;

// The state's journey fails when less than this moved within NetLimits::progress_ms.
constexpr uint32_t NET_PROGRESS_BYTES = 4096;
// Joins from an address whose join ended without a game are refused for this long, doubled
// with each repeat up to the longest, until a game with it is played.
constexpr uint64_t NET_BAR_FIRST_MS = 2 * 60 * 1000;
constexpr uint64_t NET_BAR_LONGEST_MS = 60 * 60 * 1000;
constexpr int NET_MAX_BARS = 32;
// A partner that falls silent before its inputs reached this frame (ten seconds of play) had
// not played a game: its address is barred as after a join that ended without one, so that a
// guest that takes the state, says a word and goes quiet cannot hold the host again and again.
constexpr uint32_t NET_SHORT_GAME_FRAMES = 600;
// Lines about refused, evicted and failed connections: at most one of each kind this often.
constexpr uint64_t NET_LOG_EVERY_MS = 10000;

// A connection whose hello is being read while the host plays on, a step that never waits at
// each poll, until its own deadline.
struct NetArrival {
  net_socket sock;
  uint32_t from;          // its IPv4 address
  uint64_t deadline;      // net_ticks() by which its hello must be complete
  uint8_t hello[5 + 12];  // the framed hello as read so far
  uint32_t got;
};

// How far the state has come on its way to the guest, on either side.
constexpr uint32_t NET_PROGRESS_GRAIN = 256;
constexpr int NET_PROGRESS_MARKS = int(NET_PROGRESS_BYTES / NET_PROGRESS_GRAIN);
struct NetProgress {
  uint32_t len;    // bytes of the framed state message (0 while the guest awaits its header)
  uint32_t moved;  // bytes that reached the guest (on the host: that it acknowledged)
  uint64_t began;  // net_ticks() when the journey began
  // When `moved` reached each of its last multiples of NET_PROGRESS_GRAIN (multiple k at k
  // modulo the count): how long the last NET_PROGRESS_BYTES took is told by them.
  uint64_t reached_at[NET_PROGRESS_MARKS];
};

// The machine state on its way to the guest whose hello was accepted; the host's game holds
// meanwhile, so both sides start from exactly this state.
struct NetStateSend {
  net_socket sock;        // NET_NO_SOCKET when no state is being sent
  uint32_t from;          // the guest's IPv4 address
  uint8_t* msg;           // the framed state message (owned)
  uint32_t len;
  uint32_t sent;          // handed to the system; what reached the guest is in `way`
  NetProgress way;
};

// An address whose join ended without a game.
struct NetBar {
  uint32_t from;
  uint32_t strikes;  // joins that ended so, since the last game played with it
  uint64_t until;    // net_ticks() until which its connections are closed at once
};

enum NetLogKind {
  NET_LOG_NOT_THIS_GAME,
  NET_LOG_DIFFERENT_ROM,
  NET_LOG_JOINING,
  NET_LOG_PLAYING,
  NET_LOG_CROWDED,
  NET_LOG_EVICTED,
  NET_LOG_BARRED,
  NET_LOG_NOT_SENT,
  NET_LOG_NOT_STARTED,
  NET_LOG_KINDS
};

struct NetLogGate {
  uint64_t next;     // net_ticks() from which a line of this kind is shown again
  uint32_t unshown;  // lines of this kind not shown since the last one that was
};

struct Net {
  NetState state;
  bool is_host;
  int delay;             // input delay in frames, 1..30
  uint32_t frame;        // lockstep frames run (index of the next frame to run)
  uint32_t sent_upto;    // next frame whose local mask is still to be sent
  uint16_t local[256];   // local masks by frame & 0xFF
  uint16_t remote[256];  // partner's masks by frame & 0xFF
  bool have_remote[256];
  uint32_t desyncs;
  uint32_t hash_frame;   // frame of the last hash comparison
  char status[128];      // shown in the window title and the final report
  char wait_status[96];  // the host's waiting text, to rebuild status after a partner leaves
  int port;              // TCP port hosted (0 on a guest)
  net_socket listen_sock;
  net_socket sock;
  uint8_t rx[NET_RX_SIZE];
  int rx_len;
  uint32_t my_hash[NET_HASH_SLOTS];
  uint32_t their_hash[NET_HASH_SLOTS];
  uint32_t my_hash_frame[NET_HASH_SLOTS];
  uint32_t their_hash_frame[NET_HASH_SLOTS];
  uint32_t recv_upto;        // the next frame whose partner mask may arrive
  uint32_t their_last_hash;  // frame of the partner's last hash, NET_NO_FRAME before the first
  char join_status[96];      // the title's text while the state is on its way (to a guest, or from the host)
  uint64_t heard_at;         // net_ticks() of the partner's last complete message
  uint64_t held_since;       // net_ticks() when the frame now due was first held back
  bool held;
  int arrivals;              // connections in `arrival` (oldest first) awaiting their hello
  NetArrival arrival[NET_MAX_ARRIVALS];
  NetStateSend joining;
  uint32_t partner_from;     // host: the partner's IPv4 address
  bool heard_first;          // host: the partner has said something since lockstep began
  bool receiving;            // guest: the state is on its way (`joining.way` tells how far)
  int bars;                  // entries in `bar`
  NetBar bar[NET_MAX_BARS];
  NetLogGate log[NET_LOG_KINDS];
};

// Upper bounds, in milliseconds, on each exchange: a partner that trickles bytes or stops
// reading cannot hold the program (or a joining guest) longer than this. Tests shorten them.
struct NetLimits {
  int hello_ms;    // host: reading a new guest's hello (polled, the host plays on meanwhile)
  int state_ms;    // the state's whole journey, from the hello on (host: polled, its game holds)
  int send_ms;     // one message during lockstep
  int bye_ms;      // the goodbye on close
  int silence_ms;  // lockstep: the partner's longest silence before the link is given up
  int progress_ms; // the state's journey: the longest time for NET_PROGRESS_BYTES to move
  int first_ms;    // host: the guest's first word after the whole state reached it
};
extern NetLimits net_limits;

// The machine-state calls of the join: the core's save state by default; tests of this
// module alone may stand in for them with the same contract.
extern int (*net_save_state)(Snes* snes, uint8_t* data);
extern bool (*net_load_state)(Snes* snes, const uint8_t* data, int size);

extern bool net_loopback_only;  // bind the listening socket to 127.0.0.1 only
extern uint32_t net_rom_crc;    // digest of the accepted cartridge image, sent in the hello

bool net_startup();
bool net_host_listen(Net* net, int port, int delay);
bool net_host_poll(Net* net, Snes* snes);
// True while the state goes to a joining guest: the host's game must not advance (the state
// sent is where both sides start).
bool net_host_joining(const Net* net);
bool net_join(Net* net, const char* address, Snes* snes, int timeout_ms);
// Called about every 100 ms while a join waits for the host, so that the caller can show how
// far it is (net_title) and keep its window alive; returning false ends the join.
struct NetJoinWatch {
  bool (*tick)(void* ctx, const Net* net);
  void* ctx;
};
extern NetJoinWatch net_join_watch;
bool net_next_frame(Net* net, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_after_frame(Net* net, Snes* snes);
void net_close(Net* net);
// The online part of the window title: `status`, or what the game waits for while it holds
// (the state on its way, with how much of it has arrived, or a partner whose input is late
// by a second or more).
void net_title(const Net* net, char* out, size_t size);

// FNV-1a 32-bit over the console's 128 KiB work RAM.
uint32_t net_ram_hash(const Snes* snes);
