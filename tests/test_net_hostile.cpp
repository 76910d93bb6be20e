// A scripted hostile peer against the host and against the joining guest: every case ends
// with its message within its time bound, leaves the local side as it was and leaks nothing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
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
const char kNotThisGame[] = "online: rejected a connection (not this game)\n";
const char kDifferentRom[] = "online: rejected a connection (different ROM)\n";

class Hostile : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({kBoundMs, kBoundMs, kBoundMs, kBoundMs}, kCrc);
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

// Waits until the host's listening socket holds a connection to accept.
bool pending(int listenSock) {
  pollfd p = {listenSock, POLLIN, 0};
  return poll(&p, 1, 2000) == 1;
}

struct GuestCase {
  const char* name;
  std::function<void(int sock)> script;  // what the hostile guest does after connecting
  const char* expect;
};

TEST_F(Hostile, HostRefusesABadGuestInTimeAndKeepsWaiting) {
  std::vector<uint8_t> hello = net_hello(kCrc);
  const GuestCase cases[] = {
      {"wrong tag", [](int s) { net_peer_send(s, net_hello(kCrc, "TDBNET02")); }, kNotThisGame},
      {"other image", [](int s) { net_peer_send(s, net_hello(kCrc + 1)); }, kDifferentRom},
      {"not a hello", [](int s) { net_peer_send(s, net_input(0, 0)); }, kNotThisGame},
      {"hello too long",
       [](int s) { net_peer_send(s, net_frame(MSG_HELLO, std::vector<uint8_t>(13, 'T'))); }, kNotThisGame},
      {"hello too short", [](int s) { net_peer_send(s, net_frame(MSG_HELLO, {'T', 'D', 'B'})); }, kNotThisGame},
      {"oversized length", [](int s) { net_peer_send(s, net_frame_len(MSG_HELLO, 0xFFFFFFFFu, {})); }, kNotThisGame},
      {"header only", [](int s) { net_peer_send(s, net_frame_len(MSG_HELLO, 12, {})); }, kNotThisGame},
      {"trickled hello", [&](int s) { sendSlowly(s, hello, 150); }, kNotThisGame},
      {"silent", [](int) {}, kNotThisGame},
      {"closes at once", [](int s) { shutdown(s, SHUT_RDWR); }, kNotThisGame},
  };
  ASSERT_TRUE(net_host_listen(net_.get(), 0, 3));
  for (const GuestCase& c : cases) {
    SCOPED_TRACE(c.name);
    int s = net_peer_connect(net_->port);
    ASSERT_GE(s, 0);
    std::thread peer([&] { c.script(s); });
    ASSERT_TRUE(pending(net_->listen_sock));
    testing::internal::CaptureStdout();
    uint32_t start = SDL_GetTicks();
    bool accepted = net_host_poll(net_.get(), local_);
    uint32_t took = SDL_GetTicks() - start;
    std::string out = testing::internal::GetCapturedStdout();
    peer.join();
    EXPECT_FALSE(accepted);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
    EXPECT_LT(took, static_cast<uint32_t>(kBoundMs + kSlackMs));
    EXPECT_EQ(net_->state, NET_HOST_WAITING);
    EXPECT_EQ(net_peer_bytes_before_close(s, 1000), 0) << "the host hung up without sending anything";
    net_peer_close(s);
  }
  // A proper guest still gets in afterwards.
  auto guest = std::make_unique<Net>();
  ASSERT_TRUE(net_connect_pair(net_.get(), local_, guest.get(), peer_));
  net_close(guest.get());
}

// A state far larger than the socket buffers can hold.
int hugeState(Snes*, uint8_t* data) {
  constexpr int kSize = 32 << 20;
  if (data) std::memset(data, 0, kSize);
  return kSize;
}

TEST_F(Hostile, HostGivesUpOnAGuestThatDoesNotReadTheState) {
  ASSERT_TRUE(net_host_listen(net_.get(), 0, 3));
  int g = net_peer_connect(net_->port);
  ASSERT_GE(g, 0);
  ASSERT_TRUE(net_peer_send(g, net_hello(kCrc)));
  ASSERT_TRUE(pending(net_->listen_sock));
  net_save_state = hugeState;
  testing::internal::CaptureStdout();
  uint32_t start = SDL_GetTicks();
  bool accepted = net_host_poll(net_.get(), local_);
  uint32_t took = SDL_GetTicks() - start;
  std::string out = testing::internal::GetCapturedStdout();
  net_test_use_states();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(out.find("rejected"), std::string::npos) << "a failed state send prints nothing";
  EXPECT_LT(took, static_cast<uint32_t>(kBoundMs + kSlackMs));
  EXPECT_GE(took, static_cast<uint32_t>(kBoundMs - 50));
  EXPECT_EQ(net_->state, NET_HOST_WAITING);
  EXPECT_TRUE(net_peer_sees_close(g, 2000));
  net_peer_close(g);
}

struct HostCase {
  const char* name;
  // What the hostile host sends after reading the hello; state = a valid state stream.
  std::function<void(int sock, const std::vector<uint8_t>& state)> script;
  const char* expect;
};

std::vector<uint8_t> withDelay(uint8_t delay, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> p(1 + state.size());
  p[0] = delay;
  std::copy(state.begin(), state.end(), p.begin() + 1);
  return p;
}

TEST_F(Hostile, GuestRefusesABadHostInTimeAndKeepsItsMachine) {
  const HostCase cases[] = {
      {"closes without a state", [](int, const auto&) {}, kNoGame},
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
       kNoGame},
      {"trickled state",
       [](int s, const auto& st) {
         std::vector<uint8_t> msg = net_frame(MSG_STATE, withDelay(3, st));
         msg.resize(40);
         sendSlowly(s, msg, 60);
         SDL_Delay(kBoundMs);
       },
       kNoGame},
      {"silent host", [](int, const auto&) { SDL_Delay(kBoundMs + 300); }, kNoGame},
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
      gotHello = net_peer_recv_msg(s, &type, &hello, 2000) && type == MSG_HELLO && hello.size() == 12;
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
    EXPECT_TRUE(gotHello);
    EXPECT_FALSE(joined);
    EXPECT_NE(out.find(c.expect), std::string::npos) << out;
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
    EXPECT_EQ(net_->state, NET_OFF);
  }
}

}  // namespace
