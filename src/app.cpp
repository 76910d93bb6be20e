#include "src/app.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "src/audio.h"
#include "src/cmdline.h"
#include "src/devmodes.h"
#include "src/files.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mpmenu.h"
#include "src/netplay.h"
#include "src/platform.h"
#include "src/play.h"
#include "src/rc_rt.h"
#include "src/selftest.h"
#include "src/settings.h"

int modeFindHosts(uint32_t seconds) {
  char addr[64];
  int radmin = 0;
  lan_best_address(addr, sizeof(addr), &radmin);
  std::printf("this PC: %s%s\n", addr, radmin ? " (Radmin VPN)" : "");
  if (lan_listen() != 0) {
    std::printf("cannot listen for games (another copy is searching)\n");
    return 1;
  }
  lan_game games[16];
  int n = 0;
  for (uint64_t t = 0; t < uint64_t(seconds) * 10; t++) {
    SDL_Delay(100);
    n = lan_poll(games, 16);
  }
  if (n <= 0) {
    std::printf("no games found\n");
    return 0;
  }
  for (int i = 0; i < n; i++) {
    // As sent: a terminal never reads what the network sent as its own commands.
    char name[sizeof(games[i].name) * 4], addr[sizeof(games[i].addr) * 4];
    mp_plain_text(games[i].name, name, sizeof(name));
    mp_plain_text(games[i].addr, addr, sizeof(addr));
    std::printf("found: %s at %s:%d, %d of %d players\n", name, addr, games[i].port, games[i].joined, games[i].total);
  }
  return 0;
}

static int askRom(char* out, int n, const char* refused) { return mp_ask_rom(out, n, refused); }
static void tellRom(const char* text) { mp_message(nullptr, text); }

// Where the program's own files cannot all be named, it says so before it reads or writes
// anything (a name cut short would be another file: the parent folder's).
static bool baseFits(const char* base, bool tooLong, bool play) {
  size_t length = std::strlen(base);
  if (!tooLong && length + APP_NAME_ROOM < APP_PATH_SIZE) return true;
  char text[APP_PATH_SIZE + 400];
  if (tooLong)
    std::snprintf(text, sizeof(text),
                  "The program's folder has a path longer than the system takes (%d characters), so the files beside "
                  "it cannot be named.\nMove the program to a folder with a shorter path.",
                  APP_PATH_SIZE - 1);
  else
    std::snprintf(text, sizeof(text),
                  "The program's folder has a path of %zu characters, too long for the files beside it (the system "
                  "takes paths of up to %d characters):\n%s\nMove the program to a folder with a shorter path.",
                  length, APP_PATH_SIZE - 1, base);
  std::printf("%s\n", text);
  if (play && !g_hiddenTest) mp_message(nullptr, text);
  return false;
}

// The display's end before the game: nothing was played, and nothing is saved. Where it takes a box
// that asks for the image or tells that none is taken, the program ends with a failure, as when the
// player gives up being asked for it.
static int endedBeforePlayStatus = 0;
static int displayEndedBeforePlay() {
  play_endedBeforePlay();
  return endedBeforePlayStatus;
}

int appRun(int argc, char** argv, const char* base, bool baseTooLong) {
  // A file-size limit then fails a write (EFBIG, reported as any failed save) instead of ending
  // the program inside it; output whose reader has gone (a `| tee` whose terminal closed) fails
  // quietly instead of ending it before the battery is saved.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  AppArgs args;
  parseArgs(argc, argv, &args);
  const char* mode = args.mode;
  bool play = isPlayMode(mode);
  // Told once the output goes where the player reads it. (The developer modes keep their code where
  // profilers look for it: in its file.)
  std::string notKept;
  if (play) platform_keepProgramInMemory(&notKept);
  if (!baseFits(base ? base : "", baseTooLong, play)) return 1;
  std::snprintf(g_base, sizeof(g_base), "%s", base ? base : "");
  files_holdFolder();
  if (play) {
    char log[APP_FILE_SIZE];
    std::snprintf(log, sizeof(log), "%stdb.log", g_base);
    mp_logfile(log);
  } else {
    mp_console();
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::fputs(args.skipped, stdout);
  if (!notKept.empty())
    std::printf("program: its code cannot be kept in memory (%s): a drive that holds the program, pulled out while "
                "the game runs, may end it at once without saving\n",
                notKept.c_str());
  // A play session ends on SIGTERM, SIGINT or SIGHUP as its window closes, whatever is on the screen.
  // (Caught before any thread is made: each made later blocks them as it inherits.)
  if (play) {
    platform_catchQuit(true);
    endedBeforePlayStatus = 0;
    platform_onDisplayEnd(displayEndedBeforePlay);
  }
  // Nobody would see its boxes, its file chooser or its game: said before any of them, and before
  // anything is read or written.
  if (play && !play_displayFound()) return 1;
  files_removeStaleTemps(ROM_STANDARD_NAME);
  cfgLoad();
  if (g_netDelay < 1 || g_netDelay > 30) g_netDelay = g_cfgDelay;
  if (g_hiddenTest || !std::strcmp(mode, "nettest")) net_loopback_only = true;
  lan_loopback_only = net_loopback_only;

  if (!std::strcmp(mode, "find-hosts")) return modeFindHosts(args.frames);
  if (!std::strcmp(mode, "mp-selftest")) return mp_selftest(g_cfgPort, g_cfgDelay);
  static const char noDigest[] =
      "This build accepts no cartridge image: it was configured without the image's CRC-32 (TDB_ROM_CRC).";
  // Nothing is checked, so nothing is said about the file itself.
  if (!g_romCrcSet) {
    std::printf("%s\n", noDigest);
    endedBeforePlayStatus = 1;
    if (play && !g_hiddenTest) mp_message(nullptr, noDigest);
    return 1;
  }
  if (!std::strcmp(mode, "import")) return importRom(args.importPath) ? 0 : 1;
  RomFailure why = ROM_FAIL_NONE;
  char refusedPath[APP_FILE_SIZE];
  const char* romGiven = args.romPath[0] ? args.romPath : nullptr;
  // Cut short it would name another file.
  if (romGiven && std::strlen(g_romArg) >= sizeof(args.romPath)) {
    std::printf("can't open ROM: the path given with --rom is longer than the system takes (%d characters)\n",
                APP_PATH_SIZE - 1);
    return 1;
  }
  if (!findRom(romGiven, &why, refusedPath, sizeof(refusedPath))) {
    char refused[APP_FILE_SIZE + 400];
    if (refusedPath[0]) romRefusalText(refusedPath, romGiven != nullptr, why, refused, sizeof(refused));
    static char playFrom[APP_PATH_SIZE];
    endedBeforePlayStatus = 1;
    if (!play || !pickRom(askRom, tellRom, g_hiddenTest != 0, refusedPath[0] ? refused : nullptr, playFrom,
                          sizeof(playFrom))) {
      // Where no window can ask for it (or the player would rather type), the command line takes it.
      if (play && platform_quitRequested())
        play_endedBeforePlay();
      else if (!romGiven)
        std::printf("no cartridge image: give yours with --rom FILE, or check and install it beside the program "
                    "with --import FILE\n");
      return 1;
    }
    // A relaunch plays the picked image: installed beside the program, or where it is when it
    // could not be copied there; never the refused file.
    g_romArg = playFrom[0] ? playFrom : nullptr;
  }
  net_rom_crc = g_romCrc;
  rc_allocCoverage();
  endedBeforePlayStatus = 0;

  // Asked to end before the game started: nothing is played, so nothing needs saving.
  if (play && platform_quitRequested()) {
    play_endedBeforePlay();
    return 0;
  }
  if (g_mpStart && !g_netHost && !g_netJoin && !std::strcmp(mode, "play")) {
    mp_choice choice{};
    if (mp_dialog(nullptr, g_mpStart == 2, g_cfgPort, g_cfgDelay, g_lastHost, &choice)) {
      char formed[200];
      choiceArgs(&choice, formed, sizeof(formed));
      static char chosen[96];
      if (choice.mode == MP_HOST) {
        std::snprintf(chosen, sizeof(chosen), "%d", choice.port);
        g_netHost = chosen;
        g_netDelay = choice.delay;
      } else {
        std::snprintf(chosen, sizeof(chosen), "%.95s", formed + std::strlen("--join "));
        g_netJoin = chosen;
      }
    }
    if (platform_quitRequested()) {  // the dialog closed for it: no game starts
      play_endedBeforePlay();
      return 0;
    }
  }

  if (!std::strcmp(mode, "nettest")) return modeNetTest(g_netJoin, g_netHost, args.frames);
  if (!std::strcmp(mode, "trace")) return modeTrace(args.frames);
  if (!std::strcmp(mode, "verify")) return modeVerify(args.frames);
  if (!std::strcmp(mode, "bench")) return modeBench(args.frames);
  if (!std::strcmp(mode, "sprites")) return modeSprites(args.frames);
  if (!std::strcmp(mode, "wav")) return modeWav(args.frames);
  if (!std::strcmp(mode, "test-controls")) return modeTestControls();
  return modePlay(!std::strcmp(mode, "interp"), !std::strcmp(mode, "bot"));
}

int appMain(int argc, char** argv) {
  mp_standard_on_null();
  platform_noteWorkingFolder();
  platform_nameAfterProgram();  // (before any thread is made: each takes the name it has then)
  SDL_SetMainReady();
  std::string base;
  bool fits = platform_basePath(&base);
  return appRun(argc, argv, base.c_str(), !fits);
}
