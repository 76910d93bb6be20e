// Save-state checks of the components whose modules do not provide their own yet. They are weak,
// so a module that defines the same function replaces them at link time.
#include "snes/snes.h"

__attribute__((weak)) bool cpu_stateValid(const Cpu* cpu) { return true; }
__attribute__((weak)) bool apu_stateValid(const Apu* apu) { return true; }
__attribute__((weak)) bool ppu_stateValid(const Ppu* ppu) { return true; }
