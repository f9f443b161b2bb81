// What a command function receives besides its argument, and what it returns.
//
// The wrapper checks the injected values of the command's table row before the function runs,
// so a function may rely on every value its row injects being present: `state` for "state",
// `worker` for "worker", `has_window` for "window". `app` may be null (the headless and
// single-command runs have no shell), and a command that uses the shell must say so.
#pragma once

#include <cstddef>
#include <expected>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
class QueueWorkerControl;
class ShellHandle;

struct CommandEnv {
  AppState* state = nullptr;
  QueueWorkerControl* worker = nullptr;
  ShellHandle* app = nullptr;
  bool has_window = false;
};

// A command function's answer: its result, or its error already converted for the channel.
template <typename T>
using CommandResult = std::expected<T, CommandError>;

// The result of a function that answers JSON null.
struct JsonNull {};

// The error of a command whose operation is not built yet.
inline std::unexpected<CommandError> not_implemented() {
  return std::unexpected(command_error_from_app_error(AppError::internal("not implemented")));
}

// An operation's AppError as the channel's CommandError.
template <typename T>
CommandResult<T> to_command_result(Result<T> result) {
  if (!result) return std::unexpected(command_error_from_app_error(std::move(result).error()));
  return std::move(*result);
}

}  // namespace lumapost
