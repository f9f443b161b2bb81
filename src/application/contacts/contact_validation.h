// Field validation and normalisation of a contact typed in the editor. The limits, the e-mail
// form and the display-name fallback are those of the import normaliser, so a contact made by hand
// and an imported one obey the same rules.
//
// Thread-safety: pure functions (the clock only gives today's date).
#pragma once

#include <optional>
#include <string>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"

namespace lumapost::contacts {

// The column values of one contact, ready to store. Blank optional texts are nullopt; `phone` is
// the trimmed phone as entered, `country_code` upper-cased, `language_code` lower-cased and
// `source_id` left to the lead-source check.
struct ContactFields : ContactDetails {
  std::optional<std::string> phone_normalized;  // "+" and digits
  std::optional<std::string> calling_code;      // digits without "+"
  bool is_incomplete = false;
};

// Validates `input` (lead source and custom values are checked elsewhere, against the database).
// Failures are Validation errors naming the field, e.g. "company is too long", "invalid e-mail
// address", "invalid birthday", "birthday is in the future", "invalid country",
// "invalid currency code", "invalid consent state", or a normalize_phone detail. A text holding a
// control character (U+0000 to U+001F) fails with "<field> contains a control character"; only
// the multi-line notes and address may hold tabs and line breaks.
// The display name: when `displayNameCustom` is set, the trimmed `displayName` (blank falls back
// as below); otherwise first and last name joined by one blank, else the e-mail, else the phone,
// else "Unnamed contact".
[[nodiscard]] Result<ContactFields> validate_contact_input(const CreateContactInput& input, const Clock& clock);

// Validation "invalid identifier" unless `id` is 1 to 100 bytes and not blank after trimming.
[[nodiscard]] Status check_identifier(const std::string& id);

// True when `email` has at most 254 characters, exactly one "@", a non-empty local part and a
// domain holding a ".".
bool is_valid_email(const std::string& email);

// True when `text` is an existing date written YYYY-MM-DD.
bool is_calendar_date(const std::string& text);

}  // namespace lumapost::contacts
