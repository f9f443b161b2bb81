// The contact path of the audience resolution, over the active contacts of the workspace in id
// order. Without filters: one statement for the rows, one for their custom values. With filters:
// first one statement reads only the columns the filters test and keeps the ids that pass; the
// full rows and their custom values are then read for those ids alone, so a filter that drops
// most of a large workspace costs little more than that first pass.
//
// Thread-safety: takes `state.db`'s lock once for all statements, so they see the same contacts.
// REQUIRES: the calling thread does not hold it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/campaigns/audience/audience_row.h"
#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// Which contacts a contact source reads before the filters.
enum class ContactScope { kAll, kListed, kTag, kList, kLeadSource };

// `parameter` is ?1 of the scope's clause: the JSON array of listed ids, or the tag, list or lead
// source id; unused for kAll. Fails with "campaign sources are limited to 50,000 recipients" as
// soon as a 50,001st row passes `filters`.
[[nodiscard]] Result<std::vector<AudienceRow>> select_contact_audience(AppState& state, ContactScope scope,
                                                                       const std::string& parameter,
                                                                       const CampaignFilters& filters);

}  // namespace lumapost::campaigns
