// The chunks of bank $81: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_81(RC_DEFINE_CHUNK)
