// The contact variables a template body may use: 18 built-in keys that every contact fills, and
// "custom." followed by the key of each active custom field. Values are taken as stored (no
// trimming, no formatting); a NULL column gives the empty text.
//
// Thread-safety: functions taking a Connection assume the caller holds the database lock; the
// rest are pure.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::templates {

// Key to text; a key without an entry has no value.
using ContactValueMap = std::map<std::string, std::string, std::less<>>;

// The built-in keys in their catalogue order.
inline constexpr std::array<std::string_view, 18> kBuiltInContactKeys = {
    "first_name", "last_name",    "display_name",       "email",    "phone",         "address",
    "postal_code", "company",     "job_title",          "country_name", "preferred_language", "birthday",
    "customer_type", "currency_code", "tax_number",     "consent_state", "source_name", "notes"};

inline constexpr std::string_view kCustomKeyPrefix = "custom.";

// The built-in keys and "custom." + the key of each active custom field of 'local' (the first
// 100 by sort order, then key), built-in keys first.
[[nodiscard]] Result<std::vector<std::string>> read_known_variable_keys(db::Connection& db);

// The 18 built-in entries, in catalogue order, of the current row of the contact query.
std::vector<std::pair<std::string, std::string>> contact_variable_values(const db::Statement& row);

// The text a stored custom value gives: a string as it is, true/false, a number in its JSON form,
// the string elements of an array joined by ", " (others left out); none for null and objects.
std::optional<std::string> custom_value_text(const json::Value& value);

// The value map of the contact `contact_id` of 'local' that is neither archived nor in the
// trash: its 18 built-in entries and one "custom." entry for each active custom value that gives
// a text. NotFound when there is no such contact; Internal with the reader's message for a
// stored custom value that is not JSON.
[[nodiscard]] Result<ContactValueMap> read_contact_values(db::Connection& db, std::string_view contact_id);

}  // namespace lumapost::templates
