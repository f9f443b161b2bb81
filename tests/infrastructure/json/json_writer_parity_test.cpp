// The writer against nlohmann's dump (invalid UTF-8 replaced), for the values command records
// hold: the replies moved from nlohmann onto the writer must come out byte for byte the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "infrastructure/json/json_writer.h"

namespace lumapost::json {
namespace {

std::string nlohmann_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string writer_text(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonWriterParity, StringsMatchNlohmannIncludingInvalidUtf8) {
  const std::string cases[] = {
      "", "plain", "quote \" back \\ slash /", std::string("\0\x01\x1f\x7f", 4), "\b\f\n\r\t",
      "陈大文 Zoë 🎉",
      "\xff", "\xc0\xaf", "\xc1\xbf",                   // never a lead byte; overlong two-byte forms
      "a\x80z", "\xbf\xbf",                             // lone continuation bytes
      "\xe0\x80\xaf", "\xe0\xa0", "\xed\xa0\x80",       // overlong, cut short, surrogate
      "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80", // overlong, past U+10FFFF, no such lead
      "\xf0\x9f\x8e", "\xf0\x9f\x8ez", "\xe6\x97x\xe6\x97\xa5", "\xc3", "ok\xc3(",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(writer_text(text), nlohmann_text(text)) << ::testing::PrintToString(text);
  }
}

TEST(JsonWriterParity, EveryTwoByteStringMatchesNlohmann) {
  // Every pair over the bytes that decide UTF-8 well-formedness, each also cut after its first byte.
  const unsigned char bytes[] = {0x00, 0x1f, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee, 0xef, 0xf0, 0xf1, 0xf3, 0xf4,
                                 0xf5, 0xff};
  for (unsigned char a : bytes) {
    for (unsigned char b : bytes) {
      for (const std::string& text : {std::string{char(a), char(b)}, std::string{char(a), char(b), char(0x80)},
                                      std::string{char(a), char(b), char(0x80), char(0x80)}}) {
        ASSERT_EQ(writer_text(text), nlohmann_text(text)) << ::testing::PrintToString(text);
      }
    }
  }
}

TEST(JsonWriterParity, IntegersAndTwoDecimalPercentagesMatchNlohmann) {
  for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1765000000000},
                         std::int64_t{-9223372036854775807 - 1}, std::int64_t{9223372036854775807}}) {
    JsonWriter w;
    w.value(n);
    EXPECT_EQ(w.text(), nlohmann_text(n));
  }
  // Rates are whole hundredths (two decimals), up to ten times the whole.
  for (int hundredths = 0; hundredths <= 100000; ++hundredths) {
    const double rate = static_cast<double>(hundredths) / 100.0;
    std::string out;
    append_json_double(out, rate);
    ASSERT_EQ(out, nlohmann_text(rate)) << hundredths;
  }
}

}  // namespace
}  // namespace lumapost::json
