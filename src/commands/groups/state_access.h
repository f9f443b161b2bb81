// How command functions reach the application state: every run the program starts opens the
// database before commands can be called, but a bare state (as some tests build) has none, and
// a command then answers Internal "database is not open" instead of crashing.
//
// Thread-safety: stateless.
#pragma once

#include <type_traits>
#include <utility>

#include "application/app_state.h"
#include "commands/command_env.h"

namespace lumapost {

[[nodiscard]] inline std::unexpected<CommandError> database_not_open() {
  return std::unexpected(command_error_from_app_error(AppError::internal("database is not open")));
}

// Runs `operation(AppState&)`, which returns a Result<T>, and converts its error for the channel.
template <typename Operation>
[[nodiscard]] auto with_state(const CommandEnv& env, Operation&& operation)
    -> CommandResult<typename std::invoke_result_t<Operation, AppState&>::value_type> {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  return to_command_result(std::forward<Operation>(operation)(*env.state));
}

}  // namespace lumapost
