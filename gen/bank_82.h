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
    // -- end
    // -- match screens, round run and clock, results, intro sequence, game-state routines
    {0x82D40A, 0, 0, 58, 0x82D499, "scene_run_match_screen"},
    {0x82D49B, 1, 0, 3, 0x82D4A1, "scene_run_match_screen"},
    {0x82D4A3, 0, 0, 16, 0x82D4C2, "scene_run_match_screen"},
    {0x82D4C4, 1, 0, 3, 0x82D4CA, "scene_run_match_screen"},
    {0x82D4CC, 0, 0, 123, 0x82D601, "scene_run_match_screen"},
    {0x82D604, 0, 0, 42, 0x82D659, "bg_build_rows_padded"},
    {0x82D65A, 0, 0, 39, 0x82D6A6, "bg_build_rows_player_one"},
    {0x82D6A8, 1, 0, 3, 0x82D6AD, "bg_build_rows_player_one"},
    {0x82D6AF, 0, 0, 5, 0x82D6B6, "bg_build_rows_player_one"},
    {0x82D6B8, 1, 0, 6, 0x82D6C4, "bg_build_rows_player_one"},
    {0x82D6C6, 0, 0, 11, 0x82D6D9, "bg_build_rows_player_one"},
    {0x82D6DA, 0, 0, 44, 0x82D72E, "bg_build_rows_player_two"},
    {0x82D730, 1, 0, 3, 0x82D735, "bg_build_rows_player_two"},
    {0x82D737, 0, 0, 5, 0x82D73E, "bg_build_rows_player_two"},
    {0x82D740, 1, 0, 8, 0x82D751, "bg_build_rows_player_two"},
    {0x82D753, 0, 0, 11, 0x82D766, "bg_build_rows_player_two"},
    {0x82D767, 0, 0, 21, 0x82D78E, "bg_copy_block_add_offset"},
    {0x82D78F, 0, 0, 45, 0x82D7FD, "scene_draw_panel_text"},
    {0x82D800, 0, 0, 223, 0x82DA31, "scene_draw_panel_text"},
    {0x82DA72, 0, 0, 30, 0x82DAC8, "scene_run_match_screen"},
    {0x82DACC, 0, 0, 6, 0x82DADC, "proc_restart_first_of_type"},
    {0x82DE14, 0, 0, 61, 0x82DEDD, "scene_setup_presentation"},
    {0x82E06F, 0, 0, 42, 0x82E0DB, "scene_place_queue_fighters"},
    {0x82E15C, 0, 0, 30, 0x82E1AB, "scene_place_match_screen_objects"},
    {0x82E202, 0, 0, 42, 0x82E267, "scene_show_winner_and_match_number"},
    {0x82E26A, 0, 0, 16, 0x82E28D, "scene_show_digit"},
    {0x82E28E, 0, 0, 55, 0x82E308, "text_setup_presentation_layer"},
    {0x82E31E, 0, 0, 51, 0x82E393, "text_define_screen_windows"},
    {0x82E395, 1, 0, 5, 0x82E3A1, "text_define_screen_windows"},
    {0x82E3A3, 0, 0, 3, 0x82E3A5, "text_define_screen_windows"},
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
