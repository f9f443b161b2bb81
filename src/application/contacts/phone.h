// Phone numbers of contacts: the one normaliser to the international form ("+" and 8 to 15
// digits) and the E.164 calling codes used to find a number's country calling code.
//
// This is not the consent destination normaliser (7 to 31 digits); keep the two apart.
// Thread-safety: pure functions over constant data.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::contacts {

inline constexpr const char* kPhoneUnsupportedCharacters = "phone contains unsupported characters";
inline constexpr const char* kPhoneWrongLength =
    "phone must include a country calling code and contain 8 to 15 international digits";

// Trims `text`; accepts only ASCII digits, blanks, "(", ")", "+", "-" and "."; keeps the digits,
// dropping all leading zeros when the text starts with "00"; requires 8 to 15 digits not starting
// with 0. Returns "+" and the digits, or Validation with one of the two details above (a blank
// text gives the first).
[[nodiscard]] Result<std::string> normalize_phone(std::string_view text);

// The 207 E.164 country calling codes without "+": the 161 three-digit codes, then the 44
// two-digit codes, then "1" and "7", each group ascending.
std::span<const std::string_view> country_calling_codes();

// The calling code of an international phone ("+" optional): the first entry of
// country_calling_codes() that is not longer than the digits and begins them; empty when none does.
std::optional<std::string> calling_code_of(std::string_view international_phone);

}  // namespace lumapost::contacts
