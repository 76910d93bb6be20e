// The decoder: cases built from the image's ROM bytes and a manifest, the lines it prints when a
// run does not land where the manifest says, and the tables it shares between consoles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "gen/rc_chunks.h"
#include "gen/rc_decode.h"
#include "snes/cart.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/rc_harness.h"

namespace {

// Checks that cart_peekRom finds the bytes the bus would deliver, and that the decoder turns
// claimed runs of ROM into linked cases. The decoder tests write code into an image, claim it
// through a manifest, decode it, then look cases up by address and mode or compare the printed
// lines. The tables are shared by the whole process and a decode replaces them, so a lookup
// belongs to the latest decode. Text is compared exactly, which is why output from building a
// console is captured apart. The last test steps random cases beside the interpreter.
constexpr AsmWidths kWide{false, false};

// Where the cartridge's peek says ROM, the bus delivers the same byte.
TEST(RcPeek, RomUnderEachMap) {
  struct Case {
    int type;
    int ramSize;
    uint32_t adr;
    bool rom;
    uint32_t index;  // into the image, when rom
  };
  // Indexes wrap at the image size of 0x40000. Bank $41 in the LoROM map starts at 0x41 * 0x8000 =
  // 0x208000, which wraps to 0x08000, and bank $70 starts at 0x380000, which wraps to 0. With
  // cartridge RAM fitted, $70:0000 stops being ROM while $F0:8000 still is.
  const Case cases[] = {
      {cart_typeLoRom, 0, 0x808000, true, 0x0000},
      {cart_typeLoRom, 0, 0x00ffff, true, 0x7fff},
      {cart_typeLoRom, 0, 0x818000, true, 0x8000},
      {cart_typeLoRom, 0, 0x807fff, false, 0},
      {cart_typeLoRom, 0, 0x7e8000, false, 0},
      {cart_typeLoRom, 0, 0x7f0000, false, 0},
      {cart_typeLoRom, 0, 0x410000, true, 0x08000},
      {cart_typeLoRom, 0, 0x700000, true, 0x00000},
      {cart_typeLoRom, 0x2000, 0x700000, false, 0},
      {cart_typeLoRom, 0x2000, 0xf08000, true, 0x0000},
      {cart_typeHiRom, 0, 0xc00000, true, 0x0000},
      {cart_typeHiRom, 0, 0x008000, true, 0x8000},
      {cart_typeHiRom, 0, 0x006000, false, 0},
      {cart_typeHiRom, 0, 0x401234, true, 0x1234},
      {cart_typeExHiRom, 0, 0xc00010, true, 0x0010},
      {cart_typeExHiRom, 0, 0x008000, true, 0x8000},  // $40:8000 of an 8 MiB image, masked here
      {cart_typeNone, 0, 0x808000, false, 0},
  };
  std::vector<uint8_t> rom(0x40000);
  // i * 7 alone repeats every 256 bytes, so the page number is added to tell pages apart: index
  // 0x0000 holds 0x00 and 0x8000 holds 0x80.
  for (size_t i = 0; i < rom.size(); i++) rom[i] = uint8_t(i * 7 + (i >> 8));
  for (const Case& k : cases) {
    Cart* cart = cart_init(nullptr);
    // For cart_typeNone nothing is loaded, so that row asks a cartridge without an image, where
    // the peek must answer false.
    if (k.type != cart_typeNone) cart_load(cart, k.type, rom.data(), int(rom.size()), k.ramSize);
    uint8_t b = 0xee;
    EXPECT_EQ(cart_peekRom(cart, uint8_t(k.adr >> 16), uint16_t(k.adr), &b), k.rom) << std::hex << k.adr;
    if (k.rom) {
      EXPECT_EQ(b, rom[k.index]) << std::hex << k.adr;
    }
    cart_free(cart);
  }
}

TEST(RcPeek, AgreesWithTheBusAndLeavesItAlone) {
  RcImage image;
  std::mt19937 rng(3);
  for (size_t i = 0; i < image.bytes.size(); i++) {
    // Offsets 0x7FC0 to 0x7FFF are where a LoROM image has its header and vectors. They keep what
    // RcImage put there, so random bytes cannot change how the image is loaded.
    if (i < 0x7fc0 || i >= 0x8000) image.bytes[i] = uint8_t(rng());
  }
  Snes* snes = console_newSnes(image.bytes);
  ASSERT_NE(snes, nullptr);
  for (int t = 0; t < 20000; t++) {
    uint32_t adr = rng() & 0xffffff;
    // A marker for the open bus value. It is set again on each round because the bus read at the
    // end of the previous one may have replaced it.
    snes->openBus = 0x5a;
    uint8_t b;
    if (!cart_peekRom(snes->cart, uint8_t(adr >> 16), uint16_t(adr), &b)) continue;
    // Checked before snes_rread, so only the peek could have disturbed the marker.
    EXPECT_EQ(snes->openBus, 0x5a);
    ASSERT_EQ(snes_rread(snes, adr), b) << std::hex << adr;
  }
  snes_free(snes);
}

class RcDecode : public ::testing::Test, protected RcImageCart {
 protected:
  // Assembles source into the image at org, with 16-bit accumulator and index registers unless
  // told otherwise. ASSERT_TRUE leaves only this helper, so after a failed assembly the calling
  // test still runs on. Tests write all their code before they first ask for cart().
  void code(uint32_t org, const std::string& source, AsmWidths widths = kWide) {
    std::string error;
    ASSERT_TRUE(image.assemble(org, source, widths, &error)) << error;
  }
};

TEST_F(RcDecode, CasesHoldTheDecodedInstruction) {
  code(0x808000,
       "       REP #$30\n"
       "       LDA $1234,X\n"
       "back:  BNE back\n"
       "       SEP #$20\n"
       "       LDA #$12\n"
       "       JSL $85E3F8\n");
  RcManifests man;
  // A run without rc_runFollow keeps one mode throughout, so the code is split where REP and SEP
  // change it: one instruction in mode 3, three in mode 0 and two in mode 1, six cases together.
  man.run(0x808000, 3, 1).run(0x808002, 0, 3).run(0x808009, 1, 2);
  ASSERT_EQ(man.decode(cart()), "");
  // A window number is bank * 64 plus the address divided by 1024, so $80:8000 gives 0x2000 + 0x20
  // = 0x2020.
  EXPECT_EQ(rc_caseCount(0x2020, rc_allModes), 6);
  EXPECT_EQ(rc_caseCount(0x2020, 0), 3);
  const RcCase* rep = rc_findCase(0x808000, 3);
  ASSERT_NE(rep, nullptr);
  EXPECT_EQ(rep->modeAfter, 0);
  // Links cross run boundaries: the next case is found by the following address and the mode after
  // the instruction, whichever run supplied it.
  EXPECT_EQ(rep->next, rc_findCase(0x808002, 0));
  const RcCase* lda = rc_findCase(0x808002, 0);
  EXPECT_EQ(lda->v, 0x1234u);
  // fa is the address of the first operand byte here, one past the opcode at $80:8002. nextPc
  // holds no bank: 0x8002 + 3 = 0x8005.
  EXPECT_EQ(lda->fa, 0x808003u);
  EXPECT_EQ(lda->nextPc, 0x8005);
  EXPECT_EQ(lda->length, 3);
  const RcCase* bne = rc_findCase(0x808005, 0);
  EXPECT_EQ(bne->targetPc, 0x8005);
  // The branch jumps to itself, so its target is its own case, while next is the case reached when
  // the branch is not taken.
  EXPECT_EQ(bne->target, bne);
  EXPECT_EQ(bne->next, rc_findCase(0x808007, 0));
  const RcCase* sep = rc_findCase(0x808007, 0);
  EXPECT_EQ(sep->modeAfter, 1);
  EXPECT_EQ(sep->next, rc_findCase(0x808009, 1));
  EXPECT_EQ(rc_findCase(0x808009, 1)->length, 2);  // the immediate follows the mode
  EXPECT_EQ(rc_findCase(0x80800b, 1)->v, 0x85e3f8u);
  EXPECT_EQ(rc_findCase(0x80800b, 1)->next, nullptr);  // JSL always returns
  // The same bytes through bank $00 have no case: cases are keyed by bank.
  EXPECT_EQ(rc_findCase(0x008000, 3), nullptr);
}

TEST_F(RcDecode, OverlappingRunsShareTheirCommonCases) {
  code(0x808000, "NOP\nNOP\nNOP\nNOP\n");
  RcManifests man;
  // The runs claim 3, 3 and 4 NOPs, ten in total, but they lie on the same four bytes in the same
  // mode.
  man.run(0x808000, 0, 3).run(0x808001, 0, 3, 0, rc_runOverlaps).run(0x808000, 0, 0, 0x808003);
  ASSERT_EQ(man.decode(cart()), "");
  EXPECT_EQ(rc_caseCount(0x2020, 0), 4);
  EXPECT_EQ(rc_insn_count, 4);  // a shared case counts once
}

// The recompiled-instruction figure is what the decoder built from the image: the counted runs
// plus every instruction the byte ranges hold, in each mode; the report prints that figure.
TEST_F(RcDecode, TheFigureIsWhatTheImageDecodesTo) {
  struct Stretch {
    uint32_t org;
    int mode;
    bool byRange;  // the manifest names the bytes, not the count
    const char* source;
    int instructions;
  };
  const Stretch stretches[] = {
      {0x808000, 3, false, "SEI\nCLC\nXCE\nREP #$30\n", 4},
      {0x808006, 0, true, "LDA #$1234\nTCS\nLDX #$0100\nSTA $12,X\nRTL\n", 5},
      {0x808400, 1, true, "LDA #$12\nLDX #$1234\nSTA $2100\nREP #$20\nRTS\n", 5},
      {0x808800, 2, false, "LDY #$12\nLDA #$1234\nINY\nRTS\n", 4},
      {0x808c00, 2, true, "LDX #$12\nLDA $123456\nRTL\n", 3},
      {0x818000, 3, true, "LDA #$12\nLDY #$34\nNOP\nRTI\n", 4},
      {0x818100, 0, false, "LDA #$1234\nNOP\nRTS\n", 3},
      {0x818200, 1, true, "LDA #$12\nRTS\n", 2},
  };
  RcManifests man;
  int perMode[4] = {};
  for (const Stretch& k : stretches) {
    // Bit 0 of a mode means an 8-bit accumulator and bit 1 means 8-bit index registers. The
    // assembler gets the same widths as the run, so immediates have the size the decoder will
    // read.
    AsmWidths widths{rc_modeMf(k.mode), rc_modeXf(k.mode)};
    AsmProgram program(k.org, widths);
    program.add(k.source);
    std::string error;
    ASSERT_TRUE(program.assemble(&error)) << error;
    image.put(k.org, program.bytes());
    // The last address is inclusive: LDA #$12 and RTS at $81:8200 take three bytes, so last is
    // $81:8202.
    uint32_t last = k.org + uint32_t(program.bytes().size()) - 1;
    if (k.byRange) {
      man.run(k.org, k.mode, 0, last);
    } else {
      man.run(k.org, k.mode, k.instructions);
    }
    // Modes 0 to 3 come to 8, 7, 7 and 8 instructions, 30 in total. REP inside a stretch does not
    // move what follows to another mode, since these runs do not follow the widths.
    perMode[k.mode] += k.instructions;
  }
  ASSERT_EQ(man.decode(cart()), "");
  int total = 0, inWindows = 0;
  for (int m = 0; m < 4; m++) {
    EXPECT_EQ(rc_decodedCount(m), perMode[m]) << "mode " << m;
    total += perMode[m];
  }
  // Adds the cases up window by window, over 64 windows of 1 KiB in each of 256 banks, as a second
  // route to the same total.
  for (int chunk = 0; chunk < 256 * 64; chunk++) inWindows += rc_caseCount(uint16_t(chunk), rc_allModes);
  EXPECT_EQ(rc_decodedCount(rc_allModes), total);
  EXPECT_EQ(rc_insn_count, total);
  EXPECT_EQ(inWindows, total);

  testing::internal::CaptureStdout();
  report(1.0, 60);
  std::string line = testing::internal::GetCapturedStdout();
  // Only the first line is compared, so whatever the report prints after it does not matter here.
  EXPECT_EQ(line.substr(0, line.find('\n')), "60 frames in 1.00s (60.0 fps); " + std::to_string(total) +
                                                 " instructions recompiled");

  rc_resetTables();
  EXPECT_EQ(rc_insn_count, 0);
  for (int m = 0; m < 4; m++) EXPECT_EQ(rc_decodedCount(m), 0) << "mode " << m;
}

// An image whose bytes decode as nothing (every opcode a COP, which has no case form): the
// figure is 0, and the load report names every window of the game, once.
TEST_F(RcDecode, AnImageThatDecodesNothing) {
  for (size_t i = 0; i < image.bytes.size(); i++) {
    if (i < 0x7fc0 || i >= 0x7ffe) image.bytes[i] = 0x02;  // the game reads its last vector as code too
  }
  // The first call to cart() may print while loading. Making it inside its own capture leaves only
  // the decoder's lines for the capture that follows.
  testing::internal::CaptureStdout();
  (void)cart();
  testing::internal::GetCapturedStdout();  // the loader's own lines
  testing::internal::CaptureStdout();
  // Preparing succeeds even when no instruction decodes; the trouble shows only in the printed
  // lines and the count.
  EXPECT_TRUE(rc_prepare(cart()));
  std::string lines = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc_insn_count, 0);
  int windows = 0;
  for (int chunk = 0; chunk < 256 * 64; chunk++) {
    if (!rc_isChunkWindow(uint16_t(chunk))) continue;
    char head[32];
    std::snprintf(head, sizeof head, "rc: rc_chunk_%04x ", chunk);
    size_t at = lines.find(head);
    EXPECT_NE(at, std::string::npos) << head << "not named";
    if (at != std::string::npos) {
      EXPECT_EQ(lines.find(head, at + 1), std::string::npos) << head << "named twice";
    }
    windows++;
  }
  // With every window already found exactly once, an equal line count proves that nothing else was
  // printed.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), windows) << lines;

  testing::internal::CaptureStdout();
  report(2.0, 120);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, out.find('\n')), "120 frames in 2.00s (60.0 fps); 0 instructions recompiled");
}

TEST_F(RcDecode, SilentOnSuccessOneLinePerWindowOtherwise) {
  code(0x808000, "NOP\nNOP\nRTS\n");
  code(0x808400, "NOP\n");
  // The fields of a run are first address, mode, flags, count, last address and a text that the
  // report quotes. Each list stops at its end marker, so the marker must stay last.
  const RcRun goodRuns[] = {{0x808000, 0, 0, 3, 0x808002, "fixture"}, RC_RUNS_END};
  const RcFact goodFacts[] = {{0x2020, rc_allModes, 3}, RC_FACTS_END};
  const RcRun badRuns[] = {{0x808000, 0, 0, 3, 0x808005, "fixture"}, {0x808400, 0, 0, 1, 0, "fixture"}, RC_RUNS_END};
  const RcFact badFacts[] = {{0x2020, rc_allModes, 4}, {0x2021, 0, 2}, RC_FACTS_END};
  const RcNote notes[] = {RC_NOTES_END};
  const RcManifest good{0x80, goodRuns, notes, goodFacts}, bad{0x80, badRuns, notes, badFacts};
  const RcManifest* goodList[] = {&good};
  const RcManifest* badList[] = {&bad};
  testing::internal::CaptureStdout();
  (void)cart();
  testing::internal::GetCapturedStdout();  // the loader's own lines
  testing::internal::CaptureStdout();
  EXPECT_EQ(rc_decode(goodList, 1, cart()), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  // The result counts windows with trouble, not single mismatches. Window 2020 has two, the
  // uncovered last address and 3 cases against 4 stated, folded into one line with "(and 1 more)";
  // window 2021 has one.
  EXPECT_EQ(rc_decode(badList, 1, cart()), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "rc: rc_chunk_2020 ($80:8000-83FF): fixture at $80:8000 mode 0: the last instruction, "
            "$80:8002-8002, does not cover $80:8005 (and 1 more)\n"
            "rc: rc_chunk_2021 ($80:8400-87FF): 1 cases decoded in mode 0, 2 stated\n");
}

TEST_F(RcDecode, RunsThatDoNotLandAreNamed) {
  code(0x808000, "NOP\nNOP\nRTS\n");
  code(0x808010, "COP #$00\nNOP\n");
  code(0x8083fe, "NOP\nNOP\nNOP\n");
  image.put(0x80fffe, {0xad, 0x34});  // LDA abs whose last byte would be $80:0000
  image.put(0x81fffc, {0xea, 0x4c, 0x00, 0x80});  // NOP, JMP $8000 ending the bank
  image.put(0x82fffd, {0xea, 0xea, 0x28});        // NOP, NOP, PLP ending the bank
  struct Case {
    RcRun run;
    const char* says;
  };
  // A null says means the run must decode silently. Window 2020 ends at $80:83FF, so from $80:83FE
  // two NOPs fit and the third instruction starts at $80:8400, in the next window. The last two
  // rows end exactly on the final byte of a bank, where a JMP or a PLP leaves nothing further to
  // decode.
  const Case cases[] = {
      {{0x808000, 0, 0, 3, 0x808002, "x"}, nullptr},
      {{0x808000, 0, 0, 0, 0x808002, "x"}, nullptr},
      {{0x808000, 0, 0, 3, 0x808005, "x"}, "does not cover $80:8005"},
      {{0x808010, 0, 0, 2, 0, "x"}, "0 of 2 instructions decoded, then $80:8010 holds opcode $02"},
      {{0x80fffe, 0, 0, 1, 0, "x"}, "then $80:FFFE has an operand byte outside ROM"},
      {{0x80a400, 0, 0, 1, 0, "x"}, "the window has no chunk"},
      {{0x8083fe, 0, 0, 3, 0, "x"}, "instruction 3 starts past the window"},
      {{0x8083fe, 0, 0, 0, 0x808400, "x"}, "instruction 3 starts past the window"},
      {{0x808002, 0, 0, 0, 0x808001, "x"}, "is not after the run's start"},
      {{0x808000, 0, 0, 0, 0, "x"}, "neither a count nor a last address"},
      {{0x808000, 5, 0, 1, 0, "x"}, "no such mode"},
      {{0x808000, 0, rc_runFollow, 0, 0x808002, "x"}, nullptr},
      {{0x808000, 0, rc_runFollow, 3, 0x808002, "x"}, "names its byte range, not a count"},
      {{0x808010, 0, rc_runFollow, 0, 0x808011, "x"}, "decoding stops where $80:8010 holds opcode $02"},
      {{0x8083fe, 0, rc_runFollow, 0, 0x808400, "x"}, "$80:8400 starts past the window"},
      {{0x81fffc, 0, rc_runFollow, 0, 0x81ffff, "x"}, nullptr},
      {{0x82fffd, 0, rc_runFollow, 0, 0x82ffff, "x"}, nullptr},
  };
  for (const Case& k : cases) {
    // A fresh manifest for each row, so that the single line expected below can come only from
    // this run.
    RcManifests man;
    man.runs.push_back(k.run);
    std::string out = man.decode(cart());
    if (!k.says) {
      EXPECT_EQ(out, "") << std::hex << k.run.first;
    } else {
      EXPECT_NE(out.find(k.says), std::string::npos) << out;
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
  }
}

TEST_F(RcDecode, NotesNeedACaseAndAModeChange) {
  code(0x808000, "PLP\nNOP\nRTS\n");
  RcManifests man;
  // The first note is valid, the second sits on a NOP and the third names an address without a
  // case. The two bad ones share a window, so one is spelled out and the other appears as "(and 1
  // more)".
  man.run(0x808000, 0, 3)
      .note(0x808000, 0, rc_noteModeAfter, 1)
      .note(0x808001, 0, rc_noteModeAfter, 1)
      .note(0x808010, 0, rc_noteReturn);
  std::string out = man.decode(cart());
  EXPECT_NE(out.find("note at $80:8001 mode 0: a mode after an instruction other than PLP or XCE"), std::string::npos)
      << out;
  EXPECT_NE(out.find("(and 1 more)"), std::string::npos) << out;
  // The valid note takes effect even though others in the same window were refused.
  EXPECT_EQ(rc_findCase(0x808000, 0)->modeAfter, 1);
  EXPECT_EQ(rc_findCase(0x808000, 0)->next, nullptr);  // no mode-1 case at $8001
}

// The game's manifests are decoded once per image content, whichever console asks. A blank
// image matches none of their stated counts, so every decode prints.
TEST_F(RcDecode, PrepareDecodesOncePerImage) {
  testing::internal::CaptureStdout();
  Snes* first = console_newSnes(image.bytes);
  Snes* second = console_newSnes(image.bytes);
  // One changed byte makes this different content for the third console, while the first two were
  // built from equal images.
  image.put(0x808000, {0xea});
  Snes* other = console_newSnes(image.bytes);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(first && second && other);
  struct Step {
    const char* what;
    Snes* console;
    bool decodes;
  };
  const Step steps[] = {
      {"first image", first, true},
      {"the same image in another console", second, false},
      {"the first console again", first, false},
      {"another image", other, true},
  };
  for (const Step& k : steps) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(rc_prepare(k.console->cart)) << k.what;
    // Output stands in for decoding here: printing shows that the tables were rebuilt, silence
    // that they were reused.
    EXPECT_EQ(!testing::internal::GetCapturedStdout().empty(), k.decodes) << k.what;
    EXPECT_NE(rc_window(0x0020), nullptr) << k.what;
  }
  // A test's own manifest replaces the tables; the next prepare decodes the game's again.
  RcManifests man;
  // An empty manifest is enough to displace the game's tables, so the next prepare cannot rely on
  // having seen this image before.
  man.decode(other->cart);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(rc_prepare(other->cart));
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
  // A null cartridge is refused and also clears the tables, so no window or count from the
  // previous image remains.
  EXPECT_FALSE(rc_prepare(nullptr));
  EXPECT_EQ(rc_window(0x0020), nullptr);
  EXPECT_EQ(rc_insn_count, 0);
  snes_free(first);
  snes_free(second);
  snes_free(other);
}

// Random bytes claimed as code in every mode: decoding stays inside the image, and whatever
// chains come of it behave exactly as the interpreter does.
TEST(RcRandomImages, DecodeSafelyAndRunLikeTheInterpreter) {
  std::mt19937 rng(99);
  for (int round = 0; round < 3; round++) {
    RcImage image;
    for (size_t i = 0; i < image.bytes.size(); i++) {
      if (i < 0x7fc0 || i >= 0x8000) image.bytes[i] = uint8_t(rng());
    }
    RcManifests man;
    const uint8_t banks[] = {0x00, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85};
    for (int r = 0; r < 400; r++) {
      // The low 16 bits are unrestricted, so many runs start below $8000 or in places without
      // usable code. The decoder has to refuse those without reading outside the image.
      uint32_t first = uint32_t(banks[rng() % 7]) << 16 | (rng() & 0xffff);
      int mode = int(rng() % 4);
      if (rng() & 1) {
        // The count can come out as 0, which gives the decoder a run with nothing to say where it
        // ends.
        man.run(first, mode, int(rng() % 40));
      } else {
        // The cast keeps the last address in the bank of the first and lets it wrap: $80:FFF0 plus
        // 0x20 becomes $80:0010, a range that ends before it starts.
        man.run(first, mode, 0, (first & 0xff0000) | uint16_t(first + rng() % 200));
      }
    }
    for (int n = 0; n < 40; n++) man.note(uint32_t(0x80) << 16 | (rng() & 0xffff), int(rng() % 4), uint8_t(rng() % 4), int(rng() % 4));
    // Ranges that follow the widths, from their own generator so the runs above stay the same.
    std::mt19937 more(round + 1000);
    for (int r = 0; r < 150; r++) {
      uint32_t first = uint32_t(banks[more() % 7]) << 16 | (more() & 0xffff);
      man.run(first, int(more() % 4), 0, (first & 0xff0000) | uint16_t(first + more() % 300), rc_runFollow);
    }
    testing::internal::CaptureStdout();
    RcTwin twin(image, man);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(twin.ok());
    std::vector<const RcCase*> all;
    for (int chunk = 0; chunk < 256 * 64; chunk++) {
      if (const RcWindow* w = rc_window(uint16_t(chunk))) {
        // These pointers lead into the shared tables, so nothing may decode or reset them until
        // the steps below are done.
        for (int i = 0; i < w->count; i++) all.push_back(&w->cases[i]);
      }
    }
    // Guards against passing on a handful of cases if the random runs were nearly all refused.
    ASSERT_GT(all.size(), 1000u);
    twin.fillRam(rng);
    twin.sync();
    int failures = 0;
    for (int t = 0; t < 3000; t++) {
      const RcCase* c = all[rng() % all.size()];
      // The state must have the widths the case was decoded for. Only mode 3 may be paired with
      // emulation mode, because the 65C816 holds both widths at 8 bits there.
      Cpu st = rc_randomCpu(rng, c->mode, c->mode == 3 && (rng() & 1));
      st.k = uint8_t(c->adr >> 16);
      st.pc = uint16_t(c->adr);
      twin.setCpu(st);
      RcTwin::Step s = twin.step();
      // Every start address comes from an existing case, so a step in which no chunk ran counts as
      // a failure too.
      std::string d = s.hooked ? twin.compare() : "no chunk ran\n";
      if (!d.empty()) {
        // Details are printed for the first five failures only, but all are counted for the check
        // after the loop.
        if (failures++ < 5) ADD_FAILURE() << "case at " << std::hex << c->adr << " mode " << int(c->mode) << "\n" << d;
        // Brings the two machines back into agreement, so one mismatch is not reported again by
        // every later step.
        twin.sync();
      }
    }
    EXPECT_EQ(failures, 0);
  }
}

}  // namespace
