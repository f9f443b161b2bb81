#include "application/service/bootstrap.h"

#include <gtest/gtest.h>

#include "application/recovery/recovery.h"
#include "support/expected_matchers.h"
#include "support/interim_state.h"

namespace lumapost {
namespace {
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::TestState;
using Json = nlohmann::ordered_json;

TEST(BootstrapSnapshot, WithoutAStartupRunIsInternal) {
  TestState t;
  EXPECT_THAT(build_bootstrap_snapshot(*t.state),
              IsError(ErrorKind::kInternal, "startup integrity report is unavailable"));
}

TEST(BootstrapSnapshot, FreshWorkspaceHasTheNullAccountAndMembersInOrder) {
  TestState t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  const Json json = bootstrap_snapshot_json(*snapshot);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"workspaceName", "preferences", "counts", "account", "accountContext",
                                            "accounts", "platform", "database", "recovery"}));
  EXPECT_EQ(json["workspaceName"], "My workspace");
  EXPECT_EQ(json["preferences"]["closeBehavior"], "tray");
  EXPECT_EQ(json["counts"].dump(), R"({"contacts":0,"activeCampaigns":0,"recentFailures":0})");
  EXPECT_EQ(json["account"].dump(),
            R"({"id":null,"displayName":"","identityDisplay":null,"connectionState":"not_configured",)"
            R"("transportType":"unconfigured","supportsText":false})");
  EXPECT_EQ(json["accounts"].dump(), "[]");
  EXPECT_EQ(json["platform"].dump(),
            R"({"systemTray":true,"launchAtStartup":true,"backgroundLongRunningJobs":true,)"
            R"("localNotifications":true,"fileSystemExport":true,"shareSheet":false,"biometricAuth":false,)"
            R"("messagingTransportReceiveBackground":false,"windowCloseBehavior":true})");
  EXPECT_EQ(json["database"], json["recovery"]["database"]);
  EXPECT_EQ(json["recovery"]["trigger"], "startup");
}

TEST(BootstrapSnapshot, CountsOnlyLiveContactsActiveCampaignsAndRecentFailures) {
  TestState t;
  const std::int64_t day_ago = t.clock->now_ms() - 86'400'000;
  t.exec("INSERT INTO contacts(id,workspace_id,archived_at,deleted_at) VALUES('c1','local',NULL,NULL),"
         "('c2','local',5,NULL),('c3','local',NULL,5);"
         "INSERT INTO campaigns(id,workspace_id,status,archived_at) VALUES('k1','local','scheduled',NULL),"
         "('k2','local','running',NULL),('k3','local','paused',NULL),('k4','local','running',7),"
         "('k5','local','draft',NULL),('k6','local','completed',NULL),('k7','local','cancelled',NULL);"
         "INSERT INTO campaign_recipients(id,campaign_id,status,sent_at) VALUES"
         "('r1','k1','failed'," + std::to_string(day_ago) + "),('r2','k1','failed'," + std::to_string(day_ago - 1) +
         "),('r3','k1','failed',NULL),('r4','k1','sent'," + std::to_string(day_ago) + ");");
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  EXPECT_EQ(snapshot->counts.contacts, 1);
  EXPECT_EQ(snapshot->counts.active_campaigns, 3);
  EXPECT_EQ(snapshot->counts.recent_failures, 1);  // exactly 24 hours ago counts; a null send time never does
}

TEST(BootstrapSnapshot, ActiveAccountIsLookedUpInTheLiveList) {
  TestState t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  const Json live = {{"id", "acc-1"},
                     {"displayName", "Shop"},
                     {"identityDisplay", "+60 12"},
                     {"connectionState", "connected"},
                     {"transportType", "meta_cloud"},
                     {"capabilities", {{"supportsText", true}}}};
  struct Case {
    const char* name;
    Json active_id;
    const char* expected_account;
  } cases[] = {
      {"found", "acc-1",
       R"({"id":"acc-1","displayName":"Shop","identityDisplay":"+60 12","connectionState":"connected",)"
       R"("transportType":"meta_cloud","supportsText":true})"},
      {"archived since", "acc-gone",
       R"({"id":null,"displayName":"","identityDisplay":null,"connectionState":"not_configured",)"
       R"("transportType":"unconfigured","supportsText":false})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BootstrapSources sources = default_bootstrap_sources();
    sources.query_messaging_accounts = [&](AppState&) -> Result<std::vector<Json>> { return std::vector<Json>{live}; };
    sources.load_account_context = [&](AppState&) -> Result<Json> {
      return Json{{"activeAccountId", c.active_id}, {"accountScope", "active"}};
    };
    auto snapshot = build_bootstrap_snapshot(*t.state, sources);
    ASSERT_THAT(snapshot, IsOk());
    const Json json = bootstrap_snapshot_json(*snapshot);
    EXPECT_EQ(json["account"].dump(), c.expected_account);
    EXPECT_EQ(json["accounts"].size(), 1u);
  }
}

TEST(BootstrapSnapshot, UnreadableStoredPreferencesAreInternal) {
  TestState t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  t.exec("UPDATE app_settings SET value_json='\"not an object\"' WHERE key='preferences'");
  EXPECT_THAT(build_bootstrap_snapshot(*t.state),
              IsError(ErrorKind::kInternal, "invalid stored preferences: expected an object"));
}

}  // namespace
}  // namespace lumapost
