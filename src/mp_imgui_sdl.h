#pragma once
// Draws Dear ImGui's output with an SDL_Renderer (the game window's own renderer), so the
// menus and dialogs need nothing but SDL and the ImGui library.
#include <SDL.h>

struct ImDrawData;

bool mp_imgui_renderer_init(SDL_Renderer* ren);
void mp_imgui_renderer_shutdown();
void mp_imgui_render(ImDrawData* data);
