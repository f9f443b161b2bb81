// The campaign engine's audit writer: one `audit_events` row per change the user makes to a
// campaign, written in the transaction of that change so that a rolled-back change leaves none.
// The database files the row under the category 'campaign' (entity type 'campaign').
//
// Callers and the event types they pass: draft save "campaign.draft_saved", audience refresh
// "campaign.audience_refreshed", recipient removal "campaign.recipient_removed", the control
// actions "campaign." and the action, finalisation "campaign.finalized" (campaign_status.h),
// deletion "campaign.deleted".
//
// Thread-safety: runs on the transaction's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Clock;
}

namespace lumapost::campaigns {

// Inserts the row: a new UUID v7 id from `clock`, workspace 'local', `event_type`, entity type
// 'campaign', entity id `campaign_id`, actor 'local_user' with no actor id, `occurred_at` (ms) and
// the summary '{}'. A database failure comes back as its database kind (busy, full, damaged or
// general); the caller then drops `transaction`, which rolls the change back.
// REQUIRES: `transaction` is open.
[[nodiscard]] Status write_campaign_audit_event(db::Transaction& transaction, const Clock& clock,
                                                std::string_view event_type, std::string_view campaign_id,
                                                std::int64_t occurred_at);

}  // namespace lumapost::campaigns
