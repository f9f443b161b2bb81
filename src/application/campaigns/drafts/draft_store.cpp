/*
 * Saves and loads campaign drafts. A save validates the draft, then prepares everything it writes
 * in a `DraftRow` before it takes the database lock. Inside one immediate transaction it updates
 * or inserts the campaigns row, replaces the variants, writes a fresh source row and an audit
 * event, and reads the summary after the commit. A load reads the stored row and its variants
 * under the lock, then parses the source and template configuration JSON after releasing it.
 */
#include "application/campaigns/drafts/draft_store.h"

#include "application/app_state.h"
#include "application/campaigns/campaign_audit.h"
#include "application/campaigns/campaign_status.h"
#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_json.h"
#include "application/campaigns/drafts/stored_draft.h"
#include "application/campaigns/drafts/variant_rows.h"
#include "application/templates/meta_config_reader.h"
#include "application/templates/meta_config_writer.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

// The fifteen draft columns are parameters 1 to 15 of both statements, the save time 16, the id 17.
#define LP_DRAFT_COLUMNS                                                                                      \
  "account_id, name, message_body, unknown_consent_policy, missing_value_behavior, attachment_id, "          \
  "variant_mode, delivery_mode, meta_template_name, meta_template_language, meta_template_config_json, "     \
  "recurrence_enabled, recurrence_interval, recurrence_unit, recurrence_month_day"

// The insert binds the id as ?17 and the save time as ?16 for both timestamps, and fixes the
// workspace to 'local' and the status to 'draft'.
constexpr char kInsertCampaignSql[] =
    "INSERT INTO campaigns (id, workspace_id, status, created_at, updated_at, " LP_DRAFT_COLUMNS
    ") VALUES (?17, 'local', 'draft', ?16, ?16, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
// The update changes only a 'local' row that is still a draft or scheduled. Any other row, or a
// missing one, changes zero rows, and `write_draft` reads that count.
constexpr char kUpdateCampaignSql[] =
    "UPDATE campaigns SET account_id = ?1, name = ?2, message_body = ?3, unknown_consent_policy = ?4, "
    "missing_value_behavior = ?5, attachment_id = ?6, variant_mode = ?7, delivery_mode = ?8, "
    "meta_template_name = ?9, meta_template_language = ?10, meta_template_config_json = ?11, "
    "recurrence_enabled = ?12, recurrence_interval = ?13, recurrence_unit = ?14, recurrence_month_day = ?15, "
    "updated_at = ?16 WHERE id = ?17 AND workspace_id = 'local' AND status IN ('draft', 'scheduled')";
#undef LP_DRAFT_COLUMNS
constexpr char kDeleteSourcesSql[] = "DELETE FROM campaign_recipient_sources WHERE campaign_id = ?";
constexpr char kInsertSourceSql[] =
    "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
    "VALUES (?, ?, ?, ?, ?)";

constexpr char kNotEditable[] = "only a draft or scheduled campaign can be edited";

// What a save writes, prepared before the lock is taken.
struct DraftRow {
  std::string id;
  std::string name;
  std::optional<std::string> template_name;
  std::optional<std::string> template_language;
  std::string config_json;
  std::string source_json;
  CampaignVariantPlan plan;
};

// The stored variant mode comes from the plan, not from the draft's own text. The unit is stored
// only while recurrence is enabled and is null otherwise, while the interval is always stored and
// the month day is widened to 64 bits.
void bind_draft_columns(db::Statement& s, const CampaignDraftInput& draft, const DraftRow& row,
                        std::int64_t saved_at) {
  const CampaignRecurrenceInput& r = draft.recurrence;
  s.bind(1, draft.account_id).bind(2, row.name).bind(3, draft.message_body).bind(4, draft.unknown_consent_policy);
  s.bind(5, draft.missing_value_behavior).bind(6, draft.attachment_id);
  s.bind(7, row.plan.weighted ? "weighted" : "single").bind(8, draft.delivery_mode);
  s.bind(9, row.template_name).bind(10, row.template_language).bind(11, row.config_json);
  s.bind(12, r.enabled).bind(13, r.interval);
  s.bind(14, r.enabled ? std::optional<std::string>(r.unit) : std::nullopt);
  s.bind(15, r.month_day ? std::optional<std::int64_t>(*r.month_day) : std::nullopt);
  s.bind(16, saved_at).bind(17, row.id);
}

// Steps 7 to 10 of a save, inside its transaction.
Status write_draft(db::Transaction& tx, const Clock& clock, const CampaignDraftInput& draft, const DraftRow& row,
                   bool create_if_missing, std::int64_t saved_at) {
  db::Connection& db = tx.connection();
  bool insert = !draft.id.has_value();
  if (!insert) {
    LP_TRY(auto update, db.prepare(kUpdateCampaignSql));
    bind_draft_columns(update, draft, row, saved_at);
    LP_TRY_STATUS(update.run());
    // Exactly one changed row means the campaign was editable, so its old source rows are deleted
    // and the single new one is inserted below.
    if (db.changes() == 1) {
      LP_TRY_STATUS(db::run_bound(db, kDeleteSourcesSql, row.id));
    } else if (create_if_missing) {
      insert = true;
    } else {
      return fail(AppError::conflict(kNotEditable));
    }
  }
  if (insert) {
    LP_TRY(auto add, db.prepare(kInsertCampaignSql));
    bind_draft_columns(add, draft, row, saved_at);
    LP_TRY_STATUS(add.run());
  }
  // Variants and the source row are rewritten on both the update and the insert path.
  LP_TRY_STATUS(replace_campaign_variants(tx, row.plan, row.id, saved_at));
  LP_TRY_STATUS(db::run_bound(db, kInsertSourceSql, new_uuid_v7(clock), row.id, draft.source.source_type,
                              row.source_json, saved_at));
  return write_campaign_audit_event(tx, clock, kAuditDraftSaved, row.id, saved_at);
}

}  // namespace

Result<CampaignSummary> persist_campaign_draft(AppState& state, const CampaignDraftInput& draft,
                                               bool create_if_missing) {
  // Every check runs before the clock is read or the lock is taken, so an invalid draft touches
  // nothing.
  LP_TRY_STATUS(validate_campaign_draft(draft));
  DraftRow row;
  LP_TRY(row.plan, validate_campaign_variants(draft.variant_mode, draft.variants));
  serialize_campaign_source_input(draft.source, row.source_json);
  row.config_json = templates::meta_template_config_json(draft.meta_template_config);
  // The name is stored trimmed, and the template name and language become null when they are
  // blank.
  row.name = std::string(trim_unicode(draft.name));
  row.template_name = trimmed_optional_text(draft.meta_template_name);
  row.template_language = trimmed_optional_text(draft.meta_template_language);

  const Clock& clock = *state.clock;
  const std::int64_t saved_at = clock.now_ms();
  // A new id is made only when the draft has none, and it comes from the same clock as the save
  // time.
  row.id = draft.id ? *draft.id : new_uuid_v7(clock);
  {
    auto db = state.db->lock();
    // An immediate transaction takes SQLite's write lock at its start. Any failure returns before
    // `commit`, leaving the transaction uncommitted.
    LP_TRY(auto tx, db::Transaction::begin(*db, db::TransactionMode::kImmediate));
    LP_TRY_STATUS(write_draft(tx, clock, draft, row, create_if_missing, saved_at));
    LP_TRY_STATUS(tx.commit());
  }
  // The summary is read only after the block has released the lock, as `load_campaign_summary` is
  // handed the whole state.
  return load_campaign_summary(state, row.id);
}

Result<CampaignDraft> load_campaign_draft(AppState& state, const std::string& campaign_id) {
  // A blank id fails validation before the lock is taken.
  if (trim_unicode(campaign_id).empty()) return fail(AppError::validation("a campaign is required"));
  StoredDraft stored;
  {
    auto db = state.db->lock();
    LP_TRY(std::optional<StoredDraft> found, read_stored_draft(*db, campaign_id));
    if (!found) return fail(AppError::not_found());
    stored = std::move(*found);
    // The variants are read under the same lock as the row, so both come from one view of the
    // database.
    LP_TRY(stored.draft.variants, load_campaign_variants(*db, campaign_id));
  }
  // A stored definition that no longer parses is an internal error, not a validation error, since
  // the user did not send it.
  auto source = parse_campaign_source_definition(stored.source_json);
  if (!source) return fail(AppError::internal("campaign source could not be loaded"));
  auto config = templates::parse_meta_template_config_json(stored.config_json);
  if (!config) return fail(AppError::internal("Meta template configuration could not be loaded"));
  // The draft's id is set from the argument rather than from anything read back.
  stored.draft.id = campaign_id;
  stored.draft.source = std::move(*source);
  stored.draft.meta_template_config = std::move(*config);
  return std::move(stored.draft);
}

}  // namespace lumapost::campaigns
