/*
 * Turns an edited contact into checked, trimmed column values ready to store. Texts are trimmed,
 * blank optional texts become nullopt, lengths are counted in code points, control characters are
 * refused, and codes are case-folded and paired with their names. Each helper checks one kind of
 * field and returns a Validation error naming it. validate_contact_input runs them field by field
 * and stops at the first failure, then derives the display name and the incomplete mark from the
 * fields already validated.
 */
#include "application/contacts/contact_validation.h"

#include <chrono>

#include "application/contacts/phone.h"
#include "application/contacts/text_rules.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {
namespace {

using OptionalText = std::optional<std::string>;

// Which control characters a text may hold: none, or the three of line breaks and tabs.
enum class Lines { kSingle, kMulti };

// Validation "<field> contains a control character" for U+0000 to U+001F, bar tab, line feed
// and carriage return in a multi-line text: they would be stored and exported raw.
Status check_controls(std::string_view text, const char* field, Lines lines) {
  // Bytes are tested one at a time; UTF-8 lead and continuation bytes are all 0x80 or above, so
  // only the ASCII controls below 0x20 are caught.
  for (const unsigned char c : text) {
    if (c >= 0x20) continue;
    if (lines == Lines::kMulti && (c == '\t' || c == '\n' || c == '\r')) continue;
    return fail(AppError::validation(std::string(field) + " contains a control character"));
  }
  return {};
}

// Trimmed text, nullopt when blank, Validation "<field> is too long" above `limit` characters.
Result<OptionalText> limit_optional_text(const OptionalText& value, std::size_t limit, const char* field,
                                         Lines lines = Lines::kSingle) {
  // Trimming comes before the length count, so surrounding blanks do not count toward `limit`.
  if (!value) return OptionalText{};
  std::string trimmed = trim_text(*value);
  if (trimmed.empty()) return OptionalText{};
  if (count_code_points(trimmed) > limit) return fail(AppError::validation(std::string(field) + " is too long"));
  LP_TRY_STATUS(check_controls(trimmed, field, lines));
  return OptionalText{std::move(trimmed)};
}

// Unlike the optional texts, a blank name stays an empty string; both names share the limit of 80
// code points.
Result<std::string> limit_name(const std::string& value, const char* field) {
  std::string trimmed = trim_text(value);
  if (count_code_points(trimmed) > 80) return fail(AppError::validation(std::string(field) + " is too long"));
  LP_TRY_STATUS(check_controls(trimmed, field, Lines::kSingle));
  return trimmed;
}

// A name with its two-letter code: both or neither, the code two ASCII letters.
Status check_code_pair(const OptionalText& name, OptionalText& code, const char* invalid_detail) {
  // By this point limit_optional_text has allowed at most two code points, so this byte count
  // catches two non-ASCII letters: "éé" is two code points but four bytes.
  if (code && code->size() > 2) return fail(AppError::validation(invalid_detail));
  if (name.has_value() != code.has_value()) return fail(AppError::validation(invalid_detail));
  if (code && is_not_two_letter_code(*code)) return fail(AppError::validation(invalid_detail));
  return {};
}

// Reads fixed positions of a YYYY-MM-DD text without checking them, so callers must check its
// shape first. For "2024-02-30" it gives year 2024, month 2, day 30, and that date is not ok().
std::chrono::year_month_day parse_date(const std::string& text) {
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  return std::chrono::year_month_day{std::chrono::year{number(0, 4)}, std::chrono::month(number(5, 2)),
                                     std::chrono::day(number(8, 2))};
}

Status check_birthday(const OptionalText& birthday, const Clock& clock) {
  if (!birthday) return {};
  if (!is_calendar_date(*birthday)) return fail(AppError::validation("invalid birthday"));
  // Today is the UTC date of the clock's milliseconds; a birthday equal to today passes, and only
  // a later one fails.
  const auto today = std::chrono::year_month_day{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_time<std::chrono::milliseconds>(
          std::chrono::milliseconds(clock.now_ms())))};
  if (parse_date(*birthday) > today) return fail(AppError::validation("birthday is in the future"));
  return {};
}

bool is_three_ascii_letters(const std::string& text) {
  if (text.size() != 3) return false;
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

std::string fallback_display_name(const ContactFields& fields) {
  std::string composed = trim_text(fields.first_name + " " + fields.last_name);
  if (!composed.empty()) return composed;
  if (fields.email) return *fields.email;
  if (fields.phone_normalized) return *fields.phone_normalized;
  return "Unnamed contact";
}

}  // namespace

Status check_identifier(const std::string& id) {
  // The size is counted in bytes, so 100 bytes of multi-byte characters hold fewer than 100
  // characters.
  if (id.size() > 100 || trim_text(id).empty()) return fail(AppError::validation("invalid identifier"));
  return {};
}

bool is_valid_email(const std::string& email) {
  if (count_code_points(email) > 254) return false;
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) return false;
  const std::string_view domain = std::string_view(email).substr(at + 1);
  return !domain.empty() && domain.find('.') != std::string_view::npos;
}

bool is_calendar_date(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return false;
  }
  // The shape check above means parse_date reads only digits; ok() then refuses impossible dates
  // such as February 30 or month 13.
  return parse_date(text).ok();
}

Result<ContactFields> validate_contact_input(const CreateContactInput& input, const Clock& clock) {
  ContactFields f;
  LP_TRY(f.first_name, limit_name(input.first_name, "first name"));
  LP_TRY(f.last_name, limit_name(input.last_name, "last name"));
  // A phone made only of blanks counts as absent, which leaves phone, phone_normalized and
  // calling_code unset.
  if (input.phone && !trim_text(*input.phone).empty()) {
    LP_TRY_STATUS(check_controls(trim_text(*input.phone), "phone", Lines::kSingle));
    LP_TRY(f.phone_normalized, normalize_phone(*input.phone));
    f.phone = trim_text(*input.phone);
    f.calling_code = calling_code_of(*f.phone_normalized);
  }
  if (input.email) {
    std::string email = trim_text(*input.email);
    if (!email.empty()) {
      LP_TRY_STATUS(check_controls(email, "e-mail address", Lines::kSingle));
      if (!is_valid_email(email)) return fail(AppError::validation("invalid e-mail address"));
      f.email = std::move(email);
    }
  }
  LP_TRY(f.company, limit_optional_text(input.company, 120, "company"));
  LP_TRY(f.job_title, limit_optional_text(input.job_title, 120, "job title"));
  LP_TRY(f.notes, limit_optional_text(input.notes, 2000, "notes", Lines::kMulti));
  LP_TRY(f.address, limit_optional_text(input.address, 500, "address", Lines::kMulti));
  LP_TRY(f.postal_code, limit_optional_text(input.postal_code, 32, "postal code"));
  LP_TRY(f.country_name, limit_optional_text(input.country_name, 120, "country name"));
  // A code longer than two characters fails here as "country code is too long", before the pairing
  // check; upper-casing comes before check_code_pair, so the stored code is upper case.
  LP_TRY(auto country_code, limit_optional_text(input.country_code, 2, "country code"));
  if (country_code) country_code = ascii_uppercase(*country_code);
  LP_TRY_STATUS(check_code_pair(f.country_name, country_code, "invalid country"));
  f.country_code = std::move(country_code);
  LP_TRY(f.birthday, limit_optional_text(input.birthday, 10, "birthday"));
  LP_TRY_STATUS(check_birthday(f.birthday, clock));
  LP_TRY(f.preferred_language, limit_optional_text(input.preferred_language, 120, "preferred language"));
  LP_TRY(auto language_code, limit_optional_text(input.language_code, 2, "language code"));
  if (language_code) language_code = ascii_lowercase(*language_code);
  LP_TRY_STATUS(check_code_pair(f.preferred_language, language_code, "invalid language"));
  f.language_code = std::move(language_code);
  const std::string currency = trim_text(input.currency_code);
  // A blank currency defaults to MYR; any other value must be three ASCII letters after
  // upper-casing, so "usd" becomes "USD".
  f.currency_code = currency.empty() ? "MYR" : ascii_uppercase(currency);
  if (!is_three_ascii_letters(f.currency_code)) return fail(AppError::validation("invalid currency code"));
  LP_TRY(f.tax_number, limit_optional_text(input.tax_number, 80, "tax number"));
  // The customer type keeps the campaign filter's limit of 80 characters.
  LP_TRY(f.customer_type, limit_optional_text(input.customer_type, 80, "customer type"));
  if (input.consent_state != "unknown" && input.consent_state != "opted_in" && input.consent_state != "opted_out") {
    return fail(AppError::validation("invalid consent state"));
  }
  f.consent_state = input.consent_state;
  f.lifetime_value_minor = input.lifetime_value_minor;

  const std::string typed_name = trim_text(input.display_name);
  // The typed name is checked for control characters even when it will not be used.
  LP_TRY_STATUS(check_controls(typed_name, "display name", Lines::kSingle));
  f.display_name_custom = input.display_name_custom && !typed_name.empty();
  // This must run after the e-mail and the phone are set, because the fallback reads the trimmed
  // e-mail and the normalized phone from `f`.
  f.display_name = f.display_name_custom ? typed_name : fallback_display_name(f);
  // A contact that lacks a first name, a last name or a phone is marked incomplete, whatever its
  // display name.
  f.is_incomplete = f.first_name.empty() || f.last_name.empty() || !f.phone_normalized;
  return f;
}

}  // namespace lumapost::contacts
