#pragma once
// Manifest of bank $85: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x85D5C8, 0, 0, 1, 0x85D5C8, "vid_upload_slot_tiles"},
    {0x85D5CA, 1, 0, 5, 0x85D5D4, "vid_upload_slot_tiles"},
    {0x85D5D6, 0, 0, 3, 0x85D5DC, "vid_upload_slot_tiles"},
    {0x85D5DE, 1, 0, 5, 0x85D5E8, "vid_upload_slot_tiles"},
    {0x85D5EA, 0, 0, 14, 0x85D60E, "vid_upload_slot_tiles"},
    {0x85D610, 1, 0, 3, 0x85D615, "vid_upload_slot_tiles"},
    {0x85D617, 0, 0, 6, 0x85D61F, "vid_upload_slot_tiles"},
    {0x85D621, 1, 0, 5, 0x85D62B, "vid_upload_slot_tiles"},
    {0x85D62D, 0, 0, 14, 0x85D651, "vid_upload_slot_tiles"},
    {0x85D669, 0, 0, 6, 0x85D678, "spr_dma_oam"},
    {0x85D67A, 1, 0, 8, 0x85D68C, "spr_dma_oam"},
    {0x85D68E, 0, 0, 1, 0x85D68E, "spr_dma_oam"},
    {0x85D68F, 0, 0, 26, 0x85D6C0, "spr_hide_all"},
    {0x85D6F3, 0, 0, 18, 0x85D716, "vid_queue_vram_dma"},
    {0x85D718, 1, 0, 3, 0x85D71C, "vid_queue_vram_dma"},
    {0x85D71E, 0, 0, 3, 0x85D721, "vid_queue_vram_dma"},
    {0x85D722, 0, 0, 1, 0x85D722, "vid_drain_vram_dma_queue"},
    {0x85D724, 2, 0, 33, 0x85D773, "vid_drain_vram_dma_queue"},
    {0x85D775, 0, 0, 1, 0x85D775, "vid_drain_vram_dma_queue"},
    {0x85D776, 0, 0, 5, 0x85D781, "vid_dma_vram_now"},
    {0x85D783, 1, 0, 12, 0x85D79E, "vid_dma_vram_now"},
    {0x85D7A0, 0, 0, 3, 0x85D7A3, "vid_dma_vram_now"},
    {0x85D7C4, 0, 0, 3, 0x85D7CA, "vid_fill_vram_fixed"},
    {0x85D7CD, 0, 0, 2, 0x85D7CE, "vid_fill_vram"},
    {0x85D7D0, 1, 0, 3, 0x85D7D5, "vid_fill_vram"},
    {0x85D7D7, 0, 0, 6, 0x85D7E1, "vid_fill_vram"},
    {0x85DA22, 0, rc_runData, 1, 0x85DA22, "data_as_code"},
    {0x85DDDC, 0, 0, 12, 0x85DDF7, "proc_run_pass"},
    {0x85DDF9, 0, 0, 5, 0x85DDFF, "proc_sleep"},
    {0x85DE01, 1, 0, 3, 0x85DE04, "proc_sleep"},
    {0x85DE06, 0, 0, 6, 0x85DE0F, "proc_run_pass"},
    {0x85DE11, 1, 0, 3, 0x85DE14, "proc_run_pass"},
    {0x85DE16, 0, 0, 3, 0x85DE19, "proc_run_pass"},
    {0x85DE1A, 0, 0, 18, 0x85DE3D, "proc_exit"},
    {0x85DE3F, 0, 0, 17, 0x85DE61, "proc_init_pool"},
    {0x85DE62, 0, 0, 27, 0x85DE94, "proc_kill"},
    {0x85DE95, 0, 0, 3, 0x85DE99, "proc_spawn"},
    {0x85DE9B, 0, 0, 31, 0x85DED9, "proc_spawn_prepared"},
    {0x85DEDA, 0, 0, 42, 0x85DF29, "proc_kill_by_type"},
    {0x85DF2A, 0, 0, 27, 0x85DF5C, "proc_find_by_type"},
    {0x85DF5D, 0, 0, 13, 0x85DF72, "proc_call"},
    {0x85DF73, 0, 0, 14, 0x85DF87, "proc_return"},
    {0x85DF88, 0, 0, 1, 0x85DF88, "proc_jump_vector"},
    {0x85DF8B, 0, 0, 42, 0x85DFFE, "snd_fixed_param_entries"},
    {0x85E001, 0, 0, 18, 0x85E02C, "snd_fixed_param_entries"},
    {0x85E050, 0, 0, 11, 0x85E063, "snd_play_random_effect"},
    {0x85E066, 0, 0, 36, 0x85E0B5, "snd_play_fighter_voice"},
    {0x85E0B7, 0, 0, 6, 0x85E0C4, "snd_play_effect_alt"},
    {0x85E0C5, 0, 0, 6, 0x85E0D2, "snd_play_effect"},
    {0x85E0D3, 0, 0, 2, 0x85E0D7, "snd_play_effect_entry"},
    {0x85E0D8, 0, 0, 13, 0x85E0F0, "snd_stop_all"},
    {0x85E108, 0, 0, 7, 0x85E117, "snd_play_either_effect"},
    {0x85E11A, 0, 0, 7, 0x85E129, "snd_play_either_effect_alt"},
    {0x85E12C, 0, 0, 54, 0x85E1CA, "scene_run_status_text_sequence"},
    {0x85E1CE, 0, 0, 9, 0x85E1E4, "mem_replace_two_if_equal"},
    {0x85E1E6, 0, 0, 7, 0x85E1F4, "mem_replace_if_equal"},
    {0x85E1F5, 0, 0, 12, 0x85E211, "proc_spawn_split_param"},
    {0x85E212, 0, 0, 14, 0x85E231, "bg_shake_vertical"},
    {0x85E235, 0, 0, 52, 0x85E2A6, "text_draw_next_listed_line"},
    {0x85E2A7, 0, 0, 5, 0x85E2AF, "pal_upload_dirty_blocks"},
    {0x85E2B1, 1, 0, 8, 0x85E2C9, "pal_upload_dirty_blocks"},
    {0x85E2CB, 0, 0, 2, 0x85E2CD, "pal_upload_dirty_blocks"},
    {0x85E2CF, 1, 0, 5, 0x85E2DB, "pal_upload_dirty_blocks"},
    {0x85E2DD, 0, 0, 19, 0x85E313, "pal_upload_dirty_blocks"},
    {0x85E315, 1, 0, 9, 0x85E329, "pal_upload_dirty_blocks"},
    {0x85E32B, 0, 0, 9, 0x85E33C, "pal_upload_dirty_blocks"},
    {0x85E35D, 0, 0, 7, 0x85E36A, "pal_clear_shadows"},
    {0x85E36B, 0, 0, 8, 0x85E37E, "pal_upload_all"},
    {0x85E380, 1, 0, 9, 0x85E394, "pal_upload_all"},
    {0x85E396, 0, 0, 2, 0x85E397, "pal_upload_all"},
    {0x85E3F8, 0, 0, 1, 0x85E3F8, "boot_init_hardware"},
    {0x85E3FA, 1, 0, 5, 0x85E3FF, "boot_init_hardware"},
    {0x85E401, 1, 0, 90, 0x85E505, "boot_init_hardware"},
    {0x85E507, 0, 0, 2, 0x85E508, "boot_init_hardware"},
    {0x85E515, 0, 0, 11, 0x85E52F, "data_build_lookup_tables"},
    {0x85E530, 0, 0, 0, 0x85E599, "data_build_lookup_table"},
    {0x85E5E8, 0, 0, 1, 0x85E5E8, "math_mul8x8"},
    {0x85E5EA, 3, 0, 4, 0x85E5F3, "math_mul8x8"},
    {0x85E5F5, 0, 0, 4, 0x85E5FB, "math_mul8x8"},
    {0x85E5FC, 0, 0, 3, 0x85E601, "math_div16by8"},
    {0x85E603, 1, 0, 2, 0x85E607, "math_div16by8"},
    {0x85E609, 0, 0, 9, 0x85E614, "math_div16by8"},
    {0x85E615, 0, 0, 10, 0x85E624, "math_mul16x16"},
    {0x85E626, 2, 0, 28, 0x85E663, "math_mul16x16"},
    {0x85E663, 0, 0, 3, 0x85E666, "math_mul16x16"},
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // Decompressor tail: interleaved token handlers, end of data and the four block engines.
    {0x85BC02, 0, 0, 0, 0x85BC22, "tile_decompress_lz"},
    {0x85BC24, 1, 0, 1, 0x85BC24, "tile_decompress_lz"},
    {0x85BC27, 0, 0, 6, 0x85BC2F, "tile_decompress_lz"},
    {0x85BC31, 1, 0, 3, 0x85BC36, "tile_decompress_lz"},
    {0x85BC38, 0, 0, 4, 0x85BC3D, "tile_decompress_lz"},
    {0x85BC3F, 1, 0, 25, 0x85BC6E, "tile_decompress_lz"},
    {0x85BC70, 0, 0, 0, 0x85BC9C, "tile_decompress_lz"},
    {0x85BC9E, 1, 0, 2, 0x85BCA0, "tile_decompress_lz"},
    {0x85BCA3, 0, 0, 4, 0x85BCA7, "tile_decompress_lz"},
    {0x85BCA8, 0, rc_runOverlaps, 3, 0x85BCAE, "tile_decompress_lz"},
    {0x85BCA9, 0, rc_runOverlaps | rc_runData, 1, 0x85BCA9, "tile_decompress_lz"},
    {0x85BCAD, 0, rc_runOverlaps | rc_runData, 1, 0x85BCAD, "tile_decompress_lz"},
    {0x85BCB1, 0, 0, 16, 0x85BCDE, "tile_decompress_lz"},
    {0x85BCE1, 1, 0, 37, 0x85BD4D, "tile_decompress_lz"},
    {0x85BD17, 0, 0, 37, 0x85BD83, "tile_decompress_lz"},
    {0x85BD86, 1, 0, 34, 0x85BDE9, "tile_decompress_lz"},
    {0x85BDB9, 0, 0, 17, 0x85BDE9, "tile_decompress_lz"},
    {0x85BEA8, 0, 0, 0, 0x85BF26, "obj_reset_all"},
    {0x85BF27, 0, 0, 0, 0x85BF45, "cam_reset"},
    {0x85BF46, 0, 0, 0, 0x85BF65, "obj_clear_motion_all"},
    {0x85BF66, 0, 0, 0, 0x85BFFE, "obj_load_gfx_set"},
    {0x85C001, 0, 0, 0, 0x85C014, "obj_load_gfx_set"},
    {0x85C015, 0, 0, 0, 0x85C06A, "obj_draw_pass"},
    {0x85C06B, 0, 0, 0, 0x85C093, "obj_apply_pending_updates"},
    {0x85C0AA, 0, 0, 0, 0x85C11D, "spr_draw_frame_and_grid"},
    {0x85C11E, 0, 0, 0, 0x85C164, "spr_draw_frame"},
    {0x85C165, 0, 0, 0, 0x85C1AA, "obj_load_frame_boxes"},
    {0x85C1AB, 0, 0, 0, 0x85C1CC, "obj_scale_box_x"},
    {0x85C1CD, 0, 0, 0, 0x85C1F6, "obj_scale_box_y"},
    {0x85C1F7, 0, 0, 0, 0x85C217, "obj_store_frame_boxes"},
    {0x85C218, 0, 0, 0, 0x85C309, "spr_draw_frame_list"},  // with its frame-list command handlers
    {0x85C31E, 0, 0, 0, 0x85C3D9, "ftr_setup_first_player"},
    {0x85C3DA, 0, 0, 0, 0x85C3FE, "ftr_create_first_player_object"},
    {0x85C402, 0, 0, 2, 0x85C405, "ftr_create_first_player_object"},
    {0x85C409, 0, 0, 17, 0x85C438, "ftr_create_second_player_object"},
    {0x85C45C, 0, 0, 17, 0x85C47C, "script_select_kind_extra_anim"},
    {0x85C47D, 0, 0, 17, 0x85C49D, "script_select_kind_anim"},  // entry script_select_slot_anim at $C47F
    {0x85C526, 0, 0, 10, 0x85C53F, "ftr_start_idle_anim"},
    {0x85C554, 0, 0, 35, 0x85C5A0, "data_kind_offset_mirrored"},  // and _other at $C573, shared tail
    {0x85C629, 0, 0, 57, 0x85C6A7, "ftr_create_fighter_object"},
    {0x85C6A8, 0, 0, 5, 0x85C6B3, "pal_set_object_palette"},
    {0x85C6B4, 0, 0, 31, 0x85C704, "pal_choose_fighter_palette"},
    {0x85C705, 0, 0, 13, 0x85C722, "obj_place_on_floor"},
    {0x85C782, 0, 0, 6, 0x85C78F, "pal_set_kind_palette"},
    {0x85C792, 0, 0, 43, 0x85C7FF, "spr_build_oam"},
    {0x85C802, 0, 0, 0, 0x85C82A, "spr_build_oam"},
    {0x85C857, 0, 0, 0, 0x85C8AB, "spr_oam_sub_slots"},  // three entries, one hide mask each
    {0x85C8AC, 0, 0, 0, 0x85C8F6, "spr_oam_sub_slots_alt_scroll"},
    {0x85C8F7, 0, 0, 0, 0x85C8FE, "spr_oam_object_in_stage_mode"},
    {0x85C8FF, 0, 0, 0, 0x85C90E, "spr_oam_object_alt_scroll"},
    {0x85C90F, 0, 0, 0, 0x85C93C, "spr_oam_place_alt_scroll"},
    {0x85C93D, 0, 0, 0, 0x85C94C, "spr_oam_object"},
    {0x85C94D, 0, 0, 0, 0x85C978, "spr_oam_place"},
    {0x85C979, 0, 0, 0, 0x85CA9B, "spr_oam_write_pieces"},
    {0x85CA9C, 0, 0, 0, 0x85CACF, "spr_oam_object_clipped"},
    {0x85CAD0, 0, 0, 0, 0x85CBF6, "spr_oam_write_pieces_clipped"},
    {0x85CBF7, 0, 0, 3, 0x85CBFE, "game_main_loop"},
    {0x85CC02, 0, 0, 22, 0x85CC38, "game_main_loop"},
    {0x85CC3A, 0, 0, 1, 0x85CC3A, "joy_call_event_handler"},
    {0x85CC3D, 0, 0, 2, 0x85CC41, "game_main_loop"},
    {0x85CCA3, 0, 0, 5, 0x85CCB0, "joy_event_spawn_process_a"},
    {0x85CCB1, 0, 0, 5, 0x85CCBE, "joy_event_spawn_process_b"},
    {0x85CCC6, 0, 0, 63, 0x85CD6F, "joy_event_check_sequences"},
    {0x85CDA8, 0, 0, 33, 0x85CDEC, "joy_match_event_sequence"},
    {0x85CDED, 0, 0, 93, 0x85CECF, "joy_event_button_handlers"},  // 32 entries and their group tails
    {0x85CED1, 0, 0, 45, 0x85CF3A, "ftr_input_event"},
    {0x85CF3E, 0, 0, 22, 0x85CF63, "joy_record_input_event"},
    {0x85CF64, 0, 0, 2, 0x85CF67, "ftr_check_input_allowed_second"},
    {0x85CF69, 0, 0, 13, 0x85CF85, "ftr_check_input_allowed"},
    {0x85CF86, 0, 0, 26, 0x85CFBF, "boot_init_kernel"},
    {0x85CFC0, 0, 0, 25, 0x85CFFF, "joy_post_input_events"},
    {0x85D001, 0, 0, 4, 0x85D007, "joy_post_input_events"},
    {0x85D00A, 0, 0, 17, 0x85D028, "joy_post_player_events"},
    {0x85D029, 0, 0, 17, 0x85D047, "joy_push_input_events"},
    {0x85D048, 0, 0, 16, 0x85D074, "ftr_match_winner_sequence"},
    {0x85D076, 1, 0, 2, 0x85D077, "ftr_match_winner_sequence"},
    {0x85D079, 0, 0, 3, 0x85D080, "ftr_match_winner_sequence"},
    {0x85D099, 0, 0, 12, 0x85D0B9, "ftr_spawn_companion_process"},
    {0x85D220, 0, 0, 8, 0x85D22C, "data_slot_table_word"},
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x8585C3, 0, rc_runData, 1, 0x8585C3, "data_as_code"},
    {0x8585C5, 0, rc_runData, 1, 0x8585C5, "data_as_code"},
    {0x8585C9, 0, rc_runData, 1, 0x8585C9, "data_as_code"},
    {0x8585CB, 0, rc_runData, 1, 0x8585CB, "data_as_code"},
    {0x8585CD, 0, rc_runData, 1, 0x8585CD, "data_as_code"},
    {0x8585CF, 0, rc_runData, 1, 0x8585CF, "data_as_code"},
    {0x8585D1, 0, rc_runData, 1, 0x8585D1, "data_as_code"},
    {0x8585D3, 0, rc_runData, 1, 0x8585D3, "data_as_code"},
    {0x8585D5, 0, rc_runData, 1, 0x8585D5, "data_as_code"},
    {0x8585D7, 0, rc_runData, 1, 0x8585D7, "data_as_code"},
    {0x858DB6, 0, rc_runData, 1, 0x858DB6, "data_as_code"},
    {0x858DB9, 0, rc_runData, 1, 0x858DB9, "data_as_code"},
    {0x858DBB, 0, rc_runData, 1, 0x858DBB, "data_as_code"},
    {0x858DBF, 0, rc_runData, 1, 0x858DBF, "data_as_code"},
    {0x85AA4A, 0, 0, 4, 0x85AA56, "obj_dispatch_kind_after_reset"},
    {0x85AA59, 0, 0, 35, 0x85AAB4, "ftr_grab_opponent"},
    {0x85AC86, 0, 0, 6, 0x85AC97, "ftr_airborne_then_anim"},
    {0x85ACBA, 0, 0, 7, 0x85ACCB, "ftr_throw_with_spawn"},
    {0x85ACCD, 0, 0, 4, 0x85ACD8, "ftr_throw_after_frame"},
    {0x85ACDA, 0, 0, 3, 0x85ACE1, "ftr_throw_with_sound"},
    {0x85ACE3, 0, 0, 1, 0x85ACE3, "ftr_throw_with_spawn"},  // its voice call, reached by the BRA at $ACCB
    {0x85ACE7, 0, 0, 87, 0x85ADE9, "ftr_throw_body"},
    {0x85ADEA, 0, 0, 19, 0x85AE11, "ftr_throw_impact"},
    {0x85AE4B, 0, 0, 45, 0x85AEC6, "ftr_throw_with_bound_check"},
    {0x85AEE9, 0, 0, 66, 0x85AF9F, "ftr_throw_with_bound_check"},  // after the per-kind shift table
    {0x85AFA0, 0, 0, 13, 0x85AFBE, "game_check_selection_event"},
    {0x85AFC0, 1, 0, 2, 0x85AFC1, "game_check_selection_event"},  // last byte of the dropped return address
    {0x85AFC3, 0, 0, 20, 0x85AFFF, "game_check_selection_event"},
    {0x85B003, 0, 0, 76, 0x85B0E0, "game_play_event_match"},
    {0x85B0E4, 0, 0, 44, 0x85B14A, "game_check_match_list_event"},
    {0x85B14C, 1, 0, 2, 0x85B14D, "game_check_match_list_event"},
    {0x85B14F, 0, 0, 8, 0x85B160, "game_check_match_list_event"},
    {0x85B163, 0, 0, 32, 0x85B1AB, "game_check_special_trigger"},
    {0x85B1AD, 1, 0, 2, 0x85B1AE, "game_check_special_trigger"},
    {0x85B1B0, 0, 0, 2, 0x85B1B3, "game_check_special_trigger"},
    {0x85B1B5, 0, 0, 194, 0x85B3FF, "game_play_special_match"},
    {0x85B401, 0, 0, 20, 0x85B446, "game_play_special_match"},  // $B400 is the operand of the LDX at $B3FE
    {0x85B447, 0, 0, 49, 0x85B4D3, "scene_setup_arena"},
    {0x85B4D6, 0, 0, 2, 0x85B4D9, "text_select_window"},
    {0x85B4DA, 0, 0, 0, 0x85B509, "text_select_window_body"},
    {0x85B50E, 0, 0, 18, 0x85B52C, "text_clear_tiles"},
    {0x85B531, 0, 0, 12, 0x85B54A, "text_clear_tilemap"},
    {0x85B54B, 0, 0, 0, 0x85B5E2, "text_define_window"},
    {0x85B5E3, 0, 0, 55, 0x85B640, "text_draw_cell"},
    {0x85B641, 0, 0, 39, 0x85B691, "text_plot_cell"},
    {0x85B6A2, 0, 0, 11, 0x85B6B6, "text_plot_row"},
    {0x85B6B8, 1, 0, 5, 0x85B6C0, "text_plot_row"},  // reads the two tile bytes
    {0x85B6C2, 0, 0, 16, 0x85B6DA, "text_plot_row"},  // with the shift chain at $B6CC-$B6D2
    {0x85B6DC, 1, 0, 5, 0x85B6E4, "text_plot_row"},  // writes them back
    {0x85B6E6, 0, 0, 1, 0x85B6E6, "text_plot_row"},
    {0x85B6E7, 0, 0, 39, 0x85B73B, "text_draw_glyph_2x2"},
    {0x85B73C, 0, 0, 9, 0x85B74E, "text_draw_glyph_1x1"},
    {0x85B74F, 0, 0, 36, 0x85B78D, "text_draw_glyph"},
    {0x85B79F, 0, 0, 22, 0x85B7C6, "text_draw_string_centred"},
    {0x85B7C7, 0, 0, 23, 0x85B7FF, "text_measure_string"},
    {0x85B800, 0, 0, 2, 0x85B803, "text_measure_string"},
    {0x85B805, 1, 0, 2, 0x85B807, "text_measure_string"},
    {0x85B809, 0, 0, 34, 0x85B850, "text_measure_string"},
    {0x85B852, 1, 0, 2, 0x85B854, "text_measure_string"},
    {0x85B856, 0, 0, 8, 0x85B861, "text_measure_string"},
    {0x85B862, 0, 0, 8, 0x85B873, "text_draw_string"},
    {0x85B876, 0, 0, 0, 0x85B87A, "text_draw_string"},
    {0x85B87B, 0, 0, 22, 0x85B8B0, "text_draw_string"},
    {0x85B8B2, 1, 0, 2, 0x85B8B4, "text_draw_string"},  // reads the string byte
    {0x85B8B6, 0, 0, 12, 0x85B8D0, "text_draw_string"},
    {0x85B8D1, 0, rc_runFollow, 0, 0x85B93A, "text_draw_string"},  // a glyph: its width byte read in 8-bit A, the call and the pen step
    {0x85B93B, 0, 0, 30, 0x85B97A, "text_draw_string"},
    {0x85B97D, 0, 0, 49, 0x85B9D6, "text_cell_address"},
    {0x85B9D7, 0, 0, 1, 0x85B9D7, "text_window_area"},
    {0x85B9D9, 1, 0, 2, 0x85B9DD, "text_window_area"},
    {0x85B9DF, 0, 0, 2, 0x85B9E0, "text_window_area"},
    {0x85B9E2, 1, 0, 2, 0x85B9E6, "text_window_area"},
    {0x85B9E8, 0, 0, 6, 0x85B9F0, "text_window_area"},
    {0x85B9FC, 0, 0, 17, 0x85BA1A, "tile_decompress_lz"},
    {0x85BA2E, 0, 0, 6, 0x85BA35, "tile_decompress_lz"},
    {0x85BA37, 0, 0, 10, 0x85BA4A, "tile_decompress_lz"},  // behind a test of dp $72, cleared at entry: never reached
    {0x85BA4C, 0, 0, 3, 0x85BA53, "tile_decompress_lz"},
    {0x85BA5E, 0, 0, 16, 0x85BA7D, "tile_decompress_lz"},
    {0x85BA7F, 1, 0, 3, 0x85BA85, "tile_decompress_lz"},  // near copy byte
    {0x85BA87, 0, 0, 35, 0x85BAC4, "tile_decompress_lz"},
    {0x85BAC6, 1, 0, 3, 0x85BACB, "tile_decompress_lz"},  // last literal byte of an even run
    {0x85BACD, 0, 0, 83, 0x85BB5F, "tile_decompress_lz"},
    {0x85BB61, 0, 0, 24, 0x85BB89, "tile_decompress_lz"},  // behind a test of dp $72, cleared at entry: never reached
    {0x85BB8B, 0, 0, 3, 0x85BB92, "tile_decompress_lz"},
    {0x85BBA4, 0, 0, 25, 0x85BBD6, "tile_decompress_lz"},
    {0x85BBA4, 1, 0, 1, 0x85BBA4, "tile_decompress_lz"},  // the lane loop's REP, reached with 8-bit A from the handlers
    {0x85BBD8, 1, 0, 7, 0x85BBE1, "tile_decompress_lz"},  // counting run
    {0x85BBE4, 0, 0, 16, 0x85BBFF, "tile_decompress_lz"},  // lane copy, going on at $BC02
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

inline constexpr RcNote rc_notes_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x85DF86, 0, rc_noteModeAfter, 0},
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

inline constexpr RcFact rc_facts_85[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    {0x2176, rc_allModes, 1},
    {0x2177, rc_allModes, 267},
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    {0x216f, 1, 102},           // the decompressor tail holds every mode-1 case of the window
    {0x2172, rc_allModes, 441},  // OAM builder and OAM routines (438) plus the main loop's first three
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x2161, rc_allModes, 10},
    {0x2163, rc_allModes, 4},
    {0x216a, rc_allModes, 39},
    {0x216c, rc_allModes, 360},  // the event match, both special-match checks and the special match
    {0x216c, 1, 4},
    {0x216d, rc_allModes, 467},  // special match end, arena set-up, text windows, cells and glyphs
    {0x216d, 1, 10},
    {0x216e, rc_allModes, 502},  // string drawing, cell addresses, window areas, the decompressor's first half
    {0x216e, 0, 475},
    {0x216e, 1, 27},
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

inline constexpr RcManifest rc_manifest_85 = {0x85, rc_runs_85, rc_notes_85, rc_facts_85};
