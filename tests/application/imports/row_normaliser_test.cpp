/*
 * Checks the contact import row normaliser against tables of cases. Each code case overlays a few
 * cells on a row that passes every rule and expects the code of the first rule broken, so the
 * order of the checks is tested as well as each limit. Each derivation case normalises its cells
 * alone and inspects the fields that are derived, defaulted or recased. Every row goes through an
 * identity mapping and is judged against the fixed day kToday. Two further tests cover the tag cap
 * and custom fields read from mapped headers.
 */
#include "application/imports/row_normaliser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace lumapost::imports {
namespace {

// 2026-01-01 in UTC.
const std::chrono::year_month_day kToday = utc_date_of(1'767'225'600'000);


// Maps every field to the column of the same name, so a cell keyed "phone" is read as the phone
// field. The mapping's keys are fields and its values are header names, as the custom field test
// shows.
std::expected<NormalizedImportRow, RowErrorCode> normalise_cells(const TextMap& cells) {
  TextMap mapping;
  for (const auto& [key, value] : cells) mapping[key] = key;
  return normalize_import_row(cells, mapping, kToday);
}

// A row that passes every rule, so in each code case only the overlaid cells can fail.
const TextMap kValid{{"display_name", "Ann Lee"}, {"phone", "+60 12-345 6789"}};

// Takes cells by value and lets each key of extra overwrite or add to it, leaving the shared
// kValid untouched.
TextMap with(TextMap cells, const TextMap& extra) {
  for (const auto& [key, value] : extra) cells[key] = value;
  return cells;
}

std::string repeat(std::size_t n) { return std::string(n, 'a'); }

struct CodeCase {
  const char* test_name;
  TextMap cells;  // added to kValid
  const char* code;
};

// Lengths such as 81, 121, 501 and 2001 are each refused for their field. Cases on a name or
// country length also give a valid code, so only the length fails. For example, display_name made
// of 81 letters and " b" splits into an 81-letter first name and fails as NAME_TOO_LONG. A code
// with no name, or a one-letter code, gives INVALID_COUNTRY, while a three-letter code gives
// INVALID_COUNTRY_CODE.
const CodeCase kCodeCases[] = {
    {"NameTooLongBeforeBadPhone", {{"first_name", repeat(81)}, {"phone", "abc"}}, "NAME_TOO_LONG"},
    {"NameTooLongFromDisplayName", {{"display_name", repeat(81) + " b"}}, "NAME_TOO_LONG"},
    {"BadPhoneBeforeBadEmail", {{"phone", "12"}, {"email", "x"}}, "INVALID_PHONE"},
    {"EmailWithTwoAts", {{"email", "ann@@x.com"}}, "INVALID_EMAIL"},
    {"EmailWithoutDotInDomain", {{"email", "ann@x"}}, "INVALID_EMAIL"},
    {"EmailWithEmptyLocalPart", {{"email", "@x.com"}}, "INVALID_EMAIL"},
    {"EmailTooLong", {{"email", repeat(250) + "@x.com"}}, "INVALID_EMAIL"},
    {"CompanyTooLong", {{"company", repeat(121)}}, "COMPANY_TOO_LONG"},
    {"JobTitleTooLong", {{"job_title", repeat(121)}}, "JOB_TITLE_TOO_LONG"},
    {"NoteTooLong", {{"note", repeat(2001)}}, "NOTE_TOO_LONG"},
    {"AddressTooLong", {{"address", repeat(501)}}, "ADDRESS_TOO_LONG"},
    {"PostcodeTooLong", {{"postcode", repeat(33)}}, "POSTCODE_TOO_LONG"},
    {"CountryTooLong", {{"country_name", repeat(121)}, {"country_code", "MY"}}, "COUNTRY_TOO_LONG"},
    {"CountryCodeTooLong", {{"country_name", "Malaysia"}, {"country_code", "MYS"}}, "INVALID_COUNTRY_CODE"},
    {"CountryCodeWithoutName", {{"country_code", "MY"}}, "INVALID_COUNTRY"},
    {"CountryCodeOfOneLetter", {{"country_name", "Malaysia"}, {"country_code", "M"}}, "INVALID_COUNTRY"},
    {"BirthdayNotADay", {{"birthday", "1990-02-30"}}, "INVALID_BIRTHDAY"},
    {"BirthdayTooLong", {{"birthday", "1990-02-010"}}, "INVALID_BIRTHDAY"},
    {"BirthdayTomorrow", {{"birthday", "2026-01-02"}}, "FUTURE_BIRTHDAY"},
    {"LanguageTooLong", {{"language_name", repeat(121)}, {"language_code", "en"}}, "LANGUAGE_TOO_LONG"},
    {"LanguageCodeTooLong", {{"language_name", "English"}, {"language_code", "eng"}}, "INVALID_LANGUAGE_CODE"},
    {"LanguageNameWithoutCode", {{"language_name", "English"}}, "INVALID_LANGUAGE"},
    {"CurrencyWithSymbol", {{"currency_code", "US$"}}, "INVALID_CURRENCY"},
    {"CurrencyOfFourLetters", {{"currency_code", "EURO"}}, "INVALID_CURRENCY"},
    {"TaxNumberTooLong", {{"tax_number", repeat(81)}}, "TAX_NUMBER_TOO_LONG"},
    {"LeadSourceTooLong", {{"lead_source", repeat(81)}}, "LEAD_SOURCE_TOO_LONG"},
    {"ConsentYes", {{"consent_state", "yes"}}, "INVALID_CONSENT"},
    {"ContactTypeTooLong", {{"contact_type", repeat(61)}}, "CONTACT_TYPE_TOO_LONG"},
    {"TelegramUsernameTooLong", {{"telegram_username", repeat(65)}}, "TELEGRAM_USERNAME_TOO_LONG"},
    {"TelegramUserIdTooLong", {{"telegram_user_id", repeat(65)}}, "TELEGRAM_USER_ID_TOO_LONG"},
    {"PaymentTermsAboveLimit", {{"payment_terms_days", "3651"}}, "INVALID_PAYMENT_TERMS"},
    {"PaymentTermsNegative", {{"payment_terms_days", "-1"}}, "INVALID_PAYMENT_TERMS"},
    {"PaymentTermsFraction", {{"payment_terms_days", "30.5"}}, "INVALID_PAYMENT_TERMS"},
    {"PaymentTermsTwoSigns", {{"payment_terms_days", "+-0"}}, "INVALID_PAYMENT_TERMS"},
    {"IncompleteN", {{"is_incomplete", "n"}}, "INVALID_BOOLEAN"},
    {"LifecycleTrash", {{"lifecycle_state", "trash"}}, "INVALID_LIFECYCLE_STATE"},
    {"TagTooLong", {{"tags", "a," + repeat(81)}}, "TAG_TOO_LONG"},
    {"DisplayNameCustomMaybe", {{"display_name_custom", "maybe"}}, "INVALID_BOOLEAN"},
};

class RowNormaliserCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(RowNormaliserCodes, GivesTheFirstBrokenRulesCode) {
  auto row = normalise_cells(with(kValid, GetParam().cells));
  ASSERT_FALSE(row.has_value());
  EXPECT_EQ(row.error(), GetParam().code);
}

// The case's test_name becomes the test's suffix, so each must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, RowNormaliserCodes, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

struct DerivationCase {
  const char* test_name;
  TextMap cells;  // alone, not added to kValid
  std::function<void(const NormalizedImportRow&)> check;
};

// In the tag case, both ";" and "," separate entries, empty entries are dropped, each entry is
// trimmed and repeats are kept, so "vip; wholesale,, vip ,," gives vip, wholesale, vip.
const DerivationCase kDerivationCases[] = {
    {"DisplayNameSplitsIntoNames",
     {{"display_name", "Mary Ann Smith"}, {"phone", "'+60 12-345 6789"}},
     [](const NormalizedImportRow& r) {
       EXPECT_EQ(r.first_name, "Mary");
       EXPECT_EQ(r.last_name, "Ann Smith");
       EXPECT_EQ(r.display_name, "Mary Ann Smith");
       // The given name is exactly the first and last name joined by one blank and is expected not
       // to be custom; compare the two-blank case below.
       EXPECT_FALSE(r.display_name_custom);
       // The leading apostrophe, blanks and dashes are removed, so "'+60 12-345 6789" becomes
       // "+60123456789", whose calling code is read as 60.
       EXPECT_EQ(r.phone, "+60123456789");
       EXPECT_EQ(r.normalized_phone, "+60123456789");
       EXPECT_EQ(r.country_calling_code, "60");
       EXPECT_EQ(r.required_error, std::nullopt);
       EXPECT_FALSE(r.is_incomplete);
     }},
    {"TwoBlanksMakeTheNameCustom",
     {{"display_name", "Mary  Ann"}},
     [](const NormalizedImportRow& r) {
       EXPECT_EQ(r.first_name, "Mary");
       EXPECT_EQ(r.last_name, "Ann");
       // The split drops the double blank, so the parts joined by one blank read "Mary Ann" rather
       // than the given text, and the name is expected to be custom.
       EXPECT_TRUE(r.display_name_custom);
     }},
    {"NothingGivenIsAnIncompleteImportedContact",
     {{"phone", "'"}},
     [](const NormalizedImportRow& r) {
       // With no name, email or phone the fallback name is used; a phone cell holding only an
       // apostrophe counts as empty.
       EXPECT_EQ(r.display_name, "Imported contact");
       EXPECT_EQ(r.phone, "");
       // A missing phone does not fail the row: it is returned with required_error set and
       // is_incomplete true.
       EXPECT_EQ(r.required_error, "PHONE_REQUIRED");
       EXPECT_EQ(r.country_calling_code, std::nullopt);
       EXPECT_TRUE(r.is_incomplete);
       EXPECT_EQ(r.currency_code, "MYR");
       EXPECT_EQ(r.consent_state, "unknown");
       EXPECT_EQ(r.lifecycle_state, "active");
     }},
    {"EmailOrPhoneStandsInForTheName",
     {{"email", "Ann@X.com"}},
     [](const NormalizedImportRow& r) { EXPECT_EQ(r.display_name, "Ann@X.com"); }},
    {"PhoneStandsInWithoutEmail",
     {{"phone", "+1 415 555 0100"}},
     [](const NormalizedImportRow& r) {
       // With no email, the normalised phone becomes the name, and "+1 ..." gives calling code 1.
       EXPECT_EQ(r.display_name, "+14155550100");
       EXPECT_EQ(r.country_calling_code, "1");
     }},
    {"CodesAreCasedAndWordsNormalised",
     {{"country_name", "Malaysia"}, {"country_code", "my"}, {"language_name", "English"}, {"language_code", "EN"},
      {"currency_code", "usd"}, {"consent_state", "Opted-In"}, {"lifecycle_state", "Archived"},
      {"is_incomplete", " YES "}, {"payment_terms_days", "+30"}, {"birthday", "2026-01-01"}},
     [](const NormalizedImportRow& r) {
       // Country and currency codes are upper-cased and language codes lower-cased.
       EXPECT_EQ(r.country_code, "MY");
       EXPECT_EQ(r.language_code, "en");
       EXPECT_EQ(r.currency_code, "USD");
       EXPECT_EQ(r.consent_state, "opted_in");
       EXPECT_EQ(r.lifecycle_state, "archived");
       // " YES " is trimmed and read without regard to case, whereas the code cases refuse "n".
       EXPECT_TRUE(r.is_incomplete);
       // A leading plus is accepted; "+-0", "30.5", "-1" and "3651" are refused.
       EXPECT_EQ(r.payment_terms_days, 30);
       // A birthday on kToday itself passes; only a later day gives FUTURE_BIRTHDAY.
       EXPECT_EQ(r.birthday, "2026-01-01");
     }},
    {"TagsSplitTrimAndCapAtFifty",
     {{"tags", "vip; wholesale,, vip ,,"}},
     [](const NormalizedImportRow& r) { EXPECT_THAT(r.tags, ::testing::ElementsAre("vip", "wholesale", "vip")); }},
    {"DisplayNameCustomGivenWins",
     {{"first_name", "Ann"}, {"display_name", "Ann"}, {"display_name_custom", "true"}},
     [](const NormalizedImportRow& r) { EXPECT_TRUE(r.display_name_custom); }},
};

class RowNormaliserDerivations : public ::testing::TestWithParam<DerivationCase> {};

TEST_P(RowNormaliserDerivations, Derive) {
  auto row = normalise_cells(GetParam().cells);
  ASSERT_TRUE(row.has_value()) << row.error();
  GetParam().check(*row);
}

INSTANTIATE_TEST_SUITE_P(Table, RowNormaliserDerivations, ::testing::ValuesIn(kDerivationCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

// Fifty short tags come first and an 81-letter tag is the fifty-first. The row still passes and
// keeps fifty tags, so tags past the fiftieth are neither checked nor kept.
TEST(RowNormaliserTags, ChecksOnlyTheFirstFifty) {
  std::string tags;
  for (int i = 0; i < 50; ++i) tags += "t" + std::to_string(i) + ",";
  auto row = normalise_cells(with(kValid, {{"tags", tags + repeat(81)}}));
  ASSERT_TRUE(row.has_value()) << row.error();
  EXPECT_EQ(row->tags.size(), 50u);
}

TEST(RowNormaliserCustomFields, KeepsGivenValuesOfMappedHeaders) {
  const TextMap raw{{"Phone", "+60123456789"}, {"Tier", " gold "}, {"Empty", " "}};
  // Custom fields are mapped under a "custom:" prefix. "tier" keeps its trimmed value, "blank" is
  // dropped because its cell is only a blank, and "gone" names a header absent from the row; only
  // tier survives, without the prefix.
  const TextMap mapping{{"phone", "Phone"}, {"custom:tier", "Tier"}, {"custom:blank", "Empty"},
                        {"custom:gone", "Missing"}};
  auto row = normalize_import_row(raw, mapping, kToday);
  ASSERT_TRUE(row.has_value()) << row.error();
  EXPECT_THAT(row->custom_fields, ::testing::ElementsAre(::testing::Pair("tier", "gold")));
}

}  // namespace
}  // namespace lumapost::imports
