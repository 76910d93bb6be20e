#pragma once
// One component's part of a saved state, as the bytes its state routine writes.
#include <cstdint>
#include <vector>

#include "snes/statehandler.h"

template <typename Unit>
std::vector<uint8_t> test_stateBytes(Unit* unit, void (*handleState)(Unit*, StateHandler*)) {
  StateHandler* sh = sh_init(true, nullptr, 0);
  handleState(unit, sh);
  std::vector<uint8_t> bytes(sh->data, sh->data + sh->offset);
  sh_free(sh);
  return bytes;
}
