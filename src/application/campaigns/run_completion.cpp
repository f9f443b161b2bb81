/*
 * Closes one run of a campaign inside a single IMMEDIATE transaction. `finish_campaign_run` first
 * reads the job's pause and cancel flags and returns early when either is set. Otherwise it reads
 * the campaign row and tallies recipient statuses, then writes the run's report. Next it either
 * resets the recipients and schedules the next run, or stores the campaign's final status. Last it
 * records the notification and commits. Each helper prepares a cached statement bound by campaign
 * id and runs on the caller's connection, so they all share the caller's transaction.
 */
#include "application/campaigns/run_completion.h"

#include <nlohmann/json.hpp>

#include "application/campaigns/recurrence.h"
#include "domain/ids.h"
#include "infrastructure/testing/crash_points.h"

namespace lumapost::campaigns {
namespace {

// No row (the campaign has no job, or no such campaign) reads as no request in read_stop_request.
static constexpr char kJobRequestsSql[] =
    "SELECT j.pause_requested, j.cancel_requested FROM campaigns c JOIN jobs j ON j.id = c.job_id WHERE c.id = ?";
// Cancelled campaigns match no row, so read_run returns NotFound and the whole completion ends
// before anything is written.
static constexpr char kCampaignSql[] =
    "SELECT current_run_number, scheduled_at, started_at, recurrence_enabled, recurrence_interval, recurrence_unit, "
    "recurrence_month_day FROM campaigns WHERE id = ? AND status <> 'cancelled'";
// Each sum counts rows where the comparison is 1; coalesce turns the NULL sums of a campaign with
// no recipients into 0. Statuses other than the four named ones count only toward the total.
static constexpr char kCountsSql[] =
    "SELECT count(*), coalesce(sum(status = 'acknowledged'), 0), coalesce(sum(status = 'failed'), 0), "
    "coalesce(sum(status = 'ambiguous'), 0), coalesce(sum(status = 'excluded'), 0) "
    "FROM campaign_recipients WHERE campaign_id = ?";
// The two-key ordering makes the JSON deterministic: codes A:3, B:3, C:5 come out as C, A, B.
static constexpr char kErrorCountsSql[] =
    "SELECT last_error_code, count(*) AS code_count FROM campaign_recipients "
    "WHERE campaign_id = ? AND last_error_code IS NOT NULL GROUP BY last_error_code "
    "ORDER BY code_count DESC, last_error_code ASC";
static constexpr char kReportIdSql[] = "SELECT id FROM campaign_run_reports WHERE campaign_id = ? AND run_number = ?";
// Because report_id reuses the id of an existing row for the same run, completing that run again
// rewrites the row under that id.
static constexpr char kWriteReportSql[] =
    "INSERT OR REPLACE INTO campaign_run_reports (id, campaign_id, run_number, status, scheduled_at, started_at, "
    "completed_at, total_recipients, acknowledged, failed, ambiguous, excluded, error_counts_json) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Every recipient goes back to 'pending' whatever its status, excluded ones included, and its
// per-attempt fields are cleared, so the next run starts from the whole list again.
static constexpr char kResetRecipientsSql[] =
    "UPDATE campaign_recipients SET status = 'pending', next_attempt_at = NULL, last_error_code = NULL, "
    "sent_at = NULL, final_checked_at = NULL, transport_external_id = NULL WHERE campaign_id = ?";
// The run number is incremented in SQL, so the RunRow read earlier still holds the finished run's
// number for the report.
static constexpr char kNextRunSql[] =
    "UPDATE campaigns SET status = 'scheduled', scheduled_at = ?, next_restart_at = ?, "
    "current_run_number = current_run_number + 1, started_at = NULL, completed_at = NULL, updated_at = ? WHERE id = ?";
// The status guard keeps a stored cancellation from being overwritten by 'completed' or 'failed'.
static constexpr char kEndCampaignSql[] =
    "UPDATE campaigns SET status = ?, completed_at = ?, next_restart_at = NULL, updated_at = ? "
    "WHERE id = ? AND status <> 'cancelled'";

// Columns of kCampaignSql in order; read_run overwrites every field.
struct RunRow {
  std::int64_t run_number = 1;
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::int64_t> started_at;
  bool recurs = false;
  std::int64_t interval = 1;
  std::string unit;
  std::optional<std::int64_t> month_day;
};

struct Counts {
  std::int64_t total = 0, acknowledged = 0, failed = 0, ambiguous = 0, excluded = 0;
};

Result<RunStopRequest> read_stop_request(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto flags, db.prepare_cached(kJobRequestsSql));
  flags->bind(1, campaign_id);
  LP_TRY(bool found, flags->step());
  if (!found) return RunStopRequest::kNone;
  // Cancel is checked before pause, so a job with both flags set reads as a cancel.
  if (flags->column_int64(1) != 0) return RunStopRequest::kCancel;
  if (flags->column_int64(0) != 0) return RunStopRequest::kPause;
  return RunStopRequest::kNone;
}

Result<RunRow> read_run(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto row, db.prepare_cached(kCampaignSql));
  row->bind(1, campaign_id);
  LP_TRY(bool found, row->step());
  if (!found) return fail(AppError::not_found());
  RunRow run;
  LP_TRY(run.run_number, row->strict_int64(0));
  LP_TRY(run.scheduled_at, row->strict_optional_int64(1));
  LP_TRY(run.started_at, row->strict_optional_int64(2));
  LP_TRY(const std::int64_t recurs, row->strict_int64(3));
  // Only exactly 1 counts as recurring; any other integer is treated as a one-off campaign.
  run.recurs = recurs == 1;
  LP_TRY(run.interval, row->strict_int64(4));
  LP_TRY(auto unit, row->strict_optional_text(5));
  // A NULL recurrence unit reads as "day".
  run.unit = unit.value_or("day");
  LP_TRY(run.month_day, row->strict_optional_int64(6));
  return run;
}

Result<Counts> count_recipients(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto row, db.prepare_cached(kCountsSql));
  row->bind(1, campaign_id);
  // The aggregate query yields one row even when the campaign has no recipients.
  LP_TRY_STATUS(row->step_row());
  return Counts{row->column_int64(0), row->column_int64(1), row->column_int64(2), row->column_int64(3),
                row->column_int64(4)};
}

// [{"code":…,"count":…}, …] by count descending, then code; "[]" when no recipient has a code.
Result<std::string> error_counts_json(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto rows, db.prepare_cached(kErrorCountsSql));
  rows->bind(1, campaign_id);
  nlohmann::ordered_json counts = nlohmann::ordered_json::array();
  for (;;) {
    LP_TRY(bool more, rows->step());
    if (!more) break;
    counts.push_back({{"code", rows->column_text(0)}, {"count", rows->column_int64(1)}});
  }
  // Compact output; a code holding invalid UTF-8 has it replaced instead of making the dump throw.
  return counts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<std::string> report_id(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                              std::int64_t run_number) {
  LP_TRY(auto row, db.prepare_cached(kReportIdSql));
  row->bind(1, campaign_id).bind(2, run_number);
  LP_TRY(bool found, row->step());
  if (found) return row->column_text(0);
  // A new id is made from the clock only when this run has no report yet.
  return new_uuid_v7(clock);
}

Status write_report(db::Connection& db, const Clock& clock, std::string_view campaign_id, const RunRow& run,
                    const Counts& counts, std::string_view status, std::int64_t now) {
  LP_TRY(std::string id, report_id(db, clock, campaign_id, run.run_number));
  LP_TRY(std::string errors, error_counts_json(db, campaign_id));
  LP_TRY(auto write, db.prepare_cached(kWriteReportSql));
  write->bind(1, id).bind(2, campaign_id).bind(3, run.run_number).bind(4, status).bind(5, run.scheduled_at);
  write->bind(6, run.started_at).bind(7, now).bind(8, counts.total).bind(9, counts.acknowledged);
  write->bind(10, counts.failed).bind(11, counts.ambiguous).bind(12, counts.excluded).bind(13, errors);
  return write->run();
}

Status schedule_next_run(db::Connection& db, std::string_view campaign_id, std::int64_t next, std::int64_t now) {
  // Both updates run in the caller's transaction, so a failure in the second one also undoes the
  // reset.
  LP_TRY(auto reset, db.prepare_cached(kResetRecipientsSql));
  reset->bind(1, campaign_id);
  LP_TRY_STATUS(reset->run());
  LP_TRY(auto update, db.prepare_cached(kNextRunSql));
  update->bind(1, next).bind(2, next).bind(3, now).bind(4, campaign_id);
  return update->run();
}

Status end_campaign(db::Connection& db, std::string_view campaign_id, std::string_view status, std::int64_t now) {
  LP_TRY(auto update, db.prepare_cached(kEndCampaignSql));
  update->bind(1, status).bind(2, now).bind(3, now).bind(4, campaign_id);
  return update->run();
}

}  // namespace

Result<RunCompletion> finish_campaign_run(db::Connection& db, const Clock& clock, std::string_view campaign_id) {
  // One timestamp serves as the report's completed_at, the base of the next recurrence and
  // updated_at.
  const std::int64_t now = clock.now_ms();
  // IMMEDIATE takes SQLite's write lock at begin, so the reads below and the writes after them see
  // the same state.
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  RunCompletion out;
  LP_TRY(out.stop_request, read_stop_request(db, campaign_id));
  if (out.stop_request != RunStopRequest::kNone) return out;  // rolled back: nothing written
  LP_TRY(const RunRow run, read_run(db, campaign_id));
  LP_TRY(const Counts counts, count_recipients(db, campaign_id));
  // Example: acknowledged 0, failed 2, ambiguous 1 gives "failed"; acknowledged 1, failed 9 gives
  // "completed".
  const bool failed = counts.acknowledged == 0 && counts.failed + counts.ambiguous > 0;
  const std::string_view status = failed ? "failed" : "completed";
  LP_TRY_STATUS(write_report(db, clock, campaign_id, run, counts, status, now));
  if (run.recurs) {
    // The next time is derived from completion time `now`, not from the run's scheduled_at; a
    // recurrence error returns before commit.
    LP_TRY(out.next_run_at, next_recurrence_at(now, run.interval, run.unit, run.month_day));
    LP_TRY_STATUS(schedule_next_run(db, campaign_id, *out.next_run_at, now));
  } else {
    LP_TRY_STATUS(end_campaign(db, campaign_id, status, now));
  }
  // Failed and ambiguous recipients are reported to the notification as one count.
  LP_TRY(out.notification,
         record_campaign_notification(db, clock, campaign_id,
                                      failed ? kNotificationCampaignFailed : kNotificationCampaignCompleted,
                                      counts.acknowledged, counts.failed + counts.ambiguous, now));
  // Lets tests stop the process with every write of the run made but not committed.
  pass_crash_point(kCrashInRunCompletion);
  LP_TRY_STATUS(tx.commit());
  return out;
}

}  // namespace lumapost::campaigns
