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

inline constexpr RcManifest rc_manifest_85 = {0x85, rc_runs_85, rc_notes_85, rc_facts_85};
