#pragma once
// Finding games on the local network (and on a Radmin VPN network) over UDP: a hosting PC
// broadcasts a 40-byte announcement, a joining PC keeps a short table of the games it heard.
#include <cstdint>

constexpr int LAN_DEFAULT_PORT = 7847;
constexpr int LAN_MAX_GAMES = 16;
constexpr int LAN_MAX_IFACES = 16;
constexpr int LAN_ANNOUNCE_SIZE = 40;
constexpr uint32_t LAN_ANNOUNCE_EVERY_MS = 500;
constexpr uint32_t LAN_FORGET_MS = 4000;
// A game not heard for this long may give its place in a full table to a newly heard one.
constexpr uint32_t LAN_UNHEARD_MS = 3 * LAN_ANNOUNCE_EVERY_MS;
// The most games one address keeps in the table: one PC cannot hide the others.
constexpr int LAN_MAX_GAMES_FROM_ONE = 2;

struct lan_game {
  char addr[32];   // dotted IPv4
  char name[32];   // the host computer's name, printable characters only
  int port;        // TCP port
  int total;       // players the game holds
  int joined;      // players present
  int radmin;      // non-zero when found on a Radmin VPN network
  uint32_t seen;   // tick of the last announcement
};

// One local IPv4 interface.
struct Iface {
  uint32_t ip;    // host byte order
  uint32_t mask;  // from the on-link prefix length
  int radmin;     // a Radmin VPN adapter (by its name or an address in 26.0.0.0/8)
};

extern bool lan_loopback_only;  // listen on 127.0.0.1 only, and announce only there
extern int lan_port;            // the discovery port (tests move it off the real one)
extern uint32_t (*lan_clock)();  // millisecond ticks (tests step their own clock)

int lan_best_address(char* out, int n, int* is_radmin);
void lan_announce(int port, int total, int joined);
void lan_announce_stop();
int lan_listen();
int lan_poll(lan_game* out, int max);
void lan_listen_stop();

// Decodes one datagram by the announcement's fixed layout; false when it is not one.
bool lan_parse_announce(const uint8_t* data, int len, int* port, int* total, int* joined, char name[32]);
// Keeps the usable IPv4 interfaces of a getifaddrs list, in list order (at most max).
struct ifaddrs;
int lan_collect_ifaces(const ifaddrs* list, Iface* out, int max);
// Orders games best first: Radmin VPN, then other networks, then this PC; by address within each.
void lan_rank(lan_game* games, int n);
// Picks the address to give a partner from a table of interfaces; -1 when the table is empty.
int lan_pick_iface(const Iface* f, int count);
