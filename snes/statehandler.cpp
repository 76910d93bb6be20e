/*
 * Moves fields to and from one byte buffer, with the same calls serving both directions: the
 * saving flag decides whether a handler appends a field or overwrites it. Single values and word
 * arrays pass through sh_value as 64-bit numbers, which it splits into bytes or rebuilds from
 * them; byte arrays go to the buffer directly. The stream carries no names, types or counts, so a
 * load must repeat the calls of the save exactly.
 */
#include "snes/statehandler.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

StateHandler* sh_init(bool saving, const uint8_t* data, int size) {
  StateHandler* sh = static_cast<StateHandler*>(std::malloc(sizeof(StateHandler)));
  sh->saving = saving;
  sh->offset = 0;
  if (saving) {
    // Growth is by doubling, so the capacity must start above zero.
    sh->allocSize = 1024;
    sh->data = static_cast<uint8_t*>(std::malloc(sh->allocSize));
  } else {
    sh->allocSize = size > 0 ? size : 0;
    // Loading works on its own copy, so the caller's buffer is not needed afterwards. An empty
    // stream still asks for one byte, because malloc(0) may return null.
    sh->data = static_cast<uint8_t*>(std::malloc(sh->allocSize > 0 ? sh->allocSize : 1));
    if (sh->allocSize > 0) std::memcpy(sh->data, data, sh->allocSize);
  }
  return sh;
}

void sh_free(StateHandler* sh) {
  std::free(sh->data);
  std::free(sh);
}

// Growing may move the buffer, so a pointer into sh->data must not be kept across a write.
static void sh_putByte(StateHandler* sh, uint8_t b) {
  if (sh->offset >= sh->allocSize) {
    sh->allocSize *= 2;
    sh->data = static_cast<uint8_t*>(std::realloc(sh->data, sh->allocSize));
  }
  sh->data[sh->offset++] = b;
}

// A byte beyond the end reads as 0 and the offset stays.
static bool sh_getByte(StateHandler* sh, uint8_t* b) {
  if (sh->offset < sh->allocSize) {
    *b = sh->data[sh->offset++];
    return true;
  }
  *b = 0;
  return false;
}

static void sh_value(StateHandler* sh, uint64_t* v, int bytes) {
  if (sh->saving) {
    for (int i = 0; i < bytes; i++) sh_putByte(sh, uint8_t(*v >> (8 * i)));
    return;
  }
  uint64_t r = 0;
  for (int i = 0; i < bytes; i++) {
    uint8_t b;
    if (!sh_getByte(sh, &b)) break;  // a value cut short keeps the bytes it got
    r |= uint64_t(b) << (8 * i);
  }
  *v = r;
}

// The memcpy carries the raw bits, so floats and negative numbers need no conversion; it relies on
// a little-endian host to put them in the low bytes of v. End the list with nullptr, not a plain
// 0, which would be passed as an int.
#define SH_HANDLER(name, T, bytes)                 \
  void name(StateHandler* sh, ...) {               \
    va_list ap;                                    \
    va_start(ap, sh);                              \
    while (T* p = va_arg(ap, T*)) {                \
      uint64_t v = 0;                              \
      std::memcpy(&v, p, sizeof(T));               \
      sh_value(sh, &v, bytes);                     \
      if (!sh->saving) std::memcpy(p, &v, sizeof(T)); \
    }                                              \
    va_end(ap);                                    \
  }

SH_HANDLER(sh_handleBytes, uint8_t, 1)
SH_HANDLER(sh_handleBytesS, int8_t, 1)
SH_HANDLER(sh_handleWords, uint16_t, 2)
SH_HANDLER(sh_handleWordsS, int16_t, 2)
SH_HANDLER(sh_handleInts, uint32_t, 4)
SH_HANDLER(sh_handleIntsS, int32_t, 4)
SH_HANDLER(sh_handleLongLongs, uint64_t, 8)
SH_HANDLER(sh_handleFloats, float, 4)
SH_HANDLER(sh_handleDoubles, double, 8)

void sh_handleBools(StateHandler* sh, ...) {
  va_list ap;
  va_start(ap, sh);
  while (bool* p = va_arg(ap, bool*)) {
    uint64_t v = *p ? 1 : 0;
    sh_value(sh, &v, 1);
    // Any non-zero byte loads as true, so the bool never receives another bit pattern.
    if (!sh->saving) *p = v != 0;
  }
  va_end(ap);
}

void sh_handleByteArray(StateHandler* sh, uint8_t* bytes, int count) {
  if (sh->saving) {
    // One large array may need several doublings: offset 1000 plus count 2000 takes 1024 to 2048,
    // then 4096.
    while (sh->offset + count > sh->allocSize) {
      sh->allocSize *= 2;
      sh->data = static_cast<uint8_t*>(std::realloc(sh->data, sh->allocSize));
    }
    std::memcpy(sh->data + sh->offset, bytes, count);
    sh->offset += count;
    return;
  }
  // Elements beyond the end of the stream become 0 rather than keeping their old values.
  for (int i = 0; i < count; i++) sh_getByte(sh, &bytes[i]);
}

void sh_handleWordArray(StateHandler* sh, uint16_t* words, int count) {
  for (int i = 0; i < count; i++) {
    uint64_t v = words[i];
    sh_value(sh, &v, 2);
    if (!sh->saving) words[i] = uint16_t(v);
  }
}

// Writes at a fixed place instead of at offset, for instance to fill in a number known only later.
// Bytes already passed are patched and offset stays; otherwise the gap is zeroed first. With
// offset 10 and location 12, bytes 10 to 15 are cleared, offset becomes 16, and the value fills 12
// to 15.
void sh_placeInt(StateHandler* sh, int location, uint32_t value) {
  while (sh->allocSize < location + 4) {
    sh->allocSize *= 2;
    sh->data = static_cast<uint8_t*>(std::realloc(sh->data, sh->allocSize));
  }
  while (sh->offset < location + 4) sh->data[sh->offset++] = 0;
  for (int i = 0; i < 4; i++) sh->data[location + i] = uint8_t(value >> (8 * i));
}
