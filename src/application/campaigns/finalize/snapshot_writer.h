// The snapshot transaction of finalisation: the campaign's recipients and exclusions replaced by
// the classified audience, its send job inserted or re-armed, its engine columns set, and the
// "campaign.finalized" event and audit row, all in one IMMEDIATE transaction.
//
// Thread-safety: runs on the caller's connection. REQUIRES: the database lock is held and no
// transaction is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "application/campaigns/preview/campaign_preview.h"
#include "application/campaigns/preview/recipient_classification.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Clock;
}

namespace lumapost::campaigns {

struct SnapshotPlan {
  std::string campaign_id;
  std::string job_id;  // reused from the scheduled campaign, or new
  std::int64_t due = 0;
  std::int64_t now = 0;
  bool health_paused = false;
  std::int64_t preview_excluded = 0;  // the preview's total less its eligible count
};

// Destinations already held by the snapshot's recipients, compared exactly.
using KeptDestinations = std::unordered_set<std::string>;

// Writes each classified row, in order, as a pending recipient or, when it has a reason, as an
// exclusion (an empty destination stored as NULL), at `now`; a row whose destination is in
// `kept` is skipped, included or not. REQUIRES: a transaction is open; the caller rolls back.
[[nodiscard]] Status insert_snapshot_rows(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                                          std::int64_t now, const std::vector<ClassifiedRecipient>& recipients,
                                          const KeptDestinations& kept);

// CONFLICT "only a draft or scheduled campaign can be edited" when, inside the transaction, the
// campaign is no longer 'draft' or 'scheduled' or its job is running; nothing is written then.
// Any failure rolls the whole transaction back.
[[nodiscard]] Status write_campaign_snapshot(db::Connection& db, const Clock& clock, const SnapshotPlan& plan,
                                             const std::vector<ClassifiedRecipient>& recipients);

}  // namespace lumapost::campaigns
