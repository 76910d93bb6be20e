// Chains of cases inside one window: where a chunk goes on, where it must hand back to the
// interpreter, and that everything it does matches the interpreter on a twin console.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "gen/rc_chunks.h"
#include "gen/rc_helpers.h"
#include "snes/cpu_ops.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/rc_harness.h"

RC_CHUNKS_00(RC_DECLARE_CHUNK)
RC_CHUNKS_80(RC_DECLARE_CHUNK)

namespace {

constexpr AsmWidths kWide{false, false};

class RcWindowTest : public ::testing::Test {
 protected:
  RcImage image;
  RcManifests man;
  std::unique_ptr<RcTwin> twin;

  void code(uint32_t org, const std::string& source, AsmWidths widths = kWide) {
    std::string error;
    ASSERT_TRUE(image.assemble(org, source, widths, &error)) << error;
  }
  void build() {
    twin = std::make_unique<RcTwin>(image, man);
    ASSERT_TRUE(twin->ok());
    ASSERT_EQ(twin->decodeLines, "");
  }
  static Cpu state(int mode, uint32_t at, bool e = false) {
    Cpu c{};
    c.e = e;
    cpu_setFlags(&c, uint8_t((rc_modeMf(mode) ? 0x20 : 0) | (rc_modeXf(mode) ? 0x10 : 0) | 0x04));
    c.sp = e ? 0x01f0 : 0x1ff0;
    c.db = 0x7e;
    c.k = uint8_t(at >> 16);
    c.pc = uint16_t(at);
    return c;
  }
  // One hook call against the interpreter; returns the instructions the chunk ran.
  uint64_t stepMatching() {
    RcTwin::Step s = twin->step();
    EXPECT_TRUE(s.hooked);
    EXPECT_EQ(twin->compare(true), "");
    return s.count;
  }
};

TEST_F(RcWindowTest, ChainFollowsBranchesJumpsAndWidthChanges) {
  code(0x808000,
       "      SEP #$20\n"
       "      LDA #imm\n"
       "      REP #$20\n"
       "      LDX #$0003\n"
       "loop: DEX\n"
       "      BNE loop\n"
       "      JMP skip\n"
       "      NOP\n"
       "skip: BRA done\n"
       "      NOP\n"
       "done: CLC\n"
       "      RTS\n");
  man.run(0x808000, 0, 1).run(0x808002, 1, 2).run(0x808006, 0, 9, image.label("done") + 1);
  std::mt19937 rng(1);
  image.randomizeImmediates(man, rng);
  build();
  twin->setCpu(state(0, 0x808000));
  // SEP, LDA, REP, LDX, three DEX/BNE pairs, JMP, BRA, CLC, RTS.
  EXPECT_EQ(stepMatching(), 14u);
}

TEST_F(RcWindowTest, ConditionalBranchContinuesOnEitherPathInTheWindow) {
  code(0x808000,
       "      BEQ there\n"
       "      INX\n"
       "      RTS\n"
       "there: INY\n"
       "      RTS\n");
  man.run(0x808000, 0, 5);
  build();
  for (bool z : {false, true}) {
    Cpu c = state(0, 0x808000);
    c.z = z;
    twin->setCpu(c);
    EXPECT_EQ(stepMatching(), 3u) << z;
    EXPECT_EQ(twin->native->cpu->x, z ? 0 : 1);
    EXPECT_EQ(twin->native->cpu->y, z ? 1 : 0);
  }
}

TEST_F(RcWindowTest, CallIntoTheSameWindowReturnsAfterThePush) {
  code(0x808000, "JSR sub\nRTS\n.org $808010\nsub: RTS\n");
  man.run(0x808000, 0, 2).run(0x808010, 0, 1);
  build();
  twin->setCpu(state(0, 0x808000));
  EXPECT_EQ(stepMatching(), 1u);
  EXPECT_EQ(twin->native->cpu->pc, 0x8010);
  EXPECT_EQ(stepMatching(), 1u);  // RTS: always back to the interpreter
  EXPECT_EQ(twin->native->cpu->pc, 0x8003);
}

// A block move runs all its bytes in one call, one pass of its case per byte, unless an
// interrupt arrives between two bytes: then the call ends with PC still at the move.
TEST_F(RcWindowTest, BlockMoveRunsItsBytesInOneCallUntilAnInterrupt) {
  code(0x808000, "MVN $7E,$7F\nRTS\n");
  man.run(0x808000, 0, 1);
  build();
  struct Case {
    uint16_t a;
    long nmiAfter;  // cycle index after which the NMI line goes up, -1 for none
    uint64_t count;
    uint16_t pc, aAfter;
  };
  const Case cases[] = {
      {2, -1, 3, 0x8003, 0xffff},
      {0, -1, 1, 0x8003, 0xffff},
      {5, 9, 2, 0x8000, 3},  // seven cycles a byte: raised in the second byte, before its poll
  };
  for (const Case& k : cases) {
    Cpu c = state(0, 0x808000);
    c.a = k.a;
    c.x = 0x1000;
    c.y = 0x2000;
    twin->setCpu(c);
    twin->onCycle = [&](Snes* s, size_t i) {
      if (long(i) == k.nmiAfter) cpu_nmi(s->cpu);
    };
    EXPECT_EQ(stepMatching(), k.count) << k.a;
    twin->onCycle = nullptr;
    const Cpu& n = *twin->native->cpu;
    EXPECT_EQ(n.pc, k.pc);
    EXPECT_EQ(n.a, k.aAfter);
    EXPECT_EQ(n.db, 0x7f);
    EXPECT_EQ(n.intWanted, k.nmiAfter >= 0);
    if (!n.intWanted) continue;
    // The interrupt runs on both consoles, then the move resumes where it was.
    EXPECT_FALSE(twin->step().hooked);
    EXPECT_EQ(twin->compare(true), "");
    EXPECT_EQ(n.k, 0);
  }
}

TEST_F(RcWindowTest, PendingInterruptEndsTheCallAfterOneInstruction) {
  code(0x808000, "NOP\nNOP\nNOP\nRTS\n");
  man.run(0x808000, 0, 4);
  build();
  Cpu c = state(0, 0x808000);
  c.nmiWanted = true;
  twin->setCpu(c);
  EXPECT_EQ(stepMatching(), 1u);
  EXPECT_TRUE(twin->native->cpu->intWanted);
}

// Placed a few cycles before a line edge, a chain of NOPs must stop right after the
// instruction during which vblank begins (line 225) or the frame ends (after line 261).
TEST_F(RcWindowTest, VblankAndFrameEdgesEndTheCallAfterTheirInstruction) {
  std::string nops;
  for (int i = 0; i < 40; i++) nops += "NOP\n";
  code(0x808000, nops + "RTS\n");
  man.run(0x808000, 0, 41);
  build();
  struct Edge {
    uint16_t vPos;
    bool inVblank;
  };
  for (Edge edge : {Edge{224, false}, Edge{261, true}}) {
    for (uint16_t hPos = 1300; hPos < 1364; hPos += 14) {
      twin->setCpu(state(0, 0x808000));
      twin->native->vPos = edge.vPos;
      twin->native->hPos = hPos;
      twin->native->inVblank = edge.inVblank;
      twin->sync();
      // The interpreter alone: how many instructions until the edge has passed.
      std::vector<uint8_t> saved(size_t(snes_saveState(twin->interp, nullptr)));
      snes_saveState(twin->interp, saved.data());
      uint64_t expected = 0;
      uint32_t frame = twin->interp->frames;
      while (twin->interp->inVblank == edge.inVblank && twin->interp->frames == frame) {
        cpu_runOpcode(twin->interp->cpu);
        expected++;
      }
      ASSERT_LT(expected, 40u);
      snes_loadState(twin->interp, saved.data(), int(saved.size()));
      EXPECT_EQ(stepMatching(), expected) << edge.vPos << " " << hPos;
      EXPECT_NE(twin->native->inVblank, edge.inVblank);
    }
  }
}

TEST_F(RcWindowTest, NoCaseForThePcOrModeDeclinesWithoutACycle) {
  code(0x808000, "NOP\nNOP\nRTS\n");
  man.run(0x808000, 0, 3);
  build();
  struct Case {
    const char* what;
    Cpu cpu;
    RcChunkFn chunk;
  };
  Cpu noCase = state(0, 0x808100);
  Cpu otherMode = state(1, 0x808000);
  Cpu otherBank = state(0, 0x008000);  // the same bytes through bank $00: a key of its own
  Cpu outside = state(0, 0x808400);    // outside the chunk's window
  const Case cases[] = {
      {"no case at the PC", noCase, rc_chunk_2020},
      {"no case in the mode", otherMode, rc_chunk_2020},
      {"bank $00", otherBank, rc_chunk_0020},
      {"bank $00 through the bank-$80 chunk", otherBank, rc_chunk_2020},
      {"PC outside the window", outside, rc_chunk_2020},
  };
  for (const Case& k : cases) {
    twin->setCpu(k.cpu);
    twin->nativeTrace.clear();
    uint64_t before = rc_icount;
    std::string text = rc_cpuText(*twin->native->cpu);
    uint64_t cycles = twin->native->cycles;
    EXPECT_FALSE(k.chunk(twin->native->cpu)) << k.what;
    EXPECT_TRUE(twin->nativeTrace.empty()) << k.what;
    EXPECT_EQ(rc_icount, before) << k.what;
    EXPECT_EQ(rc_cpuText(*twin->native->cpu), text) << k.what;
    EXPECT_EQ(twin->native->cycles, cycles) << k.what;
  }
}

TEST_F(RcWindowTest, WidthChangeContinuesOnlyInTheModeItLeaves) {
  code(0x808000, "REP #$30\nNOP\nRTS\n", {true, true});
  man.run(0x808000, 3, 1).run(0x808002, 0, 2);
  build();
  // Native mode: REP #$30 gives mode 0 and the chain goes on; emulation mode keeps mode 3.
  twin->setCpu(state(3, 0x808000, false));
  EXPECT_EQ(stepMatching(), 3u);
  twin->setCpu(state(3, 0x808000, true));
  EXPECT_EQ(stepMatching(), 1u);
  EXPECT_EQ(rc_mode(twin->native->cpu), 3);
}

TEST_F(RcWindowTest, PullAndExchangeContinueOnlyWithAManifestNote) {
  code(0x808000, "PLP\nNOP\nRTS\n.org $808010\nXCE\nNOP\nRTS\n.org $808020\nNOP\nNOP\nRTS\n");
  man.run(0x808000, 0, 3).run(0x808010, 3, 3).run(0x808020, 0, 3);
  man.note(0x808000, 0, rc_noteModeAfter, 0).note(0x808020, 0, rc_noteReturn);
  build();
  struct Case {
    const char* what;
    uint32_t at;
    int mode;
    bool e;
    uint8_t pulled;  // the byte PLP pulls
    uint64_t count;
  };
  const Case cases[] = {
      {"PLP to the noted mode", 0x808000, 0, false, 0x00, 3},
      {"PLP to another mode", 0x808000, 0, false, 0x20, 1},
      {"XCE without a note", 0x808010, 3, true, 0, 1},
      {"a case noted to return", 0x808020, 0, false, 0, 1},
  };
  for (const Case& k : cases) {
    Cpu c = state(k.mode, k.at, k.e);
    twin->setCpu(c);
    for (Snes* s : {twin->native, twin->interp}) s->ram[uint16_t(c.sp + 1)] = k.pulled;
    EXPECT_EQ(stepMatching(), k.count) << k.what;
  }
}

TEST_F(RcWindowTest, ChainStopsAtTheWindowEdge) {
  code(0x8083fe, "NOP\nNOP\nNOP\nRTS\n");
  man.run(0x8083fe, 0, 2).run(0x808400, 0, 2);
  build();
  twin->setCpu(state(0, 0x8083fe));
  EXPECT_EQ(stepMatching(), 2u);
  EXPECT_EQ(twin->native->cpu->pc, 0x8400);
  EXPECT_EQ(stepMatching(), 2u);  // the next window's chunk, at the next hook call
}

// BIT # uses the operand decoded into its case; LDA # reads the bus. Decoding from one image and
// running on a console with other immediates shows which is which.
TEST(RcImmediates, BitUsesItsDecodedValueWhileLoadsReadTheBus) {
  RcImage decoded, running;
  std::string error;
  ASSERT_TRUE(decoded.assemble(0x808000, "BIT #$00FF\nLDA #$1234\nRTS\n", kWide, &error)) << error;
  ASSERT_TRUE(running.assemble(0x808000, "BIT #$FF00\nLDA #$5678\nRTS\n", kWide, &error)) << error;
  Snes* source = console_newSnes(decoded.bytes);
  Snes* snes = console_newSnes(running.bytes);
  ASSERT_TRUE(source && snes);
  RcManifests man;
  man.run(0x808000, 0, 2);
  ASSERT_EQ(man.decode(source->cart), "");
  Cpu* c = snes->cpu;
  c->resetWanted = false;
  c->e = c->mf = c->xf = false;
  c->k = 0x80;
  c->pc = 0x8000;
  c->a = 0x00ff;
  c->z = true;
  c->n = c->v = false;
  ASSERT_TRUE(rc_chunkHook(c));
  EXPECT_EQ(c->a, 0x5678);  // from the bus
  EXPECT_FALSE(c->n);       // LDA's flags: $5678 is positive and not zero
  EXPECT_EQ(c->pc, 0x8006);
  // BIT #$00FF (decoded) with A = $00FF clears z; the running image's $FF00 would set it. LDA
  // then sets z from its own value, so look at BIT alone.
  c->pc = 0x8000;
  c->a = 0x00ff;
  c->z = true;
  RcManifests bitOnly;
  bitOnly.run(0x808000, 0, 1);
  ASSERT_EQ(bitOnly.decode(source->cart), "");
  ASSERT_TRUE(rc_chunkHook(c));
  EXPECT_FALSE(c->z);
  EXPECT_FALSE(c->n);  // only z changes
  EXPECT_FALSE(c->v);
  rc_resetTables();
  snes_free(source);
  snes_free(snes);
}

}  // namespace
