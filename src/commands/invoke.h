// The command channel's one entry point, the same for the desktop window and the headless mode.
//
// A call is a command name and one JSON argument object; the reply is exactly one of: the
// result JSON (resolve), a CommandError JSON object (reject), or a JSON string with a dispatch
// failure text (reject).
//
// Thread-safety: `invoke_command` runs the command on the calling thread. `CommandRunner` owns
// the one command thread (synchronous commands, one at a time, in arrival order) and the small
// pool of the asynchronous commands; `post` may be called from any thread and the callback runs
// on the command thread or a pool thread, never on the caller's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_env.h"

namespace lumapost {

struct InvokeReply {
  enum class Kind { kResult, kCommandError, kDispatchFailure };
  Kind kind = Kind::kDispatchFailure;
  std::string json;  // the JSON value exactly as the channel answers it
};

// Gate, lookup, decoding, command, reply.
InvokeReply invoke_command(const CommandEnv& context, std::string_view name, std::string_view args_json);

class CommandRunner {
 public:
  using Callback = std::function<void(InvokeReply)>;
  explicit CommandRunner(CommandEnv context);
  ~CommandRunner();  // finishes queued calls, then joins its threads
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  void post(std::string name, std::string args_json, Callback on_reply);
  void set_context(CommandEnv context);  // e.g. once the worker control is registered

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumapost
