#pragma once
// Manifest of bank $84: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_84[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x848000, 0, 0, 13, 0x84801F, "snd_upload_driver"},
    {0x848021, 1, 0, 5, 0x84802B, "snd_upload_driver"},
    {0x84802D, 0, 0, 11, 0x84804B, "snd_upload_driver"},
    {0x84804D, 1, 0, 4, 0x848054, "snd_upload_driver"},
    {0x848055, 0, 0, 1, 0x848055, "snd_upload_driver"},
    {0x848056, 0, 0, 2, 0x848057, "snd_upload_block_list"},
    {0x848059, 1, 0, 8, 0x848067, "snd_upload_block_list"},
    {0x848069, 0, 0, 11, 0x848083, "snd_upload_block_list"},
    {0x848085, 1, 0, 2, 0x848087, "snd_upload_block_list"},
    {0x848089, 0, 0, 2, 0x84808C, "snd_upload_block_list"},
    {0x84808E, 1, 0, 3, 0x848091, "snd_upload_block_list"},
    {0x848093, 0, 0, 12, 0x8480B2, "snd_upload_block_list"},
    {0x8480B4, 1, 0, 2, 0x8480B5, "snd_upload_block_list"},
    {0x8480B8, 0, 0, 8, 0x8480C8, "snd_upload_block_list"},
    {0x8480CA, 1, 0, 4, 0x8480D1, "snd_upload_block_list"},
    {0x8480D3, 0, 0, 7, 0x8480E2, "snd_upload_block_list"},
    {0x8480E4, 1, 0, 18, 0x84810D, "snd_upload_block_list"},
    {0x848110, 0, 0, 2, 0x848111, "snd_upload_program"},
    {0x848113, 1, 0, 6, 0x84811C, "snd_upload_program"},
    {0x84811E, 0, 0, 4, 0x848126, "snd_upload_program"},
    {0x848128, 1, 0, 3, 0x84812B, "snd_upload_program"},
    {0x84812D, 0, 0, 9, 0x848139, "snd_upload_program"},
    {0x84813B, 1, 0, 12, 0x848154, "snd_upload_program"},
    {0x848157, 1, 0, 9, 0x84816B, "snd_upload_shared_end"},  // port clear and delay after either upload
    {0x84816C, 0, 0, 1, 0x84816C, "snd_upload_shared_end"},
    {0x84816D, 1, 0, 19, 0x84818E, "snd_upload_bytes"},
    {0x848190, 0, 0, 2, 0x848193, "snd_upload_bytes"},
    {0x848195, 1, 0, 7, 0x8481A1, "snd_upload_bytes"},
    {0x8481A2, 0, 0, 5, 0x8481AA, "snd_data_index_next"},  // called in both accumulator widths
    {0x8481A2, 1, 0, 5, 0x8481AA, "snd_data_index_next"},
    {0x8481AF, 0, 0, 2, 0x8481B0, "snd_send_command"},
    {0x8481B2, 1, 0, 14, 0x8481CD, "snd_send_command"},
    {0x8481CF, 0, 0, 5, 0x8481D9, "snd_send_command"},
    {0x8481DA, 0, 0, 5, 0x8481E5, "snd_send_request_command"},
    {0x8481E6, 0, 0, 8, 0x8481F6, "snd_load_song_set"},
    {0x8481F8, 0, 0, 31, 0x848242, "snd_load_song_set_now"},
    {0x848244, 1, 0, 4, 0x84824B, "snd_load_song_set_now"},
    {0x84824D, 0, 0, 6, 0x848257, "snd_load_song_set"},  // the shared RTL, then the fixed set first
    {0x848259, 0, 0, 12, 0x848272, "snd_directory_lookup"},
    {0x848274, 1, 0, 2, 0x848276, "snd_directory_lookup"},
    {0x848278, 0, 0, 1, 0x848278, "snd_directory_lookup"},
    {0x848279, 0, 0, 33, 0x8482C5, "snd_init"},
    {0x8482C7, 1, 0, 3, 0x8482CB, "snd_init"},
    {0x8482CD, 0, 0, 22, 0x848305, "snd_init"},
    {0x848306, 0, 0, 88, 0x8483F0, "snd_service_queue"},
    {0x8483F2, 1, 0, 3, 0x8483F6, "snd_service_queue"},
    {0x8483F8, 0, 0, 4, 0x8483FF, "snd_service_queue"},  // its last store runs on to $8401
    {0x848402, 0, 0, 35, 0x848459, "snd_service_queue"},
    {0x84845B, 0, 0, 25, 0x848497, "snd_queue_request"},
    {0x848498, 0, rc_runOverlaps, 1, 0x848498, "snd_queue_request"},  // its last byte is decoded again at $849A
    {0x84849A, 0, rc_runOverlaps | rc_runData, 1, 0x84849A, "snd_queue_request"},  // that byte read as INC A
    {0x84849B, 0, 0, 24, 0x8484D8, "snd_queue_request"},
    {0x8484D9, 3, 0, 1, 0x8484D9, "snd_stream_step"},
    {0x8484DB, 0, 0, 15, 0x848500, "snd_stream_step"},
    {0x848502, 1, 0, 1, 0x848502, "snd_stream_step"},
    {0x848505, 0, 0, 14, 0x84851E, "snd_stream_step"},
    {0x848520, 1, 0, 11, 0x848531, "snd_stream_step"},
    {0x848533, 0, 0, 4, 0x84853A, "snd_stream_step"},
    {0x84853C, 3, 0, 35, 0x848581, "snd_stream_step"},
    {0x848583, 0, 0, 15, 0x8485A4, "snd_stream_step"},
    {0x8485A6, 3, 0, 7, 0x8485B3, "snd_stream_step"},
    {0x8485B3, 1, 0, 1, 0x8485B3, "snd_stream_step"},  // the REP that the BRL at $8502 reaches
    {0x8485B5, 0, 0, 11, 0x8485CB, "snd_stream_step"},
    {0x8485CC, 3, 0, 1, 0x8485CC, "snd_stream_bank_back"},
    {0x8485CE, 2, 0, 10, 0x8485E1, "snd_stream_bank_back"},
    {0x8485E3, 3, 0, 1, 0x8485E3, "snd_stream_bank_back"},
    {0x84866E, 0, 0, 37, 0x8486C8, "snd_enqueue_entry"},
    {0x8486CA, 1, 0, 3, 0x8486D1, "snd_enqueue_entry"},
    {0x8486D3, 0, 0, 5, 0x8486DD, "snd_enqueue_entry"},
    {0x8486DE, 0, 0, 4, 0x8486E4, "snd_data_ptr_next"},
    {0x848712, 0, 0, 27, 0x848750, "snd_service_nmi"},
    {0x848752, 1, 0, 3, 0x848757, "snd_service_nmi"},
    {0x848759, 0, 0, 3, 0x84875F, "snd_service_nmi"},
    {0x848761, 3, 0, 5, 0x84876D, "snd_service_nmi"},
    {0x84876A, 0, 0, 18, 0x848795, "snd_service_nmi"},  // mode 0 again after the stream step
    {0x848796, 0, 0, 7, 0x8487A8, "snd_send_fixed_command_pair"},
    {0x8487CC, 0, 0, 13, 0x8487E1, "snd_send_fixed_command"},
    {0x8487E2, 0, 0, 14, 0x8487FF, "snd_reset_driver"},  // its last store runs on to $8801
    {0x848802, 0, 0, 11, 0x84881C, "snd_reset_driver"},
    {0x84881D, 0, 0, 18, 0x848840, "snd_wait_idle"},
    {0x848841, 0, 0, 12, 0x848854, "snd_tick"},
    {0x848855, 0, 0, 38, 0x8488A2, "snd_request_effect"},
    {0x8488A3, 0, 0, 40, 0x8488F5, "snd_request_effect_checked"},
    {0x8488F6, 0, 0, 16, 0x84891A, "snd_send_request_param"},
    {0x84891B, 0, 0, 15, 0x848938, "snd_load_set_and_play"},
    {0x848939, 0, 0, 37, 0x848984, "snd_change_music_gated"},
    {0x848986, 1, 0, 3, 0x84898A, "snd_change_music_gated"},
    {0x84898C, 0, 0, 19, 0x8489B9, "snd_change_music_gated"},
    {0x8489BA, 0, 0, 37, 0x848A05, "snd_change_music"},
    {0x848A07, 1, 0, 3, 0x848A0B, "snd_change_music"},
    {0x848A0D, 0, 0, 17, 0x848A35, "snd_change_music"},
    // $84:8C00: bytes of the request and music tables read as code; lengths come from the image
    {0x848F1A, 0, rc_runOverlaps | rc_runData, 1, 0x848F1A, "snd_request_tables"},
    {0x848F1D, 0, rc_runOverlaps | rc_runData, 1, 0x848F1D, "snd_request_tables"},
    {0x848F21, 0, rc_runOverlaps | rc_runData, 1, 0x848F21, "snd_request_tables"},
    {0x848F25, 0, rc_runOverlaps | rc_runData, 1, 0x848F25, "snd_request_tables"},
    {0x848F26, 0, rc_runOverlaps | rc_runData, 1, 0x848F26, "snd_request_tables"},
    {0x848F27, 0, rc_runOverlaps | rc_runData, 1, 0x848F27, "snd_request_tables"},
    {0x848F2B, 0, rc_runOverlaps | rc_runData, 1, 0x848F2B, "snd_request_tables"},
    {0x848F2F, 0, rc_runOverlaps | rc_runData, 1, 0x848F2F, "snd_request_tables"},
    {0x848F32, 0, rc_runOverlaps | rc_runData, 1, 0x848F32, "snd_request_tables"},
    {0x848F33, 0, rc_runOverlaps | rc_runData, 1, 0x848F33, "snd_request_tables"},
    {0x848F36, 0, rc_runOverlaps | rc_runData, 1, 0x848F36, "snd_request_tables"},
    {0x848F37, 0, rc_runOverlaps | rc_runData, 1, 0x848F37, "snd_request_tables"},
    {0x848F38, 0, rc_runOverlaps | rc_runData, 1, 0x848F38, "snd_request_tables"},
    {0x848F3A, 0, rc_runOverlaps | rc_runData, 1, 0x848F3A, "snd_request_tables"},
    {0x848F3B, 0, rc_runOverlaps | rc_runData, 1, 0x848F3B, "snd_request_tables"},
    {0x848F3C, 0, rc_runOverlaps | rc_runData, 1, 0x848F3C, "snd_request_tables"},
    {0x848F3F, 0, rc_runOverlaps | rc_runData, 1, 0x848F3F, "snd_request_tables"},
    {0x848F40, 0, rc_runOverlaps | rc_runData, 1, 0x848F40, "snd_request_tables"},
    {0x848F41, 0, rc_runOverlaps | rc_runData, 1, 0x848F41, "snd_request_tables"},
    {0x848F44, 0, rc_runOverlaps | rc_runData, 1, 0x848F44, "snd_request_tables"},
    {0x848F48, 0, rc_runOverlaps | rc_runData, 1, 0x848F48, "snd_request_tables"},
    {0x848F4C, 0, rc_runOverlaps | rc_runData, 1, 0x848F4C, "snd_request_tables"},
    {0x848F50, 0, rc_runOverlaps | rc_runData, 1, 0x848F50, "snd_request_tables"},
    {0x848F54, 0, rc_runOverlaps | rc_runData, 1, 0x848F54, "snd_request_tables"},
    {0x848F58, 0, rc_runOverlaps | rc_runData, 1, 0x848F58, "snd_request_tables"},
    {0x848F5C, 0, rc_runOverlaps | rc_runData, 1, 0x848F5C, "snd_request_tables"},
    {0x848F60, 0, rc_runOverlaps | rc_runData, 1, 0x848F60, "snd_request_tables"},
    {0x848F64, 0, rc_runOverlaps | rc_runData, 1, 0x848F64, "snd_request_tables"},
    {0x848F68, 0, rc_runOverlaps | rc_runData, 1, 0x848F68, "snd_request_tables"},
    {0x848F6C, 0, rc_runOverlaps | rc_runData, 1, 0x848F6C, "snd_request_tables"},
    {0x848F70, 0, rc_runOverlaps | rc_runData, 1, 0x848F70, "snd_request_tables"},
    {0x848F74, 0, rc_runOverlaps | rc_runData, 1, 0x848F74, "snd_request_tables"},
    {0x848F78, 0, rc_runOverlaps | rc_runData, 1, 0x848F78, "snd_request_tables"},
    {0x848F7C, 0, rc_runOverlaps | rc_runData, 1, 0x848F7C, "snd_request_tables"},
    {0x848F80, 0, rc_runOverlaps | rc_runData, 1, 0x848F80, "snd_request_tables"},
    {0x848F82, 0, rc_runOverlaps | rc_runData, 1, 0x848F82, "snd_request_tables"},
    {0x848F84, 0, rc_runOverlaps | rc_runData, 1, 0x848F84, "snd_request_tables"},
    {0x848F85, 0, rc_runOverlaps | rc_runData, 1, 0x848F85, "snd_request_tables"},
    {0x848F88, 0, rc_runOverlaps | rc_runData, 1, 0x848F88, "snd_request_tables"},
    {0x848F8C, 0, rc_runOverlaps | rc_runData, 1, 0x848F8C, "snd_request_tables"},
    {0x848F90, 0, rc_runOverlaps | rc_runData, 1, 0x848F90, "snd_request_tables"},
    {0x848F94, 0, rc_runOverlaps | rc_runData, 1, 0x848F94, "snd_request_tables"},
    {0x848F98, 0, rc_runOverlaps | rc_runData, 1, 0x848F98, "snd_request_tables"},
    {0x848F9C, 0, rc_runOverlaps | rc_runData, 1, 0x848F9C, "snd_request_tables"},
    {0x848FA0, 0, rc_runOverlaps | rc_runData, 1, 0x848FA0, "snd_request_tables"},
    {0x848FA2, 0, rc_runOverlaps | rc_runData, 1, 0x848FA2, "snd_request_tables"},
    {0x848FA4, 0, rc_runOverlaps | rc_runData, 1, 0x848FA4, "snd_request_tables"},
    {0x848FA8, 0, rc_runOverlaps | rc_runData, 1, 0x848FA8, "snd_request_tables"},
    {0x848FAC, 0, rc_runOverlaps | rc_runData, 1, 0x848FAC, "snd_request_tables"},
    {0x848FB0, 0, rc_runOverlaps | rc_runData, 1, 0x848FB0, "snd_music_table"},
    {0x848FB2, 0, rc_runOverlaps | rc_runData, 1, 0x848FB2, "snd_music_table"},
    {0x848FB3, 0, rc_runOverlaps | rc_runData, 1, 0x848FB4, "snd_music_table"},
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    // -- end
    // -- packed-tile decompressor control-byte routines
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    // Fighter control loop and move scripts, pad tests, hit-box test, damage, camera and stage objects.
    // The five cases in the data at $9000-$9023 have no entry: only their range is known.
    {0x8490CA, 0, 0, 5, 0x8490D1, "obj_get_kind_index"},
    {0x8490DA, 0, 0, 6, 0x8490E2, "obj_get_kind_index_wide"},
    {0x8490E3, 0, 0, 4, 0x8490E9, "obj_get_kind"},
    {0x8490EA, 0, 0, 4, 0x8490F0, "obj_get_opponent_kind"},
    {0x8490FF, 0, 0, 11, 0x84911E, "ftr_start_control"},
    {0x84911F, 0, 0, 41, 0x849199, "ftr_enter_control_loop"},
    {0x84919A, 0, 0, 24, 0x8491E0, "ftr_jump_script"},
    {0x8491E1, 0, 0, 23, 0x849220, "ftr_jump_airborne"},
    {0x849221, 0, 0, 8, 0x849235, "ftr_crouch_at_once"},
    {0x849236, 0, 0, 5, 0x849244, "ftr_set_side_word_then_hold"},
    {0x849245, 0, 0, 21, 0x849284, "ftr_hold_action_loop"},
    {0x849285, 0, 0, 7, 0x84929A, "ftr_set_side_word_and_face"},
    {0x84929B, 0, 0, 2, 0x84929D, "ftr_count_crouch_pass"},
    {0x84929E, 0, 0, 5, 0x8492AC, "ftr_play_action_anim"},
    {0x8492AD, 0, 0, 7, 0x8492C5, "ftr_crouch_down_anim"},
    {0x8492C6, 0, 0, 7, 0x8492DE, "ftr_crouch_held_control_anim"},
    {0x8492DF, 0, 0, 10, 0x8492FC, "ftr_crouch_move_then_hold"},
    {0x8492FD, 0, 0, 6, 0x84930E, "ftr_anim_with_sound_then_end"},
    {0x84930F, 0, 0, 5, 0x84931D, "ftr_crouch_held_control"},
    {0x84931E, 0, 0, 27, 0x84936E, "ftr_wait_then_turn"},
    {0x84936F, 0, 0, 20, 0x8493A2, "ftr_crouch_move_by_result"},
    {0x8493A3, 0, 0, 25, 0x8493E7, "ftr_crouch_move_by_opponent_flag"},  // with the tail at $93D9 that the other one shares
    {0x8493E8, 0, 0, 8, 0x8493FB, "ftr_walk_left"},
    {0x8493FC, 0, 0, 2, 0x8493FF, "ftr_walk_right"},  // its STA runs on to $9400
    {0x849401, 0, 0, 53, 0x84948A, "ftr_walk_right"},  // the body both walk entries share
    {0x84948B, 0, 0, 8, 0x8494A1, "ftr_pad_follow_up_first"},
    {0x84956D, 0, 0, 9, 0x849584, "ftr_tick_periodic_effect"},
    {0x849585, 0, 0, 8, 0x84959B, "ftr_pad_follow_up_second"},
    {0x84959C, 0, 0, 8, 0x8495AA, "ftr_stop_opponent_motion"},
    {0x8495AB, 0, 0, 17, 0x8495D4, "ftr_stop_motion"},  // with the inner entry ftr_set_speed at $95B7
    {0x8495D5, 0, 0, 23, 0x849610, "ftr_wait_pad_pattern"},
    {0x849611, 0, 0, 13, 0x84962F, "ftr_branch_on_pad_pattern"},
    {0x849630, 0, 0, 4, 0x849638, "joy_test_own_pad_bits"},
    {0x849639, 0, 0, 4, 0x849640, "joy_read_own_pad"},
    {0x849641, 0, 0, 14, 0x84965D, "joy_test_held_control"},
    {0x84969E, 0, 0, 6, 0x8496B0, "ftr_enter_held_control"},
    {0x8496B1, 0, 0, 21, 0x8496EF, "ftr_wait_control_loop"},
    {0x8496F0, 0, 0, 5, 0x849700, "ftr_chain_attack_by_pad"},
    {0x849701, 0, 0, 4, 0x84970E, "ftr_chain_attack_open"},
    {0x84970F, 0, 0, 31, 0x849763, "ftr_chain_step_1"},
    {0x849764, 0, 0, 30, 0x8497B5, "ftr_chain_step_2"},
    {0x8497B6, 0, 0, 4, 0x8497C2, "ftr_chain_finish_late"},
    {0x8497C3, 0, 0, 2, 0x8497C9, "ftr_chain_finish_early"},
    {0x8497CA, 0, 0, 8, 0x8497E2, "ftr_chain_finish"},
    {0x8497E3, 0, 0, 7, 0x8497FC, "ftr_chain_to_step_4"},
    {0x8497FD, 0, 0, 1, 0x8497FD, "ftr_chain_to_step_3"},  // the last instruction of the window
    {0x849800, 0, 0, 7, 0x849819, "ftr_chain_to_step_3"},
    {0x84981A, 0, 0, 18, 0x849846, "ftr_run_kind_routine"},
    {0x84985F, 0, 0, 9, 0x84987A, "ftr_chain_attack"},
    {0x84987E, 0, 0, 31, 0x8498D1, "ftr_chain_step_3"},
    {0x8498D3, 0, 0, 31, 0x849925, "ftr_chain_step_4"},
    {0x849928, 0, 0, 22, 0x849977, "ftr_chain_exits"},  // the four sequence selections that end steps 3 and 4
    {0x849978, 0, 0, 6, 0x849987, "ftr_start_move_script_a"},
    {0x84998A, 0, 0, 6, 0x84999B, "ftr_start_move_script_b"},
    {0x84999C, 0, 0, 15, 0x8499C3, "ftr_try_close_move"},
    {0x8499C4, 0, 0, 54, 0x849A48, "ftr_decide_counter"},
    {0x849A49, 0, 0, 5, 0x849A57, "ftr_chain_attack"},  // its counter exit
    {0x849A59, 0, 0, 1, 0x849A59, "ftr_exit_to_neutral"},
    {0x849A5D, 0, 0, 22, 0x849A93, "ftr_try_skill_reaction"},
    {0x849AA8, 0, 0, 12, 0x849AC7, "ftr_try_close_move_b"},
    {0x849AC8, 0, 0, 6, 0x849AD3, "ftr_get_distance"},  // its BRA skips the 11 bytes $9AD5-$9ADF
    {0x849AE0, 0, 0, 5, 0x849AE8, "ftr_get_distance"},
    {0x849AE9, 0, 0, 19, 0x849B18, "ftr_attack_window"},
    {0x849B19, 0, 0, 4, 0x849B23, "joy_read_newest_history"},
    {0x849B24, 0, 0, 5, 0x849B2E, "joy_mark_history"},
    {0x849B2F, 0, 0, 14, 0x849B57, "ftr_start_move_by_pad"},
    {0x849B58, 0, 0, 14, 0x849B80, "ftr_start_move_by_pad_close"},
    {0x849BA5, 0, 0, 2, 0x849BAA, "ftr_test_hit_box"},
    {0x849BAB, 0, 0, 48, 0x849BFF, "ftr_test_hit_box_at"},
    {0x849C00, 0, 0, 109, 0x849CE6, "ftr_test_hit_box_at"},
    {0x849CE7, 0, 0, 5, 0x849CF4, "ftr_restart_opponent_and_flag"},
    {0x849CF5, 0, 0, 22, 0x849D2C, "ftr_test_hit_box_at"},  // its side branch
    {0x849D2D, 0, 0, 54, 0x849DAB, "ftr_reduce_energy"},
    {0x849DAC, 0, 0, 34, 0x849DF5, "ftr_scale_damage"},
    {0x849DF6, 0, 0, 1, 0x849DF6, "ftr_damage_keep"},
    {0x849E2F, 0, 0, 2, 0x849E31, "ftr_damage_half"},
    {0x849E32, 0, 0, 8, 0x849E3D, "ftr_damage_three_quarters"},
    {0x849E3E, 0, 0, 17, 0x849E58, "obj_narrow_box_x"},
    {0x849E59, 0, 0, 15, 0x849E74, "ftr_check_round_events"},
    {0x849E7B, 0, 0, 3, 0x849E86, "ftr_check_round_events"},  // the JML stubs of the first jump table
    {0x849E8B, 0, 0, 2, 0x849E92, "ftr_check_round_events"},  // the JML stubs of the second jump table
    {0x849E93, 0, 0, 12, 0x849EA9, "ftr_set_opponent_side_word"},
    {0x849EAA, 0, 0, 2, 0x849EAD, "ftr_set_side_word"},
    {0x849EAF, 0, 0, 1, 0x849EAF, "ftr_set_side_word_second"},
    {0x849EB2, 0, 0, 7, 0x849EC0, "ftr_set_side_word_a"},
    {0x849EC1, 0, 0, 7, 0x849ED1, "ftr_set_draw_priorities"},
    {0x849ED2, 0, 0, 3, 0x849ED7, "ftr_set_draw_priorities_swapped"},
    {0x849ED8, 0, 0, 4, 0x849EE1, "obj_set_status_bit"},
    {0x849EE2, 0, 0, 12, 0x849EF9, "ftr_take_damage"},
    {0x849EFA, 0, 0, 6, 0x849F05, "ftr_play_current_move_anim"},
    {0x849F06, 0, 0, 7, 0x849F15, "ftr_play_move_anim_opponent_front"},
    {0x849F16, 0, 0, 8, 0x849F27, "ftr_play_extra_move_anim"},
    {0x849F28, 0, 0, 24, 0x849F5F, "ftr_play_move_anim"},  // with the tail the other three entries share
    {0x849F60, 0, 0, 14, 0x849F7A, "joy_test_pad_by_side"},
    {0x849F7B, 0, 0, 7, 0x849F87, "joy_test_own_pad"},
    {0x849F88, 0, 0, 38, 0x849FDA, "ftr_test_opponent_guard"},
    {0x849FDB, 0, 0, 11, 0x849FEF, "ftr_test_opponent_airborne"},
    {0x849FF0, 0, 0, 7, 0x849FFF, "ftr_test_airborne"},  // its STA runs on to $A001
    {0x84A002, 0, 0, 7, 0x84A00C, "ftr_test_airborne"},
    {0x84A00D, 0, 0, 8, 0x84A01A, "ftr_test_opponent_flag"},
    {0x84A01B, 0, 0, 5, 0x84A023, "ftr_test_flag"},
    {0x84A024, 0, 0, 14, 0x84A040, "ftr_test_facing_side"},
    {0x84A041, 0, 0, 12, 0x84A05B, "ftr_test_opponent_facing_side"},
    {0x84A05C, 0, 0, 7, 0x84A066, "obj_test_kind"},
    {0x84A961, 0, rc_runData, 1, 0x84A961, "data_as_code"},
    {0x84A964, 0, rc_runData, 1, 0x84A964, "data_as_code"},
    {0x84A967, 0, rc_runData, 1, 0x84A967, "data_as_code"},
    {0x84A968, 0, rc_runData, 1, 0x84A968, "data_as_code"},
    {0x84A96B, 0, rc_runData, 1, 0x84A96B, "data_as_code"},
    {0x84A96D, 0, rc_runData, 1, 0x84A96D, "data_as_code"},
    {0x84A970, 0, rc_runData, 1, 0x84A970, "data_as_code"},
    {0x84AABF, 0, 0, 145, 0x84ABFF, "cam_follow_fighters"},  // its SBC # runs on to $AC01
    {0x84AC02, 0, 0, 45, 0x84AC60, "cam_follow_fighters"},
    {0x84AC63, 0, 0, 3, 0x84AC69, "cam_stop"},
    {0x84AC6A, 0, 0, 24, 0x84ACAD, "script_stage_anim_in_place"},
    {0x84ACD1, 0, 0, 32, 0x84AD2A, "script_stage_periodic_anim"},
    {0x84AD54, 0, 0, 52, 0x84ADD4, "obj_setup_stage_object"},
    {0x84ADD5, 0, 0, 69, 0x84AE96, "script_stage_random_crossing"},
    {0x84AEBB, 0, 0, 82, 0x84AF9F, "script_stage_shuttle"},
    {0x84AFFA, 0, 0, 1, 0x84AFFA, "script_stage_wait_x_below"},
    {0x84AFFD, 0, rc_runOverlaps, 1, 0x84AFFD, "script_stage_wait_x_below"},  // its JSL runs on to $B000, which is decoded again
    {0x84B000, 0, rc_runOverlaps | rc_runData, 1, 0x84B000, "script_stage_wait_x_below"},  // bytes inside the real instructions, decoded from other offsets
    {0x84B001, 0, rc_runOverlaps, 1, 0x84B001, "script_stage_wait_x_below"},  // the sleep resumes here
    {0x84B002, 0, rc_runOverlaps | rc_runData, 1, 0x84B002, "script_stage_wait_x_below"},
    {0x84B003, 0, rc_runOverlaps | rc_runData, 1, 0x84B003, "script_stage_wait_x_below"},
    {0x84B005, 0, rc_runOverlaps, 1, 0x84B005, "script_stage_wait_x_below"},
    {0x84B006, 0, rc_runOverlaps | rc_runData, 1, 0x84B006, "script_stage_wait_x_below"},
    {0x84B007, 0, rc_runOverlaps, 1, 0x84B007, "script_stage_wait_x_below"},
    {0x84B008, 0, rc_runOverlaps | rc_runData, 1, 0x84B008, "script_stage_wait_x_below"},
    {0x84B009, 0, rc_runOverlaps | rc_runData, 1, 0x84B009, "script_stage_wait_x_below"},
    {0x84B00B, 0, rc_runOverlaps, 1, 0x84B00B, "script_stage_wait_x_below"},
    {0x84B00C, 0, rc_runOverlaps | rc_runData, 1, 0x84B00C, "script_stage_wait_x_below"},
    {0x84B00D, 0, rc_runOverlaps, 1, 0x84B00D, "script_stage_wait_x_below"},
    {0x84B00E, 0, rc_runOverlaps | rc_runData, 1, 0x84B00E, "script_stage_wait_x_below"},
    {0x84B010, 0, 0, 2, 0x84B013, "script_stage_wait_x_below"},
    {0x84B015, 0, 0, 21, 0x84B054, "script_stage_depart"},
    {0x84B800, 0, rc_runData, 1, 0x84B800, "data_as_code"},
    {0x84B802, 0, rc_runData, 1, 0x84B802, "data_as_code"},
    {0x84B804, 0, rc_runData, 1, 0x84B804, "data_as_code"},
    {0x84B806, 0, rc_runData, 1, 0x84B806, "data_as_code"},
    {0x84B808, 0, rc_runData, 1, 0x84B808, "data_as_code"},  // decodes as BRK
    // -- end
    // -- scripted objects, Mode 7, round flow, scrolling, display list and arena HDMA
    {0x84BE5D, 0, 0, 16, 0x84BE89, "obj_check_scripted_trigger"},
    {0x84BE8B, 1, 0, 2, 0x84BE8C, "obj_check_scripted_trigger"},  // the 8-bit pull of the caller's bank byte
    {0x84BE8E, 0, 0, 3, 0x84BE95, "obj_check_scripted_trigger"},
    {0x84BE96, 0, 0, 7, 0x84BEA0, "obj_read_slot_pair_word"},
    {0x84BED0, 0, 0, 3, 0x84BED6, "obj_mark_scripted_end"},
    {0x84BEDA, 0, 0, 2, 0x84BEDE, "obj_dispatch_scripted_by_kind"},
    {0x84BEF4, 0, rc_runOverlaps | rc_runData, 3, 0x84BEF8, "obj_scripted_state_table"},  // handler words read as CPY dp; the last takes $BEF9 as operand
    {0x84BEF9, 0, rc_runOverlaps, 2, 0x84BEFC, "obj_scripted_state_endless_substeps"},  // the two PEA of its process call
    {0x84BEFA, 0, rc_runOverlaps | rc_runData, 2, 0x84BEFD, "obj_scripted_state_endless_substeps"},  // PEA operands read as LDX abs,Y and BRK
    {0x84BEFF, 0, 0, 22, 0x84BF3A, "obj_scripted_state_endless_substeps"},
    {0x84BF54, 0, 0, 24, 0x84BF98, "obj_scripted_state_counted_substeps"},
    {0x84BFB6, 0, 0, 21, 0x84BFF3, "obj_scripted_state_one_frame_to_control"},
    {0x84C0D2, 0, 0, 48, 0x84C14F, "obj_scripted_state_play_then_pair"},
    {0x84C16F, 0, 0, 41, 0x84C1D7, "obj_scripted_state_pair"},
    {0x84C20F, 0, 0, 56, 0x84C2B0, "obj_scripted_state_companion_fall"},
    {0x84C2CE, 0, 0, 45, 0x84C344, "obj_scripted_state_wait_then_pair"},
    {0x84C366, 0, 0, 33, 0x84C3C9, "obj_scripted_state_fourth_companion"},
    {0x84C449, 0, 0, 23, 0x84C48E, "obj_scripted_state_caption"},
    {0x84C49C, 0, 0, 23, 0x84C4DF, "obj_scripted_state_play"},
    {0x84C822, 0, rc_runData, 1, 0x84C822, "data_as_code"},
    {0x84D1C9, 0, 0, 3, 0x84D1CC, "sub_84D1C9"},  // REP #$10, PLX, RTL: exit of a routine that saved X, reached by no recompiled transfer
    {0x84D1ED, 0, 0, 4, 0x84D1F4, "vid_upload_vram_blocks"},
    {0x84D1F6, 2, 0, 27, 0x84D233, "vid_upload_vram_blocks"},
    {0x84D235, 0, 0, 2, 0x84D238, "vid_upload_vram_blocks"},
    {0x84D239, 0, 0, 1, 0x84D239, "vid_write_mode7_registers"},
    {0x84D23B, 1, 0, 33, 0x84D29B, "vid_write_mode7_registers"},
    {0x84D29D, 0, 0, 1, 0x84D29D, "vid_write_mode7_registers"},
    {0x84DA6B, 0, rc_runData, 2, 0x84DA6C, "data_as_code"},
    {0x84E0AD, 0, rc_runData, 6, 0x84E0B6, "data_as_code"},  // its SEP #$0A changes no register width
    {0x84E932, 0, 0, 6, 0x84E93B, "round_bring_in_next_fighter"},
    {0x84E93D, 1, 0, 2, 0x84E93E, "round_bring_in_next_fighter"},
    {0x84E940, 0, 0, 34, 0x84E997, "round_bring_in_next_fighter"},
    {0x84E99B, 0, 0, 6, 0x84E9A4, "round_bring_in_next_fighter_second"},
    {0x84E9A6, 1, 0, 2, 0x84E9A7, "round_bring_in_next_fighter_second"},
    {0x84E9A9, 0, 0, 34, 0x84EA00, "round_bring_in_next_fighter_second"},
    {0x84EA27, 0, 0, 6, 0x84EA30, "round_compare_rounds_won"},
    {0x84EA32, 1, 0, 2, 0x84EA33, "round_compare_rounds_won"},
    {0x84EA35, 0, 0, 22, 0x84EA6A, "round_compare_rounds_won"},
    {0x84EA6E, 0, 0, 2, 0x84EA71, "round_redispatch_winner"},
    {0x84EA73, 0, 0, 4, 0x84EA79, "round_redispatch_winner_other"},
    {0x84EA7B, 1, 0, 2, 0x84EA7C, "round_redispatch_winner_other"},  // shared by both entries
    {0x84EA7E, 0, 0, 6, 0x84EA8C, "round_redispatch_winner_other"},  // shared by both entries
    {0x84EA8F, 0, 0, 7, 0x84EAA4, "ftr_dispatch_by_kind"},
    {0x84EAC9, 0, 0, 35, 0x84EB2C, "ftr_kind_seq_by_distance"},
    {0x84EB33, 0, 0, 10, 0x84EB4F, "ftr_kind_seq_by_distance"},  // the far branch, behind the sound bytes
    {0x84EB51, 0, 0, 2, 0x84EB54, "ftr_kind_seq_packed_first"},
    {0x84EB56, 0, 0, 11, 0x84EB72, "ftr_kind_seq_packed_second"},
    {0x84EB74, 0, 0, 7, 0x84EB84, "ftr_kind_seq_selected"},
    {0x84EB88, 0, 0, 2, 0x84EB8B, "ftr_kind_seq_selected"},
    {0x84EB8F, 0, 0, 1, 0x84EB8F, "ftr_kind_seq_park"},
    {0x84EB93, 0, 0, 16, 0x84EBC2, "ftr_kind_seq_by_mode"},
    {0x84EBC4, 0, 0, 1, 0x84EBC4, "ftr_kind_seq_clear_bit"},
    {0x84EBC8, 0, 0, 6, 0x84EBD6, "ftr_kind_seq_by_mode"},  // the packed animation both sequences share
    {0x84EBD8, 0, 0, 15, 0x84EBFE, "ftr_kind_seq_spawn"},  // its last LDX # runs on to $EC00
    {0x84EC01, 0, 0, 22, 0x84EC44, "ftr_kind_seq_spawn"},
    {0x84EC47, 0, 0, 51, 0x84ECD4, "ftr_companion_pair_effect"},
    {0x84ECD8, 0, 0, 28, 0x84ED29, "ftr_stop_and_play_sequences"},
    {0x84EFAC, 0, 0, 27, 0x84EFFD, "round_end_wait_script"},  // its last JSL runs on to $F000
    {0x84F001, 0, 0, 22, 0x84F03D, "round_end_wait_script"},
    {0x84F043, 0, 0, 34, 0x84F0A5, "round_end_shake_script"},
    {0x84F0A8, 0, 0, 35, 0x84F107, "round_script_spawn_and_play"},
    {0x84F484, 0, rc_runData, 1, 0x84F484, "data_as_code"},
    {0x84F8C7, 0, 0, 69, 0x84F957, "bg_build_ramp_tables"},
    {0x84F9B4, 0, 0, 2, 0x84F9B7, "cam_update_scroll"},
    {0x84F9C2, 0, 0, 30, 0x84FA0C, "cam_step_scroll_and_objects"},
    {0x84FA0F, 0, 0, 16, 0x84FA32, "cam_step_scroll_and_objects"},
    {0x84FA35, 0, 0, 12, 0x84FA4F, "cam_step_scroll_and_objects"},
    {0x84FA66, 0, 0, 35, 0x84FAB3, "obj_pick_waiting_subslot"},
    {0x84FAB6, 0, 0, 19, 0x84FADA, "bg_update_alt_hscroll"},
    {0x84FADB, 0, 0, 2, 0x84FADE, "obj_step_alt_scroll"},
    {0x84FAE1, 0, 0, 8, 0x84FAF6, "obj_step_and_clip"},
    {0x84FAF7, 0, 0, 25, 0x84FB29, "obj_clip_to_screen"},
    {0x84FB2B, 0, 0, 16, 0x84FB4B, "obj_follow_owner_height"},
    {0x84FB4E, 0, 0, 33, 0x84FBA9, "obj_step_trail"},
    {0x84FBAA, 0, 0, 1, 0x84FBAA, "obj_step_subslots_alt_scroll"},  // its JSR, then it falls into the next routine
    {0x84FBAD, 0, 0, 16, 0x84FBCB, "obj_step_subslots_unless_held"},
    {0x84FBCC, 0, 0, 23, 0x84FBFE, "obj_step_unless_held"},  // its last AND # runs on to $FC00
    {0x84FC01, 0, 0, 43, 0x84FC5D, "obj_step_unless_held"},
    {0x84FC5E, 0, 0, 23, 0x84FC91, "ftr_clamp_to_arena"},
    {0x84FC92, 0, 0, 1, 0x84FC92, "obj_add_own_to_draw_list"},
    {0x84FC94, 0, 0, 2, 0x84FC97, "obj_add_to_draw_list_default"},
    {0x84FC99, 0, 0, 1, 0x84FC99, "obj_add_to_draw_list_own"},
    {0x84FC9B, 0, 0, 45, 0x84FD10, "obj_add_to_draw_list"},
    {0x84FD29, 0, 0, 1, 0x84FD29, "pal_load_no_kind_palette"},  // the RTL entry of the palette-step table
    {0x84FD2A, 0, 0, 8, 0x84FD3B, "pal_load_kind_palette_first"},
    {0x84FD3C, 0, 0, 8, 0x84FD4D, "pal_load_kind_palette_second"},
    {0x84FD4E, 0, 0, 16, 0x84FD72, "obj_remove_from_draw_list"},
    {0x84FD73, 0, 0, 17, 0x84FD9A, "obj_remove_type_from_draw_list"},
    {0x84FD9B, 0, 0, 12, 0x84FDAE, "obj_is_in_draw_list"},
    {0x84FDAF, 0, 0, 25, 0x84FDE4, "obj_sort_draw_list_step"},
    {0x84FDE5, 0, 0, 12, 0x84FDFF, "obj_step_listed_ramped"},
    {0x84FE16, 0, 0, 1, 0x84FE16, "obj_step_ramped"},  // the handler-table entry that jumps to its body at $FE39
    {0x84FE19, 0, 0, 1, 0x84FE19, "obj_step_ramped_none"},  // the RTS entry of the handler table
    {0x84FE1A, 0, 0, 16, 0x84FE38, "obj_step_subslots_ramped"},
    {0x84FE39, 0, 0, 66, 0x84FECB, "obj_step_ramped"},
    {0x84FECC, 0, 0, 20, 0x84FEFC, "cam_step_y_and_objects"},
    {0x84FF13, 0, 0, 1, 0x84FF13, "obj_step_plain"},  // the handler-table entry that jumps to its body at $FF36
    {0x84FF16, 0, 0, 1, 0x84FF16, "obj_step_plain_none"},  // the RTS entry of the handler table
    {0x84FF17, 0, 0, 16, 0x84FF35, "obj_step_subslots_plain"},
    {0x84FF36, 0, 0, 36, 0x84FF8A, "obj_step_plain"},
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

inline constexpr RcNote rc_notes_84[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x848054, 1, rc_noteModeAfter, 0},  // pulls the flags pushed at entry
    {0x84816B, 1, rc_noteModeAfter, 0},
    {0x8481D8, 0, rc_noteModeAfter, 0},
    {0x848304, 0, rc_noteModeAfter, 0},
    {0x848432, 0, rc_noteModeAfter, 0},
    {0x84889F, 0, rc_noteModeAfter, 0},
    {0x8488F2, 0, rc_noteModeAfter, 0},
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

inline constexpr RcFact rc_facts_84[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x2120, rc_allModes, 440},
    {0x2120, 0, 307},
    {0x2120, 1, 133},
    {0x2121, rc_allModes, 352},
    {0x2121, 0, 273},
    {0x2121, 1, 19},
    {0x2121, 2, 10},
    {0x2121, 3, 50},
    {0x2122, rc_allModes, 266},
    {0x2122, 0, 260},
    {0x2122, 1, 6},
    {0x2123, rc_allModes, 52},
    {0x2123, 0, 52},
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    // -- end
    // -- packed-tile decompressor control-byte routines
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    {0x2125, rc_allModes, 280},
    {0x2125, 0, 280},
    {0x2126, rc_allModes, 356},
    {0x2126, 0, 356},
    {0x2127, rc_allModes, 442},
    {0x2127, 0, 442},
    {0x2128, rc_allModes, 53},
    {0x2128, 0, 53},
    {0x212a, rc_allModes, 152},
    {0x212a, 0, 152},
    {0x212e, rc_allModes, 5},
    {0x212e, 0, 5},
    // -- end
    // -- scripted objects, Mode 7, round flow, scrolling, display list and arena HDMA
    {0x212f, rc_allModes, 107},
    {0x2130, rc_allModes, 223},
    {0x2130, 0, 223},
    {0x2131, rc_allModes, 46},
    {0x2131, 0, 46},
    {0x2132, rc_allModes, 1},
    {0x2132, 0, 1},
    {0x2134, rc_allModes, 71},
    {0x2134, 0, 11},
    {0x2134, 1, 33},
    {0x2134, 2, 27},
    {0x2136, rc_allModes, 2},
    {0x2136, 0, 2},
    {0x2138, rc_allModes, 6},
    {0x2138, 0, 6},
    {0x213a, rc_allModes, 241},
    {0x213a, 0, 233},
    {0x213a, 1, 8},
    {0x213b, rc_allModes, 128},
    {0x213b, 0, 128},
    {0x213c, rc_allModes, 91},
    {0x213c, 0, 91},
    {0x213d, rc_allModes, 1},
    {0x213d, 0, 1},
    {0x213e, rc_allModes, 307},
    {0x213e, 0, 307},
    {0x213f, rc_allModes, 372},
    {0x213f, 0, 372},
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

inline constexpr RcManifest rc_manifest_84 = {0x84, rc_runs_84, rc_notes_84, rc_facts_84};
