// A hosting PC lets a guest in: the hellos of several connections are read while its game goes
// on, the state is sent while its game holds, a step per frame attempt, on a clock the test
// moves, with the bounds of the exchange. Connections while the state is on its way, or during
// a game, are closed at once; so are those of an address whose join ended without a game, and
// those beyond its share of the places. What the host says of them is bounded.
#include <SDL.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/net_socket.h"
#include "src/netplay.h"
#include "tests/support/net_pair.h"
#include "tests/support/net_peer.h"

namespace {

constexpr uint32_t kCrc = 0x5EED1E55;
constexpr uint64_t kHelloMs = 5000;
constexpr uint64_t kStateMs = 120000;
constexpr uint64_t kSilenceMs = 15000;
constexpr uint64_t kProgressMs = 10000;
constexpr uint64_t kFirstMs = 5000;
constexpr uint64_t kTurnMs = 17;  // one turn of the play loop
// A guest's receive buffer small enough that what the host's system counts as taken follows
// what the guest reads.
constexpr int kSmallBuffer = 4096;
constexpr int kStateSize = 273136;  // the size of the console's own state

const char kNotThisGame[] = "online: rejected a connection (not this game)\n";
const char kDifferentRom[] = "online: rejected a connection (different ROM)\n";
const char kJoining[] = "online: rejected a connection (another player is joining)\n";
const char kPlaying[] = "online: rejected a connection (already playing with a partner)\n";
const char kNotSent[] = "online: could not send the game to the joining player (";
const char kNotStarted[] = "online: the joining player did not start the game (";
const char kCrowded[] = "online: rejected a connection (too many connections from one address)\n";

// A state far larger than the socket buffers hold.
constexpr int kHugeSize = 32 << 20;

// What has come on s so far, without waiting; the host reaches its game only as fast as the
// guest takes the state.
void takeWhatCame(int s, std::vector<uint8_t>* got, size_t most = SIZE_MAX) {
  while (got->size() < most) {
    uint8_t buf[1 << 16];
    ssize_t n = recv(s, buf, std::min(sizeof(buf), most - got->size()), MSG_DONTWAIT);
    if (n <= 0) return;
    got->insert(got->end(), buf, buf + n);
  }
}

// The whole framed message that begins the bytes taken so far, what remains read within 2 s.
bool wholeMessage(int s, std::vector<uint8_t>* got, uint8_t type) {
  if (got->size() < 5) {
    size_t have = got->size();
    got->resize(5);
    if (!net_peer_recv(s, got->data() + have, 5 - have, 2000)) return false;
  }
  size_t len = 5 + ((*got)[1] | (*got)[2] << 8 | (*got)[3] << 16 | size_t((*got)[4]) << 24);
  size_t have = got->size();
  got->resize(len);
  return (*got)[0] == type && (have >= len || net_peer_recv(s, got->data() + have, len - have, 2000));
}

// What comes on s until the other side ends the stream (within 2 s; a reset ends it too).
std::vector<uint8_t> restOfTheStream(int s) {
  std::vector<uint8_t> got;
  for (uint32_t end = SDL_GetTicks() + 2000; SDL_GetTicks() < end;) {
    pollfd p = {s, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    uint8_t buf[4096];
    ssize_t n = recv(s, buf, sizeof(buf), 0);
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  return got;
}

// Waits (really) until the listening socket holds a connection to accept.
bool pending(int listenSock) {
  pollfd p = {listenSock, POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

// Closes s once the host's system holds its end (it acknowledged it), so that what the host's
// next poll finds does not depend on how soon this PC delivers it.
void closeHeard(int s) {
  shutdown(s, SHUT_WR);
  tcp_info info = {};
  socklen_t len = sizeof(info);
  for (int i = 0; i < 2000; i++) {
    if (getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_state == TCP_FIN_WAIT2) break;
    SDL_Delay(1);
  }
  net_peer_close(s);
}

class HostArrival : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own bounds: the figures above are what they must be.
    net_test_enter(net_test_shipped_limits(), kCrc);
    net_test_fake_clock(100000);
    fds_ = net_open_fds();
    console_ = net_test_console(7);
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
  }
  void TearDown() override {
    net_close(host_.get());
    for (int s : peers_) net_peer_close(s);
    snes_free(console_);
    net_test_leave();
    EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open";
  }
  int connect(const char* from = "127.0.0.1", int rcvbuf = 0) {
    int s = net_peer_connect(host_->port, from, rcvbuf);
    peers_.push_back(s);
    EXPECT_TRUE(pending(host_->listen_sock));
    return s;
  }
  // One turn of the play loop while the host waits: the poll, then (no partner yet, and no
  // state on its way) a frame played alone, which changes the machine; then the clock moves on.
  bool turn(uint64_t ms = kTurnMs) {
    bool playing = net_host_poll(host_.get(), console_);
    if (!playing && !net_host_joining(host_.get())) {
      console_->ram[alone_ % sizeof(console_->ram)] ^= 0xA5;
      alone_++;
    }
    net_test_advance(ms);
    return playing;
  }
  // One turn of the play loop in any state, as the game sees it: true when a frame ran (alone,
  // or in lockstep); false while the game holds.
  bool playTurn(uint64_t ms = kTurnMs) {
    if (host_->state == NET_HOST_WAITING) net_host_poll(host_.get(), console_);
    bool ran = false;
    if (net_host_joining(host_.get())) {
    } else if (host_->state == NET_PLAYING) {
      uint16_t p1, p2;
      ran = net_next_frame(host_.get(), 0, &p1, &p2);
      if (ran) net_after_frame(host_.get(), console_);
    } else {
      console_->ram[alone_ % sizeof(console_->ram)] ^= 0xA5;
      alone_++;
      ran = true;
    }
    net_test_advance(ms);
    return ran;
  }
  bool letting_in() const { return host_->arrivals > 0 || net_host_joining(host_.get()); }
  // A guest says a proper hello to a host whose state is far larger than the socket buffers.
  int helloWithAHugeState(const char* from = "127.0.0.1", int rcvbuf = 0) {
    net_test_use_sized_states(kHugeSize);
    int g = connect(from, rcvbuf);
    EXPECT_TRUE(net_peer_send(g, net_hello(kCrc)));
    SDL_Delay(5);
    return g;
  }
  // The host anew, its state of the console's size, and a guest from `from` that has said its
  // hello, with a receive buffer small enough that what the host counts as taken follows what
  // it reads.
  int anewWithAHello(const char* from) {
    net_close(host_.get());
    EXPECT_TRUE(net_host_listen(host_.get(), 0, 3));
    net_test_use_sized_states(kStateSize);
    int g = connect(from, kSmallBuffer);
    EXPECT_TRUE(net_peer_send(g, net_hello(kCrc)));
    SDL_Delay(5);
    return g;
  }
  // A guest that says hello and reads the state gets into the game within a few frames.
  bool letsInAProperGuest(const char* from = "127.0.0.2") {
    int g = connect(from);
    if (!net_peer_send(g, net_hello(kCrc))) return false;
    uint8_t type = 0;
    std::vector<uint8_t> state;
    return net_peer_read_while(g, [&] { return turn(); }, &type, &state, 2000) && type == MSG_STATE;
  }
  // The scripted guest on g, the state taken, plays for `ms` of the host's clock: its inputs
  // from frame 3 on, from the first to one `ms` later (0: the first alone), `fps` a second, each
  // no sooner than the host's game may take it; the host's own messages are read. `beside`, when
  // given, runs before each of the host's turns.
  void playAsGuest(int g, uint64_t ms, uint64_t fps = 60, const std::function<void()>& beside = nullptr) {
    uint32_t next = 3;
    std::vector<uint8_t> sink;
    // The host begins once it learns that all of the state arrived.
    for (int t = 0; t < 100 && net_host_joining(host_.get()); t++) playTurn();
    uint64_t start = net_test_now();
    for (uint64_t t = 0; t < 4 * ms / kTurnMs + 100 && host_->state == NET_PLAYING; t++) {
      uint64_t now = net_test_now() - start;
      std::vector<uint8_t> words;
      for (; next <= host_->frame + 3 && (next - 3) * 1000 <= now * fps; next++) {
        std::vector<uint8_t> m = net_input(next, 0);
        words.insert(words.end(), m.begin(), m.end());
      }
      if (!words.empty()) {
        EXPECT_TRUE(net_peer_send(g, words));
      }
      sink.clear();
      takeWhatCame(g, &sink);
      if (beside) beside();
      playTurn();
      if (now >= ms) return;
    }
  }
  // The host's game goes on alone, its network code polled as between frames, for `ms`.
  void waitFor(uint64_t ms) {
    for (uint64_t end = net_test_now() + ms; net_test_now() < end;)
      playTurn(std::min<uint64_t>(500, end - net_test_now()));
  }
  // A connection from `from` is turned away by the host's next poll, told that its address is barred.
  bool refusedAtOnce(const char* from) {
    int s = connect(from);
    turn();
    return net_peer_refusal(s, 1000) == NET_REFUSED_BARRED;
  }

  std::unique_ptr<Net> host_ = std::make_unique<Net>();
  Snes* console_ = nullptr;
  std::vector<int> peers_;
  uint32_t alone_ = 0;
  int fds_ = 0;
};

TEST_F(HostArrival, AHelloIsJudgedAsItArrivesOrAtItsDeadline) {
  std::vector<uint8_t> hello = net_hello(kCrc);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // sent at once after connecting
    bool hangUp;                 // then the guest closes its side
    uint64_t trickleMs;          // else the hello, one byte per this many ms (0: none)
    const char* expect;          // the refusal, or null when the guest gets in
    bool atDeadline;             // judged at the bound rather than as its bytes arrive
  };
  const Case cases[] = {
      {"wrong tag", net_hello(kCrc, "TDBNET02"), false, 0, kNotThisGame, false},
      {"other image", net_hello(kCrc + 1), false, 0, kDifferentRom, false},
      {"not a hello", net_input(0, 0), false, 0, kNotThisGame, false},
      {"hello too long", net_frame(MSG_HELLO, std::vector<uint8_t>(13, 'T')), false, 0, kNotThisGame, false},
      {"hello too short", net_frame(MSG_HELLO, {'T', 'D', 'B'}), false, 0, kNotThisGame, false},
      {"oversized length", net_frame_len(MSG_HELLO, 0xFFFFFFFFu, {}), false, 0, kNotThisGame, false},
      {"closes at once", {}, true, 0, kNotThisGame, false},
      {"half a hello, then closes", std::vector<uint8_t>(hello.begin(), hello.begin() + 9), true, 0, kNotThisGame,
       false},
      {"header only", net_frame_len(MSG_HELLO, 12, {}), false, 0, kNotThisGame, true},
      {"silent", {}, false, 0, kNotThisGame, true},
      {"trickled past the bound", {}, false, 400, kNotThisGame, true},
      {"trickled within the bound", {}, false, 250, nullptr, false},
      {"proper hello", hello, false, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    int s = connect();
    if (!c.bytes.empty()) {
      ASSERT_TRUE(net_peer_send(s, c.bytes));
    }
    if (c.hangUp) shutdown(s, SHUT_WR);
    testing::internal::CaptureStdout();
    uint64_t start = net_test_now();
    uint64_t nextByte = start;
    size_t trickled = 0;
    bool playing = false, judged = false;
    int waits = 0;
    std::vector<uint8_t> got;
    while (!judged && net_test_now() - start < 2 * kHelloMs) {
      if (c.trickleMs && trickled < hello.size() && net_test_now() >= nextByte) {
        ASSERT_TRUE(net_peer_send(s, {hello[trickled++]}));
        nextByte += c.trickleMs;
      }
      // The bytes a test sends are in the host's socket within a real moment.
      if (net_test_now() - start < 100) SDL_Delay(1);
      playing = net_host_poll(host_.get(), console_);
      if (!c.expect) takeWhatCame(s, &got);
      judged = playing || !letting_in();
      if (!judged) {
        waits++;
        net_test_advance(10);
      }
    }
    uint64_t at = net_test_now() - start;
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(judged);
    if (c.atDeadline) {
      EXPECT_EQ(at, kHelloMs) << "not a moment before the bound, and at once when it has passed";
    } else if (!c.trickleMs) {
      EXPECT_LT(at, 100u);
    }
    if (c.expect) {
      EXPECT_FALSE(playing);
      EXPECT_NE(out.find(c.expect), std::string::npos) << out;
      EXPECT_EQ(host_->state, NET_HOST_WAITING);
      EXPECT_EQ(net_peer_refusal(s, 1000), c.expect == kDifferentRom ? NET_REFUSED_DIFFERENT_ROM : NET_REFUSED_NOT_THIS_GAME)
          << "the host said why, and hung up";
    } else {
      EXPECT_TRUE(playing);
      EXPECT_EQ(out.find("rejected"), std::string::npos) << out;
      EXPECT_LT(at, kHelloMs);
      EXPECT_TRUE(wholeMessage(s, &got, MSG_STATE));
    }
    if (c.atDeadline || c.trickleMs) {
      EXPECT_GT(waits, 1) << "the host went on between the steps";
    }
  }
}

TEST_F(HostArrival, SilentConnectionsLeaveEveryFrameAttemptToTheGame) {
  // Fifteen connections from as many PCs that never say hello, one every 40 frames, over 600
  // frames: each is awaited for its own bound while the others wait beside it.
  struct Conn {
    int sock;
    uint64_t at;
    uint64_t closed;
  };
  std::vector<Conn> conns;
  testing::internal::CaptureStdout();
  for (int f = 0; f < 600; f++) {
    if (f % 40 == 0) {
      std::string from = "127.0.1." + std::to_string(f / 40 + 1);
      conns.push_back({connect(from.c_str()), net_test_now(), 0});
    }
    uint64_t before = net_test_now();
    EXPECT_FALSE(turn()) << f;
    for (Conn& c : conns)
      if (!c.closed && net_peer_closed_now(c.sock)) c.closed = before;
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(alone_, 600u) << "every frame attempt ran a frame";
  for (const Conn& c : conns) {
    SCOPED_TRACE(c.at);
    if (c.at + kHelloMs + kTurnMs > net_test_now()) {
      EXPECT_EQ(c.closed, 0u) << "still within its bound";
      continue;
    }
    ASSERT_NE(c.closed, 0u) << "left open";
    EXPECT_GE(c.closed - c.at, kHelloMs);
    EXPECT_LE(c.closed - c.at, kHelloMs + kTurnMs);
  }
  EXPECT_NE(out.find(kNotThisGame), std::string::npos) << out;
  EXPECT_EQ(out.find(kJoining), std::string::npos) << out;
  EXPECT_TRUE(letsInAProperGuest()) << "the host is still there for one";
}

// Connections that hold a place without ever completing a hello, renewed as the host closes
// them, or a flood of them at once, from several PCs or from one: an honest guest from another
// PC still gets in on its first try.
TEST_F(HostArrival, AnHonestGuestGetsInPastConnectionsHoldingThePlaces) {
  std::vector<uint8_t> hello = net_hello(kCrc);
  struct Case {
    const char* name;
    int holders;
    int addresses;       // the PCs they come from, in turn
    uint64_t trickleMs;  // a hello byte every this many ms (0: silent)
    bool renewed;        // a holder the host closed is replaced at once, from its PC
    int turns;           // before the honest guest comes
  } cases[] = {
      // Held for longer than a hello's bound.
      {"four silent holders", 4, 2, 0, true, 400},
      {"as many silent holders as places", NET_MAX_ARRIVALS, NET_MAX_ARRIVALS / 2, 0, true, 400},
      {"twice as many silent holders as places", 2 * NET_MAX_ARRIVALS, NET_MAX_ARRIVALS, 0, true, 400},
      {"trickling holders", NET_MAX_ARRIVALS, NET_MAX_ARRIVALS / 2, 700, true, 400},
      // One PC renewing many: all but its share are closed at once, again and again.
      {"128 silent holders from one PC", 128, 1, 0, true, 60},
      {"trickling holders from one PC", 16, 1, 700, true, 400},
      // The guest comes while the flood fills every place (the rest of it is still in the
      // system's queue, or retrying).
      {"a flood at once", 64, 32, 0, false, 20},
      {"a flood at once from one PC", 128, 1, 0, false, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    struct Holder {
      int sock;
      size_t sent;
      uint64_t next;
      int pc;
    };
    std::vector<Holder> holders;
    auto open = [&](int pc) {
      std::string from = "127.0.2." + std::to_string(pc + 1);
      int s = net_peer_connect_start(host_->port, from.c_str());
      EXPECT_GE(s, 0);
      holders.push_back({s, 0, net_test_now(), pc});
    };
    for (int i = 0; i < c.holders; i++) open(i % c.addresses);
    testing::internal::CaptureStdout();
    uint32_t aloneBefore = alone_;
    for (int t = 0; t < c.turns; t++) {
      size_t count = holders.size();
      for (size_t i = 0; i < count; i++) {
        Holder& h = holders[i];
        if (h.sock < 0) continue;
        if (c.trickleMs && h.sent < hello.size() && net_test_now() >= h.next && net_peer_connected(h.sock)) {
          net_peer_send(h.sock, {hello[h.sent++]});
          h.next += c.trickleMs;
        }
        if (net_peer_closed_now(h.sock)) {
          net_peer_close(h.sock);
          h.sock = -1;
          if (c.renewed) open(h.pc);
        }
      }
      if (t < 20) SDL_Delay(1);  // the flood is in the host's queue within a real moment
      ASSERT_FALSE(turn());
    }
    EXPECT_EQ(alone_ - aloneBefore, uint32_t(c.turns)) << "the game went on meanwhile";
    EXPECT_GT(host_->arrivals, 0);
    EXPECT_LE(host_->arrivals, std::min(NET_MAX_ARRIVALS, NET_MAX_ARRIVALS_FROM_ONE * c.addresses));
    // The honest guest: one connection, its hello as soon as it is up, the state taken as it comes.
    int g = net_peer_connect_start(host_->port, "127.0.0.200");
    ASSERT_GE(g, 0);
    peers_.push_back(g);
    bool said = false, playing = false;
    int turnsAfterHello = 0;
    std::vector<uint8_t> got;
    uint32_t realEnd = SDL_GetTicks() + 5000;
    while (!playing && SDL_GetTicks() < realEnd && turnsAfterHello < 10) {
      if (!said && net_peer_connected(g)) said = net_peer_send(g, hello);
      if (said) turnsAfterHello++;
      SDL_Delay(1);
      playing = turn();
      if (said) takeWhatCame(g, &got);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(playing) << turnsAfterHello << " turns after its hello\n" << out;
    EXPECT_TRUE(wholeMessage(g, &got, MSG_STATE));
    uint16_t p1, p2;
    net_next_frame(host_.get(), 0, &p1, &p2);  // the game closes what waits in the system's queue
    // Every holder still there is turned away, told why (its share taken, another player
    // joining, then playing).
    for (Holder& h : holders) {
      if (h.sock < 0) continue;
      if (net_peer_connected(h.sock)) {
        int why = net_peer_refusal(h.sock, 1000);
        EXPECT_TRUE(why == NET_REFUSED_BUSY || why == NET_REFUSED_JOINING || why == NET_REFUSED_PLAYING) << why;
      }
      net_peer_close(h.sock);
    }
    if (playing) {
      EXPECT_NE(out.find(kJoining), std::string::npos) << out;
    }
    net_close(host_.get());
  }
}

// The first connection to complete a valid hello takes the slot, whatever waits beside it.
TEST_F(HostArrival, TheFirstValidHelloTakesTheSlot) {
  std::vector<uint8_t> hello = net_hello(kCrc);
  int silent = connect("127.0.0.1");
  int trickling = connect("127.0.0.2");
  ASSERT_TRUE(net_peer_send(trickling, std::vector<uint8_t>(hello.begin(), hello.begin() + 6)));
  SDL_Delay(5);
  ASSERT_FALSE(turn());
  int wrong = connect("127.0.0.3");
  ASSERT_TRUE(net_peer_send(wrong, net_hello(kCrc + 1)));
  int proper = connect("127.0.0.4");
  ASSERT_TRUE(net_peer_send(proper, hello));
  SDL_Delay(5);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(turn() || net_host_joining(host_.get())) << "its state is on its way from this turn on";
  uint8_t type = 0;
  std::vector<uint8_t> state;
  EXPECT_TRUE(net_peer_read_while(proper, [&] { return turn(); }, &type, &state));
  EXPECT_EQ(type, MSG_STATE);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(net_peer_refusal(wrong, 1000), NET_REFUSED_DIFFERENT_ROM);
  for (int s : {silent, trickling}) EXPECT_EQ(net_peer_refusal(s, 1000), NET_REFUSED_JOINING) << s;
  EXPECT_NE(out.find(kDifferentRom), std::string::npos) << out;
  // The two still waiting were closed: one line tells it, the other is counted.
  size_t first = out.find(kJoining);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(kJoining, first + 1), std::string::npos) << out;
  testing::internal::CaptureStdout();
  net_close(host_.get());
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: 1 more \"rejected a connection (another player is joining)\" not shown\n"),
            std::string::npos)
      << out;
}

// While the state is on its way the host's game holds and its title says a player is joining;
// a send that fails says why in one line, with the strike against the guest's address, and the
// game goes on from where it held.
TEST_F(HostArrival, AFailedStateSendIsToldAndTheGameGoesOnFromWhereItHeld) {
  enum Guest { kNeverReads, kReadsSomeThenCloses };
  const std::string struck = "; another early end within 10 minutes bars 127.0.0.1 for 2 minutes\n";
  struct Case {
    const char* name;
    Guest guest;
    std::string reason;  // how the line ends
    bool atBound;
  } cases[] = {
      {"a guest that never reads", kNeverReads, " of 33554438 bytes in 10 seconds)" + struck, true},
      {"a guest that reads some, then closes", kReadsSomeThenCloses, "it closed the connection)" + struck, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    int g = helloWithAHugeState("127.0.0.1", kSmallBuffer);
    std::vector<uint8_t> then(console_->ram, console_->ram + sizeof(console_->ram));
    uint32_t aloneBefore = alone_;
    testing::internal::CaptureStdout();
    uint64_t sending = net_test_now();
    uint64_t failed = 0;
    size_t read = 0;
    for (int i = 0; i < 2000 && !failed; i++) {
      EXPECT_FALSE(net_host_poll(host_.get(), console_));
      if (!net_host_joining(host_.get())) {
        failed = net_test_now();
        break;
      }
      net_test_advance(kTurnMs);  // a turn that runs no frame
      char title[160];
      net_title(host_.get(), title, sizeof(title));
      EXPECT_EQ(std::string(title), std::string(host_->join_status) + " - 0 %") << "of 32 MiB";
      if (c.guest == kReadsSomeThenCloses && i == 3) {
        uint8_t buf[1 << 16];
        for (int k = 0; k < 8; k++) {
          ssize_t n = recv(g, buf, sizeof(buf), MSG_DONTWAIT);
          if (n > 0) read += size_t(n);
        }
        net_peer_close(g);
        peers_.pop_back();
      }
    }
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(failed, 0u);
    if (c.atBound) {  // what its system took at once was its last step
      EXPECT_GE(failed - sending, kProgressMs);
      EXPECT_LT(failed - sending, kProgressMs + kTurnMs);
    } else {
      EXPECT_LT(failed - sending, 20 * kTurnMs);
    }
    if (c.guest == kReadsSomeThenCloses) {
      EXPECT_GT(read, 0u);
    }
    size_t at = out.find(kNotSent);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(c.reason, at), out.find('\n', at) + 1 - c.reason.size()) << out;
    EXPECT_EQ(out.find(kNotSent, at + 1), std::string::npos) << "told once\n" << out;
    EXPECT_EQ(alone_, aloneBefore) << "no frame ran while the state was on its way";
    EXPECT_TRUE(std::memcmp(console_->ram, then.data(), then.size()) == 0);
    EXPECT_EQ(net_test_sized_loads(), 0);
    EXPECT_EQ(host_->state, NET_HOST_WAITING);
    char title[160];
    net_title(host_.get(), title, sizeof(title));
    EXPECT_STREQ(title, host_->wait_status);
    if (c.guest == kNeverReads) {
      EXPECT_TRUE(net_peer_sees_close(g, 2000));
    }
    EXPECT_FALSE(turn());
    EXPECT_EQ(alone_, aloneBefore + 1) << "the game goes on alone";
    net_test_use_states();
    EXPECT_TRUE(letsInAProperGuest("127.0.0.1")) << "its first early end is forgiven";
  }
}

// On this PC the whole state goes into the system's queue at once, so no send fails when the
// guest hangs up: the host notices the close or the reset itself at its next step, frees its
// game at once and says what happened.
TEST_F(HostArrival, AGuestThatHangsUpWithItsWholeStateQueuedIsNoticedAtTheNextStep) {
  enum HangUp { kCloses, kResets, kShutsItsSide };
  const struct {
    const char* name;
    HangUp how;
  } cases[] = {{"closes", kCloses}, {"resets", kResets}, {"shuts its sending side", kShutsItsSide}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int g = anewWithAHello("127.0.0.20");
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200 && !(net_host_joining(host_.get()) && host_->joining.sent == host_->joining.len); i++) {
      turn();
      SDL_Delay(1);
    }
    ASSERT_TRUE(net_host_joining(host_.get()));
    ASSERT_EQ(host_->joining.sent, host_->joining.len) << "all of it is in the system's queue";
    ASSERT_LT(host_->joining.way.moved, host_->joining.len);
    if (c.how == kShutsItsSide) {
      shutdown(g, SHUT_WR);
    } else {
      (c.how == kCloses ? net_peer_close : net_peer_reset)(g);
      peers_.pop_back();
    }
    uint64_t hungUp = net_test_now();
    for (int i = 0; i < 20 && net_host_joining(host_.get()); i++) {
      SDL_Delay(1);
      turn();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(net_host_joining(host_.get())) << out;
    EXPECT_LE(net_test_now() - hungUp, 20 * kTurnMs) << "not at the progress bound";
    EXPECT_NE(out.find("online: could not send the game to the joining player (it closed the connection); "
                       "another early end within 10 minutes bars 127.0.0.20 for 2 minutes\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(host_->state, NET_HOST_WAITING);
    net_test_use_states();
    EXPECT_TRUE(letsInAProperGuest("127.0.0.21")) << "the game is free for another at once";
  }
}

// A host that ends (Host, Leave, or closing the program) while its state is on its way drops the
// join with a reset, so that no more of the state reaches the guest, and says so in its last line.
TEST_F(HostArrival, AHostThatEndsWhileItsStateIsOnItsWayDropsTheJoinAndSaysSo) {
  int g = anewWithAHello("127.0.0.22");
  std::vector<uint8_t> got;
  for (int i = 0; i < 2000 && got.size() < 20000; i++) {
    turn();
    takeWhatCame(g, &got, 20000);
    SDL_Delay(1);
  }
  ASSERT_TRUE(net_host_joining(host_.get()));
  ASSERT_GE(got.size(), 20000u);
  testing::internal::CaptureStdout();
  net_close(host_.get());
  std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "online: dropped the join of 127.0.0.22 as hosting ends (the game state was on its way: ";
  size_t at = out.rfind("online: ");
  EXPECT_EQ(out.substr(at, line.size()), line) << "its last line\n" << out;
  EXPECT_NE(out.find(" of 273142 bytes in ", at), std::string::npos) << out;
  uint8_t buf[1 << 16];
  ssize_t n;
  while ((n = recv(g, buf, sizeof(buf), 0)) > 0) got.insert(got.end(), buf, buf + n);
  EXPECT_TRUE(n < 0 && errno == ECONNRESET) << "a reset, not the end of a stream";
  EXPECT_LT(got.size(), size_t(5 + 1 + kStateSize)) << "not the whole state";
}

TEST_F(HostArrival, AGuestThatReadsLateStartsWhereTheHostHeld) {
  int g = helloWithAHugeState();
  std::vector<uint8_t> then(console_->ram, console_->ram + sizeof(console_->ram));
  uint32_t aloneBefore = alone_;
  testing::internal::CaptureStdout();
  for (int i = 0; i < 100; i++) ASSERT_FALSE(turn());  // the guest reads nothing yet
  ASSERT_TRUE(net_host_joining(host_.get()));
  EXPECT_EQ(alone_, aloneBefore) << "the host's game held";
  // Now it reads, between the host's frame attempts.
  std::vector<uint8_t> got;
  bool playing = false;
  for (int i = 0; i < 100000 && !(playing && got.size() == 5u + 1 + kHugeSize); i++) {
    uint8_t buf[1 << 16];
    ssize_t n = recv(g, buf, sizeof(buf), MSG_DONTWAIT);
    if (n > 0) got.insert(got.end(), buf, buf + n);
    if (!playing) playing = turn(1);
  }
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(playing);
  EXPECT_EQ(alone_, aloneBefore);
  ASSERT_EQ(got.size(), 5u + 1 + kHugeSize);
  EXPECT_EQ(got[0], MSG_STATE);
  EXPECT_EQ(got[5], 3) << "the input delay";
  // After the header and the delay, the stand-in stream's magic and length, then the work RAM.
  EXPECT_TRUE(std::memcmp(got.data() + 6 + 8, then.data(), then.size()) == 0) << "the state of the moment of the hello";
  EXPECT_TRUE(std::memcmp(console_->ram, then.data(), then.size()) == 0) << "and the host's own";
  EXPECT_EQ(net_test_sized_loads(), 0) << "nothing to go back to";
  EXPECT_EQ(host_->frame, 0u);
  EXPECT_NE(out.find("online: connected, playing as player 1 (input delay 3 frames)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(kNotSent), std::string::npos) << out;
}

TEST_F(HostArrival, ASecondGuestIsClosedAtOnce) {
  enum When { kDuringState, kDuringGame };
  struct Case {
    const char* name;
    When when;
    const char* expect;
  } cases[] = {
      {"while the state goes to the first one", kDuringState, kJoining},
      {"while the game runs with a partner", kDuringGame, kPlaying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    if (c.when == kDuringState) net_test_use_sized_states(kHugeSize);
    else net_test_use_states();
    int first = connect();
    ASSERT_TRUE(net_peer_send(first, net_hello(kCrc)));
    SDL_Delay(5);
    if (c.when == kDuringGame) {
      uint8_t type;
      std::vector<uint8_t> state;
      ASSERT_TRUE(net_peer_read_while(first, [&] { return turn(); }, &type, &state));
    } else {
      ASSERT_FALSE(turn());
    }

    int second = connect();
    ASSERT_TRUE(net_peer_send(second, net_hello(kCrc)));
    testing::internal::CaptureStdout();
    if (c.when == kDuringGame) {
      uint16_t p1, p2;
      net_next_frame(host_.get(), 0, &p1, &p2);
    } else {
      EXPECT_FALSE(turn());
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_EQ(net_peer_refusal(second, 1000), c.when == kDuringState ? NET_REFUSED_JOINING : NET_REFUSED_PLAYING)
        << "turned away, told why";

    // The first guest's exchange or game is untouched.
    size_t read = 0;
    for (int i = 0; i < 100000 && host_->state != NET_PLAYING; i++) {
      uint8_t buf[1 << 16];
      ssize_t n = recv(first, buf, sizeof(buf), MSG_DONTWAIT);
      if (n > 0) read += size_t(n);
      turn(1);
    }
    EXPECT_EQ(host_->state, NET_PLAYING);
    EXPECT_FALSE(net_peer_closed_now(first));
    if (c.when == kDuringState) {
      EXPECT_GT(read, 0u);
    }
  }
}

// A join that ends before ten seconds of play, however it ends, is an early end. The first from
// an address is forgiven, and the host's line says what another would do; a second within 10
// minutes bars the address for 2 minutes, told in the line that says why it ended: its
// connections are turned away at once meanwhile, told for how long and why, while another PC
// gets in on its first try. Only an input is a word from the guest. A game of 10 s on the host's
// clock, whatever its frame rate, a guest that left before its turn came, and a join or game
// during which the host was away from its link (a dialog open, the program stopped) count for
// nothing.
TEST_F(HostArrival, AJoinThatEndsBeforeTenSecondsOfPlayBarsItsAddress) {
  enum Ending {
    kNeverTakes,
    kClosesMidState,
    kGivesUpMidState,  // saying so
    kTooSlowMidState,  // saying so
    kSaysNothing,
    kClosesAfterTheState,
    kSaysSomethingWrong,
    kSaysOnlyOtherMessages,  // a message of no known type every 14 s, never an input
    kOneWordThenBye,
    kOneWordThenCloses,
    kOneWordThenResets,
    kOneWordThenSilence,
    kOneWordThenOtherMessages,
    kOneWordThenSomethingWrong,
    kPlaysAlmostTenSeconds,
    kPlaysTenSeconds,
    kPlaysFifteenSecondsSlowly,  // at 34 frames a second
    kLeavesBeforeItsTurn,
    kHelloWaitsThenLeft,      // through the host's dialog, past the guest's own bound
    kHelloWaitsThenGivesUp,   // through the host's dialog, then its bound passes in the state
    kHostAwayDuringTheState,  // and the guest gives up meanwhile
    kHostAwayEarlyInTheGame,  // and the guest leaves meanwhile, as an older program does
    kHostAwayAndTheGuestStopsWaiting,  // saying so
    kPlaysThirteenSecondsInAFlood,  // while other PCs connect at every turn of the host
  };
  const std::string kHosting = " - still hosting, waiting for player 2";
  const std::string kNotSentFor = "online: could not send the game to the joining player (";
  const std::string kLeft = "online: the joining player left before its game was sent (";
  struct Case {
    const char* name;
    Ending ending;
    std::string line;     // what the host says of it, up to what it adds of a strike
    bool counts;          // an early end
    uint64_t heldAtMost;  // the host's game holds no longer than this from the hello on
    NetBarCause cause;    // what the refusal tells of it
    const char* title;    // the host's title after it, before its waiting text
    uint32_t waitedMs = 0;  // the host stopped waiting for a word after this long, and told the guest so
  } cases[] = {
      {"never takes the state", kNeverTakes, kNotSentFor + "it took ", true, kProgressMs + kTurnMs,
       NET_BAR_STATE_NOT_TAKEN, ""},
      {"closes in the middle of the state", kClosesMidState, kNotSentFor + "it closed the connection)", true,
       40 * kTurnMs, NET_BAR_STATE_LEFT, ""},
      {"gives up in the middle of the state", kGivesUpMidState, kNotSentFor + "its player gave up the join)", true,
       40 * kTurnMs, NET_BAR_GIVEN_UP, ""},
      {"finds the state too slow", kTooSlowMidState, kNotSentFor + "its link was too slow: ", true, 40 * kTurnMs,
       NET_BAR_STATE_NOT_TAKEN, ""},
      {"takes the state and says nothing", kSaysNothing,
       "online: the joining player did not start the game (no word from it within 5 seconds of the game state)",
       true, kFirstMs + 40 * kTurnMs, NET_BAR_NOT_STARTED, "", kFirstMs},
      {"takes the state and closes", kClosesAfterTheState,
       "online: the joining player did not start the game (partner closed the game)", true, 40 * kTurnMs,
       NET_BAR_NOT_STARTED, ""},
      {"takes the state, then an input out of turn", kSaysSomethingWrong,
       "online: the joining player did not start the game (bad message from partner)", true, 40 * kTurnMs,
       NET_BAR_NOT_STARTED, ""},
      {"takes the state, then other messages every 14 s", kSaysOnlyOtherMessages,
       "online: the joining player did not start the game (no word from it within 5 seconds of the game state)",
       true, kFirstMs + 40 * kTurnMs, NET_BAR_NOT_STARTED, "", kFirstMs},
      {"one input, then a goodbye", kOneWordThenBye, "online: connection lost (partner left)" + kHosting, true,
       40 * kTurnMs, NET_BAR_SHORT_GAME, "partner left - "},
      {"one input, then closes", kOneWordThenCloses, "online: connection lost (partner closed the game)" + kHosting,
       true, 40 * kTurnMs, NET_BAR_SHORT_GAME, "partner left - "},
      {"one input, then resets", kOneWordThenResets,
       "online: connection lost (the partner's program ended or the network failed)" + kHosting, true, 40 * kTurnMs,
       NET_BAR_SHORT_GAME, "partner left - "},
      {"one input, then silence", kOneWordThenSilence, "online: no word from the partner for 15 seconds", true,
       kSilenceMs + 40 * kTurnMs, NET_BAR_SHORT_GAME, "no word from the partner - ", kSilenceMs},
      {"one input, then other messages every 14 s", kOneWordThenOtherMessages,
       "online: no word from the partner for 15 seconds", true, kSilenceMs + 40 * kTurnMs, NET_BAR_SHORT_GAME,
       "no word from the partner - ", kSilenceMs},
      {"one input, then one out of turn", kOneWordThenSomethingWrong,
       "online: connection lost (bad message from partner)" + kHosting, true, 40 * kTurnMs, NET_BAR_SHORT_GAME,
       "partner left - "},
      {"inputs for 9.9 s, then a goodbye", kPlaysAlmostTenSeconds, "online: connection lost (partner left)" + kHosting,
       true, 40 * kTurnMs, NET_BAR_SHORT_GAME, "partner left - "},
      {"inputs for 10 s, then a goodbye", kPlaysTenSeconds, "online: connection lost (partner left)" + kHosting, false,
       40 * kTurnMs, NET_BAR_SHORT_GAME, "partner left - "},
      {"inputs for 15 s at 34 frames a second (510 frames), then a goodbye", kPlaysFifteenSecondsSlowly,
       "online: connection lost (partner left)" + kHosting, false, 40 * kTurnMs, NET_BAR_SHORT_GAME,
       "partner left - "},
      {"inputs for 13 s while other PCs connect at every turn, then a goodbye", kPlaysThirteenSecondsInAFlood,
       "online: connection lost (partner left)" + kHosting, false, 40 * kTurnMs, NET_BAR_SHORT_GAME,
       "partner left - "},
      {"says its hello and closes before the host's turn", kLeavesBeforeItsTurn, kLeft + "it closed the connection)",
       false, 0, NET_BAR_STATE_LEFT, ""},
      {"its hello waits 11 s through the host's dialog, and it has given up", kHelloWaitsThenLeft,
       kLeft + "it stopped waiting while this PC was away)", false, 0, NET_BAR_STATE_NOT_TAKEN, ""},
      {"its hello waits 8 s through the host's dialog; it gives up 2 s into the state", kHelloWaitsThenGivesUp,
       kNotSentFor + "it stopped waiting while this PC was away)", false, 2000 + 40 * kTurnMs, NET_BAR_STATE_NOT_TAKEN,
       ""},
      {"the host is away 12 s while the state goes; it gives up", kHostAwayDuringTheState,
       kNotSentFor + "it stopped waiting while this PC was away)", false, 40 * kTurnMs, NET_BAR_STATE_NOT_TAKEN, ""},
      {"the host is away 20 s two seconds into the game; it leaves without a word", kHostAwayEarlyInTheGame,
       "online: connection lost (this PC was away for 20 seconds, and the partner closed the connection)" + kHosting,
       false, 40 * kTurnMs, NET_BAR_SHORT_GAME, "the partner left while this PC was away - "},
      {"the host is away 20 s two seconds into the game; it stops waiting, saying so",
       kHostAwayAndTheGuestStopsWaiting,
       "online: connection lost (the partner stopped waiting after 15 seconds without a word from this PC)" + kHosting,
       false, 40 * kTurnMs, NET_BAR_SHORT_GAME, "the partner stopped waiting for this PC - "},
  };
  auto bye = [](uint8_t why) { return net_frame(MSG_BYE, {why}); };
  // The goodbye of a side that stopped waiting after `ms`, with what a host counts against the
  // guest's address and the seconds of its bar.
  auto stoppedWaiting = [](uint32_t ms, uint8_t cost, uint32_t barS) {
    std::vector<uint8_t> why = {NET_BYE_NO_WORD, 0, 0, 0, 0, cost, 0, 0, 0, 0};
    net_put32(why.data() + 1, ms);
    net_put32(why.data() + 6, barS);
    return net_frame(MSG_BYE, why);
  };
  // Other PCs, each connecting at every turn of the host (each turned away as it plays).
  std::vector<int> flood;
  auto floodTurn = [&] {
    for (int s : flood) net_peer_close(s);
    flood.clear();
    for (int pc = 1; pc <= 30; pc++)
      flood.push_back(net_peer_connect_start(host_->port, ("127.0.9." + std::to_string(pc)).c_str()));
  };
  // One join from 127.0.0.5 that ends so; what the host said meanwhile. `held`: how long its
  // game held, but for the host's own pauses and the game; `rest`, when given: what the guest
  // read after the state until the host ended the stream.
  auto join = [&](Ending ending, uint64_t* held, std::vector<uint8_t>* rest = nullptr) {
    bool huge = ending == kNeverTakes || ending == kClosesMidState || ending == kGivesUpMidState ||
                ending == kTooSlowMidState || ending == kHelloWaitsThenGivesUp || ending == kHostAwayDuringTheState;
    if (huge) net_test_use_sized_states(kHugeSize);
    else net_test_use_states();
    bool slowReader = ending == kNeverTakes || ending == kHelloWaitsThenGivesUp;
    int g = connect("127.0.0.5", slowReader ? kSmallBuffer : 0);
    EXPECT_TRUE(net_peer_send(g, net_hello(kCrc)));
    SDL_Delay(5);
    testing::internal::CaptureStdout();
    uint64_t hello = net_test_now(), nextOther = 0;
    *held = 0;
    std::vector<uint8_t> got;
    bool tookState = false, busy = false, over = false;
    auto hangUp = [&] {
      net_peer_close(g);
      peers_.pop_back();
      g = -1;
    };
    // The host's player in a dialog: nothing polls its network code meanwhile.
    if (ending == kHelloWaitsThenLeft) net_test_advance(11000);
    if (ending == kHelloWaitsThenGivesUp) net_test_advance(8000);
    if (ending == kLeavesBeforeItsTurn || ending == kHelloWaitsThenLeft) {
      if (ending == kHelloWaitsThenLeft) {
        EXPECT_TRUE(net_peer_send(g, bye(NET_BYE_TOO_SLOW)));
      }
      closeHeard(g);
      peers_.pop_back();
      g = -1;
      playTurn();
      over = !letting_in();
    }
    for (int t = 0; t < 4000 && !over; t++) {
      if (!playTurn()) *held += kTurnMs;
      busy = busy || net_host_joining(host_.get()) || host_->state == NET_PLAYING;
      over = busy && host_->state == NET_HOST_WAITING && !net_host_joining(host_.get());
      if (ending == kNeverTakes || g < 0 || over) continue;
      if (ending == kHelloWaitsThenGivesUp) {
        if (net_test_now() - hello >= kProgressMs) {  // the guest's own bound, from its hello
          EXPECT_TRUE(net_peer_send(g, bye(NET_BYE_TOO_SLOW)));
          hangUp();
        }
        continue;
      }
      if (tookState) {
        if ((ending == kSaysOnlyOtherMessages || ending == kOneWordThenOtherMessages) &&
            net_test_now() >= nextOther) {
          EXPECT_TRUE(net_peer_send(g, net_frame(9, {})));
          nextOther = net_test_now() + kSilenceMs - 1000;
        }
        continue;
      }
      takeWhatCame(g, &got);
      if (huge && got.size() > 100000) {
        if (ending == kHostAwayDuringTheState) net_test_advance(12000);
        if (ending == kGivesUpMidState) {
          EXPECT_TRUE(net_peer_send(g, bye(NET_BYE_GIVEN_UP)));
        }
        if (ending == kTooSlowMidState || ending == kHostAwayDuringTheState) {
          EXPECT_TRUE(net_peer_send(g, bye(NET_BYE_TOO_SLOW)));
        }
        hangUp();
        continue;
      }
      tookState = got.size() >= 5 && wholeMessage(g, &got, MSG_STATE);
      if (!tookState) continue;
      nextOther = net_test_now();
      if (ending == kClosesAfterTheState) hangUp();
      if (ending == kSaysSomethingWrong) {
        EXPECT_TRUE(net_peer_send(g, net_input(0, 1)));
      }
      if (ending == kSaysNothing || ending == kSaysOnlyOtherMessages || ending == kClosesAfterTheState ||
          ending == kSaysSomethingWrong)
        continue;
      bool hostAway = ending == kHostAwayEarlyInTheGame || ending == kHostAwayAndTheGuestStopsWaiting;
      bool flooded = ending == kPlaysThirteenSecondsInAFlood;
      // Each connection turned away takes the host a moment, in its poll.
      if (flooded) net_test_clock_busy(1);
      playAsGuest(g,
                  ending == kPlaysTenSeconds             ? 10000
                  : ending == kPlaysAlmostTenSeconds     ? 9900
                  : ending == kPlaysFifteenSecondsSlowly ? 15000
                  : flooded                              ? 13000
                  : hostAway                             ? 2000
                                                         : 0,
                  ending == kPlaysFifteenSecondsSlowly ? 34 : 60, flooded ? floodTurn : std::function<void()>());
      net_test_clock_busy(0);
      for (int s : flood) net_peer_close(s);
      flood.clear();
      if (hostAway) {
        net_test_advance(20000);  // the guest's own bound for a silent partner passes: it leaves
        if (ending == kHostAwayAndTheGuestStopsWaiting) {
          EXPECT_TRUE(net_peer_send(g, stoppedWaiting(15000, NET_COST_NONE, 0)));
        }
        net_peer_close_gracefully(g);
        peers_.pop_back();
        g = -1;
      }
      if (ending == kOneWordThenSomethingWrong) {
        EXPECT_TRUE(net_peer_send(g, net_input(0, 1)));
      }
      if (ending == kOneWordThenBye || ending == kPlaysAlmostTenSeconds || ending == kPlaysTenSeconds ||
          ending == kPlaysFifteenSecondsSlowly || flooded) {
        EXPECT_TRUE(net_peer_send(g, net_frame(MSG_BYE, {})));
      }
      if (ending == kOneWordThenCloses) {
        net_peer_close_gracefully(g);
        peers_.pop_back();
        g = -1;
      }
      if (ending == kOneWordThenResets) {
        net_peer_reset(g);
        peers_.pop_back();
        g = -1;
      }
    }
    if (rest && g >= 0) *rest = restOfTheStream(g);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(over) << out;
    return out;
  };
  // Where the host's line about it ends: what it adds of the strike, and the end of the line.
  auto endsWith = [](const std::string& out, const std::string& line, const std::string& added) {
    size_t at = out.find(line);
    return at != std::string::npos && out.find(added + "\n", at) == out.find('\n', at) - added.size();
  };
  const std::string kForgiven = "; another early end within 10 minutes bars 127.0.0.5 for 2 minutes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    for (int round = 1; round <= 2; round++) {
      SCOPED_TRACE(round);
      if (round > 1) waitFor(10000);  // lines of a kind are told once in 10 s
      uint64_t held;
      std::vector<uint8_t> rest;
      std::string out = join(c.ending, &held, &rest);
      EXPECT_LE(held, c.heldAtMost);
      if (c.waitedMs) {
        std::vector<uint8_t> told = round == 1 ? stoppedWaiting(c.waitedMs, NET_COST_FORGIVEN, 0)
                                               : stoppedWaiting(c.waitedMs, NET_COST_BARRED, 120);
        ASSERT_GE(rest.size(), told.size());
        EXPECT_TRUE(std::equal(told.begin(), told.end(), rest.end() - long(told.size())))
            << "the last the guest reads says why the host closed, and what it costs";
      }
      EXPECT_EQ(std::string(host_->status), c.title + std::string(host_->wait_status));
      std::string added = !c.counts ? "" : round == 1 ? kForgiven : "; joins from 127.0.0.5 refused for 2 minutes";
      EXPECT_TRUE(endsWith(out, c.line, added)) << out;
      if (c.title[0] == 0) {
        EXPECT_EQ(out.find("connection lost"), std::string::npos) << "no game was lost\n" << out;
      }
      if (!c.counts) {
        EXPECT_EQ(out.find("refused"), std::string::npos) << out;
      }
    }
    if (!c.counts) {
      waitFor(10000);
      uint64_t held;
      std::string out = join(kOneWordThenBye, &held);
      EXPECT_TRUE(endsWith(out, "online: connection lost (partner left)" + kHosting, kForgiven))
          << "the PC's first early end\n" << out;
      continue;
    }
    testing::internal::CaptureStdout();
    int s = connect("127.0.0.5");
    turn();
    std::vector<uint8_t> refusal;
    EXPECT_EQ(net_peer_refusal(s, 1000, &refusal), NET_REFUSED_BARRED);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "online: rejected a connection (a join from 127.0.0.5 failed: refused for 120 more seconds)\n");
    EXPECT_EQ(refusal, (std::vector<uint8_t>{5, uint8_t(c.cause), 120, 0, 0, 0})) << "barred, why, for 120 s";
    net_test_use_states();
    EXPECT_TRUE(letsInAProperGuest("127.0.0.6")) << "another PC gets in meanwhile";
  }
}

// The first early end is forgiven, and forgotten 10 minutes later; a second within 10 minutes
// bars 2 minutes, and each repeat doubles the bar, up to an hour, whether the guest leaves
// without a word or after one; a bar ends on time to the moment; 10 minutes after it, or after
// a game of ten seconds, the strikes are forgotten.
TEST_F(HostArrival, ABarGrowsWithEachRepeatUntilAGameIsPlayed) {
  const char* from = "127.0.0.7";
  const std::string forgiven = "; another early end within 10 minutes bars 127.0.0.7 for 2 minutes\n";
  for (bool oneWord : {false, true}) {
    SCOPED_TRACE(oneWord ? "leaves after one input" : "leaves without a word");
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    net_test_use_sized_states(8 + 0x20000);
    uint64_t endedAt = 0;
    // One join from the PC that takes the state, plays for `ms` (none: it sends no input), and
    // leaves; what the host said of it.
    auto join = [&](bool plays, uint64_t ms) {
      testing::internal::CaptureStdout();
      int g = connect(from);
      EXPECT_TRUE(net_peer_send(g, net_hello(kCrc)));
      uint8_t type;
      std::vector<uint8_t> state;
      EXPECT_TRUE(net_peer_read_while(g, [&] { return turn(); }, &type, &state));
      if (plays) playAsGuest(g, ms);
      net_peer_close(g);
      peers_.pop_back();
      SDL_Delay(2);
      for (int i = 0; i < 50 && host_->state == NET_PLAYING; i++) playTurn();
      endedAt = net_test_now() - kTurnMs;
      EXPECT_EQ(host_->state, NET_HOST_WAITING);
      return testing::internal::GetCapturedStdout();
    };
    auto waitUntil = [&](uint64_t t) { waitFor(t - net_test_now()); };
    std::string out = join(oneWord, 0);
    EXPECT_NE(out.find(forgiven), std::string::npos) << out;
    waitUntil(endedAt + 10 * 60000);
    out = join(oneWord, 0);
    EXPECT_NE(out.find(forgiven), std::string::npos) << "the first forgotten 10 minutes after it\n" << out;
    waitUntil(endedAt + 10 * 60000 - 10000);
    const unsigned minutes[] = {2, 4, 8, 16, 32, 60, 60};
    for (unsigned m : minutes) {
      SCOPED_TRACE(m);
      out = join(oneWord, 0);
      EXPECT_NE(out.find("; joins from 127.0.0.7 refused for " + std::to_string(m) + " minutes\n"), std::string::npos)
          << out;
      waitUntil(endedAt + m * 60000 - 1000);
      testing::internal::CaptureStdout();
      EXPECT_TRUE(refusedAtOnce(from));
      out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out, "online: rejected a connection (a join from 127.0.0.7 failed: refused for 1 more second)\n");
      waitUntil(endedAt + m * 60000);  // the bar's very end
    }
    waitFor(10 * 60000);
    out = join(oneWord, 0);
    EXPECT_NE(out.find(forgiven), std::string::npos) << "the strikes forgotten 10 minutes after the bar\n" << out;
    out = join(true, 10000);
    EXPECT_EQ(out.find("refused"), std::string::npos) << "a game of ten seconds\n" << out;
    EXPECT_EQ(out.find("bars"), std::string::npos) << out;
    out = join(oneWord, 0);
    EXPECT_NE(out.find(forgiven), std::string::npos) << "the strike before it forgotten\n" << out;
  }
}

// The peer the host must withstand: a new connection every 0.5 s from one PC, the right hello,
// never a read. Over two minutes the host's own game holds for two journeys (the first early
// end is forgiven), at most 25 s, and a guest that joins every 10 s from then on, each time
// from another PC, gets in on its first try each time.
TEST_F(HostArrival, APeerThatNeverReadsHoldsTheGameAtMostFifteenSecondsInTwoMinutes) {
  net_test_use_states();
  std::vector<uint8_t> hello = net_hello(kCrc);
  std::vector<int> attacker;
  uint64_t start = net_test_now(), nextAttack = start, nextGuest = start + 25000;
  uint64_t held = 0;
  int tries = 0, in = 0;
  int guest = -1;
  std::vector<uint8_t> got;
  testing::internal::CaptureStdout();
  while (net_test_now() - start < 120000) {
    if (net_test_now() >= nextAttack) {
      int s = net_peer_connect(host_->port, "127.0.0.9", kSmallBuffer);
      if (s >= 0 && net_peer_send(s, hello)) attacker.push_back(s);
      else net_peer_close(s);
      nextAttack += 500;
    }
    if (guest < 0 && net_test_now() >= nextGuest) {
      guest = net_peer_connect(host_->port, ("127.0.7." + std::to_string(tries + 1)).c_str());
      tries++;
      EXPECT_TRUE(net_peer_send(guest, hello));
      got.clear();
      nextGuest += 10000;
    }
    SDL_Delay(0);
    if (!playTurn()) held += kTurnMs;
    if (guest >= 0) {
      takeWhatCame(guest, &got);
      bool whole = got.size() >= 5 && got.size() == 5 + size_t(got[1] | got[2] << 8 | got[3] << 16 | got[4] << 24);
      if (whole || net_peer_closed_now(guest)) {
        if (whole) {  // its first input, and it leaves
          std::vector<uint8_t> words = net_input(3, 0);
          std::vector<uint8_t> bye = net_frame(MSG_BYE, {});
          words.insert(words.end(), bye.begin(), bye.end());
          EXPECT_TRUE(net_peer_send(guest, words));
        }
        net_peer_close(guest);
        guest = -1;
      }
    }
    for (int& s : attacker)
      if (s >= 0 && net_peer_hung_up(s)) {
        net_peer_close(s);
        s = -1;
      }
  }
  std::string out = testing::internal::GetCapturedStdout();
  for (int s : attacker) net_peer_close(s);
  const std::string played = "online: connection lost (partner left) - still hosting";
  for (size_t at = out.find(played); at != std::string::npos; at = out.find(played, at + 1)) in++;
  EXPECT_LE(held, 25000u) << out;
  EXPECT_EQ(tries, 10);
  EXPECT_EQ(in, tries) << out;
  EXPECT_LT(out.size(), 4000u) << "what it says of them is bounded\n" << out;
}

// What the host says as it turns a guest away is one short message of its own type, then the
// end of the stream: a guest of an older version, which knows no such message, reads one that is
// not the state and says that the host did not send the game.
TEST_F(HostArrival, ARefusalIsOneShortMessageThenTheEnd) {
  struct Case {
    const char* name;
    std::function<int()> refused;  // the guest's connection, turned away
    std::vector<uint8_t> bytes;    // all that it reads
  } cases[] = {
      {"another image",
       [&] {
         int s = connect("127.0.0.30");
         net_peer_send(s, net_hello(kCrc ^ 1));
         SDL_Delay(2);
         turn();
         return s;
       },
       {6, 6, 0, 0, 0, 2, 0, 0, 0, 0, 0}},
      {"a third connection from one PC",
       [&] {
         connect("127.0.0.31");
         connect("127.0.0.31");
         turn();
         int s = connect("127.0.0.31");
         turn();
         return s;
       },
       {6, 6, 0, 0, 0, 6, 0, 0, 0, 0, 0}},
      {"a barred PC, 90 s after its second join without a word",
       [&] {
         for (int join = 0; join < 2; join++) {
           int g = connect("127.0.0.32");
           net_peer_send(g, net_hello(kCrc));
           uint8_t type;
           std::vector<uint8_t> state;
           net_peer_read_while(g, [&] { return turn(); }, &type, &state);
           for (int i = 0; i < 400 && host_->state == NET_PLAYING; i++) playTurn();
         }
         uint64_t barredAt = net_test_now() - kTurnMs;
         net_test_advance(barredAt + 90000 - net_test_now());
         int s = connect("127.0.0.32");
         turn();
         return s;
       },
       {6, 6, 0, 0, 0, 5, 2, 30, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    net_test_use_states();
    testing::internal::CaptureStdout();
    int s = c.refused();
    testing::internal::GetCapturedStdout();
    std::vector<uint8_t> got;
    uint8_t buf[256];
    ssize_t n;
    while ((n = recv(s, buf, sizeof(buf), 0)) > 0) got.insert(got.end(), buf, buf + n);
    EXPECT_EQ(n, 0) << "the end of the stream, not a reset";
    EXPECT_EQ(got, c.bytes);
    ASSERT_FALSE(got.empty());
    EXPECT_NE(got[0], MSG_STATE) << "an older guest: not the game";
  }
}

// A peer that takes the state as slowly as it can (3.5 KB/s, within the two minutes), sends one
// input, leaves and comes back at once, again and again: the first such join is forgiven, each
// later one bars it longer (2, 4, 8, 16, 32, 60 minutes), so over two hours the host's game
// holds for seven journeys and no more. The clock moves on only once each share has come.
TEST_F(HostArrival, APeerThatTakesTheStateSlowlyAndLeavesAfterOneWordIsBarredLongerEachTime) {
  net_test_use_sized_states(kStateSize);
  constexpr uint64_t kStep = 100;
  uint64_t start = net_test_now(), held = 0, nextTry = start;
  size_t allowed = 0;
  int g = -1, journeys = 0;
  std::vector<uint8_t> got;
  testing::internal::CaptureStdout();
  while (net_test_now() - start < 2 * 3600 * 1000) {
    if (g < 0 && net_test_now() >= nextTry) {
      g = net_peer_connect(host_->port, "127.0.0.40", kSmallBuffer);
      net_peer_send(g, net_hello(kCrc));
      got.clear();
      allowed = 0;
      SDL_Delay(0);
    }
    if (!playTurn(kStep)) held += kStep;
    if (g < 0) continue;
    allowed += 350;
    // It takes its share as the host sends it, in this moment, unless the host no longer sends.
    for (uint32_t giveUp = SDL_GetTicks() + 20000; net_host_joining(host_.get()) && SDL_GetTicks() < giveUp;) {
      size_t before = got.size();
      takeWhatCame(g, &got, allowed);
      size_t want = got.size() >= 5 ? std::min(allowed, 5 + size_t(net_get32(got.data() + 1))) : allowed;
      if (got.size() >= want) break;
      playTurn(0);
      pollfd p = {g, POLLIN, 0};
      if (got.size() == before) poll(&p, 1, 10);  // this PC's own delivery
    }
    takeWhatCame(g, &got, allowed);
    bool whole = got.size() >= 5 && got.size() == 5 + size_t(net_get32(got.data() + 1));
    if (whole && got[0] == MSG_STATE) {
      journeys++;
      net_peer_send(g, net_input(3, 0));
      net_peer_close(g);
      g = -1;
      nextTry = net_test_now();
    } else if (whole || net_peer_hung_up(g)) {  // turned away
      net_peer_close(g);
      g = -1;
      nextTry = net_test_now() + 1000;
    }
  }
  net_peer_close(g);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(journeys, 7) << out;
  EXPECT_LE(held, 7u * 120000) << out;
  size_t at = out.find("; another early end within 10 minutes bars 127.0.0.40 for 2 minutes\n");
  ASSERT_NE(at, std::string::npos) << out;
  for (unsigned minutes : {2, 4, 8, 16, 32, 60}) {
    at = out.find("; joins from 127.0.0.40 refused for " + std::to_string(minutes) + " minutes\n", at);
    ASSERT_NE(at, std::string::npos) << minutes << "\n" << out;
  }
}

// Two connections from one PC wait for their hellos; more from it are closed at once, while one
// from another PC waits; once one of the two is done, the PC may have another place.
TEST_F(HostArrival, OnePcHoldsAtMostTwoPlaces) {
  int a1 = connect("127.0.0.11");
  connect("127.0.0.11");
  EXPECT_FALSE(turn());
  EXPECT_EQ(host_->arrivals, 2);
  testing::internal::CaptureStdout();
  int a3 = connect("127.0.0.11");
  EXPECT_FALSE(turn());
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kCrowded);
  EXPECT_EQ(net_peer_refusal(a3, 1000), NET_REFUSED_BUSY);
  int b = connect("127.0.0.12");
  EXPECT_FALSE(turn());
  EXPECT_EQ(host_->arrivals, 3);
  EXPECT_FALSE(net_peer_closed_now(b));
  ASSERT_TRUE(net_peer_send(a1, net_hello(kCrc + 1)));
  SDL_Delay(5);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(turn());
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, kDifferentRom);
  EXPECT_EQ(host_->arrivals, 2);
  int a4 = connect("127.0.0.11");
  EXPECT_FALSE(turn());
  EXPECT_EQ(host_->arrivals, 3);
  EXPECT_FALSE(net_peer_closed_now(a4));
}

// Fifty connections of one kind within 10 s give one line; the next line of that kind, 10 s
// later, tells how many were not shown, or closing does.
TEST_F(HostArrival, LinesAboutRefusedConnectionsAreBounded) {
  net_limits.hello_ms = 60000;  // the places taken stay taken for the whole test
  std::vector<uint8_t> hello = net_hello(kCrc);
  auto pc = [](const char* net, int i) { return std::string(net) + std::to_string(i + 1); };
  // A join from the PC that takes the state and leaves without a word.
  auto barJoin = [&](const char* from) {
    int g = connect(from);
    net_peer_send(g, hello);
    uint8_t type;
    std::vector<uint8_t> state;
    net_peer_read_while(g, [&] { return turn(); }, &type, &state);
    net_peer_close(g);
    SDL_Delay(2);
    for (int i = 0; i < 50 && host_->state == NET_PLAYING; i++) playTurn();
  };
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void(int)> one;  // the i-th connection of the kind, and the turn that meets it
    const char* line;              // how its line begins
    const char* kind;              // how the count of those not shown names them
    bool lasts;                    // the cause is still there 10 s later
  };
  const Case cases[] = {
      {"not this game", [] {},
       [&](int i) {
         int s = connect(pc("127.0.3.", i).c_str());
         net_peer_send(s, net_hello(kCrc, "TDBNET99"));
         SDL_Delay(1);
         turn();
       },
       "online: rejected a connection (not this game)", "rejected a connection (not this game)", true},
      {"too many from one PC",
       [&] {
         connect("127.0.0.13");
         connect("127.0.0.13");
         turn();
       },
       [&](int) {
         connect("127.0.0.13");
         turn();
       },
       "online: rejected a connection (too many connections from one address)",
       "rejected a connection (too many connections from one address)", true},
      {"a barred PC",
       [&] {
         barJoin("127.0.0.14");
         barJoin("127.0.0.14");
       },
       [&](int) {
         connect("127.0.0.14");
         turn();
       },
       "online: rejected a connection (a join from 127.0.0.14 failed: refused for ",
       "rejected a connection (a join from its address failed)", true},
      {"places taken by others",
       [&] {
         for (int i = 0; i < NET_MAX_ARRIVALS; i++) connect(pc("127.0.4.", i / 2).c_str());
         turn();
       },
       [&](int i) {
         connect(pc("127.0.5.", i).c_str());
         turn();
       },
       "online: rejected a connection (too many connections at once)",
       "rejected a connection (too many connections at once)", true},
      {"joins that end without a game",
       [] {},
       [&](int i) { barJoin(pc("127.0.6.", i).c_str()); },
       kNotStarted, "the joining player did not start the game", true},
      {"another player is joining",
       [&] {
         net_test_use_sized_states(kHugeSize);
         int g = connect("127.0.0.15");
         net_peer_send(g, hello);
         SDL_Delay(2);
         turn();
       },
       [&](int) {
         connect("127.0.0.16");
         turn();
       },
       "online: rejected a connection (another player is joining)",
       "rejected a connection (another player is joining)", false},
      {"a game going on",
       [&] {
         int g = connect("127.0.0.17");
         net_peer_send(g, hello);
         uint8_t type;
         std::vector<uint8_t> state;
         net_peer_read_while(g, [&] { return turn(); }, &type, &state);
       },
       [&](int) {
         connect("127.0.0.18");
         playTurn();
       },
       "online: rejected a connection (already playing with a partner)",
       "rejected a connection (already playing with a partner)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    net_test_use_states();
    testing::internal::CaptureStdout();
    c.setup();
    std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 50; i++) c.one(i);
    std::string out = testing::internal::GetCapturedStdout();
    size_t at = out.find(c.line);
    ASSERT_NE(at, std::string::npos) << before << out;
    EXPECT_EQ(out.find(c.line, at + 1), std::string::npos) << out;
    EXPECT_EQ(out.find("more not shown"), std::string::npos) << out;
    std::string unshown = "online: 49 more \"" + std::string(c.kind) + "\" not shown\n";
    if (c.lasts) {
      net_test_advance(10000);
      testing::internal::CaptureStdout();
      c.one(50);
      out = testing::internal::GetCapturedStdout();
      at = out.find(c.line);
      ASSERT_NE(at, std::string::npos) << out;
      EXPECT_EQ(out.find(" [49 more not shown]\n", at), out.find('\n', at) - std::strlen(" [49 more not shown]"))
          << out;
      unshown = "";
    }
    testing::internal::CaptureStdout();
    net_close(host_.get());
    out = testing::internal::GetCapturedStdout();
    if (unshown.empty()) {
      EXPECT_EQ(out.find(c.kind), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find(unshown), std::string::npos) << out;
    }
  }
}

// The state's journey goes on as long as it keeps coming, however long that takes up to its
// whole bound; bytes in the host's own queue have not come. The title tells how far it is.
TEST_F(HostArrival, TheStateMayTakeLongAsLongAsItKeepsComing) {
  struct Case {
    const char* name;
    size_t bytes;  // the guest takes this much every `everyMs` after its hello (what the host
                   // counts may lag it by what the guest's system holds: a few KiB)
    uint64_t everyMs;
    size_t stopAfter;  // and nothing once it has this much (0: all)
    uint64_t failsAt;  // after the hello, then within two turns (0: it gets in), or as long
                       // after what the guest's system still took in meanwhile
  } cases[] = {
      {"8 KiB a second: longer than a fixed bound would allow", 8192, 1000, 0, 0},
      {"64 KiB, then nothing: 10 s after the last", 8192, 1000, 65536, 8000 + kProgressMs},
      {"4 KiB every 11 s", 4096, 11000, 0, kProgressMs},
      {"12 KiB every 9 s, past the whole bound", 12288, 9000, 0, kStateMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int g = anewWithAHello("127.0.0.19");
    testing::internal::CaptureStdout();
    uint64_t start = net_test_now(), nextRead = start + c.everyMs;
    std::vector<uint8_t> got;
    std::string joining = std::string(host_->join_status) + " - ";
    int last = -1;
    bool playing = false;
    // When bytes last came into the guest's system, read or not: it may still take some in
    // after the guest's last read, on this PC's own schedule.
    size_t in = 0;
    uint64_t lastIn = start;
    for (int t = 0; t < 10000 && !playing && (t == 0 || net_host_joining(host_.get())); t++) {
      if (net_test_now() >= nextRead && (!c.stopAfter || got.size() < c.stopAfter)) {
        // It takes its share as the host sends it, in this moment: the clock moves on only once
        // the share has come, or can no longer come (the host plays, or gave up).
        size_t want = got.size() + c.bytes;
        for (uint32_t giveUp = SDL_GetTicks() + 20000;
             got.size() < want && !playing && net_host_joining(host_.get()) && SDL_GetTicks() < giveUp;) {
          size_t before = got.size();
          takeWhatCame(g, &got, want);
          playing = turn(0);
          pollfd p = {g, POLLIN, 0};
          if (got.size() == before) poll(&p, 1, 10);  // this PC's own delivery
        }
        ASSERT_TRUE(got.size() >= want || playing || !net_host_joining(host_.get())) << "the share came";
        nextRead += c.everyMs;
      }
      int unread = 0;
      if (ioctl(g, FIONREAD, &unread) == 0 && got.size() + size_t(unread) > in) {
        in = got.size() + size_t(unread);
        lastIn = net_test_now();
      }
      if (!playing) playing = turn();
      char title[160];
      net_title(host_.get(), title, sizeof(title));
      if (!net_host_joining(host_.get())) continue;
      ASSERT_EQ(std::string(title).rfind(joining, 0), 0u) << title;
      int percent = std::atoi(title + joining.size());
      EXPECT_EQ(std::string(title), joining + std::to_string(percent) + " %");
      EXPECT_GE(percent, last) << "it only grows";
      last = percent;
    }
    uint64_t ended = net_test_now() - kTurnMs;
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(playing, c.failsAt == 0) << out;
    if (!c.failsAt) {
      EXPECT_GT(ended - start, 30000u) << "twice a fixed 15 s";
      EXPECT_GE(last, 90);
      EXPECT_TRUE(wholeMessage(g, &got, MSG_STATE));
      continue;
    }
    EXPECT_GE(ended - start, c.failsAt) << out;
    // No later than the whole bound, nor than its progress bound after the last bytes came.
    EXPECT_LE(ended - start, std::min(kStateMs, std::max(c.failsAt, lastIn - start + kProgressMs)) + 2 * kTurnMs)
        << out;
    EXPECT_NE(out.find(std::string(kNotSent) + "it took "), std::string::npos) << out;
    EXPECT_NE(out.find(" of 273142 bytes in "), std::string::npos) << out;
    EXPECT_EQ(host_->state, NET_HOST_WAITING);
  }
}

}  // namespace
