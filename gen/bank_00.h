#pragma once
// Manifest of bank $00: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_00[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x008000, 3, 0, 5, 0x008004, "boot_reset_entry"},
    {0x008006, 0, 0, 9, 0x008017, "boot_reset_entry"},
    {0x00858D, 0, 0, 1, 0x00858D, "int_bare_rti"},
    {0x00858D, 1, 0, 1, 0x00858D, "int_bare_rti"},
    {0x00858D, 2, 0, 1, 0x00858D, "int_bare_rti"},
    {0x00858D, 3, 0, 1, 0x00858D, "int_bare_rti"},
    {0x0086B1, 0, 0, 7, 0x0086B8, "nmi_entry"},
    {0x0086B1, 1, 0, 1, 0x0086B1, "nmi_entry"},
    {0x0086B1, 2, 0, 1, 0x0086B1, "nmi_entry"},
    {0x0086B1, 3, 0, 1, 0x0086B1, "nmi_entry"},
    {0x0086D9, 0, 0, 1, 0x0086D9, "int_bare_rti"},
    {0x0086D9, 1, 0, 1, 0x0086D9, "int_bare_rti"},
    {0x0086D9, 2, 0, 1, 0x0086D9, "int_bare_rti"},
    {0x0086D9, 3, 0, 1, 0x0086D9, "int_bare_rti"},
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

inline constexpr RcNote rc_notes_00[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x008003, 3, rc_noteModeAfter, 3},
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

inline constexpr RcFact rc_facts_00[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x0020, rc_allModes, 14},
    {0x0021, rc_allModes, 18},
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

inline constexpr RcManifest rc_manifest_00 = {0x00, rc_runs_00, rc_notes_00, rc_facts_00};
