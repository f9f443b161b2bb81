// The `campaign_variants` rows of one campaign: written from a validated variant plan on every
// draft save, read back in stored order.
//
// Thread-safety: runs on the caller's connection under its database lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

// Makes the campaign's variant rows those of `plan`, in plan order (`sort_order` 0, 1, 2,
// `segment_id` NULL, `updated_at` `saved_at`). A row whose id the plan keeps is updated in place
// (name, body, allocation, order) and keeps its `created_at`, so snapshot recipients that point
// at it stay valid; rows the plan drops are deleted, new ones inserted with `created_at`
// `saved_at`. A single-message plan leaves no rows.
// CONFLICT when a dropped row is still used by the campaign's snapshot recipients (their
// `variant_id` cannot change); a variant id used by another campaign fails on its primary key
// (DATABASE_ERROR). REQUIRES: `transaction` is open; the caller rolls back on failure.
[[nodiscard]] Status replace_campaign_variants(db::Transaction& transaction, const CampaignVariantPlan& plan,
                                               std::string_view campaign_id, std::int64_t saved_at);

// The campaign's variants ordered by `sort_order`, then id. Stored values of the wrong type are
// database errors. REQUIRES: the database lock is held.
[[nodiscard]] Result<std::vector<CampaignVariantInput>> load_campaign_variants(db::Connection& db,
                                                                               std::string_view campaign_id);

}  // namespace lumapost::campaigns
