#pragma once
// Differential harness for recompiled code: a synthetic image holding a listing at its
// addresses, a manifest written by the test, and two consoles from the same image, one running
// the chunks and one the interpreter from the same state, with every bus cycle recorded.
//
//   RcImage image;                                   // LoROM, banks $80-$87 ($00-$07 alike)
//   image.assemble(0x808000, "REP #$30\n LDA #imm\n STA $12\n loop: DEX\n BNE loop\n RTL");
//   RcManifests man;
//   man.run(0x808000, 3, 1).run(0x808002, 0, 5);      // {first, mode, count[, last, flags]}
//   std::mt19937 rng(1);
//   image.randomizeImmediates(man, rng);             // every "#imm" of a case gets random bytes
//   RcTwin twin(image, man);                         // decodes; twin.decodeLines is "" when all agree
//   twin.setCpu(rc_randomCpu(rng, 3, true));         // same state on both (PC, K too)
//   RcTwin::Step s = twin.step();                    // one hook call, as many interpreter steps
//   EXPECT_EQ(twin.compare(true), "");               // registers, clock, bus trace, whole machine
//
// To check a bank's own entries against a listing, take them from its manifest:
// RcManifests::from(rc_manifest_80, 0x80801B, 0x8080B9). Under LoROM, bank $00 and bank $80
// show the same bytes ($00:8000 is $80:8000), and the blank image holds a stub at $80:8000-8003
// that its vectors point into. step() goes through rc_chunkHook (the hook's lookup without its
// counters); for whole frames call runFrame(twin.native, hookRecomp) and
// runFrame(twin.interp, nullptr) with recording off and compare the save states.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gen/rc_decode.h"
#include "snes/cpu.h"
#include "tests/support/asm65816.h"
#include "tests/support/console_image.h"
#include "tests/support/cpu_bus.h"

struct Snes;
struct Cart;

// The cases a test declares, grouped into one manifest per bank when decoded.
class RcManifests {
 public:
  RcManifests& run(uint32_t first, int mode, int count, uint32_t last = 0, uint8_t flags = 0,
                   const char* name = "fixture");
  RcManifests& note(uint32_t addr, int mode, uint8_t flags, int modeAfter = 0);
  RcManifests& fact(uint16_t chunk, int mode, int count);
  // The entries of a bank's manifest (gen/bank_XX.h) for first..last: the runs that start
  // there, the notes there, and with withFacts the facts of windows inside the range.
  static RcManifests from(const RcManifest& m, uint32_t first, uint32_t last, bool withFacts = false);
  // Decodes into the process's case tables from the cartridge; returns the decoder's lines
  // ("" when every run lands where it says).
  std::string decode(const Cart* cart) const;

  std::vector<RcRun> runs;
  std::vector<RcNote> notes;
  std::vector<RcFact> facts;
};

// A LoROM image with a valid header; the bank-$00 vectors point at an RTI at $00:8003 until a
// test sets them.
class RcImage {
 public:
  explicit RcImage(uint32_t size = 0x40000);

  // Assembles source at org (a 24-bit address in ROM). "#imm" stands for an immediate of the
  // current width (zero until randomizeImmediates). False with the message on error.
  bool assemble(uint32_t org, const std::string& source, AsmWidths widths = {}, std::string* error = nullptr);
  // Bytes from adr on, wrapping inside the bank as instruction fetches do; each must be ROM.
  void put(uint32_t adr, const std::vector<uint8_t>& bytes);
  void setVector(uint16_t vector, uint16_t target);  // $FFE4 COP ... $FFFC reset
  uint8_t at(uint32_t adr) const;                    // 0 where adr is not ROM
  // A label's 24-bit address from any listing assembled so far (the test aborts if unknown).
  uint32_t label(const std::string& name) const;
  // Decodes the manifests from this image and fills every "#imm" operand of an instruction
  // that became a case with random bytes in the case's width.
  void randomizeImmediates(const RcManifests& manifests, std::mt19937& rng);

  ConsoleImage layout;
  std::vector<uint8_t> bytes;

 private:
  std::vector<AsmProgram> programs_;
  std::vector<uint32_t> immSites_;  // first bytes of "#imm" operands
};

// Puts a processor state into cpu, keeping its owner and bus callbacks.
void rc_putCpu(Cpu* cpu, const Cpu& state);

// The bank-$00 entry code at its addresses: the reset entry (stack pointer $1FFF, direct page
// 0, DB $7E, JSL $85:E3F8, JML $80:801B), the NMI entry (register pushes, JML $80:86BC) and the
// bare RTIs at $858D and $86D9, with the reset, NMI, IRQ and BRK vectors pointing at them. What
// runs at $85:E3F8, $80:801B and $80:86BC is the caller's.
bool rc_putEntryCode(RcImage& image, std::string* error);

// Around a main loop at $80:9000, with rc_putEntryCode a whole program: the reset code goes on
// at $80:801B (NMI and automatic joypad reading on, JMP $9000), the NMI body at $80:86BC counts
// frames in $0104 and returns through the entry code's pulls, and $85:E3F8 is an RTL.
bool rc_putFrameCode(RcImage& image, std::string* error);

// A test's image and, made from its bytes when first asked for, a console whose cartridge the
// decoder reads; it drops the case tables when it goes.
class RcImageCart {
 public:
  RcImageCart() = default;
  RcImageCart(const RcImageCart&) = delete;
  RcImageCart& operator=(const RcImageCart&) = delete;
  ~RcImageCart();
  const Cart* cart();

  RcImage image;

 private:
  Snes* snes_ = nullptr;
};

// A random processor state that the interpreter could be in at an instruction boundary in
// `mode` (e only with mode 3); PC and K are left for the caller.
Cpu rc_randomCpu(std::mt19937& rng, int mode, bool e);

class RcTwin {
 public:
  // Two consoles from the image (hard reset done), the runtime reset (rc_testReset) and the
  // manifests decoded from the first console's cartridge.
  RcTwin(const RcImage& image, const RcManifests& manifests);
  ~RcTwin();
  RcTwin(const RcTwin&) = delete;
  RcTwin& operator=(const RcTwin&) = delete;

  bool ok() const { return native && interp; }
  // The processor state of `state` on both consoles (the callbacks stay; resetWanted cleared
  // unless set in state).
  void setCpu(const Cpu& state);
  // Work RAM filled with random bytes on both consoles.
  void fillRam(std::mt19937& rng);
  // The interpreting console becomes a copy of the native one's whole machine.
  void sync();

  struct Step {
    bool hooked;     // a chunk ran (returned true)
    uint64_t count;  // instructions it ran (rc_icount grew by this)
  };
  // One step of the native console with the chunk hook installed, then as many interpreter
  // steps on the other console as the native one ran instructions (one when no chunk ran).
  // Clears both traces first.
  Step step();
  // Registers, flags, clock position and bus trace; with wholeMachine also the save states.
  // Empty when both agree.
  std::string compare(bool wholeMachine = false) const;
  // Whole frames, the native console with the recompiling hook and the other interpreting,
  // each followed by a comparison of the save states (recording off); empty when every frame
  // agrees, else where they first differ.
  std::string runFrames(int frames);

  Snes* native = nullptr;
  Snes* interp = nullptr;
  std::string decodeLines;
  std::vector<CpuCycle> nativeTrace, interpTrace;
  // Called after every cycle with the console and the cycle's index within the step (counted
  // from step(), recorded or not), identically on both sides (to raise an interrupt between two
  // bus cycles, say).
  std::function<void(Snes*, size_t)> onCycle;
  bool recording = true;  // off for long runs (whole frames): the traces would grow without end

 private:
  size_t nativeCycles_ = 0, interpCycles_ = 0;  // cycles of each console in this step
  std::vector<CpuCycle>* traceOf(void* mem);
  static uint8_t busRead(void* mem, uint32_t adr);
  static void busWrite(void* mem, uint32_t adr, uint8_t val);
  static void busIdle(void* mem, bool waiting);
  void note(void* mem, CpuCycle c);
};

// Tests start from nothing: no case tables, the run counters at 0, the coverage bitmap clear.
void rc_testReset();

// The hook of the runtime's algorithm, without its counters: the chunk of K and PC >> 10.
bool rc_chunkHook(Cpu* cpu);
// Text of the processor's registers and flags, to report a difference.
std::string rc_cpuText(const Cpu& c);
