/*
 * Tests build_bootstrap_snapshot, which gathers the start-up reply: workspace name, preferences,
 * counts, the chosen account, the account context, the live accounts, platform flags, and the
 * latest integrity run with its database health. It needs a startup recovery run to exist first.
 * BootstrapSources from default_bootstrap_sources can have their account and context loaders
 * replaced to inject data.
 */
#include "application/service/bootstrap.h"

#include <gtest/gtest.h>

#include "application/account_context/account_context.h"
#include "application/recovery/recovery.h"
#include "commands/accounts/accounts_json.h"
#include "commands/core/core_json.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::TestApp;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::seed_campaign_sql;
using ::lumapost::testing::seed_contact_sql;
using ::lumapost::testing::seed_recipient_sql;
using Json = nlohmann::ordered_json;

// The reply as the start-up command writes it, parsed back (members keep their order).
Json reply_of(const BootstrapSnapshot& snapshot) { return Json::parse(to_json_text(snapshot)); }

// Without an integrity run the snapshot fails with the same kInternal message that
// load_latest_integrity_run gives.
TEST(BootstrapSnapshot, WithoutAStartupRunIsInternal) {
  TestApp t;
  EXPECT_THAT(build_bootstrap_snapshot(*t.state),
              IsError(ErrorKind::kInternal, "startup integrity report is unavailable"));
}

// With no account, the reply carries a placeholder summary with a null id and not_configured
// state. Top-level database is the same object as recovery.database.
TEST(BootstrapSnapshot, FreshWorkspaceHasTheNullAccountAndMembersInOrder) {
  TestApp t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  const Json json = reply_of(*snapshot);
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

// a3, seeded with an extra "5" argument, is left out of the live list. The saved context picks a2,
// so the summary is built from a2's row.
TEST(BootstrapSnapshot, ListsTheLiveAccountsAndSummarisesTheChosenOne) {
  TestApp t;
  t.exec(seed_account_sql("a1") + seed_account_sql("a2", "disconnected") + seed_account_sql("a3", "connected", "5") +
         "INSERT INTO account_capabilities (account_id, updated_at) SELECT id, 1 FROM messaging_accounts;");
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  ASSERT_THAT(save_workspace_account_context(*t.state, {std::string("a2"), "active"}), IsOk());
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  std::vector<std::string> ids;
  for (const MessagingAccount& account : snapshot->accounts) ids.push_back(account.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(to_json_text(snapshot->account_context), R"({"activeAccountId":"a2","accountScope":"active"})");
  EXPECT_EQ(snapshot->account.id, "a2");
  EXPECT_EQ(snapshot->account.display_name, "Account a2");
  EXPECT_EQ(snapshot->account.connection_state, "disconnected");
}

// Worked counts. Only c1 is a live contact. Scheduled, running and paused campaigns make 3 active;
// the archived k4 and the draft, completed and cancelled ones do not count. For failures, r1
// counts at exactly 24 hours; r2 is 1 ms older, r3 has no send time and r4 was sent, so none of
// them count.
TEST(BootstrapSnapshot, CountsOnlyLiveContactsActiveCampaignsAndRecentFailures) {
  TestApp t;
  const std::int64_t day_ago = t.clock->now_ms() - 86'400'000;
  t.exec(seed_contact_sql("c1") + seed_contact_sql("c2", "5") + seed_contact_sql("c3", "NULL", "5") +
         seed_account_sql() + seed_campaign_sql("k1", "scheduled") + seed_campaign_sql("k2", "running") +
         seed_campaign_sql("k3", "paused") + seed_campaign_sql("k4", "running") + seed_campaign_sql("k5", "draft") +
         seed_campaign_sql("k6", "completed") + seed_campaign_sql("k7", "cancelled") +
         "UPDATE campaigns SET archived_at = 7 WHERE id = 'k4';" +
         seed_recipient_sql("r1", "k1", "failed", "", std::to_string(day_ago), "+60100000001") +
         seed_recipient_sql("r2", "k1", "failed", "", std::to_string(day_ago - 1), "+60100000002") +
         seed_recipient_sql("r3", "k1", "failed", "", "NULL", "+60100000003") +
         seed_recipient_sql("r4", "k1", "sent", "", std::to_string(day_ago), "+60100000004"));
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  EXPECT_EQ(snapshot->counts.contacts, 1);
  EXPECT_EQ(snapshot->counts.active_campaigns, 3);
  EXPECT_EQ(snapshot->counts.recent_failures, 1);  // exactly 24 hours ago counts; a null send time never does
}

// The injected active id is looked up in the injected list: a match gives that account's summary,
// and an id missing from the list gives the placeholder. The list itself still holds one account
// either way.
TEST(BootstrapSnapshot, ActiveAccountIsLookedUpInTheLiveList) {
  TestApp t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  MessagingAccount live;
  live.id = "acc-1";
  live.display_name = "Shop";
  live.identity_display = "+60 12";
  live.connection_state = "connected";
  live.transport_type = "meta_cloud";
  live.capabilities.supports_text = true;
  struct Case {
    const char* name;
    const char* active_id;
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
    sources.query_messaging_accounts = [&](AppState&) -> Result<std::vector<MessagingAccount>> {
      return std::vector<MessagingAccount>{live};
    };
    sources.load_account_context = [&](AppState&) -> Result<AccountContext> {
      return AccountContext{std::string(c.active_id), "active"};
    };
    auto snapshot = build_bootstrap_snapshot(*t.state, sources);
    ASSERT_THAT(snapshot, IsOk());
    const Json json = reply_of(*snapshot);
    EXPECT_EQ(json["account"].dump(), c.expected_account);
    EXPECT_EQ(json["accounts"].size(), 1u);
  }
}

// Stored members are kept and missing ones take defaults. The unknown "extra" member does not
// appear in the reply.
TEST(BootstrapSnapshot, PreferencesComeThroughTheLoaderWithDefaultsForMissingMembers) {
  TestApp t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  t.exec("UPDATE app_settings SET value_json='{\"locale\":\"ms-MY\",\"extra\":1}' WHERE key='preferences'");
  auto snapshot = build_bootstrap_snapshot(*t.state);
  ASSERT_THAT(snapshot, IsOk());
  EXPECT_EQ(reply_of(*snapshot)["preferences"].dump(),
            R"({"locale":"ms-MY","theme":"system","currency":"MYR","notifications":false,)"
            R"("unknownConsentPolicy":"exclude","dateFormat":"system","attachmentDownloadPolicy":"manual",)"
            R"("launchAtStartup":false,"closeBehavior":"tray"})");
}

// A stored value that is valid JSON but not an object makes the whole snapshot fail with
// kInternal.
TEST(BootstrapSnapshot, UnreadableStoredPreferencesAreInternal) {
  TestApp t;
  ASSERT_THAT(run_startup_recovery(*t.state), IsOk());
  t.exec("UPDATE app_settings SET value_json='\"not an object\"' WHERE key='preferences'");
  EXPECT_THAT(build_bootstrap_snapshot(*t.state),
              IsError(ErrorKind::kInternal, "invalid stored preferences: invalid type: string, expected a preferences object"));
}

}  // namespace
}  // namespace lumapost
