#pragma once
// A synthetic image for the start-up, frame and kernel code: the bank-$00 entry code, the
// listings of tests/support/listing_startup.h at their addresses, stand-ins for the routines of
// other areas that the listed code calls, and the ROM tables the listed code reads. Runs go
// through RcTwin with the game's own manifest entries of the listed windows.
//
// Stand-ins (interpreted, 16-bit registers unless the caller's are kept) are plain RTLs except:
//   $84:FDAF  the display-list sort step: w_framesPending + the word at kFramesPerPoll
//   $85:CF86  the kernel set-up: JML proc_init_pool
//   $85:BEA8  the object reset: list end $FFFE, then JML spr_hide_all with A = 0
//   $85:B9FC  the decompressor: A = kDecompressedBytes
//   $83:F0C8  math_equals_either: Z set when A equals X or Y
//   $83:F86C  the replacing spawn: JML proc_spawn
//   $84:8855, $84:88A3  the sound requests: A appended to the request log at kSoundLog
//   $84:8712  the NMI sound service: kSoundServices + 1
//   $84:87E2  the driver reset: w_soundBusy = 0
//   $84:D1ED  the Mode-7 upload: w_mode7UploadPending = 0
//   the process-level call targets ($80:BDDD, $80:C1A7, $82:A92D, $82:BBA6, $82:BCEE,
//   $83:AFBB): sleep one pass, append the target's number to kCallLog, JML proc_return
//   $85:CBF7  the top-level loop: JSL proc_run_pass, count the pass at kPasses, again
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <initializer_list>
#include <random>
#include <set>
#include <string>

#include "tests/support/listing_startup.h"
#include "tests/support/rc_harness.h"

// Test-owned words of low WRAM (bank $7E), clear of the game's variables.
constexpr uint16_t kFramesPerPoll = 0x1C00;
constexpr uint16_t kPasses = 0x1C02;
constexpr uint16_t kSoundLog = 0x1C10;  // count word, then the logged words
constexpr uint16_t kCallLog = 0x1C50;   // count word, then the logged words
constexpr uint16_t kSoundServices = 0x1C04;  // NMIs that reached the sound service
constexpr uint16_t kDecompressedBytes = 0x0040;
// Where the routines that tests call return to (never executed), and the stack they get.
constexpr uint32_t kReturnTo = 0x86F000;
constexpr uint16_t kCallStack = 0x1FF0;

// Every listing row assembled at its address (an address listed in two modes once).
bool startup_putListing(RcImage& image, const Listing& listing, std::string* error);
// The whole image: entry code, both listings, stand-ins and tables.
bool startup_buildImage(RcImage& image, std::string* error);
// Immediates that make the listed code behave as the game's (loop bounds reached, one pool
// layout, DMA set-ups that move what they should); the others keep their random values.
void startup_setGameImmediates(RcImage& image);
// The real manifest entries of the listed windows ($80:8000-$8BFF, $80:FC00-$FFFF,
// $85:D400-$E7FF), the facts of those windows included; runs of other areas are left out.
RcManifests startup_manifests();
// The listing row at addr (the first mode listed there), or null.
const ListingRow* startup_row(uint32_t addr);
// The immediate operand of the listed instruction at addr, in the row's width.
void startup_setImm(RcImage& image, uint32_t addr, uint16_t value);
// Words into ROM from adr on.
void startup_putWords(RcImage& image, uint32_t adr, std::initializer_list<uint16_t> words);

// A twin run that stops when K:PC reaches `stop`, or when `done` says so (checked before each
// step), comparing both consoles after every step (registers, clock and bus trace; the whole
// machine every `wholeEvery` steps and at the end). `onStep` sees each step with the address it
// started at.
struct StartupRun {
  std::string diff;        // the first difference, or "" when the consoles agreed throughout
  bool reached = false;    // stop was reached within the step limit
  uint64_t steps = 0;
  uint64_t hooked = 0;     // steps in which a chunk ran
  uint64_t native = 0;     // instructions the chunks ran
  uint64_t listedInterpreted = 0;  // steps that interpreted a listed instruction in its listed mode
  std::set<uint32_t> entries;  // addresses at which a chunk call began
};
using StartupStepFn = std::function<void(uint32_t at, const RcTwin::Step& step)>;
StartupRun startup_runTo(RcTwin& twin, uint32_t stop, uint64_t maxSteps, const StartupStepFn& onStep = nullptr,
                         uint64_t wholeEvery = 4096);
StartupRun startup_runUntil(RcTwin& twin, const std::function<bool()>& done, uint64_t maxSteps,
                            const StartupStepFn& onStep = nullptr, uint64_t wholeEvery = 4096);

// A routine entered as by a JSL: mode and registers as given, flags otherwise random, the
// return address leading to kReturnTo on the stack at kCallStack; runs until it returns there.
struct StartupCall {
  uint32_t entry;
  int mode = 0;
  uint8_t db = 0x7E;
  uint16_t dp = 0;
  uint16_t a = 0, x = 0, y = 0;
};
StartupRun startup_call(RcTwin& twin, std::mt19937& rng, const StartupCall& call, uint64_t maxSteps = 2000000,
                        const StartupStepFn& onStep = nullptr);

// A processor state for entering listed code: native mode, the mode's widths, the given bank
// and data bank, decimal mode off, the rest random, no interrupt pending.
Cpu startup_cpu(std::mt19937& rng, int mode, uint32_t entry, uint8_t db, uint16_t dp, uint16_t sp);
// Pushes a long return address to `to` (its JSL return address, to - 1) on both consoles' stack.
void startup_pushReturn(RcTwin& twin, uint32_t to);
// A word of WRAM (bank $7E/$7F by bank bit 16) read and written on both consoles.
uint16_t startup_word(const RcTwin& twin, uint32_t ramAdr);
// The same pseudo-random bytes into WRAM from ramAdr on, on both consoles.
void startup_fillRam(RcTwin& twin, uint32_t ramAdr, uint32_t count, uint32_t seed);
void startup_setWord(RcTwin& twin, uint32_t ramAdr, uint16_t value);

// A ROM word of the image.
uint16_t startup_romWord(const RcImage& image, uint32_t adr);
// The words of a log in WRAM: a count of bytes, then the words.
std::vector<uint16_t> startup_log(const RcTwin& twin, uint16_t log);

// Tests on the image: built once per test; each twin with fresh random immediates, the game's
// where they matter, then the test's own.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::unique_ptr<RcTwin> twinFor(std::mt19937& rng, std::initializer_list<std::pair<uint32_t, uint16_t>> imms = {});
  // Test code in 16-bit widths.
  void assemble(uint32_t org, const std::string& source);

  RcImage image;
  RcManifests man;
};
