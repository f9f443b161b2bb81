/*
 * Checks validate_preferences one rule at a time. Each case edits a copy of the defaults and
 * expects either acceptance or a kValidation error with the exact message. Cases that break two
 * fields pin which check is reported first: locale before theme and before close behavior, theme
 * before currency, policy before currency, currency before date format, and download policy before
 * close behavior. Locale, currency and date format are matched case-sensitively.
 */
#include <functional>

#include <gtest/gtest.h>

#include "application/preferences/preferences.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using testing::IsError;
using testing::IsOk;

// edit changes the defaults in place, and message holds the exact expected error text.
struct Case : NamedCase<Case> {
  std::function<void(Preferences&)> edit;
  const char* message;  // nullptr: accepted
};

class PreferencesValidation : public ::testing::TestWithParam<Case> {};

// Starting from the defaults means only the edited fields can fail, and the "Defaults" case proves
// the defaults themselves pass.
TEST_P(PreferencesValidation, ChecksFieldsExactlyAndInOrder) {
  Preferences p = default_preferences();
  GetParam().edit(p);
  if (GetParam().message == nullptr) {
    EXPECT_THAT(validate_preferences(p), IsOk());
  } else {
    EXPECT_THAT(validate_preferences(p), IsError(ErrorKind::kValidation, GetParam().message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesValidation,
    ::testing::Values(
        Case{"Defaults", [](Preferences&) {}, nullptr},
        Case{"LocaleUpperCase", [](Preferences& p) { p.locale = "EN"; }, "unsupported locale"},
        Case{"LocaleLowerCaseRegion", [](Preferences& p) { p.locale = "zh-cn"; }, "unsupported locale"},
        Case{"LocaleLeadingBlank", [](Preferences& p) { p.locale = " en"; }, "unsupported locale"},
        Case{"LocaleMalay", [](Preferences& p) { p.locale = "ms-MY"; }, nullptr},
        Case{"ThemeAfterLocale", [](Preferences& p) { p.locale = "zh-CN", p.theme = "blue", p.currency = "myr"; },
             "unsupported theme"},
        Case{"LocaleBeforeEverything", [](Preferences& p) { p.locale = "fr", p.close_behavior = "x"; },
             "unsupported locale"},
        Case{"PolicyBeforeCurrency", [](Preferences& p) { p.unknown_consent_policy = "allow", p.currency = "x"; },
             "unsupported unknown consent policy"},
        Case{"CurrencyLowerCase", [](Preferences& p) { p.currency = "myr"; }, "currency must be an ISO 4217 code"},
        Case{"CurrencyTwoLetters", [](Preferences& p) { p.currency = "MY"; }, "currency must be an ISO 4217 code"},
        Case{"CurrencyFourLetters", [](Preferences& p) { p.currency = "MYRR"; }, "currency must be an ISO 4217 code"},
        Case{"CurrencyDigit", [](Preferences& p) { p.currency = "M1R"; }, "currency must be an ISO 4217 code"},
        Case{"CurrencyMultibyte", [](Preferences& p) { p.currency = "MÄ"; }, "currency must be an ISO 4217 code"},
        Case{"CurrencyUsd", [](Preferences& p) { p.currency = "USD"; }, nullptr},
        Case{"CurrencyShapeOnly", [](Preferences& p) { p.currency = "XYZ"; }, nullptr},
        Case{"CurrencyBeforeDateFormat", [](Preferences& p) { p.currency = "", p.date_format = "DMY"; },
             "currency must be an ISO 4217 code"},
        Case{"DateFormatUpperCase", [](Preferences& p) { p.date_format = "DMY"; }, "unsupported date format"},
        Case{"DateFormatYmd", [](Preferences& p) { p.date_format = "ymd"; }, nullptr},
        Case{"DownloadPolicy", [](Preferences& p) { p.attachment_download_policy = "wifi"; },
             "unsupported attachment download policy"},
        Case{"DownloadBeforeClose",
             [](Preferences& p) { p.attachment_download_policy = "", p.close_behavior = ""; },
             "unsupported attachment download policy"},
        Case{"CloseBehavior", [](Preferences& p) { p.close_behavior = "exit"; }, "unsupported close behavior"},
        Case{"CloseMinimize", [](Preferences& p) { p.close_behavior = "minimize"; }, nullptr}),
    CaseName());

}  // namespace
}  // namespace lumapost
