#pragma once
// Manifest of bank $83: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_83[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    {0x83EC01, 0, 0, 78, 0x83ECD1, "ftr_script_start_companion_move"},
    {0x83ED27, 0, 0, 0, 0x83EDC5, "ftr_script_relocate_to_opponent"},
    {0x83EDC6, 0, 0, 30, 0x83EE0B, "obj_opponent_near_bound"},
    {0x83EE31, 0, 0, 1, 0x83EE34, "ftr_end_action_far"},
    {0x83EE57, 0, 0, 8, 0x83EE6E, "ftr_apply_stage_flag"},
    {0x83EE6F, 0, 0, 4, 0x83EE78, "obj_set_stage_status_bit"},
    {0x83EE79, 0, 0, 12, 0x83EE97, "ftr_divert_unless_recent"},
    {0x83EE98, 1, 0, 2, 0x83EE9A, "ftr_divert_unless_recent"},
    {0x83EE9B, 0, 0, 6, 0x83EEAA, "ftr_divert_unless_recent"},
    {0x83EEB1, 0, 0, 1, 0x83EEB4, "script_select_skip_sequence"},
    {0x83EEB5, 0, 0, 17, 0x83EED6, "script_skip_sequence"},
    {0x83EEE4, 0, 0, 1, 0x83EEE7, "script_select_seek_last_word"},
    {0x83EEE8, 0, 0, 17, 0x83EF0B, "script_seek_last_word"},
    {0x83EF0C, 0, 0, 5, 0x83EF15, "obj_set_frame"},
    {0x83EF16, 0, 0, 4, 0x83EF1D, "ftr_get_opponent_action"},
    {0x83EF1E, 0, 0, 2, 0x83EF23, "obj_opponent_box_height_above_floor"},
    {0x83EF24, 0, 0, 6, 0x83EF30, "obj_box_height_above_floor"},
    {0x83EF50, 0, 0, 5, 0x83EF5B, "obj_set_state_bit"},
    {0x83EF5C, 0, 0, 5, 0x83EF67, "obj_set_state_bit_other"},
    {0x83EF74, 0, 0, 9, 0x83EF8B, "obj_set_draw_flag"},
    {0x83EF8C, 0, 0, 9, 0x83EFA3, "obj_clear_draw_flag"},
    {0x83EFA4, 0, 0, 7, 0x83EFBB, "ftr_idle_until_fight_started"},
    {0x83EFBC, 0, 0, 8, 0x83EFD3, "ftr_wait_opponent_action_change"},
    {0x83EFE5, 0, 0, 8, 0x83EFFB, "ftr_wait_opponent_height"},
    {0x83EFFC, 0, 0, 2, 0x83EFFF, "obj_bound_distances"},
    {0x83F000, 0, 0, 22, 0x83F029, "obj_opponent_bound_distances"},
    {0x83F02A, 0, 0, 2, 0x83F02D, "obj_camera_distances"},
    {0x83F030, 0, 0, 21, 0x83F057, "obj_camera_distances"},
    {0x83F06C, 0, 0, 2, 0x83F071, "obj_test_opponent_high_above_floor"},
    {0x83F072, 0, 0, 7, 0x83F07E, "obj_test_high_above_floor"},
    {0x83F08D, 0, 0, 13, 0x83F0A8, "ftr_test_cornered"},
    {0x83F0B0, 0, 0, 5, 0x83F0B7, "proc_reset_return_stack"},
    {0x83F0B8, 0, 0, 8, 0x83F0C7, "mem_fill_words"},
    {0x83F0C8, 0, 0, 7, 0x83F0D4, "math_equals_either"},
    {0x83F0EA, 0, 0, 4, 0x83F0F3, "vid_screen_off"},
    {0x83F0F4, 1, 0, 4, 0x83F0FF, "vid_screen_off"},
    {0x83F100, 0, 0, 1, 0x83F101, "vid_screen_off"},
    {0x83F102, 1, 0, 4, 0x83F10D, "vid_screen_off"},
    {0x83F10E, 0, 0, 1, 0x83F10F, "vid_screen_off"},
    {0x83F110, 1, 0, 5, 0x83F11F, "vid_screen_off"},
    {0x83F120, 0, 0, 7, 0x83F133, "vid_screen_off"},
    {0x83F134, 0, 0, 3, 0x83F13B, "vid_screen_on"},
    {0x83F13C, 1, 0, 4, 0x83F147, "vid_screen_on"},
    {0x83F148, 0, 0, 4, 0x83F153, "vid_screen_on"},
    {0x83F154, 1, 0, 6, 0x83F164, "vid_screen_on"},
    {0x83F165, 0, 0, 1, 0x83F165, "vid_screen_on"},
    {0x83F166, 0, 0, 4, 0x83F173, "proc_kill_scene_groups"},
    {0x83F174, 0, 0, 15, 0x83F192, "ftr_reduce_opponent_energy"},
    {0x83F193, 0, 0, 2, 0x83F199, "proc_find_fixed_type"},
    {0x83F19A, 0, 0, 3, 0x83F1A0, "round_set_bar_update_flag"},
    {0x83F1D8, 0, 0, 5, 0x83F1E3, "obj_clear_state_bit"},
    {0x83F1E4, 0, 0, 6, 0x83F1F4, "obj_flip_facing"},
    {0x83F1F5, 0, 0, 6, 0x83F205, "obj_toggle_flags_reshow"},
    {0x83F20C, 0, 0, 17, 0x83F226, "data_kind_pointer"},
    {0x83F227, 0, 0, 2, 0x83F22A, "obj_opponent_kind_table_offset"},
    {0x83F22D, 0, 0, 5, 0x83F233, "obj_opponent_kind_table_offset"},
    {0x83F248, 0, 0, 6, 0x83F258, "ftr_jump_by_kind_table"},
    {0x83F259, 0, 0, 2, 0x83F25E, "script_start_kind_anim"},
    {0x83F25F, 0, 0, 26, 0x83F28D, "script_next_frame_companion"},
    {0x83F28E, 0, 0, 16, 0x83F2AD, "script_next_frame"},
    {0x83F2AE, 0, 0, 2, 0x83F2B3, "script_cmd_toggle_flags"},
    {0x83F2B4, 0, 0, 8, 0x83F2C6, "script_cmd_jump_if_kind"},
    {0x83F2C7, 0, 0, 5, 0x83F2D2, "script_cmd_sound"},
    {0x83F2D3, 0, 0, 10, 0x83F2EA, "script_cmd_call"},
    {0x83F2EB, 0, 0, 3, 0x83F2F0, "script_cmd_jump"},
    {0x83F2F1, 0, 0, 2, 0x83F2F6, "script_cmd_flip_facing"},
    {0x83F2F7, 0, 0, 7, 0x83F307, "script_cmd_move_x"},
    {0x83F308, 0, 0, 10, 0x83F31C, "script_cmd_move_xy"},
    {0x83F31D, 0, 0, 7, 0x83F32B, "script_cmd_frame_untimed"},
    {0x83F347, 0, 0, 7, 0x83F355, "script_play_packed_anim"},
    {0x83F356, 0, 0, 7, 0x83F364, "script_play_packed_extra_anim"},
    {0x83F36F, 0, 0, 11, 0x83F384, "script_start_extra_anim_at_step"},
    {0x83F399, 0, 0, 2, 0x83F39B, "script_play_anim_set_action"},
    {0x83F39C, 0, 0, 12, 0x83F3B9, "script_play_anim"},
    {0x83F3BA, 0, 0, 15, 0x83F3E1, "script_play_anim_while_owned"},
    {0x83F3E2, 0, 0, 16, 0x83F3FF, "script_play_anim_reverse"},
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

inline constexpr RcNote rc_notes_83[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    {0x83EEBC, 0, rc_noteModeAfter, 0},  // pulls the flags pushed just before the pointer step
    {0x83F295, 0, rc_noteModeAfter, 0},  // the same in the stream reader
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

inline constexpr RcFact rc_facts_83[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    {0x20FB, rc_allModes, 298},
    {0x20FB, 0, 296},
    {0x20FB, 1, 2},
    {0x20FC, rc_allModes, 370},
    {0x20FC, 0, 347},
    {0x20FC, 1, 23},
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

inline constexpr RcManifest rc_manifest_83 = {0x83, rc_runs_83, rc_notes_83, rc_facts_83};
