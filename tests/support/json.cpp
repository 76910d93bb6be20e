/*
 * Reads a JSON text into a tree of TestJson nodes by recursive descent. Both entry points end in
 * one TestJsonParser, whose parseValue calls itself for nested values while all its methods move
 * the shared position pos forward. A method that fails returns false, and its callers pass that up
 * without parsing further, so the message kept is the first one. The file loader only adds reading
 * and the path in front of the message.
 */
#include "tests/support/json.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// A linear search: with a duplicate key the first one in file order wins, and a node that is no
// object has no members and gives nullptr.
const TestJson* TestJson::get(const char* key) const {
  for (const auto& m : members)
    if (m.first == key) return &m.second;
  return nullptr;
}

namespace {

struct TestJsonParser {
  const std::string& text;
  size_t pos = 0;
  std::string error;
  int depth = 0;

  void skipSpace() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t')) pos++;
  }
  // Returns false so that a caller can record the message and leave in one statement.
  bool fail(const char* what) {
    if (error.empty()) error = std::string(what) + " at byte " + std::to_string(pos);
    return false;
  }
  // compare() cuts the range at the end of the text, so a shortened "tru" is a mismatch, not an
  // overrun.
  bool literal(const char* word) {
    size_t n = std::strlen(word);
    if (text.compare(pos, n, word) != 0) return fail("unknown literal");
    pos += n;
    return true;
  }
  // Expects pos on the opening quote and leaves it just behind the closing one.
  bool parseString(std::string* out) {
    pos++;  // opening quote
    while (pos < text.size() && text[pos] != '"') {
      char ch = text[pos++];
      if (ch == '\\') {
        if (pos >= text.size()) return fail("unterminated escape");
        char e = text[pos++];
        switch (e) {
          case 'n': ch = '\n'; break;
          case 't': ch = '\t'; break;
          case 'r': ch = '\r'; break;
          case 'b': ch = '\b'; break;
          case 'f': ch = '\f'; break;
          case 'u':  // the vectors carry ASCII only; keep the low byte of the code point
            if (pos + 4 > text.size()) return fail("short \\u escape");
            ch = char(std::strtol(text.substr(pos, 4).c_str(), nullptr, 16));
            pos += 4;
            break;
          // Covers the escaped quote, backslash and slash, which stand for themselves.
          default: ch = e; break;
        }
      }
      out->push_back(ch);
    }
    if (pos >= text.size()) return fail("unterminated string");
    pos++;
    return true;
  }
  bool parseValue(TestJson* out) {
    // Bounds the recursion: the 65th open level fails. Early returns leave depth raised, which
    // doesn't matter because a failure ends the whole parse.
    if (++depth > 64) return fail("nesting too deep");
    skipSpace();
    if (pos >= text.size()) return fail("unexpected end");
    bool ok = true;
    char ch = text[pos];
    if (ch == '{') {
      out->type = TestJson::Object;
      pos++;
      skipSpace();
      if (pos < text.size() && text[pos] == '}') {
        pos++;
      } else {
        while (ok) {
          skipSpace();
          if (pos >= text.size() || text[pos] != '"') { ok = fail("expected a key"); break; }
          std::string key;
          if (!parseString(&key)) { ok = false; break; }
          skipSpace();
          if (pos >= text.size() || text[pos] != ':') { ok = fail("expected ':'"); break; }
          pos++;
          // The child is stored first and parsed in place; the pointer stays valid because the
          // nested call only grows the child's own vectors.
          out->members.emplace_back(std::move(key), TestJson());
          if (!parseValue(&out->members.back().second)) { ok = false; break; }
          skipSpace();
          if (pos < text.size() && text[pos] == ',') { pos++; continue; }
          if (pos < text.size() && text[pos] == '}') { pos++; break; }
          ok = fail("expected ',' or '}'");
        }
      }
    } else if (ch == '[') {
      out->type = TestJson::Array;
      pos++;
      skipSpace();
      if (pos < text.size() && text[pos] == ']') {
        pos++;
      } else {
        while (ok) {
          out->items.emplace_back();
          if (!parseValue(&out->items.back())) { ok = false; break; }
          skipSpace();
          // After a comma another value is required, so "[1,]" fails on the bracket.
          if (pos < text.size() && text[pos] == ',') { pos++; continue; }
          if (pos < text.size() && text[pos] == ']') { pos++; break; }
          ok = fail("expected ',' or ']'");
        }
      }
    } else if (ch == '"') {
      out->type = TestJson::String;
      ok = parseString(&out->string);
    } else if (ch == 'n') {
      out->type = TestJson::Null;
      ok = literal("null");
    } else if (ch == 't' || ch == 'f') {
      out->type = TestJson::Bool;
      out->boolean = ch == 't';
      ok = literal(ch == 't' ? "true" : "false");
    } else if (ch == '-' || (ch >= '0' && ch <= '9')) {
      out->type = TestJson::Number;
      const char* start = text.c_str() + pos;
      char* end = nullptr;
      // strtod finds the end of the number itself: in "12,5" it stops at the comma and pos moves
      // by 2.
      out->number = std::strtod(start, &end);
      if (end == start) ok = fail("bad number");
      pos += size_t(end - start);
    } else {
      ok = fail("unexpected character");
    }
    depth--;
    return ok;
  }
};

}  // namespace

bool testJsonParse(const std::string& text, TestJson* out, std::string* error) {
  TestJsonParser parser{text, 0, std::string(), 0};
  *out = TestJson();
  // The parser only appends to items and members, so it relies on out having been reset above.
  bool ok = parser.parseValue(out);
  if (ok) {
    parser.skipSpace();
    if (parser.pos != text.size()) ok = parser.fail("trailing characters");
  }
  if (!ok && error) *error = parser.error;
  return ok;
}

bool testJsonLoadFile(const std::string& path, TestJson* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (!testJsonParse(buffer.str(), out, error)) {
    if (error) *error = path + ": " + *error;
    return false;
  }
  return true;
}
