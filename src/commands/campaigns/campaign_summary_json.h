// Result writer of `CampaignSummary` (and its recurrence), members in the order
// application/campaigns/campaign_summary.h lists, every member present (null for an absent value).
//
// Thread-safety: stateless.
#pragma once

#include "application/campaigns/campaign_summary.h"
#include "commands/common/result_writer.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const SummaryRecurrence& recurrence);
void write_json(json::JsonWriter& w, const CampaignSummary& summary);

}  // namespace lumapost::campaigns
