// The keyboard while a menu of the bar is open: it drives the menu (arrows move, Return
// chooses) and the game gets none of those keys, not even once the menu has closed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "src/controls.h"
#include "src/mp_ui.h"
// Last: the window system's headers define short macro names.
#include <SDL_syswm.h>

namespace {

// Keyboard states as SDL keeps them, with the named keys down.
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

// The bar drawn on a surface, given the pointer and the key events the window would give it.
class BarKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    mp_build_menus(0);
    surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA8888);
    ren = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(ren && mp_gui_open(&gui, nullptr, ren));
    frame(300, 300, false);
  }
  void TearDown() override {
    mp_gui_close(&gui);
    if (ren) SDL_DestroyRenderer(ren);
    if (surface) SDL_FreeSurface(surface);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void frame(float x, float y, bool down) {
    ImGui::SetCurrentContext(gui.ctx);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    io.MouseDown[0] = down;
    mp_gui_begin(&gui, 640, 480);
    mp_gui_draw_menubar(mp_menubar());
    mp_gui_end(&gui);
  }
  void frames(int n) {
    for (int i = 0; i < n; i++) frame(300, 300, false);
  }
  void key(SDL_Scancode sc) {
    SDL_Event e = {};
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.type = SDL_KEYDOWN;
    mp_gui_input(&gui, &e);
    e.type = SDL_KEYUP;
    mp_gui_input(&gui, &e);
  }
  void openMultiplayer() {
    float y = ImGui::GetFrameHeight() / 2;
    frame(20, y, false);
    frame(20, y, true);
    frame(20, y, false);
    frames(2);  // the pointer away again: the keyboard alone picks
  }
  // The menu items chosen, by their command identifiers.
  std::vector<int> chosen() {
    std::vector<int> got;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      int player = 0, choice = 0;
      int cmd = mp_event_command(&e, &player, &choice);
      if (cmd == MP_HOST) got.push_back(MP_ID_HOST);
      if (cmd == MP_JOIN) got.push_back(MP_ID_JOIN);
      if (cmd == MP_CONTROLLER) got.push_back(MP_ID_CONTROLLER + 32 * player + choice);
    }
    return got;
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* ren = nullptr;
  mp_gui gui = {};
};

// Opened with the pointer, a menu has no chosen item: the first Down goes to its first one;
// Right goes on to the bar's next menu, Return opens a submenu or chooses an item.
TEST_F(BarKeys, ArrowsMoveAndReturnChooses) {
  const SDL_Scancode up = SDL_SCANCODE_UP, down = SDL_SCANCODE_DOWN, right = SDL_SCANCODE_RIGHT;
  const SDL_Scancode ret = SDL_SCANCODE_RETURN;
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    int chosen;
  } cases[] = {
      {"Host", {down, ret}, MP_ID_HOST},
      {"Join", {down, down, ret}, MP_ID_JOIN},
      {"round again to Host", {down, down, down, SDL_SCANCODE_KP_ENTER}, MP_ID_HOST},
      {"down twice, up, Space", {down, down, up, SDL_SCANCODE_SPACE}, MP_ID_HOST},
      {"player 1's keyboard", {right, ret, down, ret}, MP_ID_CONTROLLER + 1},
      {"player 2 automatic", {right, down, ret, ret}, MP_ID_CONTROLLER + 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    openMultiplayer();
    ASSERT_TRUE(mp_gui_popup_open(&gui));
    for (SDL_Scancode sc : c.keys) key(sc);  // all before the next frame
    frames(30);
    EXPECT_EQ(chosen(), std::vector<int>{c.chosen});
    EXPECT_FALSE(mp_gui_popup_open(&gui)) << "choosing closes the menu";
    mp_gui_close_popups(&gui);
    frames(2);
  }
}

TEST_F(BarKeys, WithNoMenuOpenTheKeysAreTheGames) {
  for (SDL_Scancode sc : {SDL_SCANCODE_DOWN, SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE, SDL_SCANCODE_DOWN,
                          SDL_SCANCODE_RETURN}) {
    key(sc);
    frames(2);
  }
  EXPECT_FALSE(mp_gui_popup_open(&gui));
  EXPECT_EQ(chosen(), std::vector<int>{});
  openMultiplayer();
  EXPECT_TRUE(mp_gui_popup_open(&gui)) << "the bar still opens its menus";
}

}  // namespace
