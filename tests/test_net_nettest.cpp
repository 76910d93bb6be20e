// The headless network test of the program: two processes on 127.0.0.1 play in lockstep.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"

namespace {

// One copy of the program run with args in a child process; its output comes through a pipe.
struct Copy {
  pid_t pid = -1;
  int out = -1;
  std::string text;
  int status = -1;
};

bool (*realLoad)(Snes*, const uint8_t*, int) = nullptr;
// A guest whose machine differs from the host's in one byte of work RAM that the game leaves alone.
bool loadAndDiffer(Snes* snes, const uint8_t* data, int size) {
  if (!realLoad(snes, data, size)) return false;
  snes->ram[0x1F000] ^= 0x5A;
  return true;
}

Copy start(const std::vector<std::string>& args, const std::string& dir, bool differ) {
  Copy c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  std::fflush(stdout);
  c.pid = fork();
  if (c.pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    close(fds[1]);
    lan_port = net_test_lan_port();
    if (differ) {
      realLoad = net_load_state;
      net_load_state = loadAndDiffer;
    }
    int status = fe_run(args, dir);
    std::fflush(stdout);
    _exit(status);
  }
  close(fds[1]);
  c.out = fds[0];
  return c;
}

// Reads the copy's output until `text` appears or the time runs out.
bool readUntil(Copy* c, const char* text, int ms) {
  for (int waited = 0; c->text.find(text) == std::string::npos; waited += 20) {
    if (waited > ms) return false;
    pollfd p = {c->out, POLLIN, 0};
    if (poll(&p, 1, 20) == 1) {
      char buf[4096];
      ssize_t n = read(c->out, buf, sizeof(buf));
      if (n <= 0) return c->text.find(text) != std::string::npos;
      c->text.append(buf, static_cast<size_t>(n));
    }
  }
  return true;
}

void finish(Copy* c) {
  readUntil(c, "\x01never", 30000);  // to the end of its output
  close(c->out);
  int status = 0;
  waitpid(c->pid, &status, 0);
  c->status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    if (!fe_coreRuns()) GTEST_SKIP() << "the console core cannot run an image yet";
    fe_writeFile(dir_ / ROM_STANDARD_NAME, image_);
  }
  void TearDown() override { fe_resetAll(); }
  // Runs host and guest for `frames` lockstep frames; the guest's machine differs when asked.
  void play(const char* frames, bool differ, Copy* host, Copy* guest) {
    std::string port = std::to_string(freePort());
    *host = start({"--nettest", "host", port, frames, "--delay", "4"}, dir_.path, false);
    ASSERT_TRUE(readUntil(host, "waiting for player 2", 10000)) << host->text;
    *guest = start({"--nettest", "guest", "127.0.0.1:" + port, frames}, dir_.path, differ);
    finish(guest);
    finish(host);
  }
  FeTempDir dir_;
  std::vector<uint8_t> image_;
};

TEST_F(NetTest, TwoProcessesPlayInLockstepToTheSameMachine) {
  Copy host, guest;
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
  Copy host, guest;
  play("130", true, &host, &guest);
  EXPECT_EQ(host.status, 1) << host.text;
  EXPECT_EQ(guest.status, 1) << guest.text;
  for (const Copy* c : {&host, &guest}) {
    EXPECT_NE(c->text.find("online: DESYNC at frame 0 (game RAM differs between the two PCs)\n"), std::string::npos)
        << c->text;
    EXPECT_NE(c->text.find(" lockstep frames, 2 desyncs, "), std::string::npos) << c->text;  // frames 0 and 120
  }
}

}  // namespace
