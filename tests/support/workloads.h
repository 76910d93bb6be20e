#pragma once
// Whole-console workloads on synthetic images, shared by the speed benchmark and the test
// that holds their results:
// - picture: Mode 1 with three backgrounds on the upper lines and Mode 7 below, the mode, the
//   Mode 7 matrix, a scroll, a window and the fixed colour rewritten per line by six HDMA
//   channels, 128 moving sprites (size pairs 0-5) sent by OAM DMA every frame, windows, colour
//   math and a raster IRQ;
// - sound: eight voices with ADSR and every GAIN mode, echo with FIR, noise and pitch
//   modulation, played by a small driver that the main CPU uploaded and then talks to once a
//   frame from its NMI while it waits in WAI;
// - cpu: the loop-heavy program of the recompiled-code benchmark (arithmetic over arrays, block
//   and word copies, branches, calls, a width switch) with a manifest that covers its loop;
// - backdrop: the display on and sprites enabled, but nothing on the picture but the backdrop,
//   the CPU waiting in WAI for the NMI (backdrop-spin: in a branch to itself instead);
// - mode7: one Mode 7 layer turned and scaled from frame to frame, eight sprites, WAI;
// - handshake: the screen blanked, the main CPU and the sound CPU answering each other's port
//   writes as fast as they can.
// Every workload sets all 128 DSP registers through an uploaded sound program first, so no
// register-derived DSP field keeps its reset value.
#include <cstdint>
#include <string>
#include <vector>

#include "snes/cpu.h"
#include "tests/support/rc_harness.h"

struct Snes;

enum WorkloadKind {
  workload_picture,
  workload_sound,
  workload_cpu,
  workload_backdrop,
  workload_backdropSpin,
  workload_mode7,
  workload_handshake,
};

struct Workload {
  WorkloadKind kind;
  const char* name;  // "picture", "sound", "cpu", "backdrop", ...
  RcImage image;
  RcManifests manifests;  // the cases a recompiled run decodes; none for the two scenes
};

// Builds the workload's image and manifest; false with a message when a listing does not
// assemble.
bool workload_build(WorkloadKind kind, Workload* out, std::string* error);

// A console with the workload's image loaded. With `recompiled`, the manifest is decoded into
// the process's case tables first (rc_resetTables releases them); null with a message when the
// image does not load or the decoder reports a run that does not land where it says.
Snes* workload_console(const Workload& workload, bool recompiled, std::string* error);

// One frame the way the front end runs it: both joypads set from the frame number, then the
// frame with `hook` installed.
void workload_runFrame(Snes* snes, uint32_t frame, CpuExecHook hook);

// What a run leaves: the save state at its end, and every frame's picture and sound (the
// frame buffer and the DSP's output ring, which the save state does not carry) folded in
// order.
struct WorkloadDigest {
  uint64_t state;
  uint64_t picture;
  uint64_t sound;
};

// Runs `frames` frames from a fresh console and digests them.
WorkloadDigest workload_digest(Snes* snes, int frames, CpuExecHook hook);
