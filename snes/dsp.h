#pragma once
// The S-DSP (placeholder interface; the audio work fills it in).
#include <cstdint>

struct Apu;
struct StateHandler;

struct Dsp {
  Apu* apu;
  int16_t sampleBuffer[0x800];  // 1024 stereo frames, left then right
  uint16_t sampleOffset;        // frames produced, free-running
};

Dsp* dsp_init(Apu* apu);
void dsp_free(Dsp* dsp);
void dsp_reset(Dsp* dsp);
void dsp_handleState(Dsp* dsp, StateHandler* sh);
void dsp_cycle(Dsp* dsp);
uint8_t dsp_read(Dsp* dsp, uint8_t adr);
void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val);
void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame);
