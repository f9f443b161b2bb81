// A stored campaign's draft columns and its latest audience source row, read in one query. The
// stored JSON texts come back unparsed so that each caller reports their failure in its own
// words and a clone can copy them exactly as stored.
//
// Thread-safety: runs on the caller's connection. REQUIRES: the database lock is held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

struct StoredDraft {
  // Settings, name and recurrence; `id`, `variants`, `source` and the configuration are left
  // default. The recurrence unit reads "day" where none is stored.
  CampaignDraftInput draft;
  std::string config_json;  // `meta_template_config_json`
  std::string source_type;  // of the latest source row
  std::string source_json;  // its `source_definition_json`
  std::optional<std::string> recurrence_unit;  // as stored (NULL for every disabled recurrence)
};

// The campaign `campaign_id` (used exactly as given) of workspace 'local' with its latest source
// row (greatest `created_at`, ties by greatest id). Nullopt when there is no such campaign, it is
// archived, or it has no source row; stored values of the wrong type are database errors.
[[nodiscard]] Result<std::optional<StoredDraft>> read_stored_draft(db::Connection& db, std::string_view campaign_id);

}  // namespace lumapost::campaigns
