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

#include "application/app_state.h"
#include "domain/app_error.h"

namespace lumapost {

class ShellHandle;
class QueueWorkerControl;

namespace setup_hooks {

// Step 1. TODO(#4): the XDG autostart facility.
[[nodiscard]] Status add_launch_at_startup(ShellHandle* shell);

// Step 4. The clock every part of the program reads "now" from: the system clock. Test builds
// start it at LUMAPOST_TEST_CLOCK_START_MS (milliseconds since the epoch) when that is set, and
// let it run on from there; a value that is not a whole number of milliseconds fails the start
// (VALIDATION_ERROR) rather than falling back to the wall clock unnoticed.
[[nodiscard]] Result<std::shared_ptr<const Clock>> make_clock();

// Step 5. The Secret Service store (libsecret).
std::shared_ptr<SecureStore> make_secure_store();

// Step 6. The app-lock state from privacy_settings: locked at start when the lock is enabled.
[[nodiscard]] Result<AppLockRuntime> load_app_lock_runtime(db::Connection& connection, SecureStore* store,
                                                           std::int64_t now_ms);

// Steps 7 and 8. The Meta Cloud and unselected transports. Test builds point the Meta transport
// at LUMAPOST_TEST_GRAPH_ENDPOINT, trusting LUMAPOST_TEST_GRAPH_CA, when the first is set.
[[nodiscard]] Result<std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>> build_transports(
    std::shared_ptr<SecureStore> store, const std::filesystem::path& attachment_dir);

// Steps 9 and 12. The XDG autostart and libnotify adapter.
std::shared_ptr<DesktopIntegration> make_desktop_integration(ShellHandle* shell);

// Step 12. TODO(#7): the background worker. Until then: none.
[[nodiscard]] Result<std::shared_ptr<QueueWorkerControl>> start_worker(AppState& state,
                                                                       std::shared_ptr<DesktopIntegration> desktop);

// Steps 13 and 14. The desktop shell builds the tray with its window (run_desktop.cpp).
[[nodiscard]] Status create_tray(AppState& state, ShellHandle* shell);

}  // namespace setup_hooks
}  // namespace lumapost
