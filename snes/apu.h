#pragma once
// The audio unit: sound RAM, boot ROM, ports and timers (placeholder interface).
#include <cstdint>

struct Snes;
struct Spc;
struct Dsp;
struct StateHandler;

struct Apu {
  Snes* snes;
  Spc* spc;
  Dsp* dsp;
  uint8_t inPorts[6];
  uint8_t outPorts[4];
};

Apu* apu_init(Snes* snes);
void apu_free(Apu* apu);
void apu_reset(Apu* apu);
void apu_handleState(Apu* apu, StateHandler* sh);
int apu_runCycles(Apu* apu, int wantedCycles);
