// A scripted hostile host against the joining guest: every case ends with the message that
// says what went wrong, within its time bound, leaves the machine as it was and leaks nothing.
// (The host's side of the exchange is in test_net_host.cpp.)
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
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

constexpr uint32_t kCrc = 0x0BADF00D;
constexpr int kBoundMs = 300;  // every blocking exchange of these tests
constexpr int kSlackMs = 1500;
const char kNoGame[] = "online: the host did not send the game (is it running this same ROM?)\n";
const char kNoLoad[] = "online: could not load the host's game state\n";
const char kClosed[] =
    "online: the host closed the connection (it may be running another ROM, or already have a partner)\n";
const char kLate[] = "online: no game state arrived from the host within 0.3 seconds\n";
const char kSlow[] = "online: the game state came too slowly from the host (";
const char kClosedMidState[] = "online: the host closed the connection while the game state was on its way (";

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({kBoundMs, kBoundMs, kBoundMs, kBoundMs, kBoundMs, kBoundMs, kBoundMs}, kCrc);
    fds_ = net_open_fds();
    local_ = net_test_console(3);
    peer_ = net_test_console(4);
  }
  void TearDown() override {
    net_close(net_.get());
    snes_free(local_);
    snes_free(peer_);
    net_test_leave();
    EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open";
  }
  std::unique_ptr<Net> net_ = std::make_unique<Net>();
  Snes* local_ = nullptr;
  Snes* peer_ = nullptr;
  int fds_ = 0;
};

void sendSlowly(int s, const std::vector<uint8_t>& bytes, int everyMs) {
  for (uint8_t b : bytes) {
    if (!net_peer_send(s, {b})) return;
    SDL_Delay(static_cast<uint32_t>(everyMs));
  }
}

struct HostCase {
  const char* name;
  // What the hostile host sends after reading the hello; state = a valid state stream.
  std::function<void(int sock, const std::vector<uint8_t>& state)> script;
  const char* expect;
  bool readsHello = true;  // else the script runs (and the host hangs up) with the hello unread
};

// A host that says what the refusal's payload holds.
std::function<void(int, const std::vector<uint8_t>&)> refuses(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> msg = net_frame(MSG_REFUSE, payload);
  return [msg](int s, const std::vector<uint8_t>&) { net_peer_send(s, msg); };
}

// The refusal "a partner is playing", as a later version might say it at greater length.
std::vector<uint8_t> playingSaidAtLength(size_t length) {
  std::vector<uint8_t> p(length, 0);
  p[0] = NET_REFUSED_PLAYING;
  return p;
}

std::vector<uint8_t> withDelay(uint8_t delay, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> p(1 + state.size());
  p[0] = delay;
  std::copy(state.begin(), state.end(), p.begin() + 1);
  return p;
}

TEST_F(Hostile, GuestRefusesABadHostInTimeAndKeepsItsMachine) {
  const HostCase cases[] = {
      {"closes without a state", [](int, const auto&) {}, kClosed},
      {"hangs up with the hello unread", [](int, const auto&) {}, kClosed, false},
      {"resets with the hello unread",
       [](int s, const auto&) {
         linger l = {1, 0};
         setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
       },
       kClosed, false},
      {"another message", [](int s, const auto&) { net_peer_send(s, net_input(0, 0)); }, kNoGame},
      {"state of one byte", [](int s, const auto&) { net_peer_send(s, net_frame(MSG_STATE, {3})); }, kNoGame},
      {"oversized length",
       [](int s, const auto&) { net_peer_send(s, net_frame_len(MSG_STATE, 0xFFFFFFFFu, {3})); }, kNoGame},
      {"above the largest message",
       [](int s, const auto&) { net_peer_send(s, net_frame_len(MSG_STATE, NET_MAX_MESSAGE + 1, {3})); }, kNoGame},
      {"large but wrong length",
       [](int s, const auto&) { net_peer_send(s, net_frame_len(MSG_STATE, 0x3000000, {3})); }, kNoLoad},
      {"truncated state",
       [](int s, const auto& st) {
         std::vector<uint8_t> cut(st.begin(), st.end() - 100);
         net_peer_send(s, net_frame(MSG_STATE, withDelay(3, cut)));
       },
       kNoLoad},
      {"state too long",
       [](int s, const auto& st) {
         std::vector<uint8_t> more = st;
         more.resize(st.size() + 100);
         net_peer_send(s, net_frame(MSG_STATE, withDelay(3, more)));
       },
       kNoLoad},
      // As a host drops a join that it ends, or its program ends, while the state is on its way.
      {"closed mid-state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         msg.resize(msg.size() / 2);
         net_peer_send(s, msg);
       },
       kClosedMidState},
      {"reset mid-state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         msg.resize(msg.size() / 2);
         net_peer_send(s, msg);  // its header at least reaches the guest before the reset
         linger l = {1, 0};
         setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
       },
       kClosedMidState},
      {"closed after the state's header",
       [](int s, const auto& st) { net_peer_send(s, net_frame_len(MSG_STATE, uint32_t(1 + st.size()), {})); },
       kClosedMidState},
      {"trickled state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         net_peer_send(s, std::vector<uint8_t>(msg.begin(), msg.begin() + 5));
         msg.resize(40);
         sendSlowly(s, std::vector<uint8_t>(msg.begin() + 5, msg.end()), 60);
         SDL_Delay(kBoundMs);
       },
       kSlow},
      {"silent host", [](int, const auto&) { SDL_Delay(kBoundMs + 300); }, kLate},
      {"delay 0", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(0, st))); }, kNoLoad},
      {"delay 31", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(31, st))); }, kNoLoad},
      {"delay 255", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(255, st))); }, kNoLoad},
      // What a host says as it turns this PC away, and what the guest makes of it.
      {"refuses: barred for a state not taken",
       refuses({5, 1, 30, 0, 0, 0}),
       "online: the host refuses joins from this address for 30 more seconds: the last join from it did not take the "
       "game state in time; try again in 30 seconds\n"},
      {"refuses: barred for a game not started",
       refuses({5, 2, 0x10, 0x0E, 0, 0}),
       "online: the host refuses joins from this address for 3600 more seconds: the last join from it took the game "
       "state but sent no input; try again in 60 minutes\n"},
      {"refuses: barred for a short game",
       refuses({5, 3, 61, 0, 0, 0}),
       "online: the host refuses joins from this address for 61 more seconds: the last game from it ended before 10 "
       "seconds of play; try again in 2 minutes\n"},
      {"refuses: barred for a join given up",
       refuses({5, 4, 1, 0, 0, 0}),
       "online: the host refuses joins from this address for 1 more second: the last join from it was given up before "
       "the game arrived; try again in 1 second\n"},
      {"refuses: barred for a join that closed",
       refuses({5, 5, 120, 0, 0, 0}),
       "online: the host refuses joins from this address for 120 more seconds: the last join from it closed before "
       "the game state arrived; try again in 2 minutes\n"},
      {"refuses: barred for a cause of a later version",
       refuses({5, 99, 59, 0, 0, 0}),
       "online: the host refuses joins from this address for 59 more seconds: the last join from it ended before a "
       "game; try again in 59 seconds\n"},
      {"refuses: barred for a forged 0xFFFFFFFF seconds: no more than the longest bar",
       refuses({5, 3, 0xFF, 0xFF, 0xFF, 0xFF}),
       "online: the host refuses joins from this address for 3600 more seconds: the last game from it ended before 10 "
       "seconds of play; try again in 60 minutes\n"},
      {"refuses: another player joining",
       refuses({3, 0, 0, 0, 0, 0}),
       "online: the host refused the join: another player is joining its game; try again in a minute\n"},
      {"refuses: a partner playing",
       refuses({4, 0, 0, 0, 0, 0}),
       "online: the host refused the join: it is playing with a partner; try again when their game is over\n"},
      {"refuses: another image",
       refuses({2, 0, 0, 0, 0, 0}),
       "online: the host refused the join: it runs a different ROM; both PCs need the same Tidebreaker (USA) "
       "version 1.1 ROM\n"},
      {"refuses: not this game",
       refuses({1, 0, 0, 0, 0, 0}),
       "online: the host refused the join: it did not take this PC's hello (another version of the program, or a "
       "very slow link); both PCs need the same version of this program\n"},
      {"refuses: too many connections",
       refuses({6, 0, 0, 0, 0, 0}),
       "online: the host refused the join: too many connections were waiting at once; try again in a few seconds\n"},
      {"refuses for a reason of a later version",
       refuses({77, 0, 0, 0, 0, 0, 9, 9}),
       "online: the host refused the join (for a reason this program does not know: 77)\n"},
      {"a longer refusal of a later version",
       refuses({4, 0, 0, 0, 0, 0, 1, 2, 3}),
       "online: the host refused the join: it is playing with a partner; try again when their game is over\n"},
      {"a refusal of 64 bytes", refuses(playingSaidAtLength(64)),
       "online: the host refused the join: it is playing with a partner; try again when their game is over\n"},
      {"a refusal of 65 bytes", refuses(playingSaidAtLength(65)), kNoGame},
      {"a refusal too short", refuses({5, 3, 1}),
       kNoGame},
      {"a refusal too long",
       [](int s, const auto&) { net_peer_send(s, net_frame_len(MSG_REFUSE, 1 << 20, {5, 3, 1, 0, 0, 0})); }, kNoGame},
      {"a refusal cut short", [](int s, const auto&) { net_peer_send(s, net_frame_len(MSG_REFUSE, 6, {5, 3})); },
       kClosed},
      {"damaged stream",
       [](int s, const auto& st) {
         std::vector<uint8_t> bad = st;
         for (int i = 0; i < 4; i++) bad[i] ^= 0xFF;
         net_peer_send(s, net_frame(MSG_STATE, withDelay(3, bad)));
       },
       kNoLoad},
  };
  std::vector<uint8_t> state = net_test_state(peer_);
  std::vector<uint8_t> before = net_test_state(local_);
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    int port = 0;
    int ls = net_peer_listen(&port);
    ASSERT_GE(ls, 0);
    bool gotHello = false;
    std::thread peer([&] {
      int s = net_peer_accept(ls, 3000);
      if (s < 0) return;
      uint8_t type;
      std::vector<uint8_t> hello;
      if (c.readsHello)
        gotHello = net_peer_recv_msg(s, &type, &hello, 2000) && type == MSG_HELLO && hello.size() == 12;
      else
        SDL_Delay(50);  // the hello is in, unread
      c.script(s, state);
      net_peer_close(s);
    });
    testing::internal::CaptureStdout();
    uint32_t start = SDL_GetTicks();
    bool joined = net_join(net_.get(), net_local_address(port).c_str(), local_, 1000);
    uint32_t took = SDL_GetTicks() - start;
    std::string out = testing::internal::GetCapturedStdout();
    peer.join();
    net_peer_close(ls);
    EXPECT_EQ(gotHello, c.readsHello);
    EXPECT_FALSE(joined);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_NE(out.find("online: " + std::string(net_->status)), std::string::npos)
        << "the record keeps the reason: " << net_->status;
    if (std::string(c.expect).find("; ") != std::string::npos) {
      EXPECT_NE(out.find("; " + std::string(net_->advice) + "\n"), std::string::npos)
          << "and what the player can do: " << net_->advice;
    }
    EXPECT_LT(took, static_cast<uint32_t>(kBoundMs + kSlackMs));
    EXPECT_EQ(net_->state, NET_OFF);
    EXPECT_EQ(net_->sock, NET_NO_SOCKET);
    EXPECT_TRUE(net_test_state(local_) == before) << "the console was changed";
  }
}

// A host whose link passes the state at its own pace, on a clock that the join's waits move
// (the join's watch steps it): the join goes on as long as the state keeps coming, however
// long that takes up to its whole bound, and its title tells how far it is. A join that ends
// tells the host why in its goodbye, and the player what to do: a host from which nothing at all
// came lately may be away from its game (a host lets a join it was away for try again at once),
// one that trickles is behind a slow link.
TEST_F(Hostile, TheStateMayTakeLongAsLongAsItKeepsComing) {
  constexpr int kStateSize = 273136;
  constexpr uint64_t kStart = 1000000;
  net_limits = net_test_shipped_limits();  // 10 s for 4 KiB, 2 minutes in all
  net_test_use_sized_states(kStateSize);
  std::vector<uint8_t> state = net_test_state(peer_);
  std::vector<uint8_t> before = net_test_state(local_);
  std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, state));
  struct Case {
    const char* name;
    uint32_t bytes;       // the host sends this much every `everyMs` from the hello on
    uint64_t everyMs;
    uint32_t stopAfter;   // and nothing more once this much is out (0: all of it)
    uint64_t stepMs;      // how far the clock moves at each of the join's waits
    const char* expect;   // null: the join succeeds
    uint64_t endsFrom;    // the join ends this long after its start, or up to one step later
    uint64_t giveUpAtMs;  // the watch ends the join at this time (0: never)
    uint8_t says;         // why the guest's goodbye says it leaves (0: it joins)
    const char* advice;   // what the player is told to do
  };
  const uint8_t kTooSlow = NET_BYE_TOO_SLOW;
  const char* const kAway =
      "the host may be away from its game (its player in a dialog, or its program stopped), or the link stalled; try "
      "again once the host is back";
  const char* const kSlowLink =
      "the link to the host is too slow for the game to arrive in time; try again in a few minutes, over a faster "
      "link if you can";
  const Case cases[] = {
      {"12 KB a second: longer than a fixed bound would allow", 1200, 100, 0, 100, nullptr, 22700, 0, 0, nullptr},
      {"a burst, then nothing", 65536, 100, 131072, 1000, kSlow, 11000, 0, kTooSlow, kAway},
      {"a header, then nothing", 5, 100, 5, 1000, kSlow, 10000, 0, kTooSlow, kAway},
      {"nothing", 0, 100, 0, 1000, "online: no game state arrived from the host within 10 seconds\n", 10000, 0,
       kTooSlow, kAway},
      {"4 KiB every 11 s", 4096, 11000, 0, 1000, kSlow, 10000, 0, kTooSlow, kAway},
      {"2 KiB every 8 s: never 4 KiB within 10 s", 2048, 8000, 0, 1000, kSlow, 10000, 0, kTooSlow, kSlowLink},
      {"5 KiB every 9 s, past the whole bound", 5120, 9000, 0, 9000, kSlow, 120000, 0, kTooSlow, kSlowLink},
      {"the player gives up", 1200, 100, 0, 100,
       "online: the join was given up before the game arrived; two early ends within 10 minutes make the host refuse "
       "joins from this address for 2 minutes\n",
       5000, 5000, NET_BYE_GIVEN_UP, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_test_fake_clock(kStart);
    int port = 0;
    int ls = net_peer_listen(&port);
    ASSERT_GE(ls, 0);
    // What the host has sent, and the time up to which all that fell due is out.
    std::atomic<uint32_t> sentBytes{0};
    std::atomic<uint64_t> served{0};
    std::atomic<bool> over{false};
    std::vector<uint8_t> said;  // what came from the guest after its hello, once its join is over
    std::thread host([&] {
      int s = net_peer_accept(ls, 3000);
      uint8_t type;
      std::vector<uint8_t> hello;
      if (s < 0 || !net_peer_recv_msg(s, &type, &hello, 2000)) {
        served = UINT64_MAX;
        return net_peer_close(s);
      }
      uint32_t limit = c.stopAfter ? c.stopAfter : uint32_t(msg.size());
      // On the schedule from the start: what fell due while the join's clock ran ahead goes at once.
      for (uint64_t next = kStart; !over && sentBytes < limit;) {
        uint64_t now = net_test_now();
        if (c.bytes && now >= next) {
          uint32_t n = std::min(c.bytes, limit - sentBytes);
          if (!net_peer_send(s, std::vector<uint8_t>(msg.begin() + sentBytes, msg.begin() + sentBytes + n))) break;
          sentBytes += n;
          next += c.everyMs;
          continue;
        }
        served = now;
        usleep(100);
      }
      served = UINT64_MAX;
      while (!over) usleep(100);
      if (c.says) {
        uint8_t type;
        if (net_peer_recv_msg(s, &type, &said, 2000)) said.insert(said.begin(), type);
      }
      net_peer_close(s);
    });
    // The clock moves on only once the host has sent all that was due and the join has read it.
    struct Watch {
      const Case* c;
      std::atomic<uint32_t>* sentBytes;
      std::atomic<uint64_t>* served;
      std::vector<std::string> titles;
    } watch{&c, &sentBytes, &served, {}};
    net_join_watch = {[](void* ctx, const Net* n) {
                        Watch* w = static_cast<Watch*>(ctx);
                        uint64_t now = net_test_now();
                        for (int i = 0; i < 20000 && *w->served < now; i++) usleep(100);
                        if (n->joining.way.moved < *w->sentBytes) return true;  // still on its way in
                        char title[160];
                        net_title(n, title, sizeof(title));
                        w->titles.push_back(title);
                        if (w->c->giveUpAtMs && now - kStart >= w->c->giveUpAtMs) return false;
                        net_test_advance(w->c->stepMs);
                        return true;
                      },
                      &watch};
    testing::internal::CaptureStdout();
    bool joined = net_join(net_.get(), net_local_address(port).c_str(), local_, 1000);
    uint64_t took = net_test_now() - kStart;
    std::string out = testing::internal::GetCapturedStdout();
    net_join_watch = {};
    over = true;
    host.join();
    net_peer_close(ls);
    EXPECT_GE(took, c.endsFrom);
    EXPECT_LE(took, c.endsFrom + c.stepMs);
    ASSERT_FALSE(watch.titles.empty());
    std::string joining = "joining 127.0.0.1:" + std::to_string(port) + " - ";
    int last = -1;
    for (const std::string& t : watch.titles) {
      ASSERT_EQ(t.rfind(joining, 0), 0u) << t;
      int percent = std::atoi(t.c_str() + joining.size());
      EXPECT_EQ(t, joining + std::to_string(percent) + " %");
      EXPECT_GE(percent, last) << "it only grows";
      last = percent;
    }
    if (!c.expect) {
      EXPECT_TRUE(joined) << out;
      EXPECT_GE(last, 99);
      EXPECT_TRUE(net_test_state(local_) == state) << "the host's machine";
      net_close(net_.get());
      snes_free(local_);
      local_ = net_test_console(3);  // the next case starts from the machine it had
      continue;
    }
    EXPECT_FALSE(joined);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_EQ(said, (std::vector<uint8_t>{MSG_BYE, c.says})) << "a goodbye that says why";
    if (c.advice) {
      EXPECT_STREQ(net_->advice, c.advice);
    }
    EXPECT_EQ(net_->state, NET_OFF);
    char title[160];
    net_title(net_.get(), title, sizeof(title));
    EXPECT_EQ(std::string(title).find("joining"), std::string::npos) << "no longer joining: " << title;
    EXPECT_TRUE(net_test_state(local_) == before) << "the console was changed";
  }
}

TEST_F(Hostile, GuestAcceptsAProperHost) {
  std::vector<uint8_t> state = net_test_state(peer_);
  int port = 0;
  int ls = net_peer_listen(&port);
  int hostSock = -1;
  std::thread peer([&] {
    hostSock = net_peer_accept(ls, 3000);
    uint8_t type;
    std::vector<uint8_t> hello;
    if (hostSock >= 0 && net_peer_recv_msg(hostSock, &type, &hello, 2000))
      net_peer_send(hostSock, net_frame(MSG_STATE, withDelay(30, state)));
  });
  bool joined = net_join(net_.get(), net_local_address(port).c_str(), local_, 1000);
  peer.join();
  EXPECT_TRUE(joined);
  EXPECT_EQ(net_->delay, 30);
  EXPECT_TRUE(net_test_state(local_) == state);
  net_close(net_.get());
  net_peer_close(hostSock);
  net_peer_close(ls);
}

TEST_F(Hostile, JoinFailuresBeforeAnyExchange) {
  int port = 0;
  int ls = net_peer_listen(&port);
  net_peer_close(ls);  // nobody listens there now
  struct Case {
    std::string address;
    std::string expect;
  } cases[] = {
      {net_local_address(port), "online: no answer from 127.0.0.1:" + std::to_string(port) + "\n"},
      {":" + std::to_string(port), "online: cannot find \n"},
      {"", "online: cannot find \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(net_join(net_.get(), c.address.c_str(), local_, 500));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_EQ("online: " + std::string(net_->status) + "\n", c.expect) << "the record keeps the reason";
    EXPECT_EQ(net_->state, NET_OFF);
  }
}

// The join's watch runs while the connection is made too, so that the window stays alive and
// closing it is noticed: against an address that never answers, the watch ending the join ends
// it at once; otherwise the wait ends at its bound. The title says what the join waits for.
TEST_F(Hostile, TheWatchRunsWhileTheConnectionIsMade) {
  struct Case {
    const char* name;
    int giveUpAt;  // the watch's call that ends the join (0: none)
    const char* expect;
    uint64_t took;  // on the clock the watch moves, 1 s a call
  } cases[] = {
      {"the player gives up", 3, "online: the join was given up before the host answered\n", 2000},
      {"the player waits", 0, "online: no answer from 127.0.0.1:PORT\n", 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_test_fake_clock(1000000);
    int port = 0, filler = -1;
    int ls = net_peer_unanswering(&port, &filler);
    ASSERT_GE(ls, 0);
    struct Watch {
      const Case* c;
      int calls;
      std::vector<std::string> titles;
    } watch{&c, 0, {}};
    net_join_watch = {[](void* ctx, const Net* n) {
                        Watch* w = static_cast<Watch*>(ctx);
                        char title[160];
                        net_title(n, title, sizeof(title));
                        w->titles.push_back(title);
                        if (++w->calls == w->c->giveUpAt) return false;
                        net_test_advance(1000);
                        return true;
                      },
                      &watch};
    testing::internal::CaptureStdout();
    uint32_t realStart = SDL_GetTicks();
    bool joined = net_join(net_.get(), net_local_address(port).c_str(), local_, 10000);
    uint32_t real = SDL_GetTicks() - realStart;
    std::string out = testing::internal::GetCapturedStdout();
    net_join_watch = {};
    net_peer_close(filler);
    net_peer_close(ls);
    EXPECT_FALSE(joined);
    std::string expect = c.expect;
    if (size_t at = expect.find("PORT"); at != std::string::npos) expect.replace(at, 4, std::to_string(port));
    EXPECT_NE(out.find(expect), std::string::npos) << out;
    EXPECT_EQ(net_test_now() - 1000000, c.took);
    EXPECT_LT(real, 5000u) << "no wait but the watch's steps";
    ASSERT_FALSE(watch.titles.empty());
    for (const std::string& t : watch.titles) EXPECT_EQ(t, "connecting to 127.0.0.1:" + std::to_string(port) + " ...");
    char title[160];
    net_title(net_.get(), title, sizeof(title));
    EXPECT_EQ(std::string(title).find("connecting"), std::string::npos) << "no longer connecting: " << title;
    EXPECT_EQ(net_->state, NET_OFF);
  }
}

}  // namespace
