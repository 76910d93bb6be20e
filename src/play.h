#pragma once
// The interactive game: window, picture, sound, input, online play, the menu bar and the
// frame pacing, for the play, interp and bot modes and the hidden menu self-test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Snes;

extern const double PACE_PERIOD;     // 1 / 60.0988 s
extern const double PACE_THRESHOLD;  // a frame may start up to 2 ms early
extern const double PACE_CAP;        // time beyond 0.1 s is forgotten
enum { PACE_MAX_FRAMES = 4 };

// The pacing of the play loop: by the audio queue's level when sound is queued, else by a
// clock accumulator.
struct Pacer {
  double acc;    // seconds owed to the emulation
  double last;   // time of the previous turn, seconds
  bool audioPaced;
  int target;    // queue level (stereo frames) at which queue pacing stops running frames
};

// What a turn needs from the loop: the queue level now, and running one frame. `frame`
// returns -1 when the frame was held back (the partner's input has not arrived), else how
// far the console's frame counter advanced.
struct PaceIo {
  void* ctx;
  int (*queued)(void* ctx);
  int (*frame)(void* ctx, int queued);
};

void pace_start(Pacer* p, double now);
// One turn of frames at time `now`; returns the number of frames run (at most four).
int pace_turn(Pacer* p, double now, const PaceIo* io);

// The battery file "tdb.srm" beside the program.
void sramPath(char* out, int n);
// Loads the battery file into the console and remembers what stands under its name; false when
// a file exists that the cartridge refused (its size is not the battery's, or it cannot be
// opened or read: no permission, a folder, a FIFO or device, a link into a folder that does not
// exist, an I/O error), which must then not be overwritten unseen. Only a name that does not
// exist, or a link to a file not made yet in a folder that exists, means empty battery memory.
// `why` then tells the player why ("it has 5000 bytes, and ...", "it cannot be opened
// (Permission denied)").
bool loadSram(Snes* snes, char* why = nullptr, size_t whySize = 0);
// Keeps the refused battery file aside at once as "tdb.srm.bad", or the next free name
// ("tdb.srm.bad.2", ...) when an earlier one is kept there, and leaves in `text` what the player
// is told: which file, `refusal` (loadSram's why), and the name it is kept under. False when it
// could not be moved: it is then still in its place, and `text` says so and why. A link into a
// folder that does not exist is left as it is, and this run saves no battery (sramHeld).
bool sramSetAside(const char* refusal, char* text, size_t textSize);
bool sramHeld();
// Writes the console's battery RAM whole or not at all (through a link: the file it leads to).
// With `keepRefused`, the file that loadSram refused is kept aside first as sramSetAside does,
// and when that fails nothing is written over it. Only what this run would lose nothing by
// replacing is replaced: a regular file holding what this run read or last wrote (whatever its
// inode), or nothing (a file deleted meanwhile is made anew). Anything else (other contents, a
// folder, a link put there, a file that cannot be read now) is left as it is: the battery goes
// to "tdb.srm.conflict" (or the next free name) beside it, and `why` says so and why although
// the result is true. A run whose battery memory is what loadSram left in it played nothing: it
// writes nothing over a file that holds those bytes or that changed meanwhile, nor beside it, and
// makes no file while a later play is beside it (a file deleted meanwhile is made anew, its time
// kept). Where the program folder's name names another folder now, nothing is written. False when
// the battery RAM could not be saved: the line that said so (and why) is then also left in `why`
// when given.
bool saveSram(Snes* snes, bool keepRefused, char* why = nullptr, size_t whySize = 0);
// Whether a play saved beside the battery file ("tdb.srm.conflict", ...) is not older than the
// file itself and holds other bytes (or the file is not there): then `text` tells the player which
// file holds it and how to play on from it. Told at every start until the player has renamed it
// over the battery file, removed it, or a run that played has saved the battery file.
bool sramLaterBeside(char* text, size_t textSize);
// Forgets what this run knew of the battery file (tests start over with it).
void sramForget();
// Marks this copy as running in the program folder until sramLeaveFolder; true, with what the
// player is told in `text`, when another copy runs there already.
bool sramEnterFolder(char* text, size_t textSize);
void sramLeaveFolder();

// The arguments of the next start of the program after Host, Join or Leave: the words of
// `args`, then the image option when one was given. Each is one argument; no shell reads them.
std::vector<std::string> relaunchArguments(const char* args, const char* romArg);

// Where the 512x448 picture goes in a drawing area of w x h pixels whose top `top` pixels the
// menu bar takes: as large as fits with its shape kept, centred in the rest.
struct PlayRect {
  int x, y, w, h;
};
PlayRect play_pictureRect(int w, int h, int top);

// The frame a window manager puts around the window (all 0 without one).
struct PlayFrame {
  int top, left, bottom, right;
};
// Where the game window goes on a display whose usable area (the desktop without its panels)
// is `usable`: the client area (w x h, the menu bar's `bar` rows included) and its position.
// `full` when 1024x896 below the bar fits with the frame, which then is the size; else the
// picture is the largest whole multiple of 256x224 that fits, or when none does the largest
// size of its shape, and the window is centred so that its title and bar are on screen.
struct PlayWindow {
  int x, y, w, h;
  bool full;
};
PlayWindow play_windowFit(PlayRect usable, PlayFrame frame, int bar);

// After Host, Join or Leave the new copy finds the window's place in its environment, under
// this name, as "x,y,w,h" (the client area, in screen coordinates), followed by ",maximized"
// where the window manager had the window maximized (the place is then the one it goes back to
// when the player restores it); it reads it once and clears it. The window goes there only when
// `text` is exactly that, the size is from 16 to 16384 each way and the window's top row lies on
// one of the `n` displays, at least 64 pixels of it (or all when narrower): it is written by
// another process, so it is checked as any outside input.
// `display` (when given) is set to the index of that display, `maximized` to whether it was.
extern const char* const play_keptWindowVar;  // "TBR_RELAUNCH_WINDOW"
bool play_keptWindow(const char* text, const PlayRect* displays, int n, PlayRect* out, int* display = nullptr,
                     bool* maximized = nullptr);
// Whether a kept place (its client area) with the window manager's frame around it is no larger
// than the `usable` area either way; a larger one is placed as at the first start instead.
bool play_keptFits(PlayRect kept, PlayRect usable, PlayFrame frame);
// The clock by which a place the window took as a plain window settles as the one it goes back
// to from maximized (seconds; the system's, tests stand in for it): a window manager may size the
// window for maximizing it a moment before it says so.
extern double (*play_placeClock)();

// Whether SDL came up on a video driver that shows nobody a window (its dummy and off-screen
// ones, which it falls back to where it finds no display) that the player did not name in
// SDL_VIDEODRIVER: `asked` is its value (drivers separated by commas, as SDL reads it), or null.
bool play_noDisplay(const char* driver, const char* asked);
// Starts SDL's video part (kept for the boxes and windows to come) and tells whether a window
// can be seen; false when SDL found no display (the player is told so and how to give one) or
// cannot start its video part at all (told too).
bool play_displayFound();

// The last line of a play session asked to end (a signal, the display's end) before its game
// began: nothing was played, and nothing is saved.
void play_endedBeforePlay();

// The game itself; a session asked to end before its first frame (while a box before play is up,
// say) ends there with status 0: nothing is played, so nothing is saved, and a later play kept
// beside the battery file stays to be told at the next start.
int modePlay(bool interp, bool bot);
