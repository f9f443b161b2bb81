/*
 * Reads a 'local' contact's template variables from the database: the active custom keys, the
 * built-in values of one contact row, and that contact's active custom values. The row query
 * returns its columns in its own order, and kColumnOfKey maps each catalogue key to a column, so
 * the two must stay in step. read_contact_values fills the map from the row first, then adds one
 * entry for each custom value that custom_value_text can turn into text.
 */
#include "application/templates/contact_variables.h"

#include <cstddef>

namespace lumapost::templates {
namespace {

constexpr char kActiveCustomKeys[] =
    "SELECT field_key FROM contact_custom_field_definitions "
    "WHERE workspace_id = 'local' AND is_active = 1 ORDER BY sort_order, field_key LIMIT 100";
// phone is the raw value of one identifier: the primary first, then the earliest created, then the
// lowest id, or NULL when there is none. source_name is NULL when source_id matches no lead
// source.
constexpr char kContactRow[] =
    "SELECT c.first_name, c.last_name, c.display_name, c.company, c.job_title, c.email, c.customer_type, "
    "(SELECT raw_value FROM contact_identifiers "
    "WHERE contact_id = c.id ORDER BY is_primary DESC, created_at, id LIMIT 1), "
    "c.address, c.postal_code, c.country_name, c.preferred_language, c.birthday, c.currency_code, c.tax_number, "
    "c.consent_state, (SELECT name FROM lead_sources s WHERE s.id = c.source_id), c.contact_notes "
    "FROM contacts c WHERE c.id = ?1 AND c.workspace_id = 'local' "
    "AND c.archived_at IS NULL AND c.deleted_at IS NULL";
// The join gives each value its definition's key; values of inactive definitions are left out.
constexpr char kCustomValues[] =
    "SELECT d.field_key, v.value_json FROM contact_custom_field_values v "
    "JOIN contact_custom_field_definitions d ON d.id = v.field_definition_id "
    "WHERE v.contact_id = ?1 AND d.is_active = 1 ORDER BY d.sort_order, d.field_key LIMIT 100";

// For each built-in key in catalogue order, its column in kContactRow.
constexpr std::array<int, 18> kColumnOfKey = {0, 1, 2, 5, 7, 8, 9, 3, 4, 10, 11, 12, 6, 13, 14, 15, 16, 17};

}  // namespace

Result<std::vector<std::string>> read_known_variable_keys(db::Connection& db) {
  // The built-in keys are copied first, so they come before every custom key.
  std::vector<std::string> keys(kBuiltInContactKeys.begin(), kBuiltInContactKeys.end());
  LP_TRY(auto query, db.prepare(kActiveCustomKeys));
  for (;;) {
    LP_TRY(const bool more, query.step());
    if (!more) break;
    // A field with the key "vip" becomes "custom.vip".
    keys.push_back(std::string(kCustomKeyPrefix) + query.column_text(0));
  }
  return keys;
}

std::vector<std::pair<std::string, std::string>> contact_variable_values(const db::Statement& row) {
  std::vector<std::pair<std::string, std::string>> values;
  values.reserve(kBuiltInContactKeys.size());
  for (std::size_t i = 0; i < kBuiltInContactKeys.size(); ++i) {
    // For example, index 3, "email", reads column 5, and index 4, "phone", reads column 7, the
    // identifier subquery; a NULL gives "".
    values.emplace_back(std::string(kBuiltInContactKeys[i]), row.column_optional_text(kColumnOfKey[i]).value_or(""));
  }
  return values;
}

std::optional<std::string> custom_value_text(const json::Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // dump gives the number's JSON text, so an integer 3 becomes "3".
  if (value.is_number()) return value.dump();
  if (value.is_array()) {
    std::string joined;
    bool first = true;
    for (const json::Value& element : value) {
      // Skipped elements leave no separator, so ["a", 1, "b"] gives "a, b"; an array with no
      // strings gives an empty text, which still counts as a value.
      if (!element.is_string()) continue;
      if (!first) joined += ", ";
      joined += element.get_ref<const std::string&>();
      first = false;
    }
    return joined;
  }
  return std::nullopt;
}

Result<ContactValueMap> read_contact_values(db::Connection& db, std::string_view contact_id) {
  ContactValueMap values;
  {
    LP_TRY(auto contact, db.prepare(kContactRow));
    contact.bind(1, contact_id);
    LP_TRY(const bool found, contact.step());
    // Archived, trashed and other-workspace contacts are also NotFound, because the query filters
    // them out.
    if (!found) return fail(AppError::not_found());
    for (auto& [key, text] : contact_variable_values(contact)) values.insert_or_assign(key, std::move(text));
  }
  LP_TRY(auto custom, db.prepare(kCustomValues));
  custom.bind(1, contact_id);
  for (;;) {
    LP_TRY(const bool more, custom.step());
    if (!more) break;
    auto parsed = json::read_stored_json(custom.column_text(1));
    // One unreadable stored value fails the whole read instead of being skipped.
    if (!parsed) return fail(AppError::internal(parsed.error()));
    // Null and object values add no entry, so that custom key has no value.
    if (auto text = custom_value_text(*parsed)) {
      values.insert_or_assign(std::string(kCustomKeyPrefix) + custom.column_text(0), std::move(*text));
    }
  }
  return values;
}

}  // namespace lumapost::templates
