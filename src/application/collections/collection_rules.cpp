/*
 * Implements the identifier rule: an id passes with 1 to 100 code points, counted without
 * trimming.
 */
#include "application/collections/collection_rules.h"

#include "infrastructure/text/text_rules.h"

namespace lumapost::collections {

Status validate_collection_id(std::string_view id) {
  const std::size_t length = count_code_points(id);
  if (length < 1 || length > 100) return fail(AppError::validation(kInvalidIdentifier));
  return {};
}

}  // namespace lumapost::collections
