// The reference machine (snes_stepByStep: the step-by-step clock and general bus, the sound
// unit's cycle-by-cycle timers and general decoding with the DSP's full voice step, the picture
// unit's per-dot path) against the fast paths, whole consoles side by side: the benchmark
// workloads and random console programs, with state saves, loads and soft resets along the way,
// must leave the same save state, field buffer and sound ring after every frame; and so must a
// console that changes between the two within its frames.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/clock_programs.h"
#include "tests/support/console_image.h"
#include "tests/support/reference_pair.h"
#include "tests/support/workloads.h"

namespace {

struct WorkloadCase {
  const char* name;
  WorkloadKind kind;
  bool recompiled;
  int frames;
};

void PrintTo(const WorkloadCase& c, std::ostream* os) { *os << c.name; }

class ReferenceWorkload : public testing::TestWithParam<WorkloadCase> {
 protected:
  void TearDown() override { rc_resetTables(); }
};

// The picture workload passes its start-up (the sound upload) in about 60 frames.
TEST_P(ReferenceWorkload, EveryFrameMatchesTheFastPaths) {
  const WorkloadCase& c = GetParam();
  Workload workload;
  std::string error;
  ASSERT_TRUE(workload_build(c.kind, &workload, &error)) << error;
  rc_testReset();
  Snes* fast = workload_console(workload, c.recompiled, &error);
  ASSERT_NE(fast, nullptr) << error;
  ReferencePair pair(fast, workload_console(workload, false, &error));  // the chunks are decoded once
  ASSERT_TRUE(pair.ok()) << error;
  const CpuExecHook hook = c.recompiled ? hookRecomp : nullptr;
  for (int f = 0; f < c.frames; f++) {
    pair.both([&](Snes* s) { workload_runFrame(s, uint32_t(f), hook); });
    ASSERT_EQ(pair.difference(), "") << "frame " << f;
  }
}

const WorkloadCase kWorkloads[] = {
    {"Picture", workload_picture, false, 120},
    {"Sound", workload_sound, false, 150},
    {"CpuInterpreted", workload_cpu, false, 90},
    {"CpuRecompiled", workload_cpu, true, 90},
    {"Backdrop", workload_backdrop, false, 90},
    {"BackdropSpin", workload_backdropSpin, false, 90},
    {"Mode7", workload_mode7, false, 90},
    {"Handshake", workload_handshake, false, 90},
};

INSTANTIATE_TEST_SUITE_P(Workloads, ReferenceWorkload, testing::ValuesIn(kWorkloads),
                         [](const testing::TestParamInfo<WorkloadCase>& info) { return std::string(info.param.name); });

// The switch flipped between instructions, every few hundred of them, by an execution hook that
// declines to run anything itself.
uint32_t g_flipCountdown = 0;
uint32_t g_flipSeed = 1;

bool flipNowAndThen(Cpu*) {
  if (g_flipCountdown-- == 0) {
    snes_stepByStep = !snes_stepByStep;
    g_flipSeed = g_flipSeed * 1103515245u + 12345u;
    g_flipCountdown = 50 + (g_flipSeed >> 16) % 900;
  }
  return false;
}

// A console that changes between the fast paths and the reference machine within its frames
// (each unit carrying its own records over: the sound unit's prescalers, the clock's stretch)
// runs on as one that keeps to the fast paths.
TEST(ReferenceMachine, SwitchedBackAndForthWithinFramesRunsOnAlike) {
  for (WorkloadKind kind : {workload_sound, workload_picture}) {
    Workload workload;
    std::string error;
    ASSERT_TRUE(workload_build(kind, &workload, &error)) << error;
    SCOPED_TRACE(workload.name);
    ReferencePair pair(workload_console(workload, false, &error), workload_console(workload, false, &error));
    ASSERT_TRUE(pair.ok()) << error;
    g_flipCountdown = 0;
    for (int f = 0; f < 90; f++) {
      workload_runFrame(pair.fast(), uint32_t(f), nullptr);
      {
        StepByStepScope start(f % 2 == 1);
        workload_runFrame(pair.reference(), uint32_t(f), flipNowAndThen);
      }
      ASSERT_EQ(pair.difference(), "") << "frame " << f;
    }
  }
}

struct RandomCase {
  int layout;  // into clock_programs()
  uint32_t seed;
};

std::string nameOf(const RandomCase& c) { return clock_programs()[size_t(c.layout)].name + std::to_string(c.seed); }

void PrintTo(const RandomCase& c, std::ostream* os) { *os << nameOf(c); }

class ReferenceRandomProgram : public testing::TestWithParam<RandomCase> {};

// Now and then, at a random visible line of a frame, both consoles save a state, load the one
// they saved last (going back in time), save and at once load it again (as a host takes back
// the state it sent), or reset softly (which uploads the sound program again).
TEST_P(ReferenceRandomProgram, EveryFrameMatchesTheFastPaths) {
  const RandomCase& c = GetParam();
  const ClockProgram program = clock_programs()[size_t(c.layout)];
  std::string error;
  const std::vector<uint8_t> image = clock_randomImage(program, c.seed, &error);
  ASSERT_FALSE(image.empty()) << error;
  ReferencePair pair(console_newSnes(image), console_newSnes(image));
  ASSERT_TRUE(pair.ok());
  enum Event { none, save, load, saveAndLoad, softReset };
  std::mt19937 rng(c.seed);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  std::vector<uint8_t> slot[2];
  std::string events;
  bool nmiRan = false, mailboxRan = false;
  const int frames = 48;
  for (int f = 0; f < frames; f++) {
    const int roll = pick(20);
    const Event event = roll < 12 ? none : roll < 15 ? save : roll < 18 ? load : roll < 19 ? saveAndLoad : softReset;
    const int line = 1 + pick(224);
    if (event != none) events += " " + std::to_string(f) + ":" + "-slLr"[event] + "@" + std::to_string(line);
    pair.both([&](Snes* s) {
      std::vector<uint8_t>& mine = slot[s == pair.fast() ? 0 : 1];
      for (int button = 0; button < 12; button++) {
        snes_setButtonState(s, 1, button, ((f * 7 + button * 3) % 5) < 2);
        snes_setButtonState(s, 2, button, ((f + button) & 3) == 0);
      }
      if (event != none) {
        while (s->vPos != line || s->inVblank) cpu_runOpcode(s->cpu);
        if (event == save || event == saveAndLoad || (event == load && mine.empty())) mine = pair_stateOf(s);
        if (event == load || event == saveAndLoad) {
          ASSERT_TRUE(snes_loadState(s, mine.data(), int(mine.size())));
        }
        if (event == softReset) snes_reset(s, false);
      }
      snes_runFrame(s);
    });
    if (HasFatalFailure()) return;
    ASSERT_EQ(pair.difference(), "") << "frame " << f << ", events so far:" << events;
    // The program's NMI counts frames at $20; the sound program keeps the mailbox's last count.
    nmiRan |= pair.fast()->ram[0x20] != 0;
    mailboxRan |= pair.fast()->apu->ram[0x10] != 0;
  }
  EXPECT_TRUE(nmiRan) << "the program's NMI handler never ran";
  EXPECT_TRUE(mailboxRan) << "the sound program took no DSP write";
}

std::vector<RandomCase> randomCases() {
  std::vector<RandomCase> out;
  for (int layout = 0; layout < 3; layout++)
    for (uint32_t seed : {1u, 2u, 3u}) out.push_back({layout, seed + uint32_t(layout) * 10});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Programs, ReferenceRandomProgram, testing::ValuesIn(randomCases()),
                         [](const testing::TestParamInfo<RandomCase>& info) { return nameOf(info.param); });

}  // namespace
