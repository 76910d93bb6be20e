// Every test program lives apart from the desktop session it is run in, and what it starts ends
// with it, the folders it made with them (see test_process.cpp).
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <cstdint>

// The environment variable whose value marks every program a test program started, and those they
// started in turn (the copies of it that it forks carry a mapping of that name).
#define TEST_PROCESS_MARK "TDB_TEST_PROCESS"

// The process that ends them once this test program has ended; -1 where there is none (in a
// program that a test program started, its guard is that test program's).
pid_t test_processGuard();

// A folder just made for the test, by the test program or a copy of it that it forked (not by a
// program it started): removed whole by the guard once the test program has ended, where that
// folder (the same device and inode) is still there, unless test_processRemoved said it is gone.
// Nothing is removed from a file system mounted in it, nor through a link.
void test_processMade(const char* folder);
// The folder test_processMade was told of, removed by the test itself.
void test_processRemoved(const char* folder);

// A folder made for the test as the guard is told of it, in the file of the mark, which every
// process forked from the test program shares (the guard among them); a slot is taken, written,
// then held, each change made atomically.
enum { TEST_PROCESS_FREE, TEST_PROCESS_WRITTEN, TEST_PROCESS_HELD };
struct TestProcessMade {
  uint32_t state;
  dev_t dev;
  ino_t ino;
  char path[PATH_MAX];
};
enum { TEST_PROCESS_MADE = 64 };  // slots
// Those slots, where the program has a guard.
extern TestProcessMade* g_testProcessMade;
