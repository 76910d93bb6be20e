// What every test program is before its first test runs.
//
// Apart from the desktop session: the file chooser's toolkit and SDL reach no session bus (where
// none is named, the toolkit would start one for the test's own X server, and through it a
// settings service and the accessibility buses, that may outlive the test), and the toolkit keeps
// its settings in memory (nothing the tests' file choosers remember reaches the settings of the
// one who runs them).
//
// Whatever it starts ends with it, however it ends: done, by a failed check, by ctest's time limit
// (SIGKILL: ctest ends the test and its children, not a copy a child started and left, nor what
// the toolkit's bus started) or by Ctrl+C. Its environment carries a mark of its own, inherited by
// every process started from it, also where one starts another and ends, or takes a session of its
// own or another user. A guard, a process of the test's own yet not its child (so that nothing
// that ends the test and its children ends it too), waits for the test program to end, then ends
// every process with that mark. The environment a process was started with is what the system
// shows of it: so that the children the test forks without starting another program show the
// mark too, the test program starts itself anew with it first (the same process, the same
// arguments). (A test program never starts another program in its own place: the guard would take
// that for its end.)
#include "tests/support/test_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

pid_t g_guard = -1;
int g_alive = -1;  // the guard's pipe: it ends when the test program has ended

std::string readWhole(const char* path) {
  std::string text;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) text.append(buf, size_t(n));
  close(fd);
  return text;
}

// The mark of this process: its number and its start time, which no later process of that number has.
std::string ownMark() {
  std::string stat = readWhole("/proc/self/stat");
  size_t name = stat.rfind(')');
  if (name == std::string::npos) return "";
  // (the fields after the name: the start time is the 20th of them)
  const char* at = stat.c_str() + name + 2;
  for (int field = 0; field < 19 && at; field++) {
    at = std::strchr(at, ' ');
    if (at) at++;
  }
  if (!at) return "";
  return std::to_string(getpid()) + "." + std::string(at, std::strcspn(at, " "));
}

// The test program started anew with its mark in the environment it starts with; returns only
// where it cannot be.
void startAnew() {
  std::string args = readWhole("/proc/self/cmdline");
  std::vector<char*> argv;
  for (size_t at = 0; at < args.size(); at += std::strlen(args.c_str() + at) + 1) argv.push_back(args.data() + at);
  if (argv.empty()) return;
  argv.push_back(nullptr);
  // By its own path where that still names this program, so that it keeps its name (as ps shows it).
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  struct stat named, running;
  if (n > 0) {
    path[n] = 0;
    if (stat(path, &named) == 0 && stat("/proc/self/exe", &running) == 0 && named.st_dev == running.st_dev &&
        named.st_ino == running.st_ino)
      execv(path, argv.data());
  }
  execv("/proc/self/exe", argv.data());
}

bool marked(const char* pid, const std::string& entry) {
  std::string env = readWhole((std::string("/proc/") + pid + "/environ").c_str());
  return !env.empty() && ('\0' + env).find(entry) != std::string::npos;
}

[[noreturn]] void guard(int alive, const std::string& mark) {
  setsid();  // (no signal of the terminal's, nor of a group, reaches it)
  if (chdir("/") != 0) {
  }
  alive = fcntl(alive, F_DUPFD, 10);  // (clear of the standard ones)
  int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; fd++) dup2(null, fd);  // (ctest reads the test's output to its end)
  dup2(alive, 3);
  alive = 3;
  close_range(4, ~0U, 0);
  for (char byte;;) {
    ssize_t n = read(alive, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  const std::string entry = '\0' + std::string(TEST_PROCESS_MARK) + "=" + mark + '\0';
  const pid_t self = getpid();
  // Until none is left: one may have started another as the scan went by.
  for (int round = 0; round < 100; round++) {
    int found = 0;
    if (DIR* proc = opendir("/proc")) {
      while (dirent* e = readdir(proc)) {
        pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0 || pid == self || !marked(e->d_name, entry)) continue;
        kill(pid, SIGKILL);
        found++;
      }
      closedir(proc);
    }
    if (!found) break;
    usleep(20000);
  }
  _exit(0);
}

void childLetsGo() {
  if (g_alive >= 0) close(g_alive);
  g_alive = -1;
  g_guard = -1;
}

__attribute__((constructor(101))) void testProcess() {
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus-for-the-tests", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const std::string mark = ownMark();
  const char* had = getenv(TEST_PROCESS_MARK);
  if (mark.empty() || (had && mark != had)) return;  // (a process of another test program's: its guard's)
  if (!had) {
    setenv(TEST_PROCESS_MARK, mark.c_str(), 1);
    startAnew();
  }
  int alive[2], told[2];
  if (pipe2(alive, O_CLOEXEC) != 0) return;
  if (pipe2(told, O_CLOEXEC) != 0) {
    close(alive[0]);
    close(alive[1]);
    return;
  }
  pid_t between = fork();
  if (between == 0) {
    close(alive[1]);
    close(told[0]);
    pid_t guarding = fork();
    if (guarding == 0) guard(alive[0], mark);
    ssize_t put = write(told[1], &guarding, sizeof(guarding));
    _exit(put == ssize_t(sizeof(guarding)) ? 0 : 1);
  }
  close(alive[0]);
  close(told[1]);
  pid_t guarding = -1;
  if (between < 0 || read(told[0], &guarding, sizeof(guarding)) != ssize_t(sizeof(guarding))) guarding = -1;
  close(told[0]);
  if (between > 0) waitpid(between, nullptr, 0);
  if (guarding <= 0) {
    close(alive[1]);
    return;
  }
  g_guard = guarding;
  g_alive = alive[1];
  // (A child it forks lets go of the pipe at once, or the guard would wait for it too.)
  pthread_atfork(nullptr, nullptr, childLetsGo);
}

}  // namespace

pid_t test_processGuard() { return g_guard; }
