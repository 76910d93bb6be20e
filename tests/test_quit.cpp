// SIGTERM, SIGINT and SIGHUP end a play session at any point as closing its window does: during the
// game (the battery saved), with the start-up Host or Join dialog open (no game starts), with a
// message box up (it closes and the game ends as a quit ends it), before the image is found. So
// does the end of the display (its X server gone, as at a logout).
#include <SDL.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef TDB_HAVE_GTK
#include <gtk/gtk.h>
#endif
#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#endif

#include "src/image.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "src/platform.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"
#include "tests/support/own_display.h"

namespace {

// In the child: the real message box and dialog, each telling when it is up and when it ended,
// waiting as if a player saw them (on the tests' dummy video driver nobody would).
int (*realBox)(SDL_Window*, Uint32, const char*, const char*, int) = nullptr;
bool dialogTold = false;

void tellTheWindows() {
  lan_port = net_test_lan_port();
  mp_windows_seen = [] { return true; };
  realBox = mp_message_box;
  mp_message_box = [](SDL_Window* owner, Uint32 icon, const char* title, const char* text, int okCancel) {
    std::printf("box up: %s\n", title);
    int answer = realBox(owner, icon, title, text, okCancel);
    std::printf("box closed: %d\n", answer);
    return answer;
  };
  mp_dialog_tick = [](mp_dlg*) {
    if (!dialogTold) std::printf("dialog up\n");
    dialogTold = true;
  };
}

// The last line of a session asked to end before its game began.
const char kEndedBySignal[] =
    "the game was asked to end by a signal before it began: nothing was played, and nothing is saved\n";
const char kEndedWithTheDisplay[] = "the display ended before the game began: nothing was played, and nothing is saved\n";

// The last line a child printed, with its line end.
std::string lastLine(const std::string& text) {
  size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1) +
         "\n";
}

class Quit : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    image = fe_buildImage();
    fe_acceptImage(image);
    ASSERT_TRUE(fe_coreRuns());
  }
  void TearDown() override { fe_resetAll(); }
  void install() { fe_writeFile(dir / ROM_STANDARD_NAME, image); }
  // Starts the program, waits for `up`, checks that it stays up, then sends `sig` and waits
  // for its end (at most 10 s).
  FeChild signalAt(const std::vector<std::string>& args, const char* up, int sig, const char* notBefore = nullptr) {
    FeChild c = fe_spawn(args, dir.path, tellTheWindows);
    EXPECT_TRUE(fe_readUntil(&c, up, 15000)) << c.text;
    SDL_Delay(300);
    if (notBefore) {
      EXPECT_FALSE(fe_readUntil(&c, notBefore, 200)) << "ended by itself\n" << c.text;
    }
    kill(c.pid, sig);
    uint32_t sent = SDL_GetTicks();
    fe_finish(&c);
    EXPECT_LT(SDL_GetTicks() - sent, 10000u) << "took its time to end";
    return c;
  }
  bool batterySaved() { return fe_exists(dir / "tdb.srm"); }
  FeTempDir dir;
  std::vector<uint8_t> image;
};

TEST_F(Quit, DuringTheGameTheBatteryIsSaved) {
  fe_afterFrame = fe_tellFirstFrame;  // in the child
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::remove((dir / "tdb.srm").c_str());
    install();
    FeChild c = signalAt({}, fe_firstFrame, sig);
    EXPECT_EQ(c.status, 0) << c.text;
    EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the loop ended as a quit ends it\n" << c.text;
    EXPECT_TRUE(batterySaved());
  }
  fe_afterFrame = nullptr;
}

// The system sends one end as several signals: a terminal that closes sends SIGHUP twice (its shell
// to its job, the kernel to the foreground group a moment later), a session stopped at a shutdown
// or a logout SIGTERM and SIGHUP back to back. Those within a second of the first are the one
// request it made: the game ends as a quit ends it, the battery saved. A signal later than that
// (a second Ctrl+C on a game that does not end) ends it at once, unsaved. Each is timed as it
// comes, also while the save waits on the drive in the kernel (a stick's flush, a network share).
enum Last { AT_PLAY, IN_A_SLOW_SAVE, IN_A_SAVE_THAT_NEVER_ENDS };
struct OneEnd {
  std::vector<int> signals;
  int64_t apartMs;  // on the signals' clock, which the test moves
  // Where the last of them comes: with the others, or while the save's flush waits on the drive,
  // which holds it past a second on that clock (for ever where it never answers).
  Last last = AT_PLAY;
};
OneEnd g_oneEnd;
// How many of them come as the game plays.
size_t atPlay(const OneEnd& end) { return end.signals.size() - (end.last == AT_PLAY ? 0 : 1); }
std::atomic<int64_t> g_signalNow{0};
std::atomic<int> g_timed{0};  // how often the program read the signals' clock

// In the child: the flush of the battery's new file, once armed, waits in the kernel (in a vfork,
// as in a driver: no handler of the program's runs meanwhile), and `sig` comes meanwhile `atMs`
// after the first; once the program has timed it the wait goes on past a second on the signals'
// clock, or never ends.
struct SlowSave {
  bool armed = false;
  int sig = 0;
  int64_t atMs = 0;
  bool returns = true;
};
SlowSave g_slowSave;

std::string pathOf(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof(path) - 1);
  return n > 0 ? std::string(path, size_t(n)) : std::string();
}
}  // namespace

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (!g_slowSave.armed || pathOf(fd).find("tdb.srm") == std::string::npos) return real(fd);
  g_slowSave.armed = false;
  int64_t first = g_signalNow;
  g_signalNow = first + g_slowSave.atMs;
  int timed = g_timed;
  pid_t game = getpid();
  std::printf("test: the save waits on the drive\n");
  std::fflush(stdout);
  pid_t drive = vfork();
  if (drive == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // (never outlives the game)
    if (getppid() != game) _exit(0);
    kill(game, g_slowSave.sig);
    if (!g_slowSave.returns)
      for (;;) pause();
    for (int waited = 0; g_timed == timed && waited < 5000; waited++) {
      struct timespec ms = {0, 1000 * 1000};
      nanosleep(&ms, nullptr);
    }
    g_signalNow = first + 1500;
    _exit(0);
  }
  waitpid(drive, nullptr, 0);
  std::printf("test: the drive answered\n");
  std::fflush(stdout);
  return real(fd);
}

namespace {

void signalsAtTheFirstFrame(int shown) {
  if (shown != 1) return;
  platform_signalMs = [] {
    int64_t now = g_signalNow;
    g_timed++;
    return now;
  };
  std::printf("%s", fe_firstFrame);
  for (size_t i = 0; i < atPlay(g_oneEnd); i++) {
    if (i) g_signalNow += g_oneEnd.apartMs;
    fe_raise(g_oneEnd.signals[i]);  // (back once it is taken: no two merge)
    std::printf("test: signal %zu handled\n", i + 1);
  }
  if (g_oneEnd.last != AT_PLAY)
    g_slowSave = {true, g_oneEnd.signals.back(), g_oneEnd.apartMs, g_oneEnd.last == IN_A_SLOW_SAVE};
  std::fflush(stdout);
}

TEST_F(Quit, TheSignalsOfOneEndAreOneRequest) {
  image = fe_buildImageThatPlays();  // a play, whose battery the quit saves
  fe_acceptImage(image);
  install();
  struct Case {
    const char* name;
    OneEnd end;
    size_t endsAt;  // the signal that ends it at once (counted from 1), 0 for none
  } cases[] = {
      {"a terminal closed: SIGHUP twice, 1 ms apart", {{SIGHUP, SIGHUP}, 1}, 0},
      {"a session stopped: SIGTERM then SIGHUP back to back", {{SIGTERM, SIGHUP}, 0}, 0},
      {"Ctrl+C, SIGTERM and SIGHUP within the second", {{SIGINT, SIGTERM, SIGHUP}, 499}, 0},
      {"a second Ctrl+C later than the first's second ends at once", {{SIGINT, SIGINT}, platform_oneRequestMs}, 2},
      {"SIGTERM, then SIGHUP 3 s later: at once", {{SIGTERM, SIGHUP}, 3000}, 2},
      // Each within a second of the one before, the third later than the first's second.
      {"Ctrl+C three times, 600 ms apart: the third ends it at once", {{SIGINT, SIGINT, SIGINT}, 600}, 3},
      {"Ctrl+C twice, 0.1 s apart, the second while the save waits on the drive: the one request",
       {{SIGINT, SIGINT}, 100, IN_A_SLOW_SAVE}, 0},
      {"SIGTERM, then SIGHUP 1.2 s later while the save waits on the drive: at once",
       {{SIGTERM, SIGHUP}, 1200, IN_A_SLOW_SAVE}, 2},
      {"a second Ctrl+C 1.5 s later, while a save that never ends waits: at once, in the wait",
       {{SIGINT, SIGINT}, 1500, IN_A_SAVE_THAT_NEVER_ENDS}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::remove((dir / "tdb.srm").c_str());
    g_oneEnd = k.end;
    FeChild c = fe_spawn({}, dir.path, [] { fe_afterFrame = signalsAtTheFirstFrame; });
    if (k.end.last == IN_A_SAVE_THAT_NEVER_ENDS) {
      bool ended = !fe_readUntil(&c, "\x01never", 20000) && c.out < 0;
      EXPECT_TRUE(ended) << "it waits for a drive that never answers\n" << c.text;
      if (!ended) kill(c.pid, SIGKILL);
    }
    fe_finish(&c);
    ASSERT_NE(c.text.find(fe_firstFrame), std::string::npos) << c.text;
    std::string allAtPlay = "test: signal " + std::to_string(atPlay(k.end)) + " handled\n";
    if (!k.endsAt) {
      EXPECT_EQ(c.status, 0) << c.text;
      EXPECT_NE(c.text.find(allAtPlay), std::string::npos) << c.text;
      if (k.end.last != AT_PLAY) {
        EXPECT_NE(c.text.find("test: the drive answered\n"), std::string::npos) << c.text;
      }
      EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the loop ended as a quit ends it\n" << c.text;
      EXPECT_TRUE(batterySaved()) << c.text;
    } else {
      EXPECT_EQ(c.signal, k.end.signals[k.endsAt - 1]) << "ended by that signal\n" << c.text;
      std::string before = "test: signal " + std::to_string(k.endsAt - 1) + " handled\n";
      std::string at = "test: signal " + std::to_string(k.endsAt) + " handled\n";
      EXPECT_NE(c.text.find(before), std::string::npos) << c.text;
      EXPECT_EQ(c.text.find(at), std::string::npos) << c.text;
      if (k.end.last != AT_PLAY) {
        EXPECT_NE(c.text.find("test: the save waits on the drive\n"), std::string::npos) << c.text;
        EXPECT_EQ(c.text.find("test: the drive answered\n"), std::string::npos) << "ended in the wait\n" << c.text;
      }
      EXPECT_FALSE(batterySaved()) << c.text;
    }
  }
}

// Another program (a backup script, a copying tool) holds the game's folder and its battery file
// locked the whole time: the start does not wait for it nor take it for another copy, and a
// signal ends the game soon, the battery saved.
TEST_F(Quit, AnotherProgramsLocksHoldNeitherTheStartNorTheQuit) {
  image = fe_buildImageThatPlays();  // a play, whose battery the quit saves
  fe_acceptImage(image);
  install();
  std::string path = dir / "tdb.srm";
  fe_writeFile(path, std::vector<uint8_t>(8192, 0x5A));
  struct stat before = {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  int held[2], done[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(done), 0);
  std::fflush(stdout);
  pid_t holder = fork();
  if (holder == 0) {
    close(held[0]);
    close(done[1]);
    int folder = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    int file = open(path.c_str(), O_RDONLY);
    bool locked = folder >= 0 && file >= 0 && flock(folder, LOCK_EX) == 0 && flock(file, LOCK_EX) == 0;
    if (write(held[1], locked ? "y" : "n", 1) != 1) _exit(2);
    char end;
    _exit(read(done[0], &end, 1) < 0 ? 1 : 0);  // holds them until the test closes its end
  }
  close(held[1]);
  close(done[0]);
  char locked = 0;
  ASSERT_EQ(read(held[0], &locked, 1), 1);
  close(held[0]);
  EXPECT_EQ(locked, 'y');
  fe_afterFrame = fe_tellFirstFrame;  // in the child
  FeChild c = signalAt({}, fe_firstFrame, SIGTERM);
  fe_afterFrame = nullptr;
  close(done[1]);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_EQ(c.text.find("another copy"), std::string::npos) << c.text;
  EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the loop ended as a quit ends it\n" << c.text;
  struct stat after = {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "the battery saved\n" << c.text;
  EXPECT_FALSE(fe_exists(path + ".conflict")) << c.text;
}

// The dialog of --mp before the game: the program ends there, it does not start the game.
TEST_F(Quit, TheStartUpDialogEndsTheProgram) {
  install();
  for (const char* kind : {"host", "join"}) {
    SCOPED_TRACE(kind);
    FeChild c = signalAt({"--mp", kind}, "dialog up", SIGTERM);
    EXPECT_EQ(c.status, 0) << c.text;
    EXPECT_EQ(c.text.find("joystick device(s) at start"), std::string::npos) << "the game started\n" << c.text;
    EXPECT_EQ(lastLine(c.text), kEndedBySignal) << c.text;
    EXPECT_FALSE(batterySaved()) << "nothing was played";
  }
}

// A message box over the game window (here: the join failed) waits for the player; the signal
// closes it, and the program ends there: no frame of the game has run yet, so nothing is saved.
TEST_F(Quit, AMessageBoxOverTheGameCloses) {
  install();
  int port = 0;
  net_peer_close(net_peer_listen(&port));  // nobody listens there now
  FeChild c = signalAt({"--join", "127.0.0.1:" + std::to_string(port)}, "box up: Tidebreaker - online play", SIGTERM,
                       "box closed");
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_NE(c.text.find("box closed: 0"), std::string::npos) << c.text;
  EXPECT_EQ(lastLine(c.text), kEndedBySignal) << c.text;
  EXPECT_EQ(c.text.find("audio (new): "), std::string::npos) << "no game ran\n" << c.text;
  EXPECT_FALSE(batterySaved()) << "nothing was played";
}

// A join that waits for a host which took the connection and says nothing: the signal ends the
// wait and the program without the 15 s bound running out first (before any play).
TEST_F(Quit, AJoinWaitingForTheHostEnds) {
  install();
  int port = 0;
  int silent = net_peer_listen(&port);
  FeChild c = signalAt({"--join", "127.0.0.1:" + std::to_string(port)}, "online: connecting to", SIGTERM);
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_EQ(lastLine(c.text), kEndedBySignal) << c.text;
  net_peer_close(silent);
}

// Before the image is found: the box that asks for it closes, no file chooser follows, and the
// program ends as when the player cancels.
TEST_F(Quit, TheBoxAskingForTheImageCloses) {
  FeChild c = signalAt({}, "box up: Tidebreaker", SIGINT, "box closed");
  EXPECT_EQ(c.status, 1) << c.text;
  EXPECT_NE(c.text.find("box closed: 0"), std::string::npos) << c.text;
  EXPECT_EQ(c.text.find("file chooser"), std::string::npos) << c.text;
  EXPECT_EQ(c.text.find("box up", c.text.find("box closed")), std::string::npos) << "asked no more\n" << c.text;
}

// A second request later than the first's second, when the first has not ended the program yet,
// ends it at once; one within it is the same request. So on the system's own clock too.
int64_t (*const kSystemsSignalClock)() = platform_signalMs.load();
struct Apart {
  int64_t ms;
  bool onTheSystemsClock;  // else on the test's, which it moves
};
Apart g_apart;

TEST_F(Quit, ASecondSignalEndsAtOnce) {
  struct Case {
    const char* name;
    Apart apart;
    bool atOnce;
  } cases[] = {
      {"a second later", {platform_oneRequestMs, false}, true},
      {"a millisecond less", {platform_oneRequestMs - 1, false}, false},
      {"1.2 s later on the system's clock", {1200, true}, true},
      {"0.2 s later on the system's clock", {200, true}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_apart = k.apart;
    FeChild c = fe_spawn({"--find-hosts", "0"}, dir.path, [] {
      platform_signalMs = kSystemsSignalClock;
      if (!g_apart.onTheSystemsClock) platform_signalMs = [] { return g_signalNow.load(); };
      platform_catchQuit(true);
      fe_raise(SIGTERM);
      std::printf("still here after one\n");
      std::fflush(stdout);
      if (g_apart.onTheSystemsClock) usleep(useconds_t(g_apart.ms * 1000));
      else g_signalNow += g_apart.ms;
      fe_raise(SIGTERM);
      std::printf("still here after two\n");
      std::fflush(stdout);
    });
    fe_finish(&c);
    EXPECT_NE(c.text.find("still here after one"), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("still here after two") == std::string::npos, k.atOnce) << c.text;
    if (k.atOnce) {
      EXPECT_EQ(c.signal, SIGTERM) << "ended by the signal\n" << c.text;
    }
  }
}

// What the signals did before the catch is what they do after it; one that whoever started the
// program ignores (a script's background job, nohup) stays ignored while it catches the other.
int ownHandled = 0;
void ownHandler(int) { ownHandled++; }

TEST(QuitCatch, AnIgnoredSignalStaysIgnoredAndTheEndOfTheCatchRestoresWhatWasThere) {
  struct Case {
    const char* what;
    int sig;
    void (*before)(int);
    bool caught;  // while catching, the signal asks the program to end
  } cases[] = {
      {"SIGTERM by default", SIGTERM, SIG_DFL, true},
      {"SIGINT by default", SIGINT, SIG_DFL, true},
      {"SIGTERM ignored", SIGTERM, SIG_IGN, false},
      {"SIGINT ignored", SIGINT, SIG_IGN, false},
      {"SIGINT with a handler of its own", SIGINT, ownHandler, true},
      {"SIGHUP by default (the terminal closed)", SIGHUP, SIG_DFL, true},
      {"SIGHUP ignored (nohup)", SIGHUP, SIG_IGN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int other = c.sig == SIGTERM ? SIGINT : SIGTERM;
    struct sigaction was = {}, otherWas = {};
    struct sigaction set = {};
    set.sa_handler = c.before;
    sigemptyset(&set.sa_mask);
    ASSERT_EQ(sigaction(c.sig, &set, &was), 0);
    sigaction(other, nullptr, &otherWas);
    ownHandled = 0;
    platform_catchQuit(true);
    platform_catchQuit(true);  // again: what it restores is still what was there first
    if (c.caught) EXPECT_TRUE(fe_raise(c.sig));
    else raise(c.sig);
    EXPECT_EQ(platform_quitRequested(), c.caught);
    EXPECT_EQ(ownHandled, 0) << "the handler of its own waits for the end of the catch";
    platform_catchQuit(false);
    EXPECT_FALSE(platform_quitRequested());
    struct sigaction now = {}, otherNow = {};
    sigaction(c.sig, nullptr, &now);
    sigaction(other, nullptr, &otherNow);
    EXPECT_EQ(now.sa_handler, c.before);
    EXPECT_EQ(otherNow.sa_handler, otherWas.sa_handler);
    if (c.before == ownHandler) {
      raise(c.sig);
      EXPECT_EQ(ownHandled, 1);
    }
    sigaction(c.sig, &was, nullptr);
  }
  platform_catchQuit(false);  // with no catch under way it changes nothing
  struct sigaction now = {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// A game started with SIGINT ignored (in the background of a script): Ctrl+C in that terminal
// leaves it playing, SIGTERM still ends it as closing its window does.
TEST_F(Quit, AnInheritedIgnoreOfSigintIsKept) {
  install();
  FeChild c = fe_spawn({}, dir.path, [] {
    signal(SIGINT, SIG_IGN);
    fe_afterFrame = fe_tellFirstFrame;
  });
  ASSERT_TRUE(fe_readUntil(&c, fe_firstFrame, 180000)) << c.text;
  kill(c.pid, SIGINT);
  EXPECT_FALSE(fe_readUntil(&c, "audio (new): ", 700)) << "ended by the ignored signal\n" << c.text;
  kill(c.pid, SIGTERM);
  fe_finish(&c);
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_TRUE(batterySaved());
}

// In this process: the modal dialog and the box answer the request within a frame or two.
int turns = 0;

TEST_F(Quit, ModalDialogsAndBoxesEndOnTheRequest) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  lan_port = net_test_lan_port();
  platform_catchQuit(true);
  bool (*seen)() = mp_windows_seen;
  mp_windows_seen = [] { return true; };  // as if a player saw them
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 3) fe_raise(SIGTERM);
    if (turns == 100) d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);  // never reached when it ends
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 1, 7845, 3, nullptr, &out), 0);
  EXPECT_LT(turns, 10);
  EXPECT_TRUE(platform_quitRequested());
  mp_dialog_tick = nullptr;
  uint32_t start = SDL_GetTicks();
  EXPECT_EQ(mp_message_box(nullptr, SDL_MESSAGEBOX_WARNING, "Tidebreaker", "Not waited for.", 1), 0);
  EXPECT_LT(SDL_GetTicks() - start, 1000u);
  mp_windows_seen = seen;
  platform_catchQuit(false);
  EXPECT_FALSE(platform_quitRequested());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- The display's end ---------------------------------------------------------------------

std::string g_display;  // the display the children show their windows on
std::string g_picked;   // the image the player picks in the file chooser
std::string g_battery;  // the battery file of the child's game, which the test may make writable

// In the child: the real X driver on the test's display; the game's first frame told.
void onTheDisplay() {
  setenv("DISPLAY", g_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  lan_port = net_test_lan_port();
  fe_afterFrame = fe_tellFirstFrame;
}

// A player who answers every box at once (the second copy's about the first).
void playsOnTheDisplay() {
  onTheDisplay();
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box: %s | %s\n", title, text);
    return 1;
  };
}

// A box shown and waiting for the player says so, once.
void boxWaits() {
  mp_box_tick = [](mp_box*) {
    static bool told = false;
    if (!told) std::printf("box waits\n");
    told = true;
  };
}

// The box before the game, in a window of its own, up when the display goes.
void boxUpOnTheDisplay() {
  onTheDisplay();
  tellTheWindows();
  boxWaits();
}

// A game that played quits by Escape once its first picture is on the screen; its save fails, and
// the box that asks whether to try again waits.
void quitsOnTheDisplay() {
  onTheDisplay();
  boxWaits();
  fe_afterFrame = [](int shown) {
    if (shown != 1) return;
    fe_afterPresent = [] {
      fe_afterPresent = nullptr;
      fe_pushKey(SDL_SCANCODE_ESCAPE, true);
      fe_pushKey(SDL_SCANCODE_ESCAPE, false);
    };
  };
}

// The same on the tests' dummy driver, as if the player saw it.
void boxUpUnseen() {
  tellTheWindows();
  boxWaits();
  fe_afterFrame = fe_tellFirstFrame;
}

#ifdef TDB_HAVE_GTK
// The desktop's file chooser, once it is shown.
GtkFileChooser* shownChooser() {
  GList* windows = gtk_window_list_toplevels();
  GtkFileChooser* shown = nullptr;
  for (GList* l = windows; l && !shown; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
      shown = GTK_FILE_CHOOSER(l->data);
  g_list_free(windows);
  return shown;
}

// The player picks g_picked in it and opens it.
gboolean pickInTheChooser(gpointer) {
  GtkFileChooser* chooser = shownChooser();
  if (!chooser) return G_SOURCE_CONTINUE;
  char* now = gtk_file_chooser_get_filename(chooser);
  bool there = now && g_picked == now;
  g_free(now);
  if (!there) {
    gtk_file_chooser_set_filename(chooser, g_picked.c_str());  // (its folder is read first)
    return G_SOURCE_CONTINUE;
  }
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

// Tells once it has been drawn a few times (its lists filled, with their icons), and has it drawn
// again and again (as its cursor blinks, or a window manager gives it the keyboard).
int g_drawn = 0;
gboolean chooserDrawn(GtkWidget*, cairo_t*, gpointer) {
  if (++g_drawn == 10) std::printf("chooser up\n");
  return FALSE;
}
gboolean tellTheChooser(gpointer) {
  static bool told = false;
  GtkFileChooser* chooser = shownChooser();
  if (!chooser) return G_SOURCE_CONTINUE;
  if (!told) g_signal_connect(chooser, "draw", G_CALLBACK(chooserDrawn), nullptr);
  told = true;
  gtk_widget_queue_draw(GTK_WIDGET(chooser));
  return G_SOURCE_CONTINUE;
}
#endif

// The image asked for at the first start and picked in the file chooser, whose toolkit keeps a
// connection to the display of its own while the game plays.
void picksOnTheDisplay() {
  playsOnTheDisplay();
#ifdef TDB_HAVE_GTK
  g_timeout_add(50, pickInTheChooser, nullptr);
#endif
}

// The file chooser open, the image not picked yet, as the display goes.
void choosesOnTheDisplay() {
  playsOnTheDisplay();
#ifdef TDB_HAVE_GTK
  g_timeout_add(20, tellTheChooser, nullptr);
#endif
}

// Another program that holds `path` locked (a tool copying it) until it is ended; -1 when it could
// not lock it.
pid_t holdLocked(const std::string& path) {
  int held[2];
  if (pipe(held) != 0) return -1;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(held[0]);
    int fd = open(path.c_str(), O_RDONLY);
    bool locked = fd >= 0 && flock(fd, LOCK_EX) == 0;
    if (write(held[1], locked ? "y" : "n", 1) != 1 || !locked) _exit(1);
    pause();
    _exit(0);
  }
  close(held[1]);
  char locked = 0;
  bool told = read(held[0], &locked, 1) == 1 && locked == 'y';
  close(held[0]);
  if (told) return pid;
  waitpid(pid, nullptr, 0);
  ADD_FAILURE() << "cannot lock " << path;
  return -1;
}

// Reads the child's output until it ends, at most `ms`; one that is still there then is ended, and
// the test says so with what it printed.
testing::AssertionResult endsWithin(FeChild* c, int ms) {
  fe_readUntil(c, "\x01never", ms);
  bool ended = c->out < 0;
  if (!ended) kill(c->pid, SIGKILL);
  fe_finish(c);
  if (ended) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "still running " << ms << " ms after its end (ended now)\n"
                                     << c->text;
}

// The display ends under the running game (its server killed, as at a logout or a shutdown): the
// game ends as SIGTERM ends it, the battery saved (or beside it, for the second of two copies), and
// the status tells it, whatever else has a connection to the display and whatever is up. A box up
// before the game ends the program there, nothing saved. With the file chooser open (nothing played
// yet) the program ends at once, with status 1.
TEST_F(Quit, TheEndOfTheDisplayEndsTheGameAsASignalDoes) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
#ifdef TDB_HAVE_GTK
  bool toolkit = true;
#else
  bool toolkit = false;
#endif
  image = fe_buildImageThatPlays();  // a play, whose battery changes
  fe_acceptImage(image);
  const std::vector<uint8_t> before(8192, 0x5A), wrongSize(5000, 0xCD);
  const std::vector<uint8_t> played = fe_played(before);
  enum Up { PLAYING, BOX, CHOOSER, PICKED, ASKING };
  enum Term { NONE, BEFORE, AFTER };
  struct Case {
    const char* what;
    int copies;  // in one folder, the second started once the first plays
    Term term;   // a SIGTERM to each just before the display goes, or once it has heard of its end
    Up up;       // ASKING: the game quit (Escape), its save failed, and the box asks what to do
    bool managed = false;   // with a window manager (it gives the chooser the keyboard: it is drawn again)
    bool readOnly = false;  // the battery file cannot be saved (chmod a-w): the line tells which came first
    bool logout = false;    // the window manager ends first, the server the moment it has gone
    bool putRight = false;  // the battery file made writable while the box asks: the last try saves
  } cases[] = {
      {"a copy playing", 1, NONE, PLAYING},
      {"a SIGTERM just before", 1, BEFORE, PLAYING},
      {"a SIGTERM just after", 1, AFTER, PLAYING},
      {"a battery that cannot be saved", 1, NONE, PLAYING, false, true},
      {"a battery that cannot be saved, a SIGTERM just before", 1, BEFORE, PLAYING, false, true},
      {"two copies playing", 2, NONE, PLAYING},
      {"a box of its own up before the game", 1, NONE, BOX},
      {"the file chooser open", 1, NONE, CHOOSER},
      {"the file chooser open, with a window manager", 1, NONE, CHOOSER, true},
      {"the image picked in the file chooser", 1, NONE, PICKED},
      {"a copy playing, a logout", 1, NONE, PLAYING, true, false, true},
      {"two copies playing, a logout", 2, NONE, PLAYING, true, false, true},
      {"a battery that cannot be saved, a logout", 1, NONE, PLAYING, true, true, true},
      {"the box asking to try a failed save again up, a logout", 1, NONE, ASKING, true, true, true},
      {"the box asking to try a failed save again up, no window manager", 1, NONE, ASKING, false, true},
      {"a box of its own up before the game, a logout", 1, NONE, BOX, true, false, true},
      {"the box asking to try a failed save again up, the file made writable, a logout", 1, NONE, ASKING, true, true,
       true, true},
      {"the same without a window manager", 1, NONE, ASKING, false, true, false, true},
  };
#ifdef TDB_HAVE_X11
  bool manager = onPath("openbox");
#else
  bool manager = false;
#endif
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if ((k.up == CHOOSER || k.up == PICKED) && !toolkit) continue;
    if (k.managed && !manager) {
      std::printf("(not tried: %s; openbox is not installed)\n", k.what);
      continue;
    }
    FeTempDir folder;
    if (k.up == CHOOSER || k.up == PICKED) {  // none installed: asked for at the first start
      std::filesystem::create_directory(folder / "mine");
      g_picked = folder / "mine/image.sfc";
      fe_writeFile(g_picked, image);
    } else {
      fe_writeFile(folder / ROM_STANDARD_NAME, image);
    }
    // (The box: a battery file of the wrong size, kept aside, told in a window of its own.)
    fe_writeFile(folder / "tdb.srm", k.up == BOX ? wrongSize : before);
    if (k.readOnly) chmod((folder / "tdb.srm").c_str(), 0444);
    OwnDisplay display;
    std::string why;
    ASSERT_TRUE(display.start(20000, &why)) << why;
#ifdef TDB_HAVE_X11
    if (k.managed) {
      ASSERT_TRUE(display.manage(20000, &why)) << why;
    }
#endif
    g_display = display.name;
    void (*prepare)() = k.up == BOX       ? boxUpOnTheDisplay
                        : k.up == CHOOSER ? choosesOnTheDisplay
                        : k.up == PICKED  ? picksOnTheDisplay
                        : k.up == ASKING  ? quitsOnTheDisplay
                                          : playsOnTheDisplay;
    const char* up = k.up == BOX || k.up == ASKING ? "box waits" : k.up == CHOOSER ? "chooser up" : fe_firstFrame;
    std::vector<FeChild> copies;
    for (int i = 0; i < k.copies; i++) {
      copies.push_back(fe_spawn({}, folder.path, prepare));
      ASSERT_TRUE(fe_readUntil(&copies.back(), up, 30000)) << copies.back().text;
    }
    // After the display's end the save waits a second or so for another program's lock on the
    // battery file: the signal comes while the game ends.
    pid_t holder = k.term == AFTER ? holdLocked(folder / "tdb.srm") : -1;
    for (FeChild& c : copies)
      if (k.term == BEFORE) kill(c.pid, SIGTERM);
    if (k.putRight) chmod((folder / "tdb.srm").c_str(), 0644);
    if (k.logout) display.logout();
    else display.end();
    for (FeChild& c : copies) {
      if (k.term == AFTER) {
        EXPECT_TRUE(fe_readUntil(&c, "window: the connection to the display ended", 30000)) << c.text;
        kill(c.pid, SIGTERM);
      }
      ASSERT_TRUE(endsWithin(&c, 30000));
      EXPECT_EQ(c.status, k.up == CHOOSER || (k.readOnly && !k.putRight) ? 1 : 0) << c.text;
      if (k.up == ASKING) {
        EXPECT_NE(c.text.find(k.putRight ? "\nbattery: saved on a last try as the display ended\n"
                                         : "\nbattery: not saved: the display ended\n"),
                  std::string::npos)
            << c.text;
      } else if (k.readOnly) {
        EXPECT_NE(c.text.find(k.term == BEFORE ? "\nbattery: not saved: the game was asked to end by a signal, so it "
                                                 "did not wait to try again\n"
                                               : "\nbattery: not saved: the display ended, so the game did not wait to "
                                                 "try again\n"),
                  std::string::npos)
            << c.text;
      }
      EXPECT_NE(c.text.find("window: the connection to the display ended"), std::string::npos) << c.text;
      bool game = c.text.find("audio (new): ") != std::string::npos;  // the loop ended as a quit ends it
      EXPECT_EQ(game, k.up != CHOOSER && k.up != BOX) << c.text;
      if (k.up == BOX) {
        EXPECT_EQ(lastLine(c.text), kEndedWithTheDisplay) << c.text;
        EXPECT_EQ(c.text.find("box closed"), std::string::npos) << "ended in the box\n" << c.text;
      }
      EXPECT_EQ(c.text.find("window: the connection to the display ended", c.text.find("window: the connection to the "
                                                                                      "display ended") + 1),
                std::string::npos)
          << "told once\n" << c.text;
    }
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
    }
    std::vector<uint8_t> saved, beside;
    fe_readFile(folder / "tdb.srm", &saved);
    if (k.up == CHOOSER) {
      EXPECT_TRUE(saved == before) << "nothing was played";
    } else if (k.up == BOX) {
      EXPECT_FALSE(fe_exists(folder / "tdb.srm")) << "nothing was played, so nothing is saved";
      EXPECT_TRUE(fe_readFile(folder / "tdb.srm.bad", &beside) && beside == wrongSize);
    } else if (k.readOnly && !k.putRight) {
      EXPECT_TRUE(saved == before) << "left as it is\n" << copies[0].text;
    } else {
      EXPECT_TRUE(saved == played) << "the play saved\n" << copies[0].text;
      EXPECT_EQ(fe_readFile(folder / "tdb.srm.conflict", &beside), k.copies == 2);
      if (k.copies == 2) {
        EXPECT_TRUE(beside == played) << "the second copy's play saved beside it";
      }
    }
  }
}

#ifdef TDB_HAVE_X11
// In the child: a request of the game's own connection that the server refuses (no pixmap is 0
// wide), as a driver's may be.
bool g_refusalPutRight = false;  // the battery file made writable first
void refuseARequest() {
  SDL_Window* w = nullptr;
  for (Uint32 id = 1; id < 64 && !w; id++) w = SDL_GetWindowFromID(id);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::printf("test: no X window to ask with\n");
    return;
  }
  Display* d = info.info.x11.display;
  XCreatePixmap(d, DefaultRootWindow(d), 0, 0, unsigned(DefaultDepth(d, DefaultScreen(d))));
  XSync(d, False);
}
void refusedInTheGame() {
  onTheDisplay();
  fe_afterFrame = [](int shown) {
    if (shown == 1) refuseARequest();
  };
}
void refusedWhileTheBoxAsks() {
  quitsOnTheDisplay();
  mp_box_tick = [](mp_box*) {
    static bool refused = false;
    if (refused) return;
    refused = true;
    if (g_refusalPutRight) chmod(g_battery.c_str(), 0644);
    refuseARequest();
  };
}
#endif

// An error of the X server in a play session that the game cannot go on after ends it as a signal
// does: told in a line, the battery saved (and where the save fails, said so, without waiting to
// try again); where the box asking to try a failed save again is up, the save is tried once more.
TEST_F(Quit, ARefusalOfTheServerInAGameEndsItAsASignalDoes) {
#ifndef TDB_HAVE_X11
  GTEST_SKIP() << "no X11 here";
#else
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  image = fe_buildImageThatPlays();  // a play, whose battery changes
  fe_acceptImage(image);
  const std::vector<uint8_t> before(8192, 0x5A);
  const std::vector<uint8_t> played = fe_played(before);
  OwnDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(20000, &why)) << why;
  g_display = display.name;
  struct Case {
    const char* what;
    bool readOnly;  // the battery file cannot be saved (chmod a-w)
    bool asking;    // the game quit (Escape), its save failed, and the box asks what to do
    bool putRight;  // the file made writable while the box asks
    int status;
    const char* told;  // after the refusal's line
  } cases[] = {
      {"a game playing", false, false, false, 0, ""},
      {"a battery that cannot be saved", true, false, false, 1,
       "battery: not saved: the display refused a request, so the game did not wait to try again\n"},
      {"the box asking to try a failed save again up", true, true, false, 1,
       "battery: not saved: the display refused a request\n"},
      {"the same, the file made writable meanwhile", true, true, true, 0,
       "battery: saved on a last try as the display refused a request\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FeTempDir folder;
    fe_writeFile(folder / ROM_STANDARD_NAME, image);
    fe_writeFile(folder / "tdb.srm", before);
    if (k.readOnly) chmod((folder / "tdb.srm").c_str(), 0444);
    g_refusalPutRight = k.putRight;
    g_battery = folder / "tdb.srm";
    FeChild c = fe_spawn({}, folder.path, k.asking ? refusedWhileTheBoxAsks : refusedInTheGame);
    ASSERT_TRUE(endsWithin(&c, 60000));
    EXPECT_EQ(c.status, k.status) << c.text;
    std::string refusal = "window: the display refused a request (BadValue";
    size_t at = c.text.find(refusal);
    ASSERT_NE(at, std::string::npos) << c.text;
    size_t end = c.text.find("): the game ends as when it is asked to end\n", at);
    ASSERT_NE(end, std::string::npos) << c.text;
    EXPECT_NE(c.text.find(k.told, end), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the loop ended as a quit ends it\n" << c.text;
    EXPECT_EQ(c.text.find(refusal, at + 1), std::string::npos) << "told once\n" << c.text;
    std::vector<uint8_t> saved;
    fe_readFile(folder / "tdb.srm", &saved);
    EXPECT_TRUE(saved == (k.status == 0 ? played : before)) << c.text;
  }
#endif
}

#ifdef TDB_HAVE_X11
// In the child: at the game's first frame, a request sent through the XCB library itself, past the
// X library, as the graphics library sends its own (here on a connection of its own), about a
// window that never was: the server answers it with an error. The game tells its 60th frame.
void askedPastTheXLibrary() {
  onTheDisplay();
  fe_afterFrame = [](int shown) {
    if (shown == 60) {
      std::printf("test: 60 frames shown\n");
      std::fflush(stdout);
    }
    if (shown != 1) return;
    xcb_connection_t* c = xcb_connect(g_display.c_str(), nullptr);
    xcb_generic_error_t* error = nullptr;
    void* answer =
        xcb_connection_has_error(c) ? nullptr : xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_generate_id(c)), &error);
    std::printf("test: the library's request answered %s\n", answer ? "as asked" : error ? "with an error" : "not at all");
    std::free(answer);
    std::free(error);
    xcb_disconnect(c);
    std::fflush(stdout);
  };
}
#endif

// An error the server answers to a library's own request past the X library, on a connection that
// lives, is that library's to handle: the game plays on, and ends as before, the battery saved.
TEST_F(Quit, AnErrorAnsweredToALibrarysOwnRequestLeavesTheGamePlaying) {
#ifndef TDB_HAVE_X11
  GTEST_SKIP() << "no X11 here";
#else
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  image = fe_buildImageThatPlays();  // a play, whose battery changes
  fe_acceptImage(image);
  install();
  const std::vector<uint8_t> before(8192, 0x5A);
  const std::vector<uint8_t> played = fe_played(before);
  fe_writeFile(dir / "tdb.srm", before);
  OwnDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(20000, &why)) << why;
  g_display = display.name;
  FeChild c = fe_spawn({}, dir.path, askedPastTheXLibrary);
  EXPECT_TRUE(fe_readUntil(&c, "test: 60 frames shown\n", 60000)) << c.text;
  kill(c.pid, SIGTERM);
  ASSERT_TRUE(endsWithin(&c, 30000));
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_NE(c.text.find("test: the library's request answered with an error\n"), std::string::npos) << c.text;
  EXPECT_EQ(c.text.find("window: the connection to the display ended"), std::string::npos) << c.text;
  EXPECT_EQ(c.text.find("window: the display refused"), std::string::npos) << c.text;
  std::vector<uint8_t> saved;
  fe_readFile(dir / "tdb.srm", &saved);
  EXPECT_TRUE(saved == played) << "the play saved\n" << c.text;
#endif
}

// The box asking for the image at the first start, up as the display ends: no image is installed,
// so the program ends with a failure, as Cancel there (or a signal) ends it.
TEST_F(Quit, TheDisplaysEndWithTheBoxAskingForTheImageEndsWithAFailure) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  OwnDisplay server;
  std::string why;
  ASSERT_TRUE(server.start(20000, &why)) << why;
  g_display = server.name;
  FeChild c = fe_spawn({}, dir.path, boxUpOnTheDisplay);
  ASSERT_TRUE(fe_readUntil(&c, "box waits", 30000)) << c.text;
  server.end();
  ASSERT_TRUE(endsWithin(&c, 30000));
  EXPECT_EQ(c.status, 1) << c.text;
  EXPECT_EQ(lastLine(c.text), kEndedWithTheDisplay) << c.text;
  EXPECT_FALSE(fe_exists(dir / ROM_STANDARD_NAME)) << c.text;
}

// An online game whose host's display ends (a logout, its window manager first): the host tells its
// partner that it leaves, as a quit does, and saves its battery; the guest plays on alone.
TEST_F(Quit, TheDisplaysEndTellsThePartner) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
#ifdef TDB_HAVE_X11
  bool manager = onPath("openbox");
#else
  bool manager = false;
#endif
  image = fe_buildImageThatPlays();
  fe_acceptImage(image);
  FeTempDir hostFolder, guestFolder;
  fe_writeFile(hostFolder / ROM_STANDARD_NAME, image);
  fe_writeFile(guestFolder / ROM_STANDARD_NAME, image);
  OwnDisplay display;
  std::string why;
  ASSERT_TRUE(display.start(20000, &why)) << why;
#ifdef TDB_HAVE_X11
  if (manager) {
    ASSERT_TRUE(display.manage(20000, &why)) << why;
  }
#endif
  g_display = display.name;
  int port = 0;
  net_peer_close(net_peer_listen(&port));
  FeChild host = fe_spawn({"--host", std::to_string(port), "--loopback"}, hostFolder.path, playsOnTheDisplay);
  ASSERT_TRUE(fe_readUntil(&host, "online: hosting on port", 30000)) << host.text;
  FeChild guest = fe_spawn({"--join", "127.0.0.1:" + std::to_string(port), "--loopback"}, guestFolder.path, [] {
    lan_port = net_test_lan_port();
    fe_afterFrame = fe_tellFirstFrame;
    mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
      std::printf("box: %s | %s\n", title, text);
      return 1;
    };
  });
  ASSERT_TRUE(fe_readUntil(&guest, "online: connected, playing as player 2", 60000)) << guest.text;
  ASSERT_TRUE(fe_readUntil(&guest, fe_firstFrame, 60000)) << "in lockstep\n" << guest.text;
  ASSERT_TRUE(fe_readUntil(&host, "online: connected, playing as player 1", 60000)) << host.text;
  if (manager) display.logout();
  else display.end();
  ASSERT_TRUE(endsWithin(&host, 30000));
  EXPECT_EQ(host.status, 0) << host.text;
  EXPECT_NE(host.text.find("window: the connection to the display ended"), std::string::npos) << host.text;
  EXPECT_TRUE(fe_exists(hostFolder / "tdb.srm")) << "the host's battery saved\n" << host.text;
  EXPECT_TRUE(fe_readUntil(&guest, "online: connection lost", 60000)) << guest.text;
  kill(guest.pid, SIGTERM);
  ASSERT_TRUE(endsWithin(&guest, 30000));
  EXPECT_NE(guest.text.find("online: connection lost (partner left) - continuing single-player"), std::string::npos)
      << "told goodbye\n" << guest.text;
}

#ifdef TDB_HAVE_X11
// In the child: its own connection to the test's display, and what it does as the display ends.
pid_t g_server = -1;
Display* g_shown = nullptr;
enum Owed { OWED_NOTHING_NAMED, OWED_DONE, OWED_SIGNALLED };
Owed g_owed = OWED_DONE;

int doneWithoutTheDisplay() {
  std::printf("test: what is owed is done\n");
  if (g_owed == OWED_SIGNALLED) fe_raise(SIGTERM);  // the first signal after the end: no second request
  std::printf("test: the end's work goes on\n");
  return 7;
}

// Ends the display under a connection that lives, and goes on asking of it.
void askOnAsTheDisplayEnds() {
  platform_catchQuit(true);
  if (g_owed != OWED_NOTHING_NAMED) platform_onDisplayEnd(doneWithoutTheDisplay);
  g_shown = XOpenDisplay(g_display.c_str());
  if (!g_shown) _exit(2);
  XCreateSimpleWindow(g_shown, DefaultRootWindow(g_shown), 0, 0, 64, 48, 0, 0, 0);
  XSync(g_shown, False);
  kill(g_server, SIGTERM);
  for (;;) {  // (the first request after the server has gone sees its end)
    XSync(g_shown, False);
    XGetModifierMapping(g_shown);
    usleep(1000);
  }
}

// The display's end ends the program inside the call of the X library that saw it: nothing returns
// into the library or SDL on a connection given up (they would go on with what they had read of it,
// and crash). What the program named for it is done first, without the display, and its status is
// the program's; a signal meanwhile is the first request, and waits for it.
TEST_F(Quit, TheDisplaysEndEndsTheProgramInsideTheCallThatSawIt) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  struct Case {
    const char* what;
    Owed owed;
    int status;
    bool goesOn;  // the end's work goes on to its end
  } cases[] = {
      {"nothing named for it", OWED_NOTHING_NAMED, 1, false},
      {"what is owed done first", OWED_DONE, 7, true},
      {"a signal while it is done", OWED_SIGNALLED, 7, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OwnDisplay server;
    std::string why;
    ASSERT_TRUE(server.start(20000, &why)) << why;
    g_display = server.name;
    g_server = server.pid;
    g_owed = k.owed;
    FeChild c = fe_spawn({"--find-hosts", "0"}, dir.path, askOnAsTheDisplayEnds);
    ASSERT_TRUE(endsWithin(&c, 30000));
    server.pid = -1;  // (the child ended it; reaped with the child's end below)
    waitpid(g_server, nullptr, 0);
    EXPECT_EQ(c.status, k.status) << c.text;
    size_t ended = c.text.find("window: the connection to the display ended");
    ASSERT_NE(ended, std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("window: the connection", ended + 1), std::string::npos) << "told once\n" << c.text;
    EXPECT_EQ(c.text.find("test: what is owed is done") != std::string::npos, k.owed != OWED_NOTHING_NAMED) << c.text;
    EXPECT_EQ(c.text.find("test: the end's work goes on") != std::string::npos, k.goesOn) << c.text;
  }
}

// In the child: the server ended (as a logout ends it while the next copy starts) just after the
// `g_endAtRequest`th request that a library sends the server itself, past the X library, while the
// game's window and its renderer are made (the graphics library does so as it starts): that request
// is never answered. The renderer made, it says after how many.
int g_endAtRequest = 0;
bool g_makingRenderer = false;
int g_requestsOfItsOwn = 0;

extern "C" uint64_t xcb_send_request_with_fds64(xcb_connection_t* c, int flags, struct iovec* vector,
                                                const xcb_protocol_request_t* request, unsigned int fdCount,
                                                int* fds) {
  static auto real = reinterpret_cast<uint64_t (*)(xcb_connection_t*, int, struct iovec*,
                                                   const xcb_protocol_request_t*, unsigned int, int*)>(
      dlsym(RTLD_NEXT, "xcb_send_request_with_fds64"));
  uint64_t sent = real(c, flags, vector, request, fdCount, fds);
  if (!g_makingRenderer || ++g_requestsOfItsOwn != g_endAtRequest) return sent;
  kill(g_server, SIGKILL);
  pollfd gone = {xcb_get_file_descriptor(c), POLLRDHUP, 0};  // its end of the connection closed
  while (poll(&gone, 1, -1) != 1 || !(gone.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
  }
  std::printf("test: the server ended after request %d of the renderer's own\n", g_endAtRequest);
  return sent;
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  static auto real = reinterpret_cast<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>(
      dlsym(RTLD_NEXT, "SDL_CreateWindow"));
  g_makingRenderer = g_endAtRequest > 0;
  SDL_Window* made = real(title, x, y, w, h, flags);
  g_makingRenderer = false;
  return made;
}

extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  static auto real =
      reinterpret_cast<SDL_Renderer* (*)(SDL_Window*, int, Uint32)>(dlsym(RTLD_NEXT, "SDL_CreateRenderer"));
  g_makingRenderer = g_endAtRequest > 0;
  SDL_Renderer* made = real(window, index, flags);
  g_makingRenderer = false;
  if (g_endAtRequest > 0) std::printf("test: the renderer was made after %d requests of its own\n", g_requestsOfItsOwn);
  return made;
}

// The display's end while the game's window and renderer are made, at each request the graphics
// library sends the server itself (it reads the answers itself, and takes one that never came for
// given): the game ends as the display's end before the game began ends it, with its line and
// status, no frame run and nothing saved; nothing crashes.
TEST_F(Quit, TheDisplaysEndWhileTheRendererIsMadeEndsTheGameAsBeforeItBegan) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  int ended = 0;
  for (int request = 1;; request++) {
    SCOPED_TRACE("the server ended after request " + std::to_string(request) + " of the renderer's own");
    FeTempDir folder;
    fe_writeFile(folder / ROM_STANDARD_NAME, image);
    OwnDisplay server;
    std::string why;
    ASSERT_TRUE(server.start(20000, &why)) << why;
    g_display = server.name;
    g_server = server.pid;
    g_endAtRequest = request;
    FeChild c = fe_spawn({}, folder.path, onTheDisplay);
    g_endAtRequest = 0;
    if (fe_readUntil(&c, "test: the renderer was made after", 30000)) {  // fewer than that: the sweep is done
      kill(c.pid, SIGTERM);
      ASSERT_TRUE(endsWithin(&c, 30000));
      break;
    }
    ASSERT_TRUE(endsWithin(&c, 30000));
    server.pid = -1;  // (the child ended it; reaped here)
    waitpid(g_server, nullptr, 0);
    ended++;
    EXPECT_NE(c.text.find("test: the server ended after request " + std::to_string(request) + " of"),
              std::string::npos)
        << c.text;
    EXPECT_EQ(c.status, 0) << c.text;
    EXPECT_EQ(lastLine(c.text), kEndedWithTheDisplay) << c.text;
    size_t told = c.text.find("window: the connection to the display ended");
    EXPECT_NE(told, std::string::npos) << c.text;
    EXPECT_EQ(c.text.find("window: the connection", told + 1), std::string::npos) << "told once\n" << c.text;
    EXPECT_EQ(c.text.find(fe_firstFrame), std::string::npos) << "no frame ran\n" << c.text;
    EXPECT_FALSE(fe_exists(folder / "tdb.srm")) << "nothing was played, so nothing is saved\n" << c.text;
    if (HasFailure()) break;  // (told once, not at every request after it)
  }
  if (ended == 0) std::printf("(the renderer sends the server no request of its own here: nothing to end it at)\n");
}

// In the child: an error of the X server, as the library tells it to the handler in place.
enum Refused { FOCUS_UNSHOWN, FOCUS_GONE, NO_SUCH_WINDOW, DESTROYED_BY_ANOTHER, OTHER_REQUEST };
Refused g_refused = FOCUS_UNSHOWN;
bool g_caught = true;
bool g_toolkitShown = false;  // the file chooser's toolkit started (and done) first

void refusedByTheServer() {
  dup2(1, 2);  // (the library tells its errors on standard error)
  if (g_caught) platform_catchQuit(true);
  if (g_toolkitShown) {
#ifdef TDB_HAVE_GTK
    setenv("DISPLAY", g_display.c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) _exit(3);
    platform_toolkitOpen(true);
    platform_toolkitOpen(false);
#endif
  }
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d) _exit(2);
  Window root = DefaultRootWindow(d), w = XCreateSimpleWindow(d, root, 0, 0, 64, 48, 0, 0, 0);
  XSync(d, False);
  switch (g_refused) {
    case FOCUS_UNSHOWN:
      XSetInputFocus(d, w, RevertToNone, CurrentTime);
      break;
    case FOCUS_GONE:
      XDestroyWindow(d, w);
      XSetInputFocus(d, w, RevertToNone, CurrentTime);
      break;
    case NO_SUCH_WINDOW:
      XMapWindow(d, w + 1000);
      break;
    case DESTROYED_BY_ANOTHER: {  // (as a window manager's frame goes at a logout, asked of just then)
      Display* other = XOpenDisplay(g_display.c_str());
      if (!other) _exit(2);
      XDestroyWindow(other, w);
      XSync(other, False);
      // What the callers' memory held before the queries is not taken as their answer.
      XWindowAttributes a;
      std::memset(&a, 0x5A, sizeof(a));
      bool told = XGetWindowAttributes(d, w, &a) != 0;
      Window child = 0, itsRoot = 1;
      int x = 7, y = 7;
      unsigned width = 77, height = 77, border = 7, depth = 7;
      told = XGetGeometry(d, w, &itsRoot, &x, &y, &width, &height, &border, &depth) != 0 || told;
      std::printf("test: the gone window's attributes%s: %s, %dx%d at %d,%d; its geometry %ux%u at %d,%d, border %u, "
                  "depth %u, root %s\n",
                  told ? " (told)" : "", a.map_state == IsUnmapped ? "not shown" : "shown", a.width, a.height, a.x,
                  a.y, width, height, x, y, border, depth, itsRoot ? "some" : "none");
      XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
      break;
    }
    case OTHER_REQUEST:
      XCreatePixmap(d, root, 0, 0, unsigned(DefaultDepth(d, 0)));  // (no pixmap is 0 wide)
      break;
  }
  XSync(d, False);
  std::printf("test: still here, asked to end: %s\n",
              !platform_quitRequested()                          ? "no"
              : platform_endCause() == PLATFORM_END_REFUSED ? "for the refusal"
                                                                 : "otherwise");
  std::fflush(stdout);
  if (platform_quitRequested()) {
    fe_raise(SIGTERM);  // the first signal: a request, no end at once
    std::printf("test: a signal after it is the first\n");
  }
  std::fflush(stdout);
  _exit(0);
}

// No error the X server answers ends a game: one about a window that has gone (a window manager's
// frame at a logout, a window another program destroyed, one that never was) or the keyboard
// refused for a window not shown yet (a window manager just started maps the window and its frame
// one after the other) ends nothing; any other is told in one line and asks for the end as a
// signal does, whose own signal after it is then still the first. So too once the file chooser's
// toolkit has put its own handler of errors in front of the program's. Outside the play modes the
// X library's own handler ends the program as before.
TEST_F(Quit, NoRefusalOfTheServerEndsAGameUnsaved) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  OwnDisplay server;
  std::string why;
  ASSERT_TRUE(server.start(20000, &why)) << why;
  g_display = server.name;
#ifdef TDB_HAVE_GTK
  bool toolkit = true;
#else
  bool toolkit = false;
#endif
  enum Ends { NOTHING, AS_A_SIGNAL, AT_ONCE };
  struct Case {
    const char* what;
    Refused refused;
    bool caught;
    Ends ends;
    bool toolkitShown = false;
  } cases[] = {
      {"the keyboard for a window not shown yet", FOCUS_UNSHOWN, true, NOTHING},
      {"the keyboard for a window gone", FOCUS_GONE, true, NOTHING},
      {"a window that never was", NO_SUCH_WINDOW, true, NOTHING},
      {"a window another program has just destroyed", DESTROYED_BY_ANOTHER, true, NOTHING},
      {"another request refused", OTHER_REQUEST, true, AS_A_SIGNAL},
      {"another request refused, after the file chooser's toolkit", OTHER_REQUEST, true, AS_A_SIGNAL, true},
      {"a window gone, after the file chooser's toolkit", DESTROYED_BY_ANOTHER, true, NOTHING, true},
      {"a window not shown yet, no game", FOCUS_UNSHOWN, false, AT_ONCE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.toolkitShown && !toolkit) continue;
    g_refused = k.refused;
    g_caught = k.caught;
    g_toolkitShown = k.toolkitShown;
    FeChild c = fe_spawn({"--find-hosts", "0"}, dir.path, refusedByTheServer);
    ASSERT_TRUE(endsWithin(&c, 30000));
    EXPECT_EQ(c.status, k.ends == AT_ONCE ? 1 : 0) << c.text;
    EXPECT_EQ(c.text.find("X Error of failed request") != std::string::npos, k.ends == AT_ONCE) << c.text;
    if (k.ends == AT_ONCE) continue;
    EXPECT_NE(c.text.find(k.ends == NOTHING ? "test: still here, asked to end: no\n"
                                            : "test: still here, asked to end: for the refusal\n"),
              std::string::npos)
        << c.text;
    if (k.refused == DESTROYED_BY_ANOTHER) {
      EXPECT_NE(c.text.find("test: the gone window's attributes: not shown, 0x0 at 0,0; its geometry 0x0 at 0,0, "
                            "border 0, depth 0, root none\n"),
                std::string::npos)
          << c.text;
    }
    size_t told = c.text.find("window: the display refused a request (BadValue");
    EXPECT_EQ(told != std::string::npos, k.ends == AS_A_SIGNAL) << c.text;
    if (k.ends == AS_A_SIGNAL) {
      EXPECT_NE(c.text.find("): the game ends as when it is asked to end\n", told), std::string::npos) << c.text;
      EXPECT_NE(c.text.find("test: a signal after it is the first\n"), std::string::npos) << c.text;
    }
  }
}

int displayGone(Display*) { _exit(0); }

// A window manager that takes the showing of every window to itself and never shows one: it names
// itself on the root window as window managers do, says on `ready` once it manages the screen and
// on `asked` each window that asks to be shown, and ends with its display.
[[noreturn]] void showsNothing(const std::string& name, int ready, int asked) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) _exit(1);
  XSetIOErrorHandler(displayGone);
  Window root = DefaultRootWindow(d), self = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  for (Window w : {root, self})
    XChangeProperty(d, w, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
  XSelectInput(d, root, SubstructureRedirectMask);
  XSync(d, False);
  if (write(ready, "1", 1) != 1) _exit(1);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapRequest && write(asked, "1", 1) != 1) _exit(1);
  }
}

// Whether a byte came on `fd` within `ms`.
bool heard(int fd, int ms) {
  pollfd p = {fd, POLLIN, 0};
  char byte = 0;
  return poll(&p, 1, ms) == 1 && read(fd, &byte, 1) == 1;
}

// The game's window asked to be shown under a window manager that never shows it (SDL waits for it
// as it makes the window): SIGTERM ends the program there, as an end before play does.
TEST_F(Quit, AnEndAskedForWhileTheWindowIsNeverShownEndsThere) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  install();
  OwnDisplay server;
  std::string why;
  ASSERT_TRUE(server.start(20000, &why)) << why;
  int ready[2], asked[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(asked), 0);
  std::fflush(stdout);
  pid_t manager = fork();
  if (manager == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    showsNothing(server.name, ready[1], asked[1]);
  }
  close(ready[1]);
  close(asked[1]);
  EXPECT_TRUE(heard(ready[0], 20000)) << "the window manager did not manage the screen";
  g_display = server.name;
  FeChild c = fe_spawn({}, dir.path, onTheDisplay);
  EXPECT_TRUE(heard(asked[0], 30000)) << "the game's window was not asked to be shown\n" << c.text;
  kill(c.pid, SIGTERM);
  ASSERT_TRUE(endsWithin(&c, 30000));
  EXPECT_EQ(c.status, 0) << c.text;
  EXPECT_EQ(lastLine(c.text), kEndedBySignal) << c.text;
  EXPECT_EQ(c.text.find(fe_firstFrame), std::string::npos) << "no frame ran\n" << c.text;
  EXPECT_FALSE(batterySaved()) << "nothing was played";
  kill(manager, SIGKILL);
  waitpid(manager, nullptr, 0);
  close(ready[0]);
  close(asked[0]);
}

// The shown window named `name` under `w` (in a window manager's frame too), 0 when there is none.
Window shownWindowNamed(Display* d, Window w, const char* name) {
  char* has = nullptr;
  XWindowAttributes a;
  bool named = XFetchName(d, w, &has) && has && std::string(has) == name;
  if (has) XFree(has);
  if (named && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n))
    for (unsigned i = 0; i < n && !found; i++) found = shownWindowNamed(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

int ignoredError(Display*, XErrorEvent*) { return 0; }

// Waits up to `ms` for such a window on the display; 0 when none came.
Window waitForWindow(const std::string& display, const char* name, int ms) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  XErrorHandler before = XSetErrorHandler(ignoredError);  // (a window of the tree may go as it is read)
  Window found = 0;
  for (int waited = 0; !found && waited < ms; waited += 20) {
    found = shownWindowNamed(d, DefaultRootWindow(d), name);
    if (!found) usleep(20000);
  }
  XCloseDisplay(d);
  XSetErrorHandler(before);
  return found;
}

// In the child, with the game quit: the box's clock moves on a tenth of a second a turn. Once the box
// over the game window takes answers (its first second over), that is told. The box asked again in a
// window of its own: Escape tapped 0.3 s after it showed (in its first second: no answer), and once
// it takes answers that is told with the time since it showed; the player then presses Return (Try
// again) as soon as the battery file is writable.
Uint32 g_boxClock = 0;
void answersTheBoxAskedAgain() {
  mp_box_ticks = [] { return g_boxClock; };
  mp_box_tick = [](mp_box* b) {
    static bool toldOver = false, toldOwn = false, pressed = false;
    static Uint32 shownAt = 0;
    Uint32 now = g_boxClock;  // as the box's last turn saw it
    g_boxClock += 100;
    if (!b->ownWindow) {
      if (!b->held && !toldOver) std::printf("box over the game window takes answers\n");
      toldOver = toldOver || !b->held;
      return;
    }
    if (!shownAt) shownAt = g_boxClock;  // (its first frame comes next)
    if (g_boxClock == shownAt + 300) {  // (as the frame after this turn sees it)
      fe_pushKey(SDL_SCANCODE_ESCAPE, true);
      fe_pushKey(SDL_SCANCODE_ESCAPE, false);
    }
    if (b->held) return;
    if (!toldOwn) std::printf("box asked again takes answers %u ms after it showed\n", now - shownAt);
    toldOwn = true;
    struct stat file = {};
    if (pressed || stat(g_battery.c_str(), &file) != 0 || !(file.st_mode & S_IWUSR)) return;
    pressed = true;
    fe_pushKey(SDL_SCANCODE_RETURN, true);
    fe_pushKey(SDL_SCANCODE_RETURN, false);
  };
}

// In the child: the Host dialog opened over the game once its first picture is shown, or the game
// quit by Escape then (the box that comes answered as above, where `g_answered`).
enum Over { OVER_NOTHING, OVER_HOST_DIALOG, OVER_QUIT };
Over g_over = OVER_NOTHING;
bool g_answered = false;
void playsAndWaitsOnTheDisplay() {
  if (g_over == OVER_QUIT) {
    quitsOnTheDisplay();
    if (g_answered) answersTheBoxAskedAgain();
    return;
  }
  onTheDisplay();
  tellTheWindows();
  boxWaits();
  fe_afterFrame = [](int shown) {
    fe_tellFirstFrame(shown);
    if (shown == 1 && g_over == OVER_HOST_DIALOG) mp_post_command(MP_ID_HOST, false);
  };
}

// Another program destroys the game's window (as xdotool windowclose does): the game ends as when
// its window closes, the battery saved, also with a dialog open over it. Where the save fails, the
// box that asks whether to try again comes in a window of its own and waits, also when it was up
// over the game window as that went; a signal then tries the save once more, which keeps the play
// where the cause was put right meanwhile.
TEST_F(Quit, TheGamesWindowDestroyedByAnotherProgramEndsTheGameAsItsCloseDoes) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  image = fe_buildImageThatPlays();
  fe_acceptImage(image);
  const std::vector<uint8_t> before(8192, 0x5A);
  const std::vector<uint8_t> played = fe_played(before);
  struct Case {
    const char* what;
    bool managed;
    Over over;      // what is over the game as its window goes
    bool readOnly;  // the battery file cannot be saved until the test makes it writable
    // The window destroyed once the box over it takes answers: the box asked again waits for them
    // too, and Try again is pressed there once the file is writable.
    bool afterItsFirstSecond = false;
  } cases[] = {
      {"no window manager", false, OVER_NOTHING, false},
      {"with a window manager", true, OVER_NOTHING, false},
      {"the Host dialog open over the game", false, OVER_HOST_DIALOG, false},
      {"a battery that cannot be saved, made writable while the box asks", false, OVER_NOTHING, true},
      {"a battery that cannot be saved, made writable while the box asks, with a window manager", true,
       OVER_NOTHING, true},
      {"the game quit, its save failed, and the box up over the game window", false, OVER_QUIT, true},
      {"the game quit, its save failed, and the box up over the game window, with a window manager", true, OVER_QUIT,
       true},
      {"the window destroyed once the box over it takes answers: the box asked again waits, and Try again saves",
       false, OVER_QUIT, true, true},
      {"the window destroyed once the box over it takes answers, with a window manager: the same", true, OVER_QUIT,
       true, true},
  };
  bool manager = onPath("openbox");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (k.managed && !manager) {
      std::printf("(not tried: %s; openbox is not installed)\n", k.what);
      continue;
    }
    FeTempDir folder;
    fe_writeFile(folder / ROM_STANDARD_NAME, image);
    std::string battery = folder / "tdb.srm";
    fe_writeFile(battery, before);
    if (k.readOnly) chmod(battery.c_str(), 0444);
    OwnDisplay display;
    std::string why;
    ASSERT_TRUE(display.start(20000, &why)) << why;
    if (k.managed) {
      ASSERT_TRUE(display.manage(20000, &why)) << why;
    }
    g_display = display.name;
    g_over = k.over;
    g_answered = k.afterItsFirstSecond;
    g_battery = battery;
    FeChild c = fe_spawn({}, folder.path, playsAndWaitsOnTheDisplay);
    const char* up = k.afterItsFirstSecond            ? "box over the game window takes answers"
                     : k.over == OVER_HOST_DIALOG ? "dialog up"
                     : k.over == OVER_QUIT        ? "box waits"
                                                  : fe_firstFrame;
    ASSERT_TRUE(fe_readUntil(&c, up, 30000)) << c.text;
    Window game = waitForWindow(display.name, "Tidebreaker - native", 20000);
    ASSERT_NE(game, Window(0)) << c.text;
    Display* other = XOpenDisplay(display.name.c_str());
    ASSERT_NE(other, nullptr);
    XDestroyWindow(other, game);
    XSync(other, False);
    XCloseDisplay(other);
    if (k.afterItsFirstSecond) {
      EXPECT_TRUE(fe_readUntil(&c, "box asked again takes answers", 30000)) << "the box waits\n" << c.text;
      EXPECT_NE(waitForWindow(display.name, "Tidebreaker", 20000), Window(0)) << "the box in a window of its own\n"
                                                                               << c.text;
      chmod(battery.c_str(), 0644);
    } else if (k.readOnly) {
      if (k.over != OVER_QUIT) {
        ASSERT_TRUE(fe_readUntil(&c, "box waits", 30000)) << c.text;
      }
      EXPECT_NE(waitForWindow(display.name, "Tidebreaker", 20000), Window(0)) << "the box in a window of its own\n"
                                                                               << c.text;
      EXPECT_FALSE(fe_readUntil(&c, "battery: not saved", 300)) << "the box waits\n" << c.text;
      chmod(battery.c_str(), 0644);
      kill(c.pid, SIGTERM);
    }
    ASSERT_TRUE(endsWithin(&c, 30000));
    EXPECT_EQ(c.status, 0) << c.text;
    EXPECT_NE(c.text.find("window: the game's window was destroyed by another program: the game ends as when its "
                          "window closes\n"),
              std::string::npos)
        << c.text;
    EXPECT_EQ(c.text.find("X Error"), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the loop ended as a quit ends it\n" << c.text;
    if (k.afterItsFirstSecond) {
      // (the quit the window's end brought is none the player gave: it holds the box asked again no longer)
      EXPECT_NE(c.text.find("box asked again takes answers 1000 ms after it showed\nbattery: trying again\n"),
                std::string::npos)
          << c.text;
    } else if (k.readOnly) {
      EXPECT_NE(c.text.find("battery: saved on a last try as the game was asked to end by a signal\n"),
                std::string::npos)
          << c.text;
    }
    std::vector<uint8_t> saved;
    EXPECT_TRUE(fe_readFile(battery, &saved) && saved == played) << "the play saved\n" << c.text;
  }
}
#endif

// An end asked for while a box or a dialog before play is up (SIGTERM, SIGHUP, the display's end at
// a logout) ends the program there, as the box's own way out does: no frame runs, nothing is saved,
// the status is 0 and the last line says so. Whatever the start found stays as it was: the battery
// file, a later play beside it (told again at the next start), a refused battery file kept aside,
// and the play a first copy saved while the second copy's box was up.
TEST_F(Quit, AnEndAskedForBeforePlayEndsThereAndSavesNothing) {
  image = fe_buildImageThatPlays();  // a frame that runs changes the battery
  fe_acceptImage(image);
  const std::vector<uint8_t> before(8192, 0x5A), other(8192, 0x66), wrongSize(5000, 0xCD);
  const std::vector<uint8_t> played = fe_played(before);
  enum Box { ANOTHER_COPY, LATER_BESIDE, BATTERY_REFUSED, SETTINGS_UNREAD, HOST_DIALOG, JOIN_DIALOG };
  const char* boxes[] = {"another copy runs (its play saved meanwhile)", "a later play beside the battery file",
                         "a battery file of the wrong size", "a settings file that cannot be read",
                         "the start-up Host dialog", "the start-up Join dialog"};
  enum End { TERM, HUP, DISPLAY, DISPLAY_MANAGED };
  const char* ends[] = {"SIGTERM", "SIGHUP", "the display's end", "the display's end, with a window manager"};
  bool xvfb = onPath("Xvfb");
  if (!xvfb) std::printf("(the display's end not tried: Xvfb is not installed)\n");
#ifdef TDB_HAVE_X11
  bool manager = xvfb && onPath("openbox");
#else
  bool manager = false;
#endif
  if (xvfb && !manager) std::printf("(the display's end with a window manager not tried: openbox is not installed)\n");
  const time_t past = time(nullptr) - 1000;
  for (int box = ANOTHER_COPY; box <= JOIN_DIALOG; box++) {
    for (int end = TERM; end <= DISPLAY_MANAGED; end++) {
      SCOPED_TRACE(std::string(boxes[box]) + ", " + ends[end]);
      bool display = end == DISPLAY || end == DISPLAY_MANAGED;
      if ((end == DISPLAY && !xvfb) || (end == DISPLAY_MANAGED && (!manager || box > LATER_BESIDE))) continue;
      FeTempDir folder;
      std::string battery = folder / "tdb.srm";
      fe_writeFile(folder / ROM_STANDARD_NAME, image);
      fe_writeFile(battery, box == BATTERY_REFUSED ? wrongSize : before);
      struct timespec then[2] = {{past, 0}, {past, 0}};
      utimensat(AT_FDCWD, battery.c_str(), then, 0);
      if (box == LATER_BESIDE) fe_writeFile(battery + ".conflict", other);
      if (box == SETTINGS_UNREAD) std::filesystem::create_directory(folder / "settings.ini");
      OwnDisplay server;
      if (display) {
        std::string why;
        ASSERT_TRUE(server.start(20000, &why)) << why;
#ifdef TDB_HAVE_X11
        if (end == DISPLAY_MANAGED) {
          ASSERT_TRUE(server.manage(20000, &why)) << why;
        }
#endif
        g_display = server.name;
      }
      void (*prepare)() = display ? boxUpOnTheDisplay : boxUpUnseen;
      FeChild first;
      if (box == ANOTHER_COPY) {  // playing when the second starts
        first = fe_spawn({}, folder.path, prepare);
        ASSERT_TRUE(fe_readUntil(&first, fe_firstFrame, 30000)) << first.text;
      }
      std::vector<std::string> args;
      if (box == HOST_DIALOG || box == JOIN_DIALOG) args = {"--mp", box == HOST_DIALOG ? "host" : "join"};
      FeChild c = fe_spawn(args, folder.path, prepare);
      const char* up = box == HOST_DIALOG || box == JOIN_DIALOG ? "dialog up" : "box waits";
      ASSERT_TRUE(fe_readUntil(&c, up, 30000)) << c.text;
      if (box == ANOTHER_COPY) {  // the first ends and saves its play while the box is up
        kill(first.pid, SIGTERM);
        ASSERT_TRUE(endsWithin(&first, 30000));
        EXPECT_EQ(first.status, 0) << first.text;
        std::vector<uint8_t> saved;
        EXPECT_TRUE(fe_readFile(battery, &saved) && saved == played) << first.text;
      }
      if (display) server.end();
      else kill(c.pid, end == TERM ? SIGTERM : SIGHUP);
      ASSERT_TRUE(endsWithin(&c, 30000));
      EXPECT_EQ(c.status, 0) << c.text;
      EXPECT_EQ(lastLine(c.text), display ? kEndedWithTheDisplay : kEndedBySignal) << c.text;
      EXPECT_EQ(c.text.find(fe_firstFrame), std::string::npos) << "no frame ran\n" << c.text;
      EXPECT_EQ(c.text.find("audio (new): "), std::string::npos) << "no game loop ended\n" << c.text;
      std::vector<uint8_t> now, beside;
      if (box == BATTERY_REFUSED) {
        EXPECT_FALSE(fe_exists(battery)) << c.text;
        EXPECT_TRUE(fe_readFile(battery + ".bad", &beside) && beside == wrongSize);
      } else {
        ASSERT_TRUE(fe_readFile(battery, &now));
        EXPECT_TRUE(now == (box == ANOTHER_COPY ? played : before)) << c.text;
        struct stat st = {};
        stat(battery.c_str(), &st);
        if (box != ANOTHER_COPY) {
          EXPECT_EQ(st.st_mtim.tv_sec, past) << "not written";
        }
      }
      EXPECT_FALSE(fe_exists(battery + (box == LATER_BESIDE ? ".conflict.2" : ".conflict"))) << c.text;
      if (box == LATER_BESIDE) {
        EXPECT_TRUE(fe_readFile(battery + ".conflict", &beside) && beside == other) << "left to be told";
      }
      EXPECT_EQ(std::filesystem::is_directory(folder / "settings.ini"), box == SETTINGS_UNREAD);
    }
  }
}

}  // namespace
