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
