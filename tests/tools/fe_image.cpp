// Writes the front-end tests' synthetic cartridge image to a file and prints its CRC-32, so a
// program built to accept it can be tried by hand or by a script; with a colour (BGR555, hex)
// the picture is that colour instead of black, and with a second one it turns that colour while
// a button of joypad 1 is held. With --plays its game changes the battery memory as it starts, so
// that a run of it has played and saves the battery as it ends.
// Usage: fe_image [--plays] FILE [COLOUR [PRESSED]] (--help or -h: the usage, nothing written)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/image.h"
#include "tests/support/frontend_fixture.h"

static const char kUsage[] = "usage: fe_image [--plays] FILE [COLOUR [PRESSED]]\n";

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s", kUsage);
      return 0;
    }
  }
  bool plays = argc > 1 && std::strcmp(argv[1], "--plays") == 0;
  if (plays) {
    argc--;
    argv++;
  }
  // A file of that name would be written: one beginning with '-' is given as ./-name.
  for (int i = 1; i < argc; i++) {
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "fe_image: unknown option %s (a file of that name is given as ./%s)\n%s", argv[i], argv[i],
                   kUsage);
      return 2;
    }
  }
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  uint16_t backdrop = argc >= 3 ? uint16_t(std::strtoul(argv[2], nullptr, 16)) : 0;
  uint16_t pressed = argc == 4 ? uint16_t(std::strtoul(argv[3], nullptr, 16)) : 0;
  std::vector<uint8_t> image = plays ? fe_buildImageThatPlays(backdrop, pressed) : fe_buildImage(backdrop, pressed);
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "fe_image: can't write %s\n", argv[1]);
    return 1;
  }
  std::printf("%08x\n", crc32(image.data(), image.size()));
  return 0;
}
