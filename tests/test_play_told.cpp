// What the player is told in a real run of the game (a child process): a battery file the game
// could not load, a missing sound device, the window's place across Host, Join or Leave, and a
// picked image that cannot be copied beside the program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "src/cmdline.h"
#include "src/image.h"
#include "src/mp_ui.h"
#include "src/mpmenu.h"
#include "src/play.h"
#include "src/rc_rt.h"
#include "tests/support/frontend_fixture.h"

namespace {

class Told : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    ASSERT_TRUE(fe_coreRuns());
    image = fe_buildImage();
    fe_acceptImage(image);
    fe_writeFile(dir / ROM_STANDARD_NAME, image);
  }
  void TearDown() override { fe_resetAll(); }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

// An environment variable for the children spawned while it lives.
struct EnvFor {
  std::string name;
  bool had;
  std::string old;
  EnvFor(const char* n, const char* value) : name(n) {
    const char* o = std::getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~EnvFor() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The frames the play loop says it ran.
long framesRun(const std::string& out) {
  size_t at = out.find(" dropped blocks in ");
  return at == std::string::npos ? -1 : std::strtol(out.c_str() + at + 19, nullptr, 10);
}

// The titles the program sets, told in the child as they are set while `g_tellTitles` is on (the
// dummy video driver shows none): SDL's own function, which it then calls.
bool g_tellTitles = false;

}  // namespace

extern "C" void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
  static auto real = reinterpret_cast<void (*)(SDL_Window*, const char*)>(dlsym(RTLD_NEXT, "SDL_SetWindowTitle"));
  real(window, title);
  if (g_tellTitles) std::printf("title set: %s\n", title);
}

namespace {

// In the child: every box is printed with how many instructions the console had run by then,
// and as the window is closed the title it had.
int printTitles(void*, SDL_Event* e) {
  if (e->type == SDL_QUIT)
    for (Uint32 id = 1; id < 16; id++)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) std::printf("title: %s\n", SDL_GetWindowTitle(w));
  return 0;
}

void boxesAndTitlesPrinted() {
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box after %llu instructions: %s | %s\n", (unsigned long long)(g_missRom + g_missRam), title, text);
    return 1;
  };
  SDL_AddEventWatch(printTitles, nullptr);
  fe_afterFrame = fe_tellFirstFrame;
}

// The title the window had as it was closed, the share of recompiled code read as 0.
std::string titleAtQuit(const std::string& out) {
  size_t at = out.find("title: ");
  if (at == std::string::npos) return "";
  std::string t = out.substr(at + 7, out.find('\n', at) - at - 7);
  size_t open = t.find(" ("), pct = t.find("% recompiled)");
  if (open != std::string::npos && pct != std::string::npos && pct > open)
    t = t.substr(0, open + 2) + "0.00" + t.substr(pct);
  return t;
}

// ---- A battery file the game refuses --------------------------------------------------------

// The game started in `folder`, once it has printed `text` (false when it never did).
bool playUntil(FeChild* play, const std::string& folder, const char* text) {
  *play = fe_spawn({}, folder, boxesAndTitlesPrinted);
  return fe_readUntil(play, text, 15000);
}

// Once the game has shown a frame, the window is closed (SIGTERM stands for it) and the game ends.
void closeAfterAFrame(FeChild* play) {
  EXPECT_TRUE(fe_readUntil(play, fe_firstFrame, 180000)) << play->text;
  kill(play->pid, SIGTERM);
  fe_finish(play);
}

TEST_F(Told, RefusedBatteryFileIsKeptAsideAndToldOnceBeforePlay) {
  struct Case {
    const char* name;
    size_t size;
  } cases[] = {
      {"smaller than the battery", 5000},
      {"empty", 0},
      {"larger than any battery read", 200000},  // its own size is told, not what was read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "tdb.srm");
    std::filesystem::remove(dir / "tdb.srm.bad");
    std::vector<uint8_t> odd(c.size, 0xAB);
    fe_writeFile(dir / "tdb.srm", odd);
    FeChild play;
    ASSERT_TRUE(playUntil(&play, dir.path, "empty battery memory.\n")) << play.text;
    // Kept aside at once, before the game has saved anything.
    std::vector<uint8_t> kept;
    EXPECT_TRUE(fe_readFile(dir / "tdb.srm.bad", &kept));
    EXPECT_EQ(kept, odd);
    EXPECT_FALSE(fe_exists(dir / "tdb.srm"));
    closeAfterAFrame(&play);
    EXPECT_EQ(play.status, 0) << play.text;
    std::string box = "box after 0 instructions: Tidebreaker - online play | The battery file " + dir / "tdb.srm" +
                      " was not loaded: it has " + std::to_string(c.size) +
                      " bytes, and this game's battery memory is 8192 bytes.\nIt is kept as " + dir / "tdb.srm.bad" +
                      ", and the game starts with empty battery memory.\n";
    EXPECT_NE(play.text.find(box), std::string::npos) << play.text;
    EXPECT_EQ(count(play.text, "box after"), 1u) << play.text;
    std::vector<uint8_t> saved;
    ASSERT_TRUE(fe_readFile(dir / "tdb.srm", &saved));
    EXPECT_EQ(saved.size(), 8192u);
    ASSERT_TRUE(fe_readFile(dir / "tdb.srm.bad", &kept));
    EXPECT_EQ(kept, odd);
  }
  // The next start finds the battery the game saved: nothing more to tell.
  FeChild again;
  ASSERT_TRUE(playUntil(&again, dir.path, "joystick device(s) at start")) << again.text;
  closeAfterAFrame(&again);
  EXPECT_EQ(again.status, 0) << again.text;
  EXPECT_EQ(count(again.text, "box after"), 0u) << again.text;
  EXPECT_EQ(again.text.find("battery:"), std::string::npos) << again.text;
}

// In the child: the player's permissions, and every box printed.
void asPlayerWithBoxesPrinted() {
  if (!fe_becomePlayer()) {
    std::printf("cannot become the player\n");
    std::fflush(stdout);
    _exit(3);
  }
  boxesAndTitlesPrinted();
}

// In a folder the player cannot write, the refused file cannot be renamed: nothing in the run
// writes over it, and the quit says that the battery was not saved, and why.
TEST_F(Told, RefusedBatteryFileThatCannotBeKeptAsideIsLeftAsItWas) {
  std::vector<uint8_t> odd(5000, 0xCD);
  fe_writeFile(dir / "tdb.srm", odd);
  fe_readOnlyForPlayer(dir.path);
  FeChild play = fe_spawn({}, dir.path, asPlayerWithBoxesPrinted);
  ASSERT_TRUE(fe_readUntil(&play, "empty battery memory.\n", 15000)) << play.text;
  closeAfterAFrame(&play);
  fe_givePlayer(dir.path);
  EXPECT_EQ(play.status, 1) << "the battery was not saved\n" << play.text;
  std::string path = dir / "tdb.srm";
  EXPECT_NE(play.text.find("box after 0 instructions: Tidebreaker - online play | The battery file " + path +
                           " was not loaded: it has 5000 bytes, and this game's battery memory is 8192 bytes.\nIt "
                           "cannot be kept aside as " +
                           path + ".bad (Permission denied), so it is left as it was and the game will not save "
                           "over it. The game starts with empty battery memory.\n"),
            std::string::npos)
      << play.text;
  // As the game ends nothing is written over it: the battery is not saved, and the line says why (a
  // signal ended it: no box waits).
  EXPECT_NE(play.text.find("\nbattery: not saved: " + path + " was not loaded, and it cannot be kept aside as " + path +
                           ".bad (Permission denied)\nbattery: not saved: the game was asked to end by a signal"),
            std::string::npos)
      << play.text;
  EXPECT_EQ(count(play.text, "box after"), 1u) << play.text;
  std::vector<uint8_t> left;
  ASSERT_TRUE(fe_readFile(path, &left));
  EXPECT_EQ(left, odd);
  EXPECT_EQ(fe_listDir(dir.path), (std::vector<std::string>{ROM_STANDARD_NAME, "tdb.srm"}));
}

// A battery file that exists but cannot be opened or read is refused as one of the wrong size
// is: told before play with the system's reason, kept aside, intact after the quit, which saves
// the battery under the usual name.
TEST_F(Told, UnreadableBatteryFilesAreRefusedAndKeptIntact) {
  std::vector<uint8_t> saved(8192);
  for (size_t i = 0; i < saved.size(); i++) saved[i] = uint8_t(i * 7);
  struct Case {
    const char* name;
    char kind;  // as fe_makeUnreadable makes it
    std::string refusal;  // '@' stands for where the link leads
  } cases[] = {
      {"unreadable", 'p', "it cannot be opened (Permission denied)"},
      {"a folder", 'd', "it cannot be read (Is a directory)"},
      {"a link to an unreadable file", 'u', "it is a link to @, which cannot be opened (Permission denied)"},
  };
  fe_givePlayer(dir.path);
  struct Run {
    const Case* c;
    std::string folder, refusal;
    FeChild play;
  };
  std::vector<Run> runs;
  for (const Case& c : cases) {
    std::string folder = dir / c.name + "/";
    std::filesystem::create_directories(folder + "saves");
    fe_writeFile(folder + ROM_STANDARD_NAME, image);
    // Of the right size: it is the reading that fails.
    std::string target = fe_makeUnreadable(c.kind, folder, "tdb.srm", saved, folder + "saves/");
    fe_givePlayer(folder);
    fe_givePlayer(folder + "saves");
    std::string refusal = c.refusal;
    if (size_t at = refusal.find('@'); at != std::string::npos) refusal.replace(at, 1, target);
    runs.push_back({&c, folder, refusal, fe_spawn({}, folder, asPlayerWithBoxesPrinted)});
  }
  for (Run& r : runs) {
    SCOPED_TRACE(r.c->name);
    closeAfterAFrame(&r.play);
    const std::string& out = r.play.text;
    std::string path = r.folder + "tdb.srm", bad = path + ".bad";
    EXPECT_EQ(r.play.status, 0) << out;
    EXPECT_NE(out.find("\nbattery: " + path + " was not loaded: " + r.refusal + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("box after 0 instructions: Tidebreaker - online play | The battery file " + path +
                       " was not loaded: " + r.refusal + ".\nIt is kept as " + bad +
                       ", and the game starts with empty battery memory.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(count(out, "box after"), 1u) << out;
    // Kept as it was, under the name the box gave.
    char kind = r.c->kind;
    if (kind == 'p') {
      fe_unlock(bad);
      std::vector<uint8_t> kept;
      EXPECT_TRUE(fe_readFile(bad, &kept));
      EXPECT_EQ(kept, saved);
    }
    if (kind == 'd') {
      EXPECT_EQ(fe_readText(bad + "/inside"), "x");
    }
    if (kind == 'u') {
      std::error_code ec;
      EXPECT_EQ(std::filesystem::read_symlink(bad, ec).string(), r.folder + "saves/tdb.srm");
    }
    if (kind == 'u') {
      fe_unlock(r.folder + "saves/tdb.srm");
      std::vector<uint8_t> kept;
      EXPECT_TRUE(fe_readFile(r.folder + "saves/tdb.srm", &kept));
      EXPECT_EQ(kept, saved) << "the file the link leads to is not written";
    }
    // The quit saved the battery as a file of its own.
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
    EXPECT_EQ(std::filesystem::file_size(path), 8192u);
  }
}

// Each refused file takes the next free name: one kept from an earlier start, or a player's own
// file of that name, is never replaced.
TEST_F(Told, EveryRefusedBatteryFileIsKeptUnderAFreeName) {
  struct Case {
    size_t size;
    const char* taken;  // a player's own file already there, or null
    const char* keptAs;
  } cases[] = {
      {5000, nullptr, "tdb.srm.bad"},
      {3000, nullptr, "tdb.srm.bad.2"},
      {100, "tdb.srm.bad.3", "tdb.srm.bad.4"},
  };
  std::vector<std::pair<std::string, std::vector<uint8_t>>> kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keptAs);
    std::vector<uint8_t> odd(c.size, uint8_t(c.size));
    fe_writeFile(dir / "tdb.srm", odd);
    if (c.taken) {
      fe_writeText(dir / c.taken, "the player's");
      kept.push_back({c.taken, {'t', 'h', 'e', ' ', 'p', 'l', 'a', 'y', 'e', 'r', '\'', 's'}});
    }
    FeChild play;
    ASSERT_TRUE(playUntil(&play, dir.path, "empty battery memory.\n")) << play.text;
    closeAfterAFrame(&play);
    EXPECT_EQ(play.status, 0) << play.text;
    std::string path = dir / "tdb.srm";
    EXPECT_NE(play.text.find("battery: the old " + path + " is kept as " + dir / c.keptAs + "\n"), std::string::npos)
        << play.text;
    EXPECT_NE(play.text.find("\nIt is kept as " + dir / c.keptAs + ", and the game starts"), std::string::npos)
        << play.text;
    kept.push_back({c.keptAs, odd});
    for (const auto& [name, data] : kept) {
      std::vector<uint8_t> now;
      EXPECT_TRUE(fe_readFile(dir / name, &now)) << name;
      EXPECT_EQ(now, data) << name;
    }
  }
}

// ---- No sound device ------------------------------------------------------------------------

void boxesAndTitlesTold() {
  boxesAndTitlesPrinted();
  g_tellTitles = true;
}

TEST_F(Told, WithoutASoundDeviceTheGamePlaysOnSilentByTheClock) {
  struct Case {
    const char* name;
    const char* driver;
    const char* diskFile;  // where the disk driver would write its sound
    bool sound;
  } cases[] = {
      {"an unusable SDL_AUDIODRIVER", "no-such-driver", nullptr, false},
      {"a device that cannot be opened", "disk", "missing/folder/sound.raw", false},
      {"a device", "dummy", nullptr, true},
  };
  struct Run {
    const Case* c;
    FeChild play;
  };
  std::vector<Run> runs;
  auto started = std::chrono::steady_clock::now();  // before the first copy can run a frame
  for (const Case& c : cases) {
    if (!std::strcmp(c.driver, "disk")) {
      bool known = false;
      for (int i = 0; i < SDL_GetNumAudioDrivers(); i++) known |= !std::strcmp(SDL_GetAudioDriver(i), "disk");
      if (!known) {
        std::printf("skipped \"%s\": this SDL has no disk sound driver\n", c.name);
        continue;
      }
    }
    std::string folder = dir / c.name;
    std::filesystem::create_directories(folder);
    fe_writeFile(folder + "/" + ROM_STANDARD_NAME, image);
    EnvFor driver("SDL_AUDIODRIVER", c.driver);
    EnvFor disk("SDL_DISKAUDIOFILE", c.diskFile ? (folder + "/" + c.diskFile).c_str() : nullptr);
    runs.push_back({&c, fe_spawn({}, folder + "/", boxesAndTitlesTold)});
  }
  // Past frame 300, where the title is written again: however long a loaded machine takes.
  for (Run& r : runs) ASSERT_TRUE(fe_readUntil(&r.play, "title set: Tidebreaker - native (", 180000)) << r.play.text;
  for (Run& r : runs) kill(r.play.pid, SIGTERM);
  auto ended = std::chrono::steady_clock::now();
  for (Run& r : runs) {
    SCOPED_TRACE(r.c->name);
    fe_finish(&r.play);
    const std::string& out = r.play.text;
    EXPECT_EQ(r.play.status, 0) << out;
    EXPECT_EQ(out.find("SDL init failed"), std::string::npos) << out;
    EXPECT_EQ(out.find("audio: no sound device (") != std::string::npos, !r.c->sound) << out;
    EXPECT_EQ(out.find("playing without sound") != std::string::npos, !r.c->sound) << out;
    EXPECT_EQ(count(out, "box after"), 0u) << out;
    EXPECT_EQ(titleAtQuit(out), r.c->sound ? "Tidebreaker - native (0.00% recompiled)"
                                           : "Tidebreaker - native (0.00% recompiled) - no sound")
        << out;
    // Paced by the clock at the console's rate: without it, a silent loop would run four frames
    // a turn with nothing to wait for. (A loaded machine only runs fewer.)
    long frames = framesRun(out);
    double most = std::chrono::duration<double>(ended - started).count();
    EXPECT_GE(frames, 300) << out;
    EXPECT_LE(frames, long(most * 60.0988 + 10)) << out;
    // Without a device nothing can run dry (with one, a loaded machine may let it).
    if (!r.c->sound) {
      EXPECT_EQ(out.find("audio underrun"), std::string::npos) << out;
    }
  }
}

// ---- The window's place across Host, Join or Leave ------------------------------------------

// In the child: the player chooses Leave after the game's first frame.
void playerLeaves(int shown) {
  if (shown == 1) mp_post_command(MP_ID_LEAVE, false);
}

// The same from full screen: Alt+Return after the first frame, Leave after the next (the loop
// takes the key before it, in the order they came).
void playerLeavesFromFullScreen(int shown) {
  if (shown == 1) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
  } else if (shown == 2) {
    mp_post_command(MP_ID_LEAVE, false);
  }
}

// In the child: the relaunch starts a program that prints its environment.
void leaveAfterAFrame() {
  mp_relaunch_program = "/usr/bin/env";
  fe_afterFrame = playerLeaves;
}
void leaveFromFullScreen() {
  mp_relaunch_program = "/usr/bin/env";
  fe_afterFrame = playerLeavesFromFullScreen;
}

// What the relaunched copy finds in its environment ("" when nothing).
std::string handedOver(const std::string& out) {
  std::string key = std::string(play_keptWindowVar) + "=";
  size_t at = out.find("\n" + key);
  if (at == std::string::npos) return "";
  at += 1 + key.size();
  return out.substr(at, out.find('\n', at) - at);
}

TEST_F(Told, TheNewCopysWindowComesBackWhereTheOldOneWas) {
  struct Case {
    const char* name;
    const char* given;  // what this copy finds in its environment
    void (*prepare)();
    bool used;
    bool large = false;  // on the screen, but larger than its usable area: fitted as at first
    const char* handsOn = nullptr;  // what it hands over in turn, where that is not what it was given
    bool malformed = false;  // not of the form at all: told as such
  } cases[] = {
      {"nothing handed over", nullptr, leaveAfterAFrame, false},
      {"handed over", "137,58,700,640", leaveAfterAFrame, true},
      // (without a window manager nothing maximizes the window)
      {"handed over maximized", "137,58,700,640,maximized", leaveAfterAFrame, true, false, "137,58,700,640"},
      {"a negative place on the screen's edge", "-30,0,400,300", leaveAfterAFrame, true},
      {"left from full screen", "211,77,640,600", leaveFromFullScreen, true},
      {"not four numbers", "137,58,700", leaveAfterAFrame, false, false, nullptr, true},
      {"words after the numbers", "137,58,700,640 --rom x", leaveAfterAFrame, false, false, nullptr, true},
      {"a command instead", "$(reboot),1,1,1", leaveAfterAFrame, false, false, nullptr, true},
      {"numbers too long", "0000001,0,700,640", leaveAfterAFrame, false, false, nullptr, true},
      {"a comma after the mark", "200,150,700,600,maximized,", leaveAfterAFrame, false, false, nullptr, true},
      {"too small", "10,10,8,640", leaveAfterAFrame, false},
      {"too large", "0,0,20000,640", leaveAfterAFrame, false},
      {"off every screen", "5000,100,700,640", leaveAfterAFrame, false},
      {"above the screen", "100,-40,700,640", leaveAfterAFrame, false},
      // The tests' display is 1024x768.
      {"as large as the screen", "0,0,1024,768", leaveAfterAFrame, true},
      {"far larger than the screen", "100,100,16384,16384", leaveAfterAFrame, false, true},
      {"wider than the screen", "0,0,1025,600", leaveAfterAFrame, false, true},
      {"taller than the screen", "0,0,700,769", leaveAfterAFrame, false, true},
  };
  // All at once: each copy waits for its player a while.
  std::vector<FeChild> plays;
  for (const Case& c : cases) {
    std::string folder = dir / c.name + "/";
    std::filesystem::create_directories(folder);
    fe_writeFile(folder + ROM_STANDARD_NAME, image);
    EnvFor kept(play_keptWindowVar, c.given);
    plays.push_back(fe_spawn({}, folder, c.prepare));
  }
  std::string defaultPlace;
  for (size_t i = 0; i < plays.size(); i++) {
    fe_finish(&plays[i]);
    if (!cases[i].given) defaultPlace = handedOver(plays[i].text);
  }
  ASSERT_NE(defaultPlace, "");
  for (size_t i = 0; i < plays.size(); i++) {
    const Case& c = cases[i];
    const FeChild& play = plays[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play.status, 0) << play.text;
    std::string place = handedOver(play.text);
    ASSERT_NE(place, "") << "the relaunch hands the place over\n" << play.text;
    EXPECT_EQ(count(play.text, std::string(play_keptWindowVar) + "="), 1u) << play.text;
    bool refused = play.text.find("window: the place handed over by the copy before is not one on this screen") !=
                   std::string::npos;
    EXPECT_EQ(refused, c.given && !c.used && !c.large && !c.malformed) << play.text;
    bool malformed = play.text.find(std::string("window: the place handed over by the copy before in ") +
                                    play_keptWindowVar + ", \"" + (c.given ? c.given : "") +
                                    "\", is not of the form x,y,w,h or x,y,w,h,maximized; not used\n") !=
                     std::string::npos;
    EXPECT_EQ(malformed, c.malformed) << play.text;
    bool fitted = play.text.find("window: the place handed over by the copy before is larger than the screen's "
                                 "usable 1024x768; fitted to the screen instead") != std::string::npos;
    EXPECT_EQ(fitted, c.large) << play.text;
    EXPECT_EQ(place, !c.used ? defaultPlace : c.handsOn ? c.handsOn : c.given) << play.text;
  }
}

// Read once and cleared: nothing the copy starts later, and no later start, finds it again.
TEST_F(Told, TheHandedOverPlaceIsTakenOnce) {
  for (const char* given : {"137,58,700,640", "not a place"}) {
    EnvFor kept(play_keptWindowVar, given);
    FeCapture cap;
    int status = fe_run({"--hidden-test", "2"}, dir.path);
    std::string out = cap.finish();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(std::getenv(play_keptWindowVar), nullptr) << given;
  }
}

// ---- The image picked at start in a folder the program cannot write ------------------------

std::string g_picked;  // what the player picks in the file chooser

// In the child: the player's permissions, the boxes printed and answered OK, the file chooser
// answered with g_picked, and Leave chosen after the first frame, which relaunches /bin/echo: it
// prints the arguments the next copy would get.
void picksAndLeaves() {
  asPlayerWithBoxesPrinted();
  mp_file_picker = [](char* out, int n) {
    std::snprintf(out, size_t(n), "%s", g_picked.c_str());
    return 1;
  };
  mp_relaunch_program = "/bin/echo";
  fe_afterFrame = playerLeaves;
}

TEST_F(Told, ARightImageThatCannotBeCopiedIsPlayedFromWhereItIs) {
  std::filesystem::remove(dir / ROM_STANDARD_NAME);
  std::filesystem::create_directory(dir / "mine");
  g_picked = dir / "mine/image.sfc";
  fe_writeFile(g_picked, image);
  fe_readOnlyForPlayer(dir.path);
  FeChild play = fe_spawn({}, dir.path, picksAndLeaves);
  fe_finish(&play);
  fe_givePlayer(dir.path);
  const std::string& out = play.text;
  EXPECT_EQ(play.status, 1) << "the battery could not be saved in that folder\n" << out;
  std::string dest = dir / ROM_STANDARD_NAME;
  EXPECT_NE(out.find("\ncan't write " + dest + ": its folder " + dir.path + " cannot be written in (Permission denied)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("| That file is Tidebreaker (USA), version 1.1.\nIt cannot be copied beside the program as\n" +
                     dest +
                     "\n(Permission denied), so the game plays it from where it is this time and asks for it again "
                     "at the next start.\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("is not Tidebreaker"), std::string::npos) << "nothing is said against the file\n" << out;
  EXPECT_GT(framesRun(out), 0) << out;
  // The next copy (after Host, Join or Leave) plays the same file, as with --rom.
  EXPECT_NE(out.find("\n--rom " + g_picked + "\n"), std::string::npos) << out;
  EXPECT_FALSE(fe_exists(dest));
}

TEST(KeptWindow, TakenOnlyWhenItIsAPlaceOnAScreen) {
  const PlayRect two[] = {{0, 0, 1920, 1080}, {1920, 200, 1280, 1024}};
  struct Case {
    const char* text;
    bool used;
    bool maximized = false;
  } cases[] = {
      {"100,50,1024,917", true},
      {"100,50,1024,917,maximized", true, true},
      {"100,50,1024,maximized", false},
      {"100,50,1024,917,", false},
      {"100,50,1024,917,maximised", false},
      {"100,50,1024,917,Maximized", false},
      {"100,50,1024,917,maximizedx", false},
      {"100,50,1024,917,maximized,", false},
      {"100,50,1024,917, maximized", false},
      {"100,50,1024,917,maximized\n", false},
      {"5000,50,1024,917,maximized", false},  // off the screens as a plain one is
      {"100,50,15,917,maximized", false},
      {"1920,200,640,480", true},      // the second display's corner
      {"3136,300,640,480", true},      // 64 pixels of its top on the second display
      {"3137,300,640,480", false},     // 63
      {"1900,100,640,480", false},     // 20 pixels of its top on the first display, none on the second
      {"1900,1100,640,480", true},     // below the first display, on the second
      {"100,1080,640,480", false},     // just below the first, left of the second
      {"-600,0,640,480", false},       // 40 pixels on screen
      {"-576,0,640,480", true},
      {"10,20,40,30", true},           // narrower than 64: all of it
      {"1890,20,40,30", false},        // 30 of its 40
      {"-1,0,16,16", false},
      {"0,0,16,16", true},
      {"0,0,15,16", false},
      {"0,0,16384,16384", true},
      {"0,0,16385,16", false},
      {"", false},
      {"1,2,3", false},
      {"1,2,3,4,5", false},
      {"1, 2,300,400", false},
      {"+1,2,300,400", false},
      {"1,2,300,400\n", false},
      {"1,2,300,0x40", false},
      {"999999,2,300,400", false},
      {"-999999,2,300,400", false},
      {"99999999999999999999,0,300,400", false},
      {"--5,0,300,400", false},
  };
  for (const Case& c : cases) {
    PlayRect got{-7, -7, -7, -7};
    bool maximized = !c.maximized;
    EXPECT_EQ(play_keptWindow(c.text, two, 2, &got, nullptr, &maximized), c.used) << c.text;
    if (c.used) {
      EXPECT_EQ(maximized, c.maximized) << c.text;
    } else {
      EXPECT_EQ(got.x, -7) << "left as it was: " << c.text;
      EXPECT_EQ(maximized, !c.maximized) << "left as it was: " << c.text;
    }
  }
  PlayRect got{};
  ASSERT_TRUE(play_keptWindow("-30,7,700,640", two, 2, &got));
  EXPECT_EQ(got.x, -30);
  EXPECT_EQ(got.y, 7);
  EXPECT_EQ(got.w, 700);
  EXPECT_EQ(got.h, 640);
  ASSERT_TRUE(play_keptWindow("0,19,1366,749,maximized", two, 2, &got));
  EXPECT_EQ(got.h, 749) << "the height before the mark";
  EXPECT_FALSE(play_keptWindow("100,50,1024,917", two, 0, &got)) << "no display known";
  EXPECT_FALSE(play_keptWindow(nullptr, two, 2, &got));
  int display = -1;
  ASSERT_TRUE(play_keptWindow("1900,1100,640,480", two, 2, &got, &display));
  EXPECT_EQ(display, 1) << "the display its top row is on";
}

TEST(KeptWindow, TakenOnlyWhenItFitsTheUsableArea) {
  const PlayRect usable = {0, 32, 1280, 992};
  const PlayFrame none = {}, openbox = {20, 1, 5, 1};
  struct Case {
    PlayRect kept;
    PlayFrame frame;
    bool fits;
  } cases[] = {
      {{100, 100, 1024, 917}, none, true},    {{0, 32, 1280, 992}, none, true},
      {{0, 32, 1281, 992}, none, false},      {{0, 32, 1280, 993}, none, false},
      {{100, 100, 16384, 16384}, none, false}, {{0, 52, 1278, 967}, openbox, true},
      {{0, 52, 1279, 967}, openbox, false},   {{0, 52, 1278, 968}, openbox, false},
      {{-500, 900, 700, 640}, none, true},    // where it lies is play_keptWindow's matter
  };
  for (const Case& c : cases)
    EXPECT_EQ(play_keptFits(c.kept, usable, c.frame), c.fits)
        << c.kept.x << "," << c.kept.y << "," << c.kept.w << "," << c.kept.h << " framed " << c.frame.top;
}

}  // namespace
