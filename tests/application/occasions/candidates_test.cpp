// The contacts an occasion finds on a run date, the 29 February days, and the classification of
// each candidate.
#include "application/occasions/candidates.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

// Each test starts from OccasionDatabase's account-1 and usable template-1. The helpers add
// contacts and phones with raw SQL and call the finder with a fixed send time.
class FindOccasionCandidates : public testing::OccasionDatabase {
 protected:
  // A contact of 'local' with a phone; `set` is a further SET clause.
  void contact(const std::string& id, const std::string& set = "", bool with_phone = true) {
    // The contact gets one primary phone made of "+6011", the id's length and the id, so "b28"
    // gets "+60113b28" and no two contacts share a number. With with_phone false it has none, so a
    // test can add its own through phone_sql.
    exec(lumapost::testing::seed_contact_sql(id) + (set.empty() ? "" : "UPDATE contacts SET " + set +
                                                                           " WHERE id = '" + id + "';") +
         (with_phone ? phone_sql(id, "+6011" + std::to_string(id.size()) + id, 1, 1) : ""));
  }
  // The identifier row's id is the contact id plus the number, so one contact can hold several
  // phones as long as the numbers differ. is_primary and created_at are parameters because the
  // finder chooses among phones by them.
  static std::string phone_sql(const std::string& contact_id, const std::string& number, int primary,
                               std::int64_t created_at) {
    return "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, "
           "is_primary, created_at) VALUES ('" + contact_id + number + "', '" + contact_id + "', 'phone', '" +
           number + "', '" + number + "', " + std::to_string(primary) + ", " + std::to_string(created_at) + ");";
  }

  std::vector<UpcomingOccasion> find(const SaveOccasionInput& rule, LocalDate run_date,
                                     const std::optional<std::string>& rule_id = std::nullopt) {
    // 42 is the send time handed through; it comes back unchanged in each record's send_at, as the
    // full record check further down shows.
    auto found = find_occasion_candidates(*db_, rule, run_date, 42, rule_id);
    EXPECT_THAT(found, IsOk());
    // On an error the failed expectation is already recorded, and the empty list lets the test go
    // on.
    return found.value_or(std::vector<UpcomingOccasion>{});
  }
};

// Epoch milliseconds of noon UTC on `ymd` ("YYYY-MM-DD").
std::string noon_utc_ms(const std::string& ymd) {
  // This returns SQL text, not a number, so SQLite works out the value inside the UPDATE it is
  // spliced into. strftime's seconds times 1000 give milliseconds.
  return "(CAST(strftime('%s', '" + ymd + " 12:00:00') AS INTEGER) * 1000)";
}

// Four dates are each stored three ways: as the birthday of a "b" contact, the creation time of a
// "c" contact and a custom date value of a "v" contact. The four are a 28 February, a leap-year 29
// February, a 1 March and a 2 January. Every case runs against all three kinds, so a rule must
// find only contacts of its own kind.
TEST_F(FindOccasionCandidates, TwentyNinthOfFebruaryIsGreetedOnceAYear) {
  // The definition id "field-date" is what a rule names as "custom:field-date".
  exec("INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type) "
       "VALUES ('field-date', 'local', 'wedding', 'Wedding', 'date');");
  const struct {
    const char* suffix;
    const char* date;
  } kDates[] = {{"28", "1991-02-28"}, {"29", "1992-02-29"}, {"01", "1993-03-01"}, {"0102", "1994-01-02"}};
  for (const auto& d : kDates) {
    contact(std::string("b") + d.suffix, std::string("birthday = '") + d.date + "'");
    contact(std::string("c") + d.suffix, "created_at = " + noon_utc_ms(d.date));
    contact(std::string("v") + d.suffix);
    // value_json holds the date as a JSON string, hence the escaped quotes around it.
    exec(std::string("INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, "
                     "updated_at) VALUES ('v") + d.suffix + "', 'field-date', '\"" + d.date + "\"', 1);");
  }
  // The seeded contacts' own creation dates (1 January 1970) never fall on these days.
  const struct {
    const char* name;
    LocalDate run_date;
    // The run date is the event date plus the offset. Offset 1 on 1 March 2027 looks for 28
    // February events, and offset -3 on 25 February also looks for 28 February.
    std::int64_t offset;
    // In a common year feb_28 greets 29 February contacts on 28 February and mar_1 greets them on
    // 1 March. In a leap year both greet them on 29 February itself.
    const char* policy;
    std::vector<std::string> suffixes;
    // The occurrence key is the event's year, a colon and its month-day. So "EventInTheNextYear"
    // gets 2027, although it runs on 30 December 2026.
    const char* key;
  } kCases[] = {
      {"Feb28CommonYear", {2027, 2, 28}, 0, "feb_28", {"28", "29"}, "2027:02-28"},
      {"Mar1CommonYearUnderFeb28", {2027, 3, 1}, 0, "feb_28", {"01"}, "2027:03-01"},
      {"Mar1CommonYear", {2027, 3, 1}, 0, "mar_1", {"01", "29"}, "2027:03-01"},
      {"Feb28CommonYearUnderMar1", {2027, 2, 28}, 0, "mar_1", {"28"}, "2027:02-28"},
      {"Feb28LeapYear", {2028, 2, 28}, 0, "feb_28", {"28"}, "2028:02-28"},
      {"Feb29LeapYear", {2028, 2, 29}, 0, "feb_28", {"29"}, "2028:02-29"},
      {"Feb29LeapYearUnderMar1", {2028, 2, 29}, 0, "mar_1", {"29"}, "2028:02-29"},
      {"Mar1LeapYear", {2028, 3, 1}, 0, "mar_1", {"01"}, "2028:03-01"},
      {"DayAfterEventDate", {2027, 3, 1}, 1, "feb_28", {"28", "29"}, "2027:02-28"},
      {"ThreeDaysBeforeFeb28", {2027, 2, 25}, -3, "feb_28", {"28", "29"}, "2027:02-28"},
      {"ThreeDaysBeforeMar1", {2027, 2, 26}, -3, "feb_28", {"01"}, "2027:03-01"},
      {"EventInTheNextYear", {2026, 12, 30}, -3, "feb_28", {"0102"}, "2027:01-02"},
  };
  for (const char* kind : {"b", "c", "v"}) {
    SaveOccasionInput rule = testing::valid_draft();
    rule.date_field_key = kind == std::string("b")   ? "birthday"
                          : kind == std::string("c") ? "created_at"
                                                     : "custom:field-date";
    for (const auto& c : kCases) {
      SCOPED_TRACE(rule.date_field_key + " " + c.name);
      // One rule object serves every case, so both schedule fields are set each time rather than
      // kept from the previous case.
      rule.schedule.offset_days = c.offset;
      rule.schedule.feb29_policy = c.policy;
      std::vector<std::string> found;
      for (const auto& record : find(rule, c.run_date)) {
        found.push_back(record.contact_id);
        EXPECT_EQ(record.occurrence_key, c.key);
      }
      std::vector<std::string> expected;
      for (const auto& suffix : c.suffixes) expected.push_back(kind + suffix);
      // Order isn't part of this check, so both lists are sorted first.
      std::ranges::sort(found);
      std::ranges::sort(expected);
      EXPECT_EQ(found, expected);
    }
  }
}

// The contact's creation time falls late on 9 May UTC. Only the run date changes between the two
// checks, so a match on 10 May would mean the date was taken in another zone.
TEST_F(FindOccasionCandidates, CreationDateIsTheUtcCalendarDate) {
  // 20:00 UTC on 9 May is 04:00 on 10 May in Kuala Lumpur: still a 9 May contact.
  contact("late", "created_at = (CAST(strftime('%s', '2020-05-09 20:00:00') AS INTEGER) * 1000)");
  SaveOccasionInput rule = testing::valid_draft();
  rule.date_field_key = "created_at";
  EXPECT_EQ(find(rule, {2026, 5, 9}).size(), 1u);
  EXPECT_TRUE(find(rule, {2026, 5, 10}).empty());
}

// Some contacts meet several reasons, so the reported one shows the check order. "no-phone" also
// has the excluded tag, no included tag and a skip, yet reports missing_phone. "excluded" also has
// the included tag-b.
TEST_F(FindOccasionCandidates, ClassifiesByTheFirstReasonThatApplies) {
  exec(lumapost::testing::seed_occasion_rule_sql("rule-1") + lumapost::testing::seed_occasion_rule_sql("rule-2") +
       "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('tag-a', 'local', 'A', 1), "
       "('tag-b', 'local', 'B', 1), ('tag-x', 'local', 'X', 1);");
  const std::string may10 = "birthday = '1990-05-10', consent_state = 'opted_in'";
  // with_phone is false, so this contact has no phone at all.
  contact("no-phone", may10, false);
  // Its only failing condition is that it is missing from audience.contact_ids below.
  contact("not-selected", may10);
  contact("no-tag", may10);
  contact("excluded", may10);
  contact("opted-out", "birthday = '1990-05-10', consent_state = 'opted_out'");
  contact("skipped", may10);
  // This contact gets no phone from contact(); its three phones come later. With language_code
  // NULL, its preferred_language 'zh-TW' becomes the record's template language.
  contact("eligible", may10 + ", language_code = NULL, preferred_language = 'zh-TW'", false);
  // Archived and deleted contacts, like "other-day" with its 11 May birthday, don't appear in the
  // result at all, not even as excluded.
  contact("archived", may10 + ", archived_at = 5");
  contact("deleted", may10 + ", deleted_at = 5");
  contact("other-day", "birthday = '1990-05-11'");
  const auto tag = [](const std::string& contact_id, const std::string& tag_id) {
    return "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('" + contact_id + "', '" + tag_id +
           "', 1);";
  };
  const auto skip = [](const std::string& rule_id, const std::string& contact_id, const std::string& key) {
    return "INSERT INTO occasion_skips (id, rule_id, contact_id, occurrence_key, created_at) VALUES ('" + rule_id +
           contact_id + key + "', '" + rule_id + "', '" + contact_id + "', '" + key + "', 1);";
  };
  // The skips of "eligible" cannot apply when rule-1 runs on 10 May 2026. One is for another
  // year's key under rule-1 and the other is for this year's key under rule-2.
  exec(tag("no-phone", "tag-x") + tag("excluded", "tag-b") + tag("excluded", "tag-x") + tag("opted-out", "tag-a") +
       tag("skipped", "tag-a") + tag("eligible", "tag-b") + tag("eligible", "tag-a") +
       skip("rule-1", "skipped", "2026:05-10") + skip("rule-1", "eligible", "2025:05-10") +
       skip("rule-2", "eligible", "2026:05-10") + skip("rule-1", "no-phone", "2026:05-10"));
  // The primary phone wins over an older one; of two primaries, the older.
  exec(phone_sql("eligible", "+60199", 0, 0) + phone_sql("eligible", "+60188", 1, 5) +
       phone_sql("eligible", "+60177", 1, 9));

  SaveOccasionInput rule = testing::valid_draft();
  rule.name = "Wishes";
  // "eligible" is listed twice, yet it yields a single record.
  rule.audience.contact_ids = {"no-phone", "no-tag", "excluded", "opted-out", "skipped", "eligible", "eligible"};
  rule.audience.tag_ids = {"tag-a", "tag-b"};
  rule.audience.excluded_tag_ids = {"tag-x"};
  rule.audience.consent_states = {"opted_in"};

  // Runs the finder for 10 May 2026 under the given rule id and returns sorted "contact=reason"
  // strings, using "eligible" where there is no reason.
  const auto reasons = [&](const std::optional<std::string>& rule_id) {
    std::vector<std::string> found;
    for (const auto& r : find(rule, {2026, 5, 10}, rule_id)) {
      // status follows exclusion_reason: "excluded" with a reason, "eligible" without one.
      EXPECT_EQ(r.status, r.exclusion_reason ? "excluded" : "eligible");
      found.push_back(r.contact_id + "=" + r.exclusion_reason.value_or("eligible"));
    }
    std::ranges::sort(found);
    return found;
  };
  EXPECT_EQ(reasons("rule-1"),
            (std::vector<std::string>{"eligible=eligible", "excluded=excluded_tag", "no-phone=missing_phone",
                                      "no-tag=tag_not_matched", "not-selected=not_selected",
                                      "opted-out=consent_not_matched", "skipped=manually_skipped"}));
  // Without a rule id there are no skips.
  EXPECT_EQ(reasons(std::nullopt)[6], "skipped=eligible");

  for (const auto& r : find(rule, {2026, 5, 10}, "rule-1")) {
    if (r.contact_id != "eligible") continue;
    // The phone is +60188. Being primary beats the older non-primary +60199, and of the two
    // primaries it was created at 5, before +60177 at 9.
    EXPECT_EQ(r, (UpcomingOccasion{"rule-1", "Wishes", "eligible", "Contact eligible", "+60188", "2026-05-10", 42,
                                   "Birthday wishes", "zh-TW", "2026:05-10", "eligible", std::nullopt}));
  }
  // With language matching off, the template's own "ms" replaces the contact's language. Without a
  // rule id, rule_id comes back empty.
  rule.match_preferred_language = false;
  rule.audience = {};
  for (const auto& r : find(rule, {2026, 5, 10})) {
    SCOPED_TRACE(r.contact_id);
    EXPECT_EQ(r.template_language, "ms");
    EXPECT_EQ(r.rule_id, "");
    EXPECT_EQ(r.status, r.contact_id == "no-phone" ? "excluded" : "eligible");  // empty lists let all in
  }
}

// An unknown date key fails as a database error. With every template archived, the finder refuses
// with a conflict that names the template.
TEST_F(FindOccasionCandidates, RefusesAnUnusableTemplateAndAnUnknownDateKey) {
  contact("one", "birthday = '1990-05-10'");
  SaveOccasionInput rule = testing::valid_draft();
  rule.date_field_key = "anniversary";
  auto unknown = find_occasion_candidates(*db_, rule, {2026, 5, 10}, 0, std::nullopt);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind(), ErrorKind::kDatabase);
  rule.date_field_key = "birthday";
  exec("UPDATE message_templates SET archived_at = 1;");
  EXPECT_THAT(find_occasion_candidates(*db_, rule, {2026, 5, 10}, 0, std::nullopt),
              IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));
}

// The upcoming list reads a rule's days in one query; each day must get what it gets alone.
TEST_F(FindOccasionCandidates, ManyDaysAtOnceGiveEachDayItsOwnRecordsInOrder) {
  // The birthdays are in 1992, a leap year. The last two characters of each id give the day, and
  // the first letters put the ids out of day order.
  exec(lumapost::testing::seed_occasion_rule_sql("rule-1"));
  for (const char* id : {"z-27", "a-28", "m-29", "b-01", "y-28"}) {
    const std::string suffix = std::string(id).substr(2);
    // "01" stands for 1 March; the other suffixes are February days.
    const std::string day = suffix == "01" ? "03-01" : "02-" + suffix;
    contact(id, "birthday = '1992-" + day + "', consent_state = 'opted_in'");
  }
  exec("INSERT INTO occasion_skips (id, rule_id, contact_id, occurrence_key, created_at) VALUES "
       "('s1', 'rule-1', 'm-29', '2027:02-28', 1);");
  SaveOccasionInput rule = testing::valid_draft();
  rule.schedule.offset_days = 1;  // event dates 26 February to 1 March 2027, a common year
  // Each day has its own send time, from 10 to 40, so a record placed on the wrong day would
  // differ in send_at.
  const std::vector<OccasionDayRequest> days{
      {{2027, 2, 27}, 10}, {{2027, 2, 28}, 20}, {{2027, 3, 1}, 30}, {{2027, 3, 2}, 40}};
  auto by_day = find_occasion_candidates_by_day(*db_, rule, days, std::string("rule-1"));
  ASSERT_THAT(by_day, IsOk());
  ASSERT_EQ(by_day->size(), days.size());
  std::size_t records = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(i);
    auto alone = find_occasion_candidates(*db_, rule, days[i].run_date, days[i].send_at, std::string("rule-1"));
    ASSERT_THAT(alone, IsOk());
    // Each day's list must equal a separate call for that run date with the same send time.
    EXPECT_EQ((*by_day)[i], *alone);
    records += alone->size();
  }
  EXPECT_EQ(records, 5u);  // the 29 February contact once, on 28 February, and skipped there
  // Index 2 is the run on 1 March, whose event date is 28 February. It holds a-28, y-28 and, as
  // under feb_28, m-29. Of the other runs, z-27 comes on 28 February, b-01 on 2 March, and the 26
  // February event date has no one.
  EXPECT_EQ((*by_day)[2].size(), 3u);
  // The 29 February contact sits between the two of 28 February, in the order they were written.
  std::vector<std::string> on_feb28;
  for (const auto& o : (*by_day)[2]) on_feb28.push_back(o.contact_id);
  EXPECT_EQ(on_feb28, (std::vector<std::string>{"a-28", "m-29", "y-28"}));
  const auto skipped = std::ranges::find((*by_day)[2], std::string("m-29"), &UpcomingOccasion::contact_id);
  ASSERT_NE(skipped, (*by_day)[2].end());
  // The skip's key 2027:02-28 is the event date's key, so it matches on the run of 1 March.
  EXPECT_EQ(skipped->exclusion_reason, "manually_skipped");
}

}  // namespace
}  // namespace lumapost::occasions
