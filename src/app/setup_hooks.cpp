#include "app/setup_hooks.h"

#include "platform/linux/libsecret_store.h"
#include "platform/linux/linux_desktop_integration.h"

namespace lumapost::setup_hooks {

Status add_launch_at_startup(ShellHandle*) { return {}; }

std::shared_ptr<SecureStore> make_secure_store() { return std::make_shared<LibsecretStore>(); }

Result<AppLockRuntime> load_app_lock_runtime(db::Connection&, SecureStore*, std::int64_t now_ms) {
  AppLockRuntime runtime;
  runtime.last_activity_ms = now_ms;
  return runtime;
}

Result<std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>> build_transports(
    std::shared_ptr<SecureStore>, const std::filesystem::path&) {
  return std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>{};
}

std::shared_ptr<DesktopIntegration> make_desktop_integration(ShellHandle*) {
  return std::make_shared<LinuxDesktopIntegration>();
}

Result<std::shared_ptr<QueueWorkerControl>> start_worker(AppState&, std::shared_ptr<DesktopIntegration>) {
  return std::shared_ptr<QueueWorkerControl>{};
}

Status create_tray(AppState&, ShellHandle*) { return {}; }

}  // namespace lumapost::setup_hooks
