// Copying a campaign's composition into a new draft: its settings, its latest audience source,
// its variants (renumbered from 0 in stored order), its recurrence, attachment and Meta template
// fields, but nothing of its execution history (no recipients, exclusions, events, run reports,
// job, notifications or occasion link). The source campaign may be in any status and is left
// untouched. One IMMEDIATE transaction with its "campaign.cloned" audit row, whose summary names
// the source campaign.
//
// Thread-safety: runs on the caller's connection. REQUIRES: the database lock is held and no
// transaction is open.
#pragma once

#include <cstddef>
#include <string_view>

#include "application/campaigns/drafts/draft_store.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Clock;
}

namespace lumapost::campaigns {

inline constexpr std::string_view kAuditCampaignCloned = "campaign.cloned";
inline constexpr std::size_t kMaxCloneNameCodePoints = 120;

// Both texts are trimmed of white space; an empty id or name, or a name over 120 code points,
// is VALIDATION_ERROR "a campaign and clone name up to 120 characters are required" before any
// reading. The id is then used untrimmed and the name trimmed. No campaign of that id in
// workspace 'local', archived, or without a source row: NOT_FOUND; a stored source or Meta
// configuration that does not read: INTERNAL_ERROR "campaign source could not be cloned" /
// "Meta template configuration could not be cloned". A database failure rolls everything back.
//
// Answers the new draft as `load_campaign_draft` would read it back: new campaign and variant
// ids, the trimmed name, recurrence unit "day" where the stored one (copied as NULL) is none.
[[nodiscard]] Result<CampaignDraft> clone_campaign_record(db::Connection& db, const Clock& clock,
                                                          std::string_view campaign_id, std::string_view name);

}  // namespace lumapost::campaigns
