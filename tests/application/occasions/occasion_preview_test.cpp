// The preview of a draft rule, the upcoming sends of the active rules, and skips.
#include "application/occasions/occasion_preview.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"
#include "application/occasions/occasion_skips.h"
#include "application/occasions/rule_save.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

// 2026-03-01 00:00 UTC: a week before New York's clocks go forward (8 March, 02:00 to 03:00).
constexpr std::int64_t kMarch1 = 1'772'323'200'000;

// The clock starts at kMarch1. The helpers seed contacts in bulk, save rules as active and flatten
// upcoming pages to "contact@date" strings.
class OccasionPreviewAndUpcoming : public testing::OccasionDatabase {
 protected:
  void SetUp() override {
    testing::OccasionDatabase::SetUp();
    // Every test reads today as 1 March 2026 unless it moves the clock itself.
    clock_.set(kMarch1);
  }
  // `count` contacts with a phone, opted in, whose birthday is `birthday`; ids prefix + n.
  void contacts(const std::string& prefix, int count, const std::string& birthday, bool with_phone = true) {
    // A recursive CTE counts from 1 to count, giving ids prefix1 to prefixN named "Contact i". The
    // primary phones select contacts by id LIKE prefix% and use '+601' plus the rowid, so the
    // numbers differ.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
         ") INSERT INTO contacts (id, workspace_id, display_name, birthday, consent_state, created_at, updated_at) "
         "SELECT '" + prefix + "' || i, 'local', 'Contact ' || i, '" + birthday + "', 'opted_in', 1, 1 FROM n;" +
         (with_phone ? "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, "
                       "is_primary, created_at) SELECT 'phone-' || id, id, 'phone', '+601' || rowid, '+601' || rowid, "
                       "1, 1 FROM contacts WHERE id LIKE '" + prefix + "%';"
                     : ""));
  }
  static OccasionPreviewInput preview_of(SaveOccasionInput draft, std::int64_t days) { return {std::move(draft), days}; }
  // Forces status to active before the upsert. Returns the saved id, or "" after a recorded
  // failure.
  std::string saved_active(SaveOccasionInput draft) {
    draft.status = "active";
    auto saved = upsert_occasion_rule(*db_, clock_, draft);
    EXPECT_THAT(saved, IsOk());
    return saved ? saved->id : "";
  }
  // No account filter, page 1 with room for 50 records.
  std::vector<std::string> upcoming_contacts(std::int64_t days = 7) {
    auto page = query_upcoming_occasions(*db_, clock_, {std::nullopt, days, 1, 50});
    EXPECT_THAT(page, IsOk());
    std::vector<std::string> found;
    if (page) {
      for (const auto& o : page->data) found.push_back(o.contact_id + "@" + o.event_date);
    }
    return found;
  }
};

TEST_F(OccasionPreviewAndUpcoming, PreviewChecksTheDraftThenTheRange) {
  SaveOccasionInput draft = testing::valid_draft();
  // 0 and 367 lie just outside the accepted 1 to 366 that the next loop checks; -1 covers the
  // negative side.
  for (std::int64_t days : {0LL, -1LL, 367LL}) {
    SCOPED_TRACE(days);
    EXPECT_THAT(preview_occasion_rule(*db_, clock_, preview_of(draft, days)),
                IsError(ErrorKind::kValidation, "preview range must be between 1 and 366 days"));
  }
  for (std::int64_t days : {1LL, 366LL}) EXPECT_THAT(preview_occasion_rule(*db_, clock_, preview_of(draft, days)), IsOk());
  SaveOccasionInput unnamed = draft;
  // Days 0 is also out of range here, yet the name error is what comes out, so the draft is
  // checked before the range.
  unnamed.name = " ";
  EXPECT_THAT(preview_occasion_rule(*db_, clock_, preview_of(unnamed, 0)),
              IsError(ErrorKind::kValidation, "occasion name is required"));
  SaveOccasionInput unknown_account = draft;
  unknown_account.account_id = "account-404";
  EXPECT_THAT(preview_occasion_rule(*db_, clock_, preview_of(unknown_account, 0)),
              IsError(ErrorKind::kValidation, "occasion account was not found"));
}

// The first day alone has 250 eligible contacts. The preview keeps all of them although that
// passes 200, and it stops there, so the 3 contacts of 2 March never show.
TEST_F(OccasionPreviewAndUpcoming, PreviewKeepsAllOfTheDayThatReaches200AndStops) {
  contacts("today-", 250, "1990-03-01");
  contacts("tomorrow-", 3, "1990-03-02");
  auto preview = preview_occasion_rule(*db_, clock_, preview_of(testing::valid_draft(), 30));
  ASSERT_THAT(preview, IsOk());
  EXPECT_EQ(preview->occurrences.size(), 250u);
  EXPECT_EQ(preview->eligible, 250);
  EXPECT_TRUE(preview->can_activate);
  EXPECT_TRUE(preview->block_reasons.empty());
  for (const auto& o : preview->occurrences) ASSERT_EQ(o.event_date, "2026-03-01");
}

TEST_F(OccasionPreviewAndUpcoming, PreviewWithoutEligibleOccurrencesCannotActivateAndNeverSkips) {
  contacts("nophone-", 2, "1990-03-03", false);
  contacts("phone-", 1, "1990-03-04");
  SaveOccasionInput draft = testing::valid_draft();
  // Saving as active gives the draft an id, and the skip of phone-1 is stored under that id.
  draft.id = saved_active(draft);
  ASSERT_THAT(insert_occasion_skip(*db_, clock_, {*draft.id, "phone-1", "2026:03-04"}), IsOk());
  // With only opted-out allowed, all three contacts fail. The two without phones are counted both
  // as excluded and under missing_phone.
  draft.audience.consent_states = {"opted_out"};
  auto preview = preview_occasion_rule(*db_, clock_, preview_of(draft, 7));
  ASSERT_THAT(preview, IsOk());
  EXPECT_EQ(preview->eligible, 0);
  EXPECT_EQ(preview->excluded, 3);
  EXPECT_EQ(preview->missing_phone, 2);
  EXPECT_EQ(preview->missing_date, 0);
  EXPECT_FALSE(preview->can_activate);
  EXPECT_EQ(preview->block_reasons, std::vector<std::string>{"no_eligible_contacts"});
  for (const auto& o : preview->occurrences) {
    // Preview records carry no rule id even though the draft has one, and none is ever manually
    // skipped.
    EXPECT_EQ(o.rule_id, "");
    EXPECT_NE(o.exclusion_reason, "manually_skipped");
  }
  // The stored rule's skip of phone-1 does not reach the preview.
  draft.audience.consent_states = {};
  auto unfiltered = preview_occasion_rule(*db_, clock_, preview_of(draft, 7));
  ASSERT_THAT(unfiltered, IsOk());
  // The one eligible contact is phone-1, whose stored skip would exclude it in a run of the saved
  // rule.
  EXPECT_EQ(unfiltered->eligible, 1);
}

TEST_F(OccasionPreviewAndUpcoming, PreviewHonoursStartAndEndDates) {
  contacts("a-", 1, "1990-03-02");
  contacts("b-", 1, "1990-03-04");
  contacts("c-", 1, "1990-03-06");
  SaveOccasionInput draft = testing::valid_draft();
  // The birthdays are on 2, 4 and 6 March against a window of 3 to 5 March, so only b-1 falls
  // inside.
  draft.schedule.starts_on = "2026-03-03";
  draft.schedule.ends_on = "2026-03-05";
  auto preview = preview_occasion_rule(*db_, clock_, preview_of(draft, 10));
  ASSERT_THAT(preview, IsOk());
  ASSERT_EQ(preview->occurrences.size(), 1u);
  EXPECT_EQ(preview->occurrences[0].contact_id, "b-1");
}

// 02:30 does not exist in New York on 8 March 2026: that day is passed over, as the runs will.
TEST_F(OccasionPreviewAndUpcoming, DayWithoutTheSendTimeIsPassedOver) {
  contacts("seventh-", 1, "1990-03-07");
  contacts("eighth-", 1, "1990-03-08");
  contacts("ninth-", 1, "1990-03-09");
  SaveOccasionInput draft = testing::valid_draft();
  draft.schedule.time_zone = "America/New_York";
  draft.schedule.send_time = "02:30";
  // The 14 days from 1 March cover all three birthdays; only the 8th drops out.
  auto preview = preview_occasion_rule(*db_, clock_, preview_of(draft, 14));
  ASSERT_THAT(preview, IsOk());
  std::vector<std::string> found;
  for (const auto& o : preview->occurrences) found.push_back(o.contact_id);
  EXPECT_EQ(found, (std::vector<std::string>{"seventh-1", "ninth-1"}));
  saved_active(draft);
  // The upcoming list of the saved rule drops the same day.
  EXPECT_EQ(upcoming_contacts(30), (std::vector<std::string>{"seventh-1@2026-03-07", "ninth-1@2026-03-09"}));
}

TEST_F(OccasionPreviewAndUpcoming, UpcomingChecksPageBoundsBeforeTheRange) {
  // Page 0 is refused first even though 14 days is also invalid. The range error only appears once
  // the page is 1.
  EXPECT_THAT(query_upcoming_occasions(*db_, clock_, {std::nullopt, 14, 0, 10}),
              IsError(ErrorKind::kValidation, "invalid occasion page bounds"));
  EXPECT_THAT(query_upcoming_occasions(*db_, clock_, {std::nullopt, 14, 1, 10}),
              IsError(ErrorKind::kValidation, "upcoming range must be 7, 30, or 90 days"));
  for (std::int64_t days : {7LL, 30LL, 90LL}) EXPECT_THAT(query_upcoming_occasions(*db_, clock_, {std::nullopt, days, 1, 50}), IsOk());
}

TEST_F(OccasionPreviewAndUpcoming, UpcomingListsEligibleSendsOfActiveRulesBySendTime) {
  contacts("today-", 1, "1990-03-01");  // both of today's sends have passed by the time of the list
  contacts("later-", 1, "1990-03-03");
  // This contact has no phone, so its send is not eligible, and the upcoming list shows only
  // eligible sends.
  contacts("nophone-", 1, "1990-03-02", false);
  SaveOccasionInput early = testing::valid_draft();
  early.schedule.send_time = "07:00";
  SaveOccasionInput late = testing::valid_draft();
  late.name = "Late";
  late.schedule.send_time = "18:00";
  // Late is saved first, and the clock moves 1 ms before Early, so the two rules have distinct
  // save times.
  const std::string late_id = saved_active(late);
  clock_.advance(1);
  saved_active(early);
  SaveOccasionInput paused = testing::valid_draft();
  // A paused rule's sends are not listed, although it uses the same date key.
  paused.status = "paused";
  ASSERT_THAT(upsert_occasion_rule(*db_, clock_, paused), IsOk());
  clock_.advance(12 * 3'600'000);  // 20:00 in Kuala Lumpur, after 07:00 and 18:00

  auto page = query_upcoming_occasions(*db_, clock_, {std::nullopt, 7, 1, 50});
  ASSERT_THAT(page, IsOk());
  std::vector<std::string> found;
  for (const auto& o : page->data) found.push_back(o.contact_id + "@" + o.event_date + " " + o.rule_name);
  // The list is in send-time order: 1 March at 07:00 and 18:00, then 3 March at 07:00 and 18:00,
  // whichever rule was saved first.
  EXPECT_EQ(found, (std::vector<std::string>{"today-1@2026-03-01 Birthdays", "today-1@2026-03-01 Late",
                                             "later-1@2026-03-03 Birthdays", "later-1@2026-03-03 Late"}));
  EXPECT_EQ(page->total, 4);
  // A send that has already passed today is still listed.
  EXPECT_LT(page->data[0].send_at, clock_.now_ms());
  EXPECT_EQ(page->data[1].rule_id, late_id);

  // Page 2 with size 3 holds only the fourth record, and total stays 4 on every page.
  auto second = query_upcoming_occasions(*db_, clock_, {std::nullopt, 7, 2, 3});
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(second->data.size(), 1u);
  EXPECT_EQ(second->total, 4);
  // account-2 has no rules, so filtering on it leaves nothing.
  auto other_account = query_upcoming_occasions(*db_, clock_, {std::string("account-2"), 7, 1, 50});
  ASSERT_THAT(other_account, IsOk());
  EXPECT_EQ(other_account->total, 0);
}

// The rules on one date key share one read of its contacts: each must still get its own days and
// audience, whichever rule comes first, and paging must cut the merged list anywhere.
TEST_F(OccasionPreviewAndUpcoming, RulesOnOneDateKeyKeepTheirOwnAudienceDaysAndPaging) {
  // Only tagged-1 gets tag-vip below, so the Vip rule should list one record, on 3 March.
  contacts("tagged-", 2, "1990-03-03");
  contacts("plain-", 1, "1990-03-02");
  exec("INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('tag-vip', 'local', 'VIP', 1);"
       "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('tagged-1', 'tag-vip', 1);");
  const auto rule = [](const char* name, const char* send_time, std::int64_t offset_days,
                       std::vector<std::string> tag_ids) {
    SaveOccasionInput draft = testing::valid_draft();
    draft.name = name;
    draft.schedule.send_time = send_time;
    draft.schedule.offset_days = offset_days;
    draft.audience.tag_ids = std::move(tag_ids);
    return draft;
  };
  // Listed newest first: the rule that filters on tags is not the first on the key.
  saved_active(rule("Vip", "10:00", 0, {"tag-vip"}));
  clock_.advance(1);
  // Offset 1 sends the day after each birthday, so Day after's plain-1 goes out on 3 March at
  // 11:00, after Vip's 10:00.
  saved_active(rule("Day after", "11:00", 1, {}));
  clock_.advance(1);
  saved_active(rule("Everyone", "09:00", 0, {}));

  const auto listed = [&](std::int64_t page_number, std::int64_t page_size) {
    auto page = query_upcoming_occasions(*db_, clock_, {std::nullopt, 7, page_number, page_size});
    EXPECT_THAT(page, IsOk());
    std::vector<std::string> found;
    if (!page) return found;
    // total is 7 on every page, including pages past the end.
    EXPECT_EQ(page->total, 7);
    for (const auto& o : page->data) found.push_back(o.rule_name + ": " + o.contact_id + "@" + o.event_date);
    return found;
  };
  // The order is by send moment: 2 March 09:00, 3 March 09:00 twice, 10:00 and 11:00, then 4 March
  // 11:00 twice. Vip lists only tagged-1 because only eligible sends appear.
  const std::vector<std::string> all{
      "Everyone: plain-1@2026-03-02",   "Everyone: tagged-1@2026-03-03",  "Everyone: tagged-2@2026-03-03",
      "Vip: tagged-1@2026-03-03",       "Day after: plain-1@2026-03-02",  "Day after: tagged-1@2026-03-03",
      "Day after: tagged-2@2026-03-03"};
  EXPECT_EQ(listed(1, 50), all);
  // Sizes run from 1 to 8 over 8 pages. Size 1 needs 7 pages for the 7 records, so the loop always
  // reaches past the end, and those extra pages must add nothing.
  for (std::int64_t size = 1; size <= 8; ++size) {
    SCOPED_TRACE(size);
    std::vector<std::string> paged;
    for (std::int64_t number = 1; number <= 8; ++number) {
      const std::vector<std::string> one = listed(number, size);
      EXPECT_LE(one.size(), static_cast<std::size_t>(size));
      paged.insert(paged.end(), one.begin(), one.end());
    }
    EXPECT_EQ(paged, all);
  }
}

TEST_F(OccasionPreviewAndUpcoming, SkipRemovesOneOccurrenceAndMayBeRepeated) {
  contacts("soon-", 2, "1990-03-03");
  const std::string rule_id = saved_active(testing::valid_draft());
  EXPECT_EQ(upcoming_contacts().size(), 2u);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Repeating the same skip still succeeds but adds no row: the count of 'manual' skips below is
    // 2, one per contact.
    ASSERT_THAT(insert_occasion_skip(*db_, clock_, {rule_id, "soon-1", "2026:03-03"}), IsOk());
  }
  // A skip keyed to another date leaves soon-2's 3 March send in the list.
  ASSERT_THAT(insert_occasion_skip(*db_, clock_, {rule_id, "soon-2", "1999:12-31"}), IsOk());
  EXPECT_EQ(upcoming_contacts(), std::vector<std::string>{"soon-2@2026-03-03"});
  EXPECT_EQ(count("SELECT count(*) FROM occasion_skips WHERE reason = 'manual'"), 2);
  // A skip for an unknown rule fails as a database error.
  auto unknown = insert_occasion_skip(*db_, clock_, {"rule-404", "soon-1", "2026:03-03"});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind(), ErrorKind::kDatabase);
}

}  // namespace
}  // namespace lumapost::occasions
