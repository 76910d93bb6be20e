// Every instruction form a case can have, run by a chunk on one console and by the interpreter
// on its twin from the same random state: the registers, the clock and every bus cycle must
// agree.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "snes/cpu_optable.h"
#include "snes/snes.h"
#include "tests/support/rc_harness.h"

namespace {

// Slots of 8 bytes in bank $81, one case each; the bytes after an instruction are never a case,
// so a chain goes on only where a branch or jump lands on another slot.
constexpr uint32_t kBase = 0x818000;
constexpr int kVariants = 4;  // slots per opcode and mode, each with its own operand bytes

uint32_t slotAddress(int op, int mode, int variant) {
  int slot = (op * 4 + mode) * kVariants + variant;
  return kBase + uint32_t(slot) * 8;
}

TEST(RcForms, EveryOpcodeModeAndEmulationFlagMatchesTheInterpreter) {
  std::mt19937 rng(20240611);
  RcImage image;
  RcManifests man;
  for (int op = 0; op < 256; op++) {
    if (op == 0x02) continue;  // COP has no case
    for (int mode = 0; mode < 4; mode++) {
      for (int v = 0; v < kVariants; v++) {
        uint32_t at = slotAddress(op, mode, v);
        ASSERT_LT(at, 0x820000u);
        std::vector<uint8_t> bytes{uint8_t(op)};
        for (int i = 1; i < 8; i++) bytes.push_back(uint8_t(rng()));
        // Both sides of a page in abs,X/abs,Y and (dp),Y with 8-bit index registers.
        if (v == 0) bytes[1] = 0xf8;
        if (v == 1) bytes[1] = 0x00;
        image.put(at, bytes);
        man.run(at, mode, 1);
      }
    }
  }
  RcTwin twin(image, man);
  ASSERT_TRUE(twin.ok());
  ASSERT_EQ(twin.decodeLines, "");
  twin.fillRam(rng);
  twin.sync();

  int failures = 0, trials = 0;
  for (int op = 0; op < 256; op++) {
    if (op == 0x02) continue;
    for (int mode = 0; mode < 4; mode++) {
      for (int e = 0; e < (mode == 3 ? 2 : 1); e++) {
        for (int v = 0; v < kVariants; v++) {
          for (int t = 0; t < 12; t++) {
            Cpu st = rc_randomCpu(rng, mode, e);
            if (t % 3 == 0) st.x &= 0x000f, st.y &= 0x000f;  // small indexes: no page crossed
            uint32_t at = slotAddress(op, mode, v);
            st.k = uint8_t(at >> 16);
            st.pc = uint16_t(at);
            twin.setCpu(st);
            RcTwin::Step s = twin.step();
            trials++;
            std::string d = s.hooked ? twin.compare() : "no chunk ran\n";
            if (!d.empty()) {
              if (failures++ < 12) {
                ADD_FAILURE() << cpu_opInfo[op].mnemonic << " ($" << std::hex << op << std::dec << ") mode "
                              << mode << " e " << e << " from " << rc_cpuText(st) << "\n" << d;
              }
              twin.sync();
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << trials << " trials";
}

}  // namespace
