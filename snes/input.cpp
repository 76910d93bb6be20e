#include "snes/input.h"

#include <cstdlib>

#include "snes/statehandler.h"

Input* input_init(Snes* snes) {
  Input* input = static_cast<Input*>(std::calloc(1, sizeof(Input)));
  input->snes = snes;
  input->type = 1;
  input->currentState = 0;
  return input;
}

void input_free(Input* input) { std::free(input); }

// The buttons held survive a reset; the shift register does not.
void input_reset(Input* input) {
  input->latchLine = false;
  input->latchedState = 0;
}

void input_handleState(Input* input, StateHandler* sh) {
  sh_handleBytes(sh, &input->type, nullptr);
  sh_handleBools(sh, &input->latchLine, nullptr);
  sh_handleWords(sh, &input->currentState, &input->latchedState, nullptr);
}

// A port's record holds no index or count: every value is harmless.
bool input_stateValid(const Input* input) { return true; }

void input_latch(Input* input, bool value) {
  input->latchLine = value;
  if (value) input->latchedState = input->currentState;
}

// After a latch: the 12 buttons in shift order, four 0 bits, then 1 for every further read.
uint8_t input_read(Input* input) {
  uint16_t v = input->latchLine ? input->currentState : input->latchedState;
  input->latchedState = uint16_t((v >> 1) | 0x8000);
  return v & 1;
}
