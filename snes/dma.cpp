/*
 * Models the DMA registers, moves bytes between the two buses and charges the master cycles for
 * doing so. Register writes fill the channel fields, dma_startDma marks channels and arms
 * dmaState, and dma_handleDma then does the due work. General DMA and HDMA share the channel
 * state, so HDMA can take over a channel in the middle of a general transfer. While a general DMA
 * runs, it serves HDMA requests from its own wait cycles.
 */
#include "snes/dma.h"

#include <cstdlib>

#include "snes/snes.h"
#include "snes/statehandler.h"

// Bytes per unit of each transfer pattern, and what each byte of a unit adds to the B address.
static const int dma_transferLength[8] = {1, 2, 2, 4, 4, 4, 2, 4};
// Each row has four entries even where the unit is shorter, because dma_doDma steps through them
// modulo 4 whatever the mode. Mode 1 with bAdr 0x18 thus goes to 0x18, 0x19, 0x18, 0x19.
static const uint8_t dma_bAdrOffsets[8][4] = {
    {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
    {0, 1, 2, 3}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
};

Dma* dma_init(Snes* snes) {
  Dma* dma = static_cast<Dma*>(std::calloc(1, sizeof(Dma)));
  dma->snes = snes;
  return dma;
}

void dma_free(Dma* dma) { std::free(dma); }

// Every register bit becomes one, so $43x0 reads back as 0xFF. The snes pointer is kept.
void dma_reset(Dma* dma) {
  for (DmaChannel& ch : dma->channel) {
    ch.bAdr = 0xFF;
    ch.aAdr = 0xFFFF;
    ch.aBank = 0xFF;
    ch.size = 0xFFFF;
    ch.indBank = 0xFF;
    ch.tableAdr = 0xFFFF;
    ch.repCount = 0xFF;
    ch.unusedByte = 0xFF;
    ch.dmaActive = false;
    ch.hdmaActive = false;
    ch.mode = 7;
    ch.fixed = true;
    ch.decrement = true;
    ch.indirect = true;
    ch.fromB = true;
    ch.unusedBit = true;
    ch.doTransfer = false;
    ch.terminated = false;
  }
  dma->dmaState = 0;
  dma->hdmaInitRequested = false;
  dma->hdmaRunRequested = false;
}

void dma_handleState(Dma* dma, StateHandler* sh) {
  sh_handleBools(sh, &dma->hdmaInitRequested, &dma->hdmaRunRequested, nullptr);
  sh_handleBytes(sh, &dma->dmaState, nullptr);
  for (DmaChannel& ch : dma->channel) {
    sh_handleBools(sh, &ch.dmaActive, &ch.hdmaActive, &ch.fixed, &ch.decrement, &ch.indirect, &ch.fromB,
                   &ch.unusedBit, &ch.doTransfer, &ch.terminated, nullptr);
    sh_handleBytes(sh, &ch.bAdr, &ch.aBank, &ch.indBank, &ch.repCount, &ch.unusedByte, &ch.mode, nullptr);
    sh_handleWords(sh, &ch.aAdr, &ch.size, &ch.tableAdr, nullptr);
  }
}

bool dma_stateValid(const Dma* dma) {
  // With a larger dmaState, dma_handleDma would neither start a general DMA nor return to idle
  // until dma_startDma set the state again.
  if (dma->dmaState > 2) return false;
  for (const DmaChannel& ch : dma->channel) {
    if (ch.mode > 7) return false;
  }
  return true;
}

uint8_t dma_read(Dma* dma, uint16_t adr) {
  // Bits 4-6 select the channel and bits 0-3 the register: 0x4325 is the low byte of channel 2's
  // size.
  const DmaChannel& ch = dma->channel[(adr >> 4) & 7];
  switch (adr & 0xF) {
    case 0x0:
      return uint8_t(ch.fromB << 7 | ch.indirect << 6 | ch.unusedBit << 5 | ch.decrement << 4 | ch.fixed << 3 |
                     (ch.mode & 7));
    case 0x1: return ch.bAdr;
    case 0x2: return uint8_t(ch.aAdr);
    case 0x3: return uint8_t(ch.aAdr >> 8);
    case 0x4: return ch.aBank;
    case 0x5: return uint8_t(ch.size);
    case 0x6: return uint8_t(ch.size >> 8);
    case 0x7: return ch.indBank;
    case 0x8: return uint8_t(ch.tableAdr);
    case 0x9: return uint8_t(ch.tableAdr >> 8);
    case 0xA: return ch.repCount;
    case 0xB:
    case 0xF: return ch.unusedByte;
    default: return dma->snes->openBus;
  }
}

void dma_write(Dma* dma, uint16_t adr, uint8_t val) {
  DmaChannel& ch = dma->channel[(adr >> 4) & 7];
  switch (adr & 0xF) {
    case 0x0:
      ch.mode = val & 7;
      ch.fixed = val & 0x08;
      ch.decrement = val & 0x10;
      ch.unusedBit = val & 0x20;
      ch.indirect = val & 0x40;
      ch.fromB = val & 0x80;
      break;
    case 0x1: ch.bAdr = val; break;
    case 0x2: ch.aAdr = uint16_t((ch.aAdr & 0xFF00) | val); break;
    case 0x3: ch.aAdr = uint16_t((ch.aAdr & 0x00FF) | val << 8); break;
    case 0x4: ch.aBank = val; break;
    case 0x5: ch.size = uint16_t((ch.size & 0xFF00) | val); break;
    case 0x6: ch.size = uint16_t((ch.size & 0x00FF) | val << 8); break;
    case 0x7: ch.indBank = val; break;
    case 0x8: ch.tableAdr = uint16_t((ch.tableAdr & 0xFF00) | val); break;
    case 0x9: ch.tableAdr = uint16_t((ch.tableAdr & 0x00FF) | val << 8); break;
    case 0xA: ch.repCount = val; break;
    case 0xB:
    case 0xF: ch.unusedByte = val; break;
    default: break;
  }
}

void dma_startDma(Dma* dma, uint8_t val, bool hdma) {
  for (int i = 0; i < 8; i++) {
    if (hdma) {
      dma->channel[i].hdmaActive = val & (1 << i);
    } else {
      dma->channel[i].dmaActive = val & (1 << i);
    }
  }
  // A general DMA only gets armed here; dma_handleDma runs it later. HDMA needs no arming, since
  // its channels wait for the request flags.
  if (!hdma) dma->dmaState = val != 0 ? 1 : 0;
}

static inline bool dma_isSystemBank(uint8_t bank) { return (bank & 0x7F) < 0x40; }

static inline bool dma_isWram(uint8_t bank, uint16_t adr) {
  return (bank & 0xFE) == 0x7E || (dma_isSystemBank(bank) && adr < 0x2000);
}

// The B bus, MDMAEN/HDMAEN and the DMA registers seen from the A bus.
static inline bool dma_isRegister(uint8_t bank, uint16_t adr) {
  // The subtraction wraps for addresses below 0x2100 (0x20FF gives 0xFFFF), so one comparison
  // rejects both sides of the range.
  if (uint16_t(adr - 0x2100) >= 0x4380 - 0x2100 || !dma_isSystemBank(bank)) return false;
  return (adr & 0xFF00) == 0x2100 || (adr & 0xFF80) == 0x4300 || adr == 0x420B || adr == 0x420C;
}

// Moves one byte; the caller pays its 8 master cycles.
static void dma_transferByte(Dma* dma, uint16_t aAdr, uint8_t aBank, uint8_t bAdr, bool fromB) {
  Snes* snes = dma->snes;
  uint32_t adr = uint32_t(aBank) << 16 | aAdr;
  // The WRAM port cannot talk to WRAM itself: only the A side happens.
  if (bAdr == 0x80 && dma_isWram(aBank, aAdr)) {
    if (fromB) {
      snes_write(snes, adr, snes->openBus);
    } else {
      // The read is still made, but its value goes nowhere.
      snes_read(snes, adr);
    }
    return;
  }
  // An A address on the B bus or on the DMA registers themselves: only the B side happens.
  if (dma_isRegister(aBank, aAdr)) {
    if (fromB) {
      snes_readBBus(snes, bAdr);
    } else {
      snes_writeBBus(snes, bAdr, snes->openBus);
    }
    return;
  }
  if (fromB) {
    snes_write(snes, adr, snes_readBBus(snes, bAdr));
  } else {
    snes_writeBBus(snes, bAdr, snes_read(snes, adr));
  }
}

// Terminated channels count too, so a run with only those still pays the fixed overhead in
// dma_doHdma.
static bool dma_anyHdmaActive(const Dma* dma) {
  for (const DmaChannel& ch : dma->channel) {
    if (ch.hdmaActive) return true;
  }
  return false;
}

static uint8_t dma_readTable(Dma* dma, uint8_t bank, uint16_t adr) {
  return snes_read(dma->snes, uint32_t(bank) << 16 | adr);
}

// align is false when a general DMA is the caller, as that has already synchronised; cpuCycles is
// then unused.
static void dma_initHdma(Dma* dma, bool align, int cpuCycles) {
  Snes* snes = dma->snes;
  if (align) snes_syncDmaCycles(snes, true, 8);
  snes_runDmaCycles(snes, 8);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.hdmaActive) continue;
    // Ends a general DMA on this channel: the loop in dma_doDma sees the flag after the byte it
    // was waiting for.
    ch.dmaActive = false;
    snes_runDmaCycles(snes, 8);
    ch.repCount = dma_readTable(dma, ch.aBank, ch.aAdr);
    // aAdr itself stays put, so the next frame starts from the same table.
    ch.tableAdr = uint16_t(ch.aAdr + 1);
    if (ch.repCount == 0) ch.terminated = true;
    if (ch.indirect) {
      snes_runDmaCycles(snes, 8);
      ch.size = uint16_t((ch.size & 0xFF00) | dma_readTable(dma, ch.aBank, ch.tableAdr++));
      snes_runDmaCycles(snes, 8);
      ch.size = uint16_t((ch.size & 0x00FF) | dma_readTable(dma, ch.aBank, ch.tableAdr++) << 8);
    }
    ch.doTransfer = true;
  }
  if (align) snes_syncDmaCycles(snes, false, cpuCycles);
}

// The init at line 0: every channel's per-frame flags clear, then the tables are read.
static void dma_serveHdmaInit(Dma* dma, bool align, int cpuCycles) {
  for (DmaChannel& ch : dma->channel) {
    ch.doTransfer = false;
    ch.terminated = false;
  }
  // Cleared before any cycles are spent, so a request raised meanwhile is not lost.
  dma->hdmaInitRequested = false;
  if (dma_anyHdmaActive(dma)) dma_initHdma(dma, align, cpuCycles);
}

static void dma_doHdma(Dma* dma, bool align, int cpuCycles) {
  Snes* snes = dma->snes;
  dma->hdmaRunRequested = false;
  if (!dma_anyHdmaActive(dma)) return;
  // The highest channel still running on entry; it matters only for the shortened pointer load
  // below.
  int lastActive = 0;
  for (int i = 0; i < 8; i++) {
    if (dma->channel[i].hdmaActive && !dma->channel[i].terminated) lastActive = i;
  }
  if (align) snes_syncDmaCycles(snes, true, 8);
  snes_runDmaCycles(snes, 8);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.hdmaActive) continue;
    ch.dmaActive = false;
    if (ch.terminated || !ch.doTransfer) continue;
    int mode = ch.mode & 7;
    // All channels transfer before any line counter is updated in the second loop.
    for (int j = 0; j < dma_transferLength[mode]; j++) {
      snes_runDmaCycles(snes, 8);
      uint8_t bAdr = uint8_t(ch.bAdr + dma_bAdrOffsets[mode][j]);
      if (ch.indirect) {
        dma_transferByte(dma, ch.size++, ch.indBank, bAdr, ch.fromB);
      } else {
        dma_transferByte(dma, ch.tableAdr++, ch.aBank, bAdr, ch.fromB);
      }
    }
  }
  for (int i = 0; i < 8; i++) {
    DmaChannel& ch = dma->channel[i];
    if (!ch.hdmaActive || ch.terminated) continue;
    ch.repCount--;
    // A count of 0x83 becomes 0x82, keeps bit 7 and transfers on all three lines. A count of 0x03
    // becomes 0x02 and transfers on its first line only.
    ch.doTransfer = ch.repCount & 0x80;
    snes_runDmaCycles(snes, 8);
    // The read and its cycles happen on every line, but the byte is used only once the low seven
    // bits of the count reach zero.
    uint8_t next = dma_readTable(dma, ch.aBank, ch.tableAdr);
    if ((ch.repCount & 0x7F) != 0) continue;
    ch.tableAdr++;
    ch.repCount = next;
    if (ch.indirect) {
      // When the last running channel ends, only one pointer byte is read and it lands in the high
      // half: 0x12 gives 0x1200. Other channels load both bytes even when they end.
      if (ch.repCount == 0 && i == lastActive) {
        ch.size = ch.size & 0xFF00;
      } else {
        snes_runDmaCycles(snes, 8);
        ch.size = uint16_t((ch.size & 0xFF00) | dma_readTable(dma, ch.aBank, ch.tableAdr++));
      }
      snes_runDmaCycles(snes, 8);
      ch.size = uint16_t((ch.size & 0x00FF) | dma_readTable(dma, ch.aBank, ch.tableAdr++) << 8);
    }
    if (ch.repCount == 0) ch.terminated = true;
    ch.doTransfer = true;
  }
  if (align) snes_syncDmaCycles(snes, false, cpuCycles);
}

// One 8-cycle wait of a general DMA; HDMA work that falls due is served inside it.
static void dma_waitCycle(Dma* dma) {
  // Init comes before the run, which depends on the counters and table addresses it loads.
  if (dma->hdmaInitRequested) dma_serveHdmaInit(dma, false, 0);
  if (dma->hdmaRunRequested) dma_doHdma(dma, false, 0);
  snes_runDmaCycles(dma->snes, 8);
}

static void dma_doDma(Dma* dma, int cpuCycles) {
  Snes* snes = dma->snes;
  snes_syncDmaCycles(snes, true, 8);
  dma_waitCycle(dma);
  for (DmaChannel& ch : dma->channel) {
    if (!ch.dmaActive) continue;
    dma_waitCycle(dma);
    int mode = ch.mode & 7;
    int unitByte = 0;
    while (ch.dmaActive) {
      dma_waitCycle(dma);
      dma_transferByte(dma, ch.aAdr, ch.aBank, uint8_t(ch.bAdr + dma_bAdrOffsets[mode][unitByte]), ch.fromB);
      unitByte = (unitByte + 1) & 3;
      // Only the 16-bit address moves, so it wraps inside its bank.
      if (!ch.fixed) ch.aAdr += ch.decrement ? -1 : 1;
      // Decrementing before the test makes a size of 0 wrap to 0xFFFF and run for 65536 bytes.
      ch.size--;
      if (ch.size == 0) ch.dmaActive = false;
    }
  }
  snes_syncDmaCycles(snes, false, cpuCycles);
  dma->dmaState = 0;
}

void dma_handleDma(Dma* dma, int cpuCycles) {
  if (dma->dmaState == 0 && !dma->hdmaInitRequested && !dma->hdmaRunRequested) return;
  // An armed DMA takes two calls: the first turns state 1 into 2, the next runs it. If HDMA is
  // also due in state 2, this block is skipped and dma_waitCycle serves it, under a single
  // synchronisation.
  if (dma->dmaState != 2 || !(dma->hdmaInitRequested || dma->hdmaRunRequested)) {
    if (dma->hdmaInitRequested) dma_serveHdmaInit(dma, true, cpuCycles);
    if (dma->hdmaRunRequested) dma_doHdma(dma, true, cpuCycles);
    if (dma->dmaState == 1) {
      dma->dmaState = 2;
      return;
    }
    if (dma->dmaState != 2) return;
  }
  dma_doDma(dma, cpuCycles);
}
