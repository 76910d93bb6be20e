// The chunks of bank $85: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_85(RC_DEFINE_CHUNK)
