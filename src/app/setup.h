// Start-up of everything but the window and the tray: data folders, database, credential store,
// app-lock state, transports, desktop adapter, the start-up recovery run and the worker.
// The desktop shell, the headless mode and `--invoke` all start through here.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "application/app_state.h"
#include "application/background/worker_control_hooks.h"
#include "domain/app_error.h"

namespace lumapost {

class QueueWorkerControl;
class ShellHandle;

struct SetupOptions {
  // Overrides both XDG folders (tests, portable use).
  std::optional<std::filesystem::path> data_dir;
  // `--invoke` runs one command without the background worker.
  bool start_worker = true;
  // The running shell (window, dialogs, exit); null for runs without a window.
  ShellHandle* shell = nullptr;
};

// What set-up built. Destroying it stops the worker first.
struct AppRuntime {
  std::filesystem::path roaming_dir;  // database and managed files
  std::filesystem::path local_dir;    // restore staging and other local files
  std::unique_ptr<AppState> state;
  // Declared after `state` so it is destroyed, and the worker stopped, before the state goes.
  std::shared_ptr<QueueWorkerControl> worker;  // null when not started
  // The worker as the desktop shell sees it: stop and "still running"; "no worker" when absent.
  WorkerControlHooks worker_hooks;
};

// The fourteen start-up steps in their fixed order; the first failure ends set-up with its error
// and nothing done before it is undone. Report a failure with `app_error_to_setup_error`.
[[nodiscard]] Result<std::unique_ptr<AppRuntime>> setup_application(const SetupOptions& options);

// The text after "Failed to setup app: ". File-system failures read as the failed operation's own
// text (the legacy attachment conflict reads as exactly its sentence); others as format_app_error.
std::string app_error_to_setup_error(const AppError& error);

}  // namespace lumapost
