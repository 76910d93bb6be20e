#pragma once
// Manifest of bank $81: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_81[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x818000, 0, 0, 104, 0x8180E0, "spr_assemble_object"},
    {0x8180E2, 1, 0, 4, 0x8180E6, "spr_assemble_object"},  // coordinate bytes paired in 8-bit A
    {0x8180E8, 0, 0, 174, 0x81824B, "spr_assemble_object"},
    {0x8181F8, 0, rc_runOverlaps | rc_runData, 4, 0x818201, "spr_assemble_object"},  // loop JMP and end bytes at other offsets
    {0x81824C, 0, 0, 50, 0x8182B1, "spr_assemble_frame"},
    {0x8182B3, 1, 0, 4, 0x8182B7, "spr_assemble_frame"},
    {0x8182B9, 0, 0, 76, 0x81834A, "spr_assemble_frame"},
    {0x81834B, 0, 0, 67, 0x8183EA, "tile_stage"},
    {0x8183EC, 1, 0, 6, 0x8183F9, "tile_stage"},  // packed path: stride times tile number on the multiplier
    {0x8183FB, 0, 0, 3, 0x8183FE, "tile_stage"},  // the ADC at $83FE reads its operand from the next window
    {0x81A401, 0, 0, 9, 0x81A410, "tile_unpack_group_fd"},
    {0x81A411, 0, 0, 18, 0x81A431, "tile_unpack_group_fe"},
    {0x81A432, 0, 0, 18, 0x81A450, "tile_unpack_group_ff"},
    {0x81A464, 0, rc_runData, 0, 0x81A5B7, "tile_unpack_dispatch_table"},  // entry words read as code; last case $A5B5
    {0x81A651, 0, 0, 12, 0x81A665, "spr_grid_copy_cell_a"},
    {0x81A666, 0, 0, 12, 0x81A67A, "spr_grid_copy_cell_b"},
    {0x81A67B, 0, 0, 15, 0x81A693, "spr_grid_unpack_cell_7"},
    {0x81A696, 0, 0, 13, 0x81A6AD, "spr_grid_unpack_cell_6"},
    {0x81A6B0, 0, 0, 12, 0x81A6C5, "spr_grid_unpack_cell_5"},
    {0x81A6C8, 0, 0, 11, 0x81A6DB, "spr_grid_unpack_cell_4"},
    {0x81A6DE, 0, 0, 11, 0x81A6F2, "spr_grid_unpack_cell_3"},
    {0x81A6F5, 0, 0, 10, 0x81A707, "spr_grid_unpack_cell_2"},
    {0x81A71A, 0, 0, 0, 0x81A799, "spr_build_grid_sprite"},
    {0x81A79A, 0, 0, 4, 0x81A7A0, "spr_grid_next_row"},
    {0x81A7A2, 0, 0, 1, 0x81A7A2, "spr_grid_next_cell"},
    {0x81A7A4, 1, 0, 4, 0x81A7AA, "spr_grid_next_cell"},  // pending blank run
    {0x81A7AC, 0, 0, 2, 0x81A7AE, "spr_grid_next_cell"},  // BRA to the blank cell; the early exit's JMP
    {0x81A7B1, 1, 0, 4, 0x81A7B7, "spr_grid_next_cell"},  // pending sequence
    {0x81A800, 0, 0, 56, 0x81A872, "spr_build_grid_sprite"},  // cell emission, row and grid ends, finish
    {0x81A873, 0, 0, 4, 0x81A87C, "spr_grid_toggle_list_base"},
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

inline constexpr RcNote rc_notes_81[] = {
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

inline constexpr RcFact rc_facts_81[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x2060, rc_allModes, 492},  // the sprite assembler and the tile stager fill the whole window
    {0x2060, 1, 14},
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

inline constexpr RcManifest rc_manifest_81 = {0x81, rc_runs_81, rc_notes_81, rc_facts_81};
