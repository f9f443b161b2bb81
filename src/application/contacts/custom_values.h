// Typed custom field values of one contact, stored as JSON text in contact_custom_field_values.
//
// Value forms by field type: text -> JSON string; number -> JSON number; boolean -> true/false;
// date -> "YYYY-MM-DD" string of an existing date; single_select -> one of the options;
// multi_select -> array of distinct options. A null value removes the stored value. Values of
// inactive fields are accepted, so an editor re-saving a contact never fails on a retired field.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <string>
#include <vector>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// Validation "custom field value has the wrong type for <key>" when `value` does not fit the
// field's type; "unknown custom field" for a definition not in 'local'; "custom field given twice".
[[nodiscard]] Status check_custom_values(db::Connection& db, const std::vector<ContactCustomValueInput>& values);

// Writes the listed values of `contact_id` (others stay). Call check_custom_values first.
[[nodiscard]] Status store_custom_values(db::Connection& db, const std::string& contact_id,
                                         const std::vector<ContactCustomValueInput>& values, std::int64_t now);

// Returns true when `value` is a valid value for a field of `definition`.
bool fits_custom_field(const CustomFieldDefinition& definition, const nlohmann::json& value);

}  // namespace lumapost::contacts
