// Result writer of `CampaignDraft`: the draft input's fifteen members in their declared order,
// every one present (null for an absent optional text), so the reply reads back as a draft input.
// It is written by the draft's field table (defined beside it), which reads it too.
//
// Thread-safety: stateless.
#pragma once

#include "application/campaigns/drafts/draft_store.h"
#include "commands/common/result_writer.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const CampaignDraftInput& draft);

}  // namespace lumapost::campaigns
