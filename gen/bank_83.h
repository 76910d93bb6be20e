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
    {0x83F401, 0, 0, 9, 0x83F415, "script_play_anim_reverse"},  // tail: entered from $F3FF, loops back to $F3FB
    {0x83F419, 0, 0, 30, 0x83F458, "script_play_anim_steps"},
    {0x83F4A1, 0, 0, 9, 0x83F4B2, "script_set_frame_time"},
    {0x83F4B3, 0, 0, 5, 0x83F4BC, "obj_set_x_on_screen"},
    {0x83F4D1, 0, 0, 4, 0x83F4D6, "obj_move_slot_pending"},
    {0x83F4D8, 0, 0, 29, 0x83F51D, "obj_move_pending"},
    {0x83F51E, 0, 0, 2, 0x83F520, "obj_commit_opponent_position"},
    {0x83F522, 0, 0, 1, 0x83F522, "obj_commit_own_position"},
    {0x83F524, 0, 0, 8, 0x83F538, "obj_commit_position"},
    {0x83F549, 0, 0, 15, 0x83F56C, "obj_face_opponent"},
    {0x83F56D, 0, 0, 29, 0x83F5BC, "obj_place_other_here"},
    {0x83F5BD, 0, 0, 5, 0x83F5C7, "obj_set_y_ground"},
    {0x83F5C8, 0, 0, 21, 0x83F5F9, "obj_compare_opponent_x"},
    {0x83F5FA, 0, 0, 11, 0x83F60F, "ftr_test_selected_fighter"},
    {0x83F610, 0, 0, 4, 0x83F615, "obj_pick_by_opponent_kind_pair"},
    {0x83F617, 0, 0, 14, 0x83F633, "obj_pick_by_kind_pair"},
    {0x83F634, 0, 0, 2, 0x83F636, "obj_test_kind_pair"},
    {0x83F638, 0, 0, 10, 0x83F64A, "obj_test_opponent_kind_pair"},  // with the body both entries share
    {0x83F64B, 0, 0, 7, 0x83F65A, "obj_test_kind_outside_pair"},
    {0x83F65C, 0, 0, 10, 0x83F66E, "obj_test_kind_pair_second"},
    {0x83F66F, 0, 0, 2, 0x83F671, "obj_get_opponent_box_y1"},
    {0x83F673, 0, 0, 6, 0x83F67E, "obj_get_box_y1"},
    {0x83F67F, 0, 0, 2, 0x83F681, "obj_get_opponent_box_y2"},  // its BRA skips the two bytes $F683-$F684
    {0x83F685, 0, 0, 5, 0x83F68E, "obj_get_opponent_box_y2"},
    {0x83F68F, 0, 0, 2, 0x83F691, "obj_get_opponent_box_x2"},
    {0x83F693, 0, 0, 14, 0x83F6B0, "obj_get_box_x2"},
    {0x83F6B1, 0, 0, 2, 0x83F6B3, "obj_get_opponent_box_x1"},
    {0x83F6B5, 0, 0, 14, 0x83F6D2, "obj_get_box_x1"},
    {0x83F6D3, 0, 0, 2, 0x83F6D5, "obj_height_above_ground"},
    {0x83F6D7, 0, 0, 6, 0x83F6E2, "obj_height_above_floor"},
    {0x83F765, 0, 0, 2, 0x83F767, "ftr_get_opponent_energy"},
    {0x83F769, 0, 0, 8, 0x83F77B, "ftr_get_energy"},
    {0x83F77C, 0, 0, 2, 0x83F77E, "ftr_get_opponent_rounds_won"},
    {0x83F780, 0, 0, 7, 0x83F78F, "ftr_get_rounds_won"},
    {0x83F7AB, 0, 0, 4, 0x83F7B2, "script_tick_anim_while_owned"},
    {0x83F7B4, 1, 0, 2, 0x83F7B5, "script_tick_anim_while_owned"},  // the one PLA of the bank byte
    {0x83F7B7, 0, 0, 1, 0x83F7B7, "script_tick_anim_while_owned"},
    {0x83F7BB, 0, 0, 8, 0x83F7CB, "script_tick_anim"},
    {0x83F7E1, 0, 0, 3, 0x83F7E7, "game_set_state_countdown"},
    {0x83F7E8, 0, 0, 9, 0x83F7FE, "ftr_clear_action_state"},  // its last store runs on to $F800
    {0x83F801, 0, 0, 7, 0x83F811, "ftr_clear_action_state"},
    {0x83F812, 0, 0, 3, 0x83F816, "obj_release_extra"},
    {0x83F81A, 0, 0, 2, 0x83F81C, "obj_forget_extra"},
    {0x83F829, 0, 0, 3, 0x83F82F, "proc_kill_fixed_type"},
    {0x83F833, 0, 0, 9, 0x83F840, "mem_fill_words_far"},
    {0x83F843, 0, 0, 2, 0x83F845, "proc_restart_at"},
    {0x83F847, 0, 0, 12, 0x83F85F, "proc_restart_preset"},
    {0x83F860, 0, 0, 2, 0x83F863, "obj_remove_type_group_from_draw_list"},
    {0x83F865, 0, 0, 2, 0x83F868, "proc_kill_type_group"},
    {0x83F86C, 0, 0, 8, 0x83F87C, "proc_spawn_replacing"},
    {0x83F880, 0, 0, 12, 0x83F895, "proc_spawn_if_absent"},
    {0x83F896, 0, 0, 2, 0x83F899, "proc_find_fixed_type_alt"},
    {0x83F89D, 0, 0, 21, 0x83F8CB, "obj_remove_type_group_from_draw_list"},
    {0x83F8CC, 0, 0, 1, 0x83F8CC, "pal_load_object_palette"},
    {0x83F8CE, 0, 0, 21, 0x83F8FA, "pal_load_slot_palette"},
    {0x83F8FB, 0, 0, 9, 0x83F908, "pal_slot_palette_index"},
    {0x83F909, 0, 0, 14, 0x83F920, "pal_mark_object_palette"},
    {0x83F921, 0, 0, 40, 0x83F970, "pal_cycle_process"},  // entered only through the kernel
    {0x83F972, 0, 0, 13, 0x83F98A, "mem_clear_listed_words"},
    {0x83F98B, 0, 0, 15, 0x83F9A8, "mem_clear_listed_word_pairs"},
    {0x83F9A9, 0, 0, 8, 0x83F9B7, "data_select_by_slot"},
    {0x83F9B8, 0, 0, 16, 0x83F9D6, "data_slot_time_elapsed"},
    {0x83F9D7, 0, 0, 8, 0x83F9E6, "data_stamp_slot_time"},
    {0x83F9E7, 0, 0, 3, 0x83F9EE, "proc_park_forever"},
    {0x83F9F0, 0, 0, 9, 0x83FA02, "obj_place_opponent_here_flipped"},
    {0x83FA03, 0, 0, 2, 0x83FA05, "obj_place_opponent_here"},
    {0x83FA08, 0, 0, 14, 0x83FA1F, "obj_place_self_at_opponent"},
    {0x83FA8B, 0, 0, 8, 0x83FA99, "script_next_frame_opponent"},
    {0x83FAED, 0, 0, 24, 0x83FB1B, "script_start_opponent_anim"},
    {0x83FB1C, 0, 0, 11, 0x83FB34, "script_play_anim_pair"},
    {0x83FB38, 0, 0, 27, 0x83FB68, "script_next_frame_pair"},
    {0x83FB69, 0, 0, 2, 0x83FB6B, "ftr_restart_opponent_preset"},
    {0x83FB6D, 0, 0, 3, 0x83FB6F, "ftr_restart_opponent_at"},
    {0x83FB71, 0, 0, 3, 0x83FB73, "ftr_restart_opponent_at_direct"},
    {0x83FB77, 0, 0, 16, 0x83FB9C, "ftr_restart_opponent_at"},  // the body both entries share
    {0x83FB9D, 0, 0, 3, 0x83FBA1, "proc_restart_opponent_at"},
    {0x83FBA4, 0, 0, 3, 0x83FBA8, "proc_restart_opponent_preset"},
    {0x83FBAB, 0, 0, 1, 0x83FBAB, "obj_move_opponent_pending"},
    {0x83FBAE, 0, 0, 8, 0x83FBBC, "obj_move_opponent_pending_xy"},
    {0x83FBC7, 0, 0, 7, 0x83FBD4, "ftr_opponent_height"},
    {0x83FBD5, 0, 0, 8, 0x83FBE4, "ftr_call_in_opponent_context"},
    {0x83FBE5, 0, 0, 6, 0x83FBF2, "obj_put_opponent_on_ground"},
    {0x83FBF3, 0, 0, 5, 0x83FBFD, "ftr_push_opponent"},  // its EOR # runs on to $FBFF
    {0x83FC00, 0, 0, 10, 0x83FC14, "ftr_push_opponent"},
    {0x83FC15, 0, 0, 2, 0x83FC17, "script_select_opponent_anim"},
    {0x83FC2B, 0, 0, 1, 0x83FC2B, "obj_check_serial"},
    {0x83FC2D, 0, 0, 7, 0x83FC37, "obj_check_slot_serial"},
    {0x83FC38, 0, 0, 12, 0x83FC56, "pal_fade_in"},
    {0x83FC57, 0, 0, 12, 0x83FC75, "pal_fade_out"},
    {0x83FC76, 0, 0, 9, 0x83FC8A, "pal_fade_in_process"},  // entered only through the kernel
    {0x83FC8E, 0, 0, 9, 0x83FCA2, "pal_fade_out_process"},  // entered only through the kernel
    {0x83FCA6, 0, 0, 15, 0x83FCC5, "pal_start_effect"},
    {0x83FCC6, 0, 0, 65, 0x83FD5A, "pal_effect_process"},  // entered only through the kernel
    {0x83FD5E, 0, 0, 45, 0x83FDBD, "pal_fade_palette_steps"},
    {0x83FDC1, 0, 0, 3, 0x83FDC6, "pal_scale_colours_extra"},
    {0x83FDC8, 0, 0, 51, 0x83FE20, "pal_scale_colours"},
    {0x83FE21, 0, 0, 48, 0x83FE8B, "obj_pick_free_slot"},
    {0x83FF00, 0, 0, 15, 0x83FF23, "vid_dma_to_cgram"},
    {0x83FF25, 1, 0, 4, 0x83FF2F, "vid_dma_to_cgram"},
    {0x83FF31, 0, 0, 1, 0x83FF31, "vid_dma_to_cgram"},
    {0x83FF32, 0, 0, 13, 0x83FF51, "vid_dma_to_vram"},
    {0x83FF53, 1, 0, 7, 0x83FF65, "vid_dma_to_vram"},
    {0x83FF67, 0, 0, 1, 0x83FF67, "vid_dma_to_vram"},
    {0x83FFCC, 0, 0, 1, 0x83FFCC, "vid_brightness_ramp_wait"},
    {0x83FFCE, 1, 0, 12, 0x83FFE9, "vid_brightness_ramp_wait"},
    {0x83FFEB, 0, 0, 1, 0x83FFEB, "vid_brightness_ramp_wait"},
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
    {0x83D001, 0, 0, 22, 0x83D036, "round_step_energy_bars"},  // player 2's raising step and transfer, from the previous window
    {0x83D037, 0, 0, 3, 0x83D03F, "round_update_energy_bars"},
    {0x83D040, 0, 0, 10, 0x83D058, "round_reset_player_flash"},
    {0x83D059, 0, 0, 57, 0x83D0EC, "round_step_player_flash"},
    {0x83D0ED, 0, 0, 9, 0x83D107, "round_settle_player_flash"},
    {0x83D108, 0, 0, 80, 0x83D1CA, "scene_draw_indexed_message"},
    {0x83D1CB, 0, 0, 49, 0x83D246, "scene_draw_fighter_names"},
    {0x83D24A, 0, 0, 1, 0x83D24C, "scene_clear_tilemap_region"},
    {0x83D24D, 0, 0, 17, 0x83D27A, "scene_draw_message_page"},
    {0x83D2A9, 0, 0, 17, 0x83D2D6, "scene_draw_message_page_other"},
    {0x83D2D7, 0, 0, 25, 0x83D319, "scene_draw_message_page_coloured"},
    {0x83D348, 0, 0, 59, 0x83D3E6, "scene_draw_round_text"},
    {0x83D42C, 0, 0, 33, 0x83D479, "scene_draw_numbered_caption"},
    {0x83D4BE, 0, 0, 35, 0x83D510, "scene_show_caption_tiles"},
    {0x83D511, 0, 0, 9, 0x83D526, "text_clear_buffer"},
    {0x83D527, 0, 0, 14, 0x83D549, "scene_clear_tilemap_region"},
    {0x83D54A, 0, 0, 14, 0x83D56C, "scene_clear_tilemap_buffer"},
    {0x83D56D, 0, 0, 35, 0x83D5BF, "scene_show_caption_tiles_second"},
    {0x83D5C0, 0, 0, 60, 0x83D63D, "tile_load_fighter_graphics_player_one"},
    {0x83D63E, 0, 0, 90, 0x83D703, "tile_load_fighter_graphics_player_two"},
    {0x83D963, 0, 0, 28, 0x83D9A8, "scene_draw_round_marks"},
    {0x83D9A9, 0, 0, 4, 0x83D9B2, "scene_put_round_mark"},
    {0x83DC50, 0, 0, 20, 0x83DC81, "scene_draw_caption"},
    {0x83DC82, 0, 0, 20, 0x83DCB3, "scene_draw_caption_second"},
    {0x83DCB4, 0, 0, 6, 0x83DCC0, "script_dispatch_by_number"},
    {0x83DCDF, 0, 0, 15, 0x83DD0F, "ftr_action_followup_if_opponent_standing"},
    {0x83DD10, 0, 0, 104, 0x83DE3B, "ftr_action_grab_opponent"},
    {0x83DE60, 0, 0, 66, 0x83DF18, "ftr_action_drop_onto_opponent"},
    {0x83DF72, 0, 0, 48, 0x83DFFF, "ftr_action_moving_hit_test"},  // its last JSL returns into the next window
    {0x83E003, 0, 0, 39, 0x83E071, "ftr_action_moving_hit_test"},
    {0x83E072, 0, 0, 26, 0x83E0BB, "ftr_action_voiced_airborne"},
    {0x83E133, 0, 0, 63, 0x83E1E3, "ftr_action_companion_airborne"},
    {0x83E350, 0, 0, 60, 0x83E3FD, "ftr_action_timed_hit_test"},
    {0x83E400, 0, 0, 16, 0x83E435, "ftr_action_timed_hit_test"},
    {0x83E436, 0, 0, 124, 0x83E583, "ftr_action_rising_hit_test"},
    {0x83E584, 0, 0, 26, 0x83E5CF, "ftr_action_airborne_grab"},
    {0x83E5D0, 0, 0, 9, 0x83E5E3, "ftr_hook_grab_on_hit"},  // up to the SEP #$20 of its hit path
    {0x83E5E5, 1, 0, 2, 0x83E5E6, "ftr_hook_grab_on_hit"},  // PLA of one byte, REP #$20
    {0x83E5E8, 0, 0, 147, 0x83E765, "ftr_hook_grab_on_hit"},
    {0x83E766, 0, 0, 3, 0x83E76E, "ftr_action_await_opponent_change"},
    {0x83E76F, 0, 0, 51, 0x83E7FE, "ftr_action_spawn_timed_hit_test"},  // its last JSL returns into the next window
    {0x83E802, 0, 0, 16, 0x83E836, "ftr_action_spawn_timed_hit_test"},
    {0x83E837, 0, 0, 89, 0x83E930, "ftr_action_leap_at_opponent"},
    {0x83E931, 0, 0, 28, 0x83E97D, "ftr_drop_after_hit"},
    {0x83E97E, 0, 0, 54, 0x83EA1B, "ftr_action_rise_and_drop_on_opponent"},
    {0x83EA1C, 0, 0, 88, 0x83EB29, "ftr_action_rise_and_glide"},
    {0x83EB2A, 0, 0, 4, 0x83EB31, "ftr_clear_flag_bits"},
    {0x83EB32, 0, 0, 71, 0x83EBFD, "ftr_action_lunge_grab"},  // its last JSL returns into the next window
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
    {0x20fd, rc_allModes, 326},
    {0x20fd, 0, 324},
    {0x20fd, 1, 2},
    {0x20fe, rc_allModes, 393},
    {0x20fe, 0, 393},
    {0x20ff, rc_allModes, 344},
    {0x20ff, 0, 321},
    {0x20ff, 1, 23},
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
    {0x20F4, rc_allModes, 349},
    {0x20F5, rc_allModes, 290},
    {0x20F6, rc_allModes, 32},
    {0x20F7, rc_allModes, 279},
    {0x20F8, rc_allModes, 188},
    {0x20F9, rc_allModes, 378},
    {0x20F9, 0, 376},
    {0x20F9, 1, 2},
    {0x20FA, rc_allModes, 350},
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    // -- end
    RC_FACTS_END,
};

inline constexpr RcManifest rc_manifest_83 = {0x83, rc_runs_83, rc_notes_83, rc_facts_83};
