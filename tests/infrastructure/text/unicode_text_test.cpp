/*
 * Checks that unicode_lowercase applies the full mapping, where a word-final capital sigma takes
 * its final form and one character lowers to two. Also checks that is_well_formed_utf8 accepts
 * mixed-width text and rejects every listed malformed sequence.
 */
#include "infrastructure/text/unicode_text.h"

#include <gtest/gtest.h>

namespace lumapost {
namespace {

TEST(UnicodeText, LowerCasesWithTheFullMapping) {
  EXPECT_EQ(unicode_lowercase("EMAIL Straße ÉCOLE ΣΑΣ"), "email straße école σας");
  EXPECT_EQ(unicode_lowercase("\xC4\xB0"), "i\xCC\x87");  // İ becomes two characters
  EXPECT_EQ(unicode_lowercase(""), "");
}

TEST(UnicodeText, TellsWellFormedUtf8) {
  EXPECT_TRUE(is_well_formed_utf8("plain caf\xC3\xA9 \xF0\x9F\x98\x80"));
  for (const char* bad : {"\xC3(", "\xC0\xAF", "\xED\xA0\x80", "\xF0\x9F\x98", "\xFF"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_well_formed_utf8(bad));
  }
}

}  // namespace
}  // namespace lumapost
