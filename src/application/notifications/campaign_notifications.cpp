/*
 * Records campaign events as rows of app_notifications and later shows them on the desktop in one
 * of three languages. record_campaign_notification looks up the campaign's current run, name and
 * account, then inserts a row that is ignored when already present. Callers collect the returned
 * notices and pass them to deliver_campaign_notifications after their commit. Delivery picks the
 * language from stored preferences and builds each body from the quoted campaign name and the
 * event's text pieces.
 */
#include "application/notifications/campaign_notifications.h"

#include <array>

#include "application/app_state.h"
#include "application/background/stored_preferences.h"
#include "domain/ids.h"

namespace lumapost {
namespace {

// Only unarchived campaigns of the 'local' workspace are found; any other id yields no notice.
static constexpr char kCampaignSql[] =
    "SELECT account_id, name, current_run_number FROM campaigns "
    "WHERE id = ? AND workspace_id = 'local' AND archived_at IS NULL";
// OR IGNORE turns a duplicate into a no-op, which the changes() check below turns into an empty
// result.
static constexpr char kInsertSql[] =
    "INSERT OR IGNORE INTO app_notifications (id, workspace_id, account_id, campaign_id, event_type, "
    "campaign_run_number, campaign_name, successful_count, failed_count, occurred_at) "
    "VALUES (?, 'local', ?, ?, ?, ?, ?, ?, ?, ?)";

// Also serves as the index into each three-element text array, so its order must match the
// English, Chinese, Malay order used in kTexts.
enum Language { kEnglish, kChinese, kMalay };

struct NotificationText {
  std::string_view event_type;
  std::array<std::string_view, 3> title;
  // The body around the name, and for completion around the two counts: before the name, after
  // the name (then the successful count), after it (then the failed count), and the end.
  std::array<std::string_view, 3> after_name;
  std::array<std::string_view, 3> after_successful;
  std::array<std::string_view, 3> after_failed;
};

// text_of falls back to the last entry, so the campaign_failed texts must stay at index 3.
constexpr std::array<NotificationText, 4> kTexts{{
    {kNotificationScheduledReminder,
     {"Campaign starts in 1 minute", "营销活动将在 1 分钟后开始", "Kempen bermula dalam 1 minit"},
     {"” will start sending in about one minute.", "”将在大约一分钟后开始发送。",
      "” akan mula menghantar dalam kira-kira satu minit."},
     {},
     {}},
    {kNotificationCampaignStarted,
     {"Campaign sending started", "营销活动已开始发送", "Penghantaran kempen bermula"},
     {"” is now sending.", "”正在发送。", "” sedang dihantar."},
     {},
     {}},
    {kNotificationCampaignCompleted,
     {"Campaign completed", "营销活动已完成", "Kempen selesai"},
     {"” finished: ", "”已完成：", "” selesai: "},
     {" completed, ", " 条完成，", " lengkap, "},
     {" failed.", " 条失败。", " gagal."}},
    {kNotificationCampaignFailed,
     {"Campaign failed", "营销活动失败", "Kempen gagal"},
     {"” could not finish. Open the campaign report for details.", "”未能完成。请打开营销活动报告查看详情。",
      "” tidak dapat diselesaikan. Buka laporan kempen untuk butiran."},
     {},
     {}},
}};

const NotificationText& text_of(std::string_view event_type, Language& language) {
  for (const auto& text : kTexts) {
    if (text.event_type == event_type) return text;
  }
  language = kEnglish;  // an unknown type shows the English failure texts
  return kTexts[3];
}

std::string body_of(const NotificationText& text, Language language, const AppNotification& n) {
  // after_name opens with the closing quote. Example, English completion for a campaign named
  // Spring with counts 8 and 2: “Spring” finished: 8 completed, 2 failed.
  std::string body = "“" + n.campaign_name + std::string(text.after_name[language]);
  if (text.event_type == kNotificationCampaignCompleted) {
    body += std::to_string(n.successful_count) + std::string(text.after_successful[language]) +
            std::to_string(n.failed_count) + std::string(text.after_failed[language]);
  }
  return body;
}

}  // namespace

Result<std::optional<AppNotification>> record_campaign_notification(db::Connection& db, const Clock& clock,
                                                                     std::string_view campaign_id,
                                                                     std::string_view event_type,
                                                                     std::int64_t successful_count,
                                                                     std::int64_t failed_count,
                                                                     std::int64_t occurred_at) {
  LP_TRY(auto campaign, db.prepare_cached(kCampaignSql));
  campaign->bind(1, campaign_id);
  LP_TRY(bool found, campaign->step());
  if (!found) return std::optional<AppNotification>{};
  // The name comes from column 1 of the campaign row. The account (column 0) and run number
  // (column 2) are bound below from the same, still-stepped row.
  AppNotification n{new_uuid_v7(clock), std::string(event_type), std::string(campaign_id),
                    campaign->column_text(1), successful_count, failed_count, occurred_at, std::nullopt};
  LP_TRY(auto insert, db.prepare_cached(kInsertSql));
  insert->bind(1, n.id).bind(2, campaign->column_text(0)).bind(3, n.campaign_id).bind(4, n.event_type);
  insert->bind(5, campaign->column_int64(2)).bind(6, n.campaign_name).bind(7, successful_count);
  insert->bind(8, failed_count).bind(9, occurred_at);
  LP_TRY_STATUS(insert->run());
  // A second event for the same campaign, run and type leaves changes() at 0, so returning nothing
  // keeps it from being shown twice.
  if (db.changes() == 0) return std::optional<AppNotification>{};
  return std::optional{std::move(n)};
}

void record_and_deliver_campaign_notification(AppState& state, std::string_view campaign_id, std::int64_t started_at) {
  std::optional<AppNotification> recorded;
  {
    auto db = state.db->lock();
    // A failed begin, record or commit each ends silently with nothing shown.
    auto tx = db::Transaction::begin(*db);
    if (!tx) return;
    auto n = record_campaign_notification(*db, *state.clock, campaign_id, kNotificationCampaignStarted, 0, 0, started_at);
    if (!n || !tx->commit()) return;
    recorded = std::move(*n);
  }
  // Delivered only after the block, once the lock is released, because delivery reads preferences
  // under its own lock.
  if (recorded) deliver_campaign_notifications(state, std::span(&*recorded, 1));
}

void deliver_campaign_notifications(AppState& state, std::span<const AppNotification> notifications) {
  if (notifications.empty() || !state.desktop) return;
  auto preferences = read_stored_preferences(state);
  if (!preferences || !preferences->notifications) return;
  // Any other locale, including an empty one, gets English.
  const Language chosen = preferences->locale == "zh-CN" ? kChinese : preferences->locale == "ms-MY" ? kMalay : kEnglish;
  for (const auto& n : notifications) {
    // Copied per notification because text_of may switch it to English for an unknown event type.
    Language language = chosen;
    const auto& text = text_of(n.event_type, language);
    (void)state.desktop->show_notification(text.title[language], body_of(text, language, n));  // failures ignored
  }
}

}  // namespace lumapost
