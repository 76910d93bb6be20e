/*
 * Runs console frames under a CPU hook and measures how much of the executed code was recompiled.
 * hookRecomp tries the chunk for the current address; when there is none or it declines, it counts
 * a miss, marks the address and returns false, which leaves the instruction to the interpreter.
 * Those counters feed report, and the marks feed covWrite.
 */
#include "src/rc_rt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen/rc_manifest.h"
#include "snes/snes.h"

uint64_t rc_icount = 0;
uint64_t g_missRom = 0;
uint64_t g_missRam = 0;
uint8_t* g_cov = nullptr;
uint64_t g_covNew = 0;

static const uint32_t kCovSize = 1u << 24;

bool hookRecomp(Cpu* cpu) {
  // A bank has 64 chunks of 1 KiB, so pc $8123 selects entry 32. Bank table and entry may each be
  // null.
  if (const RcChunkFn* table = rc_banks[cpu->k]) {
    if (RcChunkFn chunk = table[cpu->pc >> 10]) {
      if (chunk(cpu)) return true;
    }
  }
  if (isRomAddress(cpu->k, cpu->pc)) g_missRom++;
  else g_missRam++;
  covMark(cpu);
  return false;
}

bool hookTrace(Cpu* cpu) {
  covMark(cpu);
  return false;
}

void covMark(Cpu* cpu) {
  if (!g_cov || !isRomAddress(cpu->k, cpu->pc)) return;
  // The mode by the formula the hook picks cases with, so a line names the case that was missing.
  uint8_t bit = uint8_t(1u << (cpu->e * 4 + rc_modeOf(cpu->mf, cpu->xf)));
  // Bank and pc form a 24-bit index, so $C0:$8000 is byte 0xC08000 and cannot pass the end of the
  // bitmap.
  uint8_t& b = g_cov[uint32_t(cpu->k) << 16 | cpu->pc];
  if (!(b & bit)) {
    b |= bit;
    g_covNew++;
  }
}

bool covWrite(const char* path) {
  // With nothing new the file is not opened, since "w" would empty a list already there.
  if (g_covNew == 0 || !g_cov) return true;
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::printf("can't write %s\n", path);
    return false;
  }
  int lines = 0;
  for (uint32_t a = 0; a < kCovSize; a++) {
    uint8_t b = g_cov[a];
    if (!b) continue;
    for (int bit = 0; bit < 8; bit++) {
      if (b & (1u << bit)) {
        std::fprintf(f, "%06x %d\n", a, bit);
        lines++;
      }
    }
  }
  // The error flag must be read before fclose ends the stream; fclose itself can fail while
  // flushing.
  bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) {
    std::printf("can't write %s\n", path);
    return false;
  }
  std::printf("wrote %d coverage entries to %s\n", lines, path);
  return true;
}

void report(double seconds, unsigned frames) {
  double total = double(rc_icount) + double(g_missRom) + double(g_missRam);
  double rec = total > 0 ? 100.0 * double(rc_icount) / total : 0.0;
  double rom = total > 0 ? 100.0 * double(g_missRom) / total : 0.0;
  double ram = total > 0 ? 100.0 * double(g_missRam) / total : 0.0;
  std::printf("%u frames in %.2fs (%.1f fps); %d instructions recompiled\n"
              "executed: %.3f%% recompiled, %.3f%% interpreted from ROM, %.3f%% interpreted from RAM; "
              "%llu new coverage entries\n",
              frames, seconds, seconds > 0 ? frames / seconds : 0.0, rc_insn_count, rec, rom, ram,
              static_cast<unsigned long long>(g_covNew));
}

void runFrame(Snes* snes, CpuExecHook hook) {
  // The hook is a global, set only while this frame runs.
  cpu_execHook = hook;
  snes_runFrame(snes);
  cpu_execHook = nullptr;
}

void rc_allocCoverage() {
  if (!g_cov) g_cov = static_cast<uint8_t*>(std::calloc(kCovSize, 1));
}

void rc_clearStats() {
  rc_icount = g_missRom = g_missRam = g_covNew = 0;
  if (g_cov) std::memset(g_cov, 0, kCovSize);
}
