// The game window's picture and menu bar follow the size the window system gives the window,
// from the first frames: where a window manager keeps every window at a size of its own (as a
// tiling one does, refusing the size the game asks for), where one gives what is asked (openbox)
// and where there is none; in full screen and back too. SDL has the size the window manager
// answered with, also where it gives it late. Full screen and back, and the next copy after Host,
// Join or Leave, put the window where it was, maximized if it was, under window managers that
// keep a frame around it. Tried in an X server of its own with a laptop's screen, skipped where
// there is none.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/image.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "src/mpmenu.h"
#include "src/platform.h"
#include "src/play.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"
#include "tests/support/own_display.h"

#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef TDB_HAVE_GTK
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

// SDL's X11 layer opens the system message bus and keeps its buffers for the process: not a
// leak of ours (read only by the leak checker of the sanitized build).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

const int kScreenW = 1366, kScreenH = 768, kPanel = 20, kTitle = 24;
const char kScreen[] = "1366x768x24";
const uint16_t kBackdrop = 0x3DE0;         // the picture's colour, as the console has it
const unsigned long kTeal = 0x007B7B;      // and as the screen shows it

// ---- Window managers of the test's own --------------------------------------------------

int quietly(Display*, XErrorEvent*) { return 0; }
int displayGone(Display*) { _exit(0); }

// How the window manager treats the windows it maps.
enum Keeps {
  // As a tiling one: each goes to the screen less a panel at the top, and every later request of
  // its size or place is refused, answered as the conventions ask with a ConfigureNotify of the
  // geometry it keeps.
  TILES,
  // As a floating one that is slow: each keeps its own size and place, and its requests are held
  // until the test says, then given in order (and every later one at once).
  GIVES_LATE,
  // As one that has just started (it names itself nowhere yet): each goes into a frame of its own,
  // mapped at once, but the frame is shown only when the test says, so the window is not viewable
  // in between.
  SHOWS_FRAMES_LATE,
  // As one that frames each window with a title bar above it and tells nothing of the frame (nor
  // of full screen): a place asked for is the frame's, a size the window's own.
  FRAMES,
  // The same, but a place asked for is the window's own, its frame put around it there (as twm
  // takes it but for its border: the place within that).
  FRAMES_AS_CLIENT,
  // The same, taking windows to full screen as a window asks it to (its frame above the screen)
  // and back where they were: SDL never hears of the frame, as just after full screen elsewhere.
  FRAMES_FULL,
  // As one that maximizes a window in two steps (fluxbox does so, a few ms apart, more on a busy
  // PC): it gives the window the screen's size, and says that it has maximized it (in
  // _NET_WM_STATE) only once the window says (kNextStep); restored, it puts it back at once.
  // Windows keep their own size and place otherwise, unframed.
  MAXIMIZES_SIZE_FIRST,
  // The same, the other way round: it says that it maximized the window first, then sizes it.
  MAXIMIZES_MARK_FIRST,
  // As one that is just starting (openbox may do so): it loses the first window's request to be
  // mapped, and maps a window at each later one.
  LOSES_FIRST_MAP,
  // The same, losing the first request of every window.
  LOSES_EACH_FIRST_MAP,
  // As one that keeps a window unmapped on purpose (openbox with the window put on another desktop
  // by a rule): it maps none.
  MAPS_NONE,
};

// The property a window sets on itself to have a window manager of MAXIMIZES_SIZE_FIRST or
// MAXIMIZES_MARK_FIRST take its second step.
const char kNextStep[] = "_TEST_NEXT_STEP";

// Runs the window manager; tells on `ready` once it manages the screen, takes a byte on `go` as
// the test's word to give what it holds (and tells on `ready` once it is given); ends with the
// display.
[[noreturn]] void manageWindows(const std::string& name, Keeps keeps, int ready, int go) {
  Display* d = XOpenDisplay(name.c_str());
  if (!d) _exit(1);
  XSetIOErrorHandler(displayGone);
  XSetErrorHandler(quietly);  // (a window may go before its requests are answered)
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  bool framing = keeps == FRAMES || keeps == FRAMES_AS_CLIENT || keeps == FRAMES_FULL;
  bool maximizing = keeps == MAXIMIZES_SIZE_FIRST || keeps == MAXIMIZES_MARK_FIRST;
  Atom state = XInternAtom(d, "_NET_WM_STATE", False), full = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
  Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom nextStep = XInternAtom(d, kNextStep, False);
  bool losing = keeps == LOSES_FIRST_MAP || keeps == LOSES_EACH_FIRST_MAP || keeps == MAPS_NONE;
  if (keeps == FRAMES_FULL || maximizing || losing) {
    // It names a window of its own, which names itself, and says what it takes windows to.
    Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    Atom checkAtom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    unsigned long self = check, supported[] = {state, keeps == FRAMES_FULL ? full : vert, horz};
    for (Window w : {root, check})
      XChangeProperty(d, w, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(supported), keeps == FRAMES_FULL ? 2 : 3);
  }
  bool lost = false;  // the first map request, where it loses that
  std::set<Window> lostOnce;  // the windows whose first it lost, where it loses each one's
  XSync(d, False);
  if (write(ready, "1", 1) != 1) _exit(1);
  std::set<Window> managed;
  std::map<Window, Window> frames;  // a framed window's frame
  std::map<Window, XWindowAttributes> beforeFull;  // a framed window's frame before full screen
  std::vector<XConfigureRequestEvent> held;
  std::vector<Window> unshown;  // frames not shown yet
  bool holding = keeps == GIVES_LATE || keeps == SHOWS_FRAMES_LATE;
  auto give = [d](const XConfigureRequestEvent& r) {
    XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
    XConfigureWindow(d, r.window, unsigned(r.value_mask), &c);
  };
  // The window in a frame where it was made, below the title bar.
  auto frame = [&](Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return;
    Window f = XCreateSimpleWindow(d, root, a.x, a.y, unsigned(a.width), unsigned(a.height + kTitle), 0, 0, 0x808080);
    XSelectInput(d, f, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(d, w);
    XReparentWindow(d, w, f, 0, kTitle);
    XMapWindow(d, w);
    XMapWindow(d, f);
    frames[w] = f;
  };
  // The frame's corner at (x, y), the window w x h below the title bar, and the window told where it is.
  auto placeFramed = [&](Window window, int x, int y, int w, int h) {
    XMoveResizeWindow(d, frames[window], x, y, unsigned(w), unsigned(h + kTitle));
    XResizeWindow(d, window, unsigned(w), unsigned(h));
    XEvent told{};
    told.xconfigure.type = ConfigureNotify;
    told.xconfigure.display = d;
    told.xconfigure.event = window;
    told.xconfigure.window = window;
    told.xconfigure.x = x;
    told.xconfigure.y = y + kTitle;
    told.xconfigure.width = w;
    told.xconfigure.height = h;
    XSendEvent(d, window, False, StructureNotifyMask, &told);
  };
  // Its frame's corner (or the window's own) where a place is asked for.
  auto moveFramed = [&](const XConfigureRequestEvent& r) {
    Window f = frames[r.window];
    XWindowAttributes fa, wa;
    if (!XGetWindowAttributes(d, f, &fa) || !XGetWindowAttributes(d, r.window, &wa)) return;
    int above = keeps == FRAMES_AS_CLIENT ? kTitle : 0;
    int x = r.value_mask & CWX ? r.x : fa.x, y = r.value_mask & CWY ? r.y - above : fa.y;
    int w = r.value_mask & CWWidth ? r.width : wa.width, h = r.value_mask & CWHeight ? r.height : wa.height;
    placeFramed(r.window, x, y, w, h);
  };
  // Full screen on (`on`) or off, as a window asked.
  auto fullScreen = [&](Window w, bool on) {
    XWindowAttributes fa;
    if (!frames.count(w) || on == (beforeFull.count(w) > 0) || !XGetWindowAttributes(d, frames[w], &fa)) return;
    if (on) {
      beforeFull[w] = fa;
      placeFramed(w, 0, -kTitle, kScreenW, kScreenH);
    } else {
      XWindowAttributes was = beforeFull[w];
      beforeFull.erase(w);
      placeFramed(w, was.x, was.y, was.width, was.height - kTitle);
    }
    unsigned long atoms[] = {full};
    XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms), on ? 1 : 0);
  };
  // Maximizing: where each window was before, and the step it holds until the window's word.
  std::map<Window, XWindowAttributes> beforeMaximized;
  enum Step { SIZE, MARK };
  std::map<Window, Step> heldStep;
  auto take = [&](Window w, Step step) {
    if (step == SIZE) {
      XMoveResizeWindow(d, w, 0, 0, kScreenW, kScreenH);
    } else {
      unsigned long atoms[] = {vert, horz};
      XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(atoms), 2);
    }
  };
  auto maximized = [&](Window w, bool on) {
    if (!managed.count(w) || on == (beforeMaximized.count(w) > 0)) return;
    if (on) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, w, &a)) return;
      beforeMaximized[w] = a;
      Step first = keeps == MAXIMIZES_SIZE_FIRST ? SIZE : MARK;
      take(w, first);
      heldStep[w] = first == SIZE ? MARK : SIZE;
      return;
    }
    XWindowAttributes was = beforeMaximized[w];
    beforeMaximized.erase(w);
    heldStep.erase(w);
    XDeleteProperty(d, w, state);
    XMoveResizeWindow(d, w, was.x, was.y, unsigned(was.width), unsigned(was.height));
  };
  for (;;) {
    pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {go, POLLIN, 0}};
    poll(p, 2, XPending(d) ? 0 : -1);
    char word = 0;
    if ((p[1].revents & POLLIN) && read(go, &word, 1) == 1) {
      holding = false;
      for (const XConfigureRequestEvent& r : held) give(r);
      held.clear();
      for (Window f : unshown) XMapWindow(d, f);
      unshown.clear();
      XSync(d, False);
      if (write(ready, "1", 1) != 1) _exit(1);  // all given, as the server has it now
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapRequest) {
        Window w = e.xmaprequest.window;
        if (keeps == LOSES_FIRST_MAP && !lost) {
          lost = true;
          continue;
        }
        if ((keeps == LOSES_EACH_FIRST_MAP && lostOnce.insert(w).second) || keeps == MAPS_NONE) continue;
        managed.insert(w);
        if (maximizing) XSelectInput(d, w, PropertyChangeMask);  // (for the window's word)
        if (framing) {
          if (!frames.count(w)) frame(w);
          else XMapWindow(d, w);
          continue;
        }
        if (keeps == TILES) XMoveResizeWindow(d, w, 0, kPanel, kScreenW, kScreenH - kPanel);
        if (keeps == SHOWS_FRAMES_LATE) {
          XWindowAttributes a;
          if (!XGetWindowAttributes(d, w, &a)) continue;
          Window f = XCreateSimpleWindow(d, root, a.x, a.y, unsigned(a.width), unsigned(a.height + kTitle), 0, 0, 0);
          XReparentWindow(d, w, f, 0, kTitle);
          if (holding) unshown.push_back(f);
          else XMapWindow(d, f);
        }
        XMapWindow(d, w);
      } else if (e.type == ConfigureRequest && frames.count(e.xconfigurerequest.window)) {
        moveFramed(e.xconfigurerequest);
      } else if (e.type == ConfigureRequest && (!managed.count(e.xconfigurerequest.window) || keeps != TILES)) {
        if (holding && keeps == GIVES_LATE && managed.count(e.xconfigurerequest.window)) held.push_back(e.xconfigurerequest);
        else give(e.xconfigurerequest);
      } else if (e.type == ConfigureRequest) {
        Window w = e.xconfigurerequest.window;
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) continue;
        XEvent kept{};
        kept.xconfigure.type = ConfigureNotify;
        kept.xconfigure.display = d;
        kept.xconfigure.event = w;
        kept.xconfigure.window = w;
        kept.xconfigure.x = a.x;
        kept.xconfigure.y = a.y;
        kept.xconfigure.width = a.width;
        kept.xconfigure.height = a.height;
        kept.xconfigure.border_width = a.border_width;
        XSendEvent(d, w, False, StructureNotifyMask, &kept);
      } else if (e.type == ClientMessage && e.xclient.message_type == state && keeps == FRAMES_FULL) {
        const long* l = e.xclient.data.l;
        Window w = e.xclient.window;
        bool asked = Atom(l[1]) == full || Atom(l[2]) == full;
        if (asked) fullScreen(w, l[0] == 1 || (l[0] == 2 && !beforeFull.count(w)));
      } else if (e.type == ClientMessage && e.xclient.message_type == state && maximizing) {
        const long* l = e.xclient.data.l;
        Window w = e.xclient.window;
        bool asked = (Atom(l[1]) == vert && Atom(l[2]) == horz) || (Atom(l[1]) == horz && Atom(l[2]) == vert);
        if (asked) maximized(w, l[0] == 1 || (l[0] == 2 && !beforeMaximized.count(w)));
      } else if (e.type == PropertyNotify && e.xproperty.atom == nextStep && heldStep.count(e.xproperty.window)) {
        Window w = e.xproperty.window;
        take(w, heldStep[w]);
        heldStep.erase(w);
      } else if (e.type == DestroyNotify) {
        Window w = e.xdestroywindow.window;
        managed.erase(w);
        if (frames.count(w)) XDestroyWindow(d, frames[w]);
        frames.erase(w);
        beforeFull.erase(w);
        beforeMaximized.erase(w);
        heldStep.erase(w);
      }
    }
    XFlush(d);
  }
}

// The window manager in a process of its own, ended with the test's case.
struct OwnManager {
  pid_t pid = -1;
  int go = -1;    // a byte here: the held requests are given
  int told = -1;  // and a byte here once they are
  // False, with why, when it did not manage the screen within `ms`.
  bool start(const std::string& display, Keeps keeps, int ms, std::string* why) {
    int ready[2], word[2];
    if (pipe(ready) != 0) return false;
    if (pipe(word) != 0) return false;
    std::fflush(stdout);
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      close(ready[0]);
      close(word[1]);
      manageWindows(display, keeps, ready[1], word[0]);
    }
    close(ready[1]);
    close(word[0]);
    go = word[1];
    told = ready[0];
    bool up = heard(ms);
    if (!up) *why = "the test's window manager did not manage the screen within " + std::to_string(ms) + " ms";
    return up;
  }
  bool heard(int ms) {
    pollfd p = {told, POLLIN, 0};
    char byte = 0;
    return poll(&p, 1, ms) == 1 && read(told, &byte, 1) == 1;
  }
  // False when it did not tell within `ms` that it gave what it held.
  bool giveWhatIsHeld(int ms) { return write(go, "1", 1) == 1 && heard(ms); }
  ~OwnManager() {
    if (go >= 0) close(go);
    if (told >= 0) close(told);
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// ---- In the child: what the screen shows of the game window ------------------------------

std::string g_display;  // the display the child shows its window on
int g_frames = 0;       // the frames the game has shown
int g_clicks = 0;       // presses of a mouse button the window got

SDL_Window* gameWindow() {
  for (Uint32 id = 1; id < 64; id++) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && mp_window_view(w).gui) return w;
  }
  return nullptr;
}

// Where the picture's colour lies along a line: the first and the last of it, and whether
// nothing else is between.
struct Run {
  int first = -1, last = -1;
  bool solid = true;
};
template <class At>
Run runOf(int n, At at) {
  Run r;
  for (int i = 0; i < n; i++) {
    if (at(i) != kTeal) continue;
    if (r.first < 0) r.first = i;
    else if (r.last != i - 1) r.solid = false;
    r.last = i;
  }
  return r;
}

int readError = 0;
int noteError(Display*, XErrorEvent* e) {
  readError = e->error_code;
  return 0;
}

// The window as the screen shows it, after the picture just presented: its size as the X server
// has it, the bar's height, the first row at the bar's Multiplayer that is not black (where the bar
// is drawn), and the picture's colour along the row and the column through the middle of the area
// below the bar.
void look(SDL_Window* win, const char* when, int n) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) {
    std::printf("look %s %d: not an X window\n", when, n);
    return;
  }
  Display* d = info.info.x11.display;
  Window xw = info.info.x11.window;
  XSync(d, False);  // (the picture presented is on the screen before it is read)
  readError = 0;
  XErrorHandler before = XSetErrorHandler(noteError);
  XWindowAttributes a{};
  XGetWindowAttributes(d, xw, &a);
  XImage* img = XGetImage(d, xw, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
  XSync(d, False);
  XSetErrorHandler(before);
  if (!img) {
    std::printf("look %s %d: the window cannot be read (X error %d)\n", when, n, readError);
    return;
  }
  auto at = [&](int x, int y) { return XGetPixel(img, x, y) & 0xFFFFFF; };
  int bar = mp_menu_shown() ? mp_gui_menubar_height(mp_window_view(win).gui) : 0;
  int row = bar + (a.height - bar) / 2, column = a.width / 2;
  Run across = runOf(a.width, [&](int x) { return at(x, row); });
  Run down = runOf(a.height, [&](int y) { return at(column, y); });
  int drawn = 0;
  while (drawn < a.height && at(40, drawn) == 0) drawn++;
  XDestroyImage(img);
  std::printf("look %s %d: window %dx%d bar %d drawn %d across %d %d %d down %d %d %d xid %lu\n", when, n, a.width,
              a.height, bar, drawn, across.first, across.last, across.solid, down.first, down.last, down.solid,
              (unsigned long)xw);
  std::fflush(stdout);
}

// The image the children play (of the picture's colour), accepted, all else as at start.
testing::AssertionResult theImageAccepted(std::vector<uint8_t>* image) {
  fe_resetAll();
  *image = fe_buildImage(kBackdrop);
  fe_acceptImage(*image);
  return fe_coreRuns();
}

int seeClick(void*, SDL_Event* e) {
  if (e->type == SDL_MOUSEBUTTONDOWN) g_clicks++;
  return 1;
}

const char kClickNow[] = "test: click the bar\n";
const char kMenuOpen[] = "test: a menu is open\n";
const char kNoMenu[] = "test: no menu opened\n";
const char kDone[] = "test: done\n";

// The first three pictures shown in the window; then, once the test has clicked the bar, whether a
// menu opened; then two pictures in full screen and two after it, each as it is shown.
void onPresent() {
  enum { WINDOWED, CLICK, CLOSING, FULL, BACK, DONE };
  static int step = WINDOWED, n = 0, sinceClick = 0;
  if (g_frames < 1 || step == DONE) return;
  SDL_Window* win = gameWindow();
  if (!win) return;
  mp_gui* gui = mp_window_view(win).gui;
  auto say = [](const char* text) {
    std::printf("%s", text);
    std::fflush(stdout);
  };
  switch (step) {
    case WINDOWED:
      look(win, "windowed", ++n);
      if (n < 3) break;
      SDL_AddEventWatch(seeClick, nullptr);
      say(kClickNow);
      step = CLICK;
      break;
    case CLICK:
      if (g_clicks == 0) break;
      // (the picture after the click shows the menu; 60 pictures are the safety net)
      if (mp_gui_popup_open(gui) || ++sinceClick > 60) {
        say(mp_gui_popup_open(gui) ? kMenuOpen : kNoMenu);
        mp_gui_close_popups(gui);
        step = CLOSING;
      }
      break;
    case CLOSING:
      if (mp_gui_popup_open(gui)) break;
      mp_fullscreen();  // as Alt+Return
      step = FULL;
      n = 0;
      break;
    case FULL:
      look(win, "full", ++n);
      if (n < 2) break;
      mp_fullscreen();
      step = BACK;
      n = 0;
      break;
    case BACK:
      look(win, "back", ++n);
      if (n < 2) break;
      say(kDone);
      step = DONE;
      break;
  }
}

void looksOnTheDisplay() {
  setenv("DISPLAY", g_display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  lan_port = net_test_lan_port();
  fe_afterFrame = [](int shown) { g_frames = shown; };
  fe_afterPresent = onPresent;
  mp_message_box = [](SDL_Window*, Uint32, const char* title, const char* text, int) {
    std::printf("box: %s | %s\n", title, text);
    return 1;
  };
}

// ---- In the test ----------------------------------------------------------------------------

struct Look {
  std::string when;
  int w = 0, h = 0, bar = 0, drawn = 0;
  Run across, down;
  unsigned long xid = 0;
};

// Every "look" line the child printed.
std::vector<Look> looksIn(const std::string& text) {
  std::vector<Look> looks;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("look ", 0) != 0) continue;
    Look l;
    char when[16];
    int n = 0, acrossSolid = 0, downSolid = 0;
    if (std::sscanf(line.c_str(), "look %15s %d: window %dx%d bar %d drawn %d across %d %d %d down %d %d %d xid %lu",
                    when, &n, &l.w, &l.h, &l.bar, &l.drawn, &l.across.first, &l.across.last, &acrossSolid,
                    &l.down.first, &l.down.last, &downSolid, &l.xid) != 13) {
      ADD_FAILURE() << line;
      continue;
    }
    l.when = std::string(when) + " " + std::to_string(n);
    l.across.solid = acrossSolid;
    l.down.solid = downSolid;
    looks.push_back(l);
  }
  return looks;
}

// The picture fills what the bar leaves of the window as the X server has it (centred, of the
// console's shape), the bar drawn at the window's top when it is shown.
void expectLaidOutForTheWindow(const Look& l, bool bar) {
  SCOPED_TRACE(l.when);
  EXPECT_EQ(l.bar > 0, bar);
  if (bar) {
    EXPECT_EQ(l.drawn, 0) << "the bar is drawn at the top of the window";
  }
  PlayRect r = play_pictureRect(l.w, l.h, l.bar);
  EXPECT_NEAR(l.across.first, r.x, 1) << "in a window of " << l.w << "x" << l.h;
  EXPECT_NEAR(l.across.last, r.x + r.w - 1, 1) << "in a window of " << l.w << "x" << l.h;
  EXPECT_NEAR(l.down.first, r.y, 1) << "in a window of " << l.w << "x" << l.h;
  EXPECT_NEAR(l.down.last, r.y + r.h - 1, 1) << "in a window of " << l.w << "x" << l.h;
  EXPECT_TRUE(l.across.solid && l.down.solid) << "nothing else within the picture";
}

// A click of the first button at (x, y) in the window, as the pointer brings it there.
void click(Display* d, Window w, int x, int y) {
  XWarpPointer(d, None, w, 0, 0, 0, 0, x, y);
  int rx = 0, ry = 0;
  Window child = None;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = d;
    e.xbutton.window = w;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.time = CurrentTime;
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.x_root = rx;
    e.xbutton.y_root = ry;
    e.xbutton.state = type == ButtonPress ? 0 : Button1Mask;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  }
  XSync(d, False);
}

TEST(WindowSize, ThePictureAndTheBarFollowTheSizeTheWindowIsGiven) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb to try an X server with";
  std::vector<uint8_t> image;
  ASSERT_TRUE(theImageAccepted(&image));
  enum Manager { TILING, OPENBOX, NONE };
  struct Row {
    const char* what;
    Manager manager;
    int fullW, fullH;  // the window in full screen
  } rows[] = {
      {"a window manager that keeps each window at the screen less a panel", TILING, kScreenW, kScreenH - kPanel},
      {"a window manager that gives what is asked for (openbox)", OPENBOX, kScreenW, kScreenH},
      {"no window manager", NONE, kScreenW, kScreenH},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.manager == OPENBOX && !onPath("openbox")) {
      std::printf("(not tried: %s; openbox is not installed)\n", row.what);
      continue;
    }
    FeTempDir folder;
    fe_writeFile(folder / ROM_STANDARD_NAME, image);
    OwnDisplay x;
    std::string why;
    ASSERT_TRUE(x.start(20000, &why, kScreen)) << why;
    OwnManager tiling;
    if (row.manager == TILING) {
      ASSERT_TRUE(tiling.start(x.name, TILES, 20000, &why)) << why;
    }
    if (row.manager == OPENBOX) {
      ASSERT_TRUE(x.manage(20000, &why)) << why;
    }
    g_display = x.name;
    FeChild c = fe_spawn({}, folder.path, looksOnTheDisplay);
    ASSERT_TRUE(fe_readUntil(&c, kClickNow, 60000)) << c.text;
    std::vector<Look> first = looksIn(c.text);
    ASSERT_EQ(first.size(), 3u) << c.text;
    for (const Look& l : first) {
      expectLaidOutForTheWindow(l, true);
      if (row.manager == TILING) {
        EXPECT_EQ(l.w, kScreenW) << l.when << ": as the window manager keeps it";
        EXPECT_EQ(l.h, kScreenH - kPanel) << l.when << ": as the window manager keeps it";
      }
    }
    // The player clicks Multiplayer where the bar is drawn.
    Display* d = XOpenDisplay(x.name.c_str());
    ASSERT_NE(d, nullptr);
    click(d, Window(first.back().xid), 40, first.back().drawn + first.back().bar / 2);
    XCloseDisplay(d);
    EXPECT_TRUE(fe_readUntil(&c, kDone, 60000)) << c.text;
    EXPECT_NE(c.text.find(kMenuOpen), std::string::npos) << "the click opened the Multiplayer menu\n" << c.text;
    std::vector<Look> all = looksIn(c.text);
    ASSERT_EQ(all.size(), 7u) << c.text;
    for (size_t i = 3; i < 7; i++) {
      const Look& l = all[i];
      bool full = i < 5;
      expectLaidOutForTheWindow(l, !full);
      if (full) {
        EXPECT_EQ(l.w, row.fullW) << l.when;
        EXPECT_EQ(l.h, row.fullH) << l.when;
      } else {
        EXPECT_EQ(l.w, first[0].w) << l.when << ": the window as it was before full screen";
        EXPECT_EQ(l.h, first[0].h) << l.when << ": the window as it was before full screen";
      }
    }
    kill(c.pid, SIGTERM);
    fe_finish(&c);
    EXPECT_EQ(c.status, 0) << c.text;
    if (row.manager == TILING) {
      EXPECT_NE(c.text.find("window: the window manager keeps the window at 1366x748\n"), std::string::npos) << c.text;
    }
  }
  fe_resetAll();
}

// What asking for a size leaves SDL with, as the play loop asks (a wait for the answer after the
// request, then what each turn's events bring): the size the window manager answered with. Where
// it refuses, that is the size it keeps the window at; where it gives the size late (after the
// program has waited and gone on), the request stands, and is not undone meanwhile: not by the
// window's size told in an event the X server sent before it had the request, nor by another
// window's size told meanwhile (a box in a window of its own).
TEST(WindowSize, SDLHasTheSizeTheWindowManagerAnsweredWith) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb to try an X server with";
  enum Stray { NONE, BEFORE_THE_REQUEST, ANOTHER_WINDOW };
  struct Row {
    const char* what;
    Keeps keeps;
    int w, h;  // the window's size in the end
    Stray stray = NONE;
  } rows[] = {
      {"refused: kept at the screen less a panel", TILES, kScreenW, kScreenH - kPanel},
      {"given late", GIVES_LATE, 400, 300},
      {"given late, its size told just before the request", GIVES_LATE, 400, 300, BEFORE_THE_REQUEST},
      {"given late, another window's size told meanwhile", GIVES_LATE, 400, 300, ANOTHER_WINDOW},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OwnDisplay x;
    std::string why;
    ASSERT_TRUE(x.start(20000, &why, kScreen)) << why;
    OwnManager manager;
    ASSERT_TRUE(manager.start(x.name, row.keeps, 20000, &why)) << why;
    // This test's own server, for this test only.
    struct Env {
      std::string name;
      bool had;
      std::string was;
      Env(const char* n, const char* v) : name(n), had(getenv(n) != nullptr), was(had ? getenv(n) : "") {
        setenv(n, v, 1);
      }
      ~Env() {
        if (had) setenv(name.c_str(), was.c_str(), 1);
        else unsetenv(name.c_str());
      }
    } display("DISPLAY", x.name.c_str()), driver("SDL_VIDEODRIVER", "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* win = SDL_CreateWindow("t", 100, 100, 320, 200, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_Window* other = SDL_CreateWindow("box", 0, 0, 150, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr) << SDL_GetError();
    SDL_SysWMinfo info, otherInfo;
    SDL_VERSION(&info.version);
    SDL_VERSION(&otherInfo.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(win, &info));
    ASSERT_TRUE(SDL_GetWindowWMInfo(other, &otherInfo));
    Display* d = info.info.x11.display;
    // A window's geometry as the X server has it, told to the program as a window manager tells it
    // (the server stamps it with the last of the program's requests it has had).
    auto tell = [d](Window w) {
      XWindowAttributes a{};
      XGetWindowAttributes(d, w, &a);
      XEvent e{};
      e.xconfigure.type = ConfigureNotify;
      e.xconfigure.display = d;
      e.xconfigure.event = e.xconfigure.window = w;
      e.xconfigure.x = a.x;
      e.xconfigure.y = a.y;
      e.xconfigure.width = a.width;
      e.xconfigure.height = a.height;
      XSendEvent(d, w, False, StructureNotifyMask, &e);
      XSync(d, False);
    };
    if (row.stray == BEFORE_THE_REQUEST) {
      tell(info.info.x11.window);  // taken in at once: SDL has that size already
      SDL_PumpEvents();
      tell(info.info.x11.window);  // taken in only after the request
    }
    platform_sizeWindow(win, 400, 300);
    if (row.stray == ANOTHER_WINDOW) tell(otherInfo.info.x11.window);
    platform_followWindowSize(win, 500);
    if (row.keeps == GIVES_LATE) {
      ASSERT_TRUE(manager.giveWhatIsHeld(20000));
    }
    // Turns of the loop until SDL has the size the X server has (1000 turns are the safety net).
    int w = 0, h = 0;
    XWindowAttributes a{};
    for (int turn = 0; turn < 1000; turn++) {
      SDL_PumpEvents();
      platform_followWindowSize(win, 0);
      SDL_GetWindowSize(win, &w, &h);
      XGetWindowAttributes(d, info.info.x11.window, &a);
      if (w == a.width && h == a.height) break;
      SDL_Delay(10);
    }
    EXPECT_EQ(a.width, row.w) << "the window as the window manager has it";
    EXPECT_EQ(a.height, row.h) << "the window as the window manager has it";
    EXPECT_EQ(w, a.width) << "SDL's size of the window";
    EXPECT_EQ(h, a.height) << "SDL's size of the window";
    // A place asked for: where the window is, as the program's dialogs and the next copy take it,
    // is the one the window manager answered with (SDL keeps the one asked for where it refused).
    SDL_SetWindowPosition(win, 50, 60);
    XSync(d, False);
    SDL_PumpEvents();
    int px = 0, py = 0;
    platform_windowPosition(win, &px, &py);
    EXPECT_EQ(px, row.keeps == TILES ? 0 : 50) << "the window's place";
    EXPECT_EQ(py, row.keeps == TILES ? kPanel : 60) << "the window's place";
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

#ifdef TDB_HAVE_GTK
// In the child: the file chooser, once the X server shows its window, is cancelled.
gboolean cancelTheChooserShown(gpointer) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* shown = nullptr;
  for (GList* l = windows; l; l = l->next) {
    GdkWindow* w = GTK_IS_FILE_CHOOSER_DIALOG(l->data) ? gtk_widget_get_window(GTK_WIDGET(l->data)) : nullptr;
    XWindowAttributes a{};
    if (w && XGetWindowAttributes(GDK_WINDOW_XDISPLAY(w), GDK_WINDOW_XID(w), &a) && a.map_state == IsViewable)
      shown = GTK_WIDGET(l->data);
  }
  g_list_free(windows);
  if (!shown) return G_SOURCE_CONTINUE;
  std::printf("test: the chooser is up\n");
  gtk_dialog_response(GTK_DIALOG(shown), GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}
#endif

// A game started just after its window manager (a session's start-up file, a busy machine). One
// manager maps the window at once but shows its frame only a moment later, and names itself nowhere
// yet, so SDL gives the window the keyboard while it cannot be seen; the server refuses. Others
// lose the request to map a window, the first of all (the game's, or that of the box of the first
// start, in a window of its own) or the first of every window (the game's, also where its renderer
// makes it anew, the start-up dialog of `--mp`, and the file chooser after the box of the first
// start): the window is asked to be shown again a moment later (on a clock of the
// test's, which moves a second each time the wait looks at it). Nothing ends: each window is
// shown, the game plays, and ends as a signal ends it; the output says it once for each window it
// asked again, the game's made once. One keeps the window unmapped on purpose: the game waits,
// saying so once however often it asks, and ends at the signal before it began.
TEST(WindowSize, AGameStartedJustAfterItsWindowManagerPlays) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb to try an X server with";
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImage(kBackdrop);
  fe_acceptImage(image);
  ASSERT_TRUE(fe_coreRuns());
  // The first window: the game's; the box of the first start (no image installed yet) asking for
  // the image, which the player cancels once it is on the screen, or answers (the file chooser
  // comes, and the player cancels it once it is on the screen); the start-up dialog of `--mp
  // host`, cancelled so once it is on the screen, the game playing offline then.
  enum First { GAME, BOX, CHOOSER, DIALOG };
  struct Row {
    const char* what;
    Keeps keeps;
    First first = GAME;
    int told = 0;                      // windows asked again
    const char* renderer = nullptr;  // the renderer the player names for SDL
  } rows[] = {
      {"a window manager that shows the window's frame a moment after the window", SHOWS_FRAMES_LATE},
      {"a window manager that loses the first request to map a window", LOSES_FIRST_MAP, GAME, 1},
      {"the same, the first window the box asking for the image", LOSES_FIRST_MAP, BOX, 1},
      {"a window manager that loses the first request of every window to be mapped", LOSES_EACH_FIRST_MAP, GAME, 1},
      {"the same, the renderer making the game's window anew (SDL's OpenGL ES one, named by the player)",
       LOSES_EACH_FIRST_MAP, GAME, 2, "opengles2"},
      {"the same, the start-up dialog of --mp host first", LOSES_EACH_FIRST_MAP, DIALOG, 2},
      {"the same, the file chooser after the box asking for the image", LOSES_EACH_FIRST_MAP, CHOOSER, 2},
      {"a window manager that keeps the window unmapped (as on another desktop)", MAPS_NONE, GAME, 1},
  };
  const char kAskedAgain[] = "window: not shown yet: the window manager is asked again to show it\n";
  const char kLooked[] = "test: the wait looked 20 times\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
#ifndef TDB_HAVE_GTK
    if (row.first == CHOOSER) {
      std::printf("(not tried: %s; built without GTK)\n", row.what);
      continue;
    }
#endif
    FeTempDir dir;
    bool firstStart = row.first == BOX || row.first == CHOOSER;
    if (!firstStart) fe_writeFile(dir / ROM_STANDARD_NAME, image);
    static First first;
    static const char* renderer;
    first = row.first;
    renderer = row.renderer;
    OwnDisplay x;
    std::string why;
    ASSERT_TRUE(x.start(20000, &why, kScreen)) << why;
    OwnManager manager;
    ASSERT_TRUE(manager.start(x.name, row.keeps, 20000, &why)) << why;
    g_display = x.name;
    std::vector<std::string> args;
    if (row.first == DIALOG) args = {"--mp", "host"};
    FeChild c = fe_spawn(args, dir.path, [] {
      dup2(1, 2);  // (the X library tells its errors on standard error)
      auto box = mp_message_box;
      looksOnTheDisplay();
      fe_afterPresent = nullptr;
      fe_afterFrame = fe_tellFirstFrame;
      if (renderer) setenv("SDL_RENDER_DRIVER", renderer, 1);
      platform_showClock = [] {
        static double now = 0;
        if (now == 19) std::printf("test: the wait looked 20 times\n");
        std::fflush(stdout);
        return now += 1;
      };
      if (first == BOX || first == CHOOSER) {
        mp_message_box = box;
        mp_windows_seen = [] { return true; };
        mp_box_tick = [](mp_box* b) {
          std::printf("test: the box is up\n");
          b->result = first == CHOOSER ? 1 : 0;
        };
      }
#ifdef TDB_HAVE_GTK
      if (first == CHOOSER) g_timeout_add(50, cancelTheChooserShown, nullptr);
#endif
      // Cancelled once its window is on the screen.
      mp_dialog_tick = [](mp_dlg* d) {
        for (Uint32 id = 1; id < 64; id++) {
          SDL_Window* w = SDL_GetWindowFromID(id);
          SDL_SysWMinfo info;
          SDL_VERSION(&info.version);
          XWindowAttributes a{};
          if (!w || std::strncmp(SDL_GetWindowTitle(w), "Multiplayer", 11) != 0 || !SDL_GetWindowWMInfo(w, &info) ||
              !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) || a.map_state != IsViewable)
            continue;
          std::printf("test: the dialog is up\n");
          d->result = 0;
        }
      };
    });
    if (firstStart) {
      fe_readUntil(&c, "\x01never", 60000);  // (to its end, which a window never shown never comes to)
      if (c.out >= 0) kill(c.pid, SIGKILL);
      fe_finish(&c);
      EXPECT_NE(c.text.find("test: the box is up\n"), std::string::npos) << c.text;
      if (row.first == CHOOSER) {
        EXPECT_NE(c.text.find("test: the chooser is up\n"), std::string::npos) << c.text;
      }
      EXPECT_EQ(c.status, 1) << "no image installed\n" << c.text;
    } else if (row.keeps == MAPS_NONE) {
      EXPECT_TRUE(fe_readUntil(&c, kLooked, 60000)) << c.text;
      kill(c.pid, SIGTERM);
      fe_finish(&c);
      EXPECT_EQ(c.status, 0) << c.text;
      EXPECT_NE(c.text.find("the game was asked to end by a signal before it began"), std::string::npos) << c.text;
      EXPECT_EQ(c.text.find(fe_firstFrame), std::string::npos) << "no frame ran\n" << c.text;
    } else {
      bool played = fe_readUntil(&c, fe_firstFrame, 60000);
      if (row.keeps == SHOWS_FRAMES_LATE) {
        EXPECT_TRUE(manager.giveWhatIsHeld(20000));  // the frame shown
      }
      EXPECT_TRUE(played) << c.text;
      kill(c.pid, SIGTERM);
      fe_finish(&c);
      EXPECT_EQ(c.status, 0) << c.text;
      EXPECT_NE(c.text.find("audio (new): "), std::string::npos) << "the game ended as a quit ends it\n" << c.text;
      if (row.first == DIALOG) {
        EXPECT_NE(c.text.find("test: the dialog is up\n"), std::string::npos) << c.text;
      }
    }
    EXPECT_EQ(c.text.find("X Error"), std::string::npos) << c.text;
    int told = 0;
    for (size_t at = c.text.find(kAskedAgain); at != std::string::npos; at = c.text.find(kAskedAgain, at + 1)) told++;
    EXPECT_EQ(told, row.told) << c.text;
  }
}

// A window that asked to be shown and is hidden on purpose since (by SDL, or unmapped by the
// toolkit) is not asked again, however long after: it stays hidden (no window manager here, so a
// window asked to be shown would be at once).
TEST(WindowSize, AWindowHiddenOnPurposeIsNotAskedAgainToBeShown) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb to try an X server with";
  enum Since { HIDDEN_BY_SDL, UNMAPPED_BY_THE_TOOLKIT };
  struct Row {
    const char* what;
    Since since;
  } rows[] = {
      {"hidden by SDL", HIDDEN_BY_SDL},
      {"unmapped by the toolkit", UNMAPPED_BY_THE_TOOLKIT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OwnDisplay x;
    std::string why;
    ASSERT_TRUE(x.start(20000, &why, kScreen)) << why;
    ASSERT_TRUE(x.sdlVideo(&why)) << why;
    SDL_Window* win = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(win, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(win, &info));
    Display* d = info.info.x11.display;
    Window xw = info.info.x11.window;
    static double now;
    now = 0;
    double (*clockWas)() = platform_showClock;
    platform_showClock = [] { return now; };
    SDL_ShowWindow(win);
    if (row.since == HIDDEN_BY_SDL) SDL_HideWindow(win);
    else XUnmapWindow(d, xw);
    now += 60;
    platform_showLateWindows();
    platform_showClock = clockWas;
    XSync(d, False);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(d, xw, &a));
    EXPECT_EQ(a.map_state, IsUnmapped);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

// ---- Where the window is: full screen and back, and the next copy ---------------------------

// The client area on the screen, as the X server has it, and whether the window manager has the
// window maximized (both ways).
struct Place {
  int x = 0, y = 0, w = 0, h = 0;
  bool maximized = false;
  bool operator==(const Place& o) const {
    return x == o.x && y == o.y && w == o.w && h == o.h && maximized == o.maximized;
  }
};

std::string toText(const Place& p) {
  return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.w) + " " + std::to_string(p.h) +
         (p.maximized ? " maximized" : "");
}

Place placeOn(Display* d, Window xw) {
  Place p;
  Window child = 0;
  XTranslateCoordinates(d, xw, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
  XWindowAttributes a{};
  XGetWindowAttributes(d, xw, &a);
  p.w = a.width;
  p.h = a.height;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  int both = 0;
  if (XGetWindowProperty(d, xw, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format, &n,
                         &after, &data) == Success &&
      data && format == 32) {
    const unsigned long* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < n; i++) both |= (atoms[i] == vert ? 1 : 0) | (atoms[i] == horz ? 2 : 0);
  }
  if (data) XFree(data);
  p.maximized = both == 3;
  return p;
}

Place placeOf(SDL_Window* win) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return placeOn(info.info.x11.display, info.info.x11.window);
}

// Whether the program itself has the window as the X server has it (`now`): SDL has heard of its
// size and of whether it is maximized (its place the program takes from the X server).
bool programHas(SDL_Window* win, const Place& now) {
  int w = 0, h = 0;
  SDL_GetWindowSize(win, &w, &h);
  return w == now.w && h == now.h && ((SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED) != 0) == now.maximized;
}

// The window resized to w x h, or moved by (dx, dy), by the player (through the window manager, not
// through the program).
void resizedByThePlayer(SDL_Window* win, int w, int h) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d) return;
  if (SDL_GetWindowWMInfo(win, &info)) XResizeWindow(d, info.info.x11.window, unsigned(w), unsigned(h));
  XCloseDisplay(d);
}
void movedByThePlayer(SDL_Window* win, int dx, int dy) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d) return;
  if (SDL_GetWindowWMInfo(win, &info)) {
    // (a window manager takes the place asked for as its frame's, the outermost window but the root)
    Window w = info.info.x11.window, top = w, root = 0, parent = 0, *kids = nullptr;
    unsigned n = 0;
    for (; XQueryTree(d, top, &root, &parent, &kids, &n) && parent != root; top = parent) {
      if (kids) XFree(kids);
      kids = nullptr;
    }
    if (kids) XFree(kids);
    XWindowAttributes a;
    if (XGetWindowAttributes(d, top, &a)) XMoveWindow(d, w, a.x + dx, a.y + dy);
  }
  XCloseDisplay(d);
}

// The word to a window manager of the test's own that maximizes in two steps: its second step.
void nextStepOf(SDL_Window* win) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d) return;
  if (SDL_GetWindowWMInfo(win, &info)) {
    unsigned char word = 1;
    XChangeProperty(d, info.info.x11.window, XInternAtom(d, kNextStep, False), XA_CARDINAL, 8, PropModeReplace,
                    &word, 1);
  }
  XCloseDisplay(d);
}

// The window maximized by the window manager itself (as the player asks it on the title bar, not
// through the program), and where it is once the X server has it so: none of the program's events
// are taken in meanwhile, so the program has not heard of it then. Each change of the window is
// waited for at most 20 s: only a guard against hangs.
Place maximizedUnheard(SDL_Window* win, const Place& plain) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  Display* d = XOpenDisplay(g_display.c_str());
  if (!d || !SDL_GetWindowWMInfo(win, &info)) return {};
  Window xw = info.info.x11.window;
  XSelectInput(d, xw, StructureNotifyMask | PropertyChangeMask);
  XEvent ask{};
  ask.xclient.type = ClientMessage;
  ask.xclient.window = xw;
  ask.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  ask.xclient.format = 32;
  ask.xclient.data.l[0] = 1;  // add
  ask.xclient.data.l[1] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  ask.xclient.data.l[2] = long(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  ask.xclient.data.l[3] = 2;  // by the player
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
  Place now = placeOn(d, xw);
  // (the size and the state may come before the place)
  auto done = [&] { return now.maximized && now.x == 0 && now.w == kScreenW && now.y + now.h == kScreenH; };
  for (pollfd more = {ConnectionNumber(d), POLLIN, 0}; !done();) {
    if (!XPending(d) && poll(&more, 1, 20000) != 1) break;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
    }
    now = placeOn(d, xw);
  }
  XCloseDisplay(d);
  return now;
}

// What the player does in the child: maximizes the window first (`g_maximize`, through the
// program as the window manager's button asks, having resized it first, or moved it (`g_moveFirst`),
// where it leaves; `g_unheard`: on the title bar, and full screen at once, before the program has
// heard of it); then goes full screen and back `g_rounds` times, or leaves for the next copy
// (which prints what it is handed over), or, being that copy, looks where its window is, and where
// it goes as the player restores it where it came maximized. A window manager that maximizes in
// two steps (`g_twoSteps`) takes its second once the program has taken in the first.
bool g_maximize = false;
bool g_moveFirst = false;
bool g_unheard = false;
bool g_twoSteps = false;
int g_rounds = 0;
bool g_leave = false;
Place g_expect;  // where the next copy's window is to be (none, of width 0, for the others)
Place g_restored;  // and where restored
bool g_restoredSizeOnly = false;  // (of that size, wherever the window manager puts it)

// The program's clock of the window's places: it moves as the player lets time pass, a while
// after each thing the player did, and a moment (as on a busy PC) between a window manager's two
// steps of maximizing.
double g_placeNow = 1000;
const double kAWhile = 10, kAMoment = 0.1;

// Each step waits for what it waits for at most this many pictures: only a guard against hangs.
const int kGuard = 600;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The window half way through a maximizing in two steps: given the screen's size but not marked
// maximized, or marked but not of that size yet.
bool halfMaximized(const Place& now) {
  bool sized = now.x == 0 && now.y == 0 && now.w == kScreenW && now.h == kScreenH;
  return g_twoSteps && sized != now.maximized;
}

// Each step acts on the picture after the one that showed what it waited for: the loop's turn in
// between has taken in the events of what the X server had by then (the program's own connection
// answered the look with them queued), as a player reacts to what is on the screen.
void wherePresent() {
  enum { SETTLING, SETTLED, RESHAPING, RESHAPED, MAXIMIZING, FULL, BACK, NEXT, RESTORING, DONE };
  static int step = SETTLING, waited = 0, round = 0, halfSeen = 0;
  static bool heard = false;
  static Place before, first, reshaped;
  if (g_frames < 1 || step == DONE) return;
  SDL_Window* win = gameWindow();
  if (!win) return;
  Place now = placeOf(win);
  bool had = programHas(win, now);
  waited++;
  auto next = [&](int to) {
    step = to;
    waited = 0;
    heard = false;
  };
  // What a step waited for, taken in by the program by the next picture.
  auto seen = [&](bool what) {
    if (!what && waited < kGuard) return heard = false;
    if (heard) return true;
    heard = true;
    return false;
  };
  // The second step of a window manager that maximizes in two, once the program has the first.
  int w = 0, h = 0;
  SDL_GetWindowSize(win, &w, &h);
  if (!halfMaximized(now) || w != now.w || h != now.h) {
    halfSeen = 0;
  } else if (++halfSeen == 2) {
    g_placeNow += kAMoment;
    nextStepOf(win);
  }
  // The window as the player has it now, full screen asked for or the game left from there.
  auto ready = [&] {
    before = now;
    say("place before: " + toText(now));
    say("bar: " + std::to_string(mp_gui_menubar_height(mp_window_view(win).gui)));
    if (g_leave) {
      mp_post_command(MP_ID_LEAVE, false);
      next(DONE);
    } else {
      mp_fullscreen();  // as Alt+Return
      next(FULL);
    }
  };
  // The window maximized from where it is now.
  auto maximize = [&] {
    say("place normal: " + toText(now));
    first = now;
    if (g_unheard) {
      now = maximizedUnheard(win, now);
      ready();
    } else {
      SDL_MaximizeWindow(win);
      next(MAXIMIZING);
    }
  };
  // The last place, said.
  auto done = [&](const std::string& what) {
    say("place " + what + ": " + toText(now));
    say(kDone);
    next(DONE);
  };
  switch (step) {
    case SETTLING:
      if (g_expect.w) {
        next(NEXT);
        break;
      }
      if (waited < 3) break;
      g_placeNow += kAWhile;
      next(SETTLED);
      break;
    case SETTLED:
      first = now;
      if (g_maximize && g_leave) {
        reshaped = {now.x, now.y, now.w - 64, now.h - 56};
        if (g_moveFirst) {
          reshaped = {now.x + 48, now.y + 32, now.w, now.h};
          movedByThePlayer(win, 48, 32);
        } else {
          resizedByThePlayer(win, reshaped.w, reshaped.h);
        }
        next(RESHAPING);
      } else if (g_maximize) {
        maximize();
      } else {
        ready();
      }
      break;
    case RESHAPING:
      if (!seen(now == reshaped && had)) break;
      g_placeNow += kAWhile;
      next(RESHAPED);
      break;
    case RESHAPED:
      maximize();
      break;
    case MAXIMIZING:  // as the window manager and the program both have it
      if (!seen(now.maximized && had && now.w != first.w)) break;
      ready();
      break;
    case FULL:
      if (!seen(now.x == 0 && now.y == 0 && now.w == kScreenW && now.h == kScreenH && had)) break;
      say("place full " + std::to_string(round + 1) + ": " + toText(now));
      mp_fullscreen();
      next(BACK);
      break;
    case BACK:
      if (!seen(now == before && had)) break;
      if (++round == g_rounds) {
        done("back " + std::to_string(round));
        break;
      }
      say("place back " + std::to_string(round) + ": " + toText(now));
      mp_fullscreen();
      next(FULL);
      break;
    case NEXT:
      if (!seen(now == g_expect && had)) break;
      if (!g_expect.maximized) {
        done("next");
        break;
      }
      say("place next: " + toText(now));
      SDL_RestoreWindow(win);  // as the window manager's button asks
      next(RESTORING);
      break;
    case RESTORING:
      if (!seen((g_restoredSizeOnly ? !now.maximized && now.w == g_restored.w && now.h == g_restored.h
                                    : now == g_restored) &&
                had))
        break;
      done("restored");
      break;
  }
}

void placesOnTheDisplay() {
  looksOnTheDisplay();
  fe_afterPresent = wherePresent;
  play_placeClock = [] { return g_placeNow; };
  mp_relaunch_program = "/usr/bin/env";  // prints what the next copy would find
}

// The game in a child, the player there doing as told.
FeChild player(const std::string& folder, bool maximize, bool unheard, int rounds, bool leave, Place expect = {},
               Place restored = {}) {
  g_maximize = maximize;
  g_unheard = unheard;
  g_rounds = rounds;
  g_leave = leave;
  g_expect = expect;
  g_restored = restored;
  return fe_spawn({}, folder, placesOnTheDisplay);
}

// The place a "place WHAT: ..." line of the child tells ("" when there is none).
std::string placeSaid(const std::string& text, const std::string& what) {
  std::string key = "place " + what + ": ";
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return text.substr(at, text.find('\n', at) - at);
}

// A place as such a line tells it ("X Y W H", "maximized" after it where the window is); false where
// it tells none.
bool readPlace(const std::string& said, Place* p) {
  char mark[16] = "";
  int read = std::sscanf(said.c_str(), "%d %d %d %d %15s", &p->x, &p->y, &p->w, &p->h, mark);
  p->maximized = std::string(mark) == "maximized";
  return read >= 4;
}

// What a copy handed to the next as its window's place ("" when nothing).
std::string handedOver(const std::string& text) {
  std::string key = std::string("\n") + play_keptWindowVar + "=";
  size_t at = text.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return text.substr(at, text.find('\n', at) - at);
}

// The window managers of these rows, each skipped with a line where it is not installed.
enum Wm {
  WM_NONE,
  WM_OWN_FRAMES,
  WM_OWN_FRAMES_AS_CLIENT,
  WM_OWN_FRAMES_FULL,
  WM_OWN_MAXIMIZES_SIZE_FIRST,
  WM_OWN_MAXIMIZES_MARK_FIRST,
  WM_FLUXBOX,
  WM_OPENBOX,
  WM_FLUXBOX_MAXIMIZING,  // with a rule of the player's that maximizes every window from its first showing
  WM_OPENBOX_MAXIMIZING,
};
const char* wmProgram(Wm m) {
  return m == WM_FLUXBOX || m == WM_FLUXBOX_MAXIMIZING   ? "fluxbox"
         : m == WM_OPENBOX || m == WM_OPENBOX_MAXIMIZING ? "openbox"
                                                         : nullptr;
}

// The display and the window manager of a row, `what`. False where the row is not tried: its
// window manager is not installed (said in a line), or they did not come up (a failure).
struct RowDisplay {
  OwnDisplay x;
  OwnManager own;
  FeTempDir home;  // the window manager's HOME: it may write its settings there
  bool start(Wm m, const char* what) {
    const char* program = wmProgram(m);
    if (program && !onPath(program)) {
      std::printf("(not tried: %s; %s is not installed)\n", what, program);
      return false;
    }
    std::string why;
    Keeps keeps = m == WM_OWN_FRAMES                 ? FRAMES
                  : m == WM_OWN_FRAMES_AS_CLIENT     ? FRAMES_AS_CLIENT
                  : m == WM_OWN_MAXIMIZES_SIZE_FIRST ? MAXIMIZES_SIZE_FIRST
                  : m == WM_OWN_MAXIMIZES_MARK_FIRST ? MAXIMIZES_MARK_FIRST
                                                     : FRAMES_FULL;
    g_twoSteps = m == WM_OWN_MAXIMIZES_SIZE_FIRST || m == WM_OWN_MAXIMIZES_MARK_FIRST;
    if (m == WM_OPENBOX_MAXIMIZING) {
      mkdir((home / ".config").c_str(), 0700);
      mkdir((home / ".config/openbox").c_str(), 0700);
      fe_writeText(home / ".config/openbox/rc.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><applications>\n"
                   "  <application class=\"*\"><maximized>yes</maximized></application>\n"
                   "</applications></openbox_config>\n");
    }
    if (m == WM_FLUXBOX_MAXIMIZING) {
      mkdir((home / ".fluxbox").c_str(), 0700);
      fe_writeText(home / ".fluxbox/apps", "[app] (name=.*)\n  [Maximized] {yes}\n[end]\n");
    }
    bool up = x.start(20000, &why, kScreen) &&
              (m == WM_NONE || (program ? x.manage(20000, &why, program, home.path.c_str())
                                        : own.start(x.name, keeps, 20000, &why)));
    if (!up) ADD_FAILURE() << why;
    return up;
  }
};

// The player goes full screen and back twice (`unheard`: full screen just after the window manager
// maximized the window, before the program has heard of it): full screen covers the screen, and
// the client area comes back where it was, maximized where the window manager had it so.
void fullScreenAndBackTwice(const std::string& folder, bool maximize, bool unheard, const char* handed = nullptr,
                            const char* handedPlace = nullptr) {
  if (handed) setenv(play_keptWindowVar, handed, 1);
  FeChild c = player(folder, maximize, unheard, 2, false);
  unsetenv(play_keptWindowVar);
  EXPECT_TRUE(fe_readUntil(&c, kDone, 120000)) << c.text;
  std::string before = placeSaid(c.text, "before");
  EXPECT_NE(before, "") << c.text;
  if (handed) {
    EXPECT_EQ(before, handedPlace) << "the place handed over taken\n" << c.text;
  }
  EXPECT_EQ(before.find("maximized") != std::string::npos, maximize) << before;
  for (const char* round : {"1", "2"}) {
    SCOPED_TRACE(std::string("round ") + round);
    EXPECT_EQ(placeSaid(c.text, std::string("full ") + round), "0 0 1366 768") << "the screen covered\n" << c.text;
    EXPECT_EQ(placeSaid(c.text, std::string("back ") + round), before) << "where it was\n" << c.text;
  }
  kill(c.pid, SIGTERM);
  fe_finish(&c);
  EXPECT_EQ(c.status, 0) << c.text;
}
void fullScreenAndBack(const std::string& folder, bool maximize) { fullScreenAndBackTwice(folder, maximize, false); }
void fullScreenUnheard(const std::string& folder, bool maximize) { fullScreenAndBackTwice(folder, maximize, true); }
// (nothing maximizes the window there)
void handedOverMaximized(const std::string& folder, bool maximize) {
  fullScreenAndBackTwice(folder, maximize, false, "100,80,700,600,maximized", "100 80 700 600");
}

// The player leaves (as Host and Join do, the game starts anew): the copy hands over where its
// window is, and the next copy's window is there. A maximized one is handed over as maximized at
// the place it had before (which the window manager would restore it to: where the player had
// resized it, or moved it, before), and the next copy's comes maximized and goes back there when
// the player restores it.
void theNextCopy(const std::string& folder, bool maximize) {
  FeChild before = player(folder, maximize, false, 0, true);
  fe_finish(&before);
  EXPECT_EQ(before.status, 0) << before.text;
  std::string place = placeSaid(before.text, "before");
  Place was;
  ASSERT_TRUE(readPlace(place, &was)) << before.text;
  EXPECT_EQ(was.maximized, maximize) << place;
  Place normal = was;
  if (maximize) {
    ASSERT_TRUE(readPlace(placeSaid(before.text, "normal"), &normal)) << before.text;
    normal.maximized = false;
  }
  std::string handed = handedOver(before.text);
  ASSERT_NE(handed, "") << "the place handed over\n" << before.text;
  EXPECT_EQ(handed, std::to_string(normal.x) + "," + std::to_string(normal.y) + "," + std::to_string(normal.w) +
                        "," + std::to_string(normal.h) + (was.maximized ? ",maximized" : ""));
  // The next copy, started with what was handed over.
  setenv(play_keptWindowVar, handed.c_str(), 1);
  FeChild next = player(folder, false, false, 0, false, was, normal);
  unsetenv(play_keptWindowVar);
  EXPECT_TRUE(fe_readUntil(&next, kDone, 120000)) << next.text;
  EXPECT_EQ(placeSaid(next.text, "next"), place) << next.text;
  if (maximize) {
    EXPECT_EQ(placeSaid(next.text, "restored"), toText(normal)) << "where the window manager restores it\n"
                                                                << next.text;
  }
  EXPECT_EQ(next.text.find("the place handed over"), std::string::npos) << "taken as it was\n" << next.text;
  kill(next.pid, SIGTERM);
  fe_finish(&next);
  EXPECT_EQ(next.status, 0) << next.text;
}
void theNextCopyMoved(const std::string& folder, bool maximize) {
  g_moveFirst = true;
  theNextCopy(folder, maximize);
  g_moveFirst = false;
}

// The player leaves from a window that the window manager maximized from its first showing (a rule
// of the player's): it never was a plain window, so it is handed over maximized at the size the
// game asked for (the picture fitted to the screen, the bar above it), on the screen, not at the
// screen's size. The next copy's comes maximized, and restored has that size, wherever the window
// manager puts a new window asked there.
void theNextCopyOpenedMaximized(const std::string& folder, bool) {
  FeChild before = player(folder, false, false, 0, true);
  fe_finish(&before);
  EXPECT_EQ(before.status, 0) << before.text;
  std::string place = placeSaid(before.text, "before");
  Place was;
  ASSERT_TRUE(readPlace(place, &was)) << before.text;
  ASSERT_TRUE(was.maximized) << "maximized by the rule\n" << before.text;
  int pictureW = 0, pictureH = 0, bar = 0;
  size_t fit = before.text.find("window: ");
  for (; fit != std::string::npos; fit = before.text.find("window: ", fit + 1))
    if (std::sscanf(before.text.c_str() + fit, "window: %dx%d picture to fit", &pictureW, &pictureH) == 2) break;
  ASSERT_NE(fit, std::string::npos) << "the picture fitted to the screen\n" << before.text;
  size_t barAt = before.text.find("\nbar: ");
  ASSERT_NE(barAt, std::string::npos) << before.text;
  ASSERT_EQ(std::sscanf(before.text.c_str() + barAt, "\nbar: %d", &bar), 1) << before.text;
  std::string handed = handedOver(before.text);
  ASSERT_NE(handed, "") << "the place handed over\n" << before.text;
  Place normal;
  char handedMark[16] = "";
  ASSERT_EQ(std::sscanf(handed.c_str(), "%d,%d,%d,%d,%15s", &normal.x, &normal.y, &normal.w, &normal.h, handedMark),
            5)
      << handed;
  EXPECT_EQ(std::string(handedMark), "maximized") << handed;
  EXPECT_EQ(normal.w, pictureW) << handed;
  EXPECT_EQ(normal.h, pictureH + bar) << handed;
  EXPECT_TRUE(normal.x >= 0 && normal.y >= 0 && normal.x + normal.w <= kScreenW && normal.y + normal.h <= kScreenH)
      << "on the screen: " << handed;
  setenv(play_keptWindowVar, handed.c_str(), 1);
  g_restoredSizeOnly = true;
  FeChild next = player(folder, false, false, 0, false, was, {0, 0, normal.w, normal.h});
  unsetenv(play_keptWindowVar);
  EXPECT_TRUE(fe_readUntil(&next, kDone, 120000)) << next.text;
  g_restoredSizeOnly = false;
  EXPECT_EQ(placeSaid(next.text, "next"), place) << next.text;
  Place restored;
  EXPECT_TRUE(readPlace(placeSaid(next.text, "restored"), &restored)) << next.text;
  EXPECT_EQ(restored.w, normal.w) << next.text;
  EXPECT_EQ(restored.h, normal.h) << next.text;
  EXPECT_EQ(placeSaid(next.text, "restored").find("maximized"), std::string::npos) << next.text;
  kill(next.pid, SIGTERM);
  fe_finish(&next);
  EXPECT_EQ(next.status, 0) << next.text;
}

// Under window managers that keep a frame around the window, full screen and back, and the next
// copy after Host, Join or Leave, put the window where it was, as the window manager had placed
// it, maximized if it was.
TEST(WindowSize, FullScreenAndBackAndTheNextCopyPutTheWindowWhereItWas) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb to try an X server with";
  std::vector<uint8_t> image;
  ASSERT_TRUE(theImageAccepted(&image));
  struct Row {
    const char* what;
    Wm wm;
    bool maximize;
    void (*tried)(const std::string& folder, bool maximize);
  } rows[] = {
      {"full screen, no window manager, the window handed over maximized by the copy before", WM_NONE, false,
       handedOverMaximized},
      {"full screen, a window manager that tells nothing of its frame nor of full screen", WM_OWN_FRAMES, false,
       fullScreenAndBack},
      {"full screen, one that takes the place asked for as the window's own", WM_OWN_FRAMES_AS_CLIENT, false,
       fullScreenAndBack},
      {"full screen, one that tells nothing of its frame but takes the window to full screen", WM_OWN_FRAMES_FULL,
       false, fullScreenAndBack},
      {"full screen, fluxbox, whose frame SDL may not have heard of again just after full screen", WM_FLUXBOX, false,
       fullScreenAndBack},
      {"full screen, a window openbox maximized", WM_OPENBOX, true, fullScreenAndBack},
      {"full screen just after openbox maximized the window, before the program has heard of it", WM_OPENBOX, true,
       fullScreenUnheard},
      {"the next copy, a window manager that tells nothing of its frame", WM_OWN_FRAMES, false, theNextCopy},
      {"the next copy, a window openbox maximized", WM_OPENBOX, true, theNextCopy},
      {"the next copy, a window moved (not resized) and then maximized by openbox", WM_OPENBOX, true,
       theNextCopyMoved},
      {"the next copy, a window maximized by a window manager that sizes it a moment before it marks it maximized",
       WM_OWN_MAXIMIZES_SIZE_FIRST, true, theNextCopy},
      {"the next copy, a window maximized by a window manager that marks it maximized a moment before it sizes it",
       WM_OWN_MAXIMIZES_MARK_FIRST, true, theNextCopy},
      {"the next copy, a window openbox maximized from its first showing by a rule", WM_OPENBOX_MAXIMIZING, true,
       theNextCopyOpenedMaximized},
      {"the next copy, a window fluxbox maximized from its first showing by a rule", WM_FLUXBOX_MAXIMIZING, true,
       theNextCopyOpenedMaximized},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RowDisplay screen;
    if (!screen.start(row.wm, row.what)) continue;
    FeTempDir folder;
    fe_writeFile(folder / ROM_STANDARD_NAME, image);
    g_display = screen.x.name;
    row.tried(folder.path, row.maximize);
  }
  fe_resetAll();
}

}  // namespace
#endif
