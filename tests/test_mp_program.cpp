// The program's dialog self-test mode, as the command line starts it.
#include <gtest/gtest.h>

#include <string>

#include "src/image.h"
#include "src/lan.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"

namespace {

TEST(MpSelfTestMode, ChecksBothDialogsWithTheConfiguredValues) {
  struct Case {
    const char* settings;  // the program folder's settings.ini, or null for none
    int status;
    const char* pressed;
  } cases[] = {
      {nullptr, 0, "  Host pressed: mode 1 (1 = host), port 7845, delay 3\n"},
      {"net_port=9100\nnet_delay=7\n", 0, "  Host pressed: mode 1 (1 = host), port 9100, delay 7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings ? c.settings : "no settings");
    fe_resetAll();
    lan_port = net_test_lan_port();  // the search stays off the real discovery port
    FeTempDir dir;
    if (c.settings) fe_writeText(dir / "settings.ini", c.settings);
    FeCapture cap;
    int status = fe_run({"--mp-selftest"}, dir.path);
    std::string out = cap.finish();
    EXPECT_EQ(status, c.status) << out;
    EXPECT_EQ(out.rfind("host dialog: address ", 0), 0u) << out;
    EXPECT_NE(out.find(c.pressed), std::string::npos) << out;
    EXPECT_NE(out.find("join dialog: 0 game(s) in the list\n"), std::string::npos) << out;
    EXPECT_EQ(lan_listen(), 0) << "the self-test released the discovery port";
    lan_listen_stop();
  }
  fe_resetAll();
}

}  // namespace

namespace {

TEST(HiddenMenuTest, PrintsTheMenusAndItsCommandsReachTheGame) {
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImage();
  fe_acceptImage(image);
  ASSERT_TRUE(fe_coreRuns());
  FeTempDir dir;
  fe_writeFile(dir / ROM_STANDARD_NAME, image);
  FeCapture cap;
  int status = fe_run({"--hidden-test", "90", "--virtual-pads", "1"}, dir.path);
  std::string out = cap.finish();
  fe_resetAll();
  EXPECT_EQ(status, 0) << out;
  // The tests' display (SDL's dummy video driver) is 1024x768: 1024x896 does not fit on it, the
  // largest whole multiple of the picture that fits below the bar does.
  EXPECT_NE(out.find("window: 768x672 picture to fit the screen's usable 1024x768\n"), std::string::npos) << out;
  size_t first = out.find("window: menu bar attached, client area 768x672\n");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_NE(out.find("      &Multiplayer\n        &Host a game...\n        &Join a game...\n", first), std::string::npos);
  size_t reached = out.find("window: menu command reached the game loop\n", first);
  EXPECT_NE(reached, std::string::npos) << out;
  // The second dump shows player 2 on controller slot 0, chosen by the posted command 2134.
  size_t second = out.find("window: menu bar attached", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  std::string after = out.substr(second);
  EXPECT_NE(after.find("        Player &2:  Controller 1 ("), std::string::npos) << after;
  EXPECT_NE(after.find("      [x] Controller 1: "), std::string::npos) << after;
}

}  // namespace
