#pragma once
// Listing of routines of bank $85: event checks, text windows and the stream decompressor (rows
// as listing.h describes them).
#include "tests/support/listing.h"

// Bank $85, $AFA0-$BBFF: whole manifest runs. Two bytes of the decompressor's far-copy run,
// $BAB6-$BAB7 after its JMP ($1902), are not told by the text: the listing holds two NOPs there,
// which is what the run's stated count leaves room for.
extern const Listing listing_textAndEvents;
