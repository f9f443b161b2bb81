/*
 * Pins the exact tray menu and close notice texts per locale. Each table row gives a locale and a
 * job count, and the loops compare every field of the result, with SCOPED_TRACE naming the row on
 * failure. Locale matching is case sensitive: zh-cn and ms-my fall back to English.
 */
#include "application/background/tray_texts.h"

#include <gtest/gtest.h>

namespace lumapost {
namespace {

// One table row: the locale tag, the active job count and the four tray strings expected back.
struct TrayCase {
  const char* locale;
  std::int64_t active;
  TrayMenuModel expected;
};

TEST(TrayMenuTexts, ExactTextsByLocaleAndCount) {
  const TrayCase cases[] = {
      {"en", 0, {"Open Lumapost", "Background jobs: idle", "Quit Lumapost", "Lumapost · 0 active background jobs"}},
      {"en", 3, {"Open Lumapost", "Background jobs: 3 active", "Quit Lumapost", "Lumapost · 3 active background jobs"}},
      {"zh-CN", 0, {"打开 Lumapost", "后台任务：空闲", "退出 Lumapost", "Lumapost · 0 个进行中的后台任务"}},
      {"zh-CN", 3, {"打开 Lumapost", "后台任务：3 个进行中", "退出 Lumapost", "Lumapost · 3 个进行中的后台任务"}},
      {"ms-MY", 0, {"Buka Lumapost", "Kerja latar: melahu", "Keluar Lumapost", "Lumapost · 0 kerja latar aktif"}},
      {"ms-MY", 3, {"Buka Lumapost", "Kerja latar: 3 aktif", "Keluar Lumapost", "Lumapost · 3 kerja latar aktif"}},
      // Only the exact spelling selects a translation.
      {"zh-cn", 0, {"Open Lumapost", "Background jobs: idle", "Quit Lumapost", "Lumapost · 0 active background jobs"}},
      {"zh-cn", 3, {"Open Lumapost", "Background jobs: 3 active", "Quit Lumapost", "Lumapost · 3 active background jobs"}},
  };
  for (const TrayCase& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " x " + std::to_string(c.active));
    const TrayMenuModel m = tray_menu_texts(c.locale, c.active);
    EXPECT_EQ(m.open, c.expected.open);
    EXPECT_EQ(m.status, c.expected.status);
    EXPECT_EQ(m.quit, c.expected.quit);
    EXPECT_EQ(m.tooltip, c.expected.tooltip);
  }
}

TEST(CloseNoticeTexts, ExactTextsByLocale) {
  const struct {
    const char* locale;
    const char* title;
    const char* body;
  } cases[] = {
      {"en", "Lumapost is still running", "2 durable jobs remain active. Use the tray menu to quit explicitly."},
      {"zh-CN", "Lumapost 仍在后台运行", "2 个持久任务仍在进行。请从托盘菜单明确退出。"},
      {"ms-MY", "Lumapost masih berjalan di latar",
       "2 kerja tahan lama masih aktif. Keluar secara jelas daripada menu dulang."},
      {"ms-my", "Lumapost is still running", "2 durable jobs remain active. Use the tray menu to quit explicitly."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The count 2 is written into every body; the title and body differ only by locale.
    const CloseNotice notice = close_notice_texts(c.locale, 2);
    EXPECT_EQ(notice.title, c.title);
    EXPECT_EQ(notice.body, c.body);
  }
}

}  // namespace
}  // namespace lumapost
