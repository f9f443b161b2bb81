// The import job: the handler of `contact_import` jobs, which writes a queued session's rows
// selected for writing as contacts in batches of 200, in row order.
//
// Each batch is one transaction under the database lock: every row in its own savepoint (a row
// that cannot be read fails INVALID_STAGED_ROW, one that cannot be written is undone alone and
// fails ROW_WRITE_FAILED), then a checkpoint (sequence = the batch's last row number), the job's
// progress and lease, and the session's counters. The lock is released between batches, where
// the job's pause and cancel requests are read (cancel wins); the next run resumes after the
// greatest checkpoint, so an interrupted batch is redone in full and no row is written twice.
// When no row is left the session completes with recounted totals, one
// "contact_import.completed" audit row, and one contact-sync pass after the lock is released.
//
//   running the job:   queued --(start)--> importing --(no row left)--> completed
//                                               |--(pause request)--> paused
//                                               '--(cancel request)-> cancelled
//
// Thread-safety: runs on the worker thread without the database lock and takes it per batch.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/job_outcome.h"
#include "domain/app_error.h"

namespace lumapost::imports {

inline constexpr std::int64_t kImportBatchSize = 200;

enum class ImportRunEnd { kCompleted, kPaused, kCancelled };

// The handler: INVALID_JOB_PAYLOAD (final) for an unreadable payload or session id; a Database
// error of the batches becomes DATABASE_ERROR (retryable), any other IMPORT_FAILED (final).
JobOutcome run_contact_import_job(AppState& state, const JobContext& job);

[[nodiscard]] Result<ImportRunEnd> write_contact_import_batches(AppState& state, std::string_view job_id,
                                                                std::string_view session_id);

// Completes the session: imported, skipped (resolution skip) and failed rows recounted.
[[nodiscard]] Status finish_contact_import(db::Connection& db, std::string_view session_id, std::int64_t at);

// Registers run_contact_import_job for `contact_import` jobs.
void register_contact_import_job(JobHandlerRegistry& registry);

#ifdef LUMAPOST_TEST_HOOKS
// Called after each committed batch with the lock released; empty restores none. Returns the
// hook it replaced. Not for use while a job runs.
std::function<void()> replace_between_import_batches_hook_for_testing(std::function<void()> hook);
// true writes every batch row by row, as when its set-based write cannot stand. Returns the
// setting it replaced.
bool force_row_by_row_import_for_testing(bool row_by_row);
// Batches written set-based since the process started.
int set_based_import_batches_for_testing();
#endif

}  // namespace lumapost::imports
