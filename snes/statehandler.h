#pragma once
// Little-endian byte stream of the whole machine. Every component has one state routine that
// hands its field addresses, in a fixed order, to the typed handlers below; saving appends,
// loading overwrites. The order of the calls is the format.
#include <cstdint>

struct StateHandler {
  bool saving;
  int offset;
  uint8_t* data;
  int allocSize;  // capacity when saving; stream length when loading
};

StateHandler* sh_init(bool saving, const uint8_t* data, int size);
void sh_free(StateHandler* sh);

// Each takes field addresses ended by a null pointer.
void sh_handleBools(StateHandler* sh, ...);
void sh_handleBytes(StateHandler* sh, ...);
void sh_handleBytesS(StateHandler* sh, ...);
void sh_handleWords(StateHandler* sh, ...);
void sh_handleWordsS(StateHandler* sh, ...);
void sh_handleInts(StateHandler* sh, ...);
void sh_handleIntsS(StateHandler* sh, ...);
void sh_handleLongLongs(StateHandler* sh, ...);
void sh_handleFloats(StateHandler* sh, ...);
void sh_handleDoubles(StateHandler* sh, ...);
void sh_handleByteArray(StateHandler* sh, uint8_t* bytes, int count);
void sh_handleWordArray(StateHandler* sh, uint16_t* words, int count);
void sh_placeInt(StateHandler* sh, int location, uint32_t value);
