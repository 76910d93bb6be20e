#include "src/platform.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The system's own name of the running program: it leads to the file that runs, whatever became
// of the name that file had.
static const char kRunning[] = "/proc/self/exe";

static bool sameFile(const struct stat& a, const struct stat& b);

// Whether `path` names the running program's file.
static bool namesTheProgram(const std::string& path) {
  struct stat named, running;
  return stat(path.c_str(), &named) == 0 && stat(kRunning, &running) == 0 && sameFile(named, running);
}

// The path the system names the running program by, false (with errno) where it cannot tell;
// `removed` where the system marks its file replaced or removed since it started.
static bool systemsName(std::string* out, bool* removed = nullptr) {
  out->clear();
  if (removed) *removed = false;
  char path[4097];
  ssize_t n = readlink(kRunning, path, sizeof(path));
  if (n < 0) return false;
  if (n == 0 || size_t(n) >= sizeof(path)) {
    errno = ENAMETOOLONG;
    return false;
  }
  *out = std::string(path, size_t(n));
  // A file replaced or removed since it started is told with this after its path; a file that
  // runs under a name of that very ending keeps it.
  static const char deleted[] = " (deleted)";
  const size_t mark = sizeof(deleted) - 1;
  if (out->size() > mark && out->compare(out->size() - mark, mark, deleted) == 0 && !namesTheProgram(*out)) {
    out->resize(out->size() - mark);
    if (removed) *removed = true;
  }
  return true;
}

// The program's path as the system named it when the program started ("" where it could not tell).
static std::string namedAtStart() {
  std::string path;
  return systemsName(&path) ? path : std::string();
}
static const std::string programAtStart = namedAtStart();

// A drive unmounted under the program (a stick pulled out) has the system name its file from that
// drive's own root ("/tidebreaker"), a path that does not lead to it: the path it had at the start
// is the one the player knows. (A file replaced or removed is marked so; one moved has a path that
// leads to it.)
static bool detachedName(const std::string& named, bool removed) {
  return !removed && !programAtStart.empty() && named != programAtStart && !namesTheProgram(named);
}

bool platform_programPath(std::string* out) {
  bool removed = false;
  if (!systemsName(out, &removed)) return false;
  if (detachedName(*out, removed)) *out = programAtStart;
  return true;
}

bool platform_programMountDetached() {
  std::string named;
  bool removed = false;
  return systemsName(&named, &removed) && detachedName(named, removed);
}

static std::string workingAtStart;

// The path the system names the working folder by ("" where it cannot tell).
static std::string workingNamed() {
  char path[4097];
  ssize_t n = readlink("/proc/self/cwd", path, sizeof(path));
  return n > 0 && size_t(n) < sizeof(path) ? std::string(path, size_t(n)) : std::string();
}

void platform_noteWorkingFolder() { workingAtStart = workingNamed(); }

std::string platform_workingFolderToEnter() {
  std::string named = workingNamed();
  if (workingAtStart.empty() || named.empty()) return "";
  // Still reached by the path the system names it by (a folder moved is named by its new path;
  // one removed is told so, and no other folder made under its name is entered in its place).
  struct stat here, there;
  if (stat(".", &here) == 0 && stat(named.c_str(), &there) == 0 && sameFile(here, there)) return "";
  static const char deleted[] = " (deleted)";
  const size_t mark = sizeof(deleted) - 1;
  if (named.size() > mark && named.compare(named.size() - mark, mark, deleted) == 0) return "";
  return workingAtStart;
}

void platform_nameAfterProgram() {
  char comm[32] = "";
  int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ssize_t n = read(fd, comm, sizeof(comm) - 1);
  close(fd);
  if (n != 4 || std::memcmp(comm, "exe\n", 4) != 0) return;
  std::string path;
  if (!platform_programPath(&path)) return;
  std::string name = path.substr(path.rfind('/') + 1);
  // (the system keeps 15 characters of it)
  if (!name.empty()) prctl(PR_SET_NAME, name.substr(0, 15).c_str(), 0, 0, 0);
}

bool platform_basePath(std::string* out) {
  out->clear();
  if (char* base = SDL_GetBasePath()) {
    *out = base;
    SDL_free(base);
    return true;
  }
  // The system could not give the program's path at all when it is longer than a path may be.
  std::string program;
  return platform_programPath(&program) || errno != ENAMETOOLONG;
}

bool platform_keepProgramInMemory(std::string* why) {
  why->clear();
  // Copied once, the program's code is no longer mapped from its file: asked again in this process
  // (or in a copy forked from it), there is nothing of it left to keep.
  static bool copied = false;
  if (copied) return true;
  struct stat running;
  int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (stat(kRunning, &running) != 0 || fd < 0) {
    *why = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  std::string maps;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof(buf))) > 0;) maps.append(buf, size_t(n));
  close(fd);
  std::string path;
  char named[4097];
  ssize_t n = readlink(kRunning, named, sizeof(named) - 1);
  if (n > 0) path.assign(named, size_t(n));
  // Its file's mappings: of its device and inode, or of its path where a file system stacked on
  // another (an overlay, as a live system's) shows the other's numbers there.
  struct Mapping {
    uintptr_t from, to;
    int prot;
  };
  std::vector<Mapping> mappings;
  for (size_t at = 0, end; at < maps.size(); at = end + 1) {
    end = std::min(maps.find('\n', at), maps.size());
    std::string line = maps.substr(at, end - at);
    unsigned long from = 0, to = 0, offset = 0, devMajor = 0, devMinor = 0, inode = 0;
    char perms[8] = "";
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %7s %lx %lx:%lx %lu %n", &from, &to, perms, &offset, &devMajor, &devMinor,
                    &inode, &pathAt) < 7)
      continue;
    bool ours = (inode == running.st_ino && devMajor == major(running.st_dev) && devMinor == minor(running.st_dev)) ||
                (inode != 0 && !path.empty() && line.compare(size_t(pathAt), std::string::npos, path) == 0);
    if (!ours || perms[0] != 'r') continue;  // (nothing unreadable is ever read from it)
    int prot = PROT_READ | (perms[1] == 'w' ? PROT_WRITE : 0) | (perms[2] == 'x' ? PROT_EXEC : 0);
    mappings.push_back({from, to, prot});
  }
  if (mappings.empty()) {
    *why = "the system shows no mapping of its file";
    return false;
  }
  // Each goes into memory of the program's own with what its file gave it, in its very place (the
  // move replaces it at once, as the code that moves it runs from it): nothing of the program is
  // read from its file again, whatever becomes of it or of the system's copies of it (a driver that
  // drops them as the file is opened again, by a second copy starting from it, say). The system's
  // own calls: a sanitizer's stand-ins would keep books of their own.
  size_t i = 0;
  for (; i < mappings.size(); i++) {
    const Mapping& m = mappings[i];
    size_t size = m.to - m.from;
    void* copy = reinterpret_cast<void*>(
        syscall(SYS_mmap, nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (copy == MAP_FAILED) break;
    // (by the system, which reads it as it stands: a sanitizer would take the spaces it keeps
    // between the program's variables for overruns)
    iovec to = {copy, size}, from = {reinterpret_cast<void*>(m.from), size};
    if (syscall(SYS_process_vm_readv, getpid(), &to, 1, &from, 1, 0) != long(size)) {
      syscall(SYS_munmap, copy, size);
      break;
    }
    // (a system that lets no memory of a program's own run refuses here)
    if (syscall(SYS_mprotect, copy, size, m.prot) != 0 ||
        reinterpret_cast<void*>(syscall(SYS_mremap, copy, size, size, MREMAP_MAYMOVE | MREMAP_FIXED, m.from)) ==
            MAP_FAILED) {
      syscall(SYS_munmap, copy, size);
      break;
    }
  }
  if (i == mappings.size()) {
    copied = true;
    return true;
  }
  // What could not be copied is locked in memory instead, where the system lets it lock so much.
  size_t size = 0;
  for (size_t k = i; k < mappings.size(); k++) size += mappings[k].to - mappings[k].from;
  auto lock = [&](size_t k, long call) { return syscall(call, mappings[k].from, mappings[k].to - mappings[k].from); };
  for (size_t k = i; k < mappings.size(); k++) {
    // A private writable mapping takes its own copy as it is locked: nothing of it is read again.
    if (lock(k, SYS_mlock) == 0) continue;
    int err = errno;
    for (size_t j = i; j < k; j++) lock(j, SYS_munlock);
    char text[200];
    struct rlimit limit;
    if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < size)
      std::snprintf(text, sizeof(text), "its %zu KiB are more than the %llu KiB the system lets it lock",
                    (size + 1023) / 1024, (unsigned long long)(limit.rlim_cur / 1024));
    else
      std::snprintf(text, sizeof(text), "%s", std::strerror(err));
    *why = text;
    return false;
  }
  return true;
}

double platform_seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

// The writer's temporaries: hidden, with an ending that marks them as the program's own and that
// no player gives a file: "." + name + "." + six letters or digits + ".tdb-tmp".
static const char kTempRandom[] = "XXXXXX";
static const char kTempEnd[] = ".tdb-tmp";

// The folder part of `path` with its separator ("" for a bare name), and the name after it.
static std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
static std::string nameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

bool platform_saveTarget(const char* path, std::string* out) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = p;
      return true;
    }
    char target[4096];
    ssize_t n = readlink(p.c_str(), target, sizeof(target));
    if (n < 0) return false;
    if (size_t(n) >= sizeof(target)) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::string next(target, size_t(n));
    p = next[0] == '/' ? next : folderOf(p) + next;  // a relative link starts from its own folder
  }
  errno = ELOOP;
  return false;
}

// SDL's own flag: what it has heard of the window manager's state so far.
static bool sdlMaximized(SDL_Window* window) {
  return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// The renderer the player named for SDL (SDL_RENDER_DRIVER), null where none.
static const char* namedRenderer() {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return named && *named ? named : nullptr;
}

SDL_Window* platform_createWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  // (a window made for OpenGL loads the system's OpenGL library at once: not for another renderer
  // the player named)
  const char* named = namedRenderer();
  if (!named || SDL_strcasecmp(named, "opengl") == 0)
    if (SDL_Window* made = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_OPENGL)) return made;
  return SDL_CreateWindow(title, x, y, w, h, flags);  // (no OpenGL)
}

// SDL's OpenGL renderer, or the one the player named for SDL (-1 for SDL's own choice then).
static int openGLRenderer() {
  const char* named = namedRenderer();
  for (int i = 0; !named && i < SDL_GetNumRenderDrivers(); i++) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "opengl") == 0) return i;
  }
  return -1;
}

SDL_Renderer* platform_createRenderer(SDL_Window* window, Uint32 flags) {
  SDL_Renderer* made = nullptr;
  // (SDL's choice would go on to a renderer of another kind of OpenGL, and make the window anew for it)
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) made = SDL_CreateRenderer(window, openGLRenderer(), flags);
  if (made) return made;
  // Without a graphics driver the software renderer still shows the window. It draws into the
  // window itself: SDL would try its OpenGL renderers to draw its picture, each of which may make
  // the window anew.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  made = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | (flags & SDL_RENDERER_PRESENTVSYNC));
  return made ? made : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void platform_windowFrame(SDL_Window* window, int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  for (int waited = 0; !(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN); waited += 10) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window, top, left, bottom, right) != 0) *top = *left = *bottom = *right = 0;
    if (*top || *left || *bottom || *right || waited >= 200) break;
    SDL_Delay(10);
  }
}

// Reads of files at start: a signal then ends the program at once (a read that hangs on a slow
// or stuck file system would otherwise keep it from ending).
static std::atomic<bool> quitAtOnce{false};
struct AtOnce {
  AtOnce() { quitAtOnce = true; }
  ~AtOnce() { quitAtOnce = false; }
};

PlatformRead platform_readFile(const char* path, void* buf, size_t limit, size_t* got, uint64_t* size,
                               PlatformFile* seen, int* err) {
  AtOnce atOnce;
  *got = 0;
  *size = 0;
  *err = 0;
  PlatformFile local;
  PlatformFile* f = seen ? seen : &local;
  *f = PlatformFile();
  f->known = true;
  f->target = path;
  struct stat st;
  if (lstat(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return PLATFORM_READ_ABSENT;
    *err = errno;
    return PLATFORM_READ_CANNOT_OPEN;
  }
  f->link = S_ISLNK(st.st_mode);
  if (f->link && !platform_saveTarget(path, &f->target)) {
    *err = errno;
    return PLATFORM_READ_CANNOT_OPEN;
  }
  if (f->link && lstat(f->target.c_str(), &st) != 0) {
    *err = errno;
    if (errno != ENOENT) return PLATFORM_READ_CANNOT_OPEN;
    // A link to a file not made yet is where the file goes, when its folder is there.
    std::string folder = folderOf(f->target);
    struct stat dir;
    return stat(folder.empty() ? "." : folder.c_str(), &dir) == 0 && S_ISDIR(dir.st_mode) ? PLATFORM_READ_ABSENT
                                                                                           : PLATFORM_READ_NO_FOLDER;
  }
  f->present = true;
  f->dev = uint64_t(st.st_dev);
  f->ino = uint64_t(st.st_ino);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return PLATFORM_READ_NOT_REGULAR;
  // Without blocking: a FIFO put in its place meanwhile would wait for a writer for ever.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);  // a lease
  PlatformRead result = PLATFORM_READ_OK;
  if (fd < 0) {
    *err = errno;
    result = PLATFORM_READ_CANNOT_OPEN;
  } else if (fstat(fd, &st) != 0) {
    *err = errno;
    result = PLATFORM_READ_CANNOT_READ;
  } else if (S_ISDIR(st.st_mode)) {
    *err = EISDIR;
    result = PLATFORM_READ_CANNOT_READ;
  } else if (!S_ISREG(st.st_mode)) {
    result = PLATFORM_READ_NOT_REGULAR;
  } else {
    f->dev = uint64_t(st.st_dev);
    f->ino = uint64_t(st.st_ino);
    f->mtimeSec = int64_t(st.st_mtim.tv_sec);
    f->mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    *size = uint64_t(st.st_size);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    char* p = static_cast<char*>(buf);
    while (*got < limit) {
      ssize_t r = read(fd, p + *got, limit - *got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        *err = errno;
        result = PLATFORM_READ_CANNOT_READ;
      }
      if (r <= 0) break;
      *got += size_t(r);
    }
  }
  if (fd >= 0) close(fd);
  return result;
}

// A new temporary file beside `path`, locked, and still the file of its name: a second copy's
// clean-up at start may take a temporary in the moment before it is locked, and then a fresh
// one is made. -1 (errno set) when none can be made; `made` false when not even the file could be.
static int lockedTemp(const std::string& path, std::vector<char>* tmp, bool* made) {
  std::string form = folderOf(path) + "." + nameOf(path) + "." + kTempRandom + kTempEnd;
  *made = true;
  for (int attempt = 0; attempt < 100; attempt++) {
    tmp->assign(form.begin(), form.end());
    tmp->push_back(0);
    int fd = mkostemps(tmp->data(), int(sizeof(kTempEnd) - 1), O_CLOEXEC);
    if (fd < 0) {
      *made = false;
      return -1;
    }
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      int err = errno;
      unlink(tmp->data());
      close(fd);
      errno = err;
      return -1;
    }
    struct stat mine, named;
    if (fstat(fd, &mine) == 0 && mine.st_nlink > 0 && lstat(tmp->data(), &named) == 0 && sameFile(named, mine))
      return fd;
    close(fd);  // removed meanwhile: the name is no longer ours
  }
  errno = EAGAIN;
  return -1;
}

// Another program's lock on a file (a backup or a copying tool holds one as long as it likes)
// holds a save up this long at most; the file is then replaced unlocked, as on a file system
// without locks. The wait is by short tries, so signals are heard meanwhile.
static const double kLockWait = 1.5;

static double monotonicSeconds() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Takes `fd`'s exclusive lock, trying until the time `until`; false when it could not be had.
static bool lockUntil(int fd, double until) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || monotonicSeconds() >= until) return false;  // no locks here, or waited enough
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// The regular file under `path`, opened for reading and still the file of that name, locked as
// every write and setting aside of this program locks the file it replaces or moves where that
// lock can be had by `until`; `st` is what it is. -1 when nothing is there (`st` untouched,
// errno ENOENT), when it is no regular file (`st` says what is there, errno 0) or when it cannot
// be opened (errno tells why).
static int openNamed(const char* path, struct stat* st, double until) {
  for (int attempt = 0; attempt < 100; attempt++) {
    if (lstat(path, st) != 0) return -1;
    errno = 0;
    if (!S_ISREG(st->st_mode)) return -1;
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT) continue;  // gone meanwhile: look again
    if (fd < 0) return -1;
    lockUntil(fd, until);
    struct stat opened, named;
    if (fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && sameFile(opened, named)) {
      *st = opened;
      if (S_ISREG(opened.st_mode)) return fd;
      close(fd);
      errno = 0;
      return -1;
    }
    close(fd);  // replaced before the lock was had: the file there now is the one to lock
  }
  errno = EAGAIN;
  return -1;
}

// A file system that keeps no modes or owners (FAT, exFAT, many network shares) says so with
// one of these: the file is then saved without them.
static bool keepsNoModes(int err) { return err == ENOSYS || err == EPERM || err == EOPNOTSUPP; }
static bool modeSet(int result) { return result == 0 || keepsNoModes(errno); }

// A rename that replaces nothing, where the file system has neither the no-replace rename nor
// hard links: the plain rename, once the name is seen to be free.
static bool renameIfFree(const char* from, const char* to) {
  if (platform_nameExists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from, to) == 0;
}

// `from` gets the second name `to`, then loses the first: for file systems without a rename that
// refuses to replace. `from` stays where it is when it was replaced between the two steps.
static bool linkThenUnlink(const char* from, const char* to) {
  if (link(from, to) != 0) return keepsNoModes(errno) && renameIfFree(from, to);  // no hard links either
  struct stat first, second;
  if (lstat(from, &first) != 0 || lstat(to, &second) != 0 || !sameFile(first, second)) return true;
  if (unlink(from) == 0) return true;
  int err = errno;
  unlink(to);  // the file keeps the one name it had
  errno = err;
  return false;
}

static bool renameNoReplace(const char* from, const char* to, bool lockFrom) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  int fd = lockFrom ? openNamed(from, &st, monotonicSeconds() + kLockWait) : -1;
  bool ok = linkThenUnlink(from, to);
  int err = errno;
  if (fd >= 0) close(fd);
  errno = err;
  return ok;
}

bool platform_renameNoReplace(const char* from, const char* to) { return renameNoReplace(from, to, true); }

// Whether the open file `fd` holds what `expect` recorded: 1 it does, 0 it holds other contents,
// -1 when it cannot be read (errno).
static int sameContent(const PlatformFile& expect, int fd) {
  std::vector<uint8_t> now(expect.content.size() + 1);
  size_t got = 0;
  while (got < now.size()) {
    ssize_t r = pread(fd, now.data() + got, now.size() - got, off_t(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += size_t(r);
  }
  return got == expect.content.size() && std::equal(expect.content.begin(), expect.content.end(), now.begin());
}

// What stands under the name (`st`, opened as `fd` or -1 with `openErr`) against what `expect`
// recorded: PLATFORM_CHANGE_NONE when replacing it loses nothing; `err` tells why it cannot be read.
static PlatformChange changeFound(const PlatformFile& expect, const struct stat& st, int fd, int openErr, int* err) {
  *err = 0;
  if (S_ISDIR(st.st_mode)) return PLATFORM_CHANGE_FOLDER;
  if (S_ISLNK(st.st_mode)) return PLATFORM_CHANGE_LINK;
  if (!S_ISREG(st.st_mode)) return PLATFORM_CHANGE_OTHER;
  if (!expect.present) return PLATFORM_CHANGE_CONTENT;
  int same = fd < 0 ? -1 : sameContent(expect, fd);
  if (same < 0) *err = fd < 0 ? openErr : errno;
  return same < 0 ? PLATFORM_CHANGE_UNREADABLE : same ? PLATFORM_CHANGE_NONE : PLATFORM_CHANGE_CONTENT;
}

bool platform_writeFile(const char* path, const void* data, size_t size, PlatformWrite* w) {
  w->fail = PLATFORM_WRITE_FAILED;
  w->change = PLATFORM_CHANGE_NONE;
  w->err = 0;
  w->inFolder = false;
  w->madeAnew = false;
  auto failed = [w](PlatformWriteFail why, int err) {
    w->fail = why;
    w->err = err;
    return false;
  };
  const PlatformFile* expect = w->expect && w->expect->known ? w->expect : nullptr;
  std::string target = path;
  w->target = target;
  struct stat named;
  bool link = lstat(path, &named) == 0 && S_ISLNK(named.st_mode);
  // Through a link the file it leads to is replaced, and the link stays.
  if (!w->noFollow && !platform_saveTarget(path, &target)) {
    if (!expect) return failed(PLATFORM_WRITE_FAILED, errno);
    w->change = PLATFORM_CHANGE_LINK;  // a circle of links put in the file's place
    return failed(PLATFORM_WRITE_CHANGED, 0);
  }
  w->target = target;
  // A link put there, or one that leads elsewhere now, is not the file this run knew.
  if (expect && link && !w->noFollow && (!expect->link || expect->target != target)) {
    w->change = PLATFORM_CHANGE_LINK;
    return failed(PLATFORM_WRITE_CHANGED, 0);
  }
  std::vector<char> tmp;
  bool made = true;
  int fd = lockedTemp(target, &tmp, &made);
  if (fd < 0) {
    w->inFolder = !made;
    return failed(PLATFORM_WRITE_FAILED, errno);
  }
  int err = 0;
  PlatformWriteFail why = PLATFORM_WRITE_FAILED;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (!err && left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else if (n == 0) err = ENOSPC;
    else {
      p += n;
      left -= size_t(n);
    }
  }
  if (!err && w->timeOf) {
    // Where the file system keeps no such times the file keeps its own: the save stands.
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(w->timeOf->mtimeSec), long(w->timeOf->mtimeNsec)}};
    futimens(fd, times);
  }
  if (!err && fsync(fd) != 0) err = errno;
  double until = monotonicSeconds() + kLockWait;
  bool renamed = false;
  for (int attempt = 0; !err && !renamed && why == PLATFORM_WRITE_FAILED; attempt++) {
    struct stat st;
    int held = openNamed(target.c_str(), &st, until);
    int openErr = held < 0 ? errno : 0;
    if (held < 0 && openErr == ENOENT) {
      // Nothing there: the name is taken without replacing what may come meanwhile (which is
      // then looked at as anything there is).
      mode_t mask = umask(0);
      umask(mask);
      // Still locked: closing first would free the lock, and a clean-up at a second copy's start
      // could remove the finished temporary before it took the file's place.
      if (!modeSet(fchmod(fd, 0666 & ~mask))) err = errno;
      else if (renameNoReplace(tmp.data(), target.c_str(), false)) renamed = true;
      else if (errno != EEXIST || attempt >= 100) err = errno;
      w->madeAnew = renamed && expect && expect->present;
      continue;
    }
    if (expect) {
      w->change = changeFound(*expect, st, held, openErr, &w->err);
      if (w->change != PLATFORM_CHANGE_NONE) why = PLATFORM_WRITE_CHANGED;
    } else if (S_ISDIR(st.st_mode)) {
      err = EISDIR;
    }
    if (!err && why == PLATFORM_WRITE_FAILED) {
      if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) why = PLATFORM_WRITE_READ_ONLY;
      else if (!modeSet(fchmod(fd, st.st_mode & 0777)) ||
               (geteuid() == 0 && !modeSet(fchown(fd, st.st_uid, st.st_gid))))
        err = errno;
      else if (std::rename(tmp.data(), target.c_str()) != 0) err = errno;
      else renamed = true;
    }
    if (held >= 0) close(held);
  }
  if (renamed && w->wrote) {
    struct stat st;
    PlatformFile& f = *w->wrote;
    f = PlatformFile();
    f.known = true;
    f.link = link && !w->noFollow;
    f.target = target;
    f.present = true;
    if (fstat(fd, &st) == 0) {
      f.dev = uint64_t(st.st_dev);
      f.ino = uint64_t(st.st_ino);
      f.mtimeSec = int64_t(st.st_mtim.tv_sec);
      f.mtimeNsec = int64_t(st.st_mtim.tv_nsec);
    }
    f.content.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  }
  if (!renamed) std::remove(tmp.data());
  close(fd);  // after fsync and rename nothing is left to fail
  if (renamed) {
    w->fail = PLATFORM_WRITE_OK;
    w->change = PLATFORM_CHANGE_NONE;
    return true;
  }
  if (why == PLATFORM_WRITE_CHANGED) {
    w->fail = why;
    return false;
  }
  w->change = PLATFORM_CHANGE_NONE;
  return failed(err ? PLATFORM_WRITE_FAILED : why, err);
}

bool platform_writeFileAtomic(const char* path, const void* data, size_t size) {
  PlatformWrite w;
  if (platform_writeFile(path, data, size, &w)) return true;
  errno = w.fail == PLATFORM_WRITE_READ_ONLY ? EACCES : w.err;
  return false;
}

bool platform_asSeen(const char* path, const PlatformFile& seen) {
  struct stat st;
  bool named = lstat(path, &st) == 0;
  if (!named && errno != ENOENT) return false;
  bool link = named && S_ISLNK(st.st_mode);
  if (link != seen.link) return false;
  std::string target = path;
  if (link && (!platform_saveTarget(path, &target) || target != seen.target)) return false;
  bool present = lstat(target.c_str(), &st) == 0;
  if (present != seen.present) return false;
  return !present || (uint64_t(st.st_dev) == seen.dev && uint64_t(st.st_ino) == seen.ino);
}

bool platform_nameExists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

// "." + name + "." + six letters or digits + the ending, as lockedTemp makes them.
static bool isTempOf(const char* entry, const std::string& name) {
  size_t n = name.size(), random = sizeof(kTempRandom) - 1, end = sizeof(kTempEnd) - 1;
  if (std::strlen(entry) != 1 + n + 1 + random + end || entry[0] != '.' || name.compare(0, n, entry + 1, n) != 0 ||
      entry[1 + n] != '.' || std::strcmp(entry + 2 + n + random, kTempEnd) != 0)
    return false;
  for (const char* c = entry + 2 + n; c < entry + 2 + n + random; c++)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

// Removes the stale temporaries of `name` in the folder `dirPath`.
static int removeTempsIn(const std::string& dirPath, const std::string& name) {
  DIR* dir = opendir(dirPath.empty() ? "." : dirPath.c_str());
  if (!dir) return 0;
  int dfd = dirfd(dir);
  int removed = 0;
  while (dirent* e = readdir(dir)) {
    if (!isTempOf(e->d_name, name)) continue;
    int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                 flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Still the file that was checked (not replaced since): then it goes.
    struct stat now;
    if (stale && fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st) &&
        unlinkat(dfd, e->d_name, 0) == 0)
      removed++;
    close(fd);
  }
  closedir(dir);
  return removed;
}

int platform_removeStaleTemps(const char* folder, const char* name) {
  std::string dirPath = folder ? folder : "";
  if (!dirPath.empty() && dirPath.back() != '/') dirPath += '/';
  int removed = removeTempsIn(dirPath, name);
  // A link's saves leave their temporaries beside the file it leads to.
  std::string target;
  if (platform_saveTarget((dirPath + name).c_str(), &target) && target != dirPath + name)
    removed += removeTempsIn(folderOf(target), nameOf(target));
  return removed;
}

int platform_holdFolder(const char* folder) {
  return open(folder && folder[0] ? folder : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

PlatformFolder platform_heldFolder(int held, const char* folder, bool* named, std::string* movedTo) {
  *named = false;
  movedTo->clear();
  struct stat was, now;
  *named = stat(folder && folder[0] ? folder : ".", &now) == 0;
  // A folder that answers no more (its FUSE driver ended, or left without its device) is out of
  // reach as an unmounted one is: what has its name now may be its drive plugged back in.
  if (fstat(held, &was) != 0) return PLATFORM_FOLDER_OUT_OF_REACH;
  if (*named && sameFile(now, was)) return PLATFORM_FOLDER_SAME;
  if (was.st_nlink == 0) return PLATFORM_FOLDER_DELETED;
  // Where the system finds it now; a folder on a drive unmounted since is found under no name.
  char link[64], path[4096];
  std::snprintf(link, sizeof(link), "/proc/self/fd/%d", held);
  ssize_t n = readlink(link, path, sizeof(path) - 1);
  if (n <= 0 || path[0] != '/') return PLATFORM_FOLDER_OUT_OF_REACH;
  path[n] = 0;
  struct stat there;
  if (stat(path, &there) != 0 || !sameFile(there, was)) return PLATFORM_FOLDER_OUT_OF_REACH;
  *movedTo = path;
  if (movedTo->back() != '/') *movedTo += '/';
  return PLATFORM_FOLDER_MOVED;
}

// `name` in `folder` as lstat finds it, a folder never.
static bool markOf(const std::string& folder, const std::string& name, PlatformMark* m) {
  struct stat st;
  if (lstat((folder + name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  m->name = name;
  m->kind = unsigned(st.st_mode & S_IFMT);
  m->size = uint64_t(st.st_size);
  m->mtimeSec = int64_t(st.st_mtim.tv_sec);
  m->mtimeNsec = int64_t(st.st_mtim.tv_nsec);
  m->ctimeSec = int64_t(st.st_ctim.tv_sec);
  m->ctimeNsec = int64_t(st.st_ctim.tv_nsec);
  return true;
}

// A time as recorded and as found now: a drive that keeps whole seconds only gives no fraction back.
static bool sameTime(int64_t sec, int64_t nsec, int64_t nowSec, int64_t nowNsec) {
  return sec == nowSec && (nsec == nowNsec || nowNsec == 0);
}

static std::string folderName(const char* folder) {
  std::string f = folder ? folder : "";
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

std::vector<PlatformMark> platform_folderMarks(const char* folder, const std::vector<std::string>& names,
                                               size_t others) {
  std::string f = folderName(folder);
  std::vector<PlatformMark> marks;
  PlatformMark m;
  for (const std::string& name : names)
    if (markOf(f, name, &m)) marks.push_back(m);
  DIR* dir = opendir(f.empty() ? "." : f.c_str());
  if (!dir) return marks;
  size_t taken = 0;
  while (dirent* e = readdir(dir)) {
    if (taken >= others) break;
    std::string name = e->d_name;
    // A writer's temporary is gone soon.
    if (name == "." || name == ".." || (name.size() > std::strlen(kTempEnd) &&
                                        name.compare(name.size() - std::strlen(kTempEnd), std::string::npos,
                                                     kTempEnd) == 0))
      continue;
    if (std::find(names.begin(), names.end(), name) != names.end() || !markOf(f, name, &m)) continue;
    marks.push_back(m);
    taken++;
  }
  closedir(dir);
  return marks;
}

void platform_remark(const char* folder, const std::string& name, std::vector<PlatformMark>* marks) {
  marks->erase(std::remove_if(marks->begin(), marks->end(), [&](const PlatformMark& m) { return m.name == name; }),
               marks->end());
  PlatformMark m;
  if (markOf(folderName(folder), name, &m)) marks->push_back(m);
}

bool platform_holdsAMark(const char* folder, const std::vector<PlatformMark>& marks) {
  std::string f = folderName(folder);
  PlatformMark now;
  for (const PlatformMark& m : marks)
    if (markOf(f, m.name, &now) && now.kind == m.kind && now.size == m.size &&
        sameTime(m.mtimeSec, m.mtimeNsec, now.mtimeSec, now.mtimeNsec) &&
        sameTime(m.ctimeSec, m.ctimeNsec, now.ctimeSec, now.ctimeNsec))
      return true;
  return false;
}

std::string platform_programIn(const char* folder) {
  std::string path;
  if (!platform_programPath(&path)) return "";
  std::string f = folderName(folder);
  struct stat a, b;
  // The folder as the system names it may differ from the one given (a link on the way).
  if (stat(folderOf(path).c_str(), &a) != 0 || stat(f.empty() ? "." : f.c_str(), &b) != 0 || !sameFile(a, b))
    return "";
  return nameOf(path);
}

int platform_enterFolder(const char* folder, bool* others) {
  *others = false;
  int fd = open(folder && folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  // Every running copy holds the folder shared; a copy that cannot have it alone is not alone,
  // unless another program holds it alone (a backup script): that tells nothing. No step waits.
  int r;
  while ((r = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  bool alone = r == 0;
  if (alone || errno == EWOULDBLOCK) {
    while ((r = flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r == 0) {
      *others = !alone;
      return fd;
    }
  }
  close(fd);  // a file system without locks, or another program's lock: nothing can be told
  return -1;
}

void platform_leaveFolder(int mark) {
  if (mark >= 0) close(mark);
}

bool platform_makeFolders(const char* base, const char* relative) {
  std::string path = base ? base : "";
  for (const char* p = relative; *p; p++) {
    if (*p == '/' && p != relative) {
      struct stat st;
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
      if (stat(path.c_str(), &st) != 0) return false;
      if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
      }
    }
    path += *p;
  }
  return true;
}

static std::atomic<bool> quitAsked{false};
// Requests too, but no signals: the first signal after them is the first.
static bool displayEnded = false;
static bool refused = false;  // an error of the X server after which the program cannot go on
static PlatformEnd firstCause = PLATFORM_END_SIGNAL;
static int (*endWithoutDisplay)() = nullptr;
static void catchDisplayEnd(bool on);

// The system sends one end as several signals: a terminal that closes has its shell send SIGHUP to
// the game and the kernel send it to the foreground group a few milliseconds later; a session
// stopped at a shutdown or a logout gets SIGTERM and SIGHUP back to back. Those that come within
// a second of the first are the request the first made; only a later one is the player asking
// again (a second Ctrl+C on a game that does not end), and ends the program at once.
static int64_t monotonicMs() { return int64_t(monotonicSeconds() * 1000); }
std::atomic<int64_t (*)()> platform_signalMs{monotonicMs};
const int64_t platform_oneRequestMs = 1000;

// The signals are taken by a thread of their own that does nothing but wait for them, every other
// thread blocking them (each thread made later inherits the block): each is timed as it comes,
// whatever the program does then. A handler would run only once the thread it came to returned
// from the call it was in, and a save on a slow drive (a stick's flush, a network share) holds
// that call in the kernel for seconds.
static const int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
static const int kQuitCount = int(sizeof(kQuitSignals) / sizeof(kQuitSignals[0]));
// What was there before the catch, put back when it ends.
static struct sigaction quitBefore[kQuitCount];
static sigset_t quitTaken;      // those not ignored at the catch
static sigset_t quitUnblocked;  // those of them the thread that caught them did not block before
static std::atomic<bool> takingSignals{false};  // (read by a library's thread that starts a program)
static pthread_t taker;
static std::atomic<pid_t> takerId{0};
static std::atomic<bool> takerStops{false};
static std::atomic<uint64_t> signalsTaken{0};
static int64_t firstSignalAt = 0;  // (the taker's own)

// As the signal ends a program that does not catch it: the exit status says which.
[[noreturn]] static void endBySignal(int sig) {
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);  // (pending on this thread until it is unblocked here)
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  _exit(128 + sig);
}

static void* takeQuitSignals(void*) {
  takerId = pid_t(syscall(SYS_gettid));
  takerId.notify_all();
  for (;;) {
    int sig = sigwaitinfo(&quitTaken, nullptr);
    if (takerStops) return nullptr;
    if (sig < 0) continue;
    int64_t now = platform_signalMs.load()();
    // Asked again, or while a file is read at start: it ends now.
    if (quitAtOnce || (quitAsked && now - firstSignalAt >= platform_oneRequestMs)) endBySignal(sig);
    if (!quitAsked) {  // (else the same request)
      firstSignalAt = now;
      quitAsked = true;
    }
    signalsTaken++;
  }
}

// A thread that does not block them (one made before the catch) hands what comes to it on.
static void passQuitSignal(int sig) {
  int err = errno;
  syscall(SYS_tgkill, getpid(), takerId.load(), sig);
  errno = err;
}

static void putBackWhatQuitSignalsDid() {
  for (int i = 0; i < kQuitCount; i++)
    if (sigismember(&quitTaken, kQuitSignals[i])) sigaction(kQuitSignals[i], &quitBefore[i], nullptr);
}

// A copy forked from the program has only the thread that forked it: it starts with the signals as
// the program had them before the catch (and so does what it starts in its place), and a catch of
// its own starts a taker of its own.
static void forgetQuitSignalsInChild() {
  if (!takingSignals) return;
  putBackWhatQuitSignalsDid();
  pthread_sigmask(SIG_UNBLOCK, &quitUnblocked, nullptr);
  takingSignals = false;
  takerId = 0;
}

static void takeSignals(bool on) {
  if (on == takingSignals) return;
  if (!on) {
    putBackWhatQuitSignalsDid();
    takerStops = true;
    int any = 0;
    for (int sig : kQuitSignals)
      if (!any && sigismember(&quitTaken, sig)) any = sig;
    syscall(SYS_tgkill, getpid(), takerId.load(), any);
    pthread_join(taker, nullptr);
    takerStops = false;
    takerId = 0;
    pthread_sigmask(SIG_UNBLOCK, &quitUnblocked, nullptr);
    takingSignals = false;
    return;
  }
  static bool forkWatched = false;
  if (!forkWatched) pthread_atfork(nullptr, nullptr, forgetQuitSignalsInChild);
  forkWatched = true;
  sigemptyset(&quitTaken);
  for (int i = 0; i < kQuitCount; i++) {
    sigaction(kQuitSignals[i], nullptr, &quitBefore[i]);
    // Ignored by whoever started the program (a script's background job, nohup): it stays so.
    if (quitBefore[i].sa_handler != SIG_IGN) sigaddset(&quitTaken, kQuitSignals[i]);
  }
  if (sigisemptyset(&quitTaken)) return;
  sigset_t before, all;
  pthread_sigmask(SIG_BLOCK, &quitTaken, &before);
  sigemptyset(&quitUnblocked);
  for (int sig : kQuitSignals)
    if (sigismember(&quitTaken, sig) && !sigismember(&before, sig)) sigaddset(&quitUnblocked, sig);
  // The taker heeds no other signal.
  sigfillset(&all);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setsigmask_np(&attr, &all);
  int failed = pthread_create(&taker, &attr, takeQuitSignals, nullptr);
  pthread_attr_destroy(&attr);
  if (failed) {
    pthread_sigmask(SIG_UNBLOCK, &quitUnblocked, nullptr);
    std::printf("program: no thread can be started to take the signals (%s): SIGTERM, SIGINT and SIGHUP end it "
                "at once, unsaved\n",
                std::strerror(failed));
    return;
  }
  takerId.wait(0);
  takingSignals = true;
  for (int i = 0; i < kQuitCount; i++) {
    if (!sigismember(&quitTaken, kQuitSignals[i])) continue;
    struct sigaction sa = {};
    sa.sa_handler = passQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;  // (what it came in goes on as if nothing happened)
    sigaction(kQuitSignals[i], &sa, nullptr);
  }
}

// A library may start a program with posix_spawn (GLib does), which passes no fork handler: unless
// the library names a mask of its own, what it starts gets the signals as the game started with
// them, as a forked copy does, not the block of the thread that started it.
using SpawnCall = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                          char* const[], char* const[]);
static int spawnAsStarted(SpawnCall real, pid_t* pid, const char* path, const posix_spawn_file_actions_t* acts,
                          const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
  if (!real) return ENOSYS;
  short flags = 0;
  if (attr) posix_spawnattr_getflags(attr, &flags);
  if (!takingSignals || (flags & POSIX_SPAWN_SETSIGMASK)) return real(pid, path, acts, attr, argv, envp);
  posix_spawnattr_t own;
  if (int failed = posix_spawnattr_init(&own)) return failed;
  if (attr) {
    pid_t group = 0;
    sigset_t dfl;
    int policy = 0;
    struct sched_param param = {};
    posix_spawnattr_getpgroup(attr, &group);
    posix_spawnattr_getsigdefault(attr, &dfl);
    posix_spawnattr_getschedpolicy(attr, &policy);
    posix_spawnattr_getschedparam(attr, &param);
    posix_spawnattr_setpgroup(&own, group);
    posix_spawnattr_setsigdefault(&own, &dfl);
    posix_spawnattr_setschedpolicy(&own, policy);
    posix_spawnattr_setschedparam(&own, &param);
  }
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  for (int sig : kQuitSignals)
    if (sigismember(&quitUnblocked, sig)) sigdelset(&mask, sig);
  posix_spawnattr_setsigmask(&own, &mask);
  posix_spawnattr_setflags(&own, short(flags | POSIX_SPAWN_SETSIGMASK));
  int result = real(pid, path, acts, &own, argv, envp);
  posix_spawnattr_destroy(&own);
  return result;
}
extern "C" int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* acts,
                           const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
  static auto real = reinterpret_cast<SpawnCall>(dlsym(RTLD_NEXT, "posix_spawn"));
  return spawnAsStarted(real, pid, path, acts, attr, argv, envp);
}
extern "C" int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* acts,
                            const posix_spawnattr_t* attr, char* const argv[], char* const envp[]) {
  static auto real = reinterpret_cast<SpawnCall>(dlsym(RTLD_NEXT, "posix_spawnp"));
  return spawnAsStarted(real, pid, file, acts, attr, argv, envp);
}

static bool catching = false;
static bool hintWasSet = false;
static std::string hintBefore;

void platform_catchQuit(bool on) {
  quitAsked = false;
  displayEnded = refused = false;
  firstCause = PLATFORM_END_SIGNAL;
  if (!on) endWithoutDisplay = nullptr;
  takeSignals(on);
  if (on == catching) return;
  catching = on;
  catchDisplayEnd(on);
  if (on) {
    const char* hint = SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    hintWasSet = hint != nullptr;
    hintBefore = hint ? hint : "";
  }
  // SDL would put its own in their place (it turns them into a quit event that a message box
  // or a dialog never sees).
  if (on) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  else if (hintWasSet) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, hintBefore.c_str());
  else SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
}

uint64_t platform_signalsTaken() { return signalsTaken; }
bool platform_quitRequested() { return quitAsked || displayEnded || refused; }
PlatformEnd platform_endCause() { return firstCause; }
bool platform_displayGone() { return displayEnded; }
void platform_onDisplayEnd(int (*end)()) { endWithoutDisplay = end; }

#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <poll.h>
#include <xcb/xcb.h>

static int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The X library tells the end of a connection to one handler for the whole program. The call in
// which it came never returns here: the library, and SDL above it, would go on on a connection
// given up with what they had read of it (answers never given, events of a server that has gone),
// and each way they do so crashes somewhere else. What the program still owes its player is done
// from the handler, without the display, and the program ends with it.
static XIOErrorHandler ioBefore = nullptr;
static bool endsAtOnce = false;

[[noreturn]] static void endWith(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);  // (no handler the libraries left for the program's end may run on a display that has gone)
}

static int onDisplayEnd(Display*) {
  if (displayEnded) endWith(1);  // met again by what was done for the end: it asks nothing of the display
  if (!platform_quitRequested()) firstCause = PLATFORM_END_DISPLAY;
  displayEnded = true;
  std::printf("window: the connection to the display ended (its server has gone, as at a logout): the game ends "
              "as when its window closes\n");
  // (the drawing of another toolkit's window cannot go on without the display, and nothing is played while it is open)
  if (endsAtOnce || !endWithoutDisplay) endWith(1);
  endWith(endWithoutDisplay());
}

// The X library tells every error of the server to one handler for the whole program, whose
// own ends the program at once. Here none ends it unsaved. A window or drawable that has gone
// meanwhile (a window manager's frame as it ends at a logout, asked of by SDL as it hears of it;
// the game's window destroyed by another program, which its watch hears of) loses nothing, and
// neither does the keyboard refused for a window not shown yet (a window manager just started maps
// the window and its frame one after the other). Any other is told, and the game ends as a signal
// ends it (nothing more of the display may be asked here).
static XErrorHandler errorsBefore = nullptr;
static int onXError(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
  if (e->request_code == X_SetInputFocus && e->error_code == BadMatch) return 0;
  if (refused) return 0;  // (told once: the game ends already)
  char what[160] = "";
  XGetErrorText(d, e->error_code, what, sizeof(what));
  std::printf("window: the display refused a request (%s; request %u.%u): the game ends as when it is asked to end\n",
              what, unsigned(e->request_code), unsigned(e->minor_code));
  if (!platform_quitRequested()) firstCause = PLATFORM_END_REFUSED;
  refused = true;
  return 0;
}

static void catchDisplayEnd(bool on) {
  if (on) {
    ioBefore = XSetIOErrorHandler(onDisplayEnd);
    errorsBefore = XSetErrorHandler(onXError);
    return;
  }
  XSetIOErrorHandler(ioBefore);
  // (SDL's video part, once started, puts its own in front of it, and passes on to it)
  XErrorHandler now = XSetErrorHandler(errorsBefore);
  if (now != onXError) XSetErrorHandler(now);
}

void platform_toolkitOpen(bool open) {
  if (open && catching) XSetIOErrorHandler(onDisplayEnd);
  // (its own handler of errors, put in front of the program's as it started, swallows them all
  // silently: the game's window destroyed would end nothing)
  if (!open && catching) XSetErrorHandler(onXError);
  endsAtOnce = open;
}

// The watched window: its X window, and whether the server told its end (its DestroyNotify, which
// the window's owner hears of as SDL asks for its structure's events).
static struct {
  Window window = 0;
  Uint32 id = 0;
  bool gone = false;
} watched;

static int hearDestroy(void*, SDL_Event* e) {
  if (e->type != SDL_SYSWMEVENT || !e->syswm.msg || e->syswm.msg->subsystem != SDL_SYSWM_X11) return 1;
  const XDestroyWindowEvent& d = e->syswm.msg->msg.x11.event.xdestroywindow;
  if (d.type != DestroyNotify || !watched.window || d.window != watched.window || watched.gone) return 1;
  watched.gone = true;
  std::printf("window: the game's window was destroyed by another program: the game ends as when its window "
              "closes\n");
  // As SDL tells the close of its last window (a box in a window of its own takes it as its own close).
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 1;
}

void platform_watchWindow(SDL_Window* window) {
  watched = {};
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) return;
  watched.window = info.info.x11.window;
  watched.id = SDL_GetWindowID(window);
  // Put anew each time (a restart of SDL's events forgets its watches), never twice.
  SDL_DelEventWatch(hearDestroy, nullptr);
  SDL_AddEventWatch(hearDestroy, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool platform_windowGone(SDL_Window* window) {
  return window && watched.gone && watched.id == SDL_GetWindowID(window);
}

// A window's attributes or geometry asked for where it has gone (destroyed by another program):
// the X library leaves them as they were in memory, which its callers take as told. SDL would take
// the window for one still shown, and wait for ever to hear it hidden as it closes it; the software
// renderer under SDL's drawing would draw into a picture of whatever size that memory held, and
// crash. They are told as those of no window shown, of no size. (These stand in for the X
// library's own as XIfEvent below does.)
extern "C" Status XGetWindowAttributes(Display* d, Window w, XWindowAttributes* out) {
  static auto real = reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
      dlsym(RTLD_NEXT, "XGetWindowAttributes"));
  Status got = real ? real(d, w, out) : 0;
  if (!got) std::memset(out, 0, sizeof(*out));  // (map_state IsUnmapped)
  return got;
}
extern "C" Status XGetGeometry(Display* d, Drawable w, Window* root, int* x, int* y, unsigned* width,
                               unsigned* height, unsigned* border, unsigned* depth) {
  static auto real = reinterpret_cast<Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                                                 unsigned*, unsigned*)>(dlsym(RTLD_NEXT, "XGetGeometry"));
  Status got = real ? real(d, w, root, x, y, width, height, border, depth) : 0;
  if (!got) {
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
  }
  return got;
}

// A library that asks the server itself, past the X library (the graphics library, as the game's
// renderer is made, asks whether the server shares memory with it), waits for its answer here.
// Where none comes because the connection has ended, the X library has not heard of the end yet
// (it would at the next request made through it), and the caller would take the answer that never
// came as given, and crash. The end is taken here as the X library takes it. (This stands in for
// the XCB library's own, with which every request made past the X library waits for its answer,
// as XIfEvent below does for the X library's.)
extern "C" void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
  static auto real = reinterpret_cast<void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**)>(
      dlsym(RTLD_NEXT, "xcb_wait_for_reply"));
  void* got = real ? real(c, request, e) : nullptr;
  // (an answer that is an error of the server leaves the connection as it was)
  if (!got && catching && xcb_connection_has_error(c)) onDisplayEnd(nullptr);
  return got;
}

// `ask` done with the server's errors of it ignored (what it asks about may go meanwhile), and
// all it asked answered before.
template <class Ask>
static void quietly(Display* d, Ask ask) {
  XSync(d, False);
  XErrorHandler before = XSetErrorHandler(ignoreXError);
  ask();
  XSync(d, False);
  XSetErrorHandler(before);
}

// Each window the program asked to show (itself, or SDL or the toolkit for it) until it is seen
// shown: when it last asked, and whether the output said that it asks again.
struct ToShow {
  Display* display;
  Window window;
  double asked;
  bool told;
};
static std::vector<ToShow> toShow;

double (*platform_showClock)() = monotonicSeconds;

template <class F>
static F realX(F, const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

static void forgetToShow(Display* d, Window w) {
  toShow.erase(std::remove_if(toShow.begin(), toShow.end(),
                              [&](const ToShow& s) { return s.display == d && (w == 0 || s.window == w); }),
               toShow.end());
}

static void noteToShow(Display* d, Window w) {
  double now = platform_showClock();
  for (ToShow& s : toShow)
    if (s.display == d && s.window == w) {
      s.asked = now;
      return;
    }
  toShow.push_back({d, w, now, false});
}

// Every request to show a window is noted, whoever makes it (SDL also for the window its renderer
// makes anew, the toolkit for the file chooser's); a window hidden on purpose (withdrawn, as SDL and
// the toolkit hide one, unmaps it too), or of a connection closed, is no more. (These stand in for
// the X library's own as XIfEvent below does.)
extern "C" int XMapWindow(Display* d, Window w) {
  static auto real = realX(&XMapWindow, "XMapWindow");
  noteToShow(d, w);
  return real ? real(d, w) : 0;
}
extern "C" int XMapRaised(Display* d, Window w) {
  static auto real = realX(&XMapRaised, "XMapRaised");
  noteToShow(d, w);
  return real ? real(d, w) : 0;
}
extern "C" int XUnmapWindow(Display* d, Window w) {
  static auto real = realX(&XUnmapWindow, "XUnmapWindow");
  forgetToShow(d, w);
  return real ? real(d, w) : 0;
}
extern "C" int XCloseDisplay(Display* d) {
  static auto real = realX(&XCloseDisplay, "XCloseDisplay");
  forgetToShow(d, 0);
  return real ? real(d) : 0;
}

// A window manager just started may lose a window's request to be shown (openbox does as it
// starts): the window would never be shown, and nothing would say why. A window not shown a
// moment after it asked is asked again, and so on while it is not shown. (Only a window manager
// holds the request a moment: without one the server shows the window at once.) A window manager
// that keeps it unshown on purpose (on another desktop, by a rule of the player's) is asked as
// well, and takes no notice; the output says it once.
static const double kShowAgainAfter = 1.5;

// The windows of `only` (of every connection where null) asked to be shown that long ago.
static void showAgainWhenLate(Display* only) {
  bool any = false;
  for (const ToShow& s : toShow) any = any || !only || s.display == only;
  if (!any) return;
  double now = platform_showClock();
  static auto map = realX(&XMapRaised, "XMapRaised");
  for (size_t i = 0; i < toShow.size();) {
    ToShow& s = toShow[i];
    if ((only && s.display != only) || now - s.asked < kShowAgainAfter) {
      i++;
      continue;
    }
    bool unshown = false;
    quietly(s.display, [&] {
      XWindowAttributes a;
      unshown = XGetWindowAttributes(s.display, s.window, &a) && a.map_state == IsUnmapped;
      if (unshown && map) map(s.display, s.window);
    });
    if (!unshown) {  // shown, or destroyed
      toShow.erase(toShow.begin() + long(i));
      continue;
    }
    s.asked = now;
    if (!s.told) std::printf("window: not shown yet: the window manager is asked again to show it\n");
    s.told = true;
    i++;
  }
}

void platform_showLateWindows() { showAgainWhenLate(nullptr); }

// SDL waits for the server's answer as it makes, shows or hides a window (and the toolkit for the
// server's time) with the X library's XIfEvent, whose wait never ends where the answer never
// comes (a window manager that never maps the window): it is waited for here the same way, and
// that wait ends with an end asked for (with an empty event). This stands in for the X library's
// own only where the libraries call it through the dynamic linker, which takes the program's
// definition first (SDL and the toolkit linked against the X library, as Debian builds them).
extern "C" int XIfEvent(Display* d, XEvent* event, Bool (*matches)(Display*, XEvent*, XPointer), XPointer arg) {
  while (!XCheckIfEvent(d, event, matches, arg)) {  // (it reads what has come, and sends what waits)
    if (quitAsked) {
      std::memset(event, 0, sizeof(*event));
      break;
    }
    showAgainWhenLate(d);
    // (a signal that comes between the look and the wait does not wait for the server)
    pollfd more = {ConnectionNumber(d), POLLIN, 0};
    poll(&more, 1, 100);
  }
  return 0;
}

// Up to `max` items of a window's property of the given type; empty when it has none.
static std::vector<unsigned long> xProperty(Display* d, Window w, const char* name, Atom type, long max) {
  std::vector<unsigned long> items;
  Atom prop = XInternAtom(d, name, True), got = 0;
  if (prop == None) return items;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, prop, 0, max, False, type, &got, &format, &n, &after, &data) == Success && data &&
      got == type && format == 32) {
    const unsigned long* v = reinterpret_cast<const unsigned long*>(data);  // 32-bit items come as longs
    items.assign(v, v + n);
  }
  if (data) XFree(data);
  return items;
}

bool platform_xWindowOf(SDL_Window* window, SDL_SysWMinfo* info) {
  SDL_VERSION(&info->version);
  return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

void platform_syncDisplay(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (platform_xWindowOf(window, &info)) XSync(info.info.x11.display, False);
}

// Whether a window manager runs: it names a window of its own on the root window, and that window
// names itself (a name left by one that has gone names nothing, or another window). To be asked
// quietly.
static bool wmRunning(Display* d) {
  std::vector<unsigned long> wm = xProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  std::vector<unsigned long> self;
  if (!wm.empty()) self = xProperty(d, Window(wm[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  return !wm.empty() && !self.empty() && self[0] == wm[0];
}

// Whether one of `atoms` is `name`.
static bool hasAtom(Display* d, const std::vector<unsigned long>& atoms, const char* name) {
  Atom a = XInternAtom(d, name, True);
  return a != None && std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

bool platform_fullscreenByDesktop(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) return true;
  Display* d = info.info.x11.display;
  bool takes = false;
  quietly(d, [&] {
    takes = wmRunning(d) && hasAtom(d, xProperty(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM, 4096),
                                    "_NET_WM_STATE_FULLSCREEN");
  });
  return takes;
}

bool platform_windowMaximized(SDL_Window* window) {
  bool sdl = sdlMaximized(window);
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) return sdl;
  Display* d = info.info.x11.display;
  bool running = false;
  std::vector<unsigned long> state;
  quietly(d, [&] {
    running = wmRunning(d);
    if (running) state = xProperty(d, info.info.x11.window, "_NET_WM_STATE", XA_ATOM, 64);
  });
  if (!running) return sdl;
  return hasAtom(d, state, "_NET_WM_STATE_MAXIMIZED_VERT") && hasAtom(d, state, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// What the X server told of the game window's size since the program last asked for one: a
// window manager answers every request with a ConfigureNotify, real where it changed the window,
// else of the geometry it keeps.
static struct {
  Window window = 0;
  unsigned long asked = 0;  // the serial of the program's last request of a size
  bool answered = false;
  int w = 0, h = 0;         // what the latest event since told
} sizeTold;

static int hearSize(void*, SDL_Event* e) {
  if (e->type != SDL_SYSWMEVENT || !e->syswm.msg || e->syswm.msg->subsystem != SDL_SYSWM_X11) return 1;
  const XConfigureEvent& c = e->syswm.msg->msg.x11.event.xconfigure;
  if (c.type != ConfigureNotify || !sizeTold.window || c.window != sizeTold.window) return 1;
  // An event the server sent before it had the request tells nothing of its answer.
  if (long(c.serial - sizeTold.asked) < 0) return 1;
  sizeTold.answered = true;
  sizeTold.w = c.width;
  sizeTold.h = c.height;
  return 1;
}


// What the X server tells of the window's size from the next request on is heard.
static void hearSizeFromNow(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) return;
  // Put anew each time (a restart of SDL's events forgets its watches), never twice.
  SDL_DelEventWatch(hearSize, nullptr);
  SDL_AddEventWatch(hearSize, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  sizeTold = {};
  sizeTold.window = info.info.x11.window;
  sizeTold.asked = NextRequest(info.info.x11.display);
}

void platform_sizeWindow(SDL_Window* window, int w, int h) {
  hearSizeFromNow(window);
  SDL_SetWindowSize(window, w, h);
}

void platform_maximizeWindow(SDL_Window* window) {
  // Nothing maximizes a window where no window manager runs: SDL would take it as maximized all
  // the same, and the window would be put back so after full screen at the screen's size.
  SDL_SysWMinfo info;
  bool running = true;
  if (platform_xWindowOf(window, &info)) {
    Display* d = info.info.x11.display;
    quietly(d, [&] { running = wmRunning(d); });
  }
  if (!running) return;
  hearSizeFromNow(window);
  SDL_MaximizeWindow(window);
}

void platform_windowPosition(SDL_Window* window, int* x, int* y) {
  SDL_GetWindowPosition(window, x, y);
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) return;
  Display* d = info.info.x11.display;
  int rx = 0, ry = 0;
  Window child = 0;
  if (XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &rx, &ry, &child)) *x = rx, *y = ry;
}

// Where the client area of `w` is on the screen, and how far that lies from the outer corner of the
// window the window manager framed it in (the client's own corner without one).
static bool clientPlace(Display* d, Window w, int* x, int* y, int* inX, int* inY) {
  Window root = DefaultRootWindow(d), top = w, child = 0;
  XSync(d, False);
  XErrorHandler before = XSetErrorHandler(ignoreXError);  // (a frame may go meanwhile)
  bool got = XTranslateCoordinates(d, w, root, 0, 0, x, y, &child);
  for (bool more = got; more;) {
    Window r = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    got = more = XQueryTree(d, top, &r, &parent, &kids, &n);
    if (kids) XFree(kids);
    if (parent == r || parent == 0) more = false;
    else top = parent;
  }
  XWindowAttributes a;
  got = got && XGetWindowAttributes(d, top, &a);
  XSync(d, False);
  XSetErrorHandler(before);
  if (got) *inX = *x - a.x, *inY = *y - a.y;
  return got;
}

// Waits up to `ms` for the client area to leave (fromX, fromY); false when it stays.
static bool movedFrom(Display* d, Window w, int fromX, int fromY, int ms, int* x, int* y) {
  int inX = 0, inY = 0;
  for (int waited = 0; waited < ms; waited += 10) {
    SDL_PumpEvents();
    if (!clientPlace(d, w, x, y, &inX, &inY)) return false;
    if (*x != fromX || *y != fromY) return true;
    SDL_Delay(10);
  }
  return false;
}

void platform_placeWindow(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info)) {
    SDL_SetWindowPosition(window, x, y);
    return;
  }
  Display* d = info.info.x11.display;
  Window w = info.info.x11.window;
  int nowX = 0, nowY = 0, inX = 0, inY = 0;
  if (!clientPlace(d, w, &nowX, &nowY, &inX, &inY)) return;
  // The place asked for as the frame's: a window manager that takes it as the client's own lands
  // it off by the frame the other way, and the second request puts that right.
  int askX = x - inX, askY = y - inY;
  for (int asked = 0; asked < 3 && (nowX != x || nowY != y); asked++) {
    XMoveWindow(d, w, askX, askY);
    if (!movedFrom(d, w, nowX, nowY, 500, &nowX, &nowY)) break;
    askX -= nowX - x;
    askY -= nowY - y;
  }
}

bool platform_followWindowSize(SDL_Window* window, int waitMs) {
  SDL_SysWMinfo info;
  if (!platform_xWindowOf(window, &info) || info.info.x11.window != sizeTold.window) return false;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) return false;  // SDL's own size there
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (waitMs > 0 && !sizeTold.answered) {
    XWindowAttributes now;
    bool differs = XGetWindowAttributes(info.info.x11.display, sizeTold.window, &now) &&
                   (now.width != w || now.height != h);
    for (int waited = 0; differs; waited += 10) {
      SDL_PumpEvents();
      if (sizeTold.answered || waited >= waitMs) break;
      SDL_Delay(10);
    }
    SDL_GetWindowSize(window, &w, &h);  // (a real change of size came through SDL itself)
  }
  if (!sizeTold.answered || (sizeTold.w == w && sizeTold.h == h)) return false;
  // A request of the size the window has: granted by any window manager, and SDL takes it.
  platform_sizeWindow(window, sizeTold.w, sizeTold.h);
  return true;
}
#else
static void catchDisplayEnd(bool) {}
double (*platform_showClock)() = monotonicSeconds;
void platform_showLateWindows() {}
void platform_toolkitOpen(bool) {}
void platform_watchWindow(SDL_Window*) {}
bool platform_windowGone(SDL_Window*) { return false; }
bool platform_xWindowOf(SDL_Window*, SDL_SysWMinfo*) { return false; }
void platform_syncDisplay(SDL_Window*) {}
bool platform_fullscreenByDesktop(SDL_Window*) { return true; }
bool platform_windowMaximized(SDL_Window* window) { return sdlMaximized(window); }
void platform_sizeWindow(SDL_Window* window, int w, int h) { SDL_SetWindowSize(window, w, h); }
void platform_maximizeWindow(SDL_Window* window) { SDL_MaximizeWindow(window); }
void platform_windowPosition(SDL_Window* window, int* x, int* y) { SDL_GetWindowPosition(window, x, y); }
void platform_placeWindow(SDL_Window* window, int x, int y) { SDL_SetWindowPosition(window, x, y); }
bool platform_followWindowSize(SDL_Window*, int) { return false; }
#endif
