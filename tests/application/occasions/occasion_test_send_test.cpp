// A test send: the confirmation first, then one ordinary campaign for one contact with the
// default template.
#include "application/occasions/occasion_test_send.h"

#include <string>

#include <gtest/gtest.h>

#include "application/campaigns/reports/campaign_list.h"
#include "application/occasions/occasion_app_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

class SendOccasionTest : public testing::OccasionAppFixture {
 protected:
  // The draft is the fixture's rule with its id cleared, so the test send works from an unsaved
  // draft. Confirmation is on by default so that each test turns off only what it probes.
  TestOccasionInput input(const std::string& contact_id) {
    TestOccasionInput test;
    test.draft = rule();
    test.draft.id.reset();
    test.contact_id = contact_id;
    test.confirmed = true;
    return test;
  }
};

TEST_F(SendOccasionTest, SendsTheDefaultTemplateToTheOneContactAsAnOrdinaryCampaign) {
  contact("c-zh");
  // The contact prefers zh_CN, yet the campaign below uses en_US. A test send takes the rule's
  // default template and does not match the contact's language.
  exec("UPDATE contacts SET language_code = 'zh_CN' WHERE id = 'c-zh';");
  const auto id = send_occasion_test(state_, input("c-zh"));
  ASSERT_THAT(id, IsOk());
  // The campaign is named after the rule with " · Test", starts out running, and is scheduled at
  // the fixture's kNow.
  EXPECT_EQ(text("SELECT name || '|' || status || '|' || meta_template_language || '|' || scheduled_at FROM campaigns "
                 "WHERE id = '" + *id + "'"),
            "Birthdays · Test|running|en_US|" + std::to_string(kNow));
  EXPECT_EQ(text("SELECT group_concat(contact_id) FROM campaign_recipients WHERE campaign_id = '" + *id + "'"), "c-zh");
  // The two tables together hold exactly one row, so the send never writes both a run and a link
  // to its campaign.
  EXPECT_EQ(count("SELECT count(*) FROM occasion_run_campaigns") + count("SELECT count(*) FROM occasion_runs"), 1);

  campaigns::CampaignQuery query;
  query.page = 1;
  query.page_size = 10;
  // The test campaign shows up in the ordinary campaign list like any other campaign.
  const auto listed = campaigns::list_campaign_summaries(state_, query);
  ASSERT_THAT(listed, IsOk());
  ASSERT_EQ(listed->data.size(), 1u);
  EXPECT_EQ(listed->data[0].id, *id);
}

// Each later input clears the fault checked before it but keeps the faults after it. This pins the
// order of the checks: confirmation, then draft validation (a name of one space counts as
// missing), then template usability, then recipients.
TEST_F(SendOccasionTest, RefusalsInOrder) {
  TestOccasionInput unconfirmed = input("c-404");
  unconfirmed.confirmed = false;
  unconfirmed.draft.name = "";
  unconfirmed.draft.default_template_id = "template-404";
  EXPECT_THAT(send_occasion_test(state_, unconfirmed),
              IsError(ErrorKind::kValidation, "test send confirmation is required"));

  TestOccasionInput invalid = input("c-404");
  invalid.draft.name = " ";
  invalid.draft.default_template_id = "template-404";
  EXPECT_THAT(send_occasion_test(state_, invalid), IsError(ErrorKind::kValidation, "occasion name is required"));

  TestOccasionInput unusable = input("c-404");
  unusable.draft.default_template_id = "template-404";
  EXPECT_THAT(send_occasion_test(state_, unusable),
              IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));

  // The contact is judged by the campaign itself: an unknown one leaves nobody to send to.
  EXPECT_THAT(send_occasion_test(state_, input("c-404")),
              IsError(ErrorKind::kConflict, "campaign safety checks blocked finalization: no_eligible_recipients"));
  // None of the refused sends left a campaign past draft status.
  EXPECT_EQ(count("SELECT count(*) FROM campaigns WHERE status <> 'draft'"), 0);
}

}  // namespace
}  // namespace lumapost::occasions
