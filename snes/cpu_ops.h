#pragma once
// The 65816's instructions, written once. Every addressing routine and instruction body is an
// inline template over a fetch policy (below), so that code which already knows an
// instruction's operand can replay the very same bus cycles, polls and register changes
// without a second copy of any body. cpu_doOpcode (cpu.cpp) instantiates all 256 opcodes
// with the interpreter's policy; cpu_exec<Op> instantiates one alone.
#include <cstdint>

#include "snes/cpu.h"
#include "snes/cpu_optable.h"

// ---------------------------------------------------------------------------------------
// Primitives
// ---------------------------------------------------------------------------------------

inline uint8_t cpu_read(Cpu* cpu, uint32_t adr) { return cpu->read(cpu->mem, adr); }
inline void cpu_write(Cpu* cpu, uint32_t adr, uint8_t val) { cpu->write(cpu->mem, adr, val); }
inline void cpu_idle(Cpu* cpu) { cpu->idle(cpu->mem, false); }
// Only the cycles that a stopped CPU, or a waiting one without a request, burns.
inline void cpu_idleWait(Cpu* cpu) { cpu->idle(cpu->mem, true); }

inline void cpu_checkInt(Cpu* cpu) { cpu->intWanted = cpu->nmiWanted || (cpu->irqWanted && !cpu->i); }

inline uint8_t cpu_readOpcode(Cpu* cpu) {
  uint8_t val = cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu->pc++;
  return val;
}

inline uint16_t cpu_readOpcodeWord(Cpu* cpu, bool intCheck) {
  uint8_t low = cpu_readOpcode(cpu);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_readOpcode(cpu) << 8);
}

inline uint8_t cpu_getFlags(const Cpu* cpu) {
  return cpu->n << 7 | cpu->v << 6 | cpu->mf << 5 | cpu->xf << 4 | cpu->d << 3 | cpu->i << 2 |
         cpu->z << 1 | cpu->c;
}

inline void cpu_setFlags(Cpu* cpu, uint8_t val) {
  cpu->n = val & 0x80;
  cpu->v = val & 0x40;
  cpu->mf = val & 0x20;
  cpu->xf = val & 0x10;
  cpu->d = val & 8;
  cpu->i = val & 4;
  cpu->z = val & 2;
  cpu->c = val & 1;
  if (cpu->e) {
    cpu->mf = true;
    cpu->xf = true;
    cpu->sp = (cpu->sp & 0xff) | 0x100;
  }
  if (cpu->xf) {
    cpu->x &= 0xff;
    cpu->y &= 0xff;
  }
}

inline void cpu_setZN(Cpu* cpu, uint16_t value, bool byte) {
  if (byte) {
    cpu->z = (value & 0xff) == 0;
    cpu->n = value & 0x80;
  } else {
    cpu->z = value == 0;
    cpu->n = value & 0x8000;
  }
}

inline void cpu_pushByte(Cpu* cpu, uint8_t val) {
  cpu_write(cpu, cpu->sp, val);
  cpu->sp = cpu->e ? (((cpu->sp - 1) & 0xff) | 0x100) : uint16_t(cpu->sp - 1);
}

inline uint8_t cpu_pullByte(Cpu* cpu) {
  cpu->sp = cpu->e ? (((cpu->sp + 1) & 0xff) | 0x100) : uint16_t(cpu->sp + 1);
  return cpu_read(cpu, cpu->sp);
}

inline void cpu_pushWord(Cpu* cpu, uint16_t value, bool intCheck) {
  cpu_pushByte(cpu, value >> 8);
  if (intCheck) cpu_checkInt(cpu);
  cpu_pushByte(cpu, value & 0xff);
}

inline uint16_t cpu_pullWord(Cpu* cpu, bool intCheck) {
  uint8_t low = cpu_pullByte(cpu);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_pullByte(cpu) << 8);
}

inline uint16_t cpu_readWord(Cpu* cpu, uint32_t adrl, uint32_t adrh, bool intCheck) {
  uint8_t low = cpu_read(cpu, adrl);
  if (intCheck) cpu_checkInt(cpu);
  return low | (cpu_read(cpu, adrh) << 8);
}

inline void cpu_writeWord(Cpu* cpu, uint32_t adrl, uint32_t adrh, uint16_t value, bool reversed,
                          bool intCheck) {
  if (reversed) {
    cpu_write(cpu, adrh, value >> 8);
    if (intCheck) cpu_checkInt(cpu);
    cpu_write(cpu, adrl, value & 0xff);
  } else {
    cpu_write(cpu, adrl, value & 0xff);
    if (intCheck) cpu_checkInt(cpu);
    cpu_write(cpu, adrh, value >> 8);
  }
}

// The single internal cycle of a two-cycle implied instruction; with an interrupt on its way
// the chip reads the next opcode's address instead.
inline void cpu_adrImp(Cpu* cpu) {
  cpu_checkInt(cpu);
  if (cpu->intWanted) {
    cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  } else {
    cpu_idle(cpu);
  }
}

// NMI and IRQ; the native vectors serve emulation mode too, and K is always pushed.
inline void cpu_doInterrupt(Cpu* cpu) {
  cpu_read(cpu, (uint32_t(cpu->k) << 16) | cpu->pc);
  cpu_idle(cpu);
  cpu_pushByte(cpu, cpu->k);
  cpu_pushWord(cpu, cpu->pc, false);
  cpu_pushByte(cpu, cpu_getFlags(cpu));
  cpu->i = true;
  cpu->d = false;
  cpu->k = 0;
  cpu->intWanted = false;
  if (cpu->nmiWanted) {
    cpu->nmiWanted = false;
    cpu->pc = cpu_readWord(cpu, 0xffea, 0xffeb, false);
  } else {
    cpu->pc = cpu_readWord(cpu, 0xffee, 0xffef, false);
  }
}

// ---------------------------------------------------------------------------------------
// Fetch policies
// ---------------------------------------------------------------------------------------
// A fetch policy is how an instruction body obtains its operand bytes; everything else in a
// body (data accesses, idle cycles, stack, flags, the poll) is the same code for every policy.
// A policy is any type with these four members (non-static; the body holds it by reference,
// so it may carry a cursor):
//
//   uint8_t  f8(Cpu* cpu)
//       The next operand byte: exactly one bus read (cpu_read) at the address the interpreter
//       would read, K:PC, where the instruction's operand bytes are fetched in order (the
//       n-th call of an instruction reads the n-th byte after its opcode, wrapping inside
//       bank K). Returns the byte to use.
//   uint16_t f16(Cpu* cpu, bool intCheck)
//       The next two operand bytes, low byte first: f8, then cpu_checkInt(cpu) if intCheck,
//       then f8; returns low | high << 8.
//   uint32_t adrImm(Cpu* cpu, uint32_t* low, bool xFlag)
//       An immediate operand read by the operation that follows: no bus cycle here.
//       *low := the 24-bit address of the operand's first byte; returns the address of its
//       second byte when the width is 16 bits, 0 when it is 8 (the width follows xf when xFlag,
//       else mf). The operation then reads the value through the bus.
//   uint16_t pc(Cpu* cpu)
//       The PC the interpreter holds at this point of the instruction: the address of the
//       next operand byte not yet fetched, and after the last fetch the next instruction's
//       address. Only JSR (abs,X) asks for it before its last fetch (it pushes it).
//
// Bodies read cpu->pc directly only after their last operand fetch (branches, BRL, PER,
// JSR, JSL, BRK, COP, MVN/MVP, cpu_adrImp), so a policy that does not advance PC must
// have set PC to the next instruction's address before the body runs. The opcode fetch
// itself is not part of a body. tests/support/cpu_replay.h holds the policy with decoded
// operands that the differential tests run every body under.

// The interpreter's policy: operand bytes come from the bus at K:PC, which advances.
struct CpuFetchLive {
  uint8_t f8(Cpu* cpu) { return cpu_readOpcode(cpu); }
  uint16_t f16(Cpu* cpu, bool intCheck) { return cpu_readOpcodeWord(cpu, intCheck); }
  uint32_t adrImm(Cpu* cpu, uint32_t* low, bool xFlag) {
    uint32_t bank = uint32_t(cpu->k) << 16;
    *low = bank | cpu->pc;
    if ((xFlag && cpu->xf) || (!xFlag && cpu->mf)) {
      cpu->pc++;
      return 0;
    }
    uint32_t high = bank | uint16_t(cpu->pc + 1);
    cpu->pc += 2;
    return high;
  }
  uint16_t pc(Cpu* cpu) { return cpu->pc; }
};

// ---------------------------------------------------------------------------------------
// Addressing routines: operand fetches and the mode's internal cycles; they store the
// address of the operand's low byte in *low and return that of its high byte.
// ---------------------------------------------------------------------------------------

template <class F>
inline uint32_t cpu_adrImm(Cpu* cpu, F& f, uint32_t* low, bool xFlag) {
  return f.adrImm(cpu, low, xFlag);
}

// The direct-page operand byte and the idle cycle that a direct page off a page boundary costs.
template <class F>
inline uint8_t cpu_dpOperand(Cpu* cpu, F& f) {
  uint8_t adr = f.f8(cpu);
  if (cpu->dp & 0xff) cpu_idle(cpu);
  return adr;
}

// The 24-bit pointer of [dp] and [dp],Y: three reads in bank 0, no poll.
inline uint32_t cpu_dpLongPointer(Cpu* cpu, uint8_t adr) {
  uint32_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + adr), uint16_t(cpu->dp + adr + 1), false);
  return pointer | uint32_t(cpu_read(cpu, uint16_t(cpu->dp + adr + 2))) << 16;
}

template <class F>
inline uint32_t cpu_adrDp(Cpu* cpu, F& f, uint32_t* low) {
  uint8_t adr = cpu_dpOperand(cpu, f);
  *low = uint16_t(cpu->dp + adr);
  return uint16_t(cpu->dp + adr + 1);
}

template <class F>
inline uint32_t cpu_adrDpIndexed(Cpu* cpu, F& f, uint32_t* low, uint16_t index) {
  uint8_t adr = cpu_dpOperand(cpu, f);
  cpu_idle(cpu);
  *low = uint16_t(cpu->dp + adr + index);
  return uint16_t(cpu->dp + adr + index + 1);
}

template <class F>
inline uint32_t cpu_adrDpx(Cpu* cpu, F& f, uint32_t* low) { return cpu_adrDpIndexed(cpu, f, low, cpu->x); }

template <class F>
inline uint32_t cpu_adrDpy(Cpu* cpu, F& f, uint32_t* low) { return cpu_adrDpIndexed(cpu, f, low, cpu->y); }

template <class F>
inline uint32_t cpu_adrIdp(Cpu* cpu, F& f, uint32_t* low) {
  uint8_t adr = cpu_dpOperand(cpu, f);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + adr), uint16_t(cpu->dp + adr + 1), false);
  *low = (uint32_t(cpu->db) << 16) | pointer;
  return (*low + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrIdx(Cpu* cpu, F& f, uint32_t* low) {
  uint8_t adr = cpu_dpOperand(cpu, f);
  cpu_idle(cpu);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + adr + cpu->x),
                                  uint16_t(cpu->dp + adr + cpu->x + 1), false);
  *low = (uint32_t(cpu->db) << 16) | pointer;
  return (*low + 1) & 0xffffff;
}

// Stores, read-modify-writes and 16-bit index registers always take the index cycle; 8-bit
// index reads only when the page is crossed (a sum above $FFFF counts as a crossing).
inline void cpu_indexIdle(Cpu* cpu, uint16_t base, uint16_t index, bool write) {
  if (write || !cpu->xf || (base >> 8) != ((base + index) >> 8)) cpu_idle(cpu);
}

template <class F>
inline uint32_t cpu_adrIdy(Cpu* cpu, F& f, uint32_t* low, bool write) {
  uint8_t adr = cpu_dpOperand(cpu, f);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->dp + adr), uint16_t(cpu->dp + adr + 1), false);
  cpu_indexIdle(cpu, pointer, cpu->y, write);
  *low = ((uint32_t(cpu->db) << 16) + pointer + cpu->y) & 0xffffff;
  return (*low + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrIdl(Cpu* cpu, F& f, uint32_t* low) {
  uint32_t pointer = cpu_dpLongPointer(cpu, cpu_dpOperand(cpu, f));
  *low = pointer;
  return (pointer + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrIly(Cpu* cpu, F& f, uint32_t* low) {
  uint32_t pointer = cpu_dpLongPointer(cpu, cpu_dpOperand(cpu, f));
  *low = (pointer + cpu->y) & 0xffffff;
  return (pointer + cpu->y + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrSr(Cpu* cpu, F& f, uint32_t* low) {
  uint8_t adr = f.f8(cpu);
  cpu_idle(cpu);
  *low = uint16_t(cpu->sp + adr);
  return uint16_t(cpu->sp + adr + 1);
}

template <class F>
inline uint32_t cpu_adrIsy(Cpu* cpu, F& f, uint32_t* low) {
  uint8_t adr = f.f8(cpu);
  cpu_idle(cpu);
  uint16_t pointer = cpu_readWord(cpu, uint16_t(cpu->sp + adr), uint16_t(cpu->sp + adr + 1), false);
  cpu_idle(cpu);
  *low = ((uint32_t(cpu->db) << 16) + pointer + cpu->y) & 0xffffff;
  return (*low + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrAbs(Cpu* cpu, F& f, uint32_t* low) {
  uint16_t adr = f.f16(cpu, false);
  *low = (uint32_t(cpu->db) << 16) | adr;
  return (*low + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrAbsIndexed(Cpu* cpu, F& f, uint32_t* low, bool write, uint16_t index) {
  uint16_t adr = f.f16(cpu, false);
  cpu_indexIdle(cpu, adr, index, write);
  *low = ((uint32_t(cpu->db) << 16) + adr + index) & 0xffffff;
  return (*low + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrAbx(Cpu* cpu, F& f, uint32_t* low, bool write) {
  return cpu_adrAbsIndexed(cpu, f, low, write, cpu->x);
}

template <class F>
inline uint32_t cpu_adrAby(Cpu* cpu, F& f, uint32_t* low, bool write) {
  return cpu_adrAbsIndexed(cpu, f, low, write, cpu->y);
}

template <class F>
inline uint32_t cpu_adrAbl(Cpu* cpu, F& f, uint32_t* low) {
  uint32_t adr = f.f16(cpu, false);
  adr |= uint32_t(f.f8(cpu)) << 16;
  *low = adr;
  return (adr + 1) & 0xffffff;
}

template <class F>
inline uint32_t cpu_adrAlx(Cpu* cpu, F& f, uint32_t* low) {
  uint32_t adr = f.f16(cpu, false);
  adr |= uint32_t(f.f8(cpu)) << 16;
  *low = (adr + cpu->x) & 0xffffff;
  return (adr + cpu->x + 1) & 0xffffff;
}

// Relative branch; no extra cycle for crossing a page, in either mode.
template <class F>
inline void cpu_doBranch(Cpu* cpu, F& f, bool check) {
  if (!check) {
    cpu_checkInt(cpu);
    f.f8(cpu);
    return;
  }
  int8_t offset = int8_t(f.f8(cpu));
  cpu_checkInt(cpu);
  cpu_idle(cpu);
  cpu->pc += offset;
}

// ---------------------------------------------------------------------------------------
// Operations on (low, high): data accesses, the poll and the register and flag changes.
// ---------------------------------------------------------------------------------------

// The operand of a read operation: width 8 polls before its read, width 16 between its two.
inline uint16_t cpu_readOperand(Cpu* cpu, uint32_t low, uint32_t high, bool byte) {
  if (byte) {
    cpu_checkInt(cpu);
    return cpu_read(cpu, low);
  }
  return cpu_readWord(cpu, low, high, true);
}

inline void cpu_setA(Cpu* cpu, uint16_t value) {
  if (cpu->mf) {
    cpu->a = (cpu->a & 0xff00) | (value & 0xff);
  } else {
    cpu->a = value;
  }
  cpu_setZN(cpu, cpu->a, cpu->mf);
}

inline void cpu_and(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a & cpu_readOperand(cpu, low, high, cpu->mf));
}

inline void cpu_ora(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a | cpu_readOperand(cpu, low, high, cpu->mf));
}

inline void cpu_eor(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu->a ^ cpu_readOperand(cpu, low, high, cpu->mf));
}

// A + value + c in the mf width, binary or decimal; SBC passes the value's ones' complement.
// Decimal mode works digit by digit from the low one, adjusting each carry (ADC) or borrow
// (SBC) before the next; v is taken before the final adjustment, c after it, and invalid BCD
// digits run through the same arithmetic unchecked.
inline void cpu_addWithCarry(Cpu* cpu, int value, bool subtract) {
  bool byte = cpu->mf;
  int a = byte ? (cpu->a & 0xff) : cpu->a;
  int result;
  if (!cpu->d) {
    result = a + value + cpu->c;
  } else {
    int digits = byte ? 2 : 4;
    result = cpu->c;
    for (int i = 0; i < digits - 1; i++) {
      int shift = 4 * i, digit = 0xf << shift;
      result += (a & digit) + (value & digit);
      if (!subtract && result >= (0xa << shift)) {
        result = ((result + (6 << shift)) & ((0x10 << shift) - 1)) + (0x10 << shift);
      } else if (subtract && result < (0x10 << shift)) {
        int t = result - (6 << shift);
        result = t & (t < 0 ? (0x10 << shift) - 1 : (0x20 << shift) - 1);
      }
    }
    int top = 0xf << (4 * (digits - 1));
    result += (a & top) + (value & top);
  }
  int sign = byte ? 0x80 : 0x8000;
  cpu->v = (a & sign) == (value & sign) && (value & sign) != (result & sign);
  if (cpu->d && !subtract && result > (byte ? 0x9f : 0x9fff)) result += byte ? 0x60 : 0x6000;
  if (cpu->d && subtract && result < (byte ? 0x100 : 0x10000)) result -= byte ? 0x60 : 0x6000;
  cpu->c = result > (byte ? 0xff : 0xffff);
  cpu_setA(cpu, uint16_t(result));
}

inline void cpu_doAdc(Cpu* cpu, uint16_t value) { cpu_addWithCarry(cpu, cpu->mf ? (value & 0xff) : value, false); }

inline void cpu_doSbc(Cpu* cpu, uint16_t value) {
  cpu_addWithCarry(cpu, cpu->mf ? ((value & 0xff) ^ 0xff) : (value ^ 0xffff), true);
}

inline void cpu_adc(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_doAdc(cpu, cpu_readOperand(cpu, low, high, cpu->mf));
}

inline void cpu_sbc(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_doSbc(cpu, cpu_readOperand(cpu, low, high, cpu->mf));
}

inline void cpu_compare(Cpu* cpu, uint16_t reg, uint16_t value, bool byte) {
  int result;
  if (byte) {
    result = (reg & 0xff) + (value ^ 0xff) + 1;
    cpu->c = result > 0xff;
  } else {
    result = reg + (value ^ 0xffff) + 1;
    cpu->c = result > 0xffff;
  }
  cpu_setZN(cpu, result, byte);
}

inline void cpu_cmp(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->a, cpu_readOperand(cpu, low, high, cpu->mf), cpu->mf);
}

inline void cpu_cpx(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->x, cpu_readOperand(cpu, low, high, cpu->xf), cpu->xf);
}

inline void cpu_cpy(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_compare(cpu, cpu->y, cpu_readOperand(cpu, low, high, cpu->xf), cpu->xf);
}

inline void cpu_bit(Cpu* cpu, uint32_t low, uint32_t high) {
  uint16_t value = cpu_readOperand(cpu, low, high, cpu->mf);
  if (cpu->mf) {
    cpu->z = (value & cpu->a & 0xff) == 0;
    cpu->n = value & 0x80;
    cpu->v = value & 0x40;
  } else {
    cpu->z = (value & cpu->a) == 0;
    cpu->n = value & 0x8000;
    cpu->v = value & 0x4000;
  }
}

inline void cpu_lda(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu_setA(cpu, cpu_readOperand(cpu, low, high, cpu->mf));
}

inline void cpu_ldx(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu->x = cpu_readOperand(cpu, low, high, cpu->xf);
  cpu_setZN(cpu, cpu->x, cpu->xf);
}

inline void cpu_ldy(Cpu* cpu, uint32_t low, uint32_t high) {
  cpu->y = cpu_readOperand(cpu, low, high, cpu->xf);
  cpu_setZN(cpu, cpu->y, cpu->xf);
}

// A store: width 8 polls before its write, width 16 between its two (low byte first).
inline void cpu_storeOperand(Cpu* cpu, uint32_t low, uint32_t high, uint16_t value, bool byte) {
  if (byte) {
    cpu_checkInt(cpu);
    cpu_write(cpu, low, value & 0xff);
  } else {
    cpu_writeWord(cpu, low, high, value, false, true);
  }
}

inline void cpu_sta(Cpu* cpu, uint32_t low, uint32_t high) { cpu_storeOperand(cpu, low, high, cpu->a, cpu->mf); }
inline void cpu_stx(Cpu* cpu, uint32_t low, uint32_t high) { cpu_storeOperand(cpu, low, high, cpu->x, cpu->xf); }
inline void cpu_sty(Cpu* cpu, uint32_t low, uint32_t high) { cpu_storeOperand(cpu, low, high, cpu->y, cpu->xf); }
inline void cpu_stz(Cpu* cpu, uint32_t low, uint32_t high) { cpu_storeOperand(cpu, low, high, 0, cpu->mf); }

// The arithmetic of the shifts and steps, shared by the memory and accumulator forms.
inline uint16_t cpu_aslValue(Cpu* cpu, uint16_t value, bool byte) {
  cpu->c = value & (byte ? 0x80 : 0x8000);
  uint16_t result = uint16_t(value << 1) & (byte ? 0xff : 0xffff);
  cpu_setZN(cpu, result, byte);
  return result;
}

inline uint16_t cpu_lsrValue(Cpu* cpu, uint16_t value, bool byte) {
  cpu->c = value & 1;
  uint16_t result = value >> 1;
  cpu_setZN(cpu, result, byte);
  return result;
}

inline uint16_t cpu_rolValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t result = (uint16_t(value << 1) | cpu->c) & (byte ? 0xff : 0xffff);
  cpu->c = value & (byte ? 0x80 : 0x8000);
  cpu_setZN(cpu, result, byte);
  return result;
}

inline uint16_t cpu_rorValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t result = (value >> 1) | (cpu->c ? (byte ? 0x80 : 0x8000) : 0);
  cpu->c = value & 1;
  cpu_setZN(cpu, result, byte);
  return result;
}

inline uint16_t cpu_incValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t result = uint16_t(value + 1) & (byte ? 0xff : 0xffff);
  cpu_setZN(cpu, result, byte);
  return result;
}

inline uint16_t cpu_decValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t result = uint16_t(value - 1) & (byte ? 0xff : 0xffff);
  cpu_setZN(cpu, result, byte);
  return result;
}

// TSB and TRB set only z, from the value as read.
inline uint16_t cpu_tsbValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t a = byte ? (cpu->a & 0xff) : cpu->a;
  cpu->z = (value & a) == 0;
  return value | a;
}

inline uint16_t cpu_trbValue(Cpu* cpu, uint16_t value, bool byte) {
  uint16_t a = byte ? (cpu->a & 0xff) : cpu->a;
  cpu->z = (value & a) == 0;
  return value & ~a;
}

// Read-modify-write: read, idle, then the write; width 8 polls before its write, width 16
// writes the high byte first and polls between the writes. Width 8 never touches `high`.
template <uint16_t (*Op)(Cpu*, uint16_t, bool)>
inline void cpu_modify(Cpu* cpu, uint32_t low, uint32_t high) {
  if (cpu->mf) {
    uint8_t value = cpu_read(cpu, low);
    cpu_idle(cpu);
    uint8_t result = Op(cpu, value, true);
    cpu_checkInt(cpu);
    cpu_write(cpu, low, result);
  } else {
    uint16_t value = cpu_readWord(cpu, low, high, false);
    cpu_idle(cpu);
    cpu_writeWord(cpu, low, high, Op(cpu, value, false), true, true);
  }
}

inline void cpu_asl(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_aslValue>(cpu, low, high); }
inline void cpu_lsr(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_lsrValue>(cpu, low, high); }
inline void cpu_rol(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_rolValue>(cpu, low, high); }
inline void cpu_ror(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_rorValue>(cpu, low, high); }
inline void cpu_inc(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_incValue>(cpu, low, high); }
inline void cpu_dec(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_decValue>(cpu, low, high); }
inline void cpu_tsb(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_tsbValue>(cpu, low, high); }
inline void cpu_trb(Cpu* cpu, uint32_t low, uint32_t high) { cpu_modify<cpu_trbValue>(cpu, low, high); }

// ---------------------------------------------------------------------------------------
// Instruction bodies, one per opcode, each run after its opcode byte has been fetched.
// ---------------------------------------------------------------------------------------

constexpr bool cpu_opIs(int op, const char (&mnemonic)[4]) {
  return cpu_opInfo[op].mnemonic[0] == mnemonic[0] && cpu_opInfo[op].mnemonic[1] == mnemonic[1] &&
         cpu_opInfo[op].mnemonic[2] == mnemonic[2];
}

// The data operations: an addressing routine from the opcode table, then the operation.
constexpr bool cpu_isDataOp(int op) {
  constexpr const char names[][4] = {"ORA", "AND", "EOR", "ADC", "SBC", "CMP", "CPX", "CPY",
                                     "BIT", "LDA", "LDX", "LDY", "STA", "STX", "STY", "STZ",
                                     "ASL", "LSR", "ROL", "ROR", "INC", "DEC", "TSB", "TRB"};
  CpuForm form = cpu_opInfo[op].form;
  if (form == cpu_formImp || form == cpu_formAcc || op == 0x89) return false;  // 89: BIT #imm
  for (const auto& name : names) {
    if (cpu_opIs(op, name)) return true;
  }
  return false;
}

// Stores and read-modify-writes always take the index cycle of abs,X, abs,Y and (dp),Y.
constexpr bool cpu_isWriteOp(int op) {
  return cpu_opIs(op, "STA") || cpu_opIs(op, "STX") || cpu_opIs(op, "STY") || cpu_opIs(op, "STZ") ||
         cpu_opIs(op, "ASL") || cpu_opIs(op, "LSR") || cpu_opIs(op, "ROL") || cpu_opIs(op, "ROR") ||
         cpu_opIs(op, "INC") || cpu_opIs(op, "DEC") || cpu_opIs(op, "TSB") || cpu_opIs(op, "TRB");
}

template <int Op, class F>
inline uint32_t cpu_adrForm(Cpu* cpu, F& f, uint32_t* low) {
  constexpr CpuForm form = cpu_opInfo[Op].form;
  constexpr bool write = cpu_isWriteOp(Op);
  if constexpr (form == cpu_formImmM) return cpu_adrImm(cpu, f, low, false);
  else if constexpr (form == cpu_formImmX) return cpu_adrImm(cpu, f, low, true);
  else if constexpr (form == cpu_formDp) return cpu_adrDp(cpu, f, low);
  else if constexpr (form == cpu_formDpx) return cpu_adrDpx(cpu, f, low);
  else if constexpr (form == cpu_formDpy) return cpu_adrDpy(cpu, f, low);
  else if constexpr (form == cpu_formIdp) return cpu_adrIdp(cpu, f, low);
  else if constexpr (form == cpu_formIdx) return cpu_adrIdx(cpu, f, low);
  else if constexpr (form == cpu_formIdy) return cpu_adrIdy(cpu, f, low, write);
  else if constexpr (form == cpu_formIdl) return cpu_adrIdl(cpu, f, low);
  else if constexpr (form == cpu_formIly) return cpu_adrIly(cpu, f, low);
  else if constexpr (form == cpu_formSr) return cpu_adrSr(cpu, f, low);
  else if constexpr (form == cpu_formIsy) return cpu_adrIsy(cpu, f, low);
  else if constexpr (form == cpu_formAbs) return cpu_adrAbs(cpu, f, low);
  else if constexpr (form == cpu_formAbx) return cpu_adrAbx(cpu, f, low, write);
  else if constexpr (form == cpu_formAby) return cpu_adrAby(cpu, f, low, write);
  else if constexpr (form == cpu_formAbl) return cpu_adrAbl(cpu, f, low);
  else if constexpr (form == cpu_formAlx) return cpu_adrAlx(cpu, f, low);
  else static_assert(Op < 0, "no addressing routine for this form");
}

template <int Op>
inline void cpu_dataOp(Cpu* cpu, uint32_t low, uint32_t high) {
  if constexpr (cpu_opIs(Op, "ORA")) cpu_ora(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "AND")) cpu_and(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "EOR")) cpu_eor(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "ADC")) cpu_adc(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "SBC")) cpu_sbc(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "CMP")) cpu_cmp(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "CPX")) cpu_cpx(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "CPY")) cpu_cpy(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "BIT")) cpu_bit(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "LDA")) cpu_lda(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "LDX")) cpu_ldx(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "LDY")) cpu_ldy(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "STA")) cpu_sta(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "STX")) cpu_stx(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "STY")) cpu_sty(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "STZ")) cpu_stz(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "ASL")) cpu_asl(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "LSR")) cpu_lsr(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "ROL")) cpu_rol(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "ROR")) cpu_ror(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "INC")) cpu_inc(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "DEC")) cpu_dec(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "TSB")) cpu_tsb(cpu, low, high);
  else if constexpr (cpu_opIs(Op, "TRB")) cpu_trb(cpu, low, high);
  else static_assert(Op < 0, "not a data operation");
}

// Register transfers and steps on an index register, in the xf width.
inline void cpu_setIndex(Cpu* cpu, uint16_t* reg, uint16_t value) {
  *reg = cpu->xf ? (value & 0xff) : value;
  cpu_setZN(cpu, *reg, cpu->xf);
}

inline void cpu_pushReg(Cpu* cpu, uint16_t value, bool byte) {
  cpu_idle(cpu);
  if (byte) {
    cpu_checkInt(cpu);
    cpu_pushByte(cpu, value & 0xff);
  } else {
    cpu_pushWord(cpu, value, true);
  }
}

inline uint16_t cpu_pullReg(Cpu* cpu, bool byte) {
  cpu_idle(cpu);
  cpu_idle(cpu);
  if (byte) {
    cpu_checkInt(cpu);
    return cpu_pullByte(cpu);
  }
  return cpu_pullWord(cpu, true);
}

// BRK and COP: the interrupt sequence behind a signature byte, vectors as in native mode.
template <class F>
inline void cpu_software(Cpu* cpu, F& f, uint16_t vector) {
  f.f8(cpu);
  cpu_pushByte(cpu, cpu->k);
  cpu_pushWord(cpu, cpu->pc, false);
  cpu_pushByte(cpu, cpu_getFlags(cpu));
  cpu->i = true;
  cpu->d = false;
  cpu->k = 0;
  cpu->pc = cpu_readWord(cpu, vector, vector + 1, true);
}

// One byte of MVN (step +1) or MVP (step -1); the instruction repeats itself until A wraps.
template <class F>
inline void cpu_blockMove(Cpu* cpu, F& f, int step) {
  uint8_t dest = f.f8(cpu);
  uint8_t src = f.f8(cpu);
  cpu->db = dest;
  cpu_write(cpu, (uint32_t(dest) << 16) | cpu->y, cpu_read(cpu, (uint32_t(src) << 16) | cpu->x));
  cpu->a--;
  cpu->x += step;
  cpu->y += step;
  if (cpu->a != 0xffff) cpu->pc -= 3;
  if (cpu->xf) {
    cpu->x &= 0xff;
    cpu->y &= 0xff;
  }
  cpu_idle(cpu);
  cpu_checkInt(cpu);
  cpu_idle(cpu);
}

// The body of opcode Op, run after its opcode fetch: cpu_exec<0xA5>(cpu, fetch) is LDA dp. With
// a policy that does not advance PC, set PC to the next instruction and perform the opcode
// read (K:instruction address) before calling it, as the interpreter's fetch would have.
template <int Op, class F>
inline void cpu_exec(Cpu* cpu, F& f) {
  static_assert(Op >= 0 && Op < 256);
  if constexpr (cpu_isDataOp(Op)) {
    uint32_t low;
    uint32_t high = cpu_adrForm<Op>(cpu, f, &low);
    cpu_dataOp<Op>(cpu, low, high);
  } else if constexpr (cpu_opInfo[Op].form == cpu_formRel) {
    constexpr int flag = Op >> 6, taken = (Op >> 5) & 1;  // 00 n, 01 v, 10 c, 11 z; then the sense
    if constexpr (Op == 0x80) {
      cpu_doBranch(cpu, f, true);
    } else {
      bool value = flag == 0 ? cpu->n : flag == 1 ? cpu->v : flag == 2 ? cpu->c : cpu->z;
      cpu_doBranch(cpu, f, value == bool(taken));
    }
  } else if constexpr (cpu_opInfo[Op].form == cpu_formAcc) {
    cpu_adrImp(cpu);
    uint16_t value = cpu->mf ? (cpu->a & 0xff) : cpu->a, result;
    if constexpr (Op == 0x0a) result = cpu_aslValue(cpu, value, cpu->mf);
    else if constexpr (Op == 0x4a) result = cpu_lsrValue(cpu, value, cpu->mf);
    else if constexpr (Op == 0x2a) result = cpu_rolValue(cpu, value, cpu->mf);
    else if constexpr (Op == 0x6a) result = cpu_rorValue(cpu, value, cpu->mf);
    else if constexpr (Op == 0x1a) result = cpu_incValue(cpu, value, cpu->mf);
    else if constexpr (Op == 0x3a) result = cpu_decValue(cpu, value, cpu->mf);
    else static_assert(Op < 0, "accumulator form without a body");
    cpu->a = cpu->mf ? ((cpu->a & 0xff00) | result) : result;
  }
  // Flags: the poll in cpu_adrImp has already used the old i.
  else if constexpr (Op == 0x18) { cpu_adrImp(cpu); cpu->c = false; }  // CLC
  else if constexpr (Op == 0x38) { cpu_adrImp(cpu); cpu->c = true; }   // SEC
  else if constexpr (Op == 0x58) { cpu_adrImp(cpu); cpu->i = false; }  // CLI
  else if constexpr (Op == 0x78) { cpu_adrImp(cpu); cpu->i = true; }   // SEI
  else if constexpr (Op == 0xb8) { cpu_adrImp(cpu); cpu->v = false; }  // CLV
  else if constexpr (Op == 0xd8) { cpu_adrImp(cpu); cpu->d = false; }  // CLD
  else if constexpr (Op == 0xf8) { cpu_adrImp(cpu); cpu->d = true; }   // SED
  else if constexpr (Op == 0xea) { cpu_adrImp(cpu); }                  // NOP
  // Transfers
  else if constexpr (Op == 0xaa) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->x, cpu->a); }   // TAX
  else if constexpr (Op == 0xa8) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->y, cpu->a); }   // TAY
  else if constexpr (Op == 0xba) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->x, cpu->sp); }  // TSX
  else if constexpr (Op == 0x9b) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->y, cpu->x); }   // TXY
  else if constexpr (Op == 0xbb) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->x, cpu->y); }   // TYX
  else if constexpr (Op == 0x8a) { cpu_adrImp(cpu); cpu_setA(cpu, cpu->x); }                // TXA
  else if constexpr (Op == 0x98) { cpu_adrImp(cpu); cpu_setA(cpu, cpu->y); }                // TYA
  // TCS and TXS take all 16 bits, in emulation mode too.
  else if constexpr (Op == 0x1b) { cpu_adrImp(cpu); cpu->sp = cpu->a; }  // TCS
  else if constexpr (Op == 0x9a) { cpu_adrImp(cpu); cpu->sp = cpu->x; }  // TXS
  else if constexpr (Op == 0x3b) { cpu_adrImp(cpu); cpu->a = cpu->sp; cpu_setZN(cpu, cpu->a, false); }  // TSC
  else if constexpr (Op == 0x7b) { cpu_adrImp(cpu); cpu->a = cpu->dp; cpu_setZN(cpu, cpu->a, false); }  // TDC
  else if constexpr (Op == 0x5b) { cpu_adrImp(cpu); cpu->dp = cpu->a; cpu_setZN(cpu, cpu->dp, false); }  // TCD
  else if constexpr (Op == 0xe8) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->x, cpu->x + 1); }  // INX
  else if constexpr (Op == 0xc8) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->y, cpu->y + 1); }  // INY
  else if constexpr (Op == 0xca) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->x, cpu->x - 1); }  // DEX
  else if constexpr (Op == 0x88) { cpu_adrImp(cpu); cpu_setIndex(cpu, &cpu->y, cpu->y - 1); }  // DEY
  else if constexpr (Op == 0xfb) {  // XCE
    cpu_adrImp(cpu);
    bool carry = cpu->c;
    cpu->c = cpu->e;
    cpu->e = carry;
    cpu_setFlags(cpu, cpu_getFlags(cpu));
  }
  // Stack
  else if constexpr (Op == 0x08) { cpu_idle(cpu); cpu_checkInt(cpu); cpu_pushByte(cpu, cpu_getFlags(cpu)); }  // PHP
  else if constexpr (Op == 0x0b) { cpu_idle(cpu); cpu_pushWord(cpu, cpu->dp, true); }                         // PHD
  else if constexpr (Op == 0x4b) { cpu_idle(cpu); cpu_checkInt(cpu); cpu_pushByte(cpu, cpu->k); }             // PHK
  else if constexpr (Op == 0x8b) { cpu_idle(cpu); cpu_checkInt(cpu); cpu_pushByte(cpu, cpu->db); }            // PHB
  else if constexpr (Op == 0x48) { cpu_pushReg(cpu, cpu->a, cpu->mf); }                                        // PHA
  else if constexpr (Op == 0xda) { cpu_pushReg(cpu, cpu->x, cpu->xf); }                                        // PHX
  else if constexpr (Op == 0x5a) { cpu_pushReg(cpu, cpu->y, cpu->xf); }                                        // PHY
  else if constexpr (Op == 0x28) {  // PLP
    cpu_idle(cpu);
    cpu_idle(cpu);
    cpu_checkInt(cpu);
    cpu_setFlags(cpu, cpu_pullByte(cpu));
  }
  else if constexpr (Op == 0x68) { cpu_setA(cpu, cpu_pullReg(cpu, cpu->mf)); }             // PLA
  else if constexpr (Op == 0xfa) { cpu_setIndex(cpu, &cpu->x, cpu_pullReg(cpu, cpu->xf)); }  // PLX
  else if constexpr (Op == 0x7a) { cpu_setIndex(cpu, &cpu->y, cpu_pullReg(cpu, cpu->xf)); }  // PLY
  else if constexpr (Op == 0xab) {  // PLB
    cpu->db = cpu_pullReg(cpu, true);
    cpu_setZN(cpu, cpu->db, true);
  }
  else if constexpr (Op == 0x2b) {  // PLD
    cpu->dp = cpu_pullReg(cpu, false);
    cpu_setZN(cpu, cpu->dp, false);
  }
  else if constexpr (Op == 0xf4) { cpu_pushWord(cpu, f.f16(cpu, false), true); }  // PEA
  else if constexpr (Op == 0xd4) {  // PEI
    uint32_t low;
    uint32_t high = cpu_adrDp(cpu, f, &low);
    cpu_pushWord(cpu, cpu_readWord(cpu, low, high, false), true);
  }
  else if constexpr (Op == 0x62) {  // PER
    uint16_t offset = f.f16(cpu, false);
    cpu_idle(cpu);
    cpu_pushWord(cpu, cpu->pc + offset, true);
  }
  // Jumps, calls and returns
  else if constexpr (Op == 0x20) {  // JSR abs
    uint16_t target = f.f16(cpu, false);
    cpu_idle(cpu);
    cpu_pushWord(cpu, cpu->pc - 1, true);
    cpu->pc = target;
  }
  else if constexpr (Op == 0xfc) {  // JSR (abs,X): the return address is pushed before the high byte is fetched
    uint8_t low = f.f8(cpu);
    cpu_pushWord(cpu, f.pc(cpu), false);
    uint16_t adr = low | (f.f8(cpu) << 8);
    cpu_idle(cpu);
    uint32_t bank = uint32_t(cpu->k) << 16;
    cpu->pc = cpu_readWord(cpu, bank | uint16_t(adr + cpu->x), bank | uint16_t(adr + cpu->x + 1), true);
  }
  else if constexpr (Op == 0x22) {  // JSL
    uint16_t target = f.f16(cpu, false);
    cpu_pushByte(cpu, cpu->k);
    cpu_idle(cpu);
    uint8_t bank = f.f8(cpu);
    cpu_pushWord(cpu, cpu->pc - 1, true);
    cpu->pc = target;
    cpu->k = bank;
  }
  else if constexpr (Op == 0x4c) { cpu->pc = f.f16(cpu, true); }  // JMP abs
  else if constexpr (Op == 0x5c) {  // JML long
    uint16_t target = f.f16(cpu, false);
    cpu_checkInt(cpu);
    cpu->k = f.f8(cpu);
    cpu->pc = target;
  }
  else if constexpr (Op == 0x6c) {  // JMP (abs): the pointer lives in bank 0
    uint16_t adr = f.f16(cpu, false);
    cpu->pc = cpu_readWord(cpu, adr, uint16_t(adr + 1), true);
  }
  else if constexpr (Op == 0x7c) {  // JMP (abs,X): the table lives in bank K
    uint16_t adr = f.f16(cpu, false);
    cpu_idle(cpu);
    uint32_t bank = uint32_t(cpu->k) << 16;
    cpu->pc = cpu_readWord(cpu, bank | uint16_t(adr + cpu->x), bank | uint16_t(adr + cpu->x + 1), true);
  }
  else if constexpr (Op == 0xdc) {  // JML [abs]: the pointer lives in bank 0
    uint16_t adr = f.f16(cpu, false);
    uint16_t target = cpu_readWord(cpu, adr, uint16_t(adr + 1), false);
    cpu_checkInt(cpu);
    cpu->k = cpu_read(cpu, uint16_t(adr + 2));
    cpu->pc = target;
  }
  else if constexpr (Op == 0x60) {  // RTS
    cpu_idle(cpu);
    cpu_idle(cpu);
    cpu->pc = cpu_pullWord(cpu, false) + 1;
    cpu_checkInt(cpu);
    cpu_idle(cpu);
  }
  else if constexpr (Op == 0x6b) {  // RTL
    cpu_idle(cpu);
    cpu_idle(cpu);
    cpu->pc = cpu_pullWord(cpu, false) + 1;
    cpu_checkInt(cpu);
    cpu->k = cpu_pullByte(cpu);
  }
  else if constexpr (Op == 0x40) {  // RTI: K is pulled in emulation mode too
    cpu_idle(cpu);
    cpu_idle(cpu);
    cpu_setFlags(cpu, cpu_pullByte(cpu));
    cpu->pc = cpu_pullWord(cpu, false);
    cpu_checkInt(cpu);
    cpu->k = cpu_pullByte(cpu);
  }
  else if constexpr (Op == 0x82) {  // BRL
    uint16_t offset = f.f16(cpu, false);
    cpu->pc += offset;
    cpu_checkInt(cpu);
    cpu_idle(cpu);
  }
  else if constexpr (Op == 0x00) { cpu_software(cpu, f, 0xffe6); }  // BRK
  else if constexpr (Op == 0x02) { cpu_software(cpu, f, 0xffe4); }  // COP
  // Mode and miscellany
  else if constexpr (Op == 0xc2 || Op == 0xe2) {  // REP, SEP
    uint8_t mask = f.f8(cpu);
    cpu_checkInt(cpu);
    cpu_setFlags(cpu, Op == 0xc2 ? (cpu_getFlags(cpu) & ~mask) : (cpu_getFlags(cpu) | mask));
    cpu_idle(cpu);
  }
  else if constexpr (Op == 0xeb) {  // XBA
    cpu->a = (cpu->a >> 8) | (cpu->a << 8);
    cpu_setZN(cpu, cpu->a, true);
    cpu_idle(cpu);
    cpu_checkInt(cpu);
    cpu_idle(cpu);
  }
  else if constexpr (Op == 0xcb) { cpu->waiting = true; cpu_idle(cpu); cpu_idle(cpu); }  // WAI
  else if constexpr (Op == 0xdb) { cpu->stopped = true; cpu_idle(cpu); cpu_idle(cpu); }  // STP
  else if constexpr (Op == 0x42) { cpu_checkInt(cpu); f.f8(cpu); }                        // WDM
  else if constexpr (Op == 0x89) {  // BIT #imm: only z
    uint16_t value;
    if (cpu->mf) {
      cpu_checkInt(cpu);
      value = f.f8(cpu);
      cpu->z = (value & cpu->a & 0xff) == 0;
    } else {
      value = f.f16(cpu, true);
      cpu->z = (value & cpu->a) == 0;
    }
  }
  else if constexpr (Op == 0x54) { cpu_blockMove(cpu, f, 1); }   // MVN
  else if constexpr (Op == 0x44) { cpu_blockMove(cpu, f, -1); }  // MVP
  else static_assert(Op < 0, "opcode without a body");
}
