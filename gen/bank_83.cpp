// The chunks of bank $83: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_83(RC_DEFINE_CHUNK)
