#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "src/audio.h"
#include "tests/support/frontend_fixture.h"

namespace {

// A console whose DSP output ring the test fills by hand.
class Ring : public testing::Test {
 protected:
  void SetUp() override {
    snes = snes_init();
    dsp = snes->apu->dsp;
  }
  void TearDown() override { snes_free(snes); }
  // Appends frames as the DSP would: at sampleOffset, then advancing it.
  void produce(int count, int16_t (*value)(uint32_t k, int ch)) {
    for (int i = 0; i < count; i++, produced++) {
      dsp->sampleBuffer[(dsp->sampleOffset & 1023) * 2] = value(produced, 0);
      dsp->sampleBuffer[(dsp->sampleOffset & 1023) * 2 + 1] = value(produced, 1);
      dsp->sampleOffset++;
    }
  }
  Snes* snes;
  Dsp* dsp;
  uint32_t produced = 0;
  int16_t out[8192];
};

int16_t constant10000(uint32_t, int) { return 10000; }
int16_t ramp(uint32_t k, int ch) { return int16_t((k % 3000) * 10 * (ch ? -1 : 1)); }

TEST_F(Ring, StartsFiveFramesBehind) {
  Resampler rs;
  rs_init(&rs, snes, 48000);
  EXPECT_EQ(rs.read, 5u);
  EXPECT_EQ(rs.write, 10u);
  EXPECT_TRUE(rs.console);
  EXPECT_DOUBLE_EQ(rs.step, 0.6675);
  EXPECT_EQ(rs_pull(&rs, snes, 1.0, out, 4096), 0);
  produce(1, constant10000);
  EXPECT_EQ(rs_pull(&rs, snes, 1.0, out, 4096), 2);
  EXPECT_EQ(rs_pull(&rs, snes, 1.0, out, 0), 0);
}

TEST_F(Ring, ConstantSourceThroughTheFilterAndWithout) {
  struct Case {
    bool filter;
    int16_t want;
  } cases[] = {{true, 9999}, {false, 10000}};
  for (const Case& c : cases) {
    std::memset(dsp->sampleBuffer, 0, sizeof(dsp->sampleBuffer));
    produce(1024, constant10000);
    Resampler rs;
    rs_init(&rs, snes, 48000);
    rs.console = c.filter;
    produce(200, constant10000);
    int n = rs_pull(&rs, snes, 1.0, out, 4096);
    ASSERT_GT(n, 250);
    for (int i = 0; i < 2 * n; i++) ASSERT_EQ(out[i], c.want) << "filter " << c.filter << " at " << i;
  }
}

TEST_F(Ring, UnfilteredRampIsInterpolatedExactly) {
  // Catmull-Rom reproduces a straight line, so output i is the source value at read + frac.
  // Ten frames before rs_init make the resampler's frame numbers those of `produce`.
  produce(10, ramp);
  Resampler rs;
  rs_init(&rs, snes, 48000);
  rs.console = false;
  uint32_t read0 = rs.read;
  produce(600, ramp);
  int n = rs_pull(&rs, snes, 1.0, out, 4096);
  ASSERT_GT(n, 800);
  for (int i = 0; i < n; i++) {
    double want = 10.0 * (read0 + i * 0.6675);
    ASSERT_NEAR(out[2 * i], std::trunc(want), 1.0) << i;
    ASSERT_NEAR(out[2 * i + 1], -std::trunc(want), 1.0) << i;
  }
  // With frac at 0 the output is the source frame at `read` itself.
  EXPECT_EQ(out[0], 10 * int(read0));
}

TEST_F(Ring, RatesAndBacklog) {
  Resampler rs;
  rs_init(&rs, snes, 48000);
  produce(534, constant10000);
  int n = rs_pull(&rs, snes, 1.0, out, 4096);
  EXPECT_NEAR(n, 800, 2);
  // A full output buffer ends the pull; the rest stays for the next one.
  produce(534, constant10000);
  EXPECT_EQ(rs_pull(&rs, snes, 1.0, out, 100), 100);
  EXPECT_NEAR(rs_pull(&rs, snes, 1.0, out, 4096), 700, 2);
  // A jump of more than 900 frames skips to 900 behind the newest.
  produce(1000, constant10000);
  rs_pull(&rs, snes, 1.0, out, 0);
  EXPECT_EQ(rs.write - rs.read, 900u);
}

TEST_F(Ring, CountsAcrossTheWrapOfTheRingCounter) {
  dsp->sampleOffset = 65530;
  Resampler rs;
  rs_init(&rs, snes, 32040);  // one output frame per source frame
  produce(20, constant10000);
  EXPECT_EQ(rs.lastOffset, 65530);
  int n = rs_pull(&rs, snes, 1.0, out, 4096);
  EXPECT_EQ(dsp->sampleOffset, 14);
  EXPECT_EQ(rs.write, 30u);
  EXPECT_EQ(n, 20);
}

TEST_F(Ring, OvershootIsClipped) {
  // A full-scale step makes the cubic overshoot beyond the 16-bit range.
  for (int i = 0; i < 1024; i++) {
    dsp->sampleBuffer[i * 2] = (i % 8) < 4 ? -32768 : 32767;
    dsp->sampleBuffer[i * 2 + 1] = (i % 8) < 4 ? 32767 : -32768;
  }
  dsp->sampleOffset = 1024;
  Resampler rs;
  rs_init(&rs, snes, 44100);
  rs.console = false;
  dsp->sampleOffset = 1024 + 300;
  int n = rs_pull(&rs, snes, 1.0, out, 4096);
  ASSERT_GT(n, 0);
  bool high = false, low = false;
  for (int i = 0; i < 2 * n; i++) high |= out[i] == 32767, low |= out[i] == -32768;
  EXPECT_TRUE(high);
  EXPECT_TRUE(low);
}

// The play loop's queue lines: each one, the first included, gives the console's frames per
// second and the sound frames queued per second over the same time, so their ratio is the sound
// frames of one console frame (about 800 at 48000 Hz).
TEST_F(Ring, EveryQueueLineGivesTrueFigures) {
  Resampler rs;
  rs_init(&rs, snes, 48000);
  AudioStats st;
  audioStatsInit(&st);
  testing::internal::CaptureStdout();
  for (uint32_t frame = 1; frame <= 1200; frame++) {
    produce(534, constant10000);
    snes->frames++;
    audioOutNew(0, &rs, snes, &st, 2400, frame, 2400, 48000);  // no device: nothing is queued
  }
  std::string out = testing::internal::GetCapturedStdout();
  struct Line {
    const char* which;
    size_t at;
  } lines[] = {{"the first", out.find("audio queue: ")}, {"the second", out.find("audio queue: ", out.find('\n') + 1)}};
  for (const Line& l : lines) {
    SCOPED_TRACE(l.which);
    ASSERT_NE(l.at, std::string::npos) << out;
    double fps = 0, sps = 0;
    const char* form = "audio queue: lowest %*d (%*f ms), target %*f | %lf video fps, %lf samples/s";
    ASSERT_EQ(std::sscanf(out.c_str() + l.at, form, &fps, &sps), 2) << out;
    ASSERT_GT(fps, 0) << out;
    EXPECT_NEAR(sps / fps, 534 * 48000.0 / 32040, 2) << out;
  }
  EXPECT_EQ(out.find("audio queue: ", lines[1].at + 1), std::string::npos) << "one line every 600 frames\n" << out;
}

TEST(Wav, HeaderBytes) {
  FeTempDir dir;
  std::string path = dir / "h.wav";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  wavHeaderRate(f, 1000, 32040);
  EXPECT_EQ(std::ftell(f), 44);
  std::fclose(f);
  std::vector<uint8_t> d;
  ASSERT_TRUE(fe_readFile(path, &d));
  const uint8_t want[44] = {'R', 'I', 'F', 'F', 0xC4, 0x0F, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16,  0,   0,   0,   1,    0,    2, 0, 0x28, 0x7D, 0, 0, 0xA0, 0xF4, 0x01, 0,
                            4,   0,   16,  0,   'd',  'a',  't', 'a', 0xA0, 0x0F, 0, 0};
  EXPECT_EQ(d, std::vector<uint8_t>(want, want + 44));
}

}  // namespace
