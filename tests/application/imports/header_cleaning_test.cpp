/*
 * Table-driven checks of clean_import_headers, which trims each header, drops leading marks, names
 * blank headers "Column N" by position and numbers repeated headers. Repeats are compared without
 * case, and the 200-character limit is counted in characters, not bytes. Further tests check
 * suggest_import_mapping, which for each field picks the first header matching one of its aliases.
 * They also check the shape of the alias table and build_raw_import_row, which fits a record to
 * the header count.
 */
#include "application/imports/header_cleaning.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOkAndHolds;
using ::testing::ElementsAre;
using ::testing::Pair;
using Headers = std::vector<std::string>;

struct CleaningCase {
  const char* test_name;
  Headers input;
  Headers cleaned;
};

// A repeat gets " (N)", where N starts at its ordinal among case-insensitive equals and rises past
// any name already in the row. For example, the third "Phone" after "Phone (2)" becomes "Phone
// (3)", and "phone (2)" after a generated "Phone (2)" keeps its text and gains " (2)". A blank
// header at 1-based position 3 becomes "Column 3". A literal "Column 1" then collides with that
// generated name like any other repeat. É and é fold together, but ß is not equated with SS.
const CleaningCase kCleaningCases[] = {
    {"NumbersRepeatsByLowerCase", {"Phone", "phone", "PHONE", ""}, {"Phone", "phone (2)", "PHONE (3)", "Column 4"}},
    {"DropsLeadingMarksAndTrims", {"\xEF\xBB\xBF\xEF\xBB\xBFName", "  Name\t"}, {"Name", "Name (2)"}},
    {"KeepsAMarkAfterABlank", {" \xEF\xBB\xBFName"}, {"\xEF\xBB\xBFName"}},
    {"BlankBecomesColumnName", {"", "Column 1", " ", "x", "\xC2\xA0"}, {"Column 1", "Column 1 (2)", "Column 3", "x", "Column 5"}},
    {"FoldsNonAsciiCase", {"Straße", "STRASSE", "ÉCOLE", "école"}, {"Straße", "STRASSE", "ÉCOLE", "école (2)"}},
    // The numbered name may already stand in the row: it is numbered on until it is free.
    {"RaisesNumberPastAnExistingHeader", {"Phone (2)", "Phone", "Phone"}, {"Phone (2)", "Phone", "Phone (3)"}},
    {"NumbersAHeaderEqualToAnEarlierNumberedOne", {"Phone", "Phone", "phone (2)"}, {"Phone", "Phone (2)", "phone (2) (2)"}},
    {"RaisesSeveralTimes", {"A (2)", "A (3)", "A", "A"}, {"A (2)", "A (3)", "A", "A (4)"}},
};

class HeaderCleaning : public ::testing::TestWithParam<CleaningCase> {};

TEST_P(HeaderCleaning, GivesUniqueNames) {
  EXPECT_THAT(clean_import_headers(GetParam().input), IsOkAndHolds(GetParam().cleaned));
}

// Each case's test_name becomes the instance suffix, so names must stay unique and be valid gtest
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, HeaderCleaning, ::testing::ValuesIn(kCleaningCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST(HeaderCleaningLimit, AcceptsTwoHundredCharactersAndRefusesMore) {
  const std::string at_limit(200, 'h');
  // The surrounding spaces are trimmed before the length check, so 202 bytes pass. The " (2)"
  // added to the repeat may take a name past 200.
  EXPECT_THAT(clean_import_headers(Headers{" " + at_limit + " ", at_limit}),
              IsOkAndHolds(Headers{at_limit, at_limit + " (2)"}));
  std::string wide;  // 200 two-byte characters are 200, not 400
  for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";
  EXPECT_THAT(clean_import_headers(Headers{wide}), IsOkAndHolds(Headers{wide}));
  // One overlong header fails the whole call, even with a valid header before it.
  EXPECT_THAT(clean_import_headers(Headers{"ok", std::string(201, 'h')}),
              IsError(ErrorKind::kImport, "an import header is too long"));
}

TEST(SuggestedMapping, TakesTheFirstColumnThatMatchesAnAlias) {
  const Headers headers{"Full Name", "Mobile", "email", "Column 4", "EMAIL (2)", "Phone", "First Name", "first_name",
                        "country_code", " Zip Code ", "E-mail"};
  // Results follow the alias table's field order, not the header order, and name the header as
  // given, padding included. "Mobile" wins phone over the later "Phone", and "email" wins over
  // "EMAIL (2)" and "E-mail". "First Name" takes first_name before the "first_name" column.
  // "Column 4" maps to nothing.
  EXPECT_THAT(suggest_import_mapping(headers),
              ElementsAre(Pair("first_name", "First Name"), Pair("display_name", "Full Name"),
                          Pair("phone", "Mobile"), Pair("email", "email"), Pair("postcode", " Zip Code "),
                          Pair("country_code", "country_code")));
  EXPECT_THAT(suggest_import_mapping(Headers{}), ElementsAre());
}

TEST(SuggestedMapping, AliasTableHasTwentySevenFieldsAndNoSharedAlias) {
  const auto fields = import_field_aliases();
  ASSERT_EQ(fields.size(), 27u);
  EXPECT_EQ(fields.front().field_key, "first_name");
  EXPECT_EQ(fields.back().field_key, "lifecycle_state");
  std::vector<std::string_view> all;
  for (const auto& f : fields) all.insert(all.end(), f.aliases.begin(), f.aliases.end());
  std::ranges::sort(all);
  // After sorting, an alias listed twice would sit next to itself. None may, so no alias can
  // suggest two fields.
  EXPECT_EQ(std::ranges::adjacent_find(all), all.end());
}

TEST(RawRow, PadsShortRecordsAndDropsExtraCells) {
  const Headers headers{"Name", "Phone", "Email"};
  // Cells keep their spaces, missing cells become empty strings, and cells past the last header
  // are dropped.
  EXPECT_THAT(build_raw_import_row(headers, Headers{" Ann "}),
              ElementsAre(Pair("Name", " Ann "), Pair("Phone", ""), Pair("Email", "")));
  EXPECT_THAT(build_raw_import_row(headers, Headers{"a", "b", "c", "d", "e"}),
              ElementsAre(Pair("Name", "a"), Pair("Phone", "b"), Pair("Email", "c")));
}

}  // namespace
}  // namespace lumapost::imports
