/*
 * Maps mnemonic and form back to an opcode by linear scan.
 */
#include "snes/cpu_optable.h"

#include <cstring>

int cpu_findOpcode(const char* mnemonic, CpuForm form) {
  for (int op = 0; op < 256; op++) {
    // The fourth character is the terminator, so "LDAX" cannot match "LDA".
    if (cpu_opInfo[op].form == form && std::strncmp(cpu_opInfo[op].mnemonic, mnemonic, 4) == 0) return op;
  }
  return -1;
}
