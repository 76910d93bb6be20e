/*
 * Assembles SPC700 source text into one block of bytes starting at a given origin. spcAsm runs
 * assemblePass twice over one SpcAsmState: the first pass collects label addresses, the second
 * sets finalPass and produces the bytes that are kept. For an instruction, parseOperand reduces
 * each operand to a shape and a value, findOpcode compares these with the operand strings of the
 * opcode table, and emitInstruction writes the result. Errors travel in the state's error string,
 * to which assemblePass adds the line number.
 */
#include "tests/support/asm_spc700.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "snes/spc_optable.h"

namespace {

// syntax keeps only punctuation and registers: [$10]+Y becomes [V]+Y with value $10. Direct-page
// and absolute operands share a shape, and operandFits tells them apart by value and forceAbs.
struct SpcAsmOperand {
  std::string syntax;   // normalised form; value operands use placeholders V, V.B
  int value = 0;
  int bit = 0;
  bool usesLabel = false;
  bool forceAbs = false;
};

struct SpcAsmState {
  std::map<std::string, int> labels;
  bool finalPass = false;
  std::string error;
};

std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool isLabelChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// expr := term (('+' | '-') term)*; term := $hex | %binary | decimal | label
bool evalExpr(const std::string& text, SpcAsmState* st, int* value, bool* usesLabel) {
  std::string s = trim(text);
  if (s.empty()) return false;
  size_t i = 0;
  int total = 0;
  // Each round needs a term first and there is no leading sign, so minus one has to be written
  // 0-1.
  int sign = 1;
  *usesLabel = false;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') i++;
    int term = 0;
    if (s[i] == '$') {
      size_t j = ++i;
      while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) i++;
      if (i == j) return false;
      term = int(std::stol(s.substr(j, i - j), nullptr, 16));
    } else if (s[i] == '%') {
      size_t j = ++i;
      while (i < s.size() && (s[i] == '0' || s[i] == '1')) i++;
      if (i == j) return false;
      term = int(std::stol(s.substr(j, i - j), nullptr, 2));
    } else if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      size_t j = i;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++;
      term = std::stoi(s.substr(j, i - j));
    } else if (isLabelChar(s[i])) {
      size_t j = i;
      while (i < s.size() && isLabelChar(s[i])) i++;
      std::string name = upper(s.substr(j, i - j));
      *usesLabel = true;
      auto it = st->labels.find(name);
      // In the first pass an unknown name leaves term at 0, which would fit a direct-page form as
      // well as an absolute one. usesLabel lets findOpcode see that the small value says nothing
      // about the final one.
      if (it != st->labels.end()) term = it->second;
      else if (st->finalPass) {
        st->error = "unknown label " + name;
        return false;
      }
    } else {
      return false;
    }
    total += sign * term;
    while (i < s.size() && s[i] == ' ') i++;
    if (i == s.size()) break;
    if (s[i] == '+') sign = 1;
    else if (s[i] == '-') sign = -1;
    else return false;
    i++;
  }
  *value = total;
  return true;
}

bool endsWith(const std::string& s, const char* suffix) {
  std::string t(suffix);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Classifies one operand; value-carrying forms use 'V' as the placeholder.
bool parseOperand(const std::string& raw, SpcAsmState* st, SpcAsmOperand* op) {
  std::string s;
  for (char c : upper(trim(raw)))
    if (c != ' ' && c != '\t') s.push_back(c);
  static const char* regs[] = {"A", "X", "Y", "YA", "SP", "PSW", "C", "(X)", "(Y)", "(X)+"};
  // Registers are matched before any expression, so a label with such a name, for example X,
  // cannot stand alone as an operand.
  for (const char* r : regs)
    if (s == r) { op->syntax = s; return true; }
  if (s == "(X+)") { op->syntax = "(X)+"; return true; }
  std::string prefix, suffix, body = s;
  if (body[0] == '#') { prefix = "#"; body = body.substr(1); }
  else if (body[0] == '/') { prefix = "/"; body = body.substr(1); }
  if (!body.empty() && body[0] == '!') { op->forceAbs = true; body = body.substr(1); }
  if (body.size() > 2 && body[0] == '[') {
    // Both endings have three characters and the opening bracket one, hence size - 4: [$10+X] has
    // seven characters and leaves the three of $10.
    if (endsWith(body, "+X]")) { body = body.substr(1, body.size() - 4); prefix += "["; suffix = "+X]"; }
    else if (endsWith(body, "]+Y")) { body = body.substr(1, body.size() - 4); prefix += "["; suffix = "]+Y"; }
    else return false;
    if (!body.empty() && body[0] == '!') { op->forceAbs = true; body = body.substr(1); }
  } else if (endsWith(body, "+X") || endsWith(body, "+Y")) {
    suffix = body.substr(body.size() - 2);
    body = body.substr(0, body.size() - 2);
  }
  // addr.bit: the bit is the last digit after the final '.'
  size_t dot = body.rfind('.');
  // The bit has to come off before evalExpr, because '.' is also a label character: flags.3 means
  // bit 3 of flags, not a label of that name.
  if (dot != std::string::npos && dot + 2 == body.size() && body[dot + 1] >= '0' && body[dot + 1] <= '7' && suffix.empty()) {
    op->bit = body[dot + 1] - '0';
    body = body.substr(0, dot);
    suffix = ".B";
  }
  if (!evalExpr(body, st, &op->value, &op->usesLabel)) {
    if (st->error.empty()) st->error = "bad operand '" + raw + "'";
    return false;
  }
  op->syntax = prefix + "V" + suffix;
  return true;
}

// Does the table's operand syntax accept the parsed operand?
bool operandFits(const std::string& table, const SpcAsmOperand& op, uint8_t opcode) {
  const std::string& s = op.syntax;
  if (table == "d" || table == "d+X" || table == "d+Y" || table == "[d+X]" || table == "[d]+Y") {
    std::string shape = table;
    shape.replace(shape.find('d'), 1, "V");
    return s == shape && !op.forceAbs && op.value >= 0 && op.value <= 0xFF;
  }
  if (table == "!a" || table == "!a+X" || table == "!a+Y" || table == "[!a+X]") {
    std::string shape = table;
    shape.replace(shape.find("!a"), 2, "V");
    return s == shape && op.value >= 0 && op.value <= 0xFFFF;
  }
  if (table == "#i") return s == "#V" && op.value >= -128 && op.value <= 0xFF;
  // Any value fits, since the distance depends on the instruction's address; emitInstruction
  // checks it.
  if (table == "r") return s == "V";
  if (table == "u") return s == "V" && ((op.value >= 0 && op.value <= 0xFF) || (op.value >= 0xFF00 && op.value <= 0xFFFF));
  // Here the number is part of the opcode, so it selects among table rows that otherwise look
  // alike. TCALL 3 needs an opcode whose high nibble is 3, and in the d.b form $10.3 needs one
  // from $60 to $7F.
  if (table == "n") return s == "V" && op.value == (opcode >> 4);
  if (table == "d.b") return s == "V.B" && op.value >= 0 && op.value <= 0xFF && op.bit == (opcode >> 5);
  if (table == "m.b") return s == "V.B" && op.value >= 0 && op.value <= 0x1FFF;
  if (table == "/m.b") return s == "/V.B" && op.value >= 0 && op.value <= 0x1FFF;
  return s == table;  // registers and indirect forms
}

// Used on the table's operand strings too, whose parts are compared as exact text and so must hold
// no spaces. Blank text gives no parts, which matches an instruction without operands; a trailing
// comma gives an empty part, which parseOperand refuses.
std::vector<std::string> splitOperands(const std::string& text) {
  std::vector<std::string> parts;
  std::string cur;
  int depth = 0;
  for (char c : text) {
    if (c == '[' || c == '(') depth++;
    if (c == ']' || c == ')') depth--;
    if (c == ',' && depth == 0) { parts.push_back(cur); cur.clear(); }
    else cur.push_back(c);
  }
  if (!trim(cur).empty() || !parts.empty()) parts.push_back(cur);
  return parts;
}

// Picks the opcode. A constant below $100 takes the direct-page form; an address given by a
// label takes the absolute form where one exists, so that both passes agree on the length.
int findOpcode(const std::string& mnemonic, const std::vector<SpcAsmOperand>& ops) {
  int dpChoice = -1, otherChoice = -1, labelDpChoice = -1;
  for (int opcode = 0; opcode < 256; opcode++) {
    const SpcOpInfo& info = spc_opInfo[opcode];
    if (mnemonic != info.mnemonic) continue;
    std::vector<std::string> forms = splitOperands(info.operands);
    if (forms.size() != ops.size()) continue;
    bool fits = true, usesDp = false, labelInDp = false;
    for (size_t k = 0; k < ops.size() && fits; k++) {
      fits = operandFits(forms[k], ops[k], uint8_t(opcode));
      // Only a label in the direct-page operand counts. In CBNE $10,loop the label is the branch
      // target, so the row still goes to dpChoice.
      if (forms[k].find('d') != std::string::npos) {
        usesDp = true;
        labelInDp = labelInDp || ops[k].usesLabel;
      }
    }
    if (!fits) continue;
    int* choice = !usesDp ? &otherChoice : (labelInDp ? &labelDpChoice : &dpChoice);
    if (*choice < 0) *choice = opcode;
  }
  // The value decides, not the number of digits: MOV A,$0012 takes the direct-page form, and !$12
  // is needed to force the absolute one. labelDpChoice comes last, for instructions where nothing
  // else fits.
  return dpChoice >= 0 ? dpChoice : (otherChoice >= 0 ? otherChoice : labelDpChoice);
}

bool emitInstruction(const std::string& mnemonicRaw, const std::string& operandText, int address,
                     SpcAsmState* st, std::vector<uint8_t>* out) {
  std::string mnemonic = upper(mnemonicRaw);
  if (mnemonic == "RET1") mnemonic = "RETI";
  std::vector<SpcAsmOperand> ops;
  for (const std::string& part : splitOperands(operandText)) {
    SpcAsmOperand op;
    if (!parseOperand(part, st, &op)) return false;
    ops.push_back(op);
  }
  int opcode = findOpcode(mnemonic, ops);
  if (opcode < 0) {
    st->error = "no form of " + mnemonic + " takes '" + trim(operandText) + "'";
    return false;
  }
  std::vector<std::string> forms = splitOperands(spc_opInfo[opcode].operands);
  int length = spc_opLength(uint8_t(opcode));
  std::vector<uint8_t> bytes{uint8_t(opcode)};
  auto byteOf = [&](const SpcAsmOperand& op, const std::string& form) -> bool {
    if (form == "r") {
      // The offset counts from the next instruction: a two-byte branch to itself gives -2, stored
      // as $FE. In the first pass a forward label is still 0, so the range is not checked there.
      int offset = op.value - (address + length);
      if (st->finalPass && (offset < -128 || offset > 127)) {
        st->error = "branch target out of range";
        return false;
      }
      bytes.push_back(uint8_t(offset));
    } else if (form[0] == '!' || form == "[!a+X]") {
      bytes.push_back(uint8_t(op.value));
      bytes.push_back(uint8_t(op.value >> 8));
    } else if (form == "m.b" || form == "/m.b") {
      // The bit number sits above a 13-bit address: $1234.5 gives $1234 | $A000 = $B234, stored as
      // 34 B2.
      int word = op.value | op.bit << 13;
      bytes.push_back(uint8_t(word));
      bytes.push_back(uint8_t(word >> 8));
    } else if (form != "n" && (form.find('d') != std::string::npos || form == "#i" || form == "u")) {
      bytes.push_back(uint8_t(op.value));
    }
    // Registers and n get here without adding a byte, as the opcode already implies them.
    return true;
  };
  std::string all = spc_opInfo[opcode].operands;
  // MOV $10,#$5A therefore stores $5A before $10. Other operand lists keep the written order.
  if (all == "d,d" || all == "d,#i") {  // the source is encoded first
    if (!byteOf(ops[1], forms[1]) || !byteOf(ops[0], forms[0])) return false;
  } else {
    for (size_t k = 0; k < ops.size(); k++)
      if (!byteOf(ops[k], forms[k])) return false;
  }
  out->insert(out->end(), bytes.begin(), bytes.end());
  return true;
}

// Values are cut to the directive's width with no range check, so .db $1234 stores $34. The byte
// count depends only on the number of items, so both passes agree on it.
bool emitData(const std::string& directive, const std::string& operandText, SpcAsmState* st,
              std::vector<uint8_t>* out) {
  bool words = directive == ".DW";
  for (const std::string& part : splitOperands(operandText)) {
    int value;
    bool usesLabel;
    if (!evalExpr(part, st, &value, &usesLabel)) {
      if (st->error.empty()) st->error = "bad data '" + trim(part) + "'";
      return false;
    }
    out->push_back(uint8_t(value));
    if (words) out->push_back(uint8_t(value >> 8));
  }
  return true;
}

bool assemblePass(const std::string& source, uint16_t origin, SpcAsmState* st, std::vector<uint8_t>* out) {
  out->clear();
  int lineNumber = 0;
  size_t start = 0;
  // The <= lets a last line without a newline through, and an empty source still makes one round;
  // start then moves past the size and ends the loop.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string line = source.substr(start, end - start);
    start = end + 1;
    lineNumber++;
    size_t comment = line.find(';');
    if (comment != std::string::npos) line = line.substr(0, comment);
    line = trim(line);
    int address = origin + int(out->size());
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = upper(trim(line.substr(0, colon)));
      bool valid = !name.empty();
      for (char c : name) valid = valid && isLabelChar(c);
      // When the text before the colon is not a label name, the line is kept whole and goes on to
      // be read as an instruction or data.
      if (valid) {
        st->labels[name] = address;
        line = trim(line.substr(colon + 1));
      }
    }
    if (line.empty()) continue;
    size_t space = line.find_first_of(" \t");
    std::string head = upper(line.substr(0, space));
    std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    bool ok = head == ".DB" || head == ".DW" ? emitData(head, rest, st, out)
                                             : emitInstruction(head, rest, address, st, out);
    if (!ok) {
      st->error = "line " + std::to_string(lineNumber) + ": " + st->error;
      return false;
    }
  }
  return true;
}

}  // namespace

bool spcAsm(const std::string& source, uint16_t origin, SpcAsmOutput* output) {
  SpcAsmState st;
  output->bytes.clear();
  output->error.clear();
  if (!assemblePass(source, origin, &st, &output->bytes)) {
    output->error = st.error;
    return false;
  }
  // The labels stay in st from the first pass, so forward references now find their addresses.
  // assemblePass clears the bytes itself, so nothing from the first pass remains.
  st.finalPass = true;
  if (!assemblePass(source, origin, &st, &output->bytes)) {
    output->error = st.error;
    return false;
  }
  return true;
}

// Failure prints the message and returns an empty vector, which is also the result for a source
// without code; a caller that must tell the two apart needs spcAsm.
std::vector<uint8_t> spcAsmBytes(const std::string& source, uint16_t origin) {
  SpcAsmOutput out;
  if (!spcAsm(source, origin, &out)) {
    std::fprintf(stderr, "spc700 assembler: %s\n", out.error.c_str());
    return {};
  }
  return out.bytes;
}
