// The occasion rule list: its bounds, filters, order and paging, and the dashboard counts that
// no filter touches.
#include "application/occasions/rule_listing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

// One day in milliseconds, used to place next runs at the edges of the 30-day window.
constexpr std::int64_t kDay = 86'400'000;

class QueryOccasionRules : public testing::OccasionDatabase {
 protected:
  // The seed rule with its own name, status, type, account and update time; active rules get
  // a next run `next_in_days` after now.
  void rule(const std::string& id, const std::string& name, const std::string& status, std::int64_t updated_at,
            const std::string& extra = "") {
    // Rules that are not active lose their next run. `extra` is appended as one more SET clause in
    // the same UPDATE, after the status and time.
    exec(lumapost::testing::seed_occasion_rule_sql(id) + "UPDATE occasion_rules SET name = '" + name +
         "', status = '" + status + "', updated_at = " + std::to_string(updated_at) +
         (status == "active" ? "" : ", next_run_at = NULL") + (extra.empty() ? "" : ", " + extra) +
         " WHERE id = '" + id + "';");
  }

  // Returns the ids of the page in the order the list gives them. On an error it records the
  // failure and returns an empty list, so the calling comparison fails as well.
  std::vector<std::string> ids(const OccasionQuery& query) {
    auto page = query_occasion_rules(*db_, clock_, query);
    EXPECT_THAT(page, IsOk());
    std::vector<std::string> found;
    if (page) {
      for (const auto& r : page->data) found.push_back(r.id);
    }
    return found;
  }

  // Archived rules are included so that the default lists every row. All other filters are left at
  // their defaults.
  static OccasionQuery all() {
    OccasionQuery query;
    query.include_archived = true;
    return query;
  }
};

// Page 0, a negative page, size 0 and size 51 are each refused. Size 50 with the default page is
// accepted, so 50 is the largest page size.
TEST_F(QueryOccasionRules, RefusesPageBoundsAndAcceptsTheirLimits) {
  for (auto [page, size] : {std::pair{0, 10}, {1, 0}, {1, 51}, {-1, 10}}) {
    SCOPED_TRACE(std::to_string(page) + "/" + std::to_string(size));
    OccasionQuery query = all();
    query.page = page;
    query.page_size = size;
    EXPECT_THAT(query_occasion_rules(*db_, clock_, query), IsError(ErrorKind::kValidation, "invalid occasion page bounds"));
  }
  OccasionQuery query = all();
  query.page_size = 50;
  EXPECT_THAT(query_occasion_rules(*db_, clock_, query), IsOk());
}

TEST_F(QueryOccasionRules, FiltersByAccountStatusTypeArchiveAndSearch) {
  // The second account and its template let r-other belong to account-2. The default template must
  // come from the rule's own account.
  exec(lumapost::testing::seed_account_sql("account-2") + testing::usable_template_sql("template-2"));
  rule("r-vip", "Our VIP birthdays", "active", 50);
  rule("r-desc", "Anniversaries", "paused", 40, "occasion_type = 'anniversary', description = 'for vIp guests'");
  rule("r-other", "Launch day", "draft", 30, "occasion_type = 'custom_date', account_id = 'account-2', "
                                              "default_template_id = 'template-2'");
  rule("r-archived", "VIP old", "paused", 20, "archived_at = 10");
  rule("r-percent", "50% off_day", "draft", 10);

  // Starts from all() and applies the one change each case names.
  const auto with = [](auto change) {
    OccasionQuery query = all();
    change(query);
    return query;
  };
  // Listed from the newest update down: 50, 40, 30, 20, 10.
  const std::vector<std::string> every{"r-vip", "r-desc", "r-other", "r-archived", "r-percent"};
  const struct {
    const char* name;
    OccasionQuery query;
    std::vector<std::string> ids;
  } kCases[] = {
      {"no filter, newest first", all(), every},
      {"unarchived only", with([](auto& q) { q.include_archived = false; }),
       {"r-vip", "r-desc", "r-other", "r-percent"}},
      {"account", with([](auto& q) { q.account_id = "account-2"; }), {"r-other"}},
      {"empty account is any", with([](auto& q) { q.account_id = ""; }), every},
      {"status", with([](auto& q) { q.status = "paused"; }), {"r-desc", "r-archived"}},
      {"status all", with([](auto& q) { q.status = "all"; }), every},
      {"empty status", with([](auto& q) { q.status = ""; }), every},
      {"status ALL is a value", with([](auto& q) { q.status = "ALL"; }), {}},
      {"status archived matches none", with([](auto& q) { q.status = "archived"; }), {}},
      {"type", with([](auto& q) { q.occasion_type = "custom_date"; }), {"r-other"}},
      {"type all", with([](auto& q) { q.occasion_type = "all"; }), every},
      {"search trimmed and any case, name or description",
       with([](auto& q) { q.search = " \u00a0VIP\t"; }), {"r-vip", "r-desc", "r-archived"}},
      {"search of spaces only", with([](auto& q) { q.search = "   "; }), every},
      {"percent is a wildcard", with([](auto& q) { q.search = "%day"; }), {"r-vip", "r-other", "r-percent"}},
      {"underscore is a wildcard", with([](auto& q) { q.search = "off_d"; }), {"r-percent"}},
      {"filters combine", with([](auto& q) {
         q.search = "vip";
         q.status = "active";
       }), {"r-vip"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(c.query), c.ids);
  }
}

// r-b and r-a share updated_at 5, so r-a comes first by id. Page 1 of size 2 gives r-c (9) and
// r-a, and page 2 gives r-b.
TEST_F(QueryOccasionRules, PagesSliceTheMatchesAndKeepTheTotal) {
  rule("r-b", "B", "draft", 5);
  rule("r-a", "A", "draft", 5);  // same time: by id
  rule("r-c", "C", "draft", 9);
  OccasionQuery query = all();
  query.page_size = 2;
  EXPECT_EQ(ids(query), (std::vector<std::string>{"r-c", "r-a"}));
  query.page = 2;
  auto second = query_occasion_rules(*db_, clock_, query);
  ASSERT_THAT(second, IsOk());
  ASSERT_EQ(second->data.size(), 1u);
  EXPECT_EQ(second->data[0].id, "r-b");
  EXPECT_EQ(second->total, 3);
  EXPECT_EQ(second->page, 2);
  EXPECT_EQ(second->page_size, 2);
  // A page past the end gives an empty page with the full total. That includes a page so large
  // that (page - 1) × 2 exceeds the int64 range.
  for (std::int64_t past : {3LL, 9'000'000'000'000'000'000LL}) {
    query.page = past;
    auto beyond = query_occasion_rules(*db_, clock_, query);
    ASSERT_THAT(beyond, IsOk());
    EXPECT_TRUE(beyond->data.empty());
    EXPECT_EQ(beyond->total, 3);
  }
}

// The summary ignores the query's filters. Active counts 4 of the five active rules, leaving out
// the archived one. The upcoming count of 2 comes from rows at each edge of the window: now and
// now + 30 days inside, one millisecond before or after outside. Attention is judged on rules with
// a paused or archived template and on run histories whose latest run failed, was queued, or tied
// on scheduled_at.
TEST_F(QueryOccasionRules, SummaryCountsEveryRuleWhateverTheFilters) {
  const std::int64_t now = clock_.now_ms();
  exec(testing::usable_template_sql("template-unapproved") +
       "UPDATE message_templates SET meta_status = 'PAUSED' WHERE id = 'template-unapproved';" +
       testing::usable_template_sql("template-archived") +
       "UPDATE message_templates SET archived_at = 1 WHERE id = 'template-archived';" +
       testing::usable_template_sql("template-approved") +
       "UPDATE message_templates SET meta_status = 'Approved' WHERE id = 'template-approved';");
  // Builds the SET fragment that places a rule's next run at `at`.
  const auto next = [&](std::int64_t at) { return "next_run_at = " + std::to_string(at); };
  rule("r-at-30", "At 30 days", "active", 1, next(now + 30 * kDay));
  rule("r-past-30", "Past 30 days", "active", 1, next(now + 30 * kDay + 1) + ", default_template_id = 'template-approved'");
  rule("r-now", "Now", "active", 1, next(now));
  rule("r-before-now", "Before now", "active", 1, next(now - 1));
  rule("r-archived-active", "Archived", "active", 1, next(now) + ", archived_at = 1");
  rule("r-unapproved", "Unapproved", "paused", 1, "default_template_id = 'template-unapproved'");
  rule("r-archived-template", "Old template", "draft", 1, "default_template_id = 'template-archived'");
  rule("r-archived-attention", "Archived too", "paused", 1, "archived_at = 1, default_template_id = 'template-unapproved'");
  rule("r-failed-latest", "Failed latest", "paused", 1);
  rule("r-failed-earlier", "Failed earlier", "paused", 1);
  rule("r-tied", "Tied", "paused", 1);
  // Builds one run row for a rule on a local date. The tied pair shares scheduled_at 300 and
  // differs only in date and id.
  const auto run = [](const std::string& id, const std::string& rule_id, const std::string& date, std::int64_t at,
                      const std::string& status) {
    return "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, status, created_at, updated_at) "
           "VALUES ('" + id + "', '" + rule_id + "', '" + date + "', " + std::to_string(at) + ", '" + status +
           "', 1, 1);";
  };
  exec(run("u1", "r-failed-latest", "2025-01-01", 100, "completed") +
       run("u2", "r-failed-latest", "2025-01-02", 200, "failed") +
       run("u3", "r-failed-earlier", "2025-01-01", 100, "failed") +
       run("u4", "r-failed-earlier", "2025-01-02", 200, "queued") +
       run("u5", "r-tied", "2025-01-01", 300, "completed") + run("u6", "r-tied", "2025-01-02", 300, "failed"));

  const OccasionSummary expected{.active = 4, .upcoming_30_days = 2, .attention = 4};
  OccasionQuery filtered = all();
  filtered.account_id = "account-404";
  filtered.status = "draft";
  filtered.occasion_type = "anniversary";
  filtered.search = "nothing like this";
  filtered.include_archived = false;
  // An unfiltered query and a filter that matches nothing must both give this same summary.
  for (const OccasionQuery& query : {all(), filtered}) {
    auto page = query_occasion_rules(*db_, clock_, query);
    ASSERT_THAT(page, IsOk());
    EXPECT_EQ(page->summary, expected);
  }
}

TEST_F(QueryOccasionRules, RuleWhoseTemplateRowIsGoneFailsTheList) {
  // fetch_occasion_rule joins the template; a rule row it cannot read fails the list, as a rule
  // deleted between the id query and its read would.
  rule("r-1", "One", "draft", 1);
  // Foreign keys are off only for this one delete, so the template row can go while the rule still
  // points at it. They are turned back on right after.
  exec("PRAGMA foreign_keys = OFF; DELETE FROM message_templates WHERE id = 'template-1'; PRAGMA foreign_keys = ON;");
  EXPECT_THAT(query_occasion_rules(*db_, clock_, all()), IsError(ErrorKind::kNotFound, ""));
}

}  // namespace
}  // namespace lumapost::occasions
