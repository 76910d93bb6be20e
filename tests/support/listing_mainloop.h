#pragma once
// Bank $85 from the top-level loop to the small fighter routines ($85:CBF7-$D22C), row by row.
#include "tests/support/listing.h"

extern const Listing listing_mainLoop;
