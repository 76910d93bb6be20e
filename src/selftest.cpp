/*
 * Drives virtual pads through SDL and checks which player each one reaches, first as button masks
 * and then as the joypad words a running console holds. The helpers set pad state, and
 * expectPlayers compares both players' masks and returns 0 or 1 for the failure count. The steps
 * in modeTestControls depend on their order, because pad choices and held buttons carry over from
 * one check to the next.
 */
#include "src/selftest.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "snes/snes.h"
#include "src/controls.h"
#include "src/image.h"
#include "src/rc_rt.h"

// Sets all 21 buttons, so the one pressed before is released, and -1 releases them all. The axes
// return to 0 too, so padAxis has to come after this call. SDL shows the new state only after its
// next update.
void padPress(SDL_JoystickID pad, int button) {
  SDL_Joystick* j = SDL_JoystickFromInstanceID(pad);
  if (!j) return;
  for (int b = 0; b < 21; b++) SDL_JoystickSetVirtualButton(j, b, b == button);
  for (int a = 0; a < 6; a++) SDL_JoystickSetVirtualAxis(j, a, 0);
}

void padAxis(SDL_JoystickID pad, int axis, int16_t value) {
  if (SDL_Joystick* j = SDL_JoystickFromInstanceID(pad)) SDL_JoystickSetVirtualAxis(j, axis, value);
}

int expectPlayers(const char* label, uint16_t want1, uint16_t want2) {
  SDL_GameControllerUpdate();
  uint16_t p1 = controls_player(0), p2 = controls_player(1);
  bool ok = p1 == want1 && p2 == want2;
  std::printf("%-58s player1=%03x player2=%03x  %s\n", label, p1, p2, ok ? "OK" : "FAIL");
  return ok ? 0 : 1;
}

// SDL detaches by device index, not by instance id, so the index is looked up at the time of the
// call. The loop ends at the match because the detach changes the list.
void detachVirtual(SDL_JoystickID id) {
  for (int d = 0; d < SDL_NumJoysticks(); d++) {
    if (SDL_JoystickGetDeviceInstanceID(d) == id) {
      SDL_JoystickDetachVirtual(d);
      return;
    }
  }
}

void drainPadEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) controls_event(&e);
}

// The word the console's automatic joypad read makes of a mask: button k lands in bit 15 - k.
static uint16_t portWord(uint16_t mask) {
  // Mask 0x100 is button 8 and gives 0x8000 >> 8 = 0x0080; mask 0x001 gives 0x8000. With 12
  // buttons the low four bits stay 0.
  uint16_t w = 0;
  for (int k = 0; k < 12; k++)
    if (mask & (1u << k)) w |= uint16_t(0x8000u >> k);
  return w;
}

int modeTestControls() {
  // Lets SDL deliver pad input without a focused window; set before the joystick part starts.
  SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
  onlyVirtualPads();
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
    std::printf("SDL init failed: %s\n", SDL_GetError());
    return 1;
  }
  SDL_JoystickID pad1 = attachVirtualPad();
  if (pad1 < 0) {
    std::printf("no virtual joystick: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  controls_init();
  int failures = 0;

  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
  padPress(pad1, 0);
  failures += expectPlayers("one pad, both automatic: pad -> player 1", 0x001, 0);

  // Player 2 now claims the only pad, so the rows below expect player 1 and port 1 to stay at 0.
  controls_choose(1, SRC_PAD, 0);
  Snes* snes = newSnes();
  for (int f = 0; f < 400; f++) runFrame(snes, hookRecomp);

  // Button -1 presses nothing and axisValue 0 leaves the stick centred, so the last row tests the
  // stick alone.
  static const struct {
    const char* label;
    int button, axisValue;
    uint16_t mask;
  } rows[] = {
      {"pad A (bottom) -> SNES B", 0, 0, 0x001},      {"pad B (right) -> SNES A", 1, 0, 0x100},
      {"pad X (left) -> SNES Y", 2, 0, 0x002},        {"pad Start -> SNES Start", 6, 0, 0x008},
      {"pad D-pad right -> SNES Right", 14, 0, 0x080}, {"left stick left -> SNES Left", -1, -32768, 0x040},
  };
  for (const auto& row : rows) {
    padPress(pad1, row.button);
    if (row.axisValue) padAxis(pad1, 0, int16_t(row.axisValue));
    SDL_GameControllerUpdate();
    uint16_t m1 = controls_player(0), m2 = controls_player(1);
    // The masks go in before the frame runs, so that the words read afterwards come from this row.
    controls_setButtons(snes, m1, m2);
    runFrame(snes, hookRecomp);
    uint16_t w1 = snes->portAutoRead[0], w2 = snes->portAutoRead[1];
    bool ok = m2 == row.mask && m1 == 0 && w1 == 0 && w2 == portWord(row.mask);
    std::printf("%-32s player2=%03x player1=%03x  game reads port2=%04x port1=%04x  %s\n", row.label, m2, m1, w2, w1,
                ok ? "OK" : "FAIL");
    failures += !ok;
  }

  SDL_JoystickID pad2 = attachVirtualPad();
  drainPadEvents();
  const char* n1 = controls_padName(0);
  const char* n2 = controls_padName(1);
  std::printf("controllers: 1 = %s, 2 = %s\n", n1 ? n1 : "-", n2 ? n2 : "-");
  failures += controls_padCount() != 2;

  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
  // Each pad holds a different button from here on: 0x001 means pad 1 and 0x100 means pad 2, which
  // shows in each check below who owns which pad.
  padPress(pad1, 0);
  padPress(pad2, 1);
  failures += expectPlayers("two same pads, both automatic: pad 1 -> P1, pad 2 -> P2", 0x001, 0x100);
  controls_choose(0, SRC_PAD, 1);
  failures += expectPlayers("player 1 picks controller 2: P2 (automatic) gets pad 1", 0x100, 0x001);
  // The later choice wins a contested pad: player 1 drops back to automatic and gets the pad left
  // free.
  controls_choose(1, SRC_PAD, 1);
  failures += expectPlayers("player 2 picks controller 2 too: P1 back on automatic", 0x001, 0x100);
  controls_choose(0, SRC_KEYBOARD, 0);
  failures += expectPlayers("player 1 keyboard only: pad 1 unused", 0, 0x100);
  controls_choose(1, SRC_KEYBOARD, 0);
  failures += expectPlayers("player 2 takes the keyboard: P1 automatic, pad 1", 0x001, 0);

  controls_choose(0, SRC_PAD, 0);
  controls_choose(1, SRC_PAD, 1);
  SDL_GameControllerUpdate();
  // Both pads' masks are merged: 0x001 | 0x100 = 0x101.
  uint16_t all = controls_everything();
  std::printf("%-58s everything=%03x          %s\n", "online: both chosen devices drive this PC's player", all,
              all == 0x101 ? "OK" : "FAIL");
  failures += all != 0x101;

  // Pad 2 must keep its slot number 1 when slot 0 empties, or player 2's choice would point at
  // nothing.
  detachVirtual(pad1);
  drainPadEvents();
  failures += expectPlayers("pad 1 unplugged: P2 keeps controller 2, P1 has none", 0, 0x100);

  char t1[32], t2[32];
  controls_toText(0, t1, sizeof(t1));
  controls_toText(1, t2, sizeof(t2));
  // Both players are reset after the texts are taken, so only controls_fromText can bring the pad
  // choices back. Slot 0 has no pad at this point, and its choice must survive all the same.
  controls_choose(0, SRC_AUTO, 0);
  controls_choose(1, SRC_AUTO, 0);
  controls_fromText(0, t1);
  controls_fromText(1, t2);
  bool same = g_playerInput[0].kind == SRC_PAD && g_playerInput[0].pad == 0 && g_playerInput[1].kind == SRC_PAD &&
              g_playerInput[1].pad == 1;
  std::printf("settings text \"%s\" / \"%s\" reads back the same: %s\n", t1, t2, same ? "OK" : "FAIL");
  failures += !same;

  detachVirtual(pad2);
  drainPadEvents();
  SDL_GameControllerUpdate();
  bool idle = controls_padCount() == 0 && controls_player(0) == 0 && controls_player(1) == 0;
  std::printf("all controllers unplugged -> both players idle: %s\n", idle ? "OK" : "FAIL");
  failures += !idle;

  if (failures) std::printf("controls test FAILED (%d)\n", failures);
  else std::printf("controls test passed\n");
  snes_free(snes);
  SDL_Quit();
  return failures ? 1 : 0;
}
