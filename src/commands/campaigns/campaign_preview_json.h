// Result writer of `CampaignPreview` and its records, members in the order
// application/campaigns/preview/campaign_preview.h lists, every member present.
//
// Thread-safety: stateless.
#pragma once

#include "application/campaigns/preview/campaign_preview.h"
#include "commands/common/result_writer.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const AudienceSummary& summary);
void write_json(json::JsonWriter& w, const PreviewRecipient& recipient);
void write_json(json::JsonWriter& w, const VariantAssignment& assignment);
void write_json(json::JsonWriter& w, const CampaignPreview& preview);

}  // namespace lumapost::campaigns
