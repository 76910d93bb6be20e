#pragma once
// Synthetic cartridge images with a valid internal header, for tests that need a console.
//
// The image scores the best possible header at its map's place. At the reset vector it holds
// SEI; BRA * (a loop that waits for interrupts) followed by an RTI that the NMI, IRQ, BRK and
// COP vectors point to. Put a test's own code and data with console_put.
#include <cstdint>
#include <initializer_list>
#include <vector>

struct Snes;

struct ConsoleImage {
  int map = 1;                // 1 LoROM, 2 HiROM, 3 ExHiROM (cart_type*)
  uint32_t size = 0x20000;    // bytes of image, copier header not counted
  uint8_t ramSizeCode = 0;    // battery RAM of 1024 << code bytes when chips is not 0
  uint8_t chips = 0;          // 0 ROM only, 2 ROM with battery RAM
  uint8_t region = 1;         // 1 NTSC (USA), 2 PAL (Europe)
  uint16_t resetVector = 0x8000;
  bool copierHeader = false;  // 512 bytes of copier header in front
  const char* title = "CONSOLE TEST";
};

std::vector<uint8_t> console_buildImage(const ConsoleImage& layout);

// Image offset (copier header not counted) that the cartridge maps at CPU address adr, or -1
// where the address is not ROM under the map.
long console_romOffset(int map, uint32_t adr);

// Writes bytes at the ROM behind CPU address adr (consecutive image bytes).
void console_put(std::vector<uint8_t>& image, const ConsoleImage& layout, uint32_t adr,
                 std::initializer_list<uint8_t> bytes);

// A console with the image loaded (hard reset done), or null when the loader refused it.
Snes* console_newSnes(const std::vector<uint8_t>& image);
