/*
 * Computes the digit-string bit sets that the phone triggers store, and registers them as an SQL
 * function. phone_digit_bits walks a text once, setting the bit of each single digit and of each
 * pair of adjacent digits that falls in the requested 55-bit word. The SQL wrapper checks the word
 * and ORs the bits of every text argument. phone_digit_sets combines a raw and a normalized text
 * the way the insert trigger does.
 */
#include "infrastructure/database/phone_digit_bits.h"

#include <sqlite3.h>

namespace lumapost::db {
namespace {

constexpr int kBitsPerWord = 55;

int digit_at(std::string_view text, std::size_t at) {
  const char c = text[at];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

void add_string(std::int64_t& bits, int index, int word) {
  // String 37 ("27" = 10 + 10*2 + 7) is in word 0 at bit 37. String 64 ("54") is in word 1 at bit
  // 64 % 55 = 9. Strings of the other word are dropped.
  if (index / kBitsPerWord == word) bits |= std::int64_t{1} << (index % kBitsPerWord);
}

void phone_digit_bits_sql(sqlite3_context* context, int argc, sqlite3_value** argv) {
  // The word is read before its type is checked, but it is used only after the check below passes.
  const int word = argc > 0 ? sqlite3_value_int(argv[0]) : -1;
  if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_INTEGER || (word != 0 && word != 1)) {
    sqlite3_result_error(context, "phone_digit_bits: word must be 0 or 1", -1);
    return;
  }
  std::int64_t bits = 0;
  for (int i = 1; i < argc; ++i) {
    // Bytes of UTF-8: no byte of a multi-byte character is an ASCII digit, so adjacent digit
    // bytes are adjacent characters.
    const auto* text = sqlite3_value_text(argv[i]);
    // A NULL argument yields a null pointer and adds no bits.
    if (text == nullptr) continue;
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(argv[i]));
    bits |= phone_digit_bits(std::string_view(reinterpret_cast<const char*>(text), size), word);
  }
  sqlite3_result_int64(context, bits);
}

}  // namespace

std::int64_t phone_digit_bits(std::string_view text, int word) {
  std::int64_t bits = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const int first = digit_at(text, at);
    if (first < 0) continue;
    add_string(bits, first, word);
    if (at + 1 < text.size()) {
      // For "12", position 0 sets string 1 and string 22 (10 + 10*1 + 2), and position 1 sets
      // string 2. A pair is formed only when the next character is also a digit.
      if (const int second = digit_at(text, at + 1); second >= 0) add_string(bits, 10 + 10 * first + second, word);
    }
  }
  return bits;
}

PhoneDigitSets phone_digit_sets(std::string_view raw_value, std::string_view normalized_value) {
  PhoneDigitSets sets;
  sets.normalized_lo = phone_digit_bits(normalized_value, 0);
  sets.normalized_hi = phone_digit_bits(normalized_value, 1);
  // The raw bits are ORed with the normalized ones, so "any" covers every string that either text
  // contains.
  sets.any_lo = phone_digit_bits(raw_value, 0) | sets.normalized_lo;
  sets.any_hi = phone_digit_bits(raw_value, 1) | sets.normalized_hi;
  return sets;
}

int register_phone_digit_bits(sqlite3* db) {
  return sqlite3_create_function(db, "phone_digit_bits", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                 nullptr, phone_digit_bits_sql, nullptr, nullptr);
}

}  // namespace lumapost::db
