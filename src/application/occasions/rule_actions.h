// The six actions on one occasion rule: pause, resume, activate, archive, delete and clone.
//
//   from                              action              to
//   draft/active/paused, unarchived   pause               paused, no next run
//   draft/active/paused, unarchived   resume, activate    active, next run computed from now
//   any                               archive             paused, no next run, archived now
//   any                               delete              gone (runs, run links and skips cascade)
//   any                               clone               source unchanged; a new draft
//
// Each action writes one statement, committed by itself; only clone writes an audit row (the
// save's "occasion.saved"). Thread-safety: uses the caller's connection under its database lock.
#pragma once

#include <optional>
#include <string>

#include "application/occasions/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// OccasionActionInput: id (text), action (text), confirmed (boolean, default false; "delete"
// needs true).
struct OccasionActionInput {
  std::string id;
  std::string action;
  bool confirmed = false;
};

// The rule after pause, resume, activate or clone (the new rule); none after archive and delete,
// which succeed for an unknown id too. VALIDATION_ERROR "unsupported occasion action" for any
// other word (compared case-sensitively) and for "delete" unconfirmed, before the id is looked at.
// NOT_FOUND for pause, resume or activate of a missing or archived rule and for clone of a
// missing one. Resume and activate are one action: check_occasion_references and
// next_occasion_run_at (their errors unchanged) before the one update. Clone saves the source's
// editable form as a new draft named "<name> (copy)" through upsert_occasion_rule.
[[nodiscard]] Result<std::optional<OccasionRule>> apply_occasion_action(db::Connection& db, const Clock& clock,
                                                                       const OccasionActionInput& input);

}  // namespace lumapost::occasions
