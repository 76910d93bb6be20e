// The chunks of bank $82: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_82(RC_DEFINE_CHUNK)
