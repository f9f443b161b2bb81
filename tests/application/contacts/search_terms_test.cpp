#include "application/contacts/search_terms.h"

#include <gtest/gtest.h>

namespace lumapost::contacts {
namespace {

TEST(SearchTerms, QuotesEveryTermAsOnePrefixPhrase) {
  const auto terms = split_search_terms("  ana  \"x\" OR NEAR(a* ");
  EXPECT_EQ(terms, (std::vector<std::string>{"ana", "\"x\"", "OR", "NEAR(a*"}));
  EXPECT_EQ(fts_prefix_query(terms), R"("ana"* """x"""* "OR"* "NEAR(a*"*)");
  EXPECT_EQ(fts_prefix_query({}), "");
}

TEST(SearchTerms, EscapesLikeWildcardsAndTheEscapeCharacter) {
  EXPECT_EQ(escape_like(R"(50%_off\)"), R"(50\%\_off\\)");
  EXPECT_EQ(like_contains_pattern("a_b"), R"(%a\_b%)");
}

}  // namespace
}  // namespace lumapost::contacts
