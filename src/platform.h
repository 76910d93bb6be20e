#pragma once
// The small Linux layer that stands in for the desktop services the program needs: its own
// folder, starting a new copy of itself, the console, the computer name, time, the file picker
// and whole-file writes that never leave a half-written file behind.
#include <cstddef>
#include <cstdint>

// The program's folder with a trailing separator (SDL's base path); empty when unknown.
void platform_basePath(char* out, int n);

// Replaces this process by a new copy of the program's executable started with `args`
// (null-terminated, not including the program name). No shell sees the arguments. Returns 0
// only when the new copy could not be started.
int platform_relaunch(const char* const* args);

// True when standard output is an open file, pipe or terminal.
bool platform_stdoutOpen();
// Attaching to a parent console: a Linux process already shares its parent's terminal.
void platform_attachConsole();

// The computer's name as others on the network see it; "PC" when it cannot be told.
void platform_computerName(char* out, int n);

uint32_t platform_ticks();
void platform_sleep(uint32_t ms);

// The desktop's open-file dialog. `patterns` is a null-terminated list such as "*.sfc".
// Returns 1 with the chosen path in `out`, 0 when cancelled or when no dialog can be shown.
int platform_pickFile(const char* title, const char* filterName, const char* const* patterns,
                      char* out, int n);
// Tests answer the dialog themselves: when set, it is called instead of showing the dialog.
extern int (*platform_pickHook)(char* out, int n);

// Writes `size` bytes to `path` through a temporary file beside it that is renamed over the
// old one, so the file is either the complete new content or untouched. False when anything
// failed (the old file is then unchanged and the temporary file removed).
bool platform_writeFileAtomic(const char* path, const void* data, size_t size);
