#include "tests/support/clock_programs.h"

#include <cstdio>
#include <memory>

#include "snes/snes.h"
#include "tests/support/asm65816.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/digest.h"

namespace {

// The sound program: plays one looped sample on voice 0, echoes port 0 to port 1 and sums
// timer 0's counter into port 2. The sample directory follows at $0300.
const char* kSpcProgram =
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
    "        mov $f3, #$01\n"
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

// Runs in bank $80 (fast when MEMSEL says so); the vectors point at the bank-$00 view of the
// handlers, which jump up to bank $80 first. Direct page: $10 pass count, $20 frame count,
// $22 H timer, $24 IRQ count, $30-$33 automatic joypad results.
const char* kMain =
    "start:  SEI\n"
    "        CLC\n"
    "        XCE\n"
    "        REP #$30\n"
    "        LDA #$1FFF\n"
    "        TCS\n"
    "        LDA #$0000\n"
    "        TCD\n"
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
    "        STA $2100\n"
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
  std::vector<uint8_t> spc = spcAsmBytes(kSpcProgram, 0x0200);
  if (spc.empty()) {
    *error = "the sound program does not assemble";
    return {};
  }
  spc.resize(0x100, 0);
  spc.insert(spc.end(), std::begin(kSpcSample), std::end(kSpcSample));
  std::string source = kMain;
  source += "spcCode:\n";
  for (size_t i = 0; i < spc.size(); i += 16) {
    source += "        .db ";
    for (size_t j = i; j < spc.size() && j < i + 16; j++) {
      char byte[8];
      std::snprintf(byte, sizeof(byte), "%s$%02X", j == i ? "" : ", ", spc[j]);
      source += byte;
    }
    source += "\n";
  }
  source += "spcEnd:\n";
  AsmProgram prog(kOrigin);
  prog.add(source);
  if (!prog.assemble(error)) return {};
  std::vector<uint8_t> image = console_buildImage(program.layout);
  auto put = [&](uint32_t adr, uint8_t b) {
    long at = console_romOffset(program.layout.map, adr);
    if (at >= 0 && size_t(at) < image.size()) image[size_t(at)] = b;
  };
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
