#pragma once
// Two-player online play in lockstep over TCP: the host sends its whole machine state to a
// joining guest, then both run the same console frame by frame, exchanging each frame's
// joypad word with an input delay and, every 120 frames, a hash of work RAM.
#include <cstddef>
#include <cstdint>

#include "src/net_admission.h"

struct Snes;

enum NetState { NET_OFF = 0, NET_HOST_WAITING = 1, NET_PLAYING = 2, NET_LOST = 3 };

// MSG_REFUSE: the host's reason for turning a guest away, sent before it closes (a guest that
// knows no such message takes it for "not the game").
enum NetMsgType { MSG_HELLO = 1, MSG_STATE = 2, MSG_INPUT = 3, MSG_HASH = 4, MSG_BYE = 5, MSG_REFUSE = 6 };
// A guest that ends its join while the state comes says why in a goodbye of one byte (in a game
// the goodbye has none); the host reads it once the connection has closed, an older one never.
// A side that stops waiting for its partner in a game says so in a goodbye of
// NET_BYE_NO_WORD_LENGTH bytes or more, which every older program skips (a goodbye in a game
// carries nothing) before it reads the close that follows.
enum NetByeWhy : uint8_t { NET_BYE_GIVEN_UP = 1, NET_BYE_TOO_SLOW = 2, NET_BYE_NO_WORD = 3 };
// NET_BYE_NO_WORD, uint32 milliseconds it waited for a word, what the host counts against the
// guest's address (NetByeCost; a guest counts nothing), uint32 seconds of the bar that follows.
constexpr uint32_t NET_BYE_NO_WORD_LENGTH = 10;
enum NetByeCost : uint8_t { NET_COST_NONE = 0, NET_COST_FORGIVEN = 1, NET_COST_BARRED = 2 };

constexpr net_socket NET_NO_SOCKET = -1;

// The hello's payload: this tag (no terminator), then the sender's uint32 net_rom_crc.
constexpr char NET_HELLO_TAG[9] = "TDBNET01";
constexpr uint32_t NET_HELLO_LENGTH = 12;

constexpr int NET_DEFAULT_PORT = 7845;
constexpr int NET_MAX_DELAY = 30;
constexpr uint32_t NET_HASH_EVERY = 120;
constexpr int NET_HASH_SLOTS = 64;
constexpr uint32_t NET_NO_FRAME = 0xFFFFFFFFu;
constexpr int NET_RX_SIZE = 65536;
constexpr uint32_t NET_MAX_MESSAGE = 0x4000000;  // 64 MiB: no message of the protocol is larger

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
  char join_status[96];      // the title's text while a join is under way (on the host: while the state goes)
  uint64_t heard_at;         // net_ticks() of the partner's last input
  uint64_t held_since;       // net_ticks() when the frame now due was first held back
  bool held;
  int arrivals;              // connections in `arrival` (oldest first) awaiting their hello
  NetArrival arrival[NET_MAX_ARRIVALS];
  NetStateSend joining;
  uint32_t partner_from;     // host: the partner's IPv4 address
  bool heard_first;          // the partner's first input has come since lockstep began
  uint64_t played_ms;        // play in this lockstep up to the partner's last input, on this
                             // side's clock (see NET_GAME_MS)
  uint64_t unheard_ms;       // play since then, counted when its next input comes
  uint64_t served_at;        // net_ticks() when the play loop last left the network code
  uint64_t poll_began;       // net_ticks() when the play loop last came into it
  uint64_t away_ms;          // this PC's last pause from its link in this lockstep (0: none)
  uint64_t back_at;          // net_ticks() when it ended
  bool resumed;              // host: this poll is the first after its program was away
  bool excused;              // host: its program was away during the join or game under way,
                             // whose end is then held against nobody
  bool connecting;           // guest: its connection to the host is being made
  bool receiving;            // guest: the state is on its way (`joining.way` tells how far)
  char advice[160];          // guest: after a failed join, what the player can do ("" when nothing)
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
// A failed join leaves its reason in `status` (the line printed, after its "online: ") and what
// the player can do about it in `advice`.
bool net_join(Net* net, const char* address, Snes* snes, int timeout_ms);
// An IPv6 address as typed ("::1", "[::1]:7845", "fe80::1%eth0"): more than one colon, or in
// brackets. Online play is IPv4 only: a join refuses one rather than take its last colon for a port's.
bool net_address_ipv6(const char* address);
// Called about every 100 ms while a join waits for the host, from the connect wait to the last
// byte of the state, so that the caller can show how far it is (net_title) and keep its window
// alive; returning false ends the join.
struct NetJoinWatch {
  bool (*tick)(void* ctx, const Net* net);
  void* ctx;
};
extern NetJoinWatch net_join_watch;
bool net_next_frame(Net* net, uint16_t local, uint16_t* p1, uint16_t* p2);
void net_after_frame(Net* net, Snes* snes);
void net_close(Net* net);
// The online part of the window title: `status`, or what the game waits for while it holds
// (the connection being made, the state on its way with how much of it has arrived, or a
// partner whose input is late by a second or more).
void net_title(const Net* net, char* out, size_t size);

// FNV-1a 32-bit over the console's 128 KiB work RAM.
uint32_t net_ram_hash(const Snes* snes);
