#pragma once
// The small Linux layer beside the front end: the program's own folder, the clock, and
// whole-file writes that never leave a half-written file behind. (Relaunching, the console,
// the log file and the file chooser belong to the online-play interface, which the front end
// calls.)
#include <cstddef>

// The program's folder with a trailing separator (SDL's base path); empty when unknown.
void platform_basePath(char* out, int n);

// Seconds on a monotonic clock (the performance counter), for pacing and timings.
double platform_seconds();

// Writes `size` bytes to `path` through a temporary file beside it that is renamed over the
// old one, so the file is either the complete new content or untouched. False when anything
// failed (the old file is then unchanged and the temporary file removed).
bool platform_writeFileAtomic(const char* path, const void* data, size_t size);
