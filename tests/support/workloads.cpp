#include "tests/support/workloads.h"

#include <cmath>
#include <cstdio>

#include "snes/dsp.h"
#include "snes/snes.h"
#include "src/rc_rt.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/digest.h"

namespace {

// `.db` lines for a run of bytes.
std::string dbLines(const std::vector<uint8_t>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i++) {
    char item[24];
    std::snprintf(item, sizeof item, "%s$%02X", i % 16 == 0 ? "        .db " : ", ", bytes[i]);
    out += item;
    if (i % 16 == 15 || i + 1 == bytes.size()) out += "\n";
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The sound program every workload uploads. It sets all 128 DSP registers from its table (the
// unit held in reset and muted meanwhile), then the final FLG and KON; from then on it either
// answers the main CPU's port writes at once (the port handshake) or bends
// every voice's pitch on each tick of timer 0 and, when keying is on, follows the frame count
// that the main CPU writes to port 0: a voice keyed off, keyed on again, voice 6's GAIN mode
// flipped. The voice keyed off at count 16k + 8 is keyed on again at 16k + 16.

const uint16_t kSpcBase = 0x0200;
const uint16_t kSpcDirectory = 0x0600;  // DIR $06

const char* kSpcDriver = R"(
        mov $f2, #$6c
        mov $f3, #$e0
        mov x, #$00
regs:   mov $f2, x
        mov a, !table+x
        mov $f3, a
        inc x
        cmp x, #$80
        bne regs
        mov $f2, #$6c
        mov a, !flg
        mov $f3, a
        mov $f2, #$4c
        mov a, !kon
        mov $f3, a
        mov $fa, #$20
        mov $f1, #$01
)";

// The set-up's two ways on: bending the pitches and keying voices by the frame count, or
// echoing port 0 back at once and counting on port 1 for as long as it runs.
const char* kSpcBend = R"(
main:   mov a, $fd
        beq main
        mov x, #$02
bend:   mov $f2, x
        mov a, $f3
        clrc
        adc a, #$13
        mov $f3, a
        mov a, x
        clrc
        adc a, #$10
        mov x, a
        cmp x, #$82
        bne bend
        mov a, !kon
        beq main
        mov a, $f4
        cmp a, $10
        beq main
        mov $10, a
        and a, #$3f
        cmp a, #$20
        bne keys
        mov $f2, #$67
        mov a, $f3
        eor a, #$40
        mov $f3, a
keys:   mov a, $10
        and a, #$0f
        beq keyOn
        cmp a, #$08
        bne main
        mov a, $10
        clrc
        adc a, #$10
        call voiceBit
        mov $f2, #$5c
        mov $f3, a
        bra main
keyOn:  mov $f2, #$5c
        mov $f3, #$00
        mov a, $10
        call voiceBit
        mov $f2, #$4c
        mov $f3, a
        bra main
voiceBit: lsr a
        lsr a
        lsr a
        lsr a
        and a, #$07
        mov y, a
        mov a, !bits+y
        ret
bits:   .db $01, $02, $04, $08, $10, $20, $40, $80
)";

const char* kSpcEcho = R"(
echo:   mov a, $f4
        mov $f4, a
        inc $11
        mov a, $11
        mov $f5, a
        bra echo
)";

// The register file in register order: per voice volume, pitch, sample, ADSR1 (voices 0-3 ADSR,
// 4-7 GAIN), ADSR2, GAIN (direct, linear increase, bent increase, exponential decrease after
// the flip), and in columns C, D and F the global registers and the FIR taps.
std::vector<uint8_t> spcRegisters() {
  const uint8_t volL[8] = {0x28, 0xF0, 0x20, 0x18, 0x30, 0xE0, 0x14, 0x3F};
  const uint8_t volR[8] = {0x18, 0x20, 0xE8, 0x28, 0x10, 0x20, 0x2C, 0x08};
  const uint8_t adsr1[8] = {0x8F, 0xCA, 0xB5, 0xFF, 0x0F, 0x4A, 0x35, 0x7F};
  const uint8_t adsr2[8] = {0xE0, 0xA7, 0x5B, 0x3F, 0xE8, 0x71, 0xC4, 0x1D};
  const uint8_t gain[8] = {0x40, 0x9C, 0xBE, 0xDF, 0x7F, 0xC8, 0xF0, 0xE4};
  // MVOL L/R, EVOL L/R, KON, KOF, FLG (reset and mute until the end), ENDX
  const uint8_t columnC[8] = {0x7F, 0x7F, 0x40, 0xC0, 0x00, 0x00, 0xE0, 0x00};
  // EFB, unused, PMON, NON, EON, DIR, ESA, EDL
  const uint8_t columnD[8] = {0x50, 0x00, 0xAA, 0x20, 0x7E, uint8_t(kSpcDirectory >> 8), 0x80, 0x04};
  const uint8_t fir[8] = {0x0C, 0x21, 0x2B, 0x2B, 0x13, 0xFE, 0xF3, 0xF9};
  std::vector<uint8_t> regs(0x80, 0);
  for (int v = 0; v < 8; v++) {
    uint8_t* r = regs.data() + v * 16;
    r[0x0] = volL[v];
    r[0x1] = volR[v];
    r[0x2] = uint8_t(0x11 * v);
    r[0x3] = uint8_t(0x0C + v);
    r[0x4] = uint8_t(v & 3);
    r[0x5] = adsr1[v];
    r[0x6] = adsr2[v];
    r[0x7] = gain[v];
    r[0xC] = columnC[v];
    r[0xD] = columnD[v];
    r[0xF] = fir[v];
  }
  return regs;
}

// Four samples: looped from the start, looped from the third block, a short loop, and one that
// ends without a loop (its voices fall silent until keyed on again).
void spcSamples(std::vector<uint8_t>* directory, std::vector<uint8_t>* data, uint16_t dataAdr) {
  struct Sample {
    int blocks;
    int loopBlock;  // -1: ends without a loop
    uint8_t shift;
  };
  const Sample samples[4] = {{4, 0, 0xB0}, {6, 2, 0xA0}, {3, 0, 0xC0}, {5, -1, 0xB0}};
  uint32_t seed = 12345;
  for (const Sample& s : samples) {
    uint16_t start = uint16_t(dataAdr + data->size());
    uint16_t loop = uint16_t(start + 9 * (s.loopBlock < 0 ? 0 : s.loopBlock));
    for (uint16_t adr : {start, loop}) {
      directory->push_back(uint8_t(adr));
      directory->push_back(uint8_t(adr >> 8));
    }
    for (int b = 0; b < s.blocks; b++) {
      bool last = b == s.blocks - 1;
      uint8_t flags = last ? (s.loopBlock < 0 ? 0x01 : 0x03) : 0x00;
      data->push_back(uint8_t(s.shift | (b & 3) << 2 | flags));
      for (int k = 0; k < 8; k++) {
        seed = seed * 1103515245u + 12345u;
        data->push_back(uint8_t(seed >> 16));
      }
    }
  }
}

// The bytes uploaded to $0200: the driver with its register table and final FLG and KON, then
// the sample directory at $0600 and the samples.
std::vector<uint8_t> spcBlock(bool playing, std::string* error, const char* loop = kSpcBend) {
  std::string source = std::string(kSpcDriver) + loop;
  source += "table:\n" + dbLines(spcRegisters());
  source += playing ? "flg:    .db $1a\nkon:    .db $ff\n" : "flg:    .db $e0\nkon:    .db $00\n";
  SpcAsmOutput out;
  if (!spcAsm(source, kSpcBase, &out)) {
    *error = "sound program: " + out.error;
    return {};
  }
  std::vector<uint8_t> block = out.bytes;
  if (block.size() > size_t(kSpcDirectory - kSpcBase)) {
    *error = "sound program runs into its sample directory";
    return {};
  }
  block.resize(kSpcDirectory - kSpcBase, 0);
  std::vector<uint8_t> directory, data;
  spcSamples(&directory, &data, uint16_t(kSpcDirectory + 16));
  block.insert(block.end(), directory.begin(), directory.end());
  block.insert(block.end(), data.begin(), data.end());
  return block;
}

// The main CPU's side of the boot ROM's transfer protocol: one block to $0200, then a jump
// there. Entered with JSL in any widths; DB must reach the system registers.
std::string spcUploadSource(const std::vector<uint8_t>& block) {
  std::string s =
      "spcUpload: PHP\n"
      "        SEP #$20\n"
      "        REP #$10\n"
      "        LDA #$AA\n"
      "iplWait: CMP $2140\n"
      "        BNE iplWait\n"
      "        LDA #$BB\n"
      "iplWait2: CMP $2141\n"
      "        BNE iplWait2\n"
      "        LDY #$0200\n"
      "        STY $2142\n"
      "        LDA #$01\n"
      "        STA $2141\n"
      "        LDA #$CC\n"
      "        STA $2140\n"
      "iplStart: CMP $2140\n"
      "        BNE iplStart\n"
      "        LDX #$0000\n"
      "iplByte: LDA >spcBlock,X\n"
      "        STA $2141\n"
      "        TXA\n"
      "        STA $2140\n"
      "iplEcho: CMP $2140\n"
      "        BNE iplEcho\n"
      "        INX\n"
      "        CPX #spcBlockEnd-spcBlock\n"
      "        BNE iplByte\n"
      "        STY $2142\n"
      "        STZ $2141\n"
      "        INC A\n"
      "        INC A\n"
      "        STA $2140\n"
      "iplJump: CMP $2140\n"
      "        BNE iplJump\n"
      "        PLP\n"
      "        RTL\n"
      "spcBlock:\n";
  s += dbLines(block);
  s += "spcBlockEnd:\n";
  return s;
}

// Assembles a listing into the image at org.
bool putListing(RcImage* image, uint32_t org, const std::string& source, std::string* error) {
  std::string message;
  if (!image->assemble(org, source, AsmWidths{}, &message)) {
    *error = message;
    return false;
  }
  return true;
}

// The start of both scenes at $80:8000, which the reset vector enters through $00:8000: the
// entries of the vectors, native mode, the stack at $1FFF, direct page 0, DB $80, the sound
// program running and the screen blanked.
const char* kSceneStart = R"(
reset:  JML start
nmi:    JML nmiFast
irq:    JML irqFast
start:  SEI
        CLC
        XCE
        REP #$30
        LDA #$1FFF
        TCS
        LDA #$0000
        TCD
        SEP #$20
        PHK
        PLB
        JSL spcUpload
        LDA #$80
        STA $2100
)";

// The handlers' entry, at each "SAVE" line of a listing: every register saved, DB $80, A 8-bit.
std::string withRegisterSaves(std::string source) {
  const std::string mark = "        SAVE\n";
  const std::string save =
      "        REP #$30\n        PHA\n        PHX\n        PHY\n        PHB\n"
      "        PHK\n        PLB\n        SEP #$20\n";
  for (size_t at = source.find(mark); at != std::string::npos; at = source.find(mark, at + save.size())) {
    source.replace(at, mark.size(), save);
  }
  return source;
}

void setSceneVectors(RcImage* image) {
  image->setVector(0xFFFC, 0x8000);
  image->setVector(0xFFEA, uint16_t(image->label("nmi")));
  image->setVector(0xFFEE, uint16_t(image->label("irq")));
}

// ---------------------------------------------------------------------------------------------
// The picture scene

// Both scenes that draw: video memory from banks $81 and $82, the palette from "palette".
const char* kVideoUpload = R"(
        LDA #$01
        STA $420D
        LDA #$80
        STA $2115
        LDX #$0000
        STX $2116
        LDX #$1801
        STX $4300
        LDA #$81
        JSR vramHalf
        LDA #$82
        JSR vramHalf
        STZ $2121
        LDX #$2200
        STX $4300
        LDX #palette
        STX $4302
        LDA #$80
        STA $4304
        LDX #$0200
        STX $4305
        LDA #$01
        STA $420B
)";

const char* kVramHalf = R"(
vramHalf: STA $4304
        LDX #$8000
        STX $4302
        STX $4305
        LDA #$01
        STA $420B
        RTS
)";

const char* kPictureMain = R"(
        REP #$30
        LDA #$021F
        LDX #oamInit
        LDY #$2000
        MVN $80,$7E
        SEP #$20
        PHK
        PLB
        LDA #$21
        STA $03
        LDX #$0000
regs:   LDA setup,X
        CMP #$FF
        BEQ regsDone
        STA $02
        LDA setup+1,X
        STA ($02)
        INX
        INX
        BRA regs
regsDone: LDX #$0000
hdma:   LDA hdmaSetup,X
        STA $4300,X
        INX
        CPX #$0060
        BNE hdma
        LDA #$3F
        STA $420C
        LDX #$0028
        STX $4209
        LDA #$A1
        STA $4200
        LDA #$0F
        STA $2100
        CLI
main:   LDX #$0000
move:   LDA $7E2000,X
        CLC
        ADC >speeds,X
        STA $7E2000,X
        LDA $7E2001,X
        CLC
        ADC >speeds+1,X
        STA $7E2001,X
        INX
        INX
        INX
        INX
        CPX #$0200
        BNE move
        REP #$20
        LDA $20
        AND #$001F
        TAX
        SEP #$20
        LDA $7E2200,X
        EOR #$AA
        STA $7E2200,X
wait:   WAI
        LDA $30
        BEQ wait
        STZ $30
        BRA main
; the frame count shifted right by Y, in 16-bit A
frameField: REP #$20
        LDA $20
fieldShift: LSR A
        DEY
        BNE fieldShift
        RTS
        .a8
)";

// The Mode 7 plane's centre (frame count, 112) and its scrolls (twice the frame count
// across, its complement down), from the frame count at $20 (A 8-bit).
const char* kMode7Place = R"(
        LDA $20
        STA $211F
        STZ $211F
        LDA #$70
        STA $2120
        STZ $2120
        LDA $20
        ASL A
        STA $210D
        LDA $21
        AND #$03
        STA $210D
        LDA $20
        EOR #$FF
        STA $210E
        STZ $210E
)";

const char* kPictureHandlers = R"(
nmiFast:
        SAVE
        LDA $4210
        STZ $2102
        STZ $2103
        LDX #$0400
        STX $4360
        LDX #$2000
        STX $4362
        LDA #$7E
        STA $4364
        LDX #$0220
        STX $4365
        LDA #$40
        STA $420B
        REP #$20
        INC $20
        LDA $20
        AND #$003F
        STA $22
        ASL A
        ASL A
        CLC
        ADC $22
        CLC
        ADC #matrixAB
        STA $4312
        CLC
        ADC #matrixCD-matrixAB
        STA $4322
        LDA $20
        AND #$00FF
        STA $22
        ASL A
        CLC
        ADC $22
        CLC
        ADC #scrollTable
        STA $4332
        CLC
        ADC #windowTable-scrollTable
        STA $4342
        LDA $20
        AND #$0007
        STA $22
        ASL A
        ASL A
        ASL A
        SEC
        SBC $22
        CLC
        ADC #colourTables
        STA $4352
        LDY #$0004
        JSR frameField
        AND #$0007
        TAX
        SEP #$20
        LDA obsel,X
        STA $2101
        LDY #$0005
        JSR frameField
        AND #$0003
        TAX
        SEP #$20
        LDA cgwsel,X
        STA $2130
        LDA cgadsub,X
        STA $2131
        LDY #$0006
        JSR frameField
        AND #$0003
        TAX
        SEP #$20
        LDA m7sel,X
        STA $211A
)";

const char* kPictureHandlersEnd = R"(
        LDX $4218
        STX $26
        LDA #$01
        STA $30
        BRA handlerOut
irqFast:
        SAVE
        LDA $4211
        INC $24
        LDA $24
        STA $2111
        STZ $2111
        LDA $20
        STA $2112
        STZ $2112
handlerOut: REP #$30
        PLB
        PLY
        PLX
        PLA
        RTI
; (register, value) pairs for $21xx, ended by $FF
setup:  .db $01, $02, $05, $09, $06, $00, $07, $71, $08, $78, $09, $7C, $0A, $00
        .db $0B, $54, $0C, $06, $0F, $30, $0F, $00, $10, $10, $10, $00
        .db $11, $00, $11, $00, $12, $08, $12, $00, $1A, $00
        .db $1B, $00, $1B, $01, $1C, $00, $1C, $00, $1D, $00, $1D, $00, $1E, $00, $1E, $01
        .db $23, $3A, $24, $0B, $25, $B3, $26, $20, $27, $E0, $28, $40, $29, $C0, $2A, $1B
        .db $2B, $06, $2C, $17, $2D, $06, $2E, $13, $2F, $02, $30, $12, $31, $63, $32, $E8
        .db $33, $00, $FF
; sprite size pairs 0-5 (then 1 and 4), tiles at $4000
obsel:  .db $02, $22, $42, $62, $82, $A2, $22, $82
cgwsel: .db $02, $12, $22, $00
cgadsub: .db $63, $A1, $3F, $D5
; Mode 7: the plane repeated, filled with character 0 outside, flipped both ways, transparent
; outside
m7sel:  .db $00, $C0, $03, $80
)";

uint32_t g_rng = 1;
uint8_t nextByte() {
  g_rng = g_rng * 1103515245u + 12345u;
  return uint8_t(g_rng >> 16);
}

std::vector<uint8_t> randomBytes(size_t n) {
  std::vector<uint8_t> out(n);
  for (uint8_t& b : out) b = nextByte();
  return out;
}

int16_t clampWord(double v) { return int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The tables in bank $83. A direct table gives every line its own one-line entry, and holds
// more lines than a frame has, so that the NMI can start it further on in each frame.
// The register bytes $43x0-$43xF of HDMA channels 0-5: the mode, the matrix halves, BG2's H
// scroll, window 1 and (indirect) the fixed colour, all with tables in bank $83.
std::string hdmaSetup() {
  struct Channel {
    uint8_t control, reg;
    const char* table;
  };
  const Channel channels[6] = {{0x00, 0x05, "modeTable"},   {0x03, 0x1B, "matrixAB"},
                               {0x03, 0x1D, "matrixCD"},    {0x02, 0x0F, "scrollTable"},
                               {0x01, 0x26, "windowTable"}, {0x40, 0x32, "colourTables"}};
  std::string s = "hdmaSetup:\n";
  for (const Channel& c : channels) {
    char line[160];
    const uint8_t indirectBank = (c.control & 0x40) ? 0x83 : 0x00;
    std::snprintf(line, sizeof line, "        .db $%02X, $%02X\n        .dw %s\n        .db $83, 0, 0, $%02X\n%s",
                  c.control, c.reg, c.table, indirectBank, dbLines(std::vector<uint8_t>(8, 0)).c_str());
    s += line;
  }
  return s;
}

std::string pictureTables() {
  const double pi = 3.14159265358979323846;
  std::string s = "        .org $838000\nmodeTable: .db 79, $09, 1, $07, 0\n";
  std::vector<uint8_t> ab, cd;
  for (int i = 0; i < 225 + 64; i++) {
    int line = i % 225;
    double scale = 256.0 * 96.0 / (line / 2.0 + 48.0);
    double angle = 2.0 * pi * 3.0 * i / 289.0;
    int16_t a = clampWord(scale * std::cos(angle)), b = clampWord(scale * std::sin(angle));
    int16_t c = int16_t(-b), d = a;
    for (int16_t w : {a, b}) {
      if (ab.size() % 5 == 0) ab.push_back(0x81);
      ab.push_back(uint8_t(w));
      ab.push_back(uint8_t(uint16_t(w) >> 8));
    }
    for (int16_t w : {c, d}) {
      if (cd.size() % 5 == 0) cd.push_back(0x81);
      cd.push_back(uint8_t(w));
      cd.push_back(uint8_t(uint16_t(w) >> 8));
    }
  }
  std::vector<uint8_t> scroll, window;
  for (int i = 0; i < 225 + 256; i++) {
    int x = int(64.0 * std::sin(2.0 * pi * i / 64.0)) + i / 2;
    scroll.insert(scroll.end(), {0x81, uint8_t(x), uint8_t((x >> 8) & 3)});
    int r = int(100.0 * std::fabs(std::sin(pi * i / 240.0)));
    window.insert(window.end(), {0x81, uint8_t(128 - r), uint8_t(127 + r)});
  }
  // Eight indirect tables (two runs of repeated lines each) into one gradient, one per frame.
  std::vector<uint8_t> colours;
  for (int i = 0; i < 225 + 64; i++) colours.push_back(uint8_t((0x20 << (i % 3)) | ((i / 7) & 0x1F)));
  std::string indirect = "colourTables:\n";
  for (int k = 0; k < 8; k++) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "        .db $F0\n        .dw colours+%d\n        .db $F1\n        .dw colours+%d\n        .db 0\n",
                  k * 8, k * 8 + 112);
    indirect += line;
  }
  s += "matrixAB:\n" + dbLines(ab) + "matrixCD:\n" + dbLines(cd) + "scrollTable:\n" + dbLines(scroll) +
       "windowTable:\n" + dbLines(window) + indirect + "colours:\n" + dbLines(colours);
  return s;
}

// Video memory: Mode 7's map and characters in the first 32 KiB, then characters with many
// clear pixels and three tilemaps.
void putSceneVram(RcImage* image) {
  std::vector<uint8_t> vram(0x10000);
  for (size_t i = 0; i < vram.size(); i++) {
    uint8_t r = nextByte();
    if (i < 0x8000) vram[i] = (i & 1) && (r & 0x30) == 0 ? 0 : r;
    else if (i < 0xE000) vram[i] = uint8_t(r & nextByte());
    else vram[i] = (i & 1) ? uint8_t(r & 0xE7) : r;
  }
  image->put(0x818000, std::vector<uint8_t>(vram.begin(), vram.begin() + 0x8000));
  image->put(0x828000, std::vector<uint8_t>(vram.begin() + 0x8000, vram.end()));
}

bool buildPicture(Workload* w, std::string* error) {
  g_rng = 2024;
  // Sprites: x, y, tile, attributes, then the 32 bytes of X high bits and size bits.
  std::vector<uint8_t> oam = randomBytes(544);
  for (int n = 0; n < 128; n++) oam[size_t(4 * n + 1)] = uint8_t(nextByte() % 224);
  std::vector<uint8_t> speeds(512, 0);
  for (int n = 0; n < 128; n++) {
    speeds[size_t(4 * n)] = uint8_t(int(nextByte() % 7) - 3);
    speeds[size_t(4 * n + 1)] = uint8_t(int(nextByte() % 5) - 2);
  }
  std::vector<uint8_t> palette = randomBytes(512);
  for (size_t i = 1; i < palette.size(); i += 2) palette[i] &= 0x7F;
  std::vector<uint8_t> block = spcBlock(false, error);
  if (block.empty()) return false;
  const std::string handlers = std::string(kPictureHandlers) + kMode7Place + kPictureHandlersEnd;
  std::string source = std::string(kSceneStart) + kVideoUpload +
                       withRegisterSaves(std::string(kPictureMain) + kVramHalf + handlers) +
                       "palette:\n" + dbLines(palette) +
                       "oamInit:\n" + dbLines(oam) + "speeds:\n" + dbLines(speeds) + hdmaSetup() +
                       spcUploadSource(block) + pictureTables();
  if (!putListing(&w->image, 0x808000, source, error)) return false;
  putSceneVram(&w->image);
  setSceneVectors(&w->image);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The sound scene: the screen blanked, the CPU waiting in WAI, its NMI telling the driver the
// frame count.

const char* kSoundMain = R"(
        LDA #$81
        STA $4200
main:   WAI
        BRA main
irqFast: RTI
nmiFast: PHA
        LDA $4210
        INC $20
        LDA $20
        STA $2140
        PLA
        RTI
)";

bool buildSound(Workload* w, std::string* error) {
  std::vector<uint8_t> block = spcBlock(true, error);
  if (block.empty()) return false;
  std::string source = std::string(kSceneStart) + kSoundMain + spcUploadSource(block);
  if (!putListing(&w->image, 0x808000, source, error)) return false;
  setSceneVectors(&w->image);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The quiet screen: the display on with sprites enabled on the main screen, but every sprite
// below the picture and no background shown, so each line is the backdrop alone. The NMI
// sends the sprite table by DMA and steps the backdrop colour; in between the CPU waits in
// WAI, or (the variant) spins in a branch to itself.

// The start of both scenes with sprites: the sprite table copied from "oamInit" to $7E:2000,
// 8x8 and 16x16 sprites; then `layers` (the mode and the main screen's layers), no colour
// math, NMI on and the display lit.
std::string spriteSceneMain(const char* layers) {
  return std::string(R"(
        REP #$30
        LDA #$021F
        LDX #oamInit
        LDY #$2000
        MVN $80,$7E
        SEP #$20
        PHK
        PLB
        LDA #$02
        STA $2101
)") + layers + R"(
        STZ $212D
        STZ $2130
        STZ $2131
        LDA #$81
        STA $4200
        LDA #$0F
        STA $2100
)";
}

const char* kBackdropWait = R"(
main:   WAI
        BRA main
)";

const char* kBackdropSpin = R"(
main:   BRA main
)";

// The NMI's start in both scenes with sprites: the sprite table sent from $7E:2000 by DMA
// channel 0, and the frame count at $20 stepped (A 16-bit after it).
const char* kSpriteSceneNmi = R"(
irqFast: RTI
nmiFast:
        SAVE
        LDA $4210
        STZ $2102
        STZ $2103
        LDX #$0400
        STX $4300
        LDX #$2000
        STX $4302
        LDA #$7E
        STA $4304
        LDX #$0220
        STX $4305
        LDA #$01
        STA $420B
        REP #$20
        INC $20
)";

const char* kBackdropHandlers = R"(
        SEP #$20
        STZ $2121
        LDA $20
        STA $2122
        LDA $21
        AND #$7F
        STA $2122
        REP #$30
        PLB
        PLY
        PLX
        PLA
        RTI
)";

// A sprite table whose first `shown` sprites are on the picture (at random places, small) and
// whose others wait at line 240, below it.
std::vector<uint8_t> spriteTable(int shown) {
  std::vector<uint8_t> oam(544, 0);
  for (int n = 0; n < 128; n++) {
    bool on = n < shown;
    oam[size_t(4 * n)] = on ? nextByte() : 0;
    oam[size_t(4 * n + 1)] = on ? uint8_t(16 + nextByte() % 192) : 240;
    oam[size_t(4 * n + 2)] = on ? nextByte() : 0;
    oam[size_t(4 * n + 3)] = on ? uint8_t(0x30 | (nextByte() & 0x0E)) : 0;
  }
  return oam;
}

bool buildBackdrop(Workload* w, bool spin, std::string* error) {
  g_rng = 77;
  std::vector<uint8_t> block = spcBlock(false, error);
  if (block.empty()) return false;
  const char* layers = "        LDA #$01\n        STA $2105\n        LDA #$10\n        STA $212C";
  std::string source = std::string(kSceneStart) + spriteSceneMain(layers) + (spin ? kBackdropSpin : kBackdropWait) +
                       withRegisterSaves(std::string(kSpriteSceneNmi) + kBackdropHandlers) + "oamInit:\n" + dbLines(spriteTable(0)) +
                       spcUploadSource(block);
  if (!putListing(&w->image, 0x808000, source, error)) return false;
  setSceneVectors(&w->image);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The Mode 7 scene: one layer, the plane turning and scaling from frame to frame (the matrix,
// centre and scroll written by the NMI), eight sprites moving over it, no colour math; the CPU
// waits in WAI.



const char* kMode7Handlers = R"(
        LDA $20
        AND #$003F
        ASL A
        ASL A
        ASL A
        TAX
        SEP #$20
        LDA >matrix,X
        STA $211B
        LDA >matrix+1,X
        STA $211B
        LDA >matrix+2,X
        STA $211C
        LDA >matrix+3,X
        STA $211C
        LDA >matrix+4,X
        STA $211D
        LDA >matrix+5,X
        STA $211D
        LDA >matrix+6,X
        STA $211E
        LDA >matrix+7,X
        STA $211E
)";

const char* kMode7HandlersEnd = R"(
        LDX #$0000
step:   LDA $7E2000,X
        INC A
        STA $7E2000,X
        LDA $7E2001,X
        DEC A
        STA $7E2001,X
        INX
        INX
        INX
        INX
        CPX #$0020
        BNE step
        REP #$30
        PLB
        PLY
        PLX
        PLA
        RTI
)";

// A, B, C, D for 64 turns of the plane, scaled between 0.75 and 1.25.
std::vector<uint8_t> mode7Matrices() {
  const double pi = 3.14159265358979323846;
  std::vector<uint8_t> out;
  for (int i = 0; i < 64; i++) {
    double angle = 2.0 * pi * i / 64.0;
    double scale = 256.0 * (1.0 + 0.25 * std::sin(angle * 2.0));
    int16_t a = clampWord(scale * std::cos(angle)), b = clampWord(scale * std::sin(angle));
    for (int16_t v : {a, b, int16_t(-b), a}) {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(uint16_t(v) >> 8));
    }
  }
  return out;
}

// The plane as a game's floor would be: a map of 128 x 128 tiles laid in diagonal bands of
// sixteen tiles, each tile a square of one colour with a rim of another; in the video
// memory's first 32 KiB, the map in the low bytes and the characters in the high ones.
void putMode7Plane(RcImage* image) {
  std::vector<uint8_t> plane(0x8000);
  for (int i = 0; i < 0x4000; i++) {
    int x = i & 127, y = i >> 7;
    plane[size_t(2 * i)] = uint8_t(((x >> 2) + (y >> 2)) & 15);
    int tile = i >> 6, px = i & 7, py = (i >> 3) & 7;
    bool rim = px == 0 || py == 0;
    plane[size_t(2 * i + 1)] = uint8_t(rim ? 1 + tile % 7 : 16 + tile * 13 % 224);
  }
  image->put(0x818000, plane);
}

bool buildMode7(Workload* w, std::string* error) {
  g_rng = 707;
  std::vector<uint8_t> palette = randomBytes(512);
  for (size_t i = 1; i < palette.size(); i += 2) palette[i] &= 0x7F;
  std::vector<uint8_t> block = spcBlock(false, error);
  if (block.empty()) return false;
  const char* layers = "        LDA #$07\n        STA $2105\n        STZ $211A\n        LDA #$11\n        STA $212C";
  const std::string handlers = std::string(kSpriteSceneNmi) + kMode7Handlers + kMode7Place + kMode7HandlersEnd;
  std::string source = std::string(kSceneStart) + kVideoUpload + spriteSceneMain(layers) + kBackdropWait +
                       kVramHalf + withRegisterSaves(handlers) + "palette:\n" + dbLines(palette) + "oamInit:\n" +
                       dbLines(spriteTable(8)) + "matrix:\n" + dbLines(mode7Matrices()) + spcUploadSource(block);
  if (!putListing(&w->image, 0x808000, source, error)) return false;
  putSceneVram(&w->image);
  putMode7Plane(&w->image);
  setSceneVectors(&w->image);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The port handshake: the screen blanked, the main CPU writing a count to port 0 and polling
// until the sound CPU's echo of it comes back, the sound CPU echoing and counting on port 1
// without a pause.

const char* kHandshakeMain = R"(
        LDA #$81
        STA $4200
main:   INC $20
        LDA $20
        STA $2140
poll:   CMP $2140
        BNE poll
        LDA $2141
        STA $22
        BRA main
irqFast: RTI
nmiFast: PHA
        LDA $4210
        PLA
        RTI
)";

bool buildHandshake(Workload* w, std::string* error) {
  std::vector<uint8_t> block = spcBlock(false, error, kSpcEcho);
  if (block.empty()) return false;
  std::string source = std::string(kSceneStart) + kHandshakeMain + spcUploadSource(block);
  if (!putListing(&w->image, 0x808000, source, error)) return false;
  setSceneVectors(&w->image);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The CPU-heavy program. Bank $00's reset code shows the same ROM as $80:8000, so the program
// lives further up; the sound registers are set once from $80:A000, outside the manifest.

const char* kCpuReset =
    "        SEI\n"
    "        CLC\n"
    "        XCE\n"
    "        REP #$30\n"
    "        LDA #$1FFF\n"
    "        TCS\n"
    "        JSL $80A000\n"
    "        JML $809000\n";

const char* kCpuMain =
    "        REP #$30\n"
    "        LDA #$0000\n"
    "        TCD\n"
    "        PEA $7E7E\n"
    "        PLB\n"
    "        PLB\n"
    "outer:  LDX #$0000\n"
    "sum:    LDA $2000,X\n"
    "        CLC\n"
    "        ADC #$0123\n"
    "        STA $2000,X\n"
    "        EOR $2080,X\n"
    "        STA $2080,X\n"
    "        INX\n"
    "        INX\n"
    "        CPX #$0080\n"
    "        BNE sum\n"
    "        LDA #$00FF\n"
    "        LDX #$2000\n"
    "        LDY #$3000\n"
    "        MVN $7E,$7E\n"
    "        LDX #$0000\n"
    "copy:   LDA $3000,X\n"
    "        STA $3100,X\n"
    "        INX\n"
    "        INX\n"
    "        CPX #$0100\n"
    "        BNE copy\n"
    "        JSR $9400\n"
    "        JSR $9400\n"
    "wideEnd: SEP #$20\n"
    "narrow:  LDA $10\n"
    "        INC A\n"
    "        STA $10\n"
    "        BPL pos\n"
    "        LDA #$00\n"
    "        STA $10\n"
    "pos:    REP #$20\n"
    "        BRA outer\n";

const char* kCpuSub =
    "        LDA $12\n"
    "        ASL A\n"
    "        ADC $14\n"
    "        STA $12\n"
    "        LDY #$0010\n"
    "wait:   DEY\n"
    "        BNE wait\n"
    "        RTS\n";

bool buildCpu(Workload* w, std::string* error) {
  std::vector<uint8_t> block = spcBlock(false, error);
  if (block.empty()) return false;
  AsmWidths wide{false, false};
  std::string message;
  if (!w->image.assemble(0x008000, kCpuReset, {}, &message) || !w->image.assemble(0x809000, kCpuMain, wide, &message) ||
      !w->image.assemble(0x809400, kCpuSub, wide, &message) ||
      !w->image.assemble(0x80A000, spcUploadSource(block), {}, &message)) {
    *error = message;
    return false;
  }
  w->image.setVector(0xFFFC, 0x8000);
  const RcImage& image = w->image;
  w->manifests.run(0x809000, 0, 0, image.label("wideEnd"))
      .run(image.label("narrow"), 1, 0, image.label("pos"))  // the REP at pos runs in 8-bit A
      .run(image.label("pos") + 2, 0, 1)
      .run(0x809400, 0, 8);
  return true;
}

}  // namespace

bool workload_build(WorkloadKind kind, Workload* out, std::string* error) {
  out->kind = kind;
  out->image = RcImage();
  out->manifests = RcManifests();
  switch (kind) {
    case workload_picture: out->name = "picture"; return buildPicture(out, error);
    case workload_sound: out->name = "sound"; return buildSound(out, error);
    case workload_cpu: out->name = "cpu"; return buildCpu(out, error);
    case workload_backdrop: out->name = "backdrop"; return buildBackdrop(out, false, error);
    case workload_backdropSpin: out->name = "backdrop-spin"; return buildBackdrop(out, true, error);
    case workload_mode7: out->name = "mode7"; return buildMode7(out, error);
    case workload_handshake: out->name = "handshake"; return buildHandshake(out, error);
  }
  *error = "no such workload";
  return false;
}

Snes* workload_console(const Workload& workload, bool recompiled, std::string* error) {
  Snes* snes = console_newSnes(workload.image.bytes);
  if (snes == nullptr) {
    *error = "the image does not load";
    return nullptr;
  }
  if (recompiled) {
    std::string lines = workload.manifests.decode(snes->cart);
    if (!lines.empty()) {
      *error = "decoder: " + lines;
      snes_free(snes);
      return nullptr;
    }
  }
  return snes;
}

void workload_runFrame(Snes* snes, uint32_t frame, CpuExecHook hook) {
  for (int button = 0; button < 12; button++) {
    snes_setButtonState(snes, 1, button, ((frame * 7 + uint32_t(button) * 3) % 5) < 2);
    snes_setButtonState(snes, 2, button, ((frame + uint32_t(button)) & 3) == 0);
  }
  runFrame(snes, hook);
}

WorkloadDigest workload_digest(Snes* snes, int frames, CpuExecHook hook) {
  WorkloadDigest d{digest_basis, digest_basis, digest_basis};
  std::vector<uint8_t> pixels(ppu_frameSize);
  const Dsp* dsp = snes->apu->dsp;
  uint16_t heard = dsp->sampleOffset;
  for (int f = 0; f < frames; f++) {
    workload_runFrame(snes, uint32_t(f), hook);
    snes_setPixels(snes, pixels.data());
    digest_mixBytes(&d.picture, pixels.data(), pixels.size());
    // The stereo frames this frame added to the ring, oldest first.
    int fresh = uint16_t(dsp->sampleOffset - heard);
    digest_mixBytes(&d.sound, reinterpret_cast<const uint8_t*>(&fresh), sizeof fresh);
    for (int i = fresh > 1024 ? fresh - 1024 : 0; i < fresh; i++) {
      const int16_t* frame = dsp->sampleBuffer + ((heard + i) & 0x3FF) * 2;
      digest_mixBytes(&d.sound, reinterpret_cast<const uint8_t*>(frame), 2 * sizeof(int16_t));
    }
    heard = dsp->sampleOffset;
  }
  std::vector<uint8_t> state(size_t(snes_saveState(snes, nullptr)));
  snes_saveState(snes, state.data());
  digest_mixBytes(&d.state, state.data(), state.size());
  return d;
}
