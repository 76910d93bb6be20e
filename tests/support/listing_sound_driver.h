#pragma once
// Listing of the sound driver interface (rows as listing.h describes them).
#include "tests/support/listing.h"

// Bank $84, $8000-$8A35: every recompiled instruction of the sound driver interface.
extern const Listing listing_soundDriver;
