/*
 * Runs a `contact_import` job by first marking the session importing and reading its applied
 * mapping once, then looping, each pass taking the database lock. Each pass reads the job's pause
 * and cancel flags, fetches the next batch of staged rows after the greatest checkpoint sequence,
 * and writes it in one transaction. A batch is first tried set-based inside a batch savepoint;
 * when that gives no count, the savepoint is undone and the rows are written one at a time, each
 * in its own savepoint. The imported and failed totals are counted at the first batch and carried
 * in memory from commit to commit. When no row is left, the session completes with recounted
 * totals and an audit row.
 */
#include "application/imports/import_job.h"

#include <atomic>
#include <utility>
#include <vector>

#include "application/contacts/contact_audit.h"
#include "application/contacts/contact_validation.h"
#include "application/imports/import_queries.h"
#include "application/imports/import_sessions.h"
#include "application/imports/internal/batch_write.h"
#include "application/imports/internal/import_batch.h"
#include "application/imports/job_payload.h"
#include "application/imports/row_normaliser.h"
#include "application/imports/row_writer.h"
#include "application/imports/start.h"
#include "domain/ids.h"
#include "infrastructure/database/bulk_write.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {
namespace {

using internal::BatchContext;
using internal::BatchRow;

// Only a queued or importing session is moved to importing; a session in any other status is left
// as it is.
constexpr char kSetImporting[] =
    "UPDATE import_sessions SET status='importing',updated_at=?2 WHERE id=?1 AND status IN ('queued','importing')";
constexpr char kSetSessionStatus[] = "UPDATE import_sessions SET status=?2,updated_at=?3 WHERE id=?1";
constexpr char kSessionMapping[] = "SELECT mapping_json FROM import_sessions WHERE id=?1";
// Picks rows still to write, in row order, numbered after ?2. These are valid or invalid rows
// resolved to create, and existing rows resolved to update. The last row's number becomes the
// checkpoint sequence, which is read back as ?2 on the next pass.
constexpr char kNextBatch[] =
    "SELECT id,row_number,normalized_json,status,existing_contact_id,raw_json FROM import_rows "
    "WHERE import_session_id=?1 AND row_number>?2 AND ((status IN ('valid','invalid') AND resolution='create') "
    "OR (status='existing' AND resolution='update')) ORDER BY row_number LIMIT ?3";
// The row savepoint is taken only on the row-by-row path, after the batch savepoint has been
// undone and released, so it sits directly inside the batch transaction.
constexpr char kSavepoint[] = "SAVEPOINT import_row";
constexpr char kReleaseSavepoint[] = "RELEASE import_row";
constexpr char kRollbackSavepoint[] = "ROLLBACK TO import_row";
// Wraps the set-based attempt, so that an attempt which gives no count can be undone before the
// rows are written one at a time.
constexpr char kBatchSavepoint[] = "SAVEPOINT import_batch";
constexpr char kReleaseBatchSavepoint[] = "RELEASE import_batch";
constexpr char kRollbackBatchSavepoint[] = "ROLLBACK TO import_batch";
constexpr char kInsertCheckpoint[] =
    "INSERT INTO job_checkpoints (id,job_id,sequence,checkpoint_json,created_at) VALUES (?1,?2,?3,?4,?5)";
// Progress is stored only while the job is running, and each batch pushes the lease 60000 ms past
// the batch time, e.g. at=1000 sets lease_until=61000.
constexpr char kJobProgress[] =
    "UPDATE jobs SET progress_current=?2,progress_message_key='jobs.progress.importing',last_heartbeat_at=?3,"
    "updated_at=?3,lease_until=?3+60000 WHERE id=?1 AND status='running'";
// Imported and failed counts are set from the carried totals, while processed_rows grows by the
// batch's row count.
constexpr char kSessionProgress[] =
    "UPDATE import_sessions SET imported_rows=?2,failed_rows=?3,processed_rows=processed_rows+?4,updated_at=?5 "
    "WHERE id=?1";
// Completion recounts every total from the rows themselves, so the totals do not depend on the
// counters carried from batch to batch.
constexpr char kFinish[] =
    "UPDATE import_sessions SET status='completed',"
    "imported_rows=(SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND status='imported'),"
    "skipped_rows=(SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND resolution='skip'),"
    "failed_rows=(SELECT count(*) FROM import_rows WHERE import_session_id=?1 AND status='failed'),"
    "completed_at=?2,updated_at=?2 WHERE id=?1";

// A function-local static holds the test hook; it is empty by default, so the loop skips the call.
std::function<void()>& between_batches_hook() {
  static std::function<void()> hook;
  return hook;
}

// Test hooks only: the row-by-row switch and the count of set-based batches.
std::atomic<bool> row_by_row_only{false};
std::atomic<int> set_based_batches{0};

Status set_session_status(db::Connection& db, std::string_view session_id, std::string_view status, std::int64_t at) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kSetSessionStatus));
  stmt->bind(1, session_id).bind(2, status).bind(3, at);
  return stmt->run();
}

// The session's applied mapping (the "mapping" member of its document); an empty one when the
// document holds none, so that updates then change only what the record itself carries.
Result<TextMap> session_mapping(db::Connection& db, std::string_view session_id) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kSessionMapping));
  stmt->bind(1, session_id);
  LP_TRY(const bool found, stmt->step());
  TextMap mapping;
  // A missing session row yields an empty mapping rather than an error.
  if (!found) return mapping;
  LP_TRY(const std::string document, stmt->strict_text(0));
  auto tree = json::read_stored_json(document);
  // A mapping document that cannot be read, or a "mapping" member that cannot be decoded, fails as
  // Internal and ends the run.
  if (!tree) return fail(AppError::internal(tree.error()));
  if (tree->is_object() && tree->contains("mapping")) {
    if (auto decoded = json::decode_value((*tree)["mapping"], mapping); !decoded) {
      return fail(AppError::internal(decoded.error()));
    }
  }
  return mapping;
}

Result<std::vector<BatchRow>> next_batch(db::Connection& db, std::string_view session_id, std::int64_t after) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kNextBatch));
  // At most kImportBatchSize (200) rows are read per batch, in row order.
  stmt->bind(1, session_id).bind(2, after).bind(3, kImportBatchSize);
  std::vector<BatchRow> rows;
  for (;;) {
    LP_TRY(const bool more, stmt->step());
    if (!more) return rows;
    BatchRow& row = rows.emplace_back();
    LP_TRY(row.id, stmt->strict_text(0));
    LP_TRY(row.row_number, stmt->strict_int64(1));
    LP_TRY(row.normalized_json, stmt->strict_text(2));
    LP_TRY(row.status, stmt->strict_text(3));
    // The existing contact id is nullable and is read as an optional.
    LP_TRY(row.existing_contact_id, stmt->strict_optional_text(4));
    LP_TRY(row.raw_json, stmt->strict_text(5));
  }
}

// Writes the row (true), or marks it failed alone (false); an error here is no row failure and
// ends the run.
Result<bool> write_row(const BatchContext& b, const BatchRow& row) {
  // An unreadable staged record is marked failed before any savepoint is taken, because nothing
  // has been written for it.
  auto record = parse_normalized_import_row(row.normalized_json);
  if (!record) {
    LP_TRY_STATUS(internal::mark_row_failed(b, row, internal::kInvalidStagedRow));
    return false;
  }
  // Only rows updating an existing contact get given fields, taken from the mapping and the raw
  // row; rows being created pass an empty set.
  const GivenFields given = row.status == "existing" ? internal::given_fields(b.mapping, row.raw_json) : GivenFields();
  LP_TRY_STATUS(db::run_cached(b.db, kSavepoint));
  const std::optional<std::string_view> existing =
      row.existing_contact_id ? std::optional<std::string_view>(*row.existing_contact_id) : std::nullopt;
  auto written =
      write_import_row(b.db, b.clock, ImportRowWrite{b.session_id, row.status, existing, *record, given, b.at});
  if (!written) {
    // ROLLBACK TO leaves the savepoint open, so it is released next. The failure mark is written
    // after that, outside the undone work, so the mark is kept.
    LP_TRY_STATUS(db::run_cached(b.db, kRollbackSavepoint));
    LP_TRY_STATUS(db::run_cached(b.db, kReleaseSavepoint));
    LP_TRY_STATUS(internal::mark_row_failed(b, row, internal::kRowWriteFailed));
    return false;
  }
  LP_TRY_STATUS(db::run_cached(b.db, kReleaseSavepoint));
  LP_TRY_STATUS(internal::mark_row_imported(b, row, *written));
  return true;
}

// Builds the checkpoint document, e.g. lastRow 400, failed 3 and imported 397 give
// {"lastRow":400,"failed":3,"imported":397}.
std::string checkpoint_json(std::int64_t last_row, std::int64_t failed, std::int64_t imported) {
  json::JsonWriter w;
  w.begin_object().key("lastRow").value(last_row).key("failed").value(failed).key("imported").value(imported);
  w.end_object();
  return std::move(w).take();
}

// The session's imported and failed rows: counted once per run, then carried from batch to batch.
struct RowTotals {
  std::int64_t imported = 0;
  std::int64_t failed = 0;
};

// The totals are counted from the rows, so a run that resumes after earlier commits starts from
// what those commits already recorded.
Result<RowTotals> count_row_totals(db::Connection& db, std::string_view session_id) {
  RowTotals totals;
  LP_TRY(totals.imported, count_imported_import_rows(db, session_id));
  LP_TRY(totals.failed, count_failed_import_rows(db, session_id));
  return totals;
}

// The batch's rows written; every other row of it was marked failed.
Result<std::int64_t> write_batch_rows(const BatchContext& b, const std::vector<BatchRow>& rows) {
  LP_TRY_STATUS(db::run_cached(b.db, kBatchSavepoint));
  const auto set_based =
      row_by_row_only ? Result<std::optional<std::int64_t>>(std::nullopt) : internal::write_batch_set_based(b, rows);
  // An error and an empty result from the set-based write both fall through to the row-by-row path
  // below.
  if (set_based && *set_based) {
    LP_TRY_STATUS(db::run_cached(b.db, kReleaseBatchSavepoint));
    // This counter only feeds the test accessor.
    ++set_based_batches;
    return **set_based;
  }
  // The set-based write could not stand for every row: the batch is undone and written row by
  // row, which pins any failure on its own row.
  LP_TRY_STATUS(db::run_cached(b.db, kRollbackBatchSavepoint));
  LP_TRY_STATUS(db::run_cached(b.db, kReleaseBatchSavepoint));
  std::int64_t written = 0;
  for (const BatchRow& row : rows) {
    LP_TRY(const bool imported, write_row(b, row));
    if (imported) ++written;
  }
  return written;
}

// Writes one batch and its checkpoint, progress and counters in the open transaction, and adds
// its rows to `totals`.
Status write_batch(const BatchContext& b, const std::vector<BatchRow>& rows, RowTotals& totals) {
  LP_TRY(const std::int64_t written, write_batch_rows(b, rows));
  // Written and failed rows both count as processed.
  const auto done = static_cast<std::int64_t>(rows.size());
  // Worked example: totals of 190 imported and 10 failed, then a batch of 200 rows with 197
  // written, give 387 imported, 13 failed and progress 400.
  const std::int64_t imported = totals.imported + written;
  const std::int64_t failed = totals.failed + done - written;
  // rows is never empty here, because run_iteration completes the session instead of calling this
  // for an empty batch.
  const std::int64_t last_row = rows.back().row_number;
  LP_TRY(db::CachedStatement checkpoint, b.db.prepare_cached(kInsertCheckpoint));
  // The sequence is the batch's last row number, which last_checkpoint_sequence returns as the
  // bound for the next batch.
  checkpoint->bind(1, new_uuid_v7(b.clock)).bind(2, b.job_id).bind(3, last_row);
  checkpoint->bind(4, checkpoint_json(last_row, failed, imported)).bind(5, b.at);
  LP_TRY_STATUS(checkpoint->run());
  LP_TRY(db::CachedStatement job, b.db.prepare_cached(kJobProgress));
  job->bind(1, b.job_id).bind(2, imported + failed).bind(3, b.at);
  LP_TRY_STATUS(job->run());
  LP_TRY(db::CachedStatement session, b.db.prepare_cached(kSessionProgress));
  session->bind(1, b.session_id).bind(2, imported).bind(3, failed).bind(4, done).bind(5, b.at);
  LP_TRY_STATUS(session->run());
  // The caller's totals change only after every write of the batch has succeeded.
  totals = RowTotals{imported, failed};
  return {};
}

std::optional<ImportRunEnd> requested_stop(const JobControlFlags& flags) {
  // Cancel is checked before pause, so a job with both flags set ends cancelled.
  if (flags.cancel_requested) return ImportRunEnd::kCancelled;
  if (flags.pause_requested) return ImportRunEnd::kPaused;
  return std::nullopt;
}

// One iteration under the lock: a stop request, the completion, or one batch (none returned).
// `totals` is counted at the first batch of the run and carried on after each commit.
Result<std::optional<ImportRunEnd>> run_iteration(AppState& state, std::string_view job_id, std::string_view session_id,
                                                  const TextMap& mapping, std::optional<RowTotals>& totals) {
  const Clock& clock = *state.clock;
  // The lock guard lives until the function returns, so the flags check, the batch read and the
  // commit all happen under one lock hold.
  auto db = state.db->lock();
  LP_TRY(const std::optional<JobControlFlags> flags, read_job_control_flags(*db, job_id));
  // A job row that is missing reads as default flags, so no stop is requested.
  if (const auto stop = requested_stop(flags.value_or(JobControlFlags{}))) {
    LP_TRY_STATUS(set_session_status(*db, session_id, *stop == ImportRunEnd::kCancelled ? "cancelled" : "paused",
                                     clock.now_ms()));
    return stop;
  }
  LP_TRY(const std::int64_t after, last_checkpoint_sequence(*db, job_id));
  LP_TRY(const std::vector<BatchRow> rows, next_batch(*db, session_id, after));
  // One timestamp serves the whole batch: row writes, checkpoint, progress, lease and counters.
  const std::int64_t at = clock.now_ms();
  LP_TRY(db::Transaction tx, db::Transaction::begin(*db));
  // An empty batch means no row is left to write. The session is completed and audited in the same
  // transaction.
  if (rows.empty()) {
    LP_TRY_STATUS(finish_contact_import(*db, session_id, at));
    LP_TRY_STATUS(write_import_audit(*db, clock, "contact_import.completed", "import_session", session_id, at, "{}"));
    LP_TRY_STATUS(tx.commit());
    return std::optional<ImportRunEnd>(ImportRunEnd::kCompleted);
  }
  if (!totals) {
    LP_TRY(totals, count_row_totals(*db, session_id));
  }
  // The batch works on a copy, and totals is updated only after the commit succeeds, so it matches
  // what is stored.
  RowTotals after_batch = *totals;
  LP_TRY_STATUS(write_batch(BatchContext{*db, clock, job_id, session_id, mapping, at}, rows, after_batch));
  LP_TRY_STATUS(tx.commit());
  totals = after_batch;
  return std::optional<ImportRunEnd>();
}

JobOutcome failure(bool retryable, const char* code, const char* detail) {
  return JobOutcome::failed(JobFailure{retryable, code, detail});
}

}  // namespace

Status finish_contact_import(db::Connection& db, std::string_view session_id, std::int64_t at) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kFinish));
  stmt->bind(1, session_id).bind(2, at);
  return stmt->run();
}

// The mapping is read once, under its own lock hold, and reused for every batch of the run.
Result<ImportRunEnd> write_contact_import_batches(AppState& state, std::string_view job_id,
                                                  std::string_view session_id) {
  TextMap mapping;
  {
    auto db = state.db->lock();
    LP_TRY(db::CachedStatement importing, db->prepare_cached(kSetImporting));
    importing->bind(1, session_id).bind(2, state.clock->now_ms());
    LP_TRY_STATUS(importing->run());
    LP_TRY(mapping, session_mapping(*db, session_id));
  }
  LP_TRY(const db::BulkWriteCheckpoints spaced, db::BulkWriteCheckpoints::begin(*state.db));
  std::optional<RowTotals> totals;
  for (;;) {
    LP_TRY(const std::optional<ImportRunEnd> end, run_iteration(state, job_id, session_id, mapping, totals));
    if (end) return *end;
    // Runs after each committed batch; the lock from run_iteration has already been released at
    // this point.
    spaced.after_commit();
    // The test hook is called with the lock released, between one batch's commit and the next
    // pass.
    if (between_batches_hook()) between_batches_hook()();
  }
}

JobOutcome run_contact_import_job(AppState& state, const JobContext& job) {
  const auto payload = parse_import_job_payload(job.payload_json);
  // Both payload failures are final (not retryable), because rerunning the job would read the same
  // stored payload.
  if (!payload) return failure(false, "INVALID_JOB_PAYLOAD", "The stored import payload is invalid.");
  if (!contacts::check_identifier(payload->session_id)) {
    return failure(false, "INVALID_JOB_PAYLOAD", "The stored import session is invalid.");
  }
  const auto end = write_contact_import_batches(state, job.job_id, payload->session_id);
  if (!end) {
    // Only Database errors are retryable; any other error ends the job as IMPORT_FAILED.
    if (end.error().kind() == ErrorKind::kDatabase) {
      return failure(true, "DATABASE_ERROR", "The import could not commit its next batch.");
    }
    return failure(false, "IMPORT_FAILED", "The import could not safely process its staged rows.");
  }
  switch (*end) {
    case ImportRunEnd::kPaused: return JobOutcome::paused();
    case ImportRunEnd::kCancelled: return JobOutcome::cancelled();
    case ImportRunEnd::kCompleted: break;
  }
  // The contact-sync pass runs only on completion, after the batch loop has returned and released
  // the lock.
  contacts::after_contacts_changed(*state.db);
  return JobOutcome::completed();
}

void register_contact_import_job(JobHandlerRegistry& registry) {
  registry.set_handler(kContactImportJobType, run_contact_import_job);
}

#ifdef LUMAPOST_TEST_HOOKS
std::function<void()> replace_between_import_batches_hook_for_testing(std::function<void()> hook) {
  // std::exchange installs the new hook and returns the one it replaced.
  return std::exchange(between_batches_hook(), std::move(hook));
}

// atomic exchange stores the new setting and returns the previous one.
bool force_row_by_row_import_for_testing(bool row_by_row) { return row_by_row_only.exchange(row_by_row); }

int set_based_import_batches_for_testing() { return set_based_batches.load(); }
#endif

}  // namespace lumapost::imports
