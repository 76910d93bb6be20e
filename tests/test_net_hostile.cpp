// A scripted hostile host against the joining guest: every case ends with the message that
// says what went wrong, within its time bound, leaves the machine as it was and leaks nothing.
// (The host's side of the exchange is in test_net_host.cpp.)
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({kBoundMs, kBoundMs, kBoundMs, kBoundMs, kBoundMs}, kCrc);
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
      {"closed mid-state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         msg.resize(msg.size() / 2);
         net_peer_send(s, msg);
       },
       kClosed},
      {"trickled state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         msg.resize(40);
         sendSlowly(s, msg, 60);
         SDL_Delay(kBoundMs);
       },
       kLate},
      {"silent host", [](int, const auto&) { SDL_Delay(kBoundMs + 300); }, kLate},
      {"delay 0", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(0, st))); }, kNoLoad},
      {"delay 31", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(31, st))); }, kNoLoad},
      {"delay 255", [](int s, const auto& st) { net_peer_send(s, net_frame(MSG_STATE, withDelay(255, st))); }, kNoLoad},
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
    EXPECT_NE(out.find("online: " + std::string(net_->status) + "\n"), std::string::npos)
        << "the record keeps the reason: " << net_->status;
    EXPECT_LT(took, static_cast<uint32_t>(kBoundMs + kSlackMs));
    EXPECT_EQ(net_->state, NET_OFF);
    EXPECT_EQ(net_->sock, NET_NO_SOCKET);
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

}  // namespace
