// The Host and Join dialogs: their checks, how the Join list follows discovery, and the
// modal run with its window of its own.
#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "src/controls.h"
#include "src/lan.h"
#include "src/mp_ui.h"
#include "tests/support/drawn_gui.h"
#include "tests/support/frontend_fixture.h"
#include "tests/support/net_peer.h"
#include "tests/support/own_display.h"
// Last: the window system's headers define short macro names.
#include <SDL_syswm.h>

namespace {

uint32_t fakeNow = 0;
uint32_t fakeClock() { return fakeNow; }

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    lan_loopback_only = true;
    lan_port = net_test_lan_port();
    lan_clock = fakeClock;
    fakeNow = 50000;
    tx_ = net_peer_udp("127.0.0.1", 0);
    // The modal dialogs run as if a player saw them (on the tests' dummy driver nobody would).
    seen_ = mp_windows_seen;
    mp_windows_seen = [] { return true; };
  }
  void TearDown() override {
    mp_windows_seen = seen_;
    lan_listen_stop();
    close(tx_);
    mp_dialog_tick = nullptr;
    mp_fullscreen = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // A game announced from this PC on the test's discovery port.
  void announce(int port, int joined, const char* name) {
    net_peer_datagram(tx_, lan_port, net_announcement(port, 2, joined, name));
    usleep(2000);
  }
  void tick(mp_dlg* d) { d->proc(d, MP_WM_TIMER, 1, 0); }
  void press(mp_dlg* d, int id) { d->proc(d, MP_WM_COMMAND, id, MP_BN_CLICKED); }
  int tx_ = -1;
  bool (*seen_)() = nullptr;
};

TEST_F(Dialogs, HostChecksThePortAndClampsTheDelay) {
  struct Case {
    const char* port;
    const char* delay;
    bool box;
    int wantPort;
    int wantDelay;
  } cases[] = {
      {"0", "3", true, 0, 0},        {"", "3", true, 0, 0},          {"70000", "3", true, 0, 0},
      {"99999999999", "3", true, 0, 0}, {"65535", "3", false, 65535, 3}, {"1", "30", false, 1, 30},
      {"7845", "0", false, 7845, 1}, {"7845", "99", false, 7845, 30}, {"7845", "", false, 7845, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " / " + c.delay);
    mp_dialog_prepare(7845, 3, nullptr);
    mp_dlg d;
    mp_dlg_create(&d, MP_DLG_HOST);
    EXPECT_STREQ(d.port, "7845");
    EXPECT_STREQ(d.delay, "3");
    mp_dlg_type(&d, MP_IDC_PORT, c.port);
    mp_dlg_type(&d, MP_IDC_DELAY, c.delay);
    press(&d, MP_IDOK);
    EXPECT_EQ(d.box_open, c.box);
    if (c.box) {
      EXPECT_STREQ(d.box_title, "Host a game");
      EXPECT_STREQ(d.box_text, "The port must be between 1 and 65535.");
      EXPECT_EQ(d.result, -1) << "an input error never closes the dialog";
      EXPECT_EQ(mp_dialog_choice()->mode, MP_NONE);
      continue;
    }
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(mp_dialog_choice()->mode, MP_HOST);
    EXPECT_EQ(mp_dialog_choice()->port, c.wantPort);
    EXPECT_EQ(mp_dialog_choice()->delay, c.wantDelay);
  }
}

TEST_F(Dialogs, HostShowsTheAddressForThePartnerAndCopiesIt) {
  mp_dialog_prepare(7845, 3, nullptr);
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_HOST);
  char best[64];
  int radmin = 0;
  lan_best_address(best, sizeof(best), &radmin);
  EXPECT_STREQ(d.address, best);
  EXPECT_EQ(std::string(d.note).rfind(radmin ? "Radmin VPN found" : "No Radmin VPN found", 0), 0u) << d.note;
  mp_dlg_type(&d, MP_IDC_ADDRESS, "10.9.8.7");
  press(&d, MP_IDC_COPY);
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "10.9.8.7");
  SDL_free(clip);
  EXPECT_EQ(d.result, -1);
  press(&d, MP_IDCANCEL);
  EXPECT_EQ(d.result, 0);
}

TEST_F(Dialogs, JoinChecksTheAddressAndThePort) {
  const char* addressBox = "Type the host's address, or wait for the game to appear in the list.";
  const char* portBox = "The port must be between 1 and 65535.";
  const char* spacesBox =
      "An address has no spaces: type the host's address without them, or wait for the game to appear in the list.";
  const char* ipv6Box =
      "IPv6 addresses are not taken: type the host's IPv4 address or its name, or wait for the game to appear in the "
      "list.";
  struct Case {
    const char* address;
    const char* port;
    const char* box;                // null: accepted
    const char* joined = nullptr;   // the address passed on, null: as typed
  } cases[] = {
      {"", "7845", addressBox},           {"a\"b", "7845", addressBox},
      {"my host", "7845", spacesBox},     {"127.0.0.1", "0", portBox},        {"127.0.0.1", "", portBox},
      {"127.0.0.1", "65536", portBox},    {"127.0.0.1", "7845", nullptr},     {"pc.example:9000", "7845", nullptr},
      // An address's own port meets the port field's rule, and the field is still checked.
      {"127.0.0.1:abc", "7845", portBox}, {"127.0.0.1:", "7845", portBox},    {"127.0.0.1:0", "7845", portBox},
      {"127.0.0.1:65536", "7845", portBox}, {"127.0.0.1:-1", "7845", portBox}, {"127.0.0.1:9000", "0", portBox},
      {"127.0.0.1:65535", "7845", nullptr},
      // More than one colon, or brackets: an IPv6 address, never cut at its last colon for a port.
      {"::1", "7845", ipv6Box},           {"[::1]:7845", "7845", ipv6Box},    {"[::1]", "7845", ipv6Box},
      {"fe80::1%eth0", "7845", ipv6Box},  {"::ffff:127.0.0.1", "7845", ipv6Box}, {"a:b:9000", "7845", ipv6Box},
      {"a:9000:x", "7845", ipv6Box},      {" ::1\t", "7845", ipv6Box},        {"::1", "0", ipv6Box},
      // Spaces, tabs and line ends around the address (pasted with them) are no part of it, nor are
      // the no-break and other spaces a web page gives; one inside it is refused as a space.
      {"127.0.0.1 ", "7845", nullptr, "127.0.0.1"}, {" 127.0.0.1", "7845", nullptr, "127.0.0.1"},
      {"\t10.0.0.7:7845  ", "7845", nullptr, "10.0.0.7:7845"}, {" 127.0.0.1:0 ", "7845", portBox},
      {"   ", "7845", addressBox},        {" \t ", "7845", addressBox},       {" my host ", "7845", spacesBox},
      {"\xC2\xA0" "127.0.0.1\xC2\xA0", "7845", nullptr, "127.0.0.1"},
      {"\xE2\x80\xAF" "10.0.0.7\xE3\x80\x80\r\n", "7845", nullptr, "10.0.0.7"},
      {"\xEF\xBB\xBF" "host\xC3\xA9.lan\xE2\x80\x8B", "7845", nullptr, "host\xC3\xA9.lan"},
      {"\xC2\xA0\xC2\xA0", "7845", addressBox},
      {"127.0.0.1: 7845", "7845", spacesBox}, {"127.0.0.1\xC2\xA0:7845", "7845", spacesBox},
      {"my\thost", "7845", spacesBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.address + "] " + c.port);
    mp_dialog_prepare(7845, 3, "remembered");
    mp_dlg d;
    mp_dlg_create(&d, MP_DLG_JOIN);
    EXPECT_STREQ(d.address, "remembered");
    mp_dlg_type(&d, MP_IDC_ADDRESS, c.address);
    mp_dlg_type(&d, MP_IDC_PORT, c.port);
    press(&d, MP_IDOK);
    if (c.box) {
      EXPECT_TRUE(d.box_open);
      EXPECT_STREQ(d.box_title, "Join a game");
      EXPECT_STREQ(d.box_text, c.box);
      EXPECT_EQ(d.result, -1);
      EXPECT_EQ(d.timer_ms, 300) << "the search goes on";
      press(&d, MP_IDCANCEL);
      EXPECT_EQ(d.result, 0);
      continue;
    }
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.timer_ms, 0);
    EXPECT_EQ(mp_dialog_choice()->mode, MP_JOIN);
    EXPECT_STREQ(mp_dialog_choice()->addr, c.joined ? c.joined : c.address) << "kept as typed, a colon and port included";
    EXPECT_EQ(mp_dialog_choice()->port, 7845);
    EXPECT_EQ(lan_listen(), 0) << "the listener was released";
    lan_listen_stop();
  }
}

TEST_F(Dialogs, TheJoinListFollowsDiscovery) {
  mp_dialog_prepare(7845, 3, "");
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_JOIN);
  EXPECT_STREQ(d.heading, "Games found on your network and Radmin VPN:");
  tick(&d);
  EXPECT_EQ(d.nlines, 0);
  EXPECT_STREQ(d.address, "") << "nothing heard: the fields keep their text";

  // Games on one computer, told apart by their ports where they are not the usual one, and one
  // on another (discovery lists at most two games of one address).
  announce(7001, 1, "ONE");
  announce(7002, 1, "TWO");
  int other = net_peer_udp("127.0.0.2", 0);
  net_peer_datagram(other, lan_port, net_announcement(7003, 2, 1, "THREE"));
  close(other);
  usleep(2000);
  tick(&d);
  ASSERT_EQ(d.nlines, 3);
  EXPECT_STREQ(d.lines[0], "ONE  -  127.0.0.1:7001  -  1 of 2 players");
  EXPECT_STREQ(d.lines[1], "TWO  -  127.0.0.1:7002  -  1 of 2 players");
  EXPECT_EQ(d.sel, 0);
  EXPECT_STREQ(d.address, "127.0.0.1");
  EXPECT_STREQ(d.port, "7001");

  // The same games again: nothing is rebuilt, the user's pick stays.
  d.sel = 2;
  d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_SELCHANGE);
  EXPECT_STREQ(d.port, "7003");
  announce(7001, 1, "ONE");
  std::strcpy(d.lines[0], "marker");
  tick(&d);
  EXPECT_STREQ(d.lines[0], "marker");
  EXPECT_EQ(d.sel, 2);

  // The third goes away while picked: nothing is picked, and the fields keep its address.
  fakeNow += 3000;
  announce(7001, 1, "ONE");
  announce(7002, 1, "TWO");
  fakeNow += 1500;
  tick(&d);
  ASSERT_EQ(d.nlines, 2);
  EXPECT_EQ(d.sel, -1);
  EXPECT_STREQ(d.address, "127.0.0.2");
  EXPECT_STREQ(d.port, "7003");

  // Once the user types, new games still show but no longer overwrite the fields.
  mp_dlg_type(&d, MP_IDC_ADDRESS, "192.0.2.5");
  announce(7002, 2, "TWO");
  tick(&d);
  EXPECT_STREQ(d.lines[1], "TWO  -  127.0.0.1:7002  -  2 of 2 players");
  EXPECT_STREQ(d.address, "192.0.2.5");
  EXPECT_STREQ(d.port, "7003");
  // A programmatic change while the focus is elsewhere is not typing.
  d.focus = MP_IDC_LIST;
  d.proc(&d, MP_WM_COMMAND, MP_IDC_ADDRESS, MP_EN_CHANGE);
  // Picking a line fills them again.
  d.sel = 1;
  d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_SELCHANGE);
  EXPECT_STREQ(d.address, "127.0.0.1");
  EXPECT_STREQ(d.port, "7002");
  // Its address pasted again with spaces around it: still its game.
  mp_dlg_type(&d, MP_IDC_ADDRESS, " 127.0.0.1\t");
  EXPECT_EQ(d.sel, 1);

  // A double-click is Join.
  d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_DBLCLK);
  EXPECT_EQ(d.result, -1);
  mp_dlg_pump(&d);
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(mp_dialog_choice()->mode, MP_JOIN);
  EXPECT_STREQ(mp_dialog_choice()->addr, "127.0.0.1");
  EXPECT_EQ(mp_dialog_choice()->port, 7002);
}

// Two games on one address: the one on the usual port reads as before, the other shows its port.
TEST_F(Dialogs, TwoGamesOnOneAddressAreToldApartByThePort) {
  mp_dialog_prepare(7845, 3, "");
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_JOIN);
  announce(7845, 1, "DESK");
  announce(7846, 1, "DESK");
  tick(&d);
  ASSERT_EQ(d.nlines, 2);
  EXPECT_STREQ(d.lines[0], "DESK  -  127.0.0.1  -  1 of 2 players");
  EXPECT_STREQ(d.lines[1], "DESK  -  127.0.0.1:7846  -  1 of 2 players");
  EXPECT_STRNE(d.lines[0], d.lines[1]);
  d.sel = 1;
  d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_SELCHANGE);
  EXPECT_STREQ(d.address, "127.0.0.1") << "the address field keeps the address alone";
  EXPECT_STREQ(d.port, "7846");
  press(&d, MP_IDCANCEL);
}

// The pick stays with its game, whatever comes into the list above it or leaves it; when the
// picked game itself leaves, the fields keep what they held and nothing is picked until it is
// heard again.
// Polls discovery until `heard` holds, for 10 s at most: what was sent is on its way through
// loopback (each step below sends something the list shows, so that its arrival can be seen).
template <class Heard>
void pollUntil(mp_dlg* d, Heard heard) {
  for (int i = 0; i < 10000; i++) {
    d->proc(d, MP_WM_TIMER, 1, 0);
    if (heard()) return;
    usleep(1000);
  }
}
// The line of the game named `name`, or "".
std::string lineOf(const mp_dlg& d, const char* name) {
  for (int i = 0; i < d.nlines; i++)
    if (std::string(d.lines[i]).rfind(name, 0) == 0) return d.lines[i];
  return "";
}
bool counts(const mp_dlg& d, const char* name, const char* players) {
  return lineOf(d, name).find(players) != std::string::npos;
}

TEST_F(Dialogs, TheJoinListsPickStaysWithItsGame) {
  struct Case {
    const char* what;
    bool aboveAtFirst;  // the game above the pick is heard from the start, else it comes later
  } cases[] = {
      {"a game comes into the list above the pick", false},
      {"the game above the pick leaves the list", true},
  };
  int other = net_peer_udp("127.0.0.2", 0);
  auto picked = [&](int joined) { net_peer_datagram(other, lan_port, net_announcement(7003, 2, joined, "PICKED")); };
  auto above = [&](int joined) {  // 127.0.0.1 is listed before 127.0.0.2
    net_peer_datagram(tx_, lan_port, net_announcement(7001, 2, joined, "ABOVE"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakeNow += 10000;
    mp_dialog_prepare(7845, 3, "");
    mp_dlg d;
    mp_dlg_create(&d, MP_DLG_JOIN);
    picked(1);
    if (c.aboveAtFirst) above(1);
    pollUntil(&d, [&] { return d.nlines == (c.aboveAtFirst ? 2 : 1); });
    ASSERT_EQ(d.nlines, c.aboveAtFirst ? 2 : 1);
    d.sel = d.nlines - 1;
    d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_SELCHANGE);
    ASSERT_STREQ(d.port, "7003");
    unsigned game = d.games[d.sel];
    fakeNow += 3000;
    picked(2);
    if (!c.aboveAtFirst) above(1);
    pollUntil(&d, [&] { return counts(d, "PICKED", "2 of 2") && d.nlines == 2; });
    fakeNow += 1500;  // a game heard from the start and not since is forgotten
    tick(&d);
    ASSERT_EQ(d.nlines, c.aboveAtFirst ? 1 : 2);
    ASSERT_GE(d.sel, 0);
    EXPECT_EQ(std::string(d.lines[d.sel]).rfind("PICKED", 0), 0u) << "the highlight stays on its game";
    EXPECT_EQ(d.games[d.sel], game) << "and the interface knows it as the same line";
    EXPECT_STREQ(d.address, "127.0.0.2");
    EXPECT_STREQ(d.port, "7003");

    // The picked game leaves; the other is heard on.
    fakeNow += 3000;
    above(2);
    pollUntil(&d, [&] { return counts(d, "ABOVE", "2 of 2"); });
    fakeNow += 1500;
    tick(&d);
    ASSERT_EQ(d.nlines, 1);
    EXPECT_EQ(d.sel, -1);
    EXPECT_STREQ(d.address, "127.0.0.2") << "the fields keep what they held";
    EXPECT_STREQ(d.port, "7003");
    above(1);  // the list changes again
    pollUntil(&d, [&] { return counts(d, "ABOVE", "1 of 2"); });
    EXPECT_EQ(d.sel, -1);
    EXPECT_STREQ(d.port, "7003");
    picked(1);  // back: picked again
    pollUntil(&d, [&] { return d.nlines == 2; });
    ASSERT_EQ(d.nlines, 2);
    EXPECT_EQ(d.sel, 1);
    press(&d, MP_IDOK);
    EXPECT_STREQ(mp_dialog_choice()->addr, "127.0.0.2");
    EXPECT_EQ(mp_dialog_choice()->port, 7003);
  }
  close(other);
}

// The Join dialog drawn on a surface, with the pointer as a test moves it.
struct DrawnDialog : DrawnGui {
  void frame(mp_dlg* d, ImVec2 at = ImVec2(0, 0), bool down = false) {
    begin(at.x, at.y, down);
    mp_gui_draw_dialog(d, 0);
    end();
  }
  // A window that sizes itself lays out its contents from its second frame on.
  void frames(mp_dlg* d) {
    for (int i = 0; i < 3; i++) frame(d);
  }
  void click(mp_dlg* d, ImVec2 at) {
    frame(d, at);
    frame(d, at, true);
    frame(d, at);
  }
  ImGuiWindow* list() const { return listIn(gui.ctx); }
  ImVec2 line(int i) const { return lineIn(gui.ctx, i); }
  // The list of games: the Join dialog's child window, in an interface context.
  static ImGuiWindow* listIn(ImGuiContext* ctx) {
    for (ImGuiWindow* w : ctx->Windows)
      if ((w->Flags & ImGuiWindowFlags_ChildWindow) && w->ParentWindow &&
          !std::strcmp(w->ParentWindow->Name, "Multiplayer - Join a game"))
        return w;
    return nullptr;
  }
  static ImVec2 lineIn(ImGuiContext* ctx, int i) {
    ImGui::SetCurrentContext(ctx);
    float h = ImGui::GetTextLineHeightWithSpacing();
    return ImVec2(listIn(ctx)->Pos.x + 40, listIn(ctx)->DC.CursorStartPos.y + h * i + h / 2);
  }
};

const char* caption(int join) { return join ? "Multiplayer - Join a game" : "Multiplayer - Host a game"; }

// Where a control of a dialog lies from the dialog's top left corner: measured on one of the same
// kind drawn apart, with the keyboard's frame put on the control (a field takes the keyboard).
ImVec2 controlOffset(int join, int id) {
  DrawnDialog drawn;
  drawn.gui.modal = true;
  mp_dialog_prepare(7845, 3, "198.51.100.1");
  mp_dlg d;
  mp_dlg_create(&d, join ? MP_DLG_JOIN : MP_DLG_HOST);
  drawn.frames(&d);
  if (id >= MP_IDC_ADDRESS && id <= MP_IDC_DELAY) d.refocus = id;
  else d.tabTo = id;
  drawn.frames(&d);
  drawn.frames(&d);
  ImGuiContext& c = *drawn.gui.ctx;
  ImRect at = ImGui::WindowRectRelToAbs(c.NavWindow, c.NavWindow->NavRectRel[c.NavLayer]);
  ImVec2 corner = ImGui::FindWindowByName(caption(join))->Pos;
  d.proc(&d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
  return ImVec2(at.GetCenter().x - corner.x, at.GetCenter().y - corner.y);
}

// Places a click lands on that are no control: outside the dialog, on its background (right of
// the port field), on the first line of the Join list.
enum { CLICK_OUTSIDE = -1, CLICK_BACKGROUND = -2, CLICK_LINE = -3 };

// A click of the left button at `at` in the window, as the window system gives it.
void pushClick(SDL_Window* window, ImVec2 at) {
  SDL_WarpMouseInWindow(window, static_cast<int>(at.x), static_cast<int>(at.y));
  SDL_Event e = {};
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(at.x);
  e.button.y = static_cast<int>(at.y);
  for (bool down : {true, false}) {
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
}

// The window of that title.
SDL_Window* windowTitled(const char* title) {
  for (Uint32 id = 1; id < 64; id++)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (!std::strcmp(SDL_GetWindowTitle(w), title)) return w;
  return nullptr;
}

// Games' names as the network sends them: drawn as they are, every line chosen on its own.
TEST_F(Dialogs, NamesFromTheNetworkAreShownAsTheyAre) {
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"ab##cdefgh", "ab##cdefgh  -  127.0.0.1:7001  -  1 of 2 players"},
      {"100%s%n%%", "100%s%n%%  -  127.0.0.1:7001  -  1 of 2 players"},
      {"x###y", "x###y  -  127.0.0.1:7001  -  1 of 2 players"},
  };
  DrawnDialog drawn;
  ASSERT_TRUE(drawn.open);
  // What the line of the name's first part alone draws (four corners a letter).
  mp_dialog_prepare(7845, 3, "");
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_JOIN);
  announce(7001, 1, "ab");
  tick(&d);
  drawn.frames(&d);
  ASSERT_NE(drawn.list(), nullptr);
  int shortLine = drawn.list()->DrawList->VtxBuffer.Size;
  press(&d, MP_IDCANCEL);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeNow += 10000;  // the games before are forgotten
    mp_dialog_prepare(7845, 3, "");
    mp_dlg_create(&d, MP_DLG_JOIN);
    announce(7001, 1, c.name);
    tick(&d);
    ASSERT_EQ(d.nlines, 1);
    EXPECT_STREQ(d.lines[0], c.line);
    drawn.frames(&d);
    if (!std::strncmp(c.name, "ab##", 4)) {
      EXPECT_EQ(drawn.list()->DrawList->VtxBuffer.Size - shortLine, 4 * 8) << "all of \"##cdefgh\" is drawn";
    }
    press(&d, MP_IDCANCEL);
  }
  // Two lines with the same text (two games of one name, the ports shown alike): each is picked.
  fakeNow += 10000;
  mp_dialog_prepare(7845, 3, "");
  mp_dlg_create(&d, MP_DLG_JOIN);
  announce(7001, 1, "same###id");
  announce(7002, 1, "same###id");
  tick(&d);
  ASSERT_EQ(d.nlines, 2);
  std::strcpy(d.lines[1], d.lines[0]);
  drawn.frames(&d);
  for (int pick : {1, 0, 1}) {
    SCOPED_TRACE(pick);
    drawn.click(&d, drawn.line(pick));
    EXPECT_EQ(d.sel, pick);
    EXPECT_STREQ(d.port, pick ? "7002" : "7001");
  }
  press(&d, MP_IDCANCEL);
}

// A key pressed and released, as the window gives it to an interface drawn on a surface.
void tapInto(mp_gui* gui, SDL_Scancode sc) {
  for (bool down : {true, false}) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    mp_gui_input(gui, &e);
  }
}

// The Join list draws a line picked only while its game is the one in the fields: with the
// keyboard's frame on the picked line, that game leaves; the fields keep it, and the line the
// frame goes to is framed, not drawn picked, until Down picks it.
TEST_F(Dialogs, TheJoinListDrawsAGamePickedOnlyWhileItIsInTheFields) {
  DrawnDialog drawn;
  ASSERT_TRUE(drawn.open);
  drawn.gui.modal = true;  // the keyboard drives it, as in a modal run
  int other = net_peer_udp("127.0.0.2", 0);
  auto stays = [&] { announce(7001, 1, "STAYS"); };
  auto leaves = [&] { net_peer_datagram(other, lan_port, net_announcement(7003, 2, 1, "LEAVES")); };
  fakeNow += 10000;
  mp_dialog_prepare(7845, 3, "");
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_JOIN);
  stays();
  leaves();
  pollUntil(&d, [&] { return d.nlines == 2; });
  ASSERT_EQ(d.nlines, 2);
  auto frames = [&](int n) {
    for (int i = 0; i < n; i++) {
      SDL_SetRenderDrawColor(drawn.ren, 0, 0, 0, 255);
      SDL_RenderClear(drawn.ren);
      drawn.frame(&d);
    }
  };
  auto key = [&](SDL_Scancode sc) {
    tapInto(&drawn.gui, sc);
    frames(6);
  };
  // The colour of a line's right end (no text there), and of the list below its lines.
  auto colour = [&](int line) {
    ImVec2 at = drawn.line(line);
    int x = static_cast<int>(drawn.list()->Pos.x + drawn.list()->Size.x - 20), y = static_cast<int>(at.y);
    return static_cast<const Uint32*>(drawn.surface->pixels)[y * drawn.surface->pitch / 4 + x];
  };
  frames(4);
  key(SDL_SCANCODE_UP);  // from the address field onto the picked line
  key(SDL_SCANCODE_DOWN);
  ASSERT_EQ(d.sel, 1);
  ASSERT_STREQ(d.port, "7003");
  EXPECT_NE(colour(1), colour(4)) << "the picked line is drawn picked";

  fakeNow += 3000;
  stays();
  fakeNow += 1500;
  pollUntil(&d, [&] { return d.nlines == 1; });
  ASSERT_EQ(d.nlines, 1);
  frames(6);
  EXPECT_EQ(d.sel, -1);
  EXPECT_STREQ(d.address, "127.0.0.2") << "the fields keep the game that left";
  EXPECT_STREQ(d.port, "7003");
  EXPECT_EQ(d.focus, MP_IDC_LIST) << "the frame is on the line left";
  EXPECT_EQ(colour(0), colour(4)) << "which is not drawn picked";
  key(SDL_SCANCODE_UP);
  EXPECT_EQ(d.sel, -1) << "nor does a move that stays on it pick it";
  d.sel = 0;  // picked: drawn so
  d.proc(&d, MP_WM_COMMAND, MP_IDC_LIST, MP_LBN_SELCHANGE);
  frames(3);
  EXPECT_STREQ(d.port, "7001");
  EXPECT_NE(colour(0), colour(4));
  // Typing over the fields: no line holds their game, none is drawn picked.
  mp_dlg_type(&d, MP_IDC_PORT, "7002");
  frames(3);
  EXPECT_EQ(d.sel, -1);
  press(&d, MP_IDCANCEL);
  close(other);
}

TEST(PlainText, WhatTheNetworkSentIsWrittenAsItCanBeShown) {
  struct Case {
    const char* text;
    int size;
    const char* shown;
  } cases[] = {
      {"DESK-7", 64, "DESK-7"},
      {"a##b %s %n 100%", 64, "a##b %s %n 100%"},
      {"two\nlines\tand\r", 64, "two\\nlines\\tand\\r"},
      {"\x1b[2J\x07", 64, "\\x1b[2J\\x07"},
      {"\x7f\x80\xff", 64, "\\x7f\\x80\\xff"},
      {"", 64, ""},
      {"abcdef", 4, "abc"},
      {"ab\x1b", 6, "ab"},   // an escape is not cut in two
      {"ab\x1b", 7, "ab\\x1b"},
      {"abc", 1, ""},
  };
  for (const Case& c : cases) {
    char out[64];
    std::memset(out, '#', sizeof(out));
    mp_plain_text(c.text, out, c.size);
    EXPECT_STREQ(out, c.shown) << c.text;
  }
  char untouched = 'u';
  mp_plain_text("abc", &untouched, 0);
  EXPECT_EQ(untouched, 'u');
}

TEST_F(Dialogs, JoinOpensWhenAnotherCopyIsSearching) {
  int taken = net_peer_udp("127.0.0.1", lan_port);
  ASSERT_GE(taken, 0);
  mp_dialog_prepare(7845, 3, nullptr);
  mp_dlg d;
  mp_dlg_create(&d, MP_DLG_JOIN);
  EXPECT_STREQ(d.heading, "Games found: (search not available - another copy is already searching)");
  tick(&d);
  mp_dlg_type(&d, MP_IDC_ADDRESS, "198.51.100.1");
  press(&d, MP_IDOK);
  EXPECT_EQ(d.result, 1);
  EXPECT_STREQ(mp_dialog_choice()->addr, "198.51.100.1");
  close(taken);
}

TEST_F(Dialogs, FieldsReadAsUnsignedNumbers) {
  struct Case {
    const char* text;
    unsigned value;
  } cases[] = {{"", 0}, {"0", 0}, {"7845", 7845}, {"4294967295", 4294967295u}, {"4294967296", 0}, {"12a", 0}, {"-1", 0}};
  for (const Case& c : cases) EXPECT_EQ(mp_field_uint(c.text), c.value) << c.text;
}

// The modal run, through its window of its own, as at start-up before the game window exists.
int turns = 0;

TEST_F(Dialogs, AModalHostDialogReturnsTheConfirmedChoice) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 3) {
      mp_dlg_type(d, MP_IDC_PORT, "9000");
      d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
    }
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 0, 7845, 4, nullptr, &out), 1);
  EXPECT_EQ(out.mode, MP_HOST);
  EXPECT_EQ(out.port, 9000);
  EXPECT_EQ(out.delay, 4);
  EXPECT_GE(turns, 3);
}

// A key pressed and released before the next frame still counts.
void tapKey(SDL_Keycode key) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  SDL_PushEvent(&e);
}

TEST_F(Dialogs, EnterIsTheDefaultButtonAndClosesAnInputErrorFirst) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    switch (++turns) {
      case 2: mp_dlg_type(d, MP_IDC_PORT, "0"); tapKey(SDLK_RETURN); break;
      case 4: EXPECT_TRUE(d->box_open); tapKey(SDLK_KP_ENTER); break;
      case 6: EXPECT_FALSE(d->box_open); EXPECT_EQ(d->result, -1); mp_dlg_type(d, MP_IDC_PORT, "9000"); break;
      case 7: tapKey(SDLK_RETURN); break;
      case 30: d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED); break;  // never reached when Enter works
    }
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 0, 7845, 3, nullptr, &out), 1);
  EXPECT_EQ(out.port, 9000);
  EXPECT_LT(turns, 30);
}

TEST_F(Dialogs, QuickKeyTapsAreNotLost) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    switch (++turns) {
      case 2: d->refocus = MP_IDC_PORT; break;  // the port field takes the keyboard, all selected
      case 4: EXPECT_EQ(d->focus, MP_IDC_PORT); tapKey(SDLK_END); break;
      case 6: tapKey(SDLK_BACKSPACE); break;
      case 8: tapKey(SDLK_BACKSPACE); break;
      case 10: tapKey(SDLK_RETURN); break;
      case 30: d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED); break;
    }
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 0, 7845, 3, nullptr, &out), 1);
  EXPECT_EQ(out.port, 78) << "each tap, down and up between two frames, counted once";
}

// Keys and typed text that come faster than frames all reach the field, in their order: 20
// BackSpaces in one burst delete 20 characters, and text between them lands where it was typed.
void pushKey(SDL_Scancode sc, bool down, bool repeat = false) { fe_pushKey(sc, down, repeat); }
void pushText(const char* text) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof(e.text.text), "%s", text);
  SDL_PushEvent(&e);
}

TEST_F(Dialogs, KeysFasterThanFramesAllReachTheFieldInOrder) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    switch (++turns) {
      case 1: mp_dlg_type(d, MP_IDC_ADDRESS, "abcdefghijklmnopqrstuvwxyz0123"); break;
      case 2: d->refocus = MP_IDC_ADDRESS; break;
      case 4:
        EXPECT_EQ(d->focus, MP_IDC_ADDRESS);
        // All of it between two frames.
        pushKey(SDL_SCANCODE_END, true);
        pushKey(SDL_SCANCODE_END, false);
        for (int i = 0; i < 20; i++) {
          pushKey(SDL_SCANCODE_BACKSPACE, true);
          pushKey(SDL_SCANCODE_BACKSPACE, false);
        }
        pushKey(SDL_SCANCODE_X, true);
        pushText("x");
        pushKey(SDL_SCANCODE_X, false);
        pushText("y");
        pushKey(SDL_SCANCODE_BACKSPACE, true);
        pushKey(SDL_SCANCODE_BACKSPACE, false);
        pushText("z");
        pushKey(SDL_SCANCODE_RETURN, true);
        pushKey(SDL_SCANCODE_RETURN, false);
        break;
      case 400: d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED); break;  // never reached when all arrive
    }
  };
  mp_choice out = {};
  ASSERT_EQ(mp_dialog(nullptr, 1, 7845, 3, "", &out), 1);
  EXPECT_STREQ(out.addr, "abcdefghijxz");
  EXPECT_LT(turns, 120) << "two frames a press at most";
}

// The Join dialog opens with the keyboard in its address field: what is typed at once lands
// there, and a game heard afterwards leaves it as typed; untouched, the field takes the game's
// address, all of it selected, so that typing replaces it (or, after End, goes on from it). A
// port typed keeps the game from the fields too.
struct JoinTyping {
  const char* what;
  const char* typed;  // right as the dialog opens, or null
  const char* after;  // typed after the game was heard, or null
  bool end;           // End pressed before `after`
  const char* port;   // typed into the port field before the game was heard, or null
  const char* joined;
  int joinedPort;
};
const JoinTyping* joinTyping = nullptr;
int tx = -1;

TEST_F(Dialogs, TheAddressFieldHasTheKeyboardAndKeepsWhatIsTyped) {
  const JoinTyping cases[] = {
      {"typed at once", "192.0.2.7", nullptr, false, nullptr, "192.0.2.7", 7845},
      {"typed at once, then more", "192.0.2.7", ":9000", true, nullptr, "192.0.2.7:9000", 7845},
      {"nothing typed: the game's address", nullptr, nullptr, false, nullptr, "127.0.0.1", 7001},
      {"typed after End, from the game's address", nullptr, ":7001", true, nullptr, "127.0.0.1:7001", 7001},
      {"typed over the game's address", nullptr, "10.0.0.7", false, nullptr, "10.0.0.7", 7001},
      {"a port typed: the game fills neither field", nullptr, nullptr, false, "9000", "remembered", 9000},
      {"pasted with spaces around it", " 192.0.2.7\t ", nullptr, false, nullptr, "192.0.2.7", 7845},
  };
  tx = tx_;
  for (const JoinTyping& c : cases) {
    SCOPED_TRACE(c.what);
    fakeNow += 10000;  // the game of the case before is forgotten
    joinTyping = &c;
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      switch (++turns) {
        case 1:
          if (joinTyping->typed) pushText(joinTyping->typed);
          break;
        case 10:
          if (joinTyping->port) {
            mp_dlg_type(d, MP_IDC_PORT, "");
            d->refocus = MP_IDC_PORT;
          }
          break;
        case 14:
          if (joinTyping->port) pushText(joinTyping->port);
          break;
        case 20:
          net_peer_datagram(tx, lan_port, net_announcement(7001, 2, 1, "DESK"));
          pollUntil(d, [d] { return d->nlines == 1; });
          EXPECT_EQ(d->nlines, 1);
          break;
        case 25:
          if (joinTyping->end) {
            pushKey(SDL_SCANCODE_END, true);
            pushKey(SDL_SCANCODE_END, false);
          }
          if (joinTyping->after) pushText(joinTyping->after);
          break;
        case 40: tapKey(SDLK_RETURN); break;
        case 100: d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED); break;  // never reached when Return works
      }
    };
    mp_choice out = {};
    ASSERT_EQ(mp_dialog(nullptr, 1, 7845, 3, c.typed || c.port ? "remembered" : "", &out), 1);
    EXPECT_STREQ(out.addr, c.joined);
    EXPECT_EQ(out.port, c.joinedPort);
  }
}

// The keys of text typed, each pressed, typing its character, and released.
void typeKeys(const char* text) {
  for (const char* p = text; *p; p++) {
    SDL_Scancode sc = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(*p));
    pushKey(sc, true);
    char one[2] = {*p, 0};
    pushText(one);
    pushKey(sc, false);
  }
}
// A held key's repeat, with the character it types (if any).
void repeatKey(SDL_Scancode sc, const char* typed) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = 1;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  SDL_PushEvent(&e);
  if (typed) pushText(typed);
}

// The game window with its menu bar, as the play loop drives them: each turn takes the window's
// events (a menu command among them), then draws the bar.
struct GameWindow {
  SDL_Window* win = SDL_CreateWindow("game", 0, 0, 1024, 896, SDL_WINDOW_HIDDEN);
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  mp_handle bar = ren ? mp_attach(win, 0) : nullptr;
  ~GameWindow() {
    SDL_DestroyRenderer(ren);
    SDL_DestroyWindow(win);
  }
  // Turns until a menu command comes (at most `turns` of them); MP_NONE when none did.
  int commandWithin(int turns) {
    for (int i = 0; i < turns; i++) {
      SDL_Event e;
      int cmd = MP_NONE;
      while (SDL_PollEvent(&e))
        if (int got = mp_event_command(&e, nullptr, nullptr)) cmd = got;
      if (cmd != MP_NONE) return cmd;
      mp_render(bar);
      SDL_RenderPresent(ren);
    }
    return MP_NONE;
  }
};

// The Join dialog opened from the menu takes every key typed after the key that chose it, however
// soon: those typed before it shows, and in its first frames. The key that chose it, held on, and
// its repeats type nothing. Opened by a double-click on the item, its second click (outside the
// dialog) leaves the keyboard in the first field, whichever of the dialog's first frames it falls
// in (in the second, the field's opening focus is on its way), with what is typed right after it:
// the Join dialog's address field, the Host dialog's port field.
struct OpenedBy {
  const char* what;
  std::vector<SDL_Scancode> choose;  // pressed and released to reach the item, then...
  SDL_Scancode chooser;              // ...the key that chooses it, held (none: a double-click on it)
  const char* chooserTypes;          // what that key types (and its repeats would)
  int repeatsBefore, repeatsIn;      // its repeats before the dialog opens, and in its first frames
  const char* before;                // typed before the dialog opens, right after the choice
  const char* in;                    // typed in the dialog's first frames (right after a second click)
  int host = 0;                      // the Host dialog, its port typed (else Join, the address)
  int clickTurn = 1;                 // the turn of the dialog in which a double-click's second click comes
};
const OpenedBy* openedBy = nullptr;
SDL_Window* gameWindow = nullptr;
ImVec2 itemAt;

TEST_F(Dialogs, KeysTypedAsADialogOpensFromTheMenuAllReachIt) {
  GameWindow game;
  ASSERT_NE(game.bar, nullptr);
  ASSERT_EQ(game.commandWithin(2), MP_NONE);  // the bar as drawn before
  const SDL_Scancode f10 = SDL_SCANCODE_F10, down = SDL_SCANCODE_DOWN, none = SDL_SCANCODE_UNKNOWN;
  const OpenedBy cases[] = {
      {"F10, J", {f10}, SDL_SCANCODE_J, "j", 0, 0, "10.", "0.0.7"},
      {"F10, J held: its repeats", {f10}, SDL_SCANCODE_J, "j", 3, 4, "", "10.0.0.7"},
      {"F10, J held while typing", {f10}, SDL_SCANCODE_J, "j", 1, 0, "10.0.0.7", ""},
      {"F10, Down, Return", {f10, down}, SDL_SCANCODE_RETURN, nullptr, 2, 2, "10.0", ".0.7"},
      {"F10, Down, Space", {f10, down}, SDL_SCANCODE_SPACE, " ", 2, 2, "", "10.0.0.7"},
      {"F10, Down, a double-click on Join a game...", {f10, down}, none, nullptr, 0, 0, "", "10.0.0.7"},
      {"a double-click on Join a game..., the second click in the dialog's second frame", {f10, down}, none, nullptr,
       0, 0, "", "10.0.0.7", 0, 2},
      {"a double-click on Join a game..., the second click in its third frame", {f10, down}, none, nullptr, 0, 0, "",
       "10.0.0.7", 0, 3},
      {"F10, a double-click on Host a game...", {f10}, none, nullptr, 0, 0, "", "7020", 1},
      {"a double-click on Host a game..., the second click in the dialog's second frame", {f10}, none, nullptr, 0, 0,
       "", "7020", 1, 2},
      {"a double-click on Host a game..., the second click in its third frame", {f10}, none, nullptr, 0, 0, "", "7020",
       1, 3},
      {"F10, Return: Host", {f10}, SDL_SCANCODE_RETURN, nullptr, 0, 0, "70", "20", 1},
  };
  gameWindow = game.win;
  for (const OpenedBy& c : cases) {
    SCOPED_TRACE(c.what);
    openedBy = &c;
    for (SDL_Scancode sc : c.choose) {
      pushKey(sc, true);
      pushKey(sc, false);
    }
    if (c.chooser == none) {
      ASSERT_EQ(game.commandWithin(10), MP_NONE);  // the keys have put the frame on the item
      ImGuiContext& bar = *ImGui::GetCurrentContext();
      itemAt = ImGui::WindowRectRelToAbs(bar.NavWindow, bar.NavWindow->NavRectRel[bar.NavLayer]).GetCenter();
      pushClick(game.win, itemAt);  // its first click chooses it
    } else {
      pushKey(c.chooser, true);
    }
    if (c.chooserTypes) pushText(c.chooserTypes);
    for (int i = 0; i < c.repeatsBefore; i++) repeatKey(c.chooser, c.chooserTypes);
    typeKeys(c.before);
    ASSERT_EQ(game.commandWithin(60), c.host ? MP_HOST : MP_JOIN);
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      ++turns;
      bool clicked = openedBy->chooser == SDL_SCANCODE_UNKNOWN;
      if (clicked && turns == openedBy->clickTurn) pushClick(gameWindow, itemAt);  // its second
      if (turns <= openedBy->repeatsIn) repeatKey(openedBy->chooser, openedBy->chooserTypes);
      if (turns == (clicked ? openedBy->clickTurn : 1)) typeKeys(openedBy->in);
      if (turns == openedBy->repeatsIn + 1 && !clicked) pushKey(openedBy->chooser, false);
      if (turns == 30) tapKey(SDLK_RETURN);
      if (turns == 90) d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);  // never reached when Return confirms
    };
    mp_choice out = {};
    ASSERT_EQ(mp_dialog(game.bar, c.host ? 0 : 1, 7845, 3, "198.51.100.1", &out), 1);
    if (c.host) {
      EXPECT_EQ(out.port, 7020);
    } else {
      EXPECT_STREQ(out.addr, "10.0.0.7");
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

// Return presses the button the keyboard's frame is on (moved there with the arrows or Tab), Space
// too; with the frame in a field, Return is the default button. The Host dialog opens in its port
// field, the Join dialog in its address field. Each press moves the frame by one step, also when
// all of them, each down and up, come between two frames; Tab goes round every control, Copy
// among them, and what is typed right after it lands where it went. A click in a field gives it
// the keyboard; a click anywhere else leaves the keyboard where it was (after a line of the list,
// in the address field it filled), and what is typed goes on there.
struct Tap {
  SDL_Scancode sc;
  Uint16 mod;
  const char* typed;  // text typed instead of a key
  int click = 0;      // a click instead: on the control of that identifier, or a CLICK_ place
  bool withNext = false;  // the next one comes with it, before the next frame
};
struct ButtonKeys {
  const char* what;
  int join;
  std::vector<Tap> keys;  // one every few frames, or all at once
  int atOnce;        // the turn at which all of them come at once (0: one every few frames)
  int result;
  int port;          // the port confirmed (0: the one the dialog opened with)
  bool copied;       // Copy was pressed: the clipboard holds the address shown
  const char* address = nullptr;  // the address confirmed (null: the one it opened with)
  int delay = 0;                  // the delay confirmed (0: the one it opened with)
  bool game = false;              // a game on 127.0.0.1:7001 is heard first
};
const ButtonKeys* buttonKeys = nullptr;
bool timedOut = false;
ImVec2 controlAt[2][10];  // by dialog (Join: 1) and identifier - 1000

// A click where a Tap says, in the dialog of the modal run (as its last frame left it).
void clickOn(int join, int place) {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  ImGuiWindow* dialog = ImGui::FindWindowByName(caption(join));
  ImVec2 at(2, 2);  // outside the dialog
  if (place == CLICK_LINE) {
    at = DrawnDialog::lineIn(ctx, 0);
  } else if (place != CLICK_OUTSIDE) {
    ImVec2 off = controlAt[join][(place == CLICK_BACKGROUND ? MP_IDC_PORT : place) - 1000];
    if (place == CLICK_BACKGROUND) off.x = dialog->Size.x - 12;
    at = ImVec2(dialog->Pos.x + off.x, dialog->Pos.y + off.y);
  }
  pushClick(windowTitled(caption(join)), at);
}

const Tap* shortcutNext = nullptr;  // a shortcut whose Ctrl is down: its key comes at the next turn
size_t nextTap = 0;                 // the Tap of the case that comes next

void pushTap(const Tap& t, int join = 0) {
  if (t.click) {
    clickOn(join, t.click);
    return;
  }
  if (t.typed) {
    typeKeys(t.typed);
    return;
  }
  // A shortcut's Ctrl goes down a frame before its key and, as a tool may send it, up before it.
  bool ctrl = t.mod & KMOD_CTRL;
  SDL_Event e = {};
  if (ctrl && shortcutNext != &t) {
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    e.key.keysym.sym = SDLK_LCTRL;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    shortcutNext = &t;
    return;
  }
  shortcutNext = nullptr;
  e.key.keysym.scancode = t.sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(t.sc);
  e.key.keysym.mod = t.mod;
  for (bool down : {true, false}) {
    if (!down && ctrl) pushKey(SDL_SCANCODE_LCTRL, false);
    if (!down && ctrl) e.key.keysym.mod = 0;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
  }
}

TEST_F(Dialogs, ReturnPressesTheButtonTheFrameIsOn) {
  const Tap down = {SDL_SCANCODE_DOWN, 0, nullptr}, right = {SDL_SCANCODE_RIGHT, 0, nullptr};
  const Tap left = {SDL_SCANCODE_LEFT, 0, nullptr}, ret = {SDL_SCANCODE_RETURN, 0, nullptr};
  const Tap up = {SDL_SCANCODE_UP, 0, nullptr};
  const Tap space = {SDL_SCANCODE_SPACE, 0, nullptr}, escape = {SDL_SCANCODE_ESCAPE, 0, nullptr};
  const Tap tab = {SDL_SCANCODE_TAB, 0, nullptr}, backTab = {SDL_SCANCODE_TAB, KMOD_LSHIFT, nullptr};
  const Tap port = {SDL_SCANCODE_UNKNOWN, 0, "7999"}, all = {SDL_SCANCODE_A, KMOD_LCTRL, nullptr};
  auto typed = [](const char* text) { return Tap{SDL_SCANCODE_UNKNOWN, 0, text}; };
  auto click = [](int place) { return Tap{SDL_SCANCODE_UNKNOWN, 0, nullptr, place}; };
  // A click, and what follows it, before the next frame.
  auto clickThen = [](int place) { return Tap{SDL_SCANCODE_UNKNOWN, 0, nullptr, place, true}; };
  const Tap backThen = {SDL_SCANCODE_BACKSPACE, 0, nullptr, 0, true};
  const ButtonKeys cases[] = {
      {"Host: down to Host, Right to Cancel, Return", 0, {down, down, right, ret}, false, 0, 0, false},
      {"Host: Down past Host stays there, Right to Cancel, Return", 0, {down, down, down, right, ret}, false, 0, 0,
       false},
      {"Host: down to Host, Return", 0, {down, down, ret}, false, 1, 0, false},
      {"Host: Cancel and back to Host, Return", 0, {down, down, right, left, ret}, false, 1, 0, false},
      {"Host: in the port field, Return", 0, {ret}, false, 1, 0, false},
      {"Host: the port typed at once, Return", 0, {port, ret}, false, 1, 7999, false},
      {"Host: in the delay field, Return", 0, {down, ret}, false, 1, 0, false},
      {"Host: Space on Cancel", 0, {down, down, right, space}, false, 0, 0, false},
      {"Host: Tab to the delay, Host and Cancel, Return", 0, {tab, tab, tab, ret}, false, 0, 0, false},
      {"Host: Shift+Tab to Copy, Return, Escape", 0, {backTab, ret, escape}, false, 0, 0, true},
      {"Host: Tab round to Copy, Space, Tab to the port, Return", 0, {tab, tab, tab, tab, tab, space, tab, ret}, false,
       1, 0, true},
      {"Join: down to Join, Right to Cancel, Return", 1, {down, down, right, ret}, false, 0, 0, false},
      {"Join: down to Join, Return", 1, {down, down, ret}, false, 1, 0, false},
      {"Join: in the port field, Return", 1, {down, ret}, false, 1, 0, false},
      {"Join: in the address field, Return", 1, {ret}, false, 1, 0, false},
      {"Join: Tab to the port, typed, Return", 1, {tab, port, ret}, false, 1, 7999, false},
      {"Join: Shift+Tab past the empty list to Cancel, Return", 1, {backTab, ret}, false, 0, 0, false},
      // Down, up, down, up... all before the next frame.
      {"Host at once: Down, Down, Down, Right, Return", 0, {down, down, down, right, ret}, true, 0, 0, false},
      {"Host at once: Tab, Tab, Tab, Return", 0, {tab, tab, tab, ret}, true, 0, 0, false},
      {"Join at once: Down, Down, Right, Return", 1, {down, down, right, ret}, true, 0, 0, false},
      {"Join at once: Down, the port typed, Return", 1, {down, port, ret}, true, 1, 7999, false},
      // Tab and typing right after it, all before the next frame, once the dialog has settled.
      {"Join, later at once: Tab, the port typed, Return", 1, {tab, port, ret}, 12, 1, 7999, false},
      {"Host, later at once: Tab, the delay typed, Return", 0, {tab, typed("5"), ret}, 12, 1, 0, false, nullptr, 5},
      {"Host, later at once: Tab, Shift+Tab, the port typed, Return", 0, {tab, backTab, port, ret}, 12, 1, 7999,
       false},
      // A click in a field, then typing (Ctrl+A selects all of the field's text).
      {"Join: Down and Up (the frame shown), the address typed, a click in the port field, typed", 1,
       {down, up, typed("10.0.0.5"), click(MP_IDC_PORT), all, typed("8123"), ret}, 0, 1, 8123, false, "10.0.0.5"},
      {"Join: Down to the port, a click in the address field, typed", 1,
       {down, click(MP_IDC_ADDRESS), all, typed("10.0.0.6"), ret}, 0, 1, 0, false, "10.0.0.6"},
      {"Host: Down and Up (the frame shown), a click in the delay field, typed", 0,
       {down, up, click(MP_IDC_DELAY), all, typed("5"), ret}, 0, 1, 0, false, nullptr, 5},
      {"Host: Down to the delay, a click in the port field, typed", 0,
       {down, click(MP_IDC_PORT), all, typed("9000"), ret}, 0, 1, 9000, false},
      {"Host: a click in the address shown, typed: nothing changes", 0, {click(MP_IDC_ADDRESS), typed("9"), ret}, 0, 1,
       0, false},
      // ...and with BackSpace and a character before the next frame (at the end of the port field).
      {"Join: the address typed, at once a click in the port field, BackSpace, typed", 1,
       {typed("10.0.0.7"), clickThen(MP_IDC_PORT), backThen, typed("1"), ret}, 0, 1, 7841, false, "10.0.0.7"},
      {"Host: at once a click in the delay field, BackSpace, typed", 0,
       {clickThen(MP_IDC_DELAY), backThen, typed("5"), ret}, 0, 1, 0, false, nullptr, 5},
      {"Join: at once a click in the address field, End, BackSpace, typed", 1,
       {down, clickThen(MP_IDC_ADDRESS), {SDL_SCANCODE_END, 0, nullptr, 0, true}, backThen, typed("7"), ret}, 0, 1, 0,
       false, "198.51.100.7"},
      // A click that is on no field, then typing on.
      {"Join: typed, a click outside the dialog, typed on", 1,
       {typed("10.0.0."), click(CLICK_OUTSIDE), typed("5"), ret}, 0, 1, 0, false, "10.0.0.5"},
      {"Join: typed, a click on the dialog's background, typed on", 1,
       {typed("10.0.0."), click(CLICK_BACKGROUND), typed("5"), ret}, 0, 1, 0, false, "10.0.0.5"},
      {"Join: the port typed, a click on the empty list, typed on", 1,
       {down, typed("79"), click(CLICK_LINE), typed("99"), ret}, 0, 1, 7999, false},
      {"Join: a click on a game's line, typed over the address it filled", 1,
       {click(CLICK_LINE), typed("10.0.0.7"), ret}, 0, 1, 7001, false, "10.0.0.7", 0, true},
      {"Host: typed, a click outside the dialog, typed on", 0,
       {typed("9"), click(CLICK_OUTSIDE), typed("1"), ret}, 0, 1, 91, false},
      {"Host: typed, a click on the dialog's background, typed on", 0,
       {typed("9"), click(CLICK_BACKGROUND), typed("1"), ret}, 0, 1, 91, false},
      {"Host: Down to the delay, typed, a click on the dialog's background, typed on", 0,
       {down, typed("1"), click(CLICK_BACKGROUND), typed("2"), ret}, 0, 1, 0, false, nullptr, 12},
      {"Host: Down to the delay, typed, a click outside the dialog, typed on", 0,
       {down, typed("1"), click(CLICK_OUTSIDE), typed("2"), ret}, 0, 1, 0, false, nullptr, 12},
      {"Host: typed, a click on Copy, typed on", 0, {typed("9"), click(MP_IDC_COPY), typed("1"), ret}, 0, 1, 91, true},
  };
  tx = tx_;
  for (int join = 0; join < 2; join++)
    for (int id : {MP_IDC_ADDRESS, MP_IDC_PORT, MP_IDC_DELAY, MP_IDC_COPY})
      if (join == 0 || id == MP_IDC_ADDRESS || id == MP_IDC_PORT) controlAt[join][id - 1000] = controlOffset(join, id);
  for (const ButtonKeys& c : cases) {
    SCOPED_TRACE(c.what);
    buttonKeys = &c;
    turns = 0;
    nextTap = 0;
    timedOut = false;
    SDL_SetClipboardText("");
    fakeNow += 10000;  // the game of the case before is forgotten
    mp_dialog_tick = [](mp_dlg* d) {
      const std::vector<Tap>& keys = buttonKeys->keys;
      size_t k = static_cast<size_t>(++turns / 4);
      if (turns == 2 && buttonKeys->game) {
        net_peer_datagram(tx, lan_port, net_announcement(7001, 2, 1, "DESK"));
        pollUntil(d, [d] { return d->nlines == 1; });
        EXPECT_EQ(d->nlines, 1);
      }
      if (shortcutNext) pushTap(*shortcutNext);
      // (at 1 as it opens, its field not yet taking the keyboard)
      if (buttonKeys->atOnce && turns == buttonKeys->atOnce) {
        for (const Tap& t : keys) pushTap(t, buttonKeys->join);
      } else if (!buttonKeys->atOnce && turns % 4 == 0 && nextTap < keys.size()) {
        do pushTap(keys[nextTap], buttonKeys->join);
        while (keys[nextTap++].withNext && nextTap < keys.size());
      }
      if (k == keys.size() + 20) {
        timedOut = true;
        d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
      }
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(nullptr, c.join, 7845, 3, "198.51.100.1", &out), c.result);
    EXPECT_FALSE(timedOut) << "the last key did nothing";
    if (c.result == 1) {
      EXPECT_EQ(out.port, c.port ? c.port : 7845);
      if (c.join) {
        EXPECT_STREQ(out.addr, c.address ? c.address : "198.51.100.1");
      } else {
        EXPECT_EQ(out.delay, c.delay ? c.delay : 3);
      }
    }
    char best[64];
    int radmin = 0;
    lan_best_address(best, sizeof(best), &radmin);
    char* clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, c.copied ? best : "");
    SDL_free(clip);
  }
}

// A paste (Ctrl+V, Shift+Insert) that does not fit its field pastes nothing: the field keeps what
// it had (the selection it was to replace too), and an input-error box says that the text is too
// long. A paste that fits once the spaces around it are dropped goes in without them. Digits fields
// take the digits of a paste, and only they count.
struct Pasting {
  const char* what;
  int join;
  int field;
  const char* before;  // the field's text, all selected (null: as the dialog opens, all selected)
  bool end;            // End pressed first: nothing selected, the paste goes after the text
  std::string clip;
  bool shiftInsert;    // else Ctrl+V
  std::string after;
  const char* box;     // null: none
};
const Pasting* pasting = nullptr;
const Tap ctrlV = {SDL_SCANCODE_V, KMOD_LCTRL, nullptr}, shiftInsert = {SDL_SCANCODE_INSERT, KMOD_LSHIFT, nullptr};
std::string pastedInto;
bool pasteBoxOpen = false;
std::string pasteBoxTitle, pasteBoxText;

char* fieldOf(mp_dlg* d, int id) { return id == MP_IDC_ADDRESS ? d->address : id == MP_IDC_PORT ? d->port : d->delay; }

TEST_F(Dialogs, APasteThatDoesNotFitItsFieldIsToldAndPastesNothing) {
  const char* addressBox =
      "The pasted text is too long for an address: an address has at most 63 characters. Type the host's address, or "
      "wait for the game to appear in the list.";
  const char* portBox = "The pasted text is too long for a port. The port must be between 1 and 65535.";
  const char* delayBox = "The pasted text is too long for the input delay: it is 1 to 30 frames.";
  const std::string digits20 = "12345678901234567890";
  const std::string a62(62, 'a'), a63(63, 'a'), a64(64, 'a'), a200(200, 'x');
  const Pasting cases[] = {
      {"200 characters over the address", 1, MP_IDC_ADDRESS, nullptr, false, a200, false, "remembered", addressBox},
      {"200 characters by Shift+Insert", 1, MP_IDC_ADDRESS, nullptr, false, a200, true, "remembered", addressBox},
      {"64 characters", 1, MP_IDC_ADDRESS, nullptr, false, a64, false, "remembered", addressBox},
      {"63 characters fit", 1, MP_IDC_ADDRESS, nullptr, false, a63, false, a63, nullptr},
      {"after the text, too long with it", 1, MP_IDC_ADDRESS, nullptr, true, std::string(54, 'b'), false, "remembered",
       addressBox},
      {"fits once the spaces around it are dropped", 1, MP_IDC_ADDRESS, nullptr, false,
       "  \xC2\xA0" + a62 + "\xE3\x80\x80 ", false, a62, nullptr},
      {"fits once the spaces, tabs and line ends around it are dropped", 1, MP_IDC_ADDRESS, nullptr, false,
       "\t " + a62 + " \r\n", false, a62, nullptr},
      {"too long even without its spaces", 1, MP_IDC_ADDRESS, nullptr, false, " " + a64 + " ", false, "remembered",
       addressBox},
      {"20 digits into Join's port", 1, MP_IDC_PORT, "7845", false, digits20, false, "7845", portBox},
      {"20 digits into Host's port", 0, MP_IDC_PORT, "7845", false, digits20, true, "7845", portBox},
      {"20 digits into the delay", 0, MP_IDC_DELAY, "3", false, digits20, false, "3", delayBox},
      {"the digits of a longer text fit the port", 0, MP_IDC_PORT, "7845", false, "the port: 9000, the delay: 3",
       false, "90003", nullptr},
  };
  for (const Pasting& c : cases) {
    SCOPED_TRACE(c.what);
    pasting = &c;
    turns = 0;
    shortcutNext = nullptr;
    pastedInto.clear();
    pasteBoxOpen = false;
    fakeNow += 10000;
    SDL_SetClipboardText(c.clip.c_str());
    mp_dialog_tick = [](mp_dlg* d) {
      const Pasting& c = *pasting;
      if (shortcutNext) pushTap(*shortcutNext);
      switch (++turns) {
        case 1:
          if (c.before) mp_dlg_type(d, c.field, c.before);
          break;
        case 2: d->refocus = c.field; break;
        case 6:
          if (c.end) pushTap({SDL_SCANCODE_END, 0, nullptr});
          break;
        case 10:
          pushTap(c.shiftInsert ? shiftInsert : ctrlV);  // (Ctrl down first: V follows at the next turn)
          break;
        case 24:
          pastedInto = fieldOf(d, c.field);
          pasteBoxOpen = d->box_open;
          pasteBoxTitle = d->box_title;
          pasteBoxText = d->box_text;
          if (d->box_open) tapKey(SDLK_RETURN);
          break;
        case 30:
          EXPECT_FALSE(d->box_open);
          EXPECT_EQ(fieldOf(d, c.field), c.after) << "the box answered, the field is as it was";
          d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
          break;
      }
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(nullptr, c.join, 7845, 3, "remembered", &out), 0);
    EXPECT_EQ(pastedInto, c.after);
    EXPECT_EQ(pasteBoxOpen, c.box != nullptr);
    if (c.box) {
      EXPECT_EQ(pasteBoxTitle, c.join ? "Join a game" : "Host a game");
      EXPECT_EQ(pasteBoxText, c.box);
    }
  }
}

// Alt+Return in a dialog over the game window is full screen and nothing else: the dialog stays
// open as it was, with what was typed, and confirms nothing; so is Alt with the keypad's Enter. A
// dialog in a window of its own (at start, before the game window) has no full screen.
struct AltReturn {
  const char* what;
  int join;
  bool overGame;
  const char* typed;  // at once, into the field that has the keyboard
  const char* address, *port;
  SDL_Scancode enter = SDL_SCANCODE_RETURN;  // Return, or the keypad's Enter
};
const AltReturn* altReturn = nullptr;
int fullScreens = 0;
std::string shown[2];

TEST_F(Dialogs, AltReturnIsFullScreenAndNothingElse) {
  GameWindow game;
  ASSERT_NE(game.bar, nullptr);
  char best[64];
  int radmin = 0;
  lan_best_address(best, sizeof(best), &radmin);
  const AltReturn cases[] = {
      {"Host over the game", 0, true, "9", best, "9"},
      {"Join over the game", 1, true, "10.0.", "10.0.", "7845"},
      {"Host in a window of its own", 0, false, "9", best, "9"},
      {"Join in a window of its own", 1, false, "10.0.", "10.0.", "7845"},
      {"Host over the game, the keypad's Enter", 0, true, "9", best, "9", SDL_SCANCODE_KP_ENTER},
      {"Join over the game, the keypad's Enter", 1, true, "10.0.", "10.0.", "7845", SDL_SCANCODE_KP_ENTER},
      {"Join in a window of its own, the keypad's Enter", 1, false, "10.0.", "10.0.", "7845", SDL_SCANCODE_KP_ENTER},
  };
  mp_fullscreen = [] { fullScreens++; };
  for (const AltReturn& c : cases) {
    SCOPED_TRACE(c.what);
    altReturn = &c;
    fullScreens = 0;
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      ++turns;
      if (turns == 2) typeKeys(altReturn->typed);
      if (turns == 10) {
        pushKey(SDL_SCANCODE_LALT, true);
        pushTap({altReturn->enter, KMOD_LALT, nullptr});
        pushKey(SDL_SCANCODE_LALT, false);
      }
      if (turns == 40) {
        EXPECT_EQ(d->result, -1);
        EXPECT_FALSE(d->box_open);
        shown[0] = d->address;
        shown[1] = d->port;
        tapKey(SDLK_ESCAPE);
      }
      if (turns == 80) d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);  // never reached when Escape works
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(c.overGame ? game.bar : nullptr, c.join, 7845, 3, "", &out), 0) << "nothing confirmed";
    EXPECT_EQ(fullScreens, c.overGame ? 1 : 0);
    EXPECT_EQ(shown[0], c.address);
    EXPECT_EQ(shown[1], c.port);
    EXPECT_LT(turns, 80);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

// The Join list by keyboard: Up from the address field puts the frame on the picked line; Up and
// Down move the pick from line to line, filling the fields, and stay with their game as another
// comes into the list above it; Down from the last line goes back to the address field.
struct ListStep {
  SDL_Scancode key;
  int sel;
  const char* address;
  const char* port;
  int focus;
};
const ListStep* listSteps = nullptr;
size_t listStepCount = 0;
int announcer[3] = {-1, -1, -1};  // 127.0.0.1 (the game that comes later), .2 and .3

void announceFrom(int who, int port) { net_peer_datagram(announcer[who], lan_port, net_announcement(port, 2, 1, "DESK")); }

TEST_F(Dialogs, TheJoinListByUpAndDown) {
  const SDL_Scancode up = SDL_SCANCODE_UP, down = SDL_SCANCODE_DOWN;
  const int list = MP_IDC_LIST, field = MP_IDC_ADDRESS;
  const ListStep steps[] = {
      {up, 0, "127.0.0.2", "7003", list},
      {down, 1, "127.0.0.3", "7004", list},  // then the game of 127.0.0.1 comes first in the list
      {up, 1, "127.0.0.2", "7003", list},
      {up, 0, "127.0.0.1", "7001", list},
      {up, 0, "127.0.0.1", "7001", list},  // the first line: it stays
      {down, 1, "127.0.0.2", "7003", list},
      {down, 2, "127.0.0.3", "7004", list},
      {down, 2, "127.0.0.3", "7004", field},  // the last line: on to the address field
      {up, 2, "127.0.0.3", "7004", list},
  };
  listSteps = steps;
  listStepCount = std::size(steps);
  const char* from[3] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  for (int i = 0; i < 3; i++) announcer[i] = net_peer_udp(from[i], 0);
  turns = 0;
  timedOut = false;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 2) {  // (heard once the dialog listens)
      announceFrom(1, 7003);
      announceFrom(2, 7004);
      pollUntil(d, [d] { return d->nlines == 2; });
      EXPECT_EQ(d->nlines, 2);
    }
    if (turns % 6 || turns < 6) return;
    size_t k = static_cast<size_t>(turns / 6);  // the step whose key comes now, from 1
    if (k >= 2 && k - 2 < listStepCount) {
      const ListStep& was = listSteps[k - 2];
      SCOPED_TRACE("after step " + std::to_string(k - 1));
      EXPECT_EQ(d->sel, was.sel);
      EXPECT_STREQ(d->address, was.address);
      EXPECT_STREQ(d->port, was.port);
      EXPECT_EQ(d->focus, was.focus);
    }
    if (k == 3) {
      announceFrom(0, 7001);
      pollUntil(d, [d] { return d->nlines == 3; });
      EXPECT_EQ(d->nlines, 3);
    }
    if (k <= listStepCount) {
      pushKey(listSteps[k - 1].key, true);
      pushKey(listSteps[k - 1].key, false);
    } else if (k == listStepCount + 1) {
      tapKey(SDLK_RETURN);
    } else {
      timedOut = true;
      d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
    }
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 1, 7845, 3, "", &out), 1);
  EXPECT_FALSE(timedOut);
  EXPECT_STREQ(out.addr, "127.0.0.3");
  EXPECT_EQ(out.port, 7004);
  for (int& a : announcer) close(a);
}

// The same in a box with OK and Cancel: Return is OK unless the frame is on Cancel; Space as
// Return, in a box of one button too.
TEST(Boxes, ReturnPressesTheButtonTheFrameIsOn) {
  const SDL_Scancode right = SDL_SCANCODE_RIGHT, left = SDL_SCANCODE_LEFT, ret = SDL_SCANCODE_RETURN;
  const SDL_Scancode space = SDL_SCANCODE_SPACE;
  struct Case {
    const char* what;
    std::vector<SDL_Scancode> keys;
    int result;
    bool okCancel = true;
  } cases[] = {
      {"Return", {ret}, 1},
      {"Right to Cancel, Return", {right, ret}, 0},
      {"Right, Left, Return", {right, left, ret}, 1},
      {"Right to Cancel, Space", {right, space}, 0},
      {"Space", {space}, 1},
      {"Escape", {SDL_SCANCODE_ESCAPE}, 0},
      {"one button: Space", {space}, 1, false},
      {"one button: Return", {ret}, 1, false},
      {"one button: Escape", {SDL_SCANCODE_ESCAPE}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnGui drawn;
    ASSERT_TRUE(drawn.open);
    drawn.gui.modal = true;
    mp_box b = {};
    b.title = "Tidebreaker";
    b.text = "Tidebreaker needs your own game ROM.";
    b.okCancel = c.okCancel;
    b.result = -1;
    auto frames = [&](int n) {
      for (int i = 0; i < n && b.result < 0; i++) {
        drawn.begin(-1, -1, false);
        mp_gui_draw_box(&b, mp_gui_take_keys(&drawn.gui));
        drawn.end();
      }
    };
    frames(3);
    for (SDL_Scancode sc : c.keys) {
      tapInto(&drawn.gui, sc);
      frames(4);
    }
    EXPECT_EQ(b.result, c.result);
  }
}

// A box with a text of thousands of characters without a space (a folder's path): the text wraps
// within the box and scrolls, and the box itself fits the screen with its button in view, over a
// window and in a window of its own.
std::string longText;
bool boxFits = false, textScrolls = false;

void measureBox() {
  boxFits = textScrolls = false;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (!w->Active) continue;
    if (std::strstr(w->Name, "##box") && !(w->Flags & ImGuiWindowFlags_ChildWindow)) {
      ImVec2 display = ImGui::GetIO().DisplaySize;
      boxFits = w->ScrollMax.y == 0 && w->Rect().Min.y >= 0 && w->Rect().Max.y <= display.y &&
                w->Rect().Max.x <= display.x;
    }
    if (std::strstr(w->Name, "##text") && w->ScrollMax.y > 0) textScrolls = true;
  }
}

TEST_F(Dialogs, ABoxWithAVeryLongTextKeepsItsButtonInView) {
  longText = "The program's folder has a path of 4050 characters, too long for the files beside it:\n/" +
             std::string(4000, 'x') + "\nMove the program to a folder with a shorter path.";
  {
    SCOPED_TRACE("over a window");
    DrawnGui drawn;
    ASSERT_TRUE(drawn.open);
    drawn.gui.modal = true;
    mp_box b = {};
    b.title = "Tidebreaker";
    b.text = longText.c_str();
    b.result = -1;
    for (int i = 0; i < 4; i++) {
      drawn.begin(-1, -1, false);
      mp_gui_draw_box(&b, 0);
      measureBox();
      drawn.end();
    }
    EXPECT_TRUE(boxFits);
    EXPECT_TRUE(textScrolls);
  }
  SCOPED_TRACE("in a window of its own");
  turns = 0;
  mp_box_tick = [](mp_box* b) {
    if (++turns == 3) {
      measureBox();
      EXPECT_LE(b->height, 768) << "the dummy display's height";
      tapKey(SDLK_RETURN);
    }
    if (turns == 60) b->result = 7;  // never reached when Return answers
  };
  EXPECT_EQ(mp_message_box(nullptr, SDL_MESSAGEBOX_WARNING, "Tidebreaker", longText.c_str(), 0), 1);
  EXPECT_LT(turns, 60);
  EXPECT_TRUE(boxFits);
  EXPECT_TRUE(textScrolls);
  mp_box_tick = nullptr;
}

TEST_F(Dialogs, EscapeCancels) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 3) tapKey(SDLK_ESCAPE);
    if (turns == 30) d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);  // never reached when Escape works
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(nullptr, 1, 7845, 3, nullptr, &out), 0);
  EXPECT_LT(turns, 30);
}

// The close box of a box or a dialog in a window of its own (at start, the program's only window)
// is its Escape: SDL takes no request to end the program from it, and the close is used up; also
// behind many events of the game window that wait for the game (the pointer crossing it, say),
// and of the window itself, and before more of them. The game window's close behind it answers
// nothing: it waits for the game.
const char* closedTitle = nullptr;
bool quitOnClose = true;
int queuedBefore = 0;  // window events that wait before the close
int queuedAfter = 0;   // and after it
SDL_Window* queuedFor = nullptr;
SDL_Window* closed = nullptr;  // the window closed, null: the box's or the dialog's own

void pushCrossings(int n) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  for (int i = 0; i < n; i++) {
    e.window.event = i % 2 ? SDL_WINDOWEVENT_LEAVE : SDL_WINDOWEVENT_ENTER;
    e.window.windowID = SDL_GetWindowID(queuedFor ? queuedFor : windowTitled(closedTitle));
    SDL_PushEvent(&e);
  }
}

void closeOwnWindow(int turn) {
  if (turn != 3) return;
  quitOnClose = SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE);
  pushCrossings(queuedBefore);
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(closed ? closed : windowTitled(closedTitle));
  SDL_PushEvent(&e);
  pushCrossings(queuedAfter);
}

TEST_F(Dialogs, TheCloseBoxOfAWindowOfItsOwnIsItsEscape) {
  struct Case {
    const char* title;
    int join;         // -1: a box
    int queued = 0;   // window events queued before the close
    bool game = false;  // the game window is there (the events are its own), as behind a start-up box
    int after = 0;      // window events queued after the close
    bool gameClosed = false;  // the close is the game window's
  } cases[] = {{"Tidebreaker", -1},
               {"Multiplayer - Host a game", 0},
               {"Multiplayer - Join a game", 1},
               {"Tidebreaker", -1, 40, true},
               {"Tidebreaker", -1, 40},
               {"Multiplayer - Host a game", 0, 40, true},
               {"Multiplayer - Join a game", 1, 300, true},
               {"Tidebreaker", -1, 0, true, 40},
               {"Tidebreaker", -1, 0, false, 40},
               {"Multiplayer - Join a game", 1, 20, true, 40},
               {"Tidebreaker", -1, 0, true, 0, true},
               {"Multiplayer - Host a game", 0, 10, true, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + (c.game ? ", the game window there" : "") + ", " + std::to_string(c.queued) +
                 " window events before the close, " + std::to_string(c.after) + " after it" +
                 (c.gameClosed ? ", the game window's close" : ""));
    SDL_Window* game = c.game ? SDL_CreateWindow("Tidebreaker - native", 0, 0, 640, 480, SDL_WINDOW_HIDDEN) : nullptr;
    queuedFor = game;
    queuedBefore = c.queued;
    queuedAfter = c.after;
    closed = c.gameClosed ? game : nullptr;
    closedTitle = c.title;
    quitOnClose = true;
    turns = 0;
    mp_box_tick = [](mp_box* b) {
      closeOwnWindow(++turns);
      if (turns == 30) b->result = 1;  // never reached when the close box answers
    };
    mp_dialog_tick = [](mp_dlg* d) {
      closeOwnWindow(++turns);
      if (turns == 30) d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
    };
    mp_choice out = {};
    // (the game window's close answers nothing: the box or the dialog is answered at turn 30)
    int answer = c.gameClosed ? 1 : 0;
    if (c.join < 0) {
      EXPECT_EQ(mp_message_box(nullptr, SDL_MESSAGEBOX_INFORMATION, c.title, "Pick another file.", 1), answer);
    } else {
      EXPECT_EQ(mp_dialog(nullptr, c.join, 7845, 3, "198.51.100.1", &out), answer);
    }
    if (c.gameClosed) {
      EXPECT_EQ(turns, 30) << "the box stays up";
    } else {
      EXPECT_LT(turns, 30);
    }
    EXPECT_FALSE(quitOnClose) << "closing the program's only window would have asked it to end";
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE)) << "as it was once the window went";
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0);
    int closesLeft = 0, gameCloses = 0, gameEvents = 0;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
      bool gameWindow = game && e.window.windowID == SDL_GetWindowID(game);
      closesLeft += e.window.event == SDL_WINDOWEVENT_CLOSE;
      gameCloses += gameWindow && e.window.event == SDL_WINDOWEVENT_CLOSE;
      gameEvents += gameWindow && e.window.event == SDL_WINDOWEVENT_ENTER;
    }
    if (c.gameClosed) {
      EXPECT_EQ(gameCloses, 1) << "the game window's close waits for the game";
      EXPECT_EQ(closesLeft, 1);
    } else {
      EXPECT_EQ(closesLeft, 0) << "the close was left for the game";
    }
    EXPECT_EQ(gameEvents, game ? (c.queued + 1) / 2 + (c.after + 1) / 2 : 0)
        << "the game window's own events wait for the game";
    if (game) SDL_DestroyWindow(game);
  }
  mp_box_tick = nullptr;
}

// Outside the game's end (nothing holds a box's answers), a box over the game window (a join that
// failed, told as the game starts) is answered at once by a click on its close box, as by Cancel,
// and by its window's close, whose quit then waits for the game.
const char kOverTheGame[] = "Tidebreaker - online play";
bool byCloseBox = false;

void clickTheCloseBox() {
  ImGuiWindow* box = ImGui::FindWindowByName((std::string(kOverTheGame) + "##box").c_str());
  if (!box) return;
  ImRect bar = box->TitleBarRect();
  pushClick(gameWindow, ImVec2(bar.Max.x - ImGui::GetStyle().FramePadding.x - ImGui::GetFontSize() / 2,
                               bar.GetCenter().y));
}

void closeTheGameWindow() {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(gameWindow);
  SDL_PushEvent(&e);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;  // (as SDL tells it after the close of its last window)
  SDL_PushEvent(&quit);
}

TEST_F(Dialogs, OutsideTheGamesEndABoxOverTheGameIsAnsweredAtOnceByItsClose) {
  struct Case {
    const char* what;
    bool closeBox;  // else the game window closed
  } cases[] = {{"its close box clicked", true}, {"the game window closed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWindow game;
    ASSERT_NE(game.bar, nullptr);
    gameWindow = game.win;
    byCloseBox = c.closeBox;
    turns = 0;
    mp_box_tick = [](mp_box* b) {
      if (++turns == 3) byCloseBox ? clickTheCloseBox() : closeTheGameWindow();
      if (turns == 30) b->result = 1;  // never reached when the close answers
    };
    EXPECT_EQ(mp_message_box(game.win, SDL_MESSAGEBOX_WARNING, kOverTheGame, "Could not join the game.", 1), 0);
    EXPECT_LT(turns, 30);
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), c.closeBox ? 0 : 1)
        << "the quit of the window's close waits for the game";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  mp_box_tick = nullptr;
  gameWindow = nullptr;
}

// A key held on from one box into the next (two boxes at start, each in a window of its own, as a
// battery file refused and a settings file unreadable give) answers nothing there: the new window
// hears of it as a press (SDL sees it go down as the window gets the keyboard) and then its
// repeats, while the system tells that it has been down all along. So does a key pressed just
// before the second box's window gets the keyboard (with a window manager): its press reaches the
// window that had the keyboard, which SDL then lets go of it, and its repeats come to the box as
// presses. Only a press after its release answers the second box.
bool systemHeld = false;
SDL_Scancode heldKey = SDL_SCANCODE_UNKNOWN;
int secondTurns = 0;
bool pressedElsewhere = false;

void pushHeld(bool down, bool repeat) { pushKey(heldKey, down, repeat); }

// The system's word on the keyboard: the held key down while it is held.
bool heldAsTheSystemTells(SDL_Window*, uint8_t* down) {
  std::memset(down, 0, SDL_NUM_SCANCODES);
  down[heldKey] = systemHeld;
  return true;
}

// The held key released at turn `at`, and pressed again four turns later (typing `typed`).
void releasedThenPressed(int turn, int at, const char* typed = nullptr) {
  if (turn == at) {
    systemHeld = false;
    pushHeld(false, false);
  }
  if (turn == at + 4) {
    pushHeld(true, false);
    if (typed) pushText(typed);
    pushHeld(false, false);
  }
}

void pushFocus(SDL_Window* w, Uint8 event) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
}

// The turns of a window while the key is held on into it, then released and pressed again.
void heldThenPressedAgain(int turn, bool elsewhere = false) {
  if (turn == 2 && elsewhere) {
    systemHeld = true;
    pushHeld(true, false);
    pushHeld(false, false);  // (SDL's, as the window that had the keyboard loses it)
    pushFocus(windowTitled("Tidebreaker"), SDL_WINDOWEVENT_FOCUS_GAINED);
  } else if (turn == 2) {
    pushHeld(true, false);  // as the window gets the keyboard
  }
  if (turn >= 3 && turn <= 8) pushHeld(true, !elsewhere);
  releasedThenPressed(turn, 12);
}

TEST_F(Dialogs, AKeyHeldOnFromOneBoxAnswersNothingInTheNext) {
  struct Case {
    SDL_Scancode key;
    int answer;       // what the key answers a box of OK and Cancel
    bool elsewhere;   // pressed for the second box just before its window had the keyboard
  } cases[] = {{SDL_SCANCODE_RETURN, 1, false}, {SDL_SCANCODE_KP_ENTER, 1, false}, {SDL_SCANCODE_SPACE, 1, false},
               {SDL_SCANCODE_ESCAPE, 0, false}, {SDL_SCANCODE_RETURN, 1, true}};
  auto savedKeys = controls_systemKeys;
  controls_systemKeys = heldAsTheSystemTells;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetScancodeName(c.key)) + (c.elsewhere ? ", pressed elsewhere" : ""));
    heldKey = c.key;
    systemHeld = false;
    secondTurns = 0;
    turns = 0;
    pressedElsewhere = c.elsewhere;
    mp_box_tick = [](mp_box* b) {
      if (!std::strcmp(b->text, "first")) {
        if (++turns == 2) {
          systemHeld = true;
          pushHeld(true, false);
          if (pressedElsewhere) {  // a tap: the key is up as the second box opens
            systemHeld = false;
            pushHeld(false, false);
          }
        }
      } else {
        heldThenPressedAgain(++secondTurns, pressedElsewhere);
        if (secondTurns == 60) b->result = 7;  // never reached when the new press answers
      }
    };
    EXPECT_EQ(mp_message_box(nullptr, SDL_MESSAGEBOX_WARNING, "Tidebreaker", "first", 1), c.answer);
    EXPECT_EQ(mp_message_box(nullptr, SDL_MESSAGEBOX_WARNING, "Tidebreaker", "second", 1), c.answer);
    EXPECT_GE(secondTurns, 16) << "answered by the key held on";
    EXPECT_LT(secondTurns, 60) << "the new press answered nothing";
  }
  mp_box_tick = nullptr;
  controls_systemKeys = savedKeys;
}

// The same for the start-up dialog of --mp and a Return held from before it opened.
TEST_F(Dialogs, AReturnHeldFromBeforeTheDialogConfirmsNothing) {
  auto savedKeys = controls_systemKeys;
  controls_systemKeys = heldAsTheSystemTells;
  for (int join = 0; join < 2; join++) {
    SCOPED_TRACE(join ? "Join" : "Host");
    heldKey = SDL_SCANCODE_RETURN;
    systemHeld = true;
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      heldThenPressedAgain(++turns);
      if (turns == 60) d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);  // never reached when it confirms
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(nullptr, join, 7845, 3, "198.51.100.1", &out), 1);
    EXPECT_GE(turns, 16) << "confirmed by the Return held from before";
  }
  controls_systemKeys = savedKeys;
}

// A dialog answers no key that was down as its window got the keyboard back, as a box does: the
// player clicks another window, presses Return there and holds it while clicking back; the window
// hears of it as a press (SDL never saw it go down) and then its repeats, while the system tells
// that it has been down all along, by the key's place. Only a press after its release answers the
// dialog. So for every key: a letter or a digit held so types nothing, nor does BackSpace erase. The window
// system tells of the keyboard coming back first, SDL a moment later, and SDL not at all when it
// comes back within a moment of leaving; the repeats may come before any frame sees it.
enum Telling {
  SDL_A_FRAME_BEFORE,  // SDL's loss and gain, the press a frame after the gain
  BOTH_AT_ONCE,        // the system's word, SDL's gain and the press before the next frame
  SYSTEM_ALONE,        // back within a moment: the system's word and the press, nothing from SDL
};
struct HeldBack {
  const char* what;
  int join;
  bool overGame;
  SDL_Scancode key;
  Telling telling;
  const char* place;               // where the key is, by the X server's name the system tells it by
  const char* types = nullptr;     // what the key types, each press and repeat
  const char* joined = "10.0.0.";  // the address joined: typed before it was held, then its press after
};

// The window system's word that the window got the keyboard (X's focus coming in).
void pushKeyboardGiven() {
#ifdef TDB_HAVE_X11
  static SDL_SysWMmsg msg;
  msg = {};
  SDL_VERSION(&msg.version);
  msg.subsystem = SDL_SYSWM_X11;
  msg.msg.x11.event.type = FocusIn;
  msg.msg.x11.event.xfocus.mode = NotifyNormal;
  msg.msg.x11.event.xfocus.detail = NotifyNonlinear;
  SDL_Event e = {};
  e.type = SDL_SYSWMEVENT;
  e.syswm.msg = &msg;
  SDL_PushEvent(&e);
#endif
}
const HeldBack* heldBack = nullptr;
SDL_Window* heldWindow = nullptr;

// The system's word on the keyboard, by the places of the keys: the held key's down while it is held.
bool heldAtItsPlace(SDL_Window*, uint8_t* down) {
  std::memset(down, 0, SDL_NUM_SCANCODES);
  SDL_Scancode sc = controls_keyAt(heldBack->place);
  if (sc != SDL_SCANCODE_UNKNOWN) down[sc] = systemHeld;
  return true;
}

bool confirms(SDL_Scancode key) { return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER; }

TEST_F(Dialogs, AKeyDownAsTheDialogsWindowGetsTheKeyboardBackAnswersNothing) {
  GameWindow game;
  ASSERT_NE(game.bar, nullptr);
  const SDL_Scancode ret = SDL_SCANCODE_RETURN, enter = SDL_SCANCODE_KP_ENTER, q = SDL_SCANCODE_Q,
                     five = SDL_SCANCODE_5, backspace = SDL_SCANCODE_BACKSPACE;
  const HeldBack cases[] = {
      {"Join over the game, Return", 1, true, ret, SDL_A_FRAME_BEFORE, "RTRN"},
      {"Join over the game, the keypad's Enter", 1, true, enter, SDL_A_FRAME_BEFORE, "KPEN"},
      {"Host over the game, Return", 0, true, ret, SDL_A_FRAME_BEFORE, "RTRN"},
      {"Join in a window of its own, Return", 1, false, ret, SDL_A_FRAME_BEFORE, "RTRN"},
      {"Join over the game, Q", 1, true, q, SDL_A_FRAME_BEFORE, "AD01", "q", "10.0.0.q"},
      {"Join over the game, 5", 1, true, five, SDL_A_FRAME_BEFORE, "AE05", "5", "10.0.0.5"},
      {"Join in a window of its own, BackSpace", 1, false, backspace, SDL_A_FRAME_BEFORE, "BKSP", nullptr, "10.0.0"},
#ifdef TDB_HAVE_X11
      {"Join over the game, Return, its press before a frame", 1, true, ret, BOTH_AT_ONCE, "RTRN"},
      {"Host over the game, Return, its press before a frame", 0, true, ret, BOTH_AT_ONCE, "RTRN"},
      {"Join over the game, the keypad's Enter, back at once", 1, true, enter, SYSTEM_ALONE, "KPEN"},
      {"Host over the game, Return, back at once", 0, true, ret, SYSTEM_ALONE, "RTRN"},
      {"Join in a window of its own, Return, back at once", 1, false, ret, SYSTEM_ALONE, "RTRN"},
      {"Join over the game, Q, back at once", 1, true, q, SYSTEM_ALONE, "AD01", "q", "10.0.0.q"},
      {"Join in a window of its own, 5, back at once", 1, false, five, SYSTEM_ALONE, "AE05", "5", "10.0.0.5"},
      {"Join over the game, BackSpace, its press before a frame", 1, true, backspace, BOTH_AT_ONCE, "BKSP", nullptr,
       "10.0.0"},
#endif
  };
  auto savedKeys = controls_systemKeys;
  controls_systemKeys = heldAtItsPlace;
  gameWindow = game.win;
  for (const HeldBack& c : cases) {
    SCOPED_TRACE(c.what);
    heldBack = &c;
    heldKey = c.key;
    systemHeld = false;
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      ++turns;
      if (turns == 1) heldWindow = heldBack->overGame ? gameWindow : windowTitled(caption(heldBack->join));
      if (turns == 2) typeKeys(heldBack->join ? "10.0.0." : "");
      Telling telling = heldBack->telling;
      if (turns == 6 && telling != SYSTEM_ALONE) pushFocus(heldWindow, SDL_WINDOWEVENT_FOCUS_LOST);  // a click on another window
      if (turns == 8) systemHeld = true;  // the key pressed there and held
      if (turns == 10) {  // a click back
        if (telling != SDL_A_FRAME_BEFORE) pushKeyboardGiven();
        if (telling != SYSTEM_ALONE) pushFocus(heldWindow, SDL_WINDOWEVENT_FOCUS_GAINED);
      }
      int pressed = telling == SDL_A_FRAME_BEFORE ? 12 : 10;
      if (turns >= pressed && turns <= 18) {  // its press, then its repeats
        pushHeld(true, turns > pressed);
        if (heldBack->types) pushText(heldBack->types);
      }
      releasedThenPressed(turns, 22, heldBack->types);
      if (turns == 30 && !confirms(heldBack->key)) tapKey(SDLK_RETURN);
      if (turns == 60) d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);  // never reached when it confirms
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(c.overGame ? game.bar : nullptr, c.join, 7845, 3, "", &out), 1);
    EXPECT_GE(turns, confirms(c.key) ? 26 : 30) << "confirmed by the key held as the window got the keyboard back";
    EXPECT_LT(turns, 60) << "the press after its release confirmed nothing";
    if (c.join) {
      EXPECT_STREQ(out.addr, c.joined);
    } else {
      EXPECT_EQ(out.port, 7845);
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  controls_systemKeys = savedKeys;
}

#ifdef TDB_HAVE_X11
// The same on a real X display: the window system tells that the dialog's window got the keyboard
// (FocusIn), then which keys were down at that moment (KeymapNotify, a bit per key), and the held
// key's repeats come right after, before any frame. They type and erase nothing; a press after its
// release does. (The X server itself has the key up all along: only its word at the focus tells.)
struct HeldAtFocus {
  const char* what;
  SDL_Scancode key;
  const char* keysym;  // the key's X name, for its keycode
  const char* types;
  const char* joined;
};
const HeldAtFocus* heldAtFocus = nullptr;

// The window system's own event for `window` (of its display), as SDL hands it on.
void pushXEvent(SDL_Window* window, XEvent x) {
  static SDL_SysWMmsg msgs[4];
  static int next = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11);
  x.xany.display = info.info.x11.display;
  x.xany.window = info.info.x11.window;
  SDL_SysWMmsg& msg = msgs[next++ % 4];  // (read as it is pushed, by the interface's watch)
  msg = {};
  SDL_VERSION(&msg.version);
  msg.subsystem = SDL_SYSWM_X11;
  msg.msg.x11.event = x;
  SDL_Event e = {};
  e.type = SDL_SYSWMEVENT;
  e.syswm.msg = &msg;
  SDL_PushEvent(&e);
}

// SDL's X11 driver on a display of the test's own, for as long as it lives; the dummy one after.
struct OnTheDisplay {
  std::string was;
  bool had;
  explicit OnTheDisplay(const std::string& display) {
    const char* d = std::getenv("DISPLAY");
    had = d != nullptr;
    was = d ? d : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // (drawn in memory, the window's picture too: the GL library SDL would otherwise load for
    // them, and unload at the end, keeps buffers the sanitized build's leak checker cannot name)
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  ~OnTheDisplay() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    if (had) setenv("DISPLAY", was.c_str(), 1);
    else unsetenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
};

TEST_F(Dialogs, AKeyTheWindowSystemTellsWasDownAsTheKeyboardCameBackAnswersNothing) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb)";
  OwnDisplay x;
  std::string why;
  ASSERT_TRUE(x.start(20000, &why)) << why;
  OnTheDisplay on(x.name);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  const HeldAtFocus cases[] = {
      {"Q", SDL_SCANCODE_Q, "q", "q", "10.0.0.q"},
      {"5", SDL_SCANCODE_5, "5", "5", "10.0.0.5"},
      {"BackSpace", SDL_SCANCODE_BACKSPACE, "BackSpace", nullptr, "10.0.0"},
  };
  for (const HeldAtFocus& c : cases) {
    SCOPED_TRACE(c.what);
    heldAtFocus = &c;
    heldKey = c.key;
    turns = 0;
    mp_dialog_tick = [](mp_dlg* d) {
      ++turns;
      SDL_Window* w = windowTitled(caption(1));
      if (turns == 2) typeKeys("10.0.0.");
      if (turns == 8) {  // the keyboard back, the key held from another window
        XEvent focus = {};
        focus.type = FocusIn;
        focus.xfocus.mode = NotifyNormal;
        focus.xfocus.detail = NotifyNonlinear;
        pushXEvent(w, focus);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(w, &info);
        KeyCode kc = XKeysymToKeycode(info.info.x11.display, XStringToKeysym(heldAtFocus->keysym));
        ASSERT_NE(kc, 0) << heldAtFocus->keysym;
        XEvent keymap = {};
        keymap.type = KeymapNotify;
        keymap.xkeymap.key_vector[kc / 8] = static_cast<char>(1 << (kc % 8));
        pushXEvent(w, keymap);
        for (int i = 0; i < 6; i++) {  // its press (to SDL), then its repeats
          pushHeld(true, i > 0);
          if (heldAtFocus->types) pushText(heldAtFocus->types);
        }
      }
      if (turns == 12) pushHeld(false, false);
      if (turns == 16) {
        pushHeld(true, false);
        if (heldAtFocus->types) pushText(heldAtFocus->types);
        pushHeld(false, false);
      }
      if (turns == 20) tapKey(SDLK_RETURN);
      if (turns == 60) d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);  // never reached when it confirms
    };
    mp_choice out = {};
    EXPECT_EQ(mp_dialog(nullptr, 1, 7845, 3, "", &out), 1);
    EXPECT_LT(turns, 60);
    EXPECT_STREQ(out.addr, c.joined) << "typed or erased by the key held as the window got the keyboard back";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}
#endif

TEST_F(Dialogs, AModalDialogOverTheGameWindowLeavesItAsItWas) {
  SDL_Window* win = SDL_CreateWindow("game", 0, 0, 1024, 896, SDL_WINDOW_HIDDEN);
  SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_TRUE(win && ren);
  SDL_RenderSetLogicalSize(ren, 512, 448);
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);  // the game's bars beside the picture
  mp_handle bar = mp_attach(win, 0);
  ASSERT_NE(bar, nullptr);
  SDL_Event plugged = {};
  plugged.type = SDL_CONTROLLERDEVICEADDED;
  SDL_PushEvent(&plugged);
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 4) d->proc(d, MP_WM_COMMAND, MP_IDOK, MP_BN_CLICKED);
  };
  mp_choice out = {};
  EXPECT_EQ(mp_dialog(bar, 0, 7845, 3, nullptr, &out), 1);
  EXPECT_EQ(out.mode, MP_HOST);
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(ren, &lw, &lh);
  EXPECT_EQ(lw, 512);
  EXPECT_EQ(lh, 448);
  Uint8 r = 1, g = 1, b = 1, a = 0;
  SDL_GetRenderDrawColor(ren, &r, &g, &b, &a);
  EXPECT_EQ(r | g | b, 0) << "the bars stay black";
  EXPECT_EQ(a, 255);
  SDL_Event e;
  EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEADDED), 1)
      << "what the game handles waits for it in the queue";
  mp_render(bar);  // the bar draws on as before
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
}

// A dialog over the game window lies in the part of the window the screen shows (the dummy
// display is 1024x768), and where that is smaller than the dialog it scrolls.
struct Placed {
  SDL_Rect window;  // the game window, on the screen
  bool scrolls;
};
const Placed* placed = nullptr;
ImRect dialogRect;
float dialogScroll = 0;

TEST_F(Dialogs, ADialogLiesWhereTheScreenShowsItsWindow) {
  const Placed cases[] = {
      {{0, 0, 1024, 768}, false},
      {{-300, -200, 1600, 1200}, false},  // larger than the screen, partly off it
      {{700, 500, 1024, 896}, true},      // most of it off the screen
      {{100, 100, 300, 250}, true},
  };
  for (int join = 0; join < 2; join++) {
    for (const Placed& c : cases) {
      SCOPED_TRACE(std::string(join ? "Join" : "Host") + " in " + std::to_string(c.window.w) + "x" +
                   std::to_string(c.window.h) + " at " + std::to_string(c.window.x) + "," + std::to_string(c.window.y));
      placed = &c;
      SDL_Window* win = SDL_CreateWindow("game", c.window.x, c.window.y, c.window.w, c.window.h, SDL_WINDOW_HIDDEN);
      SDL_Renderer* ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
      mp_handle bar = mp_attach(win, 0);
      ASSERT_NE(bar, nullptr);
      turns = 0;
      dialogRect = ImRect();
      mp_dialog_tick = [](mp_dlg* d) {
        if (++turns < 6) return;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
          if (!std::strncmp(w->Name, "Multiplayer - ", 14) && w->Active && !(w->Flags & ImGuiWindowFlags_ChildWindow)) {
            dialogRect = w->Rect();
            dialogScroll = w->ScrollMax.y;
          }
        d->proc(d, MP_WM_COMMAND, MP_IDCANCEL, MP_BN_CLICKED);
      };
      mp_choice out = {};
      mp_dialog(bar, join, 7845, 3, nullptr, &out);
      // The part of the window on the screen, in the window's own coordinates.
      float x0 = std::max(0, -c.window.x), y0 = std::max(0, -c.window.y);
      float x1 = std::min(c.window.w, 1024 - c.window.x), y1 = std::min(c.window.h, 768 - c.window.y);
      EXPECT_GE(dialogRect.Min.x, x0);
      EXPECT_GE(dialogRect.Min.y, y0);
      EXPECT_LE(dialogRect.Max.x, x1);
      EXPECT_LE(dialogRect.Max.y, y1);
      EXPECT_GT(dialogRect.GetWidth(), 200);
      EXPECT_EQ(dialogScroll > 0, c.scrolls);
      SDL_DestroyRenderer(ren);
      SDL_DestroyWindow(win);
    }
  }
}

// Where no window can be seen, a dialog is not waited for: it is cancelled at once and says so.
TEST_F(Dialogs, OnADriverNobodySeesADialogIsCancelledAtOnce) {
  mp_windows_seen = seen_;
  turns = 0;
  mp_dialog_tick = [](mp_dlg*) { turns++; };
  for (int join = 0; join < 2; join++) {
    mp_choice out = {};
    out.mode = 77;
    testing::internal::CaptureStdout();
    EXPECT_EQ(mp_dialog(nullptr, join, 7845, 3, "host.example", &out), 0);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, std::string("window: Multiplayer - ") + (join ? "Join" : "Host") +
                        " a game (not shown: no window can be seen on this video driver; taken as Cancel)\n");
    EXPECT_EQ(out.mode, 77);
  }
  EXPECT_EQ(turns, 0) << "no turn of a dialog ran";
}

TEST_F(Dialogs, AModalJoinDialogPollsDiscoveryAndCancelsOnQuit) {
  turns = 0;
  mp_dialog_tick = [](mp_dlg* d) {
    if (++turns == 5) {
      SDL_Event q = {};
      q.type = SDL_QUIT;
      SDL_PushEvent(&q);
    }
  };
  mp_choice out = {};
  out.mode = 77;
  EXPECT_EQ(mp_dialog(nullptr, 1, 7845, 3, "host.example", &out), 0);
  EXPECT_EQ(out.mode, 77) << "a cancelled dialog leaves the result alone";
  SDL_Event e;
  EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1) << "the quit request is left for the game";
  EXPECT_EQ(lan_listen(), 0) << "the listener was released";
}

}  // namespace

namespace {

struct Box {
  Uint32 icon;
  std::string title;
  std::string text;
  int okCancel;
};
std::vector<Box> boxes;
int boxAnswer = 0;
int picks = 0;

int recordBox(SDL_Window*, Uint32 icon, const char* title, const char* text, int okCancel) {
  boxes.push_back({icon, title, text, okCancel});
  return boxAnswer;
}

int pickFixed(char* out, int n) {
  picks++;
  std::snprintf(out, static_cast<size_t>(n), "%s", "/home/me/roms/My Game (USA).sfc");
  return 1;
}

TEST(Boxes, OnlinePlayWarningsCarryTheirTitle) {
  boxes.clear();
  auto saved = mp_message_box;
  mp_message_box = recordBox;
  mp_message(nullptr, "Could not host.\nPlaying offline.");
  mp_message_box = saved;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, static_cast<Uint32>(SDL_MESSAGEBOX_WARNING));
  EXPECT_EQ(boxes[0].title, "Tidebreaker - online play");
  EXPECT_EQ(boxes[0].text, "Could not host.\nPlaying offline.");
  EXPECT_EQ(boxes[0].okCancel, 0);
}

TEST(Boxes, AskingForTheImage) {
  auto savedBox = mp_message_box;
  auto savedPick = mp_file_picker;
  mp_message_box = recordBox;
  mp_file_picker = pickFixed;
  struct Case {
    int answer;
    int result;
    int picks;
  } cases[] = {{0, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    boxes.clear();
    picks = 0;
    boxAnswer = c.answer;
    char out[1200] = "stale";
    EXPECT_EQ(mp_ask_rom(out, sizeof(out)), c.result);
    EXPECT_EQ(picks, c.picks) << "a declined first box shows no file dialog";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Tidebreaker");
    EXPECT_EQ(boxes[0].icon, static_cast<Uint32>(SDL_MESSAGEBOX_INFORMATION));
    EXPECT_EQ(boxes[0].okCancel, 1);
    EXPECT_EQ(boxes[0].text.rfind("Tidebreaker needs your own game ROM.\n\n", 0), 0u);
    if (c.result) {
      EXPECT_STREQ(out, "/home/me/roms/My Game (USA).sfc");
    }
  }
  mp_message_box = savedBox;
  mp_file_picker = savedPick;
}

}  // namespace

namespace {

TEST(Picker, WithoutADesktopSessionNothingIsPicked) {
  std::fflush(stdout);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    dup2(fds[1], 1);
    char out[64] = "stale";
    int picked = mp_pick_with_desktop(out, sizeof(out));
    std::fflush(stdout);
    _exit(picked == 0 ? 0 : 3);
  }
  close(fds[1]);
  std::string said;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof(buf))) > 0) said.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(said.rfind("window: no file chooser available", 0), 0u) << said;
}

}  // namespace
