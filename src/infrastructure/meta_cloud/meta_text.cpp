/*
 * Validates Meta identifiers and template names by byte-wise character classes; the check_
 * functions wrap the predicates in VALIDATION_ERROR statuses.
 */
#include "infrastructure/meta_cloud/meta_text.h"

#include <algorithm>
#include <string>

#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

bool is_ascii_digits(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Status check_meta_id(std::string_view id, std::string_view label) {
  if (is_ascii_digits(id, 5, 32)) return {};
  // Nothing is trimmed: "12345" passes, while "1234" or " 12345" fails.
  return fail(AppError::validation("the Meta " + std::string(label) + " ID must contain 5 to 32 digits"));
}

bool is_meta_template_name(std::string_view name) {
  std::string_view trimmed = trim_unicode(name);
  // Only the edges are trimmed: "  order_update " passes, but "Order" or "order update" fails, and
  // so does any non-ASCII byte.
  return !trimmed.empty() && trimmed.size() <= 512 && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

Status check_meta_template_name(std::string_view name) {
  if (is_meta_template_name(name)) return {};
  return fail(AppError::validation("the Meta template name must use lowercase letters, numbers, and underscores"));
}

}  // namespace lumapost::meta
