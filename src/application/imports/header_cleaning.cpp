/*
 * Prepares an import file's header row and its first mapping guess. clean_import_headers makes
 * every header nonblank and unique ignoring case. suggest_import_mapping matches the cleaned
 * headers against the fixed alias table of 27 import fields, and build_raw_import_row pairs a
 * record's cells with those headers. The alias table is the only shared state, and
 * import_field_aliases exposes it read-only.
 */
#include "application/imports/header_cleaning.h"

#include <array>
#include <map>
#include <set>

#include "infrastructure/text/text_rules.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::imports {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Every leading mark is removed, not just one, so a header that repeats it is still cleaned.
std::string_view without_leading_marks(std::string_view text) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Example: "Email" and 2 give "Email (2)".
std::string numbered(const std::string& name, std::size_t n) { return name + " (" + std::to_string(n) + ")"; }

// Deducing N lets arrays of any length build an entry of the one table type.
template <std::size_t N>
constexpr ImportFieldAliases entry(std::string_view key, const std::array<std::string_view, N>& aliases) {
  return {key, aliases};
}

// The aliases are compared with headers that are lower-cased and trimmed. So each alias must be
// written in lower case, or it can never match.
constexpr std::array<std::string_view, 3> kFirstName{"first name", "firstname", "given name"};
constexpr std::array<std::string_view, 4> kLastName{"last name", "lastname", "surname", "family name"};
constexpr std::array<std::string_view, 3> kDisplayName{"name", "full name", "display name"};
constexpr std::array<std::string_view, 2> kDisplayNameCustom{"display name custom", "display_name_custom"};
constexpr std::array<std::string_view, 4> kPhone{"phone", "mobile", "telephone", "whatsapp"};
constexpr std::array<std::string_view, 2> kEmail{"email", "email address"};
constexpr std::array<std::string_view, 3> kCompany{"company", "organization", "organisation"};
constexpr std::array<std::string_view, 3> kJobTitle{"job title", "title", "position"};
constexpr std::array<std::string_view, 2> kTags{"tags", "labels"};
constexpr std::array<std::string_view, 4> kNote{"note", "notes", "remark", "remarks"};
constexpr std::array<std::string_view, 2> kAddress{"address", "street address"};
constexpr std::array<std::string_view, 4> kPostcode{"postcode", "postal code", "zip", "zip code"};
constexpr std::array<std::string_view, 2> kCountryName{"country", "country name"};
constexpr std::array<std::string_view, 2> kCountryCode{"country code", "country_code"};
constexpr std::array<std::string_view, 3> kBirthday{"birthday", "date of birth", "dob"};
constexpr std::array<std::string_view, 2> kLanguageName{"language", "language name"};
constexpr std::array<std::string_view, 2> kLanguageCode{"language code", "language_code"};
constexpr std::array<std::string_view, 2> kCurrencyCode{"currency", "currency code"};
constexpr std::array<std::string_view, 2> kTaxNumber{"tax number", "tax id"};
constexpr std::array<std::string_view, 2> kLeadSource{"lead source", "source"};
constexpr std::array<std::string_view, 2> kConsentState{"consent", "consent state"};
constexpr std::array<std::string_view, 3> kContactType{"contact type", "customer type", "contact_type"};
constexpr std::array<std::string_view, 2> kTelegramUsername{"telegram username", "telegram_username"};
constexpr std::array<std::string_view, 2> kTelegramUserId{"telegram user id", "telegram_user_id"};
constexpr std::array<std::string_view, 3> kPaymentTermsDays{"payment terms", "payment terms days",
                                                             "payment_terms_days"};
constexpr std::array<std::string_view, 3> kIsIncomplete{"incomplete", "is incomplete", "is_incomplete"};
constexpr std::array<std::string_view, 3> kLifecycleState{"lifecycle", "lifecycle state", "lifecycle_state"};

// Entry order decides the order of the suggested pairs.
constexpr std::array<ImportFieldAliases, 27> kImportFields{
    entry("first_name", kFirstName),
    entry("last_name", kLastName),
    entry("display_name", kDisplayName),
    entry("display_name_custom", kDisplayNameCustom),
    entry("phone", kPhone),
    entry("email", kEmail),
    entry("company", kCompany),
    entry("job_title", kJobTitle),
    entry("tags", kTags),
    entry("note", kNote),
    entry("address", kAddress),
    entry("postcode", kPostcode),
    entry("country_name", kCountryName),
    entry("country_code", kCountryCode),
    entry("birthday", kBirthday),
    entry("language_name", kLanguageName),
    entry("language_code", kLanguageCode),
    entry("currency_code", kCurrencyCode),
    entry("tax_number", kTaxNumber),
    entry("lead_source", kLeadSource),
    entry("consent_state", kConsentState),
    entry("contact_type", kContactType),
    entry("telegram_username", kTelegramUsername),
    entry("telegram_user_id", kTelegramUserId),
    entry("payment_terms_days", kPaymentTermsDays),
    entry("is_incomplete", kIsIncomplete),
    entry("lifecycle_state", kLifecycleState),
};

}  // namespace

Result<std::vector<std::string>> clean_import_headers(std::span<const std::string> headers) {
  std::vector<std::string> cleaned;
  cleaned.reserve(headers.size());
  std::map<std::string, std::size_t, std::less<>> occurrences;  // by lower-cased name
  std::set<std::string, std::less<>> taken;                     // lower-cased cleaned headers
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // Marks are removed before trimming, and the length limit is checked on the trimmed name
    // before a blank one is filled in.
    std::string name = trim_text(without_leading_marks(headers[i]));
    if (count_code_points(name) > kMaxHeaderCharacters) return fail(AppError::import_error(kHeaderTooLong));
    // A blank header gets its 1-based position, so the third column becomes "Column 3".
    if (name.empty()) name = "Column " + std::to_string(i + 1);
    // Counting on the lower-cased name treats "Email" and "email" as repeats, giving "Email" and
    // "email (2)".
    const std::size_t n = ++occurrences[unicode_lowercase(name)];
    std::string header = n == 1 ? name : numbered(name, n);
    // Numbering alone can meet a header already in the row; count on until the name is free.
    for (std::size_t next = n + 1; taken.contains(unicode_lowercase(header)); ++next) header = numbered(name, next);
    taken.insert(unicode_lowercase(header));
    cleaned.push_back(std::move(header));
  }
  return cleaned;
}

std::span<const ImportFieldAliases> import_field_aliases() { return kImportFields; }

TextPairs suggest_import_mapping(std::span<const std::string> cleaned_headers) {
  std::vector<std::string> folded;
  folded.reserve(cleaned_headers.size());
  for (const std::string& header : cleaned_headers) folded.push_back(unicode_lowercase(trim_text(header)));
  TextPairs mapping;
  for (const ImportFieldAliases& field : kImportFields) {
    for (std::size_t column = 0; column < folded.size(); ++column) {
      bool matches = false;
      // Only exact matches count, so "E-mail" maps to nothing. A field whose aliases match several
      // columns takes the leftmost.
      for (std::string_view alias : field.aliases) matches = matches || folded[column] == alias;
      if (!matches) continue;
      // The pair holds the cleaned header as written, not its folded form.
      mapping.emplace_back(std::string(field.field_key), cleaned_headers[column]);
      break;
    }
  }
  return mapping;
}

TextPairs build_raw_import_row(std::span<const std::string> cleaned_headers, std::span<const std::string> cells) {
  TextPairs row;
  row.reserve(cleaned_headers.size());
  for (std::size_t i = 0; i < cleaned_headers.size(); ++i) {
    // A short row is padded with empty text, and cells beyond the headers are dropped.
    row.emplace_back(cleaned_headers[i], i < cells.size() ? cells[i] : std::string());
  }
  return row;
}

}  // namespace lumapost::imports
