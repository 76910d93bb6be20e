#pragma once
// One joypad port: the buttons held now and the serial shift register read at $4016/$4017.
#include <cstdint>

struct Snes;
struct StateHandler;

struct Input {
  Snes* snes;
  uint8_t type;           // device kind, 1 = standard joypad; saved, otherwise unused
  bool latchLine;         // level of the latch line ($4016 bit 0)
  uint16_t currentState;  // buttons held: bit n = button n, B Y Select Start Up Down Left Right A X L R
  uint16_t latchedState;  // shift register, next bit to send in bit 0
};

Input* input_init(Snes* snes);
void input_free(Input* input);
void input_reset(Input* input);
void input_handleState(Input* input, StateHandler* sh);
bool input_stateValid(const Input* input);
void input_latch(Input* input, bool value);
uint8_t input_read(Input* input);
