// Saving an occasion rule: checked, stored with its next send instant when active, and audited.
//
// No transaction: the rule row and its "occasion.saved" audit row are two statements, each
// committed by itself (a failed audit insert leaves the rule change in place).
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include "application/occasions/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// validate_occasion_draft, then check_occasion_references, then, for "active", the next send
// instant strictly after now (next_occasion_run_at's error ends the save); "draft" and "paused"
// store none. Without `id` a new rule (UUID v7) is inserted; with one, that unarchived rule of
// 'local' is updated (created_at and last_run_at kept), NOT_FOUND when there is none. The name
// and description are stored trimmed (an empty description as NULL); every other text as given.
// Writes one "occasion.saved" audit row; answers the rule as fetch_occasion_rule reads it.
// Every failure before the row is written leaves nothing written.
[[nodiscard]] Result<OccasionRule> upsert_occasion_rule(db::Connection& db, const Clock& clock,
                                                        const SaveOccasionInput& draft);

}  // namespace lumapost::occasions
