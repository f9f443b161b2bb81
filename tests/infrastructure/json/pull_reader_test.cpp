// The text pull reader on its own: whole documents passed over with skip_value, and scalars.
#include "infrastructure/json/pull_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace lumapost::json {
namespace {

// "" when `text` is one well-formed JSON value; otherwise the fault with its position.
std::string skim(std::string_view text) {
  // skip_value passes over one whole value without building it.
  TextPullReader reader(text);
  DecodeStatus status = reader.skip_value();
  // finish runs only when skipping succeeded, so the first fault is the one reported. It is also
  // what turns text after the value, as in "1 2", into a fault.
  if (status) status = reader.finish();
  // position_suffix supplies " at line L column C", which the expected faults include.
  return status ? "" : status.error() + reader.position_suffix();
}

struct SkimCase {
  const char* test_name;
  std::string text;
  const char* fault;

  // Only the name is printed, which keeps output short for the 129-byte depth texts.
  friend void PrintTo(const SkimCase& c, std::ostream* os) { *os << c.test_name; }
};

const SkimCase kSkimCases[] = {
    {"NestedDocument", R"( {"a":[1,-2.5e3,true,false,null,{"b":"\u00e9\ud83d\ude00"}],"c":{}} )", ""},
    {"EmptyContainers", "[[],{}]", ""},
    {"Empty", "", "EOF while parsing a value at line 1 column 0"},
    {"OnlyWhiteSpace", " \n ", "EOF while parsing a value at line 2 column 1"},
    {"SecondValue", "1 2", "trailing characters at line 1 column 3"},
    {"TrailingCommaInArray", "[1,]", "trailing comma at line 1 column 4"},
    {"TrailingCommaInObject", R"({"a":1,})", "trailing comma at line 1 column 8"},
    {"MissingArrayComma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"MissingColon", R"({"a" 1})", "expected `:` at line 1 column 6"},
    {"KeyNotAString", "{1:2}", "key must be a string at line 1 column 2"},
    {"UnclosedArray", "[1", "EOF while parsing a list at line 1 column 2"},
    {"UnclosedString", R"("abc)", "EOF while parsing a string at line 1 column 4"},
    {"BadWord", "nul", "EOF while parsing a value at line 1 column 3"},
    {"MisspeltWord", "trve", "expected ident at line 1 column 3"},
    {"NotAValue", "[1,x]", "expected value at line 1 column 4"},
    {"LeadingZero", "01", "invalid number at line 1 column 2"},
    {"SignAlone", "-x", "invalid number at line 1 column 2"},
    {"PointWithoutDigits", "1.}", "invalid number at line 1 column 3"},
    {"NumberOutOfRange", "1e400", "number out of range at line 1 column 5"},
    {"ControlCharacterInString", "\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"ControlCharacterAfterPlainRun", "[\"abcdefgh\x01\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 11"},
    {"UnknownEscape", R"("\q")", "invalid escape at line 1 column 3"},
    {"BadHexEscape", R"("\u12G4")", "invalid escape at line 1 column 6"},
    {"LoneSurrogate", R"("\ud800x")", "lone leading surrogate in hex escape at line 1 column 8"},
    {"MalformedUtf8", "\"a\xC3(\"", "invalid unicode code point at line 1 column 4"},
    {"TooDeep", std::string(129, '[') + std::string(129, ']'), "recursion limit exceeded at line 1 column 129"},
    {"DeepestAllowed", std::string(128, '[') + std::string(128, ']'), ""},
};

class TextPullReaderSyntax : public ::testing::TestWithParam<SkimCase> {};

TEST_P(TextPullReaderSyntax, NamesTheFaultAndWhereItStopped) {
  const SkimCase& c = GetParam();
  EXPECT_EQ(skim(c.text), c.fault) << c.text;
}

// Each instance is named by its row's test_name.
INSTANTIATE_TEST_SUITE_P(Table, TextPullReaderSyntax, ::testing::ValuesIn(kSkimCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST(TextPullReaderScalars, KeepNumberKindsAndDecodeEscapes) {
  // On failure the EXPECT records it and an empty Value is returned, so the checks below still
  // run.
  auto scalar = [](std::string_view text) {
    TextPullReader reader(text);
    auto value = reader.read_scalar();
    EXPECT_TRUE(value) << text;
    return value ? *value : Value();
  };
  // 4294967296 stays unsigned, past the u32 range. "10.0" stays a float, and a number beyond 64
  // bits becomes a float.
  EXPECT_TRUE(scalar("4294967296").is_number_unsigned());
  EXPECT_EQ(scalar("-7").get<std::int64_t>(), -7);
  EXPECT_TRUE(scalar("-7").is_number_integer());
  EXPECT_TRUE(scalar("10.0").is_number_float());
  EXPECT_TRUE(scalar("18446744073709551616").is_number_float());  // beyond 64 bits
  EXPECT_EQ(scalar(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")").get<std::string>(),
            "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(scalar("\"caf\xC3\xA9\"").get<std::string>(), "caf\xC3\xA9");
  // A container is named, not read: the reader stays at its opening bracket.
  TextPullReader reader("[1]");
  // For a container, read_scalar succeeds without consuming it, and peek then names the array.
  ASSERT_TRUE(reader.read_scalar());
  EXPECT_EQ(reader.peek(), ValueKind::kArray);
}

// read_text gives what read_scalar gives for a string, and leaves the reader at the same byte.
TEST(TextPullReaderScalars, ReadTextMatchesTheScalarReader) {
  // Each text is an array whose first element is a string followed by 1. After reading the string,
  // the next element must still be found.
  for (const std::string_view text :
       {R"(["",1])", R"(["plain text",1])", R"(["a\"b\\c\n",1])", "[\"caf\xC3\xA9 ok \xF0\x9F\x98\x80\",1]",
        R"(["\u00e9 after \ud83d\ude00 x",1])"}) {
    TextPullReader by_text(text);
    TextPullReader by_scalar(text);
    // Both readers are brought to the same string before the two read calls are compared.
    for (TextPullReader* reader : {&by_text, &by_scalar}) {
      ASSERT_TRUE(reader->begin_array());
      ASSERT_EQ(reader->next_element(), true);
      ASSERT_EQ(reader->peek(), ValueKind::kString);
    }
    const auto read = by_text.read_text();
    const auto scalar = by_scalar.read_scalar();
    ASSERT_TRUE(read && scalar) << text;
    EXPECT_EQ(*read, scalar->get<std::string>()) << text;
    // Equal positions show both reads stopped at the same byte.
    EXPECT_EQ(by_text.position_suffix(), by_scalar.position_suffix()) << text;
    // true here means the element 1 is found after the string just read.
    EXPECT_EQ(by_text.next_element(), true) << text;
  }
}

}  // namespace
}  // namespace lumapost::json
