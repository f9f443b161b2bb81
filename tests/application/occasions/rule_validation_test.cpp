// The draft checks in their order, and the checks of what a rule refers to.
#include "application/occasions/rule_validation.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"
#include "support/named_case.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using testing::valid_draft;

// Covers two checks: validate_occasion_draft, which looks at the draft alone, and
// check_occasion_references, which looks up the account, default template and custom date field in
// the database. Each DraftCase applies a change to valid_draft() and gives the expected
// kValidation detail, or "" when the draft must pass. The reference cases follow the same idea,
// because each row also breaks every later reference. The message returned therefore shows the
// order: account first, then template, then custom date field. Account and date-field failures are
// validation errors, while every template failure is a conflict with one shared message.
struct DraftCase : lumapost::testing::NamedCase<DraftCase> {
  std::function<void(SaveOccasionInput&)> change;
  const char* detail;  // "" when the draft passes
};

class ValidateOccasionDraft : public ::testing::TestWithParam<DraftCase> {};

// Every case starts from a fresh valid_draft(), so only its own change differs.
TEST_P(ValidateOccasionDraft, ChecksInOrder) {
  SaveOccasionInput draft = valid_draft();
  GetParam().change(draft);
  const std::string detail = GetParam().detail;
  if (detail.empty()) {
    EXPECT_THAT(validate_occasion_draft(draft), IsOk());
  } else {
    EXPECT_THAT(validate_occasion_draft(draft), IsError(ErrorKind::kValidation, detail));
  }
}

// 120 ASCII characters, the longest name that passes. One leading space on top of it makes 121.
const std::string k120 = std::string(120, 'n');

// Each failing case also breaks every later step, so a check out of order shows as the wrong text.
INSTANTIATE_TEST_SUITE_P(
    Steps, ValidateOccasionDraft,
    ::testing::Values(
        DraftCase{"BlankAccountFirst", [](auto& d) {
                    // A space plus a no-break space counts as blank, so the required-account check
                    // ignores Unicode whitespace. The empty name and the offset of 999 would each
                    // fail later checks.
                    d.account_id = " \u00a0";
                    d.name = "";
                    d.schedule.offset_days = 999;
                  }, "occasion account is required"},
        DraftCase{"BlankName", [](auto& d) {
                    d.name = "\t ";
                    // "Active" is refused because status is case-sensitive, which is a later check
                    // than the blank name.
                    d.status = "Active";
                  }, "occasion name is required"},
        DraftCase{"NameOf120Passes", [](auto& d) { d.name = k120; }, ""},
        DraftCase{"NameCountedUntrimmed", [](auto& d) {
                    // The trimmed name would be exactly 120 characters, yet this draft fails, so
                    // the length is measured before trimming. The type "x" belongs to a later
                    // check.
                    d.name = " " + k120;
                    d.occasion_type = "x";
                  }, "occasion name or description is too long"},
        DraftCase{"NameCountsCharactersNotBytes", [](auto& d) {
                    d.name = "";
                    // 120 copies of é take two bytes each in UTF-8, yet the draft passes, so the
                    // limit counts characters rather than bytes.
                    for (int i = 0; i < 120; ++i) d.name += "\u00e9";
                  }, ""},
        DraftCase{"DescriptionOf501", [](auto& d) { d.description = std::string(501, 'd'); },
                  "occasion name or description is too long"},
        DraftCase{"DescriptionOf500Passes", [](auto& d) { d.description = std::string(500, 'd'); }, ""},
        DraftCase{"CapitalisedType", [](auto& d) {
                    d.occasion_type = "Birthday";
                    // The capitalised type fails first. The unknown Feb 29 policy is there to show
                    // the schedule check comes later.
                    d.schedule.feb29_policy = "x";
                  }, "invalid occasion type or status"},
        DraftCase{"UpperCaseStatus", [](auto& d) { d.status = "ACTIVE"; }, "invalid occasion type or status"},
        DraftCase{"OffsetOf366", [](auto& d) {
                    // 366 is one past the accepted bound of 365 on either side. The bad send time
                    // belongs to the later format check.
                    d.schedule.offset_days = 366;
                    d.schedule.send_time = "late";
                  }, "invalid occasion schedule"},
        DraftCase{"OffsetOfMinus366", [](auto& d) { d.schedule.offset_days = -366; }, "invalid occasion schedule"},
        DraftCase{"OffsetsAtTheBoundsPass", [](auto& d) { d.schedule.offset_days = -365; }, ""},
        DraftCase{"CatchUpOf169WhenSkipping", [](auto& d) {
                    // The catch-up range is checked even when missed runs are skipped. 169 is one
                    // over the accepted 168.
                    d.schedule.missed_run_policy = "skip";
                    d.schedule.catch_up_hours = 169;
                  }, "invalid occasion schedule"},
        DraftCase{"CatchUpOf0", [](auto& d) { d.schedule.catch_up_hours = 0; }, "invalid occasion schedule"},
        DraftCase{"CatchUpBoundsPass", [](auto& d) {
                    // Both upper bounds, 168 hours and 365 days, pass together. Together with -365
                    // passing and 0 hours failing, this fixes the ranges the cases test.
                    d.schedule.catch_up_hours = 168;
                    d.schedule.offset_days = 365;
                  }, ""},
        DraftCase{"UnknownMissedRunPolicy", [](auto& d) { d.schedule.missed_run_policy = "Skip"; },
                  "invalid occasion schedule"},
        DraftCase{"UnknownFeb29Policy", [](auto& d) { d.schedule.feb29_policy = "mar_01"; },
                  "invalid occasion schedule"},
        DraftCase{"SendTimeBeforeZone", [](auto& d) {
                    // The HH:MM check runs before the zone check, since "Nowhere" would also fail.
                    d.schedule.send_time = "9am";
                    d.schedule.time_zone = "Nowhere";
                  }, "occasion send time must use HH:MM"},
        DraftCase{"ZoneSpelledInOtherCase", [](auto& d) {
                    // The zone name is matched with its exact case. The consent value "yes" would
                    // fail the later consent check.
                    d.schedule.time_zone = "Asia/kuala_lumpur";
                    d.audience.consent_states = {"yes"};
                  }, "occasion time zone must be a valid IANA zone"},
        DraftCase{"UnknownConsentState", [](auto& d) { d.audience.consent_states = {"opted_in", "Opted_out"}; },
                  "invalid occasion consent filter"},
        DraftCase{"OnlyOptedOutPasses", [](auto& d) { d.audience.consent_states = {"opted_out"}; }, ""},
        DraftCase{"UncheckedFieldsPass", [](auto& d) {
                    // None of these fields is looked at by draft validation: any date key, an
                    // unparsed start date and duplicate tags all pass. The date key is checked by
                    // check_occasion_references instead.
                    d.date_field_key = "anything";
                    d.schedule.starts_on = "not a date";
                    d.audience.tag_ids = {"tag-1", "tag-1"};
                  }, ""}),
    lumapost::testing::CaseName());

class CheckOccasionReferences : public testing::OccasionDatabase {};

// The fixture's account and template-1 are already usable for valid_draft().
TEST_F(CheckOccasionReferences, AcceptsAUsableRuleAndAnActiveCustomDateField) {
  EXPECT_THAT(check_occasion_references(*db_, valid_draft()), IsOk());
  // is_active is not given here, so the table default applies, and the field is still accepted.
  exec("INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type) "
       "VALUES ('field-1', 'local', 'anniversary', 'Anniversary', 'date');");
  SaveOccasionInput draft = valid_draft();
  // The key is "custom:" followed by the definition's id, not its field_key.
  draft.date_field_key = "custom:field-1";
  EXPECT_THAT(check_occasion_references(*db_, draft), IsOk());
}

TEST_F(CheckOccasionReferences, RefusesEachMissingReferenceInOrder) {
  // Seeds an extra account and templates that each fall short on one point: not approved,
  // rejected, archived. It also seeds a text-typed field and an inactive date field.
  // "template-pending-ok" is marked with a lowercase 'approved'.
  exec(lumapost::testing::seed_account_sql("account-old", "connected", "5") +
       "INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, is_active) "
       "VALUES ('field-text', 'local', 'nickname', 'Nickname', 'text', 1), "
       "('field-off', 'local', 'wedding', 'Wedding', 'date', 0);" +
       lumapost::testing::seed_message_template_sql("template-draft") +
       "UPDATE message_templates SET account_id = 'account-1' WHERE id = 'template-draft';" +
       testing::usable_template_sql("template-rejected") +
       "UPDATE message_templates SET meta_status = 'REJECTED' WHERE id = 'template-rejected';" +
       testing::usable_template_sql("template-archived") +
       "UPDATE message_templates SET archived_at = 5 WHERE id = 'template-archived';" +
       testing::usable_template_sql("template-pending-ok") +
       "UPDATE message_templates SET meta_status = 'approved' WHERE id = 'template-pending-ok';");
  // Every template failure returns this one text with kConflict, whatever the reason.
  constexpr const char* kTemplate = "choose an approved Meta template for this account";
  const struct {
    const char* account;
    const char* template_id;
    const char* date_key;
    ErrorKind kind;
    const char* detail;
  } kCases[] = {
      {"account-404", "template-404", "custom:field-404", ErrorKind::kValidation, "occasion account was not found"},
      {"account-old", "template-1", "birthday", ErrorKind::kValidation, "occasion account was not found"},
      {"account-1 ", "template-1", "birthday", ErrorKind::kValidation, "occasion account was not found"},
      {"account-1", "template-draft", "custom:field-404", ErrorKind::kConflict, kTemplate},
      {"account-1", "template-rejected", "birthday", ErrorKind::kConflict, kTemplate},
      {"account-1", "template-archived", "birthday", ErrorKind::kConflict, kTemplate},
      {"account-1", "template-404", "birthday", ErrorKind::kConflict, kTemplate},
      {"account-1", "template-pending-ok", "custom:field-404", ErrorKind::kValidation,
       "custom occasion date variable was not found"},
      {"account-1", "template-1", "custom:field-text", ErrorKind::kValidation,
       "custom occasion date variable was not found"},
      {"account-1", "template-1", "custom:field-off", ErrorKind::kValidation,
       "custom occasion date variable was not found"},
  };
  // "account-old" exists but is still reported as not found. "account-1 " with a trailing space is
  // not trimmed here, so it also fails. A missing template gives the same conflict as an unusable
  // one. The lowercase-approved template gets past the template check, so its row reaches the
  // date-field error. Text and inactive fields are refused with the same message as a missing one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.account) + " " + c.template_id + " " + c.date_key);
    SaveOccasionInput draft = valid_draft();
    draft.account_id = c.account;
    draft.default_template_id = c.template_id;
    draft.date_field_key = c.date_key;
    EXPECT_THAT(check_occasion_references(*db_, draft), IsError(c.kind, c.detail));
  }
}

// The template is seeded as usable, and only its account differs from the draft's.
TEST_F(CheckOccasionReferences, TemplateOfAnotherAccountIsRefused) {
  exec(lumapost::testing::seed_account_sql("account-2") + testing::usable_template_sql("template-2") +
       "UPDATE message_templates SET account_id = 'account-2' WHERE id = 'template-2';");
  SaveOccasionInput draft = valid_draft();
  draft.default_template_id = "template-2";
  EXPECT_THAT(check_occasion_references(*db_, draft),
              IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));
}

}  // namespace
}  // namespace lumapost::occasions
