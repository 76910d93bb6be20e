#pragma once
// The headless developer modes: trace, verify, bench, sprites, nettest.
#include <cstdint>

struct Snes;

// The picture as "build/shots_<g_shotTag>/f<frame>.bmp" beside the program, its folders made
// first; false when it could not be written (it says so, with the path).
bool saveShot(Snes* snes, uint32_t frame);

int modeTrace(uint32_t frames);
int modeVerify(uint32_t frames);
int modeBench(uint32_t frames);
int modeSprites(uint32_t frames);
int modeNetTest(const char* role, const char* where, uint32_t frames);
