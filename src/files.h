#pragma once
// The program's own files beside it: the folders its outputs go into, the coverage lists,
// saving a file whole with a report when that fails, and what interrupted saves left behind.
#include <cstddef>

// The names of the battery and settings files beside the program.
extern const char* const files_battery;   // "tdb.srm"
extern const char* const files_settings;  // "settings.ini"

// Creates the folders of `relative` below the program folder (see platform_makeFolders);
// a failure is not reported here: the write that follows says so, with its path.
bool files_makeFolders(const char* relative);

// The coverage list "coverage/<kind>_<seconds>.txt" beside the program, its folder made first;
// false when it could not be written (covWrite has said so).
bool files_writeCoverage(const char* kind);

// Writes `path` whole or leaves it untouched (through a symbolic link: the file it leads to);
// on failure prints "can't write <path>: <reason>" (with the link's target named) and, when
// `why` is given, leaves that line there (for a message box) before returning false.
bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize);

// Whether an open of `path` that failed with `err` found nothing of that name (not even a
// symbolic link that leads nowhere): only such a file does not exist; any other is refused.
bool files_absent(const char* path, int err);
// Why `path`, which exists, was refused, as the player is told it: "it cannot be opened
// (<reason>)" when opening failed with `err`, "it cannot be read (<reason>)" when reading did
// (`opened`), and for a link that cannot be opened "it is a link to <target>, which cannot be
// opened (<reason>)".
void files_refusal(const char* path, int err, bool opened, char* why, size_t whySize);

// Renames `path` to `path` + `suffix` ("tdb.srm.bad"), or when that name is taken to the next
// free one (+ ".2", ".3", ... ".999"); no earlier file is ever replaced. The name used is left
// in `used` (the last one tried when it failed). False with errno when none could be taken.
bool files_setAside(const char* path, const char* suffix, char* used, size_t usedSize);

// Removes the temporary files of interrupted saves of "tdb.srm" and "settings.ini" beside the
// program (or beside the files they lead to), saying which.
void files_removeStaleTemps();
