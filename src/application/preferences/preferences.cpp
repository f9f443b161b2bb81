#include "application/preferences/preferences.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace lumapost {
namespace {

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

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
  const std::array<Check, 7> checks = {{
      {one_of(p.locale, {"en", "zh-CN", "ms-MY"}), "unsupported locale"},
      {one_of(p.theme, {"system", "light", "dark"}), "unsupported theme"},
      {one_of(p.unknown_consent_policy, {"exclude", "warn", "block"}), "unsupported unknown consent policy"},
      {is_currency_shape(p.currency), "currency must be an ISO 4217 code"},
      {one_of(p.date_format, {"system", "dmy", "mdy", "ymd"}), "unsupported date format"},
      {one_of(p.attachment_download_policy, {"manual", "always", "wifi_only"}), "unsupported attachment download policy"},
      {one_of(p.close_behavior, {"tray", "quit", "minimize"}), "unsupported close behavior"},
  }};
  for (const Check& check : checks) {
    if (!check.passed) return fail(AppError::validation(check.message));
  }
  return {};
}

}  // namespace lumapost
