#pragma once
// A small JSON reader for the processor test vectors: numbers, strings, null, booleans,
// arrays and objects, read into a plain tree.
#include <string>
#include <utility>
#include <vector>

struct TestJson {
  enum Type { Null, Bool, Number, String, Array, Object };
  Type type = Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<TestJson> items;                            // Array
  std::vector<std::pair<std::string, TestJson>> members;  // Object, in file order

  // The member named key, or nullptr.
  const TestJson* get(const char* key) const;
  int asInt() const { return int(number); }
};

// Parses text into out; on failure returns false and sets error (with the byte offset).
bool testJsonParse(const std::string& text, TestJson* out, std::string* error);
// Reads and parses a file; false with a message when it cannot be read or parsed.
bool testJsonLoadFile(const std::string& path, TestJson* out, std::string* error);
