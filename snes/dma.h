#pragma once
// The eight-channel DMA and HDMA controller. It has no clock of its own: the console calls
// dma_handleDma before every CPU bus cycle, and the master clock only raises the two HDMA
// request flags, which are served at the next service point.
#include <cstdint>

struct Snes;
struct StateHandler;

struct DmaChannel {
  uint8_t bAdr;        // $43x1: B-bus register, low byte of $21xx
  uint16_t aAdr;       // $43x2/3: DMA running address; HDMA table start
  uint8_t aBank;       // $43x4
  uint16_t size;       // $43x5/6: DMA byte count (0 = 65536); HDMA indirect address
  uint8_t indBank;     // $43x7: HDMA indirect bank
  uint16_t tableAdr;   // $43x8/9: HDMA current table address
  uint8_t repCount;    // $43xA: HDMA line counter, bit 7 = transfer on every line
  uint8_t unusedByte;  // $43xB/$43xF: stored and read back
  bool dmaActive;      // $420B bit
  bool hdmaActive;     // $420C bit
  uint8_t mode;        // $43x0 bits 0-2: transfer pattern
  bool fixed;          // bit 3: the DMA's A address does not move
  bool decrement;      // bit 4
  bool indirect;       // bit 6: HDMA indirect mode
  bool fromB;          // bit 7: B bus to A bus
  bool unusedBit;      // bit 5: stored and read back
  bool doTransfer;     // HDMA: transfer on the current line
  bool terminated;     // HDMA: table ended for this frame
};

struct Dma {
  Snes* snes;
  DmaChannel channel[8];
  uint8_t dmaState;  // 0 idle, 1 started by $420B, 2 due at the next service
  bool hdmaInitRequested;
  bool hdmaRunRequested;
};

Dma* dma_init(Snes* snes);
void dma_free(Dma* dma);
void dma_reset(Dma* dma);
void dma_handleState(Dma* dma, StateHandler* sh);
// False when a loaded record holds values this controller never produces (mode, dmaState).
bool dma_stateValid(const Dma* dma);
uint8_t dma_read(Dma* dma, uint16_t adr);
void dma_write(Dma* dma, uint16_t adr, uint8_t val);
// Runs whatever is due before a CPU access of cpuCycles master cycles (6, 8 or 12).
void dma_handleDma(Dma* dma, int cpuCycles);
void dma_startDma(Dma* dma, uint8_t val, bool hdma);
