/*
 * Checks how campaign notices are recorded and shown, using a test app fixture seeded with
 * account-1 and a running campaign c1. The record helper calls record_campaign_notification on the
 * locked connection with the fixture clock and an occurred-at of 42. That lets the tests check one
 * notice per event and run, none for an archived campaign, and the stored columns. The delivery
 * tests write the preferences setting, call deliver_campaign_notifications or
 * record_and_deliver_campaign_notification, and compare the calls the fake desktop logged.
 */
#include "application/notifications/campaign_notifications.h"

#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

class CampaignNotifications : public TestAppFixture {
 protected:
  // Each test starts from the seeded account and campaign c1 in status running.
  CampaignNotifications() {
    exec(seed_account_sql());
    exec(seed_campaign_sql("c1", "running"));
  }
  // Records one event for c1 with occurred-at 42; the success and failure counts default to 0.
  Result<std::optional<AppNotification>> record(std::string_view type, std::int64_t ok = 0, std::int64_t failed = 0) {
    auto db = state_.db->lock();
    return record_campaign_notification(*db, *clock_, "c1", type, ok, failed, 42);
  }
  // Stores the JSON as the 'preferences' setting of workspace local, from which delivery takes the
  // locale and the on switch.
  void set_preferences(const std::string& json) {
    exec("INSERT OR REPLACE INTO app_settings (workspace_id, key, value_json, updated_at) VALUES ('local', "
         "'preferences', '" + json + "', 1)");
  }
};

// Run 1's completed notice is stored, and a second completed notice for the same run returns
// nullopt. Moving to run 2 allows another notice. Archiving the campaign then suppresses even a
// different event type.
TEST_F(CampaignNotifications, RecordsEachEventOncePerRunAndNothingForAnArchivedCampaign) {
  auto first = record(kNotificationCampaignCompleted, 3, 1);
  ASSERT_THAT(first, IsOk());
  ASSERT_TRUE(first->has_value());
  EXPECT_EQ((**first).campaign_name, "Campaign c1");
  EXPECT_EQ((**first).successful_count, 3);
  EXPECT_THAT(record(kNotificationCampaignCompleted), IsOkAndHolds(std::nullopt));
  exec("UPDATE campaigns SET current_run_number = 2");
  EXPECT_THAT(record(kNotificationCampaignCompleted), IsOk());
  exec("UPDATE campaigns SET archived_at = 5");
  EXPECT_THAT(record(kNotificationCampaignFailed), IsOkAndHolds(std::nullopt));
  // Exactly two rows remain, for runs 1 and 2, each tied to account-1 and timestamped 42.
  EXPECT_EQ(text("SELECT group_concat(campaign_run_number || ':' || account_id || ':' || occurred_at, ' ') FROM "
                 "(SELECT * FROM app_notifications ORDER BY campaign_run_number)"),
            "1:account-1:42 2:account-1:42");
}

TEST_F(CampaignNotifications, DeliversInThePreferencesLanguageOnlyWhenTurnedOn) {
  AppNotification done;
  done.event_type = std::string(kNotificationCampaignCompleted);
  done.campaign_name = "Raya";
  done.successful_count = 9;
  done.failed_count = 1;
  AppNotification failed = done;
  failed.event_type = std::string(kNotificationCampaignFailed);
  const std::vector<AppNotification> both{done, failed};

  // With notifications switched off, delivery shows nothing at all.
  set_preferences(R"({"locale":"en","notifications":false})");
  deliver_campaign_notifications(state_, both);
  EXPECT_TRUE(desktop_->calls().empty());

  struct Case {
    const char* locale;
    std::vector<std::string> calls;
  };
  for (const auto& c : {Case{"en",
                             {"show_notification(Campaign completed, “Raya” finished: 9 completed, 1 failed.)",
                              "show_notification(Campaign failed, “Raya” could not finish. Open the campaign report "
                              "for details.)"}},
                        Case{"ms-MY",
                             {"show_notification(Kempen selesai, “Raya” selesai: 9 lengkap, 1 gagal.)",
                              "show_notification(Kempen gagal, “Raya” tidak dapat diselesaikan. Buka laporan kempen "
                              "untuk butiran.)"}},
                        Case{"zh-CN",
                             {"show_notification(营销活动已完成, “Raya”已完成：9 条完成，1 条失败。)",
                              "show_notification(营销活动失败, “Raya”未能完成。请打开营销活动报告查看详情。)"}}}) {
    SCOPED_TRACE(c.locale);
    // The desktop log grows across locales, so each case compares only the calls added since this
    // count.
    const auto before = desktop_->calls().size();
    set_preferences(std::string(R"({"locale":")") + c.locale + R"(","notifications":true})");
    deliver_campaign_notifications(state_, both);
    const auto calls = desktop_->calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()), c.calls);
  }
}

TEST_F(CampaignNotifications, TheStartNoticeIsRecordedAndShownOncePerRun) {
  set_preferences(R"({"locale":"en","notifications":true})");
  // The two calls use different times for the same run; the second adds neither a row nor a
  // desktop call.
  record_and_deliver_campaign_notification(state_, "c1", 7);
  record_and_deliver_campaign_notification(state_, "c1", 8);
  EXPECT_EQ(desktop_->calls(),
            std::vector<std::string>{"show_notification(Campaign sending started, “Campaign c1” is now sending.)"});
  // The stored start notice keeps the first call's time, 7.
  EXPECT_EQ(text("SELECT event_type || ' ' || occurred_at FROM app_notifications"), "campaign_started 7");
}

}  // namespace
}  // namespace lumapost::testing
