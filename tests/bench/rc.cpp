// Recompiled against interpreted execution on a whole console: the CPU-heavy workload of
// tests/support/workloads (a loop-heavy program whose manifest covers it), run for the same
// frames with the recompiling hook, the tracing hook and no hook. Prints frames per second and
// the ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/workloads.h"

namespace {

struct Result {
  double fps;
  double recompiled;  // share of instructions run natively
};

Result run(const RcImage& image, const RcManifests& man, CpuExecHook hook, int frames) {
  Snes* snes = console_newSnes(image.bytes);
  if (!snes) std::exit(1);
  if (man.decode(snes->cart) != "") std::printf("decoder lines for the benchmark's manifest!\n");
  rc_icount = g_missRom = g_missRam = 0;
  for (int i = 0; i < 10; i++) runFrame(snes, hook);  // past the reset code
  rc_icount = g_missRom = g_missRam = 0;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; i++) runFrame(snes, hook);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double total = double(rc_icount + g_missRom + g_missRam);
  Result r{frames / s, total > 0 ? 100.0 * double(rc_icount) / total : 0.0};
  snes_free(snes);
  rc_resetTables();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  // A second argument runs one configuration alone (for a profiler): none, trace, recomp, chunks.
  std::string only = argc > 2 ? argv[2] : "";
  Workload workload;
  std::string error;
  if (!workload_build(workload_cpu, &workload, &error)) {
    std::printf("assembly failed: %s\n", error.c_str());
    return 1;
  }
  const RcImage& image = workload.image;
  const RcManifests& man = workload.manifests;
  std::printf("recompiled-code benchmark, %d frames per run\n", frames);
  // Interleaved rounds, best of each: the machine is shared, so one slow round says little.
  Result none{}, trace{}, recomp{}, direct{};
  auto best = [](Result& b, Result r) {
    if (r.fps > b.fps) b = r;
  };
  for (int round = 0; round < 3; round++) {
    if (only.empty() || only == "none") best(none, run(image, man, nullptr, frames));
    if (only.empty() || only == "trace") best(trace, run(image, man, hookTrace, frames));
    if (only.empty() || only == "recomp") best(recomp, run(image, man, hookRecomp, frames));
    if (only.empty() || only == "chunks") best(direct, run(image, man, rc_chunkHook, frames));
  }
  std::printf("no hook:    %8.1f fps\n", none.fps);
  std::printf("hookTrace:  %8.1f fps\n", trace.fps);
  std::printf("hookRecomp: %8.1f fps (%.2f%% of instructions recompiled)\n", recomp.fps, recomp.recompiled);
  std::printf("chunks only (no counters): %8.1f fps (%.2f%% recompiled)\n", direct.fps, direct.recompiled);
  std::printf("ratio recompiled / no hook: %.2fx, recompiled / hookTrace: %.2fx\n", recomp.fps / none.fps,
              recomp.fps / trace.fps);
  if (recomp.recompiled == 0.0) std::printf("note: hookRecomp ran no chunk (the runtime's hook is a placeholder)\n");
  return 0;
}
