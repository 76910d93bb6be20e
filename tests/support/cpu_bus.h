#pragma once
// A flat 16 MiB bus for processor tests that records every cycle the CPU performs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "snes/cpu.h"

struct CpuCycle {
  enum Kind : uint8_t { read, write, idle, wait } kind;  // wait: an idle cycle of a stopped or waiting CPU
  uint32_t adr;  // 0 for idle cycles
  uint8_t val;   // 0 for idle cycles
  bool operator==(const CpuCycle& o) const { return kind == o.kind && adr == o.adr && val == o.val; }
};

std::string cpu_cycleText(const CpuCycle& c);
std::string cpu_cyclesText(const std::vector<CpuCycle>& cycles);

class CpuTestBus {
 public:
  CpuTestBus();
  ~CpuTestBus();
  CpuTestBus(const CpuTestBus&) = delete;
  CpuTestBus& operator=(const CpuTestBus&) = delete;

  Cpu* cpu;
  std::vector<uint8_t> mem;      // 16 MiB, zero at start
  std::vector<CpuCycle> cycles;  // every cycle since the last clear
  bool recording = true;
  // Called after every cycle with its index since the last clear (to raise a line mid-instruction).
  std::function<void(CpuTestBus&, size_t)> onCycle;

  // Places bytes from a 24-bit address, wrapping inside its bank as instruction fetches do.
  void load(uint32_t adr, const std::vector<uint8_t>& bytes);
  void clearCycles() { cycles.clear(); count_ = 0; }
  size_t count() const { return count_; }
  // Runs cpu_runOpcode once and returns the cycles it performed.
  std::vector<CpuCycle> step();

 private:
  size_t count_ = 0;
  static uint8_t busRead(void* mem, uint32_t adr);
  static void busWrite(void* mem, uint32_t adr, uint8_t val);
  static void busIdle(void* mem, bool waiting);
  void note(CpuCycle c);
};
