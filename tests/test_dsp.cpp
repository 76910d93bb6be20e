// The S-DSP driven directly: registers written with dsp_write, samples in sound RAM, one
// dsp_cycle per 32 kHz output frame.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "snes/apu.h"
#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/statehandler.h"
#include "tests/support/spc_console.h"
#include "tests/support/state_bytes.h"

namespace {

// The DSP's part of a saved state.
std::vector<uint8_t> dspStateBytes(Dsp* dsp) { return test_stateBytes(dsp, dsp_handleState); }

constexpr uint16_t kDir = 0x0200;     // sample directory (DIR = $02)
constexpr uint16_t kSample = 0x0300;  // first BRR block

class DspTest : public SpcConsoleTest {
 protected:
  Dsp* dsp = nullptr;

  void SetUp() override {
    SpcConsoleTest::SetUp();
    dsp = apu->dsp;
  }

  void reg(uint8_t adr, uint8_t val) { dsp_write(dsp, adr, val); }
  void poke(uint16_t adr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) apu->ram[adr++] = b;
  }
  void run(int samples) {
    for (int k = 0; k < samples; k++) dsp_cycle(dsp);
  }
  int16_t left(int frame) const { return dsp->sampleBuffer[(frame & 1023) * 2]; }
  int16_t right(int frame) const { return dsp->sampleBuffer[(frame & 1023) * 2 + 1]; }

  // Directory entry for sample 0; a voice at pitch $1000 (one source sample per output
  // sample), full volume, GAIN direct $7F (level $7F0); unmuted, echo writes off.
  void setUpVoice(int voice, uint16_t start, uint16_t loop) {
    poke(kDir, {uint8_t(start), uint8_t(start >> 8), uint8_t(loop), uint8_t(loop >> 8)});
    reg(0x5D, kDir >> 8);
    uint8_t v = uint8_t(voice << 4);
    reg(v | 0x0, 127);
    reg(v | 0x1, 127);
    reg(v | 0x2, 0x00);
    reg(v | 0x3, 0x10);
    reg(v | 0x4, 0);
    reg(v | 0x5, 0x00);
    reg(v | 0x7, 0x7F);
    reg(0x0C, 127);
    reg(0x1C, 127);
    reg(0x6C, 0x20);
  }
  // One looping block whose sixteen samples all decode to 4096.
  void constantSample() { poke(kSample, {0xC3, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}); }
};

// Shift 12, filter 0: nibble n decodes to n * 2048, stored doubled.
TEST_F(DspTest, BrrRampAtPitch1000GivesHandComputedSamples) {
  poke(kSample, {0xC3, 0x01, 0x23, 0x45, 0x67, 0x76, 0x54, 0x32, 0x10});
  setUpVoice(0, kSample, kSample);
  reg(0x4C, 0x01);
  run(6);  // key-on, four delay samples, the first envelope sample
  // The delayed samples do not advance the pitch counter, so sample 6 + k interpolates
  // decoded samples k..k+2 with index 0:
  // (370*s0 >> 11) + (1305*s1 >> 11) + (374*s2 >> 11), times gain $7F0 >> 11, bit 0 clear.
  // For k = 0: 0 + 2610 + 1496 = 4106; 2032*4106 >> 11 = 4073 -> 4072.
  const int16_t voice[12] = {4072, 8138, 12204, 16270, 20336, 24402,
                             27726, 27718, 24386, 20320, 16256, 12190};
  // Voice volume 127 then main volume 127, each >> 7.
  const int16_t mixed[12] = {4008, 8010, 12013, 16015, 20019, 24021,
                             27294, 27286, 24005, 20003, 16002, 11999};
  for (int k = 0; k < 12; k++) {
    dsp_cycle(dsp);
    SCOPED_TRACE(k);
    EXPECT_EQ(dsp->channel[0].sampleOut, voice[k]);
    EXPECT_EQ(left(6 + k), mixed[k]);
    EXPECT_EQ(right(6 + k), mixed[k]);
    EXPECT_EQ(dsp_read(dsp, 0x08), 0x7F);                   // ENVX: gain >> 4
    EXPECT_EQ(dsp_read(dsp, 0x09), uint8_t(voice[k] >> 8));  // OUTX
  }
  EXPECT_EQ(dsp->sampleOffset, 18);
}

TEST_F(DspTest, KeyOnWaitsForAnEvenSampleAndFiveSilentSamples) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  run(1);              // sample 0 (even) passes without a key-on
  reg(0x4C, 0x01);     // written during an odd sample
  run(1);              // sample 1: odd, nothing yet
  EXPECT_EQ(dsp->channel[0].startDelay, 0);
  run(1);              // sample 2: even, the key-on takes effect
  EXPECT_EQ(dsp->channel[0].startDelay, 5);
  EXPECT_FALSE(dsp->channel[0].keyOn);
  for (int k = 3; k <= 7; k++) {  // five samples with gain 0; the envelope starts in the fifth
    dsp_cycle(dsp);
    EXPECT_EQ(dsp->channel[0].sampleOut, 0) << "sample " << k;
  }
  EXPECT_EQ(dsp->channel[0].gain, 0x7F0);
  run(1);  // heard from the sixth
  EXPECT_EQ(dsp->channel[0].sampleOut, 4064);
}

TEST_F(DspTest, ClearingKeyOnBeforeTheEvenSampleCancelsIt) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  run(1);
  reg(0x4C, 0x01);
  reg(0x4C, 0x00);
  run(20);
  EXPECT_EQ(dsp->channel[0].startDelay, 0);
  EXPECT_EQ(dsp->channel[0].sampleOut, 0);
}

TEST_F(DspTest, KeyOffHeldWhileKeyingOnReleasesAgain) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x5C, 0x01);
  reg(0x4C, 0x01);
  for (int k = 0; k < 20; k++) {
    dsp_cycle(dsp);
    EXPECT_EQ(dsp->channel[0].sampleOut, 0) << "sample " << k;
  }
  reg(0x5C, 0x00);
  reg(0x4C, 0x01);
  run(7);
  EXPECT_EQ(dsp->channel[0].sampleOut, 4064);
}

TEST_F(DspTest, NonLoopingSampleStopsWhenItsEndBlockBecomesCurrent) {
  // Block 0 plays; block 1 has the end flag without the loop flag.
  poke(kSample, {0xC0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  poke(kSample + 9, {0xC1, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  setUpVoice(0, kSample, kSample);
  EXPECT_EQ(dsp_read(dsp, 0x7C), 0xFF);  // ENDX after reset
  reg(0x4C, 0x01);
  run(2);
  EXPECT_EQ(dsp_read(dsp, 0x7C) & 1, 0);  // cleared as the voice starts
  run(9);  // samples 2-10; the fourth group of block 0 is decoded in sample 10
  EXPECT_EQ(dsp->channel[0].decodeOffset, kSample + 9);
  run(1);  // sample 11 reads the end header: still heard with the gain it had, then released
  EXPECT_NE(dsp->channel[0].sampleOut, 0);
  EXPECT_EQ(dsp->channel[0].adsrState, 3);
  EXPECT_EQ(dsp->channel[0].gain, 0);
  for (int k = 12; k < 26; k++) {
    dsp_cycle(dsp);
    EXPECT_EQ(dsp->channel[0].sampleOut, 0) << "sample " << k;
    EXPECT_EQ(dsp_read(dsp, 0x7C) & 1, 0) << "sample " << k;
  }
  run(1);  // sample 26 decodes the last group of the end block
  EXPECT_EQ(dsp_read(dsp, 0x7C) & 1, 1);
}

TEST_F(DspTest, LoopingSampleJumpsToItsLoopAddressAndKeepsPlaying) {
  poke(kSample, {0xC0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  poke(kSample + 9, {0xC3, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
  setUpVoice(0, kSample, kSample + 9);
  reg(0x4C, 0x01);
  run(11);
  EXPECT_EQ(dsp->channel[0].decodeOffset, kSample + 9);
  run(16);  // block 1 finishes in sample 26 and loops onto itself
  EXPECT_EQ(dsp->channel[0].decodeOffset, kSample + 9);
  EXPECT_EQ(dsp_read(dsp, 0x7C) & 1, 1);
  run(100);
  EXPECT_EQ(dsp->channel[0].sampleOut, 4064);
  EXPECT_EQ(dsp->channel[0].gain, 0x7F0);
}

struct EnvelopeCase {
  const char* name;
  uint8_t adsr1, adsr2, gain;
  int preGainSteps;  // steps under GAIN direct $7F before switching to `gain`
  int steps;         // envelope steps until the level and state are reached
  uint16_t level;
  uint8_t state;
  bool holds;        // the level stays for the next 50 samples
};

// Step k of the envelope runs in the fifth sample after the key-on sample plus k - 1. The
// rate counter starts at 0 after reset and counts down from 30720, so rate 30 (every second
// sample) fires on odd steps here.
const EnvelopeCase kEnvelopeCases[] = {
    {"attack rate 31 reaches $7FF in two steps, then decay", 0x8F, 0x00, 0x00, 0, 2, 0x7FF, 1, false},
    {"GAIN direct $7F holds $7F0", 0x00, 0x00, 0x7F, 0, 1, 0x7F0, 0, true},
    {"GAIN linear increase, rate 31: +32 a step", 0x00, 0x00, 0xDF, 0, 64, 0x7FF, 1, true},
    {"GAIN bent line, rate 31: +32 below $600, +8 above", 0x00, 0x00, 0xFF, 0, 112, 0x7FF, 1, true},
    {"GAIN linear decrease, rate 31, from $7F0", 0x00, 0x00, 0x9F, 1, 64, 0x000, 1, true},
    {"GAIN exponential decrease, rate 31, from $7F0", 0x00, 0x00, 0xBF, 1, 693, 0x000, 0, true},
    // The state turns to sustain in step 64, a sample whose counter does not fire, so the
    // gain stays at the $707 of step 63.
    {"decay rate 30 to sustain level 6, sustain rate 0", 0xFF, 0xC0, 0x00, 0, 64, 0x707, 2, true},
};

TEST_F(DspTest, EnvelopesReachTheirLevelsInTheirStepCounts) {
  for (const EnvelopeCase& c : kEnvelopeCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    constantSample();
    setUpVoice(0, kSample, kSample);
    reg(0x05, c.adsr1);
    reg(0x06, c.adsr2);
    reg(0x07, c.preGainSteps ? 0x7F : c.gain);
    reg(0x4C, 0x01);
    run(5);
    DspChannel& ch = dsp->channel[0];
    int step = 0;
    for (; step < c.preGainSteps; step++) run(1);
    if (c.preGainSteps) reg(0x07, c.gain);
    int reachedAt = -1;
    uint16_t previous = ch.gain;
    for (int k = 1; k <= 4000 && reachedAt < 0; k++) {
      run(1);
      if (c.gain == 0xFF) {  // bent line: the step size follows the level before the step
        int delta = ch.gain - previous;
        if (ch.gain != 0x7FF) {
          EXPECT_EQ(delta, previous < 0x600 ? 32 : 8) << "step " << k;
        }
      }
      if (ch.gain == c.level && ch.adsrState == c.state) reachedAt = k;
      previous = ch.gain;
    }
    EXPECT_EQ(reachedAt, c.steps);
    run(50);
    if (c.holds) {
      EXPECT_EQ(ch.gain, c.level) << "holds its level";
    }
  }
}

// A fresh DSP reads 0 in every ADSR1 register, which hands the envelope to GAIN: a program that
// writes only GAIN is heard as soon as the key-on delay is over (the sixth sample after the
// key-on sample), the constant source 4096 scaled by the gain: (gain * 4096 >> 11) & ~1.
struct GainOnlyCase {
  const char* name;
  int voice;
  uint8_t gain;
  int16_t heard[3];  // output in samples 6, 7 and 8
};

const GainOnlyCase kGainOnlyCases[] = {
    {"direct $7F: level $7F0 at once", 0, 0x7F, {4064, 4064, 4064}},
    {"direct $40: level $400", 5, 0x40, {2048, 2048, 2048}},
    {"linear increase, rate 31: +32 a sample", 7, 0xDF, {64, 128, 192}},
};

TEST_F(DspTest, AfterResetAVoiceWithOnlyGainWrittenSoundsFromTheFirstBlock) {
  for (const GainOnlyCase& c : kGainOnlyCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    constantSample();
    poke(kDir, {uint8_t(kSample), uint8_t(kSample >> 8), uint8_t(kSample), uint8_t(kSample >> 8)});
    uint8_t v = uint8_t(c.voice << 4);
    reg(0x5D, kDir >> 8);
    reg(v | 0x0, 127);
    reg(v | 0x1, 127);
    reg(v | 0x3, 0x10);  // pitch $1000
    reg(v | 0x7, c.gain);
    reg(0x0C, 127);
    reg(0x1C, 127);
    reg(0x6C, 0x20);
    reg(0x4C, uint8_t(1 << c.voice));
    run(6);  // the key-on sample, five delay samples with the envelope starting in the fifth
    for (int k = 0; k < 3; k++) {
      dsp_cycle(dsp);
      EXPECT_EQ(dsp->channel[c.voice].sampleOut, c.heard[k]) << "sample " << 6 + k;
      EXPECT_EQ(dsp->channel[c.voice].decodeOffset, kSample) << "still the first block";
    }
  }
}

TEST_F(DspTest, ReleaseFallsByEightEachSample) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x05, 0x8F);  // attack rate 31
  reg(0x4C, 0x01);
  run(7);
  ASSERT_EQ(dsp->channel[0].gain, 0x7FF);
  reg(0x5C, 0x01);  // the key-off acts at the next even sample
  run(1);
  int samples = 0;
  while (dsp->channel[0].gain != 0 && samples < 1000) {
    uint16_t before = dsp->channel[0].gain;
    run(1);
    samples++;
    if (dsp->channel[0].gain) {
      EXPECT_EQ(before - dsp->channel[0].gain, 8);
    }
  }
  EXPECT_EQ(samples, 256);
}

TEST_F(DspTest, RateLimitedEnvelopeStepsEveryPeriod) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x07, 0xDC);  // linear increase, rate 28: period 4
  reg(0x4C, 0x01);
  run(5);
  std::vector<int> changes;
  uint16_t previous = dsp->channel[0].gain;
  for (int k = 0; k < 40; k++) {
    run(1);
    if (dsp->channel[0].gain != previous) {
      EXPECT_EQ(dsp->channel[0].gain - previous, 32);
      changes.push_back(k);
    }
    previous = dsp->channel[0].gain;
  }
  ASSERT_GE(changes.size(), 9u);
  for (size_t i = 1; i < changes.size(); i++) EXPECT_EQ(changes[i] - changes[i - 1], 4);
}

TEST_F(DspTest, ZeroRatesFreezeTheEnvelope) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x07, 0x7F);
  reg(0x4C, 0x01);
  run(6);
  reg(0x07, 0xC0);  // linear increase at rate 0
  run(100);
  EXPECT_EQ(dsp->channel[0].gain, 0x7F0);
}

TEST_F(DspTest, NoiseGeneratorStepsThroughItsSequence) {
  reg(0x6C, 0x20 | 0x1F);  // noise rate 31: a new state every sample
  // From $4000, bit 0 xor bit 1 enters at bit 14.
  const uint16_t next[] = {0x2000, 0x1000, 0x0800, 0x0400, 0x0200, 0x0100, 0x0080, 0x0040,
                           0x0020, 0x0010, 0x0008, 0x0004, 0x0002, 0x4001, 0x6000, 0x3000};
  for (uint16_t want : next) {
    run(1);
    EXPECT_EQ(uint16_t(dsp->noiseSample), want);
  }
  reg(0x6C, 0x20);  // rate 0 freezes it
  run(50);
  EXPECT_EQ(uint16_t(dsp->noiseSample), 0x3000);
}

TEST_F(DspTest, NoiseVoicePlaysTheGeneratorDoubled) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x3D, 0x01);
  reg(0x6C, 0x20 | 0x1F);
  reg(0x4C, 0x01);
  run(6);
  int negative = 0;
  for (int k = 0; k < 64; k++) {
    int16_t n = dsp->noiseSample;
    run(1);
    int16_t doubled = int16_t(uint16_t(n * 2));  // bit 14 of the state becomes the sign
    EXPECT_EQ(dsp->channel[0].sampleOut, ((0x7F0 * doubled) >> 11) & ~1) << "state " << n;
    negative += dsp->channel[0].sampleOut < 0;
    EXPECT_EQ(dsp->channel[0].sampleOut < 0, (n & 0x4000) != 0);
  }
  EXPECT_GT(negative, 0);
}

TEST_F(DspTest, PitchModulationScalesByThePreviousVoice) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  setUpVoice(1, kSample, kSample);
  reg(0x2D, 0x02);  // voice 1 modulated by voice 0
  reg(0x4C, 0x03);
  run(8);
  ASSERT_EQ(dsp->channel[0].sampleOut, 4064);
  // $1000 + ((4064 >> 5) * $1000 >> 10) = 4096 + 508
  for (int k = 0; k < 8; k++) {
    uint16_t before = dsp->channel[1].pitchCounter;
    run(1);
    EXPECT_EQ(dsp->channel[1].pitchCounter, (before & 0x3FFF) + 4604);
  }
}

TEST_F(DspTest, MuteSilencesTheRingWhileVoicesRun) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x6C, 0x60);
  reg(0x4C, 0x01);
  run(20);
  EXPECT_EQ(dsp->channel[0].sampleOut, 4064);
  for (int f = 0; f < 20; f++) {
    EXPECT_EQ(left(f), 0);
    EXPECT_EQ(right(f), 0);
  }
}

TEST_F(DspTest, EndxRegisterReadsZeroAfterAnyWrite) {
  EXPECT_EQ(dsp_read(dsp, 0x7C), 0xFF);
  reg(0x7C, 0x5A);
  EXPECT_EQ(dsp_read(dsp, 0x7C), 0x00);
  reg(0x2C, 0x5A);  // other registers read back what was written
  EXPECT_EQ(dsp_read(dsp, 0x2C), 0x5A);
  EXPECT_EQ(dsp->echoVolumeL, 0x5A);
}

// ---- echo ----

class DspEchoTest : public DspTest {
 protected:
  void fillOutside(uint8_t marker) { std::memset(apu->ram + 0x1000, marker, 0xF000); }
};

struct EchoWriteCase {
  const char* name;
  uint8_t esa, edl, flg;
  uint16_t first, end;  // written bytes [first, end)
};

const EchoWriteCase kEchoWriteCases[] = {
    {"delay 1: 2 KiB at ESA", 0x40, 1, 0x00, 0x4000, 0x4800},
    {"delay 3: 6 KiB at ESA", 0x52, 3, 0x00, 0x5200, 0x6A00},
    {"delay 0: one 4-byte frame", 0x40, 0, 0x00, 0x4000, 0x4004},
    {"echo writes off: nothing", 0x40, 1, 0x20, 0x4000, 0x4000},
};

TEST_F(DspEchoTest, EchoWritesLandWhereTheRegistersSay) {
  for (const EchoWriteCase& c : kEchoWriteCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    fillOutside(0xAA);
    reg(0x6D, c.esa);
    reg(0x7D, c.edl);
    reg(0x6C, c.flg);
    run(c.edl * 512 + 8);  // a full turn of the buffer and a little more
    for (int adr = 0x1000; adr < 0x10000; adr++) {
      bool inside = adr >= c.first && adr < c.end;
      if ((apu->ram[adr] == 0) != inside) {
        ADD_FAILURE() << "byte $" << std::hex << adr << " is " << int(apu->ram[adr]);
        break;
      }
    }
  }
}

TEST_F(DspEchoTest, EchoFrameHoldsTheEchoMixLeftThenRight) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x01, 0x80);  // right volume -128
  reg(0x4D, 0x01);  // voice 0 feeds the echo
  reg(0x6D, 0x40);
  reg(0x7D, 1);
  reg(0x6C, 0x00);  // echo writes on
  reg(0x4C, 0x01);
  run(7);
  auto word = [&](uint16_t a) { return int16_t(apu->ram[a] | apu->ram[a + 1] << 8); };
  // Sample 6 is the first audible one; its echo frame is at ESA + 6 * 4.
  EXPECT_EQ(word(0x4000 + 20), 0);
  EXPECT_EQ(word(0x4000 + 24), 4032);   // 4064 * 127 >> 7
  EXPECT_EQ(word(0x4000 + 26), -4064);  // 4064 * -128 >> 7
}

TEST_F(DspEchoTest, FirCoefficientKWeightsTheFrameReadSevenMinusKSamplesAgo) {
  reg(0x6D, 0x40);
  reg(0x7D, 1);
  reg(0x6C, 0x20);  // read only, so the poked frame stays
  reg(0x2C, 127);
  reg(0x3C, 127);
  poke(0x4000, {0x00, 0x10, 0x00, 0x20});  // left $1000, right $2000
  for (int tap = 0; tap < 8; tap++) {
    SCOPED_TRACE(tap);
    for (int k = 0; k < 8; k++) reg(uint8_t(k << 4 | 0x0F), k == tap ? 64 : 0);
    std::memset(dsp->firBufferL, 0, sizeof dsp->firBufferL);
    std::memset(dsp->firBufferR, 0, sizeof dsp->firBufferR);
    dsp->echoBufferIndex = 0;
    int heardAt = -1;
    for (int s = 0; s < 12; s++) {
      uint16_t frame = dsp->sampleOffset;
      dsp_cycle(dsp);
      if (left(frame) != 0) {
        EXPECT_EQ(heardAt, -1) << "heard twice";
        heardAt = s;
        // $1000 >> 1 = 2048, * 64 >> 6, * 127 >> 7
        EXPECT_EQ(left(frame), 2032);
        EXPECT_EQ(right(frame), 4064);
      }
    }
    EXPECT_EQ(heardAt, tap == 7 ? 0 : 7 - tap);
  }
}

TEST_F(DspEchoTest, FirSumOfSevenTapsWrapsBeforeTheEighthSaturates) {
  reg(0x6D, 0x40);
  reg(0x7D, 0);     // delay 0: every sample reads the same frame
  reg(0x6C, 0x20);  // echo writes off
  reg(0x2C, 127);
  poke(0x4000, {0xFE, 0x7F, 0x00, 0x00});
  for (int k = 0; k < 7; k++) reg(uint8_t(k << 4 | 0x0F), 127);
  run(8);
  // 7 * (16383 * 127 >> 6) = 227570, wrapped to 30962; * 127 >> 7 = 30720
  // (saturating instead would give 32510).
  EXPECT_EQ(left(7), 30720);
  EXPECT_EQ(right(7), 0);
}

TEST_F(DspEchoTest, NewDelayTakesEffectWhenTheBufferWraps) {
  reg(0x6D, 0x40);
  reg(0x7D, 2);
  reg(0x6C, 0x20);
  run(10);
  reg(0x7D, 1);
  run(1024 - 10 - 1);
  EXPECT_EQ(dsp->echoLength, 4096);  // the old length until the index returns to 0
  run(1);
  EXPECT_EQ(dsp->echoBufferIndex, 0);
  run(1);
  EXPECT_EQ(dsp->echoLength, 2048);
}

// ---- output reader ----

class DspReaderTest : public DspTest {
 protected:
  void fillRing(uint16_t offset) {
    for (int i = 0; i < 1024; i++) {
      dsp->sampleBuffer[i * 2] = int16_t(i);
      dsp->sampleBuffer[i * 2 + 1] = int16_t(-i);
    }
    dsp->sampleOffset = offset;
  }
  std::vector<int> read(int count) {
    std::vector<int16_t> out(size_t(count) * 2 + 2, 0x5555);
    dsp_getSamples(dsp, out.data(), count);
    std::vector<int> frames;
    for (int i = 0; i < count; i++) {
      EXPECT_EQ(out[i * 2 + 1], -out[i * 2]);
      frames.push_back(out[i * 2]);
    }
    EXPECT_EQ(out[count * 2], 0x5555) << "wrote past the requested frames";
    return frames;
  }
};

TEST_F(DspReaderTest, NtscFrameOfFrames534IsCopiedOneToOne) {
  fillRing(3000);
  std::vector<int> frames = read(534);
  for (int i = 0; i < 534; i++) EXPECT_EQ(frames[i], (3000 - 534 + i) & 1023);
}

// 534 ring frames spread over 800 in order: each taken once or twice, never three times.
void expectStretched(const std::vector<int>& frames, int first) {
  ASSERT_EQ(frames.size(), 800u);
  EXPECT_EQ(frames[0], first);
  int repeats = 0;
  for (int i = 1; i < 800; i++) {
    int delta = (frames[i] - frames[i - 1]) & 1023;
    ASSERT_TRUE(delta == 0 || delta == 1) << "frame " << i;
    repeats += delta == 0;
    if (i >= 2) {
      EXPECT_FALSE(delta == 0 && frames[i - 1] == frames[i - 2]) << "three in a row";
    }
  }
  EXPECT_EQ(repeats, 800 - 534);
  EXPECT_EQ((frames[799] - first) & 1023, 533);
}

TEST_F(DspReaderTest, StretchingTo800RepeatsEverySecondFrame) {
  fillRing(3000);
  expectStretched(read(800), (3000 - 534) & 1023);
}

TEST_F(DspReaderTest, PalTimingReadsTheLast641Frames) {
  snes->palTiming = true;
  fillRing(5000);
  std::vector<int> frames = read(641);
  for (int i = 0; i < 641; i++) EXPECT_EQ(frames[i], (5000 - 641 + i) & 1023);
}

TEST_F(DspReaderTest, SqueezingTo267TakesEverySecondFrame) {
  fillRing(3000);
  std::vector<int> frames = read(267);
  for (int i = 0; i < 267; i++) EXPECT_EQ(frames[i], (3000 - 534 + 2 * i) & 1023);
}

TEST_F(DspReaderTest, JustAfterTheCounterWrapsItStillTakesTheEarlierFrame) {
  fillRing(100);  // the last 534 frames straddle the 16-bit wrap of the count
  expectStretched(read(800), (100 - 534) & 1023);
}

TEST_F(DspReaderTest, NoFramesRequestedWritesNothing) {
  fillRing(3000);
  int16_t out[4] = {7, 7, 7, 7};
  dsp_getSamples(dsp, out, 0);
  dsp_getSamples(dsp, out, -5);
  for (int16_t v : out) EXPECT_EQ(v, 7);
}

// ---- state ----

TEST_F(DspTest, StateRoundTripResumesIdentically) {
  constantSample();
  setUpVoice(0, kSample, kSample);
  reg(0x4D, 0x01);
  reg(0x6D, 0x40);
  reg(0x7D, 1);
  reg(0x6C, 0x00);
  reg(0x4C, 0x01);
  run(300);
  std::vector<uint8_t> image = dspStateBytes(dsp);
  std::vector<uint8_t> ram(apu->ram, apu->ram + 0x10000);
  run(200);
  std::vector<int16_t> first(dsp->sampleBuffer, dsp->sampleBuffer + 2048);
  uint16_t offset = dsp->sampleOffset;

  run(77);  // wander off, then come back
  std::memcpy(apu->ram, ram.data(), ram.size());
  StateHandler* load = sh_init(false, image.data(), int(image.size()));
  dsp_handleState(dsp, load);
  EXPECT_EQ(load->offset, int(image.size()));
  sh_free(load);
  EXPECT_TRUE(dsp_stateValid(dsp));
  dsp->sampleOffset = uint16_t(offset - 200);
  run(200);
  for (int f = 0; f < 200; f++) {
    int i = (offset - 200 + f) & 1023;
    EXPECT_EQ(dsp->sampleBuffer[i * 2], first[i * 2]) << "frame " << f;
  }
}

struct DspCorruption {
  const char* name;
  void (*apply)(Dsp* dsp);
};

const DspCorruption kDspCorruptions[] = {
    {"noise rate beyond the rate table", [](Dsp* d) { d->noiseRate = 32; }},
    {"FIR index beyond the history", [](Dsp* d) { d->firBufferIndex = 8; }},
    {"echo index not a whole frame", [](Dsp* d) { d->echoLength = 2048; d->echoBufferIndex = 6; }},
    {"echo index past the length", [](Dsp* d) { d->echoLength = 2048; d->echoBufferIndex = 2048; }},
    {"echo index past a zero length", [](Dsp* d) { d->echoLength = 0; d->echoBufferIndex = 4; }},
    {"echo length not a delay step", [](Dsp* d) { d->echoLength = 1000; }},
    {"echo length beyond delay 15", [](Dsp* d) { d->echoLength = 16 * 2048; }},
    {"echo delay not a delay step", [](Dsp* d) { d->echoDelay = 100; }},
    {"rate counter beyond its period", [](Dsp* d) { d->counter = 30721; }},
    {"decode position not 0, 4 or 8", [](Dsp* d) { d->channel[3].bufferOffset = 12; }},
    {"decode position 2", [](Dsp* d) { d->channel[3].bufferOffset = 2; }},
    {"block offset past the block", [](Dsp* d) { d->channel[2].blockOffset = 9; }},
    {"key-on delay beyond 5", [](Dsp* d) { d->channel[5].startDelay = 6; }},
    {"envelope state beyond release", [](Dsp* d) { d->channel[7].adsrState = 4; }},
    {"envelope rate beyond the table", [](Dsp* d) { d->channel[1].adsrRates[2] = 32; }},
    {"GAIN mode beyond 3", [](Dsp* d) { d->channel[1].gainMode = 4; }},
    {"sustain level beyond 7", [](Dsp* d) { d->channel[1].sustainLevel = 8; }},
    {"pitch counter beyond its limit", [](Dsp* d) { d->channel[0].pitchCounter = 0x8000; }},
    {"pitch beyond 14 bits", [](Dsp* d) { d->channel[0].pitch = 0x4000; }},
    {"gain beyond $7FF", [](Dsp* d) { d->channel[0].gain = 0x800; }},
};

TEST_F(DspTest, StateValidationRejectsOutOfRangeFields) {
  EXPECT_TRUE(dsp_stateValid(dsp));
  run(1000);
  EXPECT_TRUE(dsp_stateValid(dsp));
  for (const DspCorruption& c : kDspCorruptions) {
    Dsp copy = *dsp;
    c.apply(&copy);
    EXPECT_FALSE(dsp_stateValid(&copy)) << c.name;
  }
}

// ---- dsp_cycle against the step that computes everything ----

// Two consoles' DSPs fed the same register writes and sound RAM: one runs dsp_cycle, the other
// dsp_cycleReference, which leaves out nothing. Whatever dsp_cycle skips must leave the output,
// the register file, sound RAM and every field of the saved state exactly as the full step does.
enum DspChange {
  change_keyOn,
  change_keyOff,
  change_flags,
  change_pitchModulation,
  change_noise,
  change_echoEnable,
  change_envelope,
  change_pitch,
  change_volume,
  change_source,
  change_echoSetup,  // ESA, EDL, EFB, EVOL
  change_fir,
  change_endx,
  change_mainVolume,
  change_sampleByte,  // a byte of BRR data or of a block header rewritten in sound RAM
};

struct DspProgramCase {
  const char* name;
  std::vector<DspChange> changes;  // drawn evenly: a change listed twice comes twice as often
  uint8_t flagsFixed, flagsRandom;  // FLG as written: the fixed bits, then random ones in the mask
  bool scattered;  // the voices start from random fields that the state checks accept
};

const std::vector<DspChange> kEveryChange = {
    change_keyOn,      change_keyOff,   change_flags, change_pitchModulation, change_noise,
    change_echoEnable, change_envelope, change_pitch, change_volume,          change_source,
    change_echoSetup,  change_fir,      change_endx,  change_mainVolume,      change_sampleByte};

const DspProgramCase kDspProgramCases[] = {
    {"keys, every envelope mode, samples that end or loop",
     {change_keyOn, change_keyOn, change_keyOff, change_keyOff, change_envelope, change_envelope,
      change_envelope, change_pitch, change_source, change_sampleByte, change_endx},
     0x20, 0x00, false},
    {"noise at every rate and pitch modulation",
     {change_noise, change_noise, change_pitchModulation, change_pitchModulation, change_flags,
      change_keyOn, change_keyOff, change_envelope, change_pitch, change_pitch, change_volume},
     0x20, 0x1F, false},
    {"echo with writes on and off, muted or not, FIR and delay changes",
     {change_echoSetup, change_echoSetup, change_fir, change_fir, change_echoEnable, change_flags,
      change_keyOn, change_volume, change_mainVolume, change_envelope},
     0x00, 0x7F, false},
    {"soft reset and mute toggled while voices play and end",
     {change_flags, change_flags, change_flags, change_keyOn, change_keyOn, change_keyOff,
      change_envelope, change_pitch, change_echoSetup, change_echoEnable, change_sampleByte},
     0x00, 0xFF, false},
    {"every change", kEveryChange, 0x00, 0xFF, false},
    // Loaded states reach combinations that register writes do not, such as a block ending
    // during the key-on delay.
    {"every change from scattered voice states", kEveryChange, 0x00, 0xFF, true},
};

constexpr uint16_t kTwinDirectory = 0x0400;  // DIR $04: eight samples
constexpr uint16_t kTwinSamples = 0x0500;
constexpr int kTwinSampleBytes = 8 * 6 * 9;  // up to six blocks a sample

class DspTwinTest : public ::testing::Test {
 protected:
  Snes* snes[2] = {};
  Dsp* dsp[2] = {};
  std::mt19937 rng;

  void SetUp() override {
    for (int i = 0; i < 2; i++) {
      snes[i] = snes_init();
      apu_reset(snes[i]->apu);
      dsp[i] = snes[i]->apu->dsp;
    }
  }
  void TearDown() override {
    for (Snes*& s : snes) snes_free(s);
  }

  uint32_t random(uint32_t n) { return rng() % n; }
  void write(uint8_t adr, uint8_t val) {
    for (Dsp* d : dsp) dsp_write(d, adr, val);
  }
  void poke(uint16_t adr, uint8_t val) {
    for (Snes* s : snes) s->apu->ram[adr] = val;
  }

  // Eight samples of one to six blocks with every shift and filter; the last block ends the
  // sample, with or without a loop to one of its blocks, and now and then a block in between
  // carries end or loop flags of its own.
  void writeSamples() {
    for (int adr = 0; adr < 0x10000; adr++) poke(uint16_t(adr), uint8_t(random(256)));
    uint16_t adr = kTwinSamples;
    for (int s = 0; s < 8; s++) {
      int blocks = 1 + int(random(6));
      uint16_t loop = uint16_t(adr + 9 * random(blocks));
      uint16_t dir = uint16_t(kTwinDirectory + 4 * s);
      poke(dir, uint8_t(adr));
      poke(uint16_t(dir + 1), uint8_t(adr >> 8));
      poke(uint16_t(dir + 2), uint8_t(loop));
      poke(uint16_t(dir + 3), uint8_t(loop >> 8));
      for (int b = 0; b < blocks; b++, adr += 9) {
        uint8_t flags = b == blocks - 1   ? uint8_t(1 | random(2) << 1)
                        : random(8) == 0 ? uint8_t(random(4))
                                         : 0;
        poke(adr, uint8_t(random(16) << 4 | random(4) << 2 | flags));
      }
    }
  }

  void change(DspChange kind, const DspProgramCase& c) {
    uint8_t voice = uint8_t(random(8) << 4);
    switch (kind) {
      case change_keyOn: write(0x4C, uint8_t(random(256) & random(256))); break;
      case change_keyOff: write(0x5C, uint8_t(random(256) & random(256))); break;
      case change_flags: write(0x6C, uint8_t(c.flagsFixed | (random(256) & c.flagsRandom))); break;
      case change_pitchModulation: write(0x2D, uint8_t(random(256))); break;
      case change_noise: write(0x3D, uint8_t(random(256) & random(256))); break;
      case change_echoEnable: write(0x4D, uint8_t(random(256))); break;
      case change_envelope: write(uint8_t(voice | (5 + random(3))), uint8_t(random(256))); break;
      case change_pitch: write(uint8_t(voice | (2 + random(2))), uint8_t(random(256))); break;
      case change_volume: write(uint8_t(voice | random(2)), uint8_t(random(256))); break;
      case change_source: write(uint8_t(voice | 4), uint8_t(random(8))); break;
      case change_echoSetup: {
        const uint8_t regs[] = {0x6D, 0x7D, 0x0D, 0x2C, 0x3C};
        uint8_t reg = regs[random(5)];
        write(reg, reg == 0x7D ? uint8_t(random(3)) : uint8_t(random(256)));
        break;
      }
      case change_fir: write(uint8_t(random(8) << 4 | 0x0F), uint8_t(random(256))); break;
      case change_endx: write(0x7C, uint8_t(random(256))); break;
      case change_mainVolume: write(uint8_t(random(2) << 4 | 0x0C), uint8_t(random(256))); break;
      case change_sampleByte:
        poke(uint16_t(kTwinSamples + random(kTwinSampleBytes)), uint8_t(random(256)));
        break;
    }
  }

  // Every register from the case's ranges: voices on random samples, pitches, volumes and
  // envelopes; the echo buffer short enough to wrap within the program.
  void writeRegisters(const DspProgramCase& c) {
    for (int adr = 0; adr < 0x80; adr++) {
      uint8_t val = uint8_t(random(256));
      switch (adr) {
        case 0x4C: case 0x5C: case 0x6C: case 0x7C: continue;
        case 0x5D: val = kTwinDirectory >> 8; break;
        case 0x7D: val = uint8_t(random(3)); break;
        default:
          if ((adr & 0x0F) == 0x04) val &= 7;
          break;
      }
      write(uint8_t(adr), val);
    }
    write(0x6C, uint8_t(c.flagsFixed | (random(256) & c.flagsRandom)));
    write(0x4C, uint8_t(random(256)));
    // The rate counter from anywhere in its cycle, so that every rate meets every phase.
    uint16_t counter = uint16_t(random(30721));
    for (Dsp* d : dsp) d->counter = counter;
  }

  // Each voice somewhere in its key-on delay, block, decode ring and envelope, as a loaded
  // state may leave it; the echo history and the noise from anywhere too.
  void scatterState() {
    for (int v = 0; v < 8; v++) {
      DspChannel c = dsp[0]->channel[v];
      c.startDelay = uint8_t(random(6));
      c.blockOffset = uint8_t(random(2) ? 7 : 1 + 2 * random(3));
      c.bufferOffset = uint8_t(4 * random(3));
      c.decodeOffset = uint16_t(kTwinSamples + 9 * random(kTwinSampleBytes / 9));
      c.pitchCounter = uint16_t(random(0x8000));
      c.gain = uint16_t(random(0x800));
      c.preclampGain = uint16_t(random(0x10000));
      c.adsrState = uint8_t(random(4));
      c.sampleOut = int16_t(random(0x10000));
      for (int16_t& s : c.decodeBuffer) s = int16_t(random(0x10000));
      for (Dsp* d : dsp) d->channel[v] = c;
    }
    for (int k = 0; k < 8; k++) {
      int16_t l = int16_t(random(0x10000)), r = int16_t(random(0x10000));
      for (Dsp* d : dsp) {
        d->firBufferL[k] = l;
        d->firBufferR[k] = r;
      }
    }
    int16_t noise = int16_t(random(0x8000));
    bool even = random(2);
    for (Dsp* d : dsp) {
      d->noiseSample = noise;
      d->evenCycle = even;
      EXPECT_TRUE(dsp_stateValid(d));
    }
  }
};

TEST_F(DspTwinTest, RandomProgramsMatchTheFullStepSampleBySample) {
  const int kSeeds = 4, kSamples = 4000, kStateEvery = 8;
  for (const DspProgramCase& c : kDspProgramCases) {
    for (int seed = 0; seed < kSeeds; seed++) {
      SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
      TearDown();
      SetUp();
      rng.seed(uint32_t(1000 * seed + 17));
      writeSamples();
      writeRegisters(c);
      if (c.scattered) scatterState();
      bool same = true;
      for (int k = 0; k < kSamples && same; k++) {
        if (random(16) == 0) {
          for (int n = 1 + int(random(3)); n > 0; n--)
            change(c.changes[random(uint32_t(c.changes.size()))], c);
        }
        dsp_cycle(dsp[0]);
        dsp_cycleReference(dsp[1]);
        int frame = (dsp[1]->sampleOffset - 1) & 1023;
        same = dsp[0]->sampleBuffer[2 * frame] == dsp[1]->sampleBuffer[2 * frame] &&
               dsp[0]->sampleBuffer[2 * frame + 1] == dsp[1]->sampleBuffer[2 * frame + 1];
        EXPECT_TRUE(same) << "output of sample " << k;
        for (int adr = 0; adr < 0x80 && same; adr++) {
          same = dsp_read(dsp[0], uint8_t(adr)) == dsp_read(dsp[1], uint8_t(adr));
          EXPECT_TRUE(same) << "register $" << std::hex << adr << std::dec << " after sample " << k;
        }
        if (same && (k % kStateEvery == int(seed) % kStateEvery || k == kSamples - 1)) {
          same = dspStateBytes(dsp[0]) == dspStateBytes(dsp[1]);
          EXPECT_TRUE(same) << "saved state after sample " << k;
        }
        if (same && (k % 256 == 255 || k == kSamples - 1)) {
          same = std::memcmp(snes[0]->apu->ram, snes[1]->apu->ram, 0x10000) == 0;
          EXPECT_TRUE(same) << "sound RAM after sample " << k;
        }
      }
    }
  }
}

}  // namespace
