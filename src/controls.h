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
// While a menu has the keyboard (`hold`), every key that is down is kept from the game, and
// stays kept until it is released: the Return that chose a menu item presses no Start.
// `keys`: SDL's keyboard state (SDL_NUM_SCANCODES entries).
void controls_holdKeys(const uint8_t* keys, bool hold);
// The buttons the keyboard state gives the game: those of the keys not kept.
uint16_t controls_gameKeys(const uint8_t* keys);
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
