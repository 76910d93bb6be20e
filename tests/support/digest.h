#pragma once
// The digest the console tests fold their frames into: FNV-1a byte by byte, and whole words at
// a time for long runs of bytes such as a frame buffer digested every frame.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint64_t digest_basis = 0xCBF29CE484222325ull;

inline void digest_mixByte(uint64_t* h, uint8_t b) {
  *h ^= b;
  *h *= 0x100000001B3ull;
}

// The eight bytes of v, lowest first.
inline void digest_mixWord(uint64_t* h, uint64_t v) {
  for (int i = 0; i < 8; i++) digest_mixByte(h, uint8_t(v >> (8 * i)));
}

inline void digest_mixBytes(uint64_t* h, const uint8_t* data, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    *h = (*h ^ word) * 0x9E3779B97F4A7C15ull;
    *h ^= *h >> 29;
  }
  for (; i < size; i++) digest_mixByte(h, data[i]);
}
