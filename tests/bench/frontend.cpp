// Figures of the front end: the resampler's speed against real time, and the bench mode on
// the synthetic image (when the console core can run it). Usage: bench_frontend [frames]
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "src/audio.h"
#include "src/platform.h"
#include "tests/support/frontend_fixture.h"

static void resampler(bool filter) {
  Snes* snes = snes_init();
  Dsp* dsp = snes->apu->dsp;
  for (int i = 0; i < 2048; i++) dsp->sampleBuffer[i] = int16_t((i * 2654435761u) >> 16);
  Resampler rs;
  rs_init(&rs, snes, 48000);
  rs.console = filter;
  static int16_t out[8192];
  const int videoFrames = 60 * 600;  // ten minutes of sound
  long produced = 0;
  double t0 = platform_seconds();
  for (int f = 0; f < videoFrames; f++) {
    dsp->sampleOffset = uint16_t(dsp->sampleOffset + 533 + (f % 9 == 0));
    produced += rs_pull(&rs, snes, 1.0, out, 4096);
  }
  double secs = platform_seconds() - t0;
  std::printf("resampler, filter %s: %ld output frames in %.3fs, %.0fx real time\n", filter ? "on " : "off", produced,
              secs, secs > 0 ? (produced / 48000.0) / secs : 0.0);
  snes_free(snes);
}

int main(int argc, char** argv) {
  uint32_t frames = argc > 1 ? uint32_t(std::strtoul(argv[1], nullptr, 10)) : 600;
  resampler(true);
  resampler(false);
  if (testing::AssertionResult runs = fe_coreRuns(); !runs) {
    std::printf("bench mode: %s\n", runs.message());
    return 1;
  }
  FeTempDir dir;
  fe_resetAll();
  std::vector<uint8_t> image = fe_buildImage();
  fe_acceptImage(image);
  fe_writeFile(dir / "Tidebreaker (USA) (Rev 1).sfc", image);
  std::filesystem::create_directory(dir / "coverage");
  std::printf("bench mode, synthetic image:\n");
  return fe_run({"--bench", std::to_string(frames)}, dir.path);
}
