// Interpreter speed on a plain RAM bus: a synthetic instruction mix, with and without an
// execution hook that always declines. Prints emulated instructions and bus cycles per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "snes/cpu.h"
#include "tests/support/asm65816.h"

namespace {

struct RamBus {
  std::vector<uint8_t> ram = std::vector<uint8_t>(1 << 24, 0);
  uint64_t cycles = 0;
};

uint8_t busRead(void* mem, uint32_t adr) {
  RamBus* bus = static_cast<RamBus*>(mem);
  bus->cycles++;
  return bus->ram[adr & 0xffffff];
}

void busWrite(void* mem, uint32_t adr, uint8_t val) {
  RamBus* bus = static_cast<RamBus*>(mem);
  bus->cycles++;
  bus->ram[adr & 0xffffff] = val;
}

void busIdle(void* mem, bool waiting) { static_cast<RamBus*>(mem)->cycles++; }

bool hookDecline(Cpu*) { return false; }

// Loads, stores, arithmetic, shifts, indexed and indirect forms, a call, stack traffic, mode
// switches, branches and a short block move, in roughly the proportions game code shows.
const char* kMix =
    "        CLC\n"
    "        XCE\n"
    "        REP #$30\n"
    "        LDA #$0000\n"
    "        TCD\n"
    "        LDA #$01FF\n"
    "        TCS\n"
    "        LDA #$2100\n"
    "        STA $18\n"
    "outer:  LDX #$0040\n"
    "loop:   LDA $10\n"
    "        CLC\n"
    "        ADC #$0003\n"
    "        STA $10\n"
    "        LDA $7E2000,X\n"
    "        EOR $12\n"
    "        STA $7E2000,X\n"
    "        LDY $14\n"
    "        INY\n"
    "        STY $14\n"
    "        JSR sub\n"
    "        SEP #$20\n"
    "        LDA $16\n"
    "        ASL A\n"
    "        STA $16\n"
    "        REP #$20\n"
    "        PHA\n"
    "        PLA\n"
    "        DEX\n"
    "        BNE loop\n"
    "        LDA #$000F\n"
    "        LDX #$2000\n"
    "        LDY #$3000\n"
    "        MVN $7E,$7E\n"
    "        BRA outer\n"
    "sub:    LDA ($18),Y\n"
    "        CMP #$1234\n"
    "        BEQ skip\n"
    "        INC $1A\n"
    "skip:   RTS\n";

void run(const char* label, CpuExecHook hook, uint64_t instructions) {
  RamBus bus;
  AsmProgram prog(0x008000, AsmWidths{true, true});
  prog.add(kMix);
  std::string error;
  if (!prog.assemble(&error)) {
    std::fprintf(stderr, "bench_cpu: %s\n", error.c_str());
    std::exit(1);
  }
  prog.copyTo(bus.ram.data());
  bus.ram[0xfffc] = 0x00;
  bus.ram[0xfffd] = 0x80;
  Cpu* cpu = cpu_init(&bus, busRead, busWrite, busIdle);
  cpu_reset(cpu, true);
  cpu_execHook = hook;
  auto t0 = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < instructions; i++) cpu_runOpcode(cpu);
  auto t1 = std::chrono::steady_clock::now();
  cpu_execHook = nullptr;
  // A mix that ran off into zeros would measure BRK loops instead.
  uint32_t end = 0x008000 + uint32_t(prog.bytes().size());
  if (cpu->k != 0 || cpu->pc < 0x8000 || cpu->pc >= end || (bus.ram[0x10] | bus.ram[0x11]) == 0) {
    std::fprintf(stderr, "bench_cpu: the mix left its program (at %02X:%04X)\n", cpu->k, cpu->pc);
    std::exit(1);
  }
  double seconds = std::chrono::duration<double>(t1 - t0).count();
  std::printf("%-22s %8.1f M instructions/s  %8.1f M bus cycles/s  (%llu instructions, %llu cycles, %.2f s)\n",
              label, instructions / seconds / 1e6, bus.cycles / seconds / 1e6, (unsigned long long)instructions,
              (unsigned long long)bus.cycles, seconds);
  cpu_free(cpu);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t instructions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50000000;
  if (instructions == 0) instructions = 50000000;
  std::printf("65816 interpreter, synthetic mix on a plain RAM bus; bus cycles = reads + writes + idles\n");
  run("no hook:", nullptr, instructions);
  run("declining hook:", hookDecline, instructions);
  return 0;
}
