#pragma once
// The program's own files beside it: the folders its outputs go into, the coverage lists,
// saving a file whole with a report when that fails, and what interrupted saves left behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/platform.h"

// The names of the battery and settings files beside the program.
extern const char* const files_battery;   // "tdb.srm"
extern const char* const files_settings;  // "settings.ini"

// Holds the program folder g_base as the start finds it, and the folders that links under the
// battery's and the settings' names lead into: from then on nothing of the game's is written into
// another folder that has taken the name of one (a drive unmounted under it, the folder renamed away
// and another made in its place), by any of the writes below. A folder whose drive is plugged back in
// (as another device, on FAT or through FUSE with other inode numbers) is the same folder again: it is
// known by a file it held, as the start found it or as the game last wrote it.
void files_holdFolder();
// Whether g_base still names the folder the start held (true where none is held for it); when
// not, `why` tells what became of it ("the game's folder /x/ was moved to /y/", ...) and `what`
// (when given) which of these it is.
bool files_folderIsTheGames(char* why, size_t whySize, PlatformFolder* what = nullptr);
// Whether a write of `path` lands in the folder it would have landed in at the start: the program
// folder for a name in it, and (`followLinks`) the folder a link of the battery's or the settings'
// name led into then ("/x/tdb.srm is a link to /m/save.srm, whose folder /m/ is out of reach (its
// drive unplugged or unmounted)", ...); `why` and `what` as for files_folderIsTheGames.
bool files_landsAsAtStart(const char* path, bool followLinks, char* why, size_t whySize,
                          PlatformFolder* what = nullptr);
// Creates the folders of `relative` below the program folder (see platform_makeFolders);
// a failure is not reported here: the write that follows says so, with its path.
bool files_makeFolders(const char* relative);

// The coverage list "coverage/<kind>_<seconds>.txt" beside the program, its folder made first;
// false when it could not be written (covWrite has said so).
bool files_writeCoverage(const char* kind);

// Writes `path` whole or leaves it untouched (through a symbolic link: the file it leads to);
// on failure prints "can't write <path>: <reason>" (with the link's target named, "it is
// read-only" for a file its owner may not write, the folder named when it is the folder that
// cannot be written) and, when `why` is given, leaves that line there (for a message box)
// before returning false. `w` (when given) carries the expectation of what stands there and
// tells what was written, or why not (a file changed since it was read is left as it is). Without
// `tell` the line is only left in `why` (a caller that tells it otherwise).
bool files_save(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w = nullptr,
                bool tell = true);
// Writes `path` as a new regular file of its own, only where nothing has that name (never
// through a link, never over anything): otherwise `w->fail` is PLATFORM_WRITE_CHANGED, said by
// nobody. On other failures as files_save.
bool files_saveNew(const char* path, const void* data, size_t size, char* why, size_t whySize, PlatformWrite* w);
// Writes a new file `path` + `suffix` ("tdb.srm.conflict"), or when that name is taken the next
// free one (+ ".2", ... ".999"), never replacing any (a folder takes a name too); `used` is the
// name written (or the last one tried). On failure as files_save; when every name is taken that
// is the reason told.
bool files_saveBeside(const char* path, const char* suffix, const void* data, size_t size, char* used,
                      size_t usedSize, char* why, size_t whySize);

// The regular files `path` + `suffix` ("tdb.srm.conflict", + ".2", ... ".999") not older than
// `path` (the same time counts: FAT keeps even seconds, exFAT whole ones) and not holding its very
// bytes, all of them where nothing has that name: how many, and the latest one's name in `latest`.
int files_newerBeside(const char* path, const char* suffix, char* latest, size_t latestSize);

// Reads at most `limit` bytes of the regular file `path` into `out` (what was read; empty unless
// PLATFORM_READ_OK).
PlatformRead files_readUpTo(const char* path, size_t limit, std::vector<uint8_t>* out);

// Why `path`, which exists, was refused by platform_readFile (`r`, `err`), as the player is told
// it: "it cannot be opened (<reason>)", "it cannot be read (<reason>)", "it is not a regular
// file", and for a link "it is a link to <target>, which cannot be opened (<reason>)", "..., which
// is not a regular file", "..., in a folder that does not exist".
void files_refusal(const char* path, PlatformRead r, int err, char* why, size_t whySize);

// Renames `path` to `path` + `suffix` ("tdb.srm.bad"), or when that name is taken to the next
// free one (+ ".2", ".3", ... ".999"); no earlier file is ever replaced. The name used is left
// in `used` (the last one tried when it failed). False with errno when none could be taken.
bool files_setAside(const char* path, const char* suffix, char* used, size_t usedSize);

// Whether a file (where a link leads, when `path` is one) has the name `path`.
bool files_fileThere(const char* path);

// Removes the temporary files of interrupted saves of "tdb.srm", "settings.ini" and the
// installed image `imageName` beside the program (or beside the files they lead to), saying which.
void files_removeStaleTemps(const char* imageName);
