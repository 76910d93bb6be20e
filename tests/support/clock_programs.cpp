#include "tests/support/clock_programs.h"

#include <cstdio>
#include <memory>
#include <random>

#include "snes/snes.h"
#include "tests/support/asm65816.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/digest.h"

namespace {

// The sound program: plays one looped sample on voice 0 (this set-up), then echoes port 0 to
// port 1 and sums timer 0's counter into port 2 (kSpcEcho). The sample directory follows at
// $0300.
const char* kSpcSetup =
    "        mov $f1, #$00\n"
    "        mov $fa, #$20\n"
    "        mov $f1, #$01\n"
    "        mov $f2, #$5d\n"
    "        mov $f3, #$03\n"
    "        mov $f2, #$04\n"
    "        mov $f3, #$00\n"
    "        mov $f2, #$00\n"
    "        mov $f3, #$40\n"
    "        mov $f2, #$01\n"
    "        mov $f3, #$40\n"
    "        mov $f2, #$02\n"
    "        mov $f3, #$00\n"
    "        mov $f2, #$03\n"
    "        mov $f3, #$10\n"
    "        mov $f2, #$05\n"
    "        mov $f3, #$8f\n"
    "        mov $f2, #$06\n"
    "        mov $f3, #$e0\n"
    "        mov $f2, #$0c\n"
    "        mov $f3, #$7f\n"
    "        mov $f2, #$1c\n"
    "        mov $f3, #$7f\n"
    "        mov $f2, #$6c\n"
    "        mov $f3, #$20\n"
    "        mov $f2, #$4c\n"
    "        mov $f3, #$01\n";

const char* kSpcEcho =
    "loop:   mov a, $f4\n"
    "        mov $f5, a\n"
    "        mov a, $fd\n"
    "        clrc\n"
    "        adc a, $02\n"
    "        mov $02, a\n"
    "        mov $f6, a\n"
    "        bra loop\n";

// Directory entry 0 at $0300 (start and loop $0304), then one looping BRR block.
const uint8_t kSpcSample[] = {0x04, 0x03, 0x04, 0x03, 0xC3, 0x17, 0xF0, 0x7F, 0x80, 0x12, 0x34, 0x56, 0x78};

}  // namespace

const char* const kClockNativeStart =
    "start:  SEI\n"
    "        CLC\n"
    "        XCE\n"
    "        REP #$30\n"
    "        LDA #$1FFF\n"
    "        TCS\n"
    "        LDA #$0000\n"
    "        TCD\n";

const char* const kClockLogCounters =
    "        LDA $2137\n"
    "        LDX $10\n"
    "        LDA $213C\n"
    "        STA $7E4000,X\n"
    "        LDA $213C\n"
    "        STA $7E4001,X\n"
    "        LDA $213D\n"
    "        STA $7E4002,X\n"
    "        LDA $213D\n"
    "        STA $7E4003,X\n"
    "        INX\n"
    "        INX\n"
    "        INX\n"
    "        INX\n";

void clock_putProgram(std::vector<uint8_t>& image, const ConsoleImage& layout, const AsmProgram& prog) {
  for (const AsmSegment& seg : prog.segments())
    for (size_t i = 0; i < seg.bytes.size(); i++) console_put(image, layout, seg.addressOf(i), {seg.bytes[i]});
  const uint16_t start = uint16_t(prog.label("start")), irq = uint16_t(prog.label("irq"));
  const uint16_t nmi = uint16_t(prog.label("nmi"));
  console_put(image, layout, 0x008000, {0x5C, uint8_t(start), uint8_t(start >> 8), 0x00});  // JML start
  console_put(image, layout, 0x00FFEA, {uint8_t(nmi), uint8_t(nmi >> 8)});
  console_put(image, layout, 0x00FFEE, {uint8_t(irq), uint8_t(irq >> 8)});
}

namespace {

// Both kinds of program begin alike: native mode, the stack at $1FFF, direct page 0 and its
// first 64 bytes cleared, DB the program's bank, the sound program uploaded, the screen blanked.
const std::string kStart = std::string(kClockNativeStart) +
    "        SEP #$20\n"
    "        PHK\n"
    "        PLB\n"
    "        LDX #$0000\n"
    "clr:    STZ $00,X\n"
    "        INX\n"
    "        CPX #$0040\n"
    "        BNE clr\n"
    "        JSR uploadSpc\n"
    "        LDA #$8F\n"
    "        STA $2100\n";

// Runs in bank $80 (fast when MEMSEL says so); the vectors point at the bank-$00 view of the
// handlers, which jump up to bank $80 first. Direct page: $10 pass count, $20 frame count,
// $22 H timer, $24 IRQ count, $30-$33 automatic joypad results.
const std::string kMain = std::string(kStart) +
    "        LDA #$01\n"
    "        STA $2105\n"
    "        LDA #$11\n"
    "        STA $212C\n"
    "        STZ $2107\n"
    "        LDA #$01\n"
    "        STA $210B\n"
    "        STZ $2121\n"
    "        LDX #$0040\n"
    "        JSR paletteDma\n"
    "        LDA #$80\n"
    "        STA $2115\n"
    "        LDX #$0000\n"
    "        STX $2116\n"
    "        LDX #$1801\n"
    "        STX $4310\n"
    "        LDX #start\n"
    "        STX $4312\n"
    "        LDA #$80\n"
    "        STA $4314\n"
    "        LDX #$0800\n"
    "        STX $4315\n"
    "        LDA #$02\n"
    "        STA $420B\n"
    // HDMA: channel 2 direct, two bytes a line to BG1's H scroll; channel 3 indirect, one byte
    // a line to the colour-math data.
    "        LDX #$0D02\n"
    "        STX $4320\n"
    "        LDX #hdmaScroll\n"
    "        STX $4322\n"
    "        LDA #$80\n"
    "        STA $4324\n"
    "        LDX #$3240\n"
    "        STX $4330\n"
    "        LDX #hdmaColour\n"
    "        STX $4332\n"
    "        LDA #$80\n"
    "        STA $4334\n"
    "        STA $4337\n"
    "        LDA #$0C\n"
    "        STA $420C\n"
    "        LDA #$0F\n"
    "        STA $2100\n"
    "        LDX #$0050\n"
    "        STX $4207\n"
    "        LDX #$0064\n"
    "        STX $4209\n"
    "        LDA #$B1\n"
    "        STA $4200\n"
    "        CLI\n"
    "main:   INC $10\n"
    "        LDA $10\n"
    "        STA $4202\n"
    "        LDA #$07\n"
    "        STA $4203\n"
    "        LDX #$03E8\n"
    "        STX $4204\n"
    "        LDA $10\n"
    "        STA $4206\n"
    "        NOP\n"
    "        LDA $4216\n"
    "        STA $12\n"
    "        LDA $4214\n"
    "        STA $13\n"
    "        LDA $10\n"
    "        STA $2140\n"
    "        LDA $2141\n"
    "        STA $14\n"
    "        LDA $2142\n"
    "        STA $15\n"
    "        LDX $10\n"
    "        STX $2181\n"
    "        STZ $2183\n"
    "        LDA $12\n"
    "        STA $2180\n"
    "        STA $2180\n"
    "        LDX $10\n"
    "        STX $2181\n"
    "        LDA $2180\n"
    "        STA $16\n"
    "        LDA $4000\n"
    "        LDA $4100\n"
    "        LDA $2000\n"
    "        LDA $5000\n"
    "        LDA $6000\n"
    "        LDA $700010\n"
    "        INC A\n"
    "        STA $700011\n"
    "        LDA $306000\n"
    "        INC A\n"
    "        STA $306001\n"
    "        LDA $F00020\n"
    "        STA $F00021\n"
    "        LDA $C01234\n"
    "        LDA $401234\n"
    "        STA $808000\n"
    "        LDA #$01\n"
    "        STA $4016\n"
    "        STZ $4016\n"
    "        LDA $4016\n"
    "        LDA $4016\n"
    "        LDA $4017\n"
    "        STA $17\n"
    "        LDA $4212\n"
    "        STA $18\n"
    "        LDA $2137\n"
    "        LDX $10\n"
    "        LDA $213C\n"
    "        LDA $213C\n"
    "        STA $19\n"
    "        LDA $213D\n"
    "        LDA $213D\n"
    "        LDA $213F\n"
    "        LDA $213E\n"
    "        LDA #$80\n"
    "        STA $4201\n"
    "        STZ $4201\n"
    "        LDA $4213\n"
    "        LDA $10\n"
    "        AND #$03\n"
    "        BNE noDma\n"
    "        JSR bigDma\n"
    "noDma:  LDA $10\n"
    "        AND #$07\n"
    "        CMP #$05\n"
    "        BNE noWram\n"
    "        JSR wramDmas\n"
    "noWram: LDA $20\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        AND #$01\n"
    "        STA $420D\n"
    "        LDX #$0000\n"
    "calc:   LDA $7E4000,X\n"
    "        CLC\n"
    "        ADC $10\n"
    "        STA $7E4000,X\n"
    "        INX\n"
    "        CPX #$0020\n"
    "        BNE calc\n"
    "        LDA $10\n"
    "        AND #$0F\n"
    "        BNE noWai\n"
    "        WAI\n"
    "noWai:  JMP main\n"
    // WRAM to VRAM (a long one now and then, across many lines and HDMA passes) together with
    // VRAM to WRAM through $2139.
    "bigDma: LDX #$1801\n"
    "        STX $4350\n"
    "        LDX #$4000\n"
    "        STX $4352\n"
    "        LDA #$7E\n"
    "        STA $4354\n"
    "        LDX #$0100\n"
    "        LDA $10\n"
    "        AND #$3F\n"
    "        BNE small\n"
    "        LDX #$1000\n"
    "small:  STX $4355\n"
    "        LDX #$3981\n"
    "        STX $4360\n"
    "        LDX #$8000\n"
    "        STX $4362\n"
    "        LDA #$7F\n"
    "        STA $4364\n"
    "        LDX #$0040\n"
    "        STX $4365\n"
    "        LDA #$60\n"
    "        STA $420B\n"
    "        RTS\n"
    // WRAM against the WRAM port, an A address on the B bus, and a DMA on HDMA channel 2 that
    // the next HDMA line ends.
    "wramDmas: LDX #$8000\n"
    "        STX $4370\n"
    "        LDX #$4000\n"
    "        STX $4372\n"
    "        LDA #$7E\n"
    "        STA $4374\n"
    "        LDX #$0010\n"
    "        STX $4375\n"
    "        LDX #$0400\n"
    "        STX $4340\n"
    "        LDX #$2118\n"
    "        STX $4342\n"
    "        STZ $4344\n"
    "        LDX #$0008\n"
    "        STX $4345\n"
    "        LDX #$2200\n"
    "        STX $4320\n"
    "        LDX #start\n"
    "        STX $4322\n"
    "        LDA #$80\n"
    "        STA $4324\n"
    "        LDX #$0800\n"
    "        STX $4325\n"
    "        LDA #$94\n"
    "        STA $420B\n"
    "        LDX #$0D02\n"
    "        STX $4320\n"
    "        RTS\n"
    // X bytes of the program's own code into colour RAM, by channel 0.
    "paletteDma: STX $4305\n"
    "        LDX #$2200\n"
    "        STX $4300\n"
    "        LDX #start\n"
    "        STX $4302\n"
    "        LDA #$80\n"
    "        STA $4304\n"
    "        LDA #$01\n"
    "        STA $420B\n"
    "        RTS\n"
    // The timer IRQ: acknowledge, move the H position by 37 dots, and every eighth time a
    // short DMA into colour RAM from inside the handler.
    "irq:    JML irqFast\n"
    "irqFast: REP #$30\n"
    "        PHA\n"
    "        PHX\n"
    "        PHY\n"
    "        SEP #$20\n"
    "        LDA $4211\n"
    "        INC $24\n"
    "        LDA $22\n"
    "        CLC\n"
    "        ADC #$25\n"
    "        STA $22\n"
    "        STA $4207\n"
    "        LDA $24\n"
    "        AND #$07\n"
    "        BNE irqOut\n"
    "        LDX #$0006\n"
    "        JSR paletteDma\n"
    "irqOut: REP #$30\n"
    "        PLY\n"
    "        PLX\n"
    "        PLA\n"
    "        RTI\n"
    // The NMI: acknowledge, joypad results, then the frame count picks the screen mode (every
    // 16 frames), the IRQ mode (every 8), the timers and the HDMA channels.
    "nmi:    JML nmiFast\n"
    "nmiFast: REP #$30\n"
    "        PHA\n"
    "        PHX\n"
    "        PHY\n"
    "        SEP #$20\n"
    "        LDA $4210\n"
    "        INC $20\n"
    "        LDX $4218\n"
    "        STX $30\n"
    "        LDX $421A\n"
    "        STX $32\n"
    "        LDA $20\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        AND #$03\n"
    "        TAX\n"
    "        LDA setini,X\n"
    "        STA $2133\n"
    "        LDA $20\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        AND #$07\n"
    "        TAX\n"
    "        LDA nmitimen,X\n"
    "        STA $4200\n"
    "        LDA $20\n"
    "        STA $4209\n"
    "        AND #$01\n"
    "        STA $4208\n"
    "        LDA $20\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        LSR A\n"
    "        AND #$01\n"
    "        STA $420A\n"
    "        LDA $20\n"
    "        AND #$06\n"
    "        LSR A\n"
    "        TAX\n"
    "        LDA hdmaen,X\n"
    "        STA $420C\n"
    "        LDX #hdmaScroll\n"
    "        STX $4322\n"
    "        LDA #$80\n"
    "        STA $4324\n"
    "        REP #$30\n"
    "        PLY\n"
    "        PLX\n"
    "        PLA\n"
    "        RTI\n"
    "setini: .db $00, $01, $04, $05\n"
    "nmitimen: .db $B1, $91, $A1, $81, $B0, $90, $A0, $B1\n"
    "hdmaen: .db $0C, $04, $08, $00\n"
    "hdmaScroll: .db $85, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0\n"
    "        .db $30, $40, $00\n"
    "        .db $82, $10, $00, $20, $00\n"
    "        .db $7F, $08, $00\n"
    "        .db $00\n"
    "hdmaColour: .db $10\n"
    "        .dw colours\n"
    "        .db $84\n"
    "        .dw colours+1\n"
    "        .db $20\n"
    "        .dw colours+5\n"
    "        .db $00\n"
    "colours: .db $E1, $42, $83, $C4, $25, $66, $A7, $E8\n";

// The main CPU's side of the boot ROM's transfer: the block from spcCode to spcEnd to $0200,
// then a jump there. Called with an 8-bit accumulator and 16-bit index registers.
const char* kUploadSpc =
    "        .a8\n"
    "        .i16\n"
    "uploadSpc: LDX #$BBAA\n"
    "spcW1:  CPX $2140\n"
    "        BNE spcW1\n"
    "        LDX #$0200\n"
    "        STX $2142\n"
    "        LDA #$01\n"
    "        STA $2141\n"
    "        LDA #$CC\n"
    "        STA $2140\n"
    "spcW2:  CMP $2140\n"
    "        BNE spcW2\n"
    "        LDX #$0000\n"
    "spcB:   LDA spcCode,X\n"
    "        STA $2141\n"
    "        TXA\n"
    "        STA $2140\n"
    "spcW3:  CMP $2140\n"
    "        BNE spcW3\n"
    "        INX\n"
    "        CPX #spcEnd-spcCode\n"
    "        BNE spcB\n"
    "        LDY #$0200\n"
    "        STY $2142\n"
    "        STZ $2141\n"
    "        TXA\n"
    "        INC A\n"
    "        STA $2140\n"
    "spcW4:  CMP $2140\n"
    "        BNE spcW4\n"
    "        RTS\n";

const uint32_t kOrigin = 0x808100;

uint64_t g_trace = 0;

void traceCycle(Snes* snes, int kind, uint32_t adr, uint8_t val) {
  digest_mixWord(&g_trace, uint64_t(kind) << 56 | uint64_t(adr) << 8 | val);
  digest_mixWord(&g_trace, snes->cycles);
}

uint8_t traceRead(void* mem, uint32_t adr) {
  uint8_t val = snes_cpuRead(mem, adr);
  traceCycle(static_cast<Snes*>(mem), 1, adr, val);
  return val;
}

void traceWrite(void* mem, uint32_t adr, uint8_t val) {
  snes_cpuWrite(mem, adr, val);
  traceCycle(static_cast<Snes*>(mem), 2, adr, val);
}

void traceIdle(void* mem, bool waiting) {
  snes_cpuIdle(mem, waiting);
  traceCycle(static_cast<Snes*>(mem), waiting ? 4 : 3, 0, 0);
}

struct SnesFree {
  void operator()(Snes* s) const { snes_free(s); }
};

// ---------------------------------------------------------------------------------------------
// Random programs

// The random programs' sound program: the clock program's voice set-up, then a mailbox: when
// port 0 changes, the register named by port 2 gets port 3. Timer 0's counter is summed into
// port 2 meanwhile.
const char* kSpcMailbox =
    "loop:   mov a, $f4\n"
    "        cmp a, $10\n"
    "        beq idle\n"
    "        mov $10, a\n"
    "        mov a, $f6\n"
    "        mov $f2, a\n"
    "        mov a, $f7\n"
    "        mov $f3, a\n"
    "        mov $f5, a\n"
    "idle:   mov a, $fd\n"
    "        clrc\n"
    "        adc a, $02\n"
    "        mov $02, a\n"
    "        mov $f6, a\n"
    "        bra loop\n";

// The random program's start, before its random set-up: after kStart, video memory from banks
// $81-$82, colour RAM from $83:8000 and the sprite tables from $83:8200 by DMA.
const std::string kRandomStart = std::string(kStart) +
    "        LDA #$80\n"
    "        STA $2115\n"
    "        LDX #$0000\n"
    "        STX $2116\n"
    "        LDX #$1801\n"
    "        STX $4300\n"
    "        LDA #$81\n"
    "        JSR halfVram\n"
    "        LDA #$82\n"
    "        JSR halfVram\n"
    "        STZ $2121\n"
    "        LDX #$2200\n"
    "        STX $4300\n"
    "        LDX #$8000\n"
    "        STX $4302\n"
    "        LDA #$83\n"
    "        STA $4304\n"
    "        LDX #$0200\n"
    "        STX $4305\n"
    "        LDA #$01\n"
    "        STA $420B\n"
    "        JSR oamDma\n";

// The routines the random parts call, with an 8-bit accumulator and 16-bit index registers.
const char* kRandomRoutines =
    "        .a8\n"
    "        .i16\n"
    "halfVram: STA $4304\n"
    "        LDX #$8000\n"
    "        STX $4302\n"
    "        STX $4305\n"
    "        LDA #$01\n"
    "        STA $420B\n"
    "        RTS\n"
    "oamDma: STZ $2102\n"
    "        STZ $2103\n"
    "        LDX #$0400\n"
    "        STX $4300\n"
    "        LDX #$8200\n"
    "        STX $4302\n"
    "        LDA #$83\n"
    "        STA $4304\n"
    "        LDX #$0220\n"
    "        STX $4305\n"
    "        LDA #$01\n"
    "        STA $420B\n"
    "        RTS\n";

// Writes a random program: every action keeps an 8-bit accumulator and 16-bit index registers,
// touches work RAM only from $4000 up (the stack and direct page stay whole) and keeps NMI on,
// so that a WAI always ends. General DMA uses channels 1-3 and the sprite DMA of the NMI
// channel 0; the main loop sets up a DMA or a mailbox write with the IRQ held off, so that a
// handler's own cannot leave it half changed (a DMA count of 0 moves 64 KiB).
class RandomProgram {
 public:
  RandomProgram(uint32_t seed, bool pal) : rng_(seed), lines_(pal ? 312 : 262) {}

  std::string listing() {
    std::string s = kRandomStart;
    for (int i = 0, n = 12 + pick(12); i < n; i++) s += ppuWrite();
    s += hdmaChannels();
    s += "        LDA #$0F\n        STA $2100\n";
    s += timers();
    s += "        CLI\nmain:\n";
    for (int i = 0, n = 30 + pick(30); i < n; i++) s += action(mainLoop);
    s += "        JMP main\n";
    // The timer IRQ: acknowledged, the H position moved on, then a few random actions.
    s += "irq:    JML irqFast\nirqFast: REP #$30\n        PHA\n        PHX\n        PHY\n        SEP #$20\n";
    s += "        LDA $4211\n        INC $24\n        LDA $22\n        CLC\n";
    s += format("        ADC #$%02X\n", 1 + pick(80));
    s += "        STA $22\n        STA $4207\n";
    for (int i = 0, n = 1 + pick(3); i < n; i++) s += action(irqHandler);
    s += "        REP #$30\n        PLY\n        PLX\n        PLA\n        RTI\n";
    // The NMI: acknowledged, the joypads read, the sprites sent every other frame, the HDMA
    // channels set up again, the IRQ mode by frame from a table, a few random actions.
    s += "nmi:    JML nmiFast\nnmiFast: REP #$30\n        PHA\n        PHX\n        PHY\n        SEP #$20\n";
    s += "        LDA $4210\n        INC $20\n        LDX $4218\n        STX $30\n        LDA $20\n";
    s += "        AND #$01\n        BNE noOam\n        JSR oamDma\nnoOam:\n";
    s += hdmaChannels();
    s += "        LDA $20\n        AND #$07\n        TAX\n        LDA nmitimen,X\n        STA $4200\n";
    for (int i = 0, n = 1 + pick(3); i < n; i++) s += action(nmiHandler);
    s += "        REP #$30\n        PLY\n        PLX\n        PLA\n        RTI\n";
    s += kRandomRoutines;
    s += "nmitimen: .db ";
    for (int i = 0; i < 8; i++) s += format(i ? ", $%02X" : "$%02X", nmitimen());
    s += "\n" + tables_;
    return s;
  }

 private:
  std::mt19937 rng_;
  int lines_;
  int label_ = 0;
  std::string tables_;
  // The four HDMA channels' settings, fixed per program: $43x0, $43x1 and the table's label.
  struct Hdma {
    uint8_t control, reg;
    std::string table;
  };
  std::vector<Hdma> hdma_;

  int pick(int n) { return int(rng_() % uint32_t(n)); }
  std::string format(const char* f, unsigned a, unsigned b = 0, unsigned c = 0) {
    char text[96];
    std::snprintf(text, sizeof text, f, a, b, c);
    return text;
  }
  std::string label() { return format("r%u", unsigned(label_++)); }

  uint8_t nmitimen() {
    const uint8_t modes[] = {0x81, 0x91, 0xA1, 0xB1, 0x80, 0x90, 0xA0, 0xB0};
    return modes[pick(8)];
  }

  std::string timers() {
    return format("        LDX #$%04X\n        STX $4207\n        LDX #$%04X\n        STX $4209\n", unsigned(pick(360)),
                  unsigned(pick(lines_))) +
           format("        LDA #$%02X\n        STA $4200\n", nmitimen());
  }

  // A picture register: written once, or twice where it takes two bytes.
  std::string ppuWrite() {
    const uint8_t once[] = {0x00, 0x01, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x15, 0x1A, 0x21,
                            0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
                            0x30, 0x31, 0x32, 0x33, 0x02, 0x03, 0x04, 0x16, 0x17, 0x18, 0x19, 0x22};
    const uint8_t twice[] = {0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};
    std::string s;
    if (pick(3) == 0) {
      const uint8_t reg = twice[pick(sizeof twice)];
      for (int i = 0; i < 2; i++) s += format("        LDA #$%02X\n        STA $21%02X\n", unsigned(pick(256)), reg);
      return s;
    }
    const uint8_t reg = once[pick(sizeof once)];
    unsigned val = unsigned(pick(256));
    if (reg == 0x00) val = pick(6) == 0 ? 0x80 | (val & 0x0F) : 0x08 | (val & 0x07);  // mostly lit
    return format("        LDA #$%02X\n        STA $21%02X\n", val, reg);
  }

  // Channels 4-7: a direct or indirect table (tables in bank $80, indirect data in bank $83)
  // into a register pattern a game uses.
  std::string hdmaChannels() {
    if (hdma_.empty()) {
      struct Target {
        uint8_t mode, reg;
      };
      const Target targets[] = {{0, 0x00}, {0, 0x05}, {2, 0x0D}, {2, 0x0F}, {2, 0x11}, {3, 0x1B}, {3, 0x1D},
                                {1, 0x26}, {1, 0x28}, {0, 0x32}, {0, 0x2C}, {0, 0x31}, {3, 0x21}, {4, 0x23}};
      const int lengths[8] = {1, 2, 2, 4, 4, 4, 2, 4};
      for (int c = 0; c < 4; c++) {
        const Target t = targets[pick(sizeof targets / sizeof targets[0])];
        const bool indirect = pick(3) == 0;
        Hdma h{uint8_t(t.mode | (indirect ? 0x40 : 0)), t.reg, label()};
        tables_ += h.table + ":\n";
        for (int lines = 0; lines < 240 && pick(12) != 0;) {
          const int count = 1 + pick(40);
          const bool repeat = pick(2);
          lines += count;
          tables_ += format("        .db $%02X\n", unsigned(count | (repeat ? 0x80 : 0)));
          if (indirect) {
            tables_ += format("        .dw $%04X\n", 0x8000u + unsigned(pick(0x7F00)));
            continue;
          }
          const int bytes = lengths[t.mode] * (repeat ? count : 1);
          for (int b = 0; b < bytes; b++) {
            tables_ += format(b % 16 ? ", $%02X" : "        .db $%02X", unsigned(pick(256)));
            if (b % 16 == 15 || b + 1 == bytes) tables_ += "\n";
          }
        }
        tables_ += "        .db $00\n";
        hdma_.push_back(h);
      }
    }
    std::string s;
    for (int c = 0; c < 4; c++) {
      const Hdma& h = hdma_[size_t(c)];
      s += format("        LDX #$%04X\n        STX $43%u0\n", unsigned(h.reg << 8 | h.control), unsigned(4 + c));
      s += "        LDX #" + h.table + format("\n        STX $43%u2\n        LDA #$80\n        STA $43%u4\n", 4 + c, 4 + c);
      s += format("        LDA #$83\n        STA $43%u7\n", unsigned(4 + c));
    }
    return s + format("        LDA #$%02X\n        STA $420C\n", unsigned(pick(16) << 4));
  }

  // A work-RAM address that keeps clear of the stack and direct page, with room for 512 bytes
  // either way.
  uint32_t wram() { return pick(2) ? 0x7E4400u + unsigned(pick(0xB800)) : 0x7F0200u + unsigned(pick(0xFA00)); }

  std::string dma() {
    struct Kind {
      uint8_t control, reg;
      bool toWram;
    };
    const Kind kinds[] = {{0x01, 0x18, false}, {0x00, 0x22, false}, {0x00, 0x04, false}, {0x00, 0x80, false},
                          {0x81, 0x39, true},  {0x80, 0x3B, true},  {0x80, 0x38, true},  {0x80, 0x80, true},
                          {0x09, 0x18, false}, {0x00, 0x80, true}};
    const Kind k = kinds[pick(sizeof kinds / sizeof kinds[0])];
    const unsigned channel = unsigned(1 + pick(3));
    const uint8_t control = uint8_t(k.control | (pick(4) == 0 ? 0x10 : 0));  // now and then decrementing
    // From the random data in bank $81, or from and to work RAM; the port aimed into work RAM.
    const uint32_t a = k.toWram || pick(3) == 0 ? wram() : 0x818000u + unsigned(pick(0x7E00));
    std::string s;
    if (k.reg == 0x80) {
      const uint32_t port = wram();
      s += format("        LDX #$%04X\n        STX $2181\n        LDA #$%02X\n        STA $2183\n", port & 0xFFFF,
                  (port >> 16) & 1);
    }
    s += format("        LDX #$%04X\n        STX $43%u0\n", unsigned(k.reg << 8 | control), channel);
    s += format("        LDX #$%04X\n        STX $43%u2\n", a & 0xFFFF, channel);
    s += format("        LDA #$%02X\n        STA $43%u4\n", a >> 16, channel);
    s += format("        LDX #$%04X\n        STX $43%u5\n", unsigned(1 + pick(pick(4) ? 64 : 512)), channel);
    return s + format("        LDA #$%02X\n        STA $420B\n", 1u << channel);
  }

  // A register of the sound unit's DSP written through the mailbox; the echo kept in sound RAM
  // from $8000 up, short of the boot ROM, and the sample directory where it is.
  std::string dspWrite() {
    uint8_t reg = uint8_t(pick(128)), val = uint8_t(pick(256));
    if (reg == 0x6D) val = uint8_t(0x80 + pick(0x41));
    if (reg == 0x7D) val &= 0x03;
    if (reg == 0x5D) val = 0x03;
    if (pick(4) == 0) reg = pick(2) ? 0x4C : 0x5C;  // keys more often
    return format("        LDA #$%02X\n        STA $2142\n        LDA #$%02X\n        STA $2143\n", reg, val) +
           "        INC $28\n        LDA $28\n        STA $2140\n";
  }

  enum Place { mainLoop, irqHandler, nmiHandler };

  std::string action(Place place) {
    const int kind = place == nmiHandler ? 3 * pick(2) : pick(place == irqHandler ? 5 : 18);
    switch (kind) {
      case 0: case 1: return ppuWrite();
      case 2: return place == mainLoop ? "        SEI\n" + dspWrite() + "        CLI\n" : dspWrite();
      case 3: return format("        LDA $21%02X\n", unsigned(0x34 + pick(12)));
      case 4: return place == mainLoop ? "        SEI\n" + dma() + "        CLI\n" : dma();
      case 5: return timers();
      case 6: return format("        LDA #$%02X\n        STA $420D\n", unsigned(pick(2)));
      case 7: return format("        LDA #$%02X\n        STA $420C\n", unsigned(pick(16) << 4));
      case 8: return "        WAI\n";
      case 9: {
        const std::string l = label();
        return format("        LDX #$%04X\n", unsigned(1 + pick(64))) + l +
               format(":  LDA $7E4400,X\n        ADC #$%02X\n        STA $7E4400,X\n        DEX\n", unsigned(pick(256))) +
               "        BNE " + l + "\n";
      }
      case 10:
        return format("        LDA #$%02X\n        STA $4202\n        LDA #$%02X\n        STA $4203\n", unsigned(pick(256)),
                      unsigned(pick(256))) +
               format("        LDX #$%04X\n        STX $4204\n        LDA #$%02X\n        STA $4206\n", unsigned(pick(65536)),
                      unsigned(pick(256))) +
               "        NOP\n        LDA $4214\n        LDA $4216\n        STA $12\n";
      case 11: {
        const uint32_t port = wram();
        return format("        LDX #$%04X\n        STX $2181\n        LDA #$%02X\n        STA $2183\n", port & 0xFFFF,
                      (port >> 16) & 1) +
               format("        LDA #$%02X\n        STA $2180\n        LDA $2180\n", unsigned(pick(256)));
      }
      case 12: return "        LDA #$01\n        STA $4016\n        STZ $4016\n        LDA $4016\n        LDA $4017\n";
      case 13: {
        const char* reads[] = {"$4212", "$4210", "$4211", "$4219", "$4000", "$2000", "$6000", "$2141", "$2143",
                               "$C01234", "$401234", "$7F8000", "$008123", "$808123"};
        return std::string("        LDA ") + reads[pick(sizeof reads / sizeof reads[0])] + "\n";
      }
      case 14: return "        LDA $700010\n        INC A\n        STA $700011\n        LDA $306000\n        STA $306001\n";
      case 15: return "        LDA $2137\n        LDA $213C\n        LDA $213C\n        LDA $213D\n        LDA $213F\n";
      case 16: return "        LDA #$80\n        STA $4201\n        STZ $4201\n        LDA $213C\n";
      default: return format("        LDA #$%02X\n        STA $2141\n", unsigned(pick(256)));
    }
  }
};

// `.db` lines for the sound program's block between spcCode and spcEnd.
std::string spcBlockLines(std::vector<uint8_t> spc) {
  spc.resize(0x100, 0);
  spc.insert(spc.end(), std::begin(kSpcSample), std::end(kSpcSample));
  std::string source = "spcCode:\n";
  for (size_t i = 0; i < spc.size(); i += 16) {
    source += "        .db ";
    for (size_t j = i; j < spc.size() && j < i + 16; j++) {
      char byte[8];
      std::snprintf(byte, sizeof(byte), "%s$%02X", j == i ? "" : ", ", spc[j]);
      source += byte;
    }
    source += "\n";
  }
  return source + "spcEnd:\n";
}

// The image of a main listing with `soundProgram` for the upload: the listing from $80:8100,
// the reset entry jumping there and the native NMI and IRQ vectors at its "nmi" and "irq".
std::vector<uint8_t> assembleImage(const ClockProgram& program, const std::string& main,
                                   const std::string& soundProgram, std::string* error,
                                   const std::vector<std::pair<uint32_t, uint8_t>>& data = {}) {
  std::vector<uint8_t> spc = spcAsmBytes(soundProgram, 0x0200);
  if (spc.empty()) {
    *error = "the sound program does not assemble";
    return {};
  }
  AsmProgram prog(kOrigin);
  prog.add(main + kUploadSpc + spcBlockLines(spc));
  if (!prog.assemble(error)) return {};
  std::vector<uint8_t> image = console_buildImage(program.layout);
  auto put = [&](uint32_t adr, uint8_t b) {
    long at = console_romOffset(program.layout.map, adr);
    if (at >= 0 && size_t(at) < image.size()) image[size_t(at)] = b;
  };
  for (auto [adr, b] : data) put(adr, b);
  for (const AsmSegment& seg : prog.segments()) {
    for (size_t i = 0; i < seg.bytes.size(); i++) put(seg.addressOf(i), seg.bytes[i]);
  }
  // Reset: JML start; native NMI and IRQ vectors to the handlers' bank-$00 view.
  const uint32_t entry = program.layout.resetVector;
  const uint8_t jml[] = {0x5C, uint8_t(kOrigin), uint8_t(kOrigin >> 8), uint8_t(kOrigin >> 16)};
  for (int i = 0; i < 4; i++) put(entry + uint32_t(i), jml[i]);
  auto vector = [&](uint16_t at, const char* label) {
    uint32_t target = uint32_t(prog.label(label));
    put(at, uint8_t(target));
    put(at + 1u, uint8_t(target >> 8));
  };
  vector(0xFFEA, "nmi");
  vector(0xFFEE, "irq");
  return image;
}

}  // namespace

std::vector<ClockProgram> clock_programs() {
  ConsoleImage loRomNtsc;
  ConsoleImage hiRomPal;
  hiRomPal.map = 2;
  hiRomPal.size = 0x40000;
  hiRomPal.region = 2;
  hiRomPal.chips = 2;
  hiRomPal.ramSizeCode = 3;  // 8 KiB
  ConsoleImage loRomPal;
  loRomPal.region = 2;
  loRomPal.chips = 2;
  loRomPal.ramSizeCode = 5;  // 32 KiB
  return {{"LoRomNtsc", loRomNtsc}, {"HiRomPalBattery", hiRomPal}, {"LoRomPalBattery", loRomPal}};
}

std::vector<uint8_t> clock_image(const ClockProgram& program, std::string* error) {
  return assembleImage(program, kMain, std::string(kSpcSetup) + kSpcEcho, error);
}

std::vector<uint8_t> clock_randomImage(const ClockProgram& program, uint32_t seed, std::string* error) {
  // Random data for the memories, DMA sources and indirect HDMA tables: banks $81-$83, short of
  // their last 64 bytes, where a loader looks for the header of another map.
  std::mt19937 rng(seed * 2654435761u);
  std::vector<std::pair<uint32_t, uint8_t>> data;
  for (uint32_t bank = 0x81; bank <= 0x83; bank++) {
    for (uint32_t adr = 0x8000; adr < 0xFFC0; adr++) data.push_back({bank << 16 | adr, uint8_t(rng() & rng())});
  }
  RandomProgram listing(seed, program.layout.region != 1);
  return assembleImage(program, listing.listing(), std::string(kSpcSetup) + kSpcMailbox, error, data);
}

std::vector<uint64_t> clock_frameDigests(const std::vector<uint8_t>& image, int frames, CpuExecHook hook) {
  std::unique_ptr<Snes, SnesFree> snes(console_newSnes(image));
  if (!snes) return {};
  Cpu* cpu = snes->cpu;
  cpu->read = traceRead;
  cpu->write = traceWrite;
  cpu->idle = traceIdle;
  std::vector<uint8_t> state(size_t(snes_saveState(snes.get(), nullptr)));
  std::vector<uint8_t> pixels(ppu_frameSize);
  std::vector<int16_t> samples(2 * 800);
  std::vector<uint64_t> digests;
  CpuExecHook saved = cpu_execHook;
  for (int f = 0; f < frames; f++) {
    for (int button = 0; button < 12; button++) {
      snes_setButtonState(snes.get(), 1, button, ((f * 7 + button * 3) % 5) < 2);
      snes_setButtonState(snes.get(), 2, button, ((f + button) & 3) == 0);
    }
    g_trace = digest_basis;
    cpu_execHook = hook;
    snes_runFrame(snes.get());
    cpu_execHook = saved;
    snes_setPixels(snes.get(), pixels.data());
    snes_setSamples(snes.get(), samples.data(), snes->palTiming ? 641 : 534);
    uint64_t h = digest_basis;
    snes_saveState(snes.get(), state.data());
    digest_mixBytes(&h, state.data(), state.size());
    digest_mixBytes(&h, pixels.data(), pixels.size());
    digest_mixBytes(&h, reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * sizeof(int16_t));
    digest_mixWord(&h, g_trace);
    digests.push_back(h);
  }
  return digests;
}
