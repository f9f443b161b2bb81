// The hand-over of one occasion run to the campaign engine: the run's eligible contacts grouped
// by the template translation each gets, one `occasion_run_campaigns` row and one campaign per
// run and language.
//
// Repeated attempts at a run are safe: a row reserves its campaign id before the campaign
// exists, so a later attempt reuses it. A language whose campaign exists and is no longer a
// draft is done and not counted again; a campaign left a draft (a finalisation that failed or
// was cut short) is finalised again under its reserved id.
//
// Row statuses: 'preparing' when inserted; 'queued' once its campaign is finalised; 'failed'
// with "NO_ELIGIBLE_RECIPIENTS" when the finalisation found nobody to send to (its draft is
// removed and the other languages go on), or with "CAMPAIGN_PREPARE_FAILED" on any other save or
// finalisation failure (which ends the call).
//
// Thread-safety: takes `state.db`'s lock itself, one statement at a time, and never across the
// campaign's save and finalisation. REQUIRES: the calling thread does not hold that lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "application/occasions/candidates.h"
#include "application/occasions/records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::occasions {

inline constexpr std::string_view kCampaignPrepareFailed = "CAMPAIGN_PREPARE_FAILED";
inline constexpr std::string_view kNoEligibleRecipients = "NO_ELIGIBLE_RECIPIENTS";

// Queues the campaigns of run `run_id` (local date `local_run_date`, "YYYY-MM-DD", also the
// campaigns' name label) for `eligible`, in their order: each contributes its `contact_id` and,
// for the choice of translation, its `template_language` (the contact's language when the rule
// matches languages). The campaigns start at the later of `scheduled_at` and `now`.
// Answers the number of contacts handed to campaigns finalised by this call.
// Errors: the CONFLICT of resolve_occasion_templates (nothing written); the first save or
// finalisation failure other than an empty audience, after marking its row (groups already
// treated keep their rows and campaigns, later ones are not treated); database failures by kind.
[[nodiscard]] Result<std::int64_t> queue_occasion_language_campaigns(AppState& state, const SaveOccasionInput& rule,
                                                                     const std::string& run_id,
                                                                     const std::string& local_run_date,
                                                                     std::int64_t scheduled_at, std::int64_t now,
                                                                     std::span<const UpcomingOccasion> eligible);

}  // namespace lumapost::occasions
