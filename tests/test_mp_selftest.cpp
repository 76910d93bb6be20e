// The dialog self-test: both dialogs filled, pressed and read back without a user.
#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "src/lan.h"
#include "src/mpmenu.h"
#include "tests/support/net_peer.h"

namespace {

class SelfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lan_loopback_only = true;
    lan_port = net_test_lan_port();
    fds_ = net_open_fds();
  }
  void TearDown() override { EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open"; }
  int fds_ = 0;
};

TEST_F(SelfTest, WithNoGameOnTheNetworkOnlyTheHostHalfCounts) {
  testing::internal::CaptureStdout();
  int status = mp_selftest(7845, 3);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.rfind("host dialog: address ", 0), 0u) << out;
  EXPECT_NE(out.find(", port 7845, delay 3\n  note: "), std::string::npos);
  EXPECT_NE(out.find("  Host pressed: mode 1 (1 = host), port 7845, delay 3\n"), std::string::npos);
  EXPECT_NE(out.find("join dialog: 0 game(s) in the list\n  address field: \"\", port field: 7845\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Join pressed"), std::string::npos);
}

TEST_F(SelfTest, AHostOnThisPcIsListedAndJoined) {
  std::atomic<bool> stop{false};
  std::thread host([&] {
    // A hosting copy's announcements, sent to this PC every 100 ms.
    int s = net_peer_udp("127.0.0.1", 0);
    std::vector<uint8_t> d = net_announcement(7845, 2, 1, "HOST");
    while (!stop) {
      net_peer_datagram(s, lan_port, d);
      SDL_Delay(100);
    }
    close(s);
  });
  testing::internal::CaptureStdout();
  int status = mp_selftest(7845, 3);
  std::string out = testing::internal::GetCapturedStdout();
  stop = true;
  host.join();
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("join dialog: 1 game(s) in the list\n  HOST  -  127.0.0.1  -  1 of 2 players\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("  address field: \"127.0.0.1\", port field: 7845\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  Join pressed: mode 2 (2 = join), address 127.0.0.1, port 7845\n"), std::string::npos);
}

TEST_F(SelfTest, ADelayOutsideTheRangeFailsTheHostHalf) {
  testing::internal::CaptureStdout();
  int status = mp_selftest(7845, 31);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("  Host pressed: mode 1 (1 = host), port 7845, delay 30\n"), std::string::npos) << out;
}

}  // namespace
