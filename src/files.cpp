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

namespace {

// A folder the game's files go into, as the start found it: held open, with marks of what it held
// then (and of what the game wrote there since), by which it is known again once its drive is back.
struct Held {
  std::string folder;  // its name, ending with a separator ("" = the working folder)
  int fd = -1;
  std::vector<PlatformMark> marks;
};
Held game;                 // the program folder
std::vector<Held> linked;  // the folders that the links under the battery's and the settings' names led into
std::string heldBase;      // g_base as they were held

// Files of a folder besides those named, marked as the start finds them.
const size_t kOtherMarks = 8;

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

Held hold(const std::string& folder, const std::vector<std::string>& names) {
  Held h;
  h.folder = folder;
  h.fd = platform_holdFolder(folder.c_str());
  if (h.fd >= 0) h.marks = platform_folderMarks(folder.c_str(), names, kOtherMarks);
  return h;
}

// What became of the held folder `h`: PLATFORM_FOLDER_SAME while its name names it, and again once
// its drive, plugged back in (as another device, on FAT or through FUSE with other inode numbers
// too), puts it back under that name, known by a file it held as it was; then that one is held.
// An empty folder in its place (the mount point's), or another made under its name, holds none.
PlatformFolder whatBecameOf(Held* h, bool* named, std::string* movedTo, const std::string& back) {
  PlatformFolder now = platform_heldFolder(h->fd, h->folder.c_str(), named, movedTo);
  if (now != PLATFORM_FOLDER_OUT_OF_REACH || !*named || !platform_holdsAMark(h->folder.c_str(), h->marks))
    return now;
  int fd = platform_holdFolder(h->folder.c_str());
  if (fd < 0) return now;
  close(h->fd);
  h->fd = fd;
  std::printf("%s\n", back.c_str());
  return PLATFORM_FOLDER_SAME;
}

std::string becameOf(PlatformFolder now, const std::string& movedTo) {
  return now == PLATFORM_FOLDER_MOVED     ? "was moved to " + movedTo
         : now == PLATFORM_FOLDER_DELETED ? std::string("was deleted")
                                          : std::string("is out of reach (its drive unplugged or unmounted)");
}

bool heldNow() { return game.fd >= 0 && heldBase == g_base; }

}  // namespace

void files_holdFolder() {
  if (game.fd >= 0) close(game.fd);
  for (Held& h : linked)
    if (h.fd >= 0) close(h.fd);
  linked.clear();
  heldBase = g_base;
  std::vector<std::string> names = {files_battery, files_settings};
  std::string program = platform_programIn(g_base);
  if (!program.empty()) names.push_back(program);
  game = hold(g_base, names);
  // A link of these names to a file kept elsewhere (on another drive): what it leads into is held too.
  for (const char* name : {files_battery, files_settings}) {
    std::string path = std::string(g_base) + name, target;
    if (!platform_saveTarget(path.c_str(), &target) || target == path) continue;
    std::string folder = folderOf(target);
    bool known = folder == g_base;
    for (const Held& h : linked) known = known || h.folder == folder;
    if (!known) linked.push_back(hold(folder, {target.substr(folder.size())}));
  }
}

bool files_folderIsTheGames(char* why, size_t whySize, PlatformFolder* what) {
  if (what) *what = PLATFORM_FOLDER_SAME;
  if (!heldNow()) return true;
  bool named = false;
  std::string movedTo;
  const char* folder = g_base[0] ? g_base : "the working folder";
  PlatformFolder now = whatBecameOf(&game, &named, &movedTo, "the game's folder " + std::string(folder) +
                                                                 " is back in reach (its drive plugged back in)");
  if (what) *what = now;
  if (now == PLATFORM_FOLDER_SAME) return true;
  std::string line = named ? std::string(folder) + " is not the game's folder now: the folder the game started in " +
                                 becameOf(now, movedTo)
                           : "the game's folder " + std::string(folder) + " " + becameOf(now, movedTo);
  std::snprintf(why, whySize, "%s", line.c_str());
  return false;
}

bool files_landsAsAtStart(const char* path, bool followLinks, char* why, size_t whySize, PlatformFolder* what) {
  if (what) *what = PLATFORM_FOLDER_SAME;
  if (std::strncmp(path, g_base, std::strlen(g_base)) == 0 && !files_folderIsTheGames(why, whySize, what))
    return false;
  std::string target;
  if (!followLinks || !heldNow() || !platform_saveTarget(path, &target) || target == path) return true;
  std::string folder = folderOf(target);
  for (Held& h : linked) {
    if (h.folder != folder || h.fd < 0) continue;
    bool named = false;
    std::string movedTo;
    PlatformFolder now = whatBecameOf(&h, &named, &movedTo,
                                      folder + ", the folder " + path + " leads into, is back in reach (its drive "
                                               "plugged back in)");
    if (what) *what = now;
    if (now == PLATFORM_FOLDER_SAME) return true;
    std::string line = std::string(path) + " is a link to " + target +
                       (named ? ", but " + folder + " is not the folder it led into at the start: that folder " +
                                    becameOf(now, movedTo)
                              : ", whose folder " + folder + " " + becameOf(now, movedTo));
    std::snprintf(why, whySize, "%s", line.c_str());
    return false;
  }
  return true;
}

// What the game wrote under `path` (or renamed to it, or away from it), recorded as a file of the
// held folder it is in, by which that folder is known again.
static void wrote(const char* path) {
  if (!heldNow()) return;
  std::string p = path, folder = folderOf(p), target;
  if (folder == g_base) platform_remark(g_base, p.substr(folder.size()), &game.marks);
  if (!platform_saveTarget(path, &target) || target == p) return;
  folder = folderOf(target);
  if (folder == g_base) platform_remark(g_base, target.substr(folder.size()), &game.marks);
  for (Held& h : linked)
    if (h.folder == folder) platform_remark(folder.c_str(), target.substr(folder.size()), &h.marks);
}

// A write into a folder that is not the one it went into at the start (the program folder, or the
// one a link led into): refused, said as any failed write is. True when refused.
static bool refusedOutside(const char* path, bool followLinks, char* why, size_t whySize, bool tell = true) {
  char reason[3 * APP_FILE_SIZE];
  if (files_landsAsAtStart(path, followLinks, reason, sizeof(reason))) return false;
  std::string line = "can't write " + std::string(path) + ": " + reason;
  if (tell) std::printf("%s\n", line.c_str());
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
  if (refusedOutside(path, false, nullptr, 0)) return false;
  files_makeFolders("coverage/");
  return covWrite(path);
}

bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w,
                bool tell) {
  PlatformWrite own;
  if (!w) w = &own;
  if (refusedOutside(path, !w->noFollow, why, whySize, tell)) {
    w->fail = PLATFORM_WRITE_FAILED;
    w->err = ENOENT;
    return false;
  }
  if (platform_writeFile(path, data, size, w)) {
    wrote(path);
    return true;
  }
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
  if (tell) std::printf("%s\n", line.c_str());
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
  if (refusedOutside(used, false, why, whySize)) return false;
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
  char reason[3 * APP_FILE_SIZE];
  if (!files_landsAsAtStart(path, false, reason, sizeof(reason))) {
    errno = ENOENT;
    return false;
  }
  for (int n = 1; n <= 999; n++) {
    nthName(path, suffix, n, used, usedSize);
    if (platform_renameNoReplace(path, used)) {
      wrote(path);
      wrote(used);
      return true;
    }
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
