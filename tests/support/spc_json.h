#pragma once
// A small JSON reader for the sound-CPU test vectors: numbers, strings, null, booleans,
// arrays and objects, read into a plain tree.
#include <string>
#include <utility>
#include <vector>

struct SpcJson {
  enum Type { Null, Bool, Number, String, Array, Object };
  Type type = Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<SpcJson> items;                            // Array
  std::vector<std::pair<std::string, SpcJson>> members;  // Object, in file order

  // The member named key, or nullptr.
  const SpcJson* get(const char* key) const;
  int asInt() const { return int(number); }
};

// Parses text into out; on failure returns false and sets error (with the byte offset).
bool spcJsonParse(const std::string& text, SpcJson* out, std::string* error);
// Reads and parses a file; false with a message when it cannot be read or parsed.
bool spcJsonLoadFile(const std::string& path, SpcJson* out, std::string* error);
