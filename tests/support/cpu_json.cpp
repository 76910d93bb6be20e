/*
 * Parses JSON by recursive descent: one cursor moves through the text while each value is built in
 * place in its parent. Any failure returns false through all levels, and the message of the first
 * one is kept. The file reader opens in binary mode, so the byte offsets in messages match the
 * file, and puts the path in front of the message.
 */
#include "tests/support/cpu_json.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Searches linearly, so the first of several equal keys wins. A value that isn't an object has no
// members and gives nullptr.
const JsonValue* JsonValue::get(const std::string& key) const {
  for (const auto& m : members) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

namespace {

// Holds a reference to the text, which must outlive the parser. Each parse routine leaves `p` just
// past what it consumed.
struct Parser {
  explicit Parser(const std::string& text) : s(text) {}
  const std::string& s;
  size_t p = 0;
  std::string error;
  int depth = 0;

  void ws() {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) p++;
  }
  bool fail(const char* msg) {
    // Outer levels may fail again while unwinding, so a later message must not replace the first,
    // which names the real position.
    if (error.empty()) error = std::string(msg) + " at byte " + std::to_string(p);
    return false;
  }
  bool literal(const char* word) {
    size_t n = std::strlen(word);
    // Checks just the word's own length. In "nullx" the word passes, and the x is then refused by
    // whatever expects a separator or the end.
    if (s.compare(p, n, word) != 0) return fail("unexpected text");
    p += n;
    return true;
  }
  bool string(std::string* out) {
    // The caller has already seen the quote at `p`, so it is skipped without a check.
    p++;  // opening quote
    out->clear();
    while (p < s.size() && s[p] != '"') {
      char c = s[p++];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      // A backslash as the last character leaves the loop and is reported below as an unterminated
      // string.
      if (p >= s.size()) break;
      char e = s[p++];
      switch (e) {
        case 'n': out->push_back('\n'); break;
        case 't': out->push_back('\t'); break;
        case 'r': out->push_back('\r'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'u': {
          if (p + 4 > s.size()) return fail("short \\u escape");
          unsigned cp = std::strtoul(s.substr(p, 4).c_str(), nullptr, 16);
          p += 4;
          // The vectors hold ASCII; other code points keep a UTF-8 form.
          if (cp < 0x80) {
            out->push_back(char(cp));
          } else if (cp < 0x800) {
            // Two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out->push_back(char(0xc0 | (cp >> 6)));
            out->push_back(char(0x80 | (cp & 0x3f)));
          } else {
            out->push_back(char(0xe0 | (cp >> 12)));
            out->push_back(char(0x80 | ((cp >> 6) & 0x3f)));
            out->push_back(char(0x80 | (cp & 0x3f)));
          }
          break;
        }
        // Covers the quote, backslash and slash, which stand for themselves.
        default: out->push_back(e); break;
      }
    }
    if (p >= s.size()) return fail("unterminated string");
    p++;
    return true;
  }
  bool value(JsonValue* v) {
    ws();
    if (p >= s.size()) return fail("unexpected end");
    // Bounds the recursion, and so the stack use. The outermost value has depth 1, so 64 levels
    // pass and the 65th is refused.
    if (++depth > 64) return fail("nested too deeply");
    bool ok = true;
    char c = s[p];
    if (c == '{') {
      v->type = JsonValue::object;
      p++;
      ws();
      if (p < s.size() && s[p] == '}') {
        p++;
      } else {
        while (ok) {
          ws();
          // A comma leads back here, so a trailing comma before the closing brace fails for want
          // of a key.
          if (p >= s.size() || s[p] != '"') { ok = fail("expected a key"); break; }
          std::string key;
          if (!string(&key)) { ok = false; break; }
          ws();
          if (p >= s.size() || s[p] != ':') { ok = fail("expected ':'"); break; }
          p++;
          v->members.emplace_back(std::move(key), JsonValue());
          // The reference into `members` stays valid during the recursion, because nested values
          // append to the child's vectors and not to this one.
          if (!value(&v->members.back().second)) { ok = false; break; }
          ws();
          if (p < s.size() && s[p] == ',') { p++; continue; }
          if (p < s.size() && s[p] == '}') { p++; break; }
          ok = fail("expected ',' or '}'");
        }
      }
    } else if (c == '[') {
      v->type = JsonValue::array;
      p++;
      ws();
      if (p < s.size() && s[p] == ']') {
        p++;
      } else {
        while (ok) {
          v->items.emplace_back();
          // After a trailing comma this call meets the closing bracket and fails with "unexpected
          // character".
          if (!value(&v->items.back())) { ok = false; break; }
          ws();
          if (p < s.size() && s[p] == ',') { p++; continue; }
          if (p < s.size() && s[p] == ']') { p++; break; }
          ok = fail("expected ',' or ']'");
        }
      }
    } else if (c == '"') {
      v->type = JsonValue::string;
      ok = string(&v->str);
    } else if (c == 't') {
      v->type = JsonValue::boolean;
      v->b = true;
      ok = literal("true");
    } else if (c == 'f') {
      v->type = JsonValue::boolean;
      ok = literal("false");
    } else if (c == 'n') {
      // The type is already null in a fresh JsonValue, so matching the word is enough.
      ok = literal("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v->type = JsonValue::number;
      const char* start = s.c_str() + p;
      char* end = nullptr;
      v->num = std::strtod(start, &end);
      // strtod leaves `end` at `start` when it finds no number, as for a lone minus sign.
      if (end == start) ok = fail("bad number");
      p += end - start;
    } else {
      ok = fail("unexpected character");
    }
    depth--;
    return ok;
  }
};

}  // namespace

bool json_parse(const std::string& text, JsonValue* out, std::string* error) {
  Parser parser(text);
  *out = JsonValue();
  bool ok = parser.value(out);
  if (ok) {
    parser.ws();
    // value() stops after one complete value, so anything but white space behind it is an error
    // here.
    if (parser.p != text.size()) ok = parser.fail("text after the document");
  }
  // The caller may pass a null `error`. After a failure *out still holds what was parsed up to
  // that point.
  if (!ok && error) *error = parser.error;
  return ok;
}

bool json_parseFile(const std::string& path, JsonValue* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::string err;
  if (!json_parse(buf.str(), out, &err)) {
    if (error) *error = path + ": " + err;
    return false;
  }
  return true;
}
