#pragma once
// Routines of bank $84 from $BE5D and of bank $82 $E892-$EBC2, at their addresses: the
// scripted-object trigger, its kind dispatch and first state handler, the Mode 7 register copy
// and VRAM block upload, the ROM data decoded as code, the round-flow entries and scripts, the
// ramp tables, the per-frame scroll with its object handlers and walkers, the display-list
// removal, test and sort step, and the arena and screen HDMA set-ups, block copies, refreshes
// and buffer flips.
#include "tests/support/listing.h"

extern const Listing listing_mode7Scroll;
// Cases decoded from bytes that other rows or ROM tables place (not assembled themselves).
extern const Listing listing_mode7ScrollOverlaps;
