/*
 * Validates a Preferences value against fixed sets of allowed values and supplies the defaults.
 * validate_preferences works out every check first into one table, then reports only the first
 * failing one, in table order, as a Validation error.
 */
#include "application/preferences/preferences.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// True only for exactly three characters that are all uppercase ASCII letters, so "myr" and "MYR1"
// fail. Whether the code names a real currency is not checked.
bool is_currency_shape(std::string_view value) {
  return value.size() == 3 && std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

Preferences default_preferences() { return Preferences{}; }

Status validate_preferences(const Preferences& p) {
  struct Check {
    bool passed;
    const char* message;
  };
  // All seven results are computed before any is reported. The array order decides which message
  // wins when several fields are bad.
  const std::array<Check, 7> checks = {{
      {is_one_of({"en", "zh-CN", "ms-MY"}, p.locale), "unsupported locale"},
      {is_one_of({"system", "light", "dark"}, p.theme), "unsupported theme"},
      {is_one_of({"exclude", "warn", "block"}, p.unknown_consent_policy), "unsupported unknown consent policy"},
      {is_currency_shape(p.currency), "currency must be an ISO 4217 code"},
      {is_one_of({"system", "dmy", "mdy", "ymd"}, p.date_format), "unsupported date format"},
      {is_one_of({"manual", "always", "wifi_only"}, p.attachment_download_policy),
       "unsupported attachment download policy"},
      {is_one_of({"tray", "quit", "minimize"}, p.close_behavior), "unsupported close behavior"},
  }};
  for (const Check& check : checks) {
    if (!check.passed) return fail(AppError::validation(check.message));
  }
  return {};
}

}  // namespace lumapost
