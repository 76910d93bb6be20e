#pragma once
// Who may join a hosting PC, and what each side is told: the strikes and bars on addresses
// whose joins ended before ten seconds of play, each address's share of the places that wait
// for a hello, the reason sent to a guest that is turned away, the limits on what the host says
// of refused connections, and how far the state's journey to a joining guest has come.
#include <cstddef>
#include <cstdint>

struct Net;
typedef int net_socket;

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
// An early end is a join that ends, however it ends, before NET_GAME_MS of play. An address's
// first is forgiven; a second within NET_STRIKES_KEPT_MS has its joins refused for
// NET_BAR_FIRST_MS, and each later one doubles that, up to the longest. Its strikes are
// forgotten NET_STRIKES_KEPT_MS after its last early end or bar is over, or by a game.
constexpr uint64_t NET_BAR_FIRST_MS = 2 * 60 * 1000;
constexpr uint64_t NET_BAR_LONGEST_MS = 60 * 60 * 1000;
constexpr uint64_t NET_STRIKES_KEPT_MS = 10 * 60 * 1000;
constexpr int NET_MAX_BARS = 32;
// Play on the host's clock that makes a game: the time the two run in lockstep up to the
// guest's last input, less the host's own pauses and less what each wait for an input took
// beyond NET_NOTICED_WAIT_MS (whatever the frame rate a slow link or a slow PC gives).
constexpr uint64_t NET_GAME_MS = 10000;
// A wait for the partner's input this long is one the player notices (the title tells it),
// and no longer play.
constexpr uint64_t NET_NOTICED_WAIT_MS = 1000;
// The host's program was away from its link when its network code went unpolled this long: a
// poll is due at every frame attempt (17 ms apart), so only a dialog, a stopped or a starved
// program leaves such a gap, and every bound the guest keeps is ten times as long. Nothing that
// ends across such a gap is held against the guest, and the gap is not play.
constexpr uint64_t NET_AWAY_MS = 1000;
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
  bool waited;            // it waited while the host's program was away from its link
};

// How far the state has come on its way to the guest, on either side.
constexpr uint32_t NET_PROGRESS_GRAIN = 256;
constexpr int NET_PROGRESS_MARKS = int(NET_PROGRESS_BYTES / NET_PROGRESS_GRAIN);
struct NetProgress {
  uint32_t len;    // bytes of the framed state message (0 while the guest awaits its header)
  uint32_t moved;  // bytes that reached the guest (on the host: that it acknowledged)
  uint64_t began;  // net_ticks() when the journey began
  uint64_t came;   // net_ticks() when bytes last moved (`began` before any)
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

// What ended the join that barred an address; sent to it with the refusal (one byte). A
// guest that knows fewer says that its join ended before a game.
enum NetBarCause : uint8_t {
  NET_BAR_STATE_NOT_TAKEN = 1,  // the state did not reach it in time
  NET_BAR_NOT_STARTED = 2,      // it took the state and sent no input
  NET_BAR_SHORT_GAME = 3,       // its game ended before ten seconds of play
  NET_BAR_GIVEN_UP = 4,         // its player gave the join up while the state came
  NET_BAR_STATE_LEFT = 5,       // it closed while the state came, saying nothing
};

// An address whose joins ended early.
struct NetBar {
  uint32_t from;
  uint32_t strikes;   // early ends since its strikes were last forgotten
  uint64_t until;     // net_ticks() until which its connections are closed at once (that of
                      // its early end when it was forgiven)
  NetBarCause cause;  // of the last of them
};

// Why a connection was turned away: the byte the refusal message carries (MSG_REFUSE).
enum NetRefusal : uint8_t {
  NET_REFUSED_NOT_THIS_GAME = 1,  // no hello of this program within its bound
  NET_REFUSED_DIFFERENT_ROM = 2,
  NET_REFUSED_JOINING = 3,        // another player is joining
  NET_REFUSED_PLAYING = 4,        // a partner is playing
  NET_REFUSED_BARRED = 5,         // the address is barred: for how long and why follow
  NET_REFUSED_BUSY = 6,           // too many connections wait at once, or from its address
};
// The refusal's payload: the reason, the bar's cause (0 unless barred), uint32 seconds the bar
// has still to run (0 unless barred).
constexpr uint32_t NET_REFUSAL_LENGTH = 6;
// A receiver takes a longer one (the first bytes are these), up to this much.
constexpr uint32_t NET_REFUSAL_MOST = 64;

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
  NET_LOG_LEFT,
  NET_LOG_KINDS
};

struct NetLogGate {
  uint64_t next;     // net_ticks() from which a line of this kind is shown again
  uint32_t unshown;  // lines of this kind not shown since the last one that was
};

// ---- What the host says of refused and failed connections ----

// Prints "online: " and the line unless one of its kind was printed within NET_LOG_EVERY_MS;
// the next one printed tells how many were not.
__attribute__((format(printf, 3, 4))) void net_log_limited(Net* n, NetLogKind kind, const char* fmt, ...);
// The words that name the kind ("rejected a connection (not this game)").
const char* net_log_words(NetLogKind kind);
// Tells, when the record closes, how many lines of each kind were not printed; clears the counts.
void net_log_held_back(Net* n);

// ---- Strikes and bars ----

// An early end of the address's join: a strike, which bars it when it is not its first (see
// NET_BAR_FIRST_MS), and what the host's line adds ("; joins from 1.2.3.4 refused for 2
// minutes", or for the first what another would do). Returns the bar's milliseconds, 0 when
// the strike is forgiven. The table keeps the addresses barred longest when it is full.
uint64_t net_strike_address(Net* n, uint32_t from, NetBarCause cause, char* told, size_t size);
// A game was played with the address: its earlier strikes are forgotten.
void net_forget_strikes(Net* n, uint32_t from);

// ---- Connections waiting for their hello ----

// Reads every waiting connection's hello as far as it has come, oldest first, then takes the
// new connections, turning away those of a barred address and those beyond an address's share
// (when all places are taken the oldest gives its place up, unless its hello has come). Returns
// the index of the first valid hello, or -1.
int net_admit(Net* n);
// Hands over arrival i's connection and its address, and turns every other one away as another
// player is joining.
void net_let_in(Net* n, int i, net_socket* sock, uint32_t* from);
// Turns away every connection the listening socket holds, telling them why (kind).
void net_turn_away_new(Net* n, NetLogKind kind);
// Closes the waiting connections without a word (the record closes).
void net_close_arrivals(Net* n);
// The host's program was away from its link for `ms`: every hello waiting now waited through
// it, and its deadline moves on by as much.
void net_arrivals_held(Net* n, uint64_t ms);
// Why a guest that closed its connection during its join left, by what it sent last: the
// reason of its goodbye (NetByeWhy), 0 when it said nothing.
uint8_t net_left_why(net_socket s);
// What the host's line says of that reason: "its player gave up the join"; `away`: this PC was
// away from its link while the guest waited.
const char* net_left_words(uint8_t why, bool away);

// ---- The guest's side of a refusal ----

// What the host's refusal (its payload) says, for the guest's line ("the host refuses joins
// from this address for 118 more seconds: ...") and what the player can do ("try again in 2
// minutes"); false when it is no refusal this program reads (too short or too long). A bar's
// time is told as no more than the longest a host sets.
bool net_refusal_told(const uint8_t* payload, uint32_t len, char* why, size_t why_size, char* advice,
                      size_t advice_size);

// ---- A partner that stopped waiting ----

// What a goodbye that says its sender stopped waiting for this PC (NET_BYE_NO_WORD) tells, for
// the line: why the link ended ("the host stopped waiting after 15 seconds without a word from
// this PC") and, on a guest, what the host counts against this address ("; the host counts it
// as an early end ..." or ""). False when it is no such goodbye this program reads.
bool net_no_word_told(const uint8_t* payload, uint32_t len, bool host, char* why, size_t why_size, char* cost,
                      size_t cost_size);

// ---- The state's journey ----

void net_progress_begin(NetProgress* p, uint32_t len);
// The journey's clock stands still for `ms` (the host's program was away from its link).
void net_progress_hold(NetProgress* p, uint64_t ms);
// `moved` bytes have come in all (what is not more than before changes nothing).
void net_progress_moved(NetProgress* p, uint32_t moved);
// Whether the journey has failed: less than NET_PROGRESS_BYTES (to within a grain) moved in
// the last progress_ms, or it took longer than state_ms in all.
bool net_progress_failed(const NetProgress* p);
// Whether nothing at all moved in the last progress_ms: the sender stopped, rather than a slow
// link trickling.
bool net_progress_stalled(const NetProgress* p);
unsigned net_progress_percent(const NetProgress* p);
// "123 of 273141 bytes in 10 seconds": how far a failed journey came.
void net_progress_told(const NetProgress* p, char* out, size_t size);

// Seconds to a tenth, as the lines tell a time ("%g seconds": 15, 20.3).
inline double net_seconds_told(uint64_t ms) { return double(ms / 100) / 10; }
