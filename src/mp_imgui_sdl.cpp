/*
 * Bridges Dear ImGui and SDL: init uploads the font atlas as a texture and hangs its state on the
 * current ImGui context, where render and shutdown find it again. Init must therefore succeed
 * first, and the same context must be current for the later calls, which otherwise return without
 * doing anything. Render replays ImGui's command lists as indexed triangles, then puts back the
 * renderer's scale, viewport and clip.
 */
#include "src/mp_imgui_sdl.h"

#include <imgui.h>

#include <cstddef>

namespace {

// The renderer is borrowed from the caller; the font texture is owned here and destroyed at
// shutdown.
struct RendererData {
  SDL_Renderer* ren;
  SDL_Texture* font;
};

RendererData* data() {
  return ImGui::GetCurrentContext() ? static_cast<RendererData*>(ImGui::GetIO().BackendRendererUserData) : nullptr;
}

}  // namespace

bool mp_imgui_renderer_init(SDL_Renderer* ren) {
  ImGuiIO& io = ImGui::GetIO();
  // A second init on one context is refused, so the first one's texture is not lost.
  if (io.BackendRendererUserData) return false;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  SDL_Texture* font = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!font) return false;
  SDL_UpdateTexture(font, nullptr, pixels, 4 * w);
  SDL_SetTextureBlendMode(font, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(font, SDL_ScaleModeLinear);
  // Text commands carry this handle back, and render casts it to a texture again.
  io.Fonts->SetTexID(static_cast<ImTextureID>(font));
  io.BackendRendererUserData = new RendererData{ren, font};
  io.BackendRendererName = "tdb_sdl_renderer";
  // Promises ImGui that render honours VtxOffset, so one list can pass 65536 vertices even with
  // 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  return true;
}

void mp_imgui_renderer_shutdown() {
  RendererData* d = data();
  if (!d) return;
  ImGuiIO& io = ImGui::GetIO();
  // Must come before the renderer is destroyed, as SDL frees a renderer's textures along with it.
  SDL_DestroyTexture(d->font);
  io.Fonts->SetTexID(nullptr);
  io.BackendRendererUserData = nullptr;
  io.BackendRendererName = nullptr;
  delete d;
}

void mp_imgui_render(ImDrawData* draw) {
  RendererData* d = data();
  if (!d || !draw) return;
  // Pixel coordinates of the renderer's output, whatever scale the window has.
  float sx = draw->FramebufferScale.x, sy = draw->FramebufferScale.y;
  if (draw->DisplaySize.x * sx <= 0 || draw->DisplaySize.y * sy <= 0) return;

  SDL_Rect oldViewport, oldClip;
  SDL_bool hadClip = SDL_RenderIsClipEnabled(d->ren);
  SDL_RenderGetViewport(d->ren, &oldViewport);
  SDL_RenderGetClipRect(d->ren, &oldClip);
  float oldScaleX = 1, oldScaleY = 1;
  SDL_RenderGetScale(d->ren, &oldScaleX, &oldScaleY);
  SDL_RenderSetViewport(d->ren, nullptr);
  SDL_RenderSetScale(d->ren, sx, sy);

  const ImVec2 origin = draw->DisplayPos;
  for (int n = 0; n < draw->CmdListsCount; n++) {
    const ImDrawList* list = draw->CmdLists[n];
    const ImDrawVert* verts = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (int c = 0; c < list->CmdBuffer.Size; c++) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback) {
        // The reset value is a marker, not a function: calling it would crash.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      float x1 = cmd.ClipRect.x - origin.x, y1 = cmd.ClipRect.y - origin.y;
      float x2 = cmd.ClipRect.z - origin.x, y2 = cmd.ClipRect.w - origin.y;
      if (x2 <= x1 || y2 <= y1) continue;
      SDL_Rect clip{int(x1), int(y1), int(x2 - x1), int(y2 - y1)};
      SDL_RenderSetClipRect(d->ren, &clip);
      const ImDrawVert* v = verts + cmd.VtxOffset;
      const float* xy = reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, pos));
      const float* uv = reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, uv));
      const SDL_Color* col =
          reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, col));
      // Indices count from VtxOffset, so the vertex count shrinks with it: 70000 vertices at
      // offset 65000 leave 5000.
      SDL_RenderGeometryRaw(d->ren, static_cast<SDL_Texture*>(cmd.GetTexID()), xy, int(sizeof(ImDrawVert)), col,
                            int(sizeof(ImDrawVert)), uv, int(sizeof(ImDrawVert)),
                            list->VtxBuffer.Size - int(cmd.VtxOffset), idx + cmd.IdxOffset, int(cmd.ElemCount),
                            int(sizeof(ImDrawIdx)));
    }
  }

  // Scale goes first because SDL multiplies viewport and clip by the current scale: a 640-wide
  // viewport saved at scale 2 covers 1280 pixels again only once 2 is back.
  SDL_RenderSetScale(d->ren, oldScaleX, oldScaleY);
  SDL_RenderSetViewport(d->ren, &oldViewport);
  SDL_RenderSetClipRect(d->ren, hadClip ? &oldClip : nullptr);
}
