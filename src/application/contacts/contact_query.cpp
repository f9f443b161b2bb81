#include "application/contacts/contact_query.h"

#include <algorithm>
#include <array>
#include <utility>

#include "application/contacts/contact_validation.h"
#include "application/contacts/search_terms.h"
#include "application/contacts/text_rules.h"

namespace lumapost::contacts {
namespace {

// ContactRecord member names that filterField may name, with their columns.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kFilterColumns = {{
    {"firstName", "c.first_name"},
    {"lastName", "c.last_name"},
    {"displayName", "c.display_name"},
    {"company", "c.company"},
    {"jobTitle", "c.job_title"},
    {"email", "c.email"},
    {"address", "c.address"},
    {"postalCode", "c.postal_code"},
    {"countryName", "c.country_name"},
    {"countryCode", "c.country_iso_code"},
    {"sourceId", "c.source_id"},
    {"preferredLanguage", "c.preferred_language"},
    {"languageCode", "c.language_code"},
    {"birthday", "c.birthday"},
    {"customerType", "c.customer_type"},
    {"currencyCode", "c.currency_code"},
    {"taxNumber", "c.tax_number"},
    {"consentState", "c.consent_state"},
}};

constexpr std::string_view kCustomPrefix = "custom.";

// A custom value equals the filter text when it is that string, the number or boolean written
// that way, or an array (multi-select) holding that string.
constexpr const char* kCustomFilter =
    " AND EXISTS (SELECT 1 FROM contact_custom_field_values v JOIN contact_custom_field_definitions d "
    "ON d.id = v.field_definition_id WHERE v.contact_id = c.id AND d.workspace_id = 'local' AND d.field_key = ?5 "
    "AND ((json_type(v.value_json) = 'text' AND json_extract(v.value_json, '$') = ?4) "
    "OR (json_type(v.value_json) IN ('integer', 'real', 'true', 'false') AND v.value_json = ?4) "
    "OR (json_type(v.value_json) = 'array' AND EXISTS (SELECT 1 FROM json_each(v.value_json) e WHERE e.value = ?4))))";

constexpr const char* kFtsMatch =
    "c.id IN (SELECT entity_id FROM search_index WHERE search_index MATCH ?6 AND entity_type = 'contact')";
constexpr const char* kPhoneMatch =
    "c.id IN (SELECT contact_id FROM contact_identifiers WHERE identifier_type = 'phone' AND "
    "(raw_value LIKE ?7 ESCAPE '\\' OR normalized_value LIKE ?7 ESCAPE '\\' OR normalized_value LIKE ?8 ESCAPE '\\'))";
// search_index holds live contacts only, so archived and trashed ones are found by their names
// directly: every term must occur in the names, e-mail or job title.
constexpr const char* kNameMatch =
    "NOT EXISTS (SELECT 1 FROM json_each(?9) t WHERE (c.display_name || ' ' || c.first_name || ' ' || c.last_name "
    "|| ' ' || coalesce(c.email, '') || ' ' || coalesce(c.job_title, '')) NOT LIKE t.value ESCAPE '\\')";

bool is_given(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return digits;
}

Result<std::string> order_for(const std::optional<std::string>& sort) {
  const std::string value = is_given(sort) ? *sort : "name_asc";
  if (value == "name_asc") return std::string("ORDER BY c.display_name COLLATE NOCASE, c.id");
  if (value == "name_desc") return std::string("ORDER BY c.display_name COLLATE NOCASE DESC, c.id DESC");
  if (value == "updated_desc") return std::string("ORDER BY c.updated_at DESC, c.id");
  if (value == "created_desc") return std::string("ORDER BY c.created_at DESC, c.id");
  return fail(AppError::validation("unsupported sort"));
}

}  // namespace

Result<ContactFilter> ContactFilter::from_query(const ContactQuery& query) {
  ContactFilter f;
  LP_TRY(f.order_by_, order_for(query.sort));
  f.where_ = "WHERE c.workspace_id = 'local'";
  const std::string lifecycle = is_given(query.lifecycle_state) ? *query.lifecycle_state : "all";
  if (lifecycle == "active") {
    f.where_ += " AND c.archived_at IS NULL AND c.deleted_at IS NULL";
  } else if (lifecycle == "archived") {
    f.where_ += " AND c.archived_at IS NOT NULL AND c.deleted_at IS NULL";
  } else if (lifecycle == "trash") {
    f.where_ += " AND c.deleted_at IS NOT NULL";
  } else if (lifecycle != "all") {
    return fail(AppError::validation("unsupported lifecycle state"));
  }
  if (is_given(query.consent_state)) {
    const std::string& s = *query.consent_state;
    if (s != "unknown" && s != "opted_in" && s != "opted_out") return fail(AppError::validation("invalid consent state"));
    f.consent_ = s;
    f.where_ += " AND c.consent_state = ?1";
  }
  if (is_given(query.country_calling_code)) {
    f.calling_code_ = query.country_calling_code->starts_with('+') ? query.country_calling_code->substr(1)
                                                                    : *query.country_calling_code;
    f.where_ += " AND c.country_code = ?2";
  }
  if (is_given(query.source_id)) {
    LP_TRY_STATUS(check_identifier(*query.source_id));
    f.source_id_ = query.source_id;
    f.where_ += " AND c.source_id = ?3";
  }
  if (is_given(query.filter_field) != query.filter_value.has_value()) {
    return fail(AppError::validation("filter field and value go together"));
  }
  if (is_given(query.filter_field)) {
    const std::string& field = *query.filter_field;
    f.filter_value_ = query.filter_value;
    if (field.starts_with(kCustomPrefix) && field.size() > kCustomPrefix.size()) {
      f.custom_key_ = field.substr(kCustomPrefix.size());
      f.where_ += kCustomFilter;
    } else {
      const auto* found = std::ranges::find_if(kFilterColumns, [&](const auto& entry) { return entry.first == field; });
      if (found == kFilterColumns.end()) return fail(AppError::validation("unsupported filter field"));
      f.where_ += " AND " + std::string(found->second) + " = ?4";
    }
  }
  const auto terms = split_search_terms(query.search.value_or(""));
  if (!terms.empty()) {
    std::string any;
    const auto add = [&](const char* fragment) { any += (any.empty() ? "" : " OR ") + std::string(fragment); };
    if (lifecycle == "active" || lifecycle == "all") {
      f.fts_query_ = fts_prefix_query(terms);
      add(kFtsMatch);
    }
    // Phone rows hold only digits and phone punctuation, so only a search with digits can match.
    const std::string whole = trim_text(*query.search);
    if (!digits_of(whole).empty()) {
      f.phone_pattern_ = like_contains_pattern(whole);
      f.digit_pattern_ = like_contains_pattern(digits_of(whole));
      add(kPhoneMatch);
    }
    if (lifecycle != "active") {
      auto patterns = nlohmann::json::array();
      for (const auto& term : terms) patterns.push_back(like_contains_pattern(term));
      f.name_patterns_ = patterns.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      const std::string names = lifecycle == "all" ? std::string("((c.archived_at IS NOT NULL OR c.deleted_at IS NOT NULL) AND ") + kNameMatch + ")"
                                                   : std::string(kNameMatch);
      add(names.c_str());
    }
    f.where_ += " AND (" + any + ")";
  }
  return f;
}

void ContactFilter::bind(db::Statement& statement) const {
  if (consent_) statement.bind(1, *consent_);
  if (calling_code_) statement.bind(2, *calling_code_);
  if (source_id_) statement.bind(3, *source_id_);
  if (filter_value_) statement.bind(4, *filter_value_);
  if (custom_key_) statement.bind(5, *custom_key_);
  if (fts_query_) statement.bind(6, *fts_query_);
  if (phone_pattern_) statement.bind(7, *phone_pattern_).bind(8, *digit_pattern_);
  if (name_patterns_) statement.bind(9, *name_patterns_);
}

}  // namespace lumapost::contacts
