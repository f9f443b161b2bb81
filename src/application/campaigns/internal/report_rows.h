// Small helpers shared by the campaign reports; internal to the campaigns module.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

// Steps `rows` to the end, mapping each row with `map` (Result<T>(const db::Statement&)); the
// first row that does not map fails the whole list, so nothing is returned in part.
template <typename T, typename Map>
[[nodiscard]] Result<std::vector<T>> collect_rows(db::Statement& rows, Map map) {
  std::vector<T> out;
  while (true) {
    LP_TRY(bool more, rows.step());
    if (!more) return out;
    LP_TRY(auto item, map(rows));
    out.push_back(std::move(item));
  }
}

// The one number of a bound count statement.
[[nodiscard]] inline Result<std::int64_t> read_count(db::Statement& count) {
  LP_TRY_STATUS(count.step_row());
  return count.strict_int64(0);
}

// True when `text` holds nothing but white space (or nothing at all).
inline bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace lumapost::campaigns
