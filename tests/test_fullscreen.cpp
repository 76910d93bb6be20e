// Whether a window manager will take the window to full screen, as the play loop asks before
// Alt+Return: told from what a running window manager announces on the X root window; and whether
// it has the window maximized, from what it says on the window. Tried in an X server of its own
// (Xvfb), skipped where there is none.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "src/platform.h"
#include "tests/support/own_display.h"

#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// SDL's X11 layer opens the system message bus and keeps its buffers for the process: not a
// leak of ours (read only by the leak checker of the sanitized build).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

void setProperty(Display* d, Window w, const char* name, Atom type, const unsigned long* items, int n) {
  XChangeProperty(d, w, XInternAtom(d, name, False), type, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items), n);
}

TEST(Fullscreen, TakenOnlyWhereAWindowManagerSaysItDoesIt) {
  OwnDisplay x;
  std::string why;
  if (!onPath("Xvfb") || !x.start(10000, &why)) GTEST_SKIP() << "no Xvfb to try an X server with " << why;
  // This test's own server, for this test only.
  struct Env {
    std::string name;
    bool had;
    std::string was;
    Env(const char* n, const char* v) : name(n), had(getenv(n) != nullptr), was(had ? getenv(n) : "") { setenv(n, v, 1); }
    ~Env() {
      if (had) setenv(name.c_str(), was.c_str(), 1);
      else unsetenv(name.c_str());
    }
  } display("DISPLAY", x.name.c_str()), driver("SDL_VIDEODRIVER", "x11");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* win = SDL_CreateWindow("t", 0, 0, 320, 200, 0);
  ASSERT_NE(win, nullptr) << SDL_GetError();
  Display* d = XOpenDisplay(x.name.c_str());
  ASSERT_NE(d, nullptr);
  Window root = DefaultRootWindow(d);
  Window wm = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  Window other = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  unsigned long self = wm, elsewhere = other;
  unsigned long fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  unsigned long above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
  unsigned long both[] = {above, fullscreen};
  unsigned long vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  unsigned long horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  unsigned long maximized[] = {above, vert, horz}, tall[] = {vert};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(win, &info));
  struct Case {
    const char* what;
    bool wm;                      // the root names a window manager's window
    unsigned long* selfNames;     // what that window names
    unsigned long* supported;
    int nSupported;
    bool taken;
    unsigned long* state = nullptr;  // the game window's state, as a window manager puts it
    int nState = 0;
    bool maximized = false;          // as the program takes it
  } cases[] = {
      {"no window manager", false, nullptr, nullptr, 0, false},
      {"one that takes windows to full screen", true, &self, both, 2, true},
      {"one that does not", true, &self, &above, 1, false},
      {"the name of one that has gone", true, &elsewhere, both, 2, false},
      {"a window maximized", true, &self, both, 2, true, maximized, 3, true},
      {"a window maximized up and down only", true, &self, both, 2, true, tall, 1, false},
      // (SDL's own flag then, which nothing set)
      {"a window's state left by a window manager that has gone", true, &elsewhere, both, 2, false, maximized, 3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
    XDeleteProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False));
    XDeleteProperty(d, wm, XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False));
    if (c.wm) {
      setProperty(d, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &self, 1);
      setProperty(d, wm, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, c.selfNames, 1);
      setProperty(d, root, "_NET_SUPPORTED", XA_ATOM, c.supported, c.nSupported);
    }
    setProperty(d, info.info.x11.window, "_NET_WM_STATE", XA_ATOM, c.state, c.nState);
    XSync(d, False);
    EXPECT_EQ(platform_fullscreenByDesktop(win), c.taken);
    EXPECT_EQ(platform_windowMaximized(win), c.maximized);
  }
  // A window manager's window that no longer exists.
  XDestroyWindow(d, wm);
  XSync(d, False);
  EXPECT_FALSE(platform_fullscreenByDesktop(win)) << "and the program goes on";
  EXPECT_FALSE(platform_windowMaximized(win)) << "and the program goes on";
  XCloseDisplay(d);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
#endif

TEST(Fullscreen, ElsewhereTheSystemTakesIt) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* win = SDL_CreateWindow("t", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
  ASSERT_NE(win, nullptr);
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") {
    EXPECT_TRUE(platform_fullscreenByDesktop(win));
  }
  EXPECT_TRUE(platform_fullscreenByDesktop(nullptr));
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
