#pragma once
// Routines of bank $82 at their addresses: the hand-over to a screen, the fighter selection
// screen, the player process start, the fighter display and selection cursor processes with the
// confirm path and the cursor routines, the match-list screen sequence and set-up, the scroll-indexed
// palette copy, the random match-list choice, the colour-cycle, scroll-drift and map animation
// background processes, and the stage background process start-up.
#include "tests/support/listing.h"

extern const Listing listing_screens;
