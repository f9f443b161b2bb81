// The campaign_send job's payload, defaults and attempt keys.
#include "application/campaigns/send_job.h"

#include <gtest/gtest.h>

#include "support/expected_matchers.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsOkAndHolds;

TEST(CampaignSendJob, UsesTheQueueDefaultsOfItsType) {
  EXPECT_EQ(kCampaignSendJob.job_type, "campaign_send");
  // These queue defaults belong to the campaign_send job type: priority 50 and 5 attempts.
  EXPECT_EQ(kCampaignSendJob.priority, 50);
  EXPECT_EQ(kCampaignSendJob.max_attempts, 5);
}

TEST(CampaignSendJob, PayloadCarriesTheCampaignIdAndReadsBack) {
  EXPECT_EQ(campaign_send_payload_json("k-1"), R"({"campaignId":"k-1"})");
  // An id needing escapes survives the round trip.
  EXPECT_THAT(read_campaign_send_payload(campaign_send_payload_json("a\"b\\c")), IsOkAndHolds("a\"b\\c"));
  // Members other than campaignId, and their order, are ignored when the id is read back.
  EXPECT_THAT(read_campaign_send_payload(R"({"attempt":3,"campaignId":"k-2","extra":{"x":1}})"), IsOkAndHolds("k-2"));
}

TEST(CampaignSendJob, PayloadWithoutACampaignIdIsRefused) {
  // Bad JSON, a non-object value, a non-string or empty id, and a differently spelled key all fail
  // in the same way, with kQueue and one fixed message.
  for (const char* payload : {"", "not json", "[]", "{}", R"({"campaignId":7})", R"({"campaignId":null})",
                              R"({"campaignId":""})", R"({"campaign_id":"k-1"})", R"("k-1")"}) {
    SCOPED_TRACE(payload);
    EXPECT_THAT(read_campaign_send_payload(payload),
                IsError(ErrorKind::kQueue, "campaign job payload has no campaign id"));
  }
}

TEST(CampaignSendJob, IdempotencyKeyNamesRecipientAndAttempt) {
  // The key takes the form "campaign:<recipient id>:<attempt number>", so each new attempt for a
  // recipient gets a new key.
  EXPECT_EQ(campaign_attempt_idempotency_key("r-1", 1), "campaign:r-1:1");
  EXPECT_EQ(campaign_attempt_idempotency_key("r-1", 12), "campaign:r-1:12");
}

}  // namespace
}  // namespace lumapost::campaigns
