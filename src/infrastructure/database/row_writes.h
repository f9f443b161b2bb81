// Running one bound write, over the statements of sqlite.h:
//   run_bound     prepare, bind the values from ?1 on, run to completion
//   change_found  run_bound for a change that must reach a row: none changed is NOT_FOUND
//   run_cached    run a cached statement that binds nothing (savepoints, staging-table upkeep)
//
//   LP_TRY_STATUS(db::change_found(db, kArchiveSql, now, id));  // NOT_FOUND for an unknown id
//
// Each value binds by its Statement::bind overload (texts, integers, flags, optionals as NULL).
// The SQL must be a constant of the caller, never built from input.
//
// Thread-safety: as the Connection (the caller holds the connection's lock).
#pragma once

#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::db {

// Prepares `sql`, binds `values` to ?1, ?2, ... in order and runs it; a bind or step failure is
// the statement's database error.
template <typename... Values>
[[nodiscard]] Status run_bound(Connection& db, std::string_view sql, const Values&... values) {
  LP_TRY(Statement statement, db.prepare(sql));
  int index = 1;
  (statement.bind(index++, values), ...);
  return statement.run();
}

// As `run_bound`, for an UPDATE or DELETE of one record: a statement that changed no row is a
// NOT_FOUND error with no detail.
template <typename... Values>
[[nodiscard]] Status change_found(Connection& db, std::string_view sql, const Values&... values) {
  LP_TRY_STATUS(run_bound(db, sql, values...));
  if (db.changes() == 0) return fail(AppError::not_found());
  return {};
}

// Runs the connection's cached statement for `sql`, which binds nothing: for the statements a
// long write repeats many times over (savepoints, creating and emptying its staging tables).
[[nodiscard]] inline Status run_cached(Connection& db, const char* sql) {
  LP_TRY(CachedStatement statement, db.prepare_cached(sql));
  return statement->run();
}

}  // namespace lumapost::db
