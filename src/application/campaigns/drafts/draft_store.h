// Storing a composed campaign as a draft and reading it back in the shape it was composed in.
//
// A draft is one `campaigns` row, one `campaign_recipient_sources` row (its audience source) and
// zero to three `campaign_variants` rows. A save validates the draft, writes its JSON texts, and
// then in one IMMEDIATE transaction writes the campaign row, the variants, a fresh source row
// and one "campaign.draft_saved" audit row; any failure in it rolls the whole save back. A save
// never changes the campaign's status nor the engine's columns (schedule, job, run number).
//
// A loaded draft sent back unchanged stores the same column values: the writers and stored-text
// readers of draft_json.h and the templates' configuration reader/writer are used both ways.
//
// Thread-safety: both operations take `state.db`'s lock themselves, only around their database
// work. REQUIRES: the calling thread does not hold that lock (it is not re-entrant).
#pragma once

#include <string>

#include "application/campaigns/campaign_summary.h"
#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// A stored campaign read back as a draft input: every member present, `id` the requested id.
// Its JSON form is the draft input's, so it can be sent back to a save, a preview or a
// finalisation as it stands.
using CampaignDraft = CampaignDraftInput;

// Saves `draft` and answers the stored campaign's summary (read after the commit, with the lock
// taken again; a failure of that read is reported although the save is stored).
//   - no `id`: a new campaign in status 'draft' under a new UUID v7;
//   - `id` (used exactly as sent) of a 'draft' or 'scheduled' campaign of workspace 'local':
//     updated in place, its earlier source row replaced;
//   - any other `id`: with `create_if_missing` a new draft under exactly that id (a campaign of
//     that id in another status fails on its primary key, DATABASE_ERROR), else CONFLICT "only
//     a draft or scheduled campaign can be edited".
// Variants whose id the campaign already has are updated in place, so a scheduled campaign's
// snapshot keeps pointing at them; dropping a variant that snapshot recipients use is CONFLICT
// (a clone can change them). Failures: the draft checks' VALIDATION_ERROR, and the database kinds
// (an unknown account or attachment, a variant id of another campaign, a CHECK violation).
[[nodiscard]] Result<CampaignSummary> persist_campaign_draft(AppState& state, const CampaignDraftInput& draft,
                                                             bool create_if_missing);

// The draft of campaign `campaign_id` of workspace 'local', whatever its status. A blank id is
// VALIDATION_ERROR "a campaign is required"; an unknown or archived campaign, or one without a
// source row, NOT_FOUND; a stored source or configuration that does not read INTERNAL_ERROR
// "campaign source could not be loaded" / "Meta template configuration could not be loaded".
// The recurrence unit reads "day" where none is stored (every disabled recurrence).
[[nodiscard]] Result<CampaignDraft> load_campaign_draft(AppState& state, const std::string& campaign_id);

}  // namespace lumapost::campaigns
