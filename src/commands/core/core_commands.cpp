// Commands of start-up snapshot, main window and exit, preferences, database health.
#include "application/background/window_operations.h"
#include "application/background/queue_worker.h"
#include "application/preferences/preferences_json.h"
#include "application/preferences/preferences_service.h"
#include "application/service/bootstrap.h"
#include "application/service/database_health.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/raw_member.h"
#include "commands/core/core_json.h"

namespace lumapost {
namespace {

// REQUIRES: the row injects the worker, so the wrapper has checked it is present.
WorkerControlHooks worker_hooks(const CommandEnv& env) {
  QueueWorkerControl* worker = env.worker;
  return WorkerControlHooks{[worker] { worker->stop(); }, [worker] { return worker->is_running(); }};
}

}  // namespace

namespace commands {

Result<BootstrapSnapshot> bootstrap_app(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return build_bootstrap_snapshot(state); });
}

Result<DatabaseHealth> database_health(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return lumapost::database_health(*state.db); });
}

Result<BackgroundStatus> show_main_window(const CommandEnv& env) {
  return with_state(env, [&](AppState& state) {
    return lumapost::show_main_window(*env.app, state, worker_hooks(env));
  });
}

Result<BackgroundStatus> hide_main_window(const CommandEnv& env) {
  return with_state(env, [&](AppState& state) {
    return lumapost::hide_main_window(*env.app, state, worker_hooks(env));
  });
}

Result<BackgroundStatus> get_background_status(const CommandEnv& env) {
  return with_state(env, [&](AppState& state) {
    return lumapost::get_background_status(*env.app, state, worker_hooks(env));
  });
}

Result<ExitRequestResult> request_app_exit(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return lumapost::request_app_exit(state); });
}

Status confirm_app_exit(const CommandEnv& env) {
  return with_state(env,
                    [&](AppState& state) { return lumapost::confirm_app_exit(*env.app, state, worker_hooks(env)); });
}

// A new locale shows in the tray at once; a failed refresh leaves the reply as it is.
Result<Preferences> save_preferences(const CommandEnv& env, Preferences preferences) {
  auto saved =
      with_state(env, [&](AppState& state) { return save_preferences_record(state, std::move(preferences)); });
  if (saved) env.app->refresh_tray();
  return saved;
}

}  // namespace commands

namespace {

// The preferences are read from the text they were sent as, by the preferences reader, so that a
// member given twice is refused as it is in the stored document.
InvokeReply run_save_preferences(const CommandEnv& env, const CommandSpec& spec, const ArgumentBody& body) {
  std::string fault;
  if (find_argument(spec.name, spec.arg_key, body, fault) == nullptr) return dispatch_failure(fault);
  const std::optional<std::string_view> text = raw_member_text(body.text, spec.arg_key);
  if (!text) return dispatch_failure(argument_fault(spec.name, spec.arg_key, "unreadable argument text"));
  auto preferences = read_preferences(*text);
  if (!preferences) return dispatch_failure(argument_fault(spec.name, spec.arg_key, preferences.error()));
  return reply_from(commands::save_preferences(env, std::move(*preferences)));
}

}  // namespace

LP_COMMAND_BINDINGS(core_command_bindings,
                    bind<&commands::bootstrap_app>("bootstrap_app"),
                    bind<&commands::show_main_window>("show_main_window"),
                    bind<&commands::hide_main_window>("hide_main_window"),
                    bind<&commands::get_background_status>("get_background_status"),
                    bind<&commands::request_app_exit>("request_app_exit"),
                    bind<&commands::confirm_app_exit>("confirm_app_exit"),
                    CommandBinding{"save_preferences", &run_save_preferences, "Preferences"},
                    bind<&commands::database_health>("database_health"))

}  // namespace lumapost
