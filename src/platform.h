#pragma once
// The small Linux layer beside the front end: the program's own folder, the clock, and
// whole-file writes that never leave a half-written file behind. (Relaunching, the console,
// the log file and the file chooser belong to the online-play interface, which the front end
// calls.)
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// The program's folder with a trailing separator (SDL's base path), or empty when the system
// cannot tell. False when it has one that is longer than the system takes for a path.
bool platform_basePath(std::string* out);

// The running program's own file, as the system names it: where that file was replaced or removed
// since the program started (a rebuild, an update), the path it had, without the " (deleted)" the
// system then puts after it; where the mount it came from was detached under it, the path it had at
// the start. False, with errno, where the system cannot tell (ENAMETOOLONG: a path longer than it
// takes).
bool platform_programPath(std::string* out);
// Whether the running program's file is no longer the one at its path because the mount it came
// from was detached under it (unmounted lazily with the stick still in or its FUSE driver still
// running, or a stick pulled out while the system still holds the file in memory): the system then
// names it from that drive's own root ("/game/tidebreaker"), and a copy started through the system's
// name would run in that old mount, where the game's files are not found. A file replaced, removed
// or renamed since the start is not such a case.
bool platform_programMountDetached();
// The working folder as the program starts (where the player started it from), noted so that a
// copy it starts later works there as the player knows it.
void platform_noteWorkingFolder();
// Where a copy this program starts is to work: "" where the working folder is still reached by a
// path (by its new one where it was moved); else, where the mount it is on was detached under the
// program (a stick unmounted lazily, or pulled out and plugged back in), the path it had at the
// start, which leads into what is mounted there now: the old mount would be kept in use.
std::string platform_workingFolderToEnter();
// A copy started through the system's own name of the running program (as a relaunch starts it,
// whatever became of its file) is named "exe" wherever the system shows a process's name (ps, top,
// pgrep, killall): it takes the name of its program file instead. Any other start keeps its name.
void platform_nameAfterProgram();
// The program's own code and data (the mappings of its file) copied into memory of its own, in
// their places, so that nothing of it is read from its file again: a drive that holds the program,
// pulled out while it runs, ends nothing (what was not yet read would fault). Where the system
// refuses such a copy, they are locked in memory instead (which a driver may yet take back). False,
// with why, where neither can be had (a limit on locked memory too small): nothing is kept then.
bool platform_keepProgramInMemory(std::string* why);

// Seconds on a monotonic clock (the performance counter), for pacing and timings.
double platform_seconds();

// What stands under a name as a read or a write found it, to be compared before that name is
// replaced: nothing someone else put there meanwhile is written over unseen.
struct PlatformFile {
  bool known = false;     // recorded (a write with an expectation compares only then)
  bool link = false;      // the name is a symbolic link
  std::string target;     // where its links end (the name itself when it is none)
  bool present = false;   // something has the target's name
  uint64_t dev = 0, ino = 0;
  int64_t mtimeSec = 0, mtimeNsec = 0;  // the file's modification time, where it was read or written
  std::vector<uint8_t> content;  // what was read or written, where that is compared too
};

// What platform_readFile found.
enum PlatformRead {
  PLATFORM_READ_OK,           // a regular file, read
  PLATFORM_READ_ABSENT,       // nothing has the name, or it is a link to a file not made yet in a folder that exists
  PLATFORM_READ_NO_FOLDER,    // a link to a file in a folder that does not exist
  PLATFORM_READ_NOT_REGULAR,  // a FIFO, socket or device (or a link to one): never opened
  PLATFORM_READ_CANNOT_OPEN,  // `err` tells why
  PLATFORM_READ_CANNOT_READ,  // `err` tells why (a folder: EISDIR)
};
// Reads up to `limit` bytes of the regular file `path` into `buf` (`got` of them); `size` is the
// file's own size. Nothing else is opened, and nothing blocks on a FIFO. `seen` (when given)
// records what stands under the name, content excepted. A signal that asks the program to end
// while it reads ends it at once.
PlatformRead platform_readFile(const char* path, void* buf, size_t limit, size_t* got, uint64_t* size,
                               PlatformFile* seen, int* err);

// Why a write did not happen, beside the system's reasons.
enum PlatformWriteFail {
  PLATFORM_WRITE_OK = 0,
  PLATFORM_WRITE_FAILED,     // `err`; `inFolder` when no temporary could be made in the folder
  PLATFORM_WRITE_READ_ONLY,  // the file there has no write permission for its owner: not replaced
  PLATFORM_WRITE_CHANGED,    // not what `expect` recorded (`change` says what is there): left as it is
};
// What a write with an expectation found in the place of the file it expected.
enum PlatformChange {
  PLATFORM_CHANGE_NONE = 0,
  PLATFORM_CHANGE_CONTENT,     // a regular file with other contents (or one where nothing was)
  PLATFORM_CHANGE_UNREADABLE,  // a regular file that cannot be read now (`err` tells why)
  PLATFORM_CHANGE_FOLDER,      // a folder
  PLATFORM_CHANGE_LINK,        // a symbolic link where none was or to elsewhere (`target`), or a circle of them
  PLATFORM_CHANGE_OTHER,       // a FIFO, socket or device
};
struct PlatformWrite {
  const PlatformFile* expect = nullptr;  // compared before the name is replaced, when known
  bool noFollow = false;    // the name itself is written, never a file a link of that name leads to
  PlatformFile* wrote = nullptr;  // what stands under the name after a write (content included)
  const PlatformFile* timeOf = nullptr;  // the file written takes this one's modification time
  PlatformWriteFail fail = PLATFORM_WRITE_OK;
  PlatformChange change = PLATFORM_CHANGE_NONE;
  int err = 0;
  bool inFolder = false;
  bool madeAnew = false;    // written where the file expected was no more (deleted meanwhile)
  std::string target;       // the file that was (or would have been) written
};
// Writes `size` bytes to `path` through a temporary file beside it (hidden, named
// ".<name>.XXXXXX.tdb-tmp", locked from its creation until it is renamed, so a second copy's
// clean-up at start never takes it) that is renamed over the old one, so the file is either the
// complete new content or untouched. Where `path` is a symbolic link, the file it leads to is
// written that way (its temporary beside it) and the link stays. The file replaced is locked for
// the rename (every write and every setting aside of this program takes that lock; another
// program's lock is waited for a second or so, then the file is replaced without it) and keeps
// its mode (and, for root, its owner and group) where the file system keeps modes. With an
// expectation, only a regular file of the contents it recorded (whatever its inode) is replaced,
// and where nothing has the name the file is made anew; anything else is left as it is. False
// when anything failed (the old file is then unchanged and the temporary file removed), with `w`
// telling why.
bool platform_writeFile(const char* path, const void* data, size_t size, PlatformWrite* w);
// The same without an expectation, errno telling why it failed.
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
// refuses, so no other process can slip in between. Where the file system has no such rename,
// a second name that cannot replace either, then the first goes, the file locked as a write
// locks it, so no save lands between the two steps; where it has no second names (hard links)
// either, a plain rename under that lock, once the name is seen to be free. False with errno
// otherwise.
bool platform_renameNoReplace(const char* from, const char* to);
// Whether what stands under `path` is still what `seen` recorded (the same links, the same
// file), content aside.
bool platform_asSeen(const char* path, const PlatformFile& seen);
// Whether anything has the name `path`, a symbolic link that leads nowhere included.
bool platform_nameExists(const char* path);

// A folder as the start found it, held open (-1 when it cannot be opened), so that later on it can
// be told whether its name still names it.
int platform_holdFolder(const char* folder);
// What the folder `held` (held under the name `folder`, "" = the working folder) is now.
enum PlatformFolder {
  PLATFORM_FOLDER_SAME,          // the name still names it
  PLATFORM_FOLDER_MOVED,         // it is at `movedTo` now (ending with a separator)
  PLATFORM_FOLDER_DELETED,       // removed
  PLATFORM_FOLDER_OUT_OF_REACH,  // not found under any name, or answering no more (its drive unplugged or unmounted)
};
// `named` tells whether something else has the name now.
PlatformFolder platform_heldFolder(int held, const char* folder, bool* named, std::string* movedTo);
// A file of a folder as it stood, as a drive keeps it when it is unplugged and plugged back in (as
// another device, and on FAT or through FUSE with other inode numbers): its name, its kind, its size,
// its modification and change times. A copy (even one keeping the times, as cp -a does) has another
// change time. Where a drive keeps whole seconds only, the fractions the system told before it was
// unplugged are not there afterwards: then the seconds are compared.
struct PlatformMark {
  std::string name;
  unsigned kind = 0;  // the file type bits of its mode
  uint64_t size = 0;
  int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
};
// How `names` in `folder` stand (those that are there and no folders), and up to `others` more of
// its files (no folders either: what is made in them changes their times).
std::vector<PlatformMark> platform_folderMarks(const char* folder, const std::vector<std::string>& names,
                                               size_t others);
// `name` in `folder` as it stands now, recorded in `marks` in place of what was (left out when
// nothing, or a folder, has the name).
void platform_remark(const char* folder, const std::string& name, std::vector<PlatformMark>* marks);
// Whether `folder` holds one of `marks` as recorded.
bool platform_holdsAMark(const char* folder, const std::vector<PlatformMark>& marks);
// The running program's own file name, where it is in `folder` ("" when it is not).
std::string platform_programIn(const char* folder);

// Marks this copy of the program as one running in `folder` ("" = the working folder) until
// platform_leaveFolder; `others` tells whether another copy runs there already. Never waits:
// where another program holds the folder locked nothing can be told (no mark, `others` false).
// The mark never passes to a program started from this one. -1 when the folder cannot be opened.
int platform_enterFolder(const char* folder, bool* others);
void platform_leaveFolder(int mark);

// Creates the folders that `relative` names below `base` ("build/shots_full/f000600.bmp":
// "build" and "build/shots_full"), those that do not exist yet. False, with errno, when one
// cannot be made (or a file stands in its place).
bool platform_makeFolders(const char* base, const char* relative);

// SIGTERM, SIGINT and SIGHUP as a request to end the program the way closing its window does
// (the battery saved where a quit saves it): the loops that wait for the player (the play loop,
// dialogs, message boxes, the file chooser) look for it and end. The signals are taken by a thread
// of their own, each timed as it comes, whatever the program does then (a save waiting on a slow
// drive included); every other thread blocks them, and each one made after the catch inherits
// that, so the catch comes before any other thread is made. The signals that come within
// platform_oneRequestMs of the first, whatever their kinds, are that one request (the system sends
// one end as several: a terminal closed, a session stopped); a later one ends the program at once,
// as the signal ends a program that does not catch it (also while the program waits in the kernel,
// where the system lets it go), and so does one while a file is read at start. A signal that
// whoever started the program ignores (a script's background job, nohup) stays ignored. A process
// forked from the program starts with the signals as they were before the catch (as does what it
// starts in its place, and a program a library starts with posix_spawn, unless it names a mask of
// its own), and a catch of its own takes them anew. The end of the display
// connection (the X server gone, as at a logout or a shutdown), on every connection the program
// opens (SDL's, the file chooser's), ends the program from inside the call in which it is seen
// (also where a library waits for an answer it asked for itself, past the X library, as the
// graphics library does while the game's renderer is made):
// what platform_onDisplayEnd names is done first; a signal after it is still the first. No error
// the X server answers ends the program unsaved, whoever made the request (SDL, the program, the
// toolkit): one about a window or drawable that has gone (a window manager's frame as it ends, a
// window another program destroyed) ends nothing, and any other is told in one line and asks the
// program to end as a signal does (a signal after it is still the first). on = false puts back
// what the signals, the display's end and its errors did before the catch and forgets a request.
void platform_catchQuit(bool on);
bool platform_quitRequested();
extern const int64_t platform_oneRequestMs;  // 1000
// The clock the signals are timed by (milliseconds, monotonic), read by the thread that takes them.
extern std::atomic<int64_t (*)()> platform_signalMs;
// How many of the signals that thread has taken and gone on from (a test that sends one waits for it).
uint64_t platform_signalsTaken();
// What asked first for the end: what the program tells of its end says so.
enum PlatformEnd {
  PLATFORM_END_SIGNAL,   // SIGTERM, SIGINT or SIGHUP
  PLATFORM_END_DISPLAY,  // the display's end
  PLATFORM_END_REFUSED,  // an error of the X server after which the program cannot go on
};
PlatformEnd platform_endCause();
// The connection to the display has ended: what is done for the end asks nothing of it.
bool platform_displayGone();
// What is done as the display ends, wherever the program is then: the rest of its end that needs
// no display (no window, no box, nothing of SDL's video part), returning the exit status with
// which the program then ends. Without one it ends with status 1.
void platform_onDisplayEnd(int (*end)());
// Around a window of another toolkit (the file chooser's), which puts its own handlers of the
// display's end and of its errors in the program's place as it starts: the program's are put back
// (that of the errors once it is done), and while `open`
// the display's end ends the program at once (status 1), as the toolkit's drawing cannot go on
// without the display (nothing is played while it is open).
void platform_toolkitOpen(bool open);
// The window watched for its end by another program (one that destroys it, as `xdotool windowclose`
// does): the program then hears of it as of the window's close (a quit), once, and
// platform_windowGone tells it from then on. One window at a time; null watches none.
void platform_watchWindow(SDL_Window* window);
bool platform_windowGone(SDL_Window* window);

// A window made with what its renderer will need, so that making the renderer does not make it
// anew: for OpenGL where the system has it (SDL's OpenGL renderer destroys a window made without
// it and makes another), else a plain one (also where the player names another renderer for SDL in
// SDL_RENDER_DRIVER). SDL_CreateWindow's arguments.
SDL_Window* platform_createWindow(const char* title, int x, int y, int w, int h, uint32_t flags);
// The renderer for a window platform_createWindow made: SDL's OpenGL one (or the one the player
// names in SDL_RENDER_DRIVER) with `flags`, else the software renderer, drawing into the window
// itself.
struct SDL_Renderer;
SDL_Renderer* platform_createRenderer(SDL_Window* window, uint32_t flags);

// Every window the program shows (its own, SDL's as its renderer makes one anew, the file
// chooser's) that is not shown a moment after it asked (a window manager that had just started
// lost the request) is asked again, and so on until it is shown, while SDL or the toolkit waits for
// the display (SDL waits for a window to be shown; that wait ends with an end asked for, as every
// wait for the display does). A window hidden or destroyed meanwhile is not. The output says it
// once for each window. The clock of those waits, in seconds (the system's; tests stand in for it):
extern double (*platform_showClock)();
// The same asked of the windows of every display connection, from a loop that waits for the player
// without SDL (the toolkit's).
void platform_showLateWindows();

// Whether asking SDL for desktop full screen gets it: on X11 only a window manager that takes
// windows to full screen does it (without one the window would stay as it is while SDL takes it
// for the whole screen); elsewhere the system does.
bool platform_fullscreenByDesktop(SDL_Window* window);
// Whether the window manager has the window maximized both ways, as it says on the window now (on
// X11 its _NET_WM_STATE): SDL hears of it only as it takes in its events, which may be later.
// SDL's own flag where there is no X11 window or no window manager.
bool platform_windowMaximized(SDL_Window* window);

// The X server's names of an SDL window (its display connection and window); false where it has
// none (not on X11).
struct SDL_SysWMinfo;
bool platform_xWindowOf(SDL_Window* window, SDL_SysWMinfo* info);
// Once the window system has dealt with all the program asked of it: whatever it had to tell the
// program before (keys, clicks) has come by then (on X11, a round trip); nothing elsewhere.
void platform_syncDisplay(SDL_Window* window);
// The frame a window manager puts around the shown window, as SDL tells it (all 0 without one):
// a window manager tells it soon after the window is shown, so it is waited for a little.
void platform_windowFrame(SDL_Window* window, int* top, int* left, int* bottom, int* right);

// The window's size as the window system gives it. SDL takes a size the program asks for as the
// window's at once; a window manager that keeps a size of its own (a tiling one, or one that
// maximizes every window) answers with the size the window has, which SDL lets by where it heard
// of that size before: the picture and the bar would be laid out for a size the window does not
// have. The program asks for every size of its window through platform_sizeWindow, and
// platform_followWindowSize gives SDL the size the window system answered that with.
void platform_sizeWindow(SDL_Window* window, int w, int h);
// The window maximized by the window manager: a size asked for as well, whose answer
// platform_followWindowSize gives SDL (SDL may have heard of another since, as it left full screen).
void platform_maximizeWindow(SDL_Window* window);
// Where the window's client area is on the screen, as the window system tells it: SDL takes a
// place the program asks for as the window's at once, and keeps it where a window manager leaves
// the window where it is (a tiling one).
void platform_windowPosition(SDL_Window* window, int* x, int* y);
// Puts the window's client area at (x, y) on the screen. SDL moves the window by the frame it last
// heard of (none right after full screen, none where the window manager tells none), and most
// window managers take the place asked for as their frame's: the window would land lower by the
// title bar. Here the frame around the window is measured, and where the window then lands off
// the place it is asked again by what it missed, twice at most; a window manager that keeps the
// window where it is (a tiling one) is not asked again.
void platform_placeWindow(SDL_Window* window, int x, int y);
// SDL's size of the window made the one the window system told since the program last asked for
// one (nothing while SDL keeps the window in full screen); true when it changed. Up to `waitMs`
// is waited for that answer where the window has not got the size SDL has (as after the first
// request, for the first frame); without a wait only what SDL's events brought counts.
bool platform_followWindowSize(SDL_Window* window, int waitMs);
