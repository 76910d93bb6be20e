#pragma once
// The headless developer modes: trace, verify, bench, sprites, nettest.
#include <cstdint>

struct Snes;

void saveShot(Snes* snes, uint32_t frame);

int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeSprites(uint32_t frames);
int modeNetTest(const char* role, const char* where, uint32_t frames);
