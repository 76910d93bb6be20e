// Whole-console speed on the workloads of tests/support/workloads: the busy picture scene, the
// eight-voice sound scene, the CPU-heavy program recompiled and interpreted, the backdrop-only
// screen (waiting in WAI, and spinning in a branch), the Mode 7 scene and the port handshake.
// Prints frames per second and host nanoseconds per emulated frame for each; checks nothing.
//
//   bench_workloads [frames] [picture|sound|cpu-recompiled|cpu-interpreted|backdrop|...]
//
// Without names it runs all of them in turn in one process. Each run starts a fresh console and
// lets it pass its start-up (the uploads and the set-up) before the clock starts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/workloads.h"

namespace {

struct Run {
  const char* name;
  WorkloadKind kind;
  bool recompiled;
};

const Run kRuns[] = {
    {"picture", workload_picture, false},
    {"sound", workload_sound, false},
    {"cpu-recompiled", workload_cpu, true},
    {"cpu-interpreted", workload_cpu, false},
    {"backdrop", workload_backdrop, false},
    {"backdrop-spin", workload_backdropSpin, false},
    {"mode7", workload_mode7, false},
    {"handshake", workload_handshake, false},
};

const int kStartFrames = 60;

bool bench(const Run& run, int frames) {
  Workload workload;
  std::string error;
  if (!workload_build(run.kind, &workload, &error)) {
    std::printf("%s: %s\n", run.name, error.c_str());
    return false;
  }
  Snes* snes = workload_console(workload, run.recompiled, &error);
  if (snes == nullptr) {
    std::printf("%s: %s\n", run.name, error.c_str());
    return false;
  }
  CpuExecHook hook = run.recompiled ? hookRecomp : nullptr;
  uint32_t frame = 0;
  for (; frame < uint32_t(kStartFrames); frame++) workload_runFrame(snes, frame, hook);
  auto start = std::chrono::steady_clock::now();
  for (int f = 0; f < frames; f++, frame++) workload_runFrame(snes, frame, hook);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-16s %6d frames in %7.3f s: %9.1f frames/s, %10.0f ns per frame\n", run.name, frames, seconds,
              frames / seconds, seconds * 1e9 / frames);
  snes_free(snes);
  rc_resetTables();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  std::vector<const Run*> chosen;
  for (int i = 1; i < argc; i++) {
    if (std::atoi(argv[i]) > 0) {
      frames = std::atoi(argv[i]);
      continue;
    }
    const Run* found = nullptr;
    for (const Run& r : kRuns) {
      if (std::strcmp(argv[i], r.name) == 0) found = &r;
    }
    if (found == nullptr) {
      std::printf("unknown workload '%s' (", argv[i]);
      for (const Run& r : kRuns) std::printf("%s%s", r.name, &r == kRuns + std::size(kRuns) - 1 ? ")\n" : ", ");
      return 2;
    }
    chosen.push_back(found);
  }
  if (chosen.empty()) {
    for (const Run& r : kRuns) chosen.push_back(&r);
  }
  bool ok = true;
  for (const Run* r : chosen) ok = bench(*r, frames) && ok;
  return ok ? 0 : 1;
}
