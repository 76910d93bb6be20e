#pragma once
// Program entry: where output goes, the image, the start-up dialog, and the one mode that
// runs. main() only hands its arguments to appMain().
#include <cstdint>

// The whole start-up and the chosen mode, with the program folder given (`baseTooLong`: the
// system has one, too long to be told); returns the exit status.
int appRun(int argc, char** argv, const char* base, bool baseTooLong = false);
// main(): the program folder from the platform, then appRun.
int appMain(int argc, char** argv);

int modeFindHosts(uint32_t seconds);
