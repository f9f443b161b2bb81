// Deleting a whole campaign: the campaign row with everything that hangs on it (source and
// variants, recipients with their attempts, exclusions, events, run reports, notifications) and
// its send job, in one IMMEDIATE transaction with its "campaign.deleted" audit row. Audit rows
// about the campaign, and an occasion run's link to it, are kept. Deletion is final.
//
// Thread-safety: runs on the caller's connection. REQUIRES: the database lock is held (so the
// worker cannot claim the job between the status check and the delete) and no transaction is open.
#pragma once

#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Clock;
}

namespace lumapost::campaigns {

inline constexpr std::string_view kAuditCampaignDeleted = "campaign.deleted";

// In order, the first failure ending the call:
//   `confirmed` false: VALIDATION_ERROR "campaign deletion requires confirmation" (before the id
//   is looked at); a blank id: VALIDATION_ERROR "a campaign is required"; no campaign of that id
//   (used untrimmed) in workspace 'local', or archived: NOT_FOUND; its job 'running': CONFLICT
//   "wait for the campaign to pause before deleting it". A job in any other status, or none,
//   does not block, whatever the campaign's own status. A database failure rolls everything back.
[[nodiscard]] Status delete_campaign_record(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                                            bool confirmed);

// Deletes the `jobs` row `job_id` (its attempts and checkpoints follow by cascade); a missing
// row is not an error. REQUIRES: `transaction` is open.
[[nodiscard]] Status delete_job_row(db::Transaction& transaction, std::string_view job_id);

}  // namespace lumapost::campaigns
