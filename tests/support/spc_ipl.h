#pragma once
// The main CPU's side of the boot ROM's transfer protocol, driven straight through the audio
// unit's ports, with the unit run in short bursts between port accesses as the console does.
#include <cstdint>
#include <vector>

struct Apu;

struct SpcIplBlock {
  uint16_t dest;
  std::vector<uint8_t> data;  // not empty: the loader waits for index 0 of every block
};

// Runs the unit until output port 0 holds value; false when it does not within the limit.
bool spcIplWaitPort0(Apu* apu, uint8_t value, int maxCycles = 200000);
// Waits for the boot ROM's $AA/$BB, sends the blocks byte by byte, then starts the program
// at entry. False, with a message on stderr, if the sound CPU stops answering.
bool spcIplSend(Apu* apu, const std::vector<SpcIplBlock>& blocks, uint16_t entry);
// One block, started at its own address unless entry says otherwise.
bool spcIplUpload(Apu* apu, uint16_t dest, const std::vector<uint8_t>& data, uint16_t entry);
