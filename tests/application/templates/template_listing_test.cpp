/*
 * Tests query_reply_templates, the paged listing of message templates filtered by account, search
 * text, category and archive state. Six seeded rows span accounts acc-a, acc-b and none, one of
 * them archived, with updated_at setting the order. Tests that need a fresh database use
 * TestAppFixture; the filter and refusal tables use SharedTestAppFixture with a seed_sql hook and
 * only read. Results are checked by returned ids, totals, the distinct category list, validation
 * details, a database error for unreadable stored variables, and the SQLite plan of the page
 * statement.
 */
#include "application/templates/template_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::NamedCase;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::SharedTestAppFixture;
using ::lumapost::testing::TestAppFixture;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Templates of two accounts and none, one archived; updated_at gives the order (t5 newest).
constexpr char kTemplates[] =
    "INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, created_at, updated_at, "
    "archived_at) VALUES "
    "('t1', 'local', 'acc-a', 'welcome', 'MARKETING', 'Hello {{first_name}}', 1, 10, NULL), "
    "('t2', 'local', NULL, 'sale_50', 'Marketing', 'Now 50% off', 1, 20, NULL), "
    "('t3', 'local', 'acc-b', 'other_account', 'UTILITY', 'Not for a', 1, 30, NULL), "
    "('t4', 'local', 'acc-a', 'a_b_code', 'utility', 'code a_b or axb, path c:\\x', 1, 40, NULL), "
    "('t5', 'local', 'acc-a', 'old_one', 'Archived only', 'gone', 1, 50, 60), "
    "('t6', 'local', NULL, 'promo_x', 'Promo', 'x', 1, 20, NULL)";

// Account acc-a, page 1, page size 50; 50 is the largest size accepted, since the refusal table
// rejects 51.
ReplyTemplateQuery query(std::optional<std::string> account = "acc-a") {
  ReplyTemplateQuery q;
  q.kind = "template";
  q.account_id = std::move(account);
  q.page = 1;
  q.page_size = 50;
  return q;
}

// Both accounts must exist before the templates that reference them are inserted.
std::string listing_seed() { return seed_account_sql("acc-a") + seed_account_sql("acc-b") + kTemplates; }

class TemplateListing : public TestAppFixture {
 protected:
  void SetUp() override { exec(listing_seed()); }

  std::vector<std::string> ids(const ReplyTemplateQuery& q) {
    auto page = query_reply_templates(*state_.db, q);
    // A failed query is recorded by EXPECT and gives an empty id list, so the caller's comparison
    // fails as well.
    EXPECT_THAT(page, IsOk());
    std::vector<std::string> out;
    if (page) {
      for (const auto& r : page->data) out.push_back(r.id);
    }
    return out;
  }
};

TEST_F(TemplateListing, ListsTheAccountsAndAccountlessTemplatesNewestFirstTiesByIdDescending) {
  auto page = query_reply_templates(*state_.db, query());
  ASSERT_THAT(page, IsOk());
  std::vector<std::string> got;
  for (const auto& r : page->data) got.push_back(r.id);
  // acc-a plus accountless rows gives t1, t2, t4 and t6; t3 belongs to acc-b and t5 is archived.
  // Sorting by updated_at descending gives t4 (40), then the tie at 20 broken by id descending (t6
  // before t2), then t1 (10).
  EXPECT_THAT(got, ElementsAre("t4", "t6", "t2", "t1"));  // t2 and t6 share updated_at 20
  EXPECT_EQ(page->total, 4);
  EXPECT_EQ(page->page, 1u);
  EXPECT_EQ(page->page_size, 50u);
  EXPECT_EQ(page->data.front().kind, "template");
  // With no account filter every account is listed, so acc-b's t3 (updated_at 30) falls between t4
  // and t6.
  EXPECT_THAT(ids(query(std::nullopt)), ElementsAre("t4", "t3", "t6", "t2", "t1"));
  // The padded account id is not trimmed, so only the accountless t6 and t2 match.
  EXPECT_THAT(ids(query(" acc-a ")), ElementsAre("t6", "t2"));  // passes the check, matches no account
}

// The category list leaves out acc-b's UTILITY and the archived row's category even with
// include_archived set, and search and category are ignored; it sorts without regard to case, so
// marketing comes before Promo and utility.
TEST_F(TemplateListing, CategoriesIgnoreFiltersAndArchivedTemplatesAndKeepCaseVariants) {
  auto q = query();
  q.search = "welcome";
  q.category = "utility";
  q.include_archived = true;
  auto page = query_reply_templates(*state_.db, q);
  ASSERT_THAT(page, IsOk());
  // MARKETING and Marketing are equal to the order, so either may come first.
  EXPECT_THAT(page->categories, ElementsAre(AnyOf("MARKETING", "Marketing"), AnyOf("MARKETING", "Marketing"),
                                            "Promo", "utility"));
}

TEST_F(TemplateListing, CategoryListStopsAtOneHundred) {
  // 105 accountless rows with distinct categories bring the total well past 100, so the cap must
  // apply.
  for (int i = 0; i < 105; ++i) {
    exec("INSERT INTO message_templates (id, workspace_id, name, category, body, created_at, updated_at) VALUES "
         "('c" + std::to_string(i) + "', 'local', 'n', 'cat" + std::to_string(1000 + i) + "', 'b', 1, 1)");
  }
  auto page = query_reply_templates(*state_.db, query());
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->categories.size(), 100u);
}

// One filter combination and the ids expected back in listing order.
struct FilterCase : NamedCase<FilterCase> {
  std::optional<std::string> search;
  std::optional<std::string> category;
  bool include_archived;
  std::vector<std::string> expected;
};

class TemplateListingFilter : public SharedTestAppFixture<TemplateListingFilter>,
                              public ::testing::WithParamInterface<FilterCase> {
 public:
  static std::string seed_sql() { return listing_seed(); }
};

INSTANTIATE_TEST_SUITE_P(
    Table, TemplateListingFilter,
    ::testing::Values(FilterCase{"PercentIsLiteral", "50%", std::nullopt, false, {"t2"}},
                      FilterCase{"UnderscoreIsLiteral", "a_b", std::nullopt, false, {"t4"}},
                      FilterCase{"BackslashIsLiteral", "c:\\x", std::nullopt, false, {"t4"}},
                      FilterCase{"FindsNameInAnyCase", "WELCOME", std::nullopt, false, {"t1"}},
                      FilterCase{"FindsBody", "now 50", std::nullopt, false, {"t2"}},
                      FilterCase{"FindsCategory", "arketin", std::nullopt, false, {"t2", "t1"}},
                      FilterCase{"SpacesAreNoSearch", "   ", "  ", false, {"t4", "t6", "t2", "t1"}},
                      FilterCase{"CategoryInAnyCase", std::nullopt, " marketing ", false, {"t2", "t1"}},
                      FilterCase{"ArchivedIncludedInOrder", std::nullopt, std::nullopt, true,
                                 {"t5", "t4", "t6", "t2", "t1"}},
                      FilterCase{"SearchAndCategoryTogether", "code", "UTILITY", false, {"t4"}}),
    CaseName());

TEST_P(TemplateListingFilter, MatchesLiterallyAndCountsTheMatches) {
  auto q = query();
  q.search = GetParam().search;
  q.category = GetParam().category;
  q.include_archived = GetParam().include_archived;
  auto page = query_reply_templates(*app_->state->db, q);
  ASSERT_THAT(page, IsOk());
  std::vector<std::string> got;
  for (const auto& r : page->data) got.push_back(r.id);
  EXPECT_THAT(got, ElementsAreArray(GetParam().expected));
  // Every expected list fits in one page, so total must equal the number of ids returned.
  EXPECT_EQ(page->total, static_cast<std::int64_t>(GetParam().expected.size()));
}

TEST_F(TemplateListing, PagesCarryTheFullTotal) {
  auto q = query();
  // Four matches with page size 3 leave exactly one row, t1, on page 2 (offset 3).
  q.page_size = 3;
  q.page = 2;
  auto second = query_reply_templates(*state_.db, q);
  ASSERT_THAT(second, IsOk());
  ASSERT_EQ(second->data.size(), 1u);
  EXPECT_EQ(second->data[0].id, "t1");
  // A page past the end returns no rows but still reports the full total of 4.
  q.page = 9;
  auto beyond = query_reply_templates(*state_.db, q);
  ASSERT_THAT(beyond, IsOk());
  EXPECT_THAT(beyond->data, IsEmpty());
  EXPECT_EQ(beyond->total, 4);
}

struct RefusalCase : NamedCase<RefusalCase> {
  // Turns the valid query() into a faulty one; most cases add more than one fault to show which is
  // reported.
  void (*spoil)(ReplyTemplateQuery&);
  const char* detail;
};

class TemplateListingRefusal : public SharedTestAppFixture<TemplateListingRefusal>,
                               public ::testing::WithParamInterface<RefusalCase> {
 public:
  static std::string seed_sql() { return listing_seed(); }
};

// Order of checks: kind before page, account before page, page and page size before an overlong
// search, and search before category. Search is trimmed before its length is checked, so 101
// characters inside spaces still fails; a category of 81 characters is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateListingRefusal,
    ::testing::Values(
        RefusalCase{"QuickReplyKindFirst", [](ReplyTemplateQuery& q) { q.kind = "quick_reply"; q.page = 0; },
                    "invalid template kind"},
        RefusalCase{"BlankAccount", [](ReplyTemplateQuery& q) { q.account_id = " "; q.page = 0; },
                    "invalid template identifier"},
        RefusalCase{"PageZero", [](ReplyTemplateQuery& q) { q.page = 0; }, "invalid template page"},
        RefusalCase{"PageSizeZero", [](ReplyTemplateQuery& q) { q.page_size = 0; }, "invalid template page"},
        RefusalCase{"PageSize51", [](ReplyTemplateQuery& q) { q.page_size = 51; q.search = std::string(101, 's'); },
                    "invalid template page"},
        RefusalCase{"Search101",
                    [](ReplyTemplateQuery& q) { q.search = " " + std::string(101, 's') + " "; q.category = std::string(81, 'c'); },
                    "template search is too long"},
        RefusalCase{"Category81", [](ReplyTemplateQuery& q) { q.category = std::string(81, 'c'); },
                    "template category is too long"}),
    CaseName());

TEST_P(TemplateListingRefusal, RefusesWithTheFirstFault) {
  auto q = query();
  GetParam().spoil(q);
  EXPECT_THAT(query_reply_templates(*app_->state->db, q), IsError(ErrorKind::kValidation, GetParam().detail));
}

TEST_F(TemplateListing, AcceptsSearchAndCategoryAtTheirLimits) {
  auto q = query();
  q.search.emplace();
  // 200 bytes are accepted, so the search limit of 100 counts characters rather than bytes;
  // category accepts exactly 80.
  for (int i = 0; i < 100; ++i) *q.search += "\u00e9";  // 100 characters of two bytes each
  q.category = std::string(80, 'c');
  EXPECT_THAT(query_reply_templates(*state_.db, q), IsOk());
}

TEST_F(TemplateListing, UnreadableStoredVariablesFailTheList) {
  // A stored variables_json of [1] makes the whole listing fail with a database error rather than
  // skipping the row.
  exec("UPDATE message_templates SET variables_json = '[1]' WHERE id = 't1'");
  auto page = query_reply_templates(*state_.db, query());
  ASSERT_FALSE(page.has_value());
  EXPECT_EQ(page.error().kind(), ErrorKind::kDatabase);
}

TEST_F(TemplateListing, PageQueryUsesTheAccountBrowseIndex) {
  auto db = state_.db->lock();
  // Binds the acc-a account, limit 50 and offset 0 to the page statement's three parameters, in
  // that order.
  auto plan = db->prepare("EXPLAIN QUERY PLAN " + template_page_sql_for_testing(query()));
  ASSERT_TRUE(plan.has_value());
  plan->bind(1, "acc-a").bind(2, 50).bind(3, 0);
  std::string details;
  for (;;) {
    auto more = plan->step();
    ASSERT_TRUE(more.has_value());
    if (!*more) break;
    // Column 3 of an EXPLAIN QUERY PLAN row is SQLite's detail text, which names the index chosen.
    details += plan->column_text(3) + "\n";
  }
  EXPECT_THAT(details, ::testing::HasSubstr("idx_message_templates_account_browse")) << details;
}

}  // namespace
}  // namespace lumapost::templates
