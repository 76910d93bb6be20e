/*
 * Connects a CPU to flat memory through three callbacks, which all report to one method that
 * records the cycle, counts it and runs the test's hook. Memory is accessed before the report, so
 * a hook sees a write already in place, while a value it changes after a read doesn't affect that
 * read.
 */
#include "tests/support/cpu_bus.h"

#include <cstdio>

std::string cpu_cycleText(const CpuCycle& c) {
  char buf[40];
  switch (c.kind) {
    case CpuCycle::read: std::snprintf(buf, sizeof buf, "R %06X=%02X", c.adr, c.val); break;
    case CpuCycle::write: std::snprintf(buf, sizeof buf, "W %06X=%02X", c.adr, c.val); break;
    case CpuCycle::idle: std::snprintf(buf, sizeof buf, "I"); break;
    case CpuCycle::wait: std::snprintf(buf, sizeof buf, "I(wait)"); break;
  }
  return buf;
}

std::string cpu_cyclesText(const std::vector<CpuCycle>& cycles) {
  std::string s;
  for (const CpuCycle& c : cycles) {
    if (!s.empty()) s += ", ";
    s += cpu_cycleText(c);
  }
  return s;
}

CpuTestBus::CpuTestBus() : mem(1 << 24, 0) {
  cpu = cpu_init(this, busRead, busWrite, busIdle);
}

CpuTestBus::~CpuTestBus() { cpu_free(cpu); }

void CpuTestBus::load(uint32_t adr, const std::vector<uint8_t>& bytes) {
  // The bank stays fixed: two bytes loaded at $01FFFF land at $01FFFF and $010000.
  for (size_t i = 0; i < bytes.size(); i++) mem[(adr & 0xff0000) | ((adr + i) & 0xffff)] = bytes[i];
}

std::vector<CpuCycle> CpuTestBus::step() {
  // Earlier cycles stay in the record, and the result is empty while recording is off.
  size_t first = cycles.size();
  cpu_runOpcode(cpu);
  return std::vector<CpuCycle>(cycles.begin() + first, cycles.end());
}

void CpuTestBus::note(CpuCycle c) {
  if (recording) cycles.push_back(c);
  // Counts even when recording is off, and before the hook runs, so count() there is already index
  // + 1.
  size_t index = count_++;
  if (onCycle) onCycle(*this, index);
}

uint8_t CpuTestBus::busRead(void* mem, uint32_t adr) {
  CpuTestBus* bus = static_cast<CpuTestBus*>(mem);
  uint8_t val = bus->mem[adr & 0xffffff];
  bus->note({CpuCycle::read, adr, val});
  return val;
}

void CpuTestBus::busWrite(void* mem, uint32_t adr, uint8_t val) {
  CpuTestBus* bus = static_cast<CpuTestBus*>(mem);
  bus->mem[adr & 0xffffff] = val;
  bus->note({CpuCycle::write, adr, val});
}

void CpuTestBus::busIdle(void* mem, bool waiting) {
  static_cast<CpuTestBus*>(mem)->note({waiting ? CpuCycle::wait : CpuCycle::idle, 0, 0});
}
