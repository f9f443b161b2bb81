/*
 * Tests list_duplicate_pairs, which pages through pairs of live contacts in one workspace that
 * share an e-mail (trimmed, ASCII case ignored) or a normalized phone identifier. A fixture seeds
 * one small database that covers each rule, and the tests check the order, the candidate details,
 * paging and the page limits. A second group checks the internal page and count SQL against
 * kLiteralPairs, a plain all-pairs query, on random databases. It also reads SQLite query plans to
 * confirm that partner contacts are found by index seeks.
 */
#include "application/imports/duplicate_pairs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "application/imports/internal/duplicate_pair_sql.h"
#include "support/expected_matchers.h"
#include "support/query_plan.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using lumapost::testing::query_plan;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// email_sql is pasted in as an SQL expression, so callers pass NULL or a quoted literal.
// extra_columns and extra_values must each begin with a comma. Every contact goes into workspace
// local with the name "Name <id>".
std::string contact_sql(const std::string& id, const std::string& email_sql, const std::string& extra_columns = "",
                        const std::string& extra_values = "") {
  return "INSERT INTO contacts (id,workspace_id,display_name,email,created_at,updated_at" + extra_columns +
         ") VALUES ('" + id + "','local','Name " + id + "'," + email_sql + ",1,1" + extra_values + ");";
}

// normalized is the value pairs are matched on, and raw is what the listing shows. primary and
// created_at decide which phone is shown.
std::string phone_sql(const std::string& id, const std::string& contact, const std::string& raw,
                      const std::string& normalized, int primary, int created_at,
                      const std::string& type = "phone") {
  return "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
         "created_at) VALUES ('" + id + "','" + contact + "','" + type + "','" + raw + "','" + normalized + "'," +
         std::to_string(primary) + "," + std::to_string(created_at) + ");";
}

using PairKey = std::tuple<std::string, std::string, std::string, std::string>;

// Reduces each pair to its identity type, shown identity and ids, so whole orderings can be
// compared at once.
std::vector<PairKey> keys_of(const DuplicatePairPage& page) {
  std::vector<PairKey> keys;
  for (const DuplicatePair& p : page.data) keys.emplace_back(p.identity_type, p.identity_display, p.first.id, p.second.id);
  return keys;
}

// Every rule of the pair list in one small database: three contacts sharing a phone, a pair
// sharing both phone and e-mail, e-mails differing in spaces and ASCII case, blank and non-ASCII
// e-mails, and trashed, merged, archived and foreign contacts.
class DuplicatePairs : public lumapost::testing::TestAppFixture {
 protected:
  DuplicatePairs() {
    exec("INSERT INTO workspaces (id,name,created_at,updated_at) VALUES ('other','Other',1,1);");
    exec(contact_sql("p1", "NULL") + contact_sql("p2", "NULL") + contact_sql("p3", "NULL"));
    // All three p contacts share +60111. p1's shown phone is its primary 011-1, not its older
    // +60999 entry. p2 has no primary, so its oldest phone 0111 (created at 2) is shown, not 0888.
    exec(phone_sql("i-p1-old", "p1", "0999", "+60999", 0, 1) + phone_sql("i-p1", "p1", "011-1", "+60111", 1, 5) +
         phone_sql("i-p2", "p2", "0111", "+60111", 0, 2) + phone_sql("i-p2-new", "p2", "0888", "+60888", 0, 3) +
         phone_sql("i-p3", "p3", "+60 111", "+60111", 1, 4));
    // b1 and b2 share an e-mail up to case and also a phone. They must appear once, as a phone
    // pair.
    exec(contact_sql("b1", "'both@x.com'", ",company", ",'Acme'") + contact_sql("b2", "'BOTH@x.com'"));
    exec(phone_sql("i-b1", "b1", "+60222", "+60222", 1, 1) + phone_sql("i-b2", "b2", "0222", "+60222", 1, 1));
    exec(contact_sql("e1", "' Ann@Example.COM '") + contact_sql("e2", "'ann@example.com'"));
    // These differ only in the case of a non-ASCII letter. SQLite's lower() folds ASCII only, so
    // they form no pair.
    exec(contact_sql("n1", "'émile@x.com'") + contact_sql("n2", "'Émile@x.com'"));
    // Blank and space-only e-mails match one another after trimming but must still form no pair.
    exec(contact_sql("s1", "''") + contact_sql("s2", "'   '") + contact_sql("s3", "''"));
    // Archiving does not hide a contact: a1 still pairs with a2.
    exec(contact_sql("a1", "'zed@x.com'", ",archived_at", ",9") + contact_sql("a2", "'zed@x.com'"));
    // Left out: in the trash, merged, of another workspace, or sharing only a non-phone identifier.
    exec(contact_sql("t1", "'ann@example.com'", ",archived_at,deleted_at", ",9,9"));
    // m1 is merged and trashed, and its phone below would otherwise pair it with the p contacts.
    exec(contact_sql("m1", "'zed@x.com'", ",merged_into_contact_id,deleted_at", ",'a2',9"));
    exec(phone_sql("i-m1", "m1", "0111", "+60111", 1, 1));
    exec("INSERT INTO contacts (id,workspace_id,display_name,email,created_at,updated_at) "
         "VALUES ('w1','other','Foreign','ann@example.com',1,1);");
    // x1's telegram identifier has the same normalized value as the p phones, but only phone
    // identifiers count.
    exec(contact_sql("x1", "NULL") + phone_sql("i-x1", "x1", "p1", "+60111", 1, 1, "telegram"));
    exec("INSERT INTO tags (id,workspace_id,name,created_at) VALUES ('t-vip','local','VIP',1),('t-lead','local','Lead',1);"
         "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('p1','t-vip',1),('p1','t-lead',2);");
  }

  Database& database() { return *state_.db; }
};

TEST_F(DuplicatePairs, ListsEmailPairsFirstThenPhonePairsByDisplayAndIds) {
  auto page = list_duplicate_pairs(database(), 1, 50);
  ASSERT_THAT(page, IsOk());
  // total counts pairs, not contacts: two e-mail pairs and four phone pairs.
  EXPECT_EQ(page->total, 6);
  // Type sorts email before phone. Within a type the order is by shown identity, then the first
  // id, then the second.
  EXPECT_THAT(keys_of(*page), ElementsAre(PairKey{"email", "ann@example.com", "e1", "e2"},
                                          PairKey{"email", "zed@x.com", "a1", "a2"},
                                          PairKey{"phone", "+60222", "b1", "b2"},  // e-mail shared too
                                          PairKey{"phone", "011-1", "p1", "p2"},   // p1's primary phone
                                          PairKey{"phone", "011-1", "p1", "p3"},
                                          PairKey{"phone", "0111", "p2", "p3"}));  // p2's oldest phone
}

TEST_F(DuplicatePairs, CandidatesCarryPrimaryOrOldestPhoneEmailCompanyAndTags) {
  auto page = list_duplicate_pairs(database(), 1, 50);
  ASSERT_THAT(page, IsOk());
  ASSERT_EQ(page->data.size(), 6u);
  const DuplicatePair& email = page->data[0];
  EXPECT_EQ(email.first.id, "e1");
  EXPECT_EQ(email.first.display_name, "Name e1");
  EXPECT_EQ(email.first.email, " Ann@Example.COM ");  // as stored
  EXPECT_EQ(email.first.phone, std::nullopt);
  EXPECT_EQ(email.first.company, std::nullopt);
  EXPECT_TRUE(email.first.tags.empty());
  // The third pair is b1 and b2, and company comes from b1's row.
  EXPECT_EQ(page->data[2].first.company, "Acme");
  const DuplicatePair& phone = page->data[3];
  EXPECT_EQ(phone.first.phone, "011-1");
  // Tags come through whatever their insertion order.
  EXPECT_THAT(phone.first.tags, UnorderedElementsAre("VIP", "Lead"));
  EXPECT_EQ(phone.second.phone, "0111");
}

TEST_F(DuplicatePairs, PagesKeepTheTotalAndEchoTheRequest) {
  struct Case {
    std::int64_t page;
    std::int64_t page_size;
    std::vector<std::string> firsts;
  };
  // Six pairs by four: page 2 holds pairs 5 and 6, both p pairs, and page 3 is empty yet still
  // succeeds. With a size of 1, page 4 is the fourth pair, p1 with p2.
  const Case cases[] = {{1, 4, {"e1", "a1", "b1", "p1"}}, {2, 4, {"p1", "p2"}}, {3, 4, {}}, {4, 1, {"p1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.page_size));
    auto page = list_duplicate_pairs(database(), c.page, c.page_size);
    ASSERT_THAT(page, IsOk());
    std::vector<std::string> firsts;
    for (const DuplicatePair& p : page->data) firsts.push_back(p.first.id);
    EXPECT_EQ(firsts, c.firsts);
    EXPECT_EQ(page->total, 6);
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->page_size, c.page_size);
  }
}

TEST_F(DuplicatePairs, RefusesPagesOutOfRange) {
  // Pages start at 1 and sizes run from 1 to 50. The check after the loop shows that 50 itself is
  // accepted.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 25}, {-1, 25}, {1, 0}, {1, 51}, {1, -5}};
  for (const auto& [page, size] : cases) {
    EXPECT_THAT(list_duplicate_pairs(database(), page, size), IsError(ErrorKind::kValidation, kInvalidDuplicatePage))
        << page << "/" << size;
  }
  EXPECT_THAT(list_duplicate_pairs(database(), 1, 50), IsOk());
}

TEST_F(DuplicatePairs, MergingOrTrashingAContactDropsItsPairs) {
  // b2 gets merged_into_contact_id without a deleted_at, which shows that either column alone
  // drops a contact from every pair.
  exec("UPDATE contacts SET deleted_at=10 WHERE id='p3'; UPDATE contacts SET merged_into_contact_id='b1' WHERE id='b2'");
  auto page = list_duplicate_pairs(database(), 1, 50);
  ASSERT_THAT(page, IsOk());
  EXPECT_THAT(keys_of(*page), ElementsAre(PairKey{"email", "ann@example.com", "e1", "e2"},
                                          PairKey{"email", "zed@x.com", "a1", "a2"},
                                          PairKey{"phone", "011-1", "p1", "p2"}));
}

// The pair rule as first worded: every contact tested against every one of higher id. The
// listing must give exactly its rows in exactly its order.
constexpr char kLiteralPairs[] =
    "SELECT first_id,second_id,identity_type,identity_display FROM ("
    "SELECT a.id AS first_id,b.id AS second_id,"
    "CASE WHEN EXISTS (SELECT 1 FROM contact_identifiers ia JOIN contact_identifiers ib "
    "ON ib.identifier_type=ia.identifier_type AND ib.normalized_value=ia.normalized_value "
    "WHERE ia.contact_id=a.id AND ia.identifier_type='phone' AND ib.contact_id=b.id) "
    "THEN 'phone' ELSE 'email' END AS identity_type,"
    "CASE WHEN EXISTS (SELECT 1 FROM contact_identifiers ia JOIN contact_identifiers ib "
    "ON ib.identifier_type=ia.identifier_type AND ib.normalized_value=ia.normalized_value "
    "WHERE ia.contact_id=a.id AND ia.identifier_type='phone' AND ib.contact_id=b.id) "
    "THEN coalesce((SELECT i.raw_value FROM contact_identifiers i WHERE i.contact_id=a.id "
    "AND i.identifier_type='phone' ORDER BY i.is_primary DESC,i.created_at LIMIT 1),'') "
    "ELSE lower(trim(a.email)) END AS identity_display "
    "FROM contacts a JOIN contacts b ON a.id<b.id AND a.workspace_id=b.workspace_id "
    "WHERE a.workspace_id='local' AND a.deleted_at IS NULL AND a.merged_into_contact_id IS NULL "
    "AND b.deleted_at IS NULL AND b.merged_into_contact_id IS NULL "
    "AND ((a.email IS NOT NULL AND trim(a.email)<>'' AND lower(trim(a.email))=lower(trim(b.email))) "
    "OR EXISTS (SELECT 1 FROM contact_identifiers ia JOIN contact_identifiers ib "
    "ON ib.identifier_type=ia.identifier_type AND ib.normalized_value=ia.normalized_value "
    "WHERE ia.contact_id=a.id AND ia.identifier_type='phone' AND ib.contact_id=b.id))"
    ") ORDER BY identity_type,identity_display,first_id,second_id";

std::vector<PairKey> pair_rows(db::Connection& db, std::string_view sql, bool paged) {
  // When paged is false, sql is run with no bound parameters. When it is true, parameters 1 and 2
  // are set to LIMIT -1 and offset 0, so the paged query returns its full list.
  auto stmt = db.prepare(sql);
  EXPECT_THAT(stmt, IsOk());
  if (!stmt) return {};
  if (paged) stmt->bind(1, std::int64_t{-1}).bind(2, std::int64_t{0});  // LIMIT -1: every row
  std::vector<PairKey> rows;
  for (;;) {
    auto row = stmt->step();
    EXPECT_THAT(row, IsOk());
    if (!row || !*row) return rows;
    // Columns 0 to 3 are first id, second id, type and shown identity. They are reordered into
    // PairKey's order.
    rows.emplace_back(stmt->column_text(2), stmt->column_text(3), stmt->column_text(0), stmt->column_text(1));
  }
}

// A random database of 40 contacts drawn from small pools, so that e-mails, phones, lifecycles
// and workspaces collide often. Ids are unpadded ("c10" sorts before "c9").
void seed_random_contacts(lumapost::testing::TestApp& app, unsigned seed) {
  std::mt19937 rng(seed);
  // Each entry is an SQL expression: NULL, blanks, spaces around the address, ASCII and non-ASCII
  // case, and a leading tab. SQLite's trim() removes spaces only, so the tab probes the whitespace
  // rule.
  const std::vector<std::string> emails = {"NULL",          "''",           "'  '",        "'a@x.com'", "' A@X.com '",
                                           "'a@x.com  '",   "'B@x.com'",    "'b@x.com'",   "'é@x.com'", "'É@x.com'",
                                           "char(9)||'a@x.com'", "'c@x.com'"};
  const std::vector<std::string> numbers = {"+601", "+602", "+603", "+604", "+605"};
  // Three in four identifiers are phones, so non-phone identifiers often share a phone's
  // normalized value.
  const std::vector<std::string> types = {"phone", "phone", "phone", "telegram"};
  // Draws uniformly from 0 to n-1 from the shared generator, so each seed gives one fixed
  // database.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // Clears the previous seed's rows. The 'other' workspace row is kept for every seed.
  std::string sql = "DELETE FROM contact_identifiers; DELETE FROM contacts;";
  int created = 0;
  for (int c = 0; c < 40; ++c) {
    const std::string id = "c" + std::to_string(c);
    const std::size_t life = pick(10);  // 0-1 trash, 2-3 archived, 4 merged into c0, 9 another workspace
    const std::string& email = emails[pick(emails.size())];
    sql += "INSERT INTO contacts (id,workspace_id,display_name,email,created_at,updated_at,archived_at,deleted_at,"
           "merged_into_contact_id) VALUES ('" + id + "','" + (life == 9 ? "other" : "local") + "','N'," + email +
           ",1,1," + (life == 2 || life == 3 ? "5" : "NULL") + "," +
           (life <= 1 || life == 4 ? "5" : "NULL") + "," + (life == 4 && c > 0 ? "'c0'" : "NULL") + ");";
    const std::size_t phones = pick(4);
    for (std::size_t p = 0; p < phones; ++p) {
      // created gives identifier ids that are unique across contacts and creation times that
      // increase, so "oldest" is never tied.
      ++created;
      const std::string number = numbers[pick(numbers.size())];
      // Raw values vary apart from the normalized number, so a wrong choice of the shown phone
      // changes the display and fails the comparison.
      const std::string raw = "raw" + std::to_string(pick(9)) + number;
      const int primary = static_cast<int>(pick(2));
      const std::string& type = types[pick(types.size())];
      sql += phone_sql("i" + std::to_string(created), id, raw, number, primary, created, type);
    }
  }
  app.exec(sql);
}

TEST(DuplicatePairQuery, MatchesTheAllPairsRuleOnRandomDatabases) {
  lumapost::testing::TestApp app;
  app.exec("INSERT INTO workspaces (id,name,created_at,updated_at) VALUES ('other','Other',1,1);");
  std::size_t pairs_seen = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    seed_random_contacts(app, seed);
    // The connection is locked once per seed and held through both queries and the count.
    auto db = app.state->db->lock();
    const std::vector<PairKey> literal = pair_rows(*db, kLiteralPairs, false);
    // The paged query, run with no limit, must return the same rows in the same order as the
    // literal rule.
    EXPECT_EQ(pair_rows(*db, internal::kDuplicatePairPage, true), literal);
    auto count = db->prepare(internal::kCountDuplicatePairs);
    ASSERT_THAT(count, IsOk());
    ASSERT_THAT(count->step_row(), IsOk());
    // The count query must agree with the number of literal rows.
    EXPECT_EQ(count->column_int64(0), static_cast<std::int64_t>(literal.size()));
    pairs_seen += literal.size();
  }
  EXPECT_GT(pairs_seen, 300u);  // the pools collide enough for the comparison to mean something
}

// Each contact's partner is found by an index seek, never by scanning contacts or identifiers
// once per contact: the only scans left are of the pairs themselves (the phone arm's
// de-duplicated pairs, the wrapped pair query).
TEST(DuplicatePairQuery, SeeksTheSecondContactThroughItsIndexes) {
  lumapost::testing::TestApp app;
  auto db = app.state->db->lock();
  // Each query comes with its number of parameters: the count query takes none, and the page query
  // takes a limit and an offset.
  for (const auto& [sql, parameters] : {std::pair{internal::kCountDuplicatePairs, 0},
                                        std::pair{internal::kDuplicatePairPage, 2}}) {
    // Gets SQLite's plan for sql, with that many parameters, as lines of text.
    const std::string plan = query_plan(*db, sql, parameters);
    SCOPED_TRACE(plan);
    // The second phone identifier is found by normalized value with a higher contact id, which
    // also keeps each pair to one direction.
    EXPECT_THAT(plan, HasSubstr("SEARCH ib USING INDEX idx_contact_identifiers_normalized_contact "
                                "(normalized_value=? AND contact_id>?)"));
    // The second contact of an e-mail pair is found through an expression index on workspace,
    // e-mail, lifecycle columns and a higher id.
    EXPECT_THAT(plan, HasSubstr("SEARCH b USING INDEX idx_contacts_duplicate_email (workspace_id=? AND <expr>=? "
                                "AND deleted_at=? AND merged_into_contact_id=? AND id>?)"));
    // Looking up the shown phone of a contact goes through the same identifier index by exact
    // contact.
    EXPECT_THAT(plan, HasSubstr("SEARCH sb USING INDEX idx_contact_identifiers_normalized_contact "
                                "(normalized_value=? AND contact_id=?)"));
    std::istringstream lines(plan);
    for (std::string line; std::getline(lines, line);) {
      // Any full scan must be of p or of a subquery. A scan of contacts or identifiers per contact
      // fails here.
      if (line.starts_with("SCAN ")) {
        EXPECT_TRUE(line == "SCAN p" || line.starts_with("SCAN (subquery-")) << line;
      }
    }
  }
}

}  // namespace
}  // namespace lumapost::imports
