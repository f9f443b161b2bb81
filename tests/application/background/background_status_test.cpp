/*
 * Exercises the background status queries and the desktop lifecycle audit writes against a TestApp
 * that seeds jobs and preferences. Job counts drive the exit confirmation, the status summary and
 * whether a close notice is built, while preferences supply the notification switch, close
 * behaviour and locale.
 */
#include "application/background/background_status.h"

#include <gtest/gtest.h>

#include "application/background/window_operations.h"
#include "application/background/desktop_events.h"
#include "application/background/tray_texts.h"
#include "commands/core/core_json.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost {
namespace {
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::TestApp;

TEST(RequestAppExit, CountsPendingAndRunningAndAsksForConfirmation) {
  TestApp t;
  auto idle = request_app_exit(*t.state);
  ASSERT_THAT(idle, IsOk());
  // With no jobs there is nothing to confirm before exit.
  EXPECT_EQ(to_json_text(*idle), R"({"activeJobs":0,"runningJobs":0,"requiresConfirmation":false})");
  t.add_jobs("pending", 2);
  t.add_jobs("running", 1);
  t.add_jobs("failed", 4);      // not active
  t.add_jobs("completed", 1);  // not counted at all
  auto busy = request_app_exit(*t.state);
  ASSERT_THAT(busy, IsOk());
  // Failed and completed jobs are not active: 2 pending + 1 running gives 3 active and 1 running,
  // so confirmation is required.
  EXPECT_EQ(to_json_text(*busy), R"({"activeJobs":3,"runningJobs":1,"requiresConfirmation":true})");
}

TEST(BackgroundStatus, MembersInOrderWithCountsAndPreferences) {
  TestApp t;
  t.add_jobs("pending", 2);
  t.add_jobs("running", 1);
  t.add_jobs("paused", 1);
  t.add_jobs("failed", 5);
  t.set_preferences(R"({"notifications":true,"closeBehavior":"minimize"})");
  // activeJobs 4 is pending 2, running 1 and paused 1, with failed jobs reported apart; the window
  // state is echoed back, and launchAtStartup and messagingReceiveInBackground read false because
  // the preferences omit them.
  auto status = load_background_status(*t.state, true, "minimized");
  ASSERT_THAT(status, IsOk());
  EXPECT_EQ(to_json_text(*status),
            R"({"systemTrayAvailable":true,"workerRunning":true,"activeJobs":4,"pendingJobs":2,"runningJobs":1,)"
            R"("pausedJobs":1,"failedJobs":5,"notificationsEnabled":true,"launchAtStartup":false,)"
            R"("closeBehavior":"minimize","windowState":"minimized","messagingReceiveInBackground":false,)"
            R"("allowedJobTypes":["campaign_send","contact_import","data_export","backup","restore","retention"]})");
}

TEST(DesktopEvents, WritesTheFixedColumnsAndRejectsOtherTypes) {
  TestApp t;
  ASSERT_THAT(record_desktop_event(*t.state, kDesktopWindowHidden), IsOk());
  ASSERT_THAT(record_desktop_event(*t.state, kDesktopShutdownRequested), IsOk());
  EXPECT_THAT(record_desktop_event(*t.state, "desktop.window_closed"),
              IsError(ErrorKind::kValidation, "unsupported desktop lifecycle event"));
  // Both rows share one tail because the clock does not move between the two writes; only the two
  // lifecycle constants are accepted, and the rejected type adds no row.
  const std::string tail = "|local|desktop_session|local|local_user|" + std::to_string(t.clock->now_ms()) + "|{}|36";
  EXPECT_EQ(t.audit_rows(), (std::vector<std::string>{"desktop.window_hidden" + tail,
                                                      "desktop.shutdown_requested" + tail}));
}

TEST(CloseNotice, OnlyWithNotificationsOnAndActiveJobs) {
  TestApp t;
  t.set_preferences(R"({"notifications":true,"locale":"ms-MY"})");
  auto none = build_close_notice(*t.state);
  ASSERT_THAT(none, IsOk());
  EXPECT_FALSE(none->has_value());
  // A paused job counts as active, so the notice appears, and its text follows the ms-MY locale
  // from the preferences.
  t.add_jobs("paused", 1);
  auto notice = build_close_notice(*t.state);
  ASSERT_THAT(notice, IsOk());
  ASSERT_TRUE(notice->has_value());
  EXPECT_EQ((*notice)->body, "1 kerja tahan lama masih aktif. Keluar secara jelas daripada menu dulang.");
  // Turning notifications off suppresses the notice even though the paused job is still active.
  t.set_preferences(R"({"notifications":false})");
  auto off = build_close_notice(*t.state);
  ASSERT_THAT(off, IsOk());
  EXPECT_FALSE(off->has_value());
}

}  // namespace
}  // namespace lumapost
