#pragma once
// A flat 64 KiB bus for the SPC700 that records every cycle: the processor alone, without the
// audio unit's I/O page or boot ROM.
#include <cstdint>
#include <string>
#include <vector>

#include "snes/spc.h"

struct SpcBusCycle {
  char type;  // 'r' read, 'w' write, 'i' internal (idle) cycle
  uint16_t adr;
  uint8_t val;
  bool waiting;
};

struct SpcFlatBus {
  uint8_t ram[0x10000];
  std::vector<SpcBusCycle> cycles;
  Spc* spc;
};

// A bus with zeroed RAM and an Spc wired to it (registers zero, no reset pending).
SpcFlatBus* spcFlatBus_new();
void spcFlatBus_free(SpcFlatBus* bus);
// Runs one step of the processor and returns the number of cycles it took.
int spcFlatBus_step(SpcFlatBus* bus);
// "r $1234 = $56" style text of one cycle, for failure reports.
std::string spcBusCycle_text(const SpcBusCycle& c);
