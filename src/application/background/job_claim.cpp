/*
 * Selects the single best claimable job and turns it into a running, leased claim inside one
 * immediate transaction. read_claim_candidate runs the ordered SELECT. claim_next_job then marks
 * that row running, checks that the update hit a row, and inserts a job_attempts row numbered
 * after the new attempt count. Every path that returns a claim or nullopt commits first.
 */
#include "application/background/job_claim.h"

#include "application/app_state.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

constexpr char kCandidateSql[] =
    "SELECT id, job_type, payload_json, attempt_count, max_attempts FROM jobs "
    "WHERE status = 'pending' AND workspace_id = 'local' AND (scheduled_at IS NULL OR scheduled_at <= ?1) "
    "AND attempt_count < max_attempts AND pause_requested = 0 AND cancel_requested = 0 "
    "AND job_type IN ('campaign_send', 'contact_import', 'data_export', 'backup', 'restore', 'retention') "
    "ORDER BY priority DESC, coalesce(scheduled_at, created_at) ASC, created_at ASC, id ASC LIMIT 1";

// The status guard turns the update into a no-op for a row that is no longer pending, and coalesce
// keeps the first start time across later attempts.
constexpr char kMarkRunningSql[] =
    "UPDATE jobs SET status = 'running', started_at = coalesce(started_at, ?1), attempt_count = attempt_count + 1, "
    "lease_owner = ?2, lease_until = ?3, last_heartbeat_at = ?1, updated_at = ?1 "
    "WHERE id = ?4 AND status = 'pending'";

constexpr char kOpenAttemptSql[] =
    "INSERT INTO job_attempts (id, job_id, attempt_number, started_at) VALUES (?, ?, ?, ?)";

}  // namespace

Result<std::optional<ClaimedJob>> read_claim_candidate(db::Connection& connection, std::int64_t now) {
  LP_TRY(auto select, connection.prepare(kCandidateSql));
  select.bind(1, now);
  LP_TRY(bool found, select.step());
  if (!found) return std::optional<ClaimedJob>{};
  return std::optional<ClaimedJob>{ClaimedJob{select.column_text(0), select.column_text(1), select.column_text(2),
                                              select.column_int64(3), select.column_int64(4)}};
}

Result<std::optional<ClaimedJob>> claim_next_job(AppState& state, std::string_view worker_id, std::int64_t now) {
  auto db = state.db->lock();
  // IMMEDIATE: the write lock is taken before the candidate is read.
  LP_TRY(auto tx, db::Transaction::begin(*db, db::TransactionMode::kImmediate));
  LP_TRY(auto candidate, read_claim_candidate(*db, now));
  if (!candidate) {
    LP_TRY_STATUS(tx.commit());
    return std::optional<ClaimedJob>{};
  }
  LP_TRY_STATUS(db::run_bound(*db, kMarkRunningSql, now, worker_id, now + kJobLeaseMs, candidate->id));
  // If no row changed, the candidate stopped being pending, so the claim yields nothing, but the
  // transaction still commits.
  if (db->changes() == 0) {
    LP_TRY_STATUS(tx.commit());
    return std::optional<ClaimedJob>{};
  }
  // This mirrors the SQL increment: a candidate read with attempt_count 2 is now on attempt 3,
  // which becomes the number of the new attempt row.
  candidate->attempt_number += 1;
  LP_TRY_STATUS(
      db::run_bound(*db, kOpenAttemptSql, new_uuid_v7(*state.clock), candidate->id, candidate->attempt_number, now));
  LP_TRY_STATUS(tx.commit());
  return candidate;
}

}  // namespace lumapost
