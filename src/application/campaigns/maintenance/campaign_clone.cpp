/*
 * Copies a campaign's stored composition into a new draft campaign inside one IMMEDIATE
 * transaction. `clone_campaign_record` validates the inputs, reads the stored draft and its
 * variants, and re-parses the stored source definition and Meta configuration to fill the returned
 * draft. It then writes the campaign row, one source row and the renumbered variants, and adds the
 * audit row before committing. The helpers only bind values into fixed INSERT statements, and the
 * stored JSON strings are written back exactly as they were read, not re-serialised from the
 * parsed values.
 */
#include "application/campaigns/maintenance/campaign_clone.h"

#include <optional>
#include <string>

#include "application/audit/audit_log.h"
#include "application/campaigns/drafts/draft_json.h"
#include "application/campaigns/drafts/stored_draft.h"
#include "application/campaigns/drafts/variant_rows.h"
#include "application/templates/meta_config_reader.h"
#include "domain/clock.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

// Status and workspace are literals, so every clone starts as a 'draft' in 'local'; ?17 fills both
// `created_at` and `updated_at` with the same timestamp.
constexpr char kInsertCampaignSql[] =
    "INSERT INTO campaigns (id, workspace_id, account_id, name, status, message_body, unknown_consent_policy, "
    "missing_value_behavior, attachment_id, variant_mode, delivery_mode, meta_template_name, meta_template_language, "
    "meta_template_config_json, recurrence_enabled, recurrence_interval, recurrence_unit, recurrence_month_day, "
    "created_at, updated_at) "
    "VALUES (?1, 'local', ?2, ?3, 'draft', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?17)";
constexpr char kInsertSourceSql[] =
    "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr char kInsertVariantSql[] =
    "INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, segment_id, sort_order, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)";

constexpr char kInvalidCloneInput[] = "a campaign and clone name up to 120 characters are required";

// Settings come from the stored draft, identity and name from `clone`; the Meta configuration and
// recurrence unit are the stored strings, so a stored NULL unit stays NULL in the copy.
Status insert_campaign(db::Connection& db, const StoredDraft& stored, const CampaignDraft& clone, std::int64_t now) {
  const CampaignDraftInput& d = stored.draft;
  const CampaignRecurrenceInput& r = d.recurrence;
  return db::run_bound(db, kInsertCampaignSql, *clone.id, d.account_id, clone.name, d.message_body,
                       d.unknown_consent_policy, d.missing_value_behavior, d.attachment_id, d.variant_mode,
                       d.delivery_mode, d.meta_template_name, d.meta_template_language, stored.config_json, r.enabled,
                       r.interval, stored.recurrence_unit,
                       r.month_day ? std::optional<std::int64_t>(*r.month_day) : std::nullopt, now);
}

// The source row gets its own fresh id; its type and definition JSON are copied verbatim from the
// stored draft.
Status insert_source(db::Connection& db, const Clock& clock, const StoredDraft& stored, std::string_view clone_id,
                     std::int64_t now) {
  return db::run_bound(db, kInsertSourceSql, new_uuid_v7(clock), clone_id, stored.source_type, stored.source_json, now);
}

// Positions, not the source's `sort_order` values, so gaps in the source close up.
Status insert_variants(db::Connection& db, const std::vector<CampaignVariantInput>& variants,
                       std::string_view clone_id, std::int64_t now) {
  LP_TRY(auto insert, db.prepare(kInsertVariantSql));
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const CampaignVariantInput& v = variants[i];
    // One prepared statement serves every variant; it is reset before each binding so the previous
    // run's state does not carry over.
    insert.reset();
    insert.bind(1, v.id).bind(2, clone_id).bind(3, v.name).bind(4, v.body).bind(5, v.allocation);
    // For example, source sort orders 0, 2, 5 are stored in the clone as 0, 1, 2.
    insert.bind(6, v.segment_id).bind(7, static_cast<std::int64_t>(i)).bind(8, now);
    LP_TRY_STATUS(insert.run());
  }
  return {};
}

Status write_cloned_audit(db::Transaction& tx, const Clock& clock, std::string_view clone_id,
                          std::string_view source_id, std::int64_t now) {
  json::JsonWriter summary;
  // The summary names the source by the id exactly as the caller passed it, untrimmed.
  summary.begin_object().key("sourceCampaignId").value(source_id).end_object();
  const std::string summary_json = std::move(summary).take();
  return record_audit_event(tx.connection(), clock,
                            AuditEvent{.event_type = kAuditCampaignCloned,
                                       .entity_type = "campaign",
                                       .entity_id = clone_id,
                                       .occurred_at = now,
                                       .summary_json = summary_json});
}

}  // namespace

Result<CampaignDraft> clone_campaign_record(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                                            std::string_view name) {
  // Only the name is kept trimmed; the id is trimmed just for the blank check and is later used as
  // given, both for the lookup and in the audit summary.
  const std::string_view trimmed_name = trim_unicode(name);
  if (trim_unicode(campaign_id).empty() || trimmed_name.empty() ||
      count_code_points(trimmed_name) > kMaxCloneNameCodePoints) {
    return fail(AppError::validation(kInvalidCloneInput));
  }
  // The timestamp and clone id are taken before the transaction opens, and every row written
  // shares this one `now`.
  const std::int64_t now = clock.now_ms();
  const std::string clone_id = new_uuid_v7(clock);

  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(std::optional<StoredDraft> stored, read_stored_draft(db, campaign_id));
  if (!stored) return fail(AppError::not_found());
  // Parsing proves the stored JSON readable and fills the returned draft; the rows written still
  // use the stored strings.
  auto source = parse_campaign_source_definition(stored->source_json);
  if (!source) return fail(AppError::internal("campaign source could not be cloned"));
  auto config = templates::parse_meta_template_config_json(stored->config_json);
  if (!config) return fail(AppError::internal("Meta template configuration could not be cloned"));

  CampaignDraft clone = stored->draft;
  clone.id = clone_id;
  clone.name = std::string(trimmed_name);
  clone.source = std::move(*source);
  clone.meta_template_config = std::move(*config);
  LP_TRY(clone.variants, load_campaign_variants(db, campaign_id));
  // Fresh ids are assigned before insertion, so the stored variants differ from the source's and
  // the returned draft carries the ids actually written.
  for (CampaignVariantInput& variant : clone.variants) variant.id = new_uuid_v7(clock);

  // The campaign row is written before the rows that carry its id.
  LP_TRY_STATUS(insert_campaign(db, *stored, clone, now));
  LP_TRY_STATUS(insert_source(db, clock, *stored, clone_id, now));
  LP_TRY_STATUS(insert_variants(db, clone.variants, clone_id, now));
  LP_TRY_STATUS(write_cloned_audit(tx, clock, clone_id, campaign_id, now));
  // Any early return above leaves the transaction uncommitted.
  LP_TRY_STATUS(tx.commit());
  return clone;
}

}  // namespace lumapost::campaigns
