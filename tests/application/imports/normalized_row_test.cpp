/*
 * Checks the JSON writer and reader for a normalized import row and the reader for an import job
 * payload. The writer must emit all 31 members compactly in one fixed order, with nulls for absent
 * optionals and escapes for quotes and control characters. The reader must give back an equal
 * record, and it must accept either an object or a positional array. Every malformed input in the
 * table must fail with an error message that starts with a fixed prefix, usually ending in the
 * line and column. The payload reader is held to the same object-or-array and error-message rules.
 */
#include "application/imports/normalized_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "application/imports/job_payload.h"

namespace lumapost::imports {
namespace {

// Sets only some members; the rest keep their defaults, which the next test shows as "" for
// lastName, false for displayNameCustom, "MYR", "unknown", "active" and null for every optional.
// The negative payment term checks that a signed integer keeps its minus sign.
NormalizedImportRow sample_row() {
  NormalizedImportRow row;
  row.first_name = "Ann";
  row.display_name = "Ann";
  row.phone = "+60123456789";
  row.normalized_phone = "+60123456789";
  row.country_calling_code = "60";
  row.tags = {"vip"};
  row.payment_terms_days = -3;
  row.custom_fields = {{"tier", "gold"}};
  return row;
}

// The whole output is compared as one string, so any change in member order, spacing or default
// value fails here; the raw literals are joined only to keep lines short.
TEST(NormalizedRowWriter, WritesThirtyOneMembersCompactlyInOrder) {
  EXPECT_EQ(serialize_normalized_import_row(sample_row()),
            R"({"firstName":"Ann","lastName":"","displayName":"Ann","displayNameCustom":false,)"
            R"("phone":"+60123456789","normalizedPhone":"+60123456789","countryCallingCode":"60","email":null,)"
            R"("company":null,"jobTitle":null,"tags":["vip"],"note":null,"address":null,"postcode":null,)"
            R"("countryName":null,"countryCode":null,"birthday":null,"languageName":null,"languageCode":null,)"
            R"("currencyCode":"MYR","taxNumber":null,"leadSource":null,"consentState":"unknown",)"
            R"("contactType":null,"telegramUsername":null,"telegramUserId":null,"paymentTermsDays":-3,)"
            R"("isIncomplete":false,"lifecycleState":"active","requiredError":null,"customFields":{"tier":"gold"}})");
}

// The tag holding a quote must come out as \", the custom value's newline as \n, and entries must
// be comma-joined in insertion order with no spaces; a cleared payment term must be written as
// null rather than dropped.
TEST(NormalizedRowWriter, SeparatesTheEntriesOfTagsAndCustomFields) {
  NormalizedImportRow row = sample_row();
  row.tags = {"vip", "a\"b", "c"};
  row.custom_fields = {{"tier", "gold"}, {"note_2", "x\ny"}};
  row.payment_terms_days = std::nullopt;
  row.is_incomplete = true;
  const std::string text = serialize_normalized_import_row(row);
  EXPECT_THAT(text, ::testing::HasSubstr(R"("tags":["vip","a\"b","c"],"note":null,)"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("paymentTermsDays":null,"isIncomplete":true,)"));
  EXPECT_THAT(text, ::testing::EndsWith(R"("customFields":{"tier":"gold","note_2":"x\ny"}})"));
}

// Round trip over hard text: the note is split into two literals so that \x01 cannot absorb the
// following b as a hex digit. The length 13 is the 12 written characters plus the literal's
// terminating zero byte, so an embedded NUL must survive too. The company holds multibyte UTF-8
// that must pass through unchanged, and the empty tags and customFields must read back as empty.
TEST(NormalizedRowWriter, ReadsBackAnEqualRecordWhateverTheTextsHold) {
  NormalizedImportRow row = sample_row();
  row.display_name = "say \"hi\" \\ back\\slash";
  row.note = std::string("a\x01" "b\nc\r\td\b\f/\x7F", 13);
  row.company = "Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80";
  row.tags = {};
  row.custom_fields = {};
  row.required_error = "PHONE_REQUIRED";
  const std::string text = serialize_normalized_import_row(row);
  EXPECT_THAT(text, ::testing::HasSubstr(R"("note":"a\u0001b\nc\r\td\b\f/)"));
  auto read = parse_normalized_import_row(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, row);
}

// Example: nested_member(3) gives {"extra":[[]]}, which is three levels deep; 128 levels trips the
// reader's limit and 127 is still read.
std::string nested_member(int levels) {
  // The outer object is level 1; the member's value adds levels - 1 arrays.
  std::string text = R"({"extra":)" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
  return text;
}

// Holds exactly the members without defaults and no closing brace, so each case appends more
// members or just "}".
const std::string kRequiredOnly =
    R"({"firstName":"A","lastName":"","displayName":"A","displayNameCustom":false,"phone":"","normalizedPhone":"",)"
    R"("tags":[],"currencyCode":"MYR","consentState":"unknown","isIncomplete":true,"lifecycleState":"active")";

struct ReadCase {
  const char* test_name;
  std::string text;
  std::string message_start;  // "" reads
};

// Keys match case-sensitively, and unknown keys such as "extra" and "tags2" are skipped. A repeat
// is caught even when its value is null. A wrong type is reported before any missing field. The
// array form holds members by position: two elements fail at displayName, while 29 elements may
// leave off the optional requiredError and customFields. In SyntaxFault, the space after
// "firstName" ends at column 13, so the fault is reported at column 14, where the ":" was
// expected.
const ReadCase kReadCases[] = {
    {"EmptyObject", "{}", "missing field `firstName` at line 1 column"},
    {"KeyInOtherCase", R"({"FirstName":"A"})", "missing field `firstName` at line 1 column"},
    {"MissingPhone", R"({"firstName":"A","lastName":"","displayName":"A","displayNameCustom":false})",
     "missing field `phone` at line 1 column"},
    {"RepeatedPhone", R"({"phone":"+1","phone":"+1"})", "duplicate field `phone` at line 1 column"},
    {"RepeatedAfterNull", R"({"email":null,"email":null})", "duplicate field `email` at line 1 column"},
    {"RepeatedTags", kRequiredOnly + R"(,"tags2":1,"tags":null})", "duplicate field `tags`"},
    {"NullTagsAlone", R"({"tags":null})", "invalid type: null, expected a sequence at line 1 column"},
    {"NullCustomFields", R"({"customFields":null})", "invalid type: null, expected a map at line 1 column"},
    {"NullRequiredText", R"({"firstName":null})", "invalid type: null, expected a string at line 1 column"},
    {"FractionalPaymentTerms", R"({"paymentTermsDays":30.5})",
     "invalid type: floating point `30.5`, expected i64 at line 1 column"},
    {"NumberInTags", R"({"tags":[1]})", "invalid type: integer `1`, expected a string at line 1 column"},
    {"NotAStruct", "\"x\"", "invalid type: string \"x\", expected struct NormalizedImportRow at line 1 column"},
    {"TrailingCharacters", kRequiredOnly + "} x", "trailing characters at line 1 column"},
    {"SyntaxFault", R"({"firstName" "A"})", "expected `:` at line 1 column 14"},
    {"ShortArray", R"(["A",""])", "invalid length 2, expected struct NormalizedImportRow with 31 elements at line 1"},
    {"TooDeep", nested_member(128), "recursion limit exceeded at line 1 column"},
    {"RequiredOnly", kRequiredOnly + "}", ""},
    {"DeepestReadAndSkipped", kRequiredOnly + "," + nested_member(127).substr(1), ""},
    {"LastCustomValueWins", kRequiredOnly + R"(,"customFields":{"a":"1","a":"2"}})", ""},
    {"ArrayEndingBeforeRequiredError",
     R"(["A","","A",false,"","",null,null,null,null,[],null,null,null,null,null,null,null,null,"MYR",null,null,)"
     R"("unknown",null,null,null,null,true,"active"])",
     ""},
};

class NormalizedRowReader : public ::testing::TestWithParam<ReadCase> {};

// An empty message_start means the text must read; otherwise the read must fail and the error must
// begin with the prefix.
TEST_P(NormalizedRowReader, ReadsOrNamesTheFault) {
  auto read = parse_normalized_import_row(GetParam().text);
  if (GetParam().message_start.empty()) {
    EXPECT_TRUE(read.has_value()) << read.error();
  } else {
    ASSERT_FALSE(read.has_value());
    EXPECT_THAT(read.error(), ::testing::StartsWith(GetParam().message_start));
  }
}

// Each table entry becomes its own test, named by test_name.
INSTANTIATE_TEST_SUITE_P(Table, NormalizedRowReader, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

// When a custom key repeats, the last value wins but the key keeps its first position, so "a"
// still comes before "b".
TEST(NormalizedRowReaderDefaults, MissingOptionalsReadAsAbsentAndLastCustomValueWins) {
  auto read = parse_normalized_import_row(kRequiredOnly + R"(,"customFields":{"a":"1","b":"x","a":"2"}})");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->email, std::nullopt);
  EXPECT_EQ(read->payment_terms_days, std::nullopt);
  EXPECT_THAT(read->custom_fields, ::testing::ElementsAre(::testing::Pair("a", "2"), ::testing::Pair("b", "x")));
}

// The payload reader skips unknown members and whitespace around an array; the faults show that a
// duplicate, a non-string id, an empty array or trailing text is each refused.
TEST(ImportJobPayloadReader, ReadsObjectOrArrayAndNamesTheSessionId) {
  auto object = parse_import_job_payload(R"({"sessionId":"s1","x":[1]})");
  ASSERT_TRUE(object.has_value()) << object.error();
  EXPECT_EQ(object->session_id, "s1");
  auto array = parse_import_job_payload(R"( ["s1"] )");
  ASSERT_TRUE(array.has_value()) << array.error();
  EXPECT_EQ(array->session_id, "s1");
  struct Fault {
    const char* text;
    const char* start;
  };
  for (const Fault& f : {Fault{"{}", "missing field `sessionId` at line 1 column"},
                         Fault{R"({"sessionId":"a","sessionId":"b"})", "duplicate field `sessionId`"},
                         Fault{R"({"sessionId":5})", "invalid type: integer `5`, expected a string"},
                         Fault{"[]", "invalid length 0, expected struct ImportJobPayload with 1 element"},
                         Fault{R"({"sessionId":"a"} {})", "trailing characters"}}) {
    SCOPED_TRACE(f.text);
    auto read = parse_import_job_payload(f.text);
    ASSERT_FALSE(read.has_value());
    EXPECT_THAT(read.error(), ::testing::StartsWith(f.start));
  }
}

}  // namespace
}  // namespace lumapost::imports
