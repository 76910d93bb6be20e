/*
 * Loads a cartridge image into one shared buffer, accepts it by size and CRC-32, and installs a
 * copy under the standard name. loadRom does the checking that findRom (the start-up search) and
 * importRom (a picked file) build on, and pickRom repeats importRom until an image is usable or
 * the user gives up. The outcome travels in globals beside the RomFailure value: g_rom holds the
 * bytes, while g_romError, g_romRefusedCrc and g_romKeptAside hold details that the messages read,
 * so a message has to be built before the next load. newSnes needs an accepted image in g_rom
 * first.
 */
#include "src/image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/files.h"
#include "src/platform.h"

#ifndef TDB_ROM_CRC
// A build that supplies TDB_ROM_CRC must supply TDB_ROM_CRC_SET too, since both get their defaults
// only here. The separate flag is needed because 0 is itself a possible CRC-32.
#define TDB_ROM_CRC 0
#define TDB_ROM_CRC_SET 0
#endif

const char* const ROM_STANDARD_NAME = "Tidebreaker (USA) (Rev 1).sfc";

uint8_t* g_rom = nullptr;
uint32_t g_romCrc = uint32_t(TDB_ROM_CRC);
bool g_romCrcSet = TDB_ROM_CRC_SET != 0;
uint32_t g_romRefusedCrc = 0;
int g_romError = 0;

uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  // Entry 1 marks the table as built: it becomes 0x77073096, whereas entry 0 stays 0 even after
  // the fill.
  if (!table[1]) {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

// All attempts share the g_rom buffer, so a file that is read and then refused overwrites an image
// accepted before it.
bool loadRom(const char* path, RomFailure* why) {
  if (!g_romCrcSet) {
    std::printf("%s is not checked: this build accepts no cartridge image (it was configured without TDB_ROM_CRC)\n",
                path);
    if (why) *why = ROM_FAIL_NO_DIGEST;
    return false;
  }
  // The default for the failures below, running out of memory included; later branches replace it
  // where they know more.
  if (why) *why = ROM_FAIL_OPEN;
  if (!g_rom) g_rom = static_cast<uint8_t*>(std::malloc(ROM_READ_LIMIT));
  if (!g_rom) {
    std::printf("out of memory for the ROM\n");
    return false;
  }
  size_t got = 0;
  uint64_t size = 0;
  PlatformFile seen;
  int err = 0;
  PlatformRead r = platform_readFile(path, g_rom, ROM_READ_LIMIT, &got, &size, &seen, &err);
  if (r == PLATFORM_READ_NOT_REGULAR) {
    std::printf("can't open ROM: %s: it is not a regular file\n", path);
    if (why) *why = ROM_FAIL_NOT_REGULAR;
    return false;
  }
  if (r != PLATFORM_READ_OK) {
    g_romError = err ? err : ENOENT;
    bool opening = r != PLATFORM_READ_CANNOT_READ;
    std::printf("can't %s ROM: %s: %s\n", opening ? "open" : "read", path, std::strerror(g_romError));
    // A link that leads nowhere stays ROM_FAIL_OPEN: findRom passes over ROM_FAIL_MISSING in
    // silence, and a broken link should be told to the user.
    if (why && r == PLATFORM_READ_ABSENT && !seen.link) *why = ROM_FAIL_MISSING;
    return false;
  }
  // Drops the 512-byte header, so 3146240 bytes become the 3145728 that are checked. The two
  // ranges overlap, hence memmove.
  if (got == ROM_HEADERED) std::memmove(g_rom, g_rom + 512, ROM_SIZE);
  // A larger file fills the buffer to ROM_READ_LIMIT, 3146241 bytes, and so matches neither size.
  bool sized = got == ROM_HEADERED || got == ROM_SIZE;
  uint32_t crc = sized ? crc32(g_rom, ROM_SIZE) : 0;
  if (!sized || crc != g_romCrc) {
    std::printf("%s is not the Tidebreaker (USA) version 1.1 ROM\n", path);
    if (why) *why = ROM_FAIL_NOT_IMAGE;
    // The right size but another digest: perhaps the build was configured with a wrong one.
    if (sized) {
      g_romRefusedCrc = crc;
      std::printf("%s has CRC-32 %08x, but this build was configured with TDB_ROM_CRC=%08x\n", path, crc, g_romCrc);
      if (why) *why = ROM_FAIL_OTHER_CRC;
    }
    return false;
  }
  if (why) *why = ROM_FAIL_NONE;
  return true;
}

// Nothing is put between the two parts, so g_base has to end with a slash.
static void installPath(char* out, size_t n) { std::snprintf(out, n, "%s%s", g_base, ROM_STANDARD_NAME); }

// The 16 extra bytes leave room for the longest suffix, ".bad.999".
char g_romKeptAside[APP_FILE_SIZE + 16] = "";

// Whether the installed image's name holds, as a regular file of its own, the accepted image:
// then it is left as it is. Anything else there (a link, another image, a file that cannot be
// read) is kept aside first, so nothing is written through a link or over a file unread.
static bool alreadyInstalled(const char* dest) {
  struct stat st;
  // lstat does not follow a link, so a link to the right image does not count as installed. The
  // size test spares reading a file that cannot match.
  if (lstat(dest, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) != ROM_SIZE) return false;
  // The spare byte shows a file that grew after lstat: it then reads as ROM_SIZE + 1 bytes and is
  // not taken for the image.
  std::vector<uint8_t> there(ROM_SIZE + 1);
  size_t got = 0;
  uint64_t size = 0;
  int err = 0;
  return platform_readFile(dest, there.data(), there.size(), &got, &size, nullptr, &err) == PLATFORM_READ_OK &&
         got == ROM_SIZE && std::memcmp(there.data(), g_rom, ROM_SIZE) == 0;
}

// The pick is checked before anything beside the program is touched, so a refused file changes
// nothing there. After ROM_FAIL_COPY g_rom still holds the accepted image, which lets pickRom go
// on with it.
bool importRom(const char* path, RomFailure* why) {
  g_romKeptAside[0] = 0;
  if (!loadRom(path, why)) return false;
  char dest[APP_FILE_SIZE];
  installPath(dest, sizeof(dest));
  if (alreadyInstalled(dest)) {
    std::printf("ROM copied to %s\n", dest);
    return true;
  }
  if (platform_nameExists(dest)) {
    if (!files_setAside(dest, ".bad", g_romKeptAside, sizeof(g_romKeptAside))) {
      // errno is saved before printf, which may change it.
      g_romError = errno;
      std::printf("can't write %s: what has that name cannot be kept aside as %s: %s\n", dest, g_romKeptAside,
                  std::strerror(g_romError));
      // files_setAside leaves the last name it tried here even on failure. It is cleared because a
      // name in g_romKeptAside means that a file was really kept.
      g_romKeptAside[0] = 0;
      if (why) *why = ROM_FAIL_COPY;
      return false;
    }
    std::printf("ROM: the old %s is kept as %s\n", dest, g_romKeptAside);
  }
  // A failed copy must never leave a damaged image under the standard name; one that appeared
  // meanwhile is not replaced either.
  PlatformWrite w;
  if (!files_saveNew(dest, g_rom, ROM_SIZE, nullptr, 0, &w)) {
    g_romError = w.fail == PLATFORM_WRITE_CHANGED ? EEXIST : w.err;
    // files_saveNew prints its other failures itself but stays silent when the name was taken
    // meanwhile, so that case is told here.
    if (w.fail == PLATFORM_WRITE_CHANGED) std::printf("can't write %s: %s\n", dest, std::strerror(g_romError));
    if (why) *why = ROM_FAIL_COPY;
    return false;
  }
  std::printf("ROM copied to %s\n", dest);
  return true;
}

// Ends the process when the console cannot be made or the image is not taken, so callers get no
// null pointer to handle.
Snes* newSnes() {
  Snes* snes = snes_init();
  if (snes == nullptr) {
    std::printf("out of memory for the console\n");
    std::exit(1);
  }
  if (!snes_loadRom(snes, g_rom, int(ROM_SIZE))) std::exit(1);
  // Decodes the recompiled cases from this image once; every later console shares them.
  rc_prepare(snes->cart);
  snes_setPixelFormat(snes, 1);
  return snes;
}

bool findRom(const char* romArg, RomFailure* why, char* refused, size_t refusedSize) {
  if (refused && refusedSize) refused[0] = 0;
  RomFailure w = ROM_FAIL_NONE;
  // An image named by the caller is the only one tried: when it is refused, the search does not
  // fall back to the folders.
  if (romArg) {
    bool ok = loadRom(romArg, &w);
    if (why) *why = w;
    if (!ok && refused && refusedSize) std::snprintf(refused, refusedSize, "%s", romArg);
    return ok;
  }
  char first[APP_FILE_SIZE], second[APP_FILE_SIZE];
  installPath(first, sizeof(first));
  std::snprintf(second, sizeof(second), "%s../%s", g_base, ROM_STANDARD_NAME);
  if (loadRom(first, &w)) {
    if (why) *why = w;
    return true;
  }
  // The second loadRom may overwrite these globals, so the first result is kept to be told later.
  RomFailure firstWhy = w;
  int firstError = g_romError;
  uint32_t firstCrc = g_romRefusedCrc;
  if (loadRom(second, &w)) {
    if (why) *why = w;
    return true;
  }
  // The one found and refused is told, the program folder's first.
  const char* told = nullptr;
  // For example, with nothing in the program folder and a wrong-CRC file in its parent, `told` is
  // the parent's and the globals already describe it. With both missing, `refused` stays empty.
  if (firstWhy != ROM_FAIL_MISSING) {
    w = firstWhy;
    g_romError = firstError;
    g_romRefusedCrc = firstCrc;
    told = first;
  } else if (w != ROM_FAIL_MISSING) {
    told = second;
  }
  if (why) *why = w;
  if (told && refused && refusedSize) std::snprintf(refused, refusedSize, "%s", told);
  return false;
}

// `text`, and after `gap` the refused file's digest beside the build's when the file had the
// image's size.
static void withCrc(char* out, size_t n, const char* text, const char* gap, RomFailure why) {
  if (why != ROM_FAIL_OTHER_CRC) {
    std::snprintf(out, n, "%s", text);
    return;
  }
  std::snprintf(out, n, "%s%sIts CRC-32 is %08x, but this build was configured with TDB_ROM_CRC=%08x.", text, gap,
                g_romRefusedCrc, g_romCrc);
}

// Reads g_romError and, through withCrc, g_romRefusedCrc, so `why` has to come from the latest
// search or load.
void romRefusalText(const char* path, bool given, RomFailure why, char* out, int n) {
  const char* what = given ? "The file given with --rom" : "The installed image";
  char text[APP_FILE_SIZE + 200];
  if (why == ROM_FAIL_NOT_REGULAR)
    std::snprintf(text, sizeof(text), "%s is not a regular file:\n%s", what, path);
  else if (why == ROM_FAIL_MISSING || why == ROM_FAIL_OPEN)
    std::snprintf(text, sizeof(text), "%s cannot be opened (%s):\n%s", what, std::strerror(g_romError), path);
  else
    std::snprintf(text, sizeof(text), "%s is not Tidebreaker (USA), version 1.1:\n%s", what, path);
  withCrc(out, size_t(n), text, "\n", why);
}

bool pickRom(RomAskFn ask, RomTellFn tell, bool hiddenTest, const char* refused, char* playFrom, size_t playFromSize) {
  if (playFrom && playFromSize) playFrom[0] = 0;
  if (hiddenTest) return false;
  for (;;) {
    char picked[APP_FILE_SIZE];
    if (!ask(picked, sizeof(picked), refused)) return false;
    // The caller's explanation opens only the first question; after that `tell` has already said
    // why the last pick failed.
    refused = nullptr;
    RomFailure why = ROM_FAIL_NONE;
    // The result is ignored because `why` says more: ROM_FAIL_COPY also returns false, yet the
    // image in g_rom can be played.
    importRom(picked, &why);
    // Sized for two full paths and the words around them.
    char text[3 * APP_FILE_SIZE];
    if (why == ROM_FAIL_NONE && g_romKeptAside[0]) {
      // What stood under the image's name is the player's: they are told where it is now.
      char dest[APP_FILE_SIZE];
      installPath(dest, sizeof(dest));
      std::snprintf(text, sizeof(text),
                    "Your image is installed as\n%s\nWhat had that name before is kept as\n%s", dest, g_romKeptAside);
      tell(text);
    }
    if (why == ROM_FAIL_NONE) return true;
    if (why == ROM_FAIL_COPY) {
      // The right image: it plays from where it is, as with --rom.
      char dest[APP_FILE_SIZE];
      installPath(dest, sizeof(dest));
      std::snprintf(text, sizeof(text),
                    "That file is Tidebreaker (USA), version 1.1.\nIt cannot be copied beside the program as\n%s\n(%s), "
                    "so the game plays it from where it is this time and asks for it again at the next start.",
                    dest, std::strerror(g_romError));
      tell(text);
      // Only this path fills playFrom; after an installation it keeps the empty string set at the
      // top.
      if (playFrom && playFromSize) std::snprintf(playFrom, playFromSize, "%s", picked);
      return true;
    }
    if (why == ROM_FAIL_NOT_REGULAR)
      std::snprintf(text, sizeof(text), "That file is not a regular file.\nPick another file.");
    else if (why == ROM_FAIL_MISSING || why == ROM_FAIL_OPEN)
      std::snprintf(text, sizeof(text), "That file cannot be opened (%s).\nPick another file.",
                    std::strerror(g_romError));
    else
      withCrc(text, sizeof(text), "That file is not Tidebreaker (USA), version 1.1.\nPick another file.", "\n\n", why);
    tell(text);
    if (hiddenTest) return false;
  }
}
