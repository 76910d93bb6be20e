#include "src/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/cmdline.h"
#include "src/platform.h"
#include "src/rc_rt.h"

const char* const files_battery = "tdb.srm";
const char* const files_settings = "settings.ini";

// The program folder as the start found it, and the name it was held under.
static int heldFolder = -1;
static std::string heldName;

void files_holdFolder() {
  if (heldFolder >= 0) close(heldFolder);
  heldFolder = platform_holdFolder(g_base);
  heldName = g_base;
}

bool files_folderIsTheGames(char* why, size_t whySize) {
  if (heldFolder < 0 || heldName != g_base) return true;
  bool named = false;
  std::string movedTo;
  PlatformFolder now = platform_heldFolder(heldFolder, g_base, &named, &movedTo);
  if (now == PLATFORM_FOLDER_SAME) return true;
  const char* folder = g_base[0] ? g_base : "the working folder";
  std::string what = now == PLATFORM_FOLDER_MOVED ? "was moved to " + movedTo
                     : now == PLATFORM_FOLDER_DELETED
                         ? std::string("was deleted")
                         : std::string("is out of reach (its drive unplugged or unmounted)");
  std::string line = named ? std::string(folder) + " is not the game's folder now: the folder the game started in " +
                                 what
                           : "the game's folder " + std::string(folder) + " " + what;
  std::snprintf(why, whySize, "%s", line.c_str());
  return false;
}

// Whether `path` lies in the program folder while its name names another folder now (`reason`
// tells what became of the game's).
static bool outsideTheGames(const char* path, char* reason, size_t reasonSize) {
  return std::strncmp(path, g_base, std::strlen(g_base)) == 0 && !files_folderIsTheGames(reason, reasonSize);
}

// A write into the program folder where its name names another folder now: refused, said as any
// failed write is. True when refused.
static bool refusedOutside(const char* path, char* why, size_t whySize) {
  char reason[2 * APP_FILE_SIZE];
  if (!outsideTheGames(path, reason, sizeof(reason))) return false;
  std::string line = "can't write " + std::string(path) + ": " + reason;
  std::printf("%s\n", line.c_str());
  if (why && whySize) std::snprintf(why, whySize, "%s", line.c_str());
  errno = ENOENT;
  return true;
}

bool files_makeFolders(const char* relative) {
  char reason[2 * APP_FILE_SIZE];
  if (!files_folderIsTheGames(reason, sizeof(reason))) {
    errno = ENOENT;
    return false;
  }
  return platform_makeFolders(g_base, relative);
}

bool files_writeCoverage(const char* kind) {
  char path[APP_FILE_SIZE];
  std::snprintf(path, sizeof(path), "%scoverage/%s_%u.txt", g_base, kind, unsigned(std::time(nullptr)));
  if (!g_covNew) return true;
  if (refusedOutside(path, nullptr, 0)) return false;
  files_makeFolders("coverage/");
  return covWrite(path);
}

bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w) {
  PlatformWrite own;
  if (!w) w = &own;
  if (refusedOutside(path, why, whySize)) {
    w->fail = PLATFORM_WRITE_FAILED;
    w->err = ENOENT;
    return false;
  }
  if (platform_writeFile(path, data, size, w)) return true;
  if (w->fail == PLATFORM_WRITE_CHANGED) return false;  // the caller tells what it does instead
  std::string target = w->target.empty() ? std::string(path) : w->target;
  std::string head = "can't write " + std::string(path);
  if (target != path) head += " (a link to " + target + ")";
  std::string reason;
  if (w->fail == PLATFORM_WRITE_READ_ONLY) {
    reason = "it is read-only";
  } else if (w->inFolder && (w->err == EACCES || w->err == EPERM || w->err == EROFS)) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    reason = (folder.empty() ? std::string("the working folder") : "its folder " + folder) + " cannot be written in (" +
             std::strerror(w->err) + ")";
  } else {
    reason = std::strerror(w->err);
  }
  std::string line = head + ": " + reason;
  std::printf("%s\n", line.c_str());
  if (why && whySize) std::snprintf(why, whySize, "%s", line.c_str());
  errno = w->err;
  return false;
}

// The next name to try for `path` + `suffix`: the first without a number, then .2 ... .999.
static void nthName(const char* path, const char* suffix, int n, char* out, size_t outSize) {
  if (n == 1) std::snprintf(out, outSize, "%s%s", path, suffix);
  else std::snprintf(out, outSize, "%s%s.%d", path, suffix, n);
}

bool files_saveNew(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w) {
  PlatformFile nothing;
  nothing.known = true;
  nothing.target = path;
  w->expect = &nothing;
  w->noFollow = true;
  bool saved = files_save(path, data, size, why, whySize, w);
  w->expect = nullptr;
  return saved;
}

bool files_saveBeside(const char* path, const char* suffix, const void* data, size_t size, char* used,
                      size_t usedSize, char* why, size_t whySize) {
  nthName(path, suffix, 1, used, usedSize);
  if (refusedOutside(used, why, whySize)) return false;
  for (int n = 1; n <= 999; n++) {
    nthName(path, suffix, n, used, usedSize);
    if (platform_nameExists(used)) continue;  // seen taken: no file written to learn it
    PlatformWrite w;
    if (files_saveNew(used, data, size, why, whySize, &w)) return true;
    if (w.fail != PLATFORM_WRITE_CHANGED) return false;  // taken (a folder too): the next name
  }
  char first[APP_FILE_SIZE + 16];
  nthName(path, suffix, 1, first, sizeof(first));
  std::string line = "can't write " + std::string(first) + ": it and every next name up to " + used + " are taken";
  std::printf("%s\n", line.c_str());
  if (why && whySize) std::snprintf(why, whySize, "%s", line.c_str());
  errno = EEXIST;
  return false;
}

static bool later(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

PlatformRead files_readUpTo(const char* path, size_t limit, std::vector<uint8_t>* out) {
  out->resize(limit);
  size_t got = 0;
  uint64_t size = 0;
  int err = 0;
  PlatformRead r = platform_readFile(path, out->data(), out->size(), &got, &size, nullptr, &err);
  out->resize(r == PLATFORM_READ_OK ? got : 0);
  return r;
}

// The bytes of the regular file `path` (beyond any battery's size they are never compared).
static bool contentOf(const char* path, std::vector<uint8_t>* out) {
  return files_readUpTo(path, 131072 + 1, out) == PLATFORM_READ_OK;
}

int files_newerBeside(const char* path, const char* suffix, char* latest, size_t latestSize) {
  struct stat st;
  struct timespec since = {0, 0}, newest = {0, 0};
  if (stat(path, &st) == 0) since = st.st_mtim;
  std::vector<uint8_t> there, beside;
  bool read = false, readable = false;
  int count = 0;
  char name[APP_FILE_SIZE + 16];
  for (int n = 1; n <= 999; n++) {
    nthName(path, suffix, n, name, sizeof(name));
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode) || later(since, st.st_mtim)) continue;
    // A copy of the very bytes of the battery file holds no other play.
    if (!read) readable = contentOf(path, &there);
    read = true;
    if (readable && contentOf(name, &beside) && beside == there) continue;
    if (count++ == 0 || later(st.st_mtim, newest)) {
      newest = st.st_mtim;
      std::snprintf(latest, latestSize, "%s", name);
    }
  }
  return count;
}

void files_refusal(const char* path, PlatformRead r, int err, char* why, size_t whySize) {
  std::string target;
  bool link = platform_saveTarget(path, &target) && target != path;
  if (r == PLATFORM_READ_NO_FOLDER)
    std::snprintf(why, whySize, "it is a link to %s, in a folder that does not exist", target.c_str());
  else if (r == PLATFORM_READ_NOT_REGULAR && link)
    std::snprintf(why, whySize, "it is a link to %s, which is not a regular file", target.c_str());
  else if (r == PLATFORM_READ_NOT_REGULAR)
    std::snprintf(why, whySize, "it is not a regular file");
  else if (r == PLATFORM_READ_CANNOT_OPEN && link)
    std::snprintf(why, whySize, "it is a link to %s, which cannot be opened (%s)", target.c_str(), std::strerror(err));
  else
    std::snprintf(why, whySize, "it cannot be %s (%s)", r == PLATFORM_READ_CANNOT_READ ? "read" : "opened",
                  std::strerror(err));
}

bool files_setAside(const char* path, const char* suffix, char* used, size_t usedSize) {
  nthName(path, suffix, 1, used, usedSize);
  char reason[2 * APP_FILE_SIZE];
  if (outsideTheGames(path, reason, sizeof(reason))) {
    errno = ENOENT;
    return false;
  }
  for (int n = 1; n <= 999; n++) {
    nthName(path, suffix, n, used, usedSize);
    if (platform_renameNoReplace(path, used)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool files_fileThere(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

void files_removeStaleTemps(const char* imageName) {
  for (const char* name : {files_battery, files_settings, imageName}) {
    if (int n = platform_removeStaleTemps(g_base, name))
      std::printf("removed %d temporary file(s) of %s%s left by an interrupted save\n", n, g_base, name);
  }
}
