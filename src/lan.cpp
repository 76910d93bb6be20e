// Game discovery over UDP: the announcer of a waiting host and the listener of the Join dialog.
#include "src/lan.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "src/net_socket.h"

bool lan_loopback_only = false;
int lan_port = LAN_DEFAULT_PORT;
static uint32_t sdl_clock() { return SDL_GetTicks(); }
// A pointer, so another millisecond clock can be put in. Times are compared by unsigned
// subtraction, which stays right when the 32-bit count wraps after about 49 days.
uint32_t (*lan_clock)() = sdl_clock;

static const uint8_t kMagic[4] = {'T', 'D', 'B', ' '};
// The adapters are listed again after this long, so a network joined while a host waits gets its
// announcements too.
constexpr uint32_t kRescanMs = 5000;

static net_socket as = NET_NO_SOCKET;  // announcing
static net_socket ls = NET_NO_SOCKET;  // listening
// The first ngames entries are in use, in no particular order; lan_poll sorts only the copy it
// hands out.
static lan_game games[LAN_MAX_GAMES];
static int ngames = 0;
static uint32_t last = 0;
static uint32_t last_scan = 0;
static Iface f[LAN_MAX_IFACES];
static int c = 0;
static char name[32];

static void dotted(uint32_t ip, char* out, int size) {
  std::snprintf(out, static_cast<size_t>(size), "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF,
                ip & 0xFF);
}

int lan_collect_ifaces(const ifaddrs* list, Iface* out, int max) {
  int count = 0;
  for (const ifaddrs* a = list; a && count < max; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & (IFF_UP | IFF_RUNNING)) != (IFF_UP | IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK))
      continue;
    uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    // Skips addresses that begin with 169 or 127, even on an adapter not flagged as loopback.
    if (ip >> 24 == 169 || ip >> 24 == 127) continue;
    // Without a netmask this stays 0, and the broadcast address made from it in lan_announce
    // becomes 255.255.255.255.
    uint32_t mask = 0;
    if (a->ifa_netmask) mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
    out[count].ip = ip;
    out[count].mask = mask;
    out[count].radmin = (a->ifa_name && std::strstr(a->ifa_name, "Radmin")) || ip >> 24 == 26;
    count++;
  }
  return count;
}

static int ifaces(Iface* out, int max) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return 0;
  int count = lan_collect_ifaces(list, out, max);
  freeifaddrs(list);
  return count;
}

int lan_pick_iface(const Iface* t, int count) {
  for (int i = 0; i < count; i++)
    if (t[i].radmin) return i;
  for (int i = 0; i < count; i++) {
    uint32_t a = t[i].ip >> 24, b = (t[i].ip >> 16) & 0xFF;
    if (a == 192 || a == 10 || (a == 172 && b >= 16 && b <= 31)) return i;
  }
  return count > 0 ? 0 : -1;
}

int lan_best_address(char* out, int n, int* is_radmin) {
  Iface t[LAN_MAX_IFACES];
  int i = lan_pick_iface(t, ifaces(t, LAN_MAX_IFACES));
  if (i < 0) {
    std::snprintf(out, static_cast<size_t>(n), "127.0.0.1");
    if (is_radmin) *is_radmin = 0;
    return 0;
  }
  dotted(t[i].ip, out, n);
  if (is_radmin) *is_radmin = t[i].radmin;
  return 1;
}

// Needs `as` open. A failed send is ignored, since the next announcement repeats the same facts.
static void send_to(const uint8_t* pkt, uint32_t ip) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(lan_port));
  to.sin_addr.s_addr = htonl(ip);
  sendto(as, pkt, LAN_ANNOUNCE_SIZE, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof(to));
}

// Meant to be called again and again: it opens the socket on first use and returns early until
// LAN_ANNOUNCE_EVERY_MS has passed.
void lan_announce(int port, int total, int joined) {
  uint32_t now = lan_clock();
  if (as != NET_NO_SOCKET && now - last < LAN_ANNOUNCE_EVERY_MS) return;
  bool scan = false;
  if (as == NET_NO_SOCKET) {
    as = net_udp_socket();
    // `last` is not updated here, so the next call tries again without waiting.
    if (as == NET_NO_SOCKET) return;
    int one = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(as, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one));
    if (gethostname(name, sizeof(name)) != 0) name[0] = 0;
    // gethostname may leave a name that was cut short without its ending zero.
    name[sizeof(name) - 1] = 0;
    scan = true;
  } else if (now - last_scan >= kRescanMs) {
    scan = true;
  }
  if (scan) {
    c = lan_loopback_only ? 0 : ifaces(f, LAN_MAX_IFACES);
    last_scan = now;
  }
  last = now;
  uint8_t pkt[LAN_ANNOUNCE_SIZE] = {};
  std::memcpy(pkt, kMagic, 4);
  // Low byte first, as lan_parse_announce reads it: port 5000 (0x1388) is sent as 0x88, 0x13.
  pkt[4] = port & 0xFF;
  pkt[5] = (port >> 8) & 0xFF;
  pkt[6] = total & 0xFF;
  pkt[7] = joined & 0xFF;
  std::memcpy(pkt + 8, name, std::strlen(name) < 31 ? std::strlen(name) : 31);
  // A loopback-only run keeps its announcements on this PC.
  if (!lan_loopback_only) {
    send_to(pkt, 0xFFFFFFFFu);
    for (int i = 0; i < c; i++) send_to(pkt, f[i].ip | ~f[i].mask);
  }
  // Sent in both modes, so a listener on the same PC hears the game without any network.
  send_to(pkt, INADDR_LOOPBACK);
}

// The wait applies only while the socket is open, so the first lan_announce after this sends at
// once.
void lan_announce_stop() { net_close_socket(&as); }

// Calling it while already listening succeeds and keeps the games heard so far; a fresh start
// empties the list.
int lan_listen() {
  if (ls != NET_NO_SOCKET) return 0;
  ls = net_udp_socket();
  if (ls == NET_NO_SOCKET) return -1;
  if (!net_bind(ls, lan_port, lan_loopback_only)) {
    // Closed again so that a later call retries the bind instead of finding `ls` set and reporting
    // success.
    net_close_socket(&ls);
    return -1;
  }
  ngames = 0;
  return 0;
}

void lan_listen_stop() { net_close_socket(&ls); }

// On false the outputs are left unset. The name comes from the network, so it is cut at 31
// characters and bytes outside printable ASCII become '?'.
bool lan_parse_announce(const uint8_t* d, int len, int* port, int* total, int* joined, char out[32]) {
  if (len < LAN_ANNOUNCE_SIZE || std::memcmp(d, kMagic, 4) != 0) return false;
  *port = d[4] | d[5] << 8;
  *total = d[6];
  *joined = d[7];
  int i = 0;
  for (; i < 31 && d[8 + i]; i++) out[i] = d[8 + i] >= 0x20 && d[8 + i] < 0x7F ? static_cast<char>(d[8 + i]) : '?';
  out[i] = 0;
  return true;
}

static int rank(const lan_game& g) {
  if (g.radmin) return 0;
  return std::strncmp(g.addr, "127.", 4) == 0 ? 2 : 1;
}

static bool before(const lan_game& a, const lan_game& b) {
  int ra = rank(a), rb = rank(b);
  return ra < rb || (ra == rb && std::strcmp(a.addr, b.addr) < 0);
}

void lan_rank(lan_game* g, int n) {
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++)
      if (before(g[j], g[i])) {
        lan_game t = g[i];
        g[i] = g[j];
        g[j] = t;
      }
}

// The entry a newly heard game takes: a free one, else the one heard least lately of those no
// longer heard (of its own address's when that holds its share already); -1 when none is.
static int place_for(const char* addr, uint32_t now) {
  int mine = 0, stalest = -1, my_stalest = -1;
  for (int i = 0; i < ngames; i++) {
    bool same = std::strcmp(games[i].addr, addr) == 0;
    mine += same;
    // A game heard within LAN_UNHEARD_MS keeps its place, so newcomers cannot push out live games.
    if (now - games[i].seen < LAN_UNHEARD_MS) continue;
    if (stalest < 0 || now - games[i].seen > now - games[stalest].seen) stalest = i;
    if (same && (my_stalest < 0 || now - games[i].seen > now - games[my_stalest].seen)) my_stalest = i;
  }
  // One address can hold at most LAN_MAX_GAMES_FROM_ONE entries, so a single sender cannot fill
  // the list.
  if (mine >= LAN_MAX_GAMES_FROM_ONE) return my_stalest;
  // The count grows here already, so the caller must fill the new entry.
  if (ngames < LAN_MAX_GAMES) return ngames++;
  return stalest;
}

static void record(const sockaddr_in& from, const uint8_t* d, int len, uint32_t now) {
  int port, total, joined;
  char nm[32];
  if (!lan_parse_announce(d, len, &port, &total, &joined, nm)) return;
  char addr[32];
  uint32_t ip = ntohl(from.sin_addr.s_addr);
  dotted(ip, addr, sizeof(addr));
  int i = 0;
  while (i < ngames && !(games[i].port == port && std::strcmp(games[i].addr, addr) == 0)) i++;
  // A game is known by address and port together. One already listed is refreshed in place, even
  // when the list is full.
  if (i == ngames) i = place_for(addr, now);
  if (i < 0) return;
  lan_game& g = games[i];
  std::memcpy(g.addr, addr, sizeof(g.addr));
  std::memcpy(g.name, nm, sizeof(g.name));
  g.port = port;
  g.total = total;
  g.joined = joined;
  g.seen = now;
  g.radmin = ip >> 24 == 26;
}

// Datagrams read in one poll at the most, so that a flood cannot keep the caller reading.
constexpr int kMaxReadsPerPoll = 4096;

int lan_poll(lan_game* out, int max) {
  uint32_t now = lan_clock();
  for (int reads = 0; ls != NET_NO_SOCKET && reads < kMaxReadsPerPoll; reads++) {
    uint8_t buf[256];
    sockaddr_in from = {};
    socklen_t flen = sizeof(from);
    // MSG_DONTWAIT returns at once when nothing is queued, and MSG_TRUNC reports a datagram's full
    // length even when it exceeds the buffer.
    ssize_t r = recvfrom(ls, buf, sizeof(buf), MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &flen);
    if (r < 0) break;
    // A datagram longer than the buffer is no announcement: skipped, as any other foreign one.
    if (r > static_cast<ssize_t>(sizeof(buf))) continue;
    if (flen == sizeof(from) && from.sin_family == AF_INET) record(from, buf, static_cast<int>(r), now);
  }
  // The last entry moves into the freed place, and `i` stays so that this entry is checked too.
  for (int i = 0; i < ngames;) {
    if (now - games[i].seen > LAN_FORGET_MS)
      games[i] = games[--ngames];
    else
      i++;
  }
  int n = max < ngames ? max : ngames;
  if (n < 0) n = 0;
  std::memcpy(out, games, sizeof(lan_game) * static_cast<size_t>(n));
  lan_rank(out, n);
  return n;
}
