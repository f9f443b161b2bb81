// The stored rule's JSON, as save_occasion and the rule list will answer it.
#include "commands/occasions/occasions_json.h"

#include <gtest/gtest.h>

namespace lumapost::occasions {
namespace {

// Only identity, names, template, one consent state, status and the two timestamps are set, so the
// expected text also fixes every default: an empty description, matchPreferredLanguage true, a
// zero offset at 09:00 in Asia/Kuala_Lumpur, catch_up with 24 hours, feb_28, and null for each
// unset start, end and run time.
TEST(OccasionsJson, WritesTheStoredRuleInItsMemberOrderWithNulls) {
  OccasionRule rule;
  rule.id = "rule-1";
  rule.account_id = "account-1";
  rule.account_name = "Shop";
  rule.name = "Birthdays";
  rule.occasion_type = "birthday";
  rule.date_field_key = "birthday";
  rule.default_template_id = "template-1";
  rule.template_name = "Wishes";
  rule.template_language = "ms";
  rule.audience.consent_states = {"opted_in"};
  rule.status = "draft";
  rule.created_at = 100;
  rule.updated_at = 200;
  // The whole text is compared in one piece, so a reordered member, an extra member or a changed
  // default fails the test as surely as a wrong value.
  EXPECT_EQ(to_json_text(rule),
            R"({"id":"rule-1","accountId":"account-1","accountName":"Shop","name":"Birthdays","description":"",)"
            R"("occasionType":"birthday","dateFieldKey":"birthday","defaultTemplateId":"template-1",)"
            R"("templateName":"Wishes","templateLanguage":"ms","matchPreferredLanguage":true,)"
            R"("audience":{"tagIds":[],"excludedTagIds":[],"contactIds":[],"consentStates":["opted_in"]},)"
            R"("schedule":{"offsetDays":0,"sendTime":"09:00","timeZone":"Asia/Kuala_Lumpur",)"
            R"("missedRunPolicy":"catch_up","catchUpHours":24,"feb29Policy":"feb_28","startsOn":null,"endsOn":null},)"
            R"("status":"draft","nextRunAt":null,"lastRunAt":null,"createdAt":100,"updatedAt":200,"archivedAt":null})");
}

}  // namespace
}  // namespace lumapost::occasions
