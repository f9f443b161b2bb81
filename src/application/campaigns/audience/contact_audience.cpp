#include "application/campaigns/audience/contact_audience.h"

#include <unordered_map>

#include "application/app_state.h"
#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/audience/custom_value_text.h"
#include "application/campaigns/drafts/audience_filters.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::campaigns {
namespace {

// Columns 0 to 21: id, primary phone (a primary row first, then the earliest), the contact's
// fields, the lead source's name and the tag ids joined by U+001F.
#define LP_CONTACT_AUDIENCE_SELECT                                                                              \
  "SELECT c.id, coalesce((SELECT i.normalized_value FROM contact_identifiers i WHERE i.contact_id = c.id "      \
  "AND i.identifier_type = 'phone' ORDER BY i.is_primary DESC, i.created_at, i.id LIMIT 1), ''), "             \
  "c.display_name, c.first_name, c.last_name, coalesce(c.company, ''), c.consent_state, "                      \
  "coalesce(c.preferred_language, ''), coalesce(c.country_code, ''), coalesce(c.customer_type, ''), "          \
  "coalesce(c.source_id, ''), coalesce(c.job_title, ''), coalesce(c.email, ''), coalesce(c.address, ''), "     \
  "coalesce(c.postal_code, ''), coalesce(c.country_name, ''), coalesce(c.birthday, ''), c.currency_code, "     \
  "coalesce(c.tax_number, ''), coalesce(c.contact_notes, ''), "                                                \
  "coalesce((SELECT s.name FROM lead_sources s WHERE s.id = c.source_id), ''), "                               \
  "coalesce((SELECT group_concat(ct.tag_id, char(31)) FROM contact_tags ct WHERE ct.contact_id = c.id), '') " \
  "FROM contacts c WHERE c.workspace_id = 'local' AND c.archived_at IS NULL AND c.deleted_at IS NULL "

constexpr char kAllContactsSql[] = LP_CONTACT_AUDIENCE_SELECT "ORDER BY c.id";
constexpr char kListedContactsSql[] =
    LP_CONTACT_AUDIENCE_SELECT "AND c.id IN (SELECT value FROM json_each(?1)) ORDER BY c.id";
constexpr char kTagContactsSql[] =
    LP_CONTACT_AUDIENCE_SELECT "AND c.id IN (SELECT contact_id FROM contact_tags WHERE tag_id = ?1) ORDER BY c.id";
constexpr char kListContactsSql[] = LP_CONTACT_AUDIENCE_SELECT
    "AND c.id IN (SELECT contact_id FROM customer_list_members WHERE list_id = ?1) ORDER BY c.id";
constexpr char kLeadSourceContactsSql[] = LP_CONTACT_AUDIENCE_SELECT "AND c.source_id = ?1 ORDER BY c.id";
#undef LP_CONTACT_AUDIENCE_SELECT

constexpr char kCustomValuesSql[] =
    "SELECT v.contact_id, d.field_key, v.value_json FROM contact_custom_field_values v "
    "JOIN contact_custom_field_definitions d ON d.id = v.field_definition_id "
    "WHERE d.workspace_id = 'local' AND d.is_active = 1 AND v.contact_id IN (SELECT value FROM json_each(?1)) "
    "ORDER BY v.contact_id, d.sort_order, d.field_key";

constexpr char kTooMany[] = "campaign sources are limited to 50,000 recipients";

const char* scope_sql(ContactScope scope) {
  switch (scope) {
    case ContactScope::kListed:
      return kListedContactsSql;
    case ContactScope::kTag:
      return kTagContactsSql;
    case ContactScope::kList:
      return kListContactsSql;
    case ContactScope::kLeadSource:
      return kLeadSourceContactsSql;
    case ContactScope::kAll:
      break;
  }
  return kAllContactsSql;
}

// Variable names of the contact columns 1 to 21 (column 6, the consent, is `consent_state`); the
// hidden filter keys repeat columns 7 to 10.
struct ColumnKey {
  int column;
  const char* key;
};
constexpr ColumnKey kColumnKeys[] = {
    {1, "phone"},        {2, "display_name"},      {3, "first_name"},     {4, "last_name"},
    {5, "company"},      {6, "consent_state"},     {7, "preferred_language"}, {7, "_language"},
    {8, "_country"},     {9, "customer_type"},     {9, "_customer_type"}, {10, "_source_id"},
    {11, "job_title"},   {12, "email"},            {13, "address"},       {14, "postal_code"},
    {15, "country_name"}, {16, "birthday"},        {17, "currency_code"}, {18, "tax_number"},
    {19, "notes"},       {20, "source_name"},      {21, "_tag_ids"},
};
constexpr std::size_t kContactKeys = std::size(kColumnKeys);

// One row of the contact statement as an audience row, without its custom values.
AudienceRow audience_contact_variables(const db::Statement& row) {
  AudienceRow out;
  out.contact_id = row.column_text(0);
  out.destination = row.column_text(1);
  out.display_name = row.column_text(2);
  out.consent = read_audience_consent(row.column_text(6));
  out.variables.reserve(kContactKeys + 5);
  for (const ColumnKey& k : kColumnKeys) out.variables.set(k.key, row.column_text(k.column));
  return out;
}

std::string id_array(const std::vector<AudienceRow>& rows) {
  json::JsonWriter w;
  w.begin_array();
  for (const AudienceRow& row : rows) w.value(*row.contact_id);
  w.end_array();
  return std::move(w).take();
}

Status attach_custom_values(db::Connection& db, std::vector<AudienceRow>& rows) {
  std::unordered_map<std::string_view, std::size_t> position;
  position.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) position.emplace(*rows[i].contact_id, i);
  LP_TRY(auto select, db.prepare(kCustomValuesSql));
  select.bind(1, id_array(rows));
  for (;;) {
    LP_TRY(const bool more, select.step());
    if (!more) return {};
    const auto at = position.find(select.column_text(0));
    if (at == position.end()) continue;
    auto text = custom_value_text(select.column_text(2));
    if (!text) return fail(to_internal_error(text.error()));
    if (*text) rows[at->second].variables.set("custom." + select.column_text(1), std::move(**text));
  }
}

}  // namespace

Result<std::vector<AudienceRow>> select_contact_audience(AppState& state, ContactScope scope,
                                                         const std::string& parameter,
                                                         const CampaignFilters& filters) {
  std::vector<AudienceRow> rows;
  auto db = state.db->lock();
  LP_TRY(auto select, db->prepare(scope_sql(scope)));
  if (scope != ContactScope::kAll) select.bind(1, parameter);
  for (;;) {
    LP_TRY(const bool more, select.step());
    if (!more) break;
    // The filters read only the contact's own columns, so they run as rows arrive: the custom
    // values are then read for the kept rows alone, and a source over the cap stops early.
    AudienceRow row = audience_contact_variables(select);
    if (!match_audience_filters(consent_name(row.consent), row.variables, filters)) continue;
    if (rows.size() == kMaxAudienceRows) return fail(AppError::validation(kTooMany));
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return rows;
  LP_TRY_STATUS(attach_custom_values(*db, rows));
  return rows;
}

}  // namespace lumapost::campaigns
