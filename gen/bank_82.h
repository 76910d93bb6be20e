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
    {0x82A0D9, 0, 0, 11, 0x82A0F6, "snd_change_music_by_counter"},
    {0x82A126, 0, 0, 23, 0x82A167, "pal_effect_pair_process"},
    {0x82A3CD, 0, 0, 23, 0x82A3FF, "scene_run_boot_screens"},  // ends with the first PLA after the window definition
    {0x82A400, 0, 0, 118, 0x82A551, "scene_run_boot_screens"},
    {0x82A553, 1, 0, 8, 0x82A565, "scene_run_boot_screens"},  // 8-bit register writes
    {0x82A567, 0, 0, 5, 0x82A56D, "scene_run_boot_screens"},
    {0x82A56F, 1, 0, 4, 0x82A579, "scene_run_boot_screens"},  // interrupt enable and its shadow
    {0x82A57B, 0, 0, 2, 0x82A57F, "scene_run_boot_screens"},
    {0x82A581, 1, 0, 4, 0x82A58B, "scene_run_boot_screens"},  // and again, register first
    {0x82A58D, 0, 0, 1, 0x82A58D, "scene_run_boot_screens"},
    {0x82A646, 0, 0, 12, 0x82A66B, "scene_run_option_screen"},
    {0x82A66D, 1, 0, 17, 0x82A695, "scene_run_option_screen"},  // eight picture-unit registers
    {0x82A697, 0, 0, 133, 0x82A7FF, "scene_run_option_screen"},  // its last store takes its operand from $A800-$A802
    {0x82A803, 0, 0, 103, 0x82A917, "scene_run_option_screen"},  // scroll-in tail and the choice loop
    {0x82A92D, 0, 0, 58, 0x82A9DD, "scene_run_opening_screen"},
    {0x82A9DF, 1, 0, 11, 0x82A9FD, "scene_run_opening_screen"},  // layer and BG3 offsets
    {0x82A9FF, 0, 0, 44, 0x82AA66, "scene_run_opening_screen"},
    {0x82AA68, 1, 0, 3, 0x82AA6E, "scene_run_opening_screen"},
    {0x82AA70, 0, 0, 1, 0x82AA70, "scene_run_opening_screen"},  // the SEP between two 8-bit stretches
    {0x82AA72, 1, 0, 5, 0x82AA7E, "scene_run_opening_screen"},
    {0x82AA80, 0, 0, 68, 0x82AB40, "scene_run_opening_screen"},
    {0x82AB42, 1, 0, 3, 0x82AB48, "scene_run_opening_screen"},
    {0x82AB4A, 0, 0, 25, 0x82AB98, "scene_run_opening_screen"},
    {0x82ABB3, 0, 0, 23, 0x82ABE0, "tile_set_rect_bits"},
    {0x82C5EF, 0, 0, 14, 0x82C614, "scene_hand_over_to_screen"},
    {0x82C618, 0, 0, 174, 0x82C7FD, "scene_run_selection_screen"},  // its last LDX # ends at $C7FF
    {0x82C800, 0, 0, 17, 0x82C838, "scene_run_selection_screen"},  // the tail run on from the previous window
    {0x82C83C, 0, 0, 27, 0x82C884, "scene_start_player_processes"},
    {0x82C8A0, 0, 0, 13, 0x82C8C6, "scene_show_second_fighter"},
    {0x82C8C8, 0, 0, 12, 0x82C8EB, "scene_show_first_fighter"},
    {0x82C8EE, 0, 0, 35, 0x82C948, "scene_show_fighter_idle_loop"},
    {0x82C976, 0, 0, 37, 0x82C9D6, "scene_cursor_start"},
    {0x82C9D8, 0, 0, 35, 0x82CA32, "scene_cursor_start_alt"},
    {0x82CA35, 0, 0, 42, 0x82CA94, "scene_cursor_setup_object"},
    {0x82CA96, 0, 0, 65, 0x82CB41, "scene_cursor_loop"},
    {0x82CB44, 0, 0, 74, 0x82CBFF, "scene_cursor_confirm"},  // its last LDA # takes its operand from $CC00-$CC01
    {0x82CC02, 0, 0, 44, 0x82CC78, "scene_cursor_confirm"},  // run on from the previous window
    {0x82CC79, 0, 0, 3, 0x82CC83, "scene_wait_fixed"},
    {0x82CC84, 0, 0, 19, 0x82CCBC, "scene_wait_then_indexed_sound"},
    {0x82CCBD, 0, 0, 12, 0x82CCD2, "scene_cursor_index_listed"},
    {0x82CCE7, 0, 0, 7, 0x82CCF4, "snd_play_effect_by_side"},
    {0x82CD25, 0, 0, 39, 0x82CD84, "scene_cursor_move"},
    {0x82CD85, 0, 0, 95, 0x82CE90, "scene_run_match_list_screen"},
    {0x82CE91, 0, 0, 8, 0x82CEA7, "scene_wait_skippable"},
    {0x82CF46, 0, 0, 14, 0x82CF62, "joy_count_hold_and_test"},
    {0x82D09D, 0, 0, 26, 0x82D0CE, "pal_copy_colours_by_vscroll"},
    {0x82D10B, 0, 0, 214, 0x82D33E, "scene_setup_match_list_screen"},
    {0x82D356, 0, 0, 8, 0x82D367, "cam_set_match_list_view"},
    {0x82D386, 0, 0, 10, 0x82D39D, "game_pick_random_match_list"},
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
    {0x20ba, rc_allModes, 319},
    {0x20ba, 0, 312},
    {0x20ba, 1, 7},
    {0x20bb, rc_allModes, 226},
    {0x20bb, 0, 226},
    {0x20bc, rc_allModes, 456},
    {0x20bc, 0, 456},
    // -- end
    // -- arena background streaming and animation, power-on, option, selection and match-list screens
    {0x20AA, rc_allModes, 344},
    {0x20AA, 0, 322},
    {0x20AA, 1, 22},
    {0x20B1, rc_allModes, 188},
    {0x20B1, 0, 188},
    {0x20B2, rc_allModes, 357},
    {0x20B2, 0, 357},
    {0x20B3, rc_allModes, 241},
    {0x20B3, 0, 241},
    {0x20B4, rc_allModes, 258},
    {0x20B4, 0, 258},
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
