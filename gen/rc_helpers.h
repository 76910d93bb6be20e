#pragma once
// The operations every recompiled case is built from. The interpreter's primitives and
// operation routines (cpu_read ... cpu_trb) are the interpreter's own, from snes/cpu_ops.h;
// the rc_ replays stand in for its fetching routines: they perform the same operand reads,
// idle cycles and pointer reads at the same addresses, but take the operand from the value
// decoded into the case and never move PC (the case has already set it to the next
// instruction).
#include <cstdint>

#include "gen/rc_manifest.h"
#include "snes/cpu_ops.h"

inline uint8_t rc_mode(const Cpu* cpu) { return rc_modeOf(cpu->mf, cpu->xf); }

// The i-th byte after fa, wrapping inside the bank as the interpreter's PC does.
inline uint32_t rc_fa(uint32_t fa, int i) { return (fa & 0xff0000) | ((fa + i) & 0xffff); }

inline uint8_t rc_f8(Cpu* cpu, uint32_t fa, uint8_t v) {
  cpu_read(cpu, fa);
  return v;
}

inline uint16_t rc_f16(Cpu* cpu, uint32_t fa, uint16_t v, bool intCheck) {
  cpu_read(cpu, fa);
  if (intCheck) cpu_checkInt(cpu);
  cpu_read(cpu, rc_fa(fa, 1));
  return v;
}

// The fetch policy of a case (see snes/cpu_ops.h): operand byte i is byte i of v, read from
// the bus at rc_fa(fa, i) all the same.
struct RcFetch {
  uint32_t fa;  // bank << 16 | ((instruction address + 1) & $FFFF)
  uint32_t v;   // the decoded operand, byte i = operand byte i
  int n = 0;    // operand bytes fetched so far

  uint8_t f8(Cpu* cpu) {
    uint8_t b = rc_f8(cpu, rc_fa(fa, n), uint8_t(v >> (8 * n)));
    n++;
    return b;
  }
  uint16_t f16(Cpu* cpu, bool intCheck) {
    uint16_t w = rc_f16(cpu, rc_fa(fa, n), uint16_t(v >> (8 * n)), intCheck);
    n += 2;
    return w;
  }
  // The immediate stays in the image: the operation reads it through the bus.
  uint32_t adrImm(Cpu* cpu, uint32_t* low, bool xFlag) {
    *low = fa;
    return (xFlag ? cpu->xf : cpu->mf) ? 0 : rc_fa(fa, 1);
  }
  uint16_t pc(Cpu*) const { return uint16_t(fa + n); }
};

inline void rc_branch(Cpu* cpu, bool check, uint32_t fa, int8_t off) {
  RcFetch f{fa, uint8_t(off)};
  cpu_doBranch(cpu, f, check);
}

inline uint32_t rc_adrImm(Cpu* cpu, uint32_t fa, uint32_t v, uint32_t* low, bool xFlag) {
  RcFetch f{fa, v};
  return cpu_adrImm(cpu, f, low, xFlag);
}

// Each replay is its interpreter routine run under RcFetch, so the two cannot drift apart.
#define RC_ADR(name, routine)                                                  \
  inline uint32_t name(Cpu* cpu, uint32_t fa, uint32_t v, uint32_t* low) {    \
    RcFetch f{fa, v};                                                          \
    return routine(cpu, f, low);                                               \
  }
#define RC_ADR_WRITE(name, routine)                                                      \
  inline uint32_t name(Cpu* cpu, uint32_t fa, uint32_t v, uint32_t* low, bool write) {  \
    RcFetch f{fa, v};                                                                    \
    return routine(cpu, f, low, write);                                                  \
  }
RC_ADR(rc_adrDp, cpu_adrDp)
RC_ADR(rc_adrDpx, cpu_adrDpx)
RC_ADR(rc_adrDpy, cpu_adrDpy)
RC_ADR(rc_adrIdp, cpu_adrIdp)
RC_ADR(rc_adrIdx, cpu_adrIdx)
RC_ADR_WRITE(rc_adrIdy, cpu_adrIdy)
RC_ADR(rc_adrIdl, cpu_adrIdl)
RC_ADR(rc_adrIly, cpu_adrIly)
RC_ADR(rc_adrSr, cpu_adrSr)
RC_ADR(rc_adrIsy, cpu_adrIsy)
RC_ADR(rc_adrAbs, cpu_adrAbs)
RC_ADR_WRITE(rc_adrAbx, cpu_adrAbx)
RC_ADR_WRITE(rc_adrAby, cpu_adrAby)
RC_ADR(rc_adrAbl, cpu_adrAbl)
RC_ADR(rc_adrAlx, cpu_adrAlx)
#undef RC_ADR
#undef RC_ADR_WRITE
