#include "src/files.h"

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
  char path[1200];
  std::snprintf(path, sizeof(path), "%scoverage/%s_%u.txt", g_base, kind, unsigned(std::time(nullptr)));
  if (g_covNew) files_makeFolders("coverage/");
  return covWrite(path);
}

bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize) {
  if (platform_writeFileAtomic(path, data, size)) return true;
  int err = errno;
  std::string target;
  char line[2700];
  if (platform_saveTarget(path, &target) && target != path)
    std::snprintf(line, sizeof(line), "can't write %s (a link to %s): %s", path, target.c_str(), std::strerror(err));
  else
    std::snprintf(line, sizeof(line), "can't write %s: %s", path, std::strerror(err));
  std::printf("%s\n", line);
  if (why && whySize) std::snprintf(why, whySize, "%s", line);
  errno = err;
  return false;
}

bool files_absent(const char* path, int err) {
  return (err == ENOENT || err == ENOTDIR) && !platform_nameExists(path);
}

void files_refusal(const char* path, int err, bool opened, char* why, size_t whySize) {
  std::string target;
  if (!opened && platform_saveTarget(path, &target) && target != path)
    std::snprintf(why, whySize, "it is a link to %s, which cannot be opened (%s)", target.c_str(), std::strerror(err));
  else
    std::snprintf(why, whySize, "it cannot be %s (%s)", opened ? "read" : "opened", std::strerror(err));
}

bool files_setAside(const char* path, const char* suffix, char* used, size_t usedSize) {
  for (int n = 1; n <= 999; n++) {
    if (n == 1) std::snprintf(used, usedSize, "%s%s", path, suffix);
    else std::snprintf(used, usedSize, "%s%s.%d", path, suffix, n);
    if (platform_renameNoReplace(path, used)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

void files_removeStaleTemps() {
  for (const char* name : {files_battery, files_settings}) {
    if (int n = platform_removeStaleTemps(g_base, name))
      std::printf("removed %d temporary file(s) of %s%s left by an interrupted save\n", n, g_base, name);
  }
}
