#pragma once
// One recompiled case: an instruction decoded from the image at its address in one mode, with
// the handler of its opcode and the cases a chain may continue with.
#include <cstdint>

#include "snes/cpu_optable.h"

struct Cpu;
struct Snes;
struct RcCase;

// Taken when a chunk is entered; every case's exit test compares against it.
struct RcEntry {
  const Snes* s;
  bool v0;      // inVblank at entry
  uint32_t f0;  // frames at entry
};

// Runs the case and returns the case to continue with, or null to return true.
typedef const RcCase* (*RcCaseFn)(Cpu* cpu, const RcCase* c, const RcEntry& e);

struct RcCase {
  RcCaseFn run;
  const RcCase* next;    // the next instruction's case (in the expected mode after a mode change)
  const RcCase* target;  // the case at the branch or jump target
  uint32_t adr;          // 24-bit address of the opcode
  uint32_t fa;           // 24-bit address of the first operand byte
  uint32_t v;            // operand bytes, the first in bits 0-7
  uint16_t nextPc;       // the next instruction's address (16-bit wrap)
  uint16_t targetPc;     // branch and jump target
  uint8_t opcode;
  uint8_t mode;
  uint8_t length;
  uint8_t modeAfter;     // REP, SEP, and PLP or XCE with a manifest note: the mode expected next
};

// How a chain may go on after a case.
enum RcFlow : uint8_t {
  rc_flowNext,    // the next instruction, same mode
  rc_flowBranch,  // conditional branch: the target or the next instruction, same mode
  rc_flowJump,    // BRA, BRL, JMP abs: the target, same mode
  rc_flowMove,    // MVN, MVP: the same case while bytes remain, then the next instruction
  rc_flowMode,    // REP, SEP, PLP, XCE: the next instruction when the mode is the expected one
  rc_flowReturn,  // calls, returns, long and computed jumps, BRK, WAI, STP: always return
};

constexpr RcFlow rc_flowOf(int op) {
  switch (op) {
    case 0x10: case 0x30: case 0x50: case 0x70: case 0x90: case 0xb0: case 0xd0: case 0xf0:
      return rc_flowBranch;
    case 0x80: case 0x82: case 0x4c: return rc_flowJump;
    case 0x44: case 0x54: return rc_flowMove;
    case 0xc2: case 0xe2: case 0x28: case 0xfb: return rc_flowMode;
    case 0x20: case 0x22: case 0x5c: case 0x6c: case 0x7c: case 0xdc: case 0xfc:
    case 0x60: case 0x6b: case 0x40: case 0x00: case 0x02: case 0xcb: case 0xdb:
      return rc_flowReturn;
    default: return rc_flowNext;
  }
}

// Runs the chain that starts at the case for the current mode and PC in window `chunk`
// (bank * 64 + PC >> 10); false, having done nothing, when there is none.
bool rc_runChunk(Cpu* cpu, uint16_t chunk);
// The handler of each opcode (null for COP, which no case holds).
extern const RcCaseFn rc_caseFns[256];
