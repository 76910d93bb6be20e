#pragma once
// Listing of routines of the sprite assembly (rows as listing.h describes them).
#include "tests/support/listing.h"

// Bank $81, $A3EF-$A707: the control-byte routines for $FD, $FE and $FF (the first ten
// instructions of the $FD routine lie in the previous window) and the grid cell fetchers.
extern const Listing listing_spriteFetchers;
