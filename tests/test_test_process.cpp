// What a test program starts ends with it, also where ctest's time limit ends it by SIGKILL.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/frontend_fixture.h"
#include "tests/support/test_process.h"

namespace {

[[noreturn]] void waitForGood() {
  for (;;) pause();
}

// A process of the kind a test starts, told on standard output as "started KIND PID".
void told(const char* kind, pid_t pid) {
  std::printf("started %s %d\n", kind, int(pid));
  std::fflush(stdout);
}

// Forks a child that forks `leaf` and ends, leaving it: the leaf's number.
pid_t leftByItsParent(void (*leaf)()) {
  int number[2];
  if (pipe(number) != 0) return -1;
  pid_t parent = fork();
  if (parent == 0) {
    close(number[0]);
    pid_t child = fork();
    if (child == 0) leaf();
    ssize_t put = write(number[1], &child, sizeof(child));
    _exit(put == ssize_t(sizeof(child)) ? 0 : 1);
  }
  close(number[1]);
  pid_t child = -1;
  if (read(number[0], &child, sizeof(child)) != ssize_t(sizeof(child))) child = -1;
  close(number[0]);
  waitpid(parent, nullptr, 0);
  return child;
}

[[noreturn]] void aProgram() {
  execlp("sleep", "sleep", "100000", nullptr);
  _exit(127);
}

// As a test program that starts processes of every kind a test starts and waits, killed then by the
// test below: with FE_TEST_PROCESS_STARTS, as it starts (its guard has started before).
__attribute__((constructor)) void startsAndWaits() {
  if (!getenv("FE_TEST_PROCESS_STARTS")) return;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  pid_t pid = fork();
  if (pid == 0) waitForGood();
  told("a child", pid);
  pid = fork();
  if (pid == 0) aProgram();
  told("a program", pid);
  told("a child's child its parent left", leftByItsParent([] { waitForGood(); }));
  told("a program a child started and left", leftByItsParent(aProgram));
  pid = fork();
  if (pid == 0) {
    setsid();
    waitForGood();
  }
  told("a child in a session of its own", pid);
  std::thread([] {
    pid_t forked = fork();
    if (forked == 0) waitForGood();
    told("a child forked by a thread that has ended", forked);
  }).join();
  if (geteuid() == 0) {
    pid = fork();
    if (pid == 0) {
      if (setgid(FE_OTHER_UID) != 0 || setuid(FE_OTHER_UID) != 0) _exit(1);
      waitForGood();
    }
    told("a child as another user", pid);
  }
  std::printf("guard %d\nready\n", int(test_processGuard()));
  waitForGood();
}

int pidfdOf(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

// A test program that started processes of every kind a test starts (children, programs, a child's
// child left by its parent, children in a session of their own, as another user, forked by a thread
// that has ended since) is ended by SIGKILL, as ctest's time limit ends it: they all end with it,
// and so does its guard. None ends before.
TEST(TestProcess, WhatItStartedEndsWithItAlsoWhereItIsKilled) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::fflush(stdout);
  pid_t program = fork();
  if (program == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    unsetenv(TEST_PROCESS_MARK);  // a test program of its own, not a process of this one
    setenv("FE_TEST_PROCESS_STARTS", "1", 1);
    execl("/proc/self/exe", "test_test_process", nullptr);
    _exit(127);
  }
  close(out[1]);
  FeChild c;
  c.pid = program;
  c.out = out[0];
  bool ready = fe_readUntil(&c, "ready\n", 30000);
  struct Started {
    std::string kind;
    pid_t pid;
    int pidfd;
  };
  std::vector<Started> started;
  std::istringstream lines(c.text);
  for (std::string line; std::getline(lines, line);) {
    size_t number = line.rfind(' ');
    if (line.rfind("started ", 0) == 0) started.push_back({line.substr(8, number - 8), std::atoi(&line[number + 1]), -1});
    if (line.rfind("guard ", 0) == 0) started.push_back({"its guard", std::atoi(&line[number + 1]), -1});
  }
  for (Started& s : started) {
    s.pidfd = s.pid > 0 ? pidfdOf(s.pid) : -1;
    pollfd p = {s.pidfd, POLLIN, 0};
    EXPECT_TRUE(s.pidfd >= 0 && poll(&p, 1, 0) == 0) << s.kind << " " << s.pid << " running before the end";
  }
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  close(c.out);  // (what it started holds the other end)
  ASSERT_TRUE(ready) << c.text;
  EXPECT_EQ(started.size(), geteuid() == 0 ? 8u : 7u) << c.text;
  // They are waited for as long as a loaded machine may take to end them.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (Started& s : started) {
    if (s.pidfd < 0) continue;
    pollfd p = {s.pidfd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    bool ended = poll(&p, 1, int(std::max<long long>(0, left.count()))) == 1;
    EXPECT_TRUE(ended) << s.kind << " " << s.pid << " still running after the test program's end\n" << c.text;
    if (!ended) syscall(SYS_pidfd_send_signal, s.pidfd, SIGKILL, nullptr, 0);
    close(s.pidfd);
  }
}

}  // namespace
