// The localised texts of the tray menu and of the close notice. The locale preference selects
// Simplified Chinese only for exactly "zh-CN" and Malay only for exactly "ms-MY"; every other
// value (also "zh-cn") gives English.
//
//   TrayMenuModel m = tray_menu_texts("ms-MY", 3);  // m.status == "Kerja latar: 3 aktif"
//
// Thread-safety: the text functions are pure; build_tray and build_close_notice take and release
// the database mutex themselves (preferences, then counts, never both at once).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;

struct TrayMenuModel {
  std::string open;
  std::string status;   // a disabled line: the active job count, or idle at 0
  std::string quit;
  std::string tooltip;  // always carries the count, also 0
};

struct CloseNotice {
  std::string title;
  std::string body;
};

TrayMenuModel tray_menu_texts(std::string_view locale, std::int64_t active_jobs);
CloseNotice close_notice_texts(std::string_view locale, std::int64_t active_jobs);

// The tray texts from the stored preferences and the current counts. Errors: the preference
// loader's and the count query's.
[[nodiscard]] Result<TrayMenuModel> build_tray(AppState& state);

// None when notifications are off or no job is active; else the localised notice.
// Errors: the preference loader's and the count query's.
[[nodiscard]] Result<std::optional<CloseNotice>> build_close_notice(AppState& state);

}  // namespace lumapost
