/*
 * Turns 65816 source text into machine code, for a whole program with labels or for a single
 * instruction. splitLine takes off comment and label, parseInstr and parseOperand turn the rest
 * into an Instr, resolve finds a matching form in the processor's opcode table, and encode writes
 * opcode and operand bytes. AsmProgram collects lines with add and runs that chain twice in
 * assemble, so a label may be used before its definition. Operand sizes come from the text alone,
 * which keeps addresses equal in both passes. The accessors read what the last assemble call left
 * behind.
 */
#include "tests/support/asm65816.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "snes/cpu_optable.h"

namespace {

// The values serve as list indexes in resolve, so they must stay 0, 1, 2 in order of growing
// width.
enum SizeClass { sizeDp = 0, sizeAbs = 1, sizeLong = 2 };

struct Term {
  int sign;
  enum Kind { number, label, here } kind;
  int64_t value;
  std::string name;
};

struct Expr {
  std::vector<Term> terms;
  SizeClass size = sizeAbs;
  // Set by a label or '*'. It makes putValue cut the value instead of rejecting it, makes .org
  // refuse the expression, and keeps REP and SEP from changing the tracked widths.
  bool hasLabel = false;
  bool forced = false;
};

// The punctuation around the operand, without regard to its size: $12,X and $123456,X are both
// synX. resolve combines this shape with Expr::size to get the form.
enum Syntax {
  synNone,    // (nothing)
  synAcc,     // A
  synImm,     // #e
  synPlain,   // e
  synX,       // e,X
  synY,       // e,Y
  synS,       // e,S
  synInd,     // (e)
  synIndX,    // (e,X)
  synIndY,    // (e),Y
  synIndSY,   // (e,S),Y
  synLong,    // [e]
  synLongY,   // [e],Y
  synPair,    // e,e
  synRawRel,  // +n / -n
};

struct Instr {
  std::string mnemonic;
  Syntax syntax = synNone;
  Expr e1, e2;
};

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool isIdentStart(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

// Parses an expression: [size prefix] term (('+'|'-') term)*.
bool parseExpr(const std::string& text, Expr* out, std::string* error) {
  std::string s = trim(text);
  *out = Expr();
  size_t p = 0;
  if (p < s.size() && (s[p] == '<' || s[p] == '!' || s[p] == '|' || s[p] == '>')) {
    out->size = s[p] == '<' ? sizeDp : s[p] == '>' ? sizeLong : sizeAbs;
    out->forced = true;
    p++;
  }
  // The size is settled by a prefix or else by the first term, not by the final sum. $FF+1 stays
  // sizeDp although its value is 256, so in LDA $FF+1 putValue rejects it as too big for one byte.
  bool sizeKnown = out->forced;
  int sign = 1;
  bool expectTerm = true;
  while (true) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) p++;
    if (p >= s.size()) break;
    if (!expectTerm) {
      if (s[p] == '+' || s[p] == '-') {
        sign = s[p] == '+' ? 1 : -1;
        p++;
        expectTerm = true;
        continue;
      }
      *error = "unexpected '" + s.substr(p) + "' in operand";
      return false;
    }
    Term t{sign, Term::number, 0, ""};
    if (s[p] == '-' && out->terms.empty()) {  // a leading minus
      t.sign = -1;
      p++;
    }
    if (s[p] == '$' || s[p] == '%') {
      int base = s[p] == '$' ? 16 : 2;
      size_t b = ++p;
      while (p < s.size() && (base == 16 ? std::isxdigit(uint8_t(s[p])) : (s[p] == '0' || s[p] == '1'))) p++;
      if (p == b || p - b > 24) {
        *error = "bad number in '" + s + "'";
        return false;
      }
      t.value = std::strtoll(s.substr(b, p - b).c_str(), nullptr, base);
      // Binary is sized by value, while hex below is sized by its digits so that leading zeros
      // count: %00000001 is sizeDp, $12 is sizeDp, but $0012 is sizeAbs.
      if (!sizeKnown && out->terms.empty() && base == 2) {
        out->size = t.value < 0x100 ? sizeDp : t.value < 0x10000 ? sizeAbs : sizeLong;
      } else if (!sizeKnown && out->terms.empty()) {
        size_t digits = p - b;
        out->size = digits <= 2 ? sizeDp : digits <= 4 ? sizeAbs : sizeLong;
        if (digits > 6) {
          *error = "number wider than 24 bits in '" + s + "'";
          return false;
        }
      }
    } else if (std::isdigit(uint8_t(s[p]))) {
      size_t b = p;
      while (p < s.size() && std::isdigit(uint8_t(s[p]))) p++;
      t.value = std::strtoll(s.substr(b, p - b).c_str(), nullptr, 10);
      if (!sizeKnown && out->terms.empty()) {
        out->size = t.value < 0x100 ? sizeDp : t.value < 0x10000 ? sizeAbs : sizeLong;
      }
    } else if (s[p] == '*') {
      t.kind = Term::here;
      p++;
      out->hasLabel = true;
    } else if (isIdentStart(s[p])) {
      size_t b = p;
      while (p < s.size() && isIdentChar(s[p])) p++;
      t.kind = Term::label;
      t.name = s.substr(b, p - b);
      out->hasLabel = true;
    } else {
      *error = "bad operand '" + s + "'";
      return false;
    }
    // Once a term is seen, later terms do not change the size (label+2 stays absolute).
    if (out->terms.empty() && t.kind != Term::number && !sizeKnown) out->size = sizeAbs;
    sizeKnown = true;
    out->terms.push_back(t);
    expectTerm = false;
  }
  if (out->terms.empty() || expectTerm) {
    *error = "missing operand value in '" + s + "'";
    return false;
  }
  return true;
}

// Looks only behind the last comma, so the inner register of ($12,X) is not taken for an outer
// one: the text there is "X)", two characters long. Case does not matter, and *rest is written
// only on a match.
bool endsWithReg(const std::string& s, char reg, std::string* rest) {
  // "...,X" with optional spaces
  size_t comma = s.rfind(',');
  if (comma == std::string::npos) return false;
  std::string r = upper(trim(s.substr(comma + 1)));
  if (r.size() != 1 || r[0] != reg) return false;
  *rest = trim(s.substr(0, comma));
  return true;
}

bool parseOperand(const std::string& operandText, Instr* in, std::string* error) {
  std::string s = trim(operandText);
  std::string rest;
  if (s.empty()) {
    in->syntax = synNone;
    return true;
  }
  if (upper(s) == "A") {
    in->syntax = synAcc;
    return true;
  }
  size_t pairComma = s.find(',');
  if (s[0] == '#' && pairComma == std::string::npos) {
    in->syntax = synImm;
    return parseExpr(s.substr(1), &in->e1, error);
  }
  if (s[0] == '(') {
    if (endsWithReg(s, 'Y', &rest)) {
      // (e),Y or (e,S),Y
      if (rest.size() < 2 || rest.back() != ')') {
        *error = "bad indirect operand '" + s + "'";
        return false;
      }
      std::string inner = trim(rest.substr(1, rest.size() - 2));
      std::string base;
      if (endsWithReg(inner, 'S', &base)) {
        in->syntax = synIndSY;
        return parseExpr(base, &in->e1, error);
      }
      in->syntax = synIndY;
      return parseExpr(inner, &in->e1, error);
    }
    if (s.back() != ')') {
      *error = "bad indirect operand '" + s + "'";
      return false;
    }
    std::string inner = trim(s.substr(1, s.size() - 2));
    if (endsWithReg(inner, 'X', &rest)) {
      in->syntax = synIndX;
      return parseExpr(rest, &in->e1, error);
    }
    in->syntax = synInd;
    return parseExpr(inner, &in->e1, error);
  }
  if (s[0] == '[') {
    bool y = endsWithReg(s, 'Y', &rest);
    std::string t = y ? rest : s;
    if (t.size() < 2 || t.back() != ']') {
      *error = "bad long indirect operand '" + s + "'";
      return false;
    }
    in->syntax = y ? synLongY : synLong;
    return parseExpr(t.substr(1, t.size() - 2), &in->e1, error);
  }
  // The index registers must be tested before the two-operand form, which would otherwise read the
  // X in $12,X as a second value.
  if (endsWithReg(s, 'X', &rest)) {
    in->syntax = synX;
    return parseExpr(rest, &in->e1, error);
  }
  if (endsWithReg(s, 'Y', &rest)) {
    in->syntax = synY;
    return parseExpr(rest, &in->e1, error);
  }
  if (endsWithReg(s, 'S', &rest)) {
    in->syntax = synS;
    return parseExpr(rest, &in->e1, error);
  }
  if (pairComma != std::string::npos) {
    std::string a = trim(s.substr(0, pairComma)), b = trim(s.substr(pairComma + 1));
    if (!a.empty() && a[0] == '#') a = a.substr(1);
    if (!b.empty() && b[0] == '#') b = b.substr(1);
    in->syntax = synPair;
    return parseExpr(a, &in->e1, error) && parseExpr(b, &in->e2, error);
  }
  // The '+' is dropped because parseExpr accepts a leading minus but no leading plus. BRA -5 keeps
  // its sign, and relOffset takes -5 as the finished offset.
  if (s[0] == '+' || s[0] == '-') {
    in->syntax = synRawRel;
    return parseExpr(s[0] == '+' ? s.substr(1) : s, &in->e1, error);
  }
  in->syntax = synPlain;
  return parseExpr(s, &in->e1, error);
}

// resolve tries these names in order for each form in turn. JMP $1234 therefore takes JMP's own
// absolute form, while JMP $123456 starts at the long form and ends up as JML.
std::vector<std::string> aliases(const std::string& m) {
  if (m == "JMP") return {"JMP", "JML"};
  if (m == "JSR") return {"JSR", "JSL"};
  if (m == "BLT") return {"BCC"};
  if (m == "BGE") return {"BCS"};
  if (m == "INA") return {"INC"};
  if (m == "DEA") return {"DEC"};
  return {m};
}

// Chooses opcode and form for a parsed instruction; false with a message if none fits.
bool resolve(const Instr& in, int* opcode, CpuForm* form, std::string* error) {
  std::vector<CpuForm> forms;
  auto sized = [&](std::initializer_list<CpuForm> bySize) {
    std::vector<CpuForm> list(bySize);
    // Clamping sends an operand wider than every form in the list to the last one. LDA $123456,Y
    // has size 2 but the list has two entries, so it gets cpu_formAby, and putValue then refuses
    // the value because it needs more than two bytes.
    size_t start = std::min(size_t(in.e1.size), list.size() - 1);
    // A forced or literal size is the smallest allowed; wider ones follow.
    for (size_t i = start; i < list.size(); i++) forms.push_back(list[i]);
  };
  switch (in.syntax) {
    case synNone: forms = {cpu_formImp, cpu_formAcc, cpu_formImm8}; break;
    case synAcc: forms = {cpu_formAcc}; break;
    case synImm: forms = {cpu_formImmM, cpu_formImmX, cpu_formImm8, cpu_formImm16}; break;
    case synPlain:
      // Relative and fixed immediate forms are tried before memory forms whatever the operand's
      // size, so BRA $8010 matches as a branch. The assignment has to come before sized, which
      // appends to the list.
      forms = {cpu_formRel, cpu_formRell, cpu_formImm8, cpu_formImm16};
      sized({cpu_formDp, cpu_formAbs, cpu_formAbl});
      break;
    case synRawRel: forms = {cpu_formRel, cpu_formRell}; break;
    case synX: sized({cpu_formDpx, cpu_formAbx, cpu_formAlx}); break;
    case synY: sized({cpu_formDpy, cpu_formAby}); break;
    case synS: forms = {cpu_formSr}; break;
    case synInd: sized({cpu_formIdp, cpu_formInd}); break;
    case synIndX: sized({cpu_formIdx, cpu_formIax}); break;
    case synIndY: forms = {cpu_formIdy}; break;
    case synIndSY: forms = {cpu_formIsy}; break;
    case synLong: sized({cpu_formIdl, cpu_formIal}); break;
    case synLongY: forms = {cpu_formIly}; break;
    case synPair: forms = {cpu_formMove}; break;
  }
  for (CpuForm f : forms) {
    for (const std::string& m : aliases(in.mnemonic)) {
      int op = cpu_findOpcode(m.c_str(), f);
      if (op >= 0) {
        *opcode = op;
        *form = f;
        return true;
      }
    }
  }
  *error = "no addressing form of " + in.mnemonic + " matches this operand";
  return false;
}

// labels is borrowed and must outlive the Context. here is the address of the line's first byte,
// so '*' has the same value in every item of a .dw list.
struct Context {
  const std::vector<std::pair<std::string, uint32_t>>* labels;
  uint32_t here;
  bool final;  // labels must resolve
};

bool evaluate(const Expr& e, const Context& ctx, int64_t* value, std::string* error) {
  int64_t v = 0;
  for (const Term& t : e.terms) {
    int64_t tv = t.value;
    if (t.kind == Term::here) {
      tv = ctx.here;
    } else if (t.kind == Term::label) {
      bool found = false;
      for (const auto& l : *ctx.labels) {
        if (l.first == t.name) {
          tv = l.second;
          found = true;
          break;
        }
      }
      if (!found) {
        if (ctx.final) {
          *error = "undefined label '" + t.name + "'";
          return false;
        }
        tv = ctx.here;  // any value: sizes never depend on it
      }
    }
    v += t.sign * tv;
  }
  *value = v;
  return true;
}

// Appends the low `bytes` bytes of v; a literal must fit, an expression with labels is cut.
bool putValue(std::vector<uint8_t>* out, int64_t v, int bytes, const Expr& e, std::string* error) {
  // A literal may lie anywhere from the signed minimum to the unsigned maximum: for one byte limit
  // is 256, so -128 to 255 pass and 256 fails. A label at $85E3F8 in a .dw is cut and stored as F8
  // E3.
  int64_t limit = int64_t(1) << (8 * bytes);
  if (!e.hasLabel && (v >= limit || v < -limit / 2)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "operand $%llX does not fit in %d byte%s", (long long)v, bytes,
                  bytes > 1 ? "s" : "");
    *error = buf;
    return false;
  }
  for (int i = 0; i < bytes; i++) out->push_back(uint8_t(v >> (8 * i)));
  return true;
}

// Relative offset from the end of an instruction at `address` of `length` bytes.
bool relOffset(const Instr& in, const Context& ctx, int length, int64_t* offset, std::string* error) {
  int64_t v;
  if (!evaluate(in.e1, ctx, &v, error)) return false;
  if (in.syntax == synRawRel) {
    *offset = v;
  } else {
    // A short literal means an address in the current bank and needs no check. A label or a long
    // literal carries its own bank, which must equal the instruction's; in the first pass the test
    // waits, as the value may be a placeholder.
    bool hasBank = in.e1.hasLabel || in.e1.size == sizeLong;
    if (hasBank && ctx.final && (uint32_t(v) & 0xff0000) != (ctx.here & 0xff0000)) {
      *error = "branch target in another bank";
      return false;
    }
    // Working modulo $10000 lets a branch wrap within its bank. At $808000 with length 2, BRA
    // $8010 gives $8010 - $8002 = 14, and BRA $7FF0 gives $FFEE, which folds to -18.
    int64_t diff = (v - int64_t(ctx.here + length)) & 0xffff;
    *offset = diff >= 0x8000 ? diff - 0x10000 : diff;
  }
  // Two-byte branches hold a signed byte, -128 to 127, and the longer ones 16 bits. The range is
  // judged in the final pass only, because forward labels are unknown before it.
  int64_t limit = length == 2 ? 0x80 : 0x8000;
  if (ctx.final && (*offset < -limit || *offset >= limit)) {
    if (length == 3 && in.syntax != synRawRel) {
      *offset &= 0xffff;  // a 16-bit displacement reaches the whole bank
      return true;
    }
    *error = "branch target out of range";
    return false;
  }
  return true;
}

// Assembles a parsed instruction; `widths` fixes the immediate size.
bool encode(const Instr& in, const Context& ctx, AsmWidths widths, std::vector<uint8_t>* out,
            std::string* error) {
  int op;
  CpuForm form;
  if (!resolve(in, &op, &form, error)) return false;
  int length = cpu_opLength(uint8_t(op), widths.m8, widths.x8);
  // The opcode goes in before the operand is checked, so out can hold a partial instruction on
  // failure. Both callers pass a local vector and use it only on success.
  out->push_back(uint8_t(op));
  int64_t v = 0, v2 = 0;
  switch (form) {
    case cpu_formImp: case cpu_formAcc: return true;
    case cpu_formRel: case cpu_formRell: {
      int64_t off;
      if (!relOffset(in, ctx, length, &off, error)) return false;
      for (int i = 0; i < length - 1; i++) out->push_back(uint8_t(off >> (8 * i)));
      return true;
    }
    case cpu_formImm8:
      if (in.syntax == synNone) {  // BRK, COP, WDM without an operand
        out->push_back(0);
        return true;
      }
      break;
    case cpu_formMove:
      if (!evaluate(in.e1, ctx, &v, error) || !evaluate(in.e2, ctx, &v2, error)) return false;
      // Written source,destination; encoded destination first.
      return putValue(out, v2, 1, in.e2, error) && putValue(out, v, 1, in.e1, error);
    default: break;
  }
  if (!evaluate(in.e1, ctx, &v, error)) return false;
  if (!putValue(out, v, length - 1, in.e1, error)) {
    if (form == cpu_formImmM || form == cpu_formImmX) {
      *error += form == cpu_formImmM ? " (8-bit accumulator)" : " (8-bit index registers)";
    }
    return false;
  }
  return true;
}

struct LineParts {
  std::string label;
  std::string body;  // mnemonic + operand, or a directive
};

bool splitLine(const std::string& raw, LineParts* parts, std::string* error) {
  std::string s = raw;
  size_t semi = s.find(';');
  if (semi != std::string::npos) s = s.substr(0, semi);
  s = trim(s);
  parts->label.clear();
  size_t p = 0;
  // A name is a label only when the colon follows it directly; otherwise s stays whole and the
  // word is read as the mnemonic. "loop: DEX" gives the label loop and the body DEX.
  if (p < s.size() && isIdentStart(s[p])) {
    while (p < s.size() && isIdentChar(s[p])) p++;
    if (p < s.size() && s[p] == ':') {
      parts->label = s.substr(0, p);
      s = trim(s.substr(p + 1));
    }
  }
  parts->body = s;
  return true;
}

bool parseInstr(const std::string& body, Instr* in, std::string* error) {
  size_t p = 0;
  while (p < body.size() && std::isalpha(uint8_t(body[p]))) p++;
  in->mnemonic = upper(body.substr(0, p));
  if (in->mnemonic.size() != 3) {
    *error = "unknown mnemonic '" + body.substr(0, p) + "'";
    return false;
  }
  bool known = false;
  // Checking the name before the operand separates an unknown mnemonic from a known one whose
  // operand does not fit, which resolve reports.
  for (const std::string& m : aliases(in->mnemonic)) {
    for (int op = 0; op < 256; op++) {
      if (std::strncmp(cpu_opInfo[op].mnemonic, m.c_str(), 4) == 0) known = true;
    }
  }
  if (!known) {
    *error = "unknown mnemonic '" + in->mnemonic + "'";
    return false;
  }
  if (p < body.size() && body[p] != ' ' && body[p] != '\t') {
    *error = "unknown mnemonic '" + body + "'";
    return false;
  }
  return parseOperand(body.substr(p), in, error);
}

std::vector<std::string> splitList(const std::string& s) {
  std::vector<std::string> items;
  size_t b = 0;
  // The loop runs one step past the last character to flush the final item. An empty string gives
  // one empty item, which makes .db without values fail in parseExpr.
  for (size_t i = 0; i <= s.size(); i++) {
    if (i == s.size() || s[i] == ',') {
      items.push_back(trim(s.substr(b, i - b)));
      b = i + 1;
    }
  }
  return items;
}

}  // namespace

AsmProgram::AsmProgram(uint32_t origin, AsmWidths widths) : origin_(origin & 0xffffff), widths_(widths) {}

AsmProgram& AsmProgram::add(const std::string& source) {
  size_t b = 0;
  for (size_t i = 0; i <= source.size(); i++) {
    if (i == source.size() || source[i] == '\n') {
      lines_.push_back({source.substr(b, i - b), int(lines_.size()) + 1});
      b = i + 1;
    }
  }
  return *this;
}

bool AsmProgram::assemble(std::string* error) {
  labels_.clear();
  // Pass 1 places the labels, pass 2 emits; sizes never depend on label values.
  for (int pass = 0; pass < 2; pass++) {
    segments_.clear();
    segments_.push_back({origin_, {}});
    // Each pass must start from the same widths and address. If widths left over from the first
    // pass carried into the second, immediates could change length and the labels would no longer
    // match the code.
    AsmWidths widths = widths_;
    uint32_t here = origin_;
    for (const Line& line : lines_) {
      std::string err;
      auto fail = [&](const std::string& msg) {
        if (error) *error = "line " + std::to_string(line.number) + " '" + trim(line.text) + "': " + msg;
        return false;
      };
      LineParts parts;
      splitLine(line.text, &parts, &err);
      // The label is placed before the body is handled, so in "start: .org $9000" it keeps the
      // address from before the move.
      if (!parts.label.empty() && pass == 0) {
        for (const auto& l : labels_) {
          if (l.first == parts.label) return fail("label defined twice");
        }
        labels_.push_back({parts.label, here});
      }
      if (parts.body.empty()) continue;
      Context ctx{&labels_, here, pass == 1};
      // Taken anew for each line, because the push_back in .org can move the segments and leave an
      // older reference dangling.
      AsmSegment& seg = segments_.back();
      if (parts.body[0] == '.') {
        size_t sp = parts.body.find_first_of(" \t");
        std::string dir = upper(parts.body.substr(0, sp));
        std::string args = sp == std::string::npos ? "" : trim(parts.body.substr(sp));
        if (dir == ".A8") widths.m8 = true;
        else if (dir == ".A16") widths.m8 = false;
        else if (dir == ".I8") widths.x8 = true;
        else if (dir == ".I16") widths.x8 = false;
        else if (dir == ".ORG") {
          Expr e;
          int64_t v;
          if (!parseExpr(args, &e, &err) || !evaluate(e, ctx, &v, &err)) return fail(err);
          if (e.hasLabel) return fail(".org needs a constant address");
          here = uint32_t(v) & 0xffffff;
          // The segment made at origin_ stays first even when it is empty, so after a leading .org
          // bytes() returns nothing and the code is found through segments() or copyTo.
          segments_.push_back({here, {}});
        } else if (dir == ".DB" || dir == ".DW" || dir == ".DL") {
          int bytes = dir == ".DB" ? 1 : dir == ".DW" ? 2 : 3;
          for (const std::string& item : splitList(args)) {
            Expr e;
            int64_t v;
            if (!parseExpr(item, &e, &err) || !evaluate(e, ctx, &v, &err) ||
                !putValue(&seg.bytes, v, bytes, e, &err)) {
              return fail(err);
            }
          }
          // The address wraps inside its bank, matching AsmSegment::addressOf: three bytes from
          // $7EFFFE lead to $7E0001.
          here = (here & 0xff0000) | ((here + uint32_t(args.empty() ? 0 : splitList(args).size() * bytes)) & 0xffff);
        } else {
          return fail("unknown directive " + dir);
        }
        continue;
      }
      Instr in;
      if (!parseInstr(parts.body, &in, &err)) return fail(err);
      std::vector<uint8_t> bytes;
      if (!encode(in, ctx, widths, &bytes, &err)) return fail(err);
      seg.bytes.insert(seg.bytes.end(), bytes.begin(), bytes.end());
      here = (here & 0xff0000) | ((here + bytes.size()) & 0xffff);
      // Constant REP/SEP masks change the widths of what follows.
      if ((in.mnemonic == "REP" || in.mnemonic == "SEP") && !in.e1.hasLabel && bytes.size() == 2) {
        bool set = in.mnemonic == "SEP";
        if (bytes[1] & 0x20) widths.m8 = set;
        if (bytes[1] & 0x10) widths.x8 = set;
      }
    }
  }
  return true;
}

// The static empty vector allows a reference to be returned before assemble has run. A reference
// into a segment lasts only until the next assemble.
const std::vector<uint8_t>& AsmProgram::bytes() const {
  static const std::vector<uint8_t> none;
  return segments_.empty() ? none : segments_.front().bytes;
}

int64_t AsmProgram::label(const std::string& name) const {
  for (const auto& l : labels_) {
    if (l.first == name) return l.second;
  }
  return -1;
}

// memory must span the full 16 MiB. Segments are written in source order, so where two overlap the
// later one wins; bytes outside them stay untouched.
void AsmProgram::copyTo(uint8_t* memory) const {
  for (const AsmSegment& seg : segments_) {
    for (size_t i = 0; i < seg.bytes.size(); i++) memory[seg.addressOf(i)] = seg.bytes[i];
  }
}

bool asm_assembleLine(const std::string& line, uint32_t address, AsmWidths widths,
                      std::vector<uint8_t>* out, std::string* error) {
  LineParts parts;
  std::string err;
  splitLine(line, &parts, &err);
  Instr in;
  std::vector<std::pair<std::string, uint32_t>> noLabels;
  // final is set with an empty label list, so an operand that names a label fails while '*' works.
  // A label in front of the instruction is dropped, and a directive is refused by parseInstr
  // because '.' is not a letter.
  Context ctx{&noLabels, address & 0xffffff, true};
  std::vector<uint8_t> bytes;
  if (parts.body.empty()) {
    err = "no instruction";
  } else if (parseInstr(parts.body, &in, &err) && encode(in, ctx, widths, &bytes, &err)) {
    *out = bytes;
    return true;
  }
  if (error) *error = "'" + trim(line) + "': " + err;
  return false;
}

std::vector<uint8_t> asm_line(const std::string& line, uint32_t address, AsmWidths widths) {
  std::vector<uint8_t> out;
  std::string error;
  if (!asm_assembleLine(line, address, widths, &out, &error)) {
    std::fprintf(stderr, "asm65816: %s\n", error.c_str());
    std::abort();
  }
  return out;
}
