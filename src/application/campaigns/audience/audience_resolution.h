// Audience resolution: a campaign's audience source turned into its ordered list of prospective
// recipients (`AudienceRow`, audience_row.h). Writes nothing and keeps nothing between calls.
//
// Source types (compared exactly):
//   "all_contacts"       every active contact
//   "selected_contacts"  the active contacts listed in `contactIds` (each once, in id order)
//   "tag"                contacts carrying tag `entityId`; with filter tags, the filters alone
//   "list"               members of customer list `entityId`
//   "lead_source"        contacts of lead source `entityId`; with filter lead sources, the filters alone
//   "import_session"     the valid and imported rows of completed import session `entityId`
//   "paste"              `pastedRecipients`, in their order
// Contact sources give their rows in contact id order, narrowed by the source's filters, and
// fail with "campaign sources are limited to 50,000 recipients" when more than 50,000 pass the
// filters (the whole source is examined, not its first rows). Pasted and import sources ignore
// the filters and take 1 to 50,000 recipients ("paste 1 to 50,000 recipients").
//
// Other failures: VALIDATION_ERROR "unsupported campaign recipient source", "the selected source
// requires an id", "select at least one contact"; an unknown import session NOT_FOUND, one not
// completed CONFLICT "only a completed import session can be used"; INTERNAL_ERROR for a stored
// custom value that is not JSON; the database kinds.
//
// Thread-safety: takes `state.db`'s lock itself around its reads (one hold for the contacts and
// their custom values; one for all suppression look-ups). REQUIRES: the calling thread does not
// hold that lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "application/campaigns/audience/audience_row.h"
#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr std::size_t kMaxAudienceRows = 50'000;

// `account_id` is used only for the suppression look-ups of pasted and import rows.
[[nodiscard]] Result<std::vector<AudienceRow>> resolve_campaign_audience(AppState& state, std::string_view account_id,
                                                                         const CampaignSourceInput& source);

// One row per pasted recipient, in order: destination and name as supplied, consent unknown,
// `suppressed` when the account has an active suppression of the destination cleaned of white
// space at its ends and of the separators tab, LF, CR, space, "(", ")" and "-"; the variables
// as pasted plus `display_name` and `phone` where the pasted ones lack them.
[[nodiscard]] Result<std::vector<AudienceRow>> resolve_pasted_recipients(
    AppState& state, std::string_view account_id, const std::vector<PastedRecipientInput>& recipients);

// The source's `entityId` trimmed, or VALIDATION_ERROR "the selected source requires an id"
// when it is absent or blank.
[[nodiscard]] Result<std::string> require_source_entity(const CampaignSourceInput& source);

// An error of a JSON reader or writer as INTERNAL_ERROR carrying its own message.
[[nodiscard]] AppError to_internal_error(std::string_view message);

}  // namespace lumapost::campaigns
