// The 26 standard columns of the contact files (the export and the import template), under their
// field-key names and in file order; custom fields follow them as "custom:" plus the field key.
#pragma once

#include <array>

namespace lumapost::contacts {

inline constexpr std::array<const char*, 26> kContactFileColumns = {
    "first_name",    "last_name",         "display_name",     "display_name_custom", "email",
    "phone",         "address",           "postcode",         "country_name",        "country_code",
    "company",       "job_title",         "birthday",         "language_name",       "language_code",
    "currency_code", "tax_number",        "lead_source",      "consent_state",       "notes",
    "contact_type",  "telegram_username", "telegram_user_id", "payment_terms_days",  "is_incomplete",
    "lifecycle_state"};

inline constexpr const char* kCustomColumnPrefix = "custom:";

}  // namespace lumapost::contacts
