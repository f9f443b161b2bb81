/*
 * Writes and reads the variant rows of one campaign. replace_campaign_variants brings the stored
 * rows in line with a plan inside the caller's transaction. It deletes the stored variants the
 * plan drops, parks the kept orders, then updates or inserts each planned variant with its plan
 * position as sort_order. load_campaign_variants reads the rows back in sort_order, id order,
 * which is the order the plan wrote them.
 */
#include "application/campaigns/drafts/variant_rows.h"

#include <algorithm>
#include <string>

#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::campaigns {
namespace {

constexpr char kSelectVariantIdsSql[] =
    "SELECT id FROM campaign_variants WHERE campaign_id = ? ORDER BY sort_order, id";
constexpr char kSnapshotUsesVariantSql[] =
    "SELECT EXISTS (SELECT 1 FROM campaign_recipients WHERE campaign_id = ? AND variant_id = ?)";
constexpr char kDeleteVariantSql[] = "DELETE FROM campaign_variants WHERE id = ? AND campaign_id = ?";
// Orders are unique per campaign, so kept rows first move to negative orders (-1, -2, ...) that no
// final order can collide with while the rows are renumbered one by one.
constexpr char kParkVariantOrdersSql[] =
    "UPDATE campaign_variants SET sort_order = -1 - sort_order WHERE campaign_id = ?";
constexpr char kUpdateVariantSql[] =
    "UPDATE campaign_variants SET name = ?, body = ?, allocation = ?, segment_id = NULL, sort_order = ?, "
    "updated_at = ? WHERE id = ? AND campaign_id = ?";
constexpr char kInsertVariantSql[] =
    "INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, created_at, segment_id, sort_order, "
    "updated_at) VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?)";
constexpr char kSelectVariantsSql[] =
    "SELECT id, name, body, allocation, segment_id FROM campaign_variants WHERE campaign_id = ? "
    "ORDER BY sort_order, id";

constexpr char kVariantInUse[] =
    "a variant that already has recipients cannot be removed; clone the campaign to change its variants";

Result<std::vector<std::string>> stored_variant_ids(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto select, db.prepare(kSelectVariantIdsSql));
  select.bind(1, campaign_id);
  std::vector<std::string> ids;
  for (;;) {
    LP_TRY(bool row, select.step());
    if (!row) return ids;
    LP_TRY(std::string id, select.strict_text(0));
    ids.push_back(std::move(id));
  }
}

// The snapshot is checked before deleting, so a variant that recipients already point at ends the
// save with CONFLICT. Variants deleted earlier in the same call are undone only when the enclosing
// transaction rolls back.
Status delete_dropped_variant(db::Connection& db, std::string_view campaign_id, const std::string& variant_id) {
  LP_TRY(auto uses, db.prepare_cached(kSnapshotUsesVariantSql));
  uses->bind(1, campaign_id).bind(2, variant_id);
  LP_TRY_STATUS(uses->step_row());
  if (uses->column_int64(0) != 0) return fail(AppError::conflict(kVariantInUse));
  LP_TRY(auto remove, db.prepare_cached(kDeleteVariantSql));
  remove->bind(1, variant_id).bind(2, campaign_id);
  return remove->run();
}

// One row of the variant query (id, name, body, allocation, segment_id) as a variant input.
Result<CampaignVariantInput> map_campaign_variant_row(const db::Statement& row) {
  CampaignVariantInput variant;
  LP_TRY_STATUS(db::read_columns(row, variant.id, variant.name, variant.body, variant.allocation, variant.segment_id));
  return variant;
}

}  // namespace

Status replace_campaign_variants(db::Transaction& transaction, const CampaignVariantPlan& plan,
                                 std::string_view campaign_id, std::int64_t saved_at) {
  db::Connection& db = transaction.connection();
  LP_TRY(const std::vector<std::string> stored, stored_variant_ids(db, campaign_id));
  // Membership is matched by id. A planned id that this campaign does not have is not in `stored`,
  // so it takes the insert path.
  const auto planned = [&](const std::string& id) {
    return std::ranges::any_of(plan.variants, [&](const PlannedVariant& v) { return v.id == id; });
  };
  for (const std::string& id : stored) {
    if (!planned(id)) LP_TRY_STATUS(delete_dropped_variant(db, campaign_id, id));
  }
  // Stored orders 0, 1, 2 become -1, -2, -3, so writing order 0 to the row now at -2 cannot meet a
  // row still holding 0. Dropped rows are deleted before this step and are not parked.
  LP_TRY_STATUS(db::run_bound(db, kParkVariantOrdersSql, campaign_id));

  // Kept ids are updated in place, so the ids that snapshot recipients reference stay the same. An
  // update also clears segment_id and leaves created_at alone, while an insert sets both
  // created_at and updated_at to saved_at.
  for (std::size_t order = 0; order < plan.variants.size(); ++order) {
    const PlannedVariant& v = plan.variants[order];
    const auto sort_order = static_cast<std::int64_t>(order);
    if (std::ranges::find(stored, v.id) != stored.end()) {
      LP_TRY(auto update, db.prepare_cached(kUpdateVariantSql));
      update->bind(1, v.name).bind(2, v.body).bind(3, static_cast<std::int64_t>(v.allocation));
      update->bind(4, sort_order).bind(5, saved_at).bind(6, v.id).bind(7, campaign_id);
      LP_TRY_STATUS(update->run());
    } else {
      LP_TRY(auto insert, db.prepare_cached(kInsertVariantSql));
      insert->bind(1, v.id).bind(2, campaign_id).bind(3, v.name).bind(4, v.body);
      insert->bind(5, static_cast<std::int64_t>(v.allocation)).bind(6, saved_at).bind(7, sort_order).bind(8, saved_at);
      LP_TRY_STATUS(insert->run());
    }
  }
  return {};
}

// Returns an empty vector for a campaign with no variants; a row whose columns do not read fails
// the whole load.
Result<std::vector<CampaignVariantInput>> load_campaign_variants(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto select, db.prepare(kSelectVariantsSql));
  select.bind(1, campaign_id);
  std::vector<CampaignVariantInput> variants;
  for (;;) {
    LP_TRY(bool row, select.step());
    if (!row) return variants;
    LP_TRY(CampaignVariantInput variant, map_campaign_variant_row(select));
    variants.push_back(std::move(variant));
  }
}

}  // namespace lumapost::campaigns
