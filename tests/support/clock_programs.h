#pragma once
// Synthetic programs that work every timed part of the console at once, for checking that the
// clock and bus keep their exact behaviour: general DMA (WRAM to VRAM, VRAM to WRAM, the WRAM
// port against WRAM, an A address on the B bus, a DMA that an HDMA line cuts short), direct
// and indirect HDMA, H, V and H+V timer IRQs at moving positions, NMI, the automatic and the
// serial joypad reads, an SPC700 program uploaded through the sound ports and talking back,
// interlace and overscan switched every 16 frames, fast ROM switched every 8, WAI, the
// multiplier and divider, the counter latches and the slow and open-bus areas.
#include <cstdint>
#include <string>
#include <vector>

#include "snes/cpu.h"
#include "tests/support/asm65816.h"
#include "tests/support/console_image.h"

struct ClockProgram {
  std::string name;
  ConsoleImage layout;  // map, region (NTSC or PAL) and battery RAM
};

// The same program under LoROM/NTSC, HiROM/PAL with battery RAM and LoROM/PAL with battery RAM.
std::vector<ClockProgram> clock_programs();

// The program's image; empty (with a message in *error) when its listing does not assemble.
std::vector<uint8_t> clock_image(const ClockProgram& program, std::string* error);

// A random program of the same parts under the program's map and region: random picture
// settings and four HDMA channels with random direct and indirect tables; a main loop of random
// actions (picture registers written and read anywhere in the frame, general DMA to and from
// video, colour, sprite and work RAM and the WRAM port, HDMA switched, H, V and H+V timer IRQs
// at random positions, MEMSEL, DSP registers written through a mailbox of the uploaded sound
// program, WAI, the multiplier and divider, joypad and counter reads, slow and open-bus areas);
// an IRQ handler that moves the H timer and an NMI handler that sends the sprites, each with
// random actions of their own. Memories and DMA sources come from random data in banks $81-$83.
std::vector<uint8_t> clock_randomImage(const ClockProgram& program, uint32_t seed, std::string* error);

// Runs the image for `frames` frames the way the front end does (buttons set, then a frame,
// then picture and sound taken) and returns one digest per frame of the save state, the
// picture, the sound and every CPU bus cycle of the frame (kind, address, value and the clock
// after it). Empty when the image does not load.
std::vector<uint64_t> clock_frameDigests(const std::vector<uint8_t>& image, int frames, CpuExecHook hook = nullptr);

// Listing lines for small test programs: native mode, the stack at $1FFF, direct page 0; A and
// the index registers 16-bit after them, A = 0.
extern const char* const kClockNativeStart;
// Listing lines (A 8-bit, X 16-bit): the counters latched, and the dot and line stored as four
// bytes at $7E:4000 + the word at $10, with X stepped past them.
extern const char* const kClockLogCounters;
// Puts an assembled bank-$00 program into the image: its bytes, a JML to its "start" at the
// reset vector $00:8000, and the native NMI and IRQ vectors at its "nmi" and "irq".
void clock_putProgram(std::vector<uint8_t>& image, const ConsoleImage& layout, const AsmProgram& prog);
