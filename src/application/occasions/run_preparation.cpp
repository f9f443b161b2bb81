/*
 * Turns occasion rules that have come due into run rows and campaigns. run_due_occasions collects
 * up to kDueRulesPerTick active rules whose next_run_at has passed, then calls
 * prepare_occasion_run for each one. That plans the run from the stored rule and its scheduled
 * instant, and uses the lateness and missed-run policy to either record a skipped run or prepare a
 * real one. A real run opens or reuses its run row, finds candidates, queues campaigns and closes
 * the run. A successful path ends by moving the rule's next_run_at forward, or pausing the rule
 * when no date is left; a failed preparation fails the rule's preparing runs and pauses the rule.
 */
#include "application/occasions/run_preparation.h"

#include <limits>
#include <optional>
#include <vector>

#include "application/app_state.h"
#include "application/occasions/candidates.h"
#include "application/occasions/occasion_rules.h"
#include "application/occasions/run_campaigns.h"
#include "application/occasions/schedule.h"
#include "application/occasions/vocabulary.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::occasions {
namespace {

// Oldest next_run_at comes first, with ties broken by id, so a backlog larger than the per-tick
// limit is worked off in due order.
constexpr char kSelectDueRuleIds[] =
    "SELECT id FROM occasion_rules WHERE workspace_id='local' AND status='active' AND archived_at IS NULL "
    "AND next_run_at IS NOT NULL AND next_run_at<=?1 ORDER BY next_run_at,id LIMIT ?2";

// An existing run of the rule and date is left as it is.
constexpr char kInsertSkippedRun[] =
    "INSERT OR IGNORE INTO occasion_runs(id,rule_id,local_run_date,scheduled_at,started_at,completed_at,status,"
    "error_code,created_at,updated_at) VALUES(?1,?2,?3,?4,?5,?5,'skipped','MISSED_LOCAL_SCHEDULE',?5,?5)";

constexpr char kInsertPreparingRun[] =
    "INSERT OR IGNORE INTO occasion_runs(id,rule_id,local_run_date,scheduled_at,started_at,status,created_at,"
    "updated_at) VALUES(?1,?2,?3,?4,?5,'preparing',?5,?5)";

// Reading the row back by rule and date lets open_run find either the row it just inserted or one
// left by an earlier attempt.
constexpr char kSelectRunId[] = "SELECT id FROM occasion_runs WHERE rule_id=?1 AND local_run_date=?2";

// Overwrites the counts and completed_at of a row an earlier attempt left; keeps its error_code
// and started_at.
constexpr char kFinishRun[] =
    "UPDATE occasion_runs SET status=?1,due_count=?2,queued_count=?3,skipped_count=?4,"
    "completed_at=CASE WHEN ?1='completed' THEN ?5 ELSE NULL END,updated_at=?5 WHERE id=?6";

// Moves the rule on without looking at its status (a command may have paused it meanwhile); with
// no send instant left (?2 NULL) the rule is paused, since it would never come due again.
constexpr char kAdvanceRule[] =
    "UPDATE occasion_rules SET last_run_at=?1,next_run_at=?2,"
    "status=CASE WHEN ?2 IS NULL THEN 'paused' ELSE status END,updated_at=?1 WHERE id=?3";

constexpr char kFailPreparingRuns[] =
    "UPDATE occasion_runs SET status='failed',completed_at=?1,error_code='OCCASION_PREPARE_FAILED',updated_at=?1 "
    "WHERE rule_id=?2 AND status='preparing'";

constexpr char kPauseRule[] = "UPDATE occasion_rules SET status='paused',next_run_at=NULL,updated_at=?1 WHERE id=?2";

// One hour in milliseconds, used to turn catch_up_hours into a lateness limit.
constexpr std::int64_t kHourMs = 3'600'000;

// Clamps a 128-bit intermediate to the int64 range so that sums and products near the limits
// cannot wrap. For example, 168 × 3,600,000 = 604,800,000 fits unchanged, while an instant near
// the int64 maximum plus an offset is pinned to the maximum.
std::int64_t saturated(__int128 value) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  if (value < kMin) return kMin;
  if (value > kMax) return kMax;
  return static_cast<std::int64_t>(value);
}

// The next send instant after `reference`, or none when the schedule has no date left.
Result<std::optional<std::int64_t>> next_run_after(const OccasionScheduleInput& schedule, std::int64_t reference) {
  // Only this exact validation detail means the schedule has no date left. Every other error,
  // including other validation errors, is passed on and fails the preparation.
  auto next = next_occasion_run_at(schedule, reference);
  if (next) return std::optional<std::int64_t>(*next);
  if (next.error().kind() == ErrorKind::kValidation && next.error().detail() == kOccasionScheduleHasNoNextRun) {
    return std::optional<std::int64_t>();
  }
  return fail(next.error());
}

Status advance_rule(db::Connection& db, const std::string& rule_id, std::int64_t now,
                    std::optional<std::int64_t> next_run_at) {
  return db::run_bound(db, kAdvanceRule, now, next_run_at, rule_id);
}

// What the preparation reads of the rule before it writes anything.
struct RunPlan {
  // The rule as its input form feeds candidates and campaigns; the stored rule is read in plan_run
  // only for next_run_at.
  SaveOccasionInput rule;
  std::int64_t scheduled_at = 0;
  LocalDate run_date;
  std::string run_date_text;
};

Result<RunPlan> plan_run(AppState& state, const std::string& rule_id, std::int64_t now) {
  RunPlan plan;
  {
    auto db = state.db->lock();
    LP_TRY(plan.rule, load_occasion_rule(*db, rule_id));
    LP_TRY(const OccasionRule stored, fetch_occasion_rule(*db, rule_id));
    // A rule with no stored next_run_at is planned as due at `now`, which makes its lateness zero.
    plan.scheduled_at = stored.next_run_at.value_or(now);
  }
  // The run date is the scheduled instant's calendar date in the rule's own time zone. This date
  // names the run row and labels its campaigns.
  LP_TRY(plan.run_date, local_date_in_zone(plan.scheduled_at, plan.rule.schedule.time_zone));
  plan.run_date_text = format_local_date(plan.run_date);
  return plan;
}

Status record_missed_run(AppState& state, const std::string& rule_id, const RunPlan& plan, std::int64_t now) {
  // Every send instant already past is passed over at once.
  LP_TRY(const std::optional<std::int64_t> next, next_run_after(plan.rule.schedule, now));
  const std::string run_id = new_uuid_v7(*state.clock);
  auto db = state.db->lock();
  // The skipped row uses `now` for its start, completion, creation and update times.
  LP_TRY_STATUS(db::run_bound(*db, kInsertSkippedRun, run_id, rule_id, plan.run_date_text, plan.scheduled_at, now));
  return advance_rule(*db, rule_id, now, next);
}

// The run row of the rule and date: the one inserted now, or the one an earlier attempt left.
Result<std::string> open_run(db::Connection& db, const std::string& rule_id, const RunPlan& plan,
                             const std::string& new_run_id, std::int64_t now) {
  {
    LP_TRY_STATUS(
        db::run_bound(db, kInsertPreparingRun, new_run_id, rule_id, plan.run_date_text, plan.scheduled_at, now));
  }
  // If the insert above was ignored, this returns the earlier attempt's id.
  // queue_occasion_language_campaigns can then reuse that run's reserved campaigns.
  LP_TRY(auto select, db.prepare(kSelectRunId));
  select.bind(1, rule_id).bind(2, plan.run_date_text);
  LP_TRY_STATUS(select.step_row());
  return select.column_text(0);
}

struct RunCounts {
  std::int64_t due = 0;
  std::int64_t queued = 0;
  std::int64_t skipped = 0;
};

Status close_run(AppState& state, const std::string& rule_id, const std::string& run_id, const RunCounts& counts,
                 std::optional<std::int64_t> next, std::int64_t now) {
  auto db = state.db->lock();
  // A run that handed at least one contact to a campaign stays 'queued' until run_history's
  // roll-up closes it. With zero queued, for example when every candidate was skipped, it is
  // 'completed' at once.
  LP_TRY_STATUS(db::run_bound(*db, kFinishRun, counts.queued > 0 ? "queued" : "completed", counts.due, counts.queued,
                              counts.skipped, now, run_id));
  return advance_rule(*db, rule_id, now, next);
}

Status prepare_run(AppState& state, const std::string& rule_id, const RunPlan& plan, std::int64_t now) {
  // A fresh id is drawn on every attempt but only used when the rule has no row yet for this date.
  const std::string new_run_id = new_uuid_v7(*state.clock);
  std::string run_id;
  {
    auto db = state.db->lock();
    LP_TRY(run_id, open_run(*db, rule_id, plan, new_run_id, now));
  }
  std::vector<UpcomingOccasion> candidates;
  {
    // The lock is released between opening the run and the candidate search, and again before
    // campaigns are queued.
    auto db = state.db->lock();
    LP_TRY(candidates, find_occasion_candidates(*db, plan.rule, plan.run_date, plan.scheduled_at, rule_id));
  }
  RunCounts counts;
  counts.due = static_cast<std::int64_t>(candidates.size());
  std::vector<UpcomingOccasion> eligible;
  for (UpcomingOccasion& candidate : candidates) {
    // Only candidates with status "eligible" go on to campaigns. With 10 candidates of which 7 are
    // eligible, due is 10 and skipped is 3.
    if (candidate.status == "eligible") eligible.push_back(std::move(candidate));
  }
  counts.skipped = counts.due - static_cast<std::int64_t>(eligible.size());
  // If queuing fails, the run row stays 'preparing' and the error goes back through
  // prepare_occasion_run to run_due_occasions.
  LP_TRY(counts.queued, queue_occasion_language_campaigns(state, plan.rule, run_id, plan.run_date_text,
                                                          plan.scheduled_at, now, eligible));
  // Counted from the run's own instant, not from now, so that days missed under "catch_up" come
  // due one after the other.
  LP_TRY(const std::optional<std::int64_t> next,
         next_run_after(plan.rule.schedule, saturated(static_cast<__int128>(plan.scheduled_at) + kOccasionOnTimeMs)));
  return close_run(state, rule_id, run_id, counts, next, now);
}

Status record_failed_preparation(AppState& state, const std::string& rule_id, std::int64_t now) {
  auto db = state.db->lock();
  { LP_TRY_STATUS(db::run_bound(*db, kFailPreparingRuns, now, rule_id)); }
  return db::run_bound(*db, kPauseRule, now, rule_id);
}

}  // namespace

bool is_missed_occasion_run(std::int64_t lateness_ms, const std::string& missed_run_policy,
                            std::int64_t catch_up_hours) {
  // Lateness up to kOccasionOnTimeMs counts as on time under any policy, and so does negative
  // lateness.
  if (lateness_ms <= kOccasionOnTimeMs) return false;
  if (missed_run_policy == "skip") return true;
  // For any policy other than "skip", catch_up_hours sets the limit. With 24 hours the limit is
  // 86,400,000 ms, so a run later than that is missed and one at or under it is prepared.
  return lateness_ms > saturated(static_cast<__int128>(catch_up_hours) * kHourMs);
}

Status prepare_occasion_run(AppState& state, const std::string& rule_id, std::int64_t now) {
  LP_TRY(const RunPlan plan, plan_run(state, rule_id, now));
  // The subtraction is done in 128 bits and clamped, so extreme instants cannot overflow the
  // lateness.
  const std::int64_t lateness = saturated(static_cast<__int128>(now) - plan.scheduled_at);
  if (is_missed_occasion_run(lateness, plan.rule.schedule.missed_run_policy, plan.rule.schedule.catch_up_hours)) {
    return record_missed_run(state, rule_id, plan, now);
  }
  return prepare_run(state, rule_id, plan, now);
}

Result<std::int64_t> run_due_occasions(AppState& state, std::int64_t now) {
  std::vector<std::string> ids;
  {
    auto db = state.db->lock();
    LP_TRY(auto select, db->prepare(kSelectDueRuleIds));
    // All due ids are read under one lock, which is then released before any rule is prepared.
    select.bind(1, now).bind(2, kDueRulesPerTick);
    for (;;) {
      LP_TRY(const bool row, select.step());
      if (!row) break;
      ids.push_back(select.column_text(0));
    }
  }
  for (const std::string& id : ids) {
    // One rule's failure does not stop the others; only a failure of record_failed_preparation
    // itself ends the loop.
    const Status prepared = prepare_occasion_run(state, id, now);
    if (prepared) continue;
    // The rule's paused state and its failed run are what the user sees of the failure.
    ignore_error(prepared, "a failed preparation pauses its rule instead of reaching the worker");
    LP_TRY_STATUS(record_failed_preparation(state, id, now));
  }
  // The answer counts every rule attempted this tick, including those whose preparation failed.
  return static_cast<std::int64_t>(ids.size());
}

}  // namespace lumapost::occasions
