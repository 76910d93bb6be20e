// Game discovery: the announcement's layout, the listener's table with its expiry and ranking,
// the announcer's pace, and the choice of the address to give a partner.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/lan.h"
#include "tests/support/net_peer.h"

namespace {

// The fixture installs this as lan_clock, so time in milliseconds moves only when a test changes
// it. That lets a test stand exactly on a limit, such as 4000 and then 4001 after an announcement,
// however long the real run takes.
uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

std::vector<uint8_t> announcement(int port, int total, int joined, const std::string& name) {
  return net_announcement(port, total, joined, name.c_str());
}

// Runs the real sockets on loopback with a test port and the fake clock. These settings are made
// before a test opens its listener or announcer, and each test starts again at 100000.
class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    lan_loopback_only = true;
    lan_port = net_test_lan_port();
    lan_clock = fakeClock;
    fakeNow = 100000;
    // Counted before the test opens anything, so the same count after the cleanup proves that
    // every socket was closed again.
    fds_ = net_open_fds();
  }
  void TearDown() override {
    lan_listen_stop();
    lan_announce_stop();
    // Closes what sender() opened and any socket a test put in the list itself. A socket that a
    // test closes on its own must stay out of senders_, or its number would be closed twice.
    for (int s : senders_) close(s);
    EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open";
  }
  // A sender on the given loopback address (127.x.y.z all reach this PC).
  int sender(const char* from) {
    // Port 0 leaves the source port to the system. What matters is the source address, because the
    // listener lists a game under the address its datagram came from.
    int s = net_peer_udp(from, 0);
    EXPECT_GE(s, 0);
    senders_.push_back(s);
    return s;
  }
  // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
  // goes on.
  void send(int s, const std::vector<uint8_t>& d) { ASSERT_TRUE(net_peer_datagram(s, lan_port, d)); }
  int poll16(lan_game* out) {
    // A real wait, which does not move fakeNow, so it never ages an entry.
    usleep(2000);  // loopback delivery
    return lan_poll(out, LAN_MAX_GAMES);
  }
  std::vector<int> senders_;
  int fds_ = 0;
};

TEST(AnnounceLayout, ParsesByTheFixedLayoutOnly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    bool ok;
    int port;
    const char* name;
  };
  std::vector<uint8_t> longer = announcement(7845, 2, 1, "DESK");
  longer.resize(200, 'x');
  std::vector<uint8_t> badMagic = announcement(7845, 2, 1, "DESK");
  // Only the last of the four magic bytes is wrong, so a comparison of the first three would let
  // it through.
  badMagic[3] = 'X';
  std::vector<uint8_t> cut = announcement(7845, 2, 1, "DESK");
  // One byte short of the 40-byte layout.
  cut.resize(39);
  std::vector<uint8_t> control = announcement(1, 2, 1, "");
  const char ctl[] = {'A', '\x01', 'B', '\x7f', 'C', '\xe9', 0};
  // The name field starts at byte 8. The copy is 7 bytes with its closing zero; 0x01, 0x7f and
  // 0xe9 must each come out as a question mark, giving A?B?C?.
  std::memcpy(control.data() + 8, ctl, sizeof(ctl));
  // 0xBEEF has the top bit set in both bytes, so a swapped order or a sign-extended byte would
  // show. The 32-byte name fills the whole field and must come back as 31 characters, leaving room
  // for the closing zero.
  const Case cases[] = {
      {"plain", announcement(7845, 2, 1, "DESK"), true, 7845, "DESK"},
      {"port little-endian", announcement(0xBEEF, 2, 1, "A"), true, 0xBEEF, "A"},
      {"39 bytes", cut, false, 0, ""},
      {"other magic", badMagic, false, 0, ""},
      {"longer datagram", longer, true, 7845, "DESK"},
      {"32-byte name", announcement(5, 2, 1, std::string(32, 'N')), true, 5, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
      {"unprintable bytes", control, true, 1, "A?B?C?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int port = -1, total = -1, joined = -1;
    char name[32] = "untouched";
    ASSERT_EQ(lan_parse_announce(c.data.data(), static_cast<int>(c.data.size()), &port, &total, &joined, name), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(joined, 1);
    EXPECT_STREQ(name, c.name);
    EXPECT_LE(std::strlen(name), 31u);
  }
}

TEST(Ranking, RadminThenOtherNetworksThenThisPcByAddress) {
  auto game = [](const char* addr, int port, int radmin) {
    lan_game g = {};
    std::snprintf(g.addr, sizeof(g.addr), "%s", addr);
    g.port = port;
    g.radmin = radmin;
    return g;
  };
  lan_game g[] = {game("127.0.0.1", 1, 0), game("192.168.1.9", 2, 0), game("26.5.5.5", 3, 1),
                  game("10.0.0.2", 4, 0), game("26.1.1.1", 5, 1), game("192.168.1.9", 6, 0)};
  lan_rank(g, 6);
  const char* order[] = {"26.1.1.1", "26.5.5.5", "10.0.0.2", "192.168.1.9", "192.168.1.9", "127.0.0.1"};
  for (int i = 0; i < 6; i++) EXPECT_STREQ(g[i].addr, order[i]) << i;
  EXPECT_EQ(g[3].port, 2);  // one host on two ports: the exchanges keep this order
  EXPECT_EQ(g[4].port, 6);
}

TEST_F(Discovery, AnnouncementsAreListedAndForgottenAfterFourSeconds) {
  ASSERT_EQ(lan_listen(), 0);
  ASSERT_EQ(lan_listen(), 0) << "already listening";
  int a = sender("127.0.0.1");
  int b = sender("127.0.0.2");
  send(a, announcement(7845, 2, 1, "ALPHA"));
  send(b, announcement(7900, 2, 1, "BETA"));
  lan_game out[LAN_MAX_GAMES];
  ASSERT_EQ(poll16(out), 2);
  EXPECT_STREQ(out[0].addr, "127.0.0.1");
  EXPECT_STREQ(out[0].name, "ALPHA");
  EXPECT_EQ(out[0].port, 7845);
  EXPECT_EQ(out[0].total, 2);
  EXPECT_EQ(out[0].joined, 1);
  EXPECT_EQ(out[0].radmin, 0);
  EXPECT_EQ(out[0].seen, 100000u);
  EXPECT_STREQ(out[1].addr, "127.0.0.2");

  fakeNow += 2000;  // BETA speaks again, ALPHA falls silent
  send(b, announcement(7900, 2, 2, "BETA"));
  ASSERT_EQ(poll16(out), 2);
  // ALPHA was last heard at 100000, so at 104000 its age is exactly 4000 and it stays; one more
  // millisecond drops it. BETA was heard again at 102000 and is only 2001 old by then.
  fakeNow = 100000 + 4000;  // exactly 4 s: still there
  ASSERT_EQ(poll16(out), 2);
  fakeNow += 1;
  ASSERT_EQ(poll16(out), 1);
  EXPECT_STREQ(out[0].addr, "127.0.0.2");
  EXPECT_EQ(out[0].joined, 2) << "the newest data of a game";
  // BETA is now 4001 old (106001 - 102000) and goes too.
  fakeNow += 2000;
  EXPECT_EQ(poll16(out), 0);
}

TEST_F(Discovery, MalformedDatagramsChangeNothing) {
  ASSERT_EQ(lan_listen(), 0);
  int a = sender("127.0.0.1");
  std::vector<uint8_t> shortOne = announcement(1, 2, 1, "X");
  shortOne.resize(39);
  std::vector<uint8_t> foreign = announcement(2, 2, 1, "X");
  std::memcpy(foreign.data(), "TDB!", 4);
  send(a, shortOne);
  send(a, foreign);
  // An empty datagram: its received length of 0 must not be taken for an empty queue or an error.
  send(a, {});
  // The right length with the wrong magic, so the length alone does not make an announcement.
  send(a, std::vector<uint8_t>(40, 0xFF));
  lan_game out[LAN_MAX_GAMES];
  EXPECT_EQ(poll16(out), 0);
  send(a, announcement(3, 2, 1, "OK"));
  ASSERT_EQ(poll16(out), 1);
  EXPECT_EQ(out[0].port, 3);
}

// A datagram longer than any announcement, one or a flood of them, is skipped and the reading
// goes on to the announcements behind it.
TEST_F(Discovery, OversizedDatagramsAreSkippedAndTheReadingGoesOn) {
  ASSERT_EQ(lan_listen(), 0);
  int a = sender("127.0.0.1");
  int b = sender("127.0.0.2");
  std::vector<uint8_t> big = announcement(1, 2, 1, "BIG");
  // The first 40 bytes remain a valid announcement for port 1. If the listener parsed just that
  // beginning, BIG would appear in the list beside NEXT.
  big.resize(300);
  for (int flood : {1, 150}) {
    SCOPED_TRACE(flood);
    for (int i = 0; i < flood; i++) send(a, big);
    send(b, announcement(2, 2, 1, "NEXT"));
    lan_game out[LAN_MAX_GAMES];
    // Still one game in the second round: the same address and port refresh the entry from the
    // first round.
    ASSERT_EQ(poll16(out), 1);
    EXPECT_EQ(out[0].port, 2);
    EXPECT_STREQ(out[0].addr, "127.0.0.2");
    fakeNow += 500;  // the next announcement
  }
}

// One address keeps two games in the list, however many ports it announces; a third of its
// games takes the place of one of its own that is no longer heard.
TEST_F(Discovery, OneAddressKeepsAtMostTwoGames) {
  ASSERT_EQ(lan_listen(), 0);
  int flooder = sender("127.0.0.2");
  int real = sender("127.0.0.3");
  lan_game out[LAN_MAX_GAMES];
  // The clock stands still throughout, so ports 1 and 2 never count as silent and none of the
  // later 998 ports can replace them.
  for (int p = 1; p <= 1000; p++) {
    send(flooder, announcement(p, 2, 1, "MANY"));
    if (p % 100 == 0) poll16(out);  // the system's queue holds a few hundred
  }
  send(real, announcement(7845, 2, 1, "REAL"));
  int n = poll16(out);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(out[0].addr, "127.0.0.2");
  EXPECT_EQ(out[0].port, 1);
  EXPECT_EQ(out[1].port, 2);
  EXPECT_STREQ(out[2].addr, "127.0.0.3");
  EXPECT_STREQ(out[2].name, "REAL");
  // Port 1 falls silent for three announcement periods (1.5 s): port 3 takes its place, not before.
  fakeNow += 1500 - 1;
  // Port 2 is refreshed at 101499 while port 1 is 1499 old, one short of the limit, so port 3 is
  // still turned away.
  send(flooder, announcement(2, 2, 1, "MANY"));
  send(flooder, announcement(3, 2, 1, "MANY"));
  ASSERT_EQ(poll16(out), 3);
  EXPECT_EQ(out[0].port, 1);
  EXPECT_EQ(out[1].port, 2);
  fakeNow += 1;
  send(flooder, announcement(3, 2, 1, "MANY"));
  ASSERT_EQ(poll16(out), 3);
  // Port 1 has reached 1500 and gives way, port 2 is only 1 old. The sum checks that 2 and 3 are
  // listed without fixing which comes first.
  EXPECT_EQ(out[0].port + out[1].port, 2 + 3);
  EXPECT_STREQ(out[2].name, "REAL");
}

// With sixteen games heard a seventeenth is not listed; once one of them is no longer heard
// for three announcement periods, the new one takes its place.
TEST_F(Discovery, AFullTableLetsANewGameTakeThePlaceOfOneNoLongerHeard) {
  ASSERT_EQ(lan_listen(), 0);
  std::vector<int> pcs;
  for (int i = 0; i < LAN_MAX_GAMES / LAN_MAX_GAMES_FROM_ONE; i++)
    pcs.push_back(sender(("127.0.1." + std::to_string(i + 1)).c_str()));
  auto announceAll = [&](bool butTheLast) {
    for (size_t i = 0; i < pcs.size(); i++)
      for (int p = 1; p <= LAN_MAX_GAMES_FROM_ONE; p++)
        if (!(butTheLast && i + 1 == pcs.size() && p == LAN_MAX_GAMES_FROM_ONE))
          send(pcs[i], announcement(p, 2, 1, "G"));
  };
  announceAll(false);
  lan_game out[LAN_MAX_GAMES];
  ASSERT_EQ(poll16(out), LAN_MAX_GAMES);
  int late = sender("127.0.2.1");
  send(late, announcement(17, 2, 1, "LATE"));
  ASSERT_EQ(poll16(out), LAN_MAX_GAMES);
  for (int i = 0; i < LAN_MAX_GAMES; i++) EXPECT_NE(out[i].port, 17) << "all sixteen are heard";
  fakeNow += 1500;  // all but one speak again, after three announcement periods
  announceAll(true);
  // Sent after the others on purpose: their entries are refreshed first, so only the silent one is
  // old enough to give up its place.
  send(late, announcement(17, 2, 1, "LATE"));
  ASSERT_EQ(poll16(out), LAN_MAX_GAMES);
  bool listed = false, silentListed = false;
  for (int i = 0; i < LAN_MAX_GAMES; i++) {
    listed = listed || out[i].port == 17;
    silentListed = silentListed || (std::string(out[i].addr) == "127.0.1.8" && out[i].port == 2);
  }
  EXPECT_TRUE(listed);
  EXPECT_FALSE(silentListed) << "its place went to the new game";
  fakeNow += 4000 + 1;
  EXPECT_EQ(poll16(out), 0) << "and all are forgotten as before";
}

TEST_F(Discovery, PollCopiesTheFirstEntriesRankedAmongThemselves) {
  ASSERT_EQ(lan_listen(), 0);
  const char* from[] = {"127.0.0.5", "127.0.0.4", "127.0.0.3", "127.0.0.2", "127.0.0.1"};
  for (const char* f : from) {
    send(sender(f), announcement(7845, 2, 1, f));
    usleep(2000);  // keep the arrival order
  }
  // Room for three of the five games. The first three to arrive are .5, .4 and .3, and the ranking
  // then turns them into .3, .4, .5. Addresses .1 and .2 would rank higher but came later, so they
  // are not copied.
  lan_game out[3];
  usleep(2000);
  ASSERT_EQ(lan_poll(out, 3), 3);
  EXPECT_STREQ(out[0].addr, "127.0.0.3");
  EXPECT_STREQ(out[1].addr, "127.0.0.4");
  EXPECT_STREQ(out[2].addr, "127.0.0.5");
}

TEST_F(Discovery, APortHeldByAnotherProgramIsRefused) {
  int taken = net_peer_udp("127.0.0.1", lan_port);  // a socket that shares its port with nobody
  ASSERT_GE(taken, 0);
  EXPECT_EQ(lan_listen(), -1);
  close(taken);
  // The refused attempt must leave nothing behind that blocks a later one; TearDown also notices a
  // socket it forgot to close.
  EXPECT_EQ(lan_listen(), 0);
}

TEST_F(Discovery, TwoCopiesCanSearchAtOnce) {
  ASSERT_EQ(lan_listen(), 0);
  int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  int one = 1;
  // Must be set before bind. On Linux two UDP sockets share an address and port only if both have
  // this option, so the bind succeeds only if the listener set it too.
  setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(lan_port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(bind(other, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << "the listener shares its port";
  close(other);
}

TEST_F(Discovery, TheTableOutlivesTheListenerUntilTheNextListen) {
  ASSERT_EQ(lan_listen(), 0);
  send(sender("127.0.0.1"), announcement(9, 2, 1, "KEEP"));
  lan_game out[LAN_MAX_GAMES];
  ASSERT_EQ(poll16(out), 1);
  lan_listen_stop();
  EXPECT_EQ(poll16(out), 1);
  fakeNow += 4000 + 1;  // past 4 s
  EXPECT_EQ(poll16(out), 0) << "expiry goes on without a listener";
  ASSERT_EQ(lan_listen(), 0);
  EXPECT_EQ(poll16(out), 0);
}

TEST_F(Discovery, TheAnnouncerSendsAtMostEveryHalfSecond) {
  // Here the test takes the listener's place on the port and reads the raw datagrams. The socket
  // goes into senders_ so that TearDown closes it.
  int rx = net_peer_udp("127.0.0.1", lan_port);
  ASSERT_GE(rx, 0);
  senders_.push_back(rx);
  auto received = [&] {
    usleep(2000);
    int n = 0;
    uint8_t buf[256];
    while (recv(rx, buf, sizeof(buf), MSG_DONTWAIT) >= 0) n++;
    return n;
  };
  lan_announce(0x1E75, 2, 1);
  EXPECT_EQ(received(), 1) << "loopback-only: one datagram, to this PC";
  // The first datagram went out at 100000: at 100499 nothing may be sent, at 100500 the next one
  // is due.
  fakeNow += 499;
  lan_announce(0x1E75, 2, 1);
  EXPECT_EQ(received(), 0);
  fakeNow += 1;
  lan_announce(0x1E75, 2, 1);
  uint8_t buf[256];
  usleep(2000);
  ASSERT_EQ(recv(rx, buf, sizeof(buf), MSG_DONTWAIT), LAN_ANNOUNCE_SIZE);
  EXPECT_EQ(std::memcmp(buf, "TDB ", 4), 0);
  // The low byte comes first: 0x75 | 0x1E << 8 gives 0x1E75.
  EXPECT_EQ(buf[4] | buf[5] << 8, 0x1E75);
  EXPECT_EQ(buf[6], 2);
  EXPECT_EQ(buf[7], 1);
  char host[256] = {};
  gethostname(host, sizeof(host) - 1);
  // The field holds at most 31 characters and a zero, so a longer host name is cut the same way
  // before comparing.
  host[31] = 0;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf + 8), strnlen(reinterpret_cast<char*>(buf + 8), 32)), host);
  EXPECT_EQ(buf[39], 0);
  lan_announce_stop();
  // The clock has not moved since the last datagram, so only the stop can have cleared the waiting
  // time.
  lan_announce(0x1E75, 2, 1);
  EXPECT_EQ(received(), 1) << "a new announcer sends at once";
}

// getifaddrs entries built in the test.
struct FakeIf {
  const char* name;
  unsigned flags;
  const char* ip;  // null: not IPv4
  const char* mask;
};

// Links the fake adapters into the list getifaddrs would return and gives back what
// lan_collect_ifaces keeps. Both vectors get their full size at once, because the nodes hold
// pointers into them and growth would break these. Adapter i has its address in slot 2 * i and its
// mask in the slot after it.
std::vector<Iface> collect(const std::vector<FakeIf>& list) {
  std::vector<ifaddrs> nodes(list.size());
  std::vector<sockaddr_in> addrs(list.size() * 2);
  sockaddr_in6 v6 = {};
  v6.sin6_family = AF_INET6;
  for (size_t i = 0; i < list.size(); i++) {
    ifaddrs& n = nodes[i];
    n = {};
    n.ifa_next = i + 1 < list.size() ? &nodes[i + 1] : nullptr;
    n.ifa_name = const_cast<char*>(list[i].name);
    n.ifa_flags = list[i].flags;
    if (!list[i].ip) {
      n.ifa_addr = reinterpret_cast<sockaddr*>(&v6);
      continue;
    }
    addrs[2 * i].sin_family = AF_INET;
    inet_pton(AF_INET, list[i].ip, &addrs[2 * i].sin_addr);
    addrs[2 * i + 1].sin_family = AF_INET;
    inet_pton(AF_INET, list[i].mask, &addrs[2 * i + 1].sin_addr);
    n.ifa_addr = reinterpret_cast<sockaddr*>(&addrs[2 * i]);
    n.ifa_netmask = reinterpret_cast<sockaddr*>(&addrs[2 * i + 1]);
  }
  std::vector<Iface> out(LAN_MAX_IFACES);
  out.resize(static_cast<size_t>(lan_collect_ifaces(list.empty() ? nullptr : nodes.data(), out.data(), LAN_MAX_IFACES)));
  return out;
}

TEST(Interfaces, OnlyRunningIpv4AdaptersThatAreNotLoopbackOrLinkLocal) {
  const unsigned up = IFF_UP | IFF_RUNNING;
  std::vector<Iface> f = collect({
      {"lo", up | IFF_LOOPBACK, "127.0.0.1", "255.0.0.0"},
      {"eth0", up, "192.168.1.20", "255.255.255.0"},
      {"eth1", IFF_UP, "10.1.2.3", "255.0.0.0"},  // not running
      {"eth2", up, nullptr, nullptr},             // IPv6
      {"eth3", up, "169.254.3.3", "255.255.0.0"},
      {"eth4", up, "127.0.1.1", "255.255.255.0"},
      {"RadminVPN", up, "100.64.0.1", "255.255.255.255"},
      {"wg0", up, "26.12.0.7", "255.0.0.0"},
      {"eth5", up, "172.20.0.1", "0.0.0.0"},
  });
  // Kept, in list order: eth0, RadminVPN, wg0 and eth5. eth4 lacks the loopback flag and is
  // dropped for its 127 address alone.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].ip, 0xC0A80114u);
  EXPECT_EQ(f[0].mask, 0xFFFFFF00u);
  EXPECT_EQ(f[0].radmin, 0);
  EXPECT_EQ(f[1].radmin, 1) << "by the adapter's name";
  EXPECT_EQ(f[2].radmin, 1) << "by an address in 26.0.0.0/8";
  EXPECT_EQ(f[3].mask, 0u);
  EXPECT_TRUE(collect({}).empty());
}

TEST(Interfaces, ThePartnerGetsRadminElsePrivateElseTheFirst) {
  auto ip = [](const char* text) {
    in_addr a;
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
  };
  // Each table row is address, mask, Radmin mark, and pick is the expected index, -1 for an empty
  // table. The 172 rows test both edges of the private range: 172.16 and 172.31 are inside, 172.15
  // and 172.32 outside. In the last row the Radmin mark beats a private address listed earlier.
  struct Case {
    std::vector<Iface> table;
    int pick;
  } cases[] = {
      {{}, -1},
      {{{ip("8.8.4.4"), 0, 0}}, 0},
      {{{ip("8.8.4.4"), 0, 0}, {ip("192.168.0.2"), 0, 0}}, 1},
      {{{ip("8.8.4.4"), 0, 0}, {ip("10.9.9.9"), 0, 0}}, 1},
      {{{ip("172.32.0.1"), 0, 0}, {ip("172.31.0.1"), 0, 0}}, 1},
      {{{ip("172.15.0.1"), 0, 0}, {ip("172.16.0.1"), 0, 0}}, 1},
      {{{ip("172.32.0.1"), 0, 0}, {ip("8.8.8.8"), 0, 0}}, 0},
      {{{ip("192.168.0.2"), 0, 0}, {ip("26.0.0.9"), 0, 1}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(lan_pick_iface(c.table.data(), static_cast<int>(c.table.size())), c.pick);
}

TEST(Interfaces, TheBestAddressIsDottedText) {
  char out[64];
  // Neither 0 nor 1, so the check below shows that the value is written even when no adapter is
  // found.
  int radmin = 7;
  // The result depends on the machine running the test, so only its form is checked, and the
  // fallback when nothing is found.
  int found = lan_best_address(out, sizeof(out), &radmin);
  in_addr a;
  EXPECT_EQ(inet_pton(AF_INET, out, &a), 1) << out;
  if (!found) {
    EXPECT_STREQ(out, "127.0.0.1");
    EXPECT_EQ(radmin, 0);
  }
  char tiny[4];
  // Dotted text has at least 7 characters, so 4 bytes always cut it to 3 and a closing zero. The
  // null shows that the Radmin mark is optional.
  lan_best_address(tiny, sizeof(tiny), nullptr);
  EXPECT_EQ(std::strlen(tiny), 3u) << "cut to the buffer";
}

}  // namespace
