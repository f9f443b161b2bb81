/*
 * Implements the desktop facilities on Linux: launch at start-up writes or removes an XDG
 * autostart entry for the configured or own executable, and notifications go through libnotify,
 * whose one-time initialisation both notification calls check before doing anything else.
 */
#include "platform/linux/linux_desktop_integration.h"

#include <libnotify/notify.h>

#include <memory>
#include <mutex>
#include <system_error>

#include "platform/linux/xdg_autostart.h"

namespace lumapost {
namespace {

constexpr const char* kNotifyInitFailed = "the desktop notification service could not be initialised";

// Reads the /proc/self/exe link; when it cannot be read the result is an empty string, which is
// passed on to the autostart writer as it is.
std::string own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// notify_init keeps process-wide state and is not safe to race; initialise it exactly once.
bool notifications_initialised() {
  static std::once_flag once;
  static bool initialised = false;
  // A failed init is remembered too: later calls return false without retrying.
  std::call_once(once, [] { initialised = notify_init("Lumapost") == TRUE; });
  return initialised;
}

}  // namespace

std::expected<void, std::string> LinuxDesktopIntegration::set_launch_at_startup(bool enabled) {
  // The configured folder wins; otherwise it is resolved again at each call.
  auto folder = options_.autostart_folder ? options_.autostart_folder : autostart_folder();
  if (!folder) return std::unexpected("the autostart folder is unknown: neither XDG_CONFIG_HOME nor HOME is set");
  if (!enabled) return remove_autostart_entry(*folder);
  return write_autostart_entry(*folder, options_.executable.empty() ? own_executable() : options_.executable);
}

std::expected<void, std::string> LinuxDesktopIntegration::ensure_notifications_available() {
  if (!notifications_initialised()) return std::unexpected(kNotifyInitFailed);
  return {};
}

std::expected<void, std::string> LinuxDesktopIntegration::show_notification(std::string_view title,
                                                                            std::string_view body) {
  if (!notifications_initialised()) return std::unexpected(kNotifyInitFailed);
  const std::string summary(title);
  const std::string text(body);
  // The notification object is unreferenced when this scope ends, on success and failure alike.
  std::unique_ptr<NotifyNotification, decltype(&g_object_unref)> notification(
      notify_notification_new(summary.c_str(), text.c_str(), nullptr), &g_object_unref);
  GError* error = nullptr;
  if (!notify_notification_show(notification.get(), &error)) {
    // libnotify's own text is returned when it gave one.
    std::string message = error != nullptr ? error->message : "the desktop notification could not be shown";
    g_clear_error(&error);
    return std::unexpected(std::move(message));
  }
  return {};
}

}  // namespace lumapost
