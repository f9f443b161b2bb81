#include "commands/invoke.h"

#include <string>

#include "application/app_state.h"
#include "application/privacy/app_lock_gate.h"
#include "commands/command_error.h"
#include "commands/registry.h"
#include "domain/clock.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/json_writer.h"
#include "platform/headless_shell.h"

namespace lumapost {
namespace {

std::string state_not_managed(std::string_view key, std::string_view command) {
  std::string text = "state not managed for field `";
  text.append(key).append("` on command `").append(command);
  text += "`. You must call `.manage()` before using this command";
  return text;
}

const char* inject_key(Inject inject) {
  switch (inject) {
    case Inject::kState: return "state";
    case Inject::kWorker: return "worker";
    case Inject::kApp: return "app";
    case Inject::kWindow: return "window";
  }
  return "";
}

// The first injected value that the shell did not provide, as its dispatch failure text.
std::optional<std::string> missing_injection(const CommandEnv& context, const CommandSpec& spec) {
  for (Inject inject : spec.injections()) {
    switch (inject) {
      case Inject::kState:
      case Inject::kWorker: {
        const bool present = inject == Inject::kState ? context.state != nullptr : context.worker != nullptr;
        if (!present) return state_not_managed(inject_key(inject), spec.name);
        break;
      }
      case Inject::kWindow:
        if (!context.has_window) return std::string("current webview is not a WebviewWindow");
        break;
      case Inject::kApp: break;  // a run without a shell gets the headless one
    }
  }
  return std::nullopt;
}

// Runs without a shell (headless, single command): window calls do nothing, dialogs answer none,
// and the exit is left to whoever runs the process.
ShellHandle& headless_shell() {
  static HeadlessShellHandle shell{nullptr};
  return shell;
}

}  // namespace

InvokeReply dispatch_failure(std::string_view text) {
  std::string json;
  json::append_json_string(json, text);
  return {InvokeReply::Kind::kDispatchFailure, std::move(json)};
}

InvokeReply invoke_command(const CommandEnv& context, std::string_view name, std::string_view args_json) {
  if (!is_exempt_from_app_lock(name)) {
    // Without the state the lock cannot be evaluated; refuse rather than let the call pass.
    if (context.state == nullptr) return dispatch_failure(state_not_managed("state", name));
    if (app_lock_refuses(context.state->app_lock, *context.state->clock)) {
      return {InvokeReply::Kind::kCommandError, command_error_json(command_error_from_app_error(app_locked_error()))};
    }
  }
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) return dispatch_failure("Command " + std::string(name) + " not found");
  if (auto missing = missing_injection(context, *entry->spec)) return dispatch_failure(*missing);

  // Text that is not JSON is the channel's raw byte payload, which no command accepts.
  std::optional<json::Value> parsed = json::read_command_input(args_json);
  ArgumentBody body{parsed ? &*parsed : nullptr, !parsed.has_value(), args_json};
  CommandEnv env = context;
  if (env.app == nullptr) env.app = &headless_shell();
  env.clock = env.state != nullptr ? env.state->clock.get() : &SystemClock::instance();
  return entry->binding->handler(env, *entry->spec, body);
}

}  // namespace lumapost
