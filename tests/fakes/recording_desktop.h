// A DesktopIntegration for tests: records every call in order, e.g.
//   "set_launch_at_startup(true)", "ensure_notifications_available()", "show_notification(T, B)",
// and fails an operation on request:
//   desktop.fail(RecordingDesktop::Operation::kEnsureNotifications, "no notification service");
//   desktop.fail(Operation::kSetLaunchAtStartup, "refused", /*after_successes=*/1);  // 2nd call on
// A failing call is recorded too. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop_integration.h"

namespace lumapost::testing {

class RecordingDesktop final : public DesktopIntegration {
 public:
  enum class Operation { kSetLaunchAtStartup, kEnsureNotifications, kShowNotification };

  std::expected<void, std::string> set_launch_at_startup(bool enabled) override;
  std::expected<void, std::string> ensure_notifications_available() override;
  std::expected<void, std::string> show_notification(std::string_view title, std::string_view body) override;

  // Makes `operation` fail with `message` once it has succeeded `after_successes` more times.
  void fail(Operation operation, std::string message, int after_successes = 0);
  std::vector<std::string> calls() const;

 private:
  struct Failure {
    std::string message;
    int successes_left;
  };
  std::expected<void, std::string> record(Operation operation, std::string call);

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::map<Operation, Failure> failures_;
};

}  // namespace lumapost::testing
