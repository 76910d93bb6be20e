// Runs that follow the register widths the bytes set: stretches whose instructions take several
// modes, decoded from one start mode through REP and SEP and the transfers into them, stopped
// where PLP, XCE or RTI leave the widths to the machine; and their cases against the interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_00.h"
#include "gen/bank_81.h"
#include "gen/bank_85.h"
#include "gen/rc_decode.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/rc_harness.h"

namespace {

// One instruction of a stretch with the mode it runs in; the text may start with a label.
struct Row {
  int mode;
  const char* text;
};

// A stretch assembled row by row in each row's own widths, so its instruction starts and modes
// are known without the decoder.
struct Stretch {
  uint32_t org = 0;
  uint32_t end = 0;                 // the address after its last byte
  std::vector<uint32_t> addresses;  // of each row
  std::vector<int> modes;
  uint32_t last() const { return end - 1; }
};

Stretch putRows(RcImage& image, uint32_t org, const std::vector<Row>& rows, const std::string& tag) {
  std::string source;
  for (size_t i = 0; i < rows.size(); i++) {
    source += rc_modeMf(rows[i].mode) ? ".a8\n" : ".a16\n";
    source += rc_modeXf(rows[i].mode) ? ".i8\n" : ".i16\n";
    source += tag + "_" + std::to_string(i) + ":\n" + rows[i].text + "\n";
  }
  source += tag + "_end:\n";
  std::string error;
  EXPECT_TRUE(image.assemble(org, source, {}, &error)) << tag << ": " << error;
  Stretch s;
  s.org = org;
  for (size_t i = 0; i < rows.size(); i++) {
    s.addresses.push_back(image.label(tag + "_" + std::to_string(i)));
    s.modes.push_back(rows[i].mode);
  }
  s.end = image.label(tag + "_end");
  return s;
}

// Each row has its case in its mode, and the stretch's bytes hold no other case.
std::string casesAreTheRows(const Stretch& s) {
  std::string out;
  int inside = 0;
  for (uint32_t a = s.org; a < s.end; a++) {
    for (int m = 0; m < 4; m++) inside += rc_findCase(a, m) != nullptr;
  }
  if (inside != int(s.addresses.size())) {
    out += std::to_string(inside) + " cases in the stretch, " + std::to_string(s.addresses.size()) + " rows\n";
  }
  for (size_t i = 0; i < s.addresses.size(); i++) {
    const RcCase* c = rc_findCase(s.addresses[i], s.modes[i]);
    uint32_t next = i + 1 < s.addresses.size() ? s.addresses[i + 1] : s.end;
    char buf[96];
    if (!c) {
      std::snprintf(buf, sizeof buf, "row %zu: no case at $%06X in mode %d\n", i, s.addresses[i], s.modes[i]);
      out += buf;
    } else if (c->adr + c->length != next && next > c->adr) {
      std::snprintf(buf, sizeof buf, "row %zu: case at $%06X is %d bytes long\n", i, s.addresses[i], c->length);
      out += buf;
    }
  }
  return out;
}

class RcFollow : public ::testing::Test, protected RcImageCart {};

// REP and SEP of M, of X and of both, masks that leave the widths alone, a start in mode 3 and a
// stretch that ends in mode 1: every instruction is decoded with the widths the one before left.
TEST_F(RcFollow, WidthsFollowRepAndSep) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
  };
  const Case cases[] = {
      {"accumulator",
       {{0, "LDA #$1234"}, {0, "SEP #$20"}, {1, "LDA #$12"}, {1, "LDX #$1234"}, {1, "SEP #$01"}, {1, "AND #$0F"},
        {1, "REP #$C1"}, {1, "ORA #$12"}, {1, "REP #$20"}, {0, "ADC #$1234"}, {0, "RTS"}}},
      {"index",
       {{0, "LDX #$1234"}, {0, "SEP #$10"}, {2, "LDX #$12"}, {2, "LDY #$34"}, {2, "LDA #$1234"}, {2, "CPX #$56"},
        {2, "REP #$10"}, {0, "CPY #$1234"}, {0, "RTL"}}},
      {"both",
       {{0, "SEP #$30"}, {3, "LDA #$12"}, {3, "LDX #$34"}, {3, "REP #$20"}, {2, "LDA #$1234"}, {2, "LDY #$56"},
        {2, "REP #$10"}, {0, "LDX #$1234"}, {0, "SEP #$20"}, {1, "CPY #$1234"}, {1, "REP #$30"}, {0, "RTS"}}},
      {"from mode 3",
       {{3, "LDA #$12"}, {3, "REP #$30"}, {0, "LDA #$1234"}, {0, "SEP #$10"}, {2, "LDY #$12"}, {2, "RTS"}}},
      {"ending in mode 1", {{0, "LDA #$1234"}, {0, "SEP #$20"}, {1, "LDA #$12"}, {1, "STA $10"}}},
  };
  RcManifests man;
  std::vector<Stretch> stretches;
  int perMode[4] = {};
  uint32_t org = 0x808000;
  for (const Case& k : cases) {
    stretches.push_back(putRows(image, org, k.rows, "s" + std::to_string(stretches.size())));
    man.run(org, k.rows.front().mode, 0, stretches.back().last(), rc_runFollow);
    for (const Row& r : k.rows) perMode[r.mode]++;
    org += 0x40;
  }
  ASSERT_EQ(man.decode(cart()), "");
  for (size_t i = 0; i < stretches.size(); i++) {
    const Stretch& s = stretches[i];
    EXPECT_EQ(casesAreTheRows(s), "") << cases[i].what;
    // A mode change goes on into the case of the mode it leaves.
    for (size_t r = 0; r + 1 < s.addresses.size(); r++) {
      const RcCase* c = rc_findCase(s.addresses[r], s.modes[r]);
      if (c && (c->opcode == 0xc2 || c->opcode == 0xe2)) {
        EXPECT_EQ(c->modeAfter, s.modes[r + 1]) << cases[i].what << " row " << r;
        EXPECT_EQ(c->next, rc_findCase(s.addresses[r + 1], s.modes[r + 1])) << cases[i].what << " row " << r;
      }
    }
  }
  for (int m = 0; m < 4; m++) EXPECT_EQ(rc_decodedCount(m), perMode[m]) << "mode " << m;
}

// After an instruction that does not fall through, the next bytes take the mode of the
// transfers that reach them (from this run or any other), else the mode decoding had.
TEST_F(RcFollow, TransfersGiveTheirModeAfterAJump) {
  Stretch s = putRows(image, 0x808000,
                      {{0, "SEP #$20"},
                       {1, "LDA $10"},
                       {1, "BEQ narrow"},
                       {1, "REP #$20"},
                       {0, "LDA #$1234"},
                       {0, "BRA done"},
                       {1, "narrow: LDA #$12"},  // only the branch reaches it: read linearly it would be 16-bit
                       {1, "STA $12"},
                       {1, "REP #$20"},
                       {0, "done: RTS"},
                       {0, "LDA #$1234"},  // nothing known reaches it: the mode the RTS had
                       {0, "RTS"},
                       {1, "entered: LDA #$12"},  // entered from another run's branch in mode 1
                       {1, "RTL"}},
                      "t");
  char brl[32];
  std::snprintf(brl, sizeof brl, "BRL $%04X", s.addresses[12] & 0xffff);
  image.put(0x808100, asm_line(brl, 0x808100));
  RcManifests man;
  man.run(0x808000, 0, 0, s.last(), rc_runFollow).run(0x808100, 1, 1);
  ASSERT_EQ(man.decode(cart()), "");
  EXPECT_EQ(casesAreTheRows(s), "");
  const RcCase* beq = rc_findCase(s.addresses[2], 1);
  ASSERT_NE(beq, nullptr);
  EXPECT_EQ(beq->target, rc_findCase(s.addresses[6], 1));
  EXPECT_EQ(rc_findCase(s.addresses[5], 0)->target, rc_findCase(s.addresses[9], 0));  // BRA done
}

// PLP, XCE and RTI leave the widths to the machine: decoding stops after them and the load
// report says where, in one line. Where nothing follows in the range, or a transfer reaches the
// bytes after, there is nothing to say.
TEST_F(RcFollow, WidthsLeftOpenStopTheRun) {
  const char* openers[] = {"PLP", "XCE", "RTI"};
  std::vector<Stretch> stopped;
  uint32_t org = 0x808000;
  for (const char* op : openers) {
    stopped.push_back(putRows(image, org, {{0, "PHP"}, {0, "SEP #$30"}, {3, "LDA #$12"}, {3, op}, {0, "LDA #$1234"}, {0, "RTS"}},
                              std::string("o") + op));
    org += 0x40;
  }
  Stretch atEnd = putRows(image, org, {{0, "SEP #$30"}, {3, "LDA #$12"}, {3, "PLP"}}, "atEnd");
  Stretch reached = putRows(image, org + 0x40,
                            {{0, "PHP"}, {0, "SEP #$30"}, {3, "BNE after"}, {3, "PLP"}, {3, "after: LDA #$12"}, {3, "RTS"}},
                            "reached");
  for (size_t i = 0; i < stopped.size(); i++) {
    const Stretch& s = stopped[i];
    RcManifests man;
    man.run(s.org, 0, 0, s.last(), rc_runFollow);
    std::string lines = man.decode(cart());
    char says[96];
    std::snprintf(says, sizeof says, "decoding stops after the %s at $80:%04X", openers[i], s.addresses[3] & 0xffff);
    EXPECT_NE(lines.find(says), std::string::npos) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_EQ(rc_caseCount(0x2020, rc_allModes), 4) << openers[i];
    for (int m = 0; m < 4; m++) EXPECT_EQ(rc_findCase(s.addresses[4], m), nullptr) << openers[i] << " mode " << m;
  }
  for (const Stretch* s : {&atEnd, &reached}) {
    RcManifests man;
    man.run(s->org, 0, 0, s->last(), rc_runFollow);
    EXPECT_EQ(man.decode(cart()), "") << std::hex << s->org;
    EXPECT_EQ(casesAreTheRows(*s), "") << std::hex << s->org;
  }
}

// A note gives the mode after a PLP or XCE, and decoding goes on in it.
TEST_F(RcFollow, ANoteGivesTheModeAfterIt) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    size_t opener;
  };
  const Case cases[] = {
      {"PLP", {{0, "PHP"}, {0, "SEP #$30"}, {3, "LDA #$12"}, {3, "PLP"}, {0, "LDA #$1234"}, {0, "RTS"}}, 3},
      {"XCE", {{3, "CLC"}, {3, "XCE"}, {3, "LDA #$12"}, {3, "REP #$30"}, {0, "LDA #$1234"}, {0, "RTS"}}, 1},
  };
  std::vector<Stretch> stretches;
  for (const Case& k : cases) {
    stretches.push_back(putRows(image, 0x808000 + uint32_t(stretches.size()) * 0x40, k.rows, std::string("n") + k.what));
  }
  for (size_t i = 0; i < stretches.size(); i++) {
    const Case& k = cases[i];
    const Stretch& s = stretches[i];
    uint32_t org = s.org;
    RcManifests man;
    int before = k.rows[k.opener].mode, after = k.rows[k.opener + 1].mode;
    man.run(org, k.rows.front().mode, 0, s.last(), rc_runFollow).note(s.addresses[k.opener], before, rc_noteModeAfter, after);
    EXPECT_EQ(man.decode(cart()), "") << k.what;
    EXPECT_EQ(casesAreTheRows(s), "") << k.what;
    const RcCase* c = rc_findCase(s.addresses[k.opener], before);
    ASSERT_NE(c, nullptr) << k.what;
    EXPECT_EQ(c->next, rc_findCase(s.addresses[k.opener + 1], after)) << k.what;
  }
}

// Data decoded as code and one-mode ranges keep their one mode through a SEP byte ($E2); a
// data run cannot follow the widths.
TEST_F(RcFollow, DataAndOneModeRunsKeepTheirMode) {
  const std::vector<uint8_t> bytes = {0xe2, 0x30, 0xa9, 0x34, 0x12, 0x60};  // SEP #$30; LDA #$1234 in mode 0
  image.put(0x808000, bytes);
  struct Case {
    uint8_t flags;
    bool refused;
  };
  for (const Case& k : {Case{rc_runData, false}, Case{0, false}, Case{uint8_t(rc_runData | rc_runFollow), true}}) {
    RcManifests man;
    man.run(0x808000, 0, 0, 0x808005, k.flags);
    std::string lines = man.decode(cart());
    if (k.refused) {
      EXPECT_NE(lines.find("data decoded as code keeps one mode"), std::string::npos) << lines;
      EXPECT_EQ(rc_insn_count, 0);
      continue;
    }
    EXPECT_EQ(lines, "") << int(k.flags);
    EXPECT_EQ(rc_decodedCount(0), 3) << int(k.flags);
    EXPECT_EQ(rc_insn_count, 3) << int(k.flags);
    ASSERT_NE(rc_findCase(0x808002, 0), nullptr);
    EXPECT_EQ(rc_findCase(0x808002, 0)->length, 3);
    EXPECT_EQ(rc_findCase(0x808000, 0)->next, nullptr);  // no mode-3 case after the SEP
  }
  RcManifests man;
  man.run(0x808000, 0, 0, 0x808005, rc_runFollow);
  EXPECT_EQ(man.decode(cart()), "");
  EXPECT_EQ(rc_findCase(0x808002, 3)->length, 2);  // followed, the same bytes are SEP, LDA #$34, ...
  EXPECT_EQ(rc_findCase(0x808000, 0)->next, rc_findCase(0x808002, 3));
}


// The grid sprite builder's cell loop laid out as its text tells it, at its addresses: set-up,
// row start, the counters' tests in 8-bit A, the stream byte's tests behind the branches that
// reach them, the fetch set-up up to the call at $A800. 111 instructions, 83 in mode 0 and 28 in
// mode 1, as stated for $81:A71A-$81:A7FF.
const std::vector<Row> kGridBuilder = {
    {0, "LDX $84"}, {0, "LDA $19AC,X"}, {0, "EOR #imm"}, {0, "CLC"}, {0, "ADC $84C75A,X"}, {0, "TAY"},
    {0, "STA $20"}, {0, "LDA #imm"}, {0, "STA $0000,Y"}, {0, "LDA $3E"}, {0, "CMP #imm"}, {0, "BEQ $A7AE"},
    {0, "LDA $84C770,X"}, {0, "STA $1A"}, {0, "LDA $4C50,X"}, {0, "AND #imm"}, {0, "ORA $84C79C,X"},
    {0, "STA $18"}, {0, "LDY #$0000"}, {0, "LDA [$3E],Y"}, {0, "AND #imm"}, {0, "STA $16"},
    {0, "LDA [$3E],Y"}, {0, "LSR A"}, {0, "LSR A"}, {0, "LSR A"}, {0, "AND #imm"}, {0, "STA $14"},
    {0, "LDY #$0002"}, {0, "LDA [$3E],Y"}, {0, "AND #imm"}, {0, "SEC"}, {0, "SBC #imm"}, {0, "LDX $84"},
    {0, "BIT $4C50,X"}, {0, "BPL normal"}, {0, "EOR #imm"}, {0, "SEC"}, {0, "SBC #imm"}, {0, "STA $10"},
    {0, "LDA #imm"}, {0, "BRA stored"}, {0, "normal: STA $10"}, {0, "LDA $30"}, {0, "NOP"},
    {0, "stored: STA $1E"}, {0, "LDY #$0003"}, {0, "LDA [$3E],Y"}, {0, "AND #imm"}, {0, "SEC"},
    {0, "SBC #imm"}, {0, "STA $12"}, {0, "LDY #$0004"}, {0, "STZ $08"}, {0, "NOP"}, {0, "NOP"},
    // $A79A: the row start, then the cell: SEP at $A7A2, the blank-run counter, the early exit's
    // JMP, the sequence counter
    {0, "LDA $10"}, {0, "STA $0C"}, {0, "LDA $14"}, {0, "STA $06"}, {0, "SEP #$20"},
    {1, "LDA $08"}, {1, "BEQ $A7B1"}, {1, "DEC $08"}, {1, "REP #$20"}, {0, "BRA $A81C"}, {0, "JMP $A873"},
    {1, "LDA $09"}, {1, "BEQ read"}, {1, "DEC $09"}, {1, "REP #$20"},
    // $A7B9: the sequence's next code, then the stream byte, reached by the branch at $A7B3
    {0, "INC $0A"}, {0, "LDA $0A"}, {0, "BRA emit"},
    {1, "read: LDA [$3E],Y"}, {1, "STA $0E"}, {1, "INY"}, {1, "BMI high"}, {1, "STA $0B"}, {1, "LDA [$3E],Y"},
    {1, "INY"}, {1, "STA $0A"}, {1, "REP #$20"}, {0, "LDA $0A"}, {0, "BRA emit"},
    {1, "high: BIT #imm"}, {1, "BEQ blank"}, {1, "LDA $0E"}, {1, "AND #imm"}, {1, "DEC A"}, {1, "STA $09"},
    {1, "REP #$20"}, {0, "BRA $A7B9"},
    {1, "blank: LDA $0E"}, {1, "AND #imm"}, {1, "STA $08"}, {1, "REP #$20"}, {0, "BRA $A81C"},
    {0, "emit: PHY"}, {0, "STA $0E"}, {0, "XBA"}, {0, "LSR A"}, {0, "LSR A"}, {0, "LSR A"}, {0, "AND #imm"},
    {0, "TAX"}, {0, "LDA $0E"}, {0, "AND #imm"}, {0, "STA $0E"}, {0, "LDY $1C"},
};

// A glyph of the string drawer from $85:B8D1 (the word less the first glyph code is in A and Y
// was pushed): the glyph's width byte read in 8-bit A, the eleven words kept across the call, the
// pen step, back to the next byte.
const std::vector<Row> kGlyphStep = {
    {0, "TAY"}, {0, "STZ $10"}, {0, "STZ $14"}, {0, "STZ $12"}, {0, "STZ $16"}, {0, "SEP #$20"},
    {1, "LDA [$92],Y"}, {1, "STA $14"}, {1, "REP #$20"}, {0, "LDA $14"}, {0, "PHA"},
    {0, "LDA $06"}, {0, "PHA"}, {0, "LDA $08"}, {0, "PHA"}, {0, "LDA $0A"}, {0, "PHA"}, {0, "LDA $0C"}, {0, "PHA"},
    {0, "LDA $0E"}, {0, "PHA"}, {0, "LDA $10"}, {0, "PHA"}, {0, "LDA $92"}, {0, "PHA"}, {0, "LDA $94"}, {0, "PHA"},
    {0, "LDA $96"}, {0, "PHA"}, {0, "LDA $98"}, {0, "PHA"}, {0, "LDX $06"}, {0, "LDY $08"}, {0, "LDA $0A"},
    {0, "JSL $85B74F"},
    {0, "PLA"}, {0, "STA $98"}, {0, "PLA"}, {0, "STA $96"}, {0, "PLA"}, {0, "STA $94"}, {0, "PLA"}, {0, "STA $92"},
    {0, "PLA"}, {0, "STA $10"}, {0, "PLA"}, {0, "STA $0E"}, {0, "PLA"}, {0, "STA $0C"}, {0, "PLA"}, {0, "STA $0A"},
    {0, "PLA"}, {0, "STA $08"}, {0, "PLA"}, {0, "STA $06"}, {0, "PLA"}, {0, "STA $14"}, {0, "PLY"},
    {0, "LDA $06"}, {0, "CLC"}, {0, "ADC $14"}, {0, "INC A"}, {0, "STA $06"}, {0, "INY"}, {0, "JMP $B8AD"},
};

// The game's own entries for the two stretches decode them, on an image laid out like that, into
// exactly their instructions in their modes: the mode-1 cases behind the branches included.
TEST_F(RcFollow, TheGameStretchesDecodeToTheirInstructions) {
  struct Case {
    const RcManifest* manifest;
    uint32_t first, last;
    const std::vector<Row>* rows;
    int mode1;
  };
  const Case cases[] = {
      {&rc_manifest_81, 0x81A71A, 0x81A7FF, &kGridBuilder, 28},
      {&rc_manifest_85, 0x85B8D1, 0x85B93A, &kGlyphStep, 3},
  };
  std::vector<Stretch> stretches;
  for (const Case& k : cases) {
    stretches.push_back(putRows(image, k.first, *k.rows, "g" + std::to_string(stretches.size())));
    ASSERT_EQ(stretches.back().end, k.last + 1) << std::hex << k.first;
  }
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case& k = cases[i];
    RcManifests man = RcManifests::from(*k.manifest, k.first, k.last);
    EXPECT_EQ(man.decode(cart()), "") << std::hex << k.first;
    EXPECT_EQ(casesAreTheRows(stretches[i]), "") << std::hex << k.first;
    EXPECT_EQ(rc_caseCount(rc_chunkOf(k.first), 1), k.mode1) << std::hex << k.first;
    EXPECT_EQ(rc_caseCount(rc_chunkOf(k.first), rc_allModes), int(k.rows->size())) << std::hex << k.first;
  }
}

// Every case of the followed grid builder, from random states, does what the interpreter does;
// entered at its first instruction, the chain runs to the fetch call as the interpreter would.
TEST(RcFollowTwin, CasesOfAFollowedStretchRunLikeTheInterpreter) {
  RcImage image;
  Stretch s = putRows(image, 0x81A71A, kGridBuilder, "grid");
  RcManifests man = RcManifests::from(rc_manifest_81, 0x81A71A, 0x81A7FF);
  std::mt19937 rng(32);
  image.randomizeImmediates(man, rng);
  testing::internal::CaptureStdout();
  RcTwin twin(image, man);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(twin.ok());
  ASSERT_EQ(twin.decodeLines, "");
  twin.fillRam(rng);
  twin.sync();
  const RcWindow* w = rc_window(0x2069);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->count, int(kGridBuilder.size()));
  int failures = 0;
  for (int i = 0; i < w->count; i++) {
    const RcCase& c = w->cases[i];
    for (int t = 0; t < 12; t++) {
      Cpu st = rc_randomCpu(rng, c.mode, c.mode == 3 && (rng() & 1));
      st.k = 0x81;
      st.pc = uint16_t(c.adr);
      twin.setCpu(st);
      RcTwin::Step step = twin.step();
      std::string d = step.hooked ? twin.compare(t == 0) : "no chunk ran\n";
      if (!d.empty()) {
        if (failures++ < 5) ADD_FAILURE() << "case at " << std::hex << c.adr << " mode " << int(c.mode) << "\n" << d;
        twin.sync();
      }
    }
  }
  EXPECT_EQ(failures, 0);

  // A cell with a literal code: set-up, row start, both counters clear, the stream byte read.
  Cpu st{};
  cpu_setFlags(&st, 0x04);
  st.sp = 0x1ff0;
  st.db = 0x7e;
  st.dp = 0x0000;
  st.k = 0x81;
  st.pc = 0xa71a;
  twin.setCpu(st);
  for (Snes* snes : {twin.native, twin.interp}) {
    snes->ram[0x84] = 0x02;
    snes->ram[0x85] = 0x00;
    snes->ram[0x3e] = 0x00;  // grid data at $7E:2000
    snes->ram[0x3f] = 0x20;
    snes->ram[0x40] = 0x7e;
    const uint8_t grid[] = {0x09, 0x00, 0x10, 0x20, 0x30, 0x12, 0x34};
    for (size_t i = 0; i < sizeof grid; i++) snes->ram[0x2000 + i] = grid[i];
  }
  RcTwin::Step step = twin.step();
  EXPECT_TRUE(step.hooked);
  EXPECT_EQ(twin.compare(true), "");
  EXPECT_GT(step.count, 20u);
}

// A stretch with every kind of width change, entered at its first instruction by the reset code
// and run for whole frames with the recompiling hook: the machine stays as the interpreter leaves
// it, and not one instruction of the stretch was interpreted (no coverage entry inside it), NMIs
// that return into its 8-bit parts included.
TEST(RcFollowFrames, AStretchEnteredAtItsStartRunsWithoutCoverageEntries) {
  RcImage image;
  std::string error;
  ASSERT_TRUE(rc_putEntryCode(image, &error)) << error;
  ASSERT_TRUE(rc_putFrameCode(image, &error)) << error;
  Stretch s = putRows(image, 0x809000,
                      {{0, "start: LDX #$0000"}, {0, "sum: LDA $2000,X"}, {0, "CLC"}, {0, "ADC #$0123"},
                       {0, "STA $2000,X"}, {0, "INX"}, {0, "INX"}, {0, "CPX #$0080"}, {0, "BNE sum"},
                       {0, "SEP #$20"}, {1, "INC $10"}, {1, "LDA $10"}, {1, "AND #$01"}, {1, "BEQ odd"},
                       {1, "JSR narrow"}, {1, "REP #$20"}, {0, "LDA #$1234"}, {0, "STA $12"}, {0, "BRA join"},
                       {1, "odd: LDA #$56"}, {1, "STA $14"}, {1, "REP #$20"},
                       {0, "join: SEP #$10"}, {2, "LDX #$12"}, {2, "LDY #$34"}, {2, "STX $16"}, {2, "STY $17"},
                       {2, "REP #$10"}, {0, "SEP #$30"}, {3, "LDA #$01"}, {3, "LDX #$02"}, {3, "REP #$30"},
                       {0, "LDY #$0040"}, {0, "wait: DEY"}, {0, "BNE wait"}, {0, "JMP start"},
                       {1, "narrow: LDA #$12"}, {1, "ADC $18"}, {1, "STA $18"}, {1, "RTS"}},
                      "frames");
  RcManifests man = RcManifests::from(rc_manifest_00, 0x000000, 0x00ffff, true);
  man.run(0x80801B, 0, 0, 0x808029, rc_runFollow).run(0x8086BC, 0, 8, 0x8086C8);
  man.run(s.org, 0, 0, s.last(), rc_runFollow);
  testing::internal::CaptureStdout();
  RcTwin twin(image, man);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(twin.ok());
  ASSERT_EQ(twin.decodeLines, "");
  EXPECT_EQ(casesAreTheRows(s), "");
  rc_allocCoverage();
  rc_clearStats();
  ASSERT_EQ(twin.runFrames(40), "");
  EXPECT_GT(rc_icount, 100000u);
  EXPECT_GE(twin.native->ram[0x104], 38);  // an NMI came in every frame
  EXPECT_GT(twin.native->ram[0x18], 0);    // the 8-bit subroutine ran
  int interpreted = 0;
  for (uint32_t adr = s.org; adr < s.end; adr++) interpreted += g_cov[adr] != 0;
  EXPECT_EQ(interpreted, 0);
  rc_clearStats();
}

}  // namespace
