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
    {0x82E892, 0, 0, 39, 0x82E8FA, "bg_init_arena_hdma"},
    {0x82E8FB, 0, 0, 12, 0x82E910, "bg_fill_stage_param_table"},
    {0x82E912, 1, 0, 7, 0x82E924, "bg_fill_stage_param_table"},  // byte stores of the two stage parameters
    {0x82E926, 0, 0, 1, 0x82E926, "bg_fill_stage_param_table"},
    {0x82E92E, 0, 0, 28, 0x82E966, "bg_fill_effect_table"},
    {0x82E967, 0, 0, 40, 0x82E9D6, "bg_init_screen_hdma"},
    {0x82EA17, 0, 0, 17, 0x82EA42, "bg_copy_arena_hdma_blocks"},  // four MVN from bank $82 to bank $80
    {0x82EA43, 0, 0, 17, 0x82EA6E, "bg_copy_screen_hdma_blocks"},  // four MVN from bank $82 to bank $80
    {0x82EA89, 0, 0, 29, 0x82EAD7, "bg_refresh_arena_hdma"},
    {0x82EAD8, 0, 0, 41, 0x82EB4A, "bg_refresh_screen_hdma"},
    {0x82EB4B, 0, 0, 59, 0x82EBC2, "bg_init_arena_line_tables"},
    {0x82EBC3, 0, 0, 29, 0x82EBFF, "bg_build_hdma_table"},
    {0x82EC00, 0, 0, 25, 0x82EC33, "bg_build_hdma_table"},
    {0x82EC4C, 0, 0, 42, 0x82EC9E, "bg_hdma_segment_mapped"},
    {0x82EC9F, 0, 0, 73, 0x82ED33, "bg_hdma_segment_sloped"},
    {0x82ED34, 0, 0, 11, 0x82ED49, "bg_hdma_segment_offset"},
    {0x82ED4A, 0, 0, 14, 0x82ED63, "bg_hdma_segment_high_byte"},
    {0x82ED64, 0, 0, 9, 0x82ED77, "bg_hdma_segment_flagged"},
    {0x82ED78, 0, 0, 8, 0x82ED87, "bg_hdma_segment_constant"},
    {0x82ED88, 0, 0, 20, 0x82EDBB, "vid_flip_hdma_buffers"},
    {0x82EDBC, 0, 0, 24, 0x82EDFB, "vid_flip_hdma_buffers_wide"},
    {0x82F006, 0, 0, 26, 0x82F04E, "bg_init_arena_scroll"},
    {0x82F04F, 0, 0, 153, 0x82F1AA, "bg_load_arena_graphics"},
    {0x82F1AB, 0, 0, 51, 0x82F20C, "bg_expand_metatiles"},
    {0x82F20D, 0, 0, 48, 0x82F280, "bg_init_arena_parallax"},
    {0x82F281, 0, 0, 58, 0x82F2F2, "bg_build_parallax_bands"},
    {0x82F2F3, 0, 0, 47, 0x82F35C, "bg_next_line_value"},
    {0x82F35D, 0, 0, 12, 0x82F378, "bg_update_arena"},
    {0x82F379, 0, 0, 61, 0x82F3FF, "bg_update_arena"},  // its last ADC runs on to $F401; the loop goes on in the next window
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
    {0x20ba, rc_allModes, 319},
    {0x20ba, 0, 312},
    {0x20ba, 1, 7},
    {0x20bb, rc_allModes, 226},
    {0x20bb, 0, 226},
    {0x20bc, rc_allModes, 456},
    {0x20bc, 0, 456},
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

inline constexpr RcManifest rc_manifest_82 = {0x82, rc_runs_82, rc_notes_82, rc_facts_82};
