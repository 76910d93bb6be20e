// The front end's side of the console: loading the cartridge image, the joypads, picture and
// sound, battery RAM and whole-machine state streams.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/statehandler.h"

namespace {

// What one of the six candidate places of the internal header says.
struct CartHeader {
  uint8_t headerVersion;
  char name[22];
  uint8_t speed;
  uint8_t type;
  uint8_t coprocessor;
  uint8_t chips;
  uint32_t romSize;
  uint32_t ramSize;
  uint8_t region;
  uint8_t maker;
  uint8_t version;
  uint16_t checksumComplement;
  uint16_t checksum;
  char makerCode[3];
  char gameCode[5];
  uint32_t flashSize;
  uint32_t exRamSize;
  uint8_t specialVersion;
  uint8_t exCoprocessor;
  int16_t score;
  bool pal;
  uint8_t cartType;
};

}  // namespace

// Battery RAM beyond this cannot be addressed by any map (19 address bits), so a larger header
// value would only make files and save states huge.
static const uint32_t snes_maxBatterySize = 0x80000;

static char snes_printable(uint8_t c) { return c >= 0x20 && c < 0x7F ? char(c) : '.'; }

// 1024 << code, saturated where it would not fit 32 bits.
static uint32_t snes_sizeFromCode(uint8_t code) {
  code &= 31;
  return code >= 22 ? 0xFFFFFFFFu : 1024u << code;
}

static void snes_readHeader(const uint8_t* data, int length, int location, CartHeader* header) {
  const uint8_t* h = data + location;
  std::memset(header, 0, sizeof(*header));
  for (int i = 0; i < 21; i++) header->name[i] = snes_printable(h[i]);
  header->speed = h[0x15] >> 4;
  header->type = h[0x15] & 0xF;
  header->coprocessor = h[0x16] >> 4;
  header->chips = h[0x16] & 0xF;
  header->romSize = snes_sizeFromCode(h[0x17]);
  header->ramSize = snes_sizeFromCode(h[0x18]);
  header->region = h[0x19];
  header->maker = h[0x1A];
  header->version = h[0x1B];
  header->checksumComplement = uint16_t(h[0x1C] | h[0x1D] << 8);
  header->checksum = uint16_t(h[0x1E] | h[0x1F] << 8);
  header->headerVersion = header->maker == 0x33 ? 3 : h[0x14] == 0 ? 2 : 1;
  if (header->headerVersion == 3) {
    header->makerCode[0] = snes_printable(h[-16]);
    header->makerCode[1] = snes_printable(h[-15]);
    for (int i = 0; i < 4; i++) header->gameCode[i] = snes_printable(h[-14 + i]);
    header->flashSize = snes_sizeFromCode(h[-4]);
    header->exRamSize = snes_sizeFromCode(h[-3]);
    header->specialVersion = h[-2];
  }
  if (header->headerVersion >= 2) header->exCoprocessor = h[-1];
  header->pal = (header->region >= 2 && header->region <= 12) || header->region == 17;
  header->cartType = location <= 0x8FFF ? 1 : location > 0x400000 ? 3 : 2;

  int score = 0;
  score += header->speed == 2 || header->speed == 3 ? 5 : -4;
  score += header->type <= 3 || header->type == 5 ? 5 : -2;
  score += header->coprocessor >= 6 && header->coprocessor <= 13 ? -2 : 5;
  score += (0x067F >> header->chips) & 1 ? 5 : -2;
  score += header->region < 21 ? 5 : -2;
  score += header->checksum + header->checksumComplement == 0xFFFF ? 8 : -6;
  uint16_t resetVector = uint16_t(h[0x3C] | h[0x3D] << 8);
  score += resetVector >= 0x8000 ? 8 : -20;
  // The first instruction of a plausible reset routine.
  int opcodePos = (location - 0x7FC0) + (resetVector & 0x7FFF);
  if (opcodePos >= length) {
    score -= 20;
  } else {
    switch (data[opcodePos]) {
      case 0x78: case 0x18: score += 6; break;
      case 0x4C: case 0x5C: case 0x9C: score += 3; break;
      case 0x00: case 0xFF: case 0xDB: score -= 6; break;
      default: break;
    }
  }
  header->score = int16_t(score);
}

bool snes_loadRom(Snes* snes, const uint8_t* data, int length) {
  if (length < 0x8000) {
    std::printf("Failed to load rom: rom to small (%d bytes)\n", length);
    return false;
  }
  static const int locations[6] = {0x7FC0, 0x81C0, 0xFFC0, 0x101C0, 0x40FFC0, 0x4101C0};
  CartHeader headers[6];
  for (int i = 0; i < 6; i++) {
    std::memset(&headers[i], 0, sizeof(headers[i]));
    headers[i].score = -50;
    // Each place is read only when the whole 64-byte header area is inside the image.
    if (i == 0 || length > locations[i] + 0x3F) snes_readHeader(data, length, locations[i], &headers[i]);
  }
  int used = 0;
  int best = 0;
  for (int i = 5; i >= 0; i--) {
    if (headers[i].score > best) {
      best = headers[i].score;
      used = i;
    }
  }
  // Odd places sit 512 bytes later: a copier header precedes the image.
  if (used & 1) {
    data += 512;
    length -= 512;
  }
  const CartHeader& header = headers[used];
  if (header.cartType > 3) {
    std::printf("Failed to load rom: unsupported type (%d)\n", header.cartType);
    return false;
  }
  uint32_t newLength = 0x8000;
  while (newLength < uint32_t(length)) newLength <<= 1;
  uint8_t* rom = static_cast<uint8_t*>(std::malloc(newLength));
  if (rom == nullptr) {
    std::printf("Failed to load rom: not enough memory (%u bytes)\n", newLength);
    return false;
  }
  // Mirror up to a power of two: each set bit of the length repeats the block it stands for.
  std::memcpy(rom, data, length);
  uint32_t filled = uint32_t(length);
  for (uint32_t t = 1; filled < newLength; t <<= 1) {
    if (filled & t) {
      std::memcpy(rom + filled, rom + filled - t, t);
      filled += t;
    }
  }
  static const char* const typeNames[4] = {"(none)", "LoROM", "HiROM", "ExHiROM"};
  std::printf("Loaded %s rom (%s)\n", typeNames[header.cartType], header.pal ? "PAL" : "NTSC");
  std::printf("\"%s\"\n", header.name);
  uint32_t ramSize = header.chips != 0 ? header.ramSize : 0;
  if (ramSize > snes_maxBatterySize) ramSize = snes_maxBatterySize;
  bool banks32k = used < 2;
  std::printf("%s banks: %d, ramsize: %d\n", banks32k ? "32K" : "64K", int(newLength / (banks32k ? 32768 : 65536)),
              int(ramSize));
  if (!cart_load(snes->cart, header.cartType, rom, int(newLength), int(ramSize))) {
    std::printf("Failed to load rom: not enough memory (%u bytes)\n", newLength + ramSize);
    std::free(rom);
    return false;
  }
  snes_reset(snes, true);
  snes->palTiming = header.pal;
  std::free(rom);
  return true;
}

void snes_setButtonState(Snes* snes, int player, int button, bool pressed) {
  // The joypad has 12 buttons; bits 12-15 of the shift register stay 0.
  if (button < 0 || button > 11) return;
  Input* input = player == 1 ? snes->input1 : snes->input2;
  if (pressed) {
    input->currentState |= uint16_t(1 << button);
  } else {
    input->currentState &= uint16_t(~(1 << button));
  }
}

void snes_setPixelFormat(Snes* snes, int pixelFormat) {
  ppu_setPixelOutputFormat(snes->ppu, pixelFormat == 0 ? ppu_pixelOutputFormatXBGR : ppu_pixelOutputFormatBGRX);
}

void snes_setPixels(Snes* snes, uint8_t* pixelData) { ppu_putPixels(snes->ppu, pixelData); }

void snes_setSamples(Snes* snes, int16_t* sampleData, int samplesPerFrame) {
  dsp_getSamples(snes->apu->dsp, sampleData, samplesPerFrame);
}

int snes_saveBattery(Snes* snes, uint8_t* data) {
  int size = 0;
  cart_handleBattery(snes->cart, true, data, &size);
  return size;
}

bool snes_loadBattery(Snes* snes, const uint8_t* data, int size) {
  return cart_handleBattery(snes->cart, false, const_cast<uint8_t*>(data), &size);
}

static const uint32_t snes_stateMagic = 'P' | 'K' << 8 | 'S' << 16 | uint32_t('V') << 24;
static const uint32_t snes_stateVersion = 2;
// Magic, version, length and the cartridge triple.
static const int snes_stateHeaderSize = 21;

int snes_saveState(Snes* snes, uint8_t* data) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  uint32_t magic = snes_stateMagic;
  uint32_t version = snes_stateVersion;
  uint32_t lengthPlaceholder = snes_stateVersion;
  sh_handleInts(sh, &magic, &version, &lengthPlaceholder, nullptr);
  cart_handleTypeState(snes->cart, sh);
  snes_handleState(snes, sh);
  sh_placeInt(sh, 8, uint32_t(sh->offset));
  int length = sh->offset;
  if (data != nullptr) std::memcpy(data, sh->data, length);
  sh_free(sh);
  return length;
}

// The stream comes from outside (online play's join payload), so it is loaded into a scratch
// console of the same cartridge shape first and reaches this machine only when every component
// accepts what it holds.
bool snes_loadState(Snes* snes, const uint8_t* data, int size) {
  int expected = snes_saveState(snes, nullptr);
  if (data == nullptr || size != expected) {
    std::printf("Failed to load state: %d bytes where this console's state has %d\n", size, expected);
    return false;
  }
  StateHandler* sh = sh_init(false, data, size);
  uint32_t magic = 0, version = 0, length = 0;
  sh_handleInts(sh, &magic, &version, &length, nullptr);
  bool sameCart = cart_handleTypeState(snes->cart, sh);
  const char* refusal = nullptr;
  if (magic != snes_stateMagic) {
    refusal = "not a save state";
  } else if (version != snes_stateVersion) {
    refusal = "other version";
  } else if (length != uint32_t(size)) {
    refusal = "length field does not match";
  } else if (!sameCart) {
    refusal = "made with another cartridge";
  } else {
    Snes* scratch = snes_init();
    if (scratch == nullptr || !cart_loadShape(scratch->cart, snes->cart)) {
      refusal = "not enough memory to check it";
    } else {
      snes_reset(scratch, true);
      snes_handleState(scratch, sh);
      if (sh->offset != size || !snes_stateValid(scratch)) refusal = "values out of range";
    }
    snes_free(scratch);
  }
  if (refusal == nullptr) {
    sh->offset = snes_stateHeaderSize;
    snes_handleState(snes, sh);
  } else {
    std::printf("Failed to load state: %s\n", refusal);
  }
  sh_free(sh);
  return refusal == nullptr;
}
