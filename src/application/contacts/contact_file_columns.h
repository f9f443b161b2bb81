// The 26 standard columns of the contact files (the export and the import template), under their
// field-key names and in file order; custom fields follow them as "custom:" plus the field key.
#pragma once

#include <array>

namespace lumapost::contacts {

// F(name, value): a column's header name and the SQL expression, over `contacts c`, the export
// reads its cells from.
#define LP_CONTACT_FILE_COLUMNS(F)                                                                   \
  F("first_name", "c.first_name")                                                                    \
  F("last_name", "c.last_name")                                                                      \
  F("display_name", "c.display_name")                                                                \
  F("display_name_custom", "CASE c.display_name_custom WHEN 0 THEN 'false' ELSE 'true' END")         \
  F("email", "c.email")                                                                              \
  F("phone", "(SELECT i.normalized_value FROM contact_identifiers i WHERE i.contact_id = c.id "      \
             "AND i.identifier_type = 'phone' ORDER BY i.is_primary DESC, i.created_at, i.id LIMIT 1)") \
  F("address", "c.address")                                                                          \
  F("postcode", "c.postal_code")                                                                     \
  F("country_name", "c.country_name")                                                                \
  F("country_code", "c.country_iso_code")                                                            \
  F("company", "c.company")                                                                          \
  F("job_title", "c.job_title")                                                                      \
  F("birthday", "c.birthday")                                                                        \
  F("language_name", "c.preferred_language")                                                         \
  F("language_code", "c.language_code")                                                              \
  F("currency_code", "c.currency_code")                                                              \
  F("tax_number", "c.tax_number")                                                                    \
  F("lead_source", "(SELECT s.name FROM lead_sources s WHERE s.id = c.source_id)")                   \
  F("consent_state", "c.consent_state")                                                              \
  F("notes", "c.contact_notes")                                                                      \
  F("contact_type", "c.customer_type")                                                               \
  F("telegram_username", "c.portable_telegram_username")                                             \
  F("telegram_user_id", "c.portable_telegram_user_id")                                               \
  F("payment_terms_days", "c.portable_payment_terms_days")                                           \
  F("is_incomplete", "CASE c.is_incomplete WHEN 0 THEN 'false' ELSE 'true' END")                     \
  F("lifecycle_state", "CASE WHEN c.deleted_at IS NOT NULL THEN 'deleted' WHEN c.archived_at IS NOT NULL " \
                       "THEN 'archived' ELSE 'active' END")

// Keeps only the header name of each column and drops its SQL expression; the trailing comma lets
// the expanded macro form a brace list. It is undefined right after use so the helper name does
// not reach any file that includes this header.
#define LP_CONTACT_FILE_COLUMN_NAME(name, value) name,
// The array's size is deduced from the expanded list, so adding or removing a column in the macro
// updates it with no count to keep in step. Index order is macro order, which is the file's column
// order. The element type is given explicitly because string literals of different lengths have
// different array types and could not be deduced as one type.
inline constexpr auto kContactFileColumns =
    std::to_array<const char*>({LP_CONTACT_FILE_COLUMNS(LP_CONTACT_FILE_COLUMN_NAME)});
#undef LP_CONTACT_FILE_COLUMN_NAME

// Joined with a field key to name a custom column: for example, key "vip" gives the header
// "custom:vip". It differs from the "custom." prefix (with a dot) that ContactFilter expects in
// filterField, so the two must not be swapped.
inline constexpr const char* kCustomColumnPrefix = "custom:";

}  // namespace lumapost::contacts
