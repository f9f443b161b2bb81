// Rules shared by the tag and membership operations: the identifier check and the list bounds.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::collections {

inline constexpr const char* kInvalidIdentifier = "invalid identifier";
inline constexpr std::int64_t kMaxCollectionPageSize = 100;
// Counted in characters before trimming, so 121 blanks are too long although they trim to "".
inline constexpr std::size_t kMaxCollectionSearchLength = 120;

// Accepts 1 to 100 characters (Unicode scalar values), counted as sent: an identifier is never
// trimmed, so " a" names another row than "a". Otherwise Validation kInvalidIdentifier.
[[nodiscard]] Status validate_collection_id(std::string_view id);

// True when `page` is at least 1 and `page_size` 1 to kMaxCollectionPageSize.
constexpr bool page_bounds_valid(std::int64_t page, std::int64_t page_size) {
  return page >= 1 && page_size >= 1 && page_size <= kMaxCollectionPageSize;
}

}  // namespace lumapost::collections
