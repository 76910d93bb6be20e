#pragma once
// Listing of routines of the script-stream and animation library (rows as listing.h describes).
#include "tests/support/listing.h"

// Bank $83, $F4A1-$FFEB: whole routines, each with every instruction its manifest runs decode.
extern const Listing listing_scriptLibrary;
