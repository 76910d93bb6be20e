// The Controllers menu's view of the front end's controller assignment.
#include "src/controls.h"
#include "src/mpmenu.h"

static void choice(int player, int* kind, int* pad) {
  *kind = static_cast<int>(g_playerInput[player].kind);
  *pad = g_playerInput[player].pad;
}

mp_controls_source mp_controls = {choice, controls_padName, controls_resolve};
