#pragma once
// The audio unit as the main bus sees it: 64 KiB of sound RAM, the SPC700, the S-DSP, the
// 64-byte boot ROM over the top of sound RAM, the four ports shared with the main CPU and
// three timers. It runs behind the main CPU and is caught up in whole SPC700 instructions.
#include <cstdint>

struct Snes;
struct Spc;
struct Dsp;
struct StateHandler;

struct Timer {
  uint8_t cycles;   // prescaler countdown
  uint8_t divider;  // prescaler ticks since the last counter step
  uint8_t target;   // 0 acts as 256
  uint8_t counter;  // 4-bit output
  bool enabled;
};

struct Apu {
  Snes* snes;
  Spc* spc;
  Dsp* dsp;
  uint8_t ram[0x10000];
  bool romReadable;  // the boot ROM shows at $FFC0-$FFFF for reads
  uint8_t dspAdr;
  uint32_t cycles;  // audio-unit cycles since reset
  // [0..3]: what the main CPU wrote to its ports, read at $F4-$F7; [4..5]: registers $F8, $F9.
  uint8_t inPorts[6];
  uint8_t outPorts[4];  // written at $F4-$F7, read by the main CPU
  Timer timer[3];
  // Not state: the cycle at which each timer's prescaler next reloads, and the earliest of the
  // three. The prescalers' countdowns (Timer::cycles) are written from these when the unit is
  // saved, and these are set from them when it is reset or loaded.
  uint32_t timerReload[3];
  uint32_t nextReload;
  // Not state: the sound processor's callbacks run the reference path (snes_stepByStep), which
  // counts the prescalers down in Timer::cycles every cycle and reads timerReload not at all.
  bool byCycle;
};

Apu* apu_init(Snes* snes);
void apu_free(Apu* apu);
void apu_reset(Apu* apu);
void apu_handleState(Apu* apu, StateHandler* sh);
// False for loaded values that would index outside a memory or table, or stall the unit.
bool apu_stateValid(const Apu* apu);
// Runs whole SPC700 instructions until at least wantedCycles have passed; returns how many ran.
// Takes the fast path or the reference path as snes_stepByStep says.
int apu_runCycles(Apu* apu, int wantedCycles);
void apu_cycle(Apu* apu);
// The SPC700's address space, untimed.
uint8_t apu_read(Apu* apu, uint16_t adr);
void apu_write(Apu* apu, uint16_t adr, uint8_t val);
// The SPC700's callbacks of the fast path: one audio-unit cycle, then the access.
uint8_t apu_spcRead(void* mem, uint16_t adr);
void apu_spcWrite(void* mem, uint16_t adr, uint8_t val);
void apu_spcIdle(void* mem, bool waiting);

extern const uint8_t apu_bootRom[64];
