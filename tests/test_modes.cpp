#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdlib>

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "snes/snes.h"
#include "src/app.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "src/mpmenu.h"
#include "src/netplay.h"
#include "src/play.h"
#include "src/rc_rt.h"
#include "src/settings.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/name_server.h"
#include "tests/support/net_peer.h"

namespace {

const char* const kNone = "(none)";
std::string show(const char* s) { return s ? s : kNone; }

struct ArgCase {
  const char* name;
  std::vector<std::string> args;
  const char* mode;
  uint32_t frames;
  const char* rom;
  const char* host;
  const char* join;
  int32_t delay;
  int32_t mpStart;
};

// The command line as the program reads it; the arguments live on, as the globals point into them.
AppArgs parsed(const std::vector<std::string>& args) {
  static std::vector<std::string> keep;
  static std::vector<char*> argv;
  keep = args;
  keep.insert(keep.begin(), "tidebreaker");
  argv.clear();
  for (std::string& a : keep) argv.push_back(a.data());
  AppArgs out;
  parseArgs(int(argv.size()), argv.data(), &out);
  return out;
}

TEST(CommandLine, OptionsAsTheProgramReadsThem) {
  const ArgCase cases[] = {
      {"nothing", {}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"rom as the last argument is skipped", {"--rom"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"rom", {"--rom", "a b.sfc"}, "play", 0, "a b.sfc", kNone, kNone, 0, 0},
      {"host then delay", {"--host", "--delay", "5"}, "play", 0, kNone, "", kNone, 5, 0},
      {"host with port", {"--host", "9000"}, "play", 0, kNone, "9000", kNone, 0, 0},
      {"host last", {"--host"}, "play", 0, kNone, "", kNone, 0, 0},
      {"join", {"--join", "pc.lan:7000"}, "play", 0, kNone, kNone, "pc.lan:7000", 0, 0},
      {"join without address", {"--join"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"trace without frames", {"--trace"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"trace", {"--trace", "100"}, "trace", 100, kNone, kNone, kNone, 0, 0},
      {"verify", {"--verify", "7"}, "verify", 7, kNone, kNone, kNone, 0, 0},
      {"wav", {"--wav", "12"}, "wav", 12, kNone, kNone, kNone, 0, 0},
      {"frames not a number", {"--wav", "12x"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"sprites", {"--sprites", "601"}, "sprites", 601, kNone, kNone, kNone, 0, 0},
      {"bench not a number", {"--bench", "abc"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"bench negative", {"--bench", "-5"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"frames of the largest count", {"--bench", "4294967295"}, "bench", 4294967295u, kNone, kNone, kNone, 0, 0},
      {"frames beyond it", {"--bench", "4294967296"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"a bad number leaves the earlier one", {"--trace", "5", "--verify", "x"}, "trace", 5, kNone, kNone, kNone, 0, 0},
      {"nettest frames not a number", {"--nettest", "host", "7845", "x"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"a forgotten number: the next option is read", {"--delay", "--interp"}, "interp", 0, kNone, kNone, kNone, 0, 0},
      {"mp join", {"--mp", "join"}, "play", 0, kNone, kNone, kNone, 0, 2},
      {"mp host", {"--mp", "host"}, "play", 0, kNone, kNone, kNone, 0, 1},
      {"mp anything", {"--mp", "x"}, "play", 0, kNone, kNone, kNone, 0, 1},
      {"mp last", {"--mp"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"mp host with join", {"--mp", "host", "--join", "1.2.3.4"}, "play", 0, kNone, kNone, "1.2.3.4", 0, 1},
      {"nettest", {"--nettest", "host", "7845", "600"}, "nettest", 600, kNone, "7845", "host", 0, 0},
      {"nettest short", {"--nettest", "host", "7845"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"last mode wins", {"--interp", "--bot"}, "bot", 0, kNone, kNone, kNone, 0, 0},
      {"find hosts", {"--find-hosts", "3"}, "find-hosts", 3, kNone, kNone, kNone, 0, 0},
      {"import", {"--import", "x.smc"}, "import", 0, kNone, kNone, kNone, 0, 0},
      {"mp-selftest", {"--mp-selftest"}, "mp-selftest", 0, kNone, kNone, kNone, 0, 0},
      {"test-controls", {"--test-controls"}, "test-controls", 0, kNone, kNone, kNone, 0, 0},
      {"unknown skipped by itself", {"--frames", "--interp"}, "interp", 0, kNone, kNone, kNone, 0, 0},
      {"delay out of its range", {"--delay", "31"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"delay negative", {"--delay", "-3"}, "play", 0, kNone, kNone, kNone, 0, 0},
      {"delay at the ends of its range", {"--delay", "1", "--delay", "30"}, "play", 0, kNone, kNone, kNone, 30, 0},
      {"a bad delay leaves the earlier one", {"--delay", "4", "--delay", "4x"}, "play", 0, kNone, kNone, kNone, 4, 0},
      {"last delay wins", {"--delay", "4", "--delay", "6"}, "play", 0, kNone, kNone, kNone, 6, 0},
  };
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(c.name);
    fe_resetAll();
    AppArgs out = parsed(c.args);
    EXPECT_STREQ(out.mode, c.mode);
    EXPECT_EQ(out.frames, c.frames);
    EXPECT_EQ(show(g_romArg), c.rom);
    EXPECT_EQ(out.romPath, std::string(g_romArg ? g_romArg : ""));
    EXPECT_EQ(show(g_netHost), c.host);
    EXPECT_EQ(show(g_netJoin), c.join);
    EXPECT_EQ(g_netDelay, c.delay);
    EXPECT_EQ(g_mpStart, c.mpStart);
  }
  fe_resetAll();
}

// Each argument skipped gets a line naming it, for the output once it is chosen.
TEST(CommandLine, WhatItDoesNotKnowIsNamedAndSkipped) {
  auto line = [](const char* arg, const char* why) {
    return std::string("command line: \"") + arg + "\" " + why +
           ", skipped (README.md lists the options under \"Command line\")\n";
  };
  const char* unknown = "is not an option of the program";
  struct Case {
    std::vector<std::string> args;
    std::string lines;
    const char* mode;
  } cases[] = {
      {{"--jion", "10.0.0.7"}, line("--jion", unknown) + line("10.0.0.7", unknown), "play"},
      {{"--help"}, line("--help", unknown), "play"},
      {{"--bot", "-h", "--interp"}, line("-h", unknown), "interp"},
      {{"--join"}, line("--join", "needs a value after it"), "play"},
      {{"--nettest", "host", "7845"},
       line("--nettest", "needs three values after it") + line("host", unknown) + line("7845", unknown), "play"},
      {{"--interp", "\x1b]0;x\a"}, line("\\x1b]0;x\\x07", unknown), "interp"},
      // A number that is not one of the option's range is named, and the option skipped with it.
      {{"--verify", "x"}, line("--verify", "needs a number from 0 to 4294967295 after it, not \"x\""), "play"},
      {{"--delay", "99", "--bot"}, line("--delay", "needs a number from 1 to 30 after it, not \"99\""), "bot"},
      {{"--delay", ""}, line("--delay", "needs a number from 1 to 30 after it, not \"\""), "play"},
      {{"--virtual-pads", "9"}, line("--virtual-pads", "needs a number from 0 to 8 after it, not \"9\""), "play"},
      {{"--hidden-test", " 5"}, line("--hidden-test", "needs a number from 0 to 4294967295 after it, not \" 5\""),
       "play"},
      {{"--find-hosts", "+3"}, line("--find-hosts", "needs a number from 0 to 4294967295 after it, not \"+3\""),
       "play"},
      {{"--nettest", "host", "7845", "1e3"},
       line("--nettest", "needs a number from 0 to 4294967295 as its last value, not \"1e3\""), "play"},
      {{"--delay", "\x1b[2J"}, line("--delay", "needs a number from 1 to 30 after it, not \"\\x1b[2J\""), "play"},
      {{"--delay", "--interp"}, line("--delay", "needs a number from 1 to 30 after it, not \"--interp\""), "interp"},
      {{"--nettest", "host", "7845", "--bot"},
       line("--nettest", "needs a number from 0 to 4294967295 as its last value, not \"--bot\""), "bot"},
      {{"--host", "--delay", "5", "--rom", "a.sfc", "--mp", "join"}, "", "play"},
      {{}, "", "play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "nothing" : c.args[0]);
    fe_resetAll();
    AppArgs out = parsed(c.args);
    EXPECT_EQ(out.skipped, c.lines);
    EXPECT_STREQ(out.mode, c.mode);
    EXPECT_EQ(g_netJoin, nullptr);
  }
  fe_resetAll();
}

TEST(CommandLine, SwitchesAndCounts) {
  fe_resetAll();
  std::string longPath(1500, 'p');
  AppArgs out = parsed({"--shots", "--audio-old", "--no-console-filter", "--loopback", "--hidden-test", "120",
                        "--virtual-pads", "2", "--import", "f.sfc", "--rom", longPath});
  EXPECT_TRUE(g_shots);
  EXPECT_TRUE(g_audioOld);
  EXPECT_FALSE(g_consoleFilter);
  EXPECT_TRUE(net_loopback_only);
  EXPECT_EQ(g_hiddenTest, 120u);
  EXPECT_EQ(g_virtualPads, 2);
  EXPECT_STREQ(out.importPath, "f.sfc");
  EXPECT_EQ(std::strlen(out.romPath), 1500u) << "a long path is not cut short";
  EXPECT_EQ(std::strlen(g_romArg), 1500u);
  fe_resetAll();
}

TEST(CommandLine, NumbersAndPorts) {
  struct Num {
    const char* text;
    int64_t lo, hi;
    bool ok;
    int64_t value;
  } nums[] = {{"42", 0, 100, true, 42},      {"0", 0, 100, true, 0},       {"100", 0, 100, true, 100},
              {"101", 0, 100, false, 0},    {"0", 1, 30, false, 0},       {"007", 1, 30, true, 7},
              {"7x", 0, 100, false, 0},     {" 7", 0, 100, false, 0},     {"7 ", 0, 100, false, 0},
              {"-1", 0, 100, false, 0},     {"+3", 0, 100, false, 0},     {"", 0, 100, false, 0},
              {"4294967295", 0, UINT32_MAX, true, 4294967295LL},
              {"99999999999999999999999", 0, UINT32_MAX, false, 0}};
  for (const Num& n : nums) {
    int64_t v = -7;
    EXPECT_EQ(parseNumber(n.text, n.lo, n.hi, &v), n.ok) << n.text;
    EXPECT_EQ(v, n.ok ? n.value : -7) << n.text;
  }
  struct Port {
    const char* text;
    bool ok;
    int port;
  } ports[] = {{"1", true, 1},        {"7845", true, 7845}, {"65535", true, 65535}, {"0", false, 0},
               {"65536", false, 0},   {"-1", false, 0},     {"", false, 0},         {"80x", false, 0},
               {" 80", false, 0},     {"99999999999999", false, 0}};
  for (const Port& p : ports) {
    int port = -7;
    EXPECT_EQ(parsePort(p.text, &port), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(port, p.port);
    }
  }
  struct Address {
    const char* text;
    bool ok;
  } addresses[] = {{"10.0.0.1", true},   {"pc.lan:7845", true}, {"pc.lan:0", false},
                   {"pc.lan:", false},   {"pc:70000", false},   {"a:b:65535", true}};
  for (const Address& a : addresses) EXPECT_EQ(addressPortOk(a.text), a.ok) << a.text;
}

TEST(CommandLine, RelaunchArgumentsAreWordsNotAShellLine) {
  using W = std::vector<std::string>;
  struct Case {
    const char* args;
    const char* rom;
    W want;
  } cases[] = {
      {"", nullptr, W{}},
      {"", "my rom.sfc", W{"--rom", "my rom.sfc"}},
      {"--host 9100 --delay 5", nullptr, W{"--host", "9100", "--delay", "5"}},
      {"--join pc.lan:7845", "a \"b\" $(x).sfc", W{"--join", "pc.lan:7845", "--rom", "a \"b\" $(x).sfc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(relaunchArguments(c.args, c.rom), c.want) << c.args;
}

class Program : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    image = fe_buildImage();
    fe_acceptImage(image);
  }
  void TearDown() override { fe_resetAll(); }
  int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    FeCapture cap;
    int status = fe_run(args, dir.path);
    std::string text = cap.finish();
    if (out) *out = text;
    return status;
  }
  void install() { fe_writeFile(dir / ROM_STANDARD_NAME, image); }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

TEST_F(Program, FindHostsWithNoTimeAnswersAtOnce) {
  std::string out;
  EXPECT_EQ(run({"--find-hosts", "0"}, &out), 0);
  ASSERT_EQ(out.rfind("this PC: ", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.find('\n') + 1), "no games found\n");
}

TEST_F(Program, SkippedArgumentsAreToldWhereTheOutputGoes) {
  std::string out;
  EXPECT_EQ(run({"--jion", "--find-hosts", "0"}, &out), 0);
  EXPECT_EQ(out.rfind("command line: \"--jion\" is not an option of the program, skipped (README.md lists the "
                      "options under \"Command line\")\nthis PC: ",
                      0),
            0u)
      << out;
}

TEST_F(Program, DelayFromTheCommandLineOnlyWhenValid) {
  fe_writeText(dir / "settings.ini", "net_delay = 7\n");
  struct Case {
    const char* delay;
    int32_t want;
  } cases[] = {{"0", 7}, {"31", 7}, {"30", 30}, {"1", 1}, {"-2", 7}};
  for (const Case& c : cases) {
    fe_resetAll();
    fe_acceptImage(image);
    run({"--find-hosts", "0", "--delay", c.delay});
    EXPECT_EQ(g_netDelay, c.want) << c.delay;
    EXPECT_EQ(g_cfgDelay, 7);
  }
}

TEST_F(Program, LoopbackForTheHiddenTestAndOnRequest) {
  struct Case {
    std::vector<std::string> args;
    bool loopback;
  } cases[] = {
      {{"--find-hosts", "0"}, false},
      {{"--find-hosts", "0", "--loopback"}, true},
      {{"--find-hosts", "0", "--hidden-test", "5"}, true},
      {{"--find-hosts", "0", "--hidden-test", "0"}, false},
  };
  for (const Case& c : cases) {
    fe_resetAll();
    run(c.args);
    EXPECT_EQ(net_loopback_only, c.loopback);
    EXPECT_EQ(lan_loopback_only, c.loopback);
  }
}

TEST_F(Program, ImportChecksAndInstalls) {
  fe_writeFile(dir / "mine.smc", std::vector<uint8_t>(100, 0));
  std::string out;
  EXPECT_EQ(run({"--import", dir / "mine.smc"}, &out), 1);
  EXPECT_FALSE(fe_exists(dir / ROM_STANDARD_NAME));
  fe_writeFile(dir / "mine.sfc", image);
  EXPECT_EQ(run({"--import", dir / "mine.sfc"}, &out), 0);
  EXPECT_EQ(out, "ROM copied to " + dir / ROM_STANDARD_NAME + "\n");
  EXPECT_TRUE(fe_exists(dir / ROM_STANDARD_NAME));
}

TEST_F(Program, MissingImageEndsTheModesThatNeedIt) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--trace", "3"}, {"--verify", "1"}, {"--bench", "1"}, {"--wav", "1"}, {"--sprites", "1"},
           {"--test-controls"}, {"--nettest", "guest", "127.0.0.1", "5"}, {"--rom", dir / "none.sfc", "--bench", "1"},
           {"--hidden-test", "10"}, {"--interp", "--hidden-test", "10"}}) {
    std::string out;
    EXPECT_EQ(run(args, &out), 1) << args[0];
    EXPECT_NE(out.find("can't open ROM"), std::string::npos) << out;
  }
  // The standard image elsewhere does not count when --rom names another.
  install();
  std::string out;
  EXPECT_EQ(run({"--rom", dir / "none.sfc", "--verify", "0"}, &out), 1);
}

// Where no window can be seen (SDL draws off screen where there is no display, or on its dummy
// driver), the box asking for the image is not waited for: its text goes to the output, it is
// taken as Cancel, and the program says how to give the image on the command line.
TEST_F(Program, WithoutAWindowTheCommandLineWayIsTold) {
  const std::string hint =
      "no cartridge image: give yours with --rom FILE, or check and install it beside the program with --import "
      "FILE\n";
  const std::string box =
      "window: Tidebreaker: Tidebreaker needs your own game ROM.\n\nPick your Tidebreaker (USA) version 1.1 ROM "
      "file (.sfc or .smc).\nIt is checked and copied into the game folder.\n(not shown: no window can be seen on "
      "this video driver; taken as Cancel)\n";
  static const char* driver;
  for (const char* d : {"offscreen", "dummy"}) {
    SCOPED_TRACE(d);
    driver = d;
    FeChild c = fe_spawn({}, dir.path, [] { setenv("SDL_VIDEODRIVER", driver, 1); });
    fe_finish(&c);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.text, "can't open ROM: " + dir / ROM_STANDARD_NAME + ": No such file or directory\ncan't open ROM: " +
                          dir.path + "../" + ROM_STANDARD_NAME + ": No such file or directory\n" + box + hint);
  }
  // With --rom the file named is the matter, and the modes that need no window say it too.
  std::string out;
  EXPECT_EQ(run({"--verify", "1"}, &out), 1);
  EXPECT_NE(out.find(hint), std::string::npos) << out;
  EXPECT_EQ(run({"--rom", dir / "gone.sfc", "--verify", "1"}, &out), 1);
  EXPECT_EQ(out.find("no cartridge image"), std::string::npos) << out;
}

// A box before the game opens SDL's video part, and closing it would close the program's last
// display connection: an X server left without a client resets, and the file chooser or the game
// window coming next would find no display. So it stays up until one of those has its own.
TEST_F(Program, TheDisplayConnectionOfABoxStaysOpenUntilTheNextWindowHasItsOwn) {
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  FeCapture quiet;  // on the dummy driver the boxes are told, not waited for
  mp_message(nullptr, "one");
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO)) << "kept after the box";
  mp_message(nullptr, "two");
  mp_release_kept_video();
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "kept once, let go once";
  // Started by someone else (the game), it is theirs: a box neither keeps it nor lets it go.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  mp_message(nullptr, "three");
  mp_release_kept_video();
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_VIDEO));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  std::string said = quiet.finish();
  EXPECT_NE(said.find("window: Tidebreaker - online play: three\n(not shown: "), std::string::npos) << said;
}

// Where the desktop's file chooser cannot open, the line says why: no desktop session at all, or
// one named that cannot be reached (as plain text: it comes from the environment).
TEST_F(Program, WhyNoFileChooserOpens) {
  struct Case {
    const char* display;
    const char* said;
  } cases[] = {
      {nullptr, "window: no file chooser available (no desktop session)\n"},
      {":4711\n", "window: no file chooser available (the display :4711\\n cannot be opened)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "none");
    int status = -1;
    std::string out = fe_runAsPlayer(
        [&] {
          if (c.display) setenv("DISPLAY", c.display, 1);
          else unsetenv("DISPLAY");
          unsetenv("WAYLAND_DISPLAY");
          setenv("GDK_BACKEND", "x11", 1);  // a Wayland session's own socket is not looked for
          char path[64] = "";
          std::printf("picked %d\n", mp_pick_with_desktop(path, sizeof(path)));
        },
        &status);
    EXPECT_EQ(status, 0);
#ifdef TDB_HAVE_GTK
    EXPECT_EQ(out, std::string(c.said) + "picked 0\n");
#else
    EXPECT_EQ(out, "window: no file chooser available (built without GTK)\npicked 0\n");
#endif
  }
}

// The boxes the program shows, as text: "title | text".
std::vector<std::string> g_boxes;
int g_boxAnswer = 0;
int recordBox(SDL_Window*, Uint32, const char* title, const char* text, int) {
  g_boxes.push_back(std::string(title) + " | " + text);
  return g_boxAnswer;
}

// The explanation before the picker says why the image named with --rom was not taken; without
// --rom it asks for the image as before. Cancelling it ends the program with status 1.
TEST_F(Program, TheRefusedImageIsNamedBeforeThePicker) {
  fe_writeFile(dir / "wrong.sfc", std::vector<uint8_t>(1000, 7));
  std::vector<uint8_t> other(ROM_SIZE, 7);
  fe_writeFile(dir / "other.sfc", other);
  char digests[160];
  std::snprintf(digests, sizeof(digests), "\nIts CRC-32 is %08x, but this build was configured with TDB_ROM_CRC=%08x.",
                crc32(other.data(), other.size()), g_romCrc);
  const std::string pick = "\n\nPick your Tidebreaker (USA) version 1.1 ROM file (.sfc or .smc).";
  struct Case {
    std::vector<std::string> args;
    std::string box;
  } cases[] = {
      {{"--rom", dir / "wrong.sfc"},
       "Tidebreaker | The file given with --rom is not Tidebreaker (USA), version 1.1:\n" + dir / "wrong.sfc" + pick},
      {{"--rom", dir / "other.sfc"},
       "Tidebreaker | The file given with --rom is not Tidebreaker (USA), version 1.1:\n" + dir / "other.sfc" + digests +
           pick},
      {{"--rom", dir / "gone.sfc", "--interp"},
       "Tidebreaker | The file given with --rom cannot be opened (No such file or directory):\n" + dir / "gone.sfc" +
           pick},
      {{}, "Tidebreaker | Tidebreaker needs your own game ROM." + pick},
      // The installed image, refused, is told as such: with both digests when it has the size.
      {{"installed:other.sfc"},
       "Tidebreaker | The installed image is not Tidebreaker (USA), version 1.1:\n" + dir / ROM_STANDARD_NAME +
           digests + pick},
      {{"installed:wrong.sfc"},
       "Tidebreaker | The installed image is not Tidebreaker (USA), version 1.1:\n" + dir / ROM_STANDARD_NAME + pick},
  };
  auto saved = mp_message_box;
  mp_message_box = recordBox;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    fe_resetAll();
    fe_acceptImage(image);
    g_boxes.clear();
    g_boxAnswer = 0;  // Cancel
    std::filesystem::remove(dir / ROM_STANDARD_NAME);
    std::vector<std::string> args = c.args;
    if (!args.empty() && args[0].rfind("installed:", 0) == 0) {
      std::filesystem::copy_file(dir / args[0].substr(10), dir / ROM_STANDARD_NAME);
      args.clear();
    }
    std::string out;
    EXPECT_EQ(run(args, &out), 1) << out;
    ASSERT_EQ(g_boxes.size(), 1u) << out;
    EXPECT_EQ(g_boxes[0].rfind(c.box, 0), 0u) << g_boxes[0];
  }
  mp_message_box = saved;
}

// At start the temporary files of interrupted saves of tdb.srm and settings.ini, and of an
// interrupted install of the image, go, and only they (a player's copies stay, whatever their
// names); the program says so.
TEST_F(Program, TemporariesOfInterruptedSavesAreRemovedAtStart) {
  const std::string image = ROM_STANDARD_NAME;
  for (std::string name : {std::string("tdb.srm"), std::string(".tdb.srm.k3Lm9Q.tdb-tmp"),
                           std::string(".settings.ini.Zz0aB1.tdb-tmp"), "." + image + ".Qq7rT2.tdb-tmp",
                           std::string("settings.ini.backup"), std::string("tdb.srm.k3Lm9Q"),
                           std::string("tdb.srm.before"), image + ".Qq7rT2"})
    fe_writeText(dir / name, "x");
  std::string out;
  EXPECT_EQ(run({"--find-hosts", "0"}, &out), 0);
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{image + ".Qq7rT2", "settings.ini.backup", "tdb.srm",
                                                             "tdb.srm.before", "tdb.srm.k3Lm9Q"}));
  EXPECT_EQ(out.rfind("removed 1 temporary file(s) of " + dir / "tdb.srm left by an interrupted save\n"
                      "removed 1 temporary file(s) of " + dir / "settings.ini left by an interrupted save\n"
                      "removed 1 temporary file(s) of " + dir / image + " left by an interrupted save\n", 0),
            0u)
      << out;
}

TEST_F(Program, BuildWithoutDigestAcceptsNothing) {
  install();
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--verify", "0"}, {"--import", dir / ROM_STANDARD_NAME}, {"--hidden-test", "5"}}) {
    g_romCrcSet = false;
    std::string out;
    EXPECT_EQ(run(args, &out), 1) << args[0];
    EXPECT_NE(out.find("accepts no cartridge image"), std::string::npos) << out;
    EXPECT_EQ(out.find("is not the Tidebreaker"), std::string::npos) << "nothing is said against the file\n" << out;
  }
}

TEST(Bot, MasksOfTheListedFrames) {
  botReset();
  struct Case {
    uint32_t frame;
    uint16_t mask;
  } cases[] = {{0, 0},       {299, 0},      {300, 0x001}, {301, 0x001}, {302, 0},      {319, 0},
               {320, 0x008}, {321, 0x008},  {322, 0},     {340, 0x001}, {2399, 0}};
  for (const Case& c : cases) EXPECT_EQ(botButtons(c.frame), c.mask) << c.frame;
  // From frame 2400 the seeded random masks, held 4 to 30 frames, with Start at 0, 1, 30, 31 of
  // every 1200.
  const uint16_t want[] = {8,   8,   64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,  64,
                           64,  64,  64,  64,  64,  64,  64,  512, 512, 512, 512, 512, 512, 512,
                           512, 512, 8,   8,   512, 512, 512, 512, 512, 512, 512, 512, 512, 544,
                           544, 544, 544, 544, 544, 544, 544, 544, 544, 544, 544, 544, 544, 544,
                           0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0};
  for (uint32_t f = 0; f < sizeof(want) / sizeof(want[0]); f++) EXPECT_EQ(botButtons(2400 + f), want[f]) << 2400 + f;
}

TEST(Bot, SameSeedSameInputAndHoldsBetweenFourAndThirtyFrames) {
  std::vector<uint16_t> first, second;
  botReset();
  for (uint32_t f = 0; f < 20000; f++) first.push_back(botButtons(f));
  botReset();
  for (uint32_t f = 0; f < 20000; f++) second.push_back(botButtons(f));
  EXPECT_EQ(first, second);
  // Start frames interrupt the held mask; its hold goes on counting through them.
  auto startFrame = [](uint32_t f) { uint32_t m = f % 1200; return m <= 1 || m == 30 || m == 31; };
  uint32_t lastDraw = 2402, lastPlain = 2402;
  for (uint32_t f = 2403; f < 20000; f++) {
    uint16_t m = first[f];
    EXPECT_EQ(m & ~0x0FFF, 0);
    EXPECT_LE(__builtin_popcount(m & 0x0F0), 1) << f;  // one direction at most
    EXPECT_LE(__builtin_popcount(m & 0xF03), 1) << f;  // one button at most
    if (startFrame(f)) continue;
    if (m != first[lastPlain]) {
      EXPECT_GE(f - lastDraw, 4u) << f;
      lastDraw = f;
    }
    lastPlain = f;
  }
}

// The developer modes on the synthetic image; they need the console core.
class Modes : public Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    ASSERT_TRUE(fe_coreRuns());
    install();
  }
  // The one list in the coverage folder, which must be named with `prefix`.
  std::string coverageList(const char* prefix) {
    std::vector<std::string> files = fe_listDir(dir / "coverage");
    if (files.size() != 1 || files[0].rfind(prefix, 0) != 0) {
      ADD_FAILURE() << "coverage folder holds " << files.size() << " files, wanted one " << prefix;
      return "";
    }
    return fe_readText(dir / ("coverage/" + files[0]));
  }
};

// The folders of the outputs are made by the modes themselves: no test makes them.
TEST_F(Modes, TraceWritesTheCoverageOfWhatRan) {
  std::string out;
  EXPECT_EQ(run({"--trace", "5"}, &out), 0);
  EXPECT_NE(out.find("frame 0, "), std::string::npos) << out;
  EXPECT_NE(out.find("traced 5 frames in "), std::string::npos) << out;
  std::string list = coverageList("trace_bot_");
  EXPECT_EQ(list.rfind("008000 7\n008001 7\n008003 3\n008010 7\n008011 7\n008012 3\n", 0), 0u) << list;
  EXPECT_NE(list.find("00801c 3\n00801d 3\n"), std::string::npos) << list;
  EXPECT_NE(out.find("wrote "), std::string::npos);
}

// Where a file stands in place of the folder, the write still fails: said once with its path,
// and the mode ends with status 1.
TEST_F(Modes, AWriteThatStillFailsIsToldOnceAndFailsTheMode) {
  struct Case {
    const char* blocked;  // made a file instead of a folder
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"coverage", {"--trace", "2"}, "can't write " + dir / "coverage/trace_bot_"},
      {"coverage", {"--bench", "2"}, "can't write " + dir / "coverage/bench_"},
      {"build", {"--trace", "601", "--shots"}, "can't write " + dir / "build/shots_run/f000000.bmp: "},
      {"build", {"--wav", "2"}, "can't write wav files: " + dir / "build/audio_old.wav: Not a directory"},
      {"build", {"--sprites", "661"}, "can't write " + dir / "build/shots_full/f000600.bmp: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::filesystem::remove_all(dir / "coverage");
    std::filesystem::remove_all(dir / "build");
    fe_resetAll();
    fe_acceptImage(image);
    fe_writeText(dir / c.blocked, "not a folder");
    std::string out;
    EXPECT_EQ(run(c.args, &out), 1) << out;
    size_t at = out.find(c.said);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("can't write", at + 1), std::string::npos) << "said more than once:\n" << out;
    EXPECT_EQ(fe_readText(dir / c.blocked), "not a folder");
  }
  std::filesystem::remove(dir / "build");
  std::filesystem::remove(dir / "coverage");
}

TEST_F(Modes, VerifyReportsIdenticalStates) {
  struct Case {
    const char* frames;
    const char* ok;
    const char* report;
  } cases[] = {{"0", "verify OK: 0 frames identical", "0 frames in "}, {"6", "verify OK: 6 frames identical", "6 frames in "}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(run({"--verify", c.frames}, &out), 0);
    EXPECT_NE(out.find(c.ok), std::string::npos) << out;
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
  }
}

TEST_F(Modes, BenchPrintsItsReport) {
  std::string out;
  EXPECT_EQ(run({"--bench", "10"}, &out), 0);
  EXPECT_NE(out.find("10 frames in "), std::string::npos) << out;
  // The game's manifests decode whatever the test image holds at their addresses, so only the
  // report's form is fixed here.
  EXPECT_NE(out.find("% recompiled, "), std::string::npos) << out;
  EXPECT_NE(out.find("executed: "), std::string::npos) << out;
  EXPECT_NE(coverageList("bench_"), "");
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

TEST_F(Modes, WavWritesThreeConsistentFiles) {
  std::string out;
  EXPECT_EQ(run({"--wav", "5"}, &out), 0);
  EXPECT_NE(out.find("wrote " + dir / "build/audio_old.wav" + " (4000 samples)"), std::string::npos) << out;
  struct Case {
    const char* name;
    uint32_t rate;
  } files[] = {{"build/audio_old.wav", 48000}, {"build/audio_new.wav", 48000}, {"build/audio_raw.wav", 32040}};
  for (const Case& f : files) {
    std::vector<uint8_t> d;
    ASSERT_TRUE(fe_readFile(dir / f.name, &d));
    ASSERT_GE(d.size(), 44u);
    EXPECT_EQ(le32(d, 24), f.rate) << f.name;
    EXPECT_EQ(le32(d, 40), d.size() - 44) << f.name;
    EXPECT_EQ(le32(d, 4), d.size() - 8) << f.name;
  }
}

// The colour of one pixel of a screenshot, as 0xRRGGBB.
uint32_t shotPixel(const std::string& path, int x, int y) {
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  if (!s) {
    ADD_FAILURE() << "no picture " << path;
    return 0xFFFFFFFF;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
  uint32_t p = static_cast<uint32_t*>(rgb->pixels)[y * rgb->pitch / 4 + x] & 0xFFFFFF;
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(s);
  return p;
}

TEST_F(Modes, SpritesShootsFromFrame600WithTheLayersIsolated) {
  EXPECT_EQ(run({"--sprites", "601"}), 0);
  ASSERT_EQ(fe_listDir(dir / "build/shots_full"), std::vector<std::string>{"f000600.bmp"});
  ASSERT_EQ(fe_listDir(dir / "build/shots_obj"), std::vector<std::string>{"f000600.bmp"});
  // None before frame 600. The program shows no layer: the full picture is the black backdrop, the object shot the
  // magenta one; the border rows stay black in both.
  EXPECT_EQ(shotPixel(dir / "build/shots_full/f000600.bmp", 256, 240), 0x000000u);
  EXPECT_EQ(shotPixel(dir / "build/shots_obj/f000600.bmp", 256, 240), 0xFF00FFu);
  EXPECT_EQ(shotPixel(dir / "build/shots_obj/f000600.bmp", 256, 4), 0x000000u);
}

TEST_F(Modes, ControllerSelfTestPasses) {
  std::string out;
  EXPECT_EQ(run({"--test-controls"}, &out), 0) << out;
  EXPECT_NE(out.find("controls test passed"), std::string::npos) << out;
}

TEST_F(Modes, HiddenPlayTestRunsItsFramesAndSavesNothing) {
  std::filesystem::create_directory(dir / "coverage");
  std::string out;
  EXPECT_EQ(run({"--bot", "--hidden-test", "20"}, &out), 0) << out;
  EXPECT_NE(out.find("audio (new): "), std::string::npos) << out;
  // The loop ends at the first turn that starts at frame 20 or later; a turn that catches up
  // after a slow one runs up to four frames, so a loaded machine may stop a few frames late.
  size_t at = out.find(" dropped blocks in ");
  ASSERT_NE(at, std::string::npos) << out;
  unsigned frames = unsigned(std::strtoul(out.c_str() + at + 19, nullptr, 10));
  EXPECT_GE(frames, 20u) << out;
  EXPECT_LE(frames, 23u) << out;
  EXPECT_FALSE(fe_exists(dir / "tdb.srm"));
  EXPECT_TRUE(fe_listDir(dir / "coverage").empty());
}

TEST_F(Modes, PortsOutsideTheRangeNeverReachTheNetwork) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"--host", "70000", "--hidden-test", "3"}, 0, "online: Could not host: \"70000\" is not a port number"},
      {{"--host", "0", "--hidden-test", "3"}, 0, "online: Could not host: \"0\" is not a port number"},
      {{"--join", "10.0.0.1:99999", "--hidden-test", "3"}, 0, "The port after the colon must be a number"},
      {{"--nettest", "host", "65536", "10"}, 1, "online: '65536' is not a port (1..65535)"},
      {{"--nettest", "guest", "127.0.0.1:0", "10"}, 1, "online: the port in '127.0.0.1:0' is not a number"},
  };
  for (const Case& c : cases) {
    fe_resetAll();
    fe_acceptImage(image);
    std::string out;
    EXPECT_EQ(run(c.args, &out), c.status) << c.args[0];
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(out.find("online: cannot"), std::string::npos) << out;
  }
}

void offTheDiscoveryPort() { lan_port = net_test_lan_port(); }

// A nettest whose partner vanishes before the frames asked for fails, and says why.
TEST_F(Modes, NettestFailsWhenTheLinkDrops) {
  for (const char* victim : {"host", "guest"}) {
    SCOPED_TRACE(std::string("the ") + victim + " is killed");
    int port = 0;
    net_peer_close(net_peer_listen(&port));  // a port nobody listens on now
    FeChild host = fe_spawn({"--nettest", "host", std::to_string(port), "100000"}, dir.path, offTheDiscoveryPort);
    ASSERT_TRUE(fe_readUntil(&host, "waiting for player 2", 10000)) << host.text;
    FeChild guest =
        fe_spawn({"--nettest", "guest", "127.0.0.1:" + std::to_string(port), "100000"}, dir.path, offTheDiscoveryPort);
    ASSERT_TRUE(fe_readUntil(&guest, "online: connected", 15000)) << guest.text;
    SDL_Delay(300);  // some lockstep frames
    bool hostDies = std::string(victim) == "host";
    FeChild* dead = hostDies ? &host : &guest;
    FeChild* left = hostDies ? &guest : &host;
    kill(dead->pid, SIGKILL);
    fe_finish(dead);
    fe_finish(left);
    const char* role = hostDies ? "guest" : "host";
    EXPECT_EQ(left->status, 1) << left->text;
    std::string said = std::string("nettest ") + role + ": the link was lost after ";
    size_t at = left->text.find(said);
    ASSERT_NE(at, std::string::npos) << left->text;
    EXPECT_NE(left->text.find(" of 100000 frames (", at), std::string::npos) << left->text;
  }
}

// A join that fails shows the player its reason and what to do about it, never words that the
// reason belies. The window's title at that moment says what is true.
void boxesPrinted() {
  lan_port = net_test_lan_port();
  mp_message_box = [](SDL_Window* owner, Uint32, const char* title, const char* text, int) {
    std::printf("box over \"%s\": %s | %s\n", owner ? SDL_GetWindowTitle(owner) : "", title, text);
    return 1;
  };
}

TEST_F(Modes, FailedJoinTellsItsReasonInTheBox) {
  enum Host { kNobody, kHangsUp, kRefuses };
  struct Case {
    const char* name;
    Host host;
    std::vector<uint8_t> refusal;  // what a refusing host says
    std::string told;              // the box after "Could not join the game at ADDRESS.\n"
    const char* address = nullptr; // the address joined (null: 127.0.0.1:PORT)
  } cases[] = {
      {"nobody listens", kNobody, {},
       "No answer from 127.0.0.1:PORT.\nCheck the address and the port, and that the game is hosted there.\n"},
      {"a host that hangs up without a word, as an older one does", kHangsUp, {},
       "The host closed the connection (it may be running another ROM, or already have a partner).\nTry again "
       "later.\n"},
      {"a host that bars this PC", kRefuses, net_frame(MSG_REFUSE, {5, 3, 118, 0, 0, 0}),
       "The host refuses joins from this address for 118 more seconds: the last game from it ended before 10 "
       "seconds of play.\nTry again in 2 minutes.\n"},
      {"a host that plays with a partner", kRefuses, net_frame(MSG_REFUSE, {4, 0, 0, 0, 0, 0}),
       "The host refused the join: it is playing with a partner.\nTry again when their game is over.\n"},
      {"an IPv6 address", kNobody, {}, "IPv6 addresses are not taken.\nGive the host's IPv4 address or its name.\n", "::1"},
      {"an IPv6 address with a port", kNobody, {},
       "IPv6 addresses are not taken.\nGive the host's IPv4 address or its name.\n", "[::1]:7845"},
      {"an IPv6 address with its interface", kNobody, {},
       "IPv6 addresses are not taken.\nGive the host's IPv4 address or its name.\n", "fe80::1%eth0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int port = 0;
    int ls = net_peer_listen(&port);
    ASSERT_GE(ls, 0);
    if (c.host == kNobody) {
      net_peer_close(ls);
      ls = -1;
    }
    std::string address = c.address ? c.address : "127.0.0.1:" + std::to_string(port);
    FeChild play = fe_spawn({"--join", address}, dir.path, boxesPrinted);
    if (c.host != kNobody) {
      int g = net_peer_accept(ls, 15000);
      ASSERT_GE(g, 0) << play.text;
      uint8_t type;
      std::vector<uint8_t> hello;
      EXPECT_TRUE(net_peer_recv_msg(g, &type, &hello, 15000));
      if (c.host == kRefuses) {
        EXPECT_TRUE(net_peer_send(g, c.refusal));
      }
      net_peer_close(g);
    }
    ASSERT_TRUE(fe_readUntil(&play, "| Could not join", 15000)) << play.text;
    size_t box = play.text.find("| Could not join");
    size_t over = play.text.rfind("box over \"", box);
    ASSERT_NE(over, std::string::npos) << play.text;
    EXPECT_EQ(play.text.find("box over \"Tidebreaker - native", over), over) << play.text;
    EXPECT_EQ(play.text.substr(over, box - over).find("connecting"), std::string::npos)
        << "offline now: no longer connecting\n"
        << play.text;
    ASSERT_TRUE(fe_readUntil(&play, "Playing offline.\n", 5000)) << play.text;
    kill(play.pid, SIGTERM);
    fe_finish(&play);
    net_peer_close(ls);
    std::string told = c.told;
    for (size_t at; (at = told.find("PORT")) != std::string::npos;) told.replace(at, 4, std::to_string(port));
    EXPECT_NE(play.text.find("| Could not join the game at " + address + ".\n" + told + "Playing offline.\n"),
              std::string::npos)
        << play.text;
  }
}

// ---- The player's keys while a join waits ----

// In the child: a key the test asks for with a signal (SIGUSR1: Escape, SIGUSR2: F2, SIGURG: the
// window is closed), put in the window's queue as a player's, each told once it is there.
std::atomic<int> g_askedFor{0};
void askFor(int sig) { g_askedFor = sig; }
Uint32 pressWhatIsAsked(Uint32 interval, void*) {
  int sig = g_askedFor.exchange(0);
  SDL_Event e;
  SDL_zero(e);
  if (sig == SIGURG) {
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    std::printf("test: the window is closed\n");
  } else if (sig) {
    e.key.keysym.scancode = sig == SIGUSR1 ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_F2;
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    std::printf("test: %s pressed\n", sig == SIGUSR1 ? "Escape" : "F2");
  }
  return interval;
}
void keysOnSignals() {
  boxesPrinted();
  for (int sig : {SIGUSR1, SIGUSR2, SIGURG}) signal(sig, askFor);
  SDL_AddTimer(5, pressWhatIsAsked, nullptr);
}

// In the child too: a network of its own, whose name server tells when it is asked and never
// answers (where the machine gives it none, the child says so and ends).
void keysOnSignalsAndASilentNameServer() {
  std::string why;
  int dns = dns_own_network(&why) ? dns_listen() : -1;
  if (dns < 0) {
    std::printf("test: no network of its own (%s)\n", why.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  std::thread([dns] {
    DnsQuery q;
    while (!dns_next_query(dns, &q, 1000)) {
    }
    std::printf("test: the name server was asked for %s\n", q.name.c_str());
    std::fflush(stdout);
  }).detach();
  keysOnSignals();
}

// The state of a console of the installed image, as a host sends it (the delay first).
std::vector<uint8_t> hostState(const std::string& folder) {
  std::snprintf(g_base, sizeof(g_base), "%s", folder.c_str());
  EXPECT_TRUE(loadRom((folder + ROM_STANDARD_NAME).c_str()));
  FeCapture quiet;
  Snes* snes = newSnes();
  quiet.finish();
  std::vector<uint8_t> state(1 + size_t(snes_saveState(snes, nullptr)));
  state[0] = 3;
  snes_saveState(snes, state.data() + 1);
  snes_free(snes);
  return state;
}

// Escape during a join ends the program at once, as closing the window (or a signal) does,
// whether the join waits for the host's name, its connection or the state: no box, nothing
// played, and the line says that the join was given up. A signal ends it before any play: its
// last line says so.
TEST_F(Modes, EscapeOrClosingTheWindowDuringAJoinEndsTheProgramAtOnce) {
  enum Stage { kLookingUp, kConnecting, kTakingTheState };
  struct Case {
    const char* name;
    Stage stage;
    int signal;
    const char* line;
  } cases[] = {
      {"Escape while the name is looked up", kLookingUp, SIGUSR1,
       "online: the join was given up before the host answered\n"},
      {"SIGTERM while the name is looked up", kLookingUp, SIGTERM,
       "online: the join was given up before the host answered\n"},
      {"Escape while the connection is made", kConnecting, SIGUSR1,
       "online: the join was given up before the host answered\n"},
      {"the window closed while the connection is made", kConnecting, SIGURG,
       "online: the join was given up before the host answered\n"},
      {"Escape while the state comes", kTakingTheState, SIGUSR1,
       "online: the join was given up before the game arrived; two early ends within 10 minutes make the host "
       "refuse joins from this address for 2 minutes\n"},
      {"SIGTERM while the state comes", kTakingTheState, SIGTERM,
       "online: the join was given up before the game arrived; two early ends within 10 minutes make the host "
       "refuse joins from this address for 2 minutes\n"},
  };
  std::vector<uint8_t> state = hostState(dir.path);
  std::vector<uint8_t> msg = net_frame(MSG_STATE, state);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int port = 0, filler = -1, ls = -1;
    if (c.stage == kConnecting) ls = net_peer_unanswering(&port, &filler);
    if (c.stage == kTakingTheState) ls = net_peer_listen(&port);
    ASSERT_TRUE(c.stage == kLookingUp || ls >= 0);
    FeChild play = c.stage == kLookingUp
                       ? fe_spawn({"--join", "gamehost.lan"}, dir.path, keysOnSignalsAndASilentNameServer)
                       : fe_spawn({"--join", "127.0.0.1:" + std::to_string(port)}, dir.path, keysOnSignals);
    const char* waiting =
        c.stage == kLookingUp ? "test: the name server was asked for gamehost.lan\n" : "online: connecting to";
    if (!fe_readUntil(&play, waiting, 15000) && play.text.find("test: no network of its own") != std::string::npos) {
      std::printf("%s: skipped, %s", c.name, play.text.c_str() + play.text.find("no network"));
      fe_finish(&play);
      continue;
    }
    ASSERT_NE(play.text.find(waiting), std::string::npos) << play.text;
    std::atomic<bool> over{false};
    std::thread host;
    if (c.stage == kTakingTheState) {
      int g = net_peer_accept(ls, 15000);
      ASSERT_GE(g, 0) << play.text;
      uint8_t type;
      std::vector<uint8_t> hello;
      ASSERT_TRUE(net_peer_recv_msg(g, &type, &hello, 15000));
      // 4 KiB a second: the join goes on for as long as the test needs.
      host = std::thread([&, g] {
        for (size_t sent = 0; !over && sent + 4096 < msg.size(); sent += 4096) {
          if (!net_peer_send(g, std::vector<uint8_t>(msg.begin() + long(sent), msg.begin() + long(sent) + 4096))) break;
          for (int i = 0; i < 100 && !over; i++) SDL_Delay(10);
        }
        net_peer_close(g);
      });
      SDL_Delay(300);
    }
    kill(play.pid, c.signal);
    if (c.signal != SIGTERM) {
      EXPECT_TRUE(fe_readUntil(&play, "test: ", 15000)) << play.text;
    }
    bool ended = fe_readUntil(&play, c.signal == SIGTERM ? "nothing was played, and nothing is saved\n" : "dropped blocks in",
                              30000);
    over = true;
    if (host.joinable()) host.join();
    if (!ended) kill(play.pid, SIGKILL);
    fe_finish(&play);
    net_peer_close(filler);
    net_peer_close(ls);
    EXPECT_TRUE(ended) << play.text;
    EXPECT_EQ(play.status, 0) << play.text;
    EXPECT_NE(play.text.find(c.line), std::string::npos) << play.text;
    EXPECT_EQ(play.text.find("Could not join"), std::string::npos) << "nothing to tell\n" << play.text;
    EXPECT_EQ(play.text.find("online: connected"), std::string::npos) << play.text;
    EXPECT_EQ(play.text.find("no answer"), std::string::npos) << play.text;
    EXPECT_EQ(play.text.find("too slowly"), std::string::npos) << play.text;
  }
}

// A key pressed while a join waits does nothing after it either: F2 during the join leaves the
// console filter on, while F2 once the game runs switches it off.
TEST_F(Modes, AKeyPressedDuringAJoinDoesNothingAfterIt) {
  std::vector<uint8_t> msg = net_frame(MSG_STATE, hostState(dir.path));
  int port = 0;
  int ls = net_peer_listen(&port);
  ASSERT_GE(ls, 0);
  FeChild play = fe_spawn({"--join", "127.0.0.1:" + std::to_string(port)}, dir.path, keysOnSignals);
  int g = net_peer_accept(ls, 15000);
  ASSERT_GE(g, 0) << play.text;
  uint8_t type;
  std::vector<uint8_t> said;
  ASSERT_TRUE(net_peer_recv_msg(g, &type, &said, 15000));
  ASSERT_TRUE(net_peer_send(g, std::vector<uint8_t>(msg.begin(), msg.begin() + 1000)));
  SDL_Delay(200);
  kill(play.pid, SIGUSR2);
  ASSERT_TRUE(fe_readUntil(&play, "test: F2 pressed", 15000)) << play.text;
  ASSERT_TRUE(net_peer_send(g, std::vector<uint8_t>(msg.begin() + 1000, msg.end())));
  // The guest's first input comes from its play loop: the game runs.
  ASSERT_TRUE(net_peer_recv_msg(g, &type, &said, 15000)) << play.text;
  EXPECT_EQ(type, MSG_INPUT);
  size_t pressedOnce = play.text.size();
  kill(play.pid, SIGUSR2);
  EXPECT_TRUE(fe_readUntil(&play, "console DAC filter", 15000)) << play.text;
  kill(play.pid, SIGTERM);
  fe_finish(&play);
  net_peer_close(g);
  net_peer_close(ls);
  EXPECT_NE(play.text.find("online: connected, playing as player 2"), std::string::npos) << play.text;
  size_t toggled = play.text.find("console DAC filter");
  EXPECT_GT(toggled, pressedOnce) << "not the F2 of the join\n" << play.text;
  EXPECT_EQ(play.text.find("console DAC filter off\n"), toggled) << play.text;
  EXPECT_EQ(play.text.find("console DAC filter", toggled + 1), std::string::npos) << "once\n" << play.text;
}

// In a child whose game something ends within a few frames: one still running long after says so
// and ends, rather than wait for the test runner's limit.
void endsStuckGame(int shown) {
  if (shown != 300) return;
  std::printf("test: the game still runs after %d frames\n", shown);
  std::fflush(stdout);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

// Escape held on from a box answered before play, be it the box about the battery file or the
// one asking for the image at start: its repeats come to the game window as presses (SDL never
// saw it go down, only the system tells that it is held), and they end nothing; once released,
// Escape pressed again quits.
std::string g_pickedImage;
void escapeHeldFromTheBox() {
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char*, int) {
    std::printf("box answered: %s\n", title);
    return 1;
  };
  mp_file_picker = [](char* out, int n) {
    std::snprintf(out, size_t(n), "%s", g_pickedImage.c_str());
    return 1;
  };
  controls_systemKeys = [](SDL_Window*, uint8_t* down) {
    static int asked = 0;
    auto press = [] {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
      e.key.keysym.sym = SDLK_ESCAPE;
      SDL_PushEvent(&e);
    };
    std::memset(down, 0, SDL_NUM_SCANCODES);
    asked++;
    if (asked < 6) down[SDL_SCANCODE_ESCAPE] = 1;
    if (asked == 1) press();  // its first repeat
    if (asked == 6) {
      std::printf("Escape released and pressed again\n");
      press();
    }
    return true;
  };
  fe_afterFrame = endsStuckGame;
}

TEST_F(Modes, EscapeStillDownFromABoxBeforePlayEndsNothingUntilPressedAgain) {
  struct Case {
    const char* name;
    bool installed;
    size_t battery;  // bytes of a battery file already there (8192 is the game's own size)
    const char* box;
  } cases[] = {
      {"the battery box", true, 5000, "Tidebreaker - online play"},
      {"the image asked for at start", false, 8192, "Tidebreaker"},
  };
  std::filesystem::remove(dir / ROM_STANDARD_NAME);  // the folders' parent: looked in too
  g_pickedImage = dir / "mine.sfc";
  fe_writeFile(g_pickedImage, image);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = dir / c.name + "/";
    std::filesystem::create_directories(folder);
    if (c.installed) fe_writeFile(folder + ROM_STANDARD_NAME, image);
    fe_writeFile(folder + "tdb.srm", std::vector<uint8_t>(c.battery, 0));
    FeChild play = fe_spawn({}, folder, escapeHeldFromTheBox);
    fe_finish(&play);
    const std::string& out = play.text;
    EXPECT_EQ(play.status, 0) << out;
    size_t box = out.find(std::string("box answered: ") + c.box + "\n"),
           again = out.find("Escape released and pressed again\n"), end = out.find("audio (new): ");
    ASSERT_NE(box, std::string::npos) << out;
    ASSERT_NE(again, std::string::npos) << "the repeat ended the game\n" << out;
    ASSERT_NE(end, std::string::npos) << out;
    EXPECT_LT(box, again) << out;
    EXPECT_LT(again, end) << "the press again ended it\n" << out;
    EXPECT_EQ(out.find("test: the game still runs"), std::string::npos) << "the press again ended nothing\n" << out;
  }
}

// Alt with Return, or with the keypad's Enter, in the game itself (no menu open, no dialog) is full
// screen: the bar is hidden there.
SDL_Scancode g_enterKey = SDL_SCANCODE_RETURN;
void altEnterInTheGame() {
  fe_afterFrame = [](int shown) {
    auto key = [](SDL_Scancode sc, bool down) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = sc;
      e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
      e.key.keysym.mod = sc == SDL_SCANCODE_LALT && !down ? 0 : KMOD_LALT;
      SDL_PushEvent(&e);
    };
    if (shown == 30) {
      std::printf("test: the bar shown before: %d\n", mp_menu_shown() ? 1 : 0);
      key(SDL_SCANCODE_LALT, true);
      key(g_enterKey, true);
      key(g_enterKey, false);
      key(SDL_SCANCODE_LALT, false);
    }
    if (shown == 60) {
      std::printf("test: the bar shown after: %d\n", mp_menu_shown() ? 1 : 0);
      std::fflush(stdout);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
}

TEST_F(Modes, AltWithEitherEnterInTheGameIsFullScreen) {
  for (SDL_Scancode enter : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
    SCOPED_TRACE(SDL_GetScancodeName(enter));
    g_enterKey = enter;
    FeChild play = fe_spawn({}, dir.path, altEnterInTheGame);
    fe_finish(&play);
    EXPECT_EQ(play.status, 0) << play.text;
    EXPECT_NE(play.text.find("test: the bar shown before: 1\n"), std::string::npos) << play.text;
    EXPECT_NE(play.text.find("test: the bar shown after: 0\n"), std::string::npos) << "no full screen\n" << play.text;
  }
}

// The game window closed behind a start-up box (its close button, with a window manager that lets
// it be clicked while the box in a window of its own is up): SDL sends no quit, as the box's window
// is still there, and the close waits in the queue. The box stays up (the close is not its own);
// once the box is answered the game ends, as Escape ends it, having played nothing.
int (*g_realBox)(SDL_Window*, Uint32, const char*, const char*, int) = nullptr;
void closedBehindTheBox() {
  mp_windows_seen = [] { return true; };  // as if the player saw the box
  g_realBox = mp_message_box;
  mp_message_box = [](SDL_Window* owner, Uint32 icon, const char* title, const char* text, int okCancel) {
    for (Uint32 id = 1; id < 64; id++) {
      SDL_Window* w = SDL_GetWindowFromID(id);
      if (!w || std::strncmp(SDL_GetWindowTitle(w), "Tidebreaker", 11) != 0) continue;
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = id;
      SDL_PushEvent(&e);
    }
    int answer = g_realBox(owner, icon, title, text, okCancel);
    std::printf("box answered: %s: %d\n", title, answer);
    return answer;
  };
  // The player reads the box a while (its frames see the game window's close), then presses OK.
  mp_box_tick = [](mp_box* b) {
    static int ticks = 0;
    if (++ticks < 30) return;
    std::printf("test: the box is still up after the close\n");
    b->result = 1;
  };
  fe_afterFrame = endsStuckGame;
}

TEST_F(Modes, TheGameWindowClosedBehindAStartUpBoxEndsTheGameOnceTheBoxIsAnswered) {
  fe_writeFile(dir / "tdb.srm", std::vector<uint8_t>(5000, 0));  // a battery set aside: a box at start
  FeChild play = fe_spawn({}, dir.path, closedBehindTheBox);
  fe_finish(&play);
  const std::string& out = play.text;
  EXPECT_EQ(play.status, 0) << out;
  EXPECT_NE(out.find("test: the box is still up after the close\n"), std::string::npos) << out;
  EXPECT_NE(out.find("box answered: Tidebreaker - online play: 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("test: the game still runs"), std::string::npos) << "the close was lost\n" << out;
  EXPECT_NE(out.find("audio (new): "), std::string::npos) << out;
}

// Without a display SDL comes up drawing off screen, where the game would play on unseen: the
// player is told so and how to give one, and the program ends with status 1. A driver that shows
// nothing is taken when asked for by name (the tests' own dummy driver among them).
const char* g_videoDriver;  // SDL_VIDEODRIVER in the child, null for none
const char* g_xDisplay;     // DISPLAY in the child, null for none
void videoAsGiven() {
  if (g_videoDriver) setenv("SDL_VIDEODRIVER", g_videoDriver, 1);
  else unsetenv("SDL_VIDEODRIVER");
  if (g_xDisplay) setenv("DISPLAY", g_xDisplay, 1);
  else unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Where it finds no display SDL falls back to its off-screen driver; this stands in for that
  // search, which on a machine with a display would find it.
  if (!g_videoDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

TEST_F(Modes, WithoutADisplayThePlayerIsToldHowToGiveOne) {
  const std::string how =
      ", so nobody would see the game. Start it in a desktop session, or give it the display to show its window "
      "on: DISPLAY=:0 (X11; ssh -X brings yours along) or WAYLAND_DISPLAY=wayland-0 (Wayland) before the command. "
      "SDL_VIDEODRIVER=dummy runs it without a window on purpose.\n";
  struct Case {
    const char* name;
    const char* driver;
    const char* display;
    const char* told;  // the reason given, null when the game plays
    bool firstStart;   // no image installed yet, nothing given: the start would ask for it
  } cases[] = {
      {"no display named", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set", false},
      {"a display that cannot be opened", nullptr, ":4711\x1b[2J", "the display DISPLAY=:4711\\x1b[2J cannot be opened",
       false},
      {"the first start, before it asks for the image", nullptr, nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set",
       true},
      {"asked for drawing off screen", "offscreen", nullptr, nullptr, false},
      {"asked for by another spelling", "OffScreen", nullptr, nullptr, false},
      {"asked for after another that is not there", "x11,offscreen", nullptr, nullptr, false},
      {"asked for the dummy driver", "dummy", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_videoDriver = c.driver;
    g_xDisplay = c.display;
    if (c.firstStart) std::filesystem::remove(dir / ROM_STANDARD_NAME);
    else install();
    FeChild play = fe_spawn(c.firstStart ? std::vector<std::string>{} : std::vector<std::string>{"--hidden-test", "3"},
                            dir.path, videoAsGiven);
    fe_finish(&play);
    const std::string& out = play.text;
    if (c.told) {
      EXPECT_EQ(play.status, 1) << out;
      EXPECT_EQ(out, std::string("window: no display found (") + c.told + ")" + how);
      EXPECT_EQ(fe_listDir(dir.path), c.firstStart ? std::vector<std::string>{}
                                                   : std::vector<std::string>{ROM_STANDARD_NAME})
          << "nothing written beside the program";
    } else {
      EXPECT_EQ(play.status, 0) << out;
      EXPECT_NE(out.find(" dropped blocks in "), std::string::npos) << out;
      EXPECT_EQ(out.find("no display"), std::string::npos) << out;
    }
  }
  EXPECT_TRUE(play_noDisplay("evdev", nullptr)) << "the dummy driver that reads the keyboard's devices";
  EXPECT_FALSE(play_noDisplay("x11", nullptr));
  EXPECT_FALSE(play_noDisplay("KMSDRM", ""));
  EXPECT_TRUE(play_noDisplay("offscreen", "offscreenx,dummy"));
}

// A battery save that fails as the game ends (here the disk fills: the file size limit stands in,
// and the program itself keeps it from ending the process). At a quit the player asked for (the
// window closed, Escape tapped or held), a box asks whether to try again, and a player who frees
// space keeps the play; after a signal, or where no box can be seen, nothing waits and the line
// says it was not saved. At Leave the game goes on in a new copy: the box's other answer says so. A
// play not saved ends the program with a failure.
enum QuitKey { NO_KEY, ESCAPE_TAPPED, ESCAPE_HELD };
// The quit given on and on after the one that ended the game (as the player who holds Alt+F4 down, or
// clicks the close button or taps Escape on, does), on the box's clock from that one on: the window's
// close every 40 ms until 2 s, or as a window manager repeats Alt+F4 held down (again 660 ms later,
// then 25 a second until 2 s); the close, Escape or a click on the box's close box every 250 ms until
// 2 s. Then, once the box takes answers again (a second after the last), the window closed once more;
// or once 0.7 s after the last (while the box still holds) and again 0.4 s after that (once it takes
// answers).
enum Repeats { QUIT_ONCE, EVERY_40MS, AS_ALT_F4_HELD, EVERY_250MS };
enum Then { THEN_ANSWER, THEN_CLOSE, THEN_CLOSE_TWICE };
struct FullDiskQuit {
  bool bySignal = false;
  // Of the box: 1 "Try again" (space is freed first), 0 "Quit without saving", -1 the real box where
  // nobody sees it, 2 the real box as the player sees it: read a while, then space freed and Return.
  int answer;
  bool leaves = false;  // the player chooses Leave instead of closing the window
  QuitKey key = NO_KEY;  // the player quits by Escape instead
  bool changed = false;  // another program writes the battery file meanwhile: the play goes beside it
  // The key or the close that quit given again while the save is tried (it waits in the queue as
  // the box comes up), and once more as the box is first on the screen.
  bool twice = false;
  // Given again once the box has been on the screen 0.6 s (a slow double tap), on the box's clock.
  bool late = false;
  // A signal while the box is up (after space was freed, where `freed`), in place of the answer.
  bool signalInBox = false, freed = false;
  Repeats repeats = QUIT_ONCE;
  Then then = THEN_ANSWER;
  bool closeBox = false;  // the quit given again by a click on the box's close box
  // That signal followed at once by another, as the system sends one end (SIGTERM, then SIGHUP).
  bool signalTwice = false;
};
FullDiskQuit g_fullDisk;

// The box's clock, which the test moves on.
Uint32 g_boxNow = 1000;

// The game window's, as SDL tells its close.
Uint32 gameWindowId() {
  for (Uint32 id = 1; id < 64; id++)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (std::strcmp(SDL_GetWindowTitle(w), "Tidebreaker - native") == 0) return id;
  return 0;
}

// The quit as the player gives it: the window's close (SDL tells the close of the window, then the
// quit it brings as the last window's), or Escape tapped (given again, a double tap or a second
// click on the close button).
void giveTheQuit() {
  if (g_fullDisk.key == NO_KEY) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = gameWindowId();
    SDL_PushEvent(&close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return;
  }
  fe_pushKey(SDL_SCANCODE_ESCAPE, true);
  fe_pushKey(SDL_SCANCODE_ESCAPE, false);
}
int (*g_realQuestion)(SDL_Window*, Uint32, const char*, const char*, const char*, const char*) = nullptr;

// Escape as the system holds it (a held one is down until the box lets it go).
bool g_escapeDown = false;

// Once the game has played a frame, the player closes the window, leaves, or presses Escape.
void quitAfterAFrame(int shown) {
  if (shown != 1) return;
  if (g_fullDisk.changed) fe_writeText(g_base + std::string("tdb.srm"), std::string(8192, 0x66));
  if (g_fullDisk.leaves) {
    mp_post_command(MP_ID_LEAVE, false);
    return;
  }
  if (g_fullDisk.key != NO_KEY) {
    // Pressed once the picture is on the screen: it comes as the loop looks for the player's keys.
    fe_afterPresent = [] {
      fe_afterPresent = nullptr;
      fe_pushKey(SDL_SCANCODE_ESCAPE, true);
      if (g_fullDisk.key == ESCAPE_TAPPED) {
        fe_pushKey(SDL_SCANCODE_ESCAPE, false);
      } else {
        g_escapeDown = true;
        for (int i = 0; i < 3; i++) fe_pushKey(SDL_SCANCODE_ESCAPE, true, true);  // its repeats
      }
    };
    return;
  }
  giveTheQuit();  // (the window closed)
}

void freeTheDisk() {
  rlimit room;
  getrlimit(RLIMIT_FSIZE, &room);
  room.rlim_cur = room.rlim_max;
  setrlimit(RLIMIT_FSIZE, &room);
}

// A click on the close box of the box over the game window (as the last frame drew it).
void clickTheCloseBox() {
  ImGuiWindow* box = ImGui::FindWindowByName("Tidebreaker##box");
  SDL_Window* window = SDL_GetWindowFromID(gameWindowId());
  if (!box || !window) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  ImRect bar = box->TitleBarRect();
  int x = int(bar.Max.x - style.FramePadding.x - ImGui::GetFontSize() / 2), y = int(bar.GetCenter().y);
  SDL_WarpMouseInWindow(window, x, y);
  SDL_Event e = {};
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  for (bool down : {true, false}) {
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
}

// When the quit comes again after the one that ended the game (which comes as the box's clock says
// 1000), in milliseconds from that one.
const Uint32 kQuitAt = 1000;
std::vector<Uint32> quitsAgain() {
  std::vector<Uint32> at;
  Uint32 every = g_fullDisk.repeats == EVERY_250MS ? 250 : 40;
  for (Uint32 t = g_fullDisk.repeats == AS_ALT_F4_HELD ? 660 : every; t <= 2000; t += every) at.push_back(t);
  if (g_fullDisk.then == THEN_CLOSE) at.push_back(3100);
  if (g_fullDisk.then == THEN_CLOSE_TWICE) at.insert(at.end(), {2700, 3100});
  return at;
}

// A turn of the box as the quit comes again and again: the clock moves on 40 ms at most a turn, and
// stops at each time the quit comes and a second after each; whenever the box takes answers again,
// that is told with the time. Once the quits are over and the box takes answers, space is freed and
// Return pressed.
void quitsOnAndOn(mp_box* b) {
  static std::vector<Uint32> at = quitsAgain();
  static size_t next = 0;
  static bool wasHeld = true, answered = false;
  Uint32 since = g_boxNow - kQuitAt;
  if (wasHeld && !b->held) std::printf("test: the box takes answers %u ms after the quit\n", since);
  wasHeld = b->held;
  if (next < at.size() || (b->held && since < 8000)) {
    Uint32 to = since + 40;
    for (Uint32 t : at) {
      if (t > since) to = std::min(to, t);
      if (t + 1000 > since) to = std::min(to, t + 1000);
    }
    g_boxNow = kQuitAt + to;
    if (next < at.size() && to == at[next]) {
      next++;
      if (g_fullDisk.closeBox) clickTheCloseBox();
      else giveTheQuit();
    }
    return;
  }
  if (answered) return;
  answered = true;
  if (b->held) {
    std::printf("test: the box still takes no answer %u ms after the quit\n", since);
    fe_raise(SIGTERM);
    return;
  }
  std::printf("test: the box is still up: %s\n", b->yes ? b->yes : "OK");
  freeTheDisk();
  fe_pushKey(SDL_SCANCODE_RETURN, true);
  fe_pushKey(SDL_SCANCODE_RETURN, false);
}

void fullDiskAndBoxesPrinted() {
  if (!g_fullDisk.changed) {
    rlimit r;
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = 4096;  // the battery is 8 KiB
    setrlimit(RLIMIT_FSIZE, &r);
  }
  if (g_fullDisk.answer == 2) {
    // The real boxes, over the game window, as the player sees them: a held Escape is let go while
    // the box is up; the box stays up until the player, having read it, presses Return.
    mp_windows_seen = [] { return true; };
    controls_systemKeys = [](SDL_Window*, uint8_t* down) {
      std::memset(down, 0, SDL_NUM_SCANCODES);
      down[SDL_SCANCODE_ESCAPE] = g_escapeDown;
      return true;
    };
    mp_box_tick = [](mp_box* b) {
      if (g_fullDisk.repeats != QUIT_ONCE) return quitsOnAndOn(b);
      static int ticks = 0;
      ++ticks;
      if (ticks == 3 && g_escapeDown) {
        g_escapeDown = false;
        fe_pushKey(SDL_SCANCODE_ESCAPE, false);
      }
      if (g_fullDisk.twice && ticks == 5) giveTheQuit();  // (on the screen a few frames)
      if (g_fullDisk.twice && ticks == 20) mp_box_hold_ms = 0;
      if (g_fullDisk.late && ticks == 5) g_boxNow += 600;
      if (g_fullDisk.late && ticks == 8) giveTheQuit();  // (once the box has seen its clock move on)
      if (g_fullDisk.late && ticks == 20) g_boxNow += 400;
      // (read a while, and once its buttons take an answer)
      static bool answered = false;
      if (ticks < 30 || b->held || answered) return;
      answered = true;
      std::printf("test: the box is still up: %s\n", b->yes ? b->yes : "OK");
      if (g_fullDisk.signalInBox) {
        if (g_fullDisk.freed) freeTheDisk();
        fe_raise(SIGTERM);
        if (g_fullDisk.signalTwice) fe_raise(SIGHUP);
        return;
      }
      freeTheDisk();
      fe_pushKey(SDL_SCANCODE_RETURN, true);
      fe_pushKey(SDL_SCANCODE_RETURN, false);
    };
  } else {
    mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
      std::printf("box: %s | %s\n", title, text);
      return 1;
    };
  }
  if (g_fullDisk.late || g_fullDisk.repeats != QUIT_ONCE) mp_box_ticks = [] { return g_boxNow; };
  if (g_fullDisk.twice) {
    // The box holds its answers until the player has given the quit again thrice (no clock tells
    // how far a loaded machine has come in half a second).
    mp_box_hold_ms = 1u << 30;
    g_realQuestion = mp_question_box;
    mp_question_box = [](SDL_Window* owner, Uint32 icon, const char* title, const char* text, const char* yes,
                         const char* no) {
      giveTheQuit();
      fe_afterPresent = [] {
        fe_afterPresent = nullptr;
        giveTheQuit();
      };
      return g_realQuestion(owner, icon, title, text, yes, no);
    };
  }
  if (g_fullDisk.answer >= 0 && g_fullDisk.answer != 2)
    mp_question_box = [](SDL_Window*, Uint32, const char* title, const char* text, const char* yes, const char* no) {
      std::printf("question: %s | %s | %s / %s\n", title, text, yes, no);
      if (g_fullDisk.answer == 1) freeTheDisk();
      return g_fullDisk.answer;
    };
  fe_afterFrame = g_fullDisk.bySignal ? fe_tellFirstFrame : quitAfterAFrame;
  mp_relaunch_program = "/bin/true";  // the copy Leave starts
}

TEST_F(Modes, AFailedBatterySaveAtTheEndAsksToTryAgainUnlessNothingCanWait) {
  image = fe_buildImageThatPlays();
  fe_acceptImage(image);
  install();
  std::string path = dir / "tdb.srm", played(8192, 0x5A);
  played[0] = char(0xA5);
  std::string line = "can't write " + path + ": File too large";
  std::string ask = "\n\nTry again once that is put right (space freed on the disk, say, or the file made writable), "
                    "or quit without saving this play's battery memory.";
  std::string askAtLeave = "\n\nTry again once that is put right (space freed on the disk, say, or the file made "
                           "writable), or go on without saving this play's battery memory.";
  struct Case {
    const char* name;
    FullDiskQuit how;
    bool hadFile;
    bool saved;
    std::string told;  // after the failed save's line
  } cases[] = {
      {"a signal", {true, 0}, true, false,
       "battery: not saved: the game was asked to end by a signal, so it did not wait to try again\n"},
      {"the player tries again", {false, 1}, true, true,
       "question: Tidebreaker | " + line + "\nThe file on disk is left as it was." + ask +
           " | Try again / Quit without saving\nbattery: trying again\n"},
      {"the player quits without saving", {false, 0}, true, false,
       "question: Tidebreaker | " + line + "\nThe file on disk is left as it was." + ask +
           " | Try again / Quit without saving\nbattery: not saved: quit without saving\n"},
      {"no file was there", {false, 0}, false, false,
       "question: Tidebreaker | " + line + ask + " | Try again / Quit without saving\nbattery: not saved: quit without "
                                                 "saving\n"},
      {"no box can be seen", {false, -1}, true, false,
       "window: Tidebreaker: " + line + "\nThe file on disk is left as it was." + ask +
           "\n(not shown: no window can be seen on this video driver; taken as Quit without saving)\nbattery: not "
           "saved: quit without saving\n"},
      {"at Leave the player goes on without saving", {false, 0, true}, true, false,
       "question: Tidebreaker | " + line + "\nThe file on disk is left as it was." + askAtLeave +
           " | Try again / Go on without saving\nbattery: not saved: go on without saving\n"},
      // The Escape that quit is the game's: the real box waits for what the player does while it is up.
      {"Escape tapped: the box waits, and Try again saves once space is freed", {false, 2, false, ESCAPE_TAPPED}, true,
       true, "test: the box is still up: Try again\nbattery: trying again\n"},
      {"Escape held into the box: the same", {false, 2, false, ESCAPE_HELD}, true, true,
       "test: the box is still up: Try again\nbattery: trying again\n"},
      {"the window closed: the same", {false, 2}, true, true,
       "test: the box is still up: Try again\nbattery: trying again\n"},
      // Given again before the box is up, and as it comes: no answer the player read.
      {"Escape tapped twice: the same", {false, 2, false, ESCAPE_TAPPED, false, true}, true, true,
       "test: the box is still up: Try again\nbattery: trying again\n"},
      {"the window closed twice: the same", {false, 2, false, NO_KEY, false, true}, true, true,
       "test: the box is still up: Try again\nbattery: trying again\n"},
      // Given again once the box has been up a while, as a slow double tap or click does: still no answer.
      {"Escape tapped again 0.6 s into the box: the same", {false, 2, false, ESCAPE_TAPPED, false, false, true}, true,
       true, "test: the box is still up: Try again\nbattery: trying again\n"},
      {"the window closed again 0.6 s into the box: the same", {false, 2, false, NO_KEY, false, false, true}, true,
       true, "test: the box is still up: Try again\nbattery: trying again\n"},
      // Asked to end while the box asks: one more try, without waiting, which saves where space was freed.
      {"a signal while the box asks, space freed: the last try saves",
       {false, 2, false, NO_KEY, false, false, false, true, true}, true, true,
       "test: the box is still up: Try again\nbattery: saved on a last try as the game was asked to end by a signal\n"},
      {"SIGTERM and SIGHUP back to back while the box asks, space freed: the one end's last try saves",
       {.answer = 2, .signalInBox = true, .freed = true, .signalTwice = true}, true, true,
       "test: the box is still up: Try again\nbattery: saved on a last try as the game was asked to end by a signal\n"},
      {"a signal while the box asks: not saved", {false, 2, false, NO_KEY, false, false, false, true, false}, true,
       false,
       "test: the box is still up: Try again\ncan't write " + path + ": File too large\nbattery: not saved: the game "
       "was asked to end by a signal\n"},
      // Given on and on, each within half a second of the one before: the player still quitting. The box
      // takes answers a second after the last, and waits for what the player does then.
      {"the window closed every 40 ms for 2 s: the box takes answers a second after the last close",
       {.answer = 2, .repeats = EVERY_40MS}, true, true,
       "test: the box takes answers 3000 ms after the quit\ntest: the box is still up: Try again\nbattery: trying "
       "again\n"},
      {"the close as a window manager repeats Alt+F4 held down for 2 s: the same",
       {.answer = 2, .repeats = AS_ALT_F4_HELD}, true, true,
       "test: the box takes answers 2980 ms after the quit\ntest: the box is still up: Try again\nbattery: trying "
       "again\n"},
      {"Escape tapped every 250 ms for 2 s: the same", {.answer = 2, .key = ESCAPE_TAPPED, .repeats = EVERY_250MS},
       true, true,
       "test: the box takes answers 3000 ms after the quit\ntest: the box is still up: Try again\nbattery: trying "
       "again\n"},
      // (a click on the close box is its button's release, which the box takes at the turn after)
      {"the box's close box clicked every 250 ms for 2 s: the same",
       {.answer = 2, .repeats = EVERY_250MS, .closeBox = true}, true, true,
       "test: the box takes answers 3040 ms after the quit\ntest: the box is still up: Try again\nbattery: trying "
       "again\n"},
      // A close that comes later than half a second after the one before, once the box takes answers, is one.
      {"the closes over, the window closed again once the box takes answers: that answers it",
       {.answer = 2, .repeats = EVERY_40MS, .then = THEN_CLOSE}, true, false,
       "test: the box takes answers 3000 ms after the quit\nbattery: not saved: quit without saving\n"},
      // Later than half a second after the one before, it holds the box no longer; the next one within half a
      // second of it does, also once the box takes answers.
      {"a close 0.7 s after the last, and another 0.4 s later: the box holds again until a second after it",
       {.answer = 2, .repeats = EVERY_40MS, .then = THEN_CLOSE_TWICE}, true, true,
       "test: the box takes answers 3000 ms after the quit\ntest: the box takes answers 4100 ms after the quit\n"
       "test: the box is still up: Try again\nbattery: trying again\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    if (c.hadFile) fe_writeFile(path, std::vector<uint8_t>(8192, 0x5A));
    struct stat before = {};
    stat(path.c_str(), &before);
    g_fullDisk = c.how;
    FeChild play = fe_spawn({}, dir.path, fullDiskAndBoxesPrinted);
    if (c.how.bySignal) {
      ASSERT_TRUE(fe_readUntil(&play, fe_firstFrame, 180000)) << play.text;
      kill(play.pid, SIGTERM);  // the loop ends and the battery is saved
    }
    fe_finish(&play);
    EXPECT_EQ(play.status, c.saved ? 0 : 1) << play.text;
    size_t at = play.text.find("\n" + line + "\n");
    ASSERT_NE(at, std::string::npos) << play.text;
    EXPECT_EQ(play.text.substr(at + line.size() + 2, c.told.size()), c.told) << play.text;
    EXPECT_EQ(play.text.find("box: "), std::string::npos) << play.text;
    struct stat after = {};
    bool there = stat(path.c_str(), &after) == 0;
    if (c.saved) {
      EXPECT_TRUE(there);
      EXPECT_NE(after.st_ino, before.st_ino) << "written anew";
      EXPECT_EQ(play.text.find("\ncan't write", at + 1), std::string::npos) << "the second try worked\n" << play.text;
    } else {
      EXPECT_EQ(there, c.hadFile);
      if (there) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "the old file is untouched";
      }
    }
    if (there) {
      EXPECT_TRUE(fe_readText(path) == (c.saved ? played : std::string(8192, 0x5A))) << "the play saved, or the file left";
    }
    for (const std::string& name : fe_listDir(dir.path)) EXPECT_EQ(name.rfind("tdb.srm.", 0), std::string::npos) << name;
  }
}

// The box that tells of a play kept beside a battery file that changed while the game ran (another
// program wrote it) waits for the player however the game was quit: the Escape that quit answers
// nothing in it.
TEST_F(Modes, TheBoxOfAPlayKeptBesideWaitsWhicheverWayTheGameWasQuit) {
  image = fe_buildImageThatPlays();
  fe_acceptImage(image);
  install();
  std::string path = dir / "tdb.srm", played(8192, 0x5A);
  played[0] = char(0xA5);
  struct Case {
    const char* name;
    QuitKey key;
    Repeats repeats = QUIT_ONCE;
  } cases[] = {{"Escape tapped", ESCAPE_TAPPED},
               {"Escape held into the box", ESCAPE_HELD},
               {"the window closed", NO_KEY},
               {"the window closed every 40 ms for 2 s: it takes answers a second after the last", NO_KEY, EVERY_40MS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : fe_listDir(dir.path))
      if (name.rfind("tdb.srm", 0) == 0) std::filesystem::remove(dir / name);
    fe_writeFile(path, std::vector<uint8_t>(8192, 0x5A));
    g_fullDisk = {false, 2, false, c.key, true};
    g_fullDisk.repeats = c.repeats;
    FeChild play = fe_spawn({}, dir.path, fullDiskAndBoxesPrinted);
    fe_finish(&play);
    EXPECT_EQ(play.status, 0) << play.text;
    size_t kept = play.text.find("this play's battery memory is saved as " + path + ".conflict\n");
    size_t up = play.text.find("test: the box is still up: OK\n");
    ASSERT_NE(kept, std::string::npos) << play.text;
    ASSERT_NE(up, std::string::npos) << "the box was answered before the player saw it\n" << play.text;
    EXPECT_LT(kept, up) << play.text;
    if (c.repeats != QUIT_ONCE) {
      EXPECT_NE(play.text.find("test: the box takes answers 3000 ms after the quit\ntest: the box is still up"),
                std::string::npos)
          << play.text;
    }
    EXPECT_TRUE(fe_readText(path) == std::string(8192, 0x66)) << "the other program's file is left as it is";
    EXPECT_TRUE(fe_readText(path + ".conflict") == played) << "the play kept beside it";
  }
}

TEST_F(Modes, BatteryFileOfTheWrongSizeIsKeptAside) {
  std::vector<uint8_t> good(8192);
  for (size_t i = 0; i < good.size(); i++) good[i] = uint8_t(i * 3);
  std::snprintf(g_base, sizeof(g_base), "%s", dir.path.c_str());
  ASSERT_TRUE(loadRom((dir / ROM_STANDARD_NAME).c_str()));
  FeCapture quiet;
  Snes* snes = newSnes();
  quiet.finish();
  ASSERT_EQ(snes_saveBattery(snes, nullptr), 8192);

  fe_writeFile(dir / "tdb.srm", good);
  EXPECT_TRUE(loadSram(snes));
  std::vector<uint8_t> back(8192);
  snes_saveBattery(snes, back.data());
  EXPECT_EQ(back, good);

  std::vector<uint8_t> odd(5000, 0xAB);
  fe_writeFile(dir / "tdb.srm", odd);
  FeCapture cap;
  EXPECT_FALSE(loadSram(snes));
  saveSram(snes, true);
  std::string said = cap.finish();
  EXPECT_NE(said.find("not loaded"), std::string::npos) << said;
  std::vector<uint8_t> kept, saved;
  ASSERT_TRUE(fe_readFile(dir / "tdb.srm.bad", &kept));
  ASSERT_TRUE(fe_readFile(dir / "tdb.srm", &saved));
  EXPECT_EQ(kept, odd);
  EXPECT_EQ(saved, good);  // the battery as the game left it
  snes_free(snes);
}

}  // namespace
