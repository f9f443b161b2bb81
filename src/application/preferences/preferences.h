// Preferences: the user's application-wide settings, one plain value. Stored as one compact JSON
// document (see preferences_json.h) in app_settings under workspace 'local', key 'preferences'.
//
// Values are compared exactly (no trimming, no case folding). Reading never checks values; only
// validate_preferences (and so the save) does.
//
// Thread-safety: plain values.
#pragma once

#include <string>

#include "domain/app_error.h"

namespace lumapost {

// Fields in their stored order; the JSON member names are given beside each.
struct Preferences {
  std::string locale = "en";                             // locale: "en", "zh-CN", "ms-MY"
  std::string theme = "system";                          // theme: "system", "light", "dark"
  std::string currency = "MYR";                          // currency: three letters A-Z
  bool notifications = false;                            // notifications
  std::string unknown_consent_policy = "exclude";        // unknownConsentPolicy: "exclude", "warn", "block"
  std::string date_format = "system";                    // dateFormat: "system", "dmy", "mdy", "ymd"
  std::string attachment_download_policy = "manual";     // attachmentDownloadPolicy: "manual", "always", "wifi_only"
  bool launch_at_startup = false;                        // launchAtStartup
  std::string close_behavior = "tray";                   // closeBehavior: "tray", "quit", "minimize"

  bool operator==(const Preferences&) const = default;
};

// The defaults, the same values the database seeds.
Preferences default_preferences();

// Checks the fields in this order and fails with Validation naming the first bad one:
// locale, theme, unknownConsentPolicy, currency, dateFormat, attachmentDownloadPolicy,
// closeBehavior. Currency passes when it is exactly three ASCII letters A-Z (shape only).
[[nodiscard]] Status validate_preferences(const Preferences& preferences);

}  // namespace lumapost
