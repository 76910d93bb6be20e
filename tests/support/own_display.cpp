#include "tests/support/own_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#ifdef TDB_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

// Whether `program` is a file the system would run from PATH.
bool onPath(const char* program) {
  const char* path = std::getenv("PATH");
  for (std::string dirs = path ? path : ""; !dirs.empty();) {
    size_t colon = dirs.find(':');
    std::string dir = dirs.substr(0, colon);
    dirs = colon == std::string::npos ? "" : dirs.substr(colon + 1);
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool OwnDisplay::start(int ms, std::string* why, const char* screen) {
  int ready[2];
  if (pipe(ready) != 0) return false;
  std::fflush(stdout);
  pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    close(ready[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(ready[1]);
    // (-noreset: a case whose clients come and go one at a time would else find the server resetting)
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", nullptr);
    _exit(127);
  }
  close(ready[1]);
  std::string told;
  for (int waited = 0; told.find('\n') == std::string::npos && waited < ms; waited += 50) {
    pollfd p = {ready[0], POLLIN, 0};
    if (poll(&p, 1, 50) != 1) continue;
    char buf[32];
    ssize_t n = read(ready[0], buf, sizeof(buf));
    if (n <= 0) break;
    told.append(buf, size_t(n));
  }
  close(ready[0]);
  if (told.find('\n') == std::string::npos) {
    *why = "Xvfb told no display number within " + std::to_string(ms) + " ms (it said \"" + told + "\")";
    end();
    return false;
  }
  name = ":" + told.substr(0, told.find('\n'));
  return true;
}

// An environment variable set for as long as this lives, then as it was.
struct Setting {
  std::string name, was;
  bool had;
  Setting(const char* n, const std::string& value) : name(n), had(std::getenv(n) != nullptr) {
    if (had) was = std::getenv(n);
    setenv(n, value.c_str(), 1);
  }
  ~Setting() {
    if (had) setenv(name.c_str(), was.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

bool OwnDisplay::sdlVideo(std::string* why) const {
  Setting display("DISPLAY", name), driver("SDL_VIDEODRIVER", "x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  *why = SDL_GetError();
  return false;
}

#ifdef TDB_HAVE_X11
bool OwnDisplay::manage(int ms, std::string* why, const char* program, const char* home) {
  std::fflush(stdout);
  wm = fork();
  if (wm == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", name.c_str(), 1);
    if (home) setenv("HOME", home, 1);
    execlp(program, program, nullptr);
    _exit(127);
  }
  Display* d = XOpenDisplay(name.c_str());
  if (!d) {
    *why = "cannot open " + name;
    return false;
  }
  // It names a window of its own on the root window as it takes the screen, and tells the work area
  // once it has set up and handles the windows that come (a window mapped before would wait).
  auto has = [d](const char* name, Atom type) {
    Atom prop = XInternAtom(d, name, False), got = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    bool there = XGetWindowProperty(d, DefaultRootWindow(d), prop, 0, 4, False, type, &got, &format, &n, &after,
                                    &data) == Success &&
                 n >= 1;
    if (data) XFree(data);
    return there;
  };
  bool managed = false;
  for (int waited = 0; !managed && waited < ms; waited += 50) {
    managed = has("_NET_SUPPORTING_WM_CHECK", XA_WINDOW) && has("_NET_WORKAREA", XA_CARDINAL);
    if (!managed) usleep(50000);
  }
  XCloseDisplay(d);
  if (!managed) *why = std::string(program) + " did not manage the screen within " + std::to_string(ms) + " ms";
  return managed;
}
#endif

// Waits for `child` to end, at most a few seconds after `sig` (none: it is on its way already),
// then ends it by SIGKILL: a server or window manager stuck as it ends never holds a test up.
static void endChild(pid_t child, int sig) {
  if (sig) kill(child, sig);
  for (int waited = 0; waited < 5000; waited += 10) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

void OwnDisplay::logout() {
  if (wm > 0) {
    endChild(wm, SIGTERM);
    wm = -1;
  }
  end();
}

void OwnDisplay::end() {
  for (pid_t* p : {&pid, &wm}) {
    if (*p <= 0) continue;
    endChild(*p, p == &pid ? SIGTERM : 0);  // (the window manager goes with its display)
    *p = -1;
  }
}
