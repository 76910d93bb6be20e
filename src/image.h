#pragma once
// The user's cartridge image: finding it, accepting only the one image (by size and CRC-32),
// dropping a copier header, installing a picked copy beside the program, and consoles made
// with it.
#include <cstddef>
#include <cstdint>

struct Snes;

enum : uint32_t {
  ROM_SIZE = 0x300000,              // the image without header
  ROM_HEADERED = ROM_SIZE + 512,    // with a copier header
  ROM_READ_LIMIT = ROM_SIZE + 513,  // one byte more tells larger files apart
};

extern const char* const ROM_STANDARD_NAME;  // "Tidebreaker (USA) (Rev 1).sfc"

extern uint8_t* g_rom;        // the accepted image after a successful loadRom
extern uint32_t g_romCrc;     // the digest the build accepts
extern bool g_romCrcSet;      // false: the build was configured without one and accepts nothing

uint32_t crc32(const uint8_t* data, size_t size);

// Why an image was not accepted: nothing has its name, the file cannot be opened or read,
// it is not the one image (by its size), it has the image's size but another CRC-32 than the
// build's, or the build accepts no image (configured without its CRC-32), or it is no regular
// file (a FIFO, socket or device, never opened). For importRom also: the image is right but its
// copy beside the program could not be written.
enum RomFailure {
  ROM_FAIL_NONE = 0,
  ROM_FAIL_MISSING,
  ROM_FAIL_OPEN,
  ROM_FAIL_NOT_IMAGE,
  ROM_FAIL_OTHER_CRC,
  ROM_FAIL_NO_DIGEST,
  ROM_FAIL_COPY,
  ROM_FAIL_NOT_REGULAR,
};

// The CRC-32 of the last file that loadRom refused with ROM_FAIL_OTHER_CRC.
extern uint32_t g_romRefusedCrc;
// The system's reason (errno) of the last ROM_FAIL_MISSING, ROM_FAIL_OPEN or ROM_FAIL_COPY.
extern int g_romError;

bool loadRom(const char* path, RomFailure* why = nullptr);
// loadRom, then the image copied beside the program as a regular file of its own. What had its
// name (a link, another image, a file that cannot be read) is kept aside first under the first
// free name of "<name>.bad", ".bad.2", ...: that name is then left in g_romKeptAside ("" when
// nothing had to be); the accepted image itself already there is left as it is.
bool importRom(const char* path, RomFailure* why = nullptr);
extern char g_romKeptAside[];
Snes* newSnes();

// The image search of the start-up: "--rom" only when given, else the program folder, then
// its parent folder. When none is accepted, `refused` (when given) names the file that was
// found and refused ("" when there was none), and `why`, g_romError and g_romRefusedCrc tell
// about that one: the program folder's before its parent's.
bool findRom(const char* romArg, RomFailure* why = nullptr, char* refused = nullptr, size_t refusedSize = 0);
// Asking the user until a valid image is installed. `ask` shows the explanation and the
// file chooser (mp_ask_rom in the program), `tell` the warning box (mp_message). The first
// explanation opens with `refused` when given (why the image found was not taken), later ones
// with the usual words. A right image that cannot be copied beside the program is played from
// where it is: true, with its path left in `playFrom` ("" when it was installed).
typedef int (*RomAskFn)(char* out, int n, const char* refused);
typedef void (*RomTellFn)(const char* text);
bool pickRom(RomAskFn ask, RomTellFn tell, bool hiddenTest, const char* refused = nullptr, char* playFrom = nullptr,
             size_t playFromSize = 0);
// What the first explanation says when the image at `path` was not taken: the one given with
// "--rom" (`given`) or the one found beside the program.
void romRefusalText(const char* path, bool given, RomFailure why, char* out, int n);
