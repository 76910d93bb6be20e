#pragma once
// The small Linux layer beside the front end: the program's own folder, the clock, and
// whole-file writes that never leave a half-written file behind. (Relaunching, the console,
// the log file and the file chooser belong to the online-play interface, which the front end
// calls.)
#include <cstddef>
#include <string>

struct SDL_Window;

// The program's folder with a trailing separator (SDL's base path); empty when unknown.
void platform_basePath(char* out, int n);

// Seconds on a monotonic clock (the performance counter), for pacing and timings.
double platform_seconds();

// Writes `size` bytes to `path` through a temporary file beside it (hidden, named
// ".<name>.XXXXXX.tdb-tmp", locked from its creation until it is renamed, so a second copy's
// clean-up at start never takes it) that is renamed over the old one, so the file is either the
// complete new content or untouched. Where `path` is a symbolic link, the file it leads to is
// written that way (its temporary beside it) and the link stays. False when anything failed,
// with errno telling why (the old file is then unchanged and the temporary file removed).
bool platform_writeFileAtomic(const char* path, const void* data, size_t size);
// The file a write of `path` replaces: `path` itself, or where its chain of symbolic links
// ends (a relative link read from its own folder). False, with errno, when the chain cannot be
// followed (ELOOP for a circle).
bool platform_saveTarget(const char* path, std::string* out);
// Removes what interrupted writes of `name` left in `folder` ("" = the working folder), and
// beside the file it leads to when it is a symbolic link: only files named exactly as the
// writer names its temporaries, regular files owned by this user, and none that a running
// write holds. Returns how many it removed.
int platform_removeStaleTemps(const char* folder, const char* name);
// Renames `from` to `to` unless something has that name already (EEXIST): the rename itself
// refuses, so no other process can slip in between. False with errno otherwise.
bool platform_renameNoReplace(const char* from, const char* to);
// Whether anything has the name `path`, a symbolic link that leads nowhere included.
bool platform_nameExists(const char* path);

// Creates the folders that `relative` names below `base` ("build/shots_full/f000600.bmp":
// "build" and "build/shots_full"), those that do not exist yet. False, with errno, when one
// cannot be made (or a file stands in its place).
bool platform_makeFolders(const char* base, const char* relative);

// SIGTERM and SIGINT as a request to end the program the way closing its window does (the
// battery saved where a quit saves it): the loops that wait for the player (the play loop,
// dialogs, message boxes, the file chooser) look for it and end. A second signal ends the
// program at once. A signal that whoever started the program ignores (a script's background
// job, nohup) stays ignored. on = false puts back what both signals did before the catch and
// forgets a request.
void platform_catchQuit(bool on);
bool platform_quitRequested();

// Whether asking SDL for desktop full screen gets it: on X11 only a window manager that takes
// windows to full screen does it (without one the window would stay as it is while SDL takes it
// for the whole screen); elsewhere the system does.
bool platform_fullscreenByDesktop(SDL_Window* window);
