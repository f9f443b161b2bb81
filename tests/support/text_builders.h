// Builders of long test texts, for the length limits the rules check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumapost::testing {

// `piece` written `times` times in a row ("ab", 3 gives "ababab").
inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace lumapost::testing
