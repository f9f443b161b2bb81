// Campaign notifications: at most one row of `app_notifications` per campaign, run number and
// event type, each new one shown once as a desktop notification.
//
// Recording happens inside the caller's transaction (so a rolled-back run end records nothing);
// delivery happens after the commit, without the database lock held, because it takes the lock
// itself to read the preferences.
//
// Thread-safety: `record_campaign_notification` assumes the caller holds the database lock; the
// other two take it themselves and must be called without it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

struct AppState;

inline constexpr std::string_view kNotificationScheduledReminder = "campaign_scheduled_reminder";
inline constexpr std::string_view kNotificationCampaignStarted = "campaign_started";
inline constexpr std::string_view kNotificationCampaignCompleted = "campaign_completed";
inline constexpr std::string_view kNotificationCampaignFailed = "campaign_failed";

// One notification row as the commands return it.
struct AppNotification {
  std::string id;
  std::string event_type;
  std::string campaign_id;
  std::string campaign_name;
  std::int64_t successful_count = 0;
  std::int64_t failed_count = 0;
  std::int64_t occurred_at = 0;
  std::optional<std::int64_t> read_at;

  bool operator==(const AppNotification&) const = default;
};

// Records `event_type` for the campaign's current run, with its account and name as they stand.
// Nothing (no row, no error) when the campaign is missing or archived, or when that run already
// has the event (dismissed or not); a database error otherwise. REQUIRES: an open transaction.
[[nodiscard]] Result<std::optional<AppNotification>> record_campaign_notification(
    db::Connection& db, const Clock& clock, std::string_view campaign_id, std::string_view event_type,
    std::int64_t successful_count, std::int64_t failed_count, std::int64_t occurred_at);

// Records "campaign_started" for the current run in its own transaction and delivers it when new.
// Every failure is dropped: a start notice never stops a run.
void record_and_deliver_campaign_notification(AppState& state, std::string_view campaign_id, std::int64_t started_at);

// Shows each notification, in order, in the preferences' language ("zh-CN", "ms-MY", else
// English), only while the `notifications` preference is on. Nothing for an empty list;
// unreadable preferences and a failing desktop call show nothing more and are not reported.
void deliver_campaign_notifications(AppState& state, std::span<const AppNotification> notifications);

}  // namespace lumapost
