#pragma once
// Cartridge mapping (LoROM, HiROM, ExHiROM) and battery-backed RAM.
#include <cstdint>

struct Snes;
struct StateHandler;

enum { cart_typeNone = 0, cart_typeLoRom = 1, cart_typeHiRom = 2, cart_typeExHiRom = 3 };

struct Cart {
  Snes* snes;
  uint8_t type;      // memory map, cart_type*
  uint8_t* rom;      // the mirrored image
  uint32_t romSize;  // power of two, at least 0x8000
  uint8_t* ram;      // battery RAM, zero-filled when made; null when none
  uint32_t ramSize;
  // Not state: for each 32 KiB half of a bank (index adr >> 15), where its reads come straight
  // from the image (byte adr & 0x7FFF of the pointer), or null where the bus routing decides.
  // Rebuilt by every load.
  const uint8_t* romPages[512];
};

Cart* cart_init(Snes* snes);
void cart_free(Cart* cart);
void cart_reset(Cart* cart);
// Saving writes the map type and both sizes; loading reads them and says whether they match.
bool cart_handleTypeState(Cart* cart, StateHandler* sh);
void cart_handleState(Cart* cart, StateHandler* sh);
bool cart_stateValid(const Cart* cart);
// Both loads return false, leaving the cartridge empty, when memory runs out.
bool cart_load(Cart* cart, int type, const uint8_t* rom, int romSize, int ramSize);
// Gives cart the map type and sizes of shape with a blank image and blank battery RAM: a
// cartridge that a save state of shape's console loads into.
bool cart_loadShape(Cart* cart, const Cart* shape);
bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size);
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr);
// The image byte that the main bus delivers at bank:adr, when that address is ROM under the
// loaded map (not battery RAM, not a system area, not work RAM); no bus state is touched.
bool cart_peekRom(const Cart* cart, uint8_t bank, uint16_t adr, uint8_t* out);
void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val);
