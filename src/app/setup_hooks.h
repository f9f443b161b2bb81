// The start-up steps whose services live in features still to come. Each hook does nothing, or
// the least that lets the program start, until its feature plugs the real service in here.
//
// Thread-safety: called on the main thread during set-up only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "domain/app_error.h"

namespace lumapost {

class ShellHandle;
class QueueWorkerControl;

namespace setup_hooks {

// Step 1. TODO(#4): the XDG autostart facility.
[[nodiscard]] Status add_launch_at_startup(ShellHandle* shell);

// Step 4 follow-up. TODO(#3): once the migrations are in the tree this does nothing. Until then a
// database without `schema_migrations` gets the tables start-up and the snapshot read, with the
// columns of the real schema, and the default workspace and preferences rows.
[[nodiscard]] Status ensure_interim_schema(db::Connection& connection, std::int64_t now_ms);

// Step 5. TODO(#4): the libsecret store. Until then: null.
std::shared_ptr<SecureStore> make_secure_store();

// Step 6. TODO(#8): the app-lock loader. Until then: unlocked, activity at `now_ms`.
[[nodiscard]] Result<AppLockRuntime> load_app_lock_runtime(db::Connection& connection, SecureStore* store,
                                                           std::int64_t now_ms);

// Steps 7 and 8. TODO(#13): the Meta Cloud and unselected transports. Until then: empty.
[[nodiscard]] Result<std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>> build_transports(
    std::shared_ptr<SecureStore> store, const std::filesystem::path& attachment_dir);

// Steps 9 and 12. TODO(#4): the notification and autostart adapter. Until then: one whose
// operations report the facility as unavailable.
std::shared_ptr<DesktopIntegration> make_desktop_integration(ShellHandle* shell);

// Step 12. TODO(#7): the background worker. Until then: none.
[[nodiscard]] Result<std::shared_ptr<QueueWorkerControl>> start_worker(AppState& state,
                                                                       std::shared_ptr<DesktopIntegration> desktop);

// Steps 13 and 14. TODO(#9): the tray.
[[nodiscard]] Status create_tray(AppState& state, ShellHandle* shell);

}  // namespace setup_hooks
}  // namespace lumapost
