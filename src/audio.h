#pragma once
// Sound out: the DSP's output ring through the console filter and a cubic interpolator to the
// device's rate, the play loop's two ways of filling SDL's audio queue, and the WAV dumps.
#include <SDL.h>

#include <cstdint>
#include <cstdio>

struct Snes;

struct Resampler {
  uint32_t read;        // source frame at the left of the interpolation interval
  uint32_t write;       // source frames produced so far, same numbering
  uint16_t lastOffset;  // the DSP's sampleOffset at the previous pull
  double frac;          // position inside the interval, 0 <= frac < 1
  double step;          // source frames per output frame
  bool console;         // the console output filter is on
};

extern const double rs_sourceRate;  // 32040 Hz
extern const double rs_zohTaps[7];

void rs_init(Resampler* rs, Snes* snes, int outRate);
int rs_pull(Resampler* rs, Snes* snes, double ratio, int16_t* out, int maxOut);

void wavHeaderRate(FILE* file, uint32_t frames, uint32_t rate);

// The play loop's queue statistics, live for the run.
struct AudioStats {
  int32_t minQueued;  // lowest queue level seen (stereo frames)
  uint64_t t0;        // performance counter at the last report, 0 = none yet
  uint64_t sent;      // output frames queued in total
  uint64_t sent0;     // `sent` at the last report
  uint32_t vfs;       // the console's frame counter at the last report
};
void audioStatsInit(AudioStats* st);

// The play loop's sound device: the default output, 48000 Hz stereo 16-bit, queued, started.
// 0 when the sound part of SDL cannot start (an unusable SDL_AUDIODRIVER) or no device opens;
// the line printed then says why, and the game plays on without sound.
SDL_AudioDeviceID audioOpen();

// After one emulated frame of the play loop. `queuedBefore` is the queue level measured
// before the frame; `frame` counts this frame.
void audioOutNew(SDL_AudioDeviceID dev, Resampler* rs, Snes* snes, AudioStats* st, int queuedBefore,
                 uint32_t frame, double target, int rate);
void audioOutOld(SDL_AudioDeviceID dev, Snes* snes, int queuedBefore, uint32_t* drops);

// The wav developer mode; returns the exit status.
int modeWav(uint32_t frames);
