#pragma once
// A console whose audio unit has just been reset, for tests of the audio unit and the DSP.
#include <gtest/gtest.h>

#include "snes/apu.h"
#include "snes/snes.h"

class SpcConsoleTest : public ::testing::Test {
 protected:
  Snes* snes = nullptr;
  Apu* apu = nullptr;
  void SetUp() override {
    snes = snes_init();
    apu = snes->apu;
    apu_reset(apu);
  }
  void TearDown() override { snes_free(snes); }
};
