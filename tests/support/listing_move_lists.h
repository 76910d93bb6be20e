#pragma once
// Listings of the round display and fighter action scripts of bank $83 and of the move-start
// dispatch and special-move command lists of bank $81 (rows as in listing.h).
#include "tests/support/listing.h"

// $83:D000-$83:DBFF, every case: the end of the energy-bar step, the player flash, the round
// messages and fighter names, the caption tails, the text-buffer preset, the tilemap clears,
// the fighter tile loaders and the round marks.
extern const Listing listing_roundDisplay;
// $83:DC00-$83:EBFF, in part: the caption drawers, the action-script dispatcher, and the
// follow-up, moving hit test, voiced airborne, airborne grab with its hook, await, spawned
// timed hit test and lunge grab scripts.
extern const Listing listing_actionScripts;
// $81:A87D-$81:B7FF, every case of this area: the return to neutral, the move-start dispatch
// and its stubs, the per-kind table words read as code, the special-move command lists with
// their pad and history tests, and the action entry stubs.
extern const Listing listing_moveDispatch;
