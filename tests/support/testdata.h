#pragma once
// Where the published test vectors are: $TDB_TESTDATA, else the build's default folder.
// Header-only because the default is a compile definition of each test executable.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

inline std::string testdataDir() {
  const char* env = std::getenv("TDB_TESTDATA");
  if (env && *env) return env;
#ifdef TDB_TESTDATA_DEFAULT
  return TDB_TESTDATA_DEFAULT;
#else
  return "../shared/testdata";
#endif
}

inline bool testdataPathExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
