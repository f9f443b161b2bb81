// The JSON form of Preferences, for the stored document and the save command's argument.
//
// Reading (read_preferences):
//   - a missing member takes its value from default_preferences() (never from what is stored);
//   - a member with an unknown name is ignored;
//   - text that is not JSON, a top level that is not an object, a member of the wrong JSON type
//     (a number or null for a text, a string for a flag) or a member given twice (at any depth)
//     fails with a parser message; a repeated member gives "duplicate field `NAME`".
//   - values are not checked (see validate_preferences).
// Writing (preferences_json): compact, members in the stored order, e.g. the defaults are
//   {"locale":"en","theme":"system","currency":"MYR","notifications":false,
//    "unknownConsentPolicy":"exclude","dateFormat":"system","attachmentDownloadPolicy":"manual",
//    "launchAtStartup":false,"closeBehavior":"tray"}  (one line).
//
// Thread-safety: pure functions.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "application/preferences/preferences.h"

namespace lumapost {

// Reads a JSON text strictly; the error is the parser's message.
[[nodiscard]] std::expected<Preferences, std::string> read_preferences(std::string_view json_text);

// Reads an already parsed JSON value (duplicates were resolved by whoever parsed it; prefer the
// text overload when the raw text is at hand). The error is the parser's message.
[[nodiscard]] std::expected<Preferences, std::string> read_preferences_value(const nlohmann::json& value);

// The stored form: compact JSON, members in declared order.
std::string preferences_json(const Preferences& preferences);

}  // namespace lumapost
