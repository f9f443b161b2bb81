/*
 * Normalises typed phone numbers to "+" and digits, and finds a number's country calling code.
 * normalize_phone filters and counts digits without consulting the code list. calling_code_of
 * builds a length-by-value lookup table from kCallingCodes once, on its first call, then tries the
 * number's three-, two- and one-digit prefixes in turn. country_calling_codes exposes the same
 * list that feeds that table, so the list drives both.
 */
#include "application/contacts/phone.h"

#include <array>
#include <string>

#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {
namespace {

// Compiled from the ITU-T E.164 assignments, leaving out the non-geographic codes (800, 808,
// 870, 878, 881 to 883, 888, 979) and the spare 684 (American Samoa moved to +1 684).
constexpr std::array<std::string_view, 207> kCallingCodes = {
    // Three-digit codes.
    "211", "212", "213", "216", "218", "220", "221", "222", "223", "224", "225", "226", "227", "228", "229",
    "230", "231", "232", "233", "234", "235", "236", "237", "238", "239", "240", "241", "242", "243", "244",
    "245", "246", "247", "248", "249", "250", "251", "252", "253", "254", "255", "256", "257", "258", "260",
    "261", "262", "263", "264", "265", "266", "267", "268", "269", "290", "291", "297", "298", "299", "350",
    "351", "352", "353", "354", "355", "356", "357", "358", "359", "370", "371", "372", "373", "374", "375",
    "376", "377", "378", "379", "380", "381", "382", "383", "385", "386", "387", "389", "420", "421", "423",
    "500", "501", "502", "503", "504", "505", "506", "507", "508", "509", "590", "591", "592", "593", "594",
    "595", "596", "597", "598", "599", "670", "672", "673", "674", "675", "676", "677", "678", "679", "680",
    "681", "682", "683", "685", "686", "687", "688", "689", "690", "691", "692", "850", "852", "853", "855",
    "856", "880", "886", "960", "961", "962", "963", "964", "965", "966", "967", "968", "970", "971", "972",
    "973", "974", "975", "976", "977", "992", "993", "994", "995", "996", "998",
    // Two-digit codes.
    "20", "27", "30", "31", "32", "33", "34", "36", "39", "40", "41", "43", "44", "45", "46", "47", "48", "49",
    "51", "52", "53", "54", "55", "56", "57", "58", "60", "61", "62", "63", "64", "65", "66", "81", "82", "84",
    "86", "90", "91", "92", "93", "94", "95", "98",
    // One-digit codes.
    "1", "7"};

// Allows only ASCII digits and five separator characters. Letters, "/", "#" and any non-ASCII byte
// make normalize_phone fail.
bool is_allowed_phone_character(char c) {
  return (c >= '0' && c <= '9') || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-' || c == '.';
}

}  // namespace

Result<std::string> normalize_phone(std::string_view text) {
  const std::string trimmed = trim_text(text);
  // A blank text gets the character error, not the length error.
  if (trimmed.empty()) return fail(AppError::validation(kPhoneUnsupportedCharacters));
  std::string digits;
  for (const char c : trimmed) {
    if (!is_allowed_phone_character(c)) return fail(AppError::validation(kPhoneUnsupportedCharacters));
    // Separators are dropped, so only digits count toward the length.
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  // Only a leading "00" drops leading zeros. Example: "0060 12-345 6789" gives digits
  // "0060123456789", then "60123456789", and returns "+60123456789". An all-zero text leaves no
  // digits and fails the length check below.
  if (trimmed.starts_with("00")) digits.erase(0, digits.find_first_not_of('0'));
  // After that step a leading 0 means no country code, so "012 345 6789" is refused. The size is
  // tested first, so front() never runs on an empty string.
  if (digits.size() < 8 || digits.size() > 15 || digits.front() == '0') {
    return fail(AppError::validation(kPhoneWrongLength));
  }
  return "+" + digits;
}

std::span<const std::string_view> country_calling_codes() { return kCallingCodes; }

std::optional<std::string> calling_code_of(std::string_view international_phone) {
  // Every code marked by its length and value: each phone an import normalises asks, and a walk
  // through the whole list cost more than the rest of the number's checks.
  static const auto kKnown = [] {
    // The table is indexed by [length][value], so rows 1 to 3 are used and row 0 stays empty. A
    // code's length keeps "1" apart from a hypothetical "01".
    std::array<std::array<bool, 1000>, 4> known{};
    // Each code is parsed as decimal, and every value stays below 1000 because no code is longer
    // than three digits.
    for (const std::string_view code : kCallingCodes) known[code.size()][std::stoul(std::string(code))] = true;
    return known;
  }();
  if (international_phone.starts_with('+')) international_phone.remove_prefix(1);
  // Longest first, as the list is ordered.
  for (std::size_t length = 3; length >= 1; --length) {
    // A number shorter than the prefix length skips that length, so "+7" still finds "7".
    if (international_phone.size() < length) continue;
    std::size_t value = 0;
    bool digits = true;
    for (const char c : international_phone.substr(0, length)) {
      // A non-digit anywhere in the prefix makes that length fail, and the value built from it is
      // never used as an index.
      digits = digits && c >= '0' && c <= '9';
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (digits && kKnown[length][value]) return std::string(international_phone.substr(0, length));
  }
  return std::nullopt;
}

}  // namespace lumapost::contacts
