#pragma once
// settings.ini: the choices that outlive a run (port, input delay, last host, each player's
// device), and turning a Host or Join dialog choice into settings and relaunch arguments.
#include <cstddef>
#include <cstdint>

#include "src/mpmenu.h"

extern int32_t g_cfgPort;    // 1..65535, default 7845
extern int32_t g_cfgDelay;   // 1..30, default 3
extern char g_lastHost[64];  // empty by default

void cfgDefaults();
// The settings file beside the program.
void cfgPath(char* out, size_t n);
// Reads the file; a missing one (or a link to a file not made yet) leaves the defaults. One that
// exists but cannot be read (no permission, a folder, a FIFO or device, a link into a folder that
// does not exist, an I/O error) leaves them too, and is then never written over in this run: one
// line says so.
void cfgLoad();
// When the file was not read at start: true, with what the player is told in a box before play.
bool cfgUnread(char* text, size_t textSize);
// Writes what this run changed since it last read or wrote the file over what the file holds
// now: edits made to it meanwhile (by the player, by a tool) stay, but for the settings this run
// changed. False when the file could not be written, or was not written over because it could
// not be read at start or cannot be read now: the change then lives for this run only, and the
// line that said so is left in `why` when given.
bool cfgSave(char* why = nullptr, size_t whySize = 0);
// Settings changed in this run whose save failed (those a dialog confirmed among them, also where
// they did not change) saved again, as the battery is when the game ends: a folder back in reach
// (its drive plugged back in) takes them then, and a line says so. True when saved now; false when
// nothing waited to be saved or the save failed again (as cfgSave says; a file not read at start
// is never written).
bool cfgSaveUnsaved();
// Settings changed in this run that are not in the file because their save failed, told as the
// run ends: a line says so and why, and true is returned with the text of a box.
bool cfgTellUnsaved(char* text, size_t textSize);
// Applies a confirmed dialog choice to the settings, saves them (what the dialog confirmed is
// saved even where it did not change) and writes the arguments for the next start of the program
// into `args` (n bytes); false when the save failed (as cfgSave).
bool choiceArgs(const mp_choice* choice, char* args, int n, char* why = nullptr, size_t whySize = 0);
// Reads one line of the file into the settings.
void cfgParseLine(const char* line);
