#pragma once
// Manifest of bank $85: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    // -- end
    // -- packed-tile decompressor control-byte routines
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    // -- end
    // -- scripted objects, Mode 7, round flow, scrolling, display list and arena HDMA
    // -- end
    // -- arena background streaming and animation, power-on, option, selection and match-list screens
    // -- end
    // -- match screens, round run and clock, results, intro sequence, game-state routines
    // -- end
    // -- process scripts and their helpers, screen builders, fight-layer tilemaps
    // -- end
    // -- energy bars, captions, round marks, fighter action scripts, move-start dispatch
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    // -- end
    RC_RUNS_END,
};

inline constexpr RcNote rc_notes_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    // -- end
    // -- packed-tile decompressor control-byte routines
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    // -- end
    // -- scripted objects, Mode 7, round flow, scrolling, display list and arena HDMA
    // -- end
    // -- arena background streaming and animation, power-on, option, selection and match-list screens
    // -- end
    // -- match screens, round run and clock, results, intro sequence, game-state routines
    // -- end
    // -- process scripts and their helpers, screen builders, fight-layer tilemaps
    // -- end
    // -- energy bars, captions, round marks, fighter action scripts, move-start dispatch
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    // -- end
    RC_NOTES_END,
};

inline constexpr RcFact rc_facts_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    // -- end
    // -- packed-tile decompressor control-byte routines
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    // -- end
    // -- scripted objects, Mode 7, round flow, scrolling, display list and arena HDMA
    // -- end
    // -- arena background streaming and animation, power-on, option, selection and match-list screens
    // -- end
    // -- match screens, round run and clock, results, intro sequence, game-state routines
    // -- end
    // -- process scripts and their helpers, screen builders, fight-layer tilemaps
    // -- end
    // -- energy bars, captions, round marks, fighter action scripts, move-start dispatch
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    // -- end
    RC_FACTS_END,
};

inline constexpr RcManifest rc_manifest_85 = {0x85, rc_runs_85, rc_notes_85, rc_facts_85};
