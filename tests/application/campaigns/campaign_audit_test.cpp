// write_campaign_audit_event: the row it writes, the category the database gives it, and that it
// shares the fate of the change's transaction.
#include "application/campaigns/campaign_audit.h"

#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsOk;

class CampaignAuditTest : public testing::TestAppFixture {
 protected:
  void SetUp() override { exec(testing::seed_account_sql() + testing::seed_campaign_sql("k1", "draft")); }

  Status write_in_transaction(std::string_view event_type, bool commit) {
    auto db = state_.db->lock();
    LP_TRY(auto transaction, db::Transaction::begin(*db, db::TransactionMode::kImmediate));
    LP_TRY_STATUS(write_campaign_audit_event(transaction, *clock_, event_type, "k1", 1234));
    if (commit) return transaction.commit();
    return {};
  }

  std::string audit_row() {
    return text(
        "SELECT group_concat(workspace_id || '|' || event_type || '|' || entity_type || '|' || entity_id || "
        "'|' || actor_type || '|' || coalesce(actor_id, 'no actor') || '|' || occurred_at || '|' || "
        "summary_json_redacted || '|' || event_category || '|' || length(id), ';') FROM audit_events "
        "WHERE entity_id = 'k1'");
  }
};

TEST_F(CampaignAuditTest, WritesTheCampaignRowFiledUnderCampaign) {
  ASSERT_THAT(write_in_transaction("campaign.draft_saved", /*commit=*/true), IsOk());
  EXPECT_EQ(audit_row(), "local|campaign.draft_saved|campaign|k1|local_user|no actor|1234|{}|campaign|36");
}

// The entity type alone files the row: an event type outside "campaign." is still a campaign row.
TEST_F(CampaignAuditTest, EntityTypeFilesAnyEventTypeUnderCampaign) {
  ASSERT_THAT(write_in_transaction("variant.saved", /*commit=*/true), IsOk());
  ASSERT_THAT(write_in_transaction("note.created", /*commit=*/true), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE entity_id = 'k1' AND event_category = 'campaign'"), 2);
}

TEST_F(CampaignAuditTest, RolledBackChangeLeavesNoRow) {
  ASSERT_THAT(write_in_transaction("campaign.pause", /*commit=*/false), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE entity_id = 'k1'"), 0);
}

}  // namespace
}  // namespace lumapost::campaigns
