// The headless network test of the program: two processes on 127.0.0.1 play in lockstep.
#include <SDL.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"
#include "tests/support/net_relay.h"

namespace {

bool (*realLoad)(Snes*, const uint8_t*, int) = nullptr;
// A guest whose machine differs from the host's in one byte of work RAM that the game leaves alone.
bool loadAndDiffer(Snes* snes, const uint8_t* data, int size) {
  if (!realLoad(snes, data, size)) return false;
  snes->ram[0x1F000] ^= 0x5A;
  return true;
}

void offTheDiscoveryPort() { lan_port = net_test_lan_port(); }
void differingGuest() {
  offTheDiscoveryPort();
  realLoad = net_load_state;
  net_load_state = loadAndDiffer;
}

int freePort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

std::string lineOf(const std::string& text, const std::string& start) {
  size_t at = text.find(start);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

class NetTest : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    image_ = fe_buildImage();
    fe_acceptImage(image_);
    ASSERT_TRUE(fe_coreRuns());
    fe_writeFile(dir_ / ROM_STANDARD_NAME, image_);
  }
  void TearDown() override { fe_resetAll(); }
  // Runs host and guest for `frames` lockstep frames; the guest's machine differs when asked.
  void play(const char* frames, bool differ, FeChild* host, FeChild* guest) {
    std::string port = std::to_string(freePort());
    *host = fe_spawn({"--nettest", "host", port, frames, "--delay", "4"}, dir_.path, offTheDiscoveryPort);
    ASSERT_TRUE(fe_readUntil(host, "waiting for player 2", 10000)) << host->text;
    *guest = fe_spawn({"--nettest", "guest", "127.0.0.1:" + port, frames}, dir_.path,
                      differ ? differingGuest : offTheDiscoveryPort);
    fe_finish(guest);
    fe_finish(host);
  }
  FeTempDir dir_;
  std::vector<uint8_t> image_;
};

TEST_F(NetTest, TwoProcessesPlayInLockstepToTheSameMachine) {
  FeChild host, guest;
  play("300", false, &host, &guest);
  EXPECT_EQ(host.status, 0) << host.text;
  EXPECT_EQ(guest.status, 0) << guest.text;
  EXPECT_NE(guest.text.find("online: connected, playing as player 2 (input delay 4 frames)\n"), std::string::npos)
      << guest.text;
  std::string h = lineOf(host.text, "nettest host: ");
  std::string g = lineOf(guest.text, "nettest guest: ");
  ASSERT_EQ(h.rfind("nettest host: 300 lockstep frames, 0 desyncs, final RAM hash ", 0), 0u) << host.text;
  ASSERT_EQ(g.rfind("nettest guest: 300 lockstep frames, 0 desyncs, final RAM hash ", 0), 0u) << guest.text;
  EXPECT_EQ(h.substr(h.size() - 8), g.substr(g.size() - 8)) << "the same final RAM on both PCs";
}

TEST_F(NetTest, ADifferenceOnOneSideIsADesyncAtTheFirstHashAfterIt) {
  FeChild host, guest;
  play("130", true, &host, &guest);
  EXPECT_EQ(host.status, 1) << host.text;
  EXPECT_EQ(guest.status, 1) << guest.text;
  for (const FeChild* c : {&host, &guest}) {
    EXPECT_NE(c->text.find("online: DESYNC at frame 0 (game RAM differs between the two PCs)\n"), std::string::npos)
        << c->text;
    EXPECT_NE(c->text.find(" lockstep frames, 2 desyncs, "), std::string::npos) << c->text;  // frames 0 and 120
  }
}

// The host's game holds while its state crosses a slow link, in the headless test and in the
// game's own loop: the guest starts from the host's machine of the moment it joined, and the
// two stay in step (a host that ran on meanwhile would leave the guest behind: a desync at
// the first hash).
TEST_F(NetTest, TheHostHoldsWhileItsStateCrossesASlowLink) {
  // A program whose work RAM moves on every frame: its wait loop counts the interrupts at $0010.
  image_[0x1C] = 0xCB;                        // $801C WAI
  image_[0x1D] = 0xEE;                        //       INC $0010
  image_[0x1E] = 0x10;
  image_[0x1F] = 0x00;
  image_[0x20] = 0x80;                        //       BRA $801C
  image_[0x21] = 0xFA;
  fe_acceptImage(image_);
  fe_writeFile(dir_ / ROM_STANDARD_NAME, image_);
  struct Case {
    const char* name;
    std::vector<std::string> host;  // the port follows the first argument
  } cases[] = {
      {"the headless test", {"--nettest", "host", "130", "--delay", "4"}},
      {"the game", {"--host", "--hidden-test", "600", "--delay", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string port = std::to_string(freePort());
    std::vector<std::string> args = c.host;
    args.insert(args.begin() + (args[0] == "--host" ? 1 : 2), port);
    FeChild host = fe_spawn(args, dir_.path, offTheDiscoveryPort);
    ASSERT_TRUE(fe_readUntil(&host, "waiting for player 2", 10000)) << host.text;
    NetRelay relay;
    ASSERT_TRUE(net_relay_open(&relay, std::stoi(port), 150000));  // the state takes about 2 s
    FeChild guest = fe_spawn({"--nettest", "guest", "127.0.0.1:" + std::to_string(relay.port), "130"}, dir_.path,
                             offTheDiscoveryPort);
    net_relay_start(&relay);
    fe_finish(&guest);
    fe_finish(&host);
    net_relay_stop(&relay);
    EXPECT_GT(relay.passed, 200000) << "the state crossed the relay";
    EXPECT_EQ(guest.status, 0) << guest.text << host.text;
    EXPECT_EQ(guest.text.find("DESYNC"), std::string::npos) << guest.text;
    EXPECT_EQ(host.text.find("DESYNC"), std::string::npos) << host.text;
    std::string g = lineOf(guest.text, "nettest guest: ");
    ASSERT_EQ(g.rfind("nettest guest: 130 lockstep frames, 0 desyncs, final RAM hash ", 0), 0u) << guest.text;
    if (args[0] == "--nettest") {
      std::string h = lineOf(host.text, "nettest host: ");
      EXPECT_EQ(h.substr(h.size() - 8), g.substr(g.size() - 8)) << "the same final RAM on both PCs";
      EXPECT_EQ(host.status, 0) << host.text;
    }
  }
}

// A host that ends (here by SIGTERM) while its state crosses a slow link drops the join: its last
// line names it, and the guest is told that the host closed the connection while the game state
// was on its way.
TEST_F(NetTest, AHostThatEndsWhileItsStateIsOnItsWayDropsTheJoinOnBothSides) {
  std::string port = std::to_string(freePort());
  FeChild host = fe_spawn({"--host", port, "--hidden-test", "600", "--delay", "4"}, dir_.path, offTheDiscoveryPort);
  ASSERT_TRUE(fe_readUntil(&host, "waiting for player 2", 10000)) << host.text;
  NetRelay relay;
  ASSERT_TRUE(net_relay_open(&relay, std::stoi(port), 8000));  // 64 kbit/s: the state would take half a minute
  FeChild guest = fe_spawn({"--nettest", "guest", "127.0.0.1:" + std::to_string(relay.port), "130"}, dir_.path,
                           offTheDiscoveryPort);
  net_relay_start(&relay);
  for (uint32_t end = SDL_GetTicks() + 60000; relay.passed < 16000 && SDL_GetTicks() < end;) SDL_Delay(10);
  ASSERT_GE(relay.passed, 16000) << "the state is on its way\n" << host.text << guest.text;
  kill(host.pid, SIGTERM);
  fe_finish(&host);
  fe_finish(&guest);
  net_relay_stop(&relay);
  EXPECT_LT(relay.passed, 200000) << "the rest of the state went nowhere";
  EXPECT_EQ(guest.status, 1) << guest.text;
  EXPECT_NE(guest.text.find("online: the host closed the connection while the game state was on its way ("),
            std::string::npos)
      << guest.text;
  const std::string dropped = "online: dropped the join of 127.0.0.1 as hosting ends (the game state was on its way: ";
  EXPECT_EQ(host.text.rfind("online: "), host.text.find(dropped)) << "the host's last line\n" << host.text;
}

}  // namespace
