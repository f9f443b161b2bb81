// The SQL function `phone_digit_bits(word, text, ...)` that the phone triggers keep each
// contact's digit sets with: the bits, in one of the two words, of the one- and two-digit strings
// that any of the texts contains, as `phone_digit_strings` numbers them ("0" to "9" are 0 to 9,
// "00" to "99" are 10 to 109; word 0 holds strings 0 to 54, word 1 strings 55 to 109, bit
// i % 55). One pass over the characters replaces the triggers' 110 substring tests per text.
//
// NULL texts add nothing. Two strings never join across texts, nor across a non-digit inside a
// text, so the bits of "a b" are the bits of "a" and "b" together (the triggers that rebuild a
// contact's sets pass its phones joined by spaces). A word other than 0 or 1 is an SQL error.
//
// Every connection the app opens has it (Connection::open): a database written without it
// fails its phone writes with "no such function: phone_digit_bits".
// Thread-safety: pure.
#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;

namespace lumapost::db {

// The bits of `text`'s strings in `word` (0 or 1), as the SQL function computes them for one text.
std::int64_t phone_digit_bits(std::string_view text, int word);

// A contact's four digit-set columns as the phone insert trigger leaves them for a contact that
// had none and gains one phone: "any" from both texts, "normalized" from the normalized one.
struct PhoneDigitSets {
  std::int64_t any_lo = 0;
  std::int64_t any_hi = 0;
  std::int64_t normalized_lo = 0;
  std::int64_t normalized_hi = 0;
};
PhoneDigitSets phone_digit_sets(std::string_view raw_value, std::string_view normalized_value);

// Registers the SQL function on `db` (deterministic, innocuous). Returns SQLite's result code.
int register_phone_digit_bits(sqlite3* db);

}  // namespace lumapost::db
