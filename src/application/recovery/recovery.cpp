/*
 * Runs an integrity and recovery pass and stores its report. run_integrity_recovery changes
 * nothing unless the opening health check is healthy. It then runs the injected recovery steps,
 * requeues interrupted imports and backups, and counts what needs attention. Finally it rechecks
 * health, checkpoints the WAL and inserts one integrity_runs row. The helpers here each take the
 * database mutex for themselves and release it, so the pass is not one transaction.
 * load_latest_integrity_run reads the newest row back.
 */
#include "application/recovery/recovery.h"

#include <algorithm>

#include "application/app_state.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost {
namespace {

// Only imports still importing whose job is pending with INTERRUPTED_RETRY go back to queued, with
// updated_at set to ?1.
constexpr std::string_view kRequeueImports =
    "UPDATE import_sessions SET status='queued',updated_at=?1 WHERE status='importing' AND job_id IN "
    "(SELECT id FROM jobs WHERE status='pending' AND last_error_code='INTERRUPTED_RETRY')";
// Backups in any state but the four listed go back to queued under the same job condition; their
// update time is not touched.
constexpr std::string_view kRequeueBackups =
    "UPDATE backup_records SET status='queued' WHERE status NOT IN ('queued','completed','failed','cancelled') "
    "AND job_id IN (SELECT id FROM jobs WHERE status='pending' AND last_error_code='INTERRUPTED_RETRY')";
constexpr std::string_view kInsertRun =
    "INSERT INTO integrity_runs(id,workspace_id,trigger_type,status,schema_version,integrity_result,"
    "foreign_key_violations,wal_busy,wal_log_frames,wal_checkpointed_frames,recovered_total,attention_total,"
    "recovered_json,attention_json,checked_at) VALUES(?1,'local',?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)";
// Ties on checked_at are broken by the larger id, so exactly one row is chosen.
constexpr std::string_view kLatestRun =
    "SELECT id,trigger_type,status,schema_version,integrity_result,foreign_key_violations,wal_busy,"
    "wal_log_frames,wal_checkpointed_frames,recovered_json,attention_json,checked_at FROM integrity_runs "
    "WHERE workspace_id='local' ORDER BY checked_at DESC,id DESC LIMIT 1";

Result<std::int64_t> count(db::Connection& c, std::string_view sql) {
  LP_TRY(auto statement, c.prepare(sql));
  LP_TRY_STATUS(statement.step_row());
  // Negative results are clamped to 0, so the unsigned casts made from them never receive a
  // negative value.
  return std::max<std::int64_t>(0, statement.column_int64(0));
}

Result<DatabaseHealth> locked_check(AppState& state) {
  auto db = state.db->lock();
  return check_database_integrity(*db);
}

// Imports and backups whose job waits for its retry after an interruption show as queued again.
Status requeue_imports_and_backups(AppState& state, RecoveryCountsDto& counts) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  // Both updates run in one transaction that commits only after both succeed. db->changes() is
  // read right after each statement, so each counter credits only its own rows.
  LP_TRY(auto tx, db::Transaction::begin(*db));
  LP_TRY_STATUS(db::run_bound(*db, kRequeueImports, now));
  counts.import_sessions = static_cast<std::uint64_t>(db->changes());
  LP_TRY(auto backups, db->prepare(kRequeueBackups));
  LP_TRY_STATUS(backups.run());
  counts.backup_records = static_cast<std::uint64_t>(db->changes());
  return tx.commit();
}

Result<RecoveryAttentionDto> attention_counts(AppState& state) {
  auto db = state.db->lock();
  RecoveryAttentionDto out;
  LP_TRY(const auto ambiguous, count(*db, "SELECT count(*) FROM campaign_recipients WHERE status='ambiguous'"));
  LP_TRY(const auto failed, count(*db, "SELECT count(*) FROM jobs WHERE status='failed'"));
  LP_TRY(const auto disconnected,
         count(*db,
               "SELECT count(*) FROM messaging_accounts WHERE archived_at IS NULL AND connection_state IN "
               "('disconnected','error')"));
  out.ambiguous_campaign_recipients = static_cast<std::uint64_t>(ambiguous);
  out.failed_jobs = static_cast<std::uint64_t>(failed);
  out.disconnected_accounts = static_cast<std::uint64_t>(disconnected);
  return out;
}

}  // namespace

Result<IntegrityRun> run_integrity_recovery(AppState& state, std::string_view trigger,
                                            std::optional<DatabaseHealth> supplied, const RecoverySteps& steps) {
  DatabaseHealth opening;
  if (supplied) {
    opening = std::move(*supplied);
  } else {
    LP_TRY(opening, locked_check(state));
  }
  // A supplied health is used as the opening check without querying. Anything but "healthy" fails
  // with IntegrityFailed before any step runs.
  if (opening.status != "healthy") {
    return fail(AppError::integrity_failed(
        "the local database failed its integrity check; no recovery mutation was attempted"));
  }
  IntegrityRun run;
  run.trigger = std::string(trigger);
  LP_TRY(run.recovered.account_states, steps.reset_interrupted_account_connections(state));
  LP_TRY(run.recovered.campaign_recipients, steps.recover_interrupted_campaign_sends(state));
  // The job step is chosen by an exact match on the trigger: "startup" uses
  // recover_all_running_jobs, and any other trigger uses recover_interrupted_jobs.
  const auto& job_step = trigger == "startup" ? steps.recover_all_running_jobs : steps.recover_interrupted_jobs;
  LP_TRY(run.recovered.durable_jobs, job_step(state));
  LP_TRY_STATUS(requeue_imports_and_backups(state, run.recovered));
  LP_TRY(run.attention, attention_counts(state));
  // The closing check is the one the run stores. A changed verdict fails before the WAL
  // checkpoint, so no row is written.
  LP_TRY(run.database, locked_check(state));
  if (run.database.status != "healthy") {
    return fail(AppError::integrity_failed("the local database changed integrity state during recovery"));
  }
  LP_TRY(const WalCheckpoint wal, checkpoint_wal(state));
  run.wal_busy = wal.busy;
  run.wal_log_frames = wal.log_frames;
  run.wal_checkpointed_frames = wal.checkpointed_frames;
  // Example: attention counts of 0 with wal.busy 1 give "attention_required". The closing status
  // is not consulted here because it was already required to be healthy.
  run.status = run.attention.total() == 0 && wal.busy == 0 ? "healthy" : "attention_required";
  // The id and checked_at are taken after all steps, so checked_at marks the end of the run.
  run.id = new_uuid_v7(*state.clock);
  run.checked_at = state.clock->now_ms();
  LP_TRY_STATUS(record_integrity_run(state, run));
  return run;
}

Result<IntegrityRun> run_startup_recovery(AppState& state, const RecoverySteps& steps) {
  std::int64_t version = 0;
  {
    auto db = state.db->lock();
    LP_TRY(version, count(*db, "SELECT coalesce(max(version),0) FROM schema_migrations"));
  }
  // Startup skips the opening quick check and foreign-key count and assumes health at the current
  // schema version. The closing check still runs in full.
  return run_integrity_recovery(state, "startup", DatabaseHealth{"healthy", version, "ok", 0}, steps);
}

Status record_integrity_run(AppState& state, const IntegrityRun& run) {
  json::JsonWriter recovered;
  write_json(recovered, run.recovered);
  json::JsonWriter attention;
  write_json(attention, run.attention);
  auto db = state.db->lock();
  // Both totals are sums of unsigned counts cast to int64 for their integer columns. The count
  // records are stored as their compact JSON text.
  return db::run_bound(*db, kInsertRun, run.id, run.trigger, run.status, run.database.schema_version,
                       run.database.integrity, run.database.foreign_key_violations, run.wal_busy, run.wal_log_frames,
                       run.wal_checkpointed_frames, static_cast<std::int64_t>(run.recovered.total()),
                       static_cast<std::int64_t>(run.attention.total()), recovered.text(), attention.text(),
                       run.checked_at);
}

Result<WalCheckpoint> checkpoint_wal(AppState& state) {
  auto db = state.db->lock();
  LP_TRY(auto statement, db->prepare("PRAGMA wal_checkpoint(PASSIVE)"));
  LP_TRY_STATUS(statement.step_row());
  // The columns are SQLite's checkpoint result: the busy flag, frames in the WAL and frames
  // checkpointed. PASSIVE does not wait for other connections.
  return WalCheckpoint{statement.column_int64(0), statement.column_int64(1), statement.column_int64(2)};
}

Result<IntegrityRun> load_latest_integrity_run(AppState& state) {
  auto db = state.db->lock();
  LP_TRY(auto statement, db->prepare(kLatestRun));
  LP_TRY(const bool has_row, statement.step());
  // When no run has been stored, this fails as Internal rather than returning an empty report.
  if (!has_row) return fail(AppError::internal("startup integrity report is unavailable"));
  IntegrityRun run;
  run.id = statement.column_text(0);
  run.trigger = statement.column_text(1);
  run.status = statement.column_text(2);
  run.database.schema_version = statement.column_int64(3);
  run.database.integrity = statement.column_text(4);
  run.database.foreign_key_violations = statement.column_int64(5);
  // The database verdict is recomputed from the stored integrity text and violation count by the
  // same rule as database_health_status.
  run.database.status = (run.database.integrity == "ok" && run.database.foreign_key_violations == 0) ? kHealthy : kAttentionRequired;
  run.wal_busy = statement.column_int64(6);
  run.wal_log_frames = statement.column_int64(7);
  run.wal_checkpointed_frames = statement.column_int64(8);
  run.recovered = parse_recovery_counts(statement.column_text(9));
  run.attention = parse_recovery_attention(statement.column_text(10));
  run.checked_at = statement.column_int64(11);
  return run;
}

}  // namespace lumapost
