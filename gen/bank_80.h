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
    {0x808F2A, 0, 0, 0, 0x808F36, "obj_sub_play_script_handler_a"},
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
    {0x80951D, 0, 0, 0, 0x809529, "obj_sub_play_script_handler_b"},
    {0x809B24, 0, 0, 0, 0x809B2B, "obj_sub_play_random_sound"},
    {0x809B2C, 0, 0, 0, 0x809B36, "obj_sub_set_handler"},
    {0x809B37, 0, 0, 0, 0x809B42, "obj_sub_yield"},
    {0x809B43, 0, 0, 0, 0x809B8A, "obj_sub_scheduler"},
    {0x809B8B, 0, 0, 0, 0x809BA3, "obj_sub_play_script"},
    {0x809BA4, 0, 0, 0, 0x809BAE, "obj_sub_end"},
    {0x809BCA, 0, 0, 0, 0x809BF8, "obj_sub_fall_to_ground"},
    {0x809C0B, 0, 0, 0, 0x809C3F, "obj_sub_fall_land_handler"},
    {0x809C40, 0, 0, 1, 0x809C40, "obj_sub_end"},  // the JMP to its body at $9BA4
    {0x809C70, 0, 0, 0, 0x809CB7, "obj_sub_place_at_owner"},
    {0x809CEF, 0, 0, 0, 0x809CFA, "obj_sub_call"},
    {0x809CFB, 0, 0, 0, 0x809D0B, "obj_sub_return"},
    {0x809D0C, 0, 0, 0, 0x809D23, "obj_sub_set_anim_time"},
    {0x809D24, 0, 0, 0, 0x809D42, "obj_sub_tick_anim"},
    {0x809D43, 0, 0, 0, 0x809D5B, "obj_sub_peek_script"},
    {0x809D5C, 0, 0, 0, 0x809D88, "obj_sub_script_step"},
    {0x809D89, 0, 0, 0, 0x809D8A, "obj_sub_script_cmd_nop"},
    {0x809D8B, 0, 0, 0, 0x809D96, "obj_sub_script_cmd_jump"},
    {0x80A1B0, 0, 0, 0, 0x80A1B4, "obj_ground_effect_proc_a"},
    {0x80A1B5, 0, 0, 0, 0x80A1B7, "obj_ground_effect_proc_b"},
    {0x80A1B8, 0, 0, 0, 0x80A1E4, "obj_ground_effect_proc"},
    {0x80A1E5, 0, 0, 0, 0x80A22B, "obj_ground_effect_add"},
    {0x80A22C, 0, 0, 0, 0x80A238, "obj_sub_play_script_handler_c"},
    {0x80A940, 0, rc_runData, 12, 0x80A95B, "sub_80A940"},  // ROM data in front of the routine, read as code
    {0x80A95C, 0, 0, 0, 0x80AA06, "round_end_effect_sequence"},
    {0x80AE8D, 0, 0, 0, 0x80AEA5, "obj_emit_burst"},
    {0x80AEBD, 0, 0, 0, 0x80AF82, "obj_emit_burst"},  // after the 23 bytes the branch at $AEA4 skips
    {0x80B2A3, 0, 0, 0, 0x80B2D9, "ftr_energy_fill_proc"},
    {0x80B2DA, 0, 0, 0, 0x80B2E2, "ftr_set_energies"},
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
