/*
 * Checks the hand-written JSON output. append_json_string escapes only what JSON requires and
 * replaces invalid UTF-8. append_json_double writes the shortest round-trip text, with ".0" on
 * whole numbers and null when the value is not finite. JsonWriter chains keys and values
 * compactly. The ResultShapes tests then fix the exact key order of command errors, pages and
 * records, and show where empty optionals become null and where they are left out.
 */
#include "infrastructure/json/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "commands/command_error.h"
#include "commands/common/page.h"
#include "commands/contacts/contacts_json.h"
#include "commands/common/small_results.h"
#include "commands/templates/templates_json.h"
#include "domain/app_error.h"

namespace lumapost::json {
namespace {

struct EscapeCase {
  std::string text;
  std::string written;
};

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlCharacters) {
  const EscapeCase cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nbreak\ttab\rret", R"("line\nbreak\ttab\rret")"},
      {"\b\f", R"("\b\f")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f\x01", R"("\u001f\u0001")"},
      {"\x7f", "\"\x7f\""},                      // DEL is not a control character here
      {"/slash", R"("/slash")"},                 // never escaped
      {"陈大文 Zoë 🎉", "\"陈大文 Zoë 🎉\""},     // written as they are
      {"", R"("")"},
      {"ab\xff" "cd\"", "\"ab\xEF\xBF\xBD" "cd\\\"\""},  // a bad byte between plain runs
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.written) << c.text;
  }
}

TEST(JsonWriter, DoublesAreShortestRoundTripWithPointZeroAndNullWhenNotFinite) {
  // Whole numbers keep ".0". 1e21 and 1e-7 switch to exponent form, and NaN and infinity are
  // written as null.
  const std::pair<double, const char*> cases[] = {
      {33.33, "33.33"}, {50.0, "50.0"}, {0.0, "0.0"}, {-2.5, "-2.5"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e21"},   {1e-7, "1e-7"}, {std::nan(""), "null"}, {std::numeric_limits<double>::infinity(), "null"},
  };
  for (auto [number, text] : cases) {
    std::string out;
    append_json_double(out, number);
    EXPECT_EQ(out, text);
  }
}

TEST(JsonWriter, WritesCompactMembersInOrderWithNullForAbsentOptionals) {
  JsonWriter w;
  // An empty optional writes null. The i64 minimum and the u64 maximum are written exactly, and
  // empty nested containers are written as [] and {}.
  w.begin_object()
      .key("id").value(std::optional<std::string>{})
      .key("n").value(std::int64_t{-9223372036854775807 - 1})
      .key("u").value(std::uint64_t{18446744073709551615u})
      .key("list").begin_array().value(true).value(false).begin_array().end_array().end_array()
      .key("nested").begin_object().end_object()
      .end_object();
  EXPECT_EQ(w.text(),
            R"({"id":null,"n":-9223372036854775808,"u":18446744073709551615,"list":[true,false,[]],"nested":{}})");
}

TEST(JsonWriter, CommandErrorHasItsFourMembersInOrder) {
  // The detail text is escaped like any other string, and a missing detail writes null.
  EXPECT_EQ(command_error_json({"VALIDATION_ERROR", "errors.validation", false, "bad \"x\"\n"}),
            R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,"detailSafe":"bad \"x\"\n"})");
  EXPECT_EQ(command_error_json({"NOT_FOUND", "errors.notFound", false, std::nullopt}),
            R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})");
}

TEST(ResultShapes, EmptyPagesStillWriteEveryMemberInTheirOwnOrder) {
  // A default Page writes zeros and an empty list. ContactPage writes page and pageSize before
  // total, an order unlike Page's.
  EXPECT_EQ(to_json_text(Page<FileSaveResult>{}), R"({"data":[],"total":0,"page":0,"pageSize":0})");
  EXPECT_EQ(to_json_text(contacts::ContactPage{{.data = {}, .total = 7, .page = 2, .page_size = 50}}),
            R"({"data":[],"page":2,"pageSize":50,"total":7})");
  // The FileSaveResult's nullopt download URL leaves "downloadUrl" out entirely rather than
  // writing null.
  Page<FileSaveResult> one{{{"a.csv", 3, false, std::nullopt}}, 1, 1, 20};
  EXPECT_EQ(to_json_text(one),
            R"({"data":[{"fileName":"a.csv","rows":3,"cancelled":false}],"total":1,"page":1,"pageSize":20})");
}

TEST(ResultShapes, PagesWithAMemberOfTheirOwnWriteItAfterTheSharedOnes) {
  // The page's own member follows the four shared ones.
  templates::ReplyTemplatePage page{{.data = {}, .total = 3, .page = 2, .page_size = 10}, {"UTILITY", "MARKETING"}};
  EXPECT_EQ(to_json_text(page), R"({"data":[],"total":3,"page":2,"pageSize":10,"categories":["UTILITY","MARKETING"]})");
}

TEST(ResultShapes, ContactRecordWritesItsDetailsBetweenItsIdAndItsOwnMembers) {
  contacts::ContactRecord r;
  r.id = "c1";
  r.first_name = "A";
  r.last_name = "B";
  r.display_name = "A B";
  r.job_title = "CEO";
  r.phone = "+601";
  r.lifetime_value_minor = 250;
  r.currency_code = "MYR";
  r.consent_state = "unknown";
  // The second value's members come out as "a" then "b", not in parse order, so the object's own
  // key order is what is written.
  r.custom_fields = {{"f1", 2}, {"f2", nlohmann::json::parse(R"({"b":[true,null],"a":"x"})")}};
  r.source_name = "Fair";
  r.tags = {"t1"};
  r.lifecycle_state = "active";
  r.is_incomplete = true;
  r.created_at = 10;
  r.updated_at = 20;
  // Every unset optional field is written as null in its fixed place; displayNameCustom writes
  // false without being set.
  EXPECT_EQ(to_json_text(r),
            R"({"id":"c1","firstName":"A","lastName":"B","displayName":"A B","displayNameCustom":false,)"
            R"("company":null,"jobTitle":"CEO","email":null,"phone":"+601","address":null,"postalCode":null,)"
            R"("countryName":null,"countryCode":null,"sourceId":null,"preferredLanguage":null,"languageCode":null,)"
            R"("birthday":null,"customerType":null,"lifetimeValueMinor":250,"currencyCode":"MYR","taxNumber":null,)"
            R"("notes":null,"consentState":"unknown",)"
            R"("customFields":[{"fieldDefinitionId":"f1","value":2},{"fieldDefinitionId":"f2","value":{"a":"x","b":[true,null]}}],)"
            R"("sourceName":"Fair","tags":["t1"],"lifecycleState":"active","isIncomplete":true,)"
            R"("countryCallingCode":null,"createdAt":10,"updatedAt":20})");
}

TEST(ResultShapes, SmallRecordsKeepTheirKeyOrder) {
  // As in the page test, an absent download URL is left out while the other members are always
  // written.
  EXPECT_EQ(serialize_file_save_result({"", 0, true, std::nullopt}), R"({"fileName":"","rows":0,"cancelled":true})");
  EXPECT_EQ(serialize_file_save_result({"contacts.csv", 2, false, "/downloads/ab"}),
            R"({"fileName":"contacts.csv","rows":2,"cancelled":false,"downloadUrl":"/downloads/ab"})");
  EXPECT_EQ(to_json_text(ContactMergeResult{"t", "s", 4}),
            R"({"targetContactId":"t","sourceContactId":"s","movedRecords":4})");
  EXPECT_EQ(to_json_text(ContactSyncResult{1, 2, 3, 4, 5, 6}),
            R"({"published":1,"applied":2,"archived":3,"deleted":4,"skipped":5,"completedAt":6})");
}

}  // namespace
}  // namespace lumapost::json
