/*
 * Turns a campaign's source into audience rows by dispatching on its type: contact sources go to
 * select_contact_audience with a scope and its parameter, while paste and import sessions both end
 * in resolve_pasted_recipients. An import session is first read into pasted-recipient inputs under
 * one lock hold, which ends before the suppression pass locks again. Nothing here writes to the
 * database.
 */
#include "application/campaigns/audience/audience_resolution.h"

#include "application/app_state.h"
#include "application/campaigns/audience/contact_audience.h"
#include "application/consent/destination.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/json/plain_reader.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

// EXISTS always yields one row of 0 or 1, so step_row has a row for every recipient; entries with
// removed_at set no longer suppress.
constexpr char kSuppressedSql[] =
    "SELECT EXISTS (SELECT 1 FROM suppression_entries WHERE account_id = ?1 AND normalized_destination = ?2 "
    "AND removed_at IS NULL)";
constexpr char kImportSessionStatusSql[] = "SELECT status FROM import_sessions WHERE id = ?1 AND workspace_id = 'local'";
// One row more than an audience may hold, so an over-long session is refused without reading on.
constexpr char kImportRowsSql[] =
    "SELECT coalesce(json_extract(normalized_json, '$.phone'), ''), "
    "coalesce(json_extract(normalized_json, '$.displayName'), ''), coalesce(normalized_json, '{}') "
    "FROM import_rows WHERE import_session_id = ?1 AND status IN ('valid', 'imported') ORDER BY row_number "
    "LIMIT 50001";

constexpr char kPasteCount[] = "paste 1 to 50,000 recipients";

// An import row's variables come from its normalized JSON only when every member is a text; the
// import's rows always hold flags, tags and custom fields too, so in practice an import
// recipient carries the `display_name` and `phone` the pasted resolution adds.
std::map<std::string, std::string> import_row_variables(const std::string& normalized_json) {
  std::map<std::string, std::string> variables;
  // Text that fails to parse becomes a null value, which is not an object, so it yields no
  // variables rather than an error.
  const json::Value value = json::read_json(normalized_json).value_or(json::Value());
  if (!value.is_object()) return variables;
  for (const auto& [key, member] : value.items()) {
    // One non-text member empties the whole map rather than being skipped, e.g.
    // {"phone":"1","tags":[]} gives no variables.
    if (!member.is_string()) return {};
    variables.emplace(key, member.get<std::string>());
  }
  return variables;
}

// The lock covers the status check and the row read together, so the rows are those of the session
// as checked; they come in row_number order.
Result<std::vector<PastedRecipientInput>> read_import_session(AppState& state, const std::string& session_id) {
  auto db = state.db->lock();
  std::string status;
  LP_TRY_STATUS(db::read_found(*db, kImportSessionStatusSql, {session_id}, status));
  if (status != "completed") {
    return fail(AppError::conflict("only a completed import session can be used"));
  }
  LP_TRY(auto rows, db->prepare(kImportRowsSql));
  rows.bind(1, session_id);
  std::vector<PastedRecipientInput> recipients;
  for (;;) {
    LP_TRY(const bool more, rows.step());
    if (!more) return recipients;
    recipients.push_back({rows.column_text(0), rows.column_text(1), import_row_variables(rows.column_text(2))});
  }
}

// Encodes the ids as a JSON array for the listed scope's json_each parameter; duplicates pass
// through, and the scope's IN yields each contact once.
std::string contact_id_array(const std::vector<std::string>& ids) {
  json::JsonWriter w;
  w.begin_array();
  for (const std::string& id : ids) w.value(id);
  w.end_array();
  return std::move(w).take();
}

}  // namespace

AppError to_internal_error(std::string_view message) { return AppError::internal(std::string(message)); }

// An entityId that is absent or blank after Unicode trimming is refused; otherwise the trimmed
// text is returned, e.g. "  t1 " gives "t1".
Result<std::string> require_source_entity(const CampaignSourceInput& source) {
  const std::string_view id = source.entity_id ? trim_unicode(*source.entity_id) : std::string_view{};
  if (id.empty()) return fail(AppError::validation("the selected source requires an id"));
  return std::string(id);
}

Result<std::vector<AudienceRow>> resolve_pasted_recipients(AppState& state, std::string_view account_id,
                                                           const std::vector<PastedRecipientInput>& recipients) {
  // The count is checked before any look-up; 0 rows or 50,001 rows fail with the same paste
  // message, which is how an import session over the limit is refused.
  if (recipients.empty() || recipients.size() > kMaxAudienceRows) return fail(AppError::validation(kPasteCount));
  std::vector<AudienceRow> rows;
  rows.reserve(recipients.size());
  auto db = state.db->lock();
  for (const PastedRecipientInput& pasted : recipients) {
    // Only the look-up key is cleaned; the row keeps the destination as supplied, e.g. " (012)
    // 345-6789" is looked up as "0123456789".
    const std::string cleaned = consent::keep_phone_separators_out(trim_unicode(pasted.destination));
    LP_TRY(auto look_up, db->prepare_cached(kSuppressedSql));
    look_up->bind(1, account_id).bind(2, cleaned);
    LP_TRY_STATUS(look_up->step_row());
    AudienceRow row{.destination = pasted.destination,
                    .display_name = pasted.display_name,
                    .contact_id = std::nullopt,
                    .variables = {},
                    .suppressed = look_up->column_int64(0) != 0,
                    .consent = AudienceConsent::kUnknown};
    row.variables.reserve(pasted.variables.size() + 2);
    // Pasted variables go in first, so set_if_missing keeps a pasted display_name or phone and
    // only fills absent ones.
    for (const auto& [key, value] : pasted.variables) row.variables.set(key, value);
    row.variables.set_if_missing("display_name", pasted.display_name);
    row.variables.set_if_missing("phone", pasted.destination);
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<AudienceRow>> resolve_campaign_audience(AppState& state, std::string_view account_id,
                                                           const CampaignSourceInput& source) {
  const std::string& type = source.source_type;
  const CampaignFilters& filters = source.filters;
  if (type == "all_contacts") return select_contact_audience(state, ContactScope::kAll, {}, filters);
  if (type == "selected_contacts") {
    if (source.contact_ids.empty()) return fail(AppError::validation("select at least one contact"));
    return select_contact_audience(state, ContactScope::kListed, contact_id_array(source.contact_ids), filters);
  }
  if (type == "tag") {
    // With filter tags the tag entity is not needed: the source widens to all contacts and the
    // filters alone choose, so entityId is not read.
    if (!filters.tag_ids.empty()) return select_contact_audience(state, ContactScope::kAll, {}, filters);
    LP_TRY(const std::string tag_id, require_source_entity(source));
    return select_contact_audience(state, ContactScope::kTag, tag_id, filters);
  }
  if (type == "list") {
    LP_TRY(const std::string list_id, require_source_entity(source));
    return select_contact_audience(state, ContactScope::kList, list_id, filters);
  }
  if (type == "lead_source") {
    // Same rule as for tags: filter lead sources replace the lead source scope.
    if (!filters.lead_source_ids.empty()) return select_contact_audience(state, ContactScope::kAll, {}, filters);
    LP_TRY(const std::string source_id, require_source_entity(source));
    return select_contact_audience(state, ContactScope::kLeadSource, source_id, filters);
  }
  if (type == "paste") return resolve_pasted_recipients(state, account_id, source.pasted_recipients);
  if (type == "import_session") {
    LP_TRY(const std::string session_id, require_source_entity(source));
    LP_TRY(const std::vector<PastedRecipientInput> recipients, read_import_session(state, session_id));
    return resolve_pasted_recipients(state, account_id, recipients);
  }
  return fail(AppError::validation("unsupported campaign recipient source"));
}

}  // namespace lumapost::campaigns
