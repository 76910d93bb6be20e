// Placeholders for the console, cartridge, DMA and joypads until they land.
#include <cstdlib>
#include <cstring>

#include "snes/snes.h"
#include "snes/dsp.h"

// Zeroed memory is the whole starting state; only the back pointer is filled in, which dma_read
// follows to return the open bus value.
Dma* dma_init(Snes* snes) { Dma* d = static_cast<Dma*>(std::calloc(1, sizeof(Dma))); d->snes = snes; return d; }
void dma_free(Dma* dma) { std::free(dma); }
void dma_reset(Dma* dma) {}
// Hands nothing to sh, so the DMA unit adds no bytes to the stream and a load leaves it unchanged.
void dma_handleState(Dma* dma, StateHandler* sh) {}
uint8_t dma_read(Dma* dma, uint16_t adr) { return dma->snes->openBus; }
void dma_write(Dma* dma, uint16_t adr, uint8_t val) {}
void dma_handleDma(Dma* dma, int cpuCycles) {}
void dma_startDma(Dma* dma, uint8_t val, bool hdma) {}

Cart* cart_init(Snes* snes) { Cart* c = static_cast<Cart*>(std::calloc(1, sizeof(Cart))); c->snes = snes; return c; }
// The cartridge owns rom and ram, so both must come from malloc or its relatives. They are null
// after cart_init, which free accepts.
void cart_free(Cart* cart) { std::free(cart->rom); std::free(cart->ram); std::free(cart); }
void cart_reset(Cart* cart) {}
// Reports success without reading from the stream, so its offset does not move.
bool cart_handleTypeState(Cart* cart, StateHandler* sh) { return true; }
void cart_handleState(Cart* cart, StateHandler* sh) {}
void cart_load(Cart* cart, int type, const uint8_t* rom, int romSize, int ramSize) {}
// Returns false and leaves both data and *size untouched, so the caller must not rely on *size
// afterwards.
bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size) { return false; }
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr) { return cart->snes->openBus; }
void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val) {}

Input* input_init(Snes* snes) { Input* i = static_cast<Input*>(std::calloc(1, sizeof(Input))); i->snes = snes; i->type = 1; return i; }
void input_free(Input* input) { std::free(input); }
void input_reset(Input* input) {}
void input_handleState(Input* input, StateHandler* sh) {}
void input_latch(Input* input, bool value) {}
uint8_t input_read(Input* input) { return 0; }

// Each component receives the console pointer while the ones created after it are still null, so
// an init function may store s but must not reach through it to a later component.
Snes* snes_init(void) {
  Snes* s = static_cast<Snes*>(std::calloc(1, sizeof(Snes)));
  s->cpu = cpu_init(s, snes_cpuRead, snes_cpuWrite, snes_cpuIdle);
  s->apu = apu_init(s);
  s->dma = dma_init(s);
  s->ppu = ppu_init(s);
  s->cart = cart_init(s);
  s->input1 = input_init(s);
  s->input2 = input_init(s);
  return s;
}
// Components go first because their pointers are read from s. It follows s without a check, so s
// must not be null.
void snes_free(Snes* s) {
  cpu_free(s->cpu); apu_free(s->apu); dma_free(s->dma); ppu_free(s->ppu);
  cart_free(s->cart); input_free(s->input1); input_free(s->input2); std::free(s);
}
void snes_reset(Snes* snes, bool hard) {}
void snes_runFrame(Snes* snes) {}
void snes_runCpuCycle(Snes* snes) {}
void snes_runSpcCycle(Snes* snes) {}
void snes_handleState(Snes* snes, StateHandler* sh) {}
bool snes_loadRom(Snes* snes, const uint8_t* data, int length) { return false; }
void snes_setButtonState(Snes* snes, int player, int button, bool pressed) {}
void snes_setPixelFormat(Snes* snes, int pixelFormat) {}
// The buffer needs the full size that ppu_putPixels clears.
void snes_setPixels(Snes* snes, uint8_t* pixelData) { ppu_putPixels(snes->ppu, pixelData); }
// Reaches the DSP through the APU, so snes->apu and its dsp must exist before this is called.
void snes_setSamples(Snes* snes, int16_t* sampleData, int samplesPerFrame) { dsp_getSamples(snes->apu->dsp, sampleData, samplesPerFrame); }
int snes_saveBattery(Snes* snes, uint8_t* data) { return 0; }
bool snes_loadBattery(Snes* snes, const uint8_t* data, int size) { return false; }
// Writes nothing to data and returns 0; snes_loadState accordingly refuses whatever it is given.
int snes_saveState(Snes* snes, uint8_t* data) { return 0; }
bool snes_loadState(Snes* snes, const uint8_t* data, int size) { return false; }
// Reads through this callback give 0, unlike cart_read and dma_read, which return the open bus
// value.
uint8_t snes_cpuRead(void* mem, uint32_t adr) { return 0; }
void snes_cpuWrite(void* mem, uint32_t adr, uint8_t val) {}
void snes_cpuIdle(void* mem, bool waiting) {}
uint8_t snes_read(Snes* snes, uint32_t adr) { return 0; }
uint8_t snes_rread(Snes* snes, uint32_t adr) { return 0; }
void snes_write(Snes* snes, uint32_t adr, uint8_t val) {}
uint8_t snes_readBBus(Snes* snes, uint8_t adr) { return 0; }
void snes_writeBBus(Snes* snes, uint8_t adr, uint8_t val) {}
// Every address costs the same 8, whatever its bank.
int snes_getAccessTime(Snes* snes, uint32_t adr) { return 8; }
void snes_runCycles(Snes* snes, int cycles) {}
void snes_syncCycles(Snes* snes, bool start, int syncCycles) {}
void snes_runCycle(Snes* snes) {}
