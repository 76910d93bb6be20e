// The menu bar: its tree and Controllers menu, the command identifiers, the test command and
// drawing inside the game window.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/controls.h"
#include "src/mp_ui.h"
#include "tests/support/drawn_gui.h"
#include "tests/support/own_display.h"
// Last: the window system's headers define short macro names.
#include <SDL_syswm.h>
#ifdef TDB_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/extensions/XI2.h>
#include <X11/keysym.h>

// SDL's X11 layer opens the system message bus and keeps its buffers for the process: not a
// leak of ours (read only by the leak checker of the sanitized build).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

// Controllers as the tests set them: each player's choice and the connected slots.
struct Pads {
  int kind[2];
  int pad[2];
  const char* names[8];
};
Pads pads;

void padChoice(int p, int* kind, int* pad) {
  *kind = pads.kind[p];
  *pad = pads.pad[p];
}
const char* padName(int slot) { return slot >= 0 && slot < 8 ? pads.names[slot] : nullptr; }
// The automatic rules in small: player 1 has the keyboard and the first controller, player 2 the next.
int padResolve(int p, bool* keyboard, int* slot) {
  int s = -1;
  if (pads.kind[p] == 2)
    s = pads.names[pads.pad[p]] ? pads.pad[p] : -1;
  else if (pads.kind[p] == 0)
    for (int k = 0, free = 0; k < 8; k++)
      if (pads.names[k] && free++ == p) s = k;
  if (keyboard) *keyboard = pads.kind[p] == 1 || (pads.kind[p] == 0 && p == 0);
  if (slot) *slot = s;
  return s;
}

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    saved_ = mp_controls;
    mp_controls = {padChoice, padName, padResolve};
    pads = {};
  }
  void TearDown() override {
    mp_controls = saved_;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  static std::string tree() {
    testing::internal::CaptureStdout();
    dump_menu(mp_menubar(), 0);
    return testing::internal::GetCapturedStdout();
  }
  mp_controls_source saved_;
};

TEST_F(Menus, OfflineTreeWithNoControllers) {
  mp_build_menus(0);
  EXPECT_EQ(tree(),
            "      &Multiplayer\n"
            "        &Host a game...\n"
            "        &Join a game...\n"
            "      &Controllers\n"
            "        Player &1:  keyboard\n"
            "      [x] Automatic: keyboard + the first free controller\n"
            "          Keyboard\n"
            "          (no controller connected)  (grey)\n"
            "        Player &2:  no controller\n"
            "      [x] Automatic: the next free controller\n"
            "          Keyboard\n"
            "          (no controller connected)  (grey)\n"
            "        Online: both choices control your own player  (grey)\n");
}

TEST_F(Menus, OnlineAddsLeaveAfterASeparator) {
  mp_build_menus(1);
  const mp_menu* mp = mp_menu_at(mp_menubar()->items[0].sub);
  ASSERT_EQ(mp->count, 4);
  EXPECT_TRUE(mp->items[2].separator);
  EXPECT_EQ(mp->items[3].id, MP_ID_LEAVE);
  EXPECT_STREQ(mp->items[3].text, "&Leave and play offline");
}

TEST_F(Menus, ControllersMenuFollowsChoicesAndControllers) {
  struct Case {
    const char* what;
    Pads pads;
    int player;
    const char* label;
    std::vector<std::string> items;  // the player's popup, as dumped at depth 0
  } cases[] = {
      {"player 2 on an empty slot 3", {{0, 2}, {0, 3}, {}}, 1, "Player &2:  Controller 4 (not connected)",
       {"      Automatic: the next free controller", "      Keyboard", "  [x] Controller 4: (not connected)"}},
      {"one controller, both automatic: player 1", {{0, 0}, {0, 0}, {"Pad A"}}, 0,
       "Player &1:  keyboard + Controller 1 (Pad A)",
       {"  [x] Automatic: keyboard + the first free controller", "      Keyboard", "      Controller 1: Pad A"}},
      {"one controller, both automatic: player 2", {{0, 0}, {0, 0}, {"Pad A"}}, 1, "Player &2:  no controller",
       {"  [x] Automatic: the next free controller", "      Keyboard", "      Controller 1: Pad A"}},
      {"player 2 on the keyboard, player 1 on pad 2",
       {{2, 1}, {1, 0}, {"Pad A", "Pad B"}}, 1, "Player &2:  keyboard",
       {"      Automatic: the next free controller", "  [x] Keyboard", "      Controller 1: Pad A",
        "      Controller 2: Pad B"}},
      {"player 1 on pad 2", {{2, 0}, {1, 0}, {"Pad A", "Pad B"}}, 0, "Player &1:  Controller 2 (Pad B)",
       {"      Automatic: keyboard + the first free controller", "      Keyboard", "      Controller 1: Pad A",
        "  [x] Controller 2: Pad B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pads = c.pads;
    mp_build_menus(0);
    const mp_item& popup = mp_ctlmenu()->items[c.player];
    EXPECT_STREQ(popup.text, c.label);
    testing::internal::CaptureStdout();
    dump_menu(mp_menu_at(popup.sub), 0);
    std::string out = testing::internal::GetCapturedStdout();
    std::string want;
    for (const std::string& line : c.items) want += line + "\n";
    EXPECT_EQ(out, want);
  }
  // A rebuild picks up a change of choice.
  pads = {};
  mp_build_menus(0);
  pads.kind[1] = 1;
  mp_refresh_controllers(nullptr);
  EXPECT_STREQ(mp_ctlmenu()->items[1].text, "Player &2:  keyboard");
}

TEST_F(Menus, CommandIdentifiersDecode) {
  struct Case {
    int id;
    bool control;
    int code;
    int player;
    int choice;
  } cases[] = {
      {2001, false, MP_HOST, -1, -1},      {2002, false, MP_JOIN, -1, -1},   {2003, false, MP_LEAVE, -1, -1},
      {2999, false, MP_TESTCMD, -1, -1},   {2100, false, MP_CONTROLLER, 0, 0}, {2133, false, MP_CONTROLLER, 1, 1},
      {2134, false, MP_CONTROLLER, 1, 2},  {2109, false, MP_CONTROLLER, 0, 9}, {2163, false, MP_CONTROLLER, 1, 31},
      {2164, false, MP_NONE, -1, -1},      {2099, false, MP_NONE, -1, -1},   {2001, true, MP_NONE, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    mp_post_command(c.id, c.control);
    SDL_Event e;
    ASSERT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT), 1);
    int player = -1, choice = -1;
    EXPECT_EQ(mp_event_command(&e, &player, &choice), c.code);
    EXPECT_EQ(player, c.player);
    EXPECT_EQ(choice, c.choice);
  }
  SDL_Event key = {};
  key.type = SDL_KEYDOWN;
  EXPECT_EQ(mp_event_command(&key, nullptr, nullptr), MP_NONE);
  SDL_SysWMmsg native = {};
  native.subsystem = SDL_SYSWM_X11;
  SDL_Event wm = {};
  wm.type = SDL_SYSWMEVENT;
  wm.syswm.msg = &native;
  EXPECT_EQ(mp_event_command(&wm, nullptr, nullptr), MP_NONE) << "a window system's own message";
}

// Drains the queue and returns the decoded commands.
std::vector<int> commands() {
  std::vector<int> out;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1) {
    if (mp_system_event(&e)) continue;  // (the window system's own, on a display)
    int player = 0, choice = 0;
    int code = mp_event_command(&e, &player, &choice);
    out.push_back(code == MP_CONTROLLER ? 2100 + 32 * player + choice : code);
  }
  return out;
}

TEST_F(Menus, TestCommandWithoutAMenuBar) {
  testing::internal::CaptureStdout();
  mp_post_testcmd(nullptr, 1, 2);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "window: menu bar MISSING, client area 0x0\n");
  EXPECT_EQ(commands(), (std::vector<int>{MP_TESTCMD, 2134}));
  mp_post_testcmd(nullptr, -1, 2);
  EXPECT_EQ(commands(), (std::vector<int>{MP_TESTCMD}));
}

TEST_F(Menus, AttachedToAWindowItIsDrawnAndHiddenInFullScreen) {
  EXPECT_EQ(mp_attach(nullptr, 0), nullptr);
  SDL_Window* win = SDL_CreateWindow("t", 0, 0, 1024, 896, SDL_WINDOW_HIDDEN);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(mp_attach(win, 0), nullptr) << "no renderer: no menu bar";
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(ren, nullptr);
  SDL_RenderSetLogicalSize(ren, 512, 448);
  mp_handle h = mp_attach(win, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(mp_menu_shown());
  // As the play loop does: the bar's room comes on top of the client area.
  int barH = mp_bar_height(h);
  EXPECT_GT(barH, 10);
  EXPECT_LT(barH, 40);
  SDL_SetWindowSize(win, 1024, 896 + barH);

  testing::internal::CaptureStdout();
  mp_post_testcmd(h, -1, 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("window: menu bar attached, client area 1024x896\n", 0), 0u) << out;
  EXPECT_NE(out.find("        &Leave and play offline\n"), std::string::npos);
  EXPECT_EQ(commands(), (std::vector<int>{MP_TESTCMD}));

  // The bar lands on the top rows of the window and no lower than its height says.
  auto litIn = [&](int y) {
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    mp_render(h);
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(ren, &lw, &lh);
    EXPECT_EQ(lw, 512) << "the game's logical size is kept";
    SDL_RenderSetLogicalSize(ren, 0, 0);
    std::vector<uint32_t> px(1024 * 4);
    SDL_Rect r = {0, y, 1024, 4};
    SDL_RenderReadPixels(ren, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), 1024 * 4);
    SDL_RenderSetLogicalSize(ren, 512, 448);
    int lit = 0;
    for (uint32_t p : px) lit += (p & 0xFFFFFF) != 0;
    return lit;
  };
  EXPECT_GT(litIn(4), 1000);
  EXPECT_EQ(litIn(barH), 0) << "the bar is " << barH << " pixels high";
  mp_show_menu(h, 0);
  EXPECT_FALSE(mp_menu_shown());
  EXPECT_EQ(mp_bar_height(h), 0) << "in full screen the picture has the whole window";
  EXPECT_EQ(litIn(4), 0);
  mp_show_menu(h, 1);
  EXPECT_GT(litIn(4), 1000);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
}

// The bar drawn on a surface, with the pointer as a test moves it.
struct DrawnBar : DrawnGui {
  void frame(float x, float y, bool down) {
    begin(x, y, down);
    mp_gui_draw_menubar(mp_menubar());
    end();
  }
  void click(float x, float y) {
    frame(x, y, false);
    frame(x, y, true);
    frame(x, y, false);
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame(300, 300, false);
  }
  // A key going down or up, as the window gives it to the interface, with these modifiers.
  void edge(SDL_Scancode sc, bool down, Uint16 mod = 0) {
    SDL_Event e = {};
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    mp_gui_input(&gui, &e);
  }
#ifdef TDB_HAVE_X11
  // An X server's own event, as SDL hands it on.
  void told(const XEvent& x) {
    SDL_SysWMmsg msg = {};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event = x;
    SDL_Event e = {};
    e.type = SDL_SYSWMEVENT;
    e.syswm.msg = &msg;
    mp_gui_input(&gui, &e);
  }
#endif
  // An X client (a window manager) taking the keyboard from the window, as X tells it.
  void grab() {
#ifdef TDB_HAVE_X11
    XEvent x = {};
    x.type = FocusOut;
    x.xfocus.mode = NotifyGrab;
    told(x);
#endif
  }
  // The pointer crossing out of the window plainly, or as an X client (a window manager moving the
  // window by Alt and a drag) takes it, or back in as it gives it back, as X tells it.
  enum Crossing { LEFT, TAKEN, GIVEN_BACK };
  void crossing(Crossing how) {
#ifdef TDB_HAVE_X11
    XEvent x = {};
    x.type = how == GIVEN_BACK ? EnterNotify : LeaveNotify;
    x.xcrossing.mode = how == TAKEN ? NotifyGrab : how == GIVEN_BACK ? NotifyUngrab : NotifyNormal;
    told(x);
#endif
  }
#ifdef TDB_HAVE_X11
  // An X server's generic event as SDL hands it on, its cookie unread: of the extension numbered
  // `extension` on `display` (the input extension's raw events of a button or the pointer).
  void generic(Display* display, int extension, int evtype) {
    XEvent x = {};
    XGenericEventCookie& cookie = x.xcookie;
    cookie.type = GenericEvent;
    cookie.display = display;
    cookie.extension = extension;
    cookie.evtype = evtype;
    told(x);
  }
  // The X server's event of the key numbered `keycode` on `display` going down, with the layout's
  // group `group` in use (it comes just before SDL's of the same key).
  void pressTold(Display* display, unsigned keycode, int group) {
    XEvent x = {};
    x.xkey.type = KeyPress;
    x.xkey.display = display;
    x.xkey.keycode = keycode;
    x.xkey.state = XkbBuildCoreState(0, group);
    told(x);
  }
#endif
  // An event of the window's mouse: a button going down or up, or the wheel turning.
  void mouse(Uint32 type) {
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_MOUSEWHEEL) e.wheel.y = 1;
    else e.button.button = SDL_BUTTON_LEFT;
    mp_gui_input(&gui, &e);
  }
  // A key pressed and released.
  void key(SDL_Scancode sc, Uint16 mod = 0) {
    edge(sc, true, mod);
    edge(sc, false, mod);
  }
  // The bar's menu open at the last frame (-1 for none).
  int openMenu() const { return gui.shownDepth > 1 ? gui.shownOpen[0] : -1; }
  // Multiplayer opened with the pointer, which then goes away: the keyboard alone picks.
  void openMultiplayer() {
    click(20, barMiddle());
    frames(2);
  }
  // Where the bar's first menu opens, and the second item of that menu.
  float barMiddle() const { return ImGui::GetFrameHeight() / 2; }
  float secondItem() const {
    return ImGui::GetFrameHeight() + ImGui::GetStyle().WindowPadding.y + ImGui::GetTextLineHeight() * 1.5f;
  }
};

// The bar of a window (hidden: SDL's dummy driver shows none), beside another window of the program.
struct WindowBar : DrawnBar {
  SDL_Window* win = SDL_CreateWindow("bar", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
  SDL_Window* other = SDL_CreateWindow("other", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
  SDL_Renderer* winRen = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  WindowBar() {
    mp_gui_close(&gui);
    open = winRen && other && mp_gui_open(&gui, win, winRen);
  }
  ~WindowBar() {
    mp_gui_close(&gui);  // (before its renderer goes)
    if (winRen) SDL_DestroyRenderer(winRen);
    if (other) SDL_DestroyWindow(other);
    if (win) SDL_DestroyWindow(win);
  }
};

// Clicks through the drawn bar: the chosen item's command arrives in the event queue.
TEST_F(Menus, ClickingAnItemPostsItsCommand) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frame(0, 0, false);
  b.click(20, b.barMiddle());   // opens Multiplayer
  b.click(40, b.secondItem());  // its second item
  EXPECT_EQ(commands(), (std::vector<int>{MP_JOIN}));
}

// Escape in the play loop closes an open menu instead of ending the game: the bar tells that a
// menu is open, and closing it takes effect at the next frame, before anything is drawn.
TEST_F(Menus, AnOpenMenuIsToldAndClosedAtTheNextFrame) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frame(300, 300, false);
  EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  b.click(20, b.barMiddle());  // opens Multiplayer
  EXPECT_TRUE(mp_gui_popup_open(&b.gui));
  mp_gui_close_popups(&b.gui);
  EXPECT_TRUE(mp_gui_popup_open(&b.gui)) << "closed by the next frame, not behind its back";
  b.frame(300, 300, false);
  EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  // Where the menu's second item was, a click now reaches the picture: no command.
  b.click(40, b.secondItem());
  EXPECT_EQ(commands(), std::vector<int>{});
  EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  mp_gui_close_popups(&b.gui);  // with nothing open it does nothing
  b.frame(300, 300, false);
  b.click(20, b.barMiddle());
  EXPECT_TRUE(mp_gui_popup_open(&b.gui)) << "the bar still opens its menus";
}

// With a menu open the keyboard drives it. Opened with the pointer, a menu has no chosen item:
// the first Down goes to its first one; Right goes on to the bar's next menu, Return opens a
// submenu or chooses an item. The keys may come all before the next frame.
TEST_F(Menus, ArrowsMoveAndReturnChooses) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frame(300, 300, false);
  const SDL_Scancode up = SDL_SCANCODE_UP, down = SDL_SCANCODE_DOWN, right = SDL_SCANCODE_RIGHT;
  const SDL_Scancode ret = SDL_SCANCODE_RETURN;
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    int chosen;
  } cases[] = {
      {"Host", {down, ret}, MP_HOST},
      {"Join", {down, down, ret}, MP_JOIN},
      {"round again to Host", {down, down, down, SDL_SCANCODE_KP_ENTER}, MP_HOST},
      {"down twice, up, Space", {down, down, up, SDL_SCANCODE_SPACE}, MP_HOST},
      {"player 1's keyboard", {right, ret, down, ret}, MP_ID_CONTROLLER + 1},
      {"player 2 automatic", {right, down, ret, ret}, MP_ID_CONTROLLER + 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.openMultiplayer();
    ASSERT_TRUE(mp_gui_popup_open(&b.gui));
    for (SDL_Scancode sc : c.keys) b.key(sc);
    b.frames(30);
    EXPECT_EQ(commands(), std::vector<int>{c.chosen});
    EXPECT_FALSE(mp_gui_popup_open(&b.gui)) << "choosing closes the menu";
    mp_gui_close_popups(&b.gui);
    b.frames(2);
  }
}

// The bar from the keyboard alone, as on a window system's menu bar: F10 or Alt pressed and
// released alone opens its first menu with the first item chosen; Alt with a letter the bar marks
// opens that menu; in an open menu an item's marked letter chooses it (a submenu opens). The
// keys may all come before the next frame. Alt is alone only pressed with no other key down and
// released with nothing between: no key, no button nor the wheel wherever they went, no move of
// its window.
TEST_F(Menus, TheBarFromTheKeyboard) {
  mp_build_menus(1);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frames(2);
  WindowBar w;
  ASSERT_TRUE(w.open);
  w.frames(2);
  const SDL_Scancode alt = SDL_SCANCODE_LALT, down = SDL_SCANCODE_DOWN, ret = SDL_SCANCODE_RETURN;
  const SDL_Scancode shift = SDL_SCANCODE_LSHIFT;
  const Uint16 withAlt = KMOD_LALT;
  struct Key {
    SDL_Scancode sc;
    bool down;
    Uint16 mod;
    int event = 0;  // instead of a key: the window losing or getting the keyboard, or one of these
    bool elsewhere = false;  // the window event is another window's
    int group = 0;           // kTold: the layout's group in use
  };
  // A window manager taking the keyboard (for Alt+Tab); a frame drawn; the pointer leaving the
  // window as a window manager takes it, coming back as it gives it back, or leaving it plainly; a
  // button of the window going up, its wheel turning; the X input extension's raw event of a button
  // going down or up, wherever it went, or of the pointer moving; another extension's event numbered
  // as a button's raw press; the layout made one that puts in the right Alt's place Alt (us), AltGr
  // (de, fr), the old group shift, the switch to the next layout, or us and then de (two groups);
  // the X server's event of that key going down (SDL's follows).
  enum {
    kGrab = -1, kFrame = -2, kPointerTaken = -3, kPointerBack = -4, kPointerLeft = -5, kButtonUp = -6, kWheel = -7,
    kRawPress = -8, kRawRelease = -9, kRawMotion = -10, kOtherExtension = -11, kUs = -12, kDe = -13,
    kModeSwitch = -14, kSwitch = -15, kUsDe = -16, kTold = -17,
  };
  auto tap = [&](SDL_Scancode sc, Uint16 mod = 0) { return std::vector<Key>{{sc, true, mod}, {sc, false, mod}}; };
  const std::vector<Key> lost = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_FOCUS_LOST}};
  const std::vector<Key> gained = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_FOCUS_GAINED}};
  const std::vector<Key> grab = {{SDL_SCANCODE_UNKNOWN, false, 0, kGrab}};
  const std::vector<Key> frame = {{SDL_SCANCODE_UNKNOWN, false, 0, kFrame}};
  const std::vector<Key> taken = {{SDL_SCANCODE_UNKNOWN, false, 0, kPointerTaken}};
  const std::vector<Key> back = {{SDL_SCANCODE_UNKNOWN, false, 0, kPointerBack}};
  const std::vector<Key> left = {{SDL_SCANCODE_UNKNOWN, false, 0, kPointerLeft}};
  const std::vector<Key> moved = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_MOVED}};
  const std::vector<Key> resized = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_RESIZED}};
  const std::vector<Key> sized = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_SIZE_CHANGED}};
  const std::vector<Key> movedElsewhere = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_MOVED, true}};
  const std::vector<Key> resizedElsewhere = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_RESIZED, true}};
  const std::vector<Key> sizedElsewhere = {{SDL_SCANCODE_UNKNOWN, false, 0, SDL_WINDOWEVENT_SIZE_CHANGED, true}};
  const std::vector<Key> buttonUp = {{SDL_SCANCODE_UNKNOWN, false, 0, kButtonUp}};
  const std::vector<Key> wheel = {{SDL_SCANCODE_UNKNOWN, false, 0, kWheel}};
  const std::vector<Key> rawPress = {{SDL_SCANCODE_UNKNOWN, false, 0, kRawPress}};
  const std::vector<Key> rawRelease = {{SDL_SCANCODE_UNKNOWN, false, 0, kRawRelease}};
  const std::vector<Key> rawMotion = {{SDL_SCANCODE_UNKNOWN, false, 0, kRawMotion}};
  const std::vector<Key> otherExtension = {{SDL_SCANCODE_UNKNOWN, false, 0, kOtherExtension}};
  const std::vector<Key> altDown = {{alt, true, withAlt}}, altUp = {{alt, false, 0}};
  const std::vector<Key> shiftDown = {{shift, true, KMOD_LSHIFT}}, shiftUp = {{shift, false, 0}};
  const SDL_Scancode ralt = SDL_SCANCODE_RALT;
  auto layout = [](int which) { return std::vector<Key>{{SDL_SCANCODE_UNKNOWN, false, 0, which}}; };
  // The key in the right Alt's place pressed (and released), the X server telling of its press
  // first, as SDL names it with the modifier `mod` (the right Alt's, or the group shift's).
  auto toldDown = [&](Uint16 mod = KMOD_RALT, int group = 0) {
    return std::vector<Key>{{ralt, true, mod, kTold, false, group}, {ralt, true, mod}};
  };
  auto toldTap = [&](Uint16 mod = KMOD_RALT, int group = 0) {
    std::vector<Key> keys = toldDown(mod, group);
    keys.push_back({ralt, false, 0});
    return keys;
  };
  auto join = [](std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::vector<int> chosen;
    int open;  // the bar's menu open afterwards, -1 for none
    bool windowed = false;  // on the bar of a window (else on one drawn without a window)
  } cases[] = {
      {"F10, Return", join({tap(SDL_SCANCODE_F10), tap(ret)}), {MP_HOST}, -1},
      {"F10, Down, Return", join({tap(SDL_SCANCODE_F10), tap(down), tap(ret)}), {MP_JOIN}, -1},
      {"Alt alone, Return", join({tap(alt), tap(ret)}), {MP_HOST}, -1},
      {"right Alt alone, Down twice, Return", join({tap(SDL_SCANCODE_RALT), tap(down), tap(down), tap(ret)}),
       {MP_LEAVE}, -1},
      {"F10 opens, F10 closes", join({tap(SDL_SCANCODE_F10), tap(SDL_SCANCODE_F10)}), {}, -1},
      {"Alt alone opens, Alt alone closes", join({tap(alt), tap(alt)}), {}, -1},
      {"F10 then Alt alone", join({tap(SDL_SCANCODE_F10), tap(alt)}), {}, -1},
      {"Alt+M, J", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_M, withAlt), {{alt, false, 0}}, tap(SDL_SCANCODE_J)}),
       {MP_JOIN}, -1},
      {"Alt+M, L", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_M, withAlt), {{alt, false, 0}}, tap(SDL_SCANCODE_L)}),
       {MP_LEAVE}, -1},
      {"Alt+C, 1, Return", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_C, withAlt), {{alt, false, 0}},
                                  tap(SDL_SCANCODE_1), tap(ret)}),
       {MP_ID_CONTROLLER}, -1},
      {"Alt+C, 2, Down, Return", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_C, withAlt), {{alt, false, 0}},
                                         tap(SDL_SCANCODE_2), tap(down), tap(ret)}),
       {MP_ID_CONTROLLER + 33}, -1},
      {"Alt+C stays open", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_C, withAlt), {{alt, false, 0}}}), {}, 1},
      {"a letter no item marks", join({tap(SDL_SCANCODE_F10), tap(SDL_SCANCODE_X)}), {}, 0},
      {"Alt with a letter the bar does not mark", join({{{alt, true, withAlt}}, tap(SDL_SCANCODE_Z, withAlt),
                                                       {{alt, false, 0}}}),
       {}, -1},
      {"Alt+Return is not Alt alone", join({{{alt, true, withAlt}}, tap(ret, withAlt), {{alt, false, 0}}}), {}, -1},
      // (the play loop takes it for full screen)
      {"Alt+Return in a menu chooses nothing",
       join({tap(SDL_SCANCODE_F10), tap(down), {{alt, true, withAlt}}, tap(ret, withAlt), {{alt, false, 0}}}), {}, 0},
      {"Alt with the keypad's Enter in a menu chooses nothing",
       join({tap(SDL_SCANCODE_F10), tap(down), {{alt, true, withAlt}}, tap(SDL_SCANCODE_KP_ENTER, withAlt),
             {{alt, false, 0}}}),
       {}, 0},
      {"a letter with no menu open", tap(SDL_SCANCODE_H), {}, -1},
      // Alt that belongs to another window: SDL lets go of every key as the window loses the
      // keyboard (Alt+Tab to another window: Alt up, then the loss, before a frame), or lets go of
      // Alt as the window manager gives the keyboard back; a modifier down as the window gets the
      // keyboard comes as a press right after (Alt+F4 closing the window in front).
      {"Alt up as the keyboard goes to another window", join({{{alt, true, withAlt}}, {{alt, false, 0}}, lost}), {},
       -1},
      {"Alt down, the keyboard lost, Alt up", join({{{alt, true, withAlt}}, lost, {{alt, false, 0}}}), {}, -1},
      {"Alt down as the window gets the keyboard", join({gained, {{alt, true, withAlt}}, {{alt, false, 0}}}), {}, -1},
      {"the Alt down as the window got the keyboard let go of, then Alt alone",
       join({gained, {{alt, true, withAlt}}, {{alt, false, 0}}, frame, tap(alt), tap(ret)}), {MP_HOST}, -1},
      {"the window got the keyboard, a frame, Alt alone", join({gained, frame, tap(alt), tap(ret)}), {MP_HOST}, -1},
      // An Alt that moved or resized the window (with the pointer, the window manager's way) is not alone.
      {"Alt down, the window moved, Alt up", join({{{alt, true, withAlt}}, moved, {{alt, false, 0}}}), {}, -1},
      {"Alt down, the window resized, Alt up", join({{{alt, true, withAlt}}, resized, {{alt, false, 0}}}), {}, -1},
      {"the window moved, then Alt alone", join({moved, tap(alt), tap(ret)}), {MP_HOST}, -1},
      // Only the bar's own window: another window of the program moved meanwhile leaves Alt alone.
      {"Alt down, its window moved, Alt up", join({altDown, moved, altUp, tap(ret)}), {}, -1, true},
      {"Alt down, its window resized, Alt up", join({altDown, resized, altUp, tap(ret)}), {}, -1, true},
      {"Alt down, its window's size changed, Alt up", join({altDown, sized, altUp, tap(ret)}), {}, -1, true},
      {"Alt down, another window moved, Alt up", join({altDown, movedElsewhere, altUp, tap(ret)}), {MP_HOST}, -1, true},
      {"Alt down, another window resized, Alt up", join({altDown, resizedElsewhere, altUp, tap(ret)}), {MP_HOST}, -1,
       true},
      {"Alt down, another window's size changed, Alt up", join({altDown, sizedElsewhere, altUp, tap(ret)}), {MP_HOST},
       -1, true},
      {"Alt alone on the bar of a window", join({tap(alt), tap(ret)}), {MP_HOST}, -1, true},
      // Another key down as Alt goes down (Shift then Alt switches the keyboard's layout): not alone.
      {"Shift held, Alt pressed and released",
       join({shiftDown, {{alt, true, KMOD_LSHIFT | withAlt}}, {{alt, false, KMOD_LSHIFT}}, shiftUp, tap(ret)}), {}, -1},
      {"Shift held, Alt down, Shift up, Alt up",
       join({shiftDown, {{alt, true, KMOD_LSHIFT | withAlt}}, {{shift, false, withAlt}}, altUp, tap(ret)}), {}, -1},
      {"Z held, Alt pressed and released",
       join({{{SDL_SCANCODE_Z, true, 0}}, altDown, altUp, {{SDL_SCANCODE_Z, false, 0}}, tap(ret)}), {}, -1},
      {"right Alt held, left Alt pressed and released",
       join({{{SDL_SCANCODE_RALT, true, KMOD_RALT}}, {{alt, true, KMOD_RALT | withAlt}}, {{alt, false, KMOD_RALT}},
             {{SDL_SCANCODE_RALT, false, 0}}, tap(ret)}),
       {}, -1},
      {"Shift pressed and released, then Alt alone", join({shiftDown, shiftUp, tap(alt), tap(ret)}), {MP_HOST}, -1},
      // A button or the wheel between Alt's press and release: not alone.
      {"Alt down, the wheel, Alt up", join({altDown, wheel, altUp, tap(ret)}), {}, -1},
      {"Alt down, a button let go of, Alt up", join({altDown, buttonUp, altUp, tap(ret)}), {}, -1},
      {"the wheel, then Alt alone", join({wheel, tap(alt), tap(ret)}), {MP_HOST}, -1},
#ifdef TDB_HAVE_X11
      {"Alt down, the pointer taken by the window manager, Alt up", join({{{alt, true, withAlt}}, taken, {{alt, false, 0}}}),
       {}, -1},
      {"Alt and a drag that moved the window", join({{{alt, true, withAlt}}, taken, moved, back, {{alt, false, 0}}}), {},
       -1},
      {"Alt down, the pointer given back, Alt up", join({{{alt, true, withAlt}}, back, {{alt, false, 0}}}), {}, -1},
      {"Alt and a drag, then Alt alone", join({{{alt, true, withAlt}}, taken, back, {{alt, false, 0}}, tap(alt), tap(ret)}),
       {MP_HOST}, -1},
      {"Alt down, the pointer leaving the window, Alt up", join({{{alt, true, withAlt}}, left, {{alt, false, 0}}, tap(ret)}),
       {MP_HOST}, -1},
      {"Alt down, Tab to the window manager, Alt up", join({{{alt, true, withAlt}}, grab, {{alt, false, 0}}}), {}, -1},
      {"Alt+Tab to the window manager, then Alt alone",
       join({{{alt, true, withAlt}}, grab, {{alt, false, 0}}, tap(alt), tap(ret)}), {MP_HOST}, -1},
      // A button another client took (the window manager's, on the frame or for Alt and the wheel):
      // the window hears of it by the raw events alone, before Alt goes up; of a quick click the
      // pointer given back only after.
      {"Alt down, a button another client took, Alt up", join({altDown, rawPress, rawRelease, altUp, tap(ret)}), {},
       -1},
      {"Alt and a quick click on the frame, the pointer given back after Alt went up",
       join({altDown, rawPress, altUp, rawRelease, back, tap(ret)}), {}, -1},
      {"Alt down, a button held from before let go of elsewhere, Alt up", join({altDown, rawRelease, altUp, tap(ret)}),
       {}, -1},
      {"Alt down, the pointer moved, Alt up", join({altDown, rawMotion, altUp, tap(ret)}), {MP_HOST}, -1},
      {"Alt down, another extension's event, Alt up", join({altDown, otherExtension, altUp, tap(ret)}), {MP_HOST}, -1},
      {"a button another client took, then Alt alone", join({rawPress, rawRelease, tap(alt), tap(ret)}), {MP_HOST}, -1},
      // AltGr, which types (the key SDL names the right Alt, where the layout has the level-3 shift),
      // is no Alt, alone or with a letter; nor is what else a layout puts there. Each press is told
      // by the layout of its moment, and only a press.
      {"AltGr alone", join({layout(kDe), toldTap(), tap(ret)}), {}, -1},
      {"AltGr+M (typing µ)",
       join({layout(kDe), toldDown(), tap(SDL_SCANCODE_M, KMOD_RALT), {{ralt, false, 0}}, tap(SDL_SCANCODE_J)}), {}, -1},
      {"the group shift alone", join({layout(kModeSwitch), toldTap(KMOD_MODE), tap(ret)}), {}, -1},
      {"the key that switches layouts alone", join({layout(kSwitch), toldTap(0), tap(ret)}), {}, -1},
      {"two layouts, the second (de) in use: AltGr alone", join({layout(kUsDe), toldTap(KMOD_RALT, 1), tap(ret)}), {},
       -1},
      {"AltGr alone, the layout switched to us, the right Alt alone",
       join({layout(kDe), toldTap(), layout(kUs), toldTap(), tap(ret)}), {MP_HOST}, -1},
      {"the right Alt alone (us), the layout switched to de, AltGr alone",
       join({layout(kUs), toldTap(), tap(ret), layout(kDe), toldTap(), tap(ret)}), {MP_HOST}, -1},
      {"AltGr down, the layout switched to us, AltGr up", join({layout(kDe), toldDown(), layout(kUs), {{ralt, false, 0}},
                                                             tap(ret)}),
       {}, -1},
#endif
  };
  int leftOut = 0;
  std::string why;  // the cases of the X server's own events are left out
#ifdef TDB_HAVE_X11
  // The raw events are read as the X server numbers its extensions, and a key as its layout has it:
  // one of the test's own tells.
  OwnDisplay x;
  std::unique_ptr<Display, int (*)(Display*)> xd(nullptr, XCloseDisplay);
  if (!onPath("Xvfb")) why = "Xvfb is not installed (apt-get install xvfb)";
  else if (x.start(20000, &why)) xd.reset(XOpenDisplay(x.name.c_str()));
  if (!xd && why.empty()) why = "cannot open " + x.name;
  int input = 0, first = 0, error = 0;
  unsigned rightAlt = 0;  // the key in the right Alt's place, by the server's number
  if (xd) {
    ASSERT_TRUE(XQueryExtension(xd.get(), "XInputExtension", &input, &first, &error));
    XkbDescPtr xkb = XkbGetMap(xd.get(), 0, XkbUseCoreKbd);
    ASSERT_NE(xkb, nullptr);
    ASSERT_EQ(XkbGetNames(xd.get(), XkbKeyNamesMask, xkb), Success);
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code && !rightAlt; kc++)
      if (controls_keyAt(xkb->names->keys[kc].name) == SDL_SCANCODE_RALT) rightAlt = unsigned(kc);
    XkbFreeKeyboard(xkb, 0, True);
    ASSERT_NE(rightAlt, 0u);
  }
  // What each layout puts there, as the core map has it: a group's two levels, then the next group's.
  auto putLayout = [&](int which) {
    std::vector<KeySym> syms = which == kUs            ? std::vector<KeySym>{XK_Alt_R, XK_Meta_R}
                               : which == kDe          ? std::vector<KeySym>{XK_ISO_Level3_Shift}
                               : which == kModeSwitch  ? std::vector<KeySym>{XK_Mode_switch}
                               : which == kSwitch      ? std::vector<KeySym>{XK_ISO_Next_Group}
                                                       : std::vector<KeySym>{XK_Alt_R, XK_Meta_R, XK_ISO_Level3_Shift,
                                                                             NoSymbol};
    XChangeKeyboardMapping(xd.get(), int(rightAlt), int(syms.size()), syms.data(), 1);
    XSync(xd.get(), False);
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnBar& on = c.windowed ? w : b;
#ifdef TDB_HAVE_X11
    if (!xd && std::any_of(c.keys.begin(), c.keys.end(), [](const Key& k) { return k.event <= kRawPress; })) {
      leftOut++;
      continue;
    }
#endif
    for (const Key& k : c.keys) {
      if (k.event == kFrame) {
        on.frames(1);
      } else if (k.event == kGrab) {
        on.grab();
      } else if (k.event == kPointerTaken || k.event == kPointerBack || k.event == kPointerLeft) {
        on.crossing(k.event == kPointerTaken ? DrawnBar::TAKEN : k.event == kPointerBack ? DrawnBar::GIVEN_BACK
                                                                                        : DrawnBar::LEFT);
      } else if (k.event == kButtonUp || k.event == kWheel) {
        on.mouse(k.event == kWheel ? SDL_MOUSEWHEEL : SDL_MOUSEBUTTONUP);
#ifdef TDB_HAVE_X11
      } else if (k.event == kTold) {
        on.pressTold(xd.get(), rightAlt, k.group);
      } else if (k.event <= kUs) {
        putLayout(k.event);
      } else if (k.event <= kRawPress) {
        int evtype = k.event == kRawRelease  ? XI_RawButtonRelease
                     : k.event == kRawMotion ? XI_RawMotion
                                             : XI_RawButtonPress;
        on.generic(xd.get(), k.event == kOtherExtension ? input + 1 : input, evtype);
#endif
      } else if (k.event) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(k.event);
        e.window.windowID = c.windowed ? SDL_GetWindowID(k.elsewhere ? w.other : w.win) : 0;
        mp_gui_input(&on.gui, &e);
      } else {
        on.edge(k.sc, k.down, k.mod);
      }
    }
    on.frames(40);
    EXPECT_EQ(commands(), c.chosen);
    EXPECT_EQ(on.openMenu(), c.open);
    EXPECT_EQ(mp_gui_popup_open(&on.gui), c.open >= 0);
    mp_gui_close_popups(&on.gui);
    on.frames(2);
  }
  // A menu opened with the pointer takes the marked letters too.
  b.openMultiplayer();
  b.key(SDL_SCANCODE_J);
  b.frames(10);
  EXPECT_EQ(commands(), std::vector<int>{MP_JOIN});
  if (leftOut) GTEST_SKIP() << leftOut << " cases of the X server's own events left out: " << why;
}

#ifdef TDB_HAVE_X11
// The bar of a window on an X server of the test's own, through SDL's X11 driver: the keys come as
// a keyboard's do, the X server telling of each just before SDL, and SDL keeping its own state of
// them.
class MenusOnADisplay : public Menus {
 protected:
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
    std::string why;
    ASSERT_TRUE(x.start(20000, &why)) << why;
    ASSERT_TRUE(x.sdlVideo(&why)) << why;
    video = true;
    Menus::SetUp();  // (a second start of the same video part)
    // The window's own surface, not the graphics driver's (whose library SDL unloads as its video
    // part ends, leaving what it keeps for the process out of the leak checker's sight).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  void TearDown() override {
    if (!video) return;
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    Menus::TearDown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  OwnDisplay x;
  bool video = false;
};

// A key held since before the bar's window had its input (SDL's state has it down): Alt pressed and
// released then is not alone. AltGr is no Alt, alone or with a letter, where the layout makes the
// right Alt's place AltGr; switched back to us while the game runs, that place is the right Alt
// again. Each counts as an open menu at once, or not.
TEST_F(MenusOnADisplay, KeysAsTheDisplaySendsThem) {
  mp_build_menus(1);
  WindowBar w;
  ASSERT_TRUE(w.open);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(w.win, &info));
  Display* d = info.info.x11.display;
  XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd);
  ASSERT_NE(xkb, nullptr);
  ASSERT_EQ(XkbGetNames(d, XkbKeyNamesMask, xkb), Success);
  // The server's number of the key at a place, as SDL names the place.
  auto keyAt = [&](SDL_Scancode sc) {
    for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; kc++)
      if (controls_keyAt(xkb->names->keys[kc].name) == sc) return unsigned(kc);
    ADD_FAILURE() << "no key at " << SDL_GetScancodeName(sc);
    return 0u;
  };
  enum Kind { DOWN, UP, ACTIVATED, LAYOUT };
  struct Step {
    Kind kind;
    SDL_Scancode sc;    // DOWN, UP: the key, by its place
    KeySym rightAlt;    // LAYOUT: what it puts in the right Alt's place
  };
  const SDL_Scancode alt = SDL_SCANCODE_LALT, ralt = SDL_SCANCODE_RALT, z = SDL_SCANCODE_Z, ret = SDL_SCANCODE_RETURN;
  const Step activated = {ACTIVATED, SDL_SCANCODE_UNKNOWN, 0};
  const Step de = {LAYOUT, SDL_SCANCODE_UNKNOWN, XK_ISO_Level3_Shift}, us = {LAYOUT, SDL_SCANCODE_UNKNOWN, XK_Alt_R};
  auto down = [](SDL_Scancode sc) { return Step{DOWN, sc, 0}; };
  auto up = [](SDL_Scancode sc) { return Step{UP, sc, 0}; };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool opensAtOnce;  // before the next frame
    std::vector<int> chosen;
  } cases[] = {
      {"Z held as the bar gets the window's input, Alt pressed and released",
       {down(z), activated, down(alt), up(alt), up(z), down(ret), up(ret)}, false, {}},
      {"AltGr alone", {de, activated, down(ralt), up(ralt), down(ret), up(ret)}, false, {}},
      {"AltGr+C (typing ¢)", {de, activated, down(ralt), down(SDL_SCANCODE_C), up(SDL_SCANCODE_C), up(ralt)}, false,
       {}},
      {"AltGr alone, the layout switched to us, the right Alt alone",
       {de, activated, down(ralt), up(ralt), us, down(ralt), up(ralt), down(ret), up(ret)}, true, {MP_HOST}},
  };
  Time now = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mp_gui_activate(nullptr);  // (the input goes elsewhere until the step says)
    bool opens = false;
    for (const Step& s : c.steps) {
      if (s.kind == ACTIVATED) {
        mp_gui_activate(&w.gui);
      } else if (s.kind == LAYOUT) {
        KeySym sym = s.rightAlt;
        XChangeKeyboardMapping(d, int(keyAt(ralt)), 1, &sym, 1);
      } else {
        XEvent e = {};
        e.xkey.type = s.kind == DOWN ? KeyPress : KeyRelease;
        e.xkey.display = d;
        e.xkey.window = e.xkey.subwindow = info.info.x11.window;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.same_screen = True;
        e.xkey.keycode = keyAt(s.sc);
        e.xkey.time = now += 10;
        XSendEvent(d, info.info.x11.window, False, s.kind == DOWN ? KeyPressMask : KeyReleaseMask, &e);
      }
      // (what the server sent is in hand once it answers; SDL takes it in as the play loop's turn does)
      XSync(d, False);
      SDL_PumpEvents();
      opens |= mp_gui_popup_open(&w.gui);
    }
    EXPECT_EQ(opens, c.opensAtOnce);
    w.frames(40);
    EXPECT_EQ(commands(), c.chosen);
    EXPECT_EQ(w.openMenu(), -1);
    mp_gui_close_popups(&w.gui);
    w.frames(2);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  XkbFreeKeyboard(xkb, 0, True);
  mp_gui_activate(nullptr);
}
#endif

// The keys that open a menu count as an open menu as soon as they come, before any frame, so
// the play loop keeps them (and Alt+C's C, the game's R) from the game.
TEST_F(Menus, AKeyThatOpensAMenuCountsAsOneAtOnce) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frames(2);
  struct Case {
    const char* what;
    SDL_Scancode sc;
    Uint16 mod;
    bool opens;
  } cases[] = {
      {"F10", SDL_SCANCODE_F10, 0, true},
      {"Alt+C", SDL_SCANCODE_C, KMOD_LALT, true},
      {"Alt+M", SDL_SCANCODE_M, KMOD_RALT, true},
      {"C alone", SDL_SCANCODE_C, 0, false},
      {"Alt+X", SDL_SCANCODE_X, KMOD_LALT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.edge(c.sc, true, c.mod);
    EXPECT_EQ(mp_gui_popup_open(&b.gui), c.opens);
    b.edge(c.sc, false, c.mod);
    b.frames(10);
    EXPECT_EQ(b.openMenu() >= 0, c.opens);
    mp_gui_close_popups(&b.gui);
    b.frames(2);
    EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  }
  // Alt alone counts as it goes up.
  b.edge(SDL_SCANCODE_LALT, true, KMOD_LALT);
  EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  b.edge(SDL_SCANCODE_LALT, false);
  EXPECT_TRUE(mp_gui_popup_open(&b.gui));
  b.frames(10);
  EXPECT_EQ(commands(), std::vector<int>{});
}

// Left or Right held in an open menu walks from menu to menu at the keyboard's pace, round past
// either end of the bar (and through a submenu on its way, as Right opens one); the next menu
// opens as the last closes, drawn in that very frame where and as large as it then stays (once it
// has been shown: a menu measures itself the first time it opens); the menus stay open all along
// and after it is released.
TEST_F(Menus, HeldLeftOrRightWalksFromMenuToMenu) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frames(2);
  b.key(SDL_SCANCODE_C, KMOD_LALT);  // each menu shown once
  b.frames(5);
  b.key(SDL_SCANCODE_M, KMOD_LALT);
  b.frames(5);
  mp_gui_close_popups(&b.gui);
  b.frames(2);
  for (SDL_Scancode arrow : {SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT}) {
    SCOPED_TRACE(arrow == SDL_SCANCODE_RIGHT ? "Right" : "Left");
    b.key(SDL_SCANCODE_F10);
    b.frames(5);
    ASSERT_EQ(b.openMenu(), 0);
    b.edge(arrow, true);
    int closed = 0, unseen = 0, moved = 0, changes = 0, last = 0;
    ImRect at;
    bool justChanged = false;
    for (int frame = 0; frame < 90; frame++) {  // 1.5 s
      b.frames(1);
      int now = b.openMenu();
      if (now < 0) closed++;
      ImGuiWindow* shown = ImGui::FindWindowByName("##Menu_00");
      if (!shown || !shown->Active || shown->Hidden) unseen++;
      ImRect rect = shown ? shown->Rect() : ImRect();
      if (justChanged && (std::fabs(rect.Min.x - at.Min.x) > 0.5f || std::fabs(rect.Max.x - at.Max.x) > 0.5f ||
                          std::fabs(rect.Max.y - at.Max.y) > 0.5f))
        moved++;
      justChanged = now >= 0 && now != last;
      at = rect;
      if (justChanged) changes++;
      if (now >= 0) last = now;
    }
    b.edge(arrow, false);
    b.frames(30);
    EXPECT_GE(changes, 4) << "from menu to menu, again and again";
    EXPECT_EQ(closed, 0) << "the next menu opens as the last closes";
    EXPECT_EQ(unseen, 0) << "and is drawn at once";
    EXPECT_EQ(moved, 0) << "where it stays";
    EXPECT_GE(b.openMenu(), 0) << "still open once released";
    EXPECT_EQ(commands(), std::vector<int>{});
    mp_gui_close_popups(&b.gui);
    b.frames(2);
  }
  // Pressed once from the first menu, Left goes round to the last.
  b.key(SDL_SCANCODE_F10);
  b.frames(5);
  b.key(SDL_SCANCODE_LEFT);
  b.frames(20);
  EXPECT_EQ(b.openMenu(), 1);
}

// Escape (the play loop's to act on, the interface takes none) closes the innermost open menu:
// from a player's submenu the Controllers menu stays open with its item framed; a second Escape
// closes it and takes the keyboard off the bar, so that nothing is left to choose.
TEST_F(Menus, EscapeClosesTheInnermostMenu) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  b.frames(2);
  b.key(SDL_SCANCODE_C, KMOD_LALT);
  b.frames(6);
  b.key(SDL_SCANCODE_1);
  b.frames(6);
  ASSERT_EQ(b.gui.shownDepth, 3) << "the bar, Controllers and player 1's menu";
  b.key(SDL_SCANCODE_ESCAPE);
  mp_gui_close_inner(&b.gui);
  b.frames(3);
  EXPECT_EQ(b.openMenu(), 1);
  EXPECT_EQ(b.gui.shownDepth, 2) << "the submenu alone closed";
  b.key(SDL_SCANCODE_DOWN);  // the keyboard is still in the Controllers menu
  b.key(SDL_SCANCODE_RETURN);
  b.frames(10);
  EXPECT_EQ(b.gui.shownDepth, 3) << "player 2's menu opened from there";
  for (int open = 2; open > 0; open--) {
    b.key(SDL_SCANCODE_ESCAPE);
    mp_gui_close_inner(&b.gui);
    b.frames(3);
  }
  EXPECT_EQ(b.openMenu(), -1);
  EXPECT_FALSE(mp_gui_popup_open(&b.gui)) << "nor is the keyboard left on the bar";
  b.key(SDL_SCANCODE_RETURN);
  b.frames(5);
  EXPECT_EQ(commands(), std::vector<int>{});
}

// In a narrow window a player's submenu opens beside the Controllers menu, never over it: the
// menu moves left to leave it room, and where the window is narrower than both, their labels give
// up their ends alike. Both stay inside the window.
TEST_F(Menus, ASubmenuNeverCoversTheMenuItCameFrom) {
  struct Case {
    float width;
    const char* pad;  // the name of a controller in slot 0, or null
  } cases[] = {
      {1024, nullptr}, {640, nullptr}, {512, nullptr}, {400, nullptr}, {300, nullptr}, {256, nullptr},
      {1024, "Nintendo Switch Pro Controller (wired, second edition)"},
      {512, "Nintendo Switch Pro Controller (wired, second edition)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.width)) + (c.pad ? " with a long controller name" : ""));
    pads = {};
    pads.names[0] = c.pad;
    mp_build_menus(0);
    DrawnBar b;
    ASSERT_TRUE(b.open);
    auto frames = [&](int n) {
      for (int i = 0; i < n; i++) {
        ImGui::SetCurrentContext(b.gui.ctx);
        ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        mp_gui_begin(&b.gui, int(c.width), 480);
        mp_gui_draw_menubar(mp_menubar());
        b.end();
      }
    };
    frames(2);
    b.key(SDL_SCANCODE_C, KMOD_LALT);  // Controllers
    frames(6);
    b.key(SDL_SCANCODE_1);  // Player 1's submenu
    frames(6);
    ImGuiWindow* menu = ImGui::FindWindowByName("##Menu_00");
    ImGuiWindow* sub = ImGui::FindWindowByName("##Menu_01");
    ASSERT_TRUE(menu && sub && menu->Active && sub->Active) << "both open";
    ImRect m = menu->Rect(), s = sub->Rect();
    float overlap = ImGui::GetStyle().ItemInnerSpacing.x;
    EXPECT_TRUE(s.Min.x >= m.Max.x - overlap - 0.5f || s.Max.x <= m.Min.x + overlap + 0.5f)
        << "menu " << m.Min.x << ".." << m.Max.x << ", submenu " << s.Min.x << ".." << s.Max.x;
    EXPECT_GE(m.Min.x, 0);
    EXPECT_GE(s.Min.x, 0);
    EXPECT_LE(m.Max.x, c.width);
    EXPECT_LE(s.Max.x, c.width);
    mp_gui_close_popups(&b.gui);
    frames(1);
  }
}

// With no menu open the keys are the game's: the bar takes none of them.
TEST_F(Menus, WithNoMenuOpenTheBarTakesNoKeys) {
  mp_build_menus(0);
  DrawnBar b;
  ASSERT_TRUE(b.open);
  for (SDL_Scancode sc : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN,
                          SDL_SCANCODE_RETURN}) {
    b.key(sc);
    b.frames(2);
  }
  EXPECT_FALSE(mp_gui_popup_open(&b.gui));
  EXPECT_EQ(commands(), std::vector<int>{});
  b.openMultiplayer();
  EXPECT_TRUE(mp_gui_popup_open(&b.gui)) << "the bar still opens its menus";
}

// What the game gets of the keyboard: keys that a menu took stay its own until released.
std::vector<uint8_t> keysDown(std::initializer_list<SDL_Scancode> down) {
  std::vector<uint8_t> keys(SDL_NUM_SCANCODES, 0);
  for (SDL_Scancode sc : down) keys[sc] = 1;
  return keys;
}

TEST(MenuKeys, KeysTakenByAMenuReachTheGameOnlyAfterTheirRelease) {
  controls_reset();
  const uint16_t start = 1u << BTN_START, right = 1u << BTN_RIGHT, b = 1u << BTN_B;
  struct Step {
    const char* what;
    std::initializer_list<SDL_Scancode> down;
    bool menu;
    uint16_t game;
  } steps[] = {
      {"Right held, no menu", {SDL_SCANCODE_RIGHT}, false, right},
      {"a menu opens while Right is held", {SDL_SCANCODE_RIGHT}, true, 0},
      {"Down and Return in the menu", {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN}, true, 0},
      {"the menu closed, Return still down", {SDL_SCANCODE_RETURN}, false, 0},
      {"Z pressed after the menu closed", {SDL_SCANCODE_RETURN, SDL_SCANCODE_Z}, false, b},
      {"Return released", {SDL_SCANCODE_Z}, false, b},
      {"Return pressed again", {SDL_SCANCODE_RETURN}, false, start},
      {"Right again, new press", {SDL_SCANCODE_RIGHT}, false, right},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::vector<uint8_t> keys = keysDown(s.down);
    controls_holdKeys(keys.data(), s.menu);
    EXPECT_EQ(controls_gameKeys(keys.data()), s.game);
  }
  controls_reset();
}

}  // namespace
