#pragma once
// The whole console: owns every component, the 128 KiB work RAM and the timing state, and is
// the main CPU's bus. The front end uses only the calls declared at the end of this file.
#include <cstdint>

#include "snes/apu.h"
#include "snes/cart.h"
#include "snes/cpu.h"
#include "snes/dma.h"
#include "snes/input.h"
#include "snes/ppu.h"

struct StateHandler;

struct Snes {
  Cpu* cpu;
  Apu* apu;
  Ppu* ppu;
  Dma* dma;
  Cart* cart;
  bool palTiming;
  Input* input1;
  Input* input2;
  uint8_t ram[0x20000];
  uint32_t ramAdr;
  uint16_t hPos;
  uint16_t vPos;
  uint32_t frames;
  uint64_t cycles;
  uint64_t syncCycle;
  double apuCatchupCycles;
  bool hIrqEnabled, vIrqEnabled, nmiEnabled;
  uint16_t hTimer, vTimer;
  bool inNmi;
  bool irqCondition;
  bool inIrq;
  bool inVblank;
  uint16_t portAutoRead[4];
  bool autoJoyRead;
  uint16_t autoJoyTimer;
  bool ppuLatch;
  uint8_t multiplyA;
  uint16_t multiplyResult;
  uint16_t divideA;
  uint16_t divideResult;
  bool fastMem;
  uint8_t openBus;
  // Not state: 2-cycle steps whose share of sound-unit time is not yet in apuCatchupCycles. It
  // is added, exactly as step-by-step additions would add it, before the debt is paid or saved.
  uint64_t apuSteps;
  // Not state: for each 8 KiB page of the bus (index adr >> 13), the memory that plain reads
  // and writes there reach (byte adr & 0x1FFF), or null where the routing decides: the image's
  // ROM and work RAM for reads, work RAM for writes; and the master cycles of a read there with
  // MEMSEL's fast bit clear and set. Made by snes_mapPages.
  const uint8_t* readPages[2048];
  uint8_t* writePages[2048];
  uint8_t readCycles[2][2048];
  // Not state: readCycles[fastMem], set wherever fastMem is.
  const uint8_t* readCyclesNow;
  // Not state: the quiet stretch of the clock ahead. A CPU access on line quietLine that starts
  // at or after hPos quietFrom and ends by quietTo meets no event, refresh, line end, H-timer
  // position, IRQ edge, DMA or joypad work: only the counters move. Found after every access
  // that takes the general way; dropped (quietTo 0) by register writes, resets and loaded
  // states. Code that sets the clock's IRQ, vblank, DMA or joypad fields or the picture unit's
  // field flags directly, without moving hPos or vPos, calls snes_dropQuietSpan; a build with
  // TDB_CHECK_CLOCK checks every access let through and stops where such a call was missed.
  uint32_t quietFrom;
  uint32_t quietTo;
  uint16_t quietLine;
  // Not state: waiting idle cycles just ahead that the quiet stretch takes, counted off by the
  // idle callback with one test each. The frame loop sets it just before it makes those calls,
  // so it is 0 at any other time.
  uint32_t quietWaits;
};

// Core interface (snes.cpp)
Snes* snes_init(void);
void snes_free(Snes* snes);
void snes_reset(Snes* snes, bool hard);
void snes_runFrame(Snes* snes);
void snes_runCpuCycle(Snes* snes);
void snes_runSpcCycle(Snes* snes);
void snes_handleState(Snes* snes, StateHandler* sh);

// Core interface (snes_other.cpp)
bool snes_loadRom(Snes* snes, const uint8_t* data, int length);
void snes_setButtonState(Snes* snes, int player, int button, bool pressed);
void snes_setPixelFormat(Snes* snes, int pixelFormat);
void snes_setPixels(Snes* snes, uint8_t* pixelData);
void snes_setSamples(Snes* snes, int16_t* sampleData, int samplesPerFrame);
int snes_saveBattery(Snes* snes, uint8_t* data);
bool snes_loadBattery(Snes* snes, const uint8_t* data, int size);
int snes_saveState(Snes* snes, uint8_t* data);
// Accepts only a stream of exactly the length this console writes, with its magic, version and
// cartridge, whose values the console can run from; otherwise leaves the machine untouched.
bool snes_loadState(Snes* snes, const uint8_t* data, int size);

// Whether a console freshly loaded from a stream holds only values it can run from: no index
// that reaches outside a memory, no position the clock would step past. Each component checks
// its own record; the processors' and picture unit's checks default to true until their
// modules provide them.
bool snes_stateValid(const Snes* snes);
bool cpu_stateValid(const Cpu* cpu);
bool apu_stateValid(const Apu* apu);
bool ppu_stateValid(const Ppu* ppu);

// Bus, used inside the core. The timed callbacks take the console as their opaque pointer.
uint8_t snes_cpuRead(void* mem, uint32_t adr);
void snes_cpuWrite(void* mem, uint32_t adr, uint8_t val);
void snes_cpuIdle(void* mem, bool waiting);
uint8_t snes_read(Snes* snes, uint32_t adr);
uint8_t snes_rread(Snes* snes, uint32_t adr);
void snes_write(Snes* snes, uint32_t adr, uint8_t val);
uint8_t snes_readBBus(Snes* snes, uint8_t adr);
void snes_writeBBus(Snes* snes, uint8_t adr, uint8_t val);
int snes_getAccessTime(Snes* snes, uint32_t adr);
void snes_runCycles(Snes* snes, int cycles);
void snes_syncCycles(Snes* snes, bool start, int syncCycles);
void snes_runCycle(Snes* snes);
// The DMA controller's own bus time, paid in many small runs: as snes_runCycles and
// snes_syncCycles, with the sound unit's share left counted until the unit is paid.
void snes_runDmaCycles(Snes* snes, int cycles);
void snes_syncDmaCycles(Snes* snes, bool start, int syncCycles);
void snes_dropQuietSpan(Snes* snes);
// Fills the page tables from work RAM and the cartridge's map; the cartridge calls it whenever
// it is mapped.
void snes_mapPages(Snes* snes);
// Sets MEMSEL's fast bit, with the read times that go with it.
void snes_setFastMem(Snes* snes, bool fast);
// `owed` after `steps` additions of `ratio`, each rounded as a double addition rounds: the very
// value the repeated additions give, in a few operations per power of two that it passes.
double snes_addRepeatedly(double owed, double ratio, uint64_t steps);

// The reference machine, which the fast paths are checked against. Off: the clock runs the
// quiet stretches between raster events in one go, common reads and writes (the sound ports
// among them) take short cuts, the frame loop runs a waiting CPU's cycles in a loop of their
// own, a sound port access that would pay the sound unit nothing leaves its debt counted, the
// sound unit schedules its timers and reads plain RAM at once, the DSP leaves out the voice
// work that cannot change anything, and the picture unit draws whole runs and vectors of dots.
// On: every 2-cycle step goes through snes_runCycle, every CPU access through the general
// routing, every CPU step through the one branch of cpu_runOpcode that it takes, and every sound
// port access catches the sound unit up; the sound unit counts its prescalers down every cycle
// and decodes every access (apu_read, apu_write), with dsp_cycleReference's full voice step;
// the picture unit fetches, draws and composes each dot on its own and blanks every
// forced-blank row. Same results.
extern bool snes_stepByStep;
