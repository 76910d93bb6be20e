// Placeholders for the sound unit until it lands.
#include <cstdlib>
#include <cstring>

#include "snes/apu.h"
#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/spc.h"

Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle) {
  Spc* s = static_cast<Spc*>(std::calloc(1, sizeof(Spc)));
  s->mem = mem; s->read = read; s->write = write; s->idle = idle;
  return s;
}
void spc_free(Spc* spc) { std::free(spc); }
void spc_reset(Spc* spc, bool hard) {}
void spc_handleState(Spc* spc, StateHandler* sh) {}
void spc_runOpcode(Spc* spc) {}

Dsp* dsp_init(Apu* apu) {
  Dsp* d = static_cast<Dsp*>(std::calloc(1, sizeof(Dsp)));
  d->apu = apu;
  return d;
}
void dsp_free(Dsp* dsp) { std::free(dsp); }
void dsp_reset(Dsp* dsp) {}
void dsp_handleState(Dsp* dsp, StateHandler* sh) {}
void dsp_cycle(Dsp* dsp) {}
uint8_t dsp_read(Dsp* dsp, uint8_t adr) { return 0; }
void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val) {}
void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame) {
  if (samplesPerFrame > 0) std::memset(sampleData, 0, size_t(samplesPerFrame) * 4);
}

Apu* apu_init(Snes* snes) {
  Apu* a = static_cast<Apu*>(std::calloc(1, sizeof(Apu)));
  a->snes = snes;
  a->spc = spc_init(a, nullptr, nullptr, nullptr);
  a->dsp = dsp_init(a);
  return a;
}
void apu_free(Apu* apu) { spc_free(apu->spc); dsp_free(apu->dsp); std::free(apu); }
void apu_reset(Apu* apu) {}
void apu_handleState(Apu* apu, StateHandler* sh) {}
int apu_runCycles(Apu* apu, int wantedCycles) { return wantedCycles > 0 ? wantedCycles : 0; }
