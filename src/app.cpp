#include "src/app.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/audio.h"
#include "src/devmodes.h"
#include "src/image.h"
#include "src/lan.h"
#include "src/mpmenu.h"
#include "src/netplay.h"
#include "src/platform.h"
#include "src/play.h"
#include "src/rc_rt.h"
#include "src/selftest.h"
#include "src/settings.h"

char g_base[1024] = "";
const char* g_romArg = nullptr;
const char* g_netHost = nullptr;
const char* g_netJoin = nullptr;
int32_t g_netDelay = 0;
int32_t g_mpStart = 0;
uint32_t g_hiddenTest = 0;
int32_t g_virtualPads = 0;
bool g_shots = false;
bool g_audioOld = false;
bool g_consoleFilter = true;
const char* g_shotTag = "run";

void appResetGlobals() {
  g_base[0] = 0;
  g_romArg = g_netHost = g_netJoin = nullptr;
  g_netDelay = g_mpStart = g_virtualPads = 0;
  g_hiddenTest = 0;
  g_shots = g_audioOld = false;
  g_consoleFilter = true;
  g_shotTag = "run";
  net_loopback_only = false;
  lan_loopback_only = false;
  net_rom_crc = 0;
}

int64_t leadingNumber(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) p++;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
    if (v < 100000000000LL) v = v * 10 + (*p - '0');
  return neg ? -v : v;
}

bool parsePort(const char* text, int* port) {
  if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
  int64_t v = 0;
  for (const char* p = text; *p; p++) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    if (v <= 65535) v = v * 10 + (*p - '0');
  }
  if (v < 1 || v > 65535) return false;
  *port = int(v);
  return true;
}

bool addressPortOk(const char* address) {
  const char* colon = std::strrchr(address, ':');
  int port;
  return !colon || parsePort(colon + 1, &port);
}

// Command-line numbers are 32-bit; a count cannot be negative.
static int32_t toInt(const char* text) {
  int64_t v = leadingNumber(text);
  return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
static uint32_t toCount(const char* text) {
  int64_t v = leadingNumber(text);
  return uint32_t(v < 0 ? 0 : v > UINT32_MAX ? UINT32_MAX : v);
}

static void setMode(AppArgs* out, const char* mode) { std::snprintf(out->mode, sizeof(out->mode), "%s", mode); }

void parseArgs(int argc, char** argv, AppArgs* out) {
  setMode(out, "play");
  out->frames = 0;
  out->romPath[0] = 0;
  out->importPath = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    bool more = i + 1 < argc;
    const char* next = more ? argv[i + 1] : nullptr;
    if (!std::strcmp(a, "--rom") && more) {
      g_romArg = next;
      std::snprintf(out->romPath, sizeof(out->romPath), "%s", next);
      i++;
    } else if (!std::strcmp(a, "--import") && more) {
      setMode(out, "import");
      out->importPath = next;
      i++;
    } else if (!std::strcmp(a, "--interp")) {
      setMode(out, "interp");
    } else if (!std::strcmp(a, "--bot")) {
      setMode(out, "bot");
    } else if (!std::strcmp(a, "--test-controls")) {
      setMode(out, "test-controls");
    } else if (!std::strcmp(a, "--shots")) {
      g_shots = true;
    } else if (!std::strcmp(a, "--audio-old")) {
      g_audioOld = true;
    } else if (!std::strcmp(a, "--no-console-filter")) {
      g_consoleFilter = false;
    } else if (!std::strcmp(a, "--host")) {
      if (more && next[0] != '-') {
        g_netHost = next;
        i++;
      } else {
        g_netHost = "";
      }
    } else if (!std::strcmp(a, "--join") && more) {
      g_netJoin = next;
      i++;
    } else if (!std::strcmp(a, "--delay") && more) {
      g_netDelay = toInt(next);
      i++;
    } else if (!std::strcmp(a, "--mp") && more) {
      g_mpStart = !std::strcmp(next, "join") ? 2 : 1;
      i++;
    } else if (!std::strcmp(a, "--mp-selftest")) {
      setMode(out, "mp-selftest");
    } else if (!std::strcmp(a, "--find-hosts") && more) {
      setMode(out, "find-hosts");
      out->frames = toCount(next);
      i++;
    } else if (!std::strcmp(a, "--hidden-test") && more) {
      g_hiddenTest = toCount(next);
      i++;
    } else if (!std::strcmp(a, "--virtual-pads") && more) {
      g_virtualPads = toInt(next);
      i++;
    } else if (!std::strcmp(a, "--loopback")) {
      net_loopback_only = true;
    } else if (!std::strcmp(a, "--nettest") && i + 3 < argc) {
      setMode(out, "nettest");
      g_netJoin = argv[i + 1];
      g_netHost = argv[i + 2];
      out->frames = toCount(argv[i + 3]);
      i += 3;
    } else if (more && (!std::strcmp(a, "--trace") || !std::strcmp(a, "--verify") || !std::strcmp(a, "--bench") ||
                        !std::strcmp(a, "--wav") || !std::strcmp(a, "--sprites"))) {
      setMode(out, a + 2);
      out->frames = toCount(next);
      i++;
    }
  }
}

bool isPlayMode(const char* mode) {
  return !std::strcmp(mode, "play") || !std::strcmp(mode, "interp") || !std::strcmp(mode, "bot");
}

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
  for (int i = 0; i < n; i++)
    std::printf("found: %s at %s:%d, %d of %d players\n", games[i].name, games[i].addr, games[i].port, games[i].joined,
                games[i].total);
  return 0;
}

static int askRom(char* out, int n) { return mp_ask_rom(out, n); }
static void tellRom(const char* text) { mp_message(nullptr, text); }

int appRun(int argc, char** argv, const char* base) {
  std::snprintf(g_base, sizeof(g_base), "%s", base ? base : "");
  AppArgs args;
  parseArgs(argc, argv, &args);
  const char* mode = args.mode;
  bool play = isPlayMode(mode);
  if (play) {
    char log[1200];
    std::snprintf(log, sizeof(log), "%stdb.log", g_base);
    mp_logfile(log);
  } else {
    mp_console();
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  cfgLoad();
  if (g_netDelay < 1 || g_netDelay > 30) g_netDelay = g_cfgDelay;
  if (g_hiddenTest || !std::strcmp(mode, "nettest")) net_loopback_only = true;
  lan_loopback_only = net_loopback_only;

  if (!std::strcmp(mode, "find-hosts")) return modeFindHosts(args.frames);
  if (!std::strcmp(mode, "mp-selftest")) return mp_selftest(g_cfgPort, g_cfgDelay);
  static const char noDigest[] =
      "This build accepts no cartridge image: it was configured without the image's CRC-32 (TDB_ROM_CRC).";
  if (!g_romCrcSet) std::printf("%s\n", noDigest);
  if (!std::strcmp(mode, "import")) return importRom(args.importPath) ? 0 : 1;
  if (!g_romCrcSet) {
    if (play && !g_hiddenTest) mp_message(nullptr, noDigest);
    return 1;
  }
  if (!findRom(args.romPath[0] ? args.romPath : nullptr)) {
    if (!play || !pickRom(askRom, tellRom, g_hiddenTest != 0)) return 1;
  }
  net_rom_crc = g_romCrc;
  rc_allocCoverage();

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
  SDL_SetMainReady();
  char base[1024];
  platform_basePath(base, sizeof(base));
  return appRun(argc, argv, base);
}
