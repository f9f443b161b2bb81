/*
 * Turns one staged row into a NormalizedImportRow. Each contact field is read through the column
 * mapping, and the rules run in three stages: take_identity, take_details and take_rest. Each
 * stage stops at the first broken rule, and normalize_import_row returns that rule's code. The
 * stages fill one row object in place, and the last stage needs the names, e-mail and phone from
 * the first to compose the display name. The helpers for limited text, booleans and the UTC date
 * are exported for callers.
 */
#include "application/imports/row_normaliser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "application/contacts/contact_validation.h"
#include "application/contacts/phone.h"
#include "application/contacts/text_rules.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports {
namespace {

using Failure = std::unexpected<RowErrorCode>;

// Tags beyond the fiftieth are dropped, not reported.
constexpr std::size_t kMaxTags = 50;
// The upper bound for payment terms in days; zero is allowed.
constexpr std::int64_t kMaxPaymentTermsDays = 3650;

// The cells of one row as the rules read them.
struct Cells {
  const TextMap& mapping;
  const TextMap& raw;
  // Each call looks the key up again, so reading a field twice gives the same trimmed text.
  // display_name is read in both take_identity and take_rest.
  std::string operator()(std::string_view key) const { return mapped_cell_value(mapping, raw, key); }
};

// Stores the limited value of `key` in `out`, or fails with `code`.
std::optional<RowErrorCode> take_limited(const Cells& cell, std::string_view key, std::size_t limit,
                                         RowErrorCode code, std::optional<std::string>& out) {
  auto limited = limit_optional_text(cell(key), limit);
  if (!limited) return code;
  out = std::move(*limited);
  return std::nullopt;
}

// Splits a display name at its first white-space character into first and last name.
void split_display_name(const std::string& display, std::string& first, std::string& last) {
  for (std::size_t at = 0; at < display.size(); ++at) {
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so the white-space test never starts in the
    // middle of a multi-byte character.
    if ((static_cast<unsigned char>(display[at]) & 0xC0) == 0x80) continue;  // inside a character
    const std::size_t blank = white_space_length_at_start(std::string_view(display).substr(at));
    if (blank == 0) continue;
    first = display.substr(0, at);
    // The text after the first white-space run is trimmed: "Mary  Ann Smith" gives first "Mary"
    // and last "Ann Smith".
    last = trim_text(std::string_view(display).substr(at + blank));
    return;
  }
  // With no white space, the whole text is the first name and the last name stays as the caller
  // left it.
  first = display;
}

// A name-and-code pair (country, language): the name's limit, the code's length, both or neither
// given, and a two-letter code.
std::optional<RowErrorCode> take_pair(const Cells& cell, std::string_view name_key, std::string_view code_key,
                                      bool upper, RowErrorCode name_too_long, RowErrorCode code_too_long,
                                      RowErrorCode invalid, std::optional<std::string>& name,
                                      std::optional<std::string>& code) {
  if (auto failed = take_limited(cell, name_key, 120, name_too_long, name)) return failed;
  if (auto failed = take_limited(cell, code_key, 2, code_too_long, code)) return failed;
  // Case is folded before the two-letter check, so a country code "my" becomes "MY" and a language
  // code "EN" becomes "en".
  if (code) *code = upper ? ascii_uppercase(*code) : ascii_lowercase(*code);
  // A name without a code, or a code without a name, gets the pair's invalid code even when the
  // given part is well formed.
  if (name.has_value() != code.has_value()) return invalid;
  if (code && contacts::is_not_two_letter_code(*code)) return invalid;
  return std::nullopt;
}

std::string date_text(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::optional<RowErrorCode> take_birthday(const Cells& cell, std::chrono::year_month_day today,
                                          std::optional<std::string>& out) {
  auto limited = limit_optional_text(cell("birthday"), 10);
  // More than ten characters cannot form a YYYY-MM-DD date, so a length failure reports
  // INVALID_BIRTHDAY rather than a too-long code.
  if (!limited) return "INVALID_BIRTHDAY";
  if (!*limited) return std::nullopt;
  if (!contacts::is_calendar_date(**limited)) return "INVALID_BIRTHDAY";
  // Both texts are zero-padded YYYY-MM-DD, so text order is date order.
  if (**limited > date_text(today)) return "FUTURE_BIRTHDAY";
  // A birthday equal to today passes; only a strictly later text is refused.
  out = std::move(*limited);
  return std::nullopt;
}

std::optional<std::string> consent_of(const std::string& value) {
  std::string folded = ascii_lowercase(value);
  // Hyphen and underscore spellings fold together: "Opt-In" becomes "opt_in" and maps to
  // "opted_in".
  std::ranges::replace(folded, '-', '_');
  // A blank consent cell is valid and is stored as "unknown".
  if (folded.empty() || folded == "unknown") return "unknown";
  if (folded == "opt_in" || folded == "opted_in") return "opted_in";
  if (folded == "opt_out" || folded == "opted_out") return "opted_out";
  return std::nullopt;
}

std::optional<std::int64_t> payment_terms_of(std::string_view value) {
  const bool plus = value.starts_with('+');
  if (plus) value.remove_prefix(1);  // from_chars takes '-' but not '+'
  // After one leading '+' is removed, a second '+' or a following '-' is refused. So "++5" and
  // "+-5" fail, while "+30" gives 30.
  if (value.empty() || value.starts_with('+') || (plus && value.starts_with('-'))) return std::nullopt;
  std::int64_t days = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), days);
  // The whole text must be consumed: "30 days" stops after the digits and fails.
  if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  // "-1" parses but falls outside 0..3650.
  if (days < 0 || days > kMaxPaymentTermsDays) return std::nullopt;
  return days;
}

std::vector<std::string> split_tags(std::string_view value) {
  std::vector<std::string> tags;
  // Both ',' and ';' separate tags, and blank pieces are dropped: "vip; ,lead" gives ["vip",
  // "lead"]. Once fifty tags are collected, the rest of the text is not read.
  while (tags.size() < kMaxTags) {
    const std::size_t end = value.find_first_of(",;");
    std::string piece = trim_text(value.substr(0, end));
    if (!piece.empty()) tags.push_back(std::move(piece));
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return tags;
}

std::string composed_name(const NormalizedImportRow& row) {
  // When both names are empty, the joined " " trims to "". The name then falls back to the e-mail,
  // then the phone, then a fixed text.
  std::string composed = trim_text(row.first_name + " " + row.last_name);
  if (!composed.empty()) return composed;
  if (row.email) return *row.email;
  if (!row.phone.empty()) return row.phone;
  return "Imported contact";
}

// Rules 1 to 3: names, phone, e-mail.
std::optional<RowErrorCode> take_identity(const Cells& cell, NormalizedImportRow& row) {
  row.first_name = cell("first_name");
  row.last_name = cell("last_name");
  const std::string display = cell("display_name");
  // The display name is split only when neither name column gave text. A single given name leaves
  // the other one empty.
  if (row.first_name.empty() && row.last_name.empty() && !display.empty()) {
    split_display_name(display, row.first_name, row.last_name);
  }
  // The limits count code points, not bytes, so a name of 80 multi-byte characters still passes.
  if (count_code_points(row.first_name) > 80 || count_code_points(row.last_name) > 80) return "NAME_TOO_LONG";

  std::string phone = cell("phone");
  if (phone.starts_with('\'')) phone.erase(0, 1);  // the apostrophe a spreadsheet-safe export puts first
  if (phone.empty()) {
    // A missing phone is recorded on the row instead of returned, so the later rules still run and
    // can still fail the row with another code.
    row.required_error = "PHONE_REQUIRED";
    row.is_incomplete = true;
  } else {
    auto normalized = contacts::normalize_phone(phone);
    if (!normalized) return "INVALID_PHONE";
    row.phone = *normalized;
    row.normalized_phone = *normalized;
    // phone and normalized_phone both hold the normalised form; the cell text as typed is not
    // kept.
    row.country_calling_code = contacts::calling_code_of(*normalized);
  }

  if (std::string email = cell("email"); !email.empty()) {
    if (!contacts::is_valid_email(email)) return "INVALID_EMAIL";
    row.email = std::move(email);
  }
  return std::nullopt;
}

// Rules 4 to 20: the limited texts, country, birthday, language, currency and consent.
std::optional<RowErrorCode> take_details(const Cells& cell, std::chrono::year_month_day today,
                                         NormalizedImportRow& row) {
  struct Limited {
    std::string_view key;
    std::size_t limit;
    RowErrorCode code;
    std::optional<std::string> NormalizedImportRow::* member;
  };
  // The entries run in rule order, so the first over-long field decides the code.
  static constexpr Limited kBeforeCountry[] = {
      {"company", 120, "COMPANY_TOO_LONG", &NormalizedImportRow::company},
      {"job_title", 120, "JOB_TITLE_TOO_LONG", &NormalizedImportRow::job_title},
      {"note", 2000, "NOTE_TOO_LONG", &NormalizedImportRow::note},
      {"address", 500, "ADDRESS_TOO_LONG", &NormalizedImportRow::address},
      {"postcode", 32, "POSTCODE_TOO_LONG", &NormalizedImportRow::postcode},
  };
  for (const Limited& l : kBeforeCountry) {
    // row.*l.member writes the optional field that the table entry points to.
    if (auto failed = take_limited(cell, l.key, l.limit, l.code, row.*l.member)) return failed;
  }
  if (auto failed = take_pair(cell, "country_name", "country_code", true, "COUNTRY_TOO_LONG", "INVALID_COUNTRY_CODE",
                              "INVALID_COUNTRY", row.country_name, row.country_code)) {
    return failed;
  }
  if (auto failed = take_birthday(cell, today, row.birthday)) return failed;
  if (auto failed = take_pair(cell, "language_name", "language_code", false, "LANGUAGE_TOO_LONG",
                              "INVALID_LANGUAGE_CODE", "INVALID_LANGUAGE", row.language_name, row.language_code)) {
    return failed;
  }
  std::string currency = ascii_uppercase(cell("currency_code"));
  // An empty currency cell defaults to MYR. Any given value must be exactly three ASCII letters
  // after upper-casing, so "usd" passes as "USD" and "US$" fails.
  if (currency.empty()) currency = "MYR";
  if (currency.size() != 3 || !std::ranges::all_of(currency, [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return "INVALID_CURRENCY";
  }
  row.currency_code = std::move(currency);
  if (auto failed = take_limited(cell, "tax_number", 80, "TAX_NUMBER_TOO_LONG", row.tax_number)) return failed;
  if (auto failed = take_limited(cell, "lead_source", 80, "LEAD_SOURCE_TOO_LONG", row.lead_source)) return failed;
  std::optional<std::string> consent = consent_of(cell("consent_state"));
  if (!consent) return "INVALID_CONSENT";
  row.consent_state = std::move(*consent);
  static constexpr Limited kAfterConsent[] = {
      {"contact_type", 60, "CONTACT_TYPE_TOO_LONG", &NormalizedImportRow::contact_type},
      {"telegram_username", 64, "TELEGRAM_USERNAME_TOO_LONG", &NormalizedImportRow::telegram_username},
      {"telegram_user_id", 64, "TELEGRAM_USER_ID_TOO_LONG", &NormalizedImportRow::telegram_user_id},
  };
  for (const Limited& l : kAfterConsent) {
    if (auto failed = take_limited(cell, l.key, l.limit, l.code, row.*l.member)) return failed;
  }
  return std::nullopt;
}

// Rules 21 to 27: payment terms, flags, lifecycle, tags, custom fields and the display name.
std::optional<RowErrorCode> take_rest(const Cells& cell, NormalizedImportRow& row) {
  if (std::string terms = cell("payment_terms_days"); !terms.empty()) {
    row.payment_terms_days = payment_terms_of(terms);
    // An unreadable text and an out-of-range number both give this one code.
    if (!row.payment_terms_days) return "INVALID_PAYMENT_TERMS";
  }
  auto incomplete = parse_import_boolean(cell("is_incomplete"));
  if (!incomplete) return incomplete.error();
  // The OR keeps the flag set by a missing phone, so a cell of "no" cannot clear it, while "yes"
  // marks a row that has a phone as incomplete.
  row.is_incomplete = row.is_incomplete || incomplete->value_or(false);

  std::string lifecycle = ascii_lowercase(cell("lifecycle_state"));
  // A blank cell means active. Only the three states are accepted, compared after lower-casing.
  if (lifecycle.empty()) lifecycle = "active";
  if (lifecycle != "active" && lifecycle != "archived" && lifecycle != "deleted") return "INVALID_LIFECYCLE_STATE";
  row.lifecycle_state = std::move(lifecycle);

  row.tags = split_tags(cell("tags"));
  for (const std::string& tag : row.tags) {
    // The length check runs only on the tags kept after the fifty-tag cut, so an over-long tag
    // past the fiftieth never fails the row.
    if (count_code_points(tag) > 80) return "TAG_TOO_LONG";
  }

  constexpr std::string_view kCustom = "custom:";
  // Custom fields come from the mapping keys, not the raw headers. A key "custom:tier" whose cell
  // is non-empty becomes the pair ("tier", value).
  for (const auto& [key, header] : cell.mapping) {
    if (!key.starts_with(kCustom)) continue;
    if (std::string value = cell(key); !value.empty()) row.custom_fields.emplace_back(key.substr(kCustom.size()), value);
  }

  const std::string display = cell("display_name");
  const std::string composed = composed_name(row);
  row.display_name = display.empty() ? composed : display;
  auto custom = parse_import_boolean(cell("display_name_custom"));
  if (!custom) return custom.error();
  // Without an explicit flag, the display name counts as chosen by hand only when it was given and
  // differs from the composed name. "Mary Ann Smith", split into its own parts, composes back to
  // itself, so its flag is false.
  row.display_name_custom = custom->value_or(!display.empty() && display != composed);
  return std::nullopt;
}

}  // namespace

std::string mapped_cell_value(const TextMap& mapping, const TextMap& raw, std::string_view field_key) {
  const auto header = mapping.find(field_key);
  if (header == mapping.end()) return {};
  // A mapped header that the row lacks reads as empty, like an unmapped field.
  const auto cell = raw.find(header->second);
  if (cell == raw.end()) return {};
  return trim_text(cell->second);
}

std::expected<std::optional<std::string>, TextTooLong> limit_optional_text(std::string text,
                                                                           std::size_t max_characters) {
  if (text.empty()) return std::optional<std::string>();
  // Length is measured in code points, so multi-byte text is not penalised for its byte count.
  if (count_code_points(text) > max_characters) return std::unexpected(TextTooLong{});
  return std::optional<std::string>(std::move(text));
}

std::expected<std::optional<bool>, RowErrorCode> parse_import_boolean(std::string_view text) {
  const std::string folded = ascii_lowercase(trim_text(text));
  if (folded.empty()) return std::optional<bool>();
  if (folded == "1" || folded == "true" || folded == "yes") return std::optional<bool>(true);
  if (folded == "0" || folded == "false" || folded == "no") return std::optional<bool>(false);
  return Failure("INVALID_BOOLEAN");
}

std::chrono::year_month_day utc_date_of(std::int64_t now_ms) {
  // floor rounds toward the earlier day, so a reading before the epoch lands on its own date
  // rather than the following one.
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(
      std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(now_ms)))};
}

std::expected<NormalizedImportRow, RowErrorCode> normalize_import_row(const TextMap& raw, const TextMap& mapping,
                                                                      std::chrono::year_month_day today) {
  const Cells cell{mapping, raw};
  NormalizedImportRow row;
  // The stages run in rule order on one shared row. The first code stops the rest, so the later
  // fields are never read.
  if (auto failed = take_identity(cell, row)) return Failure(*failed);
  if (auto failed = take_details(cell, today, row)) return Failure(*failed);
  if (auto failed = take_rest(cell, row)) return Failure(*failed);
  return row;
}

}  // namespace lumapost::imports
