// The chunks of bank $84: one per window that holds recompiled code.
#include "gen/rc_chunks.h"

RC_CHUNKS_84(RC_DEFINE_CHUNK)
