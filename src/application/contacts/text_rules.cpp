/*
 * Tests whether a text fails to be exactly two ASCII letters, checking bytes only, so a non-ASCII
 * letter never counts.
 */
#include "application/contacts/text_rules.h"

namespace lumapost::contacts {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool is_not_two_letter_code(std::string_view text) {
  return !(text.size() == 2 && is_ascii_letter(text[0]) && is_ascii_letter(text[1]));
}

}  // namespace lumapost::contacts
