/*
 * Tests the helpers that turn raw search text into terms and into FTS and LIKE patterns. Terms are
 * split on blanks and control characters. Each term is quoted as a prefix phrase with inner quotes
 * doubled, so OR and NEAR lose their meaning. Control characters are blanked and LIKE wildcards
 * are escaped.
 */
#include "application/contacts/search_terms.h"

#include <gtest/gtest.h>

namespace lumapost::contacts {
namespace {

TEST(SearchTerms, QuotesEveryTermAsOnePrefixPhrase) {
  const auto terms = split_search_terms("  ana  \"x\" OR NEAR(a* ");
  EXPECT_EQ(terms, (std::vector<std::string>{"ana", "\"x\"", "OR", "NEAR(a*"}));
  // The term "x" in quotes becomes """x"""*: its inner quotes are doubled, the whole is wrapped in
  // quotes and * is added.
  EXPECT_EQ(fts_prefix_query(terms), R"("ana"* """x"""* "OR"* "NEAR(a*"*)");
  EXPECT_EQ(fts_prefix_query({}), "");
}

TEST(SearchTerms, ControlCharactersSeparateTermsAndBecomeBlanks) {
  using namespace std::string_literals;
  const std::string text = "ana\0lim\x01\x1fkoh\tx"s;
  EXPECT_EQ(split_search_terms(text), (std::vector<std::string>{"ana", "lim", "koh", "x"}));
  EXPECT_EQ(blank_control_characters(text), "ana lim  koh x");
  EXPECT_EQ(blank_control_characters("né\x7f"), "né\x7f");  // DEL and non-ASCII stay
  EXPECT_EQ(fts_phrase("+60 \"1\""), R"("+60 ""1""")");
}

TEST(SearchTerms, EscapesLikeWildcardsAndTheEscapeCharacter) {
  EXPECT_EQ(escape_like(R"(50%_off\)"), R"(50\%\_off\\)");
  EXPECT_EQ(like_contains_pattern("a_b"), R"(%a\_b%)");
}

}  // namespace
}  // namespace lumapost::contacts
