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

// Writes `path` whole or leaves it untouched; on failure prints "can't write <path>: <reason>"
// and, when `why` is given, leaves that line there (for a message box) before returning false.
bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize);

// Removes the temporary files of interrupted saves of "tdb.srm" and "settings.ini" beside the
// program, saying which.
void files_removeStaleTemps();
