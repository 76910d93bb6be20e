#pragma once
// Listings of the fighter move scripts, recoveries, throws, reaction handlers and long-jump
// veneers of bank $81 (rows as in listing.h).
#include "tests/support/listing.h"

// $81:BC00-$81:C3FF, every case: the ground moves with a box test, the two-stage move, the
// air attacks, the move with its per-kind speed and the extra move chosen by the opponent.
extern const Listing listing_moveScripts;
// $81:E800-$81:EFFF, in part: the round-result guards (with their mode-1 pair), the two-frame
// loop player and its choosers, and the shared end of the scripts.
extern const Listing listing_roundGuards;
// $81:F000-$81:FFFF, every case: the decision by distance and its tests, the throw, the leap,
// the box attack and its follow-up, the fixed reaction moves, the reaction handlers with the
// inline blocks read as code, the idle decision, the rush attack, the short moves and the
// long-jump veneers.
extern const Listing listing_fighterHandlers;
