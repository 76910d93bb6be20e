#pragma once
// Listing of routines of the fighter helper library (rows as listing.h describes them).
#include "tests/support/listing.h"

// Bank $81, $C76D-$E009: whole routines, each with every instruction its manifest runs decode;
// $C822 and $C825 are the bytes inside other instructions that the manifest decodes as well.
extern const Listing listing_fighterHelpers;
