#include "src/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "src/cmdline.h"
#include "src/platform.h"
#include "src/rc_rt.h"

const char* const files_battery = "tdb.srm";
const char* const files_settings = "settings.ini";

bool files_makeFolders(const char* relative) { return platform_makeFolders(g_base, relative); }

bool files_writeCoverage(const char* kind) {
  char path[APP_FILE_SIZE];
  std::snprintf(path, sizeof(path), "%scoverage/%s_%u.txt", g_base, kind, unsigned(std::time(nullptr)));
  if (g_covNew) files_makeFolders("coverage/");
  return covWrite(path);
}

bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w) {
  PlatformWrite own;
  if (!w) w = &own;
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

int files_newerBeside(const char* path, const char* suffix, char* latest, size_t latestSize) {
  struct stat st;
  struct timespec since = {0, 0}, newest = {0, 0};
  if (stat(path, &st) == 0) since = st.st_mtim;
  int count = 0;
  char name[APP_FILE_SIZE + 16];
  for (int n = 1; n <= 999; n++) {
    nthName(path, suffix, n, name, sizeof(name));
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode) || !later(st.st_mtim, since)) continue;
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
