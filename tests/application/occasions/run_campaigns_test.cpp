// A run's eligible contacts become one campaign per template language, and a second attempt at
// the run neither repeats nor recounts a campaign.
#include "application/occasions/run_campaigns.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_app_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

// Tests for queue_occasion_language_campaigns with five eligible contacts. Candidates are grouped
// by a normalised template language, and each group gets a running campaign with recipients and a
// send job. A link row in occasion_run_campaigns records each group's outcome. The call returns
// the number of recipients queued by that call, so a repeat returns 0 once every group is queued.
// The tests also cover a retry after a failed finalisation and a group that ends up with no
// eligible recipient.
class QueueOccasionLanguageCampaigns : public testing::OccasionAppFixture {
 protected:
  void SetUp() override {
    OccasionAppFixture::SetUp();
    // The contacts must exist before the candidates refer to them.
    for (const char* id : {"c-ms", "c-en", "c-zh", "c-fr", "c-none"}) contact(id);
  }

  // The five contacts in candidate order, with the languages ms-MY, EN, zh_cn, fr and none.
  static std::vector<UpcomingOccasion> five() {
    return {eligible("c-ms", "ms-MY"), eligible("c-en", "EN"), eligible("c-zh", "zh_cn"), eligible("c-fr", "fr"),
            eligible("c-none", "")};
  }

  // The run id and local date are fixed, so repeated calls in one test act on the same run, which
  // the retry tests rely on.
  Result<std::int64_t> queue(const SaveOccasionInput& rule, std::int64_t scheduled_at = kNow) {
    const std::vector<UpcomingOccasion> candidates = five();
    return queue_occasion_language_campaigns(state_, rule, "run-1", "2025-03-14", scheduled_at, kNow, candidates);
  }

  // "language:recipient_count:status:error_code" of each row, by language.
  std::string rows() {
    // Sorts in the subquery so group_concat lists rows by language code.
    return text("SELECT group_concat(language_code || ':' || recipient_count || ':' || status || ':' || "
                "ifnull(error_code, '-'), '|') FROM (SELECT * FROM occasion_run_campaigns ORDER BY language_code)");
  }
};

TEST_F(QueueOccasionLanguageCampaigns, OneCampaignPerLanguageInCandidateOrder) {
  // An hour late: the campaigns start now, not in the past.
  EXPECT_THAT(queue(rule(), kNow - 3'600'000), IsOkAndHolds(5));
  // "ms-MY" becomes ms and "zh_cn" becomes zh_CN. "EN", "fr" and the empty language all fall into
  // en_US, giving 3 + 1 + 1 = 5.
  EXPECT_EQ(rows(), "en_US:3:queued:-|ms:1:queued:-|zh_CN:1:queued:-");
  // Contacts in a group keep their candidate order.
  EXPECT_EQ(text("SELECT draft_json FROM occasion_run_campaigns WHERE language_code = 'en_US'"),
            R"({"contactIds":["c-en","c-fr","c-none"],"templateId":"template-1"})");
  // Checks per campaign: the name is the rule name plus the run date, status is running, it starts
  // at kNow despite the earlier scheduled time, unknown consent is excluded, the template language
  // is set, its recipients are listed, and the rule's consent filter is copied into the source.
  EXPECT_EQ(text("SELECT group_concat(line, '|') FROM (SELECT c.name || ':' || c.status || ':' || c.scheduled_at || "
                 "':' || c.unknown_consent_policy || ':' || c.meta_template_language || ':' || (SELECT "
                 "group_concat(r.contact_id) FROM campaign_recipients r WHERE r.campaign_id = c.id) || ':' || "
                 "json_extract(s.source_definition_json, '$.filters.consentStates') AS line FROM campaigns c "
                 "JOIN occasion_run_campaigns o ON o.campaign_id = c.id JOIN campaign_recipient_sources s ON "
                 "s.campaign_id = c.id ORDER BY o.language_code)"),
            "Birthdays · 2025-03-14:running:" + std::to_string(kNow) +
                ":exclude:en_US:c-en,c-fr,c-none:[\"opted_in\"]|"
                "Birthdays · 2025-03-14:running:" + std::to_string(kNow) + ":exclude:ms:c-ms:[\"opted_in\"]|"
                "Birthdays · 2025-03-14:running:" + std::to_string(kNow) + ":exclude:zh_CN:c-zh:[\"opted_in\"]");
}

TEST_F(QueueOccasionLanguageCampaigns, WithoutLanguageMatchingTheDefaultTemplateTakesEveryone) {
  SaveOccasionInput single = rule();
  single.match_preferred_language = false;
  EXPECT_THAT(queue(single), IsOkAndHolds(5));
  EXPECT_EQ(rows(), "en_US:5:queued:-");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 5);
}

TEST_F(QueueOccasionLanguageCampaigns, SecondAttemptFinalisesTheStrandedDraftAndRepeatsNothing) {
  transport_->caps.supports_text = false;  // the first group's finalisation fails after its save
  // Groups are handled one at a time: ms fails first, and no later group gets a link row.
  EXPECT_THAT(queue(rule()), IsError(ErrorKind::kTransportUnavailable, "transport does not support text"));
  EXPECT_EQ(rows(), "ms:1:failed:CAMPAIGN_PREPARE_FAILED");
  // The campaign id reserved in the link row still points to a campaign left in draft status.
  const std::string reserved = text("SELECT campaign_id FROM occasion_run_campaigns");
  EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = '" + reserved + "'"), "draft");

  transport_->caps.supports_text = true;
  // The retry finalises that same draft (its status turns running) and then queues the other two
  // groups: 1 + 3 + 1 = 5.
  EXPECT_THAT(queue(rule()), IsOkAndHolds(5));
  EXPECT_EQ(rows(), "en_US:3:queued:-|ms:1:queued:-|zh_CN:1:queued:-");
  EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = '" + reserved + "'"), "running");

  // With every group queued, a third call adds nothing: 3 campaigns, 3 send jobs and 5 recipients,
  // as after the second call.
  EXPECT_THAT(queue(rule()), IsOkAndHolds(0));
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM jobs WHERE job_type = 'campaign_send'"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 5);
}

TEST_F(QueueOccasionLanguageCampaigns, GroupWithNobodyToSendToFailsAloneAndLeavesNoDraft) {
  // The rule admits unknown consent, but campaigns exclude unknown consent, so the only ms contact
  // cannot be sent to.
  exec("UPDATE contacts SET consent_state = 'unknown' WHERE id = 'c-ms';");
  SaveOccasionInput admits_unknown = rule();
  admits_unknown.audience.consent_states = {"opted_in", "unknown"};
  // Only the en_US and zh_CN groups count: 3 + 1 = 4.
  EXPECT_THAT(queue(admits_unknown), IsOkAndHolds(4));
  EXPECT_EQ(rows(), "en_US:3:queued:-|ms:1:failed:NO_ELIGIBLE_RECIPIENTS|zh_CN:1:queued:-");
  // The link row keeps the campaign id after that campaign row has been removed, and the removal
  // is audited once.
  const std::string removed = text("SELECT campaign_id FROM occasion_run_campaigns WHERE language_code = 'ms'");
  EXPECT_EQ(count("SELECT count(*) FROM campaigns WHERE id = '" + removed + "'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.deleted' AND entity_id = '" +
                  removed + "'"),
            1);
  // The recipient source keeps the rule's own filter, including "unknown".
  EXPECT_EQ(text("SELECT json_extract(source_definition_json, '$.filters.consentStates') FROM "
                 "campaign_recipient_sources LIMIT 1"),
            R"(["opted_in","unknown"])");
  // Trying the run again changes nothing and counts nothing.
  EXPECT_THAT(queue(admits_unknown), IsOkAndHolds(0));
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 2);
}

TEST_F(QueueOccasionLanguageCampaigns, UnusableDefaultTemplateWritesNothing) {
  // An archived default template is refused before any link row is written.
  exec("UPDATE message_templates SET archived_at = 1 WHERE id = 'template-1';");
  EXPECT_THAT(queue(rule()), IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_run_campaigns"), 0);
}

}  // namespace
}  // namespace lumapost::occasions
