// Every test program lives apart from the desktop session it is run in, and what it starts ends
// with it (see test_process.cpp).
#pragma once

#include <sys/types.h>

// The environment variable whose value marks every process a test program started, and those they
// started in turn.
#define TEST_PROCESS_MARK "TDB_TEST_PROCESS"

// The process that ends them once this test program has ended; -1 where there is none (in a
// program that a test program started, its guard is that test program's).
pid_t test_processGuard();
