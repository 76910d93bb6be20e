#include "src/platform.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void platform_basePath(char* out, int n) {
  if (n <= 0) return;
  out[0] = 0;
  char* base = SDL_GetBasePath();
  if (!base) return;
  std::snprintf(out, size_t(n), "%s", base);
  SDL_free(base);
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

// A new temporary file beside `path`, locked, and still the file of its name: a second copy's
// clean-up at start may take a temporary in the moment before it is locked, and then a fresh
// one is made. -1 (errno set) when none can be made.
static int lockedTemp(const std::string& path, std::vector<char>* tmp) {
  std::string form = folderOf(path) + "." + nameOf(path) + "." + kTempRandom + kTempEnd;
  for (int attempt = 0; attempt < 100; attempt++) {
    tmp->assign(form.begin(), form.end());
    tmp->push_back(0);
    int fd = mkstemps(tmp->data(), int(sizeof(kTempEnd) - 1));
    if (fd < 0) return -1;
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
    if (fstat(fd, &mine) == 0 && mine.st_nlink > 0 && lstat(tmp->data(), &named) == 0 &&
        named.st_ino == mine.st_ino && named.st_dev == mine.st_dev)
      return fd;
    close(fd);  // removed meanwhile: the name is no longer ours
  }
  errno = EAGAIN;
  return -1;
}

bool platform_writeFileAtomic(const char* path, const void* data, size_t size) {
  // Through a link the file it leads to is replaced, and the link stays.
  std::string target;
  if (!platform_saveTarget(path, &target)) return false;
  std::vector<char> tmp;
  int fd = lockedTemp(target, &tmp);
  if (fd < 0) return false;
  mode_t mask = umask(0);
  umask(mask);
  int err = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (!err && left > 0) {
    ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) err = errno;
    else if (w == 0) err = ENOSPC;
    else {
      p += w;
      left -= size_t(w);
    }
  }
  if (!err && fsync(fd) != 0) err = errno;
  // Renamed while still locked: closing first would free the lock, and a clean-up at a second
  // copy's start could remove the finished temporary before it took the file's place.
  if (!err && std::rename(tmp.data(), target.c_str()) != 0) err = errno;
  if (err) std::remove(tmp.data());
  close(fd);  // after fsync and rename nothing is left to fail
  if (err) errno = err;
  return !err;
}

bool platform_renameNoReplace(const char* from, const char* to) {
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without that rename: a second name that cannot replace either, then the first goes.
  if (link(from, to) != 0) return false;
  if (unlink(from) != 0) {
    int err = errno;
    unlink(to);
    errno = err;
    return false;
  }
  return true;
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
    if (stale && fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
        now.st_dev == st.st_dev && unlinkat(dfd, e->d_name, 0) == 0)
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

static volatile sig_atomic_t quitAsked = 0;

static void onQuitSignal(int sig) {
  if (quitAsked) {  // asked again: the program did not end in time, so it ends now
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  quitAsked = 1;
}

// What was there before the catch, put back when it ends.
static const int kQuitSignals[] = {SIGTERM, SIGINT};
static struct sigaction quitBefore[2];
static bool catching = false;
static bool hintWasSet = false;
static std::string hintBefore;

void platform_catchQuit(bool on) {
  quitAsked = 0;
  if (on == catching) return;
  catching = on;
  if (on) {
    const char* hint = SDL_GetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    hintWasSet = hint != nullptr;
    hintBefore = hint ? hint : "";
  }
  for (int i = 0; i < 2; i++) {
    if (!on) {
      sigaction(kQuitSignals[i], &quitBefore[i], nullptr);
      continue;
    }
    sigaction(kQuitSignals[i], nullptr, &quitBefore[i]);
    // Ignored by whoever started the program (a script's background job, nohup): it stays so.
    if (quitBefore[i].sa_handler == SIG_IGN) continue;
    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Reads and writes under way go on as if nothing happened; the loops look at the request.
    sa.sa_flags = SA_RESTART;
    sigaction(kQuitSignals[i], &sa, nullptr);
  }
  // SDL would put its own in their place (it turns them into a quit event that a message box
  // or a dialog never sees).
  if (on) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  else if (hintWasSet) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, hintBefore.c_str());
  else SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
}

bool platform_quitRequested() { return quitAsked != 0; }

#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

static int ignoreXError(Display*, XErrorEvent*) { return 0; }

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

bool platform_fullscreenByDesktop(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  Window root = DefaultRootWindow(d);
  // A window manager names a window of its own on the root window, and that window names itself
  // (a name left by one that has gone names nothing, or another window).
  XSync(d, False);
  XErrorHandler before = XSetErrorHandler(ignoreXError);
  std::vector<unsigned long> wm = xProperty(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  std::vector<unsigned long> self;
  if (!wm.empty()) self = xProperty(d, Window(wm[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
  bool running = !wm.empty() && !self.empty() && self[0] == wm[0];
  bool takes = false;
  if (running) {
    Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", True);
    for (unsigned long a : xProperty(d, root, "_NET_SUPPORTED", XA_ATOM, 4096)) takes |= fullscreen != None && a == fullscreen;
  }
  XSync(d, False);
  XSetErrorHandler(before);
  return takes;
}
#else
bool platform_fullscreenByDesktop(SDL_Window*) { return true; }
#endif
