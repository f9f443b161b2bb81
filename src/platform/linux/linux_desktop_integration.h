// LinuxDesktopIntegration: launch at start-up through an XDG autostart entry and desktop
// notifications through libnotify (the freedesktop notification service on the session bus).
//
// Thread-safe: keeps only its immutable options; libnotify is initialised once per process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop_integration.h"

namespace lumapost {

class LinuxDesktopIntegration final : public DesktopIntegration {
 public:
  struct Options {
    // The folder that holds the autostart entry; nullopt: resolved from XDG_CONFIG_HOME / HOME at
    // each call.
    std::optional<std::filesystem::path> autostart_folder;
    // The program the entry starts; empty: this process's own executable (/proc/self/exe).
    std::string executable;
  };

  LinuxDesktopIntegration() : LinuxDesktopIntegration(Options{}) {}
  explicit LinuxDesktopIntegration(Options options) : options_(std::move(options)) {}

  // true writes the autostart entry (atomically), false removes it; a missing entry is success.
  std::expected<void, std::string> set_launch_at_startup(bool enabled) override;
  // Initialises libnotify; fails only when the library cannot be initialised.
  std::expected<void, std::string> ensure_notifications_available() override;
  // Sends the notification to the session's notification service; its failure (no session bus,
  // no notification daemon) is returned as libnotify's error text.
  std::expected<void, std::string> show_notification(std::string_view title, std::string_view body) override;

 private:
  Options options_;
};

}  // namespace lumapost
