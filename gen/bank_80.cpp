// The chunks of bank $80: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_80(RC_DEFINE_CHUNK)
