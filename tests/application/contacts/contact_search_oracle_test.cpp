// The contact list against a plain reference query: over a seeded table of a few thousand varied
// contacts (diacritics, shared prefixes, archived and trashed ones, several phones each), every
// query of a mix of searches, views, filters, sorts and pages gives the same ids in the same order
// and the same total, whichever plan finds the matches.
#include <gtest/gtest.h>

#include <limits>

#include "application/contacts/contact_listing.h"
#include "application/contacts/contact_query.h"
#include "application/contacts/contacts_test_support.h"
#include "application/contacts/index_match_walk.h"
#include "application/contacts/search_terms.h"
#include "infrastructure/text/text_rules.h"
#include "support/expected_matchers.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::IsOk;

// 2,000 contacts by one statement through the real triggers: every 9th archived, every 23rd in
// the trash (some both), a tenth without e-mail; display names and update times repeat, so the
// order's id tie-break matters. Phones: one each except every 11th, typed with blanks for every
// 5th, and a second phone for every 6th.
constexpr const char* kSeed = R"sql(
INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('branch', 'Branch', 1, 1);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999),
  picked AS (SELECT i,
    json_extract('["Ana","Anand","Anita","Siti","José","Jose","Zoë","Élodie","Chen","Kumar","Mei","Sam","Samuel"]',
                 '$[' || (i * 7 % 13) || ']') AS f,
    json_extract('["Lim","Lim-Tan","Núñez","Nunez","O''Brien","Rahman","Ramos","Müller","Ng","Siti"]',
                 '$[' || (i * 3 % 10) || ']') AS l
    FROM n)
INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, email, job_title, consent_state,
                      source_id, country_code, created_at, updated_at, archived_at, deleted_at)
SELECT printf('c%05d', i), 'local', f, l, f || ' ' || l,
       CASE WHEN i % 10 = 4 THEN NULL ELSE 'user' || i || '@' || (CASE i % 3 WHEN 0 THEN 'example.com' ELSE 'shop.my' END) END,
       CASE i % 4 WHEN 0 THEN 'Manager' WHEN 1 THEN '100% Owner_1' WHEN 2 THEN NULL ELSE 'Owner' END,
       json_extract('["unknown","opted_in","opted_out"]', '$[' || (i % 3) || ']'),
       CASE WHEN i % 4 = 0 THEN 'source-import' ELSE 'source-manual' END,
       CASE WHEN i % 5 = 1 THEN '65' ELSE '60' END, i, (i * 7919) % 300,
       CASE WHEN i % 9 = 0 THEN 1 END, CASE WHEN i % 23 = 0 THEN 2 END
FROM picked;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999)
INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, country_code,
                                 is_primary, created_at)
SELECT printf('p%05d', i), printf('c%05d', i), 'phone',
       CASE WHEN i % 5 = 0 THEN '+60 12-' || substr(1000000 + i * 37, 1, 3) || ' ' || substr(1000000 + i * 37, 4)
            ELSE '+6012' || (1000000 + i * 37) END,
       '+6012' || (1000000 + i * 37), '60', 1, 0
FROM n WHERE i % 11 <> 0
UNION ALL
SELECT printf('q%05d', i), printf('c%05d', i), 'phone', '+65 8' || (5550000 + i), '+658' || (5550000 + i), '65', 0, 1
FROM n WHERE i % 6 = 0;
)sql";

constexpr const char* kSearches[] = {
    "a",      "s",      "e",           "an",    "si",        "ana",        "siti",    "siti rahman",
    "jose nunez", "JOSÉ", "nú",       "zoë",    "user12",    "user1234",   "example", "shop.my",
    "0121",   "+60 12", "+6012100",    "555",   "8555001",   "7",          "zzqx",    "o'brien",
    "lim-tan", "100%",  "owner_",      "mana",  "sam sam",   "ram ana e",
    // One or two digits: every phone row is tested, densely ("6", "60") or sparsely ("88"), alone
    // or beside letters.
    "60",     "6",      "88",          "user1 5", "anita 88",
    // One or two digits test each contact's digit set; "1" and "10" also match the index (a job
    // title's "1" and "100") for contacts without a phone, "+60" and "8 5" add the trigram rows of
    // the whole text, and "+6" is too short for either.
    "1",      "10",     "+60",         "8 5",   "+6",
};

class ContactSearchOracle : public ::lumapost::testing::ContactsDbTest {
 protected:
  void SetUp() override { exec(kSeed); }

  struct Answer {
    std::vector<std::string> ids;
    std::int64_t total = 0;
    bool operator==(const Answer&) const = default;
  };

  // The straightforward SQL of the behaviour: live contacts by their index entry, archived and
  // trashed ones by every term in their names, any of them by a phone row holding the text or
  // its digits.
  Answer reference(const ContactQuery& q) {
    std::string where = "WHERE c.workspace_id = 'local'";
    const std::string view = q.lifecycle_state.value_or("all");
    if (view == "active") where += " AND c.archived_at IS NULL AND c.deleted_at IS NULL";
    if (view == "archived") where += " AND c.archived_at IS NOT NULL AND c.deleted_at IS NULL";
    if (view == "trash") where += " AND c.deleted_at IS NOT NULL";
    if (q.consent_state) where += " AND c.consent_state = ?1";
    if (q.country_calling_code) where += " AND c.country_code = ?2";
    if (q.source_id) where += " AND c.source_id = ?3";
    const auto terms = split_search_terms(q.search.value_or(""));
    std::string digits;
    for (const char ch : trim_text(q.search.value_or(""))) {
      if (ch >= '0' && ch <= '9') digits.push_back(ch);
    }
    auto patterns = nlohmann::json::array();
    for (const auto& term : terms) patterns.push_back(like_contains_pattern(term));
    if (!terms.empty()) {
      std::vector<std::string> any;
      if (view != "archived" && view != "trash") {
        any.push_back("c.id IN (SELECT entity_id FROM search_index WHERE search_index MATCH ?4 AND entity_type = 'contact')");
      }
      if (!digits.empty()) {
        any.push_back("c.id IN (SELECT contact_id FROM contact_identifiers WHERE identifier_type = 'phone' AND "
                      "(raw_value LIKE ?5 ESCAPE '\\' OR normalized_value LIKE ?5 ESCAPE '\\' OR normalized_value "
                      "LIKE ?6 ESCAPE '\\'))");
      }
      if (view != "active") {
        any.push_back("((c.archived_at IS NOT NULL OR c.deleted_at IS NOT NULL) AND NOT EXISTS (SELECT 1 FROM "
                      "json_each(?7) t WHERE (c.display_name || ' ' || c.first_name || ' ' || c.last_name || ' ' || "
                      "coalesce(c.email, '') || ' ' || coalesce(c.job_title, '')) NOT LIKE t.value ESCAPE '\\'))");
      }
      where += " AND (";
      for (std::size_t i = 0; i < any.size(); ++i) where += (i ? " OR " : "") + any[i];
      where += ")";
    }
    const std::string sort = q.sort.value_or("name_asc");
    const std::string order = sort == "name_asc" ? "ORDER BY c.display_name COLLATE NOCASE, c.id"
                                                 : "ORDER BY c.updated_at DESC, c.id";
    const auto bind = [&](db::Statement& s) {
      if (q.consent_state) s.bind(1, *q.consent_state);
      if (q.country_calling_code) s.bind(2, *q.country_calling_code);
      if (q.source_id) s.bind(3, *q.source_id);
      if (terms.empty()) return;
      if (view != "archived" && view != "trash") s.bind(4, fts_prefix_query(terms));
      if (!digits.empty()) {
        s.bind(5, like_contains_pattern(trim_text(q.search.value_or("")))).bind(6, like_contains_pattern(digits));
      }
      if (view != "active") s.bind(7, patterns.dump());
    };
    Answer answer;
    auto count = db_->prepare("SELECT count(*) FROM contacts c " + where);
    EXPECT_THAT(count, IsOk());
    bind(*count);
    EXPECT_THAT(count->step_row(), IsOk());
    answer.total = count->column_int64(0);
    answer.ids = ids("SELECT c.id FROM contacts c " + where + " " + order + " LIMIT ?8 OFFSET ?9", [&](db::Statement& s) {
      bind(s);
      s.bind(8, q.page_size).bind(9, (q.page - 1) * q.page_size);
    });
    return answer;
  }

  // The filter's own SQL with the plan forced, whatever list_contacts would choose.
  Answer with_plan(const ContactQuery& q, SearchPlan plan) {
    auto filter = ContactFilter::from_query(q);
    EXPECT_THAT(filter, IsOk());
    Answer answer;
    if (!filter) return answer;
    answer.ids = ids("SELECT c.id FROM contacts c " + filter->where(plan) + " " + filter->order_by() +
                         " LIMIT ?10 OFFSET ?11",
                     [&](db::Statement& s) {
                       filter->bind(s);
                       s.bind(10, q.page_size).bind(11, (q.page - 1) * q.page_size);
                     });
    auto count = db_->prepare("SELECT count(*) FROM contacts c " + filter->where(plan));
    EXPECT_THAT(count, IsOk());
    filter->bind(*count);
    EXPECT_THAT(count->step_row(), IsOk());
    answer.total = count->column_int64(0);
    return answer;
  }

  // The in-memory walk of a search the index alone decides, forced for both the total and the page.
  Answer walked(const ContactQuery& q, const ContactFilter& filter) {
    Answer answer;
    auto matches = IndexMatchSet::read(*db_, *filter.index_query());
    EXPECT_THAT(matches, IsOk());
    if (!matches) return answer;
    auto total = count_index_members(*db_, filter, *matches);
    EXPECT_THAT(total, IsOk());
    auto ids = page_of_index_members(*db_, filter, *matches, (q.page - 1) * q.page_size, q.page_size,
                                     std::numeric_limits<std::int64_t>::max());
    EXPECT_THAT(ids, IsOk());
    if (!total || !ids || !*ids) return answer;
    answer.total = *total;
    answer.ids = **ids;
    // A walk cut short gives up rather than hand back a short or shifted page.
    auto bounded = page_of_index_members(*db_, filter, *matches, (q.page - 1) * q.page_size, q.page_size, 30);
    EXPECT_THAT(bounded, IsOk());
    if (bounded && *bounded) {
      EXPECT_EQ(**bounded, answer.ids);
    }
    return answer;
  }

  Answer listed(const ContactQuery& q) {
    auto page = list_contacts(*db_, q);
    EXPECT_THAT(page, IsOk());
    Answer answer;
    if (!page) return answer;
    for (const auto& record : page->data) answer.ids.push_back(record.id);
    answer.total = page->total;
    return answer;
  }

  template <typename Bind>
  std::vector<std::string> ids(const std::string& sql, Bind bind) {
    std::vector<std::string> out;
    auto query = db_->prepare(sql);
    EXPECT_THAT(query, IsOk()) << sql;
    if (!query) return out;
    bind(*query);
    for (;;) {
      auto row = query->step();
      EXPECT_THAT(row, IsOk());
      if (!row || !*row) return out;
      out.push_back(query->column_text(0));
    }
  }

  static std::vector<ContactQuery> mix() {
    std::vector<ContactQuery> out;
    int n = 0;
    for (const char* search : kSearches) {
      for (const char* view : {"active", "archived", "trash", "all"}) {
        for (const char* sort : {"name_asc", "updated_desc"}) {
          {
            // The filters and the page turn with each query, so each search meets each of them.
            const int filters = n % 3;
            ContactQuery q;
            q.search = search;
            q.lifecycle_state = view;
            q.sort = sort;
            if (filters == 1) q.consent_state = "opted_in";
            if (filters == 2) {
              q.country_calling_code = "60";
              q.source_id = "source-manual";
            }
            q.page_size = 20;
            q.page = 1 + (n++ % 4) * 2;  // pages 1, 3, 5 and 7
            out.push_back(q);
          }
        }
      }
    }
    return out;
  }

  static std::string describe(const ContactQuery& q) {
    return "search '" + q.search.value_or("") + "' view " + q.lifecycle_state.value_or("") + " sort " +
           q.sort.value_or("") + " consent " + q.consent_state.value_or("-") + " code " +
           q.country_calling_code.value_or("-") + " page " + std::to_string(q.page);
  }
};

TEST_F(ContactSearchOracle, EveryPlanGivesTheReferencePageAndTotal) {
  std::size_t non_empty = 0;
  std::size_t walked_queries = 0;
  for (const auto& q : mix()) {
    SCOPED_TRACE(describe(q));
    const Answer expected = reference(q);
    if (!expected.ids.empty()) ++non_empty;
    EXPECT_EQ(listed(q), expected);
    EXPECT_EQ(with_plan(q, SearchPlan::kFromMatches), expected);
    EXPECT_EQ(with_plan(q, SearchPlan::kFromContacts), expected);
    EXPECT_EQ(with_plan(q, SearchPlan::kInOrder), expected);
    const auto filter = ContactFilter::from_query(q);
    ASSERT_THAT(filter, IsOk());
    if (filter->searches_index_alone()) {
      ++walked_queries;
      EXPECT_EQ(walked(q, *filter), expected);
    }
  }
  EXPECT_GT(walked_queries, 0U);
  // The mix must reach real pages, not only empty ones.
  EXPECT_GT(non_empty, mix().size() / 2);
}

TEST_F(ContactSearchOracle, DigitSearchesFollowPhoneEditsMovesAndRemovals) {
  // The digit sets are kept by the phone triggers: a changed text, a phone moved to another
  // contact, a removed phone and a new one must each leave the searches as the phone rows say.
  exec("UPDATE contact_identifiers SET normalized_value = '+4479' || substr(normalized_value, 6) WHERE id = 'p00001'");
  exec("UPDATE contact_identifiers SET raw_value = '(03) 77' WHERE id = 'p00002'");
  exec("UPDATE contact_identifiers SET contact_id = 'c00004' WHERE id = 'q00006'");
  exec("DELETE FROM contact_identifiers WHERE id IN ('p00003', 'q00012')");
  exec("UPDATE contact_identifiers SET identifier_type = 'email' WHERE id = 'p00007'");
  exec("INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, country_code, "
       "is_primary, created_at) VALUES ('n1', 'c00011', 'phone', '+44 7911', '+447911', '44', 1, 5)");
  for (const char* search : {"44", "79", "77", "03", "5", "+44", "9"}) {
    for (const char* view : {"active", "all"}) {
      ContactQuery q;
      q.search = search;
      q.lifecycle_state = view;
      q.page_size = 100;
      SCOPED_TRACE(std::string(search) + " " + view);
      const Answer expected = reference(q);
      EXPECT_EQ(listed(q), expected);
      EXPECT_EQ(with_plan(q, SearchPlan::kInOrder), expected);
    }
  }
}

TEST_F(ContactSearchOracle, LiveContactsOfAnotherWorkspaceNeverCount) {
  // A live contact of another workspace has an index entry too; the quick total of a plain active
  // search must not count it.
  exec("INSERT INTO contacts (id, workspace_id, first_name, last_name, display_name, created_at, updated_at) "
       "VALUES ('b1', 'branch', 'Ana', 'Lim', 'Ana Lim', 1, 1)");
  for (const char* search : {"ana", "a", "lim"}) {
    ContactQuery q;
    q.search = search;
    q.lifecycle_state = "active";
    SCOPED_TRACE(search);
    EXPECT_EQ(listed(q), reference(q));
  }
}

}  // namespace
}  // namespace lumapost::contacts
