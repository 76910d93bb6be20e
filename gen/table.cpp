// Chunk tables and the instruction count, computed from the bank manifests.
#include "gen/bank_00.h"
#include "gen/bank_80.h"
#include "gen/bank_81.h"
#include "gen/bank_82.h"
#include "gen/bank_83.h"
#include "gen/bank_84.h"
#include "gen/bank_85.h"

#include <cstdint>

// Number of recompiled instructions of all banks.
constexpr int32_t rc_manifestInsnCount =
    rc_countRuns(rc_runs_00) + rc_countRuns(rc_runs_80) + rc_countRuns(rc_runs_81) +
    rc_countRuns(rc_runs_82) + rc_countRuns(rc_runs_83) + rc_countRuns(rc_runs_84) +
    rc_countRuns(rc_runs_85);
