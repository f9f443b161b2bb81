// Behaviour of the schema's checks and triggers on a freshly opened database.
#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsOk;
using testing::one;

// Puts one row in each table the cases lean on: account a1, pending job j1, draft campaign k1 on
// a1, contact c1, and recipient r1 snapshotting c1 into k1 at +60123456789. Cases that update
// these rows or clash with them need them present.
constexpr const char* kFixtures = R"sql(
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
  VALUES ('a1', 'local', 'Main', 'meta_cloud', 'connected', 1, 1);
INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at) VALUES ('j1', 'local', 'x', 'pending', 1, 1);
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at)
  VALUES ('k1', 'local', 'a1', 'Promo', 'draft', 1, 1);
INSERT INTO contacts (id, workspace_id, display_name, created_at, updated_at) VALUES ('c1', 'local', 'Ali', 1, 1);
INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, consent_snapshot, status, display_name)
  VALUES ('r1', 'k1', 'c1', '+60123456789', 'opted_in', 'pending', 'Ali');
)sql";

// Each test opens a fresh database through open_database with the fake clock. The fixture inserts
// into the schema's tables straight away, so those tables must already exist once open_database
// returns.
class SchemaRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ":memory:" gives each test its own empty store, so no test sees another's rows.
    auto opened = open_database(":memory:", clock_);
    ASSERT_THAT(opened, IsOk());
    database_ = std::move(*opened);
    // The fixture rows go in through the locked connection before any test body runs.
    testing::exec(*database_->lock(), kFixtures);
  }
  // SQLite's message for `sql`, or "ok" when it runs.
  std::string outcome(std::string_view sql) {
    // The same locked connection runs the script and then reports its last error message, so the
    // message returned belongs to this script.
    auto c = database_->lock();
    auto result = c->execute_script(sql);
    return result ? "ok" : c->last_error_message();
  }
  testing::FakeClock clock_;
  std::unique_ptr<Database> database_;
};

TEST_F(SchemaRulesTest, ChecksAndTriggersRefuseWhatTheSchemaForbids) {
  struct Case {
    const char* sql;
    const char* outcome;
  };
  // Each case pairs SQL with SQLite's exact error text or "ok". Some triggers refuse an update
  // even when no value changes: setting display_name to itself is refused, while status and
  // attempt_count may change. The last case touches no rows, so nothing fires.
  const Case cases[] = {
      {"INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at) VALUES ('j2', 'local', 'x', "
       "'running', 1, 1)",
       "running jobs require an owner and lease"},
      {"UPDATE jobs SET status = 'running', lease_owner = 'w', lease_until = 5 WHERE id = 'j1'; "
       "UPDATE jobs SET lease_until = NULL WHERE id = 'j1'",
       "running jobs require an owner and lease"},
      {"INSERT INTO job_checkpoints VALUES ('cp', 'j1', 0, '{}', 1)", "CHECK constraint failed: sequence > 0"},
      {"INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type) VALUES ('f', "
       "'local', 'k', 'K', 'email')",
       "invalid custom field type"},
      {"INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, created_at, updated_at) VALUES "
       "('n', 'local', 'contact', 'c1', 'task', 'hi', 1, 1)",
       "invalid note"},
      {"INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, created_at, updated_at) VALUES "
       "('n', 'local', 'contact', 'c1', 'general', '   ', 1, 1)",
       "invalid note"},
      {"UPDATE campaign_recipients SET display_name = display_name WHERE id = 'r1'",
       "campaign recipient snapshots are immutable"},
      {"UPDATE campaign_recipients SET status = 'sent', attempt_count = 1 WHERE id = 'r1'", "ok"},
      {"DELETE FROM contacts WHERE id = 'c1'", "campaign recipient snapshots are immutable"},
      {"UPDATE campaign_recipients SET variant_id = NULL WHERE id = 'r1'", "campaign recipient snapshots are immutable"},
      {"UPDATE campaign_recipients SET rendered_body = 'Hi' WHERE id = 'r1'",
       "campaign recipient snapshots are immutable"},
      {"UPDATE campaign_recipients SET status = 'failed' WHERE id = 'r1'", "ok"},
      {"INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status) VALUES "
       "('r2', 'k1', '+60123456789', 'unknown', 'pending')",
       "UNIQUE constraint failed: campaign_recipients.campaign_id, campaign_recipients.destination_normalized"},
      {"INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at) VALUES ('k3', "
       "'local', 'a1', 'Other', 'draft', 1, 1); INSERT INTO campaign_recipients (id, campaign_id, "
       "destination_normalized, consent_snapshot, status) VALUES ('r3', 'k3', '+60123456789', 'unknown', 'pending')",
       "ok"},
      {"INSERT INTO campaign_snapshot_exclusions (id, campaign_id, reason, created_at) VALUES ('x1', 'k1', "
       "'variant_unassigned', 1)",
       "CHECK constraint failed: reason IN ('invalid', 'duplicate', 'suppressed', 'opted_out', 'unknown_consent', "
       "'missing_value')"},
      {"INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) VALUES "
       "('t1', 'r1', 'campaign:r1:1', 1, 'started', 1), ('t2', 'r1', 'campaign:r1:1', 2, 'started', 2)",
       "UNIQUE constraint failed: campaign_attempts.idempotency_key"},
      {"INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, delivery_mode, "
       "meta_template_name) VALUES ('k2', 'local', 'a1', 'T', 'draft', 1, 1, 'meta_template', 'promo')",
       "invalid campaign delivery configuration"},
      {"UPDATE campaigns SET recurrence_month_day = 32 WHERE id = 'k1'",
       "CHECK constraint failed: recurrence_month_day BETWEEN 1 AND 31"},
      {"INSERT INTO account_sending_health_settings (account_id, warning_failure_rate_percent, "
       "trigger_failure_rate_percent, updated_at) VALUES ('a1', 25, 25, 1)",
       "CHECK constraint failed: warning_failure_rate_percent < trigger_failure_rate_percent"},
      {"INSERT INTO meta_cloud_accounts VALUES ('a1', '1234', '12345', 'v24.0', 1, 1, NULL)",
       "CHECK constraint failed: length(waba_id) BETWEEN 5 AND 32 AND waba_id NOT GLOB '*[^0-9]*'"},
      {"INSERT INTO meta_cloud_accounts VALUES ('a1', '12345', '12345', 'v24.0', 1, 1, NULL)", "ok"},
      {"UPDATE meta_cloud_accounts SET graph_api_version = 'v2400.0'", "CHECK constraint failed: graph_api_version GLOB "
                                                                        "'?[0-9].[0-9]' OR graph_api_version GLOB "
                                                                        "'?[0-9].[0-9][0-9]' OR graph_api_version GLOB "
                                                                        "'?[0-9][0-9].[0-9]' OR graph_api_version GLOB "
                                                                        "'?[0-9][0-9].[0-9][0-9]' OR graph_api_version "
                                                                        "GLOB '?[0-9][0-9][0-9].[0-9]' OR "
                                                                        "graph_api_version GLOB "
                                                                        "'?[0-9][0-9][0-9].[0-9][0-9]'"},
      {"INSERT INTO reusable_attachments VALUES ('ra', 'local', 'a.png', 'x/a.png', 'image/png', 104857600, 'image', "
       "1, NULL)",
       "ok"},
      {"INSERT INTO reusable_attachments VALUES ('rb', 'local', 'a.png', 'x/../a.png', 'image/png', 10, 'image', 1, "
       "NULL)",
       "invalid reusable attachment"},
      {"INSERT INTO occasion_rules (id, workspace_id, account_id, name, occasion_type, date_field_key, "
       "default_template_id, send_time, created_at, updated_at) VALUES ('o', 'local', 'a1', 'B', 'birthday', "
       "'birthday', 'none', '24:00', 1, 1)",
       "invalid occasion rule"},
      {"INSERT INTO privacy_settings (workspace_id, auto_lock_minutes, updated_at) VALUES ('x', 10, 1)",
       "CHECK constraint failed: auto_lock_minutes IN (0, 5, 15, 30, 60)"},
      {"UPDATE automation_versions SET version = version", "ok"},  // no rows: nothing to refuse
  };
  // The cases share one database, and a case that reports "ok" is kept. So r1 is 'sent' when later
  // cases try to change its snapshot. r2 clashing with r1 in k1 while r3 is accepted in k3 shows
  // the destination is unique only within a campaign.
  for (const Case& c : cases) {
    // The savepoint makes a multi-statement case all or nothing. In the second case the first
    // UPDATE succeeds and the second is refused, and neither is kept. On a failure the script
    // stops before RELEASE, which leaves the savepoint's transaction open.
    EXPECT_EQ(outcome(std::string("SAVEPOINT s; ") + c.sql + "; RELEASE s;"), c.outcome) << c.sql;
    // An open transaction here means the case failed. ROLLBACK undoes its partial work, so the
    // next case sees the database as the last passing case left it.
    if (database_->lock()->in_transaction()) {
      ASSERT_THAT(database_->lock()->execute("ROLLBACK"), IsOk());
    }
  }
}

TEST_F(SchemaRulesTest, AuditCategoryIsDerivedByTheFirstMatchingRule) {
  auto c = database_->lock();
  // The event_category given for e1 and e3 differs from the expected result, so the outcome shows
  // the value the schema derives rather than the one inserted.
  testing::exec(*c,
                "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, "
                "occurred_at, event_category) VALUES"
                " ('e1', 'local', 'campaign.finalized', 'backup_record', 'x', 'u', 1, 'security'),"
                " ('e2', 'local', 'note.created', 'note', 'x', 'u', 1, 'business'),"
                " ('e3', 'local', 'SENDING_HEALTH.paused', 'messaging_account', 'x', 'u', 1, 'business')");
  // Ordering by id lines the categories up as e1, e2, e3. e1's event type starts with campaign.
  // and its entity is backup_record, yet it comes out as campaign. e3's upper-case SENDING_HEALTH
  // prefix still yields sending_setting.
  EXPECT_EQ(one(*c, "SELECT group_concat(event_category) FROM (SELECT * FROM audit_events ORDER BY id)"),
            "campaign,business,sending_setting");
}

// A campaign's delete reaches every engine row through the cascades, also when a recipient holds
// a variant: the variant's own cascade must not run into the snapshot trigger.
TEST_F(SchemaRulesTest, DeletingACampaignRemovesItsEngineRows) {
  auto c = database_->lock();
  testing::exec(*c,
                "INSERT INTO campaign_variants (id, campaign_id, name, body, created_at) VALUES ('v1', 'k1', 'A', 'a', 1);"
                "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
                "variant_id) VALUES ('r2', 'k1', '+60111111111', 'unknown', 'acknowledged', 'v1');"
                "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, "
                "attempted_at) VALUES ('t1', 'r2', 'campaign:r2:1', 1, 'acknowledged', 1);"
                "INSERT INTO campaign_snapshot_exclusions (id, campaign_id, reason, created_at) VALUES ('x1', 'k1', "
                "'invalid', 1);"
                "INSERT INTO campaign_events (id, campaign_id, event_type, occurred_at) VALUES ('ev1', 'k1', "
                "'campaign.pause', 1);"
                "INSERT INTO campaign_run_reports (id, campaign_id, run_number, status, completed_at) VALUES ('rr1', "
                "'k1', 1, 'completed', 1)");
  // A single delete of k1 must reach recipients, their attempts, exclusions, events, run reports
  // and variants. That includes r2, whose variant_id points at v1.
  ASSERT_THAT(c->execute("DELETE FROM campaigns WHERE id = 'k1'"), IsOk());
  // The six counts are concatenated as text, so "000000" means every table is empty. r1 from the
  // fixtures goes too, since it belongs to k1.
  EXPECT_EQ(one(*c, "SELECT (SELECT count(*) FROM campaign_recipients) || (SELECT count(*) FROM campaign_attempts) || "
                    "(SELECT count(*) FROM campaign_snapshot_exclusions) || (SELECT count(*) FROM campaign_events) || "
                    "(SELECT count(*) FROM campaign_run_reports) || (SELECT count(*) FROM campaign_variants)"),
            "000000");
}

TEST_F(SchemaRulesTest, SearchEntriesFollowTheContactsLifecycle) {
  auto c = database_->lock();
  // Lists each search_index entry as id:title:subtitle:body, ordered by id and joined with ';'.
  const auto entries = [&] {
    return one(*c, "SELECT group_concat(entity_id || ':' || title || ':' || subtitle || ':' || body, ';') FROM "
                   "(SELECT * FROM search_index ORDER BY entity_id)");
  };
  // c3 is inserted already deleted (deleted_at 9), so it never gets an entry.
  testing::exec(*c,
                "INSERT INTO contacts (id, workspace_id, first_name, display_name, job_title, email, created_at, "
                "updated_at, deleted_at) VALUES ('c2', 'local', 'Bo', 'Bo Tan', 'Chef', 'bo@x.my', 1, 1, NULL),"
                " ('c3', 'local', 'Cy', 'Cy', NULL, NULL, 1, 1, 9)");
  // c2's body joins first name, last name and job title with single spaces, so the NULL last name
  // leaves two spaces in "Bo  Chef". Its subtitle is the email; c1 has neither a subtitle nor a
  // body.
  EXPECT_EQ(entries(), "c1:Ali::;c2:Bo Tan:bo@x.my:Bo  Chef");
  // Archiving a contact removes its entry.
  testing::exec(*c, "UPDATE contacts SET archived_at = 5 WHERE id = 'c2'");
  EXPECT_EQ(entries(), "c1:Ali::");
  // Unarchiving brings the entry back, with the new last name now filling the gap.
  testing::exec(*c, "UPDATE contacts SET archived_at = NULL, last_name = 'Tan' WHERE id = 'c2'");
  EXPECT_EQ(entries(), "c1:Ali::;c2:Bo Tan:bo@x.my:Bo Tan Chef");
  // The full-text MATCH finds the lower-case 'chef' against "Chef" in c2's body.
  EXPECT_EQ(one(*c, "SELECT group_concat(entity_id) FROM search_index WHERE search_index MATCH 'chef'"), "c2");
  // A hard delete removes the entry as well.
  testing::exec(*c, "DELETE FROM contacts WHERE id = 'c2'");
  EXPECT_EQ(entries(), "c1:Ali::");
  // contact_search_entries also drops to c1's row alone.
  EXPECT_EQ(one(*c, "SELECT count(*) FROM contact_search_entries"), "1");
}

}  // namespace
}  // namespace lumapost
