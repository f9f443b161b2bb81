// CommandError: the command channel's failure reply, written as
// {"code","messageKey","retryable","detailSafe"}. Operations fail with an AppError; the channel
// converts it here, once, when it writes the reply.
//
// Thread-safety: plain values and pure functions.
#pragma once

#include <optional>
#include <string>

#include "domain/app_error.h"

namespace lumapost {

struct CommandError {
  std::string code;
  std::string message_key;
  bool retryable = false;
  std::optional<std::string> detail_safe;

  bool operator==(const CommandError&) const = default;
};

// The coded reply for an error. The detail is copied only for kinds whose detail is safe to show.
CommandError command_error_from_app_error(AppError error);

// The CommandError as compact JSON with its four members in order; `detailSafe` is null, never
// omitted, when there is no detail.
std::string command_error_json(const CommandError& error);

}  // namespace lumapost
