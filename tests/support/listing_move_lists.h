#pragma once
// Listings of the round display and fighter action scripts of bank $83 and of the move-start
// dispatch and special-move command lists of bank $81 (rows as in listing.h).
#include "tests/support/listing.h"

// $83:D000-$83:DBFF, every case: the end of the energy-bar step, the player flash, the round
// messages and fighter names, the caption tails, the text-buffer preset, the tilemap clears,
// the fighter tile loaders and the round marks.
extern const Listing listing_roundDisplay;
// $83:DC00-$83:EBFF, every case: the caption drawers, the action-script dispatcher and the
// fighter action scripts (with the grab hook and its mode-1 pair) of bank $83.
extern const Listing listing_actionScripts;
// $81:A87D-$81:BBFF, every case: the return to neutral, the move-start dispatch and its stubs,
// the per-kind table words read as code, the special-move command lists with their pad and
// history tests, the action entry stubs, and the companion hit, kind change and short action
// scripts.
extern const Listing listing_moveDispatch;
