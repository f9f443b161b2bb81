// An older database (stopped after migration 19, with rows) migrated to the current version:
// checks the changes the later migrations make to existing rows.
#include <gtest/gtest.h>

#include "application/service/database_health.h"
#include "fakes/fake_clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/db_test_support.h"
#include "infrastructure/database/migrations.h"
#include "support/expected_matchers.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::current_schema_version;

using testing::IsOk;
using testing::one;

constexpr const char* kRowsAtVersion19 = R"sql(
INSERT INTO workspaces VALUES ('local', 'Shop', 1, 1);
INSERT INTO app_settings VALUES ('local', 'preferences', '{"locale":"ms","unknownConsentPolicy":"warn"}', 111);
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at, archived_at)
  VALUES ('a-old', 'local', 'Old', 'meta_cloud', 'connected', 5, 6, 9),
         ('a1', 'local', 'Main', 'meta_cloud', 'connected', 10, 20, NULL);
INSERT INTO account_capabilities (account_id, supports_text, supports_background_receive, updated_at, supports_read_actions)
  VALUES ('a1', 1, 1, 5, 1);
INSERT INTO local_profiles (id, workspace_id, display_name, role, is_active, created_at)
  VALUES ('p-sales', 'local', 'Sam', 'sales', 1, 1), ('p-owner', 'local', 'Olu', 'owner', 1, 2);
INSERT INTO contacts (id, workspace_id, first_name, display_name, job_title, email, country_code, created_at, updated_at, archived_at)
  VALUES ('c1', 'local', 'Ali', 'Ali', 'CEO', 'ali@example.com', '60', 1, 1, NULL),
         ('c2', 'local', 'Bea', 'Bea', NULL, NULL, '60', 1, 1, 5),
         ('c3', 'local', 'Cy', 'Cy', NULL, NULL, '60', 1, 1, NULL);
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, created_at) VALUES
  ('i1', 'c1', 'phone', '60 12-345 6789', '+6060123456789', 1),
  ('i2', 'c2', 'phone', '0198765432', '+60198765432', 1),
  ('i3', 'c3', 'phone', '60198765432', '+6060198765432', 1),
  ('i4', 'c3', 'phone', '6012', '+606012', 1);
INSERT INTO import_sessions (id, workspace_id, source_type, status, created_at, country_calling_code)
  VALUES ('s1', 'local', 'csv', 'completed', 1, '60');
INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at)
  VALUES ('j1', 'local', 'local_reminder', 'pending', 1, 1), ('j2', 'local', 'workflow_run', 'paused', 1, 1);
INSERT INTO followups (id, workspace_id, contact_id, due_at, status, note, created_at, title, notification_requested, updated_at)
  VALUES ('f1', 'local', 'c1', 100, 'pending', 'call back', 1, 'Call back', 1, 1);
INSERT INTO reminder_jobs VALUES ('followup', 'f1', 'j1', 1);
INSERT INTO tasks (id, workspace_id, title, due_at, created_at, updated_at, due_timezone) VALUES ('t1', 'local', 'Ring', 50, 1, 1, 'UTC');
INSERT INTO pipelines (id, workspace_id, name, is_default, created_at, updated_at) VALUES ('pl1', 'local', 'Old pipe', 1, 1, 1);
INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at)
  VALUES ('e1', 'local', 'campaign.finalized', 'backup_record', 'x', 'local_user', 1),
         ('e2', 'local', 'note.created', 'note', 'y', 'local_user', 2),
         ('e3', 'local', 'Account.Connected', 'thing', 'z', 'local_user', 3);
INSERT INTO conversations (id, workspace_id, account_id, contact_id, unread_count, created_at, updated_at)
  VALUES ('conv1', 'local', 'a1', 'c1', 3, 1, 1);
INSERT INTO messages (id, account_id, conversation_id, direction, message_type, body, occurred_at, status, created_at, updated_at)
  VALUES ('m1', 'a1', 'conv1', 'outbound', 'text', 'hello', 1, 'sending', 1, 1);
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at)
  VALUES ('k1', 'local', 'a1', 'Promo', 'draft', 1, 1);
INSERT INTO autoreply_rules (id, workspace_id, name, priority, trigger_type, trigger_json, actions_json, is_enabled, created_at, updated_at)
  VALUES ('r1', 'local', 'Hi', 1, 'exact', '{}', '[]', 1, 1, 1);
)sql";

// Builds lumapost.db in `folder` migrated up to the `count`-th built-in migration, fills it with
// `sql` and opens it with the full opening sequence.
Result<std::unique_ptr<Database>> upgrade(const testing::ScratchFolder& folder, std::size_t count, const char* sql) {
  const auto path = folder.path() / "lumapost.db";
  std::filesystem::create_directories(folder.path());
  {
    auto c = db::Connection::open(path.string());
    EXPECT_THAT(c, IsOk());
    EXPECT_THAT((*c)->execute("PRAGMA foreign_keys = ON"), IsOk());
    EXPECT_THAT(db::run_migrations(**c, db::built_in_migrations().first(count)), IsOk());
    testing::exec(**c, sql);
  }
  static testing::FakeClock clock;
  return open_database(path, clock);
}

TEST(UpgradeFromVersion13, ConsentPolicyIsCopiedAndVariantsGetDistinctOrders) {
  testing::ScratchFolder folder;
  auto opened = upgrade(folder, 13, R"sql(
INSERT INTO workspaces VALUES ('local', 'Shop', 1, 1);
INSERT INTO app_settings VALUES ('local', 'preferences', '{"unknownConsentPolicy":"warn"}', 111);
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, updated_at)
  VALUES ('a1', 'local', 'Main', 'meta_cloud', 'connected', 10, 20);
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at)
  VALUES ('k1', 'local', 'a1', 'Promo', 'draft', 1, 1);
INSERT INTO campaign_variants (id, campaign_id, name, body, created_at) VALUES ('v-b', 'k1', 'B', 'b', 3), ('v-a', 'k1', 'A', 'a', 3);
)sql");
  ASSERT_THAT(opened, IsOk());
  auto c = (*opened)->lock();
  // The keywords are emptied later by migration 31, which also stamps the row.
  EXPECT_EQ(one(*c, "SELECT unknown_consent_policy || ':' || opt_out_keywords_json FROM consent_settings"), "warn:[]");
  EXPECT_EQ(one(*c, "SELECT group_concat(id || ':' || sort_order || ':' || updated_at) FROM (SELECT * FROM "
                    "campaign_variants ORDER BY id)"),
            "v-a:0:3,v-b:1:3");
}

TEST(UpgradeFromVersion19, LaterMigrationsCarryTheOldRowsForward) {
  testing::ScratchFolder folder;
  auto opened = upgrade(folder, 19, kRowsAtVersion19);
  ASSERT_THAT(opened, IsOk());
  auto c = (*opened)->lock();
  EXPECT_EQ(one(*c, "SELECT count(*) || ':' || max(version) FROM schema_migrations"),
            std::to_string(db::built_in_migrations().size()) + ":" + std::to_string(current_schema_version()));

  // 31 empties the keywords of the consent settings.
  EXPECT_EQ(one(*c, "SELECT opt_out_keywords_json FROM consent_settings"), "[]");
  // 23, 24, 25: health settings for live accounts, the active account and profile.
  EXPECT_EQ(one(*c, "SELECT group_concat(account_id || ':' || window_hours || ':' || updated_at) FROM "
                    "account_sending_health_settings"),
            "a1:24:20");
  EXPECT_EQ(one(*c, "SELECT active_account_id || ':' || inbox_scope FROM workspace_account_context"), "a1:active");
  EXPECT_EQ(one(*c, "SELECT active_profile_id FROM workspace_profile_context"), "p-owner");
  EXPECT_EQ(one(*c, "SELECT count(*) FROM local_profiles WHERE id = 'default-owner-profile'"), "0");
  // 26: existing audit rows are classified by the first matching rule.
  EXPECT_EQ(one(*c, "SELECT group_concat(event_category) FROM (SELECT * FROM audit_events ORDER BY id)"),
            "campaign,business,transport");
  // 27: privacy and retention rows for the existing workspace.
  EXPECT_EQ(one(*c, "SELECT count(*) FROM privacy_settings") + one(*c, "SELECT count(*) FROM retention_policies"), "13");
  // 31: no background receipt or read actions, auto-replies off.
  EXPECT_EQ(one(*c, "SELECT supports_background_receive || supports_read_actions || supports_text FROM "
                    "account_capabilities"),
            "001");
  EXPECT_EQ(one(*c, "SELECT is_enabled FROM autoreply_rules"), "0");
  // 32: conversations archived and read, sending messages ambiguous, reminders cancelled.
  EXPECT_EQ(one(*c, "SELECT (archived_at IS NOT NULL) || ':' || unread_count FROM conversations"), "1:0");
  EXPECT_EQ(one(*c, "SELECT status FROM messages"), "ambiguous");
  EXPECT_EQ(one(*c, "SELECT status || ':' || notification_requested || ':' || coalesce(completed_at, 'NULL') FROM "
                    "followups"),
            "cancelled:0:NULL");
  EXPECT_EQ(one(*c, "SELECT group_concat(id || ':' || status || ':' || last_error_code || ':' || last_error_detail_safe"
                    " || ':' || last_error_retryable, ';') FROM (SELECT * FROM jobs ORDER BY id)"),
            "j1:cancelled:FEATURE_REMOVED:Follow-up reminders were retired from Lumapost.:0;"
            "j2:cancelled:FEATURE_RETIRED:This optional feature was retired from Lumapost.:0");
  EXPECT_EQ(one(*c, "SELECT count(*) FROM reminder_jobs"), "0");
  // 33: doubled country codes repaired unless too short or already taken; raw follows normalised.
  EXPECT_EQ(one(*c, "SELECT group_concat(id || '=' || raw_value || '/' || normalized_value, ' ') FROM "
                    "(SELECT * FROM contact_identifiers ORDER BY id)"),
            "i1=+60123456789/+60123456789 i2=+60198765432/+60198765432 i3=+6060198765432/+6060198765432 "
            "i4=+606012/+606012");
  EXPECT_EQ(one(*c, "SELECT coalesce(country_calling_code, 'NULL') FROM import_sessions"), "NULL");
  // 38: tasks cancelled and deleted, pipelines archived; the default rows add a live default pipeline.
  EXPECT_EQ(one(*c, "SELECT status || ':' || (deleted_at IS NOT NULL) || ':' || (completed_at IS NOT NULL) FROM tasks"),
            "cancelled:1:1");
  EXPECT_EQ(one(*c, "SELECT group_concat(id || ':' || (archived_at IS NOT NULL)) FROM (SELECT * FROM pipelines ORDER BY "
                    "id)"),
            "default-pipeline:0,pl1:1");
  EXPECT_EQ(one(*c, "SELECT count(*) FROM pipeline_stages WHERE pipeline_id = 'default-pipeline'"), "6");
  // 44: only live contacts are indexed, with first name, last name and job title as the body.
  EXPECT_EQ(one(*c, "SELECT group_concat(entity_type || ':' || entity_id || ':' || title || ':' || subtitle || ':' || "
                    "body, ';') FROM search_index"),
            "contact:c1:Ali:ali@example.com:Ali  CEO;contact:c3:Cy::Cy");
  // 45: the same entries in an index with prefix lists, each still reached through the map; every
  // phone row gets a trigram entry, reached through its own map.
  EXPECT_NE(one(*c, "SELECT sql FROM sqlite_schema WHERE name = 'search_index'").find("prefix = '1 2 3'"),
            std::string::npos);
  EXPECT_EQ(one(*c, "SELECT group_concat(m.contact_id || '=' || s.entity_id, ' ') FROM (SELECT * FROM "
                    "contact_search_entries ORDER BY contact_id) m JOIN search_index s ON s.rowid = m.entry_rowid"),
            "c1=c1 c3=c3");
  EXPECT_EQ(one(*c, "SELECT group_concat(p.identifier_id || '=' || t.raw_value || '/' || t.normalized_value, ' ') FROM "
                    "(SELECT * FROM contact_phone_entries ORDER BY identifier_id) p JOIN contact_phone_search t ON "
                    "t.rowid = p.entry_rowid"),
            "i1=+60123456789/+60123456789 i2=+60198765432/+60198765432 i3=+6060198765432/+6060198765432 "
            "i4=+606012/+606012");
  EXPECT_EQ(one(*c, "SELECT group_concat(p.identifier_id) FROM contact_phone_entries p WHERE p.entry_rowid IN "
                    "(SELECT rowid FROM contact_phone_search WHERE contact_phone_search MATCH '\"98765\"')"),
            "i2,i3");
  auto health = check_database_integrity(*c);
  ASSERT_THAT(health, IsOk());
  EXPECT_EQ(health->status, "healthy");
}

}  // namespace
}  // namespace lumapost
