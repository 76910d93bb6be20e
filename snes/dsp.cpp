#include "snes/dsp.h"

#include <cstdlib>
#include <cstring>

#include "snes/apu.h"
#include "snes/snes.h"
#include "snes/statehandler.h"

// The S-DSP's four-point Gaussian interpolation table, ascending.
const int16_t dsp_gaussValues[512] = {
  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 
  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 
  2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 5, 5, 5, 5, 
  6, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 
  11, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 15, 16, 16, 17, 17, 
  18, 19, 19, 20, 20, 21, 21, 22, 23, 23, 24, 24, 25, 26, 27, 27, 
  28, 29, 29, 30, 31, 32, 32, 33, 34, 35, 36, 36, 37, 38, 39, 40, 
  41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 
  58, 59, 60, 61, 62, 64, 65, 66, 67, 69, 70, 71, 73, 74, 76, 77, 
  78, 80, 81, 83, 84, 86, 87, 89, 90, 92, 94, 95, 97, 99, 100, 102, 
  104, 106, 107, 109, 111, 113, 115, 117, 118, 120, 122, 124, 126, 128, 130, 132, 
  134, 137, 139, 141, 143, 145, 147, 150, 152, 154, 156, 159, 161, 163, 166, 168, 
  171, 173, 175, 178, 180, 183, 186, 188, 191, 193, 196, 199, 201, 204, 207, 210, 
  212, 215, 218, 221, 224, 227, 230, 233, 236, 239, 242, 245, 248, 251, 254, 257, 
  260, 263, 267, 270, 273, 276, 280, 283, 286, 290, 293, 297, 300, 304, 307, 311, 
  314, 318, 321, 325, 328, 332, 336, 339, 343, 347, 351, 354, 358, 362, 366, 370, 
  374, 378, 381, 385, 389, 393, 397, 401, 405, 410, 414, 418, 422, 426, 430, 434, 
  439, 443, 447, 451, 456, 460, 464, 469, 473, 477, 482, 486, 491, 495, 499, 504, 
  508, 513, 517, 522, 527, 531, 536, 540, 545, 550, 554, 559, 563, 568, 573, 577, 
  582, 587, 592, 596, 601, 606, 611, 615, 620, 625, 630, 635, 640, 644, 649, 654, 
  659, 664, 669, 674, 678, 683, 688, 693, 698, 703, 708, 713, 718, 723, 728, 732, 
  737, 742, 747, 752, 757, 762, 767, 772, 777, 782, 787, 792, 797, 802, 806, 811, 
  816, 821, 826, 831, 836, 841, 846, 851, 855, 860, 865, 870, 875, 880, 884, 889, 
  894, 899, 904, 908, 913, 918, 923, 927, 932, 937, 941, 946, 951, 955, 960, 965, 
  969, 974, 978, 983, 988, 992, 997, 1001, 1005, 1010, 1014, 1019, 1023, 1027, 1032, 1036, 
  1040, 1045, 1049, 1053, 1057, 1061, 1066, 1070, 1074, 1078, 1082, 1086, 1090, 1094, 1098, 1102, 
  1106, 1109, 1113, 1117, 1121, 1125, 1128, 1132, 1136, 1139, 1143, 1146, 1150, 1153, 1157, 1160, 
  1164, 1167, 1170, 1174, 1177, 1180, 1183, 1186, 1190, 1193, 1196, 1199, 1202, 1205, 1207, 1210, 
  1213, 1216, 1219, 1221, 1224, 1227, 1229, 1232, 1234, 1237, 1239, 1241, 1244, 1246, 1248, 1251, 
  1253, 1255, 1257, 1259, 1261, 1263, 1265, 1267, 1269, 1270, 1272, 1274, 1275, 1277, 1279, 1280, 
  1282, 1283, 1284, 1286, 1287, 1288, 1290, 1291, 1292, 1293, 1294, 1295, 1296, 1297, 1297, 1298, 
  1299, 1300, 1300, 1301, 1302, 1302, 1303, 1303, 1303, 1304, 1304, 1304, 1304, 1304, 1305, 1305
};

// Periods and phase offsets of the 32 envelope and noise rates.
static constexpr uint16_t dsp_rateValues[32] = {
  0, 2048, 1536, 1280, 1024, 768, 640, 512, 384, 320, 256, 192, 160, 128, 96, 80,
  64, 48, 40, 32, 24, 20, 16, 12, 10, 8, 6, 5, 4, 3, 2, 1,
};
static constexpr uint16_t dsp_rateOffsets[32] = {
  0, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536,
  0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0, 1040, 536, 0,
};

static inline int clamp16(int v) { return v < -0x8000 ? -0x8000 : (v > 0x7FFF ? 0x7FFF : v); }
static inline int clip16(int v) { return int16_t(uint16_t(v)); }

Dsp* dsp_init(Apu* apu) {
  Dsp* dsp = static_cast<Dsp*>(std::calloc(1, sizeof(Dsp)));
  dsp->apu = apu;
  return dsp;
}

void dsp_free(Dsp* dsp) { std::free(dsp); }

void dsp_reset(Dsp* dsp) {
  Apu* apu = dsp->apu;
  std::memset(dsp, 0, sizeof(Dsp));
  dsp->apu = apu;
  // The fields a register decodes into agree with the register file: a zero ADSR1 means that
  // GAIN drives the envelope. FLG and ENDX keep their own power-on state below.
  for (int adr = 0; adr < 0x80; adr++)
    if (adr != 0x6C && adr != 0x7C) dsp_write(dsp, uint8_t(adr), 0);
  dsp->ram[0x7C] = 0xFF;
  dsp->evenCycle = true;
  dsp->mute = true;
  dsp->reset = true;
  dsp->noiseSample = 0x4000;
}

void dsp_handleState(Dsp* dsp, StateHandler* sh) {
  sh_handleBools(sh, &dsp->evenCycle, &dsp->mute, &dsp->reset, &dsp->echoWrites, nullptr);
  sh_handleBytes(sh, &dsp->noiseRate, &dsp->firBufferIndex, nullptr);
  sh_handleBytesS(sh, &dsp->masterVolumeL, &dsp->masterVolumeR, &dsp->echoVolumeL,
                  &dsp->echoVolumeR, &dsp->feedbackVolume, nullptr);
  for (int8_t& fir : dsp->firValues) sh_handleBytesS(sh, &fir, nullptr);
  sh_handleWords(sh, &dsp->counter, &dsp->dirPage, &dsp->echoBufferAdr, &dsp->echoDelay,
                 &dsp->echoLength, &dsp->echoBufferIndex, nullptr);
  sh_handleWordsS(sh, &dsp->sampleOutL, &dsp->sampleOutR, &dsp->echoOutL, &dsp->echoOutR,
                  &dsp->noiseSample, nullptr);
  for (int16_t& v : dsp->firBufferL) sh_handleWordsS(sh, &v, nullptr);
  for (int16_t& v : dsp->firBufferR) sh_handleWordsS(sh, &v, nullptr);
  for (DspChannel& c : dsp->channel) {
    sh_handleBools(sh, &c.pitchModulation, &c.useNoise, &c.useGain, &c.directGain, &c.keyOn,
                   &c.keyOff, &c.echoEnable, nullptr);
    sh_handleBytes(sh, &c.bufferOffset, &c.srcn, &c.blockOffset, &c.brrHeader, &c.startDelay,
                   &c.adsrRates[0], &c.adsrRates[1], &c.adsrRates[2], &c.adsrRates[3],
                   &c.adsrState, &c.sustainLevel, &c.gainSustainLevel, &c.gainMode, nullptr);
    sh_handleBytesS(sh, &c.volumeL, &c.volumeR, nullptr);
    sh_handleWords(sh, &c.pitch, &c.pitchCounter, &c.decodeOffset, &c.gainValue,
                   &c.preclampGain, &c.gain, nullptr);
    for (int16_t& v : c.decodeBuffer) sh_handleWordsS(sh, &v, nullptr);
    sh_handleWordsS(sh, &c.sampleOut, nullptr);
  }
  sh_handleByteArray(sh, dsp->ram, 0x80);
}

bool dsp_stateValid(const Dsp* dsp) {
  // The echo index walks in whole frames below the latched length (one frame when it is 0).
  if (dsp->echoDelay % 512 != 0 || dsp->echoDelay > 15 * 512) return false;
  if (dsp->echoLength % 2048 != 0 || dsp->echoLength > 15 * 2048) return false;
  if (dsp->echoBufferIndex % 4 != 0) return false;
  if (dsp->echoBufferIndex >= (dsp->echoLength ? dsp->echoLength : 4)) return false;
  if (dsp->firBufferIndex > 7 || dsp->noiseRate > 31 || dsp->counter > 30720) return false;
  for (const DspChannel& c : dsp->channel) {
    if (c.bufferOffset != 0 && c.bufferOffset != 4 && c.bufferOffset != 8) return false;
    if (c.blockOffset > 8) return false;  // even offsets occur before a voice's first key-on
    if (c.startDelay > 5 || c.adsrState > 3 || c.gainMode > 3) return false;
    for (uint8_t rate : c.adsrRates)
      if (rate > 31) return false;
    if (c.sustainLevel > 7 || c.gainSustainLevel > 7) return false;
    if (c.pitch > 0x3FFF || c.pitchCounter > 0x7FFF || c.gain > 0x7FF) return false;
    if (c.gainValue > 0x7F0) return false;
  }
  return true;
}

// ---- rate counter ----

static inline bool dsp_checkCounter(const Dsp* dsp, int rate) {
  rate &= 31;
  if (rate == 0) return false;
  return (dsp->counter + dsp_rateOffsets[rate]) % dsp_rateValues[rate] == 0;
}

// The same test without a division: for n and a period d below 2^16 and M = ceil(2^32 / d),
// d divides n exactly when n * M modulo 2^32 is below M. Rate 0 gets M = 0 and never fires.
struct DspRateReciprocals {
  uint64_t at[32];
};

static constexpr DspRateReciprocals dsp_makeRateReciprocals() {
  DspRateReciprocals r{};
  for (int rate = 1; rate < 32; rate++) {
    uint64_t d = dsp_rateValues[rate];
    r.at[rate] = ((uint64_t(1) << 32) + d - 1) / d;
  }
  return r;
}

static constexpr DspRateReciprocals dsp_rateReciprocals = dsp_makeRateReciprocals();

// Writing n = q * d + r and d * M = 2^32 + e: n * M = q * e + r * M modulo 2^32. Multiples
// (r = 0) stay below M, and the others stay between M and 2^32, for every n the counter and
// the offsets reach.
static constexpr bool dsp_rateReciprocalsExact() {
  const uint64_t largest = 30720 + 1040;
  for (int rate = 1; rate < 32; rate++) {
    uint64_t d = dsp_rateValues[rate], m = dsp_rateReciprocals.at[rate];
    uint64_t e = d * m - (uint64_t(1) << 32);
    uint64_t q = largest / d;
    if (e >= d || q * e >= m || (d - 1) * m + q * e >= (uint64_t(1) << 32)) return false;
  }
  return true;
}
static_assert(dsp_rateReciprocalsExact(), "a rate reciprocal does not test divisibility exactly");

static inline bool dsp_rateFires(const Dsp* dsp, int rate) {
  uint64_t m = dsp_rateReciprocals.at[rate & 31];
  return uint32_t((dsp->counter + dsp_rateOffsets[rate & 31]) * m) < m;
}

using DspRateTest = bool (*)(const Dsp*, int);

// ---- voice steps ----

static int dsp_getSample(const Dsp* dsp, const DspChannel* c) {
  int pos = (c->pitchCounter >> 12) + c->bufferOffset;
  int i = (c->pitchCounter >> 4) & 0xFF;
  const int16_t* s = c->decodeBuffer;
  int out = (dsp_gaussValues[255 - i] * s[pos % 12]) >> 11;
  out += (dsp_gaussValues[511 - i] * s[(pos + 1) % 12]) >> 11;
  out += (dsp_gaussValues[256 + i] * s[(pos + 2) % 12]) >> 11;
  out = clip16(out) + ((dsp_gaussValues[i] * s[(pos + 3) % 12]) >> 11);
  return clamp16(out) & ~1;
}

// Positions in the decode ring by offsets 0-31: exact for any pitch counter, and a damaged
// buffer offset stays inside the table.
static const uint8_t dsp_ringIndex[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3,
                                          4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};

// dsp_getSample with the ring positions from a table instead of a remainder.
static inline int dsp_interpolate(const DspChannel* c) {
  int pos = (c->pitchCounter >> 12) + c->bufferOffset;
  int i = (c->pitchCounter >> 4) & 0xFF;
  const int16_t* s = c->decodeBuffer;
  int out = (dsp_gaussValues[255 - i] * s[dsp_ringIndex[pos & 31]]) >> 11;
  out += (dsp_gaussValues[511 - i] * s[dsp_ringIndex[(pos + 1) & 31]]) >> 11;
  out += (dsp_gaussValues[256 + i] * s[dsp_ringIndex[(pos + 2) & 31]]) >> 11;
  out = clip16(out) + ((dsp_gaussValues[i] * s[dsp_ringIndex[(pos + 3) & 31]]) >> 11);
  return clamp16(out) & ~1;
}

// Four samples of the current block into the decode ring; true when they were its last.
static bool dsp_decodeGroup(Dsp* dsp, DspChannel* c) {
  const uint8_t* ram = dsp->apu->ram;
  int shift = c->brrHeader >> 4;
  int filter = (c->brrHeader >> 2) & 3;
  int old = c->decodeBuffer[c->bufferOffset == 0 ? 11 : c->bufferOffset - 1] >> 1;
  int older = c->decodeBuffer[c->bufferOffset == 0 ? 10 : c->bufferOffset - 2] >> 1;
  for (int k = 0; k < 4; k++) {
    uint8_t byte = ram[uint16_t(c->decodeOffset + c->blockOffset + (k >> 1))];
    int nibble = int8_t((k & 1) ? byte << 4 : byte) >> 4;
    int s = shift <= 12 ? (nibble << shift) >> 1 : (nibble < 0 ? -4096 : 0);
    switch (filter) {
      case 1: s += old + (-old >> 4); break;
      case 2: s += 2 * old - older + (older >> 4) + ((-3 * old) >> 5); break;
      case 3: s += 2 * old - older + ((-13 * old) >> 6) + ((3 * older) >> 4); break;
    }
    s = clamp16(s);
    int16_t stored = int16_t(clip16(s * 2));
    c->decodeBuffer[c->bufferOffset + k] = stored;
    older = old;
    old = stored >> 1;
  }
  c->bufferOffset = c->bufferOffset >= 8 ? 0 : c->bufferOffset + 4;
  if (c->blockOffset < 7) {
    c->blockOffset += 2;
    return false;
  }
  return true;
}

// (nibble << shift) >> 1 by shift and nibble 0-15 read as -8..7; shifts 13-15 give -4096 for
// the negative nibbles and 0 for the others.
struct DspBrrScales {
  int16_t at[16][16];
};

static constexpr DspBrrScales dsp_makeBrrScales() {
  DspBrrScales t{};
  for (int shift = 0; shift < 16; shift++) {
    for (int n = 0; n < 16; n++) {
      int nibble = n < 8 ? n : n - 16;
      t.at[shift][n] = int16_t(shift <= 12 ? (nibble << shift) >> 1 : (nibble < 0 ? -4096 : 0));
    }
  }
  return t;
}

static constexpr DspBrrScales dsp_brrScales = dsp_makeBrrScales();

template <int filter>
static inline int dsp_brrPredict(int s, int old, int older) {
  if constexpr (filter == 1) return s + old + (-old >> 4);
  if constexpr (filter == 2) return s + 2 * old - older + (older >> 4) + ((-3 * old) >> 5);
  if constexpr (filter == 3) return s + 2 * old - older + ((-13 * old) >> 6) + ((3 * older) >> 4);
  return s;
}

// The four samples of two data bytes, high nibble first, with one filter throughout.
template <int filter>
static inline void dsp_decodeFour(int16_t* out, const int16_t* scale, uint8_t first, uint8_t second,
                                  int old, int older) {
  const uint8_t nibbles[4] = {uint8_t(first >> 4), uint8_t(first & 15), uint8_t(second >> 4),
                              uint8_t(second & 15)};
  for (int k = 0; k < 4; k++) {
    int s = clamp16(dsp_brrPredict<filter>(scale[nibbles[k]], old, older));
    int16_t stored = int16_t(clip16(s * 2));
    out[k] = stored;
    older = old;
    old = stored >> 1;
  }
}

// dsp_decodeGroup with the shift looked up and the filter chosen once for the four samples.
static bool dsp_decodeGroupFast(const uint8_t* ram, DspChannel* c) {
  const int16_t* scale = dsp_brrScales.at[c->brrHeader >> 4];
  int old = c->decodeBuffer[c->bufferOffset == 0 ? 11 : c->bufferOffset - 1] >> 1;
  int older = c->decodeBuffer[c->bufferOffset == 0 ? 10 : c->bufferOffset - 2] >> 1;
  uint8_t first = ram[uint16_t(c->decodeOffset + c->blockOffset)];
  uint8_t second = ram[uint16_t(c->decodeOffset + c->blockOffset + 1)];
  int16_t* out = c->decodeBuffer + c->bufferOffset;
  switch ((c->brrHeader >> 2) & 3) {
    case 0: dsp_decodeFour<0>(out, scale, first, second, old, older); break;
    case 1: dsp_decodeFour<1>(out, scale, first, second, old, older); break;
    case 2: dsp_decodeFour<2>(out, scale, first, second, old, older); break;
    default: dsp_decodeFour<3>(out, scale, first, second, old, older); break;
  }
  c->bufferOffset = c->bufferOffset >= 8 ? 0 : c->bufferOffset + 4;
  if (c->blockOffset < 7) {
    c->blockOffset += 2;
    return false;
  }
  return true;
}

// After a block's last group: the next block, or with the end flag sampleAdr.
static void dsp_nextBlock(Dsp* dsp, int ch, uint16_t sampleAdr) {
  DspChannel* c = &dsp->channel[ch];
  if (c->brrHeader & 1) {
    dsp->ram[0x7C] |= uint8_t(1 << ch);
    c->decodeOffset = sampleAdr;
  } else {
    c->decodeOffset += 9;
  }
  c->blockOffset = 1;
}

static void dsp_decodeBrr(Dsp* dsp, int ch, uint16_t sampleAdr) {
  if (dsp_decodeGroup(dsp, &dsp->channel[ch])) dsp_nextBlock(dsp, ch, sampleAdr);
}

template <DspRateTest rateFires>
static void dsp_handleGain(Dsp* dsp, DspChannel* c) {
  if (c->adsrState == 3) {
    c->preclampGain = uint16_t(c->gain - 8);
    c->gain = c->gain > 8 ? c->gain - 8 : 0;
    return;
  }
  int gain = c->gain;
  int newGain;
  int rate;
  if (!c->useGain) {
    rate = c->adsrRates[c->adsrState & 3];
    if (c->adsrState == 0) newGain = gain + (rate == 31 ? 1024 : 32);
    else newGain = gain - (((gain - 1) >> 8) + 1);
  } else if (c->directGain) {
    newGain = c->gainValue;
    rate = 31;
  } else {
    rate = c->adsrRates[3];
    switch (c->gainMode) {
      case 0: newGain = gain - 32; break;
      case 1: newGain = gain - (((gain - 1) >> 8) + 1); break;
      case 2: newGain = gain + 32; break;
      default: newGain = gain + (c->preclampGain < 0x600 ? 32 : 8); break;
    }
  }
  int level = c->useGain ? c->gainSustainLevel : c->sustainLevel;
  if (c->adsrState == 1 && (newGain >> 8) == level) {
    c->adsrState = 2;
  } else if (newGain < 0 || newGain > 0x7FF) {
    if (c->adsrState == 0) c->adsrState = 1;
  }
  c->preclampGain = uint16_t(newGain);
  newGain = newGain < 0 ? 0 : (newGain > 0x7FF ? 0x7FF : newGain);
  if (rateFires(dsp, rate)) c->gain = uint16_t(newGain);
}

// The samples of the key-on delay: three BRR groups decoded with the voice silent.
static void dsp_runKeyOnDelay(Dsp* dsp, int ch, uint16_t startAdr) {
  DspChannel* c = &dsp->channel[ch];
  c->gain = 0;
  if (c->startDelay == 5) {
    c->decodeOffset = startAdr;
    c->blockOffset = 1;
    c->bufferOffset = 0;
    dsp->ram[0x7C] &= uint8_t(~(1 << ch));
    c->pitchCounter = 0;
    c->startDelay = 4;
  } else if (c->startDelay > 1) {
    c->pitchCounter = 0x4000;  // one BRR group is decoded in this sample
    c->startDelay--;
  } else {
    c->pitchCounter = 0;
    c->startDelay = 0;
  }
}

// Soft reset and a block that ends without a loop silence the voice; the keys act on even
// samples. True when a key-on was taken.
static bool dsp_applyKeys(const Dsp* dsp, DspChannel* c) {
  if (dsp->reset || (c->brrHeader & 3) == 1) {
    c->adsrState = 3;
    c->gain = 0;
  }
  if (!dsp->evenCycle) return false;
  if (c->keyOff) c->adsrState = 3;
  if (!c->keyOn) return false;
  c->startDelay = 5;
  c->adsrState = 0;
  c->keyOn = false;
  return true;
}

// The pitch counter moves on, and the voice's envelope and output show in its registers.
static void dsp_finishVoice(Dsp* dsp, int ch, int pitch, int output) {
  DspChannel* c = &dsp->channel[ch];
  int counter = (c->pitchCounter & 0x3FFF) + pitch;
  c->pitchCounter = uint16_t(counter > 0x7FFF ? 0x7FFF : counter);
  dsp->ram[(ch << 4) | 8] = uint8_t(c->gain >> 4);
  dsp->ram[(ch << 4) | 9] = uint8_t(output >> 8);
  c->sampleOut = int16_t(output);
}

static void dsp_mixVoice(Dsp* dsp, const DspChannel* c, int output) {
  int left = (output * c->volumeL) >> 7;
  int right = (output * c->volumeR) >> 7;
  dsp->sampleOutL = int16_t(clamp16(dsp->sampleOutL + left));
  dsp->sampleOutR = int16_t(clamp16(dsp->sampleOutR + right));
  if (c->echoEnable) {
    dsp->echoOutL = int16_t(clamp16(dsp->echoOutL + left));
    dsp->echoOutR = int16_t(clamp16(dsp->echoOutR + right));
  }
}

static inline int dsp_modulatedPitch(const Dsp* dsp, int ch) {
  const DspChannel* c = &dsp->channel[ch];
  int pitch = c->pitch;
  if (ch > 0 && c->pitchModulation) pitch += ((dsp->channel[ch - 1].sampleOut >> 5) * pitch) >> 10;
  return pitch;
}

// The voice step as the chip describes it, every part computed every sample.
static void dsp_cycleChannel(Dsp* dsp, int ch) {
  DspChannel* c = &dsp->channel[ch];
  const uint8_t* ram = dsp->apu->ram;
  int pitch = dsp_modulatedPitch(dsp, ch);

  c->brrHeader = ram[c->decodeOffset];
  uint16_t dirAdr = uint16_t(dsp->dirPage + c->srcn * 4);
  uint16_t startAdr = uint16_t(ram[dirAdr] | ram[uint16_t(dirAdr + 1)] << 8);
  uint16_t loopAdr = uint16_t(ram[uint16_t(dirAdr + 2)] | ram[uint16_t(dirAdr + 3)] << 8);
  uint16_t sampleAdr = c->startDelay == 0 ? loopAdr : startAdr;

  if (c->startDelay != 0) {
    dsp_runKeyOnDelay(dsp, ch, startAdr);
    pitch = 0;
  }

  int source = c->useNoise ? clip16(dsp->noiseSample * 2) : dsp_getSample(dsp, c);
  int output = ((c->gain * source) >> 11) & ~1;

  bool keyedOn = dsp_applyKeys(dsp, c);
  if (!keyedOn && c->startDelay == 0) dsp_handleGain<dsp_checkCounter>(dsp, c);
  if (c->pitchCounter >= 0x4000) dsp_decodeBrr(dsp, ch, sampleAdr);
  dsp_finishVoice(dsp, ch, pitch, output);
  dsp_mixVoice(dsp, c, output);
}

// The directory entry's start address (bytes 0-1) or loop address (bytes 2-3).
static inline uint16_t dsp_sampleAddress(const Dsp* dsp, const uint8_t* ram, const DspChannel* c,
                                         bool start) {
  uint16_t adr = uint16_t(dsp->dirPage + c->srcn * 4 + (start ? 0 : 2));
  return uint16_t(ram[adr] | ram[uint16_t(adr + 1)] << 8);
}

// dsp_cycleChannel with the work that cannot change anything left out: the directory is read
// only for the address that is used (nothing writes sound RAM during a voice's step), and a
// voice without gain neither interpolates nor mixes, since its output is 0 whatever its source.
static inline void dsp_runVoice(Dsp* dsp, const uint8_t* ram, int ch) {
  DspChannel* c = &dsp->channel[ch];
  int pitch = dsp_modulatedPitch(dsp, ch);
  c->brrHeader = ram[c->decodeOffset];
  bool delayed = c->startDelay != 0;  // a block end then goes back to the start address
  if (delayed) {
    dsp_runKeyOnDelay(dsp, ch, dsp_sampleAddress(dsp, ram, c, true));
    pitch = 0;
  }
  int output = 0;
  if (c->gain != 0) {
    int source = c->useNoise ? clip16(dsp->noiseSample * 2) : dsp_interpolate(c);
    output = ((c->gain * source) >> 11) & ~1;
  }
  dsp_applyKeys(dsp, c);
  if (c->startDelay == 0) dsp_handleGain<dsp_rateFires>(dsp, c);  // a key-on sets the delay
  if (c->pitchCounter >= 0x4000 && dsp_decodeGroupFast(ram, c)) {
    dsp_nextBlock(dsp, ch, (c->brrHeader & 1) ? dsp_sampleAddress(dsp, ram, c, delayed) : 0);
  }
  dsp_finishVoice(dsp, ch, pitch, output);
  if (output != 0) dsp_mixVoice(dsp, c, output);
}

// ---- echo ----

static int dsp_firSum(const Dsp* dsp, const int16_t* history) {
  int sum = 0;
  for (int k = 0; k < 7; k++) sum += (history[(dsp->firBufferIndex + 1 + k) & 7] * dsp->firValues[k]) >> 6;
  sum = clip16(sum);
  return clamp16(sum + ((history[dsp->firBufferIndex & 7] * dsp->firValues[7]) >> 6));
}

// The current echo frame into the FIR history; returns its address.
static uint16_t dsp_readEcho(Dsp* dsp) {
  const uint8_t* ram = dsp->apu->ram;
  uint16_t adr = uint16_t(dsp->echoBufferAdr + dsp->echoBufferIndex);
  auto word = [&](uint16_t a) { return int16_t(ram[a] | ram[uint16_t(a + 1)] << 8); };
  dsp->firBufferIndex = (dsp->firBufferIndex + 1) & 7;
  dsp->firBufferL[dsp->firBufferIndex] = int16_t(word(adr) >> 1);
  dsp->firBufferR[dsp->firBufferIndex] = int16_t(word(uint16_t(adr + 2)) >> 1);
  return adr;
}

// The filtered echo into the output mix, and with echo writes back into the frame at adr.
static void dsp_filterEcho(Dsp* dsp, uint16_t adr) {
  uint8_t* ram = dsp->apu->ram;
  int sumL = dsp_firSum(dsp, dsp->firBufferL) & ~1;
  int sumR = dsp_firSum(dsp, dsp->firBufferR) & ~1;
  dsp->sampleOutL = int16_t(clamp16(((dsp->sampleOutL * dsp->masterVolumeL) >> 7) +
                                    ((sumL * dsp->echoVolumeL) >> 7)));
  dsp->sampleOutR = int16_t(clamp16(((dsp->sampleOutR * dsp->masterVolumeR) >> 7) +
                                    ((sumR * dsp->echoVolumeR) >> 7)));
  if (dsp->echoWrites) {
    int echoL = clamp16(dsp->echoOutL + clip16((sumL * dsp->feedbackVolume) >> 7)) & ~1;
    int echoR = clamp16(dsp->echoOutR + clip16((sumR * dsp->feedbackVolume) >> 7)) & ~1;
    ram[adr] = uint8_t(echoL);
    ram[uint16_t(adr + 1)] = uint8_t(echoL >> 8);
    ram[uint16_t(adr + 2)] = uint8_t(echoR);
    ram[uint16_t(adr + 3)] = uint8_t(echoR >> 8);
  }
}

// On to the next frame; a new delay is latched as the buffer wraps.
static void dsp_advanceEcho(Dsp* dsp) {
  if (dsp->echoBufferIndex == 0) dsp->echoLength = uint16_t(dsp->echoDelay * 4);
  dsp->echoBufferIndex += 4;
  if (dsp->echoBufferIndex >= dsp->echoLength) dsp->echoBufferIndex = 0;
}

static void dsp_handleEcho(Dsp* dsp) {
  uint16_t adr = dsp_readEcho(dsp);
  dsp_filterEcho(dsp, adr);
  dsp_advanceEcho(dsp);
}

// ---- the sample ----

template <DspRateTest rateFires>
static void dsp_handleNoise(Dsp* dsp) {
  if (!rateFires(dsp, dsp->noiseRate)) return;
  int n = dsp->noiseSample;
  dsp->noiseSample = int16_t((((n ^ (n >> 1)) & 1) << 14) | ((n >> 1) & 0x3FFF));
}

static inline void dsp_startSample(Dsp* dsp) {
  dsp->sampleOutL = dsp->sampleOutR = 0;
  dsp->echoOutL = dsp->echoOutR = 0;
}

// After the voices and the echo: the rate counter, the noise, the parity and the ring.
template <DspRateTest rateFires>
static inline void dsp_finishSample(Dsp* dsp) {
  dsp->counter = dsp->counter == 0 ? 30720 : dsp->counter - 1;
  dsp_handleNoise<rateFires>(dsp);
  dsp->evenCycle = !dsp->evenCycle;
  if (dsp->mute) dsp->sampleOutL = dsp->sampleOutR = 0;
  int index = (dsp->sampleOffset & 0x3FF) * 2;
  dsp->sampleBuffer[index] = dsp->sampleOutL;
  dsp->sampleBuffer[index + 1] = dsp->sampleOutR;
  dsp->sampleOffset++;
}

void dsp_cycleReference(Dsp* dsp) {
  dsp_startSample(dsp);
  for (int ch = 0; ch < 8; ch++) dsp_cycleChannel(dsp, ch);
  dsp_handleEcho(dsp);
  dsp_finishSample<dsp_checkCounter>(dsp);
}

void dsp_cycle(Dsp* dsp) {
  dsp_startSample(dsp);
  const uint8_t* ram = dsp->apu->ram;
  for (int ch = 0; ch < 8; ch++) dsp_runVoice(dsp, ram, ch);
  uint16_t adr = dsp_readEcho(dsp);
  // Muted with echo writes off, the filtered echo would reach neither the ring nor sound RAM.
  if (!dsp->mute || dsp->echoWrites) dsp_filterEcho(dsp, adr);
  dsp_advanceEcho(dsp);
  dsp_finishSample<dsp_rateFires>(dsp);
}

uint8_t dsp_read(Dsp* dsp, uint8_t adr) { return dsp->ram[adr & 0x7F]; }

void dsp_write(Dsp* dsp, uint8_t adr, uint8_t val) {
  adr &= 0x7F;
  int ch = adr >> 4;
  DspChannel* c = &dsp->channel[ch];
  switch (adr & 0x0F) {
    case 0x0: c->volumeL = int8_t(val); break;
    case 0x1: c->volumeR = int8_t(val); break;
    case 0x2: c->pitch = uint16_t((c->pitch & 0x3F00) | val); break;
    case 0x3: c->pitch = uint16_t(((val << 8) & 0x3FFF) | (c->pitch & 0xFF)); break;
    case 0x4: c->srcn = val; break;
    case 0x5:
      c->adsrRates[0] = uint8_t((val & 0x0F) * 2 + 1);
      c->adsrRates[1] = uint8_t(((val >> 4) & 7) * 2 + 16);
      c->useGain = !(val & 0x80);
      break;
    case 0x6:
      c->adsrRates[2] = val & 0x1F;
      c->sustainLevel = val >> 5;
      break;
    case 0x7:
      c->directGain = !(val & 0x80);
      c->gainValue = uint16_t((val & 0x7F) << 4);
      c->gainMode = (val >> 5) & 3;
      c->adsrRates[3] = val & 0x1F;
      c->gainSustainLevel = val >> 5;
      break;
    case 0xC:
      switch (ch) {
        case 0: dsp->masterVolumeL = int8_t(val); break;
        case 1: dsp->masterVolumeR = int8_t(val); break;
        case 2: dsp->echoVolumeL = int8_t(val); break;
        case 3: dsp->echoVolumeR = int8_t(val); break;
        case 4: for (int v = 0; v < 8; v++) dsp->channel[v].keyOn = val & (1 << v); break;
        case 5: for (int v = 0; v < 8; v++) dsp->channel[v].keyOff = val & (1 << v); break;
        case 6:
          dsp->reset = val & 0x80;
          dsp->mute = val & 0x40;
          dsp->echoWrites = !(val & 0x20);
          dsp->noiseRate = val & 0x1F;
          break;
        case 7: break;  // ENDX: any write clears it
      }
      break;
    case 0xD:
      switch (ch) {
        case 0: dsp->feedbackVolume = int8_t(val); break;
        case 2: for (int v = 0; v < 8; v++) dsp->channel[v].pitchModulation = val & (1 << v); break;
        case 3: for (int v = 0; v < 8; v++) dsp->channel[v].useNoise = val & (1 << v); break;
        case 4: for (int v = 0; v < 8; v++) dsp->channel[v].echoEnable = val & (1 << v); break;
        case 5: dsp->dirPage = uint16_t(val << 8); break;
        case 6: dsp->echoBufferAdr = uint16_t(val << 8); break;
        case 7: dsp->echoDelay = uint16_t((val & 0x0F) << 9); break;
      }
      break;
    case 0xF: dsp->firValues[ch] = int8_t(val); break;
  }
  dsp->ram[adr] = adr == 0x7C ? 0 : val;
}

void dsp_getSamples(Dsp* dsp, int16_t* sampleData, int samplesPerFrame) {
  if (samplesPerFrame < 1) return;
  float wanted = dsp->apu->snes->palTiming ? 641.0f : 534.0f;
  float step = wanted / float(samplesPerFrame);
  // Start from the 16-bit position itself, so that truncation always picks the earlier frame
  // even while the frame counter has just wrapped past zero.
  float location = float(uint16_t(dsp->sampleOffset - int(wanted)));
  for (int i = 0; i < samplesPerFrame; i++) {
    int index = int(location) & 0x3FF;
    sampleData[i * 2] = dsp->sampleBuffer[index * 2];
    sampleData[i * 2 + 1] = dsp->sampleBuffer[index * 2 + 1];
    location += step;
  }
}
