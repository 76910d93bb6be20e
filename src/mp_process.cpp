// Process services: starting a new copy of the program, and where standard output goes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "src/mpmenu.h"
#include "src/platform.h"

const char* mp_relaunch_program = nullptr;

// What standard output and error were before they were redirected (a copy of the descriptor,
// -1 when it was closed, -2 when never redirected): a relaunched copy starts with these, as
// this copy did.
static int originalOut = -2;
static int originalErr = -2;

// The standard descriptors that were closed at start, and the null device opened on them.
static bool closedAtStart[3] = {false, false, false};
static struct stat nullOpened;

void mp_standard_on_null() {
  for (int fd = 0; fd < 3; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Passed on to what the program starts, as standard descriptors are.
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null < 0) continue;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
    closedAtStart[fd] = fstat(fd, &nullOpened) == 0;
  }
}

// Still the null device opened in place of a closed descriptor.
static bool closedStill(int fd) {
  struct stat st;
  return closedAtStart[fd] && fstat(fd, &st) == 0 && st.st_dev == nullOpened.st_dev &&
         st.st_ino == nullOpened.st_ino && st.st_rdev == nullOpened.st_rdev;
}

// Open on a file, a pipe or a terminal (or another character device such as the null device).
static bool usable(int fd) {
  struct stat st;
  if (fcntl(fd, F_GETFD) == -1 || fstat(fd, &st) != 0 || closedStill(fd)) return false;
  return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
}

static void keep(int fd, int* saved) {
  if (*saved == -2) *saved = closedStill(fd) ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// Puts the open file fd on the standard descriptor target (fd may already be it).
static void moveTo(int fd, int target) {
  if (fd == target)
    fcntl(target, F_SETFD, 0);
  else
    dup2(fd, target);
}

static void restore(int saved, int target) {
  if (saved >= 0)
    dup2(saved, target);
  else if (saved == -1)
    close(target);
}

const long mp_log_limit = 1 << 20;

void mp_logfile(const char* path) {
  if (usable(STDOUT_FILENO)) return;
  // Sessions are added one after another (the one before Host, Join or Leave stays readable);
  // one grown past the limit is kept beside, in place of an older one, and a new log begins.
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= mp_log_limit) {
    std::string old = std::string(path) + ".old";
    rename(path, old.c_str());
  }
  // Without waiting: a FIFO put there that nobody reads would hold the start for ever (one that
  // is read takes the output, as a pipe would).
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::fflush(stdout);
  keep(STDOUT_FILENO, &originalOut);
  moveTo(fd, STDOUT_FILENO);
  if (fd != STDOUT_FILENO) close(fd);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  char when[64] = "";
  time_t now = time(nullptr);
  struct tm local;
  if (localtime_r(&now, &local)) strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", &local);
  std::printf("---- a new session, %s ----\n", when);
}

void mp_console() {
  if (usable(STDOUT_FILENO)) return;
  // The terminal this program was started from, if any.
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  std::fflush(stdout);
  std::fflush(stderr);
  keep(STDOUT_FILENO, &originalOut);
  keep(STDERR_FILENO, &originalErr);
  moveTo(fd, STDOUT_FILENO);
  moveTo(fd, STDERR_FILENO);
  if (fd != STDOUT_FILENO && fd != STDERR_FILENO) close(fd);
}

// The running program, as the system holds it: its file may have been replaced since it started
// (a rebuild, an update: the name then leads to another file), or removed, yet this still starts it.
static const char kRunning[] = "/proc/self/exe";

// The system's own name cannot start a program whose drive was pulled out (its driver ended or its
// device gone) even once it is plugged back in: the program's path starts what that folder holds then.
static bool driveGone(int err) {
  return err == ENOTCONN || err == EIO || err == ENOENT || err == ESTALE || err == ENODEV || err == ENXIO;
}

int mp_relaunch(const char* const* args) {
  // Its first argument is the program's path, as the player knows it.
  std::string self;
  const char* program = mp_relaunch_program ? mp_relaunch_program : kRunning;
  const char* name = mp_relaunch_program;
  if (!name) {
    if (!platform_programPath(&self)) return 0;  // (errno tells why)
    name = self.c_str();
    // Through the system's name it would run in the old mount, away from the game's files: the path
    // starts what is mounted there now, if anything.
    if (platform_programMountDetached()) program = name;
  }
  // Each entry is one argument of the new copy: no shell ever reads them.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name));
  for (const char* const* a = args; a && *a; a++) argv.push_back(const_cast<char*>(*a));
  argv.push_back(nullptr);

  // A working folder on a mount detached since the start would keep that mount (and a stick's
  // driver) in use while the copy runs: it works in the folder of that path as mounted now.
  std::string work = platform_workingFolderToEnter();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    errno = err;
    return 0;
  }
  if (pid == 0) {
    restore(originalOut, STDOUT_FILENO);
    restore(originalErr, STDERR_FILENO);
    for (int fd = 0; fd < 3; fd++)
      if (closedStill(fd)) close(fd);
    if (!work.empty() && chdir(work.c_str()) != 0) {
      // (nothing mounted there now: the copy cannot start either, and says so)
    }
    execv(program, argv.data());
    int err = errno;
    if (program == kRunning && driveGone(err)) {
      execv(name, argv.data());
      err = errno;
    }
    ssize_t ignored = write(report[1], &err, sizeof(err));
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  // The report pipe closes unread when the new program is running.
  int err = 0;
  ssize_t got;
  do got = read(report[0], &err, sizeof(err));
  while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got > 0) {
    waitpid(pid, nullptr, 0);
    errno = err;
    return 0;
  }
  return 1;
}
