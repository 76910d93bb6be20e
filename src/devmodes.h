#pragma once
// The scripted bot and the headless developer modes: trace, verify, bench, sprites, nettest.
#include <cstdint>

struct Snes;

extern uint32_t g_rng;  // the bot's random state, 12345 at start

uint16_t botButtons(uint32_t frame);
void applyBot(Snes* snes, uint32_t frame);
void setButtons(Snes* snes, uint16_t mask1, uint16_t mask2);
// The bot back to its start state, so that two runs in one process draw the same input.
void botReset();
void saveShot(Snes* snes, uint32_t frame);
// FNV-1a 32-bit over the 128 KiB work RAM.
uint32_t ramHash(const Snes* snes);
double secondsNow();

int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeSprites(uint32_t frames);
int modeNetTest(const char* role, const char* where, uint32_t frames);
