#pragma once
// An interface context of the menus and dialogs drawn on a surface of its own (no window, no
// display), with the pointer where a test puts it.
#include <SDL.h>

#include "src/mp_ui.h"

struct DrawnGui {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* ren = SDL_CreateSoftwareRenderer(surface);
  mp_gui gui;
  bool open = mp_gui_open(&gui, nullptr, ren);
  ~DrawnGui();
  // Starts a frame with the pointer at (x, y) and the left button down or up; end() draws it.
  void begin(float x, float y, bool down);
  void end() { mp_gui_end(&gui); }
};
