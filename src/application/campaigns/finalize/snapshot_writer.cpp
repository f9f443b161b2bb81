/*
 * Writes a campaign's finalisation snapshot in one IMMEDIATE transaction. It first checks that the
 * campaign can still be edited, then clears the old recipients and exclusions and inserts the
 * classified audience. It then sizes the send job from the recipient rows actually written,
 * inserts or re-arms that job, sets the campaign's status columns, and records the finalized event
 * and audit row. `insert_snapshot_rows` is exported as well, so an audience refresh can add rows
 * while skipping destinations already held. Each step returns early on failure, before the commit.
 */
#include "application/campaigns/finalize/snapshot_writer.h"

#include "application/campaigns/campaign_audit.h"
#include "application/campaigns/campaign_status.h"
#include "application/campaigns/send_job.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/testing/crash_points.h"

namespace lumapost::campaigns {
namespace {

// The LEFT JOIN still returns the campaign when its job id is NULL or has no job row; the job
// status is then NULL.
constexpr char kCampaignAndJobStatusSql[] =
    "SELECT c.status, j.status FROM campaigns c LEFT JOIN jobs j ON j.id = c.job_id WHERE c.id = ?";
constexpr char kDeleteRecipientsSql[] = "DELETE FROM campaign_recipients WHERE campaign_id = ?";
constexpr char kDeleteExclusionsSql[] = "DELETE FROM campaign_snapshot_exclusions WHERE campaign_id = ?";
constexpr char kInsertRecipientSql[] =
    "INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, resolved_variables_json, "
    "variant_id, consent_snapshot, status, display_name, rendered_body, snapshot_at) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?)";
constexpr char kInsertExclusionSql[] =
    "INSERT INTO campaign_snapshot_exclusions (id, campaign_id, destination_normalized, display_name, reason, "
    "created_at) VALUES (?, ?, ?, ?, ?, ?)";
constexpr char kCountRecipientsSql[] = "SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?";
constexpr char kCountJobRowsSql[] = "SELECT count(*) FROM jobs WHERE id = ?";
constexpr char kInsertJobSql[] =
    "INSERT INTO jobs (id, workspace_id, job_type, status, priority, payload_json, progress_total, scheduled_at, "
    "max_attempts, created_at, updated_at) VALUES (?1, 'local', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)";
constexpr char kRearmJobSql[] =
    "UPDATE jobs SET status = ?1, payload_json = ?2, progress_current = 0, progress_total = ?3, scheduled_at = ?4, "
    "started_at = NULL, completed_at = NULL, lease_owner = NULL, lease_until = NULL, pause_requested = 0, "
    "cancel_requested = 0, last_error_code = NULL, last_error_detail_safe = NULL, last_error_retryable = NULL, "
    "updated_at = ?5 WHERE id = ?6";
constexpr char kUpdateCampaignSql[] =
    "UPDATE campaigns SET status = ?1, scheduled_at = ?2, job_id = ?3, safety_acknowledged_at = ?4, "
    "finalized_at = ?4, started_at = ?5, completed_at = NULL, next_restart_at = NULL, updated_at = ?4 WHERE id = ?6";
constexpr char kInsertEventSql[] =
    "INSERT INTO campaign_events (id, campaign_id, event_type, summary_json, occurred_at) VALUES (?, ?, ?, ?, ?)";

// The claim between the draft save and this transaction is the race to close: a running job may
// already hold a 'sending' recipient that a fresh snapshot would replace by a pending one.
Status require_still_editable(db::Connection& db, const std::string& campaign_id) {
  LP_TRY(auto select, db.prepare(kCampaignAndJobStatusSql));
  select.bind(1, campaign_id);
  LP_TRY(const bool found, select.step());
  // Editable needs the row to exist, a 'draft' or 'scheduled' status, and a job status other than
  // 'running'. A NULL job status passes, so a campaign without a job can be finalised.
  const bool editable = found && (select.column_text(0) == kStatusDraft || select.column_text(0) == kStatusScheduled) &&
                        select.column_optional_text(1) != std::optional<std::string>("running");
  if (!editable) return fail(AppError::conflict("only a draft or scheduled campaign can be edited"));
  return {};
}

std::string variables_json(const AudienceVariables& variables) {
  json::JsonWriter w;
  w.begin_object();
  // Entries are written in the order `entries()` yields them, each as a key/value pair of one JSON
  // object.
  for (const auto& [key, value] : variables.entries()) w.key(key).value(value);
  w.end_object();
  return std::move(w).take();
}

// Reads the single count produced by a one-parameter count statement bound to `id`.
Result<std::int64_t> count_of(db::Connection& db, const char* sql, const std::string& id) {
  LP_TRY(auto count, db.prepare(sql));
  count.bind(1, id);
  LP_TRY_STATUS(count.step_row());
  return count.column_int64(0);
}

Status insert_or_rearm_job(db::Connection& db, const SnapshotPlan& plan, std::int64_t recipients) {
  // A health pause parks the job as 'paused'; otherwise it waits as 'pending' until its
  // `scheduled_at`.
  const std::string_view status = plan.health_paused ? "paused" : "pending";
  const std::string payload = campaign_send_payload_json(plan.campaign_id);
  // The existence of the row is checked rather than inferred from reuse, so a reused id whose job
  // row is gone is inserted again.
  LP_TRY(const std::int64_t rows, count_of(db, kCountJobRowsSql, plan.job_id));
  if (rows < 1) {
    // Parameter ?9 fills both `created_at` and `updated_at` with `plan.now`.
    return db::run_bound(db, kInsertJobSql, plan.job_id, kCampaignSendJob.job_type, status, kCampaignSendJob.priority,
                         payload, recipients, plan.due, kCampaignSendJob.max_attempts, plan.now);
  }
  // Re-arming clears progress, lease, timestamps, pause and cancel requests and the last error, so
  // a previously used job starts as a fresh one with the new due time.
  return db::run_bound(db, kRearmJobSql, status, payload, recipients, plan.due, plan.now, plan.job_id);
}

Status update_campaign_row(db::Connection& db, const SnapshotPlan& plan) {
  // A health pause wins over timing; otherwise due > now means 'scheduled', and due equal to or
  // before now means 'running'. Example: due = now + 1 gives 'scheduled', due = now gives
  // 'running'.
  const std::string_view status = plan.health_paused ? kStatusPaused
                                  : plan.due > plan.now ? kStatusScheduled
                                                        : kStatusRunning;
  // `started_at` is set to now only for 'running' and cleared otherwise; `now` also fills the
  // acknowledged, finalized and updated times (?4).
  return db::run_bound(db, kUpdateCampaignSql, status, plan.due, plan.job_id, plan.now,
                       status == kStatusRunning ? std::optional<std::int64_t>(plan.now) : std::nullopt,
                       plan.campaign_id);
}

Status insert_finalized_event(db::Connection& db, const Clock& clock, const SnapshotPlan& plan,
                              std::int64_t recipients) {
  json::JsonWriter summary;
  // "eligible" is the count of recipient rows written, while "excluded" comes from the preview
  // rather than from the exclusion rows inserted.
  summary.begin_object().key("eligible").value(recipients).key("excluded").value(plan.preview_excluded);
  summary.key("healthPaused").value(plan.health_paused).end_object();
  return db::run_bound(db, kInsertEventSql, new_uuid_v7(clock), plan.campaign_id, kEventFinalized,
                       std::move(summary).take(), plan.now);
}

}  // namespace

Status insert_snapshot_rows(db::Connection& db, const Clock& clock, std::string_view campaign_id, std::int64_t now,
                            const std::vector<ClassifiedRecipient>& recipients, const KeptDestinations& kept) {
  LP_TRY(auto recipient, db.prepare(kInsertRecipientSql));
  LP_TRY(auto exclusion, db.prepare(kInsertExclusionSql));
  for (const ClassifiedRecipient& r : recipients) {
    // A kept destination skips the row whether it would be a recipient or an exclusion.
    if (kept.contains(r.normalized_destination)) continue;
    if (r.exclusion_reason) {
      // Each row resets the prepared statement and rebinds it, so both statements are prepared
      // once per call.
      exclusion.reset();
      exclusion.bind(1, new_uuid_v7(clock)).bind(2, campaign_id);
      // An empty normalised destination is stored as NULL in the exclusion row, never as an empty
      // string.
      if (r.normalized_destination.empty()) {
        exclusion.bind_null(3);
      } else {
        exclusion.bind(3, r.normalized_destination);
      }
      exclusion.bind(4, r.row.display_name).bind(5, *r.exclusion_reason).bind(6, now);
      LP_TRY_STATUS(exclusion.run());
      continue;
    }
    recipient.reset();
    recipient.bind(1, new_uuid_v7(clock)).bind(2, campaign_id).bind(3, r.row.contact_id);
    recipient.bind(4, r.normalized_destination).bind(5, variables_json(r.row.variables)).bind(6, r.variant_id);
    // The consent value is stored by its name as `consent_snapshot`; the status is fixed to
    // 'pending' in the SQL.
    recipient.bind(7, consent_name(r.row.consent)).bind(8, r.row.display_name).bind(9, r.rendered_body);
    recipient.bind(10, now);
    LP_TRY_STATUS(recipient.run());
  }
  return {};
}

Status write_campaign_snapshot(db::Connection& db, const Clock& clock, const SnapshotPlan& plan,
                               const std::vector<ClassifiedRecipient>& recipients) {
  // IMMEDIATE takes SQLite's write lock at BEGIN, so no other writer can change the campaign
  // between the editability check and the writes.
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  // The check comes first, so a CONFLICT returns before any delete or insert.
  LP_TRY_STATUS(require_still_editable(db, plan.campaign_id));
  // The old recipients and exclusions are removed before inserting, so re-finalising replaces the
  // snapshot instead of adding to it.
  LP_TRY_STATUS(db::run_bound(db, kDeleteRecipientsSql, plan.campaign_id));
  LP_TRY_STATUS(db::run_bound(db, kDeleteExclusionsSql, plan.campaign_id));
  // An empty kept set means every classified row is written.
  LP_TRY_STATUS(insert_snapshot_rows(db, clock, plan.campaign_id, plan.now, recipients, {}));
  // The job total counts recipient rows in the table, so exclusions never count toward the job's
  // progress.
  LP_TRY(const std::int64_t written, count_of(db, kCountRecipientsSql, plan.campaign_id));
  LP_TRY_STATUS(insert_or_rearm_job(db, plan, written));
  LP_TRY_STATUS(update_campaign_row(db, plan));
  LP_TRY_STATUS(insert_finalized_event(db, clock, plan, written));
  LP_TRY_STATUS(write_campaign_audit_event(tx, clock, kEventFinalized, plan.campaign_id, plan.now));
  // The crash point sits after every write and before the commit, where a crash must leave none of
  // this transaction's rows.
  pass_crash_point(kCrashInSnapshotTransaction);
  return tx.commit();
}

}  // namespace lumapost::campaigns
