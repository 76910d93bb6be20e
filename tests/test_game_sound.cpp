// The sound driver interface ($84:8000-$8FFF) from its listing at its addresses in a synthetic
// image: the manifest against the listing, and the routines natively against the interpreter,
// with the emulated sound unit's boot ROM and a small sound program on the other side of the ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gen/bank_84.h"
#include "gen/rc_helpers.h"
#include "snes/apu.h"
#include "snes/snes.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/spc_ipl.h"
#include "tests/support/listing_steps.h"
#include "tests/support/listing_sound_driver.h"

namespace {

constexpr uint32_t kImageSize = 0x80000;  // banks $80-$8F; bank $CE shows bank $8E

// The immediates of the boot upload, as the boot ROM's protocol and this fixture's data want them.
const std::map<uint32_t, uint16_t> kUploadValues = {
    {0x84800D, 0x9000}, {0x848010, 0x0087},  // the first program image at $87:9000
    {0x848016, 0xFFE0}, {0x848019, 0x0087},  // the second at $87:FFE0, its data running into $88
    {0x84802D, 0x00FF},                      // the command that sends the driver back to the boot ROM
    {0x84803C, 0x00FF},                      // the mask of the block list's bank word
    {0x848045, 0x0001},                      // the command after the list
    {0x84805B, 0x0080},                      // OR-ed into the list's bank
    {0x84807B, 0xBBAA}, {0x848085, 0x00CC},  // ready signature, first block counter
    {0x8480E4, 0x0001},                      // APUIO1 of a data block
    {0x8480F8, 0x0400}, {0x8480FF, 0x0000},  // the start address after the list, APUIO1 of a jump
    {0x84811E, 0xBBAA}, {0x848128, 0x00CC},
    {0x84813B, 0x0001}, {0x84813E, 0x0000}, {0x848144, 0x007F},  // a length below 1 ends an image
    {0x848165, 0x0040},                      // the delay after an upload
    {0x848174, 0x8000}, {0x848184, 0x8000}, {0x8481A7, 0x8000},  // offset after a bank step
    {0x848178, 0x0000}, {0x84819D, 0x0001},  // first byte index; next counter = last index + 2
    {0x8481B8, 0x0400},                      // tries of a command
};

// Goes back to the boot ROM at once, leaving a mark.
const char* kFirstProgram = R"(
        mov a, #$5a
        mov !$0310, a
        jmp !$ffc0
)";

// The sound driver of the fixture: takes each handshake by echoing its counter on port 2, logs
// ports 0, 1 and 3 of the first 84 of them at $1000 (the byte count at $0330), and goes back to
// the boot ROM for an upload on command $FF.
const char* kDriver = R"(
start:  mov a, #0
        mov $f6, a
        mov $10, a
        mov x, a
        mov !$0330, x
loop:   mov a, $f6
        cmp a, $10
        beq loop
        mov $10, a
        mov y, $f7
        cmp x, #252
        bcs ack
        mov a, $f4
        mov !$1000+x, a
        inc x
        mov a, $f5
        mov !$1000+x, a
        inc x
        mov a, y
        mov !$1000+x, a
        inc x
        mov !$0330, x
ack:    mov a, $10
        mov $f6, a
        cmp y, #$ff
        bne loop
        jmp !$ffc0
)";

struct Handshake {
  uint8_t port0, port1, port3;
};

// What the driver logged, one entry per handshake since it last started.
std::vector<Handshake> driverLog(const Apu* apu) {
  std::vector<Handshake> log;
  for (int i = 0; i + 2 < apu->ram[0x0330]; i += 3) log.push_back({apu->ram[0x1000 + i], apu->ram[0x1001 + i], apu->ram[0x1002 + i]});
  return log;
}

// Bytes of a ROM address under the LoROM mirroring of the cartridge, for data outside the
// banks that the image holds itself (bank $CE, the lower halves).
void putMirrored(RcImage& image, uint32_t adr, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) {
    uint32_t a = adr + uint32_t(i);
    uint32_t offset = ((a >> 16 & 0x7f) << 15 | (a & 0x7fff)) & (uint32_t(image.bytes.size()) - 1);
    image.bytes[offset] = bytes[i];
  }
}

void putWord(std::vector<uint8_t>& v, uint16_t w) {
  v.push_back(uint8_t(w));
  v.push_back(uint8_t(w >> 8));
}

// Bytes that are never $FF (the fixture driver's command for the boot ROM, should a data byte
// land in port 3).
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t((seed + i * 13) % 255);
  return v;
}

// A program image: one data block, then the jump block.
std::vector<uint8_t> programImage(uint16_t dest, const std::vector<uint8_t>& code) {
  std::vector<uint8_t> v;
  putWord(v, uint16_t(code.size()));
  putWord(v, dest);
  v.insert(v.end(), code.begin(), code.end());
  putWord(v, 0);
  putWord(v, dest);
  return v;
}

// The sound direct page, D of every routine here.
constexpr uint16_t kDirectPage = 0x0000;

// The immediates of the request, queue, stream and NMI paths of the effect test.
const std::map<uint32_t, uint16_t> kStreamValues = {
    // the sound direct page wherever a routine sets it
    {0x8487D5, kDirectPage}, {0x8487E9, kDirectPage}, {0x848824, kDirectPage}, {0x84884A, kDirectPage},
    {0x848867, kDirectPage}, {0x8488BA, kDirectPage}, {0x848924, kDirectPage}, {0x84894B, kDirectPage},
    {0x8489CC, kDirectPage},
    // snd_init: the directory header's masks, the table base and bank, the two table words
    {0x84828B, 0xFFFF}, {0x848298, 0x00FF}, {0x8482A3, 0xA000}, {0x8482AC, 0x00FF}, {0x8482BA, 0x00FF},
    {0x8482C2, 0x008D}, {0x8482D2, 0x0004}, {0x8482DD, 0x0008}, {0x8482F8, 0xFFFF},
    // snd_request_effect and snd_send_request_param
    {0x84885A, 0x00FF}, {0x84886F, 0x00FF}, {0x848874, 0x00FF}, {0x848882, 0x00FF}, {0x84888C, 0x00FF},
    {0x8488F9, 0x00FF}, {0x848911, 0x0010},
    // snd_queue_request, snd_enqueue_entry, snd_directory_lookup
    {0x8484B6, 0x0000}, {0x8484C4, 0x00FF}, {0x8486B3, 0x00FF}, {0x8486B6, 0x0000}, {0x8486D7, 0x0007},
    {0x84825B, 0x00FF}, {0x84826F, 0x00FF},
    // snd_service_queue: first kind by bit 6, bank $C0 | bits 0-5, countdown 16, no pending command
    {0x848314, 0xFF00}, {0x848363, 0x0000}, {0x84836D, 0x0040}, {0x84837A, 0x00FF}, {0x848394, 0x0011},
    {0x8483A1, 0x00FF}, {0x8483A5, 0x0012}, {0x8483ED, 0x003F}, {0x8483F2, 0x00C0}, {0x8483FC, 0x0007},
    {0x848402, 0x0010}, {0x848409, 0x0080}, {0x848424, 0x0000}, {0x848444, 0x0007},
    // snd_stream_step and snd_stream_bank_back
    {0x848519, 0x0000}, {0x848522, 0x0077}, {0x848583, 0x0001}, {0x84859B, 0x0002}, {0x8485D0, 0x00FF},
    {0x8485D6, 0xFFFF},
    // snd_service_nmi: stream start value, catch-up block size, block-size mask
    {0x848752, 0x0001}, {0x848789, 0x0020}, {0x84878D, 0x00FF},
    {0x8481B8, 0x0400},
};

// The immediates of a music change: commands, the music and song-set tables, the fixed set.
const std::map<uint32_t, uint16_t> kMusicValues = {
    {0x84893B, 0x0040}, {0x848940, 0x0003}, {0x848964, 0x00FF}, {0x848970, 0x00FF}, {0x84897B, 0xC000},
    {0x848986, 0x008D}, {0x84898E, 0x00FF},  // snd_change_music_gated
    {0x8489BC, 0x0040}, {0x8489E5, 0x00FF}, {0x8489F1, 0x00FF}, {0x8489FC, 0xC000},
    {0x848A07, 0x008D}, {0x848A0F, 0x00FF},  // snd_change_music
    {0x84899A, 0x1111}, {0x84899D, 0x0031}, {0x8489A3, 0x2222}, {0x8489A6, 0x0032}, {0x8489AF, 0x0033},
    {0x848A16, 0x1111}, {0x848A19, 0x0031}, {0x848A1F, 0x2222}, {0x848A22, 0x0032}, {0x848A2B, 0x0033},
    {0x848796, 0x0021}, {0x848799, 0x0A0A}, {0x84879F, 0x0022}, {0x8487A2, 0x0B0B},  // the fixed pair
    {0x8487F0, 0xFFFF},                                          // the reset's countdown
    {0x8481F0, 0x00FF}, {0x848217, 0x00FF}, {0x848228, 0x00FF},  // set mask, bank mask, to the boot ROM
    {0x848233, 0x0001}, {0x84823C, 0x00FF}, {0x84824F, 0x0001},  // after the list, end mask, fixed set
};

class GameSoundMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(listing_assemble(listing_soundDriver, &image, &error)) << error;
    manifests = RcManifests::from(rc_manifest_84, 0x848000, 0x848BFF, true);
    std::mt19937 rng(12);
    image.randomizeImmediates(manifests, rng);
  }
  void setValues(const std::map<uint32_t, uint16_t>& values) {
    for (const auto& [adr, value] : values) ASSERT_TRUE(listing_setImmediate(image, listing_soundDriver, adr, value));
  }
  // A caller at $80:F000 that sets DB = $80 and D = the sound direct page, then the calls.
  uint32_t putCaller(const std::string& calls) {
    std::string error;
    EXPECT_TRUE(image.assemble(0x80F000, "REP #$30\nLDA #$0000\nTCD\nPEA $8080\nPLB\nPLB\n" + calls +
                                             "\nstop: BRA stop\n", {}, &error))
        << error;
    return image.label("stop");
  }
  // The game's NMI body as far as the sound is concerned: D and DB set, snd_service_nmi.
  void putNmiHandler() {
    std::string error;
    ASSERT_TRUE(image.assemble(0x80F100, "REP #$30\nPHA\nPHX\nPHY\nPHD\nPHB\nPEA $8080\nPLB\nPLB\n"
                                         "LDA #$0000\nTCD\nJSL $848712\nPLB\nPLD\nPLY\nPLX\nPLA\nRTI\n", {}, &error))
        << error;
    image.setVector(0xffea, 0xf100);
  }
  void start(uint8_t flags = 0x34) {
    twin.reset();  // a twin's end drops the case tables
    Cpu st = listing_callerState(0x80F000, 0, 0);
    cpu_setFlags(&st, flags);
    std::string report;
    twin = listing_newTwin(image, manifests, st, 5, &report);
    ASSERT_TRUE(twin) << report;
  }
  // The fixture's driver running on the sound unit (loaded through the boot ROM from outside),
  // with the consoles alike again.
  void loadDriver() {
    std::vector<uint8_t> driver = spcAsmBytes(kDriver, 0x0400);
    ASSERT_FALSE(driver.empty());
    ASSERT_TRUE(spcIplUpload(twin->native->apu, 0x0400, driver, 0x0400));
    apu_runCycles(twin->native->apu, 200);
    twin->sync();
  }
  uint16_t word(uint16_t adr) const { return rc_peek16(twin->native, 0x7e0000 | adr); }

  RcImage image{kImageSize};
  RcManifests manifests;
  std::unique_ptr<RcTwin> twin;
};

TEST(GameSound, ManifestCasesAreTheListedInstructions) {
  EXPECT_EQ(listing_checkManifest(listing_soundDriver, rc_manifest_84, 0x848000, 0x848BFF), "");
}

TEST_F(GameSoundMachine, DecoderFindsEveryRunOfTheThreeCodeWindows) {
  start();  // asserts that the load-time report is empty, window totals included
  for (uint16_t chunk : {0x2120, 0x2121, 0x2122}) {
    for (const RcFact* f = rc_facts_84; f->count; f++) {
      if (f->chunk == chunk) {
        EXPECT_EQ(rc_caseCount(chunk, f->mode), f->count) << std::hex << chunk;
      }
    }
  }
}

// The boot upload: two program images and the first song set through the boot ROM, both
// driver commands acknowledged by the fixture's driver, called in every width (the PLP at the
// end ends the chain unless it restores 16-bit registers).
TEST_F(GameSoundMachine, BootUploadReachesTheSoundUnitThroughItsBootRom) {
  setValues(kUploadValues);
  std::vector<uint8_t> driver = spcAsmBytes(kDriver, 0x0400);
  std::vector<uint8_t> first = spcAsmBytes(kFirstProgram, 0x0200);
  ASSERT_FALSE(driver.empty());
  ASSERT_FALSE(first.empty());
  image.put(0x879000, programImage(0x0200, first));
  // The second image's data crosses from $87:FFFF into $88:8000 (the bank byte stepped, Y reloaded).
  std::vector<uint8_t> padded = driver;
  while (padded.size() < 90) padded.push_back(0xff);
  std::vector<uint8_t> second = programImage(0x0400, padded);
  image.put(0x87FFE0, std::vector<uint8_t>(second.begin(), second.begin() + 32));
  image.put(0x888000, std::vector<uint8_t>(second.begin() + 32, second.end()));
  // The block list: an empty entry, one that straddles the end of bank $86 (between its source
  // address and bank), one whose source runs from $88:FFF8 into $89:8000.
  std::vector<uint8_t> a = pattern(16, 3), b = pattern(40, 77);
  std::vector<uint8_t> list;
  putWord(list, 3);
  for (int i = 0; i < 7; i++) list.push_back(0);
  putWord(list, uint16_t(a.size())), putWord(list, 0xA000), list.push_back(0x87), putWord(list, 0x2000);
  putWord(list, uint16_t(b.size())), putWord(list, 0xFFF8), list.push_back(0x88), putWord(list, 0x2100);
  image.put(0x86FFF3, std::vector<uint8_t>(list.begin(), list.begin() + 13));
  image.put(0x878000, std::vector<uint8_t>(list.begin() + 13, list.end()));
  image.put(0x87A000, a);
  image.put(0x88FFF8, std::vector<uint8_t>(b.begin(), b.begin() + 8));
  image.put(0x898000, std::vector<uint8_t>(b.begin() + 8, b.end()));
  putMirrored(image, 0xCE9903, {0xF3, 0xFF, 0x86, 0x47});  // directory entry 0: $86:FFF3
  for (uint8_t widths : {0x00, 0x20, 0x10, 0x30}) {
    SCOPED_TRACE(testing::Message() << "caller's P bits $" << std::hex << int(widths));
    uint32_t stop = putCaller("SEP #$" + std::to_string(widths / 16 * 10) + "\nJSL $848000");
    start();
    ListingRun r = listing_runUntil(*twin, stop, 20000);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached) << r.steps << " steps";
    // The caller's eight, and in other widths than mode 0 the PHP and REP at the entry and the
    // RTL after the PLP.
    EXPECT_EQ(r.steps - r.hooked, widths ? 11 : 8) << "instructions left to the interpreter";
    EXPECT_EQ(rc_mode(twin->native->cpu), rc_modeOf(widths & 0x20, widths & 0x10));
    const Apu* apu = twin->native->apu;
    EXPECT_EQ(apu->ram[0x0310], 0x5a);  // the first program ran
    for (size_t i = 0; i < driver.size(); i++) ASSERT_EQ(apu->ram[0x0400 + i], driver[i]) << i;
    for (size_t i = 0; i < a.size(); i++) ASSERT_EQ(apu->ram[0x2000 + i], a[i]) << i;
    for (size_t i = 0; i < b.size(); i++) ASSERT_EQ(apu->ram[0x2100 + i], b[i]) << i;
    EXPECT_EQ(word(0x1A1A), 0);  // w_soundBusy
    EXPECT_EQ(word(0x1A14), 0);  // w_soundLoadedSet
    EXPECT_EQ(twin->native->ram[kDirectPage + 0x2B], 1);  // the counter of the last command
    EXPECT_EQ(apu->outPorts[2], 1);                       // acknowledged
  }
}

// An effect request through the request table, the queue and the queue service, then streamed
// to the sound unit by the NMI service frame after frame, one block running over the end of
// bank $C8 (the bank step and the step back); the main loop polls the queue, so the NMIs come
// in the middle of its chains.
TEST_F(GameSoundMachine, EffectRequestStreamsFromTheNmiService) {
  setValues(kStreamValues);
  putMirrored(image, 0xCE9900, {0x01, 0x00, 0x10});               // directory header: b0, b1, b2
  putMirrored(image, 0xCE9909, {0x00, 0xB0, 0x8D, 0x00});         // entry 2: the record at $8D:B000
  image.put(0x8DA009, {0x02, 0x00});                              // index table: sound 3 -> entry 2
  image.put(0x8DA016, {0x00, 0x30, 0x00, 0x00, 0x00, 0x02});      // wrap address $3000, wrap size $200
  image.put(0x8DA024, {0x08, 0x10});                              // sound 3: rate $1008
  image.put(0x8DB009, {0x64, 0x00, 0xC8, 0xFF, 0x48, 0x00});      // 100 bytes from $C8:FFC8, first kind
  image.put(0x848A4A, {0x03, 0xFF, 0x07, 0x02});                  // request 5: sound 3, none, $07, 2
  std::vector<uint8_t> data = pattern(100, 40);
  putMirrored(image, 0xC8FFC8, std::vector<uint8_t>(data.begin(), data.begin() + 56));
  putMirrored(image, 0xC90000, std::vector<uint8_t>(data.begin() + 56, data.end()));
  putNmiHandler();
  putCaller("STZ $1A14\nJSL $848279\nSEP #$20\nLDA #$80\nSTA $4200\nREP #$20\n"
            "LDA #$0005\nJSL $848855\nloop: JSL $848841\nBRA loop");
  start();
  loadDriver();
  ListingRun r = listing_runWhile(*twin, [](const Snes* s) { return s->frames < 30; }, 200000, 128,
                                  0x848000, 0x84FFFF);
  ASSERT_EQ(r.fault, "");
  EXPECT_EQ(r.missed, 0) << "the first at $" << std::hex << r.firstMiss;
  EXPECT_EQ(word(0x1A1E), 0);       // the stream has ended
  EXPECT_EQ(word(0x1A24), 0xFFFF);  // the countdown has run out
  EXPECT_GE(word(0x1A3E), 100);     // sent

  std::vector<Handshake> log = driverLog(twin->native->apu);
  ASSERT_GT(log.size(), 40u);
  EXPECT_EQ(log[0].port0, 0x07);  // the request's parameter command
  EXPECT_EQ(log[0].port3, 0x10);
  EXPECT_EQ(log[1].port3, 0x11);  // the queue service's two start commands
  EXPECT_EQ(log[2].port0, 0x03);
  EXPECT_EQ(log[2].port3, 0x12);
  // The blocks: a header with the length less one, the bytes from the block's last to its first
  // in ports 0, 1 and 3, a trailer; each block reversed gives the next stretch of the stream.
  std::vector<uint8_t> sent;
  size_t i = 3;
  while (i < log.size() && sent.size() < data.size()) {
    ASSERT_EQ(log[i].port3, 0x77) << "header at handshake " << i;
    int length = (log[i].port0 | log[i].port1 << 8) + 1;
    ASSERT_LE(length, 32);
    std::vector<uint8_t> block;
    for (i++; int(block.size()) < length && i < log.size(); i++) {
      for (uint8_t b : {log[i].port0, log[i].port1, log[i].port3}) {
        if (int(block.size()) < length) block.push_back(b);
      }
    }
    ASSERT_LT(i, log.size());
    EXPECT_EQ(log[i].port3, 0x01) << "trailer at handshake " << i;  // the continue byte: no wrap
    i++;
    sent.insert(sent.end(), block.rbegin(), block.rend());
  }
  sent.resize(std::min(sent.size(), data.size()));
  EXPECT_EQ(sent, data);
}

// A music change: the fixed command pair, the reset, the song's set loaded through the boot ROM
// (a fixed set first while w_soundLoadedSet is negative) and the three closing commands, or the
// shorter paths: a number out of range, a music number without a song, a set already loaded, the
// gated variant's replacement number and its skip word.
TEST_F(GameSoundMachine, MusicChangeLoadsTheSongSetAndSendsItsCommands) {
  setValues(kUploadValues);
  setValues(kStreamValues);
  setValues(kMusicValues);
  image.put(0x848FBA, {0x05, 0x00, 0x00, 0x00, 0x00, 0x00});       // music 3: song 5; music 4: none
  putMirrored(image, 0xCE9900, {0x02});                           // h0 = 2: 3 x (h0 + 1) = 9
  image.put(0x8DC00E, {0x02, 0x00});                              // song 5 needs set 2 ($C000 + 9 + 5)
  putMirrored(image, 0xCE9906, {0x00, 0x80, 0x8C, 0x00, 0x90, 0x8C, 0x00});  // sets 1, 2
  std::vector<uint8_t> one = pattern(24, 9), two = pattern(30, 121);
  std::vector<uint8_t> list;
  putWord(list, 1), putWord(list, uint16_t(one.size())), putWord(list, 0xA000), list.push_back(0x8C),
      putWord(list, 0x3000);
  image.put(0x8C8000, list);
  list.clear();
  putWord(list, 1), putWord(list, uint16_t(two.size())), putWord(list, 0xA100), list.push_back(0x8C),
      putWord(list, 0x3100);
  image.put(0x8C9000, list);
  image.put(0x8CA000, one);
  image.put(0x8CA100, two);

  struct Case {
    const char* what;
    uint32_t entry;
    uint16_t music, loadedSet, skip;
    std::vector<Handshake> log;  // since the driver last started
    uint16_t song, setAfter;
    bool setOne, setTwo;         // which sets reached sound RAM
  };
  const Handshake pairA{0x0A, 0x0A, 0x21}, pairB{0x0B, 0x0B, 0x22}, closeA{0x11, 0x11, 0x31},
      closeB{0x22, 0x22, 0x32}, closeSong{0x05, 0x00, 0x33};
  const Handshake afterSet2{0x1E, 0xA1, 0x01};  // Y as the upload left it: past set 2's source
  const Case cases[] = {
      {"both sets loaded", 0x8489BA, 3, 0x8000, 0, {afterSet2, closeA, closeB, closeSong}, 5, 2, true, true},
      {"set loaded already", 0x8489BA, 3, 0x0002, 0, {pairA, pairB, closeA, closeB, closeSong}, 5, 2, false, false},
      {"no song", 0x8489BA, 4, 0x0007, 0, {pairA, pairB}, 4, 7, false, false},
      {"out of range", 0x8489BA, 0x50, 0x0007, 0, {}, 0x5a5a, 7, false, false},
      {"gated, replaced", 0x848939, 0x50, 0x0001, 0, {afterSet2, closeA, closeB, closeSong}, 5, 2, false, true},
      {"gated, skipped", 0x848939, 3, 0x0001, 1, {afterSet2}, 5, 2, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    char calls[200];
    std::snprintf(calls, sizeof calls,
                  "SEP #$20\nSTZ $2B\nREP #$20\nLDA #$5A5A\nSTA $1A0E\nLDA #$%04X\nSTA $1A14\nLDA #$%04X\n"
                  "STA $1AB1\nLDX #$1234\nLDY #$5678\nLDA #$%04X\nJSL $%06X",
                  k.loadedSet, k.skip, k.music, k.entry);
    uint32_t stop = putCaller(calls);
    start();
    loadDriver();
    for (Snes* s : {twin->native, twin->interp}) {
      for (uint16_t a = 0x3000; a < 0x3200; a++) s->apu->ram[a] = 0;
    }
    ListingRun r = listing_runUntil(*twin, stop, 20000, 16, 0x848000, 0x84FFFF);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.missed, 0) << "the first at $" << std::hex << r.firstMiss;
    apu_runCycles(twin->native->apu, 2000);  // the sound unit takes the last command
    const Cpu& c = *twin->native->cpu;
    EXPECT_EQ(c.x, 0x1234);
    EXPECT_EQ(c.y, 0x5678);
    EXPECT_EQ(rc_mode(&c), 0);
    std::vector<Handshake> log = driverLog(twin->native->apu);
    ASSERT_EQ(log.size(), k.log.size());
    for (size_t i = 0; i < log.size(); i++) {
      EXPECT_TRUE(log[i].port0 == k.log[i].port0 && log[i].port1 == k.log[i].port1 && log[i].port3 == k.log[i].port3)
          << "handshake " << i << ": " << int(log[i].port0) << " " << int(log[i].port1) << " " << int(log[i].port3);
    }
    EXPECT_EQ(word(0x1A0E), k.song);
    EXPECT_EQ(word(0x1A14), k.setAfter);
    const uint8_t* spc = twin->native->apu->ram;
    EXPECT_EQ(std::equal(one.begin(), one.end(), spc + 0x3000), k.setOne);
    EXPECT_EQ(std::equal(two.begin(), two.end(), spc + 0x3100), k.setTwo);
  }
}

// snd_send_command against the boot ROM, which never answers on port 2 (the test sets what it
// shows): the wait that gives up, the counter that skips 0, the 8-bit raise and 16-bit release
// of w_soundBusy, P restored in every width (the PLP ends the chain unless it gives mode 0).
TEST_F(GameSoundMachine, CommandHandoverWaitsALimitedTime) {
  setValues({{0x8481B8, 0x0010}});
  std::string error;
  ASSERT_TRUE(image.assemble(0x84F000, "JSR $81AF\nstop: BRA stop\n", {}, &error)) << error;
  struct Case {
    const char* what;
    uint8_t counter, port2;
    uint16_t busy;
    uint8_t newCounter;
    uint16_t busyAfter, triesLeft;
  };
  const Case cases[] = {
      {"answered", 0x04, 0x04, 0x0000, 0x05, 0x0000, 0x0010},
      {"no answer", 0x04, 0x09, 0x0000, 0x0A, 0x0000, 0x0000},
      {"answered at $FF", 0xFF, 0xFF, 0x0000, 0x01, 0x0000, 0x0010},
      {"no answer, $FF shown", 0x03, 0xFF, 0x0000, 0x01, 0x0000, 0x0000},
      {"busy $00FF", 0x04, 0x04, 0x00FF, 0x05, 0xFFFF, 0x0010},
      {"busy nested", 0x04, 0x04, 0x0102, 0x05, 0x0102, 0x0010},
  };
  for (const Case& k : cases) {
    for (int mode = 0; mode < 4; mode++) {
      SCOPED_TRACE(testing::Message() << k.what << ", mode " << mode);
      start();
      // The command byte $41 in A, the parameter word in Y.
      Cpu st = listing_callerState(0x84F000, 0, 0x80, 0x3341, 0x7777, mode >= 2 ? 0x0021 : 0x1221);
      cpu_setFlags(&st, uint8_t(0x05 | (mode & 1) << 5 | (mode & 2) << 3));
      twin->setCpu(st);
      for (Snes* s : {twin->native, twin->interp}) {
        s->ram[0x2B] = k.counter;
        s->ram[0x1A1A] = uint8_t(k.busy);
        s->ram[0x1A1B] = uint8_t(k.busy >> 8);
        s->apu->outPorts[2] = k.port2;
      }
      ListingRun r = listing_runUntil(*twin, 0x84F003, 2000);
      ASSERT_EQ(r.fault, "");
      ASSERT_TRUE(r.reached);
      const Cpu& c = *twin->native->cpu;
      EXPECT_EQ(cpu_getFlags(&c) & 0x30, cpu_getFlags(&st) & 0x30);
      EXPECT_EQ(c.y, st.y);
      const uint8_t* in = twin->native->apu->inPorts;
      EXPECT_EQ(in[0] | in[1] << 8, st.y);
      EXPECT_EQ(in[2], k.newCounter);
      EXPECT_EQ(in[3], 0x41);
      EXPECT_EQ(twin->native->ram[0x2B], k.newCounter);
      EXPECT_EQ(word(0x1A1A), k.busyAfter);
      if (mode < 2) {
        EXPECT_EQ(c.x, k.triesLeft);
      }
    }
  }
}

// snd_data_index_next in both widths: a 16-bit step of the word $2E-$2F in mode 0 (the carry
// reaches $2F), of the byte $2E in mode 1, Y reloaded at a wrap.
TEST_F(GameSoundMachine, DataIndexStepsTheBankInEitherWidth) {
  setValues({{0x8481A7, 0x8000}});
  std::string error;
  ASSERT_TRUE(image.assemble(0x84F000, "JSR $81A2\nstop: BRA stop\n", {}, &error)) << error;
  struct Case {
    int mode;
    uint16_t y;
    uint8_t bank, above;
    uint16_t yAfter;
    uint8_t bankAfter, aboveAfter;
  };
  const Case cases[] = {
      {0, 0x1234, 0x86, 0x12, 0x1235, 0x86, 0x12}, {1, 0x1234, 0x86, 0x12, 0x1235, 0x86, 0x12},
      {0, 0xFFFF, 0x86, 0x12, 0x8000, 0x87, 0x12}, {1, 0xFFFF, 0x86, 0x12, 0x8000, 0x87, 0x12},
      {0, 0xFFFF, 0xFF, 0x12, 0x8000, 0x00, 0x13}, {1, 0xFFFF, 0xFF, 0x12, 0x8000, 0x00, 0x12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " Y $" << std::hex << k.y << " bank $" << int(k.bank));
    start();
    Cpu st = listing_callerState(0x84F000, 0, 0x80, 0, 0, k.y);
    cpu_setFlags(&st, uint8_t(k.mode ? 0x20 : 0x00));
    twin->setCpu(st);
    for (Snes* s : {twin->native, twin->interp}) {
      s->ram[0x2E] = k.bank;
      s->ram[0x2F] = k.above;
    }
    ListingRun r = listing_runUntil(*twin, 0x84F003, 100);
    ASSERT_EQ(r.fault, "");
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.steps - r.hooked, 1);  // the caller's JSR
    EXPECT_EQ(twin->native->cpu->y, k.yAfter);
    EXPECT_EQ(twin->native->ram[0x2E], k.bankAfter);
    EXPECT_EQ(twin->native->ram[0x2F], k.aboveAfter);
  }
}

// The cases decoded from the request and music tables at $84:8F1A-$8FB3: whatever the table
// bytes are, they decode memory-safely and the load-time report can name only the last one,
// whose stated range runs to $8FB4; each case runs as the interpreter would run those bytes.
TEST(GameSound, TableBytesDecodeAsTheirCasesWhateverTheyHold) {
  for (int seed = 1; seed <= 6; seed++) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RcImage image;
    std::mt19937 rng{uint32_t(seed)};
    std::vector<uint8_t> table(0x400);
    for (uint8_t& b : table) b = uint8_t(rng());
    if (seed == 1) table[0x3B3] = 0xEA;  // a one-byte instruction at $8FB3
    if (seed == 2) table[0x3B3] = 0xA9;  // LDA #, three bytes in mode 0
    image.put(0x848C00, table);
    RcManifests man = RcManifests::from(rc_manifest_84, 0x848C00, 0x848FFF, true);
    ASSERT_EQ(man.runs.size(), 52u);
    RcTwin twin(image, man);
    ASSERT_TRUE(twin.ok());
    if (seed == 1) {
      EXPECT_NE(twin.decodeLines.find("does not cover $84:8FB4"), std::string::npos) << twin.decodeLines;
      EXPECT_EQ(twin.decodeLines.find('\n'), twin.decodeLines.size() - 1) << "one line";
    } else if (seed == 2) {
      EXPECT_EQ(twin.decodeLines, "");
    } else {
      EXPECT_TRUE(twin.decodeLines.empty() || twin.decodeLines.find("$84:8FB4") != std::string::npos)
          << twin.decodeLines;
    }
    EXPECT_EQ(rc_caseCount(0x2123, rc_allModes), 52);
    for (const RcRun& run : man.runs) {
      Cpu st = rc_randomCpu(rng, 0, false);
      st.k = 0x84;
      st.pc = uint16_t(run.first);
      twin.fillRam(rng);
      twin.setCpu(st);
      RcTwin::Step s = twin.step();
      EXPECT_TRUE(s.hooked || st.intWanted) << std::hex << run.first;
      EXPECT_EQ(twin.compare(true), "") << std::hex << run.first;
    }
  }
}

}  // namespace
