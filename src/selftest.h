#pragma once
// The controller self-test: virtual game controllers driven from the program prove the
// controller assignment and the joypad words the running game reads.
#include <SDL.h>

#include <cstdint>

void padPress(SDL_JoystickID pad, int button);
void padAxis(SDL_JoystickID pad, int axis, int16_t value);
int expectPlayers(const char* label, uint16_t want1, uint16_t want2);
void detachVirtual(SDL_JoystickID id);
// Hands every pending SDL event to the controller slots.
void drainPadEvents();

int modeTestControls();
