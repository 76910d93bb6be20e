#pragma once
// The SPC700 sound processor (placeholder interface; the audio work fills it in).
#include <cstdint>

struct StateHandler;

typedef uint8_t (*SpcReadHandler)(void* mem, uint16_t adr);
typedef void (*SpcWriteHandler)(void* mem, uint16_t adr, uint8_t val);
typedef void (*SpcIdleHandler)(void* mem, bool waiting);

struct Spc {
  void* mem;
  SpcReadHandler read;
  SpcWriteHandler write;
  SpcIdleHandler idle;
  uint8_t a, x, y, sp;
  uint16_t pc;
  bool c, z, v, n, i, h, p, b;
  bool stopped;
  bool resetWanted;
};

Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle);
void spc_free(Spc* spc);
void spc_reset(Spc* spc, bool hard);
void spc_handleState(Spc* spc, StateHandler* sh);
void spc_runOpcode(Spc* spc);
