// Run preparation handing contacts to per-language campaigns: counts, repeated attempts after an
// interruption, a campaign that cannot be created, and the last scheduled date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "application/app_state.h"
#include "application/occasions/occasion_fixture.h"
#include "application/occasions/run_preparation.h"
#include "fakes/scripted_transport.h"
#include "infrastructure/database/database.h"
#include "support/test_app.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

constexpr std::int64_t kDayMs = 86'400'000;
// Monday 2026-01-05 09:00 in Asia/Kuala_Lumpur (UTC+8).
constexpr std::int64_t kMonday0900 = 1'767'574'800'000;
// Capabilities of a transport that sends text and images.
constexpr TransportCapabilities kSendsText{true, true, true, true, false, false, false, false, false};

// template-1 (ms, the default) and template-2 (en_US) of the same name, one Meta accepts; an active birthday rule
// due on Monday 09:00 Kuala Lumpur time for everyone opted in, with language matching.
std::string seed_sql() {
  return lumapost::testing::seed_account_sql() + testing::usable_template_sql() +
         "INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, language_code, "
         "review_status, created_at, updated_at) VALUES ('template-2', 'local', 'account-1', 'birthday_wishes', "
         "'marketing', 'Happy birthday', 'en_US', 'reviewed', 1, 1);"
         "UPDATE message_templates SET name = 'birthday_wishes';" +
         lumapost::testing::seed_occasion_rule_sql("rule-1") +
         "UPDATE occasion_rules SET tag_ids_json = '[]', excluded_tag_ids_json = '[]', match_preferred_language = 1, "
         "consent_states_json = '[\"opted_in\"]', send_offset_days = 0, send_time = '09:00', "
         "time_zone = 'Asia/Kuala_Lumpur', missed_run_policy = 'catch_up', catch_up_hours = 24, starts_on = NULL, "
         "ends_on = NULL, last_run_at = NULL, next_run_at = " + std::to_string(kMonday0900) + ";";
}

// A contact whose birthday falls on the Monday, with a phone, a language and a consent state.
std::string birthday_contact_sql(const std::string& id, const std::string& language,
                                 const std::string& consent = "opted_in") {
  return "INSERT INTO contacts (id, workspace_id, display_name, consent_state, birthday, language_code, created_at, "
         "updated_at) VALUES ('" + id + "', 'local', 'Contact " + id + "', '" + consent + "', '1990-01-05', '" +
         language + "', 1, 1);"
         "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('p-" + id + "', '" + id + "', 'phone', 'x', '+6012000000" + id.substr(1) + "', 1, 1);";
}

class RunCampaigns : public lumapost::testing::TestAppFixture {
 protected:
  RunCampaigns() : TestAppFixture(kMonday0900) {}
  void SetUp() override {
    state_.transports.emplace("meta_cloud", transport_);
    transport_->caps = kSendsText;
    exec(seed_sql());
  }
  std::string run_row() {
    return text("SELECT status || ' ' || due_count || '/' || queued_count || '/' || skipped_count || ' ' || "
                "coalesce(error_code, '-') FROM occasion_runs");
  }
  std::string rule_row() {
    return text("SELECT status || ' ' || coalesce(next_run_at, '-') FROM occasion_rules WHERE id = 'rule-1'");
  }
  std::string campaigns() {
    return text("SELECT group_concat(language_code || ':' || status || ':' || recipient_count, ',') FROM "
                "(SELECT * FROM occasion_run_campaigns ORDER BY language_code)");
  }

  std::shared_ptr<lumapost::testing::ScriptedTransport> transport_ =
      std::make_shared<lumapost::testing::ScriptedTransport>();
};

TEST_F(RunCampaigns, EligibleContactsInTwoLanguagesQueueTwoCampaigns) {
  exec(birthday_contact_sql("c1", "ms") + birthday_contact_sql("c2", "en-GB") + birthday_contact_sql("c3", "ms-MY") +
       birthday_contact_sql("c4", "ms", "opted_out"));
  const std::int64_t now = kMonday0900 + 1'500;
  clock_->set(now);
  ASSERT_THAT(run_due_occasions(state_, now), IsOkAndHolds(1));
  EXPECT_EQ(run_row(), "queued 4/3/1 -");
  EXPECT_EQ(campaigns(), "en_US:queued:1,ms:queued:2");
  EXPECT_EQ(count("SELECT count(*) FROM campaigns c JOIN occasion_run_campaigns m ON m.campaign_id = c.id"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 3);
  EXPECT_EQ(rule_row(), "active " + std::to_string(kMonday0900 + kDayMs));
}

TEST_F(RunCampaigns, RepeatedAfterAnInterruptionCreatesOnlyTheMissingCampaign) {
  exec(birthday_contact_sql("c1", "ms") + birthday_contact_sql("c2", "en-US"));
  const std::int64_t now = kMonday0900 + 1'000;
  clock_->set(now);
  ASSERT_THAT(run_due_occasions(state_, now), IsOkAndHolds(1));
  // Undo what came after the first language group, as an interruption there would leave it: the
  // run still 'preparing', the rule not moved on, the en_US campaign not created yet.
  const std::string en_campaign = text("SELECT campaign_id FROM occasion_run_campaigns WHERE language_code = 'en_US'");
  exec("DELETE FROM campaign_recipients WHERE campaign_id = '" + en_campaign + "';"
       "DELETE FROM campaigns WHERE id = '" + en_campaign + "';"
       "UPDATE occasion_run_campaigns SET status = 'preparing' WHERE campaign_id = '" + en_campaign + "';"
       "UPDATE occasion_runs SET status = 'preparing', queued_count = 0;"
       "UPDATE occasion_rules SET next_run_at = " + std::to_string(kMonday0900) + ";");
  const std::string run_id = text("SELECT id FROM occasion_runs");
  ASSERT_THAT(run_due_occasions(state_, now + 30'000), IsOkAndHolds(1));
  EXPECT_EQ(text("SELECT id FROM occasion_runs"), run_id);
  // Only the en_US contact was handed over by this attempt.
  EXPECT_EQ(run_row(), "queued 2/1/0 -");
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 2);
  EXPECT_EQ(text("SELECT id FROM campaigns WHERE id = '" + en_campaign + "'"), en_campaign);
}

TEST_F(RunCampaigns, ACampaignThatCannotBeCreatedFailsTheRunAndPausesTheRule) {
  // The en_US translation's body is beyond a campaign's 4,096 characters, so the second
  // language's campaign cannot be saved; the first was made before it.
  exec("UPDATE message_templates SET body = '" + std::string(4'100, 'x') + "' WHERE id = 'template-2';" +
       birthday_contact_sql("c1", "ms") + birthday_contact_sql("c2", "en-US"));
  const std::int64_t now = kMonday0900 + 1'000;
  clock_->set(now);
  ASSERT_THAT(run_due_occasions(state_, now), IsOkAndHolds(1));
  EXPECT_EQ(text("SELECT status || ' ' || error_code || ' ' || completed_at FROM occasion_runs"),
            "failed OCCASION_PREPARE_FAILED " + std::to_string(now));
  EXPECT_EQ(rule_row(), "paused -");
  EXPECT_EQ(campaigns(), "en_US:failed:1,ms:queued:1");
  // The campaign already made stays and sends.
  EXPECT_EQ(text("SELECT c.status FROM campaigns c JOIN occasion_run_campaigns m ON m.campaign_id = c.id "
                 "WHERE m.language_code = 'ms'"),
            "running");
}

TEST_F(RunCampaigns, ALanguageLeftWithNobodyToSendToDoesNotStopTheOthers) {
  // The en_US group's only contact has unknown consent: the rule admits it, the campaign excludes it.
  exec("UPDATE occasion_rules SET consent_states_json = '[\"opted_in\",\"unknown\"]';" +
       birthday_contact_sql("c1", "ms") + birthday_contact_sql("c2", "en-US", "unknown"));
  ASSERT_THAT(run_due_occasions(state_, kMonday0900), IsOkAndHolds(1));
  EXPECT_EQ(run_row(), "queued 2/1/0 -");
  EXPECT_EQ(rule_row(), "active " + std::to_string(kMonday0900 + kDayMs));
}

TEST_F(RunCampaigns, TheLastScheduledDateQueuesItsCampaignsAndPausesTheRule) {
  exec("UPDATE occasion_rules SET ends_on = '2026-01-05';" + birthday_contact_sql("c1", "ms"));
  ASSERT_THAT(run_due_occasions(state_, kMonday0900), IsOkAndHolds(1));
  EXPECT_EQ(run_row(), "queued 1/1/0 -");
  EXPECT_EQ(campaigns(), "ms:queued:1");
  EXPECT_EQ(rule_row(), "paused -");
}

#ifdef LUMAPOST_TEST_HOOKS
// The application state over the database file `file`, its clock reading `now`.
struct FileApp {
  std::shared_ptr<lumapost::testing::FakeClock> clock;
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
};

FileApp open_file_app(const std::filesystem::path& file, std::int64_t now) {
  FileApp app{std::make_shared<lumapost::testing::FakeClock>(now)};
  auto opened = open_database(file.string(), *app.clock);
  if (!opened) std::exit(3);
  app.state->db = std::move(*opened);
  app.state->clock = app.clock;
  auto transport = std::make_shared<lumapost::testing::ScriptedTransport>();
  transport->caps = kSendsText;
  app.state->transports.emplace("meta_cloud", transport);
  return app;
}

// In the child: seeds two languages' contacts and ticks until the stop between their groups.
void tick_until_stopped(const std::filesystem::path& file) {
  FileApp app = open_file_app(file, kMonday0900);
  if (!(*app.state->db->lock()).execute_script(seed_sql() + birthday_contact_sql("c1", "ms") +
                                               birthday_contact_sql("c2", "en-US"))) {
    std::exit(3);
  }
  setenv("LUMAPOST_TEST_CRASH_AT", "between_language_groups:1", 1);
  (void)run_due_occasions(*app.state, kMonday0900);
  std::exit(0);
}

// A real stop between the two language groups, in a child process over a database file, then the
// next tick in this process within the minute.
TEST(RunCampaignsCrash, StoppedBetweenLanguageGroupsAndRepeatedReusesTheRunAndItsCampaign) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child re-runs this test from its start, so the path must not depend on the process.
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "occasion-run-crash.db";
  const auto remove_files = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  };
  remove_files();
  EXPECT_EXIT(tick_until_stopped(file), ::testing::ExitedWithCode(137), "");
  FileApp app = open_file_app(file, kMonday0900 + 30'000);
  const auto value = [&](const char* sql) {
    auto db = app.state->db->lock();
    auto statement = db->prepare(sql);
    return statement && statement->step().value_or(false) ? statement->column_text(0) : std::string("<none>");
  };
  EXPECT_EQ(value("SELECT status FROM occasion_runs"), "preparing");
  EXPECT_EQ(value("SELECT count(*) FROM campaigns"), "1");
  const std::string run_id = value("SELECT id FROM occasion_runs");
  ASSERT_THAT(run_due_occasions(*app.state, kMonday0900 + 30'000), IsOkAndHolds(1));
  EXPECT_EQ(value("SELECT id FROM occasion_runs"), run_id);
  // Only the language whose campaign was missing is handed over, and counted, again.
  EXPECT_EQ(value("SELECT status || ' ' || queued_count FROM occasion_runs"), "queued 1");
  EXPECT_EQ(value("SELECT count(*) FROM campaigns"), "2");
  EXPECT_EQ(value("SELECT count(*) FROM occasion_run_campaigns WHERE status = 'queued'"), "2");
  app.state.reset();
  remove_files();
}
#endif

}  // namespace
}  // namespace lumapost::occasions
