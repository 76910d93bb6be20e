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
