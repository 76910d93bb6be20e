/*
 * Pulls stereo frames from the DSP's ring, resamples them and either queues them on the SDL device
 * or writes them to WAV files. A Resampler carries its position from one rs_pull to the next, so
 * rs_init comes first and one pull follows each emulated frame, before the ring overwrites what is
 * still unread. The play loop's two outputs share one static buffer, which holds samples just for
 * the length of a call. modeWav runs both ways of resampling on the same emulated frames, so their
 * files can be compared with each other and with the raw ring.
 */
#include "src/audio.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <tuple>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/controls.h"
#include "src/files.h"
#include "src/image.h"
#include "src/rc_rt.h"

const double rs_sourceRate = 32040.0;
// The taps are symmetric, so the filter adds no shift in time, and they sum to about 1, so a
// steady level passes unchanged.
const double rs_zohTaps[7] = {0.005946, -0.016621, 0.074294, 0.87276, 0.074294, -0.016621, 0.005946};

static Dsp* dspOf(Snes* snes) { return snes->apu->dsp; }

void rs_init(Resampler* rs, Snes* snes, int outRate) {
  // The gap of 5 is the one rs_pull's loop needs to exceed: nothing comes out until the DSP has
  // made one more frame.
  rs->read = 5;
  rs->write = 10;
  rs->lastOffset = dspOf(snes)->sampleOffset;
  rs->frac = 0;
  rs->step = rs_sourceRate / outRate;
  rs->console = true;
}

static inline double ringAt(const int16_t* ring, uint16_t q, int ch) { return ring[(q & 1023) * 2 + ch]; }

static inline double point(const int16_t* ring, uint16_t q, int ch, bool filtered) {
  if (!filtered) return ringAt(ring, q, ch);
  double y = 0;
  for (int k = 0; k < 7; k++) y += rs_zohTaps[k] * ringAt(ring, uint16_t(q - 3 + k), ch);
  return y;
}

int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut) {
  const Dsp* dsp = dspOf(snes);
  uint16_t off = dsp->sampleOffset;
  // The 16-bit cast keeps the difference right when the DSP's counter wraps: from 65533 to 3
  // counts as 6 new frames.
  rs->write += uint16_t(off - rs->lastOffset);
  rs->lastOffset = off;
  // The ring holds 1024 frames. After a long pause the oldest are given up, so that the filter's
  // reach of 4 frames behind `read` still lies in kept data.
  if (rs->write - rs->read > 900) rs->read = rs->write - 900;
  if (maxOut <= 0) return 0;
  int n = 0;
  // The last point read is p + 2 and the filter looks 3 further, to p + 5. With read 5 and write
  // 11, p is off - 6, so p + 5 is off - 1, the newest frame written.
  while (rs->read + 5 < rs->write) {
    uint16_t p = uint16_t(off + rs->read - rs->write);
    double t = rs->frac;
    for (int ch = 0; ch < 2; ch++) {
      double y0 = point(dsp->sampleBuffer, uint16_t(p - 1), ch, rs->console);
      double y1 = point(dsp->sampleBuffer, p, ch, rs->console);
      double y2 = point(dsp->sampleBuffer, uint16_t(p + 1), ch, rs->console);
      double y3 = point(dsp->sampleBuffer, uint16_t(p + 2), ch, rs->console);
      // Catmull-Rom cubic through y1 and y2, with y0 and y3 shaping the slopes. At t = 0 it gives
      // y1 exactly; for 0, 0, 100, 100 at t = 0.5 it gives 50. It can overshoot its inputs, hence
      // the clamp below.
      double v = y1 + t * (0.5 * (y2 - y0) +
                           t * ((y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3) + t * (0.5 * (y3 - y0) + 1.5 * (y1 - y2))));
      out[2 * n + ch] = v > 32767.0 ? 32767 : v < -32768.0 ? -32768 : int16_t(v);
    }
    // At 48000 Hz the step is 0.6675, so 800 output frames use up 534 source frames. A ratio above
    // 1 drains the ring faster.
    rs->frac += rs->step * ratio;
    while (rs->frac >= 1) {
      rs->frac -= 1;
      rs->read++;
    }
    // Source frames left when `out` is full stay for the next pull, since read and frac have
    // already moved on.
    if (++n == maxOut) break;
  }
  return n;
}

static void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
static void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

void wavHeaderRate(FILE* file, uint32_t frames, uint32_t rate) {
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus 4 bytes for each stereo
  // frame.
  put32(h + 4, 36 + frames * 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 2);
  put32(h + 24, rate);
  put32(h + 28, rate * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, frames * 4);
  std::fwrite(h, 1, sizeof(h), file);
}

void audioStatsInit(AudioStats* st) {
  // Higher than a real queue level, so the first one measured replaces it.
  st->minQueued = 0x40000000;
  st->t0 = 0;
  st->sent = st->sent0 = 0;
  st->vfs = 0;
}

SDL_AudioDeviceID audioOpen() {
  SDL_AudioDeviceID dev = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 512;
    // Allowing no changes makes SDL convert to the device's own format, so the queue takes exactly
    // what was asked for. Without a callback the device plays from SDL_QueueAudio.
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (!dev) {
    std::printf("audio: no sound device (%s); playing without sound\n", SDL_GetError());
    return 0;
  }
  SDL_PauseAudioDevice(dev, 0);
  return dev;
}

static int16_t g_outBuffer[8192];

void audioOutNew(SDL_AudioDeviceID dev, Resampler* rs, Snes* snes, AudioStats* st, int queuedBefore,
                 uint32_t frame, double target, int rate) {
  int n = rs_pull(rs, snes, 1.0, g_outBuffer, 4096);
  if (n > 0) SDL_QueueAudio(dev, g_outBuffer, uint32_t(n) * 4);
  st->sent += uint64_t(n);
  // The first 120 frames are queued but not measured, which keeps the start-up out of the figures.
  if (frame <= 120) return;
  uint64_t now = SDL_GetPerformanceCounter();
  // The figures count from the first frame measured, so the first line gives them too.
  if (!st->t0) {
    st->t0 = now;
    st->sent0 = st->sent;
    st->vfs = snes->frames;
  }
  if (queuedBefore < st->minQueued) st->minQueued = queuedBefore;
  if (frame % 600 != 0) return;
  double secs = double(now - st->t0) / double(SDL_GetPerformanceFrequency());
  double vfps = secs > 0 ? (snes->frames - st->vfs) / secs : 0.0;
  double sps = secs > 0 ? double(st->sent - st->sent0) / secs : 0.0;
  std::printf("audio queue: lowest %d (%.1f ms), target %.0f | %.3f video fps, %.1f samples/s\n",
              st->minQueued, st->minQueued * 1000.0 / rate, target, vfps, sps);
  st->minQueued = 0x40000000;
  st->t0 = now;
  st->sent0 = st->sent;
  st->vfs = snes->frames;
}

void audioOutOld(SDL_AudioDeviceID dev, Snes* snes, int queuedBefore, uint32_t* drops) {
  snes_setSamples(snes, g_outBuffer, 800);
  // At 48000 Hz, 800 frames last 1/60 s and 4800 last 0.1 s. Above that level the whole block is
  // dropped, so the delay stops growing.
  if (queuedBefore <= 4800) SDL_QueueAudio(dev, g_outBuffer, 800 * 4);
  else (*drops)++;
}

int modeWav(uint32_t frames) {
  Snes* snes = newSnes();
  Resampler rs;
  rs_init(&rs, snes, 48000);
  // Has to follow rs_init, which turns the filter on.
  rs.console = g_consoleFilter;
  char oldPath[APP_FILE_SIZE], newPath[APP_FILE_SIZE], rawPath[APP_FILE_SIZE];
  std::snprintf(oldPath, sizeof(oldPath), "%sbuild/audio_old.wav", g_base);
  std::snprintf(newPath, sizeof(newPath), "%sbuild/audio_new.wav", g_base);
  std::snprintf(rawPath, sizeof(rawPath), "%sbuild/audio_raw.wav", g_base);
  files_makeFolders("build/");
  FILE* fo = nullptr;
  FILE* fn = nullptr;
  FILE* fr = nullptr;
  // Stops at the first file that fails, so the later pointers stay null and the clean-up closes
  // just those opened.
  const char* failed = !(fo = std::fopen(oldPath, "wb"))   ? oldPath
                       : !(fn = std::fopen(newPath, "wb")) ? newPath
                       : !(fr = std::fopen(rawPath, "wb")) ? rawPath
                                                           : nullptr;
  if (failed) {
    std::printf("can't write wav files: %s: %s\n", failed, std::strerror(errno));
    for (FILE* f : {fo, fn, fr})
      if (f) std::fclose(f);
    snes_free(snes);
    return 1;
  }
  // Holds the header's 44 bytes free; the real counts are written over it once they are known.
  wavHeaderRate(fo, 0, 48000);
  wavHeaderRate(fn, 0, 48000);
  wavHeaderRate(fr, 0, 32040);
  const Dsp* dsp = dspOf(snes);
  uint16_t rawOffset = dsp->sampleOffset;
  uint32_t rawCount = 0, newCount = 0;
  static int16_t buf[8192];
  for (uint32_t f = 0; f < frames; f++) {
    applyBot(snes, f);
    runFrame(snes, hookRecomp);
    uint16_t end = dsp->sampleOffset;
    // Compares with != because the counter wraps: from 65534 to 2 it writes 4 frames.
    for (uint16_t pos = rawOffset; pos != end; pos++) std::fwrite(&dsp->sampleBuffer[(pos & 1023) * 2], 2, 2, fr);
    rawCount += uint16_t(end - rawOffset);
    rawOffset = end;
    snes_setSamples(snes, buf, 800);
    std::fwrite(buf, 4, 800, fo);
    int n = rs_pull(&rs, snes, 1.0, buf, 4096);
    std::fwrite(buf, 4, size_t(n), fn);
    newCount += uint32_t(n);
  }
  uint32_t oldCount = frames * 800;
  failed = nullptr;
  for (auto [file, path, count, rate] : {std::tuple{fo, oldPath, oldCount, 48000u},
                                         std::tuple{fn, newPath, newCount, 48000u},
                                         std::tuple{fr, rawPath, rawCount, 32040u}}) {
    std::rewind(file);
    wavHeaderRate(file, count, rate);
    bool bad = std::ferror(file) != 0;
    if ((std::fclose(file) != 0 || bad) && !failed) failed = path;
  }
  // Read before snes_free, as the report below still needs them.
  uint32_t v = snes->frames;
  uint64_t cycles = snes->cycles;
  snes_free(snes);
  if (failed) {
    std::printf("can't write wav files: %s was not written whole\n", failed);
    return 1;
  }
  double c = v ? double(cycles) / v : 0.0;
  std::printf("%u video frames in %u runFrame calls; per video frame: %.1f master cycles (real NTSC ~357366), "
              "%.3f S-DSP samples (real %.3f)\n",
              v, frames, c, v ? double(rawCount) / v : 0.0, c > 0 ? 32040.0 / (21477272.7 / c) : 0.0);
  std::printf("wrote %s (%u samples) and %s (%u samples, %.2f per frame)\n", oldPath, oldCount, newPath, newCount,
              frames ? double(newCount) / frames : 0.0);
  return 0;
}
