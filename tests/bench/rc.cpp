// Recompiled against interpreted execution on a whole console: a loop-heavy program (arithmetic
// over arrays, block and word copies, branches, calls, a width switch) whose manifest covers it,
// run for the same frames with the recompiling hook, the tracing hook and no hook. Prints
// frames per second and the ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/rc_harness.h"

namespace {

// Bank $00's reset code shows the same ROM as $80:8000, so the program lives further up.
const char* kReset =
    "        SEI\n"
    "        CLC\n"
    "        XCE\n"
    "        REP #$30\n"
    "        LDA #$1FFF\n"
    "        TCS\n"
    "        JML $809000\n";

const char* kMain =
    "        REP #$30\n"
    "        LDA #$0000\n"
    "        TCD\n"
    "        PEA $7E7E\n"
    "        PLB\n"
    "        PLB\n"
    "outer:  LDX #$0000\n"
    "sum:    LDA $2000,X\n"
    "        CLC\n"
    "        ADC #$0123\n"
    "        STA $2000,X\n"
    "        EOR $2080,X\n"
    "        STA $2080,X\n"
    "        INX\n"
    "        INX\n"
    "        CPX #$0080\n"
    "        BNE sum\n"
    "        LDA #$00FF\n"
    "        LDX #$2000\n"
    "        LDY #$3000\n"
    "        MVN $7E,$7E\n"
    "        LDX #$0000\n"
    "copy:   LDA $3000,X\n"
    "        STA $3100,X\n"
    "        INX\n"
    "        INX\n"
    "        CPX #$0100\n"
    "        BNE copy\n"
    "        JSR $9400\n"
    "        JSR $9400\n"
    "wideEnd: SEP #$20\n"
    "narrow:  LDA $10\n"
    "        INC A\n"
    "        STA $10\n"
    "        BPL pos\n"
    "        LDA #$00\n"
    "        STA $10\n"
    "pos:    REP #$20\n"
    "        BRA outer\n";

const char* kSub =
    "        LDA $12\n"
    "        ASL A\n"
    "        ADC $14\n"
    "        STA $12\n"
    "        LDY #$0010\n"
    "wait:   DEY\n"
    "        BNE wait\n"
    "        RTS\n";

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
  RcImage image;
  std::string error;
  AsmWidths wide{false, false};
  if (!image.assemble(0x008000, kReset, {}, &error) || !image.assemble(0x809000, kMain, wide, &error) ||
      !image.assemble(0x809400, kSub, wide, &error)) {
    std::printf("assembly failed: %s\n", error.c_str());
    return 1;
  }
  image.setVector(0xfffc, 0x8000);
  RcManifests man;
  man.run(0x809000, 0, 0, image.label("wideEnd"))
      .run(image.label("narrow"), 1, 0, image.label("pos"))  // the REP at pos runs in 8-bit A
      .run(image.label("pos") + 2, 0, 1)
      .run(0x809400, 0, 8);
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
