// Sound case of the core benchmark: a small driver uploaded through the boot ROM keys on all
// eight voices with echo and FIR, then polls a timer and bends the pitches, as a game's
// sound program does. Prints emulated sound-CPU seconds per host second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "snes/apu.h"
#include "snes/dsp.h"
#include "snes/snes.h"
#include "snes/spc.h"
#include "tests/support/asm_spc700.h"
#include "tests/support/spc_ipl.h"

namespace {

constexpr double kSpcHz = 1024000.0;  // 32 kHz DSP samples, 32 cycles each

// Register/value pairs, ended by $FF.
std::string registerTable() {
  std::string t = ".db $5d, $02\n.db $6c, $20\n";  // directory at $0200; quiet while setting up
  for (int v = 0; v < 8; v++) {
    char line[160];
    std::snprintf(line, sizeof line,
                  ".db $%X0, $50, $%X1, $30, $%X2, $%02X, $%X3, $%02X, $%X4, 0, $%X5, $FF, $%X6, $E8\n",
                  v, v, v, 0x11 * v, v, 0x0C + v, v, v, v);
    t += line;
  }
  t += ".db $0c, $7f, $1c, $7f, $2c, $40, $3c, $40, $0d, $50\n";      // volumes, feedback
  t += ".db $0f, $0c, $1f, $21, $2f, $2b, $3f, $2b, $4f, $13, $5f, $fe, $6f, $f3, $7f, $f9\n";
  t += ".db $2d, $02, $3d, $80, $4d, $ff, $6d, $80, $7d, $04\n";      // pmod, noise, echo
  t += ".db $6c, $00, $4c, $ff, $ff\n";                               // echo writes on; key on
  return t;
}

const char* kDriver = R"(
        mov x, #0
init:   mov a, !table+x
        cmp a, #$ff
        beq go
        mov $f2, a
        inc x
        mov a, !table+x
        mov $f3, a
        inc x
        bra init
go:     mov $fa, #$20       ; timer 0: every 4 ms
        mov $f1, #$01
main:   mov a, $fd
        beq main
        mov x, #$02         ; bend the low pitch byte of every voice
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
        bra main
table:
)";

// Four looping BRR blocks with every filter, from a fixed pseudo-random stream.
std::vector<uint8_t> sampleData() {
  std::vector<uint8_t> out;
  uint32_t seed = 12345;
  for (int block = 0; block < 4; block++) {
    bool last = block == 3;
    out.push_back(uint8_t(0xB0 | block << 2 | (last ? 3 : 0)));
    for (int k = 0; k < 8; k++) {
      seed = seed * 1103515245u + 12345u;
      out.push_back(uint8_t(seed >> 16));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  Snes* snes = snes_init();
  Apu* apu = snes->apu;
  apu_reset(apu);
  std::vector<uint8_t> driver = spcAsmBytes(std::string(kDriver) + registerTable(), 0x0400);
  std::vector<uint8_t> directory = {0x00, 0x03, 0x00, 0x03};
  if (driver.empty() || !spcIplSend(apu, {{0x0200, directory}, {0x0300, sampleData()}, {0x0400, driver}}, 0x0400)) {
    std::fprintf(stderr, "bench_apu: could not start the sound driver\n");
    return 1;
  }
  apu_runCycles(apu, 20000);  // let the driver key the voices on
  int active = 0;
  for (int v = 0; v < 8; v++) active += apu->dsp->channel[v].gain > 0 || apu->dsp->channel[v].startDelay > 0;

  const int perFrame = 17066;  // about one NTSC frame of sound-CPU time
  long long total = 0;
  auto start = std::chrono::steady_clock::now();
  while (total < seconds * kSpcHz) total += apu_runCycles(apu, perFrame);
  double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double emulated = total / kSpcHz;
  long long samples = total / 32;

  std::printf("sound: %d of 8 voices keyed on, echo %s (delay %d), about %lld DSP samples\n", active,
              apu->dsp->echoWrites ? "on" : "off", apu->dsp->echoDelay / 512, samples);
  std::printf("sound: %.2f emulated s in %.3f host s: %.1f emulated sound-CPU seconds per host second\n",
              emulated, host, emulated / host);
  snes_free(snes);
  return 0;
}
