#include "src/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "src/lan.h"
#include "src/mpmenu.h"
#include "src/netplay.h"

char g_base[APP_PATH_SIZE] = "";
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

// The options that take values, and how many.
static int valuesOf(const char* option) {
  static const char* const one[] = {"--rom", "--import", "--join", "--delay", "--mp", "--find-hosts",
                                    "--hidden-test", "--virtual-pads", "--trace", "--verify", "--bench",
                                    "--wav", "--sprites"};
  for (const char* o : one)
    if (!std::strcmp(option, o)) return 1;
  return !std::strcmp(option, "--nettest") ? 3 : 0;
}

// A line naming an argument that is skipped, and where the options are told.
static void skip(AppArgs* out, const char* arg) {
  char shown[200];
  mp_plain_text(arg, shown, sizeof(shown));  // as typed, but no control character reaches a terminal
  int values = valuesOf(arg);
  char why[64];
  if (values) std::snprintf(why, sizeof(why), "needs %s after it", values == 1 ? "a value" : "three values");
  else std::snprintf(why, sizeof(why), "is not an option of the program");
  size_t used = std::strlen(out->skipped);
  std::snprintf(out->skipped + used, sizeof(out->skipped) - used,
                "command line: \"%s\" %s, skipped (README.md lists the options under \"Command line\")\n", shown,
                why);
}

void parseArgs(int argc, char** argv, AppArgs* out) {
  setMode(out, "play");
  out->frames = 0;
  out->romPath[0] = 0;
  out->importPath = nullptr;
  out->skipped[0] = 0;
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    // An option without all its values is skipped (and told).
    if (i + valuesOf(a) >= argc) {
      skip(out, a);
      continue;
    }
    bool more = i + 1 < argc;
    const char* next = more ? argv[i + 1] : nullptr;
    if (!std::strcmp(a, "--rom")) {
      g_romArg = next;
      std::snprintf(out->romPath, sizeof(out->romPath), "%s", next);
      i++;
    } else if (!std::strcmp(a, "--import")) {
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
    } else if (!std::strcmp(a, "--join")) {
      g_netJoin = next;
      i++;
    } else if (!std::strcmp(a, "--delay")) {
      g_netDelay = toInt(next);
      i++;
    } else if (!std::strcmp(a, "--mp")) {
      g_mpStart = !std::strcmp(next, "join") ? 2 : 1;
      i++;
    } else if (!std::strcmp(a, "--mp-selftest")) {
      setMode(out, "mp-selftest");
    } else if (!std::strcmp(a, "--find-hosts")) {
      setMode(out, "find-hosts");
      out->frames = toCount(next);
      i++;
    } else if (!std::strcmp(a, "--hidden-test")) {
      g_hiddenTest = toCount(next);
      i++;
    } else if (!std::strcmp(a, "--virtual-pads")) {
      g_virtualPads = toInt(next);
      i++;
    } else if (!std::strcmp(a, "--loopback")) {
      net_loopback_only = true;
    } else if (!std::strcmp(a, "--nettest")) {
      setMode(out, "nettest");
      g_netJoin = argv[i + 1];
      g_netHost = argv[i + 2];
      out->frames = toCount(argv[i + 3]);
      i += 3;
    } else if ((!std::strcmp(a, "--trace") || !std::strcmp(a, "--verify") || !std::strcmp(a, "--bench") ||
                        !std::strcmp(a, "--wav") || !std::strcmp(a, "--sprites"))) {
      setMode(out, a + 2);
      out->frames = toCount(next);
      i++;
    } else {
      skip(out, a);
    }
  }
}

bool isPlayMode(const char* mode) {
  return !std::strcmp(mode, "play") || !std::strcmp(mode, "interp") || !std::strcmp(mode, "bot");
}
