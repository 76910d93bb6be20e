#pragma once
// Routines of the computer fighter's actions (bank $80) and of the script-stream library
// (bank $83), row by row. The reaction check starts at its palette call ($80:CB66): the
// instructions before it are not fixed one by one.
#include "tests/support/listing.h"

// Bank $80: history count, reaction check from $CB66, resume, reaction decision, abandon
// chance, per-kind word lookup.
extern const Listing listing_fighterActions;
// Bank $83: sequence walkers, frame store, camera distances, display off and on, facing and
// flag re-show, kind pointers, the script reader with its commands, and the players.
extern const Listing listing_scriptStream;
