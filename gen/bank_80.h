#pragma once
// Manifest of bank $80: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_80[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x80801B, 0, 0, 57, 0x8080B9, "boot_continue"},
    {0x8083A3, 0, 0, 11, 0x8083B9, "cmd_run_stream"},
    {0x8083CE, 0, 0, 23, 0x8083FD, "cmd_handler_decompress_upload"},
    {0x808400, 0, 0, 3, 0x808405, "cmd_handler_decompress_upload"},
    {0x808406, 0, 0, 28, 0x808439, "cmd_handler_copy_words_indexed"},
    {0x80843A, 0, 0, 11, 0x80844F, "cmd_handler_store_byte"},
    {0x808451, 1, 0, 2, 0x808453, "cmd_handler_store_byte"},
    {0x808455, 0, 0, 1, 0x808455, "cmd_handler_store_byte"},
    {0x808456, 0, 0, 13, 0x80846F, "cmd_handler_store_word"},
    {0x808470, 0, 0, 14, 0x80848F, "cmd_handler_decompress"},
    {0x808490, 0, 0, 41, 0x8084E9, "cmd_handler_decompress_metatiles"},
    {0x8084EA, 0, 0, 18, 0x80850D, "cmd_handler_call"},
    {0x80850E, 0, 0, 21, 0x808535, "cmd_handler_fill_words"},
    {0x808536, 0, 0, 29, 0x80856E, "cmd_handler_paired_reads"},
    {0x80856F, 0, 0, 16, 0x80858C, "cmd_handler_fill_vram"},
    {0x80858E, 0, 0, 41, 0x80860D, "scene_init_stage"},
    {0x80864A, 0, 0, 37, 0x8086AF, "game_flow_process"},
    {0x8086BC, 0, 0, 15, 0x8086D6, "nmi_handler"},
    {0x8086DA, 0, 0, 3, 0x8086E0, "nmi_frame"},
    {0x8086E2, 1, 0, 9, 0x8086F6, "nmi_frame"},
    {0x8086F8, 0, 0, 23, 0x808737, "nmi_frame"},
    {0x808739, 1, 0, 3, 0x80873E, "nmi_frame"},
    {0x808740, 0, 0, 4, 0x808748, "nmi_frame"},
    {0x808749, 0, 0, 36, 0x808799, "vid_commit_frame_uploads"},
    {0x8087A4, 0, 0, 1, 0x8087A4, "frame_video_arena"},
    {0x8087A6, 1, 0, 3, 0x8087AB, "frame_video_arena"},
    {0x8087AD, 0, 0, 2, 0x8087B1, "frame_video_arena"},
    {0x8087B3, 1, 0, 10, 0x8087C8, "frame_video_arena"},
    {0x8087CA, 0, 0, 12, 0x8087ED, "frame_video_arena"},
    {0x8087EE, 0, 0, 1, 0x8087EE, "frame_video_scroll4"},
    {0x8087F0, 1, 0, 2, 0x8087F3, "frame_video_scroll4"},
    {0x8087F5, 0, 0, 2, 0x8087F9, "frame_video_scroll4"},
    {0x8087FB, 1, 0, 3, 0x8087FF, "frame_video_scroll4"},
    {0x808802, 1, 0, 1, 0x808802, "frame_video_scroll4"},
    {0x808804, 0, 0, 2, 0x808808, "frame_video_scroll4"},
    {0x80880A, 1, 0, 4, 0x808811, "frame_video_scroll4"},
    {0x808813, 0, 0, 2, 0x808817, "frame_video_scroll4"},
    {0x808819, 1, 0, 4, 0x808820, "frame_video_scroll4"},
    {0x808822, 0, 0, 2, 0x808826, "frame_video_scroll4"},
    {0x808828, 1, 0, 6, 0x808835, "frame_video_scroll4"},
    {0x808837, 0, 0, 10, 0x808852, "frame_video_scroll4"},
    {0x808853, 0, 0, 1, 0x808853, "frame_video_screen_hdma"},
    {0x808855, 1, 0, 3, 0x80885A, "frame_video_screen_hdma"},
    {0x80885C, 0, 0, 2, 0x808860, "frame_video_screen_hdma"},
    {0x808862, 1, 0, 4, 0x808869, "frame_video_screen_hdma"},
    {0x80886B, 0, 0, 2, 0x80886F, "frame_video_screen_hdma"},
    {0x808871, 1, 0, 6, 0x80887E, "frame_video_screen_hdma"},
    {0x808880, 0, 0, 13, 0x8088A7, "frame_video_screen_hdma"},
    {0x8088A8, 0, 0, 1, 0x8088A8, "frame_video_mode7"},
    {0x8088AA, 1, 0, 2, 0x8088AD, "frame_video_mode7"},
    {0x8088AF, 0, 0, 1, 0x8088AF, "frame_video_mode7"},
    {0x8088B1, 1, 0, 11, 0x8088CF, "frame_video_mode7"},
    {0x8088D1, 0, 0, 14, 0x8088F9, "frame_video_mode7"},
    {0x8088FA, 0, 0, 1, 0x8088FA, "frame_video_plain"},
    {0x8088FC, 1, 0, 2, 0x8088FF, "frame_video_plain"},
    {0x808901, 0, 0, 2, 0x808905, "frame_video_plain"},
    {0x808907, 1, 0, 4, 0x80890E, "frame_video_plain"},
    {0x808910, 0, 0, 2, 0x808914, "frame_video_plain"},
    {0x808916, 1, 0, 4, 0x80891D, "frame_video_plain"},
    {0x80891F, 0, 0, 2, 0x808923, "frame_video_plain"},
    {0x808925, 1, 0, 4, 0x80892C, "frame_video_plain"},
    {0x80892E, 0, 0, 2, 0x808932, "frame_video_plain"},
    {0x808934, 1, 0, 6, 0x808941, "frame_video_plain"},
    {0x808943, 0, 0, 8, 0x808956, "frame_video_plain"},
    {0x808967, 0, 0, 10, 0x80897E, "proc_spawn_by_selector"},
    {0x80FEDC, 0, 0, 1, 0x80FEDC, "joy_read_pads"},
    {0x80FEDE, 1, 0, 4, 0x80FEE5, "joy_read_pads"},
    {0x80FEE7, 0, 0, 18, 0x80FF15, "joy_read_pads"},
    {0x80FF18, 0, 0, 0, 0x80FF39, "joy_read_pads"},
    {0x80FF3A, 0, 0, 7, 0x80FF48, "rng_step"},
    {0x80FF49, 0, 0, 8, 0x80FF58, "rng_range"},
    {0x80FF59, 0, 0, 7, 0x80FF63, "rng_signed_range"},
    {0x80FF64, 0, 0, 17, 0x80FF81, "rng_chance"},
    {0x80FF82, 0, 0, 4, 0x80FF8A, "obj_stop"},
    {0x80FFFE, 0, rc_runData, 1, 0x80FFFE, "data_as_code"},
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    {0x808DA1, 0, 0, 0, 0x808DC9, "obj_play_companion_and_exit"},
    {0x808DD2, 0, 0, 0, 0x808DD9, "obj_prepare_fifth_companion"},
    {0x808DDA, 0, 0, 0, 0x808E1B, "obj_prepare_fourth_companion"},
    {0x808E1C, 0, 0, 0, 0x808E87, "obj_burst_and_companion_proc"},
    {0x808E88, 0, 0, 0, 0x808EA2, "obj_fifth_companion_proc"},
    {0x808EA3, 0, 0, 0, 0x808EF3, "obj_two_stage_burst_proc"},
    {0x808EF4, 0, 0, 0, 0x808F29, "obj_sub_emit_scripted"},
    {0x808F2A, 0, 0, 5, 0x808F36, "obj_sub_play_script_handler_a"},
    {0x808F37, 0, 0, 0, 0x808F41, "obj_sub_emit_pairs"},
    {0x808F42, 0, 0, 0, 0x808F5B, "obj_sub_emit_mirrored"},
    {0x808F5C, 0, 0, 0, 0x808F9D, "obj_sub_emit"},
    {0x808F9E, 0, 0, 0, 0x808FB2, "obj_sub_take_and_place"},
    {0x80920D, 0, 0, 0, 0x809217, "obj_sub_random_vel_y"},
    {0x809238, 0, 0, 0, 0x80923D, "obj_sub_random_vel_x"},
    {0x80923E, 0, 0, 0, 0x809244, "obj_sub_random_vel_x_flipped"},
    {0x809245, 0, 0, 0, 0x809260, "obj_sub_set_vel_x_by_facing"},
    {0x809265, 0, 0, 0, 0x809276, "rng_offset_steps_of_8"},
    {0x8092CB, 0, 0, 0, 0x8092D6, "obj_create_effect_in_first_companion"},
    {0x8092F2, 0, 0, 0, 0x809356, "obj_acquire_effect_object"},
    {0x809357, 0, 0, 0, 0x8093FE, "obj_create_effect_object"},
    {0x809401, 0, 0, 0, 0x80940B, "obj_create_effect_object"},
    {0x80940C, 0, 0, 0, 0x809441, "obj_sub_alloc"},
    {0x809442, 0, 0, 0, 0x809456, "obj_test_effect_reusable"},
    {0x809457, 0, 0, 0, 0x809462, "obj_sub_show_frame"},
    {0x809497, 0, 0, 0, 0x80951C, "obj_kind_offset_burst_proc"},
    {0x80951D, 0, 0, 5, 0x809529, "obj_sub_play_script_handler_b"},
    {0x809B24, 0, 0, 3, 0x809B2B, "obj_sub_play_random_sound"},
    {0x809B2C, 0, 0, 5, 0x809B36, "obj_sub_set_handler"},
    {0x809B37, 0, 0, 5, 0x809B42, "obj_sub_yield"},
    {0x809B43, 0, 0, 0, 0x809B8A, "obj_sub_scheduler"},
    {0x809B8B, 0, 0, 0, 0x809BA3, "obj_sub_play_script"},
    {0x809BA4, 0, 0, 4, 0x809BAE, "obj_sub_end"},
    {0x809BCA, 0, 0, 0, 0x809BF8, "obj_sub_fall_to_ground"},
    {0x809C0B, 0, 0, 0, 0x809C3F, "obj_sub_fall_land_handler"},
    {0x809C40, 0, 0, 1, 0x809C40, "obj_sub_end"},  // the JMP to its body at $9BA4
    {0x809C70, 0, 0, 0, 0x809CB7, "obj_sub_place_at_owner"},
    {0x809CEF, 0, 0, 7, 0x809CFA, "obj_sub_call"},
    {0x809CFB, 0, 0, 11, 0x809D0B, "obj_sub_return"},
    {0x809D0C, 0, 0, 0, 0x809D23, "obj_sub_set_anim_time"},
    {0x809D24, 0, 0, 0, 0x809D42, "obj_sub_tick_anim"},
    {0x809D43, 0, 0, 0, 0x809D5B, "obj_sub_peek_script"},
    {0x809D5C, 0, 0, 0, 0x809D88, "obj_sub_script_step"},
    {0x809D89, 0, 0, 1, 0x809D8A, "obj_sub_script_cmd_nop"},
    {0x809D8B, 0, 0, 0, 0x809D96, "obj_sub_script_cmd_jump"},
    {0x80A1B0, 0, 0, 0, 0x80A1B4, "obj_ground_effect_proc_a"},
    {0x80A1B5, 0, 0, 0, 0x80A1B7, "obj_ground_effect_proc_b"},
    {0x80A1B8, 0, 0, 0, 0x80A1E4, "obj_ground_effect_proc"},
    {0x80A1E5, 0, 0, 0, 0x80A22B, "obj_ground_effect_add"},
    {0x80A22C, 0, 0, 5, 0x80A238, "obj_sub_play_script_handler_c"},
    {0x80A940, 0, rc_runData, 12, 0x80A95B, "sub_80A940"},  // ROM data in front of the routine, read as code
    {0x80A95C, 0, 0, 0, 0x80AA06, "round_end_effect_sequence"},
    {0x80AE8D, 0, 0, 0, 0x80AEA5, "obj_emit_burst"},
    {0x80AEBD, 0, 0, 0, 0x80AF82, "obj_emit_burst"},  // after the 23 bytes the branch at $AEA4 skips
    {0x80B2A3, 0, 0, 0, 0x80B2D9, "ftr_energy_fill_proc"},
    {0x80B2DA, 0, 0, 4, 0x80B2E2, "ftr_set_energies"},
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    {0x80B411, 0, 0, 21, 0x80B43B, "cam_start_shake"},
    {0x80B43C, 0, 0, 13, 0x80B45B, "cam_shake_process"},
    {0x80B878, 0, 0, 14, 0x80B8A7, "round_flash_player_process"},
    {0x80BB9F, 0, 0, 39, 0x80BBFF, "scene_banner_process"},
    {0x80BC00, 0, 0, 108, 0x80BD14, "scene_banner_process"},
    {0x80BD49, 0, 0, 9, 0x80BD61, "scene_banner_wait"},
    {0x80BD62, 0, 0, 9, 0x80BD7C, "scene_banner_close"},
    {0x80BDDD, 0, 0, 137, 0x80BF72, "scene_opening_screen"},
    {0x80C01C, 0, 0, 25, 0x80C057, "scene_fill_tilemap_rows"},
    {0x80C1A7, 0, 0, 54, 0x80C250, "scene_run_player_status_screen"},
    {0x80C251, 1, 0, 3, 0x80C258, "scene_run_player_status_screen"},
    {0x80C259, 0, 0, 1, 0x80C25C, "scene_run_player_status_screen"},
    {0x80C25D, 0, 0, 22, 0x80C28A, "vid_copy_blocks_to_vram"},
    {0x80C28B, 0, 0, 6, 0x80C295, "text_build_player_status_page"},
    {0x80C296, 1, 0, 6, 0x80C2A5, "text_build_player_status_page"},
    {0x80C2A6, 0, 0, 129, 0x80C3FF, "text_build_player_status_page"},
    {0x80C400, 0, 0, 185, 0x80C5F3, "text_build_player_status_page"},
    {0x80C648, 0, 0, 0, 0x80C67B, "text_or_panel_attributes"},
    {0x80C67C, 0, 0, 0, 0x80C716, "text_draw_status_counter"},
    {0x80C720, 0, 0, 0, 0x80C76A, "obj_place_screen_objects"},
    {0x80C79D, 0, 0, 4, 0x80C7A6, "pal_run_fade_script"},
    {0x80C7A7, 0, 0, 4, 0x80C7B0, "pal_run_fade_script"},
    {0x80C7B1, 0, 0, 4, 0x80C7BA, "pal_run_fade_script"},
    {0x80C7BB, 0, 0, 4, 0x80C7C4, "pal_run_fade_script"},
    {0x80C7C5, 0, 0, 3, 0x80C7CC, "pal_run_fade_script"},
    {0x80C7CD, 0, 0, 4, 0x80C7D6, "pal_run_fade_script"},
    {0x80C7D7, 0, 0, 20, 0x80C7FF, "pal_run_fade_script"},
    {0x80C801, 0, 0, 28, 0x80C842, "pal_run_fade_script"},
    {0x80C843, 0, 0, 22, 0x80C87A, "pal_fill_alt_rows_from_rom"},
    {0x80C916, 0, 0, 2, 0x80C91A, "rng_chance_from_table"},
    {0x80C91B, 0, 0, 11, 0x80C934, "rng_chance_from_table_alt"},
    {0x80C961, 0, 0, 2, 0x80C965, "script_call_random_choice_alt"},
    {0x80C966, 0, 0, 0, 0x80C999, "script_call_random_choice"},
    {0x80C9B3, 0, 0, 8, 0x80C9C0, "data_skill_table_word"},
    {0x80C9C1, 0, 0, 11, 0x80C9DD, "ftr_count_history_matches"},
    {0x80C9DE, 0, 0, 7, 0x80C9EA, "ftr_count_history_matches"},
    {0x80C9F6, 0, 0, 0, 0x80CA0E, "ftr_test_opponent_approaching"},
    {0x80CA0F, 0, 0, 14, 0x80CA38, "ftr_start_fight_by_kind"},
    {0x80CA5B, 0, 0, 13, 0x80CA80, "ftr_first_action_entries"},
    {0x80CABB, 0, 0, 6, 0x80CACB, "ftr_action_idle_after_spawn"},
    {0x80CACC, 0, 0, 9, 0x80CAEB, "ftr_action_idle"},
    {0x80CAEC, 0, 0, 13, 0x80CB15, "ftr_action_hold_frames"},
    {0x80CB16, 0, 0, 0, 0x80CB75, "ftr_check_opponent_action_change"},  // ends with the SEP at $CB74
    {0x80CB76, 1, 0, 3, 0x80CB7A, "ftr_check_opponent_action_change"},
    {0x80CB7B, 0, 0, 16, 0x80CBA2, "ftr_check_opponent_action_change"},
    {0x80CBA3, 0, 0, 9, 0x80CBB4, "ftr_resume_after_reaction"},
    {0x80CBB5, 1, 0, 3, 0x80CBB9, "ftr_resume_after_reaction"},
    {0x80CBBA, 0, 0, 3, 0x80CBBD, "ftr_resume_after_reaction"},
    {0x80CBC8, 0, 0, 23, 0x80CBFF, "ftr_run_action_hooked"},
    {0x80CDE4, 0, 0, 2, 0x80CDEA, "ftr_action_prepare"},
    {0x80CDEB, 0, 0, 2, 0x80CDF1, "ftr_action_end_reset"},
    {0x80CDF2, 0, 0, 4, 0x80CDF9, "ftr_clear_action_flags"},
    {0x80CDFA, 0, 0, 4, 0x80CE05, "ftr_chance_branch"},
    {0x80CE2D, 0, 0, 12, 0x80CE51, "ftr_chance_branch"},
    {0x80CE91, 0, 0, 41, 0x80CEFF, "ftr_chance_branch"},
    {0x80CFDE, 0, 0, 3, 0x80CFE4, "ftr_reset_action_state"},
    {0x80CFE5, 0, 0, 1, 0x80CFE8, "ftr_stop_motion_far"},
    {0x80CFE9, 0, 0, 8, 0x80CFFD, "ftr_action_start_kind_anim"},
    {0x80D001, 0, 0, 1, 0x80D003, "ftr_action_start_kind_anim"},
    {0x80D004, 0, 0, 21, 0x80D038, "ftr_play_anim_with_reactions"},
    {0x80D039, 0, 0, 24, 0x80D081, "ftr_action_end"},
    {0x80D082, 0, 0, 72, 0x80D150, "ftr_approach_to_skill_distance"},
    {0x80D151, 0, 0, 10, 0x80D163, "ftr_test_winner_or_opponent_flags"},
    {0x80D172, 0, 0, 11, 0x80D18A, "ftr_test_skill_time_elapsed"},
    {0x80D195, 0, 0, 5, 0x80D1A1, "ftr_get_skill_distance"},
    {0x80D252, 0, 0, 5, 0x80D260, "ftr_choose_next_action"},
    {0x80D261, 0, 0, 28, 0x80D2B1, "ftr_approach_random_range"},
    {0x80D2BB, 0, 0, 21, 0x80D2F8, "ftr_range_action_vs_airborne"},
    {0x80D30A, 0, 0, 27, 0x80D352, "ftr_range_action_by_opponent_action"},
    {0x80D353, 0, 0, 40, 0x80D3C7, "ftr_range_action_by_kind"},
    {0x80D3EA, 0, 0, 6, 0x80D3FC, "ftr_range_action_by_kind"},
    {0x80D3FD, 0, 0, 1, 0x80D3FF, "ftr_chance_numbered_or_kind_stub"},
    {0x80D400, 0, 0, 4, 0x80D40B, "ftr_chance_numbered_or_kind_stub"},
    {0x80D40C, 0, 0, 0, 0x80D427, "ftr_divert_if_opponent_airborne"},
    {0x80D428, 0, 0, 12, 0x80D44A, "ftr_divert_if_opponent_airborne"},
    {0x80D458, 0, 0, 2, 0x80D45D, "ftr_apply_kind_motion_primary"},
    {0x80D45E, 0, 0, 7, 0x80D473, "ftr_apply_kind_motion"},
    {0x80D474, 0, 0, 1, 0x80D477, "ftr_get_opponent_action_far"},
    {0x80D478, 0, 0, 1, 0x80D47B, "ftr_return_to_neutral_far"},
    {0x80D47C, 0, 0, 1, 0x80D47F, "ftr_get_distance_far"},
    {0x80D484, 0, 0, 6, 0x80D491, "ftr_reach_check_far"},
    {0x80D4A5, 0, 0, 5, 0x80D4B2, "ftr_move_then_neutral_first"},
    {0x80D4B3, 0, 0, 5, 0x80D4C0, "ftr_move_then_neutral_second"},
    {0x80D4C1, 0, 0, 5, 0x80D4CE, "ftr_move_then_neutral_third"},
    {0x80D5BD, 0, 0, 9, 0x80D5D5, "ftr_two_calls_then_neutral"},
    {0x80D662, 0, 0, 5, 0x80D66F, "ftr_kind_stub_then_neutral"},
    {0x80D670, 0, 0, 7, 0x80D682, "ftr_run_kind_stub"},
    {0x80D694, 0, 0, 63, 0x80D73F, "ftr_play_repeated_hits"},
    {0x80D740, 0, 0, 18, 0x80D771, "ftr_airborne_action"},
    {0x80D772, 0, 0, 7, 0x80D782, "ftr_airborne_close_check"},
    {0x80D783, 1, 0, 2, 0x80D785, "ftr_airborne_close_check"},
    {0x80D786, 0, 0, 7, 0x80D798, "ftr_airborne_close_check"},
    {0x80D799, 0, 0, 13, 0x80D7C3, "ftr_action_play_fixed"},
    {0x80D7C4, 0, 0, 0, 0x80D7FF, "ftr_action_play_checked"},
    {0x80D802, 0, 0, 1, 0x80D803, "ftr_action_play_checked"},
    {0x80D804, 0, 0, 40, 0x80D859, "ftr_ensure_idle_anim"},
    {0x80D877, 0, 0, 10, 0x80D88A, "ftr_reach_gate"},
    {0x80D88B, 0, 0, 9, 0x80D89A, "ftr_reach_test_opponent_context"},
    {0x80D89B, 0, 0, 0, 0x80D925, "ftr_test_reach"},
    {0x80D98B, 0, 0, 19, 0x80D9C0, "ftr_counter_move"},
    {0x80DB22, 0, rc_runData, 1, 0x80DB22, "data_as_code"},  // in the reaction tables, read as code
    {0x80DB24, 0, rc_runData, 1, 0x80DB24, "data_as_code"},  // in the reaction tables, read as code
    {0x80E111, 0, 0, 6, 0x80E121, "ftr_action_numbered_script_first"},
    {0x80E122, 0, 0, 6, 0x80E132, "ftr_action_numbered_script_second"},
    {0x80E291, 0, 0, 5, 0x80E29F, "ftr_react_airborne_check"},
    {0x80E2FC, 0, 0, 5, 0x80E30B, "ftr_react_gated_decision_first"},
    {0x80E30C, 0, rc_runData, 4, 0x80E313, "data_reaction_choice_block"},  // inline choice block after a decision call, read as code
    {0x80E314, 0, 0, 13, 0x80E33C, "ftr_react_hold_then_by_kind"},
    {0x80E33D, 0, 0, 6, 0x80E346, "ftr_test_opponent_action_not_masked"},
    {0x80E347, 0, 0, 10, 0x80E35B, "ftr_test_opponent_action_masked"},
    {0x80EC7E, 0, 0, 4, 0x80EC88, "ftr_react_gated_decision_second"},
    {0x80EC89, 0, 0, 5, 0x80EC98, "ftr_react_gated_decision_third"},
    {0x80EC99, 0, rc_runData, 4, 0x80ECA0, "data_reaction_choice_block"},  // inline choice block after a decision call, read as code
    {0x80ECA1, 0, 0, 23, 0x80ECDD, "ftr_react_gate_then_hold"},
    {0x80ECDE, 0, 0, 9, 0x80ECEF, "ftr_test_opponent_action_pair"},
    {0x80ED13, 0, 0, 4, 0x80ED1D, "ftr_react_gated_decision_fourth"},
    {0x80ED1E, 0, 0, 5, 0x80ED2D, "ftr_react_gated_decision_fifth"},
    {0x80ED2E, 0, rc_runData, 4, 0x80ED35, "data_reaction_choice_block"},  // inline choice block after a decision call, read as code
    {0x80ED36, 0, 0, 2, 0x80ED3B, "ftr_react_random_choice"},
    {0x80ED49, 0, 0, 5, 0x80ED58, "ftr_react_gated_decision_sixth"},
    {0x80ED59, 0, rc_runData, 2, 0x80ED5C, "data_reaction_choice_block"},  // inline choice block after a decision call, read as code
    {0x80EF61, 0, 0, 3, 0x80EF6A, "ftr_react_decision_ungated"},
    {0x80EF6B, 0, rc_runData, 4, 0x80EF72, "data_reaction_choice_block"},  // inline choice block after a decision call, read as code
    {0x80EF73, 0, 0, 20, 0x80EFAB, "ftr_react_by_reach_and_distance"},
    {0x80F02A, 0, 0, 5, 0x80F037, "ftr_action_call_then_neutral_first"},
    {0x80F038, 0, 0, 5, 0x80F045, "ftr_action_call_then_neutral_second"},
    {0x80F054, 0, 0, 2, 0x80F05A, "ftr_action_numbered_script_far"},
    {0x80F075, 0, 0, 1, 0x80F078, "ftr_action_dispatch_far"},
    {0x80F083, 0, 0, 5, 0x80F090, "ftr_action_call_then_neutral_third"},
    {0x80F0A9, 0, 0, 2, 0x80F0AD, "ftr_action_dispatch_numbered"},
    {0x80F0AE, 0, 0, 9, 0x80F0C6, "ftr_action_call_pair_then_neutral"},
    {0x80F0D1, 0, 0, 11, 0x80F0E4, "obj_test_kind_pair_near"},
    {0x80F0E5, 0, 0, 5, 0x80F0EC, "ftr_decide_reaction"},
    {0x80F0ED, 1, 0, 3, 0x80F0F1, "ftr_decide_reaction"},
    {0x80F0F2, 0, 0, 45, 0x80F157, "ftr_decide_reaction"},
    {0x80F21C, 0, 0, 6, 0x80F229, "ftr_maybe_abandon_reaction"},
    {0x80F23E, 0, 0, 21, 0x80F26C, "rng_chance_from_table_far"},
    {0x80F26D, 0, 0, 14, 0x80F28E, "ftr_test_rounds_and_energy"},
    {0x80F294, 0, 0, 9, 0x80F2A4, "ftr_test_opponent_near_ground"},
    {0x80F2B5, 0, 0, 13, 0x80F2CD, "data_kind_table_word"},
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

inline constexpr RcNote rc_notes_80[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    {0x809D0A, 0, rc_noteModeAfter, 0},  // the PLP of obj_sub_return pulls flags pushed in mode 0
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

inline constexpr RcFact rc_facts_80[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x2020, rc_allModes, 91},
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    {0x202D, rc_allModes, 34},
    {0x202E, rc_allModes, 53},
    {0x202F, rc_allModes, 263},
    {0x2030, rc_allModes, 246},
    {0x2030, 0, 237},
    {0x2030, 1, 9},
    {0x2031, rc_allModes, 348},
    {0x2032, rc_allModes, 285},
    {0x2032, 0, 279},
    {0x2032, 1, 6},
    {0x2033, rc_allModes, 77},
    {0x2034, rc_allModes, 272},
    {0x2035, rc_allModes, 211},
    {0x2035, 0, 209},
    {0x2035, 1, 2},
    {0x2036, rc_allModes, 152},
    {0x2038, rc_allModes, 55},
    {0x203B, rc_allModes, 94},
    {0x203C, rc_allModes, 156},
    {0x203C, 0, 153},
    {0x203C, 1, 3},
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

inline constexpr RcManifest rc_manifest_80 = {0x80, rc_runs_80, rc_notes_80, rc_facts_80};
