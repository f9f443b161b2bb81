/*
 * Exercises the text helpers over UTF-8 bytes: trimming by Unicode or ASCII white space, blank
 * tests, code-point counting and prefix cutting, detection of C0 and C1 controls, ASCII-only case
 * change, and exact vocabulary matching. Each table or loop runs under SCOPED_TRACE so that a
 * failure names its case.
 */
#include "infrastructure/text/text_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumapost {
namespace {

// One trimming case: a label for the trace, the input bytes and the expected result.
struct TrimCase {
  std::string_view name;
  std::string_view text;
  std::string_view trimmed;
};

// Every Unicode white-space character, on either side, goes; what is not white space stays, even
// when it looks blank (U+200B zero width space, U+FEFF byte order mark).
TEST(TextRules, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  const TrimCase cases[] = {
      {"Empty", "", ""},
      {"OnlyBlanks", " \t\r\n\v\f", ""},
      {"AsciiBothEnds", "  a b\t", "a b"},
      {"NoBreakSpace", "\xC2\xA0name\xC2\xA0", "name"},
      {"NextLine", "\xC2\x85name", "name"},
      {"OghamSpace", "\xE1\x9A\x80name", "name"},
      {"EnQuadToHairSpace", "\xE2\x80\x80\xE2\x80\x8Aname", "name"},
      {"LineAndParagraphSeparators", "name\xE2\x80\xA8\xE2\x80\xA9", "name"},
      {"NarrowAndMathSpaces", "\xE2\x80\xAF\xE2\x81\x9Fname", "name"},
      {"IdeographicSpace", "\xE3\x80\x80name\xE3\x80\x80", "name"},
      {"InnerSpaceKept", "\xE3\x80\x80" "a\xC2\xA0" "b ", "a\xC2\xA0" "b"},
      {"ZeroWidthSpaceKept", "\xE2\x80\x8Bname", "\xE2\x80\x8Bname"},
      {"ByteOrderMarkKept", "\xEF\xBB\xBFname", "\xEF\xBB\xBFname"},
      {"MultiByteCharacterAtTheEndKept", " caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trim_unicode(c.text), c.trimmed);
    // Both trimming functions are held to the same expected result for every case.
    EXPECT_EQ(trim_text(c.text), std::string(c.trimmed));
  }
  // The length is in bytes, not code points: the leading character spans three bytes, so the
  // answer is 3. Text that starts with a non-space gives 0.
  EXPECT_EQ(white_space_length_at_start("\xE3\x80\x80x"), 3u);
  EXPECT_EQ(white_space_length_at_start("x "), 0u);
}

TEST(TextRules, AsciiBlanksLeaveUnicodeSpaceInPlace) {
  EXPECT_EQ(trim_ascii_blanks(" \t\v\f\r\njob\n"), "job");
  // Only the six ASCII blanks are stripped, so a leading multi-byte space stays in place.
  EXPECT_EQ(trim_ascii_blanks("\xC2\xA0job"), "\xC2\xA0job");
  EXPECT_EQ(trim_ascii_blanks(" \t"), "");
  // Empty text counts as blank.
  EXPECT_TRUE(is_ascii_blank(""));
  EXPECT_TRUE(is_ascii_blank(" \t\v\f\r\n"));
  EXPECT_FALSE(is_ascii_blank("\xC2\xA0"));
  EXPECT_FALSE(is_ascii_blank(" x "));
}

TEST(TextRules, CountsAndCutsByCodePoint) {
  EXPECT_EQ(count_code_points(""), 0u);
  EXPECT_EQ(count_code_points("abc"), 3u);
  // Each multi-byte sequence counts once, so this text counts nine code points rather than its
  // byte length.
  EXPECT_EQ(count_code_points("caf\xC3\xA9 \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80"), 9u);

  const std::string_view mixed = "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80z";
  EXPECT_EQ(first_code_points(mixed, 0), "");
  EXPECT_EQ(first_code_points(mixed, 1), "\xC3\xA9");
  // Three code points here span nine bytes (two, three and four), and the cut always ends on a
  // sequence boundary. Asking for more code points than exist returns the whole text.
  EXPECT_EQ(first_code_points(mixed, 3), "\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80");
  EXPECT_EQ(first_code_points(mixed, 99), mixed);
  // A lone lead byte is one code point and never swallows the byte after it.
  EXPECT_EQ(first_code_points("\xE4z", 1), "\xE4");
}

TEST(TextRules, FindsC0AndC1ControlCharacters) {
  // Controls are flagged at any position, in both the single-byte range and the two-byte encoded
  // range. The NUL is built with an explicit length so it is not cut off as a terminator.
  const std::string_view controls[] = {"a\tb", "line\n", std::string_view("\0", 1), "\x1F", "\x7F", "x\xC2\x80",
                                       "\xC2\x85", "\xC2\x9F"};
  for (const std::string_view text : controls) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_TRUE(has_control_character(text));
  }
  // Bytes just past the control ranges and multi-byte characters that are not controls must not be
  // flagged.
  const std::string_view plain[] = {"", "plain text", "\xC2\xA0", "\xC2\xA1", "\xE2\x80\xA8", "\xF0\x9F\x98\x80"};
  for (const std::string_view text : plain) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    EXPECT_FALSE(has_control_character(text));
  }
}

TEST(TextRules, ChangesTheCaseOfAsciiLettersOnly) {
  // Only a to z and A to Z change. The punctuation beside the letter ranges and the bytes of a
  // multi-byte letter stay as they are.
  EXPECT_EQ(ascii_uppercase("en_us-\xC3\xA9 az@[`{"), "EN_US-\xC3\xA9 AZ@[`{");
  EXPECT_EQ(ascii_lowercase("EN_US-\xC3\x89 AZ@[`{"), "en_us-\xC3\x89 az@[`{");
  EXPECT_EQ(ascii_lowercase('Q'), 'q');
  EXPECT_EQ(ascii_lowercase('['), '[');
  // The single-char overload leaves a byte above 0x7F unchanged.
  EXPECT_EQ(ascii_lowercase('\xC3'), '\xC3');
}

// A vocabulary word matches byte for byte only; the same check serves arrays, lists of names and
// braced lists.
TEST(TextRules, IsOneOfMatchesAWordExactly) {
  constexpr std::array<std::string_view, 3> kWords = {"keep", "omit", ""};
  EXPECT_TRUE(is_one_of(kWords, "keep"));
  // An empty word in the list matches an empty query.
  EXPECT_TRUE(is_one_of(kWords, ""));
  for (std::string_view near : {"Keep", " keep", "keep ", "kee", "keeps"}) {
    SCOPED_TRACE(near);
    EXPECT_FALSE(is_one_of(kWords, near));
  }
  const std::vector<std::string> names = {"first_name", "city"};
  EXPECT_TRUE(is_one_of(names, "city"));
  EXPECT_FALSE(is_one_of(names, "name"));
  // An empty list matches nothing, not even the empty string.
  EXPECT_FALSE(is_one_of(std::vector<std::string>(), ""));
  // A braced list of literals can be passed directly.
  EXPECT_TRUE(is_one_of({"tray", "quit"}, "quit"));
  EXPECT_FALSE(is_one_of({"tray", "quit"}, "QUIT"));
}

}  // namespace
}  // namespace lumapost
