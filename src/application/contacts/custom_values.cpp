/*
 * Checks custom field values against their definitions and writes them for one contact.
 * check_custom_values looks up each definition by id, inactive ones included, and runs
 * fits_custom_field on the value. store_custom_values then upserts or deletes one row per listed
 * value without checking again, so it relies on being called after the check.
 */
#include "application/contacts/custom_values.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "application/contacts/contact_validation.h"
#include "application/contacts/custom_fields.h"

namespace lumapost::contacts {
namespace {

// An exact, case-sensitive match against the stored options; a non-string never matches.
bool is_option(const CustomFieldDefinition& definition, const nlohmann::json& value) {
  return value.is_string() && std::ranges::find(definition.options, value.get<std::string>()) != definition.options.end();
}

}  // namespace

bool fits_custom_field(const CustomFieldDefinition& definition, const nlohmann::json& value) {
  const std::string& type = definition.field_type;
  // Null fits every type because it means the stored value is removed.
  if (value.is_null()) return true;
  if (type == "text") return value.is_string();
  // Integers and floats both pass; NaN and infinities are refused.
  if (type == "number") return value.is_number() && std::isfinite(value.get<double>());
  if (type == "boolean") return value.is_boolean();
  if (type == "date") return value.is_string() && is_calendar_date(value.get<std::string>());
  if (type == "single_select") return is_option(definition, value);
  if (type == "multi_select") {
    if (!value.is_array()) return false;
    std::set<std::string> seen;
    for (const auto& item : value) {
      // Each item must be an option and appear only once: ["a","b"] fits, ["a","a"] fails on the
      // second "a", and an empty array fits.
      if (!is_option(definition, item) || !seen.insert(item.get<std::string>()).second) return false;
    }
    return true;
  }
  // A type outside the six known ones fits no value.
  return false;
}

Status check_custom_values(db::Connection& db, const std::vector<ContactCustomValueInput>& values) {
  std::set<std::string> seen;
  for (const auto& value : values) {
    LP_TRY_STATUS(check_identifier(value.field_definition_id));
    // The repeat check runs before the lookup, so a doubled id fails even when it is unknown.
    if (!seen.insert(value.field_definition_id).second) return fail(AppError::validation("custom field given twice"));
    auto definition = get_custom_field_definition(db, value.field_definition_id);
    // NotFound becomes a validation error naming the field as unknown; any other lookup error is
    // returned unchanged.
    if (!definition && definition.error().kind() == ErrorKind::kNotFound) {
      return fail(AppError::validation("unknown custom field"));
    }
    if (!definition) return fail(definition.error());
    if (!fits_custom_field(*definition, value.value)) {
      return fail(AppError::validation("custom field value has the wrong type for " + definition->field_key));
    }
  }
  return {};
}

Status store_custom_values(db::Connection& db, const std::string& contact_id,
                           const std::vector<ContactCustomValueInput>& values, std::int64_t now) {
  // Both statements are prepared once and reset before each rebinding.
  LP_TRY(auto upsert, db.prepare("INSERT INTO contact_custom_field_values(contact_id, field_definition_id, value_json, "
                                 "updated_at) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(contact_id, field_definition_id) "
                                 "DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at"));
  LP_TRY(auto remove, db.prepare("DELETE FROM contact_custom_field_values WHERE contact_id = ?1 "
                                 "AND field_definition_id = ?2"));
  for (const auto& value : values) {
    // A null deletes the (contact, field) row, so a null for a field with no stored value removes
    // nothing.
    if (value.value.is_null()) {
      remove.reset();
      remove.bind(1, contact_id).bind(2, value.field_definition_id);
      LP_TRY_STATUS(remove.run());
      continue;
    }
    // On the unique (contact, field) pair the upsert replaces value_json and updated_at instead of
    // failing.
    upsert.reset();
    upsert.bind(1, contact_id).bind(2, value.field_definition_id);
    upsert.bind(3, value.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).bind(4, now);
    LP_TRY_STATUS(upsert.run());
  }
  return {};
}

}  // namespace lumapost::contacts
