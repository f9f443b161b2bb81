/*
 * Tests load_consent_dashboard, which returns the policy settings, a summary counted from contacts
 * and active suppression entries, and two paged lists. The two lists, consent records and
 * suppression entries, share one page number and size. SetUp seeds contacts in several states,
 * three consent records and four suppression entries. It then deletes contact 'gone', so the rows
 * that named it lose their contact.
 */
#include "application/consent/dashboard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/consent/consent_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;

// Takes any range of rows that have an id field and keeps their ids in order.
std::vector<std::string> ids_of(const auto& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

class ConsentDashboardRead : public ::lumapost::testing::ConsentTest {
 protected:
  // Besides 'c1', adds an archived, a trashed and a later-deleted contact. 's-lifted' has
  // removed_at set, so it is the one lifted entry; the other three differ in updated_at (30, 35,
  // 40).
  void SetUp() override {
    ConsentTest::SetUp();
    add_contact("archived", "5");
    add_contact("trashed", "NULL", "5");
    add_contact("gone");
    exec("UPDATE contacts SET consent_state = 'opted_in' WHERE id IN ('c1', 'archived', 'trashed');"
         "UPDATE contacts SET consent_state = 'opted_out' WHERE id = 'gone';"
         // r1 and r2 share a time: the larger id comes first.
         "INSERT INTO consent_records (id, contact_id, account_id, normalized_destination, state, source, "
         "recorded_at) VALUES ('r1', 'c1', 'account-1', '+60123456789', 'opted_in', 'manual', 20),"
         "('r2', 'gone', 'account-old', '+60100000002', 'opted_out', 'import', 20),"
         "('r0', NULL, 'account-1', '+60100000000', 'unknown', 'manual', 10);"
         "INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, created_at, "
         "removed_at, contact_id, updated_at) VALUES "
         "('s-lifted', 'account-1', '+60100000009', 'opt_out', 'manual', 1, 90, NULL, 90),"
         "('s-old', 'account-1', '+60100000001', 'do_not_contact', 'manual', 1, NULL, 'gone', 30),"
         "('s-new', 'account-old', '+60100000002', 'hard_failure', 'transport_failure', 1, NULL, NULL, 40),"
         "('s-optout', 'account-1', '+60123456789', 'opt_out', 'manual', 1, NULL, 'c1', 35);"
         "DELETE FROM contacts WHERE id = 'gone';");
  }
  Result<ConsentDashboard> load(std::uint32_t page, std::uint32_t page_size, bool include_removed) {
    return load_consent_dashboard(database(), {page, page_size, include_removed});
  }
};

// opted_in is 2 because 'c1' and the archived contact count, the trashed one does not, and 'gone'
// no longer exists. The three active entries cover one of each reason, and 's-lifted' is left out
// under either filter. Records run newest first, and the tie at 20 is broken by the larger id: r2,
// r1, r0.
TEST_F(ConsentDashboardRead, CountsLiveContactsAndActiveEntriesWhateverTheFilter) {
  for (const bool include_removed : {false, true}) {
    SCOPED_TRACE(include_removed);
    const auto dashboard = load(1, 50, include_removed);
    ASSERT_THAT(dashboard, IsOk());
    EXPECT_EQ(dashboard->settings.unknown_consent_policy, "exclude");
    EXPECT_EQ(dashboard->summary, (ConsentSummary{.unknown = 0,
                                                  .opted_in = 2,
                                                  .opted_out = 0,
                                                  .active_suppressions = 3,
                                                  .opt_out_suppressions = 1,
                                                  .do_not_contact_suppressions = 1,
                                                  .hard_failure_suppressions = 1}));
    EXPECT_EQ(dashboard->total_consent_records, 3);
    EXPECT_EQ(ids_of(dashboard->consent_records), (std::vector<std::string>{"r2", "r1", "r0"}));
    EXPECT_EQ(dashboard->page, 1u);
    EXPECT_EQ(dashboard->page_size, 50u);
  }
}

// Active entries come newest update first (40, 35, 30). The lifted entry appears only when asked
// for, and then after them even though it was updated at 90. The total counts it only in that
// case.
TEST_F(ConsentDashboardRead, LiftedEntriesShowOnlyWhenAskedAndAfterTheActiveOnes) {
  const auto active = load(1, 50, false);
  ASSERT_THAT(active, IsOk());
  EXPECT_EQ(ids_of(active->suppressions), (std::vector<std::string>{"s-new", "s-optout", "s-old"}));
  EXPECT_EQ(active->total_suppressions, 3);

  const auto all = load(1, 50, true);
  ASSERT_THAT(all, IsOk());
  EXPECT_EQ(ids_of(all->suppressions), (std::vector<std::string>{"s-new", "s-optout", "s-old", "s-lifted"}));
  EXPECT_EQ(all->total_suppressions, 4);
}

// r2 is still listed, with its contact fields empty and its account name filled. 's-old' also
// named 'gone' and comes back without a contact.
TEST_F(ConsentDashboardRead, RowsWhoseContactIsGoneKeepTheirPlaceWithoutAContact) {
  const auto dashboard = load(1, 50, false);
  ASSERT_THAT(dashboard, IsOk());
  const ConsentRecord& record = dashboard->consent_records.front();
  EXPECT_EQ(record.id, "r2");
  EXPECT_EQ(record.contact_id, std::nullopt);
  EXPECT_EQ(record.contact_name, std::nullopt);
  EXPECT_EQ(record.account_name, "Account account-old");
  const SuppressionEntry& entry = dashboard->suppressions.back();
  EXPECT_EQ(entry.id, "s-old");
  EXPECT_EQ(entry.contact_id, std::nullopt);
  EXPECT_EQ(entry.contact_name, std::nullopt);
}

// Page 2 of size 2 gives the third record and the third and fourth entries. A page near the top of
// uint32 with size 100 lies far past every row, so both lists are empty while the totals stay 3
// and 4.
TEST_F(ConsentDashboardRead, PagesBothListsWithOnePageNumber) {
  const auto second = load(2, 2, true);
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(ids_of(second->consent_records), std::vector<std::string>{"r0"});
  EXPECT_EQ(ids_of(second->suppressions), (std::vector<std::string>{"s-old", "s-lifted"}));

  const auto beyond = load(4'000'000'000u, 100, true);
  ASSERT_THAT(beyond, IsOk());
  EXPECT_TRUE(beyond->consent_records.empty());
  EXPECT_TRUE(beyond->suppressions.empty());
  EXPECT_EQ(beyond->total_consent_records, 3);
  EXPECT_EQ(beyond->total_suppressions, 4);
}

// Page must be at least 1 and size 1 to 100. Every breach gives the same error, and a size of
// exactly 100 is accepted.
TEST_F(ConsentDashboardRead, RefusesPagesOutsideTheBounds) {
  struct Case {
    std::uint32_t page;
    std::uint32_t page_size;
  };
  for (const Case c : {Case{0, 50}, Case{1, 0}, Case{1, 101}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.page_size));
    EXPECT_THAT(load(c.page, c.page_size, false), IsError(ErrorKind::kValidation, kConsentPageInvalid));
  }
  EXPECT_THAT(load(1, 100, false), IsOk());
}

// Unlike the policy save, which recreates the row, loading refuses with a database error when the
// settings row is missing.
TEST_F(ConsentDashboardRead, AMissingSettingsRowIsADatabaseError) {
  exec("DELETE FROM consent_settings");
  EXPECT_THAT(load(1, 50, false), ::lumapost::testing::IsErrorKind(ErrorKind::kDatabase));
}

}  // namespace
}  // namespace lumapost::consent
