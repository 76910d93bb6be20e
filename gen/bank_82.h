#pragma once
// Manifest of bank $82: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_82[] = {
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
    {0x82F402, 0, 0, 68, 0x82F498, "bg_update_arena"},  // rightward pass: the store run on from $F3FF, then row e + 32
    {0x82F499, 0, 0, 124, 0x82F5A9, "bg_update_arena"},  // leftward pass
    {0x82F5AA, 0, 0, 31, 0x82F5E7, "bg_write_map_block"},
    {0x82F5E8, 0, 0, 98, 0x82F6A9, "bg_write_map_row"},
    {0x82F6AA, 0, 0, 55, 0x82F731, "bg_run_two_map_animations"},
    {0x82F762, 0, 0, 14, 0x82F77F, "bg_swap_cycle_colours"},
    {0x82F8C6, 0, 0, 10, 0x82F8DE, "bg_run_colour_cycle"},
    {0x82F8E0, 0, 0, 12, 0x82F8F9, "bg_rotate_cycle_colours"},
    {0x82F8FA, 0, 0, 11, 0x82F915, "bg_run_scroll_drift"},
    {0x82F918, 0, 0, 21, 0x82F948, "bg_draw_drift_frame"},
    {0x82F957, 0, 0, 20, 0x82F98C, "bg_run_four_map_animations"},
    {0x82F98F, 0, 0, 20, 0x82F9BD, "bg_step_map_anim_1"},
    {0x82F9BE, 0, 0, 20, 0x82F9EC, "bg_step_map_anim_2"},
    {0x82F9ED, 0, 0, 20, 0x82FA1B, "bg_step_map_anim_3"},
    {0x82FA1C, 0, 0, 20, 0x82FA4A, "bg_step_map_anim_4"},
    {0x82FA67, 0, 0, 65, 0x82FB08, "bg_run_gated_map_animations"},
    {0x82FB0B, 0, 0, 13, 0x82FB29, "bg_draw_gated_anim_frame"},
    {0x82FD5E, 0, 0, 4, 0x82FD63, "bg_start_stage_processes"},  // dispatch through the handler table
    {0x82FD7A, 0, 0, 54, 0x82FE12, "bg_start_stage_processes"},  // the ten stage handlers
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

inline constexpr RcNote rc_notes_82[] = {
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

inline constexpr RcFact rc_facts_82[] = {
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
    {0x20BD, rc_allModes, 390},
    {0x20BD, 0, 390},
    {0x20BF, rc_allModes, 58},
    {0x20BF, 0, 58},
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

inline constexpr RcManifest rc_manifest_82 = {0x82, rc_runs_82, rc_notes_82, rc_facts_82};
