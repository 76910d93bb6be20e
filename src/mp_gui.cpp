// Drawing the menus and dialogs with Dear ImGui on the game's SDL renderer.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/controls.h"
#include "src/mp_imgui_sdl.h"
#include "src/platform.h"
#include "src/mp_ui.h"

static mp_gui* active = nullptr;   // the context that receives window input
static mp_gui* drawing = nullptr;  // the context of the frame being drawn
static int watchers = 0;

// Forgets the oldest waiting input.
static void dequeue(mp_gui* g) {
  g->head = (g->head + 1) % MP_INPUT_QUEUE;
  g->queued--;
}

static void enqueue(mp_gui* g, const mp_input& in) {
  if (g->queued == MP_INPUT_QUEUE) dequeue(g);  // not drawn for long: the oldest goes
  g->queue[(g->head + g->queued++) % MP_INPUT_QUEUE] = in;
}

static bool anyPopup() { return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel); }

// The keyboard navigation is on a menu of the main bar (an arrow left a menu for the bar).
static bool onBar(const ImGuiContext& c) {
  return c.NavWindow && c.NavLayer == ImGuiNavLayer_Menu && c.NavWindow->Name &&
         !std::strcmp(c.NavWindow->Name, "##MainMenuBar");
}

// A menu of the bar is open, or the keyboard is on the bar, as the last frame left it.
static bool menusOpen(mp_gui* g) {
  if (!g->ctx) return false;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g->ctx);
  bool open = anyPopup() || onBar(*g->ctx);
  ImGui::SetCurrentContext(prev);
  return open;
}

// The letter an item's text marks with '&' ("&Host a game..." marks h), 0 for none.
static int marked(const char* text) {
  for (const char* p = text; *p; p++) {
    if (*p != '&') continue;
    if (p[1] != '&') return std::tolower(static_cast<unsigned char>(p[1]));
    p++;
  }
  return 0;
}

// The letter or digit a key types, as its layout names it; 0 for other keys.
static int keyLetter(int sym) { return (sym >= 'a' && sym <= 'z') || (sym >= '0' && sym <= '9') ? sym : 0; }

// The item of the menu shown at `depth` that marks `letter` (and can be chosen), or -1.
static int itemMarking(const mp_gui* g, int depth, int letter) {
  const mp_menu* m = depth < g->shownDepth ? g->shownMenu[depth] : nullptr;
  for (int i = 0; letter && m && i < m->count; i++)
    if (!m->items[i].separator && !m->items[i].grey && marked(m->items[i].text) == letter) return i;
  return -1;
}

// Whether a key other than `scancode` is down, as the window's events have told.
static bool otherKeyDown(const mp_gui* g, int scancode) {
  for (int sc = 1; sc < SDL_NUM_SCANCODES; sc++)
    if (g->keyDown[sc] && sc != scancode) return true;
  return false;
}

static bool altKey(int scancode) { return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT; }

// As a key comes (before the play loop hears of it): F10, Alt alone and Alt with a letter the bar
// marks count as an open menu at once, so the game gets none of them; Alt alone is recognised
// when it goes up with nothing between, and pressed with no other key down (Shift then Alt
// switches the keyboard's layout). AltGr is no Alt.
static void barKeyCame(mp_gui* g, mp_input* in) {
  bool alt = altKey(in->scancode) && !g->altGr[in->scancode];
  bool opens = false;
  if (in->down) {
    g->altAlone = alt && !g->focusCame && !otherKeyDown(g, in->scancode);
    in->toggle = in->scancode == SDL_SCANCODE_F10;
    opens = in->toggle || (!alt && in->alt && itemMarking(g, 0, keyLetter(in->sym)) >= 0);
  } else if (alt && g->altAlone) {
    g->altAlone = false;
    in->toggle = opens = true;
  }
  if (opens && !menusOpen(g)) g->opening = 10;
}

// Alt alone that has not reached a frame yet opens nothing after all: its release came as the
// window lost the keyboard (SDL lets go of every key then), or as it got it back from a window
// manager that took it for Alt+Tab.
static void cancelAltAlone(mp_gui* g) {
  g->altAlone = false;
  for (int i = 0; i < g->queued; i++) {
    mp_input& in = g->queue[(g->head + i) % MP_INPUT_QUEUE];
    if (in.toggle && !in.text && !in.click && !in.down && altKey(in.scancode)) {
      in.toggle = false;
      g->opening = 0;
    }
  }
}

static bool systemKeys(const mp_gui* g, uint8_t* down);

// The window has got the keyboard, as the window system tells it the moment it comes, with the
// keys down at that moment (`down`; null: asked for now): a key down then that SDL never saw go
// down was pressed for another window, and its repeats come here as presses (SDL tells the first
// as one). A dialog or a box takes none of them, nor their text, until the key is released. (SDL
// tells of the focus later, and not at all when the keyboard comes back within a moment of
// leaving, by when the repeats may be here already.)
static void holdAway(mp_gui* g, const uint8_t* down) {
  g->keymapDue = false;
  uint8_t system[SDL_NUM_SCANCODES];
  if (!down && !systemKeys(g, system)) return;
  if (!down) down = system;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if (down[sc] && !state[sc]) g->heldAway[sc] = true;
}

void mp_gui_input(mp_gui* g, const SDL_Event* e) {
  mp_input in = {};
  // (the window system's word on a key going down is for the event SDL makes of it, the next one)
  ControlsKeyPress told = g->keyTold;
  g->keyTold = {};
  if (controls_keyPressOf(e, &g->keyTold)) return;
  if (controls_keyboardTaken(e)) {
    cancelAltAlone(g);
    return;
  }
  // An Alt that went with a drag another client took the pointer for (a window manager moving the
  // window by Alt and the left button, keeping no keyboard from it): not Alt alone.
  if (controls_pointerTaken(e)) {
    g->altAlone = false;
    return;
  }
  // Nor is one that went with a button or the wheel anywhere, whichever client took it (a window
  // manager's Alt and a click on the frame, Alt and the wheel zooming the screen): the window may
  // be told nothing else, or only after the Alt went up.
  if (g->altAlone && controls_buttonAnywhere(e)) {
    g->altAlone = false;
    return;
  }
  if (g->modal && controls_keyboardGiven(e, g->win)) {
    g->keymapDue = true;
    return;
  }
  uint8_t atFocus[SDL_NUM_SCANCODES];
  if (g->keymapDue && controls_keysAtFocus(e, atFocus)) {
    holdAway(g, atFocus);
    return;
  }
  // (the keys at that moment not told, a key comes first: they are asked for)
  if (g->keymapDue && (e->type == SDL_KEYDOWN || e->type == SDL_TEXTINPUT)) holdAway(g, nullptr);
  if (e->type == SDL_TEXTINPUT) {
    if (g->typing && g->heldAway[g->typing]) return;
    // Typed text queues up until a frame is drawn, with the key that typed it (the window
    // system sends the text right after the key's press): text that comes before a dialog
    // opens is the dialog's, unless its key was the one that opened it.
    in.text = true;
    in.scancode = g->typing;
    std::snprintf(in.chars, sizeof(in.chars), "%s", e->text.text);
    enqueue(g, in);
    return;
  }
  if (e->type == SDL_KEYDOWN || e->type == SDL_KEYUP) {
    int sc = e->key.keysym.scancode;
    if (sc <= 0 || sc >= SDL_NUM_SCANCODES) return;
    if (e->type == SDL_KEYDOWN) g->typing = sc;
    else if (g->typing == sc) g->typing = 0;
    g->keyDown[sc] = e->type == SDL_KEYDOWN;
    // Whether an Alt key is an Alt goes by the layout as it goes down.
    if (e->type == SDL_KEYDOWN && !e->key.repeat) g->altGr[sc] = altKey(sc) && !controls_isAlt(told);
    if (g->heldAway[sc]) {
      if (e->type == SDL_KEYDOWN) return;
      g->heldAway[sc] = false;
    }
    // A held key's repeats: the interface repeats held keys itself.
    if (e->key.repeat) return;
    in.down = e->type == SDL_KEYDOWN;
    in.scancode = sc;
    in.sym = e->key.keysym.sym;
    in.mod = e->key.keysym.mod;
    in.alt = ((in.mod & KMOD_LALT) && !g->altGr[SDL_SCANCODE_LALT]) ||
             ((in.mod & KMOD_RALT) && !g->altGr[SDL_SCANCODE_RALT]);
    if (!g->modal) barKeyCame(g, &in);
    enqueue(g, in);
    return;
  }
  // A box's window getting the keyboard (a window manager gives it once the box is shown) is where
  // the box starts for the keyboard: what came before was for the window that had it. (What is
  // typed for a dialog before its window has the keyboard is the dialog's.)
  // (a context drawn without a window is handed its own events)
  bool gained = e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
                (!g->win || e->window.windowID == SDL_GetWindowID(g->win));
  if (gained && g->modal && !g->text) {
    mp_gui_drop_input(g);
    g->keys = 0;
    std::memset(g->pressedHere, 0, sizeof(g->pressedHere));
  }
  // A dialog's window getting the keyboard back: a key down then that it never saw pressed was
  // pressed for another window, as for a box (what was typed for it meanwhile stays its own).
  if (gained && g->modal) g->faced = true;
  if (gained) g->focusCame = true;
  // A click or the wheel between an Alt going down and up: not Alt alone, nor is one that moved or
  // resized the window; nor is the window losing the keyboard before the Alt up has reached a frame.
  if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP || e->type == SDL_MOUSEWHEEL) g->altAlone = false;
  bool reshaped = e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_MOVED ||
                                                 e->window.event == SDL_WINDOWEVENT_RESIZED ||
                                                 e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
  if (reshaped && (!g->win || e->window.windowID == SDL_GetWindowID(g->win))) g->altAlone = false;
  if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) cancelAltAlone(g);
  Uint32 id = g->win ? SDL_GetWindowID(g->win) : 0;
  if (e->type == SDL_MOUSEMOTION && id && e->motion.windowID == id) {
    g->pointerIn = true;
    g->pointerX = e->motion.x;
    g->pointerY = e->motion.y;
  }
  bool here = g->win && (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) && e->button.windowID == id;
  if (here) {
    g->pointerIn = true;
    g->pointerX = e->button.x;
    g->pointerY = e->button.y;
  }
  if (e->type == SDL_WINDOWEVENT && id && e->window.windowID == id && e->window.event == SDL_WINDOWEVENT_LEAVE)
    g->pointerIn = false;
  // A click in the window gives it the keyboard, also where no window manager would.
  if (here && e->type == SDL_MOUSEBUTTONDOWN) g->clicked = true;
  // Keys typed after a click (on the menu item that opens a dialog, in a field) wait for the
  // frame that sees it.
  if (here) {
    in.click = true;
    enqueue(g, in);
  }
  if (e->type == SDL_TEXTEDITING || !g->win) return;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g->ctx);
  ImGui_ImplSDL2_ProcessEvent(e);
  ImGui::SetCurrentContext(prev);
}

// Window input reaches the interface as SDL queues it, whoever drains the queue. Keys and text
// wait in order for the next frames; the rest (the mouse) goes to the interface at once.
static int feed(void*, SDL_Event* e) {
  if (active && active->win) mp_gui_input(active, e);
  return 0;
}

// A key the interface does nothing with when pressed: a letter, digit or sign without Ctrl
// (it arrives as typed text), or one no control of the interface reads.
static bool inert(const ImGuiIO& io, const mp_input& in) {
  bool command = (in.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
  bool mapped = false;
  for (int k = 0; k < ImGuiKey_COUNT && !mapped; k++) mapped = io.KeyMap[k] == in.scancode;
  bool shortcut = in.scancode >= SDL_SCANCODE_A && in.scancode <= SDL_SCANCODE_Z;  // Ctrl+A, C, V, X, Y, Z
  bool modifier = in.scancode >= SDL_SCANCODE_LCTRL && in.scancode <= SDL_SCANCODE_RGUI;
  return !modifier && (!mapped || (shortcut && !command));
}

// What a key of the bar does (`open`: a menu is open or the keyboard is on the bar): F10 or Alt
// alone opens the bar's first menu, or closes every menu; a letter chooses the item that marks
// it in the deepest open menu, or on the bar when none is open.
static void takeBarKey(mp_gui* g, bool open, int letter, bool toggle) {
  if (toggle) {
    if (open) g->closePopups = true;
    else g->press = g->shownDepth > 0 ? g->shownIds[0][0] : 0;
    return;
  }
  int depth = open && g->shownDepth > 1 ? g->shownDepth - 1 : 0;
  int i = itemMarking(g, depth, letter);
  if (i >= 0) g->press = g->shownIds[depth][i];
}

// Hands the waiting input to the frame about to start, as much as it can see: a key that
// already changed in this frame, and typed text next to an edit key (either way), wait for the
// next one, so every press and its order reach the interface. `keys`: whether presses are
// wanted at all (the bar with no menu open takes none; releases always count); `wait`: presses
// wait for a later frame. Returns the arrow key that went down (it ends the frame's input), or 0.
static int trickle(mp_gui* g, bool keys, bool wait) {
  ImGuiIO& io = ImGui::GetIO();
  int arrow = 0;
  bool changed[SDL_NUM_SCANCODES] = {};
  bool anyKey = false, anyText = false;
  for (; g->queued > 0; dequeue(g)) {
    const mp_input& in = g->queue[g->head];
    if (in.click) {
      if (anyKey || anyText) break;
      dequeue(g);
      break;
    }
    if (in.text) {
      // Nothing takes text but a dialog's field, nor the text of a key held from before it.
      if (!g->text || (in.scancode && !g->pressedHere[in.scancode])) continue;
      // (nor while the keyboard is on its way to a field: the one it leaves would take it)
      if (anyKey || wait) break;
      // Typed while the field that takes it is still getting the keyboard (a dialog just
      // opened, a field just refilled): it waits for it, a few frames at most.
      const ImGuiContext& c = *ImGui::GetCurrentContext();
      bool field = c.ActiveId != 0 && c.ActiveId == c.InputTextState.ID;
      if (!field && g->textWait++ < 10) break;
      g->textWait = 0;
      io.AddInputCharactersUTF8(in.chars);
      anyText = true;
      continue;
    }
    bool isDown = in.scancode < IM_ARRAYSIZE(io.KeysDown) && io.KeysDown[in.scancode];
    // A key held from before this context had the keyboard: its press (a repeat the window takes
    // for one as it gets the keyboard) is none here; its release frees it.
    if (g->heldBefore[in.scancode]) {
      if (!in.down) g->heldBefore[in.scancode] = false;
      continue;
    }
    g->pressedHere[in.scancode] = in.down;
    if (!in.down && in.scancode == g->walkKey) g->walkKey = 0;
    // The bar's own keys: F10 and Alt alone, and a letter an item marks (with a menu open, or
    // with Alt). Each lands before the next key, as a move does.
    int letter = keyLetter(in.sym);
    bool barKey = !g->modal && (in.toggle || (in.down && letter && (keys || in.alt)));
    if (barKey) {
      if (anyKey || anyText || wait) break;
      if (!in.down) io.KeysDown[in.scancode] = false;  // Alt alone, going up
      takeBarKey(g, keys, letter, in.toggle);
      dequeue(g);
      break;
    }
    // Alt+Return is full screen wherever the player is, and nothing else: the play loop takes it
    // in the game and its menus, a dialog or a box hands it on.
    if (in.down && mp_fullscreen_key(in.scancode, in.mod)) {
      if (g->modal) g->keys |= MP_KEY_FULLSCREEN;
      continue;
    }
    if (isDown == in.down) continue;  // no change: a release of a key never given, say
    // Escape in the menus is the play loop's: it closes the innermost one (mp_gui_close_inner).
    if (in.down && (!keys || inert(io, in) || (!g->modal && in.scancode == SDL_SCANCODE_ESCAPE))) continue;
    if (changed[in.scancode] || anyText || (in.down && wait)) break;
    // A key is seen with the modifiers it came with (Ctrl+A, even with the Ctrl let go first): a
    // change of theirs after another key waits for the next frame.
    bool shift = in.mod & KMOD_SHIFT, ctrl = in.mod & KMOD_CTRL, super = in.mod & KMOD_GUI;
    if (anyKey && (io.KeyShift != shift || io.KeyCtrl != ctrl || io.KeySuper != super)) break;
    // Tab in a dialog goes from control to control in the dialog's own order (the interface's
    // own Tab knows only its fields); it lands at the next frame, as a move does.
    if (g->modal && in.scancode == SDL_SCANCODE_TAB) {
      g->keys |= (in.mod & KMOD_SHIFT) ? MP_KEY_BACKTAB : MP_KEY_TAB;
      dequeue(g);
      break;
    }
    changed[in.scancode] = anyKey = true;
    io.KeysDown[in.scancode] = in.down;
    io.KeyShift = shift;
    io.KeyCtrl = ctrl;
    io.KeySuper = super;
    // Alt stays off: the interface would take it for its own menu key.
    io.KeyAlt = false;
    if (in.down && (in.scancode == SDL_SCANCODE_RETURN || in.scancode == SDL_SCANCODE_KP_ENTER))
      g->keys |= MP_KEY_ENTER;
    if (in.down && in.scancode == SDL_SCANCODE_ESCAPE) g->keys |= MP_KEY_ESCAPE;
    if (in.down && in.scancode == SDL_SCANCODE_SPACE) g->keys |= MP_KEY_SPACE;
    // A move lands at the next frame: what follows an arrow waits for it (Return picks the
    // item moved to).
    if (in.down && in.scancode >= SDL_SCANCODE_RIGHT && in.scancode <= SDL_SCANCODE_UP) {
      arrow = in.scancode;
      dequeue(g);
      break;
    }
    // So does what follows a key that chooses in a menu: it may be for the dialog it opens.
    bool chooses = in.scancode == SDL_SCANCODE_RETURN || in.scancode == SDL_SCANCODE_KP_ENTER ||
                   in.scancode == SDL_SCANCODE_SPACE;
    if (in.down && chooses && !g->modal) {
      dequeue(g);
      break;
    }
  }
  return arrow;
}

bool mp_fullscreen_key(int scancode, Uint16 mod) {
  return (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (mod & KMOD_ALT);
}

int mp_gui_pending(mp_gui* g) { return g->queued; }

void mp_gui_drop_input(mp_gui* g) {
  g->head = g->queued = 0;
  g->altAlone = g->focusCame = false;
  g->opening = g->walkKey = 0;
}

static const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
};

bool mp_gui_open(mp_gui* g, SDL_Window* win, SDL_Renderer* ren) {
  *g = {};
  if (!ren) return false;
  IMGUI_CHECKVERSION();
  ImGuiContext* prev = ImGui::GetCurrentContext();
  g->ctx = ImGui::CreateContext();
  g->win = win;
  g->ren = ren;
  ImGui::SetCurrentContext(g->ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written beside the program
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  bool font = false;
  for (const char* path : kFonts) {
    if (FILE* f = std::fopen(path, "rb")) {
      std::fclose(f);
      font = io.Fonts->AddFontFromFileTTF(path, 15.0f) != nullptr;
      if (font) break;
    }
  }
  if (!font) io.Fonts->AddFontDefault();
  bool ok = (!win || ImGui_ImplSDL2_InitForSDLRenderer(win)) && mp_imgui_renderer_init(ren);
  // The keys by SDL scancode, as the window's own backend maps them, with or without a window.
  static const struct { int key; SDL_Scancode sc; } keyMap[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},     {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},             {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},             {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},             {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  for (const auto& k : keyMap) io.KeyMap[k.key] = k.sc;
  if (!ok) {
    if (win && io.BackendPlatformUserData) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(g->ctx);
    ImGui::SetCurrentContext(prev == g->ctx ? nullptr : prev);
    *g = {};
    return false;
  }
  if (win) {
    // Once: a restart of SDL's events forgets the watch, and the count with it would not know.
    SDL_DelEventWatch(feed, nullptr);
    SDL_AddEventWatch(feed, nullptr);
    // The window system's own events come too (the interface looks for a window manager taking
    // the keyboard, which SDL does not tell); they stay on for whoever pumps the queue next.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !std::strcmp(driver, "x11")) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    watchers++;
  }
  ImGui::SetCurrentContext(prev ? prev : g->ctx);
  return true;
}

void mp_gui_close(mp_gui* g) {
  if (!g->ctx) return;
  if (active == g) active = nullptr;
  if (drawing == g) drawing = nullptr;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g->ctx);
  mp_imgui_renderer_shutdown();
  if (g->win) {
    ImGui_ImplSDL2_Shutdown();
    if (--watchers == 0) SDL_DelEventWatch(feed, nullptr);
  }
  ImGui::DestroyContext(g->ctx);
  ImGui::SetCurrentContext(prev == g->ctx ? nullptr : prev);
  *g = {};
}

// Whether a press of the key waits in the queue, not handed to the interface yet.
static bool pressWaiting(const mp_gui* g, int scancode) {
  for (int i = 0; i < g->queued; i++) {
    const mp_input& in = g->queue[(g->head + i) % MP_INPUT_QUEUE];
    if (!in.text && !in.click && in.down && in.scancode == scancode) return true;
  }
  return false;
}

// The keys the system holds down as the window sees them, where it can tell more than SDL.
static bool systemKeys(const mp_gui* g, uint8_t* down) { return g->win && controls_systemKeys(g->win, down); }

// Keys down now that g never saw pressed, nor waits to hand on, were pressed for another window.
static void holdUnseen(mp_gui* g) {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  uint8_t system[SDL_NUM_SCANCODES];
  bool told = systemKeys(g, system);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if ((state[sc] || (told && system[sc])) && !g->pressedHere[sc] && !pressWaiting(g, sc)) g->heldBefore[sc] = true;
}

void mp_gui_activate(mp_gui* g) {
  active = g;
  if (!g || !g->ctx) return;
  // What is down now was pressed for something else, unless its press is still on its way here.
  std::memset(g->pressedHere, 0, sizeof(g->pressedHere));
  std::memset(g->heldBefore, 0, sizeof(g->heldBefore));
  std::memset(g->heldAway, 0, sizeof(g->heldAway));
  // (the events of the keys meanwhile went to another context)
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) g->keyDown[sc] = state[sc] != 0;
  g->keymapDue = false;
  holdUnseen(g);
  g->landing = true;
  g->walkKey = 0;
  ImGuiContext* prev = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(g->ctx);
  std::memset(ImGui::GetIO().KeysDown, 0, sizeof(ImGui::GetIO().KeysDown));
  ImGui::SetCurrentContext(prev);
}
mp_gui* mp_gui_active() { return active; }

void mp_gui_shown(mp_gui* g) {
  mp_gui_drop_input(g);
  g->keys = 0;
  mp_gui_activate(g);
}

int mp_gui_take_keys(mp_gui* g) {
  int keys = g->keys;
  g->keys = 0;
  return keys;
}

// Whether Left (step -1) or Right (+1) in the open menus leaves them: Left from a menu of the bar
// (from a submenu it goes back to the menu it came from), Right from an item that opens no submenu.
static bool leavesMenus(const mp_gui* g, const ImGuiContext& ctx, int step) {
  int depth = 0;  // of the menu the keyboard is in: 1 for a menu of the bar
  for (int i = 0; i < ctx.OpenPopupStack.Size; i++)
    if (ctx.OpenPopupStack[i].Window && ctx.OpenPopupStack[i].Window == ctx.NavWindow) depth = i + 1;
  if (step < 0) return depth <= 1;
  const mp_menu* m = depth < g->shownDepth ? g->shownMenu[depth] : nullptr;
  for (int i = 0; m && i < m->count; i++)
    if (g->shownIds[depth][i] == ctx.NavId && ctx.NavId) return m->items[i].sub < 0 || m->items[i].grey;
  return true;
}

// The bar's keyboard for the frame about to start: an open menu has it and drives the
// interface's own navigation (arrows move, Return or Space chooses), F10, Alt alone and the
// marked letters open and choose, as on a window system's menu bar; otherwise the bar takes no
// key presses.
static void menuKeys(mp_gui* g) {
  ImGuiIO& io = ImGui::GetIO();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  bool popup = anyPopup();
  bool menu = popup || onBar(ctx);
  if (menu) io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  else io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
  if (popup || g->opening > 0) g->opening = popup ? 0 : g->opening - 1;
  // Left and Right reach the interface as one press at a time; held, they are pressed again
  // here at the keyboard's pace (the interface's own repeat would take a held Right out of a
  // submenu and leave the bar closed).
  if (g->walkKey) io.KeysDown[g->walkKey] = false;
  if (!menu) g->walkKey = 0;
  // A move still on its way (to the next item, round to the first, into a menu just opened or
  // over to the bar's next menu) lands before another key.
  bool moving = ctx.NavMoveSubmitted || ctx.NavMoveForwardToNextFrame || ctx.NavInitRequest;
  bool settling = (menu || g->highlight > 0) && (moving || g->highlight > 0 || (popup && ctx.NavId == 0));
  // (never for long: a menu that cannot settle does not keep the keys from it)
  g->settling = settling ? g->settling + 1 : 0;
  int arrow = trickle(g, menu, settling && g->settling <= 10);
  if (arrow == SDL_SCANCODE_LEFT || arrow == SDL_SCANCODE_RIGHT) {
    g->walkKey = arrow;
    g->walkHeld = 0;
  } else if (g->walkKey && !arrow && !settling) {
    g->walkHeld += io.DeltaTime;
    if (g->walkHeld >= io.KeyRepeatDelay) {
      g->walkHeld -= io.KeyRepeatRate;
      io.KeysDown[g->walkKey] = true;
      arrow = g->walkKey;
    }
  }
  // A menu opened with the pointer shows no chosen item: the first Down goes to its first one.
  bool upDown = arrow == SDL_SCANCODE_UP || arrow == SDL_SCANCODE_DOWN;
  if (menu && upDown && ctx.NavDisableHighlight && ctx.NavWindow) {
    ctx.NavId = 0;
    ctx.NavWindow->NavRectRel[ctx.NavLayer] = ImRect();
  }
  std::memset(io.NavInputs, 0, sizeof(io.NavInputs));
  bool choose = menu && (io.KeysDown[SDL_SCANCODE_RETURN] || io.KeysDown[SDL_SCANCODE_KP_ENTER]);
  // Left or Right out of the menus goes on to the bar's next menu, which opens as the last closes
  // (in the same frame, as on a window system's menu bar); past either end of the bar, the one at
  // the other end does.
  int step = arrow == SDL_SCANCODE_RIGHT ? 1 : arrow == SDL_SCANCODE_LEFT ? -1 : 0;
  int from = g->shownDepth > 1 ? g->shownOpen[0] : -1, n = g->shownMenu[0] ? g->shownMenu[0]->count : 0;
  if (popup && step && from >= 0 && n > 1 && leavesMenus(g, ctx, step)) {
    io.KeysDown[arrow] = false;  // the interface's own move would close the menu and stop on the bar
    g->switchTo = g->shownIds[0][(from + step + n) % n];
  }
  if (choose) io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
  // An item the keyboard chose is pressed in the coming frame; a menu it opens shows its first
  // item chosen once it has one, as a menu opened from the keyboard does.
  if (g->press) {
    ImGui::ActivateItem(g->press);
    g->press = 0;
    g->highlight = 10;
  } else if (g->highlight > 0) {
    g->highlight = popup && ctx.NavId ? 0 : g->highlight - 1;
    if (!g->highlight && popup && ctx.NavId) ctx.NavDisableHighlight = false;
  }
  if (g->highlight > 0) ctx.NavDisableMouseHover = true;
}

// A key held from before that SDL has up: only the system tells when it is released (pressed
// before the window had the keyboard, SDL never saw it go down, nor will it see it go up).
static void freeReleased(mp_gui* g) {
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  bool unseen = false;
  for (int sc = 0; sc < SDL_NUM_SCANCODES && !unseen; sc++) unseen = (g->heldBefore[sc] || g->heldAway[sc]) && !state[sc];
  if (!unseen) return;
  uint8_t system[SDL_NUM_SCANCODES];
  bool told = systemKeys(g, system);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++) {
    if (state[sc] || (told && system[sc])) continue;
    g->heldBefore[sc] = g->heldAway[sc] = false;
  }
}

void mp_gui_begin(mp_gui* g, int width, int height) {
  ImGui::SetCurrentContext(g->ctx);
  drawing = g;
  ImGuiIO& io = ImGui::GetIO();
  if (g->clicked && g->win && SDL_GetKeyboardFocus() != g->win) SDL_SetWindowInputFocus(g->win);
  g->clicked = g->focusCame = false;
  if (g->win) {
    ImGui_ImplSDL2_NewFrame();
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(g->win, &w, &h);
    // The renderer's own output size: the game's logical scaling is set aside while drawing.
    SDL_GetRendererOutputSize(g->ren, &pw, &ph);
    if (w > 0 && h > 0) io.DisplayFramebufferScale = ImVec2(static_cast<float>(pw) / w, static_cast<float>(ph) / h);
    // The pointer as SDL tracks it inside the window: the desktop-wide position is not kept
    // up to date everywhere (virtual displays, some compositors).
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    bool in = SDL_GetMouseFocus() == g->win;
    if (!in && g->pointerIn) mx = g->pointerX, my = g->pointerY;
    io.MousePos = in || g->pointerIn ? ImVec2(static_cast<float>(mx), static_cast<float>(my))
                                     : ImVec2(-FLT_MAX, -FLT_MAX);
  } else {
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = 1.0f / 60.0f;
  }
  // (nothing else clears them where there is no window)
  std::memset(io.NavInputs, 0, sizeof(io.NavInputs));
  if (g->faced) holdUnseen(g);
  g->faced = false;
  freeReleased(g);
  if (g->modal) {
    // A dialog or a box: the arrows move the keyboard's frame from control to control, each
    // press once the one before has landed (never for long).
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    g->settling = g->landing ? g->settling + 1 : 0;
    trickle(g, true, g->landing && g->settling <= 10);
  } else {
    menuKeys(g);
  }
  if (io.DeltaTime <= 0) io.DeltaTime = 1e-4f;
  ImGui::NewFrame();
  ImGuiContext& ctx = *ImGui::GetCurrentContext();
  if (g->closePopups) {
    g->closePopups = false;
    g->closeInner = 0;
    g->switchTo = 0;
    if (ctx.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
    ImGui::FocusWindow(nullptr);  // nor does the keyboard stay on the bar
  }
  // Escape: the innermost menu closes; the last one takes the keyboard off the bar with it.
  for (; g->closeInner > 0; g->closeInner--) {
    g->switchTo = 0;
    if (ctx.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(ctx.OpenPopupStack.Size - 1, true);
    if (ctx.OpenPopupStack.Size == 0) ImGui::FocusWindow(nullptr);
  }
  g->switched = g->switchTo;
  if (g->switchTo) {
    ImGui::OpenPopupEx(g->switchTo, ImGuiPopupFlags_None);  // in place of the one open
    g->switchTo = 0;
    g->highlight = 10;
  }
}

bool mp_gui_popup_open(mp_gui* g) {
  if (!g->ctx) return false;
  ImGui::SetCurrentContext(g->ctx);
  // Also on the way from one menu of the bar to the next, and from the key that opens one.
  return anyPopup() || onBar(*g->ctx) || g->opening > 0;
}

void mp_gui_close_popups(mp_gui* g) { g->closePopups = true; }
void mp_gui_close_inner(mp_gui* g) { g->closeInner++; }

void mp_gui_end(mp_gui* g) {
  ImGui::Render();
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(g->ren, &lw, &lh);
  if (lw) SDL_RenderSetLogicalSize(g->ren, 0, 0);
  mp_imgui_render(ImGui::GetDrawData());
  if (lw) SDL_RenderSetLogicalSize(g->ren, lw, lh);
}

// "&Host a game..." is shown as "Host a game..."; "&&" stands for one '&'. Where it is wider than
// `room` (0: any width) its end gives way to "...". The item's identity is its place, whatever the
// text shows.
static void label(const mp_item& it, int index, float room, char* out, size_t size) {
  size_t o = 0;
  for (const char* p = it.text; *p && o + 1 < size; p++) {
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') p++;
    out[o++] = *p;
  }
  out[o] = 0;
  if (room > 0 && ImGui::CalcTextSize(out).x > room) {
    const float dots = ImGui::CalcTextSize("...").x;
    while (o > 0 && ImGui::CalcTextSize(out, out + o).x + dots > room) {
      do o--;
      while (o > 0 && (static_cast<unsigned char>(out[o]) & 0xC0) == 0x80);  // a character at a time
    }
    std::snprintf(out + o, size - o, "...");
    o = std::strlen(out);
  }
  std::snprintf(out + o, size - o, "###%d", index);
}

// The width a popup menu takes beside its widest label (the check mark's column and the margins).
static float menuChrome() {
  const ImGuiStyle& style = ImGui::GetStyle();
  return 2 * style.WindowPadding.x + style.ItemSpacing.x + std::floor(ImGui::GetFontSize() * 1.2f) + 2;
}

static float widestLabel(const mp_menu* m) {
  float w = 0;
  char text[220];
  for (int i = 0; m && i < m->count; i++) {
    if (m->items[i].separator) continue;
    label(m->items[i], i, 0, text, sizeof(text));
    w = std::max(w, ImGui::CalcTextSize(text, nullptr, true).x);
  }
  return w;
}

// How a menu of the bar and its submenus fit the window side by side, so that a submenu never
// covers the menu it came from: the room for their labels, and how much further left than the
// window's right edge the menu must end to leave its submenus room on its right.
struct MenuFit {
  float room[MP_MENU_DEPTH];
  float shift;
};

static MenuFit fitMenu(const mp_menu* m) {
  MenuFit fit = {};
  const ImGuiStyle& style = ImGui::GetStyle();
  float chrome = menuChrome(), overlap = style.ItemInnerSpacing.x;
  float avail = ImGui::GetIO().DisplaySize.x - 2 * style.DisplaySafeAreaPadding.x - 2;
  float own = widestLabel(m) + chrome, sub = 0;
  for (int i = 0; m && i < m->count; i++)
    if (m->items[i].sub >= 0) sub = std::max(sub, widestLabel(mp_menu_at(m->items[i].sub)) + chrome);
  float together = sub > 0 ? own + sub - overlap : own;
  // Too wide for the window: both give up the same share of their width.
  float scale = together > avail ? std::max(0.0f, avail / together) : 1.0f;
  if (scale < 1) {
    fit.room[1] = std::max(1.0f, own * scale - chrome);
    fit.room[2] = std::max(1.0f, sub * scale - chrome);
  }
  if (sub > 0) fit.shift = sub * scale - overlap;
  return fit;
}

// The items of menu m at `depth` (0: the bar), each remembered for the keyboard; `room` for the
// labels of the menus below the bar (0: any width).
static void drawItems(const mp_menu* m, int depth, const float* room = nullptr) {
  mp_gui* g = depth < MP_MENU_DEPTH ? drawing : nullptr;
  if (g) {
    g->shownMenu[depth] = m;
    g->shownOpen[depth] = -1;
    g->shownDepth = depth + 1;
  }
  for (int i = 0; m && i < m->count; i++) {
    const mp_item& it = m->items[i];
    if (it.separator) {
      ImGui::Separator();
      continue;
    }
    char text[220];
    label(it, i, room && depth < MP_MENU_DEPTH ? room[depth] : 0, text, sizeof(text));
    if (it.sub >= 0) {
      MenuFit fit = {};
      if (depth == 0) fit = fitMenu(mp_menu_at(it.sub));
      // A menu of the bar is placed within the window less its submenus' room: the interface
      // then finds that room on its right.
      ImGuiViewport* screen = ImGui::GetMainViewport();
      float width = screen->Size.x;
      screen->Size.x = std::max(1.0f, width - fit.shift);
      // A menu of the bar opened in place of another (Left or Right) takes the size it had when
      // last shown: it is drawn at once, not a frame later once it has measured itself.
      bool instead = g && depth == 0 && g->switched && g->switched == ImGui::GetID(text) && g->barMenuSize[i][0] > 0;
      if (instead) ImGui::SetNextWindowSize(ImVec2(g->barMenuSize[i][0], g->barMenuSize[i][1]));
      bool open = ImGui::BeginMenu(text, !it.grey);
      screen->Size.x = width;
      if (open) {
        // (its identity was taken while it was closed: it is the same from frame to frame)
        if (g) g->shownOpen[depth] = i;
        if (g && depth == 0) {
          ImGuiWindow* shown = ImGui::GetCurrentWindow();
          if (instead) shown->Hidden = false;
          if (!shown->Hidden) {
            g->barMenuSize[i][0] = shown->Size.x;
            g->barMenuSize[i][1] = shown->Size.y;
          }
        }
        drawItems(mp_menu_at(it.sub), depth + 1, depth == 0 ? fit.room : room);
        ImGui::EndMenu();
      } else if (g) {
        g->shownIds[depth][i] = ImGui::GetItemID();
      }
    } else {
      bool chosen = ImGui::MenuItem(text, nullptr, it.checked, !it.grey);
      if (g) g->shownIds[depth][i] = ImGui::GetItemID();
      if (chosen && it.id) mp_post_command(it.id, false);
    }
  }
}

int mp_gui_menubar_height(mp_gui* g) {
  ImGui::SetCurrentContext(g->ctx);
  // The bar's font is the atlas's first, known before any frame has been drawn.
  const ImFontAtlas* fonts = ImGui::GetIO().Fonts;
  float size = fonts->Fonts.Size > 0 ? fonts->Fonts[0]->FontSize : 13.0f;
  return static_cast<int>(std::ceil(size + 2 * ImGui::GetStyle().FramePadding.y));
}

void mp_gui_draw_menubar(const mp_menu* bar) {
  if (!bar) return;
  if (ImGui::BeginMainMenuBar()) {
    drawItems(bar, 0);
    ImGui::EndMainMenuBar();
  }
}

// ---- Dialogs and boxes ---------------------------------------------------------------------

constexpr float kButtonWidth = 90;

// Where a dialog or a box may lie, in the interface's coordinates: the part of the window that
// the screen's usable area shows (a window larger than the screen, or partly off it, keeps its
// dialogs where they can be seen), less a margin when there is room for one.
static ImRect dialogArea() {
  ImVec2 size = ImGui::GetIO().DisplaySize;
  ImRect area(ImVec2(0, 0), size);
  SDL_Window* win = drawing ? drawing->win : nullptr;
  SDL_Rect usable;
  int d = win ? SDL_GetWindowDisplayIndex(win) : -1;
  if (d >= 0 && SDL_GetDisplayUsableBounds(d, &usable) == 0) {
    int wx = 0, wy = 0;
    platform_windowPosition(win, &wx, &wy);
    ImRect seen(ImVec2(float(usable.x - wx), float(usable.y - wy)),
                ImVec2(float(usable.x + usable.w - wx), float(usable.y + usable.h - wy)));
    seen.ClipWithFull(area);
    if (seen.GetWidth() >= 1 && seen.GetHeight() >= 1) area = seen;
  }
  float margin = std::min(8.0f, std::min(area.GetWidth(), area.GetHeight()) / 16);
  area.Expand(-margin);
  return area;
}

// A dialog's or a box's window: centred in the area, at most `width` wide (narrower where the
// area is), as high as its contents or the area, which it then scrolls.
static bool beginFitted(const char* name, bool* open, ImGuiWindowFlags flags, float width) {
  ImRect area = dialogArea();
  float w = std::max(1.0f, std::min(width, area.GetWidth()));
  ImGui::SetNextWindowPos(area.GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSizeConstraints(ImVec2(w, 0), ImVec2(w, std::max(1.0f, area.GetHeight())));
  return ImGui::Begin(name, open, flags | ImGuiWindowFlags_AlwaysAutoResize);
}

// The keyboard's frame is on the item just drawn (moved there by the keyboard, not the pointer).
static bool framed() { return ImGui::IsItemFocused() && !ImGui::GetCurrentContext()->NavDisableHighlight; }

static void command(mp_dlg* d, int id, int code = MP_BN_CLICKED) { d->proc(d, MP_WM_COMMAND, id, code); }

// The keyboard's frame goes onto the item just drawn, from wherever it was (a field that had the
// keyboard takes no more of it).
static void frameItem() {
  ImGui::ClearActiveID();
  ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
  ImGui::GetCurrentContext()->NavDisableHighlight = false;
}

// A push button of a dialog; with the keyboard's frame on it, Return presses it.
static bool button(mp_dlg* d, const char* text, int id) {
  bool pressed = ImGui::Button(text, ImVec2(kButtonWidth, 0));
  if (d->tabTo == id) {
    frameItem();
    d->tabTo = 0;
  }
  if (framed()) d->button = d->at = id;
  return pressed;
}

// Edit fields: digits only where asked; text the dialog put in a field that takes the keyboard is
// all selected, so that what the player types replaces it.
struct Field {
  mp_dlg* d;
  int id;
  bool digits;
};

static int fieldCallback(ImGuiInputTextCallbackData* data) {
  const Field* f = static_cast<const Field*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter)
    return f->digits && !(data->EventChar >= '0' && data->EventChar <= '9');
  mp_dlg* d = f->d;
  if (d->selectAll == f->id) {
    data->SelectionStart = 0;
    data->SelectionEnd = data->CursorPos = data->BufTextLen;
    d->selectAll = 0;
  } else if (d->keepCaret == f->id && d->caretOf == f->id) {
    data->SelectionStart = std::min(d->caret[0], data->BufTextLen);
    data->SelectionEnd = std::min(d->caret[1], data->BufTextLen);
    data->CursorPos = std::min(d->caret[2], data->BufTextLen);
  }
  d->keepCaret = 0;
  d->caretOf = f->id;
  d->caret[0] = data->SelectionStart;
  d->caret[1] = data->SelectionEnd;
  d->caret[2] = data->CursorPos;
  return 0;
}

// The clipboard as a field's paste asks for it: its text as the field takes it (printable
// characters, digits alone in a digits field), where the dialog finds it fits. The interface
// pastes nothing of a text that does not fit, but drops the selection it was to replace.
struct Paste {
  const Field* field;
  const char* (*get)(void* user);
  void (*set)(void* user, const char* text);
  void* user;
  std::string text;
};

static const char* pasted(void* data) {
  Paste* p = static_cast<Paste*>(data);
  const char* clip = p->get ? p->get(p->user) : nullptr;
  if (!clip) return nullptr;
  p->text.clear();
  for (const char* at = clip; *at;) {
    unsigned c = 0;
    at += std::max(1, ImTextCharFromUtf8(&c, at, nullptr));
    if (c < 0x20 || c == 0x7F || c > IM_UNICODE_CODEPOINT_MAX || (p->field->digits && (c < '0' || c > '9'))) continue;
    char one[5];
    p->text += ImTextCharToUtf8(one, c);
  }
  // The field keeps all but its selection, which the paste replaces.
  const ImGuiInputTextState& st = ImGui::GetCurrentContext()->InputTextState;
  int from = std::min(st.Stb.select_start, st.Stb.select_end), to = std::max(st.Stb.select_start, st.Stb.select_end);
  int kept = st.CurLenA - ImTextCountUtf8BytesFromStr(st.TextW.Data + from, st.TextW.Data + to);
  int room = std::max(0, st.BufCapacityA - 1 - kept);
  mp_dlg_paste(p->field->d, p->field->id, p->text.data(), static_cast<size_t>(room));
  p->text.resize(std::strlen(p->text.c_str()));
  return p->text.c_str();
}

static void copied(void* data, const char* text) {
  const Paste* p = static_cast<const Paste*>(data);
  if (p->set) p->set(p->user, text);
}

// An edit field (`shown`: its text is shown, to select and copy, and typing changes nothing);
// the procedure hears of the user's changes as the window system tells them.
static void edit(mp_dlg* d, int id, char* buf, size_t size, float width, bool digits, bool shown = false) {
  char name[16];
  std::snprintf(name, sizeof(name), "##%d", id);
  char* drawn = d->drawn[id - MP_IDC_ADDRESS];
  // The procedure wrote the field that has the keyboard (a game found fills it): the field
  // shows its own copy while it has the keyboard, so it takes it again with the new text.
  if (ImGui::GetActiveID() == ImGui::GetID(name) && std::strcmp(drawn, buf) != 0) {
    ImGui::ClearActiveID();
    d->refocus = id;
  }
  ImGui::SetNextItemWidth(width);
  if (d->tabTo == id) {
    d->refocus = id;
    d->tabTo = 0;
  }
  if (d->refocus == id) {
    ImGui::SetKeyboardFocusHere();
    d->refocus = 0;
    if (d->keepCaret != id) d->selectAll = id;
  }
  Field f = {d, id, digits};
  ImGuiInputTextFlags flags = ImGuiInputTextFlags_CallbackAlways;
  if (digits) flags |= ImGuiInputTextFlags_CallbackCharFilter;
  if (shown) flags |= ImGuiInputTextFlags_ReadOnly;
  ImGuiIO& io = ImGui::GetIO();
  Paste paste = {&f, io.GetClipboardTextFn, io.SetClipboardTextFn, io.ClipboardUserData, {}};
  io.GetClipboardTextFn = pasted;
  io.SetClipboardTextFn = copied;
  io.ClipboardUserData = &paste;
  bool changed = ImGui::InputText(name, buf, size, flags, fieldCallback, &f);
  io.GetClipboardTextFn = paste.get;
  io.SetClipboardTextFn = paste.set;
  io.ClipboardUserData = paste.user;
  std::snprintf(drawn, sizeof(d->drawn[0]), "%s", buf);
  // The keyboard's frame moved onto the field: it takes what is typed, as a field does that gets
  // the focus (not when a click just took the keyboard from it: the click's place has it).
  if (framed() && !ImGui::IsItemActive() && !d->refocus && !ImGui::IsMouseClicked(ImGuiMouseButton_Left))
    d->refocus = id;
  if (ImGui::IsItemActive()) {
    d->focus = d->at = id;
    d->clickedAway = false;
    d->restoring = 0;
  }
  if (changed) command(d, id, MP_EN_CHANGE);
}

// A label and a short digits-only field beside it, the fields of a dialog in one column.
static void labelled(mp_dlg* d, const char* text, int id, char* buf, size_t size) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(text);
  // (where the dialog is narrow, closer to the label and shorter)
  float after = ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x;
  float room = ImGui::GetContentRegionMax().x;
  float width = std::min(kButtonWidth, std::max(40.0f, room - after));
  ImGui::SameLine(std::max(after, std::min(190.0f, room - width)));
  edit(d, id, buf, size, width, true);
}

static void drawHost(mp_dlg* d) {
  ImGui::TextWrapped("You are player 1. Your partner joins as player 2 (the game's own 2-player Team mode).");
  ImGui::Spacing();
  ImGui::TextUnformatted("Your address (give it to your partner):");
  // The address the program found, to give to the partner: Copy takes it, typing never changes it.
  edit(d, MP_IDC_ADDRESS, d->address, sizeof(d->address), -(kButtonWidth + ImGui::GetStyle().ItemSpacing.x), false,
       true);
  ImGui::SameLine();
  if (button(d, "Copy", MP_IDC_COPY)) command(d, MP_IDC_COPY);
  ImGui::TextWrapped("%s", d->note);
  ImGui::Spacing();
  labelled(d, "Port:", MP_IDC_PORT, d->port, sizeof(d->port));
  labelled(d, "Input delay (frames):", MP_IDC_DELAY, d->delay, sizeof(d->delay));
}

// The list of games found. With the keyboard's frame in it, Up and Down move the frame from line
// to line and the pick with it, filling the fields; Down from the last line goes on to the address
// field. A line is known by its game, so the frame and the pick stay with their games as the
// list changes.
static void drawList(mp_dlg* d) {
  ImGuiContext& c = *ImGui::GetCurrentContext();
  ImGuiID listId = ImGui::GetID("##1008");
  int framedLine = -1;
  for (int i = 0; i < d->nlines; i++)
    if (d->framed && d->games[i] == d->framed) framedLine = i;
  int target = -1;
  bool tabbed = d->tabTo == MP_IDC_LIST;
  if (tabbed) {
    ImGui::ClearActiveID();
    d->tabTo = 0;
  }
  if (d->nlines > 0 && (c.NavId == listId || d->reframe || tabbed)) {
    // The frame came onto the list as a whole (from the field below, by Tab), or its game left the
    // list: it goes onto the picked line, or the first.
    target = d->sel >= 0 && d->sel < d->nlines ? d->sel : 0;
  } else if (framedLine >= 0 && c.NavWindow && c.NavWindow->ChildId == listId) {
    // From line to line by their order, wherever the interface last saw them.
    bool up = ImGui::IsKeyPressed(SDL_SCANCODE_UP), down = ImGui::IsKeyPressed(SDL_SCANCODE_DOWN);
    if (up || down) ImGui::NavMoveRequestCancel();
    if (down && framedLine == d->nlines - 1) {
      if (ImGui::IsKeyPressed(SDL_SCANCODE_DOWN, false)) d->refocus = MP_IDC_ADDRESS;  // not held on
    } else if (up || down) {
      target = std::max(0, framedLine + (down ? 1 : -1));
    }
  }
  d->reframe = false;
  int onLine = -1;
  if (ImGui::BeginListBox("##1008", ImVec2(-1, 6 * ImGui::GetTextLineHeightWithSpacing()))) {
    for (int i = 0; i < d->nlines; i++) {
      // Each line's text (from the network) is drawn as it is: as a label the interface would
      // take "##" in it for the start of an identifier.
      ImGui::PushID(static_cast<int>(d->games[i]));
      ImVec2 at = ImGui::GetCursorScreenPos();
      // The keyboard's frame on a line not picked (its game is not the one in the fields) is only
      // a frame: the line is not drawn as picked.
      bool frameOnly = d->sel != i && (i == target || (c.NavId == ImGui::GetID("##line") && !c.NavDisableHighlight));
      if (frameOnly) {
        ImGui::PushStyleColor(ImGuiCol_HeaderHovered, 0);
        ImGui::PushStyleColor(ImGuiCol_HeaderActive, 0);
      }
      bool picked = ImGui::Selectable("##line", d->sel == i, ImGuiSelectableFlags_AllowDoubleClick);
      if (frameOnly) ImGui::PopStyleColor(2);
      ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), d->lines[i]);
      ImGuiWindow* list = ImGui::GetCurrentWindow();
      if (i == target) {
        ImGui::FocusWindow(list);
        ImGui::SetFocusID(ImGui::GetItemID(), list);
        c.NavDisableHighlight = false;
        ImGui::ScrollToBringRectIntoView(list, c.LastItemData.Rect);
      }
      if (ImGui::IsItemFocused()) onLine = i;
      if (picked) {
        d->sel = i;
        d->focus = MP_IDC_LIST;
        command(d, MP_IDC_LIST, MP_LBN_SELCHANGE);
        if (ImGui::IsMouseDoubleClicked(0)) command(d, MP_IDC_LIST, MP_LBN_DBLCLK);
      }
      ImGui::PopID();
    }
    ImGui::EndListBox();
  }
  unsigned before = d->framed;
  d->framed = onLine >= 0 ? d->games[onLine] : 0;
  if (onLine < 0) {
    d->reframe = c.NavWindow && c.NavWindow->ChildId == listId;  // its game left the list
    return;
  }
  d->focus = d->at = MP_IDC_LIST;
  // The frame moved by the keyboard from one game to another: that one is picked.
  if (before && before != d->framed && onLine != d->sel && !c.NavDisableHighlight) {
    d->sel = onLine;
    command(d, MP_IDC_LIST, MP_LBN_SELCHANGE);
  }
}

static void drawJoin(mp_dlg* d) {
  ImGui::TextUnformatted(d->heading);
  drawList(d);
  ImGui::Spacing();
  ImGui::TextUnformatted("Host address (filled in when a game is found, you can type another):");
  edit(d, MP_IDC_ADDRESS, d->address, sizeof(d->address), -1, false);
  ImGui::Spacing();
  labelled(d, "Port:", MP_IDC_PORT, d->port, sizeof(d->port));
}

// Buttons at the right end of the row, as many as fit the width.
static void buttonRow(int count) {
  float row = count * kButtonWidth + (count - 1) * ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x - row));
}

// The control Tab (step +1) or Shift+Tab (-1) goes to from the one the keyboard is on, round the
// dialog in its order; the list only when it has a line.
static int tabStop(const mp_dlg* d, int step) {
  static const int host[] = {MP_IDC_ADDRESS, MP_IDC_COPY, MP_IDC_PORT, MP_IDC_DELAY, MP_IDOK, MP_IDCANCEL};
  static const int join[] = {MP_IDC_LIST, MP_IDC_ADDRESS, MP_IDC_PORT, MP_IDOK, MP_IDCANCEL};
  const int* order = d->resource == MP_DLG_JOIN ? join : host;
  int n = d->resource == MP_DLG_JOIN ? IM_ARRAYSIZE(join) : IM_ARRAYSIZE(host);
  int at = step > 0 ? -1 : n;
  for (int i = 0; i < n; i++)
    if (order[i] == d->at) at = i;
  for (int k = 0; k < n; k++) {
    at = (at + step + n) % n;
    if (order[at] != MP_IDC_LIST || d->nlines > 0) return order[at];
  }
  return 0;
}

// The keyboard is still on its way to a control of the window just drawn: it is just opening,
// a field is taking the keyboard, a move or an activation lands in the coming frame.
static bool keyboardLanding() {
  const ImGuiContext& c = *ImGui::GetCurrentContext();
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  return w->Appearing || w->HiddenFramesCannotSkipItems > 0 || c.NavMoveSubmitted || c.NavMoveForwardToNextFrame ||
         c.NavInitRequest || c.NavNextActivateId != 0;
}

// A click that gave no field the keyboard (outside the dialog, on its background, a button, a line
// of the list) leaves it with the field that had it, caret and all; after a line, with the address
// it filled. Once nothing is held (a button pressed on release) and nothing else is on its way.
static void keepKeyboard(mp_dlg* d, bool landing) {
  const ImGuiContext& c = *ImGui::GetCurrentContext();
  if (!d->clickedAway) return;
  if (c.NavJustMovedToId) {  // the keyboard moved the frame since: it stays there
    d->clickedAway = false;
    return;
  }
  if (c.ActiveId || ImGui::IsMouseDown(ImGuiMouseButton_Left) || landing || d->refocus || d->box_open || d->posted ||
      d->result >= 0)
    return;
  d->clickedAway = false;
  if (d->focus == MP_IDC_LIST) {
    d->refocus = d->restoring = MP_IDC_ADDRESS;
  } else if (d->focus >= MP_IDC_ADDRESS && d->focus <= MP_IDC_DELAY) {
    d->refocus = d->restoring = d->focus;
    // (unless it never had the keyboard: then it takes it as it was to)
    if (d->caretOf == d->focus && d->selectAll != d->focus) d->keepCaret = d->focus;
  }
}

// A click, or the button held down from one, while the keyboard is on its way to a field (moved
// there by a key, or going back after a click): the click's place has it (a field, the next line
// of the list, the second click of a double-click), and it goes back to the field once done.
static void clickFirst(mp_dlg* d) {
  ImGuiContext& c = *ImGui::GetCurrentContext();
  bool clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !d->box_open;
  if (clicked) d->clickedAway = true;
  if (!clicked && !(d->restoring && ImGui::IsMouseDown(ImGuiMouseButton_Left))) return;
  if (d->restoring) d->clickedAway = true;
  d->refocus = d->restoring = 0;
  ImGui::NavMoveRequestCancel();
  c.NavActivateId = c.NavActivateInputId = c.NavNextActivateId = 0;
  // (a move landing in this very frame, the opening focus of the first field say, is overtaken:
  // no later move of the keyboard's)
  if (clicked) c.NavJustMovedToId = 0;
}

void mp_gui_draw_dialog(mp_dlg* d, int keys) {
  bool open = true;
  clickFirst(d);
  const char* caption = d->resource == MP_DLG_JOIN ? "Multiplayer - Join a game" : "Multiplayer - Host a game";
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
  d->button = 0;
  bool landing = true;
  if (!d->box_open && (keys & (MP_KEY_TAB | MP_KEY_BACKTAB))) d->tabTo = tabStop(d, keys & MP_KEY_TAB ? 1 : -1);
  if (beginFitted(caption, &open, flags, 520)) {
    ImGui::PushTextWrapPos(0);
    if (d->resource == MP_DLG_JOIN)
      drawJoin(d);
    else
      drawHost(d);
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    ImGui::Separator();
    buttonRow(2);
    if (button(d, d->resource == MP_DLG_JOIN ? "Join" : "Host", MP_IDOK)) command(d, MP_IDOK);
    ImGui::SameLine();
    if (button(d, "Cancel", MP_IDCANCEL)) command(d, MP_IDCANCEL);

    if (d->box_open && !ImGui::IsPopupOpen(d->box_title)) ImGui::OpenPopup(d->box_title);
    ImRect area = dialogArea();
    ImGui::SetNextWindowPos(area.GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (ImGui::BeginPopupModal(d->box_title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      float wrap = std::min(460.0f, area.GetWidth() - 2 * ImGui::GetStyle().WindowPadding.x);
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(kButtonWidth, wrap));
      ImGui::TextUnformatted(d->box_text);
      ImGui::PopTextWrapPos();
      if (ImGui::Button("OK", ImVec2(kButtonWidth, 0)) || (keys & (MP_KEY_ENTER | MP_KEY_ESCAPE | MP_KEY_SPACE))) {
        d->box_open = false;
        d->refocus = d->focus;  // the field being corrected gets the keyboard back
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    } else if (d->result < 0) {
      // The dialog manager's Escape; Return presses the button the frame is on, else the default.
      if (keys & MP_KEY_ESCAPE)
        command(d, MP_IDCANCEL);
      else if ((keys & MP_KEY_ENTER) && d->button && d->button != MP_IDOK)
        command(d, d->button);
      else if (keys & MP_KEY_ENTER)
        d->posted = MP_IDOK;
    }
    landing = keyboardLanding();
    keepKeyboard(d, landing);
  }
  ImGui::End();
  d->tabTo = 0;  // (a control not drawn takes nothing later)
  // A field taking the keyboard moves it itself: a move asked meanwhile would be overtaken.
  if (drawing) drawing->landing = landing || d->refocus != 0 || d->clickedAway;
  if (!open && d->result < 0) command(d, MP_IDCANCEL);  // the close box
}

void mp_gui_draw_box(mp_box* b, int keys) {
  ImGuiIO& io = ImGui::GetIO();
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove;
  bool open = true;
  char name[96];
  std::snprintf(name, sizeof(name), "%s##box", b->title);
  const ImGuiStyle& style = ImGui::GetStyle();
  float textWidth = 460;
  bool shown;
  if (b->ownWindow) {
    // The window of its own carries the title; the box is all of it, once it has its size.
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize;
    if (!b->measuring) {
      ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
      flags &= ~ImGuiWindowFlags_AlwaysAutoResize;
    }
    shown = ImGui::Begin(name, nullptr, flags);
  } else {
    float width = textWidth + 2 * style.WindowPadding.x;
    textWidth = std::min(textWidth, dialogArea().GetWidth() - 2 * style.WindowPadding.x);
    shown = beginFitted(name, &open, flags, width);
  }
  if (shown) {
    const char* yes = b->yes ? b->yes : "OK";
    const char* no = b->no ? b->no : "Cancel";
    // A button is as wide as its words need, and never narrower than the usual one.
    float pad = 2 * style.FramePadding.x;
    float yesW = std::max(kButtonWidth, ImGui::CalcTextSize(yes).x + pad);
    float noW = std::max(kButtonWidth, ImGui::CalcTextSize(no).x + pad);
    float buttons = b->okCancel ? yesW + noW + style.ItemSpacing.x : yesW;
    textWidth = std::max(textWidth, std::max(buttons, 2 * kButtonWidth + style.ItemSpacing.x));
    // A text taller than the box's room (a path of thousands of characters) scrolls, and the
    // buttons stay in view below it.
    float room = (b->ownWindow ? io.DisplaySize.y : dialogArea().GetHeight()) - 2 * style.WindowPadding.y -
                 3 * style.ItemSpacing.y - (b->ownWindow ? 1 : 2) * ImGui::GetFrameHeight();
    room = std::floor(std::max(room, 3 * ImGui::GetTextLineHeightWithSpacing()));
    if (ImGui::CalcTextSize(b->text, nullptr, false, textWidth).y > room) {
      ImGui::BeginChild("##text", ImVec2(textWidth, room));
      ImGui::PushTextWrapPos(0);
      ImGui::TextUnformatted(b->text);
      ImGui::PopTextWrapPos();
      ImGui::EndChild();
    } else {
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + textWidth);
      ImGui::TextUnformatted(b->text);
      ImGui::PopTextWrapPos();
    }
    ImGui::Spacing();
    ImGui::Spacing();
    float right = ImGui::GetCursorPosX() + textWidth;
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - buttons));
    // Return presses the button the keyboard's frame is on, else the first.
    ImGui::BeginDisabled(b->held);
    bool ok = ImGui::Button(yes, ImVec2(yesW, 0));
    bool cancel = false, cancelFramed = false;
    if (b->okCancel) {
      ImGui::SameLine();
      cancel = ImGui::Button(no, ImVec2(noW, 0));
      cancelFramed = framed();
    }
    ImGui::EndDisabled();
    // Space as Return: a box's buttons are all it has.
    bool enter = (keys & (MP_KEY_ENTER | MP_KEY_SPACE)) != 0 && !b->held;
    if (ok || (enter && !cancelFramed)) b->result = 1;
    if (cancel || (enter && cancelFramed)) b->result = 0;
    if ((keys & MP_KEY_ESCAPE) && !b->held) b->result = 0;
    if (!b->ownWindow || b->measuring) {
      b->width = ImGui::GetWindowWidth();
      b->height = ImGui::GetWindowHeight();
    }
    if (drawing) drawing->landing = keyboardLanding();
  }
  ImGui::End();
  b->closed = !open;
  if (!open && !b->held && !b->stillClosing) b->result = 0;  // the close box
}
