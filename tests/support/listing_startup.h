#pragma once
// Listings of the start-up, interrupt and frame code of bank $80 and of the kernel and DMA
// services of bank $85, in the shape of tests/support/listing.h.
#include "tests/support/listing.h"

// Bank $80: boot, command streams, fight-scene set-up, game flow, NMI, upload commit, frame
// video writers, selector spawn, joypad read, random numbers.
extern const Listing listing_startup;
// Bank $85: sprite and VRAM uploads, the VRAM queue, the process kernel, sound requests, the
// text sequence, palettes, the reset-time hardware set-up, arithmetic and the table builder.
extern const Listing listing_services;
