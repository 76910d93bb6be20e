// Lockstep play between a host and a guest record in one process, over 127.0.0.1.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "snes/snes.h"
#include "src/lan.h"
#include "src/netplay.h"
#include "tests/support/console_image.h"
#include "tests/support/net_pair.h"
#include "tests/support/net_peer.h"

namespace {

constexpr uint32_t kCrc = 0x1234ABCD;

class Lockstep : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test_enter({2000, 20000, 1000, 1000, 15000, 10000, 5000}, kCrc);
    fds_ = net_open_fds();
    hs_ = net_test_console(1);
    gs_ = net_test_console(2);
  }
  void TearDown() override {
    net_close(host_.get());
    net_close(guest_.get());
    snes_free(hs_);
    snes_free(gs_);
    net_test_leave();
    EXPECT_EQ(net_open_fds(), fds_) << "a socket was left open";
  }
  // The guest closes; the host plays on until it notices.
  void guestLeaves(Net* guest = nullptr) {
    net_close(guest ? guest : guest_.get());
    uint16_t p1, p2;
    for (int i = 0; i < 200 && host_->state == NET_PLAYING; i++) {
      net_next_frame(host_.get(), 0, &p1, &p2);
      usleep(1000);
    }
  }
  bool start(int delay) {
    if (!net_host_listen(host_.get(), 0, delay)) return false;
    return net_connect_pair(host_.get(), hs_, guest_.get(), gs_);
  }

  std::unique_ptr<Net> host_ = std::make_unique<Net>();
  std::unique_ptr<Net> guest_ = std::make_unique<Net>();
  Snes* hs_ = nullptr;
  Snes* gs_ = nullptr;
  int fds_ = 0;
};

uint16_t sideMask(uint32_t frame, bool host) {
  uint32_t x = (frame + (host ? 0 : 1000)) * 2654435761u;
  return (x >> 20) & 0x0FFF;
}

// Masks each side saw for each lockstep frame, and the stand-in game: RAM follows the masks.
struct Seen {
  uint16_t p1[2][1024];
  uint16_t p2[2][1024];
};
Seen seen;
bool pokeGuest = false;

void playFrame(Snes* s, uint32_t f, uint16_t p1, uint16_t p2, bool host) {
  if (f < 1024) {
    seen.p1[host ? 0 : 1][f] = p1;
    seen.p2[host ? 0 : 1][f] = p2;
  }
  s->ram[(f * 7) % sizeof(s->ram)] ^= p1 & 0xFF;
  s->ram[(f * 13 + 5) % sizeof(s->ram)] ^= p2 >> 4;
  if (!host && pokeGuest && (f == 240 || f == 241)) s->ram[100] ^= 0x5A;  // differs right after frame 240
}

TEST_F(Lockstep, GuestGetsTheHostsMachineAndBothRunTheSameFrames) {
  ASSERT_NE(net_ram_hash(hs_), net_ram_hash(gs_));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(start(3));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: hosting on port " + std::to_string(host_->port) + ", waiting for player 2\n"),
            std::string::npos);
  EXPECT_NE(out.find("online: connected, playing as player 1 (input delay 3 frames)\n"), std::string::npos);
  EXPECT_NE(out.find("online: connected, playing as player 2 (input delay 3 frames)\n"), std::string::npos);
  EXPECT_EQ(net_ram_hash(hs_), net_ram_hash(gs_));
  EXPECT_TRUE(host_->is_host);
  EXPECT_FALSE(guest_->is_host);
  EXPECT_EQ(guest_->delay, 3);
  EXPECT_STREQ(host_->status, "online host - player 1");
  EXPECT_STREQ(guest_->status, "online guest - player 2");

  std::memset(&seen, 0xEE, sizeof(seen));
  pokeGuest = false;
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 400, sideMask, playFrame));
  for (uint32_t f = 0; f < 400; f++) {
    SCOPED_TRACE(f);
    ASSERT_EQ(seen.p1[0][f], seen.p1[1][f]);
    ASSERT_EQ(seen.p2[0][f], seen.p2[1][f]);
    // A mask sampled while frame f is due takes effect at frame f + delay; the first frames run empty.
    uint16_t want1 = f < 3 ? 0 : sideMask(f - 3, true);
    uint16_t want2 = f < 3 ? 0 : sideMask(f - 3, false);
    ASSERT_EQ(seen.p1[0][f], want1);
    ASSERT_EQ(seen.p2[0][f], want2);
  }
  EXPECT_EQ(net_ram_hash(hs_), net_ram_hash(gs_));
  EXPECT_EQ(host_->desyncs, 0u);
  EXPECT_EQ(guest_->desyncs, 0u);
  EXPECT_EQ(host_->hash_frame, 360u);
  EXPECT_EQ(guest_->hash_frame, 360u);
}

// A partner away for less than the bound (each side in turn) comes back to the same game: no
// frame or mask is lost and the machines stay equal.
TEST_F(Lockstep, APauseShorterThanTheBoundLosesNothing) {
  net_test_fake_clock(800000);
  ASSERT_TRUE(start(3));
  std::memset(&seen, 0xEE, sizeof(seen));
  pokeGuest = false;
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 100, sideMask, playFrame));
  // Each side in turn is away: the other runs what it may, then waits 14.9 s, its title saying so.
  for (Net* waiting : {host_.get(), guest_.get()}) {
    uint32_t stop = waiting->frame + 150;
    Net* away = waiting == host_.get() ? guest_.get() : host_.get();
    ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, stop, sideMask, playFrame));
    for (int i = 0; i < 149; i++) {
      uint16_t p1, p2;
      uint32_t f = waiting->frame;
      bool isHost = waiting == host_.get();
      if (net_next_frame(waiting, sideMask(f, isHost), &p1, &p2)) {
        playFrame(isHost ? hs_ : gs_, f, p1, p2, isHost);
        net_after_frame(waiting, isHost ? hs_ : gs_);
      }
      net_test_advance(100);
    }
    ASSERT_EQ(waiting->state, NET_PLAYING);
    ASSERT_EQ(away->state, NET_PLAYING);
    char title[160];
    net_title(waiting, title, sizeof(title));
    EXPECT_NE(std::string(title).find(" - waiting for the partner (14 s)"), std::string::npos) << title;
  }
  testing::internal::CaptureStdout();
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 600, sideMask, playFrame));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  for (uint32_t f = 0; f < 600; f++) {
    SCOPED_TRACE(f);
    ASSERT_EQ(seen.p1[0][f], seen.p1[1][f]);
    ASSERT_EQ(seen.p2[0][f], seen.p2[1][f]);
    ASSERT_EQ(seen.p1[0][f], f < 3 ? 0 : sideMask(f - 3, true));
    ASSERT_EQ(seen.p2[0][f], f < 3 ? 0 : sideMask(f - 3, false));
  }
  EXPECT_EQ(net_ram_hash(hs_), net_ram_hash(gs_));
  EXPECT_EQ(host_->desyncs + guest_->desyncs, 0u);
  EXPECT_EQ(host_->hash_frame, 480u);
  char title[160];
  net_title(host_.get(), title, sizeof(title));
  EXPECT_STREQ(title, "online host - player 1");
}

// A partner away for longer than the bound (each side in turn): the other stops waiting and says
// so as it closes, and the one that comes back is told truly that its partner stopped waiting for
// it (a guest, with what the host counts against its address), not that its partner closed the game.
TEST_F(Lockstep, APauseLongerThanTheBoundIsToldOnBothSides) {
  struct Case {
    const char* name;
    bool hostAway;
    const char* waiting;  // what the side that waited says
    const char* back;     // what the side that comes back says
  } cases[] = {
      {"the guest is away", false,
       "online: no word from the partner for 15 seconds; another early end within 10 minutes bars 127.0.0.1 for 2 "
       "minutes\n",
       "online: connection lost (the host stopped waiting after 15 seconds without a word from this PC) - continuing "
       "single-player; the host counts it as an early end of this address: another within 10 minutes makes it refuse "
       "joins from this address for 2 minutes\n"},
      {"the host is away", true, "online: no word from the partner for 15 seconds\n",
       "online: connection lost (the partner stopped waiting after 15 seconds without a word from this PC) - still "
       "hosting, waiting for player 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net_close(host_.get());
    net_close(guest_.get());
    net_test_fake_clock(800000);
    ASSERT_TRUE(start(3));
    ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 100, sideMask, playFrame));
    Net* away = c.hostAway ? host_.get() : guest_.get();
    Net* waiting = c.hostAway ? guest_.get() : host_.get();
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200 && waiting->state == NET_PLAYING; i++) {
      uint16_t p1, p2;
      net_next_frame(waiting, 0, &p1, &p2);
      net_test_advance(100);
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.waiting);
    ASSERT_EQ(away->state, NET_PLAYING);
    testing::internal::CaptureStdout();
    uint16_t p1, p2;
    for (int i = 0; i < 200 && away->state == NET_PLAYING; i++) {
      EXPECT_FALSE(net_next_frame(away, 0, &p1, &p2));
      usleep(1000);
    }
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.back);
    EXPECT_EQ(std::string(away->status), c.hostAway
                                             ? "the partner stopped waiting for this PC - " + std::string(away->wait_status)
                                             : "the host stopped waiting for this PC");
  }
}

TEST_F(Lockstep, ADifferenceIsReportedAsADesyncAtItsFrame) {
  ASSERT_TRUE(start(2));
  pokeGuest = true;
  testing::internal::CaptureStdout();
  bool ran = net_run_pair(host_.get(), hs_, guest_.get(), gs_, 400, sideMask, playFrame);
  std::string out = testing::internal::GetCapturedStdout();
  pokeGuest = false;
  ASSERT_TRUE(ran);
  std::string line = "online: DESYNC at frame 240 (game RAM differs between the two PCs)\n";
  size_t first = out.find(line);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find(line, first + 1), std::string::npos) << "both sides report it";
  EXPECT_EQ(out.find("DESYNC at frame 120"), std::string::npos);
  EXPECT_EQ(out.find("DESYNC at frame 360"), std::string::npos);
  EXPECT_EQ(host_->desyncs, 1u);
  EXPECT_EQ(guest_->desyncs, 1u);
  EXPECT_STREQ(host_->status, "online - DESYNC at frame 240");
  EXPECT_STREQ(guest_->status, "online - DESYNC at frame 240");
  EXPECT_EQ(host_->state, NET_PLAYING);
}

TEST_F(Lockstep, TheFirstDelayFramesRunWithoutThePartner) {
  ASSERT_TRUE(start(3));
  uint16_t p1 = 1, p2 = 1;
  for (int f = 0; f < 3; f++) {
    ASSERT_TRUE(net_next_frame(guest_.get(), 0x0800, &p1, &p2)) << f;
    EXPECT_EQ(p1, 0);
    EXPECT_EQ(p2, 0);
  }
  // The host has sent nothing yet: the fourth frame waits, and no further mask is sent.
  EXPECT_FALSE(net_next_frame(guest_.get(), 0x0800, &p1, &p2));
  EXPECT_FALSE(net_next_frame(guest_.get(), 0x0800, &p1, &p2));
  EXPECT_EQ(guest_->frame, 3u);
  EXPECT_EQ(guest_->sent_upto, 7u);  // frames 3..6: up to frame + delay
}

// After a game the guest leaves (a short one here: the first early end of its PC is forgiven).
TEST_F(Lockstep, AHostWhoseGuestLeavesWaitsAndTakesANewGuest) {
  ASSERT_TRUE(start(2));
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 620, sideMask, playFrame));
  testing::internal::CaptureStdout();
  guestLeaves();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(host_->state, NET_HOST_WAITING);
  // Its goodbye and its close arrive in one drain: the goodbye says why.
  EXPECT_NE(out.find("online: connection lost (partner left) - still hosting, waiting for player 2"), std::string::npos)
      << out;
  EXPECT_EQ(std::string(host_->status), "partner left - " + std::string(host_->wait_status));
  EXPECT_EQ(guest_->state, NET_OFF);

  hs_->ram[7] ^= 0xFF;  // the host played on alone: the new guest gets the state of now
  auto second = std::make_unique<Net>();
  ASSERT_TRUE(net_connect_pair(host_.get(), hs_, second.get(), gs_));
  EXPECT_EQ(host_->frame, 0u);
  EXPECT_EQ(net_ram_hash(hs_), net_ram_hash(gs_));
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, second.get(), gs_, 130, sideMask, playFrame));
  EXPECT_EQ(host_->desyncs, 0u);
  net_close(second.get());
}

TEST_F(Lockstep, AThirdPcIsToldThatTheHostPlaysWithAPartner) {
  ASSERT_TRUE(start(2));
  auto third = std::make_unique<Net>();
  Snes* ts = net_test_console(9);
  std::atomic<bool> done{false};
  bool joined = true;
  std::string address = net_local_address(host_->port);
  testing::internal::CaptureStdout();
  std::thread t([&] {
    joined = net_join(third.get(), address.c_str(), ts, 1000);
    done = true;
  });
  // The two partners play on meanwhile.
  while (!done) {
    for (int side = 0; side < 2; side++) {
      Net* n = side == 0 ? host_.get() : guest_.get();
      Snes* s = side == 0 ? hs_ : gs_;
      uint16_t p1, p2;
      uint32_t f = n->frame;
      if (net_next_frame(n, sideMask(f, side == 0), &p1, &p2)) {
        playFrame(s, f, p1, p2, side == 0);
        net_after_frame(n, s);
      }
    }
    SDL_Delay(1);
  }
  t.join();
  std::string out = testing::internal::GetCapturedStdout();
  snes_free(ts);
  EXPECT_FALSE(joined);
  EXPECT_NE(out.find("online: the host refused the join: it is playing with a partner; try again when their game "
                     "is over\n"),
            std::string::npos)
      << out;
  EXPECT_STREQ(third->status, "the host refused the join: it is playing with a partner");
  EXPECT_STREQ(third->advice, "try again when their game is over");
  EXPECT_NE(out.find("online: rejected a connection (already playing with a partner)\n"), std::string::npos) << out;
  EXPECT_EQ(host_->state, NET_PLAYING);
  EXPECT_EQ(guest_->state, NET_PLAYING);
  EXPECT_EQ(third->state, NET_OFF);
}

// A guest whose games ended twice before ten seconds of play comes back: the host turns it away
// and the guest says for how long and why, and what the player can do. Leaving such a game, it
// was told what early ends cost.
TEST_F(Lockstep, ABarredGuestIsToldForHowLongAndWhy) {
  net_test_fake_clock(900000);
  ASSERT_TRUE(start(2));
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 100, sideMask, playFrame));
  testing::internal::CaptureStdout();
  guestLeaves();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: left the game before 10 seconds of play; two early ends within 10 minutes make the "
                     "host refuse joins from this address for 2 minutes\n"),
            std::string::npos)
      << out;
  auto second = std::make_unique<Net>();
  ASSERT_TRUE(net_connect_pair(host_.get(), hs_, second.get(), gs_));
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, second.get(), gs_, 100, sideMask, playFrame));
  testing::internal::CaptureStdout();
  guestLeaves(second.get());
  EXPECT_EQ(host_->state, NET_HOST_WAITING);
  auto again = std::make_unique<Net>();
  std::atomic<bool> done{false};
  bool joined = true;
  std::string address = net_local_address(host_->port);
  std::thread t([&] {
    joined = net_join(again.get(), address.c_str(), gs_, 1000);
    done = true;
  });
  while (!done) {
    net_host_poll(host_.get(), hs_);
    SDL_Delay(1);
  }
  t.join();
  EXPECT_FALSE(joined);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: the host refuses joins from this address for 120 more seconds: the last game from it "
                     "ended before 10 seconds of play; try again in 2 minutes\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("online: rejected a connection (a join from 127.0.0.1 failed: refused for 120 more seconds)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(again->state, NET_OFF);
  EXPECT_STREQ(again->advice, "try again in 2 minutes");
}

TEST_F(Lockstep, CloseWithoutAConnectionOnlyStopsTheAnnouncement) {
  auto n = std::make_unique<Net>();  // zeroed, as the play loop makes it: descriptor 0 is not its socket
  net_close(n.get());
  EXPECT_NE(fcntl(0, F_GETFD), -1) << "standard input was closed";
  EXPECT_EQ(n->state, NET_OFF);
  uint16_t p1, p2;
  EXPECT_FALSE(net_next_frame(n.get(), 0, &p1, &p2));
  EXPECT_FALSE(net_host_poll(n.get(), hs_));
}

TEST_F(Lockstep, ListeningOnATakenPortFails) {
  ASSERT_TRUE(net_host_listen(host_.get(), 0, 3));
  auto other = std::make_unique<Net>();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(net_host_listen(other.get(), host_->port, 3));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("online: cannot listen on port " + std::to_string(host_->port) + " (error "),
            std::string::npos);
  EXPECT_EQ(other->state, NET_OFF);
}

// An image whose code folds both joypads into work RAM as fast as it can: any difference in
// the masks or in the machine shows in the RAM hash.
std::vector<uint8_t> joypadImage() {
  ConsoleImage layout;
  layout.title = "LOCKSTEP TEST";
  std::vector<uint8_t> image = console_buildImage(layout);
  console_put(image, layout, 0x008000,
              {0x78, 0x18, 0xFB,              // SEI; CLC; XCE
               0xA9, 0x01, 0x8D, 0x00, 0x42,  // LDA #$01; STA $4200 (joypad auto-read on)
               0xC2, 0x20,                    // REP #$20: whole joypad words
               0xAD, 0x18, 0x42,              // loop: LDA $4218 (player 1)
               0x4D, 0x10, 0x00,              // EOR $0010
               0x8D, 0x10, 0x00,              // STA $0010
               0xAD, 0x1A, 0x42,              // LDA $421A (player 2)
               0x6D, 0x12, 0x00,              // ADC $0012
               0x8D, 0x12, 0x00,              // STA $0012
               0xEE, 0x14, 0x00,              // INC $0014
               0x80, 0xE9});                  // BRA loop
  return image;
}

void runConsoleFrame(Snes* s, uint32_t, uint16_t p1, uint16_t p2, bool) {
  for (int b = 0; b < 12; b++) {
    snes_setButtonState(s, 1, b, (p1 >> b) & 1);
    snes_setButtonState(s, 2, b, (p2 >> b) & 1);
  }
  snes_runFrame(s);
}

TEST_F(Lockstep, TwoEmulatedConsolesStayInStep) {
  std::vector<uint8_t> image = joypadImage();
  snes_free(hs_);
  snes_free(gs_);
  hs_ = console_newSnes(image);
  gs_ = console_newSnes(image);
  ASSERT_TRUE(hs_ && gs_);
  ASSERT_GT(snes_saveState(hs_, nullptr), 0) << "the console core cannot save its state";
  Snes* probe = console_newSnes(image);
  runConsoleFrame(probe, 0, 0, 0, true);
  runConsoleFrame(probe, 1, 0, 0, true);
  bool runs = probe->ram[0x14] != 0 || probe->ram[0x15] != 0;
  snes_free(probe);
  ASSERT_TRUE(runs) << "the console does not run the image's code";
  net_save_state = snes_saveState;
  net_load_state = snes_loadState;
  ASSERT_TRUE(net_host_listen(host_.get(), 0, 4));
  for (uint32_t f = 0; f < 30; f++) runConsoleFrame(hs_, f, static_cast<uint16_t>(f * 37), 0, true);  // alone
  uint32_t before = net_ram_hash(hs_);
  ASSERT_TRUE(net_connect_pair(host_.get(), hs_, guest_.get(), gs_));
  EXPECT_EQ(net_ram_hash(gs_), before) << "the guest starts from the host's machine of now";
  ASSERT_TRUE(net_run_pair(host_.get(), hs_, guest_.get(), gs_, 250, sideMask, runConsoleFrame));
  EXPECT_NE(net_ram_hash(hs_), before) << "the game reacted to the masks";
  EXPECT_EQ(net_ram_hash(hs_), net_ram_hash(gs_));
  EXPECT_EQ(host_->desyncs, 0u);
  EXPECT_EQ(guest_->desyncs, 0u);
  EXPECT_EQ(host_->hash_frame, 240u);
}

TEST(NetHash, IsFnv1aOverTheWholeWorkRam) {
  Snes* s = snes_init();
  std::memset(s->ram, 0, sizeof(s->ram));
  uint32_t h = 0x811C9DC5u;
  for (size_t i = 0; i < sizeof(s->ram); i++) h *= 16777619u;
  EXPECT_EQ(net_ram_hash(s), h);
  s->ram[sizeof(s->ram) - 1] = 1;
  EXPECT_NE(net_ram_hash(s), h);
  snes_free(s);
}

}  // namespace
