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

static const char kTempSuffix[] = ".XXXXXX";

// A new temporary file beside `path`, locked, and still the file of its name: a second copy's
// clean-up at start may take a temporary in the moment before it is locked, and then a fresh
// one is made. -1 (errno set) when none can be made.
static int lockedTemp(const char* path, std::vector<char>* tmp) {
  tmp->resize(std::strlen(path) + sizeof(kTempSuffix));
  for (int attempt = 0; attempt < 100; attempt++) {
    std::snprintf(tmp->data(), tmp->size(), "%s%s", path, kTempSuffix);
    int fd = mkstemp(tmp->data());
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
  std::vector<char> tmp;
  int fd = lockedTemp(path, &tmp);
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
  if (!err && std::rename(tmp.data(), path) != 0) err = errno;
  if (err) std::remove(tmp.data());
  close(fd);  // after fsync and rename nothing is left to fail
  if (err) errno = err;
  return !err;
}

// name + "." + six letters or digits, as mkstemp makes them.
static bool isTempOf(const char* entry, const char* name) {
  size_t n = std::strlen(name), tail = sizeof(kTempSuffix) - 2;
  if (std::strncmp(entry, name, n) != 0 || entry[n] != '.' || std::strlen(entry + n + 1) != tail) return false;
  for (const char* c = entry + n + 1; *c; c++)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

int platform_removeStaleTemps(const char* folder, const char* name) {
  const char* dirPath = folder && folder[0] ? folder : ".";
  DIR* dir = opendir(dirPath);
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
