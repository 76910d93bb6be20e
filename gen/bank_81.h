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

inline constexpr RcManifest rc_manifest_81 = {0x81, rc_runs_81, rc_notes_81, rc_facts_81};
