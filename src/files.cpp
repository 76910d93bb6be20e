#include "src/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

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
  char line[1400];
  std::snprintf(line, sizeof(line), "can't write %s: %s", path, std::strerror(errno));
  std::printf("%s\n", line);
  if (why && whySize) std::snprintf(why, whySize, "%s", line);
  return false;
}

void files_removeStaleTemps() {
  for (const char* name : {files_battery, files_settings}) {
    if (int n = platform_removeStaleTemps(g_base, name))
      std::printf("removed %d temporary file(s) of %s%s left by an interrupted save\n", n, g_base, name);
  }
}
