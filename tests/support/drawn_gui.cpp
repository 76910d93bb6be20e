/*
 * Closes the interface before freeing the renderer and surface it draws on, and sets the pointer
 * before each frame begins.
 */
#include "tests/support/drawn_gui.h"

#include <imgui.h>

DrawnGui::~DrawnGui() {
  mp_gui_close(&gui);
  SDL_DestroyRenderer(ren);
  SDL_FreeSurface(surface);
}

void DrawnGui::begin(float x, float y, bool down) {
  ImGui::SetCurrentContext(gui.ctx);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(x, y);
  io.MouseDown[0] = down;
  mp_gui_begin(&gui, surface->w, surface->h);
}
