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
    {0x83A003, 0, 0, 7, 0x83A016, "game_finish_round_check"},  // the game-flow round loop's last cases, entered once here
    {0x83A019, 0, 0, 22, 0x83A054, "game_handle_player_status"},
    {0x83A057, 0, 0, 107, 0x83A17E, "round_run"},
    {0x83A182, 0, 0, 4, 0x83A186, "round_apply_result"},
    {0x83A191, 0, 0, 53, 0x83A222, "round_apply_result"},
    {0x83A277, 0, 0, 12, 0x83A29C, "round_announce"},
    {0x83A2DF, 0, 0, 5, 0x83A2EA, "game_set_mode_unless_fixed"},
    {0x83A2EB, 0, 0, 10, 0x83A309, "scene_show_message_screen"},
    {0x83A30B, 1, 0, 3, 0x83A311, "scene_show_message_screen"},
    {0x83A313, 0, 0, 86, 0x83A3F6, "scene_show_message_screen"},
    {0x83A3F8, 1, 0, 3, 0x83A3FE, "scene_show_message_screen"},
    {0x83A400, 0, 0, 11, 0x83A423, "scene_show_message_screen"},
    {0x83A427, 0, 0, 56, 0x83A4CE, "round_run_intro"},
    {0x83A5D4, 0, 0, 12, 0x83A5EE, "game_check_end_condition"},
    {0x83A5F1, 0, 0, 12, 0x83A609, "game_count_active_players"},
    {0x83A60A, 0, 0, 15, 0x83A62F, "game_update_player_status_by_winner"},
    {0x83A630, 0, 0, 25, 0x83A67D, "round_show_result_message"},
    {0x83A75E, 0, 0, 10, 0x83A77A, "snd_play_stage_music"},
    {0x83A7B6, 0, 0, 12, 0x83A7D1, "game_pick_player_side"},
    {0x83A7D2, 0, 0, 12, 0x83A7F8, "game_run_end_sequence"},
    {0x83A7FC, 0, 0, 2, 0x83A7FF, "game_run_end_scene"},
    {0x83A802, 0, 0, 24, 0x83A847, "game_run_end_scene"},
    {0x83A84B, 0, 0, 173, 0x83AA56, "round_decide_by_energy"},
    {0x83AA58, 0, 0, 110, 0x83AB69, "round_show_win_tally"},
    {0x83AB6D, 0, 0, 26, 0x83ABA2, "round_place_tally_marks"},
    {0x83ABF0, 0, 0, 6, 0x83ABFF, "game_clear_player_state"},
    {0x83AC02, 0, 0, 16, 0x83AC2E, "game_clear_player_state"},
    {0x83AC31, 0, 0, 11, 0x83AC4F, "game_reset_players_for_match"},
    {0x83AC50, 0, 0, 3, 0x83AC55, "game_load_skill_option"},
    {0x83AC56, 0, 0, 33, 0x83ACB9, "round_setup"},
    {0x83ACBA, 0, 0, 15, 0x83ACEB, "mem_reset_pointer_blocks"},
    {0x83ACEE, 0, 0, 6, 0x83ACF7, "mem_reset_pointer_block"},
    {0x83AD55, 0, 0, 6, 0x83AD64, "round_reset_energy"},
    {0x83AD65, 0, 0, 36, 0x83ADD1, "scene_player_fill_process"},
    {0x83ADD3, 0, 0, 5, 0x83ADDD, "scene_exit_unless_round_active"},
    {0x83ADDE, 0, 0, 36, 0x83AE40, "game_adjust_skill_after_match"},
    {0x83AE49, 0, 0, 3, 0x83AE4E, "game_load_skill_option_x"},
    {0x83AEBD, 0, 0, 18, 0x83AEF0, "game_setup_next_match"},
    {0x83AEF1, 0, 0, 6, 0x83AEFF, "game_get_winner_kind"},
    {0x83AF00, 0, 0, 19, 0x83AF2B, "game_advance_winner_match_wins"},
    {0x83AF2C, 0, 0, 25, 0x83AF66, "game_advance_match_list"},
    {0x83AF67, 0, 0, 31, 0x83AFB0, "game_read_match_list_entry"},
    {0x83B044, 0, 0, 197, 0x83B206, "ftr_spacing_process"},
    {0x83B209, 0, 0, 12, 0x83B223, "obj_move_with_pending"},
    {0x83B224, 0, 0, 27, 0x83B25C, "ftr_measure_distance"},
    {0x83B25D, 0, 0, 10, 0x83B270, "obj_get_pending_box_y"},
    {0x83B271, 0, 0, 9, 0x83B285, "game_add_skill_clamped"},
    {0x83B286, 0, 0, 6, 0x83B290, "game_test_mode"},
    {0x83B292, 1, 0, 2, 0x83B293, "game_test_mode"},
    {0x83B295, 0, 0, 1, 0x83B295, "game_test_mode"},
    {0x83B299, 0, 0, 11, 0x83B2B9, "game_reset_match_list"},
    {0x83B2BF, 0, 0, 4, 0x83B2C8, "ftr_test_both_kinds"},
    {0x83B2CC, 0, 0, 28, 0x83B31A, "game_override_by_kinds"},
    {0x83B363, 0, 0, 7, 0x83B373, "game_store_winner_kind"},
    {0x83B374, 0, 0, 8, 0x83B38A, "snd_play_if_energy_matches"},
    {0x83B38B, 0, 0, 1, 0x83B38B, "game_do_nothing"},
    {0x83B3B2, 0, 0, 6, 0x83B3BB, "text_show_bg3_message"},
    {0x83B3BD, 1, 0, 5, 0x83B3C9, "text_show_bg3_message"},
    {0x83B3CB, 0, 0, 24, 0x83B3FE, "text_show_bg3_message"},
    {0x83B401, 0, 0, 16, 0x83B429, "text_show_bg3_message"},
    {0x83B451, 0, 0, 18, 0x83B467, "scene_run_intro_sequence"},
    {0x83B469, 1, 0, 81, 0x83B50A, "scene_run_intro_sequence"},
    {0x83B50C, 0, 0, 5, 0x83B511, "scene_run_intro_sequence"},
    {0x83B513, 1, 0, 41, 0x83B565, "scene_run_intro_sequence"},
    {0x83B567, 0, 0, 3, 0x83B56B, "scene_run_intro_sequence"},
    {0x83B56D, 1, 0, 24, 0x83B593, "scene_run_intro_sequence"},
    {0x83B595, 0, 0, 8, 0x83B5A1, "scene_run_intro_sequence"},
    {0x83B5A3, 1, 0, 10, 0x83B5B3, "scene_run_intro_sequence"},
    {0x83B5B5, 0, 0, 49, 0x83B61F, "scene_run_intro_sequence"},
    {0x83B621, 1, 0, 38, 0x83B670, "scene_run_intro_sequence"},
    {0x83B672, 0, 0, 22, 0x83B69F, "scene_run_intro_sequence"},
    {0x83B6A1, 2, 0, 9, 0x83B6B5, "scene_run_intro_sequence"},
    {0x83B6B7, 0, 0, 38, 0x83B710, "scene_run_intro_sequence"},
    {0x83B712, 1, 0, 18, 0x83B742, "scene_run_intro_sequence"},
    {0x83B744, 0, 0, 9, 0x83B75A, "scene_run_intro_sequence"},
    {0x83B75C, 2, 0, 19, 0x83B786, "scene_run_intro_sequence"},
    {0x83B788, 0, 0, 38, 0x83B7E8, "scene_run_intro_sequence"},
    {0x83B7EA, 1, 0, 10, 0x83B7FE, "scene_run_intro_sequence"},
    {0x83B800, 0, 0, 20, 0x83B832, "scene_run_intro_sequence"},
    {0x83B834, 2, 0, 14, 0x83B850, "scene_run_intro_sequence"},
    {0x83B852, 0, 0, 9, 0x83B85E, "scene_run_intro_sequence"},
    {0x83B85F, 0, 0, 6, 0x83B868, "vid_wait_frames_skippable"},  // the wait loop's body, in front of its entry at $B867
    {0x83B86A, 0, 0, 1, 0x83B86A, "vid_wait_vblank_start"},
    {0x83B86A, 2, 0, 1, 0x83B86A, "vid_wait_vblank_start"},
    {0x83B86C, 1, 0, 5, 0x83B876, "vid_wait_vblank_start"},
    {0x83B86C, 3, 0, 5, 0x83B876, "vid_wait_vblank_start"},
    {0x83B878, 0, 0, 1, 0x83B878, "vid_wait_vblank_start"},
    {0x83B878, 2, 0, 1, 0x83B878, "vid_wait_vblank_start"},
    {0x83B879, 0, 0, 12, 0x83B891, "joy_skip_on_press"},
    {0x83B894, 0, 0, 11, 0x83B8AC, "vid_read_vram_list"},
    {0x83B8AD, 0, 0, 1, 0x83B8AD, "vid_wait_then_dma_vram_list"},
    {0x83B8B0, 0, 0, 20, 0x83B8E0, "vid_dma_vram_list"},
    {0x83B8E1, 0, 0, 1, 0x83B8E1, "vid_dma_frame_buffers"},
    {0x83B8E3, 2, 0, 37, 0x83B942, "vid_dma_frame_buffers"},
    {0x83B944, 0, 0, 1, 0x83B944, "vid_dma_frame_buffers"},
    {0x83B945, 0, 0, 23, 0x83B96D, "vid_sweep_setup"},
    {0x83B96E, 0, 0, 85, 0x83BA10, "vid_sweep_merge_column"},
    {0x83BA11, 0, 0, 64, 0x83BA92, "vid_sweep_copy_rows"},
    {0x83BA93, 0, 0, 24, 0x83BAC8, "vid_sweep_draw_spans"},
    {0x83BAC9, 0, 0, 45, 0x83BB18, "vid_sweep_fill_span"},
    {0x83BB1A, 0, 0, 45, 0x83BB6C, "vid_sweep_draw_line"},
    // -- end
    // -- process scripts and their helpers, screen builders, fight-layer tilemaps
    {0x838000, 0, 0, 3, 0x838004, "script_run_numbered_stub"},
    {0x838031, 0, 0, 2, 0x838036, "script_stand_keep_action_flip"},
    {0x838037, 0, 0, 2, 0x83803C, "script_stand_action_flip"},
    {0x83803D, 0, 0, 5, 0x838049, "script_stand_flip"},  // with the turn-away tail the other two share
    {0x83804A, 0, 0, 64, 0x8380F8, "script_stub_companion_then_alternate"},
    {0x838174, 0, 0, 28, 0x8381C7, "script_stub_pair_then_spawn"},
    {0x8381C8, 0, rc_runOverlaps, 1, 0x8381CA, "script_stub_pair_then_spawn"},  // its operand is decoded again at $81C9
    {0x8381C9, 0, rc_runOverlaps | rc_runData, 1, 0x8381CA, "script_stub_pair_then_spawn"},  // operand bytes read as STA $00,S
    {0x8381CB, 0, 0, 11, 0x8381EA, "script_stub_pair_then_spawn"},
    {0x838222, 0, rc_runOverlaps | rc_runData, 2, 0x838226, "script_companion_hit_or_leave"},  // PEA and ORA around the entry's LDA
    {0x838224, 0, rc_runOverlaps, 1, 0x838226, "script_companion_hit_or_leave"},  // the real first instruction
    {0x838227, 0, 0, 21, 0x83826B, "script_companion_hit_or_leave"},
    {0x83826C, 0, 0, 31, 0x8382CE, "script_stub_pair_then_companion_process"},
    {0x83832C, 0, 0, 77, 0x8383FF, "script_stub_companion_follows"},  // its last store is the head of the follow routine
    {0x838400, 0, 0, 11, 0x83841E, "script_companion_follow_frames"},
    {0x83841F, 0, 0, 73, 0x8384EC, "script_projectile_hit_or_leave"},
    {0x8384ED, 0, 0, 13, 0x838513, "script_projectile_launch_step"},
    {0x838514, 0, 0, 52, 0x83859E, "script_stub_packed_then_pair_process"},
    {0x838630, 0, 0, 30, 0x83868C, "script_stub_anim_then_typed_process"},
    {0x838749, 0, 0, 37, 0x8387C0, "script_stub_offset_companion_typed_process"},
    {0x8388C0, 0, 0, 45, 0x838948, "script_stub_clipped_companion_process"},
    {0x838C25, 0, 0, 51, 0x838CB5, "script_stub_pair_then_typed_process"},
    {0x838D6C, 0, 0, 82, 0x838E4F, "script_stub_spawn_then_companion_follows"},
    {0x838F53, 0, 0, 21, 0x838F8E, "script_stub_offset_companion_keep_height"},
    {0x838F8F, 0, 0, 20, 0x838FC8, "script_stub_offset_companion_extra_anim"},
    {0x838FC9, 0, 0, 19, 0x838FFE, "script_stub_offset_companion_kind_anim"},
    {0x838FFF, 0, 0, 1, 0x838FFF, "script_offset_companion_tail"},  // PHX; the body goes on at $9000
    {0x839000, 0, 0, 27, 0x83904C, "script_offset_companion_tail"},
    {0x83904D, 0, 0, 59, 0x8390FC, "script_companion_sweep_then_fly"},
    {0x8390FD, 0, 0, 9, 0x839114, "script_stub_pair_then_process_with_args"},
    {0x839115, 0, 0, 8, 0x83912A, "script_stub_pair_then_process_with_args_b"},
    {0x83912B, 0, 0, 12, 0x839142, "script_stub_pair_then_process_with_args"},  // the body both pair stubs share: three words kept
    {0x839143, 0, 0, 52, 0x8391D4, "script_stub_pair_then_process_with_args"},
    {0x839329, 0, 0, 4, 0x839335, "script_stub_stamp_companion_ground_or_air"},
    {0x839336, 0, 0, 23, 0x83937D, "script_stub_stamp_companion_ground_or_air"},  // standing
    {0x83937E, 0, 0, 20, 0x8393BA, "script_stub_stamp_companion_ground_or_air"},  // airborne
    {0x8393BB, 0, 0, 13, 0x8393DE, "script_airborne_then_fixed_anim"},
    {0x8393DF, 0, 0, 17, 0x8393FF, "script_launch_first_companion_at_offset"},
    {0x839400, 0, 0, 7, 0x839415, "script_launch_first_companion_at_offset"},
    {0x83950F, 0, 0, 39, 0x83957D, "script_stub_companion_process_ground_or_air"},  // standing
    {0x83957E, 0, 0, 4, 0x83958A, "script_set_action_sleep_return"},
    {0x83958B, 0, 0, 29, 0x8395E9, "script_stub_companion_process_ground_or_air"},  // airborne
    {0x83965E, 0, 0, 36, 0x8396C4, "script_stub_front_pair_then_companion_process"},
    {0x8396C5, 0, 0, 56, 0x839774, "script_companion_fly_then_follow_opponent"},
    {0x839775, 0, 0, 11, 0x83979A, "script_step_then_test_hit_twice"},
    {0x83979B, 0, 0, 14, 0x8397C7, "script_stub_three_companions"},
    {0x8397C8, 0, 0, 11, 0x8397E9, "script_stub_two_companions"},
    {0x8397EA, 0, 0, 7, 0x8397FE, "script_stub_one_companion"},
    {0x8397FF, 0, 0, 1, 0x839801, "script_set_action_sleep_return_b"},  // its operand ends in the next window
    {0x839802, 0, 0, 3, 0x83980B, "script_set_action_sleep_return_b"},
    {0x83980C, 0, 0, 4, 0x839818, "script_launch_first_companion"},
    {0x839819, 0, 0, 4, 0x839825, "script_launch_second_companion"},
    {0x839826, 0, 0, 3, 0x839830, "script_launch_third_companion"},
    {0x839831, 0, 0, 28, 0x83987C, "script_launch_companion_tail"},
    {0x83987D, 0, 0, 8, 0x83988E, "pal_load_and_mark_slot_palette"},
    {0x8399B1, 0, 0, 101, 0x839AD4, "script_stub_companion_hit_loop"},
    {0x839B7C, 0, 0, 29, 0x839BBD, "script_spawn_companion_process"},
    {0x839C1E, 0, 0, 18, 0x839C44, "obj_test_beyond_edge"},
    {0x839C45, 0, 0, 12, 0x839C5E, "obj_test_companion_drawn"},
    {0x839C5F, 0, 0, 3, 0x839C66, "obj_place_sixth_companion"},
    {0x839C67, 0, 0, 3, 0x839C6E, "obj_place_fifth_companion"},
    {0x839C6F, 0, 0, 3, 0x839C76, "obj_place_fourth_companion"},
    {0x839C77, 0, 0, 3, 0x839C7E, "obj_place_third_companion"},
    {0x839C7F, 0, 0, 3, 0x839C86, "obj_place_second_companion"},
    {0x839C87, 0, 0, 37, 0x839CE6, "obj_place_first_companion"},  // with the body all six share
    {0x839D17, 0, 0, 3, 0x839D20, "script_remove_object_and_exit"},
    {0x839D21, 0, 0, 12, 0x839D3A, "obj_set_x_velocity_facing"},
    {0x839D3B, 0, 0, 4, 0x839D43, "obj_set_draw_priority"},
    {0x839D44, 0, 0, 4, 0x839D4D, "snd_play_effect_variant"},
    {0x839D4E, 0, 0, 6, 0x839D5A, "script_load_box_ptr_from_kind"},
    {0x839D5B, 0, 0, 3, 0x839D60, "script_set_action_id"},
    {0x839D61, 0, 0, 9, 0x839D74, "ftr_test_hit_unless_opponent_kind"},
    {0x839D75, 0, 0, 6, 0x839D85, "game_join_request_first"},
    {0x839D86, 0, 0, 5, 0x839D94, "game_join_request_second"},
    {0x839D95, 0, 0, 8, 0x839DA6, "game_dispatch_join_request"},
    {0x839DA7, 0, 0, 45, 0x839E1A, "game_join_with_interlude"},
    {0x839E1B, 0, 0, 21, 0x839E53, "game_join_new_game"},
    {0x839E54, 0, 0, 5, 0x839E5C, "game_join_by_side_state"},
    {0x839E93, 0, 0, 1, 0x839E96, "game_join_refuse"},  // a state-table handler
    {0x839E97, 0, 0, 1, 0x839E99, "game_join_accept"},  // two state-table handlers with the same code
    {0x839E9A, 0, 0, 1, 0x839E9C, "game_join_accept"},
    {0x839E9D, 0, 0, 33, 0x839EF4, "game_join_restart_selector"},
    {0x839EFF, 0, 0, 6, 0x839F0E, "game_run_start_then_join"},
    {0x839F0F, 0, 0, 18, 0x839F3E, "game_setup_joining_side"},
    {0x839F3F, 0, 0, 11, 0x839F5E, "game_enter_mode_from_screen"},
    {0x839F5F, 0, 0, 20, 0x839F97, "game_end_if_no_players"},
    {0x839F98, 0, 0, 37, 0x83A002, "game_enter_mode_and_clear"},  // its last JSL ends in the next window
    {0x83CA28, 0, 0, 45, 0x83CA9C, "scene_build_fight_layer"},
    {0x83CA9D, 0, 0, 15, 0x83CACA, "pal_load_fight_layer_colours"},
    {0x83CACB, 0, 0, 42, 0x83CB2E, "scene_fill_fight_layer"},
    {0x83CB2F, 0, 0, 2, 0x83CB33, "scene_fill_tilemap_run"},
    {0x83CB34, 0, 0, 9, 0x83CB48, "scene_fill_tilemap_run_other"},  // with the run body both entries share
    {0x83CB49, 0, 0, 2, 0x83CB4D, "scene_fill_tilemap_count"},
    {0x83CB4E, 0, 0, 9, 0x83CB62, "scene_fill_tilemap_count_other"},  // with the count body both entries share
    {0x83CB63, 0, 0, 6, 0x83CB73, "scene_fill_tilemap_queue_tail"},  // returns into the clock writer
    {0x83CB74, 0, 0, 33, 0x83CBC2, "scene_write_clock_tiles"},
    {0x83CBC3, 0, 0, 2, 0x83CBC8, "math_scale_by_divide"},
    {0x83CBC9, 1, 0, 3, 0x83CBD0, "math_scale_by_divide"},
    {0x83CBD1, 0, 0, 9, 0x83CBDA, "math_scale_by_divide"},
    {0x83CBDB, 1, 0, 4, 0x83CBE5, "math_scale_by_divide"},
    {0x83CBE6, 0, 0, 1, 0x83CBE6, "math_scale_by_divide"},
    {0x83CBE7, 0, 0, 12, 0x83CC00, "scene_draw_fight_captions"},  // its last LDA # ends in the next window
    {0x83CC01, 0, 0, 30, 0x83CC45, "scene_draw_fight_captions"},
    {0x83CC67, 0, 0, 55, 0x83CCD9, "scene_decompress_set_a"},
    {0x83CCDA, 1, 0, 3, 0x83CCDF, "scene_decompress_set_a"},
    {0x83CCE0, 0, 0, 12, 0x83CCF8, "scene_decompress_set_a"},
    {0x83CCF9, 1, 0, 3, 0x83CCFE, "scene_decompress_set_a"},
    {0x83CCFF, 0, 0, 108, 0x83CDD6, "scene_decompress_set_a"},
    {0x83CDD7, 0, 0, 12, 0x83CDF0, "scene_fill_pointer_region"},
    {0x83CDF1, 0, 0, 20, 0x83CE25, "scene_decompress_set_b"},
    {0x83CE26, 0, 0, 27, 0x83CE6D, "round_start_player_flash"},
    {0x83CE6E, 0, 0, 4, 0x83CE79, "scene_set_panel_p1"},
    {0x83CE7A, 0, 0, 17, 0x83CEA4, "scene_set_panel_p2"},  // with the fill both panels share
    {0x83CEA5, 0, 0, 16, 0x83CECC, "scene_fill_tilemap_block"},
    {0x83CECD, 0, 0, 16, 0x83CEF3, "scene_fill_tilemap_block_count"},
    {0x83CEF4, 0, 0, 16, 0x83CF1B, "scene_fill_tilemap_block_other"},
    {0x83CF1C, 0, 0, 23, 0x83CF4B, "scene_write_tile_sequence"},
    {0x83CF4C, 0, 0, 73, 0x83D000, "round_draw_energy_bars"},  // goes on in the next window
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
    {0x83B452, 0, rc_noteModeAfter, 0},  // native caller: XCE keeps the 16-bit widths
    {0x83B795, 0, rc_noteModeAfter, 0},
    {0x83B85D, 0, rc_noteModeAfter, 0},
    // -- end
    // -- process scripts and their helpers, screen builders, fight-layer tilemaps
    {0x83CCD8, 0, rc_noteReturn, 0},  // the unpacker's width changes end the call
    {0x83CCDE, 1, rc_noteReturn, 0},
    {0x83CCF7, 0, rc_noteReturn, 0},
    {0x83CCFD, 1, rc_noteReturn, 0},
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
    {0x20E0, rc_allModes, 249},
    {0x20E0, 0, 249},
    {0x20E1, rc_allModes, 216},
    {0x20E1, 0, 216},
    {0x20E2, rc_allModes, 45},
    {0x20E2, 0, 45},
    {0x20E3, rc_allModes, 194},
    {0x20E3, 0, 194},
    {0x20E4, rc_allModes, 244},
    {0x20E4, 0, 244},
    {0x20E5, rc_allModes, 215},
    {0x20E5, 0, 215},
    {0x20E6, rc_allModes, 180},
    {0x20E6, 0, 180},
    {0x20E7, rc_allModes, 341},
    {0x20E7, 0, 341},
    {0x20F2, rc_allModes, 194},
    {0x20F2, 0, 187},
    {0x20F2, 1, 7},
    {0x20F3, rc_allModes, 435},
    {0x20F3, 0, 429},
    {0x20F3, 1, 6},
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
