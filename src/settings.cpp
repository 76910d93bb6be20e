#include "src/settings.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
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

// The settings of the file, all in one place.
struct CfgValues {
  int32_t port = 7845, delay = 3;
  char lastHost[64] = "";
  InputSource players[2] = {{SRC_AUTO, 0}, {SRC_AUTO, 0}};
};
constexpr unsigned CFG_PORT = 1, CFG_DELAY = 2, CFG_LAST_HOST = 4, CFG_PLAYER1 = 8, CFG_PLAYER2 = 16;

// What the file held as this run last read or wrote it (its text, and the settings the next start
// reads from it), and this run's settings then: a save writes only what the run changed since
// over what the file holds now, so that the player's own edits meanwhile are kept.
struct CfgFile {
  bool there = false;
  std::string text;
  CfgValues values, run;
  char unsaved[3 * APP_FILE_SIZE + 32] = "";  // why this run's last change is not in the file
  unsigned confirmed = 0;  // the settings a dialog confirmed whose save failed
};
static CfgFile file;

static CfgValues current() {
  CfgValues v;
  v.port = g_cfgPort;
  v.delay = g_cfgDelay;
  std::memcpy(v.lastHost, g_lastHost, sizeof(v.lastHost));
  v.players[0] = g_playerInput[0];
  v.players[1] = g_playerInput[1];
  return v;
}

static void apply(const CfgValues& v) {
  g_cfgPort = v.port;
  g_cfgDelay = v.delay;
  std::memcpy(g_lastHost, v.lastHost, sizeof(g_lastHost));
  g_playerInput[0] = v.players[0];
  g_playerInput[1] = v.players[1];
}

static bool same(const InputSource& a, const InputSource& b) { return a.kind == b.kind && a.pad == b.pad; }

static unsigned differing(const CfgValues& a, const CfgValues& b) {
  return (a.port != b.port ? CFG_PORT : 0) | (a.delay != b.delay ? CFG_DELAY : 0) |
         (std::strcmp(a.lastHost, b.lastHost) ? CFG_LAST_HOST : 0) |
         (same(a.players[0], b.players[0]) ? 0 : CFG_PLAYER1) | (same(a.players[1], b.players[1]) ? 0 : CFG_PLAYER2);
}

void cfgDefaults() {
  apply(CfgValues());
  unreadFile[0] = 0;
  file = CfgFile();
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

// Reads the settings file's text: OK or ABSENT (then empty), else why it cannot be read.
static PlatformRead readText(const char* path, std::string* text, int* err) {
  // More than any settings file holds; the rest of a larger one is not read.
  std::vector<char> buf(1 << 20);
  size_t got = 0;
  uint64_t size = 0;
  PlatformRead r = platform_readFile(path, buf.data(), buf.size(), &got, &size, nullptr, err);
  text->assign(buf.data(), r == PLATFORM_READ_OK ? got : 0);
  return r;
}

// Line by line, at most 199 characters at a time (a longer line is read in pieces).
static void parseText(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    size_t n = 0;
    while (at + n < text.size() && n < 199)
      if (text[at + n++] == '\n') break;
    char line[200];
    std::memcpy(line, text.data() + at, n);
    line[n] = 0;
    cfgParseLine(line);
    at += n;
  }
}

// The settings the next start reads from `text`.
static CfgValues valuesIn(const std::string& text) {
  CfgValues run = current();
  apply(CfgValues());
  parseText(text);
  CfgValues read = current();
  apply(run);
  return read;
}

void cfgLoad() {
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  unreadFile[0] = 0;
  file = CfgFile();
  int err = 0;
  PlatformRead r = readText(path, &file.text, &err);
  parseText(file.text);
  file.there = r == PLATFORM_READ_OK;
  file.values = file.run = current();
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

// The file as `v` gives it, six lines.
static std::string fileText(const CfgValues& v) {
  CfgValues run = current();
  apply(v);
  char t1[32], t2[32];
  controls_toText(0, t1, sizeof(t1));
  controls_toText(1, t2, sizeof(t2));
  apply(run);
  char text[600];
  int len = std::snprintf(text, sizeof(text),
      "; Tidebreaker - native: settings (Multiplayer and Controllers menus)\n"
      "net_port = %d    ; TCP port a hosted game listens on\n"
      "net_delay = %d      ; frames of input delay (2 = same city, 3-4 = far away)\n"
      "last_host = %s\n"
      "player1 = %s      ; auto (keyboard + first free controller), keyboard, controller N\n"
      "player2 = %s      ; auto (next free controller), keyboard, controller N\n",
      v.port, v.delay, v.lastHost, t1, t2);
  return std::string(text, std::min(size_t(std::max(len, 0)), sizeof(text) - 1));
}

// Saves what this run changed (and the keys in `set`, confirmed in a dialog) over what the file
// holds now.
static bool saveChanges(unsigned set, char* why, size_t whySize, bool tell = true) {
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  // `clause` says why; a line of its own says so unless `told` (once already, or by the write) or
  // the caller tells it.
  auto fail = [&](const char* clause, const char* line, bool told) {
    std::snprintf(file.unsaved, sizeof(file.unsaved), "%s", clause);
    file.confirmed |= set;
    if (!told && tell) std::printf("%s\n", line);
    if (why && whySize) std::snprintf(why, whySize, "%s", line);
    return false;
  };
  char clause[3 * APP_FILE_SIZE], line[sizeof(file.unsaved)];
  if (unreadFile[0]) {  // said once, as the file was read
    std::snprintf(clause, sizeof(clause), "%s was not read at start: %s", path, unreadFile);
    std::snprintf(line, sizeof(line), "settings: not saved: %s", clause);
    return fail(clause, line, true);
  }
  // The player (or a tool) may have changed the file since: what it holds now stays, but for what
  // this run changed. One that exists but cannot be read now is not written over (a link into a
  // folder that is not there holds nothing: the write tells why it cannot be made).
  std::string now;
  int err = 0;
  PlatformRead r = readText(path, &now, &err);
  if (r != PLATFORM_READ_OK && r != PLATFORM_READ_ABSENT && r != PLATFORM_READ_NO_FOLDER) {
    char refusal[APP_FILE_SIZE + 200];
    files_refusal(path, r, err, refusal, sizeof(refusal));
    std::snprintf(clause, sizeof(clause), "%s cannot be read now: %s; it is not written over", path, refusal);
    std::snprintf(line, sizeof(line), "settings: not saved: %s", clause);
    return fail(clause, line, false);
  }
  if ((r == PLATFORM_READ_OK) != file.there || now != file.text) {
    file.there = r == PLATFORM_READ_OK;
    file.text = now;
    file.values = valuesIn(now);
  }
  CfgValues run = current(), out = file.values;
  unsigned changed = set | file.confirmed | differing(run, file.run);
  if (changed & CFG_PORT) out.port = run.port;
  if (changed & CFG_DELAY) out.delay = run.delay;
  if (changed & CFG_LAST_HOST) std::memcpy(out.lastHost, run.lastHost, sizeof(out.lastHost));
  for (int p = 0; p < 2; p++) {
    if (!(changed & (CFG_PLAYER1 << p))) continue;
    out.players[p] = run.players[p];
    // A device chosen now is taken from the other player, as the menu took it.
    InputSource& other = out.players[p ^ 1];
    bool taken = (run.players[p].kind == SRC_PAD && same(other, run.players[p])) ||
                 (run.players[p].kind == SRC_KEYBOARD && other.kind == SRC_KEYBOARD);
    if (taken) other = {SRC_AUTO, 0};
  }
  std::string text = fileText(out);
  if (!files_save(path, text.data(), text.size(), line, sizeof(line), nullptr, tell)) return fail(line, line, true);
  file.there = true;
  file.text = text;
  file.values = out;
  file.run = run;
  file.unsaved[0] = 0;
  file.confirmed = 0;
  return true;
}

bool cfgSave(char* why, size_t whySize) { return saveChanges(0, why, whySize); }

bool cfgSaveUnsaved() {
  if (!file.unsaved[0] || (!file.confirmed && !differing(current(), file.run))) return false;
  std::string before = file.unsaved;
  char line[sizeof(file.unsaved)];
  if (!saveChanges(0, line, sizeof(line), false)) {
    if (before != file.unsaved) std::printf("%s\n", line);  // (what was told as it failed before is not told again)
    return false;
  }
  char path[APP_FILE_SIZE];
  cfgPath(path, sizeof(path));
  std::printf("settings: the settings changed in this run are saved in %s now\n", path);
  return true;
}

bool cfgTellUnsaved(char* text, size_t textSize) {
  if (!file.unsaved[0] || !differing(current(), file.run)) return false;
  std::printf("settings: the settings changed in this run are not saved: %s\n", file.unsaved);
  std::snprintf(text, textSize, "The settings changed in this run are not saved:\n%s.", file.unsaved);
  return true;
}

bool choiceArgs(const mp_choice* choice, char* args, int n, char* why, size_t whySize) {
  unsigned set = choice->mode == MP_HOST ? CFG_PORT | CFG_DELAY : CFG_LAST_HOST;
  if (choice->mode == MP_HOST) {
    g_cfgPort = choice->port;
    g_cfgDelay = choice->delay;
    std::snprintf(args, size_t(n), "--host %d --delay %d", choice->port, choice->delay);
  } else {
    std::snprintf(g_lastHost, sizeof(g_lastHost), "%.63s", choice->addr);
    if (std::strchr(choice->addr, ':')) std::snprintf(args, size_t(n), "--join %s", choice->addr);
    else std::snprintf(args, size_t(n), "--join %s:%d", choice->addr, choice->port);
  }
  return saveChanges(set, why, whySize);
}
