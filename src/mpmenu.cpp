// The menu bar of the game window and its commands.
#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>

#include "src/mp_ui.h"

// Menus by index: the bar, its two popups, and one popup per player.
enum { kBar = 0, kMultiplayer = 1, kControllers = 2, kPlayer1 = 3, kMenus = 5 };

// Items refer to their popup by its index here, in `sub`, and rebuilding only resets each count
// and refills in place, so pointers into this array stay valid for the whole run.
static mp_menu menus[kMenus];
// Null until mp_build_menus has run once and never cleared again, so it doubles as the test for
// whether there are menus at all.
static const mp_menu* menubar = nullptr;
static const mp_menu* ctlmenu = nullptr;

// The attached bar: the window it is drawn in and whether it is shown (not in full screen).
struct mp_bar {
  SDL_Window* window;
  mp_gui gui;
  bool shown;
};
// There is one bar, and its address is the handle that mp_attach gives out; a handle therefore
// keeps the same value when the bar is attached again.
static mp_bar bar;
static bool attached = false;

const mp_menu* mp_menu_at(int index) { return index >= 0 && index < kMenus ? &menus[index] : nullptr; }
const mp_menu* mp_menubar() { return menubar; }
const mp_menu* mp_ctlmenu() { return ctlmenu; }
bool mp_menu_shown() { return attached && bar.shown; }

// Text too long for the item is cut, and an item beyond MP_MENU_ITEMS is dropped silently. `sub`
// is the index of the popup the item opens, -1 for none.
static void add(int menu, int id, const char* text, bool checked = false, bool grey = false, int sub = -1) {
  mp_menu& m = menus[menu];
  if (m.count == MP_MENU_ITEMS) return;
  mp_item& it = m.items[m.count++];
  it = {};
  it.id = id;
  std::snprintf(it.text, sizeof(it.text), "%s", text);
  it.checked = checked;
  it.grey = grey;
  it.sub = sub;
}

static void separator(int menu) {
  add(menu, 0, "");
  menus[menu].items[menus[menu].count - 1].separator = true;
}

// Fills the popup of player p, counted from 0, and appends the line that opens it to the
// Controllers popup. That one must have been emptied by the caller, and the order of calls is the
// order of its lines.
static void buildPlayer(int p) {
  int menu = kPlayer1 + p;
  menus[menu].count = 0;
  int kind = 0, pad = 0;
  mp_controls.choice(p, &kind, &pad);
  // Each player has a block of 32 identifiers, which mp_event_command takes apart again: player 1
  // with slot 3 gets 2100 + 32 + 2 + 3 = 2137.
  int base = MP_ID_CONTROLLER + 32 * p;
  add(menu, base, p == 0 ? "Automatic: keyboard + the first free controller" : "Automatic: the next free controller",
      kind == 0);
  add(menu, base + 1, "Keyboard", kind == 1);
  separator(menu);
  bool anyPad = false;
  for (int k = 0; k < 8; k++) {
    const char* name = mp_controls.pad_name(k);
    bool chosen = kind == 2 && pad == k;
    // An empty slot is left out unless it is the chosen one, which stays listed so that the check
    // mark does not vanish when the controller is unplugged.
    if (!chosen && !name) continue;
    char text[200];
    std::snprintf(text, sizeof(text), "Controller %d: %s", k + 1, name ? name : "(not connected)");
    add(menu, base + 2 + k, text, chosen);
    anyPad = true;
  }
  if (!anyPad) add(menu, 0, "(no controller connected)", false, true);

  // The label tells what the choice comes to at present, not the choice itself: on automatic, with
  // the keyboard and slot 0 resolved, it starts "keyboard + Controller 1".
  bool keyboard = false;
  int slot = -1;
  mp_controls.resolve(p, &keyboard, &slot);
  const char* slotName = slot >= 0 ? mp_controls.pad_name(slot) : nullptr;
  char label[160];
  if (slotName)
    std::snprintf(label, sizeof(label), "%sController %d (%s)", keyboard ? "keyboard + " : "", slot + 1, slotName);
  else if (keyboard)
    std::snprintf(label, sizeof(label), "keyboard");
  else if (kind == 2)
    std::snprintf(label, sizeof(label), "Controller %d (not connected)", pad + 1);
  else
    std::snprintf(label, sizeof(label), "no controller");
  char text[200];
  std::snprintf(text, sizeof(text), "Player &%d:  %s", p + 1, label);
  add(kControllers, 0, text, false, false, menu);
}

static void buildControllers() {
  menus[kControllers].count = 0;
  buildPlayer(0);
  buildPlayer(1);
  separator(kControllers);
  add(kControllers, 0, "Online: both choices control your own player", false, true);
}

void mp_build_menus(int online) {
  // Emptying every menu first lets this run again, as on each attach, without doubling the items.
  for (mp_menu& m : menus) m.count = 0;
  add(kMultiplayer, MP_ID_HOST, "&Host a game...");
  add(kMultiplayer, MP_ID_JOIN, "&Join a game...");
  if (online) {
    separator(kMultiplayer);
    add(kMultiplayer, MP_ID_LEAVE, "&Leave and play offline");
  }
  add(kBar, 0, "&Multiplayer", false, false, kMultiplayer);
  add(kBar, 0, "&Controllers", false, false, kControllers);
  ctlmenu = &menus[kControllers];
  menubar = &menus[kBar];
  buildControllers();
}

mp_handle mp_attach(SDL_Window* window, int online) {
  SDL_Renderer* ren = window ? SDL_GetRenderer(window) : nullptr;
  if (!ren) return nullptr;
  // The old gui is closed before `bar` is wiped, as its state would be lost otherwise. If opening
  // the new one then fails, no bar is attached.
  if (attached) {
    mp_gui_close(&bar.gui);
    attached = false;
  }
  bar = {};
  if (!mp_gui_open(&bar.gui, window, ren)) return nullptr;
  mp_gui_activate(&bar.gui);
  mp_build_menus(online);
  bar.window = window;
  bar.shown = true;
  attached = true;
  return &bar;
}

mp_owner_view mp_bar_view(mp_handle owner) {
  if (owner && attached && owner == &bar) return {bar.window, &bar.gui};
  return {nullptr, nullptr};
}

mp_owner_view mp_window_view(SDL_Window* window) { return mp_bar_view(window && window == bar.window ? &bar : nullptr); }

// Rebuilds the Controllers popup and both player popups; the bar and the Multiplayer popup stay as
// they were built.
void mp_refresh_controllers(mp_handle handle) {
  if (!menubar) return;
  buildControllers();
}

void mp_show_menu(mp_handle handle, int show) {
  if (!handle || !menubar) return;
  static_cast<mp_bar*>(handle)->shown = show != 0;
}

int mp_bar_height(mp_handle handle) {
  if (!handle || !attached || !bar.shown || handle != &bar) return 0;
  return mp_gui_menubar_height(&bar.gui);
}

int mp_menu_open(mp_handle handle) {
  if (!handle || !attached || !bar.shown || handle != &bar) return 0;
  return mp_gui_popup_open(&bar.gui);
}

// Unlike mp_menu_open, this does not ask whether the bar is shown, so popups can be closed after
// it has been hidden too.
void mp_close_menus(mp_handle handle) {
  if (handle && attached && handle == &bar) mp_gui_close_popups(&bar.gui);
}

void mp_close_inner_menu(mp_handle handle) {
  if (handle && attached && handle == &bar) mp_gui_close_inner(&bar.gui);
}

void mp_render(mp_handle handle) {
  if (!handle || !attached) return;
  if (!bar.shown) {
    mp_gui_drop_input(&bar.gui);  // nothing is drawn that could take it
    return;
  }
  mp_gui_begin(&bar.gui, 0, 0);
  mp_gui_draw_menubar(menubar);
  mp_gui_end(&bar.gui);
}

// Menu commands travel as system-window events of our own kind: marked by this version
// triple, the identifier in the message's first word.
static const SDL_version kCommandMark = {'T', 'D', 'B'};
// Lies above the 16 bits of the identifier, so both share one int. mp_event_command answers
// MP_NONE to a command that carries it.
constexpr int kFromControl = 0x40000000;

void mp_post_command(int id, bool control) {
  SDL_SysWMmsg msg;
  SDL_zero(msg);
  msg.version = kCommandMark;
  msg.subsystem = SDL_SYSWM_UNKNOWN;
  msg.msg.dummy = (id & 0xFFFF) | (control ? kFromControl : 0);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_SYSWMEVENT;
  e.syswm.msg = &msg;  // the queue keeps its own copy
  SDL_PushEvent(&e);
}

// True for the system's own window messages, false for those mp_post_command made. The event must
// not be null here.
bool mp_system_event(const SDL_Event* e) {
  return e->type == SDL_SYSWMEVENT && e->syswm.msg &&
         std::memcmp(&e->syswm.msg->version, &kCommandMark, sizeof(kCommandMark)) != 0;
}

// `player` and `choice` may be null, and are written only when the result is MP_CONTROLLER.
int mp_event_command(const SDL_Event* e, int* player, int* choice) {
  if (!e || e->type != SDL_SYSWMEVENT || !e->syswm.msg) return MP_NONE;
  const SDL_SysWMmsg* m = e->syswm.msg;
  if (m->subsystem != SDL_SYSWM_UNKNOWN || std::memcmp(&m->version, &kCommandMark, sizeof(kCommandMark)) != 0 ||
      (m->msg.dummy & kFromControl))
    return MP_NONE;
  int id = m->msg.dummy & 0xFFFF;
  // Two blocks of 32, identifiers 2100 to 2163: 2137 leaves 37, which is player 1 and choice 5,
  // that is slot 3.
  if (id - MP_ID_CONTROLLER >= 0 && id - MP_ID_CONTROLLER < 64) {
    if (player) *player = (id - MP_ID_CONTROLLER) / 32;
    if (choice) *choice = (id - MP_ID_CONTROLLER) % 32;
    return MP_CONTROLLER;
  }
  switch (id) {
    case MP_ID_HOST: return MP_HOST;
    case MP_ID_JOIN: return MP_JOIN;
    case MP_ID_LEAVE: return MP_LEAVE;
    case MP_ID_TEST: return MP_TESTCMD;
    default: return MP_NONE;
  }
}

void dump_menu(const mp_menu* m, int depth) {
  if (!m) return;
  for (int i = 0; i < m->count; i++) {
    const mp_item& it = m->items[i];
    if (it.separator) continue;
    char text[240];
    std::snprintf(text, sizeof(text), "%s", it.text);
    std::printf("  %*s%s %s%s\n", 2 * depth, "", it.checked ? "[x]" : "   ", text, it.grey ? "  (grey)" : "");
    // Popups are printed below the item that opens them, two columns further in; the recursion
    // ends because the player popups open nothing.
    if (it.sub >= 0) dump_menu(mp_menu_at(it.sub), depth + 1);
  }
}

// Prints the state at once but only queues the commands: the test command first, then the
// controller choice, which a negative player leaves out.
void mp_post_testcmd(mp_handle handle, int player, int choice) {
  bool has = handle && attached && menubar;
  int w = 0, h = 0;
  // The client area is what the bar leaves of the window, as with a native menu bar.
  if (handle && attached) SDL_GetWindowSize(bar.window, &w, &h);
  h -= mp_bar_height(handle);
  std::printf("window: menu bar %s, client area %ldx%ld\n", has ? "attached" : "MISSING", static_cast<long>(w),
              static_cast<long>(h));
  if (has) dump_menu(menubar, 0);
  mp_post_command(MP_ID_TEST, false);
  if (player >= 0) mp_post_command(MP_ID_CONTROLLER + 32 * player + choice, false);
}
