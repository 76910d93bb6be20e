/*
 * Turns the keyboard and up to CONTROLS_SLOTS game controllers into button masks for two players.
 * Controllers enter and leave `pads` by SDL events; controls_resolve decides from g_playerInput
 * which sources a player has, rawMask merges their buttons and controls_clean removes impossible
 * directions. Keys taken by a menu are marked in heldBack and hidden from the game until they are
 * released. With X11, the server's own events and key state tell what SDL does not pass on. The
 * bot at the end makes its masks from the frame number and a fixed random sequence instead.
 */
#include "src/controls.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "snes/snes.h"
#include "src/platform.h"

#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XI2.h>
#include <X11/keysym.h>
#endif

InputSource g_playerInput[2] = {{SRC_AUTO, 0}, {SRC_AUTO, 0}};

// addPad alone reads this, so it works for controllers found later; one already open keeps its
// slot.
bool controls_virtualOnly = false;

// Open handles, owned here. A controller keeps its slot until it is unplugged, so slot numbers do
// not move when another one leaves, and gaps are possible.
static SDL_GameController* pads[CONTROLS_SLOTS];
static bool changed;

// SDL reports controllers present at the start as added too, so one opened by controls_init can
// come here again. It is known by its instance ID, because device indexes shift as devices come
// and go.
static void addPad(int device) {
  if (controls_virtualOnly && !SDL_JoystickIsVirtual(device)) return;
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
  int free = -1;
  // Goes on past the first free slot, since the same controller may sit in a later one.
  for (int s = 0; s < CONTROLS_SLOTS; s++) {
    if (pads[s] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[s])) == id) return;
    if (!pads[s] && free < 0) free = s;
  }
  if (free < 0) return;
  SDL_GameController* pad = SDL_GameControllerOpen(device);
  if (!pad) return;
  pads[free] = pad;
  changed = true;
  std::printf("controller %d connected: %s\n", free + 1, controls_padName(free));
}

void controls_init() {
  for (int d = 0; d < SDL_NumJoysticks(); d++)
    if (SDL_IsGameController(d)) addPad(d);
}

// `which` means two things: a device index when a controller is added, an instance ID when it is
// removed.
void controls_event(const SDL_Event* event) {
  if (event->type == SDL_CONTROLLERDEVICEADDED) {
    if (SDL_IsGameController(event->cdevice.which)) addPad(event->cdevice.which);
  } else if (event->type == SDL_CONTROLLERDEVICEREMOVED) {
    for (int s = 0; s < CONTROLS_SLOTS; s++) {
      if (pads[s] && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[s])) == event->cdevice.which) {
        std::printf("controller %d disconnected\n", s + 1);
        SDL_GameControllerClose(pads[s]);
        pads[s] = nullptr;
        changed = true;
      }
    }
  }
}

// Reading clears the flag, so a change is reported once, to whoever asks first.
bool controls_takeChanged() {
  bool c = changed;
  changed = false;
  return c;
}

int controls_padCount() {
  int n = 0;
  for (SDL_GameController* p : pads) n += p != nullptr;
  return n;
}

const char* controls_padName(int slot) {
  if (slot < 0 || slot >= CONTROLS_SLOTS || !pads[slot]) return nullptr;
  const char* name = SDL_GameControllerName(pads[slot]);
  return name ? name : "controller";
}

// Returns -1 when no other controller is connected; an `except` of -1 leaves none out.
static int lowestPadExcept(int except) {
  for (int s = 0; s < CONTROLS_SLOTS; s++)
    if (pads[s] && s != except) return s;
  return -1;
}

// A chosen source is used as it is, even if its slot is empty. On automatic, the first player has
// the keyboard, unless the second chose it, and the lowest controller the second did not choose;
// the second has the lowest one the first does not use, and no keyboard. With both automatic and
// one controller, the first gets keyboard and slot 0, the second gets -1.
int controls_resolve(int player, bool* keyboard, int* pad) {
  bool kb = false;
  int slot = -1;
  const InputSource& me = g_playerInput[player & 1];
  const InputSource& other = g_playerInput[(player & 1) ^ 1];
  if (me.kind == SRC_KEYBOARD) kb = true;
  else if (me.kind == SRC_PAD) slot = me.pad;
  else if ((player & 1) == 0) {
    kb = other.kind != SRC_KEYBOARD;
    slot = lowestPadExcept(other.kind == SRC_PAD ? other.pad : -1);
  } else {
    // Goes one level deep at most, because resolving player 0 does not call back.
    slot = lowestPadExcept(controls_resolve(0, nullptr, nullptr));
  }
  if (keyboard) *keyboard = kb;
  if (pad) *pad = slot;
  return slot;
}

uint16_t controls_keyboardMask(const uint8_t* keys) {
  // The scancodes are kept in 8 bits, so a key added here must have one below 256.
  static const struct { uint8_t scancode, button; } map[] = {
      {SDL_SCANCODE_Z, BTN_B},      {SDL_SCANCODE_X, BTN_A},        {SDL_SCANCODE_A, BTN_Y},
      {SDL_SCANCODE_S, BTN_X},      {SDL_SCANCODE_D, BTN_L},        {SDL_SCANCODE_C, BTN_R},
      {SDL_SCANCODE_RSHIFT, BTN_SELECT}, {SDL_SCANCODE_UP, BTN_UP}, {SDL_SCANCODE_DOWN, BTN_DOWN},
      {SDL_SCANCODE_LEFT, BTN_LEFT}, {SDL_SCANCODE_RIGHT, BTN_RIGHT},
  };
  uint16_t m = 0;
  for (const auto& e : map)
    if (keys[e.scancode]) m |= uint16_t(1u << e.button);
  // Alt+Return toggles full screen; it must not press Start as well.
  if (keys[SDL_SCANCODE_RETURN] && !keys[SDL_SCANCODE_LALT] && !keys[SDL_SCANCODE_RALT])
    m |= 1u << BTN_START;
  return m;
}

uint16_t controls_padMask(SDL_GameController* pad) {
  // Buttons are matched by place, not by letter: SDL's A is the bottom button, where the console's
  // pad has B.
  static const struct { uint8_t button, snes; } map[] = {
      {SDL_CONTROLLER_BUTTON_A, BTN_B},          {SDL_CONTROLLER_BUTTON_B, BTN_A},
      {SDL_CONTROLLER_BUTTON_X, BTN_Y},          {SDL_CONTROLLER_BUTTON_Y, BTN_X},
      {SDL_CONTROLLER_BUTTON_BACK, BTN_SELECT},  {SDL_CONTROLLER_BUTTON_START, BTN_START},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, BTN_L}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, BTN_R},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, BTN_UP},   {SDL_CONTROLLER_BUTTON_DPAD_DOWN, BTN_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, BTN_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, BTN_RIGHT},
  };
  uint16_t m = 0;
  for (const auto& e : map)
    if (SDL_GameControllerGetButton(pad, SDL_GameControllerButton(e.button))) m |= uint16_t(1u << e.snes);
  int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
  // The stick counts as a direction past about half its travel, which keeps small drift out. SDL's
  // y axis grows downwards. The stick adds to the directional pad, so both can be held against
  // each other until controls_clean.
  if (x < -16000) m |= 1u << BTN_LEFT;
  if (x > 16000) m |= 1u << BTN_RIGHT;
  if (y < -16000) m |= 1u << BTN_UP;
  if (y > 16000) m |= 1u << BTN_DOWN;
  return m;
}

// Opposite directions cancel each other, which a real pad's rocker would not allow at once: left,
// right and A together leave A alone.
uint16_t controls_clean(uint16_t m) {
  const uint16_t lr = (1u << BTN_LEFT) | (1u << BTN_RIGHT), ud = (1u << BTN_UP) | (1u << BTN_DOWN);
  if ((m & lr) == lr) m &= uint16_t(~lr);
  if ((m & ud) == ud) m &= uint16_t(~ud);
  return m;
}

// Keys a menu or a box has taken, each until it is released.
static bool heldBack[SDL_NUM_SCANCODES];

// A key is down if either state says so; `system` may be null. With `hold`, all keys now down are
// marked. Without it no mark is added, and marks go away for keys that are up.
void controls_holdKeys(const uint8_t* keys, bool hold, const uint8_t* system) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
    bool down = keys[sc] || (system && system[sc]);
    if (!down) heldBack[sc] = false;
    else if (hold) heldBack[sc] = true;
  }
}

// True while a marked key is up in `keys`, so its mark rests on something other than that state.
bool controls_keptUnseen(const uint8_t* keys) {
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if (heldBack[sc] && !keys[sc]) return true;
  return false;
}

// Scancode 0 is SDL's unknown key and is left out together with numbers beyond the table.
bool controls_kept(int scancode) { return scancode > 0 && scancode < SDL_NUM_SCANCODES && heldBack[scancode]; }

void controls_released(int scancode) {
  if (scancode > 0 && scancode < SDL_NUM_SCANCODES) heldBack[scancode] = false;
}

// Marked keys are passed on as up, so the key that closed a menu does not act in the game as well.
uint16_t controls_gameKeys(const uint8_t* keys) {
  uint8_t free[SDL_NUM_SCANCODES];
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) free[sc] = keys[sc] && !heldBack[sc];
  return controls_keyboardMask(free);
}

// Every key of a standard keyboard by the name the X server gives its place (the same place SDL's
// scancode names, whatever the layout): a key held from another window is known whichever it is.
static const struct {
  SDL_Scancode scancode;
  // Four characters and a terminator; shorter names are filled up with zeros.
  char place[5];
} kKeyPlaces[] = {
    {SDL_SCANCODE_ESCAPE, "ESC"},   {SDL_SCANCODE_F1, "FK01"},      {SDL_SCANCODE_F2, "FK02"},
    {SDL_SCANCODE_F3, "FK03"},      {SDL_SCANCODE_F4, "FK04"},      {SDL_SCANCODE_F5, "FK05"},
    {SDL_SCANCODE_F6, "FK06"},      {SDL_SCANCODE_F7, "FK07"},      {SDL_SCANCODE_F8, "FK08"},
    {SDL_SCANCODE_F9, "FK09"},      {SDL_SCANCODE_F10, "FK10"},     {SDL_SCANCODE_F11, "FK11"},
    {SDL_SCANCODE_F12, "FK12"},     {SDL_SCANCODE_F13, "FK13"},     {SDL_SCANCODE_F14, "FK14"},
    {SDL_SCANCODE_F15, "FK15"},     {SDL_SCANCODE_F16, "FK16"},     {SDL_SCANCODE_F17, "FK17"},
    {SDL_SCANCODE_F18, "FK18"},     {SDL_SCANCODE_F19, "FK19"},     {SDL_SCANCODE_F20, "FK20"},
    {SDL_SCANCODE_F21, "FK21"},     {SDL_SCANCODE_F22, "FK22"},     {SDL_SCANCODE_F23, "FK23"},
    {SDL_SCANCODE_F24, "FK24"},     {SDL_SCANCODE_PRINTSCREEN, "PRSC"}, {SDL_SCANCODE_SCROLLLOCK, "SCLK"},
    {SDL_SCANCODE_PAUSE, "PAUS"},
    {SDL_SCANCODE_GRAVE, "TLDE"},   {SDL_SCANCODE_1, "AE01"},       {SDL_SCANCODE_2, "AE02"},
    {SDL_SCANCODE_3, "AE03"},       {SDL_SCANCODE_4, "AE04"},       {SDL_SCANCODE_5, "AE05"},
    {SDL_SCANCODE_6, "AE06"},       {SDL_SCANCODE_7, "AE07"},       {SDL_SCANCODE_8, "AE08"},
    {SDL_SCANCODE_9, "AE09"},       {SDL_SCANCODE_0, "AE10"},       {SDL_SCANCODE_MINUS, "AE11"},
    {SDL_SCANCODE_EQUALS, "AE12"},  {SDL_SCANCODE_INTERNATIONAL3, "AE13"}, {SDL_SCANCODE_BACKSPACE, "BKSP"},
    {SDL_SCANCODE_TAB, "TAB"},      {SDL_SCANCODE_Q, "AD01"},       {SDL_SCANCODE_W, "AD02"},
    {SDL_SCANCODE_E, "AD03"},       {SDL_SCANCODE_R, "AD04"},       {SDL_SCANCODE_T, "AD05"},
    {SDL_SCANCODE_Y, "AD06"},       {SDL_SCANCODE_U, "AD07"},       {SDL_SCANCODE_I, "AD08"},
    {SDL_SCANCODE_O, "AD09"},       {SDL_SCANCODE_P, "AD10"},       {SDL_SCANCODE_LEFTBRACKET, "AD11"},
    {SDL_SCANCODE_RIGHTBRACKET, "AD12"}, {SDL_SCANCODE_BACKSLASH, "BKSL"}, {SDL_SCANCODE_RETURN, "RTRN"},
    {SDL_SCANCODE_CAPSLOCK, "CAPS"}, {SDL_SCANCODE_A, "AC01"},      {SDL_SCANCODE_S, "AC02"},
    {SDL_SCANCODE_D, "AC03"},       {SDL_SCANCODE_F, "AC04"},       {SDL_SCANCODE_G, "AC05"},
    {SDL_SCANCODE_H, "AC06"},       {SDL_SCANCODE_J, "AC07"},       {SDL_SCANCODE_K, "AC08"},
    {SDL_SCANCODE_L, "AC09"},       {SDL_SCANCODE_SEMICOLON, "AC10"}, {SDL_SCANCODE_APOSTROPHE, "AC11"},
    {SDL_SCANCODE_LSHIFT, "LFSH"},  {SDL_SCANCODE_NONUSBACKSLASH, "LSGT"}, {SDL_SCANCODE_Z, "AB01"},
    {SDL_SCANCODE_X, "AB02"},       {SDL_SCANCODE_C, "AB03"},       {SDL_SCANCODE_V, "AB04"},
    {SDL_SCANCODE_B, "AB05"},       {SDL_SCANCODE_N, "AB06"},       {SDL_SCANCODE_M, "AB07"},
    {SDL_SCANCODE_COMMA, "AB08"},   {SDL_SCANCODE_PERIOD, "AB09"},  {SDL_SCANCODE_SLASH, "AB10"},
    {SDL_SCANCODE_INTERNATIONAL1, "AB11"}, {SDL_SCANCODE_RSHIFT, "RTSH"},
    {SDL_SCANCODE_INTERNATIONAL2, "HKTG"}, {SDL_SCANCODE_INTERNATIONAL4, "HENK"}, {SDL_SCANCODE_INTERNATIONAL5, "MUHE"},
    {SDL_SCANCODE_LANG1, "HNGL"},   {SDL_SCANCODE_LANG2, "HJCV"},   {SDL_SCANCODE_LANG3, "KATA"},
    {SDL_SCANCODE_LANG4, "HIRA"},
    {SDL_SCANCODE_LCTRL, "LCTL"},   {SDL_SCANCODE_LGUI, "LWIN"},    {SDL_SCANCODE_LALT, "LALT"},
    {SDL_SCANCODE_SPACE, "SPCE"},   {SDL_SCANCODE_RALT, "RALT"},    {SDL_SCANCODE_RGUI, "RWIN"},
    {SDL_SCANCODE_APPLICATION, "COMP"}, {SDL_SCANCODE_APPLICATION, "MENU"}, {SDL_SCANCODE_RCTRL, "RCTL"},
    {SDL_SCANCODE_INSERT, "INS"},   {SDL_SCANCODE_HOME, "HOME"},    {SDL_SCANCODE_PAGEUP, "PGUP"},
    {SDL_SCANCODE_DELETE, "DELE"},  {SDL_SCANCODE_END, "END"},      {SDL_SCANCODE_PAGEDOWN, "PGDN"},
    {SDL_SCANCODE_UP, "UP"},        {SDL_SCANCODE_LEFT, "LEFT"},    {SDL_SCANCODE_DOWN, "DOWN"},
    {SDL_SCANCODE_RIGHT, "RGHT"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NMLK"}, {SDL_SCANCODE_KP_DIVIDE, "KPDV"}, {SDL_SCANCODE_KP_MULTIPLY, "KPMU"},
    {SDL_SCANCODE_KP_MINUS, "KPSU"}, {SDL_SCANCODE_KP_7, "KP7"},    {SDL_SCANCODE_KP_8, "KP8"},
    {SDL_SCANCODE_KP_9, "KP9"},     {SDL_SCANCODE_KP_PLUS, "KPAD"}, {SDL_SCANCODE_KP_4, "KP4"},
    {SDL_SCANCODE_KP_5, "KP5"},     {SDL_SCANCODE_KP_6, "KP6"},     {SDL_SCANCODE_KP_1, "KP1"},
    {SDL_SCANCODE_KP_2, "KP2"},     {SDL_SCANCODE_KP_3, "KP3"},     {SDL_SCANCODE_KP_ENTER, "KPEN"},
    {SDL_SCANCODE_KP_0, "KP0"},     {SDL_SCANCODE_KP_PERIOD, "KPDL"}, {SDL_SCANCODE_KP_EQUALS, "KPEQ"},
    {SDL_SCANCODE_MUTE, "MUTE"},    {SDL_SCANCODE_VOLUMEDOWN, "VOL-"}, {SDL_SCANCODE_VOLUMEUP, "VOL+"},
};

SDL_Scancode controls_keyAt(const char* place) {
  // The server's names are four bytes that need not end in a zero, so at most four are compared.
  // Two names may lead to one scancode, as COMP and MENU do.
  for (const auto& k : kKeyPlaces)
    if (std::strncmp(place, k.place, 4) == 0) return k.scancode;
  return SDL_SCANCODE_UNKNOWN;
}

#ifdef TDB_HAVE_X11
// The keys of `keymap` (the X server's bit per key, or null: the keyboard as it is now) that are
// down, into `down`.
static bool xKeysOf(Display* d, const char* keymap, uint8_t* down) {
  // No map parts are asked for: the description is needed for its keycode range and to receive the
  // names.
  XkbDescPtr xkb = d ? XkbGetMap(d, 0, XkbUseCoreKbd) : nullptr;
  if (!xkb) return false;
  bool named = XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names && xkb->names->keys;
  if (named) {
    char now[32];
    if (!keymap) {
      XQueryKeymap(d, now);
      keymap = now;
    }
    // Cleared after the names have arrived, so `down` is left as it was when the function returns
    // false.
    std::memset(down, 0, SDL_NUM_SCANCODES);
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code && kc < 256; kc++) {
      // One bit for each of 256 keycodes, lowest first: keycode 38 is bit 6 of byte 4.
      if (!(keymap[kc / 8] & (1 << (kc % 8)))) continue;
      SDL_Scancode sc = controls_keyAt(xkb->names->keys[kc].name);
      if (sc != SDL_SCANCODE_UNKNOWN) down[sc] = 1;
    }
  }
  XkbFreeKeyboard(xkb, 0, True);
  return named;
}

// The X server's own event an SDL_SYSWMEVENT carries, or null.
static const XEvent* xEventOf(const SDL_Event* e) {
  // SDL leaves these events off by default, so until SDL_EventState enables them, the functions
  // built on this one find nothing.
  if (e->type != SDL_SYSWMEVENT || !e->syswm.msg || e->syswm.msg->subsystem != SDL_SYSWM_X11) return nullptr;
  return &e->syswm.msg->msg.x11.event;
}

static bool xKeysDown(SDL_Window* window, uint8_t* down) {
  SDL_SysWMinfo info;
  return platform_xWindowOf(window, &info) && xKeysOf(info.info.x11.display, nullptr, down);
}
// A pointer, so that another source of the key state can be put in its place.
bool (*controls_systemKeys)(SDL_Window*, uint8_t*) = xKeysDown;

// The X server sends KeymapNotify right after the focus or the pointer enters, with the keys
// already down at that moment.
bool controls_keysAtFocus(const SDL_Event* e, uint8_t* down) {
  const XEvent* x = xEventOf(e);
  return x && x->type == KeymapNotify && xKeysOf(x->xany.display, x->xkeymap.key_vector, down);
}

bool controls_keyboardTaken(const SDL_Event* e) {
  // (an X client's grab of the keyboard moves the focus away in the grab's own mode: SDL lets it by)
  const XEvent* x = xEventOf(e);
  // Focus changes during a grab bear another mode, NotifyWhileGrabbed, and do not count.
  return x && x->type == FocusOut && x->xfocus.mode == NotifyGrab;
}

bool controls_pointerTaken(const SDL_Event* e) {
  // (SDL tells nothing of a grab's crossings: to it the pointer has not left the window)
  const XEvent* x = xEventOf(e);
  // Both modes are needed: the grab's start and its end each send crossings.
  return x && (x->type == EnterNotify || x->type == LeaveNotify) &&
         (x->xcrossing.mode == NotifyGrab || x->xcrossing.mode == NotifyUngrab);
}

bool controls_buttonAnywhere(const SDL_Event* e) {
  // (SDL asks the X input extension for every button's raw event on the root window, and those come
  // whoever has the pointer grabbed; the wheel's turns are buttons there too)
  const XEvent* x = xEventOf(e);
  if (!x || x->type != GenericEvent) return false;
  const XGenericEventCookie& c = x->xcookie;
  if (c.evtype != XI_RawButtonPress && c.evtype != XI_RawButtonRelease) return false;
  // (another extension's events may bear the same numbers: the cookie names its extension by the
  // server's number for it)
  int opcode = 0, first = 0, error = 0;
  return c.display && XQueryExtension(c.display, "XInputExtension", &opcode, &first, &error) && c.extension == opcode;
}

// Copies what controls_isAlt needs out of the event, so the key can still be judged later. `key`
// is unchanged when the result is false.
bool controls_keyPressOf(const SDL_Event* e, ControlsKeyPress* key) {
  const XEvent* x = xEventOf(e);
  if (!x || x->type != KeyPress) return false;
  *key = {x->xkey.display, x->xkey.keycode, x->xkey.state};
  return true;
}

bool controls_isAlt(const ControlsKeyPress& key) {
  Display* d = static_cast<Display*>(key.display);
  // (asked of the server at each press: the layout may have been switched since the last one)
  XkbDescPtr xkb = d ? XkbGetMap(d, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd) : nullptr;
  // When the server gives no map or no symbol, the key counts as Alt.
  if (!xkb) return true;
  // What the key gives alone in the layout's group of the moment, which the event's state tells.
  unsigned mods = 0;
  KeySym sym = NoSymbol;
  // Builds a state with the group but no modifiers. Otherwise a held Shift could change the symbol
  // found.
  unsigned group = XkbBuildCoreState(0, XkbGroupForCoreState(key.state));
  bool named = XkbTranslateKeyCode(xkb, KeyCode(key.keycode), group, &mods, &sym) && sym != NoSymbol;
  XkbFreeKeyboard(xkb, 0, True);
  // A right Alt that the layout uses to reach third-level characters gives another symbol and so
  // is not Alt.
  return !named || sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R;
}

// The mode is not looked at, so focus returning at the end of a grab counts as well as an ordinary
// change.
bool controls_keyboardGiven(const SDL_Event* e, SDL_Window* window) {
  const XEvent* x = xEventOf(e);
  if (!x || x->type != FocusIn || x->xfocus.detail == NotifyInferior) return false;  // (from a window inside it)
  SDL_SysWMinfo info;
  // (a window the system gives no name of its own, as on SDL's dummy driver, is taken to be it)
  return !platform_xWindowOf(window, &info) || x->xfocus.window == info.info.x11.window;
}
#else
// Without X11 these report that nothing was seen, and controls_isAlt gives the same answer as its
// X11 form does when the layout cannot be read.
bool (*controls_systemKeys)(SDL_Window*, uint8_t*) = [](SDL_Window*, uint8_t*) { return false; };
bool controls_keyboardTaken(const SDL_Event*) { return false; }
bool controls_pointerTaken(const SDL_Event*) { return false; }
bool controls_buttonAnywhere(const SDL_Event*) { return false; }
bool controls_keyboardGiven(const SDL_Event*, SDL_Window*) { return false; }
bool controls_keysAtFocus(const SDL_Event*, uint8_t*) { return false; }
bool controls_keyPressOf(const SDL_Event*, ControlsKeyPress*) { return false; }
bool controls_isAlt(const ControlsKeyPress&) { return true; }
#endif

static uint16_t rawMask(int player) {
  bool kb;
  int slot;
  controls_resolve(player, &kb, &slot);
  uint16_t m = 0;
  // SDL updates this state while it handles events, so they have to be pumped before the players
  // are read.
  if (kb) m |= controls_gameKeys(SDL_GetKeyboardState(nullptr));
  // The slot may be -1, or a chosen one with no controller in it; either way it adds no buttons.
  if (slot >= 0 && slot < CONTROLS_SLOTS && pads[slot]) m |= controls_padMask(pads[slot]);
  return m;
}

uint16_t controls_player(int player) { return controls_clean(rawMask(player & 1)); }
// Merged before cleaning, so left from one player and right from the other cancel out.
uint16_t controls_everything() { return controls_clean(rawMask(0) | rawMask(1)); }

// An invalid player or slot changes nothing, but the slot may be empty for now. Two players cannot
// both choose one source: if player 1 takes slot 0 from player 0, player 0 goes back to automatic.
void controls_choose(int player, InputKind kind, int pad) {
  if (player < 0 || player > 1) return;
  if (kind == SRC_PAD && (pad < 0 || pad >= CONTROLS_SLOTS)) return;
  g_playerInput[player] = {kind, kind == SRC_PAD ? pad : 0};
  InputSource& other = g_playerInput[player ^ 1];
  if ((kind == SRC_PAD && other.kind == SRC_PAD && other.pad == pad) ||
      (kind == SRC_KEYBOARD && other.kind == SRC_KEYBOARD))
    other = {SRC_AUTO, 0};
}

// Controllers are counted from 1 in the text and from 0 inside; controls_fromText turns this back.
void controls_toText(int player, char* out, int size) {
  const InputSource& s = g_playerInput[player & 1];
  if (s.kind == SRC_KEYBOARD) std::snprintf(out, size_t(size), "keyboard");
  else if (s.kind == SRC_PAD) std::snprintf(out, size_t(size), "controller %d", s.pad + 1);
  else std::snprintf(out, size_t(size), "auto");
}

// Just the start of the text is compared, so what follows the word does not matter. Text that
// names no known source leaves the choice as it is.
void controls_fromText(int player, const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  if (std::strncmp(text, "keyboard", 8) == 0) {
    if (player == 0 || player == 1) controls_choose(player, SRC_KEYBOARD, 0);
  } else if (std::strncmp(text, "controller", 10) == 0) {
    const char* p = text + 10;
    while (*p == ' ' || *p == '\t') p++;
    int n = 0, digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 3) n = n * 10 + (*p++ - '0'), digits++;
    if (digits && n >= 1 && n <= 8) controls_choose(player, SRC_PAD, n - 1);
  } else if (std::strncmp(text, "auto", 4) == 0) {
    // Writes the array directly, without the range check in controls_choose, so it needs its own.
    if (player == 0 || player == 1) g_playerInput[player] = {SRC_AUTO, 0};
  }
}

// Closes the controllers without setting `changed`, so no change is reported. controls_virtualOnly
// keeps its value.
void controls_reset() {
  std::memset(heldBack, 0, sizeof(heldBack));
  for (SDL_GameController*& p : pads) {
    if (p) SDL_GameControllerClose(p);
    p = nullptr;
  }
  changed = false;
  g_playerInput[0] = g_playerInput[1] = {SRC_AUTO, 0};
}

void controls_setButtons(Snes* snes, uint16_t mask1, uint16_t mask2) {
  for (int b = 0; b < 12; b++) {
    // All 12 buttons are set for both ports each time, so one missing from the mask is released.
    snes_setButtonState(snes, 1, b, (mask1 >> b) & 1);
    snes_setButtonState(snes, 2, b, (mask2 >> b) & 1);
  }
}

// To be called before SDL's joystick part starts, as its drivers look at such hints when they are
// set up.
void onlyVirtualPads() {
  for (const char* hint : {"SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_RAWINPUT", "SDL_XINPUT_ENABLED",
                           "SDL_DIRECTINPUT_ENABLED", "SDL_JOYSTICK_WGI"})
    SDL_SetHint(hint, "0");
  // The hints above do not reach the Linux device driver, so the slots themselves refuse.
  controls_virtualOnly = true;
}

SDL_JoystickID attachVirtualPad() {
  // Six axes, 21 buttons and no hats. The result is the instance ID, which stays the same while
  // the device index may shift.
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 21, 0);
  if (device < 0) return -1;
  return SDL_JoystickGetDeviceInstanceID(device);
}

// ---- The scripted bot ----

uint32_t g_rng = 12345;
static uint16_t botHeld = 0;
static uint32_t botUntil = 0;

// The seed equals the initial value of g_rng, so a run after this repeats the same buttons when it
// asks for the same frames.
void botReset() {
  g_rng = 12345;
  botHeld = 0;
  botUntil = 0;
}

static uint32_t botDraw(uint32_t* x) {
  *x = *x * 1103515245u + 12345u;
  // The low bits of such a generator repeat after short periods, so the upper 16 are used.
  return *x >> 16;
}

// Nothing is pressed for 300 frames. Up to frame 2400, Start and B take turns every 20 frames,
// each for two frames. From then on play is random. Random choices depend on earlier calls, so the
// frames have to be asked for in order from the reset.
uint16_t botButtons(uint32_t frame) {
  static const int8_t dirs[5] = {-1, BTN_LEFT, BTN_RIGHT, BTN_UP, BTN_DOWN};
  static const uint8_t buttons[6] = {BTN_B, BTN_Y, BTN_A, BTN_X, BTN_L, BTN_R};
  if (frame < 300) return 0;
  if (frame < 2400) {
    uint32_t m = frame % 40;
    if (m <= 1) return 1u << BTN_START;
    if (m == 20 || m == 21) return 1u << BTN_B;
    return 0;
  }
  uint32_t m = frame % 1200;
  // Comes before the hold test, so Start interrupts a held choice, which goes on afterwards if its
  // time is not over.
  if (m == 0 || m == 1 || m == 30 || m == 31) return 1u << BTN_START;
  if (frame < botUntil) return botHeld;
  // Draws work on a copy that is stored at the end. Three to five are made, and their order
  // decides all later choices, so adding or moving one changes the whole run.
  uint32_t x = g_rng;
  uint16_t result = 0;
  botHeld = 0;
  // A direction is tried 70 times in 100, and one of the five entries is none, so about 56 in 100
  // choices have one.
  if (botDraw(&x) % 100 <= 69) {
    int d = dirs[botDraw(&x) % 5];
    if (d >= 0) result |= uint16_t(1u << d);
  }
  if (botDraw(&x) % 3 != 0) result |= uint16_t(1u << buttons[botDraw(&x) % 6]);
  botHeld = result;
  uint32_t hold = botDraw(&x) % 27;
  g_rng = x;
  // A choice lasts 4 to 30 frames. Drawn at frame 2402 with a hold of 10, it stays through 2415,
  // and frame 2416 draws again.
  botUntil = frame + 4 + hold;
  return result;
}

void applyBot(Snes* snes, uint32_t frame) {
  uint16_t m = botButtons(frame);
  // Both pads get the same buttons.
  controls_setButtons(snes, m, m);
}
