// Reading query results into records, over the strict column reads of sqlite.h:
//   read_columns  the current row's columns 0, 1, ... into the given members, each by its type
//   collect_rows  every remaining row of a bound statement, mapped
//   query_one     prepare (cached), bind, step once: the mapped first row, or none
//   query_found   query_one where no row is NOT_FOUND
//   read_found    query_found straight into the given members
//   count_of      the one integer a count query yields
//   exists_of     the flag an EXISTS query yields
// Every read stops at the first column or row that fails, so nothing is returned in part.
//
// Thread-safety: as the Connection and Statement read (the caller holds the connection's lock).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::db {

namespace internal {

template <typename T>
inline constexpr bool kUnreadableMember = false;

// One column by the member's type: a text, an integer, a flag (an integer, true unless 0), or
// the optional forms of the first two, which alone accept NULL.
template <typename T>
[[nodiscard]] Status read_column(const Statement& row, int column, T& out) {
  if constexpr (std::is_same_v<T, std::string>) {
    LP_TRY(out, row.strict_text(column));
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    LP_TRY(out, row.strict_optional_text(column));
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    LP_TRY(out, row.strict_int64(column));
  } else if constexpr (std::is_same_v<T, std::optional<std::int64_t>>) {
    LP_TRY(out, row.strict_optional_int64(column));
  } else if constexpr (std::is_same_v<T, bool>) {
    LP_TRY(const std::int64_t value, row.strict_int64(column));
    out = value != 0;
  } else {
    static_assert(kUnreadableMember<T>, "read_columns reads texts, 64-bit integers, flags and their optional forms");
  }
  return {};
}

}  // namespace internal

// The database error of a read that did not find what its SQL promises: `what`, then the SQL.
AppError row_read_failure(std::string_view what, std::string_view sql);

// Columns `first`, `first` + 1, ... of the current row into `targets`, in order; on a failing
// column the members before it are read and the rest are left as they were.
template <typename... Targets>
[[nodiscard]] Status read_columns_from(const Statement& row, int first, Targets&... targets) {
  Status status;
  int column = first;
  (void)((status = internal::read_column(row, column++, targets), status.has_value()) && ...);
  return status;
}

template <typename... Targets>
[[nodiscard]] Status read_columns(const Statement& row, Targets&... targets) {
  return read_columns_from(row, 0, targets...);
}

// Steps `rows` to the end, mapping each row with `map` (Result<T>(const Statement&)).
template <typename T, typename Map>
[[nodiscard]] Result<std::vector<T>> collect_rows(Statement& rows, Map map) {
  std::vector<T> out;
  while (true) {
    LP_TRY(bool more, rows.step());
    if (!more) return out;
    LP_TRY(auto item, map(rows));
    out.push_back(std::move(item));
  }
}

// The one number of a bound count statement ("no row" is a database error).
[[nodiscard]] inline Result<std::int64_t> read_count(Statement& count) {
  LP_TRY_STATUS(count.step_row());
  return count.strict_int64(0);
}

// A text parameter of `query_one` and `count_of`; none binds NULL.
using TextParameter = std::optional<std::string_view>;

// Prepares `sql` (cached), binds `parameters` as texts from ?1 on and steps once: the first row
// mapped by `map` (Result<T>(const Statement&)), or none. A parameter count that does not match
// the SQL is a database error before the statement runs.
template <class Map>
[[nodiscard]] auto query_one(Connection& db, std::string_view sql, std::initializer_list<TextParameter> parameters,
                             Map map)
    -> Result<std::optional<typename std::invoke_result_t<Map, const Statement&>::value_type>> {
  using T = typename std::invoke_result_t<Map, const Statement&>::value_type;
  LP_TRY(CachedStatement stmt, db.prepare_cached(sql));
  if (stmt->parameter_count() != static_cast<int>(parameters.size())) {
    return fail(row_read_failure("parameter count does not match", sql));
  }
  int index = 1;
  for (const TextParameter& p : parameters) stmt->bind(index++, p);
  LP_TRY(const bool found, stmt->step());
  if (!found) return std::optional<T>();
  LP_TRY(T value, map(*stmt));
  return std::optional<T>(std::move(value));
}

// As `query_one`, for a record that must exist: no row is a NOT_FOUND error with no detail.
template <class Map>
[[nodiscard]] auto query_found(Connection& db, std::string_view sql, std::initializer_list<TextParameter> parameters,
                               Map map) -> Result<typename std::invoke_result_t<Map, const Statement&>::value_type> {
  LP_TRY(auto row, query_one(db, sql, parameters, map));
  if (!row) return fail(AppError::not_found());
  return std::move(*row);
}

// As `query_found`, reading the first row's columns 0, 1, ... into `targets` as `read_columns`
// does: NOT_FOUND with no detail (and `targets` untouched) when there is no row.
//
//   LP_TRY_STATUS(db::read_found(db, kStatusSql, {id}, campaign.status, campaign.job_id));
template <typename... Targets>
[[nodiscard]] Status read_found(Connection& db, std::string_view sql, std::initializer_list<TextParameter> parameters,
                                Targets&... targets) {
  LP_TRY(const std::optional<bool> row, query_one(db, sql, parameters, [&](const Statement& found) -> Result<bool> {
           LP_TRY_STATUS(read_columns(found, targets...));
           return true;
         }));
  if (!row) return fail(AppError::not_found());
  return {};
}

// The first column of the first row of a count (or other one-number) query; a query that yields
// no row is a database error.
[[nodiscard]] Result<std::int64_t> count_of(Connection& db, std::string_view sql,
                                            std::initializer_list<TextParameter> parameters);

// As `count_of`, for a SELECT EXISTS(...) (or other one-flag) query: true unless the number is 0.
[[nodiscard]] Result<bool> exists_of(Connection& db, std::string_view sql,
                                     std::initializer_list<TextParameter> parameters);

}  // namespace lumapost::db
