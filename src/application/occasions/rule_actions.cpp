/*
 * Dispatches the named actions on one occasion rule to small helpers, each running one statement
 * on the caller's connection. Pause and activate re-read the rule after updating and use the
 * connection's change count to tell a missing or archived rule from a success. Archive and delete
 * answer nothing, and clone loads the editable form and saves it as a new draft.
 */
#include "application/occasions/rule_actions.h"

#include <cstdint>

#include "application/occasions/occasion_rules.h"
#include "application/occasions/rule_save.h"
#include "application/occasions/rule_validation.h"
#include "application/occasions/schedule.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::occasions {
namespace {

constexpr char kPauseRule[] =
    "UPDATE occasion_rules SET status='paused',next_run_at=NULL,updated_at=?1 WHERE id=?2 AND archived_at IS NULL";
constexpr char kActivateRule[] =
    "UPDATE occasion_rules SET status='active',next_run_at=?1,updated_at=?2 WHERE id=?3 AND archived_at IS NULL";
constexpr char kArchiveRule[] =
    "UPDATE occasion_rules SET archived_at=?1,status='paused',next_run_at=NULL,updated_at=?1 WHERE id=?2";
constexpr char kDeleteRule[] = "DELETE FROM occasion_rules WHERE id=?1";

using ActionResult = Result<std::optional<OccasionRule>>;

// The rule read again after an update that must have changed one row.
ActionResult reread_changed(db::Connection& db, const std::string& id) {
  // changes() reports the latest write, so this must follow the update directly: given the
  // archived_at IS NULL guard, zero means the id is unknown or archived.
  if (db.changes() == 0) return fail(AppError::not_found());
  LP_TRY(OccasionRule rule, fetch_occasion_rule(db, id));
  return rule;
}

ActionResult pause(db::Connection& db, std::int64_t now, const std::string& id) {
  LP_TRY_STATUS(db::run_bound(db, kPauseRule, now, id));
  return reread_changed(db, id);
}

// Any status, active included (its next run is computed afresh); nothing is written before the
// update.
ActionResult activate(db::Connection& db, std::int64_t now, const std::string& id) {
  // Archived rules load too; the update's archived_at guard then leaves them untouched, so they
  // end in NOT_FOUND unless a check here fails first.
  LP_TRY(const SaveOccasionInput rule, load_occasion_rule(db, id));
  LP_TRY_STATUS(check_occasion_references(db, rule));
  // Always recomputed from now, so activating an already active rule replaces its stored next run.
  LP_TRY(const std::int64_t next_run_at, next_occasion_run_at(rule.schedule, now));
  LP_TRY_STATUS(db::run_bound(db, kActivateRule, next_run_at, now, id));
  return reread_changed(db, id);
}

// Archive and delete answer none, also when no rule matched.
ActionResult archive(db::Connection& db, std::int64_t now, const std::string& id) {
  // No archived_at guard here: archiving twice moves the archive time forward again.
  LP_TRY_STATUS(db::run_bound(db, kArchiveRule, now, id));
  return std::optional<OccasionRule>();
}

ActionResult remove(db::Connection& db, const std::string& id) {
  LP_TRY_STATUS(db::run_bound(db, kDeleteRule, id));
  return std::optional<OccasionRule>();
}

ActionResult clone(db::Connection& db, const Clock& clock, const std::string& id) {
  LP_TRY(SaveOccasionInput copy, load_occasion_rule(db, id));
  // With the id cleared, the save creates a new rule instead of overwriting the source.
  copy.id.reset();
  copy.name += " (copy)";
  copy.status = "draft";
  LP_TRY(OccasionRule rule, upsert_occasion_rule(db, clock, copy));
  return rule;
}

}  // namespace

ActionResult apply_occasion_action(db::Connection& db, const Clock& clock, const OccasionActionInput& input) {
  const std::int64_t now = clock.now_ms();
  const std::string& action = input.action;
  if (action == "pause") return pause(db, now, input.id);
  if (action == "resume" || action == "activate") return activate(db, now, input.id);
  if (action == "archive") return archive(db, now, input.id);
  // An unconfirmed delete falls through to the unsupported-action error rather than getting a
  // message of its own.
  if (action == "delete" && input.confirmed) return remove(db, input.id);
  if (action == "clone") return clone(db, clock, input.id);
  return fail(AppError::validation("unsupported occasion action"));
}

}  // namespace lumapost::occasions
