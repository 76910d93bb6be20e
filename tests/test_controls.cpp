#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/controls.h"
#include "src/selftest.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/own_display.h"
// Last: the window system's headers define short macro names.
#ifdef TDB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/XKBlib.h>

// SDL's X11 layer opens the system message bus and keeps its buffers for the process: not a
// leak of ours (read only by the leak checker of the sanitized build).
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

constexpr uint16_t B(int b) { return uint16_t(1u << b); }

TEST(ControlsKeyboard, MapsEveryKeyByScancode) {
  struct Case {
    std::vector<int> keys;
    uint16_t want;
  } cases[] = {
      {{}, 0},
      {{SDL_SCANCODE_Z}, B(BTN_B)},
      {{SDL_SCANCODE_X}, B(BTN_A)},
      {{SDL_SCANCODE_A}, B(BTN_Y)},
      {{SDL_SCANCODE_S}, B(BTN_X)},
      {{SDL_SCANCODE_D}, B(BTN_L)},
      {{SDL_SCANCODE_C}, B(BTN_R)},
      {{SDL_SCANCODE_RSHIFT}, B(BTN_SELECT)},
      {{SDL_SCANCODE_LSHIFT}, 0},
      {{SDL_SCANCODE_RETURN}, B(BTN_START)},
      {{SDL_SCANCODE_RETURN, SDL_SCANCODE_LALT}, 0},
      {{SDL_SCANCODE_RETURN, SDL_SCANCODE_RALT}, 0},
      {{SDL_SCANCODE_UP}, B(BTN_UP)},
      {{SDL_SCANCODE_DOWN}, B(BTN_DOWN)},
      {{SDL_SCANCODE_LEFT}, B(BTN_LEFT)},
      {{SDL_SCANCODE_RIGHT}, B(BTN_RIGHT)},
      {{SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_UP}, uint16_t(B(BTN_B) | B(BTN_A) | B(BTN_UP))},
  };
  for (const Case& c : cases) {
    uint8_t keys[SDL_NUM_SCANCODES] = {};
    for (int k : c.keys) keys[k] = 1;
    EXPECT_EQ(controls_keyboardMask(keys), c.want) << "first key " << (c.keys.empty() ? -1 : c.keys[0]);
  }
}

TEST(ControlsKeyboard, OpposedDirectionsCancel) {
  const uint16_t L = B(BTN_LEFT), R = B(BTN_RIGHT), U = B(BTN_UP), D = B(BTN_DOWN);
  struct Case {
    uint16_t in, out;
  } cases[] = {
      {uint16_t(L | R), 0},
      {uint16_t(U | D), 0},
      {uint16_t(L | R | U), U},
      {uint16_t(L | U | D | B(BTN_A)), uint16_t(L | B(BTN_A))},
      {uint16_t(L | U), uint16_t(L | U)},
      {0x0FFF, uint16_t(0x0FFF & ~(L | R | U | D))},
  };
  for (const Case& c : cases) EXPECT_EQ(controls_clean(c.in), c.out) << std::hex << c.in;
}

// The play loop's keys after a box: a key that answered a box in a window of its own is one SDL
// never saw go down, so only the system tells that it is held, and its first repeat comes to the
// game window as a press. Neither it nor its repeats reach the game until it is released; the
// next press does.
TEST(ControlsKeyboard, AKeyThatAnsweredABoxReachesTheGameOnlyOncePressedAgain) {
  using Keys = std::initializer_list<SDL_Scancode>;
  const SDL_Scancode ret = SDL_SCANCODE_RETURN, z = SDL_SCANCODE_Z;
  enum Kind { BOX_CLOSED, TURN, RELEASED };  // the loop after a box, a turn, a key-up then a turn
  struct Step {
    const char* what;
    Kind kind;
    Keys sdl;     // SDL's keyboard state
    Keys system;  // what the system holds down
    bool tells;   // the system can tell (X11)
    uint16_t game;
    bool kept;    // Return is kept from the game
  } steps[] = {
      {"a box answered by Return in a window of its own", BOX_CLOSED, {}, {ret}, true, 0, true},
      {"held on, SDL knows nothing of it", TURN, {}, {ret}, true, 0, true},
      {"its first repeat, a press to SDL", TURN, {ret}, {ret}, true, 0, true},
      {"Z pressed meanwhile", TURN, {ret, z}, {ret, z}, true, B(BTN_B), true},
      {"Return released", RELEASED, {z}, {z}, true, B(BTN_B), false},
      {"Return pressed again", TURN, {ret, z}, {ret, z}, true, uint16_t(B(BTN_START) | B(BTN_B)), false},
      {"another box answered", BOX_CLOSED, {}, {ret}, true, 0, true},
      {"released before any repeat came", TURN, {}, {}, true, 0, false},
      {"the next press is one", TURN, {ret}, {ret}, true, B(BTN_START), false},
      {"a box over the game window, answered", BOX_CLOSED, {ret}, {ret}, true, 0, true},
      {"released and pressed again within a turn", RELEASED, {ret}, {ret}, true, B(BTN_START), false},
      {"where the system cannot tell, SDL's state is all", BOX_CLOSED, {}, {ret}, false, 0, false},
      {"then a press is one", TURN, {ret}, {ret}, false, B(BTN_START), false},
  };
  controls_reset();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    uint8_t sdl[SDL_NUM_SCANCODES] = {}, system[SDL_NUM_SCANCODES] = {};
    for (SDL_Scancode sc : s.sdl) sdl[sc] = 1;
    for (SDL_Scancode sc : s.system) system[sc] = 1;
    if (s.kind == RELEASED) controls_released(ret);
    // As the play loop asks: after a box always, else while a kept key is up in SDL's state.
    bool ask = s.kind == BOX_CLOSED || controls_keptUnseen(sdl);
    controls_holdKeys(sdl, s.kind == BOX_CLOSED, ask && s.tells ? system : nullptr);
    EXPECT_EQ(controls_gameKeys(sdl), s.game);
    EXPECT_EQ(controls_kept(ret), s.kept);
  }
  controls_reset();
}

// The X server tells the keys held down by their places on the keyboard: every key of a standard
// keyboard is known so, as SDL's scancode names the same place (whatever the layout types there).
TEST(ControlsKeyboard, EveryKeyIsKnownByItsPlace) {
  struct Case {
    const char* place;
    SDL_Scancode key;
  } cases[] = {
      {"AD01", SDL_SCANCODE_Q},          {"AC01", SDL_SCANCODE_A},           {"AB07", SDL_SCANCODE_M},
      {"AE01", SDL_SCANCODE_1},          {"AE10", SDL_SCANCODE_0},           {"TLDE", SDL_SCANCODE_GRAVE},
      {"AE11", SDL_SCANCODE_MINUS},      {"AD12", SDL_SCANCODE_RIGHTBRACKET}, {"AC11", SDL_SCANCODE_APOSTROPHE},
      {"BKSL", SDL_SCANCODE_BACKSLASH},  {"AB10", SDL_SCANCODE_SLASH},       {"LSGT", SDL_SCANCODE_NONUSBACKSLASH},
      {"BKSP", SDL_SCANCODE_BACKSPACE},  {"DELE", SDL_SCANCODE_DELETE},      {"INS", SDL_SCANCODE_INSERT},
      {"HOME", SDL_SCANCODE_HOME},       {"END", SDL_SCANCODE_END},          {"PGUP", SDL_SCANCODE_PAGEUP},
      {"PGDN", SDL_SCANCODE_PAGEDOWN},   {"RTRN", SDL_SCANCODE_RETURN},      {"SPCE", SDL_SCANCODE_SPACE},
      {"TAB", SDL_SCANCODE_TAB},         {"ESC", SDL_SCANCODE_ESCAPE},       {"CAPS", SDL_SCANCODE_CAPSLOCK},
      {"LFSH", SDL_SCANCODE_LSHIFT},     {"RTSH", SDL_SCANCODE_RSHIFT},      {"LCTL", SDL_SCANCODE_LCTRL},
      {"RCTL", SDL_SCANCODE_RCTRL},      {"LALT", SDL_SCANCODE_LALT},        {"RALT", SDL_SCANCODE_RALT},
      {"LWIN", SDL_SCANCODE_LGUI},       {"COMP", SDL_SCANCODE_APPLICATION}, {"MENU", SDL_SCANCODE_APPLICATION},
      {"FK01", SDL_SCANCODE_F1},         {"FK12", SDL_SCANCODE_F12},         {"PAUS", SDL_SCANCODE_PAUSE},
      {"UP", SDL_SCANCODE_UP},           {"RGHT", SDL_SCANCODE_RIGHT},       {"NMLK", SDL_SCANCODE_NUMLOCKCLEAR},
      {"KP5", SDL_SCANCODE_KP_5},        {"KPEN", SDL_SCANCODE_KP_ENTER},    {"KPDL", SDL_SCANCODE_KP_PERIOD},
      {"AB11", SDL_SCANCODE_INTERNATIONAL1},
      // Four letters with nothing after them (the server's names are not always ended).
      {"AD02AD03", SDL_SCANCODE_W},
      {"I150", SDL_SCANCODE_UNKNOWN},    {"", SDL_SCANCODE_UNKNOWN},         {"KP", SDL_SCANCODE_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(controls_keyAt(c.place), c.key) << c.place;
}

#ifdef TDB_HAVE_X11
// SDL's video part on a display of the test's own, and a window of SDL's there; null where either
// cannot be had (the test has failed then).
SDL_Window* sdlWindowOn(const OwnDisplay& x, const char* title, SDL_SysWMinfo* info) {
  std::string why;
  if (!x.sdlVideo(&why)) {
    ADD_FAILURE() << why;
    return nullptr;
  }
  SDL_Window* win = SDL_CreateWindow(title, 0, 0, 64, 64, 0);
  SDL_VERSION(&info->version);
  if (!win || !SDL_GetWindowWMInfo(win, info) || info->subsystem != SDL_SYSWM_X11) {
    ADD_FAILURE() << "no X window of SDL's: " << SDL_GetError();
    return nullptr;
  }
  return win;
}

// Every key an X server names is known by its name as the key SDL itself takes it for: each key of a
// server of the test's own, sent to an SDL window there, comes with SDL's scancode, and its place's
// name gives the same or none. Every key of a standard keyboard (SDL's scancodes from A to the menu
// key, and the modifiers) is known so by the name of a key SDL gives it to (SDL gives some of them to a
// second key too, one no standard keyboard has, by what the layout puts there: the level-3 shift to
// the right Alt); keys SDL has no scancode for are left out.
TEST(ControlsKeyboard, EveryKeyTheServerNamesIsTheKeySdlTakesItFor) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  OwnDisplay x;
  std::string why;
  ASSERT_TRUE(x.start(20000, &why)) << why;
  SDL_SysWMinfo info;
  SDL_Window* win = sdlWindowOn(x, "keys", &info);
  ASSERT_NE(win, nullptr);
  Display* d = info.info.x11.display;
  XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd);
  ASSERT_NE(xkb, nullptr);
  ASSERT_EQ(XkbGetNames(d, XkbKeyNamesMask, xkb), Success);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  int told = 0;
  std::vector<std::string> givenTo(SDL_NUM_SCANCODES);  // the names of the keys SDL gives each standard key
  std::vector<bool> known(SDL_NUM_SCANCODES);          // by one of those names
  for (int kc = xkb->min_key_code; kc <= xkb->max_key_code; kc++) {
    char name[XkbKeyNameLength + 1] = {};
    std::memcpy(name, xkb->names->keys[kc].name, XkbKeyNameLength);
    if (!name[0]) continue;
    // Pressed and released in SDL's window: the server hands it on as its own key event, which SDL
    // has in hand by the time the server answers the sync that follows.
    XEvent e = {};
    e.xkey.display = d;
    e.xkey.window = info.info.x11.window;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.same_screen = True;
    e.xkey.keycode = static_cast<unsigned>(kc);
    for (int type : {KeyPress, KeyRelease}) {
      e.xkey.type = type;
      e.xkey.time = static_cast<Time>(10 * kc + (type == KeyRelease ? 5 : 0));
      XSendEvent(d, info.info.x11.window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XSync(d, False);
    SDL_PumpEvents();
    SDL_Scancode sdl = SDL_SCANCODE_UNKNOWN;
    for (SDL_Event got; SDL_PollEvent(&got);)
      if (got.type == SDL_KEYDOWN && sdl == SDL_SCANCODE_UNKNOWN) sdl = got.key.keysym.scancode;
    if (sdl == SDL_SCANCODE_UNKNOWN) continue;  // a key SDL does not know
    told++;
    bool standard = (sdl >= SDL_SCANCODE_A && sdl <= SDL_SCANCODE_APPLICATION) ||
                    (sdl >= SDL_SCANCODE_LCTRL && sdl <= SDL_SCANCODE_RGUI);
    SDL_Scancode byName = controls_keyAt(name);
    if (byName != SDL_SCANCODE_UNKNOWN) {
      EXPECT_EQ(byName, sdl) << name << " (keycode " << kc << "), to SDL " << SDL_GetScancodeName(sdl);
    }
    if (standard) givenTo[sdl] += std::string(givenTo[sdl].empty() ? "" : ", ") + name;
    if (standard && byName == sdl) known[sdl] = true;
  }
  XkbFreeKeyboard(xkb, 0, True);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; sc++)
    if (!givenTo[sc].empty() && !known[sc])
      ADD_FAILURE() << SDL_GetScancodeName(SDL_Scancode(sc)) << " is known by the name of no key SDL gives it to ("
                    << givenTo[sc] << ")";
  EXPECT_GE(told, 100) << "SDL took too few of the server's keys for a key to tell anything";
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int buttonsTold = 0;
int countButtons(void*, SDL_Event* e) {
  buttonsTold += controls_buttonAnywhere(e);
  return 0;
}

// A button or the wheel, pressed by another client (as a window manager's are, on its frame or for a
// grab of its own), is told to the program by the X server wherever it went; the pointer moving is
// not. The server's own input (xdotool's) on a server of the test's own, away from SDL's window.
TEST(ControlsPointer, AButtonIsToldWhereverItWent) {
  if (!onPath("Xvfb") || !onPath("xdotool"))
    GTEST_SKIP() << "Xvfb or xdotool is not installed (apt-get install xvfb xdotool)";
  OwnDisplay x;
  std::string why;
  ASSERT_TRUE(x.start(20000, &why)) << why;
  SDL_SysWMinfo info;
  SDL_Window* win = sdlWindowOn(x, "buttons", &info);
  ASSERT_NE(win, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_AddEventWatch(countButtons, nullptr);
  struct Case {
    const char* what;
    std::vector<const char*> args;  // xdotool's
    bool told;
  } cases[] = {
      {"the pointer moved", {"mousemove_relative", "--", "-20", "-30"}, false},
      {"a click", {"click", "1"}, true},
      {"the middle button", {"click", "2"}, true},
      {"the wheel", {"click", "4"}, true},
      {"a button down", {"mousedown", "3"}, true},
      {"and up", {"mouseup", "3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const char*> argv = {"xdotool"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", x.name.c_str(), 1);
      execvp("xdotool", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // (xdotool's input was dealt with as it closed: what the server told of it comes before the answer
    // to the sync)
    XSync(info.info.x11.display, False);
    buttonsTold = 0;
    SDL_PumpEvents();
    EXPECT_EQ(buttonsTold > 0, c.told);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  SDL_DelEventWatch(countButtons, nullptr);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
#endif

TEST(ControlsChoice, ChoosingResolvesConflictsAndTextsRoundTrip) {
  struct Step {
    int player;
    InputKind kind;
    int pad;
    InputSource want1, want2;
  } steps[] = {
      {0, SRC_PAD, 1, {SRC_PAD, 1}, {SRC_AUTO, 0}},
      {1, SRC_PAD, 1, {SRC_AUTO, 0}, {SRC_PAD, 1}},           // the other player's slot is taken over
      {0, SRC_KEYBOARD, 5, {SRC_KEYBOARD, 0}, {SRC_PAD, 1}},  // pad number ignored for the keyboard
      {1, SRC_KEYBOARD, 0, {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},
      {0, SRC_AUTO, 0, {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},
      {0, SRC_PAD, 8, {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},      // outside 0..7: ignored
      {0, SRC_PAD, -1, {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},
      {2, SRC_PAD, 0, {SRC_AUTO, 0}, {SRC_KEYBOARD, 0}},      // no third player
      {0, SRC_PAD, 7, {SRC_PAD, 7}, {SRC_KEYBOARD, 0}},
  };
  controls_reset();
  for (const Step& s : steps) {
    controls_choose(s.player, s.kind, s.pad);
    EXPECT_EQ(g_playerInput[0].kind, s.want1.kind);
    EXPECT_EQ(g_playerInput[0].pad, s.want1.pad);
    EXPECT_EQ(g_playerInput[1].kind, s.want2.kind);
    EXPECT_EQ(g_playerInput[1].pad, s.want2.pad);
  }
  char t[32];
  controls_toText(0, t, sizeof(t));
  EXPECT_STREQ(t, "controller 8");
  controls_toText(3, t, sizeof(t));  // player taken modulo 2
  EXPECT_STREQ(t, "keyboard");
  controls_choose(0, SRC_AUTO, 0);
  controls_toText(0, t, sizeof(t));
  EXPECT_STREQ(t, "auto");
  controls_toText(0, t, 3);
  EXPECT_STREQ(t, "au");

  struct Text {
    const char* text;
    InputKind kind;
    int pad;
  } texts[] = {
      {"keyboard", SRC_KEYBOARD, 0}, {"  \tcontroller   4", SRC_PAD, 3}, {"auto   ", SRC_AUTO, 0},
      {"keyboards!", SRC_KEYBOARD, 0}, {"controller 1 ; x", SRC_PAD, 0},
      // not a choice: the previous one stays
      {"controller9", SRC_PAD, 5}, {"controller 0", SRC_PAD, 5}, {"controller", SRC_PAD, 5},
      {"Keyboard", SRC_PAD, 5}, {"", SRC_PAD, 5},
  };
  for (const Text& x : texts) {
    controls_reset();
    controls_choose(0, SRC_PAD, 5);
    controls_fromText(0, x.text);
    EXPECT_EQ(g_playerInput[0].kind, x.kind) << x.text;
    EXPECT_EQ(g_playerInput[0].pad, x.pad) << x.text;
  }
  controls_reset();
}

// Virtual controllers through SDL, as the self-test uses them.
class ControlsPads : public testing::Test {
 protected:
  void SetUp() override {
    fe_resetAll();
    onlyVirtualPads();
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  void TearDown() override {
    controls_reset();
    SDL_Quit();
    fe_resetAll();
  }
  SDL_JoystickID plug() {
    SDL_JoystickID id = attachVirtualPad();
    EXPECT_GE(id, 0) << SDL_GetError();
    drainPadEvents();
    return id;
  }
  static void resolved(int player, bool* kb, int* pad) { controls_resolve(player, kb, pad); }
  void expectResolve(const char* what, bool kb1, int pad1, bool kb2, int pad2) {
    SCOPED_TRACE(what);
    bool k;
    int p;
    resolved(0, &k, &p);
    EXPECT_EQ(k, kb1);
    EXPECT_EQ(p, pad1);
    resolved(1, &k, &p);
    EXPECT_EQ(k, kb2);
    EXPECT_EQ(p, pad2);
  }
  uint16_t p1() {
    SDL_GameControllerUpdate();
    return controls_player(0);
  }
  uint16_t p2() {
    SDL_GameControllerUpdate();
    return controls_player(1);
  }
};

TEST_F(ControlsPads, AutomaticAssignmentFollowsTheRules) {
  controls_init();
  expectResolve("no controller", true, -1, false, -1);
  plug();
  expectResolve("one controller, both automatic", true, 0, false, -1);
  plug();
  expectResolve("two controllers, both automatic", true, 0, false, 1);
  controls_choose(0, SRC_PAD, 1);
  expectResolve("player 1 picks slot 1", false, 1, false, 0);
  controls_choose(1, SRC_PAD, 1);
  expectResolve("player 2 picks slot 1 too", true, 0, false, 1);
  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_KEYBOARD, 0);
  expectResolve("player 2 takes the keyboard", false, 0, true, -1);
  EXPECT_TRUE(controls_takeChanged());
  EXPECT_FALSE(controls_takeChanged());
}

TEST_F(ControlsPads, ButtonsAndStickGiveTheMask) {
  SDL_JoystickID pad = plug();
  EXPECT_EQ(controls_padCount(), 1);
  EXPECT_STREQ(controls_padName(0), "Virtual Controller");
  EXPECT_EQ(controls_padName(1), nullptr);
  EXPECT_EQ(controls_padName(-1), nullptr);
  EXPECT_EQ(controls_padName(8), nullptr);
  struct Case {
    int button;
    uint16_t want;
  } buttons[] = {
      {0, B(BTN_B)},   {1, B(BTN_A)},     {2, B(BTN_Y)},   {3, B(BTN_X)},    {4, B(BTN_SELECT)},
      {5, 0},          {6, B(BTN_START)}, {7, 0},          {8, 0},           {9, B(BTN_L)},
      {10, B(BTN_R)},  {11, B(BTN_UP)},   {12, B(BTN_DOWN)}, {13, B(BTN_LEFT)}, {14, B(BTN_RIGHT)},
      {15, 0},         {20, 0},
  };
  for (const Case& c : buttons) {
    padPress(pad, c.button);
    EXPECT_EQ(p1(), c.want) << "button " << c.button;
    EXPECT_EQ(p2(), 0);
  }
  struct Axis {
    int axis;
    int16_t value;
    uint16_t want;
  } axes[] = {
      {0, -16000, 0}, {0, -16001, B(BTN_LEFT)}, {0, 16000, 0}, {0, 16001, B(BTN_RIGHT)},
      {1, -32768, B(BTN_UP)}, {1, 32767, B(BTN_DOWN)}, {2, -32768, 0}, {3, 32767, 0},
  };
  for (const Axis& a : axes) {
    padPress(pad, -1);
    padAxis(pad, a.axis, a.value);
    EXPECT_EQ(p1(), a.want) << "axis " << a.axis << " at " << a.value;
  }
  // Left on the stick and Right on the D-pad cancel like the keyboard's.
  padPress(pad, 14);
  padAxis(pad, 0, -32768);
  EXPECT_EQ(p1(), 0);
}

TEST_F(ControlsPads, SlotsFillAndEmptyAsControllersComeAndGo) {
  std::vector<SDL_JoystickID> ids;
  for (int i = 0; i < 9; i++) ids.push_back(plug());
  EXPECT_EQ(controls_padCount(), 8);  // the ninth is ignored
  detachVirtual(ids[0]);
  drainPadEvents();
  EXPECT_EQ(controls_padCount(), 7);
  EXPECT_EQ(controls_padName(0), nullptr);
  // A player who chose the empty slot gets nothing until one lands there again.
  controls_choose(1, SRC_PAD, 0);
  EXPECT_EQ(p2(), 0);
  SDL_JoystickID fresh = plug();
  EXPECT_EQ(controls_padCount(), 8);
  ASSERT_NE(controls_padName(0), nullptr);
  padPress(fresh, 1);
  EXPECT_EQ(p2(), B(BTN_A));
  // The ninth controller, ignored while all slots were full, is still not in a slot.
  for (SDL_JoystickID id : ids) padPress(id, 0);
  padPress(fresh, -1);
  EXPECT_EQ(p2(), 0);
}

TEST_F(ControlsPads, OnlineBothChosenDevicesDriveOnePlayer) {
  SDL_JoystickID a = plug(), b = plug();
  controls_choose(0, SRC_PAD, 0);
  controls_choose(1, SRC_PAD, 1);
  padPress(a, 0);
  padPress(b, 1);
  SDL_GameControllerUpdate();
  EXPECT_EQ(controls_everything(), 0x101);
  padPress(a, 13);
  padPress(b, 14);
  SDL_GameControllerUpdate();
  EXPECT_EQ(controls_everything(), 0);  // Left from one, Right from the other
}

}  // namespace
