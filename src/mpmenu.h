#pragma once
// The online-play user interface, drawn inside the game window: the menu bar (Multiplayer,
// Controllers), the Host and Join dialogs, message boxes, the cartridge-image picker, and the
// process services: relaunch, console and log.
#include <SDL.h>

// Menu command codes handed to the play loop.
enum { MP_NONE = 0, MP_HOST = 1, MP_JOIN = 2, MP_LEAVE = 3, MP_CONTROLLER = 4, MP_TESTCMD = 5 };

// Menu command identifiers.
enum {
  MP_ID_HOST = 2001,
  MP_ID_JOIN = 2002,
  MP_ID_LEAVE = 2003,
  MP_ID_CONTROLLER = 2100,  // + 32 * player + choice (0 automatic, 1 keyboard, 2 + slot)
  MP_ID_TEST = 2999,
};

struct mp_choice {
  int mode;        // MP_HOST or MP_JOIN (MP_NONE while unset)
  int port;        // 1..65535
  int delay;       // 1..30, Host dialog only
  char addr[64];   // as typed or picked, possibly with a colon and a port (Join dialog only)
};

// The game window's menu bar; stands where the native window handle would.
typedef void* mp_handle;

// Opens the null device on any of the descriptors 0, 1 and 2 that is closed (the first thing the
// program does: a file or connection opened later would take its number, and what is written to
// standard output or error would go into it). Each such one still counts as closed: for the log,
// the console, and a relaunched copy, which starts with it closed again.
void mp_standard_on_null();
// Where standard output goes nowhere, sends it to the end of the file `path`, after a line that
// opens the session; a file of mp_log_limit bytes or more is first kept as `path`.old.
void mp_logfile(const char* path);
extern const long mp_log_limit;
void mp_console();
int mp_selftest(int port, int delay);
int mp_dialog(mp_handle owner, int join, int port, int delay, const char* lastHost, mp_choice* out);
mp_handle mp_attach(SDL_Window* window, int online);
void mp_show_menu(mp_handle handle, int show);
void mp_refresh_controllers(mp_handle handle);
int mp_event_command(const SDL_Event* event, int* player, int* choice);
void mp_message(mp_handle owner, const char* text);
// The explanation opens with `refused` when given (why an image was not taken), else with
// "Tidebreaker needs your own game ROM."
int mp_ask_rom(char* out, int n, const char* refused = nullptr);
// SDL's video part that a box or a dialog started before the game stays up after its window has
// closed: an X server left without a client resets, and the next window (the file chooser's, the
// game's) would find no display. Whoever has a display connection of its own then lets it go.
void mp_release_kept_video();
// Starts SDL's video part before any window (to learn which driver it comes up on), kept as a
// box's is; false, with SDL's error, when it cannot start.
bool mp_keep_video();
// Whether SDL's video driver of that name shows nobody a window: its dummy ones (one reads the
// keyboard's devices) and the one that draws off screen, which it falls back to where it finds
// no display.
bool mp_video_unseen(const char* driver);
// Text that came from the network (a game's name or address), as it may be drawn or printed
// whatever it holds: every byte that is not a printable ASCII character is written as an
// escape ("\n", "\t", "\x1b"); the rest, "##" and "%" among it, stays as it is. Cut to fit `size`.
void mp_plain_text(const char* text, char* out, int size);
// Starts a new copy of this program with args (a null-terminated array, each entry one
// argument, never through a shell): the program that runs, also when its file has been replaced
// or removed since it started, with its path as its first argument; 1 when the new process was
// started, else 0 with errno telling why.
int mp_relaunch(const char* const* args);
void mp_post_testcmd(mp_handle handle, int player, int choice);

// Draws the menu bar at the top of the window: the play loop calls it every turn after copying
// the frame into the renderer and before presenting it.
void mp_render(mp_handle handle);
// The height in window pixels that the shown bar takes from the top of the window (0 when it
// is hidden or there is none): the picture goes below it.
int mp_bar_height(mp_handle handle);
// Whether a menu of the bar is open; closing every open one (as full screen hides the bar), and
// the innermost open one (Escape does so first, one menu at a time).
int mp_menu_open(mp_handle handle);
void mp_close_menus(mp_handle handle);
void mp_close_inner_menu(mp_handle handle);

// Where the Controllers menu reads each player's chosen device and the connected controllers
// (the front end's controller assignment; tests put their own here).
struct mp_controls_source {
  void (*choice)(int player, int* kind, int* pad);  // kind: 0 automatic, 1 keyboard, 2 controller
  const char* (*pad_name)(int slot);                // null when slot 0..7 is empty
  int (*resolve)(int player, bool* keyboard, int* slot);
};
extern mp_controls_source mp_controls;

// Full screen on or off, as Alt+Return gives it in the game (the play loop puts its own here):
// a dialog or a box over the game window hands Alt+Return to it, and stays as it was.
extern void (*mp_fullscreen)();
// Alt with Return or with the keypad's Enter: full screen wherever the player is, and nothing else.
bool mp_fullscreen_key(int scancode, Uint16 mod);

// Message boxes and the file chooser, replaceable by tests. The box returns 1 for OK.
extern int (*mp_message_box)(SDL_Window* owner, Uint32 icon, const char* title, const char* text, int okCancel);
// A box of two answers with their own words in place of "OK" and "Cancel"; 1 for the first.
extern int (*mp_question_box)(SDL_Window* owner, Uint32 icon, const char* title, const char* text, const char* yes,
                              const char* no);
extern int (*mp_file_picker)(char* out, int n);
// Boxes shown from now on (as a game ends, when a box may come up under a key pressed twice or a
// close button clicked twice) take nothing given before they are on the screen, in whatever queue
// it waits, nor any answer in their first moments there, nor while the quit that ended the game
// keeps coming: their buttons show that they wait.
void mp_hold_boxes(bool on);
// The program a relaunch starts; null means this program itself (tests start another).
extern const char* mp_relaunch_program;
