// What a test program starts ends with it, and what it made goes with it, also where ctest's time
// limit ends it by SIGKILL.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

// A folder the test program made, told as "made PATH" (to go with it) or "kept PATH" (a folder of
// that name the guard must leave: another's, made where the program's own was moved away from).
void toldFolder(const char* how, const std::string& path) {
  std::printf("%s %s\n", how, path.c_str());
  std::fflush(stdout);
}

// Folders of every kind a test makes, and a folder "drive" in the first for a file system to be
// mounted on: of the program's, files of every kind in it, folders it may not write in or enter,
// links to a folder and to a file of `outside` (which must stay as they are), itself read-only;
// made by a child it forked, that ended; and moved away, another made under its name.
void makesFolders(const std::string& outside) {
  FeTempDir* own = new FeTempDir;  // (never removed here: the program is killed)
  std::string at = own->path;
  fe_writeFile(at + "tdb.srm", std::vector<uint8_t>(8192, 1));
  fe_writeText(at + ".tdb.srm.XXXXXX.tdb-tmp", "half");
  for (const char* folder : {"drive", "deep", "deep/er", "locked", "closed"}) mkdir((at + folder).c_str(), 0755);
  fe_writeText(at + "deep/er/file", "x");
  fe_writeText(at + "locked/inside", "x");
  fe_writeText(at + "closed/inside", "x");
  chmod((at + "locked").c_str(), 0555);
  chmod((at + "closed").c_str(), 0);
  if (symlink((outside + "kept").c_str(), (at + "folder-link").c_str()) != 0 ||
      symlink((outside + "kept/file").c_str(), (at + "file-link").c_str()) != 0)
    std::printf("no links: %s\n", std::strerror(errno));
  chmod(at.c_str(), 0555);
  toldFolder("made", at);
  int path[2];
  if (pipe(path) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    FeTempDir* its = new FeTempDir;
    fe_writeText(its->path + "file", "x");
    ssize_t put = write(path[1], its->path.c_str(), its->path.size());
    _exit(put == ssize_t(its->path.size()) ? 0 : 1);
  }
  close(path[1]);
  char buf[4096];
  ssize_t n = read(path[0], buf, sizeof(buf));
  close(path[0]);
  waitpid(child, nullptr, 0);
  if (n > 0) toldFolder("made", std::string(buf, size_t(n)));
  FeTempDir* moved = new FeTempDir;
  std::string name = moved->path.substr(0, moved->path.size() - 1);
  if (rename(name.c_str(), (name + ".moved").c_str()) != 0 || mkdir(name.c_str(), 0755) != 0)
    std::printf("not moved: %s\n", std::strerror(errno));
  fe_writeText(moved->path + "another's", "x");
  toldFolder("kept", name + ".moved/");
  toldFolder("kept", moved->path);
}

// As a test program that starts processes of every kind a test starts and makes folders of every
// kind, then waits, killed then by the test below: with FE_TEST_PROCESS_STARTS, as it starts (its
// guard has started before); the links lead into FE_TEST_PROCESS_OUTSIDE.
__attribute__((constructor)) void startsAndWaits() {
  if (!getenv("FE_TEST_PROCESS_STARTS")) return;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  makesFolders(getenv("FE_TEST_PROCESS_OUTSIDE") ? getenv("FE_TEST_PROCESS_OUTSIDE") : "/nonexistent/");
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

// This test program's file, also where it runs under valgrind (whose own tool /proc/self/exe is).
std::string thisProgram() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return n > 0 ? std::string(path, size_t(n)) : "/proc/self/exe";
}

// How the killed test program is run: `traced` as under a debugger (ptrace, as gdb and valgrind
// need it: it must not start itself anew); `mounted`: a file system mounted in its folder's "drive"
// once it is ready (in a view of the file systems of the test's own), which must stay as it is.
struct Killed {
  bool traced = false;
  bool mounted = false;
};

// Its output until `text` (true), or its end; a traced program continued at each stop meanwhile,
// its starts of another program in its own place counted in `execs`.
bool readUntilTraced(FeChild* c, const char* text, bool traced, int* execs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (c->text.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
    if (fe_readUntil(c, text, 20)) return true;
    if (c->out < 0) return false;
    int status = 0;
    while (traced && waitpid(c->pid, &status, WNOHANG) == c->pid && WIFSTOPPED(status)) {
      int sig = WSTOPSIG(status);
      if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
        (*execs)++;
        sig = 0;
      }
      ptrace(PTRACE_CONT, c->pid, nullptr, reinterpret_cast<void*>(long(sig)));
    }
  }
  return c->text.find(text) != std::string::npos;
}

// A test program that started processes of every kind a test starts (children, programs, a child's
// child left by its parent, children in a session of their own, as another user, forked by a thread
// that has ended since) and made folders of every kind is ended by SIGKILL, as ctest's time limit
// ends it: they all end with it, and so does its guard, once it has removed its folders (not those
// of another's under the name of one moved away, nor what is on a file system mounted in one of them,
// nor what their links lead to). None ends before.
void killedAsCtestKillsIt(const Killed& k) {
  FeTempDir outside;  // (this test program's, not the killed one's)
  ASSERT_EQ(mkdir((outside / "kept").c_str(), 0755), 0);
  fe_writeText(outside / "kept/file", "x");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  std::fflush(stdout);
  const std::string program = thisProgram();
  pid_t started = fork();
  if (started == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    unsetenv(TEST_PROCESS_MARK);  // a test program of its own, not a process of this one
    setenv("FE_TEST_PROCESS_STARTS", "1", 1);
    setenv("FE_TEST_PROCESS_OUTSIDE", outside.path.c_str(), 1);
    if (k.traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
      std::printf("not traced: %s\n", std::strerror(errno));
      _exit(127);
    }
    execl(program.c_str(), "test_test_process", nullptr);
    _exit(127);
  }
  close(out[1]);
  FeChild c;
  c.pid = started;
  c.out = out[0];
  int execs = 0, status = 0;
  if (k.traced && waitpid(started, &status, 0) == started && WIFSTOPPED(status)) {  // (at its start)
    ptrace(PTRACE_SETOPTIONS, started, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL)));
    ptrace(PTRACE_CONT, started, nullptr, nullptr);
  }
  bool ready = readUntilTraced(&c, "ready\n", k.traced, &execs);
  struct Started {
    std::string kind;
    pid_t pid;
    int pidfd;
  };
  std::vector<Started> processes;
  std::vector<std::string> made, kept;
  std::istringstream lines(c.text);
  for (std::string line; std::getline(lines, line);) {
    size_t number = line.rfind(' ');
    if (line.rfind("started ", 0) == 0) processes.push_back({line.substr(8, number - 8), std::atoi(&line[number + 1]), -1});
    if (line.rfind("guard ", 0) == 0) processes.push_back({"its guard", std::atoi(&line[number + 1]), -1});
    if (line.rfind("made ", 0) == 0) made.push_back(line.substr(5));
    if (line.rfind("kept ", 0) == 0) kept.push_back(line.substr(5));
  }
  for (Started& s : processes) {
    s.pidfd = s.pid > 0 ? pidfdOf(s.pid) : -1;
    pollfd p = {s.pidfd, POLLIN, 0};
    EXPECT_TRUE(s.pidfd >= 0 && poll(&p, 1, 0) == 0) << s.kind << " " << s.pid << " running before the end";
  }
  std::string drive = made.empty() ? "" : made[0] + "drive";
  bool mounted = k.mounted && !drive.empty() && mount("tdbfe", drive.c_str(), "tmpfs", 0, "mode=0755") == 0;
  if (k.mounted) {
    EXPECT_TRUE(mounted) << drive << ": " << std::strerror(errno);
  }
  if (mounted) fe_writeText(drive + "/on-the-drive", "x");
  kill(started, SIGKILL);
  waitpid(started, nullptr, 0);
  close(c.out);  // (what it started holds the other end)
  ASSERT_TRUE(ready) << c.text;
  EXPECT_EQ(execs, 0) << "it started itself anew (valgrind cannot follow that)";
  EXPECT_EQ(processes.size(), geteuid() == 0 ? 8u : 7u) << c.text;
  EXPECT_EQ(made.size(), 2u) << c.text;
  EXPECT_EQ(kept.size(), 2u) << c.text;
  // They are waited for as long as a loaded machine may take to end them.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (Started& s : processes) {
    if (s.pidfd < 0) continue;
    pollfd p = {s.pidfd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    bool ended = poll(&p, 1, int(std::max<long long>(0, left.count()))) == 1;
    EXPECT_TRUE(ended) << s.kind << " " << s.pid << " still running after the test program's end\n" << c.text;
    if (!ended) syscall(SYS_pidfd_send_signal, s.pidfd, SIGKILL, nullptr, 0);
    close(s.pidfd);
  }
  namespace fs = std::filesystem;
  for (size_t i = 0; i < made.size(); i++) {
    struct stat st;
    if (i == 0 && mounted) {  // (all but the drive's mount point, and what is on the drive)
      EXPECT_EQ(fe_listDir(made[0]), std::vector<std::string>{"drive"}) << "the folder with a drive mounted in it";
      EXPECT_TRUE(fe_exists(drive + "/on-the-drive")) << "what is on the drive mounted in its folder";
      umount2(drive.c_str(), MNT_DETACH);
    } else {
      EXPECT_NE(lstat(made[i].c_str(), &st), 0) << made[i] << " is left: " << c.text;
    }
  }
  for (const std::string& folder : kept) EXPECT_TRUE(fe_exists(folder)) << folder << " was removed";
  EXPECT_TRUE(fe_exists(outside / "kept/file")) << "what a link in its folder led to was removed";
  // (what is left where it fails, and the folders it must keep)
  for (const std::string& folder : made) {
    std::error_code ec;
    chmod(folder.c_str(), 0700);
    for (const char* in : {"locked", "closed"}) chmod((folder + in).c_str(), 0700);
    fs::remove_all(folder, ec);
  }
  for (const std::string& folder : kept) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

TEST(TestProcess, WhatItStartedEndsWithItAndWhatItMadeGoesAlsoWhereItIsKilled) {
  for (Killed k : {Killed{false, false}, Killed{true, false}}) {
    SCOPED_TRACE(k.traced ? "run as under a debugger" : "run as ctest runs it");
    killedAsCtestKillsIt(k);
  }
}

// The same, with a file system mounted in its folder (in a view of the file systems of the test's
// own, its guard's too).
TEST(TestProcess, WhatIsOnAFileSystemMountedInItsFolderStays) {
  std::string why;
  if (!fe_inAFileViewOfItsOwn([] { killedAsCtestKillsIt({false, true}); }, &why)) GTEST_SKIP() << why;
}

}  // namespace
