#pragma once
// Manifest of bank $81: the recompiled instructions of this bank, grouped by the
// area of the game they belong to.
#include "gen/rc_manifest.h"

inline constexpr RcRun rc_runs_81[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x81C569, 0, 0, 9, 0x81C57D, "ftr_wait_opponent_action"},
    {0x81C5C4, 0, 0, 60, 0x81C656, "ftr_airborne_hit_checked"},
    {0x81C657, 0, 0, 1, 0x81C657, "ftr_play_anim_then_clear_preset"},
    {0x81C65A, 0, 0, 6, 0x81C669, "ftr_play_anim_then_clear"},
    {0x81C66D, 0, 0, 11, 0x81C68D, "ftr_action_fixed_anim"},
    {0x81C69F, 0, 0, 3, 0x81C6A3, "ftr_airborne"},
    {0x81C6A5, 0, 0, 2, 0x81C6A7, "ftr_airborne_anim"},
    {0x81C6A9, 0, 0, 2, 0x81C6AB, "ftr_airborne_anim_hooked"},
    {0x81C6AD, 0, 0, 44, 0x81C714, "ftr_airborne_hooked"},  // with the set-up the four entries share
    {0x81C717, 0, 0, 27, 0x81C759, "ftr_airborne_loop"},
    {0x81C75D, 0, 0, 2, 0x81C760, "ftr_jump_by_kind_fixed_table_other"},
    {0x81C763, 0, 0, 3, 0x81C769, "ftr_jump_by_kind_fixed_table"},
    {0x81C76D, 0, 0, 7, 0x81C77B, "ftr_set_speed_by_side"},
    {0x81C77F, 0, 0, 7, 0x81C78D, "ftr_set_speed_by_side_inverse"},
    {0x81C78F, 0, 0, 24, 0x81C7C5, "ftr_try_sequence_action"},
    {0x81C7C6, 0, 0, 7, 0x81C7D3, "ftr_start_action_within_distance"},
    {0x81C7D5, 0, 0, 9, 0x81C7E7, "ftr_start_action_within_distance_second_bank"},
    {0x81C7F2, 0, 0, 6, 0x81C7FF, "ftr_start_action_opponent_checked"},  // its BNE straddles into $C800
    {0x81C801, 0, 0, 12, 0x81C820, "ftr_start_action_opponent_checked"},
    {0x81C821, 0, rc_runOverlaps, 1, 0x81C821, "ftr_start_action_opponent_checked"},  // its operand is decoded again at $C822
    {0x81C822, 0, rc_runOverlaps | rc_runData, 1, 0x81C822, "ftr_start_action_opponent_checked"},  // operand bytes read as JSR (abs,X)
    {0x81C824, 0, rc_runOverlaps, 1, 0x81C824, "ftr_start_action_opponent_checked"},
    {0x81C825, 0, rc_runOverlaps | rc_runData, 1, 0x81C825, "ftr_start_action_opponent_checked"},  // branch offset read as ASL A
    {0x81C826, 0, 0, 5, 0x81C830, "ftr_start_action_opponent_checked"},
    {0x81C831, 0, 0, 3, 0x81C836, "ftr_start_action_if_grounded_second_bank"},
    {0x81C838, 0, 0, 3, 0x81C83D, "ftr_start_action_if_grounded_third_bank"},
    {0x81C83F, 0, 0, 10, 0x81C851, "ftr_start_action_if_grounded"},
    {0x81C864, 0, 0, 29, 0x81C8A6, "ftr_start_action_energy_checked"},  // with the common start at $C86B
    {0x81C8BD, 0, 0, 3, 0x81C8C2, "joy_match_input_sequence_second_bank"},
    {0x81C8C4, 0, 0, 3, 0x81C8C9, "joy_match_input_sequence_third_bank"},
    {0x81C8CB, 0, 0, 43, 0x81C921, "joy_match_input_sequence"},
    {0x81C922, 0, 0, 17, 0x81C943, "joy_history_previous"},
    {0x81C944, 0, 0, 6, 0x81C951, "joy_select_input_history"},
    {0x81C953, 0, 0, 9, 0x81C966, "joy_select_input_history_for_match"},
    {0x81C97A, 0, 0, 2, 0x81C97E, "ftr_reset_standing_keep_action"},
    {0x81C980, 0, 0, 1, 0x81C980, "ftr_reset_standing_action"},
    {0x81C982, 0, 0, 10, 0x81C9A1, "ftr_reset_standing"},
    {0x81C9A5, 0, 0, 8, 0x81C9B6, "joy_held_function_buttons"},
    {0x81C9C2, 0, 0, 3, 0x81C9C4, "ftr_dispatch_by_index"},
    {0x81CF32, 0, 0, 1, 0x81CF32, "ftr_dispatch_kind_handler_preset"},
    {0x81CF35, 0, 0, 8, 0x81CF48, "ftr_dispatch_kind_handler"},
    {0x81CF4B, 0, 0, 7, 0x81CF5C, "ftr_dispatch_kind_handler_second"},
    {0x81CF5F, 0, 0, 21, 0x81CF84, "ftr_dispatch_kind_handler"},  // the no-handler path both entries share
    {0x81CF8F, 0, 0, 19, 0x81CFC5, "ftr_action_airborne_variant"},
    {0x81CFC8, 0, 0, 21, 0x81CFFF, "ftr_begin_action"},  // its last store runs on to $D001
    {0x81D002, 0, 0, 21, 0x81D03E, "ftr_begin_action"},
    {0x81D117, 0, 0, 13, 0x81D13B, "ftr_action_two_frame_loop_limited"},
    {0x81D460, 0, 0, 7, 0x81D46F, "ftr_pick_by_player"},
    {0x81D854, 0, 0, 20, 0x81D88D, "ftr_action_palette_anim_twice"},
    {0x81D890, 0, 0, 23, 0x81D8D1, "ftr_play_anim_with_palette_updates"},
    {0x81DB02, 0, 0, 11, 0x81DB20, "ftr_two_frame_loop_then_wait"},
    {0x81DD29, 0, 0, 32, 0x81DD82, "ftr_continue_with_quarter_speed"},
    {0x81DD85, 0, 0, 11, 0x81DDA4, "ftr_action_spawn_then_end"},
    {0x81DDA7, 0, 0, 11, 0x81DDC6, "ftr_action_spawn_then_end_second"},
    {0x81DDC9, 0, 0, 12, 0x81DDE7, "ftr_action_airborne_then_shake"},
    {0x81DF11, 0, 0, 15, 0x81DF3E, "ftr_action_shake_and_start"},
    {0x81DFBA, 0, 0, 24, 0x81DFFF, "ftr_action_height_checked"},  // its JSL straddles into $E000
    {0x81E003, 0, 0, 3, 0x81E009, "ftr_action_height_checked"},  // its last three; the window total elsewhere counts them
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x818000, 0, 0, 104, 0x8180E0, "spr_assemble_object"},
    {0x8180E2, 1, 0, 4, 0x8180E6, "spr_assemble_object"},  // coordinate bytes paired in 8-bit A
    {0x8180E8, 0, 0, 174, 0x81824B, "spr_assemble_object"},
    {0x8181F8, 0, rc_runOverlaps | rc_runData, 4, 0x818201, "spr_assemble_object"},  // loop JMP and end bytes at other offsets
    {0x81824C, 0, 0, 50, 0x8182B1, "spr_assemble_frame"},
    {0x8182B3, 1, 0, 4, 0x8182B7, "spr_assemble_frame"},
    {0x8182B9, 0, 0, 76, 0x81834A, "spr_assemble_frame"},
    {0x81834B, 0, 0, 67, 0x8183EA, "tile_stage"},
    {0x8183EC, 1, 0, 6, 0x8183F9, "tile_stage"},  // packed path: stride times tile number on the multiplier
    {0x8183FB, 0, 0, 3, 0x8183FE, "tile_stage"},  // the ADC at $83FE reads its operand from the next window
    {0x81A401, 0, 0, 9, 0x81A410, "tile_unpack_group_fd"},
    {0x81A411, 0, 0, 18, 0x81A431, "tile_unpack_group_fe"},
    {0x81A432, 0, 0, 18, 0x81A450, "tile_unpack_group_ff"},
    {0x81A464, 0, rc_runData, 0, 0x81A5B7, "tile_unpack_dispatch_table"},  // entry words read as code; last case $A5B5
    {0x81A651, 0, 0, 12, 0x81A665, "spr_grid_copy_cell_a"},
    {0x81A666, 0, 0, 12, 0x81A67A, "spr_grid_copy_cell_b"},
    {0x81A67B, 0, 0, 15, 0x81A693, "spr_grid_unpack_cell_7"},
    {0x81A696, 0, 0, 13, 0x81A6AD, "spr_grid_unpack_cell_6"},
    {0x81A6B0, 0, 0, 12, 0x81A6C5, "spr_grid_unpack_cell_5"},
    {0x81A6C8, 0, 0, 11, 0x81A6DB, "spr_grid_unpack_cell_4"},
    {0x81A6DE, 0, 0, 11, 0x81A6F2, "spr_grid_unpack_cell_3"},
    {0x81A6F5, 0, 0, 10, 0x81A707, "spr_grid_unpack_cell_2"},
    {0x81A71A, 0, rc_runFollow, 0, 0x81A799, "spr_build_grid_sprite"},  // set-up, with the widths the bytes set
    {0x81A79A, 0, 0, 4, 0x81A7A0, "spr_grid_next_row"},
    {0x81A7A2, 0, 0, 1, 0x81A7A2, "spr_grid_next_cell"},
    {0x81A7A4, 1, 0, 4, 0x81A7AA, "spr_grid_next_cell"},  // pending blank run
    {0x81A7AC, 0, 0, 2, 0x81A7AE, "spr_grid_next_cell"},  // BRA to the blank cell; the early exit's JMP
    {0x81A7B1, 1, 0, 4, 0x81A7B7, "spr_grid_next_cell"},  // pending sequence
    {0x81A7B9, 0, rc_runFollow, 0, 0x81A7FF, "spr_grid_next_cell"},  // from the REP before it: the stream byte's tests and the fetch set-up
    {0x81A800, 0, 0, 56, 0x81A872, "spr_build_grid_sprite"},  // cell emission, row and grid ends, finish
    {0x81A873, 0, 0, 4, 0x81A87C, "spr_grid_toggle_list_base"},
    // -- end
    // -- packed-tile decompressor control-byte routines
    // made from the layout rule: python3 tools/gen_packed_tile_manifest.py update gen/bank_81.h
    {0x818402, 0, 0, 40, 0x818450, "tile_decompress_packed"},
    {0x818451, 0, 0, 6, 0x81845F, "tile_expand_control_byte_00"},
    {0x818460, 0, 0, 10, 0x818475, "tile_expand_control_byte_01"},
    {0x818476, 0, 0, 9, 0x81848A, "tile_expand_control_byte_02"},
    {0x81848B, 0, 0, 9, 0x81849D, "tile_expand_control_byte_03"},
    {0x81849E, 0, 0, 10, 0x8184B3, "tile_expand_control_byte_04"},
    {0x8184B4, 0, 0, 14, 0x8184D0, "tile_expand_control_byte_05"},
    {0x8184D1, 0, 0, 13, 0x8184EC, "tile_expand_control_byte_06"},
    {0x8184ED, 0, 0, 8, 0x8184FC, "tile_expand_control_byte_07"},
    {0x8184FF, 0, rc_runOverlaps, 2, 0x818501, "tile_expand_control_byte_07"},  // bytes $8500-$8501 are decoded again
    {0x818500, 0, rc_runOverlaps | rc_runData, 1, 0x818500, "tile_expand_control_byte_07"},  // read from the middle as LSR $C8; no transfer reaches it
    {0x818502, 0, 0, 3, 0x818506, "tile_expand_control_byte_07"},
    {0x818507, 0, 0, 9, 0x81851B, "tile_expand_control_byte_08"},
    {0x81851C, 0, 0, 13, 0x818537, "tile_expand_control_byte_09"},
    {0x818538, 0, 0, 12, 0x818552, "tile_expand_control_byte_0a"},
    {0x818553, 0, 0, 12, 0x81856B, "tile_expand_control_byte_0b"},
    {0x81856C, 0, 0, 9, 0x81857E, "tile_expand_control_byte_0c"},
    {0x81857F, 0, 0, 13, 0x818598, "tile_expand_control_byte_0d"},
    {0x818599, 0, 0, 12, 0x8185B1, "tile_expand_control_byte_0e"},
    {0x8185B2, 0, 0, 12, 0x8185C8, "tile_expand_control_byte_0f"},
    {0x8185C9, 0, 0, 10, 0x8185DE, "tile_expand_control_byte_10"},
    {0x8185DF, 0, 0, 14, 0x8185FB, "tile_expand_control_byte_11"},
    {0x8185FC, 0, 0, 13, 0x818617, "tile_expand_control_byte_12"},
    {0x818618, 0, 0, 13, 0x818631, "tile_expand_control_byte_13"},
    {0x818632, 0, 0, 14, 0x81864E, "tile_expand_control_byte_14"},
    {0x81864F, 0, 0, 18, 0x818672, "tile_expand_control_byte_15"},
    {0x818673, 0, 0, 17, 0x818695, "tile_expand_control_byte_16"},
    {0x818696, 0, 0, 17, 0x8186B6, "tile_expand_control_byte_17"},
    {0x8186B7, 0, 0, 13, 0x8186D2, "tile_expand_control_byte_18"},
    {0x8186D3, 0, 0, 17, 0x8186F5, "tile_expand_control_byte_19"},
    {0x8186F6, 0, 0, 16, 0x818717, "tile_expand_control_byte_1a"},
    {0x818718, 0, 0, 16, 0x818737, "tile_expand_control_byte_1b"},
    {0x818738, 0, 0, 13, 0x818751, "tile_expand_control_byte_1c"},
    {0x818752, 0, 0, 17, 0x818772, "tile_expand_control_byte_1d"},
    {0x818773, 0, 0, 16, 0x818792, "tile_expand_control_byte_1e"},
    {0x818793, 0, 0, 16, 0x8187B0, "tile_expand_control_byte_1f"},
    {0x8187B1, 0, 0, 9, 0x8187C5, "tile_expand_control_byte_20"},
    {0x8187C6, 0, 0, 13, 0x8187E1, "tile_expand_control_byte_21"},
    {0x8187E2, 0, 0, 12, 0x8187FC, "tile_expand_control_byte_22"},
    {0x8187FD, 0, 0, 2, 0x8187FF, "tile_expand_control_byte_23"},  // runs on at $8802
    {0x818802, 0, 0, 10, 0x818815, "tile_expand_control_byte_23"},  // begins at $87FD
    {0x818816, 0, 0, 13, 0x818831, "tile_expand_control_byte_24"},
    {0x818832, 0, 0, 17, 0x818854, "tile_expand_control_byte_25"},
    {0x818855, 0, 0, 16, 0x818876, "tile_expand_control_byte_26"},
    {0x818877, 0, 0, 16, 0x818896, "tile_expand_control_byte_27"},
    {0x818897, 0, 0, 12, 0x8188B1, "tile_expand_control_byte_28"},
    {0x8188B2, 0, 0, 16, 0x8188D3, "tile_expand_control_byte_29"},
    {0x8188D4, 0, 0, 15, 0x8188F4, "tile_expand_control_byte_2a"},
    {0x8188F5, 0, 0, 15, 0x818913, "tile_expand_control_byte_2b"},
    {0x818914, 0, 0, 12, 0x81892C, "tile_expand_control_byte_2c"},
    {0x81892D, 0, 0, 16, 0x81894C, "tile_expand_control_byte_2d"},
    {0x81894D, 0, 0, 15, 0x81896B, "tile_expand_control_byte_2e"},
    {0x81896C, 0, 0, 15, 0x818988, "tile_expand_control_byte_2f"},
    {0x818989, 0, 0, 9, 0x81899B, "tile_expand_control_byte_30"},
    {0x81899C, 0, 0, 13, 0x8189B5, "tile_expand_control_byte_31"},
    {0x8189B6, 0, 0, 12, 0x8189CE, "tile_expand_control_byte_32"},
    {0x8189CF, 0, 0, 12, 0x8189E5, "tile_expand_control_byte_33"},
    {0x8189E6, 0, 0, 13, 0x8189FF, "tile_expand_control_byte_34"},
    {0x818A00, 0, 0, 17, 0x818A20, "tile_expand_control_byte_35"},
    {0x818A21, 0, 0, 16, 0x818A40, "tile_expand_control_byte_36"},
    {0x818A41, 0, 0, 16, 0x818A5E, "tile_expand_control_byte_37"},
    {0x818A5F, 0, 0, 12, 0x818A77, "tile_expand_control_byte_38"},
    {0x818A78, 0, 0, 16, 0x818A97, "tile_expand_control_byte_39"},
    {0x818A98, 0, 0, 15, 0x818AB6, "tile_expand_control_byte_3a"},
    {0x818AB7, 0, 0, 15, 0x818AD3, "tile_expand_control_byte_3b"},
    {0x818AD4, 0, 0, 12, 0x818AEA, "tile_expand_control_byte_3c"},
    {0x818AEB, 0, 0, 16, 0x818B08, "tile_expand_control_byte_3d"},
    {0x818B09, 0, 0, 15, 0x818B25, "tile_expand_control_byte_3e"},
    {0x818B26, 0, 0, 15, 0x818B40, "tile_expand_control_byte_3f"},
    {0x818B41, 0, 0, 10, 0x818B56, "tile_expand_control_byte_40"},
    {0x818B57, 0, 0, 14, 0x818B73, "tile_expand_control_byte_41"},
    {0x818B74, 0, 0, 13, 0x818B8F, "tile_expand_control_byte_42"},
    {0x818B90, 0, 0, 13, 0x818BA9, "tile_expand_control_byte_43"},
    {0x818BAA, 0, 0, 14, 0x818BC6, "tile_expand_control_byte_44"},
    {0x818BC7, 0, 0, 18, 0x818BEA, "tile_expand_control_byte_45"},
    {0x818BEB, 0, 0, 10, 0x818BFD, "tile_expand_control_byte_46"},  // runs on at $8C00
    {0x818C00, 0, 0, 7, 0x818C0D, "tile_expand_control_byte_46"},  // begins at $8BEB
    {0x818C0E, 0, 0, 17, 0x818C2E, "tile_expand_control_byte_47"},
    {0x818C2F, 0, 0, 13, 0x818C4A, "tile_expand_control_byte_48"},
    {0x818C4B, 0, 0, 17, 0x818C6D, "tile_expand_control_byte_49"},
    {0x818C6E, 0, 0, 16, 0x818C8F, "tile_expand_control_byte_4a"},
    {0x818C90, 0, 0, 16, 0x818CAF, "tile_expand_control_byte_4b"},
    {0x818CB0, 0, 0, 13, 0x818CC9, "tile_expand_control_byte_4c"},
    {0x818CCA, 0, 0, 17, 0x818CEA, "tile_expand_control_byte_4d"},
    {0x818CEB, 0, 0, 16, 0x818D0A, "tile_expand_control_byte_4e"},
    {0x818D0B, 0, 0, 16, 0x818D28, "tile_expand_control_byte_4f"},
    {0x818D29, 0, 0, 14, 0x818D45, "tile_expand_control_byte_50"},
    {0x818D46, 0, 0, 18, 0x818D69, "tile_expand_control_byte_51"},
    {0x818D6A, 0, 0, 17, 0x818D8C, "tile_expand_control_byte_52"},
    {0x818D8D, 0, 0, 17, 0x818DAD, "tile_expand_control_byte_53"},
    {0x818DAE, 0, 0, 18, 0x818DD1, "tile_expand_control_byte_54"},
    {0x818DD2, 0, 0, 22, 0x818DFC, "tile_expand_control_byte_55"},
    {0x818DFD, 0, 0, 21, 0x818E26, "tile_expand_control_byte_56"},
    {0x818E27, 0, 0, 21, 0x818E4E, "tile_expand_control_byte_57"},
    {0x818E4F, 0, 0, 17, 0x818E71, "tile_expand_control_byte_58"},
    {0x818E72, 0, 0, 21, 0x818E9B, "tile_expand_control_byte_59"},
    {0x818E9C, 0, 0, 20, 0x818EC4, "tile_expand_control_byte_5a"},
    {0x818EC5, 0, 0, 20, 0x818EEB, "tile_expand_control_byte_5b"},
    {0x818EEC, 0, 0, 17, 0x818F0C, "tile_expand_control_byte_5c"},
    {0x818F0D, 0, 0, 21, 0x818F34, "tile_expand_control_byte_5d"},
    {0x818F35, 0, 0, 20, 0x818F5B, "tile_expand_control_byte_5e"},
    {0x818F5C, 0, 0, 20, 0x818F80, "tile_expand_control_byte_5f"},
    {0x818F81, 0, 0, 13, 0x818F9C, "tile_expand_control_byte_60"},
    {0x818F9D, 0, 0, 17, 0x818FBF, "tile_expand_control_byte_61"},
    {0x818FC0, 0, 0, 16, 0x818FE1, "tile_expand_control_byte_62"},
    {0x818FE2, 0, 0, 15, 0x818FFE, "tile_expand_control_byte_63"},  // runs on at $9001
    {0x819001, 0, 0, 1, 0x819001, "tile_expand_control_byte_63"},  // begins at $8FE2
    {0x819002, 0, 0, 17, 0x819024, "tile_expand_control_byte_64"},
    {0x819025, 0, 0, 21, 0x81904E, "tile_expand_control_byte_65"},
    {0x81904F, 0, 0, 20, 0x819077, "tile_expand_control_byte_66"},
    {0x819078, 0, 0, 20, 0x81909E, "tile_expand_control_byte_67"},
    {0x81909F, 0, 0, 16, 0x8190C0, "tile_expand_control_byte_68"},
    {0x8190C1, 0, 0, 20, 0x8190E9, "tile_expand_control_byte_69"},
    {0x8190EA, 0, 0, 19, 0x819111, "tile_expand_control_byte_6a"},
    {0x819112, 0, 0, 19, 0x819137, "tile_expand_control_byte_6b"},
    {0x819138, 0, 0, 16, 0x819157, "tile_expand_control_byte_6c"},
    {0x819158, 0, 0, 20, 0x81917E, "tile_expand_control_byte_6d"},
    {0x81917F, 0, 0, 19, 0x8191A4, "tile_expand_control_byte_6e"},
    {0x8191A5, 0, 0, 19, 0x8191C8, "tile_expand_control_byte_6f"},
    {0x8191C9, 0, 0, 13, 0x8191E2, "tile_expand_control_byte_70"},
    {0x8191E3, 0, 0, 17, 0x819203, "tile_expand_control_byte_71"},
    {0x819204, 0, 0, 16, 0x819223, "tile_expand_control_byte_72"},
    {0x819224, 0, 0, 16, 0x819241, "tile_expand_control_byte_73"},
    {0x819242, 0, 0, 17, 0x819262, "tile_expand_control_byte_74"},
    {0x819263, 0, 0, 21, 0x81928A, "tile_expand_control_byte_75"},
    {0x81928B, 0, 0, 20, 0x8192B1, "tile_expand_control_byte_76"},
    {0x8192B2, 0, 0, 20, 0x8192D6, "tile_expand_control_byte_77"},
    {0x8192D7, 0, 0, 16, 0x8192F6, "tile_expand_control_byte_78"},
    {0x8192F7, 0, 0, 20, 0x81931D, "tile_expand_control_byte_79"},
    {0x81931E, 0, 0, 19, 0x819343, "tile_expand_control_byte_7a"},
    {0x819344, 0, 0, 19, 0x819367, "tile_expand_control_byte_7b"},
    {0x819368, 0, 0, 16, 0x819385, "tile_expand_control_byte_7c"},
    {0x819386, 0, 0, 20, 0x8193AA, "tile_expand_control_byte_7d"},
    {0x8193AB, 0, 0, 19, 0x8193CE, "tile_expand_control_byte_7e"},
    {0x8193CF, 0, 0, 19, 0x8193F0, "tile_expand_control_byte_7f"},
    {0x8193F1, 0, 0, 7, 0x8193FF, "tile_expand_control_byte_80"},  // runs on at $9402
    {0x819402, 0, 0, 2, 0x819405, "tile_expand_control_byte_80"},  // begins at $93F1
    {0x819406, 0, 0, 13, 0x819421, "tile_expand_control_byte_81"},
    {0x819422, 0, 0, 12, 0x81943C, "tile_expand_control_byte_82"},
    {0x81943D, 0, 0, 12, 0x819455, "tile_expand_control_byte_83"},
    {0x819456, 0, 0, 13, 0x819471, "tile_expand_control_byte_84"},
    {0x819472, 0, 0, 17, 0x819494, "tile_expand_control_byte_85"},
    {0x819495, 0, 0, 16, 0x8194B6, "tile_expand_control_byte_86"},
    {0x8194B7, 0, 0, 16, 0x8194D6, "tile_expand_control_byte_87"},
    {0x8194D7, 0, 0, 12, 0x8194F1, "tile_expand_control_byte_88"},
    {0x8194F2, 0, 0, 16, 0x819513, "tile_expand_control_byte_89"},
    {0x819514, 0, 0, 15, 0x819534, "tile_expand_control_byte_8a"},
    {0x819535, 0, 0, 15, 0x819553, "tile_expand_control_byte_8b"},
    {0x819554, 0, 0, 12, 0x81956C, "tile_expand_control_byte_8c"},
    {0x81956D, 0, 0, 16, 0x81958C, "tile_expand_control_byte_8d"},
    {0x81958D, 0, 0, 15, 0x8195AB, "tile_expand_control_byte_8e"},
    {0x8195AC, 0, 0, 15, 0x8195C8, "tile_expand_control_byte_8f"},
    {0x8195C9, 0, 0, 13, 0x8195E4, "tile_expand_control_byte_90"},
    {0x8195E5, 0, 0, 17, 0x819607, "tile_expand_control_byte_91"},
    {0x819608, 0, 0, 16, 0x819629, "tile_expand_control_byte_92"},
    {0x81962A, 0, 0, 16, 0x819649, "tile_expand_control_byte_93"},
    {0x81964A, 0, 0, 17, 0x81966C, "tile_expand_control_byte_94"},
    {0x81966D, 0, 0, 21, 0x819696, "tile_expand_control_byte_95"},
    {0x819697, 0, 0, 20, 0x8196BF, "tile_expand_control_byte_96"},
    {0x8196C0, 0, 0, 20, 0x8196E6, "tile_expand_control_byte_97"},
    {0x8196E7, 0, 0, 16, 0x819708, "tile_expand_control_byte_98"},
    {0x819709, 0, 0, 20, 0x819731, "tile_expand_control_byte_99"},
    {0x819732, 0, 0, 19, 0x819759, "tile_expand_control_byte_9a"},
    {0x81975A, 0, 0, 19, 0x81977F, "tile_expand_control_byte_9b"},
    {0x819780, 0, 0, 16, 0x81979F, "tile_expand_control_byte_9c"},
    {0x8197A0, 0, 0, 20, 0x8197C6, "tile_expand_control_byte_9d"},
    {0x8197C7, 0, 0, 19, 0x8197EC, "tile_expand_control_byte_9e"},
    {0x8197ED, 0, 0, 10, 0x8197FF, "tile_expand_control_byte_9f"},  // runs on at $9802
    {0x819802, 0, 0, 9, 0x819810, "tile_expand_control_byte_9f"},  // begins at $97ED
    {0x819811, 0, 0, 12, 0x81982B, "tile_expand_control_byte_a0"},
    {0x81982C, 0, 0, 16, 0x81984D, "tile_expand_control_byte_a1"},
    {0x81984E, 0, 0, 15, 0x81986E, "tile_expand_control_byte_a2"},
    {0x81986F, 0, 0, 15, 0x81988D, "tile_expand_control_byte_a3"},
    {0x81988E, 0, 0, 16, 0x8198AF, "tile_expand_control_byte_a4"},
    {0x8198B0, 0, 0, 20, 0x8198D8, "tile_expand_control_byte_a5"},
    {0x8198D9, 0, 0, 19, 0x819900, "tile_expand_control_byte_a6"},
    {0x819901, 0, 0, 19, 0x819926, "tile_expand_control_byte_a7"},
    {0x819927, 0, 0, 15, 0x819947, "tile_expand_control_byte_a8"},
    {0x819948, 0, 0, 19, 0x81996F, "tile_expand_control_byte_a9"},
    {0x819970, 0, 0, 18, 0x819996, "tile_expand_control_byte_aa"},
    {0x819997, 0, 0, 18, 0x8199BB, "tile_expand_control_byte_ab"},
    {0x8199BC, 0, 0, 15, 0x8199DA, "tile_expand_control_byte_ac"},
    {0x8199DB, 0, 0, 19, 0x819A00, "tile_expand_control_byte_ad"},
    {0x819A01, 0, 0, 18, 0x819A25, "tile_expand_control_byte_ae"},
    {0x819A26, 0, 0, 18, 0x819A48, "tile_expand_control_byte_af"},
    {0x819A49, 0, 0, 12, 0x819A61, "tile_expand_control_byte_b0"},
    {0x819A62, 0, 0, 16, 0x819A81, "tile_expand_control_byte_b1"},
    {0x819A82, 0, 0, 15, 0x819AA0, "tile_expand_control_byte_b2"},
    {0x819AA1, 0, 0, 15, 0x819ABD, "tile_expand_control_byte_b3"},
    {0x819ABE, 0, 0, 16, 0x819ADD, "tile_expand_control_byte_b4"},
    {0x819ADE, 0, 0, 20, 0x819B04, "tile_expand_control_byte_b5"},
    {0x819B05, 0, 0, 19, 0x819B2A, "tile_expand_control_byte_b6"},
    {0x819B2B, 0, 0, 19, 0x819B4E, "tile_expand_control_byte_b7"},
    {0x819B4F, 0, 0, 15, 0x819B6D, "tile_expand_control_byte_b8"},
    {0x819B6E, 0, 0, 19, 0x819B93, "tile_expand_control_byte_b9"},
    {0x819B94, 0, 0, 18, 0x819BB8, "tile_expand_control_byte_ba"},
    {0x819BB9, 0, 0, 18, 0x819BDB, "tile_expand_control_byte_bb"},
    {0x819BDC, 0, 0, 15, 0x819BF8, "tile_expand_control_byte_bc"},
    {0x819BF9, 0, 0, 4, 0x819BFE, "tile_expand_control_byte_bd"},  // runs on at $9C01
    {0x819C01, 0, 0, 15, 0x819C1C, "tile_expand_control_byte_bd"},  // begins at $9BF9
    {0x819C1D, 0, 0, 18, 0x819C3F, "tile_expand_control_byte_be"},
    {0x819C40, 0, 0, 18, 0x819C60, "tile_expand_control_byte_bf"},
    {0x819C61, 0, 0, 9, 0x819C73, "tile_expand_control_byte_c0"},
    {0x819C74, 0, 0, 13, 0x819C8D, "tile_expand_control_byte_c1"},
    {0x819C8E, 0, 0, 12, 0x819CA6, "tile_expand_control_byte_c2"},
    {0x819CA7, 0, 0, 12, 0x819CBD, "tile_expand_control_byte_c3"},
    {0x819CBE, 0, 0, 13, 0x819CD7, "tile_expand_control_byte_c4"},
    {0x819CD8, 0, 0, 17, 0x819CF8, "tile_expand_control_byte_c5"},
    {0x819CF9, 0, 0, 16, 0x819D18, "tile_expand_control_byte_c6"},
    {0x819D19, 0, 0, 16, 0x819D36, "tile_expand_control_byte_c7"},
    {0x819D37, 0, 0, 12, 0x819D4F, "tile_expand_control_byte_c8"},
    {0x819D50, 0, 0, 16, 0x819D6F, "tile_expand_control_byte_c9"},
    {0x819D70, 0, 0, 15, 0x819D8E, "tile_expand_control_byte_ca"},
    {0x819D8F, 0, 0, 15, 0x819DAB, "tile_expand_control_byte_cb"},
    {0x819DAC, 0, 0, 12, 0x819DC2, "tile_expand_control_byte_cc"},
    {0x819DC3, 0, 0, 16, 0x819DE0, "tile_expand_control_byte_cd"},
    {0x819DE1, 0, 0, 15, 0x819DFD, "tile_expand_control_byte_ce"},
    {0x819DFE, 0, 0, 15, 0x819E18, "tile_expand_control_byte_cf"},
    {0x819E19, 0, 0, 13, 0x819E32, "tile_expand_control_byte_d0"},
    {0x819E33, 0, 0, 17, 0x819E53, "tile_expand_control_byte_d1"},
    {0x819E54, 0, 0, 16, 0x819E73, "tile_expand_control_byte_d2"},
    {0x819E74, 0, 0, 16, 0x819E91, "tile_expand_control_byte_d3"},
    {0x819E92, 0, 0, 17, 0x819EB2, "tile_expand_control_byte_d4"},
    {0x819EB3, 0, 0, 21, 0x819EDA, "tile_expand_control_byte_d5"},
    {0x819EDB, 0, 0, 20, 0x819F01, "tile_expand_control_byte_d6"},
    {0x819F02, 0, 0, 20, 0x819F26, "tile_expand_control_byte_d7"},
    {0x819F27, 0, 0, 16, 0x819F46, "tile_expand_control_byte_d8"},
    {0x819F47, 0, 0, 20, 0x819F6D, "tile_expand_control_byte_d9"},
    {0x819F6E, 0, 0, 19, 0x819F93, "tile_expand_control_byte_da"},
    {0x819F94, 0, 0, 19, 0x819FB7, "tile_expand_control_byte_db"},
    {0x819FB8, 0, 0, 16, 0x819FD5, "tile_expand_control_byte_dc"},
    {0x819FD6, 0, 0, 20, 0x819FFA, "tile_expand_control_byte_dd"},
    {0x819FFB, 0, 0, 3, 0x819FFF, "tile_expand_control_byte_de"},  // runs on at $A000
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    // Tail of the $DE member, members $DF-$FC and the head of the $FD member of the packed-tile family, made from the layout rule: python3 tools/gen_packed_tile_manifest.py update gen/bank_81.h
    {0x81A000, 0, 0, 16, 0x81A01E, "tile_unpack_group_de"},  // the tail of the member that starts at $9FFB
    {0x81A01F, 0, 0, 19, 0x81A040, "tile_unpack_group_df"},
    {0x81A041, 0, 0, 12, 0x81A059, "tile_unpack_group_e0"},
    {0x81A05A, 0, 0, 16, 0x81A079, "tile_unpack_group_e1"},
    {0x81A07A, 0, 0, 15, 0x81A098, "tile_unpack_group_e2"},
    {0x81A099, 0, 0, 15, 0x81A0B5, "tile_unpack_group_e3"},
    {0x81A0B6, 0, 0, 16, 0x81A0D5, "tile_unpack_group_e4"},
    {0x81A0D6, 0, 0, 20, 0x81A0FC, "tile_unpack_group_e5"},
    {0x81A0FD, 0, 0, 19, 0x81A122, "tile_unpack_group_e6"},
    {0x81A123, 0, 0, 19, 0x81A146, "tile_unpack_group_e7"},
    {0x81A147, 0, 0, 15, 0x81A165, "tile_unpack_group_e8"},
    {0x81A166, 0, 0, 19, 0x81A18B, "tile_unpack_group_e9"},
    {0x81A18C, 0, 0, 18, 0x81A1B0, "tile_unpack_group_ea"},
    {0x81A1B1, 0, 0, 18, 0x81A1D3, "tile_unpack_group_eb"},
    {0x81A1D4, 0, 0, 15, 0x81A1F0, "tile_unpack_group_ec"},
    {0x81A1F1, 0, 0, 19, 0x81A214, "tile_unpack_group_ed"},
    {0x81A215, 0, 0, 18, 0x81A237, "tile_unpack_group_ee"},
    {0x81A238, 0, 0, 18, 0x81A258, "tile_unpack_group_ef"},
    {0x81A259, 0, 0, 12, 0x81A26F, "tile_unpack_group_f0"},
    {0x81A270, 0, 0, 16, 0x81A28D, "tile_unpack_group_f1"},
    {0x81A28E, 0, 0, 15, 0x81A2AA, "tile_unpack_group_f2"},
    {0x81A2AB, 0, 0, 15, 0x81A2C5, "tile_unpack_group_f3"},
    {0x81A2C6, 0, 0, 16, 0x81A2E3, "tile_unpack_group_f4"},
    {0x81A2E4, 0, 0, 20, 0x81A308, "tile_unpack_group_f5"},
    {0x81A309, 0, 0, 19, 0x81A32C, "tile_unpack_group_f6"},
    {0x81A32D, 0, 0, 19, 0x81A34E, "tile_unpack_group_f7"},
    {0x81A34F, 0, 0, 15, 0x81A36B, "tile_unpack_group_f8"},
    {0x81A36C, 0, 0, 19, 0x81A38F, "tile_unpack_group_f9"},
    {0x81A390, 0, 0, 18, 0x81A3B2, "tile_unpack_group_fa"},
    {0x81A3B3, 0, 0, 18, 0x81A3D3, "tile_unpack_group_fb"},
    {0x81A3D4, 0, 0, 15, 0x81A3EE, "tile_unpack_group_fc"},
    {0x81A3EF, 0, 0, 10, 0x81A3FF, "tile_unpack_group_fd"},  // its LDA at $A3FF runs on to $A400; the last nine follow at $A401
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
    {0x81A87D, 0, 0, 19, 0x81A8B7, "ftr_return_to_neutral"},
    {0x81A8B8, 0, 0, 26, 0x81A8ED, "ftr_start_move_script"},
    {0x81A8EE, 0, 0, 8, 0x81A8FD, "ftr_stamp_move_time"},
    {0x81A8FE, 0, 0, 1, 0x81A900, "ftr_start_move"},
    {0x81A913, 0, 0, 16, 0x81A942, "ftr_start_move_stubs"},  // three long stubs, then the one that falls into the kind dispatch
    {0x81A943, 0, 0, 11, 0x81A95B, "ftr_jump_to_kind_list"},
    {0x81A95C, 0, 0, 16, 0x81A988, "ftr_start_move_stubs"},  // two long stubs and three short ones
    {0x81AAB8, 0, 0, 1, 0x81AABA, "ftr_start_move_other"},
    {0x81AACD, 0, 0, 3, 0x81AAD3, "ftr_start_move_other_stubs"},  // the bare RTL and one short stub
    {0x81AAD4, 0, rc_runData, 12, 0x81AAEB, "data_kind_command_lists"},  // per-kind table words read as code
    {0x81AAEC, 0, 0, 2, 0x81AAF1, "ftr_start_move_other_stubs"},
    {0x81AC0D, 0, 0, 2, 0x81AC12, "ftr_dispatch_command_list"},
    {0x81AC89, 0, 0, 1, 0x81AC89, "ftr_command_list_empty"},
    {0x81AC8A, 0, 0, 2, 0x81AC8F, "ftr_dispatch_command_list_other"},
    {0x81ACA8, 0, 0, 1, 0x81ACA8, "ftr_command_list_exit"},  // shared RTL of lists 1 and 2
    {0x81ACA9, 0, 0, 10, 0x81ACC5, "ftr_command_list_1"},
    {0x81ACC6, 0, 0, 6, 0x81ACD7, "ftr_command_list_2"},
    {0x81AE36, 0, 0, 4, 0x81AE41, "ftr_command_list_3"},
    {0x81AE42, 0, 0, 4, 0x81AE4D, "ftr_command_list_4"},
    {0x81AECC, 0, 0, 13, 0x81AEEC, "ftr_try_held_buttons_action"},
    {0x81AF1C, 0, 0, 44, 0x81AF96, "ftr_command_list_5"},
    {0x81AF97, 0, 0, 2, 0x81AF9A, "joy_test_function_all_held_long"},
    {0x81AF9B, 0, 0, 14, 0x81AFB8, "joy_test_function_all_held"},
    {0x81AFB9, 0, 0, 12, 0x81AFD0, "joy_test_function_any_held"},
    {0x81B000, 0, rc_runData, 7, 0x81B00A, "ftr_command_list_6"},  // bytes inside its uncompiled entry read as code
    {0x81B00B, 0, 0, 25, 0x81B053, "ftr_command_list_6"},
    {0x81B0C3, 0, 0, 10, 0x81B0DF, "ftr_command_list_7"},
    {0x81B0E0, 0, 0, 5, 0x81B0F0, "ftr_command_list_8"},
    {0x81B0F1, 0, 0, 12, 0x81B114, "ftr_command_list_9"},
    {0x81B115, 0, 0, 5, 0x81B122, "ftr_command_list_10"},
    {0x81B12B, 0, 0, 1, 0x81B12B, "ftr_command_list_exit"},  // shared RTL of lists 7, 9 and 10
    {0x81B2AA, 0, 0, 23, 0x81B2EC, "ftr_command_list_11"},
    {0x81B31A, 0, 0, 12, 0x81B33D, "ftr_command_list_12"},
    {0x81B33E, 0, 0, 1, 0x81B33E, "ftr_command_list_exit"},  // shared RTL of lists 11, 12 and 13
    {0x81B33F, 0, 0, 14, 0x81B365, "ftr_command_list_13"},
    {0x81B366, 0, 0, 18, 0x81B38C, "joy_test_previous_event"},
    {0x81B38D, 0, 0, 7, 0x81B39F, "ftr_command_list_14"},
    {0x81B3A0, 0, 0, 5, 0x81B3B0, "ftr_command_list_15"},
    {0x81B424, 0, 0, 1, 0x81B424, "ftr_command_list_exit"},  // shared RTL of lists 16, 17 and 18
    {0x81B425, 0, 0, 6, 0x81B436, "ftr_command_list_16"},
    {0x81B437, 0, 0, 6, 0x81B448, "ftr_command_list_17"},
    {0x81B449, 0, 0, 16, 0x81B477, "ftr_command_list_18"},
    {0x81B518, 0, 0, 1, 0x81B51B, "ftr_jump_action_script"},
    {0x81B521, 0, 0, 2, 0x81B525, "ftr_action_entry_1"},
    {0x81B526, 0, 0, 2, 0x81B52A, "ftr_action_entry_2"},
    {0x81B535, 0, 0, 2, 0x81B539, "ftr_action_entry_3"},
    {0x81B53F, 0, 0, 2, 0x81B543, "ftr_action_entry_4"},
    {0x81B544, 0, 0, 2, 0x81B548, "ftr_action_entry_5"},
    {0x81B549, 0, 0, 2, 0x81B54D, "ftr_action_entry_6"},
    {0x81B54E, 0, 0, 2, 0x81B552, "ftr_action_entry_7"},
    {0x81B558, 0, 0, 2, 0x81B55C, "ftr_action_entry_8"},
    {0x81B8E1, 0, 0, 53, 0x81B972, "ftr_action_companion_hit"},
    {0x81B973, 0, 0, 7, 0x81B984, "ftr_action_random_kind_change"},
    {0x81B9BA, 0, 0, 42, 0x81BA2E, "ftr_action_change_kind"},
    {0x81BAE5, 0, 0, 2, 0x81BAE9, "ftr_run_numbered_stub_plain"},  // entry: a fixed stub number, then BRA
    {0x81BB08, 0, 0, 2, 0x81BB0C, "ftr_run_numbered_stub_plain"},  // entry
    {0x81BB1A, 0, 0, 2, 0x81BB1F, "ftr_run_numbered_stub_plain"},
    {0x81BB39, 0, 0, 27, 0x81BB81, "ftr_action_numbered_or_fall"},
    {0x81BB82, 0, 0, 2, 0x81BB86, "ftr_run_numbered_stub_plain"},  // entry
    {0x81BB8C, 0, 0, 6, 0x81BB9E, "ftr_action_play_next_sequence"},
    {0x81BB9F, 0, 0, 6, 0x81BBB3, "ftr_action_stop_and_play"},
    {0x81BBB4, 0, 0, 21, 0x81BBED, "ftr_action_kind_timed_anim"},
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    // Window $BC00: ground moves, the two-stage move and the air attacks, in one stretch.
    {0x81BC1E, 0, 0, 13, 0x81BC40, "ftr_move_voiced_box_zero"},  // its BRA joins the tail of ftr_move_voiced at $BC6A
    {0x81BC42, 0, 0, 26, 0x81BC89, "ftr_move_voiced"},  // with the tail from $BC6A
    {0x81BC8C, 0, 0, 23, 0x81BCC8, "ftr_move_from_reaction"},
    {0x81BCCB, 0, 0, 18, 0x81BCF8, "ftr_move_preset_recovery"},
    {0x81BCFB, 0, 0, 13, 0x81BD1A, "ftr_move_play_only_a"},
    {0x81BD1E, 0, 0, 13, 0x81BD3D, "ftr_move_play_only_b"},
    {0x81BD41, 0, 0, 81, 0x81BE28, "ftr_script_anim_with_sound"},
    {0x81BE2C, 0, 0, 15, 0x81BE53, "ftr_air_attack_move_a"},  // its BRA joins the shared tail at $BE7C
    {0x81BE55, 0, 0, 14, 0x81BE7A, "ftr_air_attack_move_b"},
    {0x81BE7C, 0, 0, 41, 0x81BEE6, "ftr_air_attack_move_b"},  // the tail both air attacks run
    {0x81BFD8, 0, 0, 14, 0x81BFFE, "ftr_move_voiced_kind_speed"},  // runs on at $C000
    {0x81C000, 0, 0, 17, 0x81C02B, "ftr_move_voiced_kind_speed"},  // begins at $BFD8
    {0x81C346, 0, 0, 47, 0x81C3C4, "ftr_extra_move_by_opponent"},
    // Window $E000 (its first three cases are entered beside the fighter helpers).
    {0x81E1F7, 0, 0, 38, 0x81E269, "ftr_script_anim_then_watch"},
    {0x81E26C, 0, 0, 15, 0x81E298, "ftr_anim_script_spawn_guarded"},
    {0x81E29B, 0, 0, 16, 0x81E2C9, "ftr_script_check_and_act"},
    {0x81E2CC, 0, 0, 17, 0x81E2FC, "ftr_arc_script_limited_push"},
    {0x81E355, 0, 0, 30, 0x81E3AE, "ftr_arc_script_shaken"},
    // Window $E400.
    {0x81E403, 0, 0, 15, 0x81E423, "ftr_test_input_condition"},
    {0x81E47C, 0, 0, 20, 0x81E4B8, "ftr_anim_script_spawn_shake_push"},
    {0x81E4BB, 0, 0, 16, 0x81E4E8, "ftr_arc_script_counted_push"},
    {0x81E51A, 0, 0, 17, 0x81E54A, "ftr_anim_script_push_by_height"},
    {0x81E556, 0, 0, 31, 0x81E5B3, "ftr_arc_script_spawned"},
    {0x81E616, 0, 0, 13, 0x81E63D, "ftr_script_push_handoff"},
    {0x81E6E4, 0, 0, 1, 0x81E6E6, "ftr_start_action_then_end"},  // its fixed speed, then on into ftr_push_anim_then_end
    {0x81E6E7, 0, 0, 10, 0x81E702, "ftr_push_anim_then_end"},
    {0x81E73A, 0, 0, 8, 0x81E74D, "ftr_fall_or_push_end"},  // falls into ftr_fall_script
    {0x81E74E, 0, 0, 36, 0x81E7B0, "ftr_fall_script"},
    // Window $E800: damage scripts, limit restarts, the recovery and the round-result guards.
    {0x81E8E1, 0, 0, 3, 0x81E8E8, "ftr_damage_bounce_script"},  // its BRA skips $E8EA-$E8FB
    {0x81E8FC, 0, 0, 37, 0x81E966, "ftr_damage_bounce_script"},
    {0x81E969, 0, 0, 28, 0x81E9BF, "ftr_arc_damage_by_opponent_script"},
    {0x81EA28, 0, 0, 4, 0x81EA2F, "ftr_force_opponent_at_limit"},
    {0x81EA31, 0, 0, 6, 0x81EA3D, "ftr_force_opponent_at_limit_or_corner"},
    {0x81EA3F, 0, 0, 4, 0x81EA49, "ftr_force_opponent_at_limit_or_corner"},  // the restart both entries share
    {0x81EA4A, 0, 0, 2, 0x81EA4E, "ftr_recover_after_move"},  // its BRA joins ftr_recover_after_landing at $EA52
    {0x81EA4F, 0, 0, 40, 0x81EAC9, "ftr_recover_after_landing"},
    {0x81EACD, 0, 0, 8, 0x81EAE4, "ftr_kind_palette_and_sound"},
    {0x81EAE5, 0, 0, 5, 0x81EAF4, "ftr_recover_after_landing"},  // Down held before the animation started
    {0x81EB09, 0, 0, 11, 0x81EB24, "ftr_park_if_round_lost"},
    {0x81EB25, 0, 0, 13, 0x81EB44, "ftr_round_script_if_rounds_won"},  // up to its SEP #$20
    {0x81EB46, 1, 0, 2, 0x81EB47, "ftr_round_script_if_rounds_won"},  // PLA of the bank byte, REP #$20
    {0x81EB49, 0, 0, 2, 0x81EB4D, "ftr_round_script_if_rounds_won"},
    // Window $EC00: loop scripts, the cornered push-back, the slide and the shared endings.
    {0x81ECE4, 0, 0, 5, 0x81ECF3, "ftr_loop_script_counted_push_1"},  // its BRA joins the stretch the twins share at $ED02
    {0x81ECF4, 0, 0, 4, 0x81ED01, "ftr_loop_script_counted_push_2"},  // falls into that stretch
    {0x81ED02, 0, 0, 9, 0x81ED1B, "ftr_loop_script_counted_push_1"},  // the stretch both twins run
    {0x81ED1C, 0, 0, 7, 0x81ED31, "ftr_action_limit_reached"},
    {0x81ED36, 0, 0, 17, 0x81ED5F, "ftr_test_cornered_then_restart"},
    {0x81ED65, 0, 0, 39, 0x81EDCE, "ftr_slide_or_arc_script"},
    {0x81EE20, 0, 0, 1, 0x81EE22, "ftr_loop_script_by_height"},  // the JMP its BCS at $EE48 reaches
    {0x81EE3D, 0, 0, 7, 0x81EE51, "ftr_loop_script_by_height"},
    {0x81EE9D, 0, 0, 9, 0x81EEAF, "ftr_play_loop_then_idle"},  // falls into ftr_check_then_idle_script
    {0x81EEB0, 0, 0, 8, 0x81EEC9, "ftr_check_then_idle_script"},
    {0x81EECA, 0, 0, 8, 0x81EEDC, "ftr_choose_by_kind_pair"},
    {0x81EEDD, 0, 0, 7, 0x81EEE9, "obj_pick_byte_by_height"},
    {0x81EEEA, 0, 0, 19, 0x81EF1D, "ftr_play_two_frame_loop"},
    {0x81EF45, 0, 0, 8, 0x81EF5C, "ftr_shake_then_play"},
    {0x81EF5D, 0, 0, 3, 0x81EF67, "ftr_shake_and_sound"},
    {0x81EF68, 0, 0, 25, 0x81EFA5, "ftr_play_sequence_repeated"},
    {0x81EFA6, 0, 0, 1, 0x81EFA9, "ftr_end_script"},
    // Window $F000: decision by distance, its tests and the throw.
    {0x81F14F, 0, 0, 47, 0x81F1DD, "ftr_decide_by_distance"},
    {0x81F1EE, 0, 0, 15, 0x81F218, "ftr_decide_by_distance"},  // the hooked actions while the opponent rises
    {0x81F219, 0, 0, 10, 0x81F233, "ftr_try_kind_script_far"},
    {0x81F24D, 0, 0, 27, 0x81F297, "ftr_try_counted_move_far"},  // with the RTS at $F297 the three tests share
    {0x81F298, 0, 0, 15, 0x81F2BF, "ftr_try_counted_move"},
    {0x81F2EC, 0, 0, 2, 0x81F2EF, "rng_chance_fixed"},
    {0x81F30D, 0, 0, 4, 0x81F316, "ftr_decide_by_distance"},  // the chance between the throw and the fixed action
    {0x81F319, 0, 0, 54, 0x81F3B0, "ftr_throw_opponent"},
    // Window $F400: leap, box attack with its follow-up, fixed reaction moves.
    {0x81F41A, 0, 0, 63, 0x81F4D1, "ftr_leap_onto_opponent"},
    {0x81F50C, 0, 0, 2, 0x81F50F, "script_start_preset_anim"},
    {0x81F660, 0, 0, 20, 0x81F695, "ftr_box_attack_with_follow_up"},  // its BRA skips $F697-$F701
    {0x81F702, 0, 0, 12, 0x81F71E, "ftr_box_attack_with_follow_up"},  // ends with a BRA to the next instruction
    {0x81F720, 0, 0, 8, 0x81F734, "ftr_follow_up_by_chance"},
    {0x81F737, 0, 0, 8, 0x81F74C, "ftr_sound_then_fixed_action"},
    {0x81F74F, 0, 0, 8, 0x81F762, "ftr_box_attack_with_follow_up"},  // the end the miss and restart paths share
    {0x81F78C, 0, 0, 25, 0x81F7D2, "ftr_move_then_throw_or_script"},
    {0x81F7D5, 0, 0, 15, 0x81F7FE, "ftr_move_then_two_actions"},  // its PEA straddles into $F800; the rest follows at $F801
    // Window $F800: reaction handler of one kind, distance tests, idle decision of another kind.
    {0x81F801, 0, 0, 4, 0x81F809, "ftr_move_then_two_actions"},  // begins at $F7D5
    {0x81F80C, 0, 0, 11, 0x81F824, "ftr_decide_by_opponent_action"},
    {0x81F839, 0, 0, 3, 0x81F840, "ftr_reaction_direct"},
    {0x81F844, 0, rc_runData, 1, 0x81F846, "ftr_reaction_direct"},  // inline block after its JSL, read as JMP $81F8
    {0x81F8D9, 0, 0, 8, 0x81F8EE, "ftr_reaction_with_stance_check"},
    {0x81F8F2, 0, rc_runData, 1, 0x81F8F4, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F8EE
    {0x81F8F5, 0, rc_runData, 1, 0x81F8F5, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F8EE
    {0x81F917, 0, 0, 7, 0x81F923, "ftr_test_opponent_near"},
    {0x81F924, 0, 0, 3, 0x81F92B, "ftr_reaction_with_stance_check"},
    {0x81F92F, 0, rc_runData, 1, 0x81F930, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F92B
    {0x81F931, 0, rc_runData, 1, 0x81F932, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F92B
    {0x81F933, 0, rc_runData, 1, 0x81F934, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F92B
    {0x81F935, 0, rc_runData, 1, 0x81F935, "ftr_reaction_with_stance_check"},  // inline block after the JSL at $F92B
    {0x81F937, 0, 0, 12, 0x81F957, "ftr_reaction_with_stance_check"},
    {0x81F95A, 0, 0, 9, 0x81F96C, "ftr_test_opponent_grounded_or_near"},
    {0x81F96D, 0, 0, 7, 0x81F97E, "ftr_reaction_with_repeat_check"},
    {0x81F982, 0, rc_runData, 1, 0x81F984, "ftr_reaction_with_repeat_check"},  // inline block after its JSL at $F97E
    {0x81F985, 0, rc_runData, 1, 0x81F985, "ftr_reaction_with_repeat_check"},  // inline block after its JSL at $F97E
    {0x81F9BE, 0, 0, 1, 0x81F9BE, "ftr_reaction_with_repeat_check"},  // the JML its count test at $F9E0 reaches
    {0x81F9D6, 0, 0, 5, 0x81F9E2, "ftr_reaction_with_repeat_check"},
    {0x81FA50, 0, 0, 2, 0x81FA53, "ftr_start_random_script"},
    {0x81FA64, 0, 0, 2, 0x81FA67, "snd_either_effect_alt_preset"},
    {0x81FA6B, 0, 0, 31, 0x81FAC2, "ftr_decide_by_timer"},
    {0x81FAD7, 0, 0, 46, 0x81FB5C, "ftr_try_limited_anim_sequence"},
    {0x81FBF5, 0, 0, 4, 0x81FBFE, "ftr_wait_facing_then_pick_script"},  // its JSL straddles into $FC00
    // Window $FC00: rush attack, the second kind's reactions, short moves and the long-jump veneers.
    {0x81FC02, 0, 0, 12, 0x81FC23, "ftr_wait_facing_then_pick_script"},  // begins at $FBF5
    {0x81FC65, 0, 0, 7, 0x81FC75, "ftr_run_numbered_stub_then_neutral"},
    {0x81FCED, 0, 0, 78, 0x81FDC1, "ftr_rush_attack"},
    {0x81FDC4, 0, 0, 11, 0x81FDDE, "ftr_decide_by_random_state"},
    {0x81FE24, 0, 0, 10, 0x81FE39, "ftr_react_to_opponent_action"},
    {0x81FE57, 0, 0, 7, 0x81FE68, "ftr_react_random_or_repeat"},
    {0x81FE71, 0, 0, 8, 0x81FE85, "ftr_react_by_distance"},
    {0x81FE88, 0, 0, 5, 0x81FE94, "ftr_react_random_or_repeat"},  // the repeat count test
    {0x81FE97, 0, 0, 8, 0x81FEAC, "ftr_react_with_stance_check"},
    {0x81FEB0, 0, rc_runData, 1, 0x81FEB1, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEAC
    {0x81FEB2, 0, rc_runData, 1, 0x81FEB3, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEAC
    {0x81FEB4, 0, rc_runData, 1, 0x81FEB5, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEAC
    {0x81FEB6, 0, rc_runData, 1, 0x81FEB7, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEAC
    {0x81FEB8, 0, 0, 3, 0x81FEBF, "ftr_react_with_stance_check"},
    {0x81FEC3, 0, rc_runData, 1, 0x81FEC3, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEBF, read as WAI
    {0x81FEC4, 0, rc_runData, 1, 0x81FEC6, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEBF
    {0x81FEC7, 0, rc_runData, 1, 0x81FEC7, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEBF, read as WAI
    {0x81FEC8, 0, rc_runData, 1, 0x81FECA, "ftr_react_with_stance_check"},  // inline block after the JSL at $FEBF
    {0x81FECB, 0, 0, 12, 0x81FEEB, "ftr_react_with_stance_check"},
    {0x81FEEE, 0, 0, 20, 0x81FF22, "ftr_react_to_still_opponent"},
    {0x81FF25, 0, 0, 7, 0x81FF36, "ftr_react_direct_or_decide"},
    {0x81FF3A, 0, rc_runData, 1, 0x81FF3B, "ftr_react_direct_or_decide"},  // first two bytes of its inline block, read as WDM
    {0x81FF57, 0, 0, 18, 0x81FF87, "ftr_fixed_move_then_follow_up"},
    {0x81FF8A, 0, 0, 3, 0x81FF92, "ftr_stop_ground_and_face"},
    {0x81FF96, 0, 0, 8, 0x81FFA7, "ftr_random_choice_index"},
    {0x81FFBC, 0, 0, 1, 0x81FFBF, "ftr_get_opponent_action_veneer"},
    {0x81FFC0, 0, 0, 1, 0x81FFC3, "ftr_return_to_neutral_veneer"},
    {0x81FFC4, 0, 0, 1, 0x81FFC7, "ftr_get_distance_veneer"},
    {0x81FFE8, 0, 0, 1, 0x81FFEB, "ftr_resume_after_reaction_veneer"},
    // -- end
    RC_RUNS_END,
};

inline constexpr RcNote rc_notes_81[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x81C8F2, 0, rc_noteModeAfter, 0},  // restores the carry of the side test
    {0x81D8CA, 0, rc_noteReturn, 0},  // the JMP back to the loop head ends the run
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

inline constexpr RcFact rc_facts_81[] = {
    // -- start-up, interrupts, frame work, process kernel and DMA services
    // -- end
    // -- main loop, object passes, sprite lists and object tables
    // -- end
    // -- camera shake, banners, opening and status screens, fighter actions, script-stream library
    // -- end
    // -- animation timing, object queries, fades and DMA, fighter helpers, sound driver interface
    {0x2071, rc_allModes, 230},
    {0x2071, 0, 230},
    {0x2072, rc_allModes, 171},
    {0x2072, 0, 171},
    {0x2073, rc_allModes, 77},
    {0x2073, 0, 77},
    {0x2074, rc_allModes, 34},
    {0x2074, 0, 34},
    {0x2075, rc_allModes, 7},
    {0x2075, 0, 7},
    {0x2076, rc_allModes, 54},
    {0x2076, 0, 54},
    {0x2077, rc_allModes, 105},
    {0x2077, 0, 105},
    // -- end
    // -- text drawing, graphics stream decompressor, arena set-up, event scripts, sprite assembly
    {0x2060, rc_allModes, 492},  // the sprite assembler and the tile stager fill the whole window
    {0x2060, 1, 14},
    {0x2069, rc_allModes, 424},  // the decompressor's last routines, the dispatch table read as code, the fetchers, the grid builder
    {0x2069, 0, 396},
    {0x2069, 1, 28},
    // -- end
    // -- packed-tile decompressor control-byte routines
    {0x2061, rc_allModes, 493},
    {0x2061, 0, 493},
    {0x2062, rc_allModes, 504},
    {0x2062, 0, 504},
    {0x2063, rc_allModes, 513},
    {0x2063, 0, 513},
    {0x2064, rc_allModes, 522},
    {0x2064, 0, 522},
    {0x2065, rc_allModes, 496},
    {0x2065, 0, 496},
    {0x2066, rc_allModes, 502},
    {0x2066, 0, 502},
    {0x2067, rc_allModes, 528},
    {0x2067, 0, 528},
    // -- end
    // -- last decompressor routines, fighter control, hit resolution, damage and camera
    {0x2068, rc_allModes, 534},
    {0x2068, 0, 534},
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
    {0x206A, rc_allModes, 175},  // with the grid builder's 60 cases at $A800-$A87C
    {0x206B, rc_allModes, 115},
    {0x206C, rc_allModes, 145},
    {0x206D, rc_allModes, 46},
    {0x206E, rc_allModes, 170},
    // -- end
    // -- move scripts, recoveries, throws, reaction handlers and long-jump veneers
    {0x206F, rc_allModes, 271},
    {0x206F, 0, 271},
    {0x2070, rc_allModes, 64},
    {0x2070, 0, 64},
    {0x2078, rc_allModes, 119},  // with the three cases at $E003-$E009 entered beside the fighter helpers
    {0x2078, 0, 119},
    {0x2079, rc_allModes, 167},
    {0x2079, 0, 167},
    {0x207A, rc_allModes, 165},
    {0x207A, 0, 163},
    {0x207A, 1, 2},
    {0x207B, rc_allModes, 177},
    {0x207B, 0, 177},
    {0x207C, rc_allModes, 174},
    {0x207C, 0, 174},
    {0x207D, rc_allModes, 161},
    {0x207D, 0, 161},
    {0x207E, rc_allModes, 164},
    {0x207E, 0, 164},
    {0x207F, rc_allModes, 230},
    {0x207F, 0, 230},
    // -- end
    RC_FACTS_END,
};

inline constexpr RcManifest rc_manifest_81 = {0x81, rc_runs_81, rc_notes_81, rc_facts_81};
