// The text rules of consent: the one form in which a destination is stored and compared (the
// international destination, '+' then 7 to 31 ASCII digits), and the vocabulary checks.
//
// Thread-safety: pure functions; nothing here touches the database.
#pragma once

#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::consent {

inline constexpr const char* kDestinationInvalid = "destination must be an international phone number";
inline constexpr const char* kConsentSourceInvalid = "invalid consent source";

// The consent states, as stored in consent_records.state and contacts.consent_state.
inline constexpr std::string_view kStateUnknown = "unknown";
inline constexpr std::string_view kStateOptedIn = "opted_in";
inline constexpr std::string_view kStateOptedOut = "opted_out";

// `text` without any TAB, LF, CR, space, '(', ')' or '-'; every other character stays (so a '.',
// a '/', a no-break space or a vertical tab inside a number survives and makes it invalid).
std::string keep_phone_separators_out(std::string_view text);

// Trims Unicode white space at both ends, drops the separators above and requires '+' followed by
// 7 to 31 ASCII digits. Nothing is converted: "00" for '+', a national number or full-width digits
// fail with Validation kDestinationInvalid.
//   normalize_destination(" +44 20-7946-0958 ") == "+442079460958"
[[nodiscard]] Result<std::string> normalize_destination(std::string_view destination);

// Success when `source` is exactly "manual", "import", "contact_form" or "customer_request";
// else Validation kConsentSourceInvalid. "transport_failure" is the system's own and refused here.
[[nodiscard]] Status check_consent_source(std::string_view source);

// True when `state` is exactly one of the three consent states.
bool is_consent_state(std::string_view state);

// "opted_in" and "opted_out" as they are; every other text (any case, the empty text) is
// "unknown". For readers of stored state texts.
std::string_view parse_consent_state(std::string_view state);

}  // namespace lumapost::consent
