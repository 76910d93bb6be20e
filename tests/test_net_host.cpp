// A hosting PC lets a guest in: the hellos of several connections are read while its game goes
// on, the state is sent while its game holds, a step per frame attempt, on a clock the test
// moves, with the 5 s and 15 s bounds of the exchange. Connections while the state is on its
// way, or during a game, are closed at once.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/net_pair.h"
#include "tests/support/net_peer.h"

namespace {

constexpr uint32_t kCrc = 0x5EED1E55;
constexpr uint64_t kHelloMs = 5000;
constexpr uint64_t kStateMs = 15000;
constexpr uint64_t kTurnMs = 17;  // one turn of the play loop

const char kNotThisGame[] = "online: rejected a connection (not this game)\n";
const char kDifferentRom[] = "online: rejected a connection (different ROM)\n";
const char kJoining[] = "online: rejected a connection (another player is joining)\n";
const char kPlaying[] = "online: rejected a connection (already playing with a partner)\n";
const char kNotSent[] = "online: could not send the game to the joining player (";

// A state far larger than the socket buffers hold: the work RAM, then filler.
constexpr int kHugeSize = 32 << 20;
int hugeSave(Snes* snes, uint8_t* data) {
  if (data) {
    std::memcpy(data, snes->ram, sizeof(snes->ram));
    std::memset(data + sizeof(snes->ram), 0x33, kHugeSize - sizeof(snes->ram));
  }
  return kHugeSize;
}
int hugeLoads = 0;
bool hugeLoad(Snes* snes, const uint8_t* data, int size) {
  hugeLoads++;
  if (size != kHugeSize) return false;
  std::memcpy(snes->ram, data, sizeof(snes->ram));
  return true;
}

// Waits (really) until the listening socket holds a connection to accept.
bool pending(int listenSock) {
  pollfd p = {listenSock, POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

class HostArrival : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({int(kHelloMs), int(kStateMs), 1000, 1000, int(kStateMs)}, kCrc);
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
  int connect() {
    int s = net_peer_connect(host_->port);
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
  bool letting_in() const { return host_->arrivals > 0 || net_host_joining(host_.get()); }
  // A guest says a proper hello to a host whose state is far larger than the socket buffers.
  int helloWithAHugeState() {
    net_save_state = hugeSave;
    net_load_state = hugeLoad;
    hugeLoads = 0;
    int g = connect();
    EXPECT_TRUE(net_peer_send(g, net_hello(kCrc)));
    SDL_Delay(5);
    return g;
  }
  // A guest that says hello and reads the state gets into the game within a few frames.
  bool letsInAProperGuest() {
    int g = connect();
    if (!net_peer_send(g, net_hello(kCrc))) return false;
    bool playing = false;
    for (int i = 0; i < 100 && !playing; i++) playing = turn();
    uint8_t type = 0;
    std::vector<uint8_t> state;
    return playing && net_peer_recv_msg(g, &type, &state, 2000) && type == MSG_STATE;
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
    while (!judged && net_test_now() - start < 2 * kHelloMs) {
      if (c.trickleMs && trickled < hello.size() && net_test_now() >= nextByte) {
        ASSERT_TRUE(net_peer_send(s, {hello[trickled++]}));
        nextByte += c.trickleMs;
      }
      // The bytes a test sends are in the host's socket within a real moment.
      if (net_test_now() - start < 100) SDL_Delay(1);
      playing = net_host_poll(host_.get(), console_);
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
      EXPECT_EQ(net_peer_bytes_before_close(s, 1000), 0) << "the host hung up without sending anything";
    } else {
      EXPECT_TRUE(playing);
      EXPECT_EQ(out.find("rejected"), std::string::npos) << out;
      EXPECT_LT(at, kHelloMs);
      uint8_t type = 0;
      std::vector<uint8_t> state;
      EXPECT_TRUE(net_peer_recv_msg(s, &type, &state, 2000));
      EXPECT_EQ(type, MSG_STATE);
    }
    if (c.atDeadline || c.trickleMs) {
      EXPECT_GT(waits, 1) << "the host went on between the steps";
    }
  }
}

TEST_F(HostArrival, SilentConnectionsLeaveEveryFrameAttemptToTheGame) {
  // Fifteen connections that never say hello, one every 40 frames, over 600 frames: each is
  // awaited for its own bound while the others wait beside it.
  struct Conn {
    int sock;
    uint64_t at;
    uint64_t closed;
  };
  std::vector<Conn> conns;
  testing::internal::CaptureStdout();
  for (int f = 0; f < 600; f++) {
    if (f % 40 == 0) conns.push_back({connect(), net_test_now(), 0});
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
// them, or a flood of them at once: an honest guest still gets in on its first try.
TEST_F(HostArrival, AnHonestGuestGetsInPastConnectionsHoldingThePlaces) {
  std::vector<uint8_t> hello = net_hello(kCrc);
  struct Case {
    const char* name;
    int holders;
    uint64_t trickleMs;  // a hello byte every this many ms (0: silent)
    bool renewed;        // a holder the host closed is replaced at once
    int turns;           // before the honest guest comes
  } cases[] = {
      // Held for longer than a hello's bound.
      {"four silent holders", 4, 0, true, 400},
      {"as many silent holders as places", NET_MAX_ARRIVALS, 0, true, 400},
      {"twice as many silent holders as places", 2 * NET_MAX_ARRIVALS, 0, true, 400},
      {"trickling holders", NET_MAX_ARRIVALS, 700, true, 400},
      // The guest comes while the flood fills every place (the rest of it is still in the
      // system's queue, or retrying).
      {"a flood at once", 64, 0, false, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    struct Holder {
      int sock;
      size_t sent;
      uint64_t next;
    };
    std::vector<Holder> holders;
    auto open = [&] {
      int s = net_peer_connect_start(host_->port);
      EXPECT_GE(s, 0);
      holders.push_back({s, 0, net_test_now()});
    };
    for (int i = 0; i < c.holders; i++) open();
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
          if (c.renewed) open();
        }
      }
      if (t < 20) SDL_Delay(1);  // the flood is in the host's queue within a real moment
      ASSERT_FALSE(turn());
    }
    EXPECT_EQ(alone_ - aloneBefore, uint32_t(c.turns)) << "the game went on meanwhile";
    EXPECT_GT(host_->arrivals, 0);
    // The honest guest: one connection, its hello as soon as it is up.
    int g = net_peer_connect_start(host_->port);
    ASSERT_GE(g, 0);
    peers_.push_back(g);
    bool said = false, playing = false;
    int turnsAfterHello = 0;
    uint32_t realEnd = SDL_GetTicks() + 5000;
    while (!playing && SDL_GetTicks() < realEnd && turnsAfterHello < 10) {
      if (!said && net_peer_connected(g)) said = net_peer_send(g, hello);
      if (said) turnsAfterHello++;
      SDL_Delay(1);
      playing = turn();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(playing) << turnsAfterHello << " turns after its hello\n" << out;
    uint8_t type = 0;
    std::vector<uint8_t> state;
    EXPECT_TRUE(net_peer_recv_msg(g, &type, &state, 2000));
    EXPECT_EQ(type, MSG_STATE);
    // Every holder still there is closed, with nothing sent.
    for (Holder& h : holders) {
      if (h.sock < 0) continue;
      if (net_peer_connected(h.sock)) {
        EXPECT_EQ(net_peer_bytes_before_close(h.sock, 1000), 0);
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
  int silent = connect();
  int trickling = connect();
  ASSERT_TRUE(net_peer_send(trickling, std::vector<uint8_t>(hello.begin(), hello.begin() + 6)));
  SDL_Delay(5);
  ASSERT_FALSE(turn());
  int wrong = connect();
  ASSERT_TRUE(net_peer_send(wrong, net_hello(kCrc + 1)));
  int proper = connect();
  ASSERT_TRUE(net_peer_send(proper, hello));
  SDL_Delay(5);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(turn());
  std::string out = testing::internal::GetCapturedStdout();
  uint8_t type = 0;
  std::vector<uint8_t> state;
  EXPECT_TRUE(net_peer_recv_msg(proper, &type, &state, 2000));
  EXPECT_EQ(type, MSG_STATE);
  for (int s : {silent, trickling, wrong}) EXPECT_EQ(net_peer_bytes_before_close(s, 1000), 0) << s;
  EXPECT_NE(out.find(kDifferentRom), std::string::npos) << out;
  size_t first = out.find(kJoining);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(kJoining, first + 1), std::string::npos) << "the two still waiting were closed\n" << out;
}

// While the state is on its way the host's game holds and its title says a player is joining;
// a send that fails says why in one line and the game goes on from where it held.
TEST_F(HostArrival, AFailedStateSendIsToldAndTheGameGoesOnFromWhereItHeld) {
  enum Guest { kNeverReads, kReadsSomeThenCloses, kClosesAfterItsHello };
  struct Case {
    const char* name;
    Guest guest;
    const char* reason;
    bool atBound;
  } cases[] = {
      {"a guest that never reads", kNeverReads, "of 33554438 bytes sent in 15 seconds)\n", true},
      {"a guest that reads some, then closes", kReadsSomeThenCloses, "the player closed the connection)\n", false},
      {"a guest that closes after its hello", kClosesAfterItsHello, "the player closed the connection)\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
    int g = helloWithAHugeState();
    if (c.guest == kClosesAfterItsHello) {
      net_peer_close(g);
      peers_.pop_back();
    }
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
      EXPECT_STREQ(title, host_->join_status);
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
    if (c.atBound) {
      EXPECT_GE(failed - sending, kStateMs);
      EXPECT_LT(failed - sending, kStateMs + kTurnMs);
    } else {
      EXPECT_LT(failed - sending, 20 * kTurnMs);
    }
    if (c.guest == kReadsSomeThenCloses) {
      EXPECT_GT(read, 0u);
    }
    size_t at = out.find(kNotSent);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(c.reason, at), out.find('\n', at) + 1 - std::strlen(c.reason)) << out;
    EXPECT_EQ(out.find(kNotSent, at + 1), std::string::npos) << "told once\n" << out;
    EXPECT_EQ(alone_, aloneBefore) << "no frame ran while the state was on its way";
    EXPECT_TRUE(std::memcmp(console_->ram, then.data(), then.size()) == 0);
    EXPECT_EQ(hugeLoads, 0);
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
    EXPECT_TRUE(letsInAProperGuest()) << "afterwards";
  }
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
  EXPECT_TRUE(std::memcmp(got.data() + 6, then.data(), then.size()) == 0) << "the state of the moment of the hello";
  EXPECT_TRUE(std::memcmp(console_->ram, then.data(), then.size()) == 0) << "and the host's own";
  EXPECT_EQ(hugeLoads, 0) << "nothing to go back to";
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
    if (c.when == kDuringState) {
      net_save_state = hugeSave;
      net_load_state = hugeLoad;
    } else {
      net_test_use_states();
    }
    int first = connect();
    ASSERT_TRUE(net_peer_send(first, net_hello(kCrc)));
    SDL_Delay(5);
    bool playing = turn();
    ASSERT_EQ(playing, c.when == kDuringGame);
    if (c.when == kDuringGame) {
      uint8_t type;
      std::vector<uint8_t> state;
      ASSERT_TRUE(net_peer_recv_msg(first, &type, &state, 2000));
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
    EXPECT_EQ(net_peer_bytes_before_close(second, 1000), 0) << "closed, with nothing sent";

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

}  // namespace
