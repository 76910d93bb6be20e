#include "snes/apu.h"

#include <cstdlib>
#include <cstring>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/spc.h"
#include "snes/statehandler.h"

// The standard IPL loader at $FFC0-$FFFF: it receives a program through the four ports.
const uint8_t apu_bootRom[64] = {
  0xCD, 0xEF, 0xBD, 0xE8, 0x00, 0xC6, 0x1D, 0xD0, 0xFC, 0x8F, 0xAA, 0xF4, 0x8F, 0xBB, 0xF5, 0x78,
  0xCC, 0xF4, 0xD0, 0xFB, 0x2F, 0x19, 0xEB, 0xF4, 0xD0, 0xFC, 0x7E, 0xF4, 0xD0, 0x0B, 0xE4, 0xF5,
  0xCB, 0xF4, 0xD7, 0x00, 0xFC, 0xD0, 0xF3, 0xAB, 0x01, 0x10, 0xEF, 0x7E, 0xF4, 0x10, 0xEB, 0xBA,
  0xF6, 0xDA, 0x00, 0xBA, 0xF4, 0xC4, 0xF4, 0xDD, 0x5D, 0xD0, 0xDB, 0x1F, 0x00, 0x00, 0xC0, 0xFF,
};

// Prescaler periods: timers 0 and 1 tick at 8 kHz, timer 2 at 64 kHz.
static const uint8_t apu_timerPeriod[3] = {128, 128, 16};

Apu* apu_init(Snes* snes) {
  Apu* apu = static_cast<Apu*>(std::calloc(1, sizeof(Apu)));
  apu->snes = snes;
  apu->spc = spc_init(apu, apu_spcRead, apu_spcWrite, apu_spcIdle);
  apu->dsp = dsp_init(apu);
  return apu;
}

void apu_free(Apu* apu) {
  if (apu == nullptr) return;
  spc_free(apu->spc);
  dsp_free(apu->dsp);
  std::free(apu);
}

// The earliest of the three reloads (cycle counts wrap, so they are compared by difference).
static void apu_findNextReload(Apu* apu) {
  apu->nextReload = apu->timerReload[0];
  for (uint32_t at : apu->timerReload) {
    if (int32_t(at - apu->nextReload) < 0) apu->nextReload = at;
  }
}

// Each timer's next reload follows from its countdown; the countdowns are the state.
static void apu_scheduleTimers(Apu* apu) {
  for (int i = 0; i < 3; i++) apu->timerReload[i] = apu->cycles + apu->timer[i].cycles;
  apu_findNextReload(apu);
}

// The countdowns as the unit would have counted them down cycle by cycle.
static void apu_storeCountdowns(Apu* apu) {
  for (int i = 0; i < 3; i++) apu->timer[i].cycles = uint8_t(apu->timerReload[i] - apu->cycles);
}

void apu_reset(Apu* apu) {
  spc_reset(apu->spc, true);
  dsp_reset(apu->dsp);
  std::memset(apu->ram, 0, sizeof(apu->ram));
  apu->cycles = 0;
  apu->romReadable = true;
  apu->dspAdr = 0;
  std::memset(apu->inPorts, 0, sizeof(apu->inPorts));
  std::memset(apu->outPorts, 0, sizeof(apu->outPorts));
  std::memset(apu->timer, 0, sizeof(apu->timer));
  apu_scheduleTimers(apu);
}

void apu_handleState(Apu* apu, StateHandler* sh) {
  if (sh->saving && !apu->byCycle) apu_storeCountdowns(apu);
  sh_handleBools(sh, &apu->romReadable, nullptr);
  sh_handleBytes(sh, &apu->dspAdr, &apu->inPorts[0], &apu->inPorts[1], &apu->inPorts[2],
                 &apu->inPorts[3], &apu->inPorts[4], &apu->inPorts[5], &apu->outPorts[0],
                 &apu->outPorts[1], &apu->outPorts[2], &apu->outPorts[3], nullptr);
  sh_handleInts(sh, &apu->cycles, nullptr);
  for (Timer& t : apu->timer) {
    sh_handleBools(sh, &t.enabled, nullptr);
    sh_handleBytes(sh, &t.cycles, &t.divider, &t.target, &t.counter, nullptr);
  }
  sh_handleByteArray(sh, apu->ram, 0x10000);
  spc_handleState(apu->spc, sh);
  dsp_handleState(apu->dsp, sh);
  if (!sh->saving) apu_scheduleTimers(apu);
}

bool apu_stateValid(const Apu* apu) {
  for (int i = 0; i < 3; i++) {
    const Timer& t = apu->timer[i];
    // A prescaler is reloaded and stepped in the same cycle, so it never rests at its period.
    if (t.cycles >= apu_timerPeriod[i] || t.counter > 0x0F) return false;
  }
  return dsp_stateValid(apu->dsp);
}

static void apu_choosePath(Apu* apu);

int apu_runCycles(Apu* apu, int wantedCycles) {
  if (wantedCycles <= 0) return 0;
  apu_choosePath(apu);
  uint32_t start = apu->cycles;
  while (int64_t(uint32_t(apu->cycles - start)) < wantedCycles) spc_runOpcode(apu->spc);
  return int(uint32_t(apu->cycles - start));
}

// A prescaler reload: a tick of the timer when it is enabled.
static inline void apu_tickTimer(Timer* t) {
  if (!t->enabled) return;
  t->divider++;
  if (t->divider == t->target) {
    t->divider = 0;
    t->counter = (t->counter + 1) & 0x0F;
  }
}

// The timers whose prescaler reloads at this cycle.
__attribute__((noinline)) static void apu_reloadTimers(Apu* apu) {
  for (int i = 0; i < 3; i++) {
    if (apu->timerReload[i] != apu->cycles) continue;
    apu->timerReload[i] += apu_timerPeriod[i];
    apu_tickTimer(&apu->timer[i]);
  }
  apu_findNextReload(apu);
}

static inline void apu_step(Apu* apu) {
  if ((apu->cycles & 0x1F) == 0) dsp_cycle(apu->dsp);
  if (__builtin_expect(apu->cycles == apu->nextReload, 0)) apu_reloadTimers(apu);
  apu->cycles++;
}

// The reference cycle: the DSP's full sample step, and every prescaler counted down.
static void apu_stepByCycle(Apu* apu) {
  if ((apu->cycles & 0x1F) == 0) dsp_cycleReference(apu->dsp);
  for (int i = 0; i < 3; i++) {
    Timer* t = &apu->timer[i];
    if (t->cycles == 0) {
      t->cycles = apu_timerPeriod[i];
      apu_tickTimer(t);
    }
    t->cycles--;
  }
  apu->cycles++;
}

void apu_cycle(Apu* apu) {
  apu_choosePath(apu);
  if (apu->byCycle) {
    apu_stepByCycle(apu);
  } else {
    apu_step(apu);
  }
}

uint8_t apu_read(Apu* apu, uint16_t adr) {
  switch (adr) {
    case 0xF0: case 0xF1: case 0xFA: case 0xFB: case 0xFC:
      return 0;
    case 0xF2:
      return apu->dspAdr;
    case 0xF3:
      return dsp_read(apu->dsp, apu->dspAdr & 0x7F);
    case 0xF4: case 0xF5: case 0xF6: case 0xF7: case 0xF8: case 0xF9:
      return apu->inPorts[adr - 0xF4];
    case 0xFD: case 0xFE: case 0xFF: {
      Timer* t = &apu->timer[adr - 0xFD];
      uint8_t value = t->counter;
      t->counter = 0;
      return value;
    }
  }
  if (apu->romReadable && adr >= 0xFFC0) return apu_bootRom[adr - 0xFFC0];
  return apu->ram[adr];
}

void apu_write(Apu* apu, uint16_t adr, uint8_t val) {
  switch (adr) {
    case 0xF1:
      for (int i = 0; i < 3; i++) {
        Timer* t = &apu->timer[i];
        bool on = val & (1 << i);
        if (!t->enabled && on) {
          t->divider = 0;
          t->counter = 0;
        }
        t->enabled = on;
      }
      if (val & 0x10) apu->inPorts[0] = apu->inPorts[1] = 0;
      if (val & 0x20) apu->inPorts[2] = apu->inPorts[3] = 0;
      apu->romReadable = val & 0x80;
      break;
    case 0xF2:
      apu->dspAdr = val;
      break;
    case 0xF3:
      if (apu->dspAdr < 0x80) dsp_write(apu->dsp, apu->dspAdr, val);
      break;
    case 0xF4: case 0xF5: case 0xF6: case 0xF7:
      apu->outPorts[adr - 0xF4] = val;
      break;
    case 0xF8: case 0xF9:
      apu->inPorts[adr - 0xF4] = val;
      break;
    case 0xFA: case 0xFB: case 0xFC:
      apu->timer[adr - 0xFA].target = val;
      break;
  }
  apu->ram[adr] = val;  // every write also lands in RAM, the I/O page and the ROM area too
}

// Outside the I/O page and the boot ROM, sound RAM.
static inline bool apu_isPlainRam(const Apu* apu, uint16_t adr) {
  return (adr & 0xFFF0) != 0x00F0 && (adr < 0xFFC0 || !apu->romReadable);
}

// Whether this cycle has more to do than count: a DSP sample or a timer reload.
static inline bool apu_cycleIsBusy(const Apu* apu) {
  return ((apu->cycles & 0x1F) == 0) | (apu->cycles == apu->nextReload);
}

__attribute__((noinline)) static uint8_t apu_spcReadBusily(Apu* apu, uint16_t adr) {
  apu_step(apu);
  return apu_read(apu, adr);
}

uint8_t apu_spcRead(void* mem, uint16_t adr) {
  Apu* apu = static_cast<Apu*>(mem);
  if (apu_cycleIsBusy(apu) || !apu_isPlainRam(apu, adr)) return apu_spcReadBusily(apu, adr);
  apu->cycles++;
  return apu->ram[adr];
}

__attribute__((noinline)) static void apu_spcWriteBusily(Apu* apu, uint16_t adr, uint8_t val) {
  apu_step(apu);
  apu_write(apu, adr, val);
}

void apu_spcWrite(void* mem, uint16_t adr, uint8_t val) {
  Apu* apu = static_cast<Apu*>(mem);
  if (apu_cycleIsBusy(apu) || (adr & 0xFFF0) == 0x00F0) return apu_spcWriteBusily(apu, adr, val);
  apu->cycles++;
  apu->ram[adr] = val;
}

void apu_spcIdle(void* mem, bool waiting) {
  Apu* apu = static_cast<Apu*>(mem);
  if (apu_cycleIsBusy(apu)) {
    apu_step(apu);
    return;
  }
  apu->cycles++;
}

// The reference path's callbacks: the cycle as the reference counts it, then the access through
// the general decoding.
static uint8_t apu_spcReadByCycle(void* mem, uint16_t adr) {
  Apu* apu = static_cast<Apu*>(mem);
  apu_stepByCycle(apu);
  return apu_read(apu, adr);
}

static void apu_spcWriteByCycle(void* mem, uint16_t adr, uint8_t val) {
  Apu* apu = static_cast<Apu*>(mem);
  apu_stepByCycle(apu);
  apu_write(apu, adr, val);
}

static void apu_spcIdleByCycle(void* mem, bool waiting) { apu_stepByCycle(static_cast<Apu*>(mem)); }

// The path snes_stepByStep selects, with the prescalers' position carried over to the record
// that path keeps: the countdowns (the reference) or the reload cycles (the fast path).
static void apu_choosePath(Apu* apu) {
  if (apu->byCycle == snes_stepByStep) return;
  apu->byCycle = snes_stepByStep;
  Spc* spc = apu->spc;
  if (apu->byCycle) {
    apu_storeCountdowns(apu);
    spc->read = apu_spcReadByCycle;
    spc->write = apu_spcWriteByCycle;
    spc->idle = apu_spcIdleByCycle;
  } else {
    apu_scheduleTimers(apu);
    spc->read = apu_spcRead;
    spc->write = apu_spcWrite;
    spc->idle = apu_spcIdle;
  }
}
