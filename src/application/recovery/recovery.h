// Integrity and recovery runs: check the database, put work an earlier process left half done
// back into a safe state, checkpoint the write-ahead log, count what needs attention and record
// the outcome as one `integrity_runs` row. A run happens at every start ("startup") and on request
// ("manual").
//
// A run is not atomic: each step locks the database for its own length and commits on its own;
// a failed step ends the run with its error, keeps earlier steps' changes and writes no row.
//
// Thread-safety: every function locks `state.db` itself; call it without holding the lock.
#pragma once

#include <optional>
#include <string_view>

#include "application/recovery/integrity_run.h"
#include "application/recovery/recovery_steps.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;

// `supplied` replaces the opening check. Errors: IntegrityFailed when the opening check or the
// closing check is not healthy; the database kinds; the feature steps' own errors.
[[nodiscard]] Result<IntegrityRun> run_integrity_recovery(AppState& state, std::string_view trigger,
                                                          std::optional<DatabaseHealth> supplied,
                                                          const RecoverySteps& steps = default_recovery_steps());

// The start-up run: opening the database has just checked it, so the opening check is taken as
// healthy at the current schema version. Every job still marked running is interrupted.
[[nodiscard]] Result<IntegrityRun> run_startup_recovery(AppState& state,
                                                        const RecoverySteps& steps = default_recovery_steps());

// Inserts the run's row (outside any transaction).
[[nodiscard]] Status record_integrity_run(AppState& state, const IntegrityRun& run);

struct WalCheckpoint {
  std::int64_t busy = 0;
  std::int64_t log_frames = 0;
  std::int64_t checkpointed_frames = 0;
};
// A PASSIVE checkpoint: it never waits for readers or writers.
[[nodiscard]] Result<WalCheckpoint> checkpoint_wal(AppState& state);

// The newest run; of two with the same `checkedAt` the greater id. Internal "startup integrity
// report is unavailable" when none was recorded.
[[nodiscard]] Result<IntegrityRun> load_latest_integrity_run(AppState& state);

}  // namespace lumapost
