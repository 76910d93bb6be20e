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
// the toolkit's bus started) or by Ctrl+C; and the folders it made go with it. Every process it
// starts carries a mark of its own, also where one starts another and ends, or takes a session of
// its own or another user: the programs started from it a variable in their environment, the
// copies of it that it forks (which show the environment this program was started with, not the
// one it has now) a memory mapping of a file of its own, named by the mark, that a fork keeps and
// a program started anew drops. So the test program runs as it was started, under valgrind or gdb
// too. A guard, a process of the test's own yet not its child (so that nothing that ends the test
// and its children ends it too), waits for the test program to end, then ends every process with
// that mark, then removes the folders registered in that file as made and not removed since. (A
// test program never starts another program in its own place: the guard would take that for its
// end.)
#include "tests/support/test_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

// The file of the mark, mapped for good: its slots of folders made. False where it cannot be.
bool mapTheMark(const std::string& entry) {
  int fd = memfd_create(entry.c_str(), MFD_CLOEXEC);
  if (fd < 0) return false;
  size_t size = sizeof(TestProcessMade) * TEST_PROCESS_MADE;
  void* at = ftruncate(fd, off_t(size)) == 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (at == MAP_FAILED) return false;
  g_testProcessMade = static_cast<TestProcessMade*>(at);
  return true;
}

// Whether process `pid` carries the mark: in the environment it was started with, or as the file it maps.
bool marked(const char* pid, const std::string& entry, const std::string& mapping) {
  std::string proc = std::string("/proc/") + pid;
  std::string env = readWhole((proc + "/environ").c_str());
  if (!env.empty() && ('\0' + env).find('\0' + entry + '\0') != std::string::npos) return true;
  std::string maps = readWhole((proc + "/maps").c_str());
  for (size_t at = maps.find(mapping); at != std::string::npos; at = maps.find(mapping, at + 1)) {
    char after = at + mapping.size() < maps.size() ? maps[at + mapping.size()] : '\n';
    if (after == ' ' || after == '\n') return true;
  }
  return false;
}

struct Place {
  dev_t dev;
  uint64_t mount;  // 0 where the system does not tell
};

// Where the file open as `fd` (or `name` in the folder `fd`) lies, and whether it is a folder there.
bool placeOf(int fd, const char* name, Place* place, bool* folder) {
  struct statx st;
  int flags = AT_SYMLINK_NOFOLLOW | (*name ? 0 : AT_EMPTY_PATH);
  if (statx(fd, name, flags, STATX_TYPE | STATX_MNT_ID, &st) != 0) return false;
  place->dev = makedev(st.stx_dev_major, st.stx_dev_minor);
  place->mount = (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
  *folder = S_ISDIR(st.stx_mode);
  return true;
}

bool samePlace(const Place& a, const Place& b) { return a.dev == b.dev && a.mount == b.mount; }

// The folder open as `at` (O_PATH) made readable, writable and enterable by its owner, and opened to be read.
int openToEmpty(int at) {
  char self[64];
  std::snprintf(self, sizeof(self), "/proc/self/fd/%d", at);
  chmod(self, 0700);  // (through the open folder itself: no link is followed)
  return openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Removes what the folder open as `dir` holds, on the file system `place` alone: a link is removed,
// never followed, and a file system mounted in it is left as it is. True where it is empty then.
bool emptyFolder(int dir, const Place& place) {
  std::vector<std::string> names;
  if (DIR* d = fdopendir(dup(dir))) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  bool empty = true;
  for (const std::string& name : names) {
    Place there;
    bool folder = false;
    if (!placeOf(dir, name.c_str(), &there, &folder)) {
      empty = false;
    } else if (!folder) {
      empty = unlinkat(dir, name.c_str(), 0) == 0 && empty;
    } else {
      int at = samePlace(there, place) ? openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
      bool still = at >= 0 && placeOf(at, "", &there, &folder) && folder && samePlace(there, place);
      int inside = still ? openToEmpty(at) : -1;
      bool emptied = inside >= 0 && emptyFolder(inside, place);
      if (inside >= 0) close(inside);
      if (at >= 0) close(at);
      empty = emptied && unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0 && empty;
    }
  }
  return empty;
}

// The folder made for the test removed whole, where `path` still names that folder.
void removeMade(const TestProcessMade& made) {
  std::string path = made.path;
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return;
  std::string parent = slash ? path.substr(0, slash) : "/", name = path.substr(slash + 1);
  int above = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  int at = above >= 0 ? openat(above, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  struct stat st;
  Place place;
  bool folder = false;
  if (at >= 0 && fstat(at, &st) == 0 && st.st_dev == made.dev && st.st_ino == made.ino && placeOf(at, "", &place, &folder)) {
    int inside = openToEmpty(at);
    if (inside >= 0 && emptyFolder(inside, place)) unlinkat(above, name.c_str(), AT_REMOVEDIR);
    if (inside >= 0) close(inside);
  }
  if (at >= 0) close(at);
  if (above >= 0) close(above);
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
  const std::string entry = std::string(TEST_PROCESS_MARK) + "=" + mark, mapping = "/memfd:" + entry + " (deleted)";
  const pid_t self = getpid();
  // Until none is left: one may have started another as the scan went by.
  for (int round = 0; round < 100; round++) {
    int found = 0;
    if (DIR* proc = opendir("/proc")) {
      while (dirent* e = readdir(proc)) {
        pid_t pid = pid_t(std::atoi(e->d_name));
        if (pid <= 0 || pid == self || !marked(e->d_name, entry, mapping)) continue;
        kill(pid, SIGKILL);
        found++;
      }
      closedir(proc);
    }
    if (!found) break;
    usleep(20000);
  }
  for (int k = 0; g_testProcessMade && k < TEST_PROCESS_MADE; k++)
    if (__atomic_load_n(&g_testProcessMade[k].state, __ATOMIC_ACQUIRE) == TEST_PROCESS_HELD) removeMade(g_testProcessMade[k]);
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
  if (mark.empty() || getenv(TEST_PROCESS_MARK)) return;  // (a process of another test program's: its guard's)
  // Before anything forks or starts a program, so that all of them carry it.
  setenv(TEST_PROCESS_MARK, mark.c_str(), 1);
  if (!mapTheMark(std::string(TEST_PROCESS_MARK) + "=" + mark)) return;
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
