#pragma once
// One console on its fast paths and one on the reference machine (snes_stepByStep), run side by
// side and compared whole: the save state, the picture unit's field buffer and the DSP's output
// ring with its position, which together hold everything a program leaves.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Snes;

// The reference machine on or off for one scope.
struct StepByStepScope {
  explicit StepByStepScope(bool on);
  ~StepByStepScope();
  StepByStepScope(const StepByStepScope&) = delete;
  StepByStepScope& operator=(const StepByStepScope&) = delete;
  bool saved;
};

class ReferencePair {
 public:
  // Takes both consoles (either may be null, see ok()).
  ReferencePair(Snes* fast, Snes* reference);
  ~ReferencePair();
  ReferencePair(const ReferencePair&) = delete;
  ReferencePair& operator=(const ReferencePair&) = delete;

  bool ok() const { return fast_ != nullptr && reference_ != nullptr; }
  Snes* fast() const { return fast_; }
  Snes* reference() const { return reference_; }

  // Runs `step` on the fast console, then with the reference machine on the other one.
  void both(const std::function<void(Snes*)>& step);
  // Empty when the consoles agree; else what differs first.
  std::string difference() const;

 private:
  Snes* fast_;
  Snes* reference_;
};

// The console's whole save state.
std::vector<uint8_t> pair_stateOf(Snes* snes);
