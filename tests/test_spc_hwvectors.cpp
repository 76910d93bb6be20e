// Hardware-verified SPC700 results (spc-tests.txt, MIT): each instruction is assembled from
// its listing line and run once inside the audio unit, with the boot ROM switched off.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "snes/apu.h"
#include "snes/snes.h"
#include "snes/spc.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/testdata.h"

namespace {

struct HwState {
  // Registers missing from the line stay missing from the map, so the test can tell "not given"
  // from zero.
  std::map<std::string, int> regs;  // A, X, Y, P, SP
  std::vector<std::pair<int, int>> memory;
  // One unreadable field clears this for the whole state, and nothing sets it again.
  bool ok = true;  // every field parsed
};

// The whole string must be hex from 0 to 0xFFFF: strtol would take "12zz" as 0x12, but the end
// check rejects it. On failure *value is left alone, which is why callers preset it to 0.
bool parseHex(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 16);
  if (*end != '\0' || v < 0 || v > 0xFFFF) return false;
  *value = int(v);
  return true;
}

struct HwTest {
  std::string name;
  std::string instruction;
  HwState input, expected;
  bool needsSetup = false;  // "Additional initialization or checks": not carried by the text
};

// "A=$12 X=$34 P=$00 SP=ec ($1ed)=$00"
HwState parseState(const std::string& text) {
  HwState st;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') i++;
    size_t eq = text.find('=', i);
    // Text without a further '=' ends the parse and is not counted as an error.
    if (eq == std::string::npos) break;
    std::string key = text.substr(i, eq - i);
    size_t j = eq + 1;
    if (j < text.size() && text[j] == '$') j++;
    size_t end = text.find(' ', j);
    if (end == std::string::npos) end = text.size();
    int value = 0, adr = 0;
    st.ok = st.ok && parseHex(text.substr(j, end - j), &value);
    // For the key "($1ed)", six characters long, substr(2, 3) below yields "1ed". A size above 3
    // guarantees at least one character between "($" and ")".
    if (key.size() > 3 && key[0] == '(' && key[1] == '$') {
      st.ok = st.ok && parseHex(key.substr(2, key.size() - 3), &adr);
      st.memory.push_back({adr, value});
    } else {
      st.regs[key] = value;
    }
    i = end;
  }
  return st;
}

// A "Test " line opens a record and the lines after it fill in the newest one; anything before the
// first is ignored. A file that cannot be opened gives an empty list, which the test asserts
// against.
std::vector<HwTest> loadTests(const std::string& path) {
  std::vector<HwTest> tests;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Test ", 0) == 0) {
      HwTest t;
      size_t colon = line.find(':');
      t.name = line.substr(0, colon);
      // The 2 skips the colon and the space after it.
      t.instruction = line.substr(colon + 2);
      tests.push_back(t);
    } else if (tests.empty()) {
      continue;
    } else if (line.find("Input:") != std::string::npos) {
      tests.back().input = parseState(line.substr(line.find(':') + 1));
    } else if (line.find("Expected output:") != std::string::npos) {
      tests.back().expected = parseState(line.substr(line.find(':') + 1));
    } else if (line.find("Additional initialization") != std::string::npos) {
      tests.back().needsSetup = true;
    }
  }
  return tests;
}

constexpr uint16_t kCodeAddress = 0x0400;  // clear of every address the tests touch
constexpr uint8_t kStartSp = 0xEF;         // the listing's "mov x, sp" reads it back

TEST(SpcHardwareVectors, InstructionsGiveTheVerifiedResults) {
  std::string path = testdataDir() + "/hw-vectors/spc-tests.txt";
  if (!testdataPathExists(path)) GTEST_SKIP() << "hardware SPC700 results not found at " << path;
  std::vector<HwTest> tests = loadTests(path);
  ASSERT_FALSE(tests.empty());
  // One console serves all vectors, so each one that runs starts with apu_reset.
  Snes* snes = snes_init();
  Apu* apu = snes->apu;
  int passed = 0, failed = 0, skipped = 0, reported = 0;
  for (const HwTest& t : tests) {
    if (t.needsSetup) {
      skipped++;
      continue;
    }
    SpcAsmOutput code;
    std::string diff;
    bool complete = t.input.ok && t.expected.ok;
    // These four must be present because regs.at() below throws on a missing key. SP is optional
    // and falls back to kStartSp.
    for (const char* reg : {"A", "X", "Y", "P"}) complete = complete && t.input.regs.count(reg);
    if (!complete) {
      diff = " cannot read the listing's registers or memory";
    } else if (!spcAsm(t.instruction, kCodeAddress, &code)) {
      diff = " cannot assemble: " + code.error;
    } else {
      apu_reset(apu);
      apu->romReadable = false;
      Spc* spc = apu->spc;
      spc->resetWanted = false;
      for (size_t k = 0; k < code.bytes.size(); k++) apu->ram[kCodeAddress + k] = code.bytes[k];
      // Written after the code bytes, so an address shared with them would replace the
      // instruction; kCodeAddress is chosen to prevent that.
      for (auto [adr, val] : t.input.memory) apu->ram[adr] = uint8_t(val);
      spc->pc = kCodeAddress;
      spc->a = uint8_t(t.input.regs.at("A"));
      spc->x = uint8_t(t.input.regs.at("X"));
      spc->y = uint8_t(t.input.regs.at("Y"));
      spc->sp = t.input.regs.count("SP") ? uint8_t(t.input.regs.at("SP")) : kStartSp;
      spc_setFlags(spc, uint8_t(t.input.regs.at("P")));
      spc_runOpcode(spc);
      std::map<std::string, int> got = {{"A", spc->a}, {"X", spc->x}, {"Y", spc->y},
                                        {"P", spc_getFlags(spc)}, {"SP", spc->sp}};
      char text[96];
      // Only registers named in the expected line are compared; the others may end with any value.
      for (auto [reg, want] : t.expected.regs) {
        if (got.count(reg) && got[reg] != want) {
          std::snprintf(text, sizeof text, " %s=$%02X (want $%02X)", reg.c_str(), got[reg], want);
          diff += text;
        }
      }
      // Reads the RAM array directly, so checking causes no further bus accesses.
      for (auto [adr, want] : t.expected.memory) {
        if (apu->ram[adr] != want) {
          std::snprintf(text, sizeof text, " ($%X)=$%02X (want $%02X)", adr, apu->ram[adr], want);
          diff += text;
        }
      }
    }
    // An empty diff is the only sign of a pass. Unreadable or unassemblable entries put their
    // message in diff and so count as failures, not as skips.
    if (diff.empty()) {
      passed++;
    } else {
      failed++;
      // Messages stop after 40, but failed keeps counting and the check at the end uses the full
      // number.
      if (reported++ < 40) ADD_FAILURE() << t.name << ": " << t.instruction << ":" << diff;
    }
  }
  snes_free(snes);
  std::printf("%d skipped (need set-up the listing does not carry)\n", skipped);
  // Fixed at 0, as this test has no table of deviations: every mismatch is a failure.
  std::printf("0 expected deviations\n");
  std::printf("%d passed, %d failed\n", passed, failed);
  EXPECT_EQ(failed, 0);
}

}  // namespace
