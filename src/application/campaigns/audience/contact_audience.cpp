#include "application/campaigns/audience/contact_audience.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <string_view>

#include "application/app_state.h"
#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/audience/custom_value_text.h"
#include "application/campaigns/drafts/audience_filters.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::campaigns {
namespace {

// The active contacts of the workspace, narrowed by a scope clause below (?1 its parameter).
#define LP_ACTIVE_CONTACTS \
  "FROM contacts c WHERE c.workspace_id = 'local' AND c.archived_at IS NULL AND c.deleted_at IS NULL "
#define LP_TAG_IDS_OF_CONTACT \
  "coalesce((SELECT group_concat(ct.tag_id, char(31)) FROM contact_tags ct WHERE ct.contact_id = c.id), '')"
#define LP_LISTED_SCOPE "AND c.id IN (SELECT value FROM json_each(?1)) "
#define LP_TAG_SCOPE "AND c.id IN (SELECT contact_id FROM contact_tags WHERE tag_id = ?1) "
#define LP_LIST_SCOPE "AND c.id IN (SELECT contact_id FROM customer_list_members WHERE list_id = ?1) "
#define LP_LEAD_SOURCE_SCOPE "AND c.source_id = ?1 "

// Columns 0 to 21: id, primary phone (a primary row first, then the earliest), the contact's
// fields, the lead source's name and the tag ids joined by U+001F.
#define LP_CONTACT_AUDIENCE_SELECT                                                                         \
  "SELECT c.id, coalesce((SELECT i.normalized_value FROM contact_identifiers i WHERE i.contact_id = c.id " \
  "AND i.identifier_type = 'phone' ORDER BY i.is_primary DESC, i.created_at, i.id LIMIT 1), ''), "         \
  "c.display_name, c.first_name, c.last_name, coalesce(c.company, ''), c.consent_state, "                  \
  "coalesce(c.preferred_language, ''), coalesce(c.country_code, ''), coalesce(c.customer_type, ''), "      \
  "coalesce(c.source_id, ''), coalesce(c.job_title, ''), coalesce(c.email, ''), coalesce(c.address, ''), " \
  "coalesce(c.postal_code, ''), coalesce(c.country_name, ''), coalesce(c.birthday, ''), c.currency_code, " \
  "coalesce(c.tax_number, ''), coalesce(c.contact_notes, ''), "                                            \
  "coalesce((SELECT s.name FROM lead_sources s WHERE s.id = c.source_id), ''), " LP_TAG_IDS_OF_CONTACT     \
  " " LP_ACTIVE_CONTACTS

// Only what the filters read: id, consent, language, country, customer type, lead source and,
// when ?2 is true, the tag ids as in the full statement (the subquery is the costly part).
#define LP_CONTACT_FILTER_SELECT                                                                       \
  "SELECT c.id, c.consent_state, coalesce(c.preferred_language, ''), coalesce(c.country_code, ''), "   \
  "coalesce(c.customer_type, ''), coalesce(c.source_id, ''), CASE WHEN ?2 THEN " LP_TAG_IDS_OF_CONTACT \
  " ELSE '' END " LP_ACTIVE_CONTACTS

constexpr char kAllContactsSql[] = LP_CONTACT_AUDIENCE_SELECT "ORDER BY c.id";
constexpr char kListedContactsSql[] = LP_CONTACT_AUDIENCE_SELECT LP_LISTED_SCOPE "ORDER BY c.id";
constexpr char kTagContactsSql[] = LP_CONTACT_AUDIENCE_SELECT LP_TAG_SCOPE "ORDER BY c.id";
constexpr char kListContactsSql[] = LP_CONTACT_AUDIENCE_SELECT LP_LIST_SCOPE "ORDER BY c.id";
constexpr char kLeadSourceContactsSql[] = LP_CONTACT_AUDIENCE_SELECT LP_LEAD_SOURCE_SCOPE "ORDER BY c.id";

constexpr char kAllFilterSql[] = LP_CONTACT_FILTER_SELECT "ORDER BY c.id";
constexpr char kListedFilterSql[] = LP_CONTACT_FILTER_SELECT LP_LISTED_SCOPE "ORDER BY c.id";
constexpr char kTagFilterSql[] = LP_CONTACT_FILTER_SELECT LP_TAG_SCOPE "ORDER BY c.id";
constexpr char kListFilterSql[] = LP_CONTACT_FILTER_SELECT LP_LIST_SCOPE "ORDER BY c.id";
constexpr char kLeadSourceFilterSql[] = LP_CONTACT_FILTER_SELECT LP_LEAD_SOURCE_SCOPE "ORDER BY c.id";
#undef LP_CONTACT_FILTER_SELECT
#undef LP_CONTACT_AUDIENCE_SELECT
#undef LP_LEAD_SOURCE_SCOPE
#undef LP_LIST_SCOPE
#undef LP_TAG_SCOPE
#undef LP_LISTED_SCOPE
#undef LP_TAG_IDS_OF_CONTACT
#undef LP_ACTIVE_CONTACTS

constexpr char kCustomValuesSql[] =
    "SELECT v.contact_id, d.field_key, v.value_json FROM contact_custom_field_values v "
    "JOIN contact_custom_field_definitions d ON d.id = v.field_definition_id "
    "WHERE d.workspace_id = 'local' AND d.is_active = 1 AND v.contact_id IN (SELECT value FROM json_each(?1)) "
    "ORDER BY v.contact_id, d.sort_order, d.field_key";

constexpr char kTooMany[] = "campaign sources are limited to 50,000 recipients";

struct ScopeSql {
  const char* contacts;
  const char* filter;
};

ScopeSql scope_sql(ContactScope scope) {
  switch (scope) {
    case ContactScope::kListed:
      return {kListedContactsSql, kListedFilterSql};
    case ContactScope::kTag:
      return {kTagContactsSql, kTagFilterSql};
    case ContactScope::kList:
      return {kListContactsSql, kListFilterSql};
    case ContactScope::kLeadSource:
      return {kLeadSourceContactsSql, kLeadSourceFilterSql};
    case ContactScope::kAll:
      break;
  }
  return {kAllContactsSql, kAllFilterSql};
}

// Any filter at all sends the source through the narrowing pass; an empty set passes every row.
bool has_filters(const CampaignFilters& filters) { return filters != CampaignFilters{}; }

// Variable names of the contact columns 1 to 21 (column 6, the consent, is `consent_state`); the
// hidden filter keys repeat columns 7 to 10. In key order: every contact row refers to this one
// table for its keys.
constexpr std::string_view kContactKeys[] = {
    "_country",     "_customer_type", "_language",          "_source_id",   "_tag_ids",      "address",
    "birthday",     "company",        "consent_state",      "country_name", "currency_code", "customer_type",
    "display_name", "email",          "first_name",         "job_title",    "last_name",     "notes",
    "phone",        "postal_code",    "preferred_language", "source_name",  "tax_number",
};
constexpr int kContactKeyColumns[] = {8, 9, 7, 10, 21, 13, 16, 5, 6, 15, 17, 9, 2, 12, 3, 11, 4, 19, 1, 14, 7, 20, 18};
static_assert(std::size(kContactKeys) == std::size(kContactKeyColumns));
static_assert(std::ranges::is_sorted(kContactKeys));

constexpr char kActiveFieldCountSql[] =
    "SELECT count(*) FROM contact_custom_field_definitions WHERE workspace_id = 'local' AND is_active = 1";

// One row of the contact statement as an audience row, with room for `custom_fields` values.
AudienceRow audience_contact_variables(const db::Statement& row, std::size_t custom_fields) {
  AudienceRow out{.destination = row.column_text(1),
                  .display_name = row.column_text(2),
                  .contact_id = row.column_text(0),
                  .variables = AudienceVariables(kContactKeys),
                  .suppressed = false,
                  .consent = read_audience_consent(row.column_text(6))};
  for (std::size_t i = 0; i < std::size(kContactKeyColumns); ++i) {
    out.variables.fixed_value(i) = row.column_text(kContactKeyColumns[i]);
  }
  out.variables.reserve(custom_fields);
  return out;
}

template <typename Ids>
std::string id_array(const Ids& ids) {
  json::JsonWriter w;
  w.begin_array();
  for (const auto& id : ids) w.value(id);
  w.end_array();
  return std::move(w).take();
}

// The ids, in id order, of the rows of `scope` that pass `filters`: the filters read only the
// contact's own columns, so the full rows are then built for these alone. Fails with kTooMany as
// soon as a 50,001st row passes.
Result<std::vector<std::string>> filtered_contact_ids(db::Connection& db, ContactScope scope,
                                                      const std::string& parameter, const CampaignFilters& filters) {
  LP_TRY(auto select, db.prepare(scope_sql(scope).filter));
  if (scope != ContactScope::kAll) select.bind(1, parameter);
  select.bind(2, !filters.tag_ids.empty());
  // One set of variables reused for every row: only the hidden filter keys, which the full row
  // carries with the same values.
  AudienceVariables fields;
  std::vector<std::string> ids;
  for (;;) {
    LP_TRY(const bool more, select.step());
    if (!more) return ids;
    fields.assign(kLanguageVariable, select.column_text(2));
    fields.assign(kCountryVariable, select.column_text(3));
    fields.assign(kCustomerTypeVariable, select.column_text(4));
    fields.assign(kSourceIdVariable, select.column_text(5));
    fields.assign(kTagIdsVariable, select.column_text(6));
    if (!match_audience_filters(select.column_text(1), fields, filters)) continue;
    if (ids.size() == kMaxAudienceRows) return fail(AppError::validation(kTooMany));
    ids.push_back(select.column_text(0));
  }
}

// `parameter` is ?1 of `sql`, absent for the statement over all contacts.
Result<std::vector<AudienceRow>> read_contact_rows(db::Connection& db, const char* sql,
                                                   std::optional<std::string_view> parameter,
                                                   std::size_t expected_rows) {
  LP_TRY(auto count, db.prepare(kActiveFieldCountSql));
  LP_TRY_STATUS(count.step_row());
  const auto custom_fields = static_cast<std::size_t>(count.column_int64(0));
  LP_TRY(auto select, db.prepare(sql));
  if (parameter) select.bind(1, *parameter);
  std::vector<AudienceRow> rows;
  rows.reserve(expected_rows);
  for (;;) {
    LP_TRY(const bool more, select.step());
    if (!more) return rows;
    if (rows.size() == kMaxAudienceRows) return fail(AppError::validation(kTooMany));
    rows.push_back(audience_contact_variables(select, custom_fields));
  }
}

// The custom values come in contact id order, as the rows do, so each finds its row by walking
// forward; a value of a contact not among the rows is skipped.
Status attach_custom_values(db::Connection& db, std::vector<AudienceRow>& rows) {
  LP_TRY(auto select, db.prepare(kCustomValuesSql));
  select.bind(
      1,
      id_array(rows | std::views::transform([](const AudienceRow& r) -> const std::string& { return *r.contact_id; })));
  auto at = rows.begin();
  for (;;) {
    LP_TRY(const bool more, select.step());
    if (!more) return {};
    const std::string contact_id = select.column_text(0);
    at = std::ranges::lower_bound(at, rows.end(), contact_id, {},
                                  [](const AudienceRow& r) -> const std::string& { return *r.contact_id; });
    if (at == rows.end()) return {};
    if (*at->contact_id != contact_id) continue;
    auto text = custom_value_text(select.column_text(2));
    if (!text) return fail(to_internal_error(text.error()));
    if (*text) at->variables.set("custom." + select.column_text(1), std::move(**text));
  }
}

}  // namespace

Result<std::vector<AudienceRow>> select_contact_audience(AppState& state, ContactScope scope,
                                                         const std::string& parameter, const CampaignFilters& filters) {
  auto db = state.db->lock();
  std::vector<AudienceRow> rows;
  if (has_filters(filters)) {
    LP_TRY(const std::vector<std::string> ids, filtered_contact_ids(*db, scope, parameter, filters));
    if (ids.empty()) return rows;
    LP_TRY(rows, read_contact_rows(*db, kListedContactsSql, id_array(ids), ids.size()));
  } else {
    const auto bound = scope == ContactScope::kAll ? std::nullopt : std::optional<std::string_view>(parameter);
    LP_TRY(rows, read_contact_rows(*db, scope_sql(scope).contacts, bound, 0));
  }
  if (rows.empty()) return rows;
  LP_TRY_STATUS(attach_custom_values(*db, rows));
  return rows;
}

}  // namespace lumapost::campaigns
