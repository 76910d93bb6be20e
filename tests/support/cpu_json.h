#pragma once
// A tiny JSON reader for the processor vectors: the whole document into a tree of values.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
  enum Type { null, boolean, number, string, array, object } type = null;
  bool b = false;
  double num = 0;
  std::string str;
  std::vector<JsonValue> items;                             // array
  std::vector<std::pair<std::string, JsonValue>> members;   // object, in document order

  // The member of an object with this key, or nullptr.
  const JsonValue* get(const std::string& key) const;
  int64_t asInt() const { return int64_t(num); }
};

// Parses a whole document; false with a message and its byte offset on malformed input.
bool json_parse(const std::string& text, JsonValue* out, std::string* error);
// Reads and parses a file; false with a message when it cannot be read or parsed.
bool json_parseFile(const std::string& path, JsonValue* out, std::string* error);
