/*
 * Interprets the SPC700, the 8-bit processor of the SNES sound unit, one instruction per call of
 * spc_runOpcode. Memory and time are reached through the three handlers given to spc_init, so the
 * sequence of read, write and idle calls is the instruction's timing as well as its effect. An
 * opcode case first lets an addressing helper fetch the operand bytes and yield an address, then
 * hands that address to an operation helper that does the data access and sets the flags. The
 * registers, flags, stopped and resetWanted in Spc are the whole processor state between calls. A
 * reset is only requested by spc_reset and is carried out by the next spc_runOpcode.
 */
#include "snes/spc.h"

#include <cstdlib>

#include "snes/statehandler.h"

// The zeroed state has resetWanted false, so spc_reset has to come before the first spc_runOpcode;
// otherwise execution would begin at address 0 instead of at the reset vector. The mem pointer is
// kept as given, passed back to the handlers, and not freed by spc_free.
Spc* spc_init(void* mem, SpcReadHandler read, SpcWriteHandler write, SpcIdleHandler idle) {
  Spc* spc = static_cast<Spc*>(std::calloc(1, sizeof(Spc)));
  spc->mem = mem;
  spc->read = read;
  spc->write = write;
  spc->idle = idle;
  return spc;
}

void spc_free(Spc* spc) { std::free(spc); }

// A soft reset keeps registers and flags, while a hard one zeroes them first. Both wake a stopped
// processor, and both leave the loading of pc to spc_runOpcode, because that takes bus cycles.
void spc_reset(Spc* spc, bool hard) {
  if (hard) {
    spc->a = spc->x = spc->y = spc->sp = 0;
    spc->pc = 0;
    spc->c = spc->z = spc->v = spc->n = spc->i = spc->h = spc->p = spc->b = false;
  }
  spc->stopped = false;
  spc->resetWanted = true;
}

// One routine serves both saving and loading, with the direction held in sh, so the order of these
// calls is the stream layout. Reordering or adding a field changes that layout and makes older
// streams unreadable. The handlers and mem are left out because they belong to the running
// process.
void spc_handleState(Spc* spc, StateHandler* sh) {
  sh_handleBools(sh, &spc->c, &spc->z, &spc->v, &spc->n, &spc->i, &spc->h, &spc->p, &spc->b,
                 &spc->stopped, &spc->resetWanted, nullptr);
  sh_handleBytes(sh, &spc->a, &spc->x, &spc->y, &spc->sp, nullptr);
  sh_handleWords(sh, &spc->pc, nullptr);
}

// Packs the flags as N V P B H I Z C from bit 7 down to bit 0. With only n and c set the result is
// 0x81. spc_setFlags must keep the same bit order, since pushed flags come back through it.
uint8_t spc_getFlags(const Spc* spc) {
  return uint8_t(spc->n << 7 | spc->v << 6 | spc->p << 5 | spc->b << 4 | spc->h << 3 |
                 spc->i << 2 | spc->z << 1 | spc->c);
}

// Replaces all eight flags at once, p included, so a pull of the flags can also move the direct
// page for the instructions that follow.
void spc_setFlags(Spc* spc, uint8_t value) {
  spc->n = value & 0x80;
  spc->v = value & 0x40;
  spc->p = value & 0x20;
  spc->b = value & 0x10;
  spc->h = value & 0x08;
  spc->i = value & 0x04;
  spc->z = value & 0x02;
  spc->c = value & 0x01;
}

// ---- primitives: one bus cycle per read, write or idle ----

static inline uint8_t spc_read(Spc* spc, uint16_t adr) { return spc->read(spc->mem, adr); }
static inline void spc_write(Spc* spc, uint16_t adr, uint8_t val) { spc->write(spc->mem, adr, val); }
// The second handler argument tells an ordinary internal cycle (false) from one spent while the
// processor is stopped (true).
static inline void spc_idle(Spc* spc) { spc->idle(spc->mem, false); }
static inline void spc_idleWait(Spc* spc) { spc->idle(spc->mem, true); }
static inline uint8_t spc_readOpcode(Spc* spc) { return spc_read(spc, spc->pc++); }
// The low byte is fetched in its own statement because the operands of | have no fixed evaluation
// order, and both fetches advance pc.
static inline uint16_t spc_readOpcodeWord(Spc* spc) {
  uint8_t low = spc_readOpcode(spc);
  return uint16_t(low | spc_readOpcode(spc) << 8);
}
// Takes both addresses instead of adding 1 itself, so that a caller can wrap the high byte within
// the direct page or across the full 16 bits.
static inline uint16_t spc_readWord(Spc* spc, uint16_t adrl, uint16_t adrh) {
  uint8_t low = spc_read(spc, adrl);
  return uint16_t(low | spc_read(spc, adrh) << 8);
}
// A discarded read of the next instruction byte, pc unchanged.
static inline void spc_readPc(Spc* spc) { spc_read(spc, spc->pc); }
// The stack lives in 0x100-0x1FF and sp names the next free slot. As sp is 8 bits wide, a push at
// sp 0x00 writes 0x100 and continues at 0x1FF without leaving the page.
static inline void spc_pushByte(Spc* spc, uint8_t val) { spc_write(spc, 0x100 | spc->sp--, val); }
static inline uint8_t spc_pullByte(Spc* spc) { return spc_read(spc, 0x100 | ++spc->sp); }
// High byte first, so the word lies in memory low byte first and spc_pullWord gets the low byte
// back first.
static inline void spc_pushWord(Spc* spc, uint16_t val) {
  spc_pushByte(spc, uint8_t(val >> 8));
  spc_pushByte(spc, uint8_t(val));
}
static inline uint16_t spc_pullWord(Spc* spc) {
  uint8_t low = spc_pullByte(spc);
  return uint16_t(low | spc_pullByte(spc) << 8);
}
// Callers pass the final 8-bit result. Carry, overflow and half carry are left alone, which is why
// moves and increments can share this.
static inline void spc_setZN(Spc* spc, uint8_t val) {
  spc->z = val == 0;
  spc->n = val & 0x80;
}
// The p flag selects page 0 or page 1, and the mask keeps an indexed offset inside that page:
// offset 0xF0 plus index 0x20 gives 0x10, not 0x110.
static inline uint16_t spc_dp(const Spc* spc, unsigned offset) {
  return uint16_t(spc->p << 8 | (offset & 0xFF));
}
// Must run after the offset byte has been fetched, since the signed offset counts from the
// following instruction. In a two-byte branch, offset 0xFE is -2 and jumps back to the branch
// itself. The two idle cycles are spent only when the branch is taken.
static inline void spc_doBranch(Spc* spc, uint8_t offset, bool check) {
  if (check) {
    spc_idle(spc);
    spc_idle(spc);
    spc->pc = uint16_t(spc->pc + int8_t(offset));
  }
}

// ---- addressing modes ----

static inline uint16_t spc_adrDp(Spc* spc) { return spc_dp(spc, spc_readOpcode(spc)); }
static inline uint16_t spc_adrAbs(Spc* spc) { return spc_readOpcodeWord(spc); }
// The instruction has no operand byte, so the cycle that would fetch one becomes a discarded read.
static inline uint16_t spc_adrInd(Spc* spc) {
  spc_readPc(spc);
  return spc_dp(spc, spc->x);
}
// X is added before the pointer is read. Both pointer bytes wrap within the direct page: if op + x
// is 0xFF, the high byte comes from offset 0x00 of the same page.
static inline uint16_t spc_adrIdx(Spc* spc) {
  uint8_t op = spc_readOpcode(spc);
  spc_idle(spc);
  return spc_readWord(spc, spc_dp(spc, op + spc->x), spc_dp(spc, op + spc->x + 1));
}
// Yields the address of the immediate byte and steps pc over it. The operation then reads it like
// other memory, so immediate forms need no operation helpers of their own.
static inline uint16_t spc_adrImm(Spc* spc) { return spc->pc++; }
static inline uint16_t spc_adrDpx(Spc* spc) {
  uint8_t op = spc_readOpcode(spc);
  spc_idle(spc);
  return spc_dp(spc, op + spc->x);
}
static inline uint16_t spc_adrDpy(Spc* spc) {
  uint8_t op = spc_readOpcode(spc);
  spc_idle(spc);
  return spc_dp(spc, op + spc->y);
}
static inline uint16_t spc_adrAbx(Spc* spc) {
  uint16_t adr = spc_readOpcodeWord(spc);
  spc_idle(spc);
  return uint16_t(adr + spc->x);
}
static inline uint16_t spc_adrAby(Spc* spc) {
  uint16_t adr = spc_readOpcodeWord(spc);
  spc_idle(spc);
  return uint16_t(adr + spc->y);
}
// Unlike spc_adrIdx, the index is added to the pointer after it is read, so the result may cross
// pages and wraps only at 16 bits.
static inline uint16_t spc_adrIdy(Spc* spc) {
  uint8_t op = spc_readOpcode(spc);
  uint16_t pointer = spc_readWord(spc, spc_dp(spc, op), spc_dp(spc, op + 1));
  spc_idle(spc);
  return uint16_t(pointer + spc->y);
}
// The source offset precedes the destination offset in the instruction, and the source data is
// read before the second offset is fetched. Swapping these steps would exchange the operands or
// change the bus order.
static inline uint16_t spc_adrDpDp(Spc* spc, uint8_t* src) {
  uint8_t srcOffset = spc_readOpcode(spc);
  *src = spc_read(spc, spc_dp(spc, srcOffset));
  return spc_dp(spc, spc_readOpcode(spc));
}
static inline uint16_t spc_adrDpImm(Spc* spc, uint8_t* src) {
  *src = spc_readOpcode(spc);
  return spc_dp(spc, spc_readOpcode(spc));
}
// Y addresses the source and X the destination, both within the direct page.
static inline uint16_t spc_adrIndInd(Spc* spc, uint8_t* src) {
  spc_readPc(spc);
  *src = spc_read(spc, spc_dp(spc, spc->y));
  return spc_dp(spc, spc->x);
}
// Splits the operand word into a 13-bit address and a bit number in the top three bits: 0x6005
// means bit 3 of address 0x0005.
static inline uint8_t spc_adrAbsBit(Spc* spc, uint16_t* adr) {
  uint16_t operand = spc_readOpcodeWord(spc);
  *adr = operand & 0x1FFF;
  return uint8_t(operand >> 13);
}
// Returns the address of the high byte and stores that of the low byte through the pointer. For
// offset 0xFF the high byte is at offset 0x00 of the same page.
static inline uint16_t spc_adrDpWord(Spc* spc, uint16_t* low) {
  uint8_t op = spc_readOpcode(spc);
  *low = spc_dp(spc, op);
  return spc_dp(spc, op + 1);
}
// The address uses X before the increment, and X wraps from 0xFF to 0x00, staying in the page.
static inline uint16_t spc_adrIndP(Spc* spc) {
  spc_readPc(spc);
  return spc_dp(spc, spc->x++);
}

// ---- operations ----

static inline uint8_t spc_adcValue(Spc* spc, uint8_t reg, uint8_t value) {
  // Overflow is set when both operands share a sign that the result lacks, and h is the carry out
  // of bit 3. The old carry is needed for both r and h, so c may be overwritten only after them.
  // Example: 0x7F + 0x01 with c clear gives 0x80 with v, h and n set.
  int r = reg + value + spc->c;
  spc->v = (~(reg ^ value) & (value ^ r) & 0x80) != 0;
  spc->h = (reg & 0x0F) + (value & 0x0F) + spc->c > 0x0F;
  spc->c = r > 0xFF;
  spc_setZN(spc, uint8_t(r));
  return uint8_t(r);
}
// Subtracts by adding the complement plus 1, ignoring the incoming carry and leaving v and h
// untouched. Carry ends up set when reg >= value: 0x05 against 0x07 sums to 0xFE, so c is clear
// and n is set.
static inline uint8_t spc_cmpValue(Spc* spc, uint8_t reg, uint8_t value) {
  int r = reg + (value ^ 0xFF) + 1;
  spc->c = r > 0xFF;
  spc_setZN(spc, uint8_t(r));
  return uint8_t(r);
}

static inline void spc_or(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->a |= spc_read(spc, adr)); }
static inline void spc_and(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->a &= spc_read(spc, adr)); }
static inline void spc_eor(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->a ^= spc_read(spc, adr)); }
static inline void spc_adc(Spc* spc, uint16_t adr) { spc->a = spc_adcValue(spc, spc->a, spc_read(spc, adr)); }
// Subtraction is addition of the complement, so a set carry means no borrow: 0x05 - 0x03 with c
// set is 0x05 + 0xFC + 1 = 0x102, which leaves 0x02 and c set.
static inline void spc_sbc(Spc* spc, uint16_t adr) {
  spc->a = spc_adcValue(spc, spc->a, spc_read(spc, adr) ^ 0xFF);
}
static inline void spc_cmp(Spc* spc, uint16_t adr) { spc_cmpValue(spc, spc->a, spc_read(spc, adr)); }
static inline void spc_cmpx(Spc* spc, uint16_t adr) { spc_cmpValue(spc, spc->x, spc_read(spc, adr)); }
static inline void spc_cmpy(Spc* spc, uint16_t adr) { spc_cmpValue(spc, spc->y, spc_read(spc, adr)); }

// In the memory forms the value is the source operand already read by the addressing helper. The
// destination is read once and written once, even if the result equals what was there.
static inline void spc_orm(Spc* spc, uint16_t dst, uint8_t value) {
  uint8_t r = spc_read(spc, dst) | value;
  spc_write(spc, dst, r);
  spc_setZN(spc, r);
}
static inline void spc_andm(Spc* spc, uint16_t dst, uint8_t value) {
  uint8_t r = spc_read(spc, dst) & value;
  spc_write(spc, dst, r);
  spc_setZN(spc, r);
}
static inline void spc_eorm(Spc* spc, uint16_t dst, uint8_t value) {
  uint8_t r = spc_read(spc, dst) ^ value;
  spc_write(spc, dst, r);
  spc_setZN(spc, r);
}
static inline void spc_adcm(Spc* spc, uint16_t dst, uint8_t value) {
  spc_write(spc, dst, spc_adcValue(spc, spc_read(spc, dst), value));
}
static inline void spc_sbcm(Spc* spc, uint16_t dst, uint8_t value) {
  spc_write(spc, dst, spc_adcValue(spc, spc_read(spc, dst), value ^ 0xFF));
}
// A compare has nothing to write back, so an idle cycle takes the place of the write in the
// sibling operations and the length stays equal.
static inline void spc_cmpm(Spc* spc, uint16_t dst, uint8_t value) {
  spc_cmpValue(spc, spc_read(spc, dst), value);
  spc_idle(spc);
}

static inline void spc_mov(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->a = spc_read(spc, adr)); }
static inline void spc_movx(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->x = spc_read(spc, adr)); }
static inline void spc_movy(Spc* spc, uint16_t adr) { spc_setZN(spc, spc->y = spc_read(spc, adr)); }
// The read before the store is discarded, but it costs a cycle and reaches the read handler, so it
// cannot be dropped as dead code. Stores set no flags.
static inline void spc_movs(Spc* spc, uint16_t adr) {
  spc_read(spc, adr);
  spc_write(spc, adr, spc->a);
}
static inline void spc_movsx(Spc* spc, uint16_t adr) {
  spc_read(spc, adr);
  spc_write(spc, adr, spc->x);
}
static inline void spc_movsy(Spc* spc, uint16_t adr) {
  spc_read(spc, adr);
  spc_write(spc, adr, spc->y);
}

static inline uint8_t spc_aslValue(Spc* spc, uint8_t v) {
  spc->c = v & 0x80;
  v = uint8_t(v << 1);
  spc_setZN(spc, v);
  return v;
}
static inline uint8_t spc_lsrValue(Spc* spc, uint8_t v) {
  spc->c = v & 1;
  v >>= 1;
  spc_setZN(spc, v);
  return v;
}
// The old carry has to be saved before bit 7 replaces it. Example: 0x80 with c set becomes 0x01,
// and c stays set.
static inline uint8_t spc_rolValue(Spc* spc, uint8_t v) {
  bool carry = spc->c;
  spc->c = v & 0x80;
  v = uint8_t(v << 1 | carry);
  spc_setZN(spc, v);
  return v;
}
// Mirror image of spc_rolValue: the saved carry enters at bit 7 and bit 0 leaves into c.
static inline uint8_t spc_rorValue(Spc* spc, uint8_t v) {
  bool carry = spc->c;
  spc->c = v & 1;
  v = uint8_t(v >> 1 | carry << 7);
  spc_setZN(spc, v);
  return v;
}
// Wraps from 0xFF to 0x00 without touching carry, so a carry chain survives loop counting.
static inline uint8_t spc_incValue(Spc* spc, uint8_t v) {
  spc_setZN(spc, ++v);
  return v;
}
static inline uint8_t spc_decValue(Spc* spc, uint8_t v) {
  spc_setZN(spc, --v);
  return v;
}

// Builds the memory form from the value form. The read is nested in the argument of the write, so
// it necessarily happens first.
#define SPC_RMW(name, fn)                                           \
  static inline void name(Spc* spc, uint16_t adr) {                 \
    spc_write(spc, adr, fn(spc, spc_read(spc, adr)));               \
  }
SPC_RMW(spc_asl, spc_aslValue)
SPC_RMW(spc_lsr, spc_lsrValue)
SPC_RMW(spc_rol, spc_rolValue)
SPC_RMW(spc_ror, spc_rorValue)
SPC_RMW(spc_inc, spc_incValue)
SPC_RMW(spc_dec, spc_decValue)
#undef SPC_RMW

// Register forms of the shifts and increments: a discarded read, then the operation.
static inline void spc_regOp(Spc* spc, uint8_t* reg, uint8_t (*fn)(Spc*, uint8_t)) {
  spc_readPc(spc);
  *reg = fn(spc, *reg);
}

// The value is passed in by copy before the discarded read. Z and N follow it, which is why the
// move into sp, which sets no flags, is written out separately.
static inline void spc_movReg(Spc* spc, uint8_t* dst, uint8_t value) {
  spc_readPc(spc);
  *dst = value;
  spc_setZN(spc, value);
}

// The offset byte is consumed whether or not the branch is taken; otherwise a branch not taken
// would run its offset as an opcode.
static inline void spc_branch(Spc* spc, bool check) {
  uint8_t offset = spc_readOpcode(spc);
  spc_doBranch(spc, offset, check);
}

static inline void spc_flagOp(Spc* spc) { spc_readPc(spc); }

static inline uint16_t spc_ya(const Spc* spc) { return uint16_t(spc->y << 8 | spc->a); }
static inline void spc_setYa(Spc* spc, uint16_t value) {
  spc->a = uint8_t(value);
  spc->y = uint8_t(value >> 8);
}

// Ignores the incoming carry in both directions, unlike the 8-bit forms. Subtraction complements
// the value and adds 1, and h is the carry out of bit 11. Example: 0x1000 - 0x0001 becomes 0x1000
// + 0xFFFE + 1 = 0x10FFF, so YA is 0x0FFF with c set and h clear. Z and N cover all 16 bits.
static void spc_addw(Spc* spc, uint16_t value, bool subtract) {
  uint16_t ya = spc_ya(spc);
  int carryIn = 0;
  if (subtract) {
    value ^= 0xFFFF;
    carryIn = 1;
  }
  int r = ya + value + carryIn;
  spc->v = (~(ya ^ value) & (value ^ r) & 0x8000) != 0;
  spc->h = (ya & 0x0FFF) + (value & 0x0FFF) + carryIn > 0x0FFF;
  spc->c = r > 0xFFFF;
  spc->z = (r & 0xFFFF) == 0;
  spc->n = r & 0x8000;
  spc_setYa(spc, uint16_t(r));
}

// Corrects a binary sum to two decimal digits, upper digit first, because the test against 0x99
// needs the unadjusted value. Example: 0x15 + 0x27 leaves 0x3C, and the low digit correction makes
// it 0x42. Carry can be set here but is not cleared.
static void spc_daa(Spc* spc) {
  if (spc->a > 0x99 || spc->c) {
    spc->a += 0x60;
    spc->c = true;
  }
  if ((spc->a & 0x0F) > 9 || spc->h) spc->a += 6;
  spc_setZN(spc, spc->a);
}

// Counterpart for subtraction, where a clear c or h stands for a borrow. Example: 0x42 - 0x15
// leaves 0x2D with c set and h clear, and subtracting 6 gives 0x27.
static void spc_das(Spc* spc) {
  if (spc->a > 0x99 || !spc->c) {
    spc->a -= 0x60;
    spc->c = false;
  }
  if ((spc->a & 0x0F) > 9 || !spc->h) spc->a -= 6;
  spc_setZN(spc, spc->a);
}

// 17-bit restoring division, bit for bit; a zero divisor or an overflowing quotient yields
// what the iterations produce.
static void spc_div(Spc* spc) {
  // Taken from the original low digits of Y and X, so it must precede the overwriting of Y below.
  spc->h = (spc->y & 0x0F) >= (spc->x & 0x0F);
  uint32_t w = spc_ya(spc);
  // The divisor is aligned above the nine quotient bits that the loop shifts in. Its low nine bits
  // are zero, so subtracting it cannot disturb them.
  uint32_t d = uint32_t(spc->x) << 9;
  for (int k = 0; k < 9; k++) {
    w <<= 1;
    // The bit pushed out of the 17-bit value re-enters at bit 0, where the compare may toggle it.
    // The outcome decides the subtraction and stays behind as a quotient bit.
    if (w & 0x20000) w = (w & 0x1FFFF) | 1;
    if (w >= d) w ^= 1;
    if (w & 1) w = (w - d) & 0x1FFFF;
  }
  // The low eight quotient bits go to A, the ninth to v, and the remainder above them to Y. For YA
  // = 100 and X = 7 the loop ends with w = 0x40E, giving A = 14, Y = 2 and v clear.
  spc->a = uint8_t(w);
  spc->y = uint8_t(w >> 9);
  spc->v = w & 0x100;
  spc_setZN(spc, spc->a);
}

// The memory-bit operations on a 13-bit address: combine the carry with the bit.
static inline bool spc_memBit(Spc* spc, uint16_t* adr, uint8_t* value) {
  uint8_t bit = spc_adrAbsBit(spc, adr);
  *value = spc_read(spc, *adr);
  return (*value >> bit) & 1;
}

// The vectors run downwards from 0xFFDE: n = 0 uses 0xFFDE and n = 15 uses 0xFFC0. The pushed pc
// already points behind the one-byte instruction, so RET resumes there.
static void spc_tcall(Spc* spc, int n) {
  spc_readPc(spc);
  spc_idle(spc);
  spc_pushWord(spc, spc->pc);
  spc_idle(spc);
  uint16_t vector = uint16_t(0xFFDE - 2 * n);
  spc->pc = spc_readWord(spc, vector, uint16_t(vector + 1));
}

void spc_runOpcode(Spc* spc) {
  // Tested before stopped, and it uses up the whole call: the first instruction at the new pc runs
  // only on the next one.
  if (spc->resetWanted) {
    spc->resetWanted = false;
    spc_readPc(spc);
    spc_readPc(spc);
    // The stack slots are read rather than written, so sp falls by three while memory stays as it
    // was. After a hard reset sp goes from 0x00 to 0xFD.
    for (int k = 0; k < 3; k++) spc_read(spc, 0x100 | spc->sp--);
    spc_idle(spc);
    spc->i = false;
    spc->pc = spc_readWord(spc, 0xFFFE, 0xFFFF);
    return;
  }
  // Spends one waiting cycle per call, so the caller's clock keeps advancing while no instruction
  // is fetched.
  if (spc->stopped) {
    spc_idleWait(spc);
    return;
  }
  spc_doOpcode(spc, spc_readOpcode(spc));
}

// Expects the opcode byte to have been fetched already, with pc on the byte after it. Calling this
// directly skips the reset and stopped checks of spc_runOpcode.
void spc_doOpcode(Spc* spc, uint8_t opcode) {
  uint8_t src;
  uint16_t adr, low;
  switch (opcode) {
    // ---- OR, AND, EOR, CMP, ADC, SBC ----
#define SPC_ALU(base, op, opm)                                                   \
    case base + 0x04: op(spc, spc_adrDp(spc)); break;                             \
    case base + 0x05: op(spc, spc_adrAbs(spc)); break;                            \
    case base + 0x06: op(spc, spc_adrInd(spc)); break;                            \
    case base + 0x07: op(spc, spc_adrIdx(spc)); break;                            \
    case base + 0x08: op(spc, spc_adrImm(spc)); break;                            \
    case base + 0x09: adr = spc_adrDpDp(spc, &src); opm(spc, adr, src); break;    \
    case base + 0x14: op(spc, spc_adrDpx(spc)); break;                            \
    case base + 0x15: op(spc, spc_adrAbx(spc)); break;                            \
    case base + 0x16: op(spc, spc_adrAby(spc)); break;                            \
    case base + 0x17: op(spc, spc_adrIdy(spc)); break;                            \
    case base + 0x18: adr = spc_adrDpImm(spc, &src); opm(spc, adr, src); break;   \
    case base + 0x19: adr = spc_adrIndInd(spc, &src); opm(spc, adr, src); break;
    // The base selects the operation and the low five bits the addressing mode, so 0x88 is the
    // immediate form of the 0x80 group. In the two-operand forms the address is computed in a
    // separate statement, because C++ does not fix argument order and src could otherwise be
    // copied before it is filled in.
    SPC_ALU(0x00, spc_or, spc_orm)
    SPC_ALU(0x20, spc_and, spc_andm)
    SPC_ALU(0x40, spc_eor, spc_eorm)
    SPC_ALU(0x60, spc_cmp, spc_cmpm)
    SPC_ALU(0x80, spc_adc, spc_adcm)
    SPC_ALU(0xA0, spc_sbc, spc_sbcm)
#undef SPC_ALU

    // ---- moves into A, X, Y ----
    case 0xE4: spc_mov(spc, spc_adrDp(spc)); break;
    case 0xF4: spc_mov(spc, spc_adrDpx(spc)); break;
    case 0xE5: spc_mov(spc, spc_adrAbs(spc)); break;
    case 0xF5: spc_mov(spc, spc_adrAbx(spc)); break;
    case 0xE6: spc_mov(spc, spc_adrInd(spc)); break;
    case 0xF6: spc_mov(spc, spc_adrAby(spc)); break;
    case 0xE7: spc_mov(spc, spc_adrIdx(spc)); break;
    case 0xF7: spc_mov(spc, spc_adrIdy(spc)); break;
    case 0xE8: spc_mov(spc, spc_adrImm(spc)); break;
    case 0xF8: spc_movx(spc, spc_adrDp(spc)); break;
    case 0xF9: spc_movx(spc, spc_adrDpy(spc)); break;
    case 0xE9: spc_movx(spc, spc_adrAbs(spc)); break;
    case 0xCD: spc_movx(spc, spc_adrImm(spc)); break;
    case 0xEB: spc_movy(spc, spc_adrDp(spc)); break;
    case 0xFB: spc_movy(spc, spc_adrDpx(spc)); break;
    case 0xEC: spc_movy(spc, spc_adrAbs(spc)); break;
    case 0x8D: spc_movy(spc, spc_adrImm(spc)); break;

    // ---- stores ----
    case 0xC4: spc_movs(spc, spc_adrDp(spc)); break;
    case 0xD4: spc_movs(spc, spc_adrDpx(spc)); break;
    case 0xC5: spc_movs(spc, spc_adrAbs(spc)); break;
    case 0xD5: spc_movs(spc, spc_adrAbx(spc)); break;
    case 0xC6: spc_movs(spc, spc_adrInd(spc)); break;
    case 0xD6: spc_movs(spc, spc_adrAby(spc)); break;
    case 0xC7: spc_movs(spc, spc_adrIdx(spc)); break;
    case 0xD7: spc_movs(spc, spc_adrIdy(spc)); break;
    case 0xD8: spc_movsx(spc, spc_adrDp(spc)); break;
    case 0xD9: spc_movsx(spc, spc_adrDpy(spc)); break;
    case 0xC9: spc_movsx(spc, spc_adrAbs(spc)); break;
    case 0xCB: spc_movsy(spc, spc_adrDp(spc)); break;
    case 0xDB: spc_movsy(spc, spc_adrDpx(spc)); break;
    case 0xCC: spc_movsy(spc, spc_adrAbs(spc)); break;
    case 0x8F:  // MOV dp,#imm reads its destination once before writing it
      adr = spc_adrDpImm(spc, &src);
      spc_read(spc, adr);
      spc_write(spc, adr, src);
      break;
    // Unlike the immediate form above, this one does not read the destination first.
    case 0xFA:  // MOV dp,dp
      adr = spc_adrDpDp(spc, &src);
      spc_write(spc, adr, src);
      break;
    case 0xAF:  // MOV (X)+,A
      // The cycle before the write is idle here, not a read of the target as in the other stores
      // from A.
      adr = spc_adrIndP(spc);
      spc_idle(spc);
      spc_write(spc, adr, spc->a);
      break;
    case 0xBF:  // MOV A,(X)+
      adr = spc_adrIndP(spc);
      spc->a = spc_read(spc, adr);
      spc_idle(spc);
      spc_setZN(spc, spc->a);
      break;

    // ---- register transfers ----
    case 0x5D: spc_movReg(spc, &spc->x, spc->a); break;
    case 0x7D: spc_movReg(spc, &spc->a, spc->x); break;
    case 0xDD: spc_movReg(spc, &spc->a, spc->y); break;
    case 0xFD: spc_movReg(spc, &spc->y, spc->a); break;
    case 0x9D: spc_movReg(spc, &spc->x, spc->sp); break;
    case 0xBD:  // MOV SP,X sets no flags
      spc_readPc(spc);
      spc->sp = spc->x;
      break;

    // ---- index compares ----
    case 0xC8: spc_cmpx(spc, spc_adrImm(spc)); break;
    case 0x3E: spc_cmpx(spc, spc_adrDp(spc)); break;
    case 0x1E: spc_cmpx(spc, spc_adrAbs(spc)); break;
    case 0xAD: spc_cmpy(spc, spc_adrImm(spc)); break;
    case 0x7E: spc_cmpy(spc, spc_adrDp(spc)); break;
    case 0x5E: spc_cmpy(spc, spc_adrAbs(spc)); break;

    // ---- shifts, rotates, increments ----
#define SPC_SHIFT(base, op, fn)                                \
    case base + 0x0B: op(spc, spc_adrDp(spc)); break;          \
    case base + 0x1B: op(spc, spc_adrDpx(spc)); break;         \
    case base + 0x0C: op(spc, spc_adrAbs(spc)); break;         \
    case base + 0x1C: spc_regOp(spc, &spc->a, fn); break;
    // The op argument is the memory form and fn the matching value form for A; they must name the
    // same operation. The 0xA0 row, for example, makes 0xBC an increment of A.
    SPC_SHIFT(0x00, spc_asl, spc_aslValue)
    SPC_SHIFT(0x20, spc_rol, spc_rolValue)
    SPC_SHIFT(0x40, spc_lsr, spc_lsrValue)
    SPC_SHIFT(0x60, spc_ror, spc_rorValue)
    SPC_SHIFT(0x80, spc_dec, spc_decValue)
    SPC_SHIFT(0xA0, spc_inc, spc_incValue)
#undef SPC_SHIFT
    case 0x1D: spc_regOp(spc, &spc->x, spc_decValue); break;
    case 0x3D: spc_regOp(spc, &spc->x, spc_incValue); break;
    case 0xDC: spc_regOp(spc, &spc->y, spc_decValue); break;
    case 0xFC: spc_regOp(spc, &spc->y, spc_incValue); break;

    // ---- branches ----
    case 0x10: spc_branch(spc, !spc->n); break;
    case 0x30: spc_branch(spc, spc->n); break;
    case 0x50: spc_branch(spc, !spc->v); break;
    case 0x70: spc_branch(spc, spc->v); break;
    case 0x90: spc_branch(spc, !spc->c); break;
    case 0xB0: spc_branch(spc, spc->c); break;
    case 0xD0: spc_branch(spc, !spc->z); break;
    case 0xF0: spc_branch(spc, spc->z); break;
    case 0x2F: spc_branch(spc, true); break;
    // The top three opcode bits give the bit number, and bit 4 selects branching on a clear bit.
    // Opcode 0x73 therefore branches when bit 3 is clear. The data is read before the offset is
    // fetched.
    case 0x03: case 0x23: case 0x43: case 0x63: case 0x83: case 0xA3: case 0xC3: case 0xE3:
    case 0x13: case 0x33: case 0x53: case 0x73: case 0x93: case 0xB3: case 0xD3: case 0xF3: {
      uint8_t value = spc_read(spc, spc_adrDp(spc));
      spc_idle(spc);
      uint8_t offset = spc_readOpcode(spc);
      bool set = (value >> (opcode >> 5)) & 1;
      spc_doBranch(spc, offset, (opcode & 0x10) ? !set : set);
      break;
    }
    // The comparison goes straight into the branch decision and changes no flags.
    case 0x2E: {  // CBNE dp,rel
      uint8_t value = spc_read(spc, spc_adrDp(spc));
      spc_idle(spc);
      uint8_t offset = spc_readOpcode(spc);
      spc_doBranch(spc, offset, value != spc->a);
      break;
    }
    case 0xDE: {  // CBNE dp+X,rel
      uint8_t value = spc_read(spc, spc_adrDpx(spc));
      spc_idle(spc);
      uint8_t offset = spc_readOpcode(spc);
      spc_doBranch(spc, offset, value != spc->a);
      break;
    }
    // The decremented value is stored before the offset is fetched. A counter of 0 wraps to 0xFF
    // and branches, so a loop starting at 0 runs 256 times.
    case 0x6E: {  // DBNZ dp,rel
      adr = spc_adrDp(spc);
      uint8_t value = uint8_t(spc_read(spc, adr) - 1);
      spc_write(spc, adr, value);
      uint8_t offset = spc_readOpcode(spc);
      spc_doBranch(spc, offset, value != 0);
      break;
    }
    case 0xFE: {  // DBNZ Y,rel
      spc_readPc(spc);
      spc_idle(spc);
      spc->y--;
      uint8_t offset = spc_readOpcode(spc);
      spc_doBranch(spc, offset, spc->y != 0);
      break;
    }

    // ---- bits ----
    case 0x02: case 0x22: case 0x42: case 0x62: case 0x82: case 0xA2: case 0xC2: case 0xE2:
    case 0x12: case 0x32: case 0x52: case 0x72: case 0x92: case 0xB2: case 0xD2: case 0xF2: {
      adr = spc_adrDp(spc);
      uint8_t value = spc_read(spc, adr);
      uint8_t mask = uint8_t(1 << (opcode >> 5));
      spc_write(spc, adr, (opcode & 0x10) ? (value & ~mask) : (value | mask));
      break;
    }
    case 0x0E: case 0x4E: {  // TSET1 / TCLR1 abs
      adr = spc_adrAbs(spc);
      uint8_t value = spc_read(spc, adr);
      spc_read(spc, adr);
      spc_write(spc, adr, opcode == 0x0E ? (value | spc->a) : (value & ~spc->a));
      // Z and N come from A minus the value before modification, not from the stored result, and
      // carry is untouched.
      spc_setZN(spc, uint8_t(spc->a - value));
      break;
    }
    case 0x0A: case 0x2A: {  // OR1 C,mem.bit / OR1 C,/mem.bit
      uint8_t value;
      bool bit = spc_memBit(spc, &adr, &value);
      spc->c = spc->c || (opcode == 0x0A ? bit : !bit);
      // This form takes one more cycle than AND1. The bit has already been read, so the
      // short-circuit in the line above does not skip a bus access.
      spc_idle(spc);
      break;
    }
    case 0x4A: case 0x6A: {  // AND1
      uint8_t value;
      bool bit = spc_memBit(spc, &adr, &value);
      spc->c = spc->c && (opcode == 0x4A ? bit : !bit);
      break;
    }
    case 0x8A: {  // EOR1
      uint8_t value;
      bool bit = spc_memBit(spc, &adr, &value);
      spc->c = spc->c != bit;
      spc_idle(spc);
      break;
    }
    case 0xAA: {  // MOV1 C,mem.bit
      uint8_t value;
      spc->c = spc_memBit(spc, &adr, &value);
      break;
    }
    case 0xCA: {  // MOV1 mem.bit,C
      uint8_t bit = spc_adrAbsBit(spc, &adr);
      uint8_t value = spc_read(spc, adr);
      spc_idle(spc);
      value = uint8_t((value & ~(1 << bit)) | spc->c << bit);
      spc_write(spc, adr, value);
      break;
    }
    case 0xEA: {  // NOT1 mem.bit
      uint8_t bit = spc_adrAbsBit(spc, &adr);
      uint8_t value = spc_read(spc, adr);
      spc_write(spc, adr, uint8_t(value ^ (1 << bit)));
      break;
    }

    // ---- 16-bit operations ----
    case 0x1A: case 0x3A: {  // DECW / INCW dp
      uint16_t high = spc_adrDpWord(spc, &low);
      int delta = opcode == 0x3A ? 1 : -1;
      uint16_t value = uint16_t(spc_read(spc, low) + delta);
      spc_write(spc, low, uint8_t(value));
      value = uint16_t(value + (spc_read(spc, high) << 8));
      spc_write(spc, high, uint8_t(value >> 8));
      spc->z = value == 0;
      spc->n = value & 0x8000;
      break;
    }
    // A 16-bit version of spc_cmpValue: c is set when YA >= value, while v and h keep their
    // values.
    case 0x5A: {  // CMPW YA,dp
      uint16_t high = spc_adrDpWord(spc, &low);
      uint16_t value = spc_readWord(spc, low, high);
      int r = spc_ya(spc) + (value ^ 0xFFFF) + 1;
      spc->c = r > 0xFFFF;
      spc->z = (r & 0xFFFF) == 0;
      spc->n = r & 0x8000;
      break;
    }
    // The idle cycle falls between the two reads, so spc_readWord cannot be used here. MOVW sets
    // only Z and N.
    case 0x7A: case 0x9A: case 0xBA: {  // ADDW, SUBW, MOVW YA,dp
      uint16_t high = spc_adrDpWord(spc, &low);
      uint8_t valueLow = spc_read(spc, low);
      spc_idle(spc);
      uint16_t value = uint16_t(valueLow | spc_read(spc, high) << 8);
      if (opcode == 0xBA) {
        spc_setYa(spc, value);
        spc->z = value == 0;
        spc->n = value & 0x8000;
      } else {
        spc_addw(spc, value, opcode == 0x9A);
      }
      break;
    }
    case 0xDA: {  // MOVW dp,YA
      uint16_t high = spc_adrDpWord(spc, &low);
      // Only the low byte gets a discarded read before the stores.
      spc_read(spc, low);
      spc_write(spc, low, spc->a);
      spc_write(spc, high, spc->y);
      break;
    }

    // ---- flags and processor control ----
    case 0x00: spc_flagOp(spc); break;
    // Clearing p puts direct-page accesses in page 0, and the next case moves them to page 1. The
    // change takes effect from the following instruction.
    case 0x20: spc_flagOp(spc); spc->p = false; break;
    case 0x40: spc_flagOp(spc); spc->p = true; break;
    case 0x60: spc_flagOp(spc); spc->c = false; break;
    case 0x80: spc_flagOp(spc); spc->c = true; break;
    case 0xE0: spc_flagOp(spc); spc->v = spc->h = false; break;
    case 0xA0: spc_flagOp(spc); spc_idle(spc); spc->i = true; break;
    case 0xC0: spc_flagOp(spc); spc_idle(spc); spc->i = false; break;
    case 0xED: spc_flagOp(spc); spc_idle(spc); spc->c = !spc->c; break;

    // ---- stack ----
    case 0x0D: spc_readPc(spc); spc_pushByte(spc, spc_getFlags(spc)); spc_idle(spc); break;
    case 0x2D: spc_readPc(spc); spc_pushByte(spc, spc->a); spc_idle(spc); break;
    case 0x4D: spc_readPc(spc); spc_pushByte(spc, spc->x); spc_idle(spc); break;
    case 0x6D: spc_readPc(spc); spc_pushByte(spc, spc->y); spc_idle(spc); break;
    case 0x8E: spc_readPc(spc); spc_idle(spc); spc_setFlags(spc, spc_pullByte(spc)); break;
    case 0xAE: spc_readPc(spc); spc_idle(spc); spc->a = spc_pullByte(spc); break;
    case 0xCE: spc_readPc(spc); spc_idle(spc); spc->x = spc_pullByte(spc); break;
    case 0xEE: spc_readPc(spc); spc_idle(spc); spc->y = spc_pullByte(spc); break;

    // ---- flow ----
    case 0x5F: spc->pc = spc_adrAbs(spc); break;
    case 0x1F: {  // JMP [abs+X]
      uint16_t pointer = uint16_t(spc_readOpcodeWord(spc) + spc->x);
      spc_idle(spc);
      spc->pc = spc_readWord(spc, pointer, uint16_t(pointer + 1));
      break;
    }
    // The target is fetched in full before the push, so the saved pc is the address after the
    // three-byte instruction.
    case 0x3F: {  // CALL abs
      uint16_t target = spc_readOpcodeWord(spc);
      spc_idle(spc);
      spc_pushWord(spc, spc->pc);
      spc_idle(spc);
      spc_idle(spc);
      spc->pc = target;
      break;
    }
    // The single operand byte selects an entry point in 0xFF00-0xFFFF.
    case 0x4F: {  // PCALL up
      uint8_t offset = spc_readOpcode(spc);
      spc_idle(spc);
      spc_pushWord(spc, spc->pc);
      spc_idle(spc);
      spc->pc = uint16_t(0xFF00 | offset);
      break;
    }
    case 0x01: case 0x11: case 0x21: case 0x31: case 0x41: case 0x51: case 0x61: case 0x71:
    case 0x81: case 0x91: case 0xA1: case 0xB1: case 0xC1: case 0xD1: case 0xE1: case 0xF1:
      spc_tcall(spc, opcode >> 4);
      break;
    // The flags are pushed before i and b change, so RETI restores them as they were. The vector
    // is the same one that spc_tcall uses for n = 0.
    case 0x0F:  // BRK
      spc_readPc(spc);
      spc_pushWord(spc, spc->pc);
      spc_pushByte(spc, spc_getFlags(spc));
      spc_idle(spc);
      spc->i = false;
      spc->b = true;
      spc->pc = spc_readWord(spc, 0xFFDE, 0xFFDF);
      break;
    case 0x6F:  // RET
      spc_readPc(spc);
      spc_idle(spc);
      spc->pc = spc_pullWord(spc);
      break;
    case 0x7F:  // RETI
      spc_readPc(spc);
      spc_idle(spc);
      // Flags come off before pc, the reverse of the order in which BRK pushes them.
      spc_setFlags(spc, spc_pullByte(spc));
      spc->pc = spc_pullWord(spc);
      break;

    // ---- arithmetic on A and YA ----
    case 0x9F:  // XCN
      spc_readPc(spc);
      for (int k = 0; k < 3; k++) spc_idle(spc);
      spc->a = uint8_t(spc->a << 4 | spc->a >> 4);
      spc_setZN(spc, spc->a);
      break;
    case 0xCF: {  // MUL YA
      spc_readPc(spc);
      for (int k = 0; k < 7; k++) spc_idle(spc);
      spc_setYa(spc, uint16_t(spc->y * spc->a));
      // Z and N reflect only the high byte: 0x10 times 0x01 leaves YA = 0x0010, and Z is set
      // although the product is not zero.
      spc_setZN(spc, spc->y);
      break;
    }
    case 0x9E:  // DIV YA,X
      spc_readPc(spc);
      for (int k = 0; k < 10; k++) spc_idle(spc);
      spc_div(spc);
      break;
    case 0xDF: spc_readPc(spc); spc_idle(spc); spc_daa(spc); break;
    case 0xBE: spc_readPc(spc); spc_idle(spc); spc_das(spc); break;
    // Both opcodes end in the same state, which spc_reset clears; until then spc_runOpcode only
    // idles.
    case 0xEF: case 0xFF:  // SLEEP, STOP
      spc_readPc(spc);
      spc_idle(spc);
      spc->stopped = true;
      break;
  }
}
