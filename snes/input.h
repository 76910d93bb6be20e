#pragma once
// One joypad port (placeholder interface).
#include <cstdint>

struct Snes;
struct StateHandler;

struct Input {
  Snes* snes;
  uint8_t type;
  bool latchLine;
  uint16_t currentState;
  uint16_t latchedState;
};

Input* input_init(Snes* snes);
void input_free(Input* input);
void input_reset(Input* input);
void input_handleState(Input* input, StateHandler* sh);
void input_latch(Input* input, bool value);
uint8_t input_read(Input* input);
