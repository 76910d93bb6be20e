#pragma once
// The SPC700 sound processor, exact to the bus cycle. Every read, write and internal cycle goes
// through the owner's callbacks, and the owner counts each one as a sound-unit cycle, so the
// instruction timings follow from the access sequences alone. It has no interrupt inputs.
#include <cstdint>

struct StateHandler;

typedef uint8_t (*SpcReadHandler)(void* mem, uint16_t adr);
typedef void (*SpcWriteHandler)(void* mem, uint16_t adr, uint8_t val);
typedef void (*SpcIdleHandler)(void* mem, bool waiting);

struct Spc {
  void* mem;  // the owner, first argument of every callback
  SpcReadHandler read;
  SpcWriteHandler write;
  SpcIdleHandler idle;
  uint8_t a, x, y, sp;  // the stack lives in page $01
  uint16_t pc;
  bool c, z, v, n, i, h, p, b;  // p: direct page is $01xx
  bool stopped;                 // SLEEP or STOP ran; only a reset ends it
  bool resetWanted;             // the reset sequence runs at the next step
};

Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle);
void spc_free(Spc* spc);
void spc_reset(Spc* spc, bool hard);
void spc_handleState(Spc* spc, StateHandler* sh);
// One step: the reset sequence, one waiting idle cycle while stopped, or one instruction.
void spc_runOpcode(Spc* spc);
// Executes one instruction whose opcode has just been fetched.
void spc_doOpcode(Spc* spc, uint8_t opcode);

// PSW: bit 7 n, 6 v, 5 p, 4 b, 3 h, 2 i, 1 z, 0 c.
uint8_t spc_getFlags(const Spc* spc);
void spc_setFlags(Spc* spc, uint8_t value);
