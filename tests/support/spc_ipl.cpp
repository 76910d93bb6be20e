#include "tests/support/spc_ipl.h"

#include <cstdio>

#include "snes/apu.h"

bool spcIplWaitPort0(Apu* apu, uint8_t value, int maxCycles) {
  for (int spent = 0; spent < maxCycles;) {
    if (apu->outPorts[0] == value) return true;
    spent += apu_runCycles(apu, 24);
  }
  std::fprintf(stderr, "sound CPU never answered $%02X (port 0 holds $%02X)\n", value, apu->outPorts[0]);
  return false;
}

// Port 0 must move past the last index by more than one, and never to 0, which would read
// as the first index of the next block.
static uint8_t spcIplKick(uint8_t index) { return uint8_t(index + 1) ? uint8_t(index + 1) : 1; }

bool spcIplSend(Apu* apu, const std::vector<SpcIplBlock>& blocks, uint16_t entry) {
  for (int spent = 0; !(apu->outPorts[0] == 0xAA && apu->outPorts[1] == 0xBB); spent += apu_runCycles(apu, 24)) {
    if (spent > 200000) {
      std::fprintf(stderr, "boot ROM never signalled $AA/$BB\n");
      return false;
    }
  }
  uint8_t index = 0;
  for (size_t b = 0; b < blocks.size(); b++) {
    if (blocks[b].data.empty()) {
      std::fprintf(stderr, "block %zu is empty\n", b);
      return false;
    }
    // Address and a non-zero port 1 (a block follows), then $CC for the first block or the
    // kick past the previous block's last index.
    apu->inPorts[2] = uint8_t(blocks[b].dest);
    apu->inPorts[3] = uint8_t(blocks[b].dest >> 8);
    apu->inPorts[1] = 1;
    uint8_t start = b == 0 ? 0xCC : spcIplKick(index);
    apu->inPorts[0] = start;
    if (!spcIplWaitPort0(apu, start)) return false;
    index = 0;
    for (uint8_t byte : blocks[b].data) {
      apu->inPorts[1] = byte;
      apu->inPorts[0] = index;
      if (!spcIplWaitPort0(apu, index)) return false;
      index++;
    }
  }
  apu->inPorts[2] = uint8_t(entry);
  apu->inPorts[3] = uint8_t(entry >> 8);
  apu->inPorts[1] = 0;  // no further block: jump to the address
  uint8_t kick = spcIplKick(index);
  apu->inPorts[0] = kick;
  return spcIplWaitPort0(apu, kick);
}

bool spcIplUpload(Apu* apu, uint16_t dest, const std::vector<uint8_t>& data, uint16_t entry) {
  return spcIplSend(apu, {{dest, data}}, entry);
}
