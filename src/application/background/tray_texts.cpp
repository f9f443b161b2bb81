/*
 * Builds the tray menu and close-notice strings in one of three locales, filling in the active job
 * count. build_tray and build_close_notice read preferences and counts through separate calls,
 * each of which takes the database lock on its own. They then pass the values to the pure text
 * builders.
 */
#include "application/background/tray_texts.h"

#include "application/background/job_status_counts.h"
#include "application/background/stored_preferences.h"

namespace lumapost {
namespace {

// The format strings hold one {} for the active count.
struct LocaleTexts {
  std::string_view open;
  std::string_view status_active;
  std::string_view status_idle;
  std::string_view quit;
  std::string_view tooltip;
  std::string_view notice_title;
  std::string_view notice_body;
};

constexpr LocaleTexts kEnglish{
    "Open Lumapost",
    "Background jobs: {} active",
    "Background jobs: idle",
    "Quit Lumapost",
    "Lumapost · {} active background jobs",
    "Lumapost is still running",
    "{} durable jobs remain active. Use the tray menu to quit explicitly.",
};
constexpr LocaleTexts kSimplifiedChinese{
    "打开 Lumapost",
    "后台任务：{} 个进行中",
    "后台任务：空闲",
    "退出 Lumapost",
    "Lumapost · {} 个进行中的后台任务",
    "Lumapost 仍在后台运行",
    "{} 个持久任务仍在进行。请从托盘菜单明确退出。",
};
constexpr LocaleTexts kMalay{
    "Buka Lumapost",
    "Kerja latar: {} aktif",
    "Kerja latar: melahu",
    "Keluar Lumapost",
    "Lumapost · {} kerja latar aktif",
    "Lumapost masih berjalan di latar",
    "{} kerja tahan lama masih aktif. Keluar secara jelas daripada menu dulang.",
};

// Matching is exact only; any other locale, such as "zh-TW", gets the English texts.
const LocaleTexts& texts_for(std::string_view locale) {
  if (locale == "zh-CN") return kSimplifiedChinese;
  if (locale == "ms-MY") return kMalay;
  return kEnglish;
}

// Only the first {} is replaced: "Background jobs: {} active" with a count of 3 becomes
// "Background jobs: 3 active".
std::string with_count(std::string_view format, std::int64_t count) {
  std::string text(format);
  text.replace(text.find("{}"), 2, std::to_string(count));
  return text;
}

}  // namespace

// The status line switches to the idle text at zero, while the tooltip always shows the count,
// even when it is 0.
TrayMenuModel tray_menu_texts(std::string_view locale, std::int64_t active_jobs) {
  const LocaleTexts& t = texts_for(locale);
  return TrayMenuModel{
      std::string(t.open),
      active_jobs > 0 ? with_count(t.status_active, active_jobs) : std::string(t.status_idle),
      std::string(t.quit),
      with_count(t.tooltip, active_jobs),
  };
}

CloseNotice close_notice_texts(std::string_view locale, std::int64_t active_jobs) {
  const LocaleTexts& t = texts_for(locale);
  return CloseNotice{std::string(t.notice_title), with_count(t.notice_body, active_jobs)};
}

// Preferences and counts come from two separate lock scopes, so they may reflect slightly
// different moments.
Result<TrayMenuModel> build_tray(AppState& state) {
  LP_TRY(const Preferences preferences, read_stored_preferences(state));
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  return tray_menu_texts(preferences.locale, counts.active);
}

Result<std::optional<CloseNotice>> build_close_notice(AppState& state) {
  LP_TRY(const Preferences preferences, read_stored_preferences(state));
  // When notifications are turned off, the job counts are never read.
  if (!preferences.notifications) return std::optional<CloseNotice>{};
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  // No notice is shown while no job is pending, running or paused.
  if (counts.active == 0) return std::optional<CloseNotice>{};
  return std::optional<CloseNotice>{close_notice_texts(preferences.locale, counts.active)};
}

}  // namespace lumapost
