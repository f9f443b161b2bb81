// The recipient counters start from the recipients a database already holds when it is upgraded.
#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "infrastructure/database/db_test_support.h"
#include "infrastructure/database/migrations.h"
#include "support/expected_matchers.h"

namespace lumapost::db {
namespace {

using lumapost::testing::FakeClock;
using lumapost::testing::IsOk;
using lumapost::testing::one;

// Recipients are seeded after the migrations below version 48 and before the rest, so the counts
// migration must fill its counters from rows already present, and afterwards keep them right on
// update, delete, insert and campaign deletion.
TEST(CampaignRecipientCountsMigration, CountsTheRecipientsAlreadyStoredThenKeepsThemUp) {
  auto opened = Connection::open(":memory:");
  ASSERT_TRUE(opened.has_value());
  Connection& c = **opened;
  ASSERT_THAT(c.execute("PRAGMA foreign_keys = ON"), IsOk());
  const auto all = built_in_migrations();
  std::size_t before = 0;
  while (before < all.size() && all[before].version < 48) ++before;
  // all[before] is the first migration at version 48 or above; pinning its name makes a
  // renumbering fail here instead of seeding at the wrong point.
  ASSERT_EQ(all[before].name, "campaign_recipient_counts");
  FakeClock clock;
  ASSERT_THAT(run_migrations(c, all.first(before), clock), IsOk());

  // Workspace, account and campaign rows come first because foreign keys are switched on above.
  ASSERT_THAT(c.execute_script(R"sql(
INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('local', 'Local', 1, 1);
INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at,
                                updated_at) VALUES ('a1', 'local', 'Shop', 'meta_cloud', 'connected', 1, 1);
INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at)
VALUES ('c1', 'local', 'a1', 'One', 'running', 1, 1), ('c2', 'local', 'a1', 'Two', 'draft', 1, 1),
       ('c3', 'local', 'a1', 'Three', 'draft', 1, 1);
INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status)
VALUES ('r1', 'c1', '+60111', 'opted_in', 'acknowledged'), ('r2', 'c1', '+60112', 'opted_in', 'ambiguous'),
       ('r3', 'c1', '+60113', 'opted_in', 'failed'), ('r4', 'c1', '+60114', 'opted_in', 'pending'),
       ('r5', 'c1', '+60115', 'opted_in', 'excluded'), ('r6', 'c2', '+60116', 'opted_in', 'pending');
)sql"),
              IsOk())
      << c.last_error_message();
  ASSERT_THAT(run_migrations(c, all, clock), IsOk());

  // One row per campaign as id:total/acknowledged/failed, ordered by id and joined by spaces; '-'
  // stands for no rows at all.
  const char* counts =
      "SELECT coalesce(group_concat(campaign_id || ':' || total || '/' || acknowledged || '/' || failed, ' '), '-') "
      "FROM (SELECT * FROM campaign_recipient_counts ORDER BY campaign_id)";
  // c1 holds five: r1 acknowledged, r3 failed, and ambiguous, pending and excluded count only in
  // the total; c2 holds one pending; c3 has no recipients and so no row.
  EXPECT_EQ(one(c, counts), "c1:5/1/2 c2:1/0/0");

  ASSERT_THAT(c.execute_script("UPDATE campaign_recipients SET status = 'acknowledged' WHERE id = 'r4';"
                               "UPDATE campaign_recipients SET status = 'pending' WHERE id = 'r2';"
                               "DELETE FROM campaign_recipients WHERE id = 'r3';"
                               "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, "
                               "consent_snapshot, status) VALUES ('r7', 'c3', '+60117', 'opted_in', 'failed');"
                               "DELETE FROM campaigns WHERE id = 'c2';"),
              IsOk())
      << c.last_error_message();
  // c1 keeps r1 and r4 acknowledged, r2 pending and r5 excluded, giving 4/2/0 after r3 was
  // deleted; r7 gives c3 1/0/1; deleting campaign c2 removes its row.
  EXPECT_EQ(one(c, counts), "c1:4/2/0 c3:1/0/1");
}

}  // namespace
}  // namespace lumapost::db
