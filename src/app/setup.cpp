#include "app/setup.h"

#include "app/legacy_attachments.h"
#include "app/setup_hooks.h"
#include "application/background/queue_worker.h"
#include "application/recovery/recovery.h"
#include "infrastructure/database/database.h"
#include "platform/data_folders.h"

namespace lumapost {
std::string app_error_to_setup_error(const AppError& error) {
  if (const auto* fs_error = std::get_if<FilesystemError>(&error.payload())) {
    if (fs_error->context == kLegacyAttachmentConflict) return fs_error->context;
    return fs_error->context + ": " + fs_error->code.message();
  }
  // The step and the cause (SQLite's and the operating system's words) follow the kind's text.
  if (const auto* db_error = std::get_if<DatabaseError>(&error.payload()); db_error && !db_error->context.empty()) {
    return format_app_error(error) + ": " + db_error->context;
  }
  return format_app_error(error);
}

Result<std::unique_ptr<AppRuntime>> setup_application(const SetupOptions& options) {
  // 1. Launch at start-up.
  LP_TRY_STATUS(setup_hooks::add_launch_at_startup(options.shell));
  // 2. The data folder.
  auto runtime = std::make_unique<AppRuntime>();
  LP_TRY(const DataFolders folders, resolve_data_folders(options.data_dir));
  runtime->roaming_dir = folders.roaming;
  runtime->local_dir = folders.local;
  // 3. Older versions kept attachments in "attachments".
  LP_TRY_STATUS(adopt_legacy_attachments(runtime->roaming_dir));
  // 4. The clock and the database.
  LP_TRY(const std::shared_ptr<const Clock> clock, setup_hooks::make_clock());
  std::error_code ec;
  std::filesystem::create_directories(runtime->roaming_dir, ec);
  if (ec) return fail(AppError::from_filesystem(ec, "create data folder"));
  LP_TRY(std::unique_ptr<Database> database, open_database(folders.database_file(), *clock));
  // 5. The credential store.
  std::shared_ptr<SecureStore> secure_store = setup_hooks::make_secure_store();
  // 6. The app-lock state; the start-up time is the first activity.
  const std::int64_t now = clock->now_ms();
  LP_TRY(AppLockRuntime app_lock, setup_hooks::load_app_lock_runtime(*database->lock(), secure_store.get(), now));
  // 7 and 8. The transports and their registry.
  LP_TRY(auto transports,
         setup_hooks::build_transports(secure_store, managed_attachment_dir(runtime->roaming_dir)));
  // 9. The desktop adapter of commands and services.
  std::shared_ptr<DesktopIntegration> desktop = setup_hooks::make_desktop_integration(options.shell);
  // 10. The application state; commands can find it from here on.
  runtime->state = std::make_unique<AppState>();
  AppState& state = *runtime->state;
  state.transports = std::move(transports);
  state.desktop = std::move(desktop);
  state.secure_store = std::move(secure_store);
  state.db = std::move(database);
  state.folders = folders;
  state.app_lock.runtime = app_lock;
  state.clock = clock;
  // 11. The start-up integrity and recovery run, before the worker can compete for the database.
  // Full storage does not stop the start: what is stored can still be read, and each write
  // answers DATABASE_FULL until there is room again; the next start runs the recovery again.
  if (auto recovered = run_startup_recovery(state);
      !recovered && recovered.error().kind() != ErrorKind::kDatabaseFull) {
    return fail(recovered.error());
  }
  // 12. The background worker, with a desktop adapter of its own.
  if (options.start_worker) {
    LP_TRY(runtime->worker, setup_hooks::start_worker(state, setup_hooks::make_desktop_integration(options.shell)));
    std::weak_ptr<QueueWorkerControl> worker = runtime->worker;
    runtime->worker_hooks.stop = [worker] {
      if (auto w = worker.lock()) w->stop();
    };
    runtime->worker_hooks.running = [worker] {
      auto w = worker.lock();
      return w != nullptr && w->is_running();
    };
  }
  // 13 and 14. The tray.
  if (options.shell) LP_TRY_STATUS(setup_hooks::create_tray(state, options.shell));
  return runtime;
}

}  // namespace lumapost
