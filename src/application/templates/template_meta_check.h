// The Meta component configuration of a template, handled as a plain JSON value: the template
// save stores the default when given none, and otherwise checks the value and stores it as
// given, members the check does not read included.
//
// Thread-safety: pure functions.
#pragma once

#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::templates {

inline constexpr std::string_view kInvalidMetaButtons = "invalid Meta template buttons";
inline constexpr std::string_view kInvalidMetaConfig = "invalid Meta template component configuration";

// Parameter format "named", no body parameters, header "none" with empty text and location
// texts, empty footer, no buttons. Written compactly (members in byte order) it is
// {"bodyParameters":[],"buttons":[],"footer":"","header":{"latitude":"",...,"type":"none"},"parameterFormat":"named"}.
json::Value default_template_meta_config();

// Succeeds when `config` is an object with a `buttons` array, a `parameterFormat` of "named" or
// "numbered", a `header` object with a known `type`, and buttons Meta accepts (at most 10; at
// most 2 url and 1 each of phone_number, voice_call, copy_code, flow; quick replies in one run
// at the start or the end; each button's text and value within its type's limits). Fails with
// a validation error: kInvalidMetaButtons when `buttons` is missing or not an array (or
// `config` is not an object), kInvalidMetaConfig for any other rule. Stops at the first rule
// broken; the detail does not say which.
[[nodiscard]] Status check_template_meta_config(const json::Value& config);

}  // namespace lumapost::templates
