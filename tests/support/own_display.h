#pragma once
// An X server of a test's own, for what only a real display shows.
#include <sys/types.h>

#include <string>

// Whether `program` is a file the system would run from PATH.
bool onPath(const char* program);

// An X server of the test's own (Xvfb, on a display number it picks itself), that a case ends.
struct OwnDisplay {
  pid_t pid = -1, wm = -1;  // the server, and a window manager on it
  std::string name;         // ":N" once it is up
  // False, with what was seen, when it did not come up within `ms`. `screen` as Xvfb takes it:
  // width x height x depth.
  bool start(int ms, std::string* why, const char* screen = "1024x768x24");
#ifdef TDB_HAVE_X11
  // A window manager on it (openbox, or `program`, with `home` as its HOME where given: fluxbox
  // writes its settings there); false, with why, when it does not manage the screen within `ms`.
  bool manage(int ms, std::string* why, const char* program = "openbox", const char* home = nullptr);
#endif
  // SDL's video part on it, with SDL's X11 driver as on a desktop (the environment as it was once
  // started); false, with SDL's word, where it cannot start.
  bool sdlVideo(std::string* why) const;
  // As the end of the session or a shutdown ends it: the server goes (the window manager with it).
  void end();
  // As a logout ends it: the window manager first (it takes its names off the root window as it
  // goes, which every client hears of), the server the moment it has gone.
  void logout();
  ~OwnDisplay() { end(); }
};
