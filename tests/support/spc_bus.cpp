/*
 * Connects an SPC700 to plain RAM through three callbacks that log each bus cycle in order. The
 * log doubles as the clock: a step's length is the number of entries it added.
 */
#include "tests/support/spc_bus.h"

#include <cstdio>
#include <cstring>

static uint8_t spcFlatBus_read(void* mem, uint16_t adr) {
  SpcFlatBus* bus = static_cast<SpcFlatBus*>(mem);
  uint8_t val = bus->ram[adr];
  bus->cycles.push_back({'r', adr, val, false});
  return val;
}

static void spcFlatBus_write(void* mem, uint16_t adr, uint8_t val) {
  SpcFlatBus* bus = static_cast<SpcFlatBus*>(mem);
  bus->ram[adr] = val;
  bus->cycles.push_back({'w', adr, val, false});
}

static void spcFlatBus_idle(void* mem, bool waiting) {
  SpcFlatBus* bus = static_cast<SpcFlatBus*>(mem);
  // An idle cycle has no address or value, so both are logged as zero.
  bus->cycles.push_back({'i', 0, 0, waiting});
}

SpcFlatBus* spcFlatBus_new() {
  SpcFlatBus* bus = new SpcFlatBus();
  std::memset(bus->ram, 0, sizeof(bus->ram));
  bus->spc = spc_init(bus, spcFlatBus_read, spcFlatBus_write, spcFlatBus_idle);
  spc_reset(bus->spc, true);
  bus->spc->resetWanted = false;
  return bus;
}

void spcFlatBus_free(SpcFlatBus* bus) {
  spc_free(bus->spc);
  delete bus;
}

int spcFlatBus_step(SpcFlatBus* bus) {
  // The log is kept between steps, so growing from 7 to 11 entries returns 4.
  size_t before = bus->cycles.size();
  spc_runOpcode(bus->spc);
  return int(bus->cycles.size() - before);
}

std::string spcBusCycle_text(const SpcBusCycle& c) {
  char text[32];
  if (c.type == 'i') std::snprintf(text, sizeof text, "idle%s", c.waiting ? " (waiting)" : "");
  else std::snprintf(text, sizeof text, "%c $%04X = $%02X", c.type, c.adr, c.val);
  return text;
}
