#include "src/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"

int32_t g_cfgPort = 7845;
int32_t g_cfgDelay = 3;
char g_lastHost[64] = "";

// Why the file that exists could not be read at start ("" when it could, or was not there):
// such a file is never written over, so this run's changes are not saved.
static char unreadFile[APP_FILE_SIZE + 200] = "";

void cfgDefaults() {
  g_cfgPort = 7845;
  g_cfgDelay = 3;
  g_lastHost[0] = 0;
  unreadFile[0] = 0;
}

void cfgPath(char* out, size_t n) { std::snprintf(out, n, "%s%s", g_base, files_settings); }

static const char* skipBlanks(const char* p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

static const char* matchWord(const char* p, const char* word) {
  size_t n = std::strlen(word);
  return std::strncmp(p, word, n) == 0 ? p + n : nullptr;
}

// " = " of the patterns: any run of white space (also none), "=", any run of white space.
static const char* matchEquals(const char* p) {
  p = skipBlanks(p);
  if (*p != '=') return nullptr;
  return skipBlanks(p + 1);
}

// A decimal number with optional sign; saturated so that a huge one is only out of range.
static const char* matchNumber(const char* p, long* value) {
  p = skipBlanks(p);
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return nullptr;
  long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
    if (v < 1000000000L) v = v * 10 + (*p - '0');
  *value = neg ? -v : v;
  return p;
}

void cfgParseLine(const char* line) {
  const char* p = skipBlanks(line);
  // player%d = value up to ";" or the line end
  if (const char* q = matchWord(p, "player")) {
    long num;
    if ((q = matchNumber(q, &num)) && (q = matchEquals(q))) {
      char value[64];
      size_t n = 0;
      while (q[n] && q[n] != ';' && q[n] != '\r' && q[n] != '\n' && n < 63) n++;
      if (n > 0) {
        std::memcpy(value, q, n);
        value[n] = 0;
        if (num == 1 || num == 2) controls_fromText(int(num - 1), value);
        return;
      }
    }
  }
  // last_host = value without blanks or ";"
  if (const char* q = matchWord(p, "last_host")) {
    if ((q = matchEquals(q))) {
      size_t n = 0;
      while (q[n] && q[n] != ';' && !std::isspace(static_cast<unsigned char>(q[n]))) n++;
      if (n > 0 && n <= 63) {  // a longer name cut short would be another host
        std::memcpy(g_lastHost, q, n);
        g_lastHost[n] = 0;
        return;
      }
      if (n > 63) return;
    }
  }
  // key = number
  size_t k = 0;
  while (k < 63 && ((p[k] >= 'a' && p[k] <= 'z') || p[k] == '_')) k++;
  if (k == 0) return;
  const char* q = matchEquals(p + k);
  long num;
  if (!q || !matchNumber(q, &num)) return;
  if (k == 8 && std::strncmp(p, "net_port", 8) == 0 && num >= 1 && num <= 65535) g_cfgPort = int32_t(num);
  if (k == 9 && std::strncmp(p, "net_delay", 9) == 0 && num >= 1 && num <= 30) g_cfgDelay = int32_t(num);
}

void cfgLoad() {
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  unreadFile[0] = 0;
  // More than any settings file holds; the rest of a larger one is not read.
  std::vector<char> text(1 << 20);
  size_t got = 0;
  uint64_t size = 0;
  int err = 0;
  PlatformRead r = platform_readFile(path, text.data(), text.size(), &got, &size, nullptr, &err);
  if (r == PLATFORM_READ_OK) {
    // Line by line, at most 199 characters at a time (a longer line is read in pieces).
    for (size_t at = 0; at < got;) {
      size_t n = 0;
      while (at + n < got && n < 199)
        if (text[at + n++] == '\n') break;
      char line[200];
      std::memcpy(line, text.data() + at, n);
      line[n] = 0;
      cfgParseLine(line);
      at += n;
    }
  }
  // Only a name that is not there, or a link to a file not made yet, means the defaults.
  if (r == PLATFORM_READ_OK || r == PLATFORM_READ_ABSENT) return;
  files_refusal(path, r, err, unreadFile, sizeof(unreadFile));
  std::printf("settings: %s was not read: %s; it is not written over, so settings changed in this run are not "
              "saved\n",
              path, unreadFile);
}

bool cfgUnread(char* text, size_t textSize) {
  if (!unreadFile[0]) return false;
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  std::snprintf(text, textSize,
                "The settings file %s was not read: %s.\nIt is left as it is, and settings changed in this run are "
                "not saved.",
                path, unreadFile);
  return true;
}

bool cfgSave(char* why, size_t whySize) {
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  if (unreadFile[0]) {  // said once, as the file was read
    if (why && whySize)
      std::snprintf(why, whySize, "settings: not saved: %s was not read at start: %s", path, unreadFile);
    return false;
  }
  char t1[32], t2[32];
  controls_toText(0, t1, sizeof(t1));
  controls_toText(1, t2, sizeof(t2));
  char text[600];
  int len = std::snprintf(text, sizeof(text),
      "; Tidebreaker - native: settings (Multiplayer and Controllers menus)\n"
      "net_port = %d    ; TCP port a hosted game listens on\n"
      "net_delay = %d      ; frames of input delay (2 = same city, 3-4 = far away)\n"
      "last_host = %s\n"
      "player1 = %s      ; auto (keyboard + first free controller), keyboard, controller N\n"
      "player2 = %s      ; auto (next free controller), keyboard, controller N\n",
      g_cfgPort, g_cfgDelay, g_lastHost, t1, t2);
  return len > 0 && size_t(len) < sizeof(text) && files_save(path, text, size_t(len), why, whySize);
}

bool choiceArgs(const mp_choice* choice, char* args, int n, char* why, size_t whySize) {
  if (choice->mode == MP_HOST) {
    g_cfgPort = choice->port;
    g_cfgDelay = choice->delay;
    std::snprintf(args, size_t(n), "--host %d --delay %d", choice->port, choice->delay);
  } else {
    std::snprintf(g_lastHost, sizeof(g_lastHost), "%.63s", choice->addr);
    if (std::strchr(choice->addr, ':')) std::snprintf(args, size_t(n), "--join %s", choice->addr);
    else std::snprintf(args, size_t(n), "--join %s:%d", choice->addr, choice->port);
  }
  return cfgSave(why, whySize);
}
