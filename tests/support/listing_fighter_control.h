#pragma once
// Listing of fighter-control code of bank $84: the per-kind index fetchers, the walk script,
// the own-pad and held-control tests, the chained attack's last tails, the script end, the
// fighter distance, the hit-resolution aids, the round-event check with its jump stubs, the
// move-table and draw-priority setters, the airborne, pad and guard tests, the flag, facing
// and kind tests, the camera follow process with cam_stop, the stage-object wait and
// departure scripts (with the bytes that window decodes from other offsets too), and the
// stretches of data that their windows decode as code.
//
// Rows decoded from inside other rows (overlapping decodes) hold the same bytes as the rows
// they overlap. The data rows are a fixture's choice: only their addresses are the game's.
#include "tests/support/listing.h"

extern const Listing listing_fighterControl;

// Cartridge data between the routines that the code reads (the round-event jump tables):
// rows of assembler directives, not cases.
extern const ListingRow listing_fighterControlData[];
extern const size_t listing_fighterControlDataCount;
