// The Host and Join dialogs, their self-test, message boxes and the cartridge-image picker.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/mp_ui.h"
#include "src/netplay.h"
#include "src/platform.h"

static mp_choice ch;
static char last_host[64];
static int edited = 0;
static lan_game found[MP_LIST_LINES];
static int nfound = 0;
// The list has filled the fields with a game (the first heard, or one picked).
static bool picked = false;
static unsigned lastGame = 0;  // the number given to the last game that came into the list

static const char kJoinHeading[] = "Games found on your network and Radmin VPN:";
static const char kNoSearch[] = "Games found: (search not available - another copy is already searching)";
static const char kPortBox[] = "The port must be between 1 and 65535.";
static const char kAddressBox[] = "Type the host's address, or wait for the game to appear in the list.";
static const char kSpacesBox[] =
    "An address has no spaces: type the host's address without them, or wait for the game to appear in the list.";
static const char kIpv6Box[] =
    "IPv6 addresses are not taken: type the host's IPv4 address or its name, or wait for the game to appear in the "
    "list.";

void mp_dialog_prepare(int port, int delay, const char* lastHost) {
  ch = {};
  ch.delay = delay;
  ch.port = port;
  std::snprintf(last_host, sizeof(last_host), "%s", lastHost ? lastHost : "");
}

const mp_choice* mp_dialog_choice() { return &ch; }

unsigned mp_field_uint(const char* text) {
  unsigned long long v = 0;
  if (!*text) return 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > UINT_MAX) return 0;
  }
  return static_cast<unsigned>(v);
}

static bool portInRange(unsigned port) { return port >= 1 && port <= 65535; }

static void setUint(char* field, size_t size, unsigned v) { std::snprintf(field, size, "%u", v); }

static void box(mp_dlg* d, const char* title, const char* text) {
  d->box_open = true;
  std::snprintf(d->box_title, sizeof(d->box_title), "%s", title);
  std::snprintf(d->box_text, sizeof(d->box_text), "%s", text);
}

void host_proc(mp_dlg* d, int msg, int id, int code) {
  if (msg == MP_WM_INITDIALOG) {
    int radmin = 0;
    lan_best_address(d->address, sizeof(d->address), &radmin);
    std::snprintf(d->note, sizeof(d->note), "%s",
                  radmin ? "Radmin VPN found: your partner will see this game in the Join list."
                         : "No Radmin VPN found: this is your network address. A partner on another network needs "
                           "Radmin VPN or a forwarded TCP port.");
    setUint(d->port, sizeof(d->port), static_cast<unsigned>(ch.port));
    setUint(d->delay, sizeof(d->delay), static_cast<unsigned>(ch.delay));
    // The port is what a player comes to change; the address is there to be given on.
    d->focus = d->refocus = MP_IDC_PORT;
    return;
  }
  if (msg != MP_WM_COMMAND) return;
  if (id == MP_IDC_COPY) {
    SDL_SetClipboardText(d->address);  // nothing happens when there is no clipboard
  } else if (id == MP_IDOK) {
    unsigned port = mp_field_uint(d->port);
    unsigned delay = mp_field_uint(d->delay);
    if (!portInRange(port)) return box(d, "Host a game", kPortBox);
    ch.mode = MP_HOST;
    ch.port = static_cast<int>(port);
    ch.delay = delay < 1 ? 1 : delay > 30 ? 30 : static_cast<int>(delay);
    d->result = 1;
  } else if (id == MP_IDCANCEL) {
    d->result = 0;
  }
}

void mp_plain_text(const char* text, char* out, int size) {
  if (size <= 0) return;
  int o = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    char piece[8];
    if (*p >= 0x20 && *p < 0x7F) piece[0] = static_cast<char>(*p), piece[1] = 0;
    else if (*p == '\n') std::snprintf(piece, sizeof(piece), "\\n");
    else if (*p == '\t') std::snprintf(piece, sizeof(piece), "\\t");
    else if (*p == '\r') std::snprintf(piece, sizeof(piece), "\\r");
    else std::snprintf(piece, sizeof(piece), "\\x%02x", *p);
    int len = static_cast<int>(std::strlen(piece));
    if (o + len >= size) break;  // an escape is never cut in two
    std::memcpy(out + o, piece, static_cast<size_t>(len));
    o += len;
  }
  out[o] = 0;
}

static bool sameGame(const lan_game& a, const lan_game& b) { return std::strcmp(a.addr, b.addr) == 0 && a.port == b.port; }

static void showGame(mp_dlg* d, int i) {
  std::snprintf(d->address, sizeof(d->address), "%s", found[i].addr);
  setUint(d->port, sizeof(d->port), static_cast<unsigned>(found[i].port));
  picked = true;
}

// The length of the space at p (in UTF-8), 0 where none is: tabs and line ends, and the spaces a
// page copied from the web brings (the no-break space among them), are spaces too.
static size_t spaceAt(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  if (*u == ' ' || *u == '\t' || *u == '\r' || *u == '\n') return 1;
  if (u[0] == 0xC2 && u[1] == 0xA0) return 2;                                  // no-break space
  if (u[0] == 0xE2 && u[1] == 0x80 && ((u[2] >= 0x80 && u[2] <= 0x8B) || u[2] == 0xAF)) return 3;  // en quad .. zero width, narrow no-break
  if (u[0] == 0xE2 && u[1] == 0x81 && u[2] == 0x9F) return 3;                  // medium mathematical space
  if (u[0] == 0xE3 && u[1] == 0x80 && u[2] == 0x80) return 3;                  // ideographic space
  if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) return 3;                  // zero width no-break space
  return 0;
}

static bool hasSpace(const char* text) {
  for (const char* p = text; *p; p++)
    if (spaceAt(p)) return true;
  return false;
}

// Where a text starts once the spaces before it are dropped, and how long it is without those after it.
static const char* withoutSpaces(const char* text, size_t* length) {
  const char* from = text;
  while (size_t n = spaceAt(from)) from += n;
  size_t n = std::strlen(from), end = 0;
  for (size_t i = 0; i < n;) {
    size_t s = spaceAt(from + i);
    i += s ? s : 1;
    if (!s) end = i;
  }
  *length = end;
  return from;
}

// The address field's text without the spaces around it (pasted with them, say): they are no part
// of the address.
static void addressIn(const mp_dlg* d, char* out, size_t size) {
  size_t length;
  const char* from = withoutSpaces(d->address, &length);
  std::snprintf(out, size, "%.*s", static_cast<int>(length), from);
}

bool mp_dlg_paste(mp_dlg* d, int id, char* text, size_t room) {
  if (std::strlen(text) <= room) return true;
  size_t length;
  const char* from = withoutSpaces(text, &length);
  if (id == MP_IDC_ADDRESS && length <= room) {
    std::memmove(text, from, length);
    text[length] = 0;
    return true;
  }
  text[0] = 0;
  char why[sizeof(d->box_text)];
  if (id == MP_IDC_ADDRESS)
    std::snprintf(why, sizeof(why),
                  "The pasted text is too long for an address: an address has at most %d characters. %s",
                  static_cast<int>(sizeof(d->address) - 1), kAddressBox);
  else if (id == MP_IDC_PORT)
    std::snprintf(why, sizeof(why), "The pasted text is too long for a port. %s", kPortBox);
  else
    std::snprintf(why, sizeof(why), "The pasted text is too long for the input delay: it is 1 to 30 frames.");
  box(d, d->resource == MP_DLG_JOIN ? "Join a game" : "Host a game", why);
  return false;
}

// The line whose game the fields hold, -1 for none: a line is picked only while its game is the
// one that Join would join, wherever the list puts it; none is while the fields hold another
// (typed, or a game that has left the list).
static int lineInFields(const mp_dlg* d) {
  char address[sizeof(d->address)];
  addressIn(d, address, sizeof(address));
  for (int i = 0; i < nfound; i++)
    if (!std::strcmp(address, found[i].addr) && mp_field_uint(d->port) == static_cast<unsigned>(found[i].port))
      return i;
  return -1;
}

static void joinTimer(mp_dlg* d) {
  lan_game now[MP_LIST_LINES];
  int n = lan_poll(now, MP_LIST_LINES);
  bool same = n == nfound;
  for (int i = 0; same && i < n; i++) same = sameGame(now[i], found[i]) && now[i].joined == found[i].joined;
  if (same) return;
  // Each game keeps its number while it is listed, so that the interface knows it wherever it moves.
  unsigned games[MP_LIST_LINES];
  for (int i = 0; i < n; i++) {
    games[i] = 0;
    for (int j = 0; j < nfound && !games[i]; j++)
      if (sameGame(now[i], found[j])) games[i] = d->games[j];
    if (games[i]) continue;
    if (++lastGame == 0) lastGame = 1;  // 0 names no game
    games[i] = lastGame;
  }
  d->nlines = 0;
  d->sel = -1;
  for (int i = 0; i < n; i++) {
    // What the network sent is shown as it is, never read as markup of the interface.
    char name[sizeof(now[i].name) * 4], addr[sizeof(now[i].addr) * 4], counts[64];
    mp_plain_text(now[i].name, name, sizeof(name));
    mp_plain_text(now[i].addr, addr, sizeof(addr));
    std::string line = std::string(name) + "  -  " + addr;
    // Two games on one computer differ by their ports: a port other than the usual one is shown.
    if (now[i].port != NET_DEFAULT_PORT) line += ":" + std::to_string(now[i].port);
    std::snprintf(counts, sizeof(counts), "%s  -  %d of %d players", now[i].radmin ? " (Radmin)" : "", now[i].joined,
                  now[i].total);
    std::snprintf(d->lines[i], sizeof(d->lines[i]), "%s%s", line.c_str(), counts);
    found[i] = now[i];
    d->games[i] = games[i];
  }
  d->nlines = n;
  nfound = n;
  // The first games heard, with none picked yet and nothing typed, give the first line; else the
  // fields keep what they hold.
  if (!picked && !edited && n > 0) showGame(d, 0);
  d->sel = lineInFields(d);
}

static void endJoin(mp_dlg* d, int result) {
  d->timer_ms = 0;
  lan_listen_stop();
  d->result = result;
}

void join_proc(mp_dlg* d, int msg, int id, int code) {
  if (msg == MP_WM_INITDIALOG) {
    std::snprintf(d->address, sizeof(d->address), "%s", last_host);
    setUint(d->port, sizeof(d->port), static_cast<unsigned>(ch.port));
    edited = 0;
    nfound = 0;
    picked = false;
    std::snprintf(d->heading, sizeof(d->heading), "%s", lan_listen() == 0 ? kJoinHeading : kNoSearch);
    d->timer_ms = 300;
    // The address is what a player comes to type.
    d->focus = d->refocus = MP_IDC_ADDRESS;
    return;
  }
  if (msg == MP_WM_TIMER) {
    if (id == 1) joinTimer(d);
    return;
  }
  if (msg != MP_WM_COMMAND) return;
  if (id == MP_IDC_LIST && code == MP_LBN_SELCHANGE) {
    if (d->sel >= 0 && d->sel < nfound) {
      showGame(d, d->sel);
      edited = 0;
    }
  } else if (id == MP_IDC_LIST && code == MP_LBN_DBLCLK) {
    d->posted = MP_IDOK;
  } else if ((id == MP_IDC_ADDRESS || id == MP_IDC_PORT) && code == MP_EN_CHANGE) {
    // The player typed: what discovery finds no longer fills the fields.
    if (d->focus == id) edited = 1;
    d->sel = lineInFields(d);
  } else if (id == MP_IDOK) {
    unsigned port = mp_field_uint(d->port);
    char address[sizeof(d->address)];
    addressIn(d, address, sizeof(address));
    if (!address[0] || std::strchr(address, '"')) return box(d, "Join a game", kAddressBox);
    if (hasSpace(address)) return box(d, "Join a game", kSpacesBox);
    if (net_address_ipv6(address)) return box(d, "Join a game", kIpv6Box);
    if (!portInRange(port)) return box(d, "Join a game", kPortBox);
    // An address with its own port is passed on as typed: its port meets the same rule.
    const char* colon = std::strrchr(address, ':');
    if (colon && !portInRange(mp_field_uint(colon + 1))) return box(d, "Join a game", kPortBox);
    ch.port = static_cast<int>(port);
    ch.mode = MP_JOIN;
    std::snprintf(ch.addr, sizeof(ch.addr), "%s", address);
    endJoin(d, 1);
  } else if (id == MP_IDCANCEL) {
    endJoin(d, 0);
  }
}

void mp_dlg_create(mp_dlg* d, int resource) {
  std::memset(d, 0, sizeof(*d));
  d->resource = resource;
  d->proc = resource == MP_DLG_JOIN ? join_proc : host_proc;
  d->sel = -1;
  d->result = -1;
  d->proc(d, MP_WM_INITDIALOG, 0, 0);
}

void mp_dlg_pump(mp_dlg* d) {
  while (d->posted && d->result < 0) {
    int id = d->posted;
    d->posted = 0;
    d->proc(d, MP_WM_COMMAND, id, MP_BN_CLICKED);
  }
}

void mp_dlg_type(mp_dlg* d, int id, const char* text) {
  char* field = id == MP_IDC_ADDRESS ? d->address : id == MP_IDC_PORT ? d->port : id == MP_IDC_DELAY ? d->delay : nullptr;
  if (!field) return;
  d->focus = id;
  std::snprintf(field, id == MP_IDC_ADDRESS ? sizeof(d->address) : sizeof(d->port), "%s", text);
  d->proc(d, MP_WM_COMMAND, id, MP_EN_CHANGE);
}

// ---- Running a dialog or a message box ----------------------------------------------------

// The close of one window (0: none), taken out of the queue wherever it waits there; so are the
// window system's own events, which the interface has seen as they came.
struct CloseOf {
  Uint32 window;
  bool seen;
};
static bool closeOf(const SDL_Event* e, Uint32 window) {
  return e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_CLOSE && e->window.windowID == window;
}
static int sweep(void* data, SDL_Event* e) {
  CloseOf* c = static_cast<CloseOf*>(data);
  bool close = closeOf(e, c->window);
  c->seen = c->seen || close;
  return !close && !mp_system_event(e);
}

// The game window is closed (the quit stays in the queue for the game), the window of its own
// is (its close box, taken as its Escape, however many of the game window's events wait before
// it), or the program is asked to end.
static bool quitRequested(SDL_Window* own) {
  if (platform_quitRequested()) return true;
  SDL_Event e;
  if (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) return true;
  CloseOf close = {own ? SDL_GetWindowID(own) : 0, false};
  SDL_FilterEvents(sweep, &close);
  return close.seen;
}

// The window that has the keyboard before one of our own takes it: the one SDL knows has it,
// else the first shown window of the program (a window just made may not have heard yet).
static SDL_Window* keyboardHolder() {
  SDL_PumpEvents();
  if (SDL_Window* w = SDL_GetKeyboardFocus()) return w;
  for (Uint32 id = 1; id < 64; id++) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w && !(SDL_GetWindowFlags(w) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return w;
  }
  return nullptr;
}

// Gives it back once our own window has gone: without a window manager nobody else does, and no
// key would reach anything. Waits (briefly) until it has it, so that what the game then reads of
// the keyboard is what is held down in its window.
static void giveKeyboardBack(SDL_Window* w) {
  if (!w || (SDL_GetWindowFlags(w) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED))) return;
  SDL_RaiseWindow(w);
  if (SDL_SetWindowInputFocus(w) != 0) return;  // a system that keeps it by itself
  for (int waited = 0; SDL_GetKeyboardFocus() != w && waited < 300; waited += 10) {
    SDL_Delay(10);
    SDL_PumpEvents();
  }
}

// A window of its own for a dialog or a box that has no owner (before the game window exists,
// or before its menu bar does).
struct OwnWindow {
  SDL_Window* win;
  SDL_Renderer* ren;
  mp_gui gui;
  bool video;  // the video part was started for it
  SDL_Window* keyboardBefore;
};

// The video part an own window started, kept up once the window has gone (see mpmenu.h).
static bool keptVideo = false;

// While a window of our own is open, closing it (the program's only window, at start) is no
// request to end the program, as SDL would take it: it answers its box or dialog as Escape does.
static int ownWindows = 0;
static char quitHintWas[32];
static bool quitHintSet = false;

static void ownWindowOpened() {
  if (ownWindows++ > 0) return;
  const char* was = SDL_GetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
  quitHintSet = was != nullptr;
  std::snprintf(quitHintWas, sizeof(quitHintWas), "%s", was ? was : "");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

static void ownWindowClosed() {
  if (--ownWindows > 0) return;
  if (quitHintSet) SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, quitHintWas);
  else SDL_ResetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE);
}

void mp_release_kept_video() {
  if (keptVideo && SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  keptVideo = false;
}

bool mp_keep_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  keptVideo = true;
  return true;
}

static bool ownOpen(OwnWindow* o, const char* title, int w, int h, Uint32 flags) {
  *o = {};
  if (keptVideo && SDL_WasInit(SDL_INIT_VIDEO)) {
    o->video = true;  // this window takes it over
  } else if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    o->video = true;
  }
  keptVideo = false;
  o->keyboardBefore = keyboardHolder();
  o->win = platform_createWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_ALLOW_HIGHDPI | flags);
  o->ren = o->win ? platform_createRenderer(o->win, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  // Over the program's window (the game window behind a start-up box), and kept over it by a
  // window manager: a click there (its close button) raises it over the box, which would then take
  // no click. (Once the renderer is there: making one may make the window anew.)
  if (o->ren && o->keyboardBefore) SDL_SetWindowModalFor(o->win, o->keyboardBefore);
  if (o->ren && mp_gui_open(&o->gui, o->win, o->ren)) {
    ownWindowOpened();
    return true;
  }
  if (o->ren) SDL_DestroyRenderer(o->ren);
  if (o->win) SDL_DestroyWindow(o->win);
  keptVideo = o->video;
  *o = {};
  return false;
}

static void ownClose(OwnWindow* o) {
  mp_gui_close(&o->gui);
  SDL_DestroyRenderer(o->ren);
  SDL_DestroyWindow(o->win);
  ownWindowClosed();
  if (o->video) keptVideo = true;
  else giveKeyboardBack(o->keyboardBefore);
  *o = {};
}

// A dialog's window of its own, with the window manager's frame around it, inside the screen's
// usable area (the desktop without its panels), centred there; smaller where the area is (the
// dialog then scrolls).
static void placeInUsableArea(SDL_Window* w) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &usable) != 0) return;
  // Only an X window manager puts a frame there that is worth waiting for.
  const char* driver = SDL_GetCurrentVideoDriver();
  int top = 0, left = 0, bottom = 0, right = 0;
  if (driver && std::strcmp(driver, "x11") == 0 && platform_fullscreenByDesktop(w))
    platform_windowFrame(w, &top, &left, &bottom, &right);
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  int roomW = usable.w - left - right, roomH = usable.h - top - bottom;
  int fitW = std::max(1, std::min(width, roomW)), fitH = std::max(1, std::min(height, roomH));
  if (fitW != width || fitH != height) SDL_SetWindowSize(w, fitW, fitH);
  SDL_SetWindowPosition(w, usable.x + left + std::max(0, (roomW - fitW) / 2),
                        usable.y + top + std::max(0, (roomH - fitH) / 2));
}

// What came for a window before it took any: the close of `win` (and the quit it brings, as the
// program's last window), and every key, button and wheel, wherever it waits.
static void forgetWhatCame(mp_gui* gui, SDL_Window* win) {
  SDL_FlushEvent(SDL_QUIT);
  CloseOf close = {win ? SDL_GetWindowID(win) : 0, false};
  SDL_FilterEvents(sweep, &close);
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  mp_gui_shown(gui);  // (a key down now counts as pressed before, until released)
}

static void lookForQuits(mp_box* b, SDL_Window* win);

// The start of one frame of a modal window; false when it must end now instead. A box (`box`)
// that holds its answers takes nothing meanwhile, not even its window's close.
static bool modalFrame(mp_gui* gui, SDL_Window* win, mp_box* box = nullptr) {
  SDL_PumpEvents();
  if (platform_windowGone(win)) return false;  // (destroyed by another program: nothing is drawn there)
  if (box) lookForQuits(box, win);
  if (box && box->held && !platform_quitRequested()) forgetWhatCame(gui, win);
  if (quitRequested(win)) return false;
  // The dialog takes the keyboard and mouse; everything else waits in the queue for the game.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
  // Behind the dialog; the renderer keeps the colour its owner drew with (the game's black bars).
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetRenderDrawColor(gui->ren, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(gui->ren, 24, 28, 36, 255);
  SDL_RenderClear(gui->ren);
  SDL_SetRenderDrawColor(gui->ren, r, g, b, a);
  mp_gui_begin(gui, 0, 0);
  return true;
}

static void modalShow(mp_gui* gui) {
  mp_gui_end(gui);
  SDL_RenderPresent(gui->ren);
}

// Between two frames; keys still to hand over get the next frame at once.
static void modalWait(mp_gui* gui) {
  if (!mp_gui_pending(gui)) SDL_Delay(10);
}

void (*mp_dialog_tick)(mp_dlg* d) = nullptr;
void (*mp_fullscreen)() = nullptr;

// The keys of one frame of a modal window; Alt+Return goes to the game window's full screen when
// the window is the game's (one of its own has no full screen).
static int modalKeys(mp_gui* gui, SDL_Window* win) {
  int keys = mp_gui_take_keys(gui);
  if ((keys & MP_KEY_FULLSCREEN) && mp_fullscreen && mp_window_view(win).gui == gui) mp_fullscreen();
  return keys;
}

static int runModal(mp_dlg* d, mp_gui* gui, SDL_Window* win) {
  uint32_t lastTimer = SDL_GetTicks();
  while (d->result < 0) {
    if (mp_dialog_tick) mp_dialog_tick(d);
    if (d->result >= 0) break;
    if (!modalFrame(gui, win)) {
      d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
      break;
    }
    mp_gui_draw_dialog(d, modalKeys(gui, win));
    modalShow(gui);
    mp_dlg_pump(d);
    if (d->result >= 0) break;
    uint32_t now = SDL_GetTicks();
    if (d->result < 0 && d->timer_ms && now - lastTimer >= static_cast<uint32_t>(d->timer_ms)) {
      lastTimer = now;
      d->proc(d, MP_WM_TIMER, 1, 0);
    }
    modalWait(gui);
  }
  return d->result;
}

// Gives gui the keyboard for a modal window (with typed text for a dialog); returns to the one
// that had it before.
struct ModalKeys {
  mp_gui* gui;
  mp_gui* before;
  ModalKeys(mp_gui* g, bool text) : gui(g), before(mp_gui_active()) {
    mp_gui_activate(g);
    g->modal = true;
    g->text = text;
    g->keys = 0;
  }
  ~ModalKeys() {
    gui->modal = gui->text = false;
    mp_gui_activate(before);
  }
};

bool mp_video_unseen(const char* driver) {
  for (const char* name : {"dummy", "offscreen", "evdev"})
    if (SDL_strcasecmp(driver, name) == 0) return true;
  return false;
}

// Whether a window shown now can be seen: a box on a driver that shows nobody anything would
// wait for ever.
static bool windowsSeen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && !mp_video_unseen(driver);
}
bool (*mp_windows_seen)() = windowsSeen;
static const char kUnseen[] = "no window can be seen on this video driver";

int mp_dialog(mp_handle owner, int join, int port, int delay, const char* lasthost, mp_choice* out) {
  mp_dialog_prepare(port, delay, lasthost);
  if (platform_quitRequested()) return 0;
  const char* caption = join ? "Multiplayer - Join a game" : "Multiplayer - Host a game";
  mp_owner_view view = mp_bar_view(owner);
  OwnWindow own = {};
  mp_gui* gui = view.gui;
  if (!gui) {
    if (!ownOpen(&own, caption, 600, join ? 420 : 360, 0)) return 0;
    gui = &own.gui;
  }
  // Nobody could answer it (known once the video driver is up): cancelled, as a box there is,
  // so the game goes on offline.
  if (!mp_windows_seen()) {
    if (own.win) ownClose(&own);
    std::printf("window: %s (not shown: %s; taken as Cancel)\n", caption, kUnseen);
    return 0;
  }
  int result;
  {
    ModalKeys keys(gui, true);
    if (own.win) placeInUsableArea(own.win);  // (what is typed meanwhile waits for the dialog)
    mp_dlg d;
    mp_dlg_create(&d, join ? MP_DLG_JOIN : MP_DLG_HOST);
    result = runModal(&d, gui, own.win ? own.win : view.window);
    if (d.resource == MP_DLG_JOIN) lan_listen_stop();
  }
  if (own.win) ownClose(&own);
  if (result != 1) return 0;
  *out = ch;
  return 1;
}

// ---- Self-test ----------------------------------------------------------------------------

// One drawn frame of a dialog on the self-test's surface.
static void drawOnce(mp_gui* gui, SDL_Surface* surface, mp_dlg* d) {
  SDL_SetRenderDrawColor(gui->ren, 0, 0, 0, 255);
  SDL_RenderClear(gui->ren);
  mp_gui_begin(gui, surface->w, surface->h);
  mp_gui_draw_dialog(d, 0);
  mp_gui_end(gui);
  SDL_RenderPresent(gui->ren);
}

int mp_selftest(int port, int delay) {
  int result = 0;
  // The dialogs draw themselves off screen: the test needs neither a display nor a user.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* ren = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  mp_gui gui = {};
  if (!ren || !mp_gui_open(&gui, nullptr, ren)) {
    std::printf("host dialog: could not be created (error %lu)\n", static_cast<unsigned long>(errno));
    if (ren) SDL_DestroyRenderer(ren);
    if (surface) SDL_FreeSurface(surface);
    return 1;
  }

  mp_dialog_prepare(port, delay, nullptr);
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_HOST);
  drawOnce(&gui, surface, &d);
  std::printf("host dialog: address %s, port %u, delay %u\n  note: %s\n", d.address, mp_field_uint(d.port),
              mp_field_uint(d.delay), d.note);
  bool addressShown = d.address[0] != 0;
  d.proc(&d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
  std::printf("  Host pressed: mode %d (1 = host), port %d, delay %d\n", ch.mode, ch.port, ch.delay);
  if (ch.mode != MP_HOST || ch.port != port || ch.delay != delay || !addressShown) result = 1;

  mp_dialog_prepare(port, delay, nullptr);
  mp_dlg_create(&d, MP_DLG_JOIN);
  for (int i = 0; i < 10; i++) {
    SDL_Delay(300);
    d.proc(&d, MP_WM_TIMER, 1, 0);
    drawOnce(&gui, surface, &d);
  }
  std::printf("join dialog: %d game(s) in the list\n", d.nlines);
  for (int i = 0; i < d.nlines; i++) std::printf("  %.199s\n", d.lines[i]);
  std::printf("  address field: \"%s\", port field: %u\n", d.address, mp_field_uint(d.port));
  if (d.address[0]) {
    d.proc(&d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
    std::printf("  Join pressed: mode %d (2 = join), address %s, port %d\n", ch.mode, ch.addr, ch.port);
    if (ch.mode != MP_JOIN || !ch.addr[0]) result = 1;
  } else {
    d.proc(&d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
  }
  lan_listen_stop();
  mp_gui_close(&gui);
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(surface);
  return result;
}

// ---- Message boxes and the image picker ---------------------------------------------------


// A box nobody can see: its text goes to the output, and it takes the answer that goes on safely
// (Cancel, or OK when it has no other), as a box that cannot be shown at all does.
static int notShown(const char* title, const char* text, int okCancel, const char* why, const char* no = nullptr) {
  std::printf("window: %s: %s\n(not shown: %s%s%s)\n", title, text, why, okCancel ? "; taken as " : "",
              okCancel ? (no ? no : "Cancel") : "");
  return 0;
}

void (*mp_box_tick)(mp_box* b) = nullptr;

// A box shown as the game ends takes no answer in its first moments on the screen (as browsers
// hold the buttons of a box that may come up under a key press): a double tap, or a second click
// on the close button, is no choice the player read. Nor while the player goes on giving the quit
// (the window's close, again and again as Alt+F4 is held down and the window manager repeats it,
// or clicked or Escape tapped on and on): a quit given within half a second of the one before is
// the same quit, and the box holds its answers until a second after the last of them.
static bool holding = false;
Uint32 mp_box_hold_ms = 1000;
Uint32 (*mp_box_ticks)() = SDL_GetTicks;
static const Uint32 kQuitsApart = 500;
static Uint32 heldFrom;     // the box on the screen holds its answers from then on
static Uint32 quitGivenAt;  // when the player last gave the quit (first, the one that ended the game)
static Uint32 lookedAt;     // when the boxes last looked for one

void mp_hold_boxes(bool on) {
  holding = on;
  quitGivenAt = lookedAt = mp_box_ticks();  // (the game's end has just heard the quit, if any)
}

// Whether a quit given now is the player still giving it: one that came since the last look may
// have come just after it, so what counts is how long before that look the one before came.
static bool stillQuitting() { return holding && Sint32(lookedAt - quitGivenAt) < Sint32(kQuitsApart); }

// The player gave the quit again (seen at `now`): where it follows the one before, the box holds
// its answers (again) until a second after it.
static void quitGiven(mp_box* b, Uint32 now) {
  if (stillQuitting()) {
    heldFrom = now;
    b->held = true;
  }
  quitGivenAt = now;
}

// What came since the last look that gives the quit again: the close of the box's window (the game
// window's, with the quit it brings, or the box's own window's), and the key that quit pressed (its
// repeats are that key held, which answers nothing until released).
struct QuitsFor {
  Uint32 window;
  bool came;
};
static int findQuit(void* data, SDL_Event* e) {
  QuitsFor* q = static_cast<QuitsFor*>(data);
  bool close = closeOf(e, q->window);
  bool escape = e->type == SDL_KEYDOWN && !e->key.repeat && e->key.keysym.scancode == SDL_SCANCODE_ESCAPE;
  q->came = q->came || close || escape || e->type == SDL_QUIT;
  return 1;  // (left where it is: a box that holds takes it away, one that does not is answered by it)
}

// A box's look at the queue as a frame starts: what gives the quit again counts as above.
static void lookForQuits(mp_box* b, SDL_Window* win) {
  if (!holding) return;
  QuitsFor q = {win ? SDL_GetWindowID(win) : 0, false};
  SDL_FilterEvents(findQuit, &q);
  if (q.came) quitGiven(b, mp_box_ticks());
}

static int runBox(mp_box* b, mp_gui* gui, SDL_Window* win) {
  bool shown = false;
  b->held = holding;
  // Whatever was given before the box is on the screen answers nothing, also what is still on its
  // way from the window system: all the server had to tell by now comes in the first frame, which
  // takes nothing while the box holds its answers.
  if (b->held) platform_syncDisplay(win);
  while (b->result < 0) {
    if (b->held && shown && mp_box_ticks() - heldFrom >= mp_box_hold_ms) {
      b->held = false;
      if (!platform_quitRequested()) forgetWhatCame(gui, win);
    }
    if (mp_box_tick) mp_box_tick(b);
    if (!modalFrame(gui, win, b)) break;
    // (a click on its close box is one more close of the window)
    b->stillClosing = stillQuitting();
    mp_gui_draw_box(b, modalKeys(gui, win));
    if (b->closed && holding && b->result < 0) quitGiven(b, mp_box_ticks());
    modalShow(gui);
    if (!shown) heldFrom = mp_box_ticks();
    shown = true;
    if (holding) lookedAt = mp_box_ticks();
    modalWait(gui);
  }
  return b->result == 1;
}

// The box over the owner's window when the interface draws there, else in a window of its own
// sized to it. Drawn by the program itself, it ends as a dialog does when the program is asked
// to end. 1 for OK.
static int shownBox(SDL_Window* owner, Uint32 icon, const char* title, const char* text, int okCancel, const char* yes,
                    const char* no) {
  if (platform_quitRequested()) return 0;  // nobody waits for an answer any more
  mp_box b = {title, text, okCancel != 0, false, -1, false, 0, 0, yes, no, false, false, false};
  mp_owner_view view = mp_window_view(owner);
  if (view.gui && !platform_windowGone(view.window)) {
    if (!mp_windows_seen()) return notShown(title, text, okCancel, kUnseen, no);
    // What the window's interface holds of before the box (the Escape that quit the game, which
    // the game acted on already) answers nothing: the box starts with what comes while it is up.
    mp_gui_drop_input(view.gui);
    ModalKeys keys(view.gui, false);
    int ok = runBox(&b, view.gui, view.window);
    if (!platform_windowGone(view.window)) return ok;
    // Its window destroyed under it by another program: it is asked again in a window of its own
    // (as the game ends, the quit that the window's end brought is one the game has heard of).
    b.result = -1;
    if (holding) SDL_FlushEvent(SDL_QUIT);
  }
  OwnWindow own;
  if (!ownOpen(&own, title, 520, 160, SDL_WINDOW_HIDDEN))
    return notShown(title, text, okCancel, "no window can be opened", no);
  if (!mp_windows_seen()) {
    ownClose(&own);
    return notShown(title, text, okCancel, kUnseen, no);
  }
  b.ownWindow = true;
  int ok = 0;
  {
    ModalKeys keys(&own.gui, false);
    // A few frames lay the box out unseen, with the screen's height as its room (less a window
    // manager's frame); then the window takes its size and shows.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(own.win)), &usable) == 0)
      SDL_SetWindowSize(own.win, 520, std::max(160, usable.h - 64));
    b.measuring = true;
    b.held = false;  // (unseen, it holds nothing yet; a quit given meanwhile is noted all the same)
    for (int i = 0; i < 3 && modalFrame(&own.gui, own.win, &b); i++) {
      mp_gui_draw_box(&b, 0);
      modalShow(&own.gui);
    }
    b.measuring = false;
    b.result = -1;
    if (b.width > 0 && b.height > 0) {  // the interface lays out in window units
      SDL_SetWindowSize(own.win, int(std::ceil(b.width)), int(std::ceil(b.height)));
      SDL_SetWindowPosition(own.win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_ShowWindow(own.win);
    SDL_RaiseWindow(own.win);
    mp_gui_shown(&own.gui);  // (keys while it was laid out unseen answer nothing)
    ok = runBox(&b, &own.gui, own.win);
  }
  ownClose(&own);
  return ok;
}

static int drawnBox(SDL_Window* owner, Uint32 icon, const char* title, const char* text, int okCancel) {
  return shownBox(owner, icon, title, text, okCancel, nullptr, nullptr);
}
static int drawnQuestion(SDL_Window* owner, Uint32 icon, const char* title, const char* text, const char* yes,
                         const char* no) {
  return shownBox(owner, icon, title, text, 1, yes, no);
}

int (*mp_message_box)(SDL_Window*, Uint32, const char*, const char*, int) = drawnBox;
int (*mp_question_box)(SDL_Window*, Uint32, const char*, const char*, const char*, const char*) = drawnQuestion;

void mp_message(mp_handle owner, const char* text) {
  mp_message_box(mp_bar_view(owner).window, SDL_MESSAGEBOX_WARNING, "Tidebreaker - online play", text, 0);
}

int (*mp_file_picker)(char* out, int n) = mp_pick_with_desktop;

int mp_ask_rom(char* out, int n, const char* refused) {
  static const char kPick[] =
      "Pick your Tidebreaker (USA) version 1.1 ROM file (.sfc or .smc).\nIt is checked and copied into the game "
      "folder.";
  char ask[1600];
  std::snprintf(ask, sizeof(ask), "%s\n\n%s", refused ? refused : "Tidebreaker needs your own game ROM.", kPick);
  if (mp_message_box(nullptr, SDL_MESSAGEBOX_INFORMATION, "Tidebreaker", ask, 1) != 1) return 0;
  if (n > 0) out[0] = 0;
  return mp_file_picker(out, n) == 1 ? 1 : 0;
}
