// A host's name is looked up while the caller goes on: the join's watch keeps running while a
// name server takes its time, and ending the join ends the wait at once. Each test runs in a
// child process with a network and a name server of its own, so the lookup goes the system's
// real way (its resolver, its files) and nothing leaves the machine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "snes/snes.h"
#include "src/net_resolve.h"
#include "src/netplay.h"
#include "tests/support/name_server.h"
#include "tests/support/net_peer.h"

namespace {

constexpr int kSkipped = 77;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs body(dns), dns the name server's socket, in a child with a network of its own whose
// resolver waits `waitS` seconds for an answer; the child's failures are printed there and fail
// the test here. Skipped where the machine gives no process a network of its own.
void inOwnNetwork(const std::function<void(int dns)>& body, int waitS = 30) {
  int told[2];
  ASSERT_EQ(pipe(told), 0);
  std::fflush(stdout);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(told[0]);
    std::string why;
    if (!dns_own_network(&why, waitS)) {
      ssize_t put = write(told[1], why.data(), why.size());
      (void)put;
      _exit(kSkipped);
    }
    int dns = dns_listen();
    if (dns < 0) {
      ADD_FAILURE() << "no name server on 127.0.0.1:53 in a network of its own";
    } else {
      body(dns);
    }
    std::fflush(stdout);
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  close(told[1]);
  // The child's end closes the pipe; a child that hangs is ended at a generous bound.
  std::string why;
  long long until = nowMs() + 120000;
  for (;;) {
    pollfd p = {told[0], POLLIN, 0};
    int left = int(until - nowMs());
    if (left <= 0 || poll(&p, 1, left) != 1) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "the child did not end within 2 minutes";
      break;
    }
    char buf[256];
    ssize_t n = read(told[0], buf, sizeof(buf));
    if (n <= 0) break;
    why.append(buf, size_t(n));
  }
  close(told[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal";
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no network of its own for a test here: " << why;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
}

std::string addressOf(const addrinfo* a) {
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text));
  return std::string(text) + ":" + std::to_string(ntohs(in->sin_port));
}

// The name server's side while the caller waits, played in the caller's turns: it takes the
// question when it comes and answers `answerAfter` turns later (never when -1), with the address
// (none when 0), or with no address and the response code `rcode` when that is not 0.
struct Server {
  int dns;
  int answerAfter;
  uint32_t address;
  DnsQuery asked;
  bool heard = false;
  int turns = 0, turnsSinceAsked = 0;
  long long heardAt = 0;
  uint8_t rcode = 0;
  void turn() {
    turns++;
    if (!heard) {
      heard = dns_next_query(dns, &asked, 0);
      heardAt = nowMs();
    } else if (++turnsSinceAsked == answerAfter) {
      EXPECT_TRUE(rcode ? dns_answer_code(dns, asked, rcode) : dns_answer(dns, asked, address));
    }
  }
};

bool serve(void* ctx) {
  static_cast<Server*>(ctx)->turn();
  return true;
}

// The player gives up as soon as the name server has the question.
bool giveUpOnceAsked(void* ctx) {
  Server* s = static_cast<Server*>(ctx);
  s->turn();
  return !s->heard;
}

// A numeric address is the answer at once, with no name server asked and no wait.
TEST(NameLookup, ANumericAddressAsksNoNameServer) {
  inOwnNetwork([](int dns) {
    struct Case {
      const char* host;
      const char* port;
      const char* found;
    } cases[] = {
        {"127.0.0.9", "7845", "127.0.0.9:7845"},
        {"192.168.1.20", "9000", "192.168.1.20:9000"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.host);
      addrinfo* found = nullptr;
      auto waited = [](void*) {
        ADD_FAILURE() << "a numeric address is never waited for";
        return true;
      };
      ASSERT_EQ(net_resolve(c.host, c.port, &found, waited, nullptr), NET_LOOKUP_FOUND);
      EXPECT_EQ(addressOf(found), c.found);
      freeaddrinfo(found);
      DnsQuery q;
      EXPECT_FALSE(dns_next_query(dns, &q, 0)) << "asked for " << q.name;
    }
  });
}

// An IPv6 address (more than one colon, or brackets) is refused at once with its reason, the same
// in the line and in the record the box shows: never cut at its last colon into a name to look up
// and a port, nothing asked of a name server, no connection tried.
TEST(NameLookup, AJoinToAnIPv6AddressIsRefusedAtOnce) {
  inOwnNetwork([](int dns) {
    for (const char* address : {"::1", "[::1]:7845", "[::1]", "fe80::1%eth0", "::ffff:127.0.0.1", "2001:db8::7:7845"}) {
      SCOPED_TRACE(address);
      auto net = std::make_unique<Net>();
      testing::internal::CaptureStdout();
      EXPECT_FALSE(net_join(net.get(), address, nullptr, 10000));
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out, "online: IPv6 addresses are not taken; give the host's IPv4 address or its name\n");
      EXPECT_STREQ(net->status, "IPv6 addresses are not taken");
      EXPECT_STREQ(net->advice, "give the host's IPv4 address or its name");
      EXPECT_FALSE(net->connecting);
      DnsQuery q;
      EXPECT_FALSE(dns_next_query(dns, &q, 0)) << "asked for " << q.name;
      net_close(net.get());
    }
  });
}

// A name that takes its time: the caller gets its turns meanwhile, and the answer is what the
// name server said, for a stream to the port asked for.
TEST(NameLookup, ANameIsLookedUpWhileTheCallerGoesOn) {
  inOwnNetwork([](int dns) {
    Server server{dns, 3, 0x7F000009, {}};
    addrinfo* found = nullptr;
    ASSERT_EQ(net_resolve("gamehost.lan", "7845", &found, serve, &server), NET_LOOKUP_FOUND);
    EXPECT_EQ(addressOf(found), "127.0.0.9:7845");
    EXPECT_EQ(found->ai_family, AF_INET);
    EXPECT_EQ(found->ai_socktype, SOCK_STREAM);
    freeaddrinfo(found);
    EXPECT_EQ(server.asked.name, "gamehost.lan");
    EXPECT_EQ(server.asked.type, 1) << "an IPv4 address is asked for";
    EXPECT_GE(server.turns, 4) << "the caller's turns came while the name server took its time";
  });
}

// A lookup the caller gives up ends then, long before the resolver would give up itself (30 s
// here), and the next lookup, while the library still waits on the first, is answered.
TEST(NameLookup, AGivenUpLookupEndsAtOnceAndTheNextIsAnswered) {
  inOwnNetwork([](int dns) {
    Server first{dns, -1, 0, {}};
    addrinfo* found = nullptr;
    EXPECT_EQ(net_resolve("gamehost.lan", "7845", &found, giveUpOnceAsked, &first), NET_LOOKUP_STOPPED);
    EXPECT_EQ(found, nullptr);
    ASSERT_TRUE(first.heard);
    EXPECT_LT(nowMs() - first.heardAt, 15000) << "the wait ended when the caller said so";
    Server next{dns, 1, 0x7F00000A, {}};
    ASSERT_EQ(net_resolve("gamehost.lan", "7845", &found, serve, &next), NET_LOOKUP_FOUND);
    EXPECT_EQ(addressOf(found), "127.0.0.10:7845");
    freeaddrinfo(found);
  });
}

// A join to a name: while it is looked up the watch runs and the title says that the join is
// connecting; then the join goes where the name server said, or tells, in its line and in what
// its box shows (the record's reason and advice), that the name does not exist or has no IPv4
// address, or that no name server answered (it failed, never answered or is not there: the name
// may be right), or that the player gave it up.
TEST(NameLookup, AJoinToANameWaitsForItsLookupWatched) {
  const char* const kNoAnswer =
      "online: cannot find gamehost.lan: the name server did not answer, or could not be reached (the name may be "
      "right)\n";
  const char* const kNetworkAdvice =
      "check this PC's network connection and try again, or give the host's address in numbers";
  struct Case {
    const char* name;
    int answerAfter;  // turns after the question (-1: never)
    uint32_t address;
    uint8_t rcode;    // the answer's response code, with no address
    bool server;      // a name server listens
    int waitS;        // the resolver's wait for an answer
    bool giveUp;      // the player gives up once the name server is asked (else once the game is awaited)
    const char* line;
    const char* advice;
  };
  const Case cases[] = {
      {"the name server answers", 2, 0x7F000009, 0, true, 30, false,
       "online: the join was given up before the game arrived;", nullptr},
      {"the name does not exist", 2, 0, 3, true, 30, false,
       "online: cannot find gamehost.lan: that name does not exist\n", "check the address"},
      {"the name has no IPv4 address", 2, 0, 0, true, 30, false,
       "online: cannot find gamehost.lan: that name has no IPv4 address\n",
       "check the address, or give the host's IPv4 address in numbers"},
      {"the name server fails to look it up", 2, 0, 2, true, 30, false, kNoAnswer, kNetworkAdvice},
      {"the name server never answers", -1, 0, 0, true, 1, false, kNoAnswer, kNetworkAdvice},
      {"no name server is there", -1, 0, 0, false, 30, false, kNoAnswer, kNetworkAdvice},
      {"the player gives up", -1, 0, 0, true, 30, true, "online: the join was given up before the host answered\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inOwnNetwork(
        [&c](int dns) {
          net_test_enter(net_test_shipped_limits(), 0x0BADF00D);
          net_test_use_states();
          Snes* local = net_test_console(3);
          // The host the name stands for, on an address of its own.
          int host = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_in at = {};
          at.sin_family = AF_INET;
          at.sin_addr.s_addr = htonl(0x7F000009);
          socklen_t atLen = sizeof(at);
          ASSERT_EQ(bind(host, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
          ASSERT_EQ(listen(host, 4), 0);
          ASSERT_EQ(getsockname(host, reinterpret_cast<sockaddr*>(&at), &atLen), 0);
          std::string port = std::to_string(ntohs(at.sin_port));
          if (!c.server) close(dns);  // what is asked there is refused by the system at once
          struct Watch {
            const Case* c;
            Server server;
            std::string titleWhileAsked;
          } watch{&c, {c.server ? dns : -1, c.answerAfter, c.address, {}}, ""};
          watch.server.rcode = c.rcode;
          net_join_watch = {[](void* ctx, const Net* n) {
                              Watch* w = static_cast<Watch*>(ctx);
                              if (n->receiving) return false;  // connected where the name server said
                              if (w->c->server) w->server.turn();
                              if (w->server.heard && w->titleWhileAsked.empty()) {
                                char title[160];
                                net_title(n, title, sizeof(title));
                                w->titleWhileAsked = title;
                              }
                              return !(w->c->giveUp && w->server.heard);
                            },
                            &watch};
          auto net = std::make_unique<Net>();
          testing::internal::CaptureStdout();
          bool joined = net_join(net.get(), ("gamehost.lan:" + port).c_str(), local, 10000);
          std::string out = testing::internal::GetCapturedStdout();
          net_join_watch = {};
          EXPECT_FALSE(joined);
          EXPECT_NE(out.find(c.line), std::string::npos) << out;
          if (c.advice) {
            EXPECT_EQ(out, "online: " + std::string(net->status) + "\n")
                << "the record keeps the line's reason for the box";
            EXPECT_STREQ(net->advice, c.advice);
          }
          if (c.server) {
            EXPECT_EQ(watch.server.asked.name, "gamehost.lan");
            EXPECT_EQ(watch.titleWhileAsked, "connecting to gamehost.lan:" + port + " ...");
          }
          bool connected = out.find("online: connecting to gamehost.lan:" + port + " ...\n") != std::string::npos;
          EXPECT_EQ(connected, c.address != 0) << out;
          if (c.address) {
            int g = net_peer_accept(host, 10000);
            EXPECT_GE(g, 0) << "the join came to the address found";
            uint8_t type = 0;
            std::vector<uint8_t> hello;
            EXPECT_TRUE(net_peer_recv_msg(g, &type, &hello, 10000));
            EXPECT_EQ(type, MSG_HELLO);
            net_peer_close(g);
          }
          net_close(net.get());
          close(host);
          snes_free(local);
          net_test_leave();
        },
        c.waitS);
  }
}

}  // namespace
