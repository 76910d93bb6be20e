#pragma once
// The S-DSP: eight voices playing BRR samples from sound RAM through Gaussian interpolation,
// ADSR or GAIN envelopes, noise, pitch modulation, an echo with an 8-tap FIR filter, and a
// ring of the last 1024 stereo output frames. Computed once per 32 kHz output sample.
#include <cstdint>

struct Apu;
struct StateHandler;

struct DspChannel {
  uint16_t pitch;          // 14 bits
  uint16_t pitchCounter;   // bits 12-15 whole samples past bufferOffset, 4-11 interpolation
  bool pitchModulation;
  int16_t decodeBuffer[12];  // decoded samples, each stored doubled
  uint8_t bufferOffset;      // 0, 4 or 8: where the next four decoded samples go
  uint8_t srcn;
  uint16_t decodeOffset;  // header byte of the current BRR block
  uint8_t blockOffset;    // 1, 3, 5 or 7: next data byte pair
  uint8_t brrHeader;
  bool useNoise;
  uint8_t startDelay;     // key-on countdown 5 to 0
  uint8_t adsrRates[4];   // attack, decay, sustain, GAIN
  uint8_t adsrState;      // 0 attack, 1 decay, 2 sustain, 3 release
  uint8_t sustainLevel;
  uint8_t gainSustainLevel;
  bool useGain;
  uint8_t gainMode;
  bool directGain;
  uint16_t gainValue;
  uint16_t preclampGain;
  uint16_t gain;  // 0-$7FF
  bool keyOn, keyOff;
  int16_t sampleOut;
  int8_t volumeL, volumeR;
  bool echoEnable;
};

struct Dsp {
  Apu* apu;
  uint8_t ram[0x80];  // the register file as the SPC700 reads it
  DspChannel channel[8];
  uint16_t counter;  // global rate counter
  uint16_t dirPage;
  bool evenCycle;
  bool mute;
  bool reset;
  int8_t masterVolumeL, masterVolumeR;
  int16_t sampleOutL, sampleOutR;
  int16_t echoOutL, echoOutR;
  int16_t noiseSample;
  uint8_t noiseRate;
  bool echoWrites;
  int8_t echoVolumeL, echoVolumeR;
  int8_t feedbackVolume;
  uint16_t echoBufferAdr;
  uint16_t echoDelay;
  uint16_t echoLength;  // latched from echoDelay when the buffer wraps
  uint16_t echoBufferIndex;
  uint8_t firBufferIndex;
  int8_t firValues[8];
  int16_t firBufferL[8];
  int16_t firBufferR[8];
  int16_t sampleBuffer[0x800];  // 1024 stereo frames, left then right
  uint16_t sampleOffset;        // frames produced, free-running
};

Dsp* dsp_init(Apu* apu);
void dsp_free(Dsp* dsp);
void dsp_reset(Dsp* dsp);
void dsp_handleState(Dsp* dsp, StateHandler* sh);
bool dsp_stateValid(const Dsp* dsp);
// One output sample into the ring.
void dsp_cycle(Dsp* dsp);
// The same sample with every step of every voice computed in full: the sound unit's reference
// path (snes_stepByStep) takes it, and tests compare dsp_cycle with it.
void dsp_cycleReference(Dsp* dsp);
uint8_t dsp_read(Dsp* dsp, uint8_t adr);
void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val);
// samplesPerFrame stereo frames stretched from the last frame's worth of the ring.
void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame);

extern const int16_t dsp_gaussValues[512];
