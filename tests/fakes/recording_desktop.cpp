/*
 * Implements RecordingDesktop: each DesktopIntegration call formats its own text and hands it,
 * with its Operation, to record, which logs it and decides success or failure from the rule that
 * fail stored for that operation. One mutex guards both the call log and the rules.
 */
#include "fakes/recording_desktop.h"

namespace lumapost::testing {

std::expected<void, std::string> RecordingDesktop::set_launch_at_startup(bool enabled) {
  return record(Operation::kSetLaunchAtStartup, std::string("set_launch_at_startup(") + (enabled ? "true" : "false") + ")");
}

std::expected<void, std::string> RecordingDesktop::ensure_notifications_available() {
  return record(Operation::kEnsureNotifications, "ensure_notifications_available()");
}

std::expected<void, std::string> RecordingDesktop::show_notification(std::string_view title, std::string_view body) {
  return record(Operation::kShowNotification,
                "show_notification(" + std::string(title) + ", " + std::string(body) + ")");
}

// A later fail for the same operation replaces the earlier rule, including its remaining success
// count.
void RecordingDesktop::fail(Operation operation, std::string message, int after_successes) {
  std::lock_guard lock(mutex_);
  failures_[operation] = Failure{std::move(message), after_successes};
}

std::vector<std::string> RecordingDesktop::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

// The call is logged before the rule is checked, so failing calls appear too; with after_successes
// 1 the first call lowers successes_left to 0 and succeeds, and every later call fails, because
// the rule is never removed.
std::expected<void, std::string> RecordingDesktop::record(Operation operation, std::string call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(call));
  auto it = failures_.find(operation);
  if (it == failures_.end()) return {};
  if (it->second.successes_left > 0) {
    --it->second.successes_left;
    return {};
  }
  return std::unexpected(it->second.message);
}

}  // namespace lumapost::testing
