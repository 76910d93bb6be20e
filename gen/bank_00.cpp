// The chunks of bank $00: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_00(RC_DEFINE_CHUNK)
