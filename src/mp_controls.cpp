// The Controllers menu's view of the front end's controller assignment.
#include "src/mpmenu.h"

#if __has_include("src/controls.h")
#include "src/controls.h"

static void choice(int player, int* kind, int* pad) {
  *kind = static_cast<int>(g_playerInput[player].kind);
  *pad = g_playerInput[player].pad;
}
mp_controls_source mp_controls = {choice, controls_padName, controls_resolve};
#else
// Without the controller assignment: both players automatic, no controllers, keyboard on player 1.
static void choice(int, int* kind, int* pad) {
  *kind = 0;
  *pad = 0;
}
static const char* noPad(int) { return nullptr; }
static int keyboardOnPlayer1(int player, bool* keyboard, int* slot) {
  if (keyboard) *keyboard = player == 0;
  if (slot) *slot = -1;
  return -1;
}
mp_controls_source mp_controls = {choice, noPad, keyboardOnPlayer1};
#endif
