/*
 * Builds cartridge images in memory, translates CPU addresses into image offsets under three maps,
 * and starts a console from the result. A test builds the image, patches its own bytes in through
 * the address translation, then loads it. Patching needs the same layout as building, because the
 * map and the copier header decide where bytes land.
 */
#include "tests/support/console_image.h"

#include <algorithm>
#include <cstring>

#include "snes/snes.h"

static long console_headerPlace(int map) {
  switch (map) {
    case 2: return 0xFFC0;
    case 3: return 0x40FFC0;
    default: return 0x7FC0;
  }
}

long console_romOffset(int map, uint32_t adr) {
  uint8_t bank = uint8_t(adr >> 16);
  uint16_t offset = uint16_t(adr);
  bool systemBank = (bank & 0x7F) < 0x40;
  if (bank == 0x7E || bank == 0x7F) return -1;
  if (map == 1) {
    // In banks $40-$6F the lower half passes and masks to the same bytes as the upper half.
    // $81:8000 gives 1 << 15 | 0 = 0x8000.
    if (offset < 0x8000 && (systemBank || (bank & 0x7F) >= 0x70)) return -1;
    return long(bank & 0x7F) << 15 | (offset & 0x7FFF);
  }
  if (systemBank && offset < 0x8000) return -1;
  long index = long(bank & 0x3F) << 16 | offset;
  // Banks below $80 use the second 4 MiB, so $00:FFC0 becomes 0x40FFC0, the ExHiROM header place.
  if (map == 3 && bank < 0x80) index |= 0x400000;
  return index;
}

void console_put(std::vector<uint8_t>& image, const ConsoleImage& layout, uint32_t adr,
                 std::initializer_list<uint8_t> bytes) {
  long at = console_romOffset(layout.map, adr) + (layout.copierHeader ? 512 : 0);
  for (uint8_t b : bytes) image.at(size_t(at++)) = b;
}

std::vector<uint8_t> console_buildImage(const ConsoleImage& layout) {
  std::vector<uint8_t> rom(layout.size, 0);
  long place = console_headerPlace(layout.map);
  uint8_t* h = rom.data() + place;
  std::memset(h, ' ', 21);
  std::memcpy(h, layout.title, std::min<size_t>(std::strlen(layout.title), 21));
  h[0x15] = uint8_t(0x20 | (layout.map == 1 ? 0x0 : layout.map == 2 ? 0x1 : 0x5));  // slow ROM, map mode
  h[0x16] = layout.chips;
  // The smallest code whose 1024 << code holds the image: 0x20000 bytes give 7.
  uint8_t romCode = 0;
  while ((1024u << romCode) < layout.size) romCode++;
  h[0x17] = romCode;
  h[0x18] = layout.ramSizeCode;
  h[0x19] = layout.region;
  h[0x1A] = 0x01;
  h[0x1B] = 0x00;
  // Native vectors at $FFE4 (COP), $FFE6 (BRK), $FFEA (NMI), $FFEE (IRQ); reset at $FFFC.
  uint16_t rti = uint16_t(layout.resetVector + 3);
  // These point 3 bytes past the reset vector, at the RTI after the one-byte SEI and the two-byte
  // BRA.
  for (int v : {0x24, 0x26, 0x2A, 0x2E}) {
    h[v] = uint8_t(rti);
    h[v + 1] = uint8_t(rti >> 8);
  }
  h[0x3C] = uint8_t(layout.resetVector);
  h[0x3D] = uint8_t(layout.resetVector >> 8);
  // The loader looks for the first instruction at the reset vector's offset from the header.
  long code = (place - 0x7FC0) + (layout.resetVector & 0x7FFF);
  const uint8_t idle[] = {0x78, 0x80, 0xFE, 0x40};  // SEI; BRA *; RTI
  std::memcpy(rom.data() + code, idle, sizeof(idle));
  uint16_t sum = 0;
  for (uint8_t b : rom) sum = uint16_t(sum + b);
  h[0x1C] = uint8_t(~sum);
  h[0x1D] = uint8_t(~sum >> 8);
  h[0x1E] = uint8_t(sum);
  h[0x1F] = uint8_t(sum >> 8);
  // Inserted last, so the checksum leaves these bytes out and `h` is no longer used once the
  // vector may reallocate.
  if (layout.copierHeader) rom.insert(rom.begin(), 512, 0);
  return rom;
}

Snes* console_newSnes(const std::vector<uint8_t>& image) {
  Snes* snes = snes_init();
  if (!snes_loadRom(snes, image.data(), int(image.size()))) {
    snes_free(snes);
    return nullptr;
  }
  return snes;
}
