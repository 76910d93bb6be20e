/*
 * Decodes one instruction ahead of time and runs it through a table of 256 handlers, one
 * instantiated per opcode.
 */
#include "tests/support/cpu_replay.h"

#include <array>
#include <utility>

#include "snes/cpu_optable.h"

namespace {

template <int Op>
void replayOne(Cpu* cpu, CpuFetchReplay& f) { cpu_exec<Op>(cpu, f); }

template <int... Ops>
constexpr auto replayTable(std::integer_sequence<int, Ops...>) {
  return std::array<void (*)(Cpu*, CpuFetchReplay&), sizeof...(Ops)>{&replayOne<Ops>...};
}

}  // namespace

void cpu_replayInstruction(Cpu* cpu, const uint8_t* memory) {
  static constexpr auto table = replayTable(std::make_integer_sequence<int, 256>());
  uint32_t bank = uint32_t(cpu->k) << 16;
  uint16_t pc = cpu->pc;
  uint8_t opcode = memory[bank | pc];
  int length = cpu_opLength(opcode, cpu->mf, cpu->xf);
  CpuFetchReplay f{bank | uint16_t(pc + 1), 0};
  // Operand bytes are joined low byte first, wrapping inside the bank: AD 34 12 gives 0x1234. A
  // one-byte instruction leaves 0.
  for (int i = 1; i < length; i++) f.v |= uint32_t(memory[bank | uint16_t(pc + i)]) << (8 * (i - 1));
  // Set before the body runs, since the replay policy doesn't advance PC.
  cpu->pc = pc + length;
  cpu_read(cpu, bank | pc);
  table[opcode](cpu, f);
}
