/*
 * Tests the contact lifecycle steps (archive, trash, restore, permanent delete and bulk actions)
 * against the migrated database. Each step is checked by its returned record or count, by the
 * contact ids left in search_index, and by the audit event types in write order. Archive, trash,
 * delete and bulk trash are refused without confirmation, while restore passes with the flag
 * false. Seeded rows from campaigns, deals, lead events and merge history make a contact
 * undeletable.
 */
#include "application/contacts/lifecycle.h"

#include <gtest/gtest.h>

#include "application/contacts/contacts_test_support.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::contact_input;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::seed_account_sql;
using ::lumapost::testing::seed_campaign_sql;
using ::lumapost::testing::seed_conversation_sql;
using ::lumapost::testing::seed_deal_sql;
using ::lumapost::testing::seed_inbound_lead_event_sql;
using ::lumapost::testing::seed_recipient_sql;

class ContactsLifecycle : public ::lumapost::testing::ContactsDbTest {};

// Only active contacts stay indexed: archived and trashed contacts leave the index, and restore
// puts them back.
TEST_F(ContactsLifecycle, SearchIndexHoldsExactlyTheLiveContactsAfterEachStep) {
  const auto ana = create(contact_input("Ana", "Lim")).id;
  const auto ben = create(contact_input("Ben", "Ong")).id;
  EXPECT_EQ(indexed_ids(), (std::set<std::string>{ana, ben}));

  // A refused unconfirmed step changes nothing; the audit list at the end holds no event for it.
  EXPECT_THAT(archive_contact(*db_, {ana, false}, clock_), IsError(ErrorKind::kValidation, kConfirmationRequired));
  const auto archived = archive_contact(*db_, {ana, true}, clock_);
  ASSERT_THAT(archived, IsOk());
  EXPECT_EQ(archived->lifecycle_state, "archived");
  EXPECT_EQ(indexed_ids(), std::set<std::string>{ben});

  EXPECT_THAT(trash_contact(*db_, {ben, false}, clock_), IsError(ErrorKind::kValidation, kConfirmationRequired));
  ASSERT_THAT(trash_contact(*db_, {ben, true}, clock_), IsOk());
  EXPECT_EQ(indexed_ids(), std::set<std::string>{});

  // Restore brings an archived contact back to active, and the flag false is accepted.
  const auto restored = restore_contact(*db_, {ana, false}, clock_);
  ASSERT_THAT(restored, IsOk());
  EXPECT_EQ(restored->lifecycle_state, "active");
  EXPECT_EQ(indexed_ids(), std::set<std::string>{ana});

  EXPECT_THAT(permanently_delete_contact(*db_, {ben, false}, clock_),
              IsError(ErrorKind::kValidation, kConfirmationRequired));
  ASSERT_THAT(permanently_delete_contact(*db_, {ben, true}, clock_), IsOk());
  // A second delete of the same id finds no row.
  EXPECT_THAT(permanently_delete_contact(*db_, {ben, true}, clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(indexed_ids(), std::set<std::string>{ana});
  EXPECT_EQ(audit_types(), (std::vector<std::string>{"contact.created", "contact.created", "contact.archived",
                                                     "contact.trashed", "contact.restored",
                                                     "contact.permanently_deleted"}));
}

// Ana is already active, so restore returns her unchanged. A write would stamp the clock, which
// create moved 1000 ms past her updated_at, so equal times prove nothing was rewritten. The one
// audit event is her creation.
TEST_F(ContactsLifecycle, RepeatingTheCurrentStateWritesNothing) {
  const auto ana = create(contact_input("Ana", "Lim"));
  const auto again = restore_contact(*db_, {ana.id, false}, clock_);
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(again->updated_at, ana.updated_at);
  EXPECT_EQ(audit_types().size(), 1u);
}

TEST_F(ContactsLifecycle, MergedContactCannotBeRestored) {
  const auto target = create(contact_input("Ana", "Lim")).id;
  const auto source = create(contact_input("Ana", "L")).id;
  // Marks the source as merged, archived and trashed directly in SQL, the state a merge leaves
  // behind.
  exec("UPDATE contacts SET merged_into_contact_id = '" + target + "', archived_at = 1, deleted_at = 1 WHERE id = '" +
       source + "'");
  EXPECT_THAT(restore_contact(*db_, {source, false}, clock_), IsError(ErrorKind::kConflict, kMergedCannotRestore));
  // Archiving a merged contact is refused with the same detail as restoring it.
  EXPECT_THAT(archive_contact(*db_, {source, true}, clock_), IsError(ErrorKind::kConflict, kMergedCannotRestore));
  EXPECT_EQ(indexed_ids(), std::set<std::string>{target});
}

// Each case seeds one row that points at a fresh contact, and then checks that both the single
// delete and the bulk delete leave that contact in place.
TEST_F(ContactsLifecycle, PermanentDeletionOfAContactKeptForHistoryIsAConflict) {
  struct Case {
    std::string keep_sql;  // $ stands for the contact id
    const char* detail;
  };
  // Seeded once, because the recipient case refers to campaign k1 and every case needs the
  // account.
  exec(seed_account_sql() + seed_campaign_sql("k1", "completed"));
  // The merge-history case finds its source contact by the first name 'Other'. That contact is
  // created before the loop, so the subquery finds it in every run.
  const Case cases[] = {
      {seed_recipient_sql("r1", "k1", "sent", "$"), kKeptByCampaign},
      {seed_deal_sql("d1", "$"), kKeptByDeals},
      {seed_conversation_sql("v1", "$") + seed_inbound_lead_event_sql("l1", "$", "v1"), kKeptByLeadEvents},
      {"INSERT INTO contact_merge_history(id, workspace_id, target_contact_id, source_contact_id, occurred_at) "
       "VALUES ('m1', 'local', '$', (SELECT id FROM contacts WHERE first_name = 'Other'), 0)",
       kKeptByMerge},
  };
  const auto other = create(contact_input("Other", "One")).id;
  for (const auto& c : cases) {
    const auto id = create(contact_input("Kept", "Contact")).id;
    std::string sql = c.keep_sql;
    // Replaces every '$' with the id, searching again from the start each time. For example
    // "VALUES ('m1', 'local', '$', ...)" gets the new contact's id in place of the '$'.
    for (auto at = sql.find('$'); at != std::string::npos; at = sql.find('$')) sql.replace(at, 1, id);
    exec(sql);
    EXPECT_THAT(permanently_delete_contact(*db_, {id, true}, clock_), IsError(ErrorKind::kConflict, c.detail));
    // Bulk delete does not fail on a kept contact. It skips it and reports 0 affected.
    const auto bulk = bulk_contact_action(*db_, {{id}, "delete", true}, clock_);
    ASSERT_THAT(bulk, IsOk());
    EXPECT_EQ(bulk->affected, 0u);
  }
  // Five contacts remain: Other plus the four kept contacts, one per case.
  EXPECT_EQ(column("SELECT count(*) FROM contacts"), std::vector<std::string>{"5"});
}

TEST_F(ContactsLifecycle, BulkActionCountsOnlyTheContactsItChanged) {
  const auto a = create(contact_input("A", "A")).id;
  const auto b = create(contact_input("B", "B")).id;
  const auto c = create(contact_input("C", "C")).id;
  ASSERT_THAT(archive_contact(*db_, {a, true}, clock_), IsOk());
  // a is already archived and "unknown-id" matches nothing, so only b changes and affected is 1.
  const auto archived = bulk_contact_action(*db_, {{a, b, "unknown-id"}, "archive", true}, clock_);
  ASSERT_THAT(archived, IsOk());
  EXPECT_EQ(archived->affected, 1u);
  EXPECT_EQ(indexed_ids(), std::set<std::string>{c});
  // c is already active, so only a and b count and affected is 2.
  const auto restored = bulk_contact_action(*db_, {{a, b, c}, "restore", false}, clock_);
  ASSERT_THAT(restored, IsOk());
  EXPECT_EQ(restored->affected, 2u);
  EXPECT_EQ(indexed_ids(), (std::set<std::string>{a, b, c}));
  EXPECT_EQ(column("SELECT count(*) FROM audit_events WHERE event_type LIKE 'contact.bulk_%'"),
            std::vector<std::string>{"3"});

  EXPECT_THAT(bulk_contact_action(*db_, {{a}, "trash", false}, clock_),
              IsError(ErrorKind::kValidation, kConfirmationRequired));
  EXPECT_THAT(bulk_contact_action(*db_, {{a}, "merge", true}, clock_),
              IsError(ErrorKind::kValidation, "unsupported bulk action"));
  EXPECT_THAT(bulk_contact_action(*db_, {std::vector<std::string>(501, a), "trash", true}, clock_),
              IsError(ErrorKind::kValidation, "too many contacts"));
  const auto trashed = bulk_contact_action(*db_, {std::vector<std::string>(500, a), "trash", true}, clock_);
  ASSERT_THAT(trashed, IsOk());
  EXPECT_EQ(trashed->affected, 1u);
}

}  // namespace
}  // namespace lumapost::contacts
