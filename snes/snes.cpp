#include "snes/snes.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snes/spc.h"
#include "snes/statehandler.h"

// Sound-unit cycles per step of 2 master cycles.
static const double snes_apuRatioNtsc = 0.09547580964504865;
static const double snes_apuRatioPal = 0.09635469896909832;
static const double snes_apuRatios[2] = {snes_apuRatioNtsc, snes_apuRatioPal};

static const uint16_t snes_autoJoyCycles = 4224;

// ---------------------------------------------------------------------------------------------
// What makes a step busy. Every 2-cycle step of the clock counts time; one does more only
// - at the dot positions (hPos) of the events below, on the lines each event names;
// - at the H timer's position while the H IRQ is on (the timer IRQ condition of every other
//   step follows from snes_timerCondition alone);
// - at the step that ends the line;
// and a span of the clock that reaches the DRAM refresh takes longer. The step-by-step clock
// acts on this; the fast clock's quiet stretches and the table of quiet spans are made from it.

// Line lengths in master cycles: NTSC 1364, with line 240 of an odd frame without interlace
// 4 short; PAL 1364, with line 311 of an odd interlaced frame 4 long.
static constexpr int snes_lineCycles = 1364;
static constexpr int snes_shortLineCycles = 1360;
static constexpr int snes_longLineCycles = 1368;

// The hPos at which the current line ends (the clock then wraps to the next line).
static inline int snes_lineEnd(const Snes* snes) {
  const Ppu* ppu = snes->ppu;
  if (!snes->palTiming) {
    return snes->vPos == 240 && !ppu->evenFrame && !ppu->frameInterlace ? snes_shortLineCycles : snes_lineCycles;
  }
  return snes->vPos == 311 && !ppu->evenFrame && ppu->frameInterlace ? snes_longLineCycles : snes_lineCycles;
}

// Whether a step that leaves the clock at hPos ends the line: at the line's end or, for a
// loaded position past it, at the longest end of the timing.
static inline bool snes_endsLine(const Snes* snes, int hPos) {
  if (hPos < snes_shortLineCycles) return false;
  return hPos == snes_lineEnd(snes) || hPos == (snes->palTiming ? snes_longLineCycles : snes_lineCycles);
}

enum SnesEvent : uint8_t {
  snes_eventFrameStart,  // line 0: vblank ends, the picture unit starts a frame
  snes_eventVblank225,   // line 225: vblank begins unless the frame is in overscan
  snes_eventVblank240,   // line 240: vblank begins if it has not
  snes_eventHdmaInit,    // line 0: the HDMA channels are to read their tables
  snes_eventRenderLine,  // lines from 1 on outside vblank: the picture unit renders the line
  snes_eventHdmaLine,    // lines outside vblank: the HDMA channels are to transfer
  snes_eventCount
};

struct SnesDotEvent {
  uint16_t hPos;
  SnesEvent event;
};

static constexpr SnesDotEvent snes_dotEvents[snes_eventCount] = {
    {0, snes_eventFrameStart}, {0, snes_eventVblank225},    {0, snes_eventVblank240},
    {16, snes_eventHdmaInit},  {512, snes_eventRenderLine}, {1104, snes_eventHdmaLine},
};

static constexpr bool snes_eventsInOrder() {
  for (int e = 1; e < snes_eventCount; e++)
    if (snes_dotEvents[e].hPos < snes_dotEvents[e - 1].hPos) return false;
  return true;
}
static_assert(snes_eventsInOrder(), "the events are listed by position");

// Whether the event takes place on the current line.
static inline bool snes_eventOnLine(const Snes* snes, SnesEvent event) {
  switch (event) {
    case snes_eventFrameStart:
    case snes_eventHdmaInit: return snes->vPos == 0;
    case snes_eventVblank225: return snes->vPos == 225;
    case snes_eventVblank240: return snes->vPos == 240;
    case snes_eventRenderLine: return !snes->inVblank && snes->vPos != 0;
    default: return !snes->inVblank;
  }
}

// The H timer's position, or -1 while the H IRQ is off.
static inline int snes_hTimerPos(const Snes* snes) { return snes->hIrqEnabled ? 4 * snes->hTimer : -1; }

// The timer IRQ condition of a step; atHTimer: the step is at the H timer's position.
static inline bool snes_timerCondition(const Snes* snes, bool atHTimer) {
  if (snes->vIrqEnabled) return snes->vPos == snes->vTimer && (!snes->hIrqEnabled || atHTimer);
  return snes->hIrqEnabled && atHTimer;
}

// The DRAM refresh pause: a span of the clock that starts before this position and reaches it
// takes 40 cycles longer.
static constexpr int snes_refreshPos = 536;
static constexpr int snes_refreshCycles = 40;

static constexpr bool snes_spanReachesRefresh(int from, int cycles) {
  return from < snes_refreshPos && from + cycles >= snes_refreshPos;
}

// Where a quiet stretch from `from` that would run up to `to` ends: short of the refresh when
// it would reach it.
static constexpr int snes_quietEndBeforeRefresh(int from, int to) {
  return snes_spanReachesRefresh(from, to - from) ? snes_refreshPos - 1 : to;
}

// For each hPos, a bit per event (by SnesEvent) that falls there on some line.
struct SnesEventPositions {
  static constexpr int size = 1370;
  uint8_t at[size];
  constexpr SnesEventPositions() : at() {
    for (const SnesDotEvent& e : snes_dotEvents) at[e.hPos] = uint8_t(at[e.hPos] | 1 << e.event);
  }
};
static constexpr SnesEventPositions snes_eventPositions;

bool snes_stepByStep = false;

Snes* snes_init(void) {
  Snes* snes = static_cast<Snes*>(std::calloc(1, sizeof(Snes)));
  if (snes == nullptr) return nullptr;
  snes->cpu = cpu_init(snes, snes_cpuRead, snes_cpuWrite, snes_cpuIdle);
  snes->apu = apu_init(snes);
  snes->dma = dma_init(snes);
  snes->ppu = ppu_init(snes);
  snes->cart = cart_init(snes);
  snes->input1 = input_init(snes);
  snes->input2 = input_init(snes);
  snes->palTiming = false;
  if (snes->cart != nullptr) snes_mapPages(snes);
  if (!snes->cpu || !snes->apu || !snes->dma || !snes->ppu || !snes->cart || !snes->input1 || !snes->input2) {
    snes_free(snes);
    return nullptr;
  }
  return snes;
}

void snes_free(Snes* snes) {
  if (snes == nullptr) return;
  cpu_free(snes->cpu);
  apu_free(snes->apu);
  dma_free(snes->dma);
  ppu_free(snes->ppu);
  cart_free(snes->cart);
  input_free(snes->input1);
  input_free(snes->input2);
  std::free(snes);
}

void snes_reset(Snes* snes, bool hard) {
  cpu_reset(snes->cpu, hard);
  apu_reset(snes->apu);
  dma_reset(snes->dma);
  ppu_reset(snes->ppu);
  input_reset(snes->input1);
  input_reset(snes->input2);
  cart_reset(snes->cart);
  if (hard) std::memset(snes->ram, 0, sizeof(snes->ram));
  snes->ramAdr = 0;
  snes->hPos = 0;
  snes->vPos = 0;
  snes->frames = 0;
  snes->cycles = 0;
  snes->syncCycle = 0;
  snes->apuCatchupCycles = 0.0;
  snes->apuSteps = 0;
  snes->quietTo = 0;
  snes->quietWaits = 0;
  snes->hIrqEnabled = false;
  snes->vIrqEnabled = false;
  snes->nmiEnabled = false;
  snes->hTimer = 0x1FF;
  snes->vTimer = 0x1FF;
  snes->inNmi = false;
  snes->irqCondition = false;
  snes->inIrq = false;
  snes->inVblank = false;
  for (uint16_t& word : snes->portAutoRead) word = 0;
  snes->autoJoyRead = false;
  snes->autoJoyTimer = 0;
  snes->ppuLatch = false;
  snes->multiplyA = 0xFF;
  snes->multiplyResult = 0xFE01;
  snes->divideA = 0xFFFF;
  snes->divideResult = 0x0101;
  snes_setFastMem(snes, false);
  snes->openBus = 0;
}

// The additions themselves, the cheapest way to make a few of them.
static inline double snes_addPlainly(double owed, double ratio, uint64_t steps) {
  for (; steps >= 4; steps -= 4) {
    owed += ratio;
    owed += ratio;
    owed += ratio;
    owed += ratio;
  }
  for (; steps > 0; steps--) owed += ratio;
  return owed;
}

// Up to this many, the additions cost less made as they are than sorted by binade.
static constexpr uint64_t snes_fewAdditions = 128;

double snes_addRepeatedly(double owed, double ratio, uint64_t steps) {
  // Within one binade [2^E, 2^(E+1)) a double is its 53-bit significand M in units of
  // u = 2^(E-52), and an addition whose exact sum stays inside rounds ratio to that grid. After
  // one such addition the rounded increment stays the same (a tie leaves an even multiple, from
  // which the same tie resolves the same way), so the additions up to the binade's end are one
  // multiplication. Additions that cross into the next binade, and those below ratio itself,
  // are made one by one.
  if (steps <= snes_fewAdditions) return snes_addPlainly(owed, ratio, steps);
  const uint64_t fraction = (uint64_t(1) << 52) - 1;
  const uint64_t ratioBits = std::bit_cast<uint64_t>(ratio);
  const int ratioExponent = int(ratioBits >> 52);
  const uint64_t ratioUnits = (ratioBits & fraction) | (fraction + 1);
  if (!(ratio > 0.0 && std::isnormal(ratio)) || !std::isfinite(owed)) return snes_addPlainly(owed, ratio, steps);
  while (steps > 0) {
    if (!(owed >= ratio)) {
      do owed += ratio;
      while (--steps > 0 && !(owed >= ratio));
      continue;
    }
    if (steps < 8) return snes_addPlainly(owed, ratio, steps);
    const double first = owed + ratio;
    const double second = first + ratio;
    const uint64_t firstBits = std::bit_cast<uint64_t>(first);
    const uint64_t secondBits = std::bit_cast<uint64_t>(second);
    const uint64_t binade = std::bit_cast<uint64_t>(owed) & ~fraction;
    if ((secondBits & ~fraction) != binade) {
      owed = first;
      steps--;
      continue;
    }
    steps -= 2;
    const uint64_t increment = secondBits - firstBits;  // same binade: the significands' difference
    uint64_t units = (secondBits & fraction) | (fraction + 1);
    if (increment == 0) return second;  // ratio is below half a unit here: nothing more changes
    // Steps stay inside while units <= 2^53 - 1 - floor(ratio / u).
    const int shift = int(binade >> 52) - ratioExponent;
    const uint64_t whole = shift < 64 ? ratioUnits >> shift : 0;
    const uint64_t last = (fraction << 1 | 1) - whole;
    if (units <= last) {
      uint64_t fit = (last - units) / increment + 1;
      if (fit > steps) fit = steps;
      units += fit * increment;
      steps -= fit;
    }
    // The last addition may round up to the binade's end, 2^53 units: the next power of two.
    owed = std::bit_cast<double>(binade + (units - (fraction + 1)));
  }
  return owed;
}

// The share of the steps counted since the last settling goes into the debt.
static inline void snes_settleApuShare(Snes* snes) {
  if (snes->apuSteps == 0) return;
  const double ratio = snes_apuRatios[snes->palTiming];
  snes->apuCatchupCycles = snes_addRepeatedly(snes->apuCatchupCycles, ratio, snes->apuSteps);
  snes->apuSteps = 0;
}

static void snes_catchupApu(Snes* snes) {
  snes_settleApuShare(snes);
  int cycles = apu_runCycles(snes->apu, int(snes->apuCatchupCycles));
  snes->apuCatchupCycles -= cycles;
}

// Whether the debt, with the share of the steps not yet added, is surely below one cycle, so
// that a catch-up would run nothing. Each of those additions rounds by at most 2^-53 of a value
// below 2^13 here, so the sum lies within 2^-24 of the estimate.
static inline bool snes_owesLessThanACycle(const Snes* snes) {
  const double owed = snes->apuCatchupCycles;
  const uint64_t steps = snes->apuSteps;
  if (steps >= 65536 || !(owed > -1024.0 && owed < 1024.0)) return false;
  return owed + double(steps) * snes_apuRatios[snes->palTiming] < 1.0 - 0x1p-20;
}

// Before a sound port is read or written. While the unit is owed less than a cycle it runs
// nothing, and the steps stay counted: the debt is the same once they are added.
static inline void snes_catchupApuAtPort(Snes* snes) {
  if (!snes_stepByStep && snes_owesLessThanACycle(snes)) return;
  snes_catchupApu(snes);
}

void snes_runCpuCycle(Snes* snes) { cpu_runOpcode(snes->cpu); }

void snes_runSpcCycle(Snes* snes) { spc_runOpcode(snes->apu->spc); }

void snes_handleState(Snes* snes, StateHandler* sh) {
  if (sh->saving) {
    snes_settleApuShare(snes);
  } else {
    snes->apuSteps = 0;
    snes->quietTo = 0;
    snes->quietWaits = 0;
  }
  sh_handleBools(sh, &snes->palTiming, &snes->hIrqEnabled, &snes->vIrqEnabled, &snes->nmiEnabled, &snes->inNmi,
                 &snes->irqCondition, &snes->inIrq, &snes->inVblank, &snes->autoJoyRead, &snes->ppuLatch,
                 &snes->fastMem, nullptr);
  if (!sh->saving) snes_setFastMem(snes, snes->fastMem);
  sh_handleBytes(sh, &snes->multiplyA, &snes->openBus, nullptr);
  sh_handleWords(sh, &snes->hPos, &snes->vPos, &snes->hTimer, &snes->vTimer, &snes->portAutoRead[0],
                 &snes->portAutoRead[1], &snes->portAutoRead[2], &snes->portAutoRead[3], &snes->autoJoyTimer,
                 &snes->multiplyResult, &snes->divideA, &snes->divideResult, nullptr);
  sh_handleInts(sh, &snes->ramAdr, &snes->frames, nullptr);
  sh_handleLongLongs(sh, &snes->cycles, &snes->syncCycle, nullptr);
  sh_handleDoubles(sh, &snes->apuCatchupCycles, nullptr);
  sh_handleByteArray(sh, snes->ram, sizeof(snes->ram));
  cpu_handleState(snes->cpu, sh);
  dma_handleState(snes->dma, sh);
  ppu_handleState(snes->ppu, sh);
  apu_handleState(snes->apu, sh);
  input_handleState(snes->input1, sh);
  input_handleState(snes->input2, sh);
  cart_handleState(snes->cart, sh);
}

bool snes_stateValid(const Snes* snes) {
  // The clock ends lines and frames on exact positions; it must be able to reach them.
  if ((snes->hPos & 1) != 0 || snes->hPos > (snes->palTiming ? 1366 : 1362)) return false;
  if (snes->vPos > (snes->palTiming ? 312 : 262)) return false;
  // Outside vblank the current line gets rendered: it must be one the picture unit has.
  if (!snes->inVblank && (snes->vPos > 240 || (snes->vPos == 240 && snes->hPos != 0))) return false;
  if (snes->ramAdr > 0x1FFFF) return false;
  if (snes->hTimer > 0x1FF || snes->vTimer > 0x1FF) return false;
  // Counted down by 2 to exactly 0 from 4224.
  if ((snes->autoJoyTimer & 1) != 0 || snes->autoJoyTimer > snes_autoJoyCycles) return false;
  // The sound unit's debt is converted to an int and paid in one go; even a long DMA stays far
  // below this bound.
  if (!std::isfinite(snes->apuCatchupCycles) || snes->apuCatchupCycles < -1024.0 ||
      snes->apuCatchupCycles > 1048576.0) {
    return false;
  }
  return cpu_stateValid(snes->cpu) && dma_stateValid(snes->dma) && ppu_stateValid(snes->ppu) &&
         apu_stateValid(snes->apu) && input_stateValid(snes->input1) && input_stateValid(snes->input2) &&
         cart_stateValid(snes->cart);
}

// The automatic joypad read at vblank start: all 16 bits of both ports at once.
static void snes_doAutoJoypad(Snes* snes) {
  for (uint16_t& word : snes->portAutoRead) word = 0;
  snes->autoJoyTimer = snes_autoJoyCycles;
  input_latch(snes->input1, true);
  input_latch(snes->input2, true);
  input_latch(snes->input1, false);
  input_latch(snes->input2, false);
  for (int b = 15; b >= 0; b--) {
    uint8_t r = input_read(snes->input1);
    snes->portAutoRead[0] |= uint16_t((r & 1) << b);
    snes->portAutoRead[2] |= uint16_t(((r >> 1) & 1) << b);
    r = input_read(snes->input2);
    snes->portAutoRead[1] |= uint16_t((r & 1) << b);
    snes->portAutoRead[3] |= uint16_t(((r >> 1) & 1) << b);
  }
}

static void snes_startVblank(Snes* snes) {
  ppu_handleVblank(snes->ppu);
  snes->inVblank = true;
  snes->inNmi = true;
  if (snes->autoJoyRead) snes_doAutoJoypad(snes);
  if (snes->nmiEnabled) cpu_nmi(snes->cpu);
}

// The events of this step's position that take place on this line.
__attribute__((always_inline)) static inline void snes_runEvents(Snes* snes, uint8_t events) {
  for (unsigned left = events; left != 0; left &= left - 1) {
    const SnesEvent e = SnesEvent(__builtin_ctz(left));
    if (!snes_eventOnLine(snes, e)) continue;
    switch (e) {
      case snes_eventFrameStart:
        snes->inVblank = false;
        snes->inNmi = false;
        ppu_handleFrameStart(snes->ppu);
        break;
      case snes_eventVblank225:
        if (!ppu_checkOverscan(snes->ppu)) snes_startVblank(snes);
        break;
      case snes_eventVblank240:
        if (!snes->inVblank) snes_startVblank(snes);
        break;
      case snes_eventHdmaInit: snes->dma->hdmaInitRequested = true; break;
      case snes_eventRenderLine: ppu_runLine(snes->ppu, snes->vPos); break;
      default: snes->dma->hdmaRunRequested = true; break;
    }
  }
}

// One 2-cycle step of the clock as every step runs.
__attribute__((always_inline)) static inline void snes_step(Snes* snes) {
  snes->apuCatchupCycles += snes->palTiming ? snes_apuRatioPal : snes_apuRatioNtsc;
  snes->cycles += 2;
  const uint16_t hPos = snes->hPos;
  const bool condition = snes_timerCondition(snes, hPos == 4 * snes->hTimer);
  if (condition && !snes->irqCondition) {
    snes->inIrq = true;
    cpu_setIrq(snes->cpu, true);
  }
  snes->irqCondition = condition;
  if (hPos < SnesEventPositions::size) {
    if (const uint8_t events = snes_eventPositions.at[hPos]) snes_runEvents(snes, events);
  }
  if (snes->autoJoyTimer != 0) snes->autoJoyTimer -= 2;
  snes->hPos += 2;
  if (!snes_endsLine(snes, snes->hPos)) return;
  snes->hPos = 0;
  snes->vPos++;
  // Long interlaced frames carry one more line.
  const Ppu* ppu = snes->ppu;
  bool longFrame = ppu->frameInterlace && ppu->evenFrame;
  uint16_t lastLine = snes->palTiming ? 312 : 262;
  if (snes->vPos == lastLine + 1 || (snes->vPos == lastLine && !longFrame)) {
    snes->frames++;
    snes->vPos = 0;
  }
}

void snes_runCycle(Snes* snes) { snes_step(snes); }

// The first step at or after hPos on this line that does more than pass time: an event, the
// H timer's position, or the step that ends the line. Every step before it is quiet.
static inline int snes_nextBusyStep(const Snes* snes, int lineEnd) {
  const int hPos = snes->hPos;
  int stop = lineEnd - 2;
  for (const SnesDotEvent& e : snes_dotEvents) {
    if (e.hPos >= stop) break;
    if (e.hPos >= hPos && snes_eventOnLine(snes, e.event)) {
      stop = e.hPos;
      break;
    }
  }
  if (const int at = snes_hTimerPos(snes); at >= hPos && at < stop) stop = at;
  return stop;
}

// Quiet steps in a row: no event, no line end and no H-timer position among them, so the timer
// IRQ condition is the same at each and only the counters move. The sound unit's share is
// counted in steps, to be added when it is needed.
static inline void snes_passQuietTime(Snes* snes, int steps) {
  snes->apuSteps += uint32_t(steps);
  const int span = 2 * steps;
  snes->cycles += uint64_t(span);
  if (uint16_t timer = snes->autoJoyTimer; timer != 0) {
    if (timer & 1) {
      timer = uint16_t(timer - span);  // an odd count steps past 0 and never stops
    } else {
      timer = timer > span ? uint16_t(timer - span) : 0;
    }
    snes->autoJoyTimer = timer;
  }
  snes->hPos = uint16_t(snes->hPos + span);
}

// The timer IRQ condition of a quiet step, which is never at the H timer's position.
static inline bool snes_quietIrqCondition(const Snes* snes) { return snes_timerCondition(snes, false); }

static inline void snes_runQuietSteps(Snes* snes, int steps) {
  const bool condition = snes_quietIrqCondition(snes);
  if (condition && !snes->irqCondition) {
    snes->inIrq = true;
    cpu_setIrq(snes->cpu, true);
  }
  snes->irqCondition = condition;
  snes_passQuietTime(snes, steps);
}

// The general clock: n master cycles in steps of 2, with the refresh pause when the span
// reaches it; quiet stretches in one go.
__attribute__((noinline)) static void snes_advanceGenerally(Snes* snes, int cycles) {
  if (snes_spanReachesRefresh(snes->hPos, cycles)) cycles += snes_refreshCycles;
  int steps = cycles > 0 ? (cycles + 1) / 2 : 0;
  if (snes_stepByStep || (snes->hPos & 1)) {
    for (; steps > 0; steps--) snes_step(snes);
    return;
  }
  while (steps > 0) {
    const int lineEnd = snes_lineEnd(snes);
    int quiet = snes->hPos < lineEnd - 2 ? (snes_nextBusyStep(snes, lineEnd) - snes->hPos) / 2 : 0;
    if (quiet == 0) {
      snes_step(snes);
      steps--;
      continue;
    }
    if (quiet > steps) quiet = steps;
    snes_runQuietSteps(snes, quiet);
    steps -= quiet;
  }
}

// For each even hPos, how many master cycles from there certainly hold only quiet steps on any
// line: short of the next position of an event, of the earliest step that can end a line and
// of the refresh. Odd positions get 0.
struct SnesQuietSpans {
  static constexpr int size = SnesEventPositions::size;
  uint16_t at[size];
  constexpr SnesQuietSpans() : at() {
    for (int h = 0; h < size; h += 2) {
      int limit = snes_shortLineCycles - 2;
      for (const SnesDotEvent& e : snes_dotEvents) {
        if (e.hPos >= h && e.hPos < limit) limit = e.hPos;
      }
      limit = snes_quietEndBeforeRefresh(h, limit);
      at[h] = uint16_t(limit > h ? limit - h : 0);
    }
  }
};
static constexpr SnesQuietSpans snes_quietSpans;

// A quiet stretch of `cycles` (even) from the current position, decided before anything moves:
// no step in it that could be busy on any line, no H-timer position, no timer IRQ to raise.
// False having changed nothing.
static inline bool snes_passQuietSpan(Snes* snes, uint32_t cycles) {
  const uint32_t hPos = snes->hPos;
  if (hPos >= uint32_t(SnesQuietSpans::size) || cycles > snes_quietSpans.at[hPos] || snes_stepByStep) return false;
  if (snes->hIrqEnabled && uint32_t(snes_hTimerPos(snes) - int(hPos)) < cycles) return false;
  const bool condition = snes_quietIrqCondition(snes);
  if (condition && !snes->irqCondition) return false;  // the IRQ is raised here
  snes->irqCondition = condition;
  snes_passQuietTime(snes, int(cycles / 2));
  return true;
}

static inline void snes_advance(Snes* snes, int cycles) {
  if (cycles > 0 && snes_passQuietSpan(snes, uint32_t(cycles + 1) & ~1u)) return;
  snes_advanceGenerally(snes, cycles);
}

void snes_runDmaCycles(Snes* snes, int cycles) { snes_advance(snes, cycles); }

void snes_syncDmaCycles(Snes* snes, bool start, int syncCycles) {
  int cycles;
  if (start) {
    snes->syncCycle = snes->cycles;
    cycles = syncCycles - int(snes->cycles % syncCycles);
  } else {
    cycles = syncCycles - int((snes->cycles - snes->syncCycle) % syncCycles);
  }
  snes_advance(snes, cycles);
}

// Whoever advances the clock these ways sees the debt up to date.
void snes_runCycles(Snes* snes, int cycles) {
  snes_runDmaCycles(snes, cycles);
  snes_settleApuShare(snes);
}

void snes_syncCycles(Snes* snes, bool start, int syncCycles) {
  snes_syncDmaCycles(snes, start, syncCycles);
  snes_settleApuShare(snes);
}

static inline int snes_accessTime(const Snes* snes, uint32_t adr) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t offset = uint16_t(adr);
  if ((bank >= 0x40 && bank < 0x80) || bank >= 0xC0 || offset >= 0x8000) {
    return snes->fastMem && bank >= 0x80 ? 6 : 8;
  }
  if (offset < 0x2000 || offset >= 0x6000) return 8;
  if (offset < 0x4000 || offset >= 0x4200) return 6;
  return 12;
}

int snes_getAccessTime(Snes* snes, uint32_t adr) { return snes_accessTime(snes, adr); }

// The DMA controller's service point before every CPU cycle; nearly always nothing is due.
static inline void snes_serviceDma(Snes* snes, int cpuCycles) {
  const Dma* dma = snes->dma;
  if (__builtin_expect(dma->dmaState != 0 || dma->hdmaInitRequested || dma->hdmaRunRequested, 0)) {
    dma_handleDma(snes->dma, cpuCycles);
  }
}

static inline bool snes_isSystemBank(uint8_t bank) { return (bank & 0x7F) < 0x40; }

void snes_mapPages(Snes* snes) {
  for (uint32_t page = 0; page < 2048; page++) {
    const uint8_t bank = uint8_t(page >> 3);
    uint8_t* wram = nullptr;
    if (bank == 0x7E || bank == 0x7F) wram = snes->ram + ((page & 0xF) << 13);
    if (snes_isSystemBank(bank) && (page & 7) == 0) wram = snes->ram;
    const uint8_t* rom = snes->cart->romPages[page >> 2];
    if (rom != nullptr) rom += (page & 3) << 13;
    // Work RAM comes before the cartridge: in banks $7E-$7F and below $2000 there is no ROM.
    snes->readPages[page] = wram != nullptr ? wram : rom;
    snes->writePages[page] = wram;
    // ROM is where accesses take 8 cycles, or 6 in banks $80 and up when MEMSEL says so.
    snes->readCycles[0][page] = 8;
    snes->readCycles[1][page] = wram == nullptr && rom != nullptr && bank >= 0x80 ? 6 : 8;
  }
  snes_setFastMem(snes, snes->fastMem);
}

void snes_setFastMem(Snes* snes, bool fast) {
  snes->fastMem = fast;
  snes->readCyclesNow = snes->readCycles[fast];
}

// The sound unit's ports ($2140-$217F, B-bus $40-$7F), caught up first.
static inline uint8_t snes_readSoundPort(Snes* snes, uint8_t adr) {
  snes_catchupApuAtPort(snes);
  return snes->apu->outPorts[adr & 3];
}

static inline void snes_writeSoundPort(Snes* snes, uint8_t adr, uint8_t val) {
  snes_catchupApuAtPort(snes);
  snes->apu->inPorts[adr & 3] = val;
}

// Whether a CPU address is one of the sound ports, in banks $00-$3F and $80-$BF.
static inline bool snes_isSoundPort(uint32_t adr) { return (adr & 0x40FFC0) == 0x2140; }

uint8_t snes_readBBus(Snes* snes, uint8_t adr) {
  if (adr < 0x40) return ppu_read(snes->ppu, adr);
  if (adr < 0x80) return snes_readSoundPort(snes, adr);
  if (adr == 0x80) {
    uint8_t val = snes->ram[snes->ramAdr & 0x1FFFF];
    snes->ramAdr = (snes->ramAdr + 1) & 0x1FFFF;
    return val;
  }
  return snes->openBus;
}

void snes_writeBBus(Snes* snes, uint8_t adr, uint8_t val) {
  if (adr < 0x40) {
    ppu_write(snes->ppu, adr, val);
    return;
  }
  if (adr < 0x80) {
    snes_writeSoundPort(snes, adr, val);
    return;
  }
  switch (adr) {
    case 0x80:
      snes->ram[snes->ramAdr & 0x1FFFF] = val;
      snes->ramAdr = (snes->ramAdr + 1) & 0x1FFFF;
      break;
    case 0x81: snes->ramAdr = (snes->ramAdr & 0x1FF00) | val; break;
    case 0x82: snes->ramAdr = (snes->ramAdr & 0x100FF) | uint32_t(val) << 8; break;
    case 0x83: snes->ramAdr = (snes->ramAdr & 0x0FFFF) | uint32_t(val & 1) << 16; break;
    default: break;
  }
}

// $4016/$4017 and $4200-$421F; bits a register does not drive come from the open bus.
static uint8_t snes_readReg(Snes* snes, uint16_t adr) {
  switch (adr) {
    case 0x4016: return uint8_t(input_read(snes->input1) | (snes->openBus & 0xFC));
    case 0x4017: return uint8_t(input_read(snes->input2) | (snes->openBus & 0xE0) | 0x1C);
    case 0x4210: {
      uint8_t val = uint8_t(snes->inNmi << 7 | (snes->openBus & 0x70) | 0x02);
      snes->inNmi = false;
      return val;
    }
    case 0x4211: {
      uint8_t val = uint8_t(snes->inIrq << 7 | (snes->openBus & 0x7F));
      snes->inIrq = false;
      cpu_setIrq(snes->cpu, false);
      return val;
    }
    case 0x4212: {
      bool hBlank = uint16_t(snes->hPos - 4) > 1091;
      return uint8_t(snes->inVblank << 7 | hBlank << 6 | (snes->openBus & 0x3E) | (snes->autoJoyTimer != 0));
    }
    case 0x4213: return uint8_t(snes->ppuLatch << 7);
    case 0x4214: return uint8_t(snes->divideResult);
    case 0x4215: return uint8_t(snes->divideResult >> 8);
    case 0x4216: return uint8_t(snes->multiplyResult);
    case 0x4217: return uint8_t(snes->multiplyResult >> 8);
    case 0x4218:
    case 0x421A:
    case 0x421C:
    case 0x421E: return uint8_t(snes->portAutoRead[(adr - 0x4218) / 2]);
    case 0x4219:
    case 0x421B:
    case 0x421D:
    case 0x421F: return uint8_t(snes->portAutoRead[(adr - 0x4219) / 2] >> 8);
    default: return snes->openBus;
  }
}

void snes_dropQuietSpan(Snes* snes) { snes->quietTo = 0; }

static void snes_writeReg(Snes* snes, uint16_t adr, uint8_t val) {
  // The IRQ, joypad, timer and DMA settings decide what the clock meets ahead.
  if (adr == 0x4200 || (adr >= 0x4207 && adr <= 0x420C)) snes_dropQuietSpan(snes);
  switch (adr) {
    case 0x4016:
      input_latch(snes->input1, val & 1);
      input_latch(snes->input2, val & 1);
      break;
    case 0x4200:
      snes->autoJoyRead = val & 0x01;
      if (!snes->autoJoyRead) snes->autoJoyTimer = 0;
      snes->hIrqEnabled = val & 0x10;
      snes->vIrqEnabled = val & 0x20;
      if (!snes->hIrqEnabled && !snes->vIrqEnabled) {
        snes->inIrq = false;
        cpu_setIrq(snes->cpu, false);
      }
      // Enabling NMI while the vblank flag is still up raises it at once.
      if (!snes->nmiEnabled && (val & 0x80) && snes->inNmi) cpu_nmi(snes->cpu);
      snes->nmiEnabled = val & 0x80;
      break;
    case 0x4201:
      if (!(val & 0x80) && snes->ppuLatch) ppu_read(snes->ppu, 0x37);
      snes->ppuLatch = val & 0x80;
      break;
    case 0x4202: snes->multiplyA = val; break;
    case 0x4203: snes->multiplyResult = uint16_t(snes->multiplyA * val); break;
    case 0x4204: snes->divideA = uint16_t((snes->divideA & 0xFF00) | val); break;
    case 0x4205: snes->divideA = uint16_t((snes->divideA & 0x00FF) | val << 8); break;
    case 0x4206:
      if (val == 0) {
        snes->divideResult = 0xFFFF;
        snes->multiplyResult = snes->divideA;
      } else {
        snes->divideResult = snes->divideA / val;
        snes->multiplyResult = snes->divideA % val;
      }
      break;
    case 0x4207: snes->hTimer = uint16_t((snes->hTimer & 0x100) | val); break;
    case 0x4208: snes->hTimer = uint16_t((snes->hTimer & 0x0FF) | (val & 1) << 8); break;
    case 0x4209: snes->vTimer = uint16_t((snes->vTimer & 0x100) | val); break;
    case 0x420A: snes->vTimer = uint16_t((snes->vTimer & 0x0FF) | (val & 1) << 8); break;
    case 0x420B: dma_startDma(snes->dma, val, false); break;
    case 0x420C: dma_startDma(snes->dma, val, true); break;
    case 0x420D: snes_setFastMem(snes, val & 1); break;
    default: break;
  }
}

// Registers and the cartridge: everything but the image's ROM and work RAM.
__attribute__((noinline)) static uint8_t snes_routeOther(Snes* snes, uint32_t adr) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t offset = uint16_t(adr);
  if (snes_isSystemBank(bank)) {
    if (offset >= 0x2100 && offset < 0x2200) return snes_readBBus(snes, uint8_t(offset));
    if (offset == 0x4016 || offset == 0x4017 || (offset >= 0x4200 && offset < 0x4220)) {
      return snes_readReg(snes, offset);
    }
    if (offset >= 0x4300 && offset < 0x4380) return dma_read(snes->dma, offset);
  }
  return cart_read(snes->cart, bank, offset);
}

static inline uint8_t snes_route(Snes* snes, uint32_t adr) {
  // Most reads are of the image or work RAM: straight from the page table.
  const uint8_t* page = snes->readPages[(adr >> 13) & 0x7FF];
  if (page != nullptr && !snes_stepByStep) return page[adr & 0x1FFF];
  uint8_t bank = uint8_t(adr >> 16);
  if (bank == 0x7E || bank == 0x7F) return snes->ram[adr & 0x1FFFF];
  if (snes_isSystemBank(bank) && uint16_t(adr) < 0x2000) return snes->ram[adr & 0x1FFF];
  return snes_routeOther(snes, adr);
}

uint8_t snes_rread(Snes* snes, uint32_t adr) { return snes_route(snes, adr); }

uint8_t snes_read(Snes* snes, uint32_t adr) {
  uint8_t val = snes_route(snes, adr);
  snes->openBus = val;
  return val;
}

__attribute__((noinline)) static void snes_storeOther(Snes* snes, uint32_t adr, uint8_t val) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t offset = uint16_t(adr);
  if (bank == 0x7E || bank == 0x7F) {
    snes->ram[adr & 0x1FFFF] = val;
  } else if (snes_isSystemBank(bank)) {
    if (offset < 0x2000) {
      snes->ram[offset] = val;
    } else if (offset >= 0x2100 && offset < 0x2200) {
      snes_writeBBus(snes, uint8_t(offset), val);
    } else if (offset == 0x4016 || (offset >= 0x4200 && offset < 0x4220)) {
      snes_writeReg(snes, offset, val);
    } else if (offset >= 0x4300 && offset < 0x4380) {
      dma_write(snes->dma, offset, val);
    }
  }
  // Battery RAM may sit behind any address; the cartridge decides.
  cart_write(snes->cart, bank, offset, val);
}

static inline void snes_store(Snes* snes, uint32_t adr, uint8_t val) {
  snes->openBus = val;
  // Work RAM is never battery RAM, so the cartridge would store nothing there.
  uint8_t* page = snes->writePages[(adr >> 13) & 0x7FF];
  if (page != nullptr && !snes_stepByStep) {
    page[adr & 0x1FFF] = val;
    return;
  }
  snes_storeOther(snes, adr, val);
}

void snes_write(Snes* snes, uint32_t adr, uint8_t val) { snes_store(snes, adr, val); }

// Where the clock can go from here with only its counters moving: up to this line's next busy
// step (an event, the H-timer position or the line's end) and short of the refresh, while no
// DMA or joypad work is due and the timer IRQ condition already holds the value its quiet steps
// give. The hPos where it ends, or -1 where there is none.
static inline int snes_quietEnd(const Snes* snes) {
  const Dma* dma = snes->dma;
  const int hPos = snes->hPos;
  if ((dma->dmaState | dma->hdmaInitRequested | dma->hdmaRunRequested | snes->autoJoyTimer) != 0 || (hPos & 1) != 0) {
    return -1;
  }
  if (snes->irqCondition != snes_quietIrqCondition(snes)) return -1;  // the next step changes it, or raises the IRQ
  // At most hPos when the line ends next.
  return snes_quietEndBeforeRefresh(hPos, snes_nextBusyStep(snes, snes_lineEnd(snes)));
}

// That stretch from the current position, cached for the accesses that follow.
static void snes_findQuietSpan(Snes* snes) {
  snes->quietTo = 0;
  const int to = snes_quietEnd(snes);
  if (to < 0) return;
  snes->quietLine = snes->vPos;
  snes->quietFrom = snes->hPos;
  snes->quietTo = uint32_t(to);
}

// The general access: the DMA controller's service, the clock, the routing; then the quiet
// stretch from where it ends.
__attribute__((noinline)) static uint8_t snes_cpuReadGenerally(Snes* snes, uint32_t adr) {
  int cycles = snes_accessTime(snes, adr);
  snes_serviceDma(snes, cycles);
  snes_advance(snes, cycles);
  uint8_t val = snes_route(snes, adr);
  snes->openBus = val;
  snes_findQuietSpan(snes);
  return val;
}

__attribute__((noinline)) static void snes_cpuWriteGenerally(Snes* snes, uint32_t adr, uint8_t val) {
  int cycles = snes_accessTime(snes, adr);
  snes_serviceDma(snes, cycles);
  snes_advance(snes, cycles);
  snes_store(snes, adr, val);
  snes_findQuietSpan(snes);
}

__attribute__((noinline)) static void snes_cpuIdleGenerally(Snes* snes) {
  snes_serviceDma(snes, 6);
  snes_advance(snes, 6);
  snes_findQuietSpan(snes);
}

#if TDB_CHECK_CLOCK
// The checking build's findings: a shortcut taken where what it rests on no longer holds.
[[noreturn]] __attribute__((noinline)) static void snes_failClockCheck(const Snes* snes, const char* what) {
  std::fprintf(stderr, "clock check failed: line %u, hPos %u: %s\n", unsigned(snes->vPos), unsigned(snes->hPos), what);
  std::abort();
}

// An access that the cached stretch lets through must be quiet by the clock's fields as they
// are now. One that is not was let through because a field the stretch rests on was set
// without snes_dropQuietSpan; the clock would miss what that field asks for.
__attribute__((noinline)) static void snes_checkQuietAccess(const Snes* snes, uint32_t cycles) {
  const int end = snes_quietEnd(snes);
  if (end >= 0 && int(snes->hPos + cycles) <= end) return;
  char what[256];
  std::snprintf(what, sizeof(what),
                "the cached quiet stretch (hPos %u to %u) let an access of %u cycles through that is not quiet; "
                "a field the clock reads was set without snes_dropQuietSpan",
                unsigned(snes->quietFrom), unsigned(snes->quietTo), unsigned(cycles));
  snes_failClockCheck(snes, what);
}

// The read times in use must be those of MEMSEL's fast bit.
static inline void snes_checkReadCycles(const Snes* snes) {
  if (snes->readCyclesNow != snes->readCycles[snes->fastMem]) {
    snes_failClockCheck(snes, "MEMSEL's fast bit was set without snes_setFastMem");
  }
}
#endif

// Whether the cached quiet stretch lets a CPU access of `cycles` through from here. (hPos and
// vPos are read apart: hPos was just stored on its own, and a wider load could not take it from
// there.)
static inline bool snes_quietTakes(const Snes* snes, uint32_t hPos, uint32_t cycles) {
  return hPos >= snes->quietFrom && hPos + cycles <= snes->quietTo && snes->vPos == snes->quietLine &&
         !snes_stepByStep;
}

// Only the counters move for a CPU cycle inside the quiet stretch.
static inline void snes_passQuietCycle(Snes* snes, uint32_t hPos, uint32_t cycles) {
#if TDB_CHECK_CLOCK
  snes_checkQuietAccess(snes, cycles);
#endif
  snes->apuSteps += cycles >> 1;
  snes->cycles += cycles;
  snes->hPos = uint16_t(hPos + cycles);
}

// The usual CPU cycle: inside the quiet stretch, so only the counters move.
static inline bool snes_passQuietAccess(Snes* snes, uint32_t cycles) {
  const uint32_t hPos = snes->hPos;
  if (!snes_quietTakes(snes, hPos, cycles)) return false;
  snes_passQuietCycle(snes, hPos, cycles);
  return true;
}

// A sound port inside the quiet stretch: the sound unit runs behind on a clock of its own, so
// catching it up changes nothing the stretch rests on.
__attribute__((noinline)) static uint8_t snes_cpuReadSoundPort(Snes* snes, uint32_t adr) {
  if (!snes_passQuietAccess(snes, 6)) return snes_cpuReadGenerally(snes, adr);
  const uint8_t val = snes_readSoundPort(snes, uint8_t(adr));
  snes->openBus = val;
  return val;
}

__attribute__((noinline)) static void snes_cpuWriteSoundPort(Snes* snes, uint32_t adr, uint8_t val) {
  if (!snes_passQuietAccess(snes, 6)) return snes_cpuWriteGenerally(snes, adr, val);
  snes->openBus = val;
  snes_writeSoundPort(snes, uint8_t(adr), val);
  cart_write(snes->cart, uint8_t(adr >> 16), uint16_t(adr), val);
}

uint8_t snes_cpuRead(void* mem, uint32_t adr) {
  Snes* snes = static_cast<Snes*>(mem);
  // Plain memory: ROM (fast in banks $80 and up when MEMSEL says so) or work RAM.
  const uint32_t page = (adr >> 13) & 0x7FF;
  if (const uint8_t* base = snes->readPages[page]; base != nullptr) {
#if TDB_CHECK_CLOCK
    snes_checkReadCycles(snes);
#endif
    const uint32_t cycles = snes->readCyclesNow[page];
    if (snes_passQuietAccess(snes, cycles)) {
      const uint8_t val = base[adr & 0x1FFF];
      snes->openBus = val;
      return val;
    }
  } else if (snes_isSoundPort(adr)) {
    return snes_cpuReadSoundPort(snes, adr);
  }
  return snes_cpuReadGenerally(snes, adr);
}

void snes_cpuWrite(void* mem, uint32_t adr, uint8_t val) {
  Snes* snes = static_cast<Snes*>(mem);
  if (uint8_t* base = snes->writePages[(adr >> 13) & 0x7FF]; base != nullptr && snes_passQuietAccess(snes, 8)) {
    snes->openBus = val;
    base[adr & 0x1FFF] = val;
    return;
  }
  if (snes_isSoundPort(adr)) return snes_cpuWriteSoundPort(snes, adr, val);
  snes_cpuWriteGenerally(snes, adr, val);
}

// Kept out of line: the frame loop calls it for each waiting cycle, and each is to be a call.
__attribute__((noinline)) void snes_cpuIdle(void* mem, bool waiting) {
  Snes* snes = static_cast<Snes*>(mem);
  if (snes->quietWaits != 0) {  // a waiting cycle that the frame loop found room for
#if TDB_CHECK_CLOCK
    if (!waiting) snes_failClockCheck(snes, "a cycle that does not wait took a waiting cycle's room");
#endif
    snes->quietWaits--;
    snes_passQuietCycle(snes, snes->hPos, 6);
    return;
  }
  if (snes_passQuietAccess(snes, 6)) return;
  snes_cpuIdleGenerally(snes);
}

// How many idle cycles in a row the cached quiet stretch takes from here.
static inline uint32_t snes_quietIdlesAhead(const Snes* snes) {
  const uint32_t hPos = snes->hPos;
  return snes_quietTakes(snes, hPos, 6) ? (snes->quietTo - hPos) / 6 : 0;
}

// CPU steps while `going` holds. A step in which the CPU only waits (stopped, or in WAI with no
// request) is one call of the idle callback and nothing more; those steps go by in a loop of
// their own, which tells the console's own callback how many of the calls ahead the quiet
// stretch takes (quietWaits), so that each of those passes with one test. Such a cycle moves
// only the clock's counters, on which neither the wait nor `going` depends, so both are asked
// again only after a cycle that took the general way.
template <typename Going>
static inline void snes_runCpuWhile(Snes* snes, Going going) {
  Cpu* cpu = snes->cpu;
  while (going()) {
    if (__builtin_expect(!cpu_stepIsRare(cpu), 1)) {
      cpu_runInstruction(cpu);
      continue;
    }
    if (!cpu_waitsIdly(cpu) || cpu->idle != snes_cpuIdle || snes_stepByStep) {
      cpu_runRareStep(cpu);
      continue;
    }
    do {
      snes->quietWaits = snes_quietIdlesAhead(snes);
      while (snes->quietWaits != 0) {
        snes_cpuIdle(snes, true);
#if TDB_CHECK_CLOCK
        if (!cpu_waitsIdly(cpu) || !going()) snes_failClockCheck(snes, "a quiet waiting cycle ended the wait");
#endif
      }
      snes_cpuIdle(snes, true);
    } while (cpu_waitsIdly(cpu) && going());
  }
}

void snes_runFrame(Snes* snes) {
  snes_runCpuWhile(snes, [snes] { return snes->inVblank; });
  const uint32_t frame = snes->frames;
  snes_runCpuWhile(snes, [snes, frame] { return !snes->inVblank && frame == snes->frames; });
  snes_catchupApu(snes);
}
