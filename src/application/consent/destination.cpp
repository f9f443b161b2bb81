/*
 * Applies the text rules of consent. normalize_destination trims the text, strips phone separators
 * and then checks length and form. The other helpers match source and state against fixed lists.
 */
#include "application/consent/destination.h"

#include <algorithm>
#include <array>

#include "infrastructure/text/text_rules.h"

namespace lumapost::consent {
namespace {

// Both bounds apply after trimming and separator removal. Every byte after '+' must be an ASCII
// digit, so bytes equal characters here.
constexpr std::size_t kMinDestinationBytes = 8;   // '+' and 7 digits
constexpr std::size_t kMaxDestinationBytes = 32;  // '+' and 31 digits

constexpr std::array<std::string_view, 4> kCallerSources = {"manual", "import", "contact_form", "customer_request"};

bool is_separator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '(' || c == ')' || c == '-'; }

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string keep_phone_separators_out(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (!is_separator(c)) out.push_back(c);
  }
  return out;
}

Result<std::string> normalize_destination(std::string_view destination) {
  // For example, " +44 (20) 7946-0958 " is trimmed and loses its spaces, parentheses and dashes,
  // giving "+442079460958": 13 bytes, which is accepted.
  std::string compact = keep_phone_separators_out(trim_text(destination));
  // The size test comes first, so front() and begin() + 1 are never evaluated on a string shorter
  // than 8 bytes.
  const bool valid = compact.size() >= kMinDestinationBytes && compact.size() <= kMaxDestinationBytes &&
                     compact.front() == '+' && std::all_of(compact.begin() + 1, compact.end(), is_ascii_digit);
  if (!valid) return fail(AppError::validation(kDestinationInvalid));
  return compact;
}

Status check_consent_source(std::string_view source) {
  if (std::ranges::find(kCallerSources, source) == kCallerSources.end()) {
    return fail(AppError::validation(kConsentSourceInvalid));
  }
  return {};
}

bool is_consent_state(std::string_view state) {
  return state == kStateUnknown || state == kStateOptedIn || state == kStateOptedOut;
}

// Any text that is not exactly opted_in or opted_out, "Opted_In" included, maps to unknown.
std::string_view parse_consent_state(std::string_view state) {
  if (state == kStateOptedIn) return kStateOptedIn;
  if (state == kStateOptedOut) return kStateOptedOut;
  return kStateUnknown;
}

}  // namespace lumapost::consent
