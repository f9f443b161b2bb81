// The CampaignSummary as the channel writes it: all 21 members in order, nulls written as null.
#include "commands/campaigns/campaign_summary_json.h"

#include <gtest/gtest.h>

namespace lumapost::campaigns {
namespace {

// Writes a CampaignSummary with to_json_text twice, once with only the required members set and
// once with every optional one filled, and compares the full text so that member order, null
// handling and the recurrence object are all fixed.
TEST(CampaignSummaryJson, WritesEveryMemberInOrderWithNulls) {
  // Members left unset write their defaults: counts as 0, optional values as null, recurrence as
  // disabled, every 1 day with no month day, and currentRunNumber as 1.
  CampaignSummary bare;
  bare.id = "k1";
  bare.account_id = "a1";
  bare.account_name = "Main";
  bare.name = "Promo";
  bare.status = "draft";
  bare.message_body = "Hi";
  bare.variant_mode = "single";
  bare.created_at = 1;
  bare.updated_at = 2;
  EXPECT_EQ(to_json_text(bare),
            R"({"id":"k1","accountId":"a1","accountName":"Main","lastErrorCode":null,"name":"Promo",)"
            R"("status":"draft","messageBody":"Hi","sourceType":null,"scheduledAt":null,"totalRecipients":0,)"
            R"("accepted":0,"failed":0,"excluded":0,"variantMode":"single","variantCount":0,"jobId":null,)"
            R"("createdAt":1,"updatedAt":2,"recurrence":{"enabled":false,"interval":1,"unit":"day","monthDay":null},)"
            R"("nextRestartAt":null,"currentRunNumber":1})");

  // Copying bare keeps the required members the same, so only the filled optional members change
  // in the second text.
  CampaignSummary full = bare;
  full.last_error_code = "SEND_FAILED";
  full.source_type = "selected_contacts";
  full.scheduled_at = 5;
  full.total_recipients = 4;
  full.accepted = 3;
  full.failed = 1;
  full.excluded = 2;
  full.variant_count = 2;
  full.job_id = "j1";
  // A month day of 31 with unit month is written back as given.
  full.recurrence = {.enabled = true, .interval = 3, .unit = "month", .month_day = 31};
  full.next_restart_at = 9;
  full.current_run_number = 2;
  EXPECT_EQ(to_json_text(full),
            R"({"id":"k1","accountId":"a1","accountName":"Main","lastErrorCode":"SEND_FAILED","name":"Promo",)"
            R"("status":"draft","messageBody":"Hi","sourceType":"selected_contacts","scheduledAt":5,)"
            R"("totalRecipients":4,"accepted":3,"failed":1,"excluded":2,"variantMode":"single","variantCount":2,)"
            R"("jobId":"j1","createdAt":1,"updatedAt":2,"recurrence":{"enabled":true,"interval":3,"unit":"month",)"
            R"("monthDay":31},"nextRestartAt":9,"currentRunNumber":2})");
}

}  // namespace
}  // namespace lumapost::campaigns
