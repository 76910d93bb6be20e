// The lockstep messages as a scripted partner sends them: framing across reads, skipped
// messages, the goodbye, and counters out of range.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/net_pair.h"
#include "tests/support/net_peer.h"

namespace {

constexpr uint32_t kCrc = 0x600DCAFE;
constexpr int kDelay = 3;

// A guest record in lockstep with a scripted host socket (or a host record with a scripted guest).
class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({1000, 1000, 500, 500, 15000, 1000, 5000}, kCrc);
    fds_ = net_open_fds();
    local_ = net_test_console(5);
    remote_ = net_test_console(6);
  }
  void TearDown() override {
    net_close(net_.get());
    net_peer_close(peer_);
    snes_free(local_);
    snes_free(remote_);
    net_test_leave();
    EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open";
  }
  void joinScriptedHost() {
    std::vector<uint8_t> state{kDelay};
    std::vector<uint8_t> st = net_test_state(remote_);
    state.insert(state.end(), st.begin(), st.end());
    int port = 0;
    int ls = net_peer_listen(&port);
    std::thread host([&] {
      peer_ = net_peer_accept(ls, 3000);
      uint8_t type;
      std::vector<uint8_t> hello;
      if (peer_ >= 0 && net_peer_recv_msg(peer_, &type, &hello, 2000))
        net_peer_send(peer_, net_frame(MSG_STATE, state));
    });
    ASSERT_TRUE(net_join(net_.get(), net_local_address(port).c_str(), local_, 1000));
    host.join();
    net_peer_close(ls);
    partnerNext_ = kDelay;
  }
  void joinAsScriptedGuest() {
    ASSERT_TRUE(net_host_listen(net_.get(), 0, kDelay));
    peer_ = net_peer_connect(net_->port);
    ASSERT_TRUE(net_peer_send(peer_, net_hello(kCrc)));
    uint8_t type;
    std::vector<uint8_t> state;
    ASSERT_TRUE(net_peer_read_while(peer_, [&] { return net_host_poll(net_.get(), local_); }, &type, &state));
    ASSERT_EQ(net_->state, NET_PLAYING);
    ASSERT_EQ(type, MSG_STATE);
    // Its first word, its input for the first frame that waits for it: the game is under way.
    ASSERT_TRUE(net_peer_send(peer_, net_input(kDelay, 0)));
    partnerNext_ = kDelay + 1;
  }
  // Runs the frames that need nothing from the partner.
  void runFreeFrames() {
    uint16_t p1, p2;
    for (int f = 0; f < kDelay; f++) ASSERT_TRUE(net_next_frame(net_.get(), 0, &p1, &p2));
  }
  // The frame due stays held for `ms`, attempted every 500 ms meanwhile (as the play loop does,
  // every turn: a second without one is this side's own pause).
  void heldFor(uint64_t ms) {
    uint16_t p1, p2;
    for (uint64_t end = net_test_now() + ms; net_test_now() < end;) {
      net_test_advance(std::min<uint64_t>(500, end - net_test_now()));
      EXPECT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
    }
  }
  // Calls net_next_frame until it runs a frame or gives up; true when a frame ran.
  bool step(uint16_t* p1, uint16_t* p2, int tries = 200) {
    for (int i = 0; i < tries; i++) {
      if (net_next_frame(net_.get(), 0x0123, p1, p2)) return true;
      if (net_->state != NET_PLAYING) return false;
      SDL_Delay(1);
    }
    return false;
  }

  std::unique_ptr<Net> net_ = std::make_unique<Net>();
  Snes* local_ = nullptr;
  Snes* remote_ = nullptr;
  int peer_ = -1;
  int fds_ = 0;
  uint32_t partnerNext_ = kDelay;  // the next frame the scripted partner sends its input for
};

TEST_F(Protocol, AMessageSplitAcrossReadsWaitsUntilComplete) {
  joinScriptedHost();
  runFreeFrames();
  std::vector<uint8_t> msg = net_input(kDelay, 0x0ABC);
  uint16_t p1 = 0, p2 = 0;
  ASSERT_TRUE(net_peer_send(peer_, std::vector<uint8_t>(msg.begin(), msg.begin() + 7)));
  EXPECT_FALSE(step(&p1, &p2, 30));
  EXPECT_EQ(net_->state, NET_PLAYING);
  ASSERT_TRUE(net_peer_send(peer_, std::vector<uint8_t>(msg.begin() + 7, msg.end())));
  ASSERT_TRUE(step(&p1, &p2));
  EXPECT_EQ(p1, 0x0ABC);  // the host is player 1
  EXPECT_EQ(p2, 0);       // the guest's own mask for this frame was sampled at frame 0
}

TEST_F(Protocol, TwoMessagesInOneReadAreBothApplied) {
  joinScriptedHost();
  runFreeFrames();
  std::vector<uint8_t> two = net_input(kDelay, 1);
  std::vector<uint8_t> second = net_input(kDelay + 1, 2);
  two.insert(two.end(), second.begin(), second.end());
  ASSERT_TRUE(net_peer_send(peer_, two));
  uint16_t p1, p2;
  ASSERT_TRUE(step(&p1, &p2));
  EXPECT_EQ(p1, 1);
  ASSERT_TRUE(step(&p1, &p2, 1));
  EXPECT_EQ(p1, 2);
}

TEST_F(Protocol, MessagesOfAnotherLengthOrTypeAreSkipped) {
  joinScriptedHost();
  runFreeFrames();
  std::vector<uint8_t> bytes;
  // The first as long as any may be: with its header it fills the receive buffer.
  for (const auto& m : {net_frame(9, std::vector<uint8_t>(NET_RX_SIZE - 5, 9)),
                        net_frame(MSG_INPUT, std::vector<uint8_t>(7, 0)), net_frame(MSG_HASH, {1, 2, 3}),
                        net_frame(9, {1, 2, 3}), net_frame(0, {}), net_frame(MSG_BYE, {1}), net_frame(MSG_HELLO, std::vector<uint8_t>(12, 0)),
                        net_frame(MSG_STATE, std::vector<uint8_t>(2000, 7)), net_input(kDelay, 0x0777)})
    bytes.insert(bytes.end(), m.begin(), m.end());
  ASSERT_TRUE(net_peer_send(peer_, bytes));
  uint16_t p1, p2;
  ASSERT_TRUE(step(&p1, &p2));
  EXPECT_EQ(p1, 0x0777);
  EXPECT_EQ(net_->state, NET_PLAYING);
}

enum Ending { kStays, kCloses, kResets };

struct LossCase {
  const char* name;
  std::vector<uint8_t> bytes;  // what the partner sends once the free frames ran
  Ending ending;
  const char* reason;
  bool host = false;          // this side hosts (its partner's first word came)
  uint64_t awayMs = 0;        // this side's own pause before the partner's bytes are read
  uint64_t playedSince = 0;   // then a game on, the partner's input every 0.5 s, for this long
  std::string tail = "";      // what the line adds after the side's going on
  const char* status = nullptr;  // the title's, before a host's waiting text (null: the usual)
};

std::vector<uint8_t> joined(const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<uint8_t> all;
  for (const auto& m : messages) all.insert(all.end(), m.begin(), m.end());
  return all;
}

// The goodbye of a side that stopped waiting for this PC after `ms`, with what a host counts
// against the guest's address and the seconds of its bar; `more`, what a later version adds.
std::vector<uint8_t> stoppedWaiting(uint32_t ms, uint8_t cost = NET_COST_NONE, uint32_t barS = 0,
                                    std::vector<uint8_t> more = {}) {
  std::vector<uint8_t> p = {NET_BYE_NO_WORD, 0, 0, 0, 0, cost, 0, 0, 0, 0};
  for (int i = 0; i < 4; i++) {
    p[size_t(1 + i)] = uint8_t(ms >> (8 * i));
    p[size_t(6 + i)] = uint8_t(barS >> (8 * i));
  }
  p.insert(p.end(), more.begin(), more.end());
  return p;
}

// Each side's words as its partner's link ends: the reason, and what goes with it. A goodbye
// that says its sender stopped waiting for this PC is told as such, with what the host counts
// against the guest's address; a goodbye of another length or reason is skipped, as every older
// program skips this one, and the close after it tells the rest. A stream that ends without a word
// soon after this PC was away is told as that pause, blaming nobody: an older partner stops waiting
// without one.
TEST_F(Protocol, ThePartnerIsLostForTheseReasons) {
  std::vector<uint8_t> huge = net_frame_len(MSG_INPUT, NET_RX_SIZE, {});
  const char* const kStopped = "the host stopped waiting after 15 seconds without a word from this PC";
  const char* const kPartnerStopped = "the partner stopped waiting after 15 seconds without a word from this PC";
  const std::string kForgiven =
      "; the host counts it as an early end of this address: another within 10 minutes makes it refuse joins from this "
      "address for 2 minutes";
  const std::string kStruck = "; another early end within 10 minutes bars 127.0.0.1 for 2 minutes";
  const LossCase cases[] = {
      {"goodbye", net_frame(MSG_BYE, {}), kStays, "partner left"},
      {"goodbye and close", net_frame(MSG_BYE, {}), kCloses, "partner left"},
      {"inputs, goodbye and close", joined({net_input(kDelay, 1), net_input(kDelay + 1, 2), net_frame(MSG_BYE, {})}),
       kCloses, "partner left"},
      {"inputs and close", joined({net_input(kDelay, 1), net_input(kDelay + 1, 2)}), kCloses,
       "partner closed the game"},
      {"goodbye and reset", net_frame(MSG_BYE, {}), kResets, "partner left"},
      {"close", {}, kCloses, "partner closed the game"},
      {"reset", {}, kResets, "the partner's program ended or the network failed"},
      {"input for a frame already past", net_input(0, 1), kStays, "bad message from partner"},
      {"input skipping a frame", net_input(kDelay + 1, 1), kStays, "bad message from partner"},
      {"input far ahead", net_input(kDelay + 200, 1), kStays, "bad message from partner"},
      {"hash off the hash frames", net_hash(7, 1), kStays, "bad message from partner"},
      {"hash from the future", net_hash(120000, 1), kStays, "bad message from partner"},
      {"length that cannot fit", huge, kStays, "receive buffer full"},
      {"the host stopped waiting", net_frame(MSG_BYE, stoppedWaiting(15000)), kCloses, kStopped, false, 0, 0, "",
       "the host stopped waiting for this PC"},
      {"the host stopped waiting and forgave this address its early end",
       net_frame(MSG_BYE, stoppedWaiting(15000, NET_COST_FORGIVEN)), kCloses, kStopped, false, 0, 0, kForgiven,
       "the host stopped waiting for this PC"},
      {"the host stopped waiting and bars this address",
       net_frame(MSG_BYE, stoppedWaiting(15000, NET_COST_BARRED, 240)), kCloses, kStopped, false, 0, 0,
       "; the host counts it as an early end of this address and refuses joins from it for 4 minutes",
       "the host stopped waiting for this PC"},
      {"the host stopped waiting for the first word",
       net_frame(MSG_BYE, stoppedWaiting(5000, NET_COST_FORGIVEN)), kCloses,
       "the host stopped waiting after 5 seconds without a word from this PC", false, 0, 0, kForgiven,
       "the host stopped waiting for this PC"},
      {"forged figures: no more than the longest wait and bar",
       net_frame(MSG_BYE, stoppedWaiting(0xFFFFFFFF, NET_COST_BARRED, 0xFFFFFFFF)), kCloses,
       "the host stopped waiting after 3600 seconds without a word from this PC", false, 0, 0,
       "; the host counts it as an early end of this address and refuses joins from it for 60 minutes",
       "the host stopped waiting for this PC"},
      {"the host stopped waiting, said at greater length by a later version",
       net_frame(MSG_BYE, stoppedWaiting(15000, NET_COST_NONE, 0, {1, 2, 3})), kCloses, kStopped, false, 0, 0, "",
       "the host stopped waiting for this PC"},
      {"the host stopped waiting, this PC away for 20 s: its word says why",
       net_frame(MSG_BYE, stoppedWaiting(15000, NET_COST_FORGIVEN)), kCloses, kStopped, false, 20000, 0, kForgiven,
       "the host stopped waiting for this PC"},
      {"a goodbye too short to say so", net_frame(MSG_BYE, {NET_BYE_NO_WORD, 0x98, 0x3A, 0, 0}), kCloses,
       "partner closed the game"},
      {"a goodbye for a reason of a later version", net_frame(MSG_BYE, {77, 0x98, 0x3A, 0, 0, 0, 0, 0, 0, 0}), kCloses,
       "partner closed the game"},
      {"close after this PC was away for 20 s", {}, kCloses,
       "this PC was away for 20 seconds, and the host closed the connection", false, 20000, 0, "",
       "the host left while this PC was away"},
      {"reset after this PC was away for 20 s", {}, kResets,
       "this PC was away for 20 seconds, and the connection was reset", false, 20000, 0, "",
       "the host left while this PC was away"},
      {"close 16 s into the game after this PC was away", {}, kCloses, "partner closed the game", false, 20000, 16000},
      {"host: the partner stopped waiting (what a guest would count is nothing)",
       net_frame(MSG_BYE, stoppedWaiting(15000, NET_COST_BARRED, 240)), kCloses, kPartnerStopped, true, 0, 0, kStruck,
       "the partner stopped waiting for this PC"},
      {"host, away for 20 s: the partner stopped waiting", net_frame(MSG_BYE, stoppedWaiting(15000)), kCloses,
       kPartnerStopped, true, 20000, 0, "", "the partner stopped waiting for this PC"},
      {"host, away for 20 s: close", {}, kCloses,
       "this PC was away for 20 seconds, and the partner closed the connection", true, 20000, 0, "",
       "the partner left while this PC was away"},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    net_test_fake_clock(500000);
    uint16_t p1, p2;
    if (c.host) {
      joinAsScriptedGuest();
      runFreeFrames();
      ASSERT_TRUE(step(&p1, &p2)) << "the frame of its first word";
    } else {
      joinScriptedHost();
      runFreeFrames();
    }
    net_test_advance(c.awayMs);
    for (uint64_t t = 0; t < c.playedSince; t += 500) {
      ASSERT_TRUE(net_peer_send(peer_, net_input(partnerNext_++, 0)));
      ASSERT_TRUE(step(&p1, &p2)) << t;
      net_test_advance(500);
    }
    testing::internal::CaptureStdout();
    if (!c.bytes.empty()) {
      ASSERT_TRUE(net_peer_send(peer_, c.bytes));
    }
    if (c.ending != kStays) {
      (c.ending == kCloses ? net_peer_close_gracefully : net_peer_reset)(peer_);
      peer_ = -1;
    }
    SDL_Delay(20);
    EXPECT_FALSE(step(&p1, &p2, 100));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "online: connection lost (" + std::string(c.reason) + ") - " +
                       (c.host ? "still hosting, waiting for player 2" : "continuing single-player") + c.tail + "\n");
    EXPECT_EQ(net_->state, c.host ? NET_HOST_WAITING : NET_LOST);
    std::string status = c.status ? c.status : c.host ? "partner left" : "partner disconnected";
    EXPECT_EQ(std::string(net_->status), c.host ? status + " - " + net_->wait_status : status);
    EXPECT_EQ(net_->sock, NET_NO_SOCKET);
    net_close(net_.get());
    net_peer_close(peer_);
    peer_ = -1;
  }
}

TEST_F(Protocol, AGoodbyeOnTheHostReturnsItToWaiting) {
  joinAsScriptedGuest();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(net_peer_send(peer_, net_frame(MSG_BYE, {})));
  SDL_Delay(20);
  uint16_t p1, p2;
  EXPECT_FALSE(step(&p1, &p2, 50));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "online: connection lost (partner left) - still hosting, waiting for player 2; another early end "
                 "within 10 minutes bars 127.0.0.1 for 2 minutes\n")
      << "a game of less than ten seconds";
  EXPECT_EQ(net_->state, NET_HOST_WAITING);
  EXPECT_EQ(std::string(net_->status), "partner left - " + std::string(net_->wait_status));
  EXPECT_EQ(std::string(net_->wait_status).rfind("hosting at ", 0), 0u);
}

TEST_F(Protocol, ASilentPartnerHoldsTheFrameAndNoMoreMasksAreSent) {
  joinScriptedHost();
  runFreeFrames();
  uint16_t p1, p2;
  for (int i = 0; i < 20; i++) EXPECT_FALSE(net_next_frame(net_.get(), static_cast<uint16_t>(i), &p1, &p2));
  EXPECT_EQ(net_->state, NET_PLAYING);
  // The guest sent its masks for frames delay .. frame + delay, sampled when each was due.
  std::vector<uint32_t> frames;
  std::vector<uint16_t> masks;
  uint8_t type;
  std::vector<uint8_t> payload;
  while (net_peer_recv_msg(peer_, &type, &payload, 100)) {
    ASSERT_EQ(type, MSG_INPUT);
    frames.push_back(payload[0] | payload[1] << 8 | payload[2] << 16 | payload[3] << 24);
    masks.push_back(static_cast<uint16_t>(payload[4] | payload[5] << 8));
  }
  ASSERT_EQ(frames.size(), static_cast<size_t>(kDelay + 1));
  for (int i = 0; i <= kDelay; i++) EXPECT_EQ(frames[static_cast<size_t>(i)], static_cast<uint32_t>(kDelay + i));
  EXPECT_EQ(masks.back(), 0);  // sampled at the first held call
}

// A partner that sends nothing while a frame waits for it is given up at the bound (counted
// from its last input, or from the start of the wait when this side was itself away longer);
// the title says the game waits for it once the wait is noticeable, and then that no word came.
// A guest that falls silent before ten seconds of play (on the host's clock, up to its last
// input) had not played a game: an early end of its address, unless the host itself was away.
// The last the partner reads before the end of the stream is a goodbye that says so, with what
// the host counts against the guest's address (an older program skips it and reads the close).
TEST_F(Protocol, APartnerSilentForTheBoundIsGivenUp) {
  constexpr uint64_t kBound = 15000;
  const char* const kStruck =
      "online: no word from the partner for 15 seconds; another early end within 10 minutes bars 127.0.0.1 for 2 "
      "minutes\n";
  struct Case {
    const char* name;
    bool host;
    uint64_t ownPauseMs;  // this side ran no frame attempt for this long before the wait
    uint32_t played;      // frames, 20 ms apart, that the partner's inputs covered before it fell
                          // silent (on the host, the first of them is its first word)
    const char* line;
    uint8_t cost;         // what the goodbye says the host counts against the guest's address
  } cases[] = {
      {"guest", false, 0, 0, "online: no word from the partner for 15 seconds\n", NET_COST_NONE},
      {"host, at the start of the game", true, 0, 1, kStruck, NET_COST_FORGIVEN},
      {"host, 9.98 s of play", true, 0, 499, kStruck, NET_COST_FORGIVEN},
      {"host, 10 s of play", true, 0, 500, "online: no word from the partner for 15 seconds\n", NET_COST_NONE},
      {"guest back from its own pause", false, 20000, 6, "online: no word from the partner for 15 seconds\n",
       NET_COST_NONE},
      {"host back from its own pause", true, 20000, 6, "online: no word from the partner for 15 seconds\n",
       NET_COST_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_test_fake_clock(500000);
    if (c.host) joinAsScriptedGuest();
    else joinScriptedHost();
    runFreeFrames();
    uint16_t p1, p2;
    // The partner's input for each frame as it falls due.
    for (uint32_t f = kDelay; f < kDelay + c.played; f++) {
      if (f == partnerNext_) {
        ASSERT_TRUE(net_peer_send(peer_, net_input(partnerNext_++, 1)));
      }
      net_test_advance(20);
      ASSERT_TRUE(step(&p1, &p2)) << f;
    }
    net_test_advance(c.ownPauseMs);
    std::string status = net_->status;
    char title[160];
    testing::internal::CaptureStdout();
    ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));  // the wait begins
    heldFor(999);
    net_title(net_.get(), title, sizeof(title));
    EXPECT_EQ(std::string(title), status) << "a short wait is not told";
    net_test_advance(1);
    net_title(net_.get(), title, sizeof(title));
    EXPECT_EQ(std::string(title), status + " - waiting for the partner (1 s)");
    heldFor(kBound - 1001);
    EXPECT_EQ(net_->state, NET_PLAYING) << "not a moment before the bound";
    net_title(net_.get(), title, sizeof(title));
    EXPECT_EQ(std::string(title), status + " - waiting for the partner (14 s)");
    net_test_advance(1);
    EXPECT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.line);
    EXPECT_EQ(net_->sock, NET_NO_SOCKET);
    if (c.host) {
      EXPECT_EQ(net_->state, NET_HOST_WAITING);
      EXPECT_EQ(std::string(net_->status), "no word from the partner - " + std::string(net_->wait_status));
    } else {
      EXPECT_EQ(net_->state, NET_LOST);
      EXPECT_STREQ(net_->status, "no word from the partner");
    }
    net_title(net_.get(), title, sizeof(title));
    EXPECT_STREQ(title, net_->status);
    EXPECT_EQ(net_peer_last_message(peer_, 1000), net_frame(MSG_BYE, stoppedWaiting(15000, c.cost)));
    net_close(net_.get());
    net_peer_close(peer_);
    peer_ = -1;
  }
}

// Only an input is a word from the partner: a hash, a message of no known type and an input of
// the wrong length, each within the bound of the one before, do not keep a held frame's wait
// going; the partner is given up 15 s after its last input, on either side.
TEST_F(Protocol, OnlyAnInputIsAWordFromThePartner) {
  for (bool host : {false, true}) {
    SCOPED_TRACE(host ? "host" : "guest");
    net_test_fake_clock(500000);
    if (host) joinAsScriptedGuest();
    else joinScriptedHost();
    runFreeFrames();
    uint16_t p1, p2;
    if (host) {
      ASSERT_TRUE(step(&p1, &p2)) << "the frame of its first word";
    }
    testing::internal::CaptureStdout();
    ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
    const std::vector<uint8_t> others[] = {net_hash(0, 1), net_frame(9, {1, 2}),
                                           net_frame(MSG_INPUT, std::vector<uint8_t>(7, 0))};
    for (const auto& other : others) {
      SCOPED_TRACE(other[0]);
      heldFor(4900);
      ASSERT_TRUE(net_peer_send(peer_, other));
      SDL_Delay(20);
      ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
      ASSERT_EQ(net_->state, NET_PLAYING);
    }
    heldFor(15000 - 3 * 4900 - 1);
    ASSERT_EQ(net_->state, NET_PLAYING) << "not a moment before 15 s";
    net_test_advance(1);
    ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, host ? "online: no word from the partner for 15 seconds; another early end within 10 minutes bars "
                          "127.0.0.1 for 2 minutes\n"
                        : "online: no word from the partner for 15 seconds\n");
    EXPECT_NE(net_->state, NET_PLAYING);
    net_close(net_.get());
    net_peer_close(peer_);
    peer_ = -1;
  }
}

// An input is: one that comes within the bound keeps the game going.
TEST_F(Protocol, AnInputWithinTheBoundKeepsTheGameGoing) {
  net_test_fake_clock(500000);
  joinScriptedHost();
  runFreeFrames();
  uint16_t p1, p2;
  ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
  net_test_advance(14999);
  ASSERT_TRUE(net_peer_send(peer_, net_input(kDelay, 0x0456)));
  ASSERT_TRUE(step(&p1, &p2));
  EXPECT_EQ(p1, 0x0456);
  net_test_advance(14999);
  ASSERT_FALSE(net_next_frame(net_.get(), 0, &p1, &p2));
  EXPECT_EQ(net_->state, NET_PLAYING);
}

TEST_F(Protocol, HashesAreComparedForTheSameFrame) {
  joinAsScriptedGuest();
  uint16_t p1, p2;
  ASSERT_TRUE(net_next_frame(net_.get(), 0, &p1, &p2));
  net_after_frame(net_.get(), local_);  // hashes frame 0
  uint8_t type;
  std::vector<uint8_t> payload;
  uint32_t mine = 0;
  for (int i = 0; i < 5 && net_peer_recv_msg(peer_, &type, &payload, 200); i++)
    if (type == MSG_HASH) mine = payload[4] | payload[5] << 8 | payload[6] << 16 | static_cast<uint32_t>(payload[7]) << 24;
  ASSERT_EQ(mine, net_ram_hash(local_));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(net_peer_send(peer_, net_hash(0, mine ^ 1)));
  SDL_Delay(20);
  net_next_frame(net_.get(), 0, &p1, &p2);
  net_after_frame(net_.get(), local_);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: DESYNC at frame 0 (game RAM differs between the two PCs)\n"), std::string::npos) << out;
  EXPECT_EQ(net_->desyncs, 1u);
  EXPECT_EQ(net_->hash_frame, 0u);
  EXPECT_EQ(net_->state, NET_PLAYING);
  // A second hash for the same frame is not one an honest partner sends.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(net_peer_send(peer_, net_hash(0, mine)));
  SDL_Delay(20);
  net_next_frame(net_.get(), 0, &p1, &p2);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("(bad message from partner)"), std::string::npos) << out;
  EXPECT_EQ(net_->state, NET_HOST_WAITING);
  EXPECT_EQ(net_->desyncs, 1u);
}

TEST_F(Protocol, CloseSaysGoodbyeToThePartner) {
  joinScriptedHost();
  net_close(net_.get());
  uint8_t type = 0;
  std::vector<uint8_t> payload;
  bool got = false;
  while (net_peer_recv_msg(peer_, &type, &payload, 500))
    if (type == MSG_BYE) got = payload.empty();
  EXPECT_TRUE(got);
  EXPECT_EQ(net_->state, NET_OFF);
}

}  // namespace
