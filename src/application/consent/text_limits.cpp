/*
 * One shared helper applies the trim-then-measure rule, so every consent free text is checked the
 * same way, with the caller supplying the limit and the error message.
 */
#include "application/consent/text_limits.h"

#include "infrastructure/text/text_rules.h"

namespace lumapost::consent {

Result<std::optional<std::string>> optional_text_up_to(const std::optional<std::string>& text, std::size_t limit,
                                                       const char* too_long) {
  if (!text) return std::optional<std::string>();
  std::string trimmed = trim_text(*text);
  if (trimmed.empty()) return std::optional<std::string>();
  // Characters, not bytes, are counted, so a note of 500 accented letters passes although it takes
  // more than 500 bytes.
  if (count_code_points(trimmed) > limit) return fail(AppError::validation(too_long));
  return std::optional<std::string>(std::move(trimmed));
}

}  // namespace lumapost::consent
