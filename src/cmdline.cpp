/*
 * Turns the arguments into process-wide settings and an AppArgs, in one pass from left to right.
 * The kTaking table says how many values an option needs and which numbers it accepts, and
 * parseArgs checks this before a branch reads a value. What fails the check is passed over with a
 * line in `skipped`, and reading goes on. When several options name a mode or set the same value,
 * the last one wins. Text settings point into argv, which therefore has to outlive them.
 */
#include "src/cmdline.h"

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstring>

#include "src/controls.h"
#include "src/lan.h"
#include "src/mpmenu.h"
#include "src/netplay.h"

char g_base[APP_PATH_SIZE] = "";
const char* g_romArg = nullptr;
const char* g_netHost = nullptr;
const char* g_netJoin = nullptr;
// parseArgs stores 1 to 30, so 0 means that no delay was given.
int32_t g_netDelay = 0;
int32_t g_mpStart = 0;
uint32_t g_hiddenTest = 0;
int32_t g_virtualPads = 0;
bool g_shots = false;
bool g_audioOld = false;
bool g_consoleFilter = true;
const char* g_shotTag = "run";

// The values repeat the initialisers above and have to change with them. The online-play switches
// belong to other modules but are set back here too, so that a second run in the same process
// starts like the first.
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

// `value` is written on success alone. Growth stops once v passes `hi`: with hi 65535,
// "99999999999" stays at 99999 and is refused, so a long text cannot overflow as long as hi leaves
// room for one more digit. An empty text is refused and leading zeros are accepted.
bool parseNumber(const char* text, int64_t lo, int64_t hi, int64_t* value) {
  if (!text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
  int64_t v = 0;
  for (const char* p = text; *p; p++) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    if (v <= hi) v = v * 10 + (*p - '0');  // beyond the range it only stays beyond it
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool parsePort(const char* text, int* port) {
  int64_t v;
  if (!parseNumber(text, 1, 65535, &v)) return false;
  *port = int(v);
  return true;
}

bool addressPortOk(const char* address) {
  const char* colon = std::strrchr(address, ':');
  int port;
  // "host" passes without a port, while "host:" fails, because the text after the colon is empty.
  return !colon || parsePort(colon + 1, &port);
}

static void setMode(AppArgs* out, const char* mode) { std::snprintf(out->mode, sizeof(out->mode), "%s", mode); }

// The options that take values: how many, and the range of the last one when it is a number.
struct Taking {
  const char* name;
  int values;
  bool number;
  int64_t lo, hi;
};
// A new option with values needs a row here and a branch in parseArgs. Without the branch it ends
// in skip(), which would say that its value is missing. The range of 0, 0 in the text rows is not
// read.
static const Taking kTaking[] = {
    {"--rom", 1, false, 0, 0},
    {"--import", 1, false, 0, 0},
    {"--join", 1, false, 0, 0},
    {"--mp", 1, false, 0, 0},
    {"--delay", 1, true, 1, 30},
    {"--find-hosts", 1, true, 0, UINT32_MAX},
    {"--hidden-test", 1, true, 0, UINT32_MAX},
    {"--virtual-pads", 1, true, 0, CONTROLS_SLOTS},
    {"--trace", 1, true, 0, UINT32_MAX},
    {"--verify", 1, true, 0, UINT32_MAX},
    {"--bench", 1, true, 0, UINT32_MAX},
    {"--wav", 1, true, 0, UINT32_MAX},
    {"--sprites", 1, true, 0, UINT32_MAX},
    {"--nettest", 3, true, 0, UINT32_MAX},
};
// Null for plain switches and unknown arguments, and for "--host" too, whose port is optional and
// handled in its own branch.
static const Taking* taking(const char* option) {
  for (const Taking& t : kTaking)
    if (!std::strcmp(option, t.name)) return &t;
  return nullptr;
}
static int valuesOf(const char* option) {
  const Taking* t = taking(option);
  return t ? t->values : 0;
}

// A line naming what is skipped and why, and where the options are told.
static void tellSkipped(AppArgs* out, const char* shown, const char* why) {
  // Appends after the earlier lines, so `skipped` has to start as an empty string. When it is
  // full, snprintf cuts the line short and keeps the terminator.
  size_t used = std::strlen(out->skipped);
  std::snprintf(out->skipped + used, sizeof(out->skipped) - used,
                "command line: \"%s\" %s, skipped (README.md lists the options under \"Command line\")\n", shown,
                why);
}

// An argument skipped by itself: one the program does not know, or an option without its values.
static void skip(AppArgs* out, const char* arg) {
  char shown[200];
  mp_plain_text(arg, shown, sizeof(shown));  // as typed, but no control character reaches a terminal
  // An option with values comes here because they are missing, so a count above 0 picks the first
  // wording.
  int values = valuesOf(arg);
  char why[64];
  if (values) std::snprintf(why, sizeof(why), "needs %s after it", values == 1 ? "a value" : "three values");
  else std::snprintf(why, sizeof(why), "is not an option of the program");
  tellSkipped(out, shown, why);
}

// An option whose number is not one of its range: never run as 0.
static void skipNumber(AppArgs* out, const Taking* t, const char* value) {
  char given[200], why[400];
  mp_plain_text(value, given, sizeof(given));
  std::snprintf(why, sizeof(why), "needs a number from %lld to %lld %s, not \"%s\"", (long long)t->lo,
                (long long)t->hi, t->values == 1 ? "after it" : "as its last value", given);
  tellSkipped(out, t->name, why);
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
    const Taking* t = taking(a);
    int values = t ? t->values : 0;
    // With argc 3, a "--rom" at index 2 gives 2 + 1 >= 3 and is skipped. An option without values
    // cannot meet this test. When "--nettest" lacks a value, those it does have are then read as
    // arguments of their own.
    if (i + values >= argc) {
      skip(out, a);
      continue;
    }
    // One whose number is not one of its range is skipped with its values, unless the last is
    // the next option (the number was forgotten): that one is read as usual.
    int64_t number = 0;
    if (t && t->number && !parseNumber(argv[i + values], t->lo, t->hi, &number)) {
      skipNumber(out, t, argv[i + values]);
      // "--delay 99" steps over the 99. "--delay --shots" adds 0, so the loop reads "--shots"
      // next. A "-5" has a single dash and is stepped over as a value.
      i += std::strncmp(argv[i + values], "--", 2) ? values : values - 1;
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
      // A following word counts as the port unless it begins with a dash, so "--host --shots"
      // hosts on the configured port.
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
      g_netDelay = int32_t(number);
      i++;
    } else if (!std::strcmp(a, "--mp")) {
      // Any word other than "join" opens the Host dialog.
      g_mpStart = !std::strcmp(next, "join") ? 2 : 1;
      i++;
    } else if (!std::strcmp(a, "--mp-selftest")) {
      setMode(out, "mp-selftest");
    } else if (!std::strcmp(a, "--find-hosts")) {
      setMode(out, "find-hosts");
      out->frames = uint32_t(number);
      i++;
    } else if (!std::strcmp(a, "--hidden-test")) {
      g_hiddenTest = uint32_t(number);
      i++;
    } else if (!std::strcmp(a, "--virtual-pads")) {
      g_virtualPads = int32_t(number);
      i++;
    } else if (!std::strcmp(a, "--loopback")) {
      net_loopback_only = true;
    } else if (!std::strcmp(a, "--nettest")) {
      setMode(out, "nettest");
      // The check at the top has made sure of all three values; `number` holds the third.
      g_netJoin = argv[i + 1];
      g_netHost = argv[i + 2];
      out->frames = uint32_t(number);
      i += 3;
    } else if ((!std::strcmp(a, "--trace") || !std::strcmp(a, "--verify") || !std::strcmp(a, "--bench") ||
                        !std::strcmp(a, "--wav") || !std::strcmp(a, "--sprites"))) {
      // Skipping the two dashes gives the mode's name, so "--trace" sets "trace".
      setMode(out, a + 2);
      out->frames = uint32_t(number);
      i++;
    } else {
      skip(out, a);
    }
  }
}

// The interpreter and bot modes count as play here, as well as the default one.
bool isPlayMode(const char* mode) {
  return !std::strcmp(mode, "play") || !std::strcmp(mode, "interp") || !std::strcmp(mode, "bot");
}
