#include "src/image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gen/rc_decode.h"
#include "snes/snes.h"
#include "src/cmdline.h"
#include "src/platform.h"

#ifndef TDB_ROM_CRC
#define TDB_ROM_CRC 0
#define TDB_ROM_CRC_SET 0
#endif

const char* const ROM_STANDARD_NAME = "Tidebreaker (USA) (Rev 1).sfc";

uint8_t* g_rom = nullptr;
uint32_t g_romCrc = uint32_t(TDB_ROM_CRC);
bool g_romCrcSet = TDB_ROM_CRC_SET != 0;
uint32_t g_romRefusedCrc = 0;

uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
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

bool loadRom(const char* path, RomFailure* why) {
  if (why) *why = ROM_FAIL_OPEN;
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::printf("can't open ROM: %s\n", path);
    return false;
  }
  if (!g_rom) g_rom = static_cast<uint8_t*>(std::malloc(ROM_READ_LIMIT));
  if (!g_rom) {
    std::fclose(f);
    std::printf("out of memory for the ROM\n");
    return false;
  }
  size_t got = std::fread(g_rom, 1, ROM_READ_LIMIT, f);
  std::fclose(f);
  if (got == ROM_HEADERED) std::memmove(g_rom, g_rom + 512, ROM_SIZE);
  bool sized = got == ROM_HEADERED || got == ROM_SIZE;
  uint32_t crc = sized ? crc32(g_rom, ROM_SIZE) : 0;
  if (!sized || !g_romCrcSet || crc != g_romCrc) {
    std::printf("%s is not the Tidebreaker (USA) version 1.1 ROM\n", path);
    if (why) *why = ROM_FAIL_NOT_IMAGE;
    // The right size but another digest: perhaps the build was configured with a wrong one.
    if (sized && g_romCrcSet) {
      g_romRefusedCrc = crc;
      std::printf("%s has CRC-32 %08x, but this build was configured with TDB_ROM_CRC=%08x\n", path, crc, g_romCrc);
      if (why) *why = ROM_FAIL_OTHER_CRC;
    }
    return false;
  }
  if (why) *why = ROM_FAIL_NONE;
  return true;
}

bool importRom(const char* path, RomFailure* why) {
  if (!loadRom(path, why)) return false;
  char dest[1200];
  std::snprintf(dest, sizeof(dest), "%s%s", g_base, ROM_STANDARD_NAME);
  // A failed copy must never leave a damaged image under the standard name.
  if (!platform_writeFileAtomic(dest, g_rom, ROM_SIZE)) {
    std::printf("can't write %s\n", dest);
    return false;
  }
  std::printf("ROM copied to %s\n", dest);
  return true;
}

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

bool findRom(const char* romArg, RomFailure* why) {
  if (romArg) return loadRom(romArg, why);
  char path[1200];
  std::snprintf(path, sizeof(path), "%s%s", g_base, ROM_STANDARD_NAME);
  if (loadRom(path, why)) return true;
  std::snprintf(path, sizeof(path), "%s../%s", g_base, ROM_STANDARD_NAME);
  return loadRom(path, why);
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

void romRefusalText(const char* path, RomFailure why, char* out, int n) {
  char text[1300];
  if (why == ROM_FAIL_OPEN)
    std::snprintf(text, sizeof(text), "The file given with --rom cannot be opened:\n%s", path);
  else
    std::snprintf(text, sizeof(text), "The file given with --rom is not Tidebreaker (USA), version 1.1:\n%s", path);
  withCrc(out, size_t(n), text, "\n", why);
}

bool pickRom(RomAskFn ask, RomTellFn tell, bool hiddenTest, const char* refused) {
  if (hiddenTest) return false;
  for (;;) {
    char picked[1200];
    if (!ask(picked, sizeof(picked), refused)) return false;
    refused = nullptr;
    RomFailure why = ROM_FAIL_NONE;
    if (importRom(picked, &why)) return true;
    char text[300];
    withCrc(text, sizeof(text), "That file is not Tidebreaker (USA), version 1.1.\nPick another file.", "\n\n", why);
    tell(text);
    if (hiddenTest) return false;
  }
}
