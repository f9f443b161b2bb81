// DesktopIntegration: launch at start-up and desktop notifications, the two desktop facilities
// that services use. Failures are display texts for the calling service to handle.
//
// Thread-safe: implementations keep no mutable state of their own.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace lumapost {

class DesktopIntegration {
 public:
  virtual ~DesktopIntegration() = default;
  // true registers the program to start at log-on; false removes that registration.
  virtual std::expected<void, std::string> set_launch_at_startup(bool enabled) = 0;
  // Succeeds once the notification facility is available.
  virtual std::expected<void, std::string> ensure_notifications_available() = 0;
  virtual std::expected<void, std::string> show_notification(std::string_view title, std::string_view body) = 0;
};

}  // namespace lumapost
