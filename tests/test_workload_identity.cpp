// The workloads leave exactly the results they have always left: after 600 frames the save
// state, and every frame's picture and sound, digest to the values recorded from the console
// before its fast paths were reworked (the first four) or before its line runs, waiting CPU
// and sound catch-up were (the other four). The CPU-heavy program gives the same digests
// recompiled and interpreted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/workloads.h"

namespace {

struct IdentityCase {
  const char* name;
  WorkloadKind kind;
  bool recompiled;
  WorkloadDigest expected;
};

void PrintTo(const IdentityCase& c, std::ostream* os) { *os << c.name; }

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
  return text;
}

const int kFrames = 600;

class WorkloadIdentity : public testing::TestWithParam<IdentityCase> {
 protected:
  void TearDown() override { rc_resetTables(); }
};

TEST_P(WorkloadIdentity, DigestsAfter600FramesAsRecorded) {
  const IdentityCase& c = GetParam();
  Workload workload;
  std::string error;
  ASSERT_TRUE(workload_build(c.kind, &workload, &error)) << error;
  rc_testReset();
  Snes* snes = workload_console(workload, c.recompiled, &error);
  ASSERT_NE(snes, nullptr) << error;
  WorkloadDigest got = workload_digest(snes, kFrames, c.recompiled ? hookRecomp : nullptr);
  if (c.recompiled) {
    EXPECT_GT(rc_icount, 0u) << "the recompiled run executed no chunk";
  }
  snes_free(snes);
  EXPECT_EQ(hex(got.state), hex(c.expected.state)) << "save state";
  EXPECT_EQ(hex(got.picture), hex(c.expected.picture)) << "pictures";
  EXPECT_EQ(hex(got.sound), hex(c.expected.sound)) << "sound";
}

// {state, pictures, sound}
const IdentityCase kCases[] = {
    {"Picture", workload_picture, false, {0x772B50C26EC4F30B, 0x4012B22D033C4575, 0x9696E2250B05BE49}},
    {"Sound", workload_sound, false, {0xC2EB70B6CE201731, 0xCD6B9B0CC27750E5, 0xA1FEAD0FAB62AFE1}},
    {"CpuInterpreted", workload_cpu, false, {0xA55156A314953828, 0xCD6B9B0CC27750E5, 0xD8486DF966CD6B36}},
    {"CpuRecompiled", workload_cpu, true, {0xA55156A314953828, 0xCD6B9B0CC27750E5, 0xD8486DF966CD6B36}},
    {"Backdrop", workload_backdrop, false, {0xC313A902DD710FA0, 0x3B113D1D61474EB4, 0x65814A9964594928}},
    {"BackdropSpin", workload_backdropSpin, false, {0x2D6ABCF8F6265AB2, 0x3B113D1D61474EB4, 0x0CC964FD75F35F2C}},
    {"Mode7", workload_mode7, false, {0x012F12303ADC88C9, 0xC9EF7472E038D6ED, 0xF71DBB4181A826A5}},
    {"Handshake", workload_handshake, false, {0xC5A2B38C34FBED67, 0xCD6B9B0CC27750E5, 0x7FCA7713666E3FA8}},
};

INSTANTIATE_TEST_SUITE_P(Workloads, WorkloadIdentity, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

}  // namespace
