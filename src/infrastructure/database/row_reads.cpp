/*
 * count_of runs a one-row query through query_one with a strict integer read, and makes an empty
 * result a database error that names the SQL. exists_of reads that same number as a flag.
 */
#include "infrastructure/database/row_reads.h"

namespace lumapost::db {

AppError row_read_failure(std::string_view what, std::string_view sql) {
  return AppError::from_database(DatabaseError{std::nullopt, std::string(what) + ": " + std::string(sql)});
}

Result<std::int64_t> count_of(Connection& db, std::string_view sql, std::initializer_list<TextParameter> parameters) {
  LP_TRY(std::optional<std::int64_t> count,
         query_one(db, sql, parameters, [](const Statement& row) { return row.strict_int64(0); }));
  if (!count) return fail(row_read_failure("query returned no rows", sql));
  return *count;
}

Result<bool> exists_of(Connection& db, std::string_view sql, std::initializer_list<TextParameter> parameters) {
  LP_TRY(const std::int64_t flag, count_of(db, sql, parameters));
  // Any nonzero value counts as true, not only 1.
  return flag != 0;
}

}  // namespace lumapost::db
