// How command functions reach the application state: every run the program starts opens the
// database before commands can be called, but a bare state (as some tests build) has none, and
// a command then answers Internal "database is not open" instead of crashing.
//
//   with_db(env, [&](db::Connection& db) { return contacts::get_contact(db, id); })   // the lock is held for the call
//   with_state(env, [&](AppState& state) { return list_jobs(state, query); })        // for operations that take the state
//
// Thread-safety: stateless; with_db holds the database lock for the operation only.
#pragma once

#include <type_traits>
#include <utility>

#include "application/app_state.h"
#include "commands/command_env.h"
#include "domain/app_error.h"

namespace lumapost {

[[nodiscard]] inline std::unexpected<AppError> database_not_open() {
  return std::unexpected(AppError::internal("database is not open"));
}

// Runs `operation(AppState&)`, which returns a Result<T>.
template <typename Operation>
[[nodiscard]] auto with_state(const CommandEnv& env, Operation&& operation)
    -> std::invoke_result_t<Operation, AppState&> {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  return std::forward<Operation>(operation)(*env.state);
}

// Runs `operation(db::Connection&)`, which returns a Result<T>, with the database lock held.
template <typename Operation>
[[nodiscard]] auto with_db(const CommandEnv& env, Operation&& operation)
    -> std::invoke_result_t<Operation, db::Connection&> {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  return std::forward<Operation>(operation)(*env.state->db->lock());
}

}  // namespace lumapost
