#include "snes/cart.h"

#include <cstdlib>
#include <cstring>

#include "snes/snes.h"
#include "snes/statehandler.h"

Cart* cart_init(Snes* snes) {
  Cart* cart = static_cast<Cart*>(std::calloc(1, sizeof(Cart)));
  cart->snes = snes;
  cart->type = cart_typeNone;
  return cart;
}

void cart_free(Cart* cart) {
  if (cart == nullptr) return;
  std::free(cart->rom);
  std::free(cart->ram);
  std::free(cart);
}

// Battery RAM survives every reset.
void cart_reset(Cart* cart) {}

bool cart_handleTypeState(Cart* cart, StateHandler* sh) {
  if (sh->saving) {
    sh_handleBytes(sh, &cart->type, nullptr);
    sh_handleInts(sh, &cart->romSize, &cart->ramSize, nullptr);
    return true;
  }
  uint8_t type = 0;
  uint32_t romSize = 0, ramSize = 0;
  sh_handleBytes(sh, &type, nullptr);
  sh_handleInts(sh, &romSize, &ramSize, nullptr);
  return type == cart->type && romSize == cart->romSize && ramSize == cart->ramSize;
}

void cart_handleState(Cart* cart, StateHandler* sh) {
  if (cart->ram != nullptr) sh_handleByteArray(sh, cart->ram, cart->ramSize);
}

// Battery bytes are plain data and every index into them is masked by the size.
bool cart_stateValid(const Cart* cart) { return true; }

static void cart_mapPages(Cart* cart);

static bool cart_setRam(Cart* cart, int ramSize) {
  std::free(cart->ram);
  cart->ram = nullptr;
  cart->ramSize = 0;
  if (ramSize > 0) {
    cart->ram = static_cast<uint8_t*>(std::calloc(ramSize, 1));
    if (cart->ram == nullptr) return false;
    cart->ramSize = ramSize;
  }
  return true;
}

// Out of memory leaves a cartridge with nothing in it.
static bool cart_unload(Cart* cart) {
  std::free(cart->rom);
  cart->rom = nullptr;
  cart->romSize = 0;
  cart_setRam(cart, 0);
  cart->type = cart_typeNone;
  cart_mapPages(cart);
  return false;
}

bool cart_load(Cart* cart, int type, const uint8_t* rom, int romSize, int ramSize) {
  cart->type = uint8_t(type);
  std::free(cart->rom);
  cart->rom = static_cast<uint8_t*>(std::malloc(romSize));
  if (cart->rom == nullptr) return cart_unload(cart);
  std::memcpy(cart->rom, rom, romSize);
  cart->romSize = romSize;
  if (!cart_setRam(cart, ramSize)) return cart_unload(cart);
  cart_mapPages(cart);
  return true;
}

bool cart_loadShape(Cart* cart, const Cart* shape) {
  cart->type = shape->type;
  std::free(cart->rom);
  // calloc leaves a large blank image to the system's zero pages, so this costs next to nothing.
  cart->rom = shape->romSize > 0 ? static_cast<uint8_t*>(std::calloc(shape->romSize, 1)) : nullptr;
  if (shape->romSize > 0 && cart->rom == nullptr) return cart_unload(cart);
  cart->romSize = shape->romSize;
  if (!cart_setRam(cart, int(shape->ramSize))) return cart_unload(cart);
  cart_mapPages(cart);
  return true;
}

bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size) {
  if (save) {
    *size = int(cart->ramSize);
    if (data != nullptr && cart->ram != nullptr) std::memcpy(data, cart->ram, cart->ramSize);
    return true;
  }
  if (*size != int(cart->ramSize)) return false;
  if (data != nullptr && cart->ram != nullptr) std::memcpy(cart->ram, data, cart->ramSize);
  return true;
}

static inline bool cart_isSystemBank(uint8_t bank) { return (bank & 0x7F) < 0x40; }

// LoROM battery RAM: banks $70-$7D and $F0-$FF below $8000.
static inline bool cart_isLoRomRam(uint8_t bank, uint16_t adr) {
  return adr < 0x8000 && ((bank >= 0x70 && bank < 0x7E) || bank >= 0xF0);
}

static inline uint32_t cart_loRomRamIndex(const Cart* cart, uint8_t bank, uint16_t adr) {
  return (uint32_t((bank & 0x0F)) << 15 | adr) & (cart->ramSize - 1);
}

// HiROM battery RAM: $6000-$7FFF of banks $00-$3F and $80-$BF.
static inline bool cart_isHiRomRam(uint8_t bank, uint16_t adr) {
  return cart_isSystemBank(bank) && adr >= 0x6000 && adr < 0x8000;
}

static inline uint32_t cart_hiRomRamIndex(const Cart* cart, uint8_t bank, uint16_t adr) {
  return (uint32_t(bank & 0x3F) << 13 | (adr & 0x1FFF)) & (cart->ramSize - 1);
}

// Where the image byte behind bank:adr lies under the map, before masking by the image size.
static inline uint32_t cart_romIndex(const Cart* cart, uint8_t bank, uint16_t adr) {
  if (cart->type == cart_typeLoRom) return uint32_t(bank & 0x7F) << 15 | (adr & 0x7FFF);
  uint32_t index = uint32_t(bank & 0x3F) << 16 | adr;
  if (cart->type == cart_typeExHiRom && bank < 0x80) index |= 0x400000;
  return index;
}

uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr) {
  switch (cart->type) {
    case cart_typeLoRom:
      if (cart->ramSize > 0 && cart_isLoRomRam(bank, adr)) return cart->ram[cart_loRomRamIndex(cart, bank, adr)];
      if (adr < 0x8000 && cart_isSystemBank(bank)) return cart->snes->openBus;
      break;
    case cart_typeHiRom:
    case cart_typeExHiRom:
      if (cart_isHiRomRam(bank, adr)) {
        return cart->ramSize > 0 ? cart->ram[cart_hiRomRamIndex(cart, bank, adr)] : cart->snes->openBus;
      }
      if (adr < 0x8000 && cart_isSystemBank(bank)) return cart->snes->openBus;
      break;
    default:
      return cart->snes->openBus;
  }
  return cart->rom[cart_romIndex(cart, bank, adr) & (cart->romSize - 1)];
}

bool cart_peekRom(const Cart* cart, uint8_t bank, uint16_t adr, uint8_t* out) {
  if (cart->rom == nullptr || cart->romSize == 0) return false;
  // Work RAM sits in front of the cartridge in banks $7E and $7F.
  if (bank == 0x7E || bank == 0x7F) return false;
  if (adr < 0x8000 && cart_isSystemBank(bank)) return false;
  switch (cart->type) {
    case cart_typeLoRom:
      if (cart->ramSize > 0 && cart_isLoRomRam(bank, adr)) return false;
      break;
    case cart_typeHiRom:
    case cart_typeExHiRom:
      break;
    default:
      return false;
  }
  *out = cart->rom[cart_romIndex(cart, bank, adr) & (cart->romSize - 1)];
  return true;
}

// A half bank that is ROM throughout maps to consecutive image bytes when the image is a power
// of two of at least 32 KiB: the mask keeps the low 15 bits of the offset.
static void cart_mapPages(Cart* cart) {
  bool regular = cart->rom != nullptr && cart->romSize >= 0x8000 && (cart->romSize & (cart->romSize - 1)) == 0;
  for (int page = 0; page < 512; page++) {
    uint8_t bank = uint8_t(page >> 1);
    uint16_t first = uint16_t((page & 1) << 15);
    uint8_t byte;
    bool rom = regular && cart_peekRom(cart, bank, first, &byte);
    cart->romPages[page] = rom ? cart->rom + (cart_romIndex(cart, bank, first) & (cart->romSize - 1)) : nullptr;
  }
  if (cart->snes != nullptr) snes_mapPages(cart->snes);
}

void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val) {
  if (cart->ramSize == 0) return;
  switch (cart->type) {
    case cart_typeLoRom:
      if (cart_isLoRomRam(bank, adr)) cart->ram[cart_loRomRamIndex(cart, bank, adr)] = val;
      break;
    case cart_typeHiRom:
    case cart_typeExHiRom:
      if (cart_isHiRomRam(bank, adr)) cart->ram[cart_hiRomRamIndex(cart, bank, adr)] = val;
      break;
    default:
      break;
  }
}
