// Placeholders for the picture unit until it lands.
#include <cstdlib>
#include <cstring>

#include "snes/ppu.h"
#include "snes/snes.h"

// The zeroed memory makes ppu_checkOverscan answer false at first. The snes pointer must be set,
// since ppu_read follows it for the open bus value.
Ppu* ppu_init(Snes* snes) {
  Ppu* p = static_cast<Ppu*>(std::calloc(1, sizeof(Ppu)));
  p->snes = snes;
  p->pixelOutputFormat = ppu_pixelOutputFormatBGRX;
  return p;
}
void ppu_free(Ppu* ppu) { std::free(ppu); }
void ppu_reset(Ppu* ppu) {}
void ppu_handleState(Ppu* ppu, StateHandler* sh) {}
bool ppu_checkOverscan(Ppu* ppu) { return ppu->frameOverscan; }
void ppu_handleVblank(Ppu* ppu) {}
void ppu_handleFrameStart(Ppu* ppu) {}
void ppu_runLine(Ppu* ppu, int line) {}
uint8_t ppu_read(Ppu* ppu, uint8_t adr) { return ppu->snes->openBus; }
void ppu_write(Ppu* ppu, uint8_t adr, uint8_t val) {}
// Clears 512 * 480 * 4 = 983040 bytes whatever the pixel format, so the caller's buffer must be at
// least that large.
void ppu_putPixels(Ppu* ppu, uint8_t* pixels) { std::memset(pixels, 0, 512 * 480 * 4); }
void ppu_setPixelOutputFormat(Ppu* ppu, int format) { ppu->pixelOutputFormat = uint8_t(format); }
