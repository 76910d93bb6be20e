#pragma once
// Keyboard and game controllers: controllers in numbered slots as they come and go, each
// player's chosen device, and the 12-bit button mask of each player.
#include <SDL.h>

#include <cstdint>

struct Snes;

enum {
  BTN_B = 0, BTN_Y, BTN_SELECT, BTN_START, BTN_UP, BTN_DOWN, BTN_LEFT, BTN_RIGHT,
  BTN_A, BTN_X, BTN_L, BTN_R,
};

enum InputKind { SRC_AUTO = 0, SRC_KEYBOARD = 1, SRC_PAD = 2 };

struct InputSource {
  InputKind kind;
  int32_t pad;  // slot, for SRC_PAD; 0 otherwise
};

extern InputSource g_playerInput[2];

enum { CONTROLS_SLOTS = 8 };

void controls_init();
void controls_event(const SDL_Event* event);
bool controls_takeChanged();
int controls_padCount();
const char* controls_padName(int slot);
// Returns the slot as well (-1 for none).
int controls_resolve(int player, bool* keyboard, int* pad);
uint16_t controls_player(int player);
uint16_t controls_everything();
void controls_choose(int player, InputKind kind, int pad);
void controls_toText(int player, char* out, int size);
void controls_fromText(int player, const char* text);

// The buttons that a keyboard state (SDL scancode array) and an open controller hold.
uint16_t controls_keyboardMask(const uint8_t* keys);
uint16_t controls_padMask(SDL_GameController* pad);
// While a menu or a box has the keyboard (`hold`), every key that is down is kept from the game,
// and stays kept until it is released: the Return that chose a menu item or answered a box
// presses no Start, nor do its repeats. `keys`: SDL's keyboard state (SDL_NUM_SCANCODES
// entries); `system`: the keys the system itself holds down (same form), or null where it
// cannot tell. SDL knows only of keys pressed while a window of the program had the keyboard:
// one pressed for a box in a window of its own is down only as the system tells, and is kept
// until the system has it up too.
void controls_holdKeys(const uint8_t* keys, bool hold, const uint8_t* system = nullptr);
// A key is kept that SDL's state has up: only the system can tell when it is released.
bool controls_keptUnseen(const uint8_t* keys);
// Whether a key is kept from the game: its presses (repeats that SDL takes for presses among
// them) do nothing in the game.
bool controls_kept(int scancode);
// A key went up (SDL_KEYUP): it is no longer kept, and its next press is one.
void controls_released(int scancode);
// The buttons the keyboard state gives the game: those of the keys not kept.
uint16_t controls_gameKeys(const uint8_t* keys);
// The key at a place on the keyboard by the X server's (XKB's) name of it, as SDL's scancodes name
// the same places ("AD01", right of Tab: Q on most layouts); up to four letters, not always ended.
// SDL_SCANCODE_UNKNOWN for a place a standard keyboard does not have.
SDL_Scancode controls_keyAt(const char* place);
// Which keys the system holds down, into `down` (SDL_NUM_SCANCODES entries), seen from `window`:
// on X11 the X server's own state, every key by its place (controls_keyAt). False where the
// system cannot tell beyond SDL's state. Tests put their own here.
extern bool (*controls_systemKeys)(SDL_Window* window, uint8_t* down);
// The window system's own event (SDL_SYSWMEVENT) telling that another client took the keyboard
// from a window of the program for a moment, as a window manager does for its own keys (Alt+Tab):
// the key then pressed went there, and the window is not told of it.
bool controls_keyboardTaken(const SDL_Event* event);
// The window system's own event telling that another client took the pointer from the program's
// windows, or gave it back (a window manager moving a window by Alt and a drag, say).
bool controls_pointerTaken(const SDL_Event* event);
// The window system's own event telling that a mouse button or the wheel went down or up anywhere
// on the screen, whichever client it went to (a window manager's Alt and a click on the frame, or
// Alt and the wheel zooming the screen, tell the window nothing else).
bool controls_buttonAnywhere(const SDL_Event* event);
// The window system's own event telling that `window` got the keyboard, as it comes (before SDL
// tells it, and also where SDL tells nothing: the keyboard back within a moment of leaving).
bool controls_keyboardGiven(const SDL_Event* event, SDL_Window* window);
// The window system's own word on the keys that were down as a window got the keyboard (it comes
// right after that news), into `down`; false for any other event, or where it cannot be read.
bool controls_keysAtFocus(const SDL_Event* event, uint8_t* down);
// A key going down as the window system tells it (its own event comes just before SDL's of the
// same key): the connection it came on (null: none was told), its number there, and the
// modifiers and the layout's group with it.
struct ControlsKeyPress {
  void* display;
  unsigned keycode, state;
};
// The window system's own event of a key going down, into `key`; false for any other event.
bool controls_keyPressOf(const SDL_Event* event, ControlsKeyPress* key);
// Whether a key SDL names Alt is one in the keyboard's layout as it is at the call (Alt or Meta
// there): the right Alt of de and fr layouts is AltGr, which types, and a layout may put its
// switch to the next layout in that place. True where the system cannot tell.
bool controls_isAlt(const ControlsKeyPress& key);
// Left and Right together give neither; so do Up and Down.
uint16_t controls_clean(uint16_t mask);
// Only SDL's virtual controllers are opened (the self-tests): real devices stay out.
extern bool controls_virtualOnly;
// Closes every slot and sets both players to automatic (the start state).
void controls_reset();

// Sets both players' masks on the console's two joypads.
void controls_setButtons(Snes* snes, uint16_t mask1, uint16_t mask2);

// Only SDL's virtual controllers will be seen (the self-tests).
void onlyVirtualPads();
// Attaches a virtual game controller (6 axes, 21 buttons); its instance identity, or -1.
SDL_JoystickID attachVirtualPad();

// The scripted bot of the bot mode and the developer modes.
extern uint32_t g_rng;  // the bot's random state, 12345 at start
uint16_t botButtons(uint32_t frame);
// The bot's mask for this frame on both joypads.
void applyBot(Snes* snes, uint32_t frame);
// The bot back to its start state, so that two runs in one process draw the same input.
void botReset();
