#pragma once
// Cartridge mapping and battery RAM (placeholder interface).
#include <cstdint>

struct Snes;
struct StateHandler;

struct Cart {
  Snes* snes;
  uint8_t type;
  uint8_t* rom;
  uint32_t romSize;
  uint8_t* ram;
  uint32_t ramSize;
};

Cart* cart_init(Snes* snes);
void cart_free(Cart* cart);
void cart_reset(Cart* cart);
bool cart_handleTypeState(Cart* cart, StateHandler* sh);
void cart_handleState(Cart* cart, StateHandler* sh);
void cart_load(Cart* cart, int type, const uint8_t* rom, int romSize, int ramSize);
bool cart_handleBattery(Cart* cart, bool save, uint8_t* data, int* size);
uint8_t cart_read(Cart* cart, uint8_t bank, uint16_t adr);
void cart_write(Cart* cart, uint8_t bank, uint16_t adr, uint8_t val);
