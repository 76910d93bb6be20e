// The folders made for a test, told to its guard (see test_process.cpp): here, where a program
// without a guard (a tool, a benchmark) links them too, and they do nothing.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/support/test_process.h"

TestProcessMade* g_testProcessMade = nullptr;

namespace {

// `folder` without the slashes that end it.
std::string folderPath(const char* folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

void test_processMade(const char* folder) {
  std::string path = folderPath(folder);
  struct stat st;
  if (!g_testProcessMade || path.size() >= sizeof(g_testProcessMade->path) || path[0] != '/' ||
      lstat(path.c_str(), &st) != 0)
    return;
  for (int k = 0; k < TEST_PROCESS_MADE; k++) {
    TestProcessMade& made = g_testProcessMade[k];
    uint32_t free = TEST_PROCESS_FREE;
    if (!__atomic_compare_exchange_n(&made.state, &free, TEST_PROCESS_WRITTEN, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
      continue;
    made.dev = st.st_dev;
    made.ino = st.st_ino;
    std::memcpy(made.path, path.c_str(), path.size() + 1);
    __atomic_store_n(&made.state, TEST_PROCESS_HELD, __ATOMIC_RELEASE);
    return;
  }
}

void test_processRemoved(const char* folder) {
  std::string path = folderPath(folder);
  for (int k = 0; g_testProcessMade && k < TEST_PROCESS_MADE; k++) {
    TestProcessMade& made = g_testProcessMade[k];
    if (__atomic_load_n(&made.state, __ATOMIC_ACQUIRE) == TEST_PROCESS_HELD && path == made.path)
      __atomic_store_n(&made.state, TEST_PROCESS_FREE, __ATOMIC_RELEASE);
  }
}
