/*
 * Tests how contacts are added to and removed from a tag and how the tag's members are listed,
 * through change_collection_membership and list_collection_contacts with CollectionKind::kTag.
 * SetUp creates one tag whose id every helper uses; that save writes the first audit row. Each
 * membership change advances the clock by 1000 ms afterwards. The tests cover which contacts count
 * toward "affected", the order of input checks, rollback of a failed change, and the listing's
 * sort, phone choice, search and paging.
 */
#include "application/collections/membership.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/collections/collection_rules.h"
#include "application/collections/collections_test_support.h"
#include "application/collections/tags.h"
#include "support/expected_matchers.h"

namespace lumapost::collections {
namespace {

using ::lumapost::testing::AuditRow;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::IsOkAndHolds;
using ::testing::Field;

class TagMembership : public ::lumapost::testing::CollectionsDbTest {
 protected:
  // The clock moves on so that the first membership change gets a later time than the tag's
  // creation.
  void SetUp() override {
    auto tag = save_tag_record(*db_, {.id = {}, .name = "VIP", .color = "#16a34a", .category = {}}, clock_);
    ASSERT_THAT(tag, IsOk());
    tag_ = tag->id;
    clock_.advance(1000);
  }

  // action defaults to "add" and confirmed to true.
  Result<MembershipChangeResult> change(std::vector<std::string> ids, std::string action = "add",
                                        bool confirmed = true) {
    auto result = change_collection_membership(*db_, CollectionKind::kTag,
                                               {tag_, std::move(ids), std::move(action), confirmed}, clock_);
    clock_.advance(1000);
    return result;
  }

  // Reads contact_tags directly, so it also shows rows of trashed contacts that the listing hides.
  std::vector<std::string> members() {
    return column("SELECT contact_id FROM contact_tags WHERE tag_id = '" + tag_ + "' ORDER BY contact_id");
  }

  Result<CollectionPage<CollectionContact>> list(std::string search, std::int64_t page = 1,
                                                 std::int64_t page_size = 25) {
    return list_collection_contacts(*db_, CollectionKind::kTag, {tag_, std::move(search), page, page_size});
  }

  std::string tag_;
};

// Matches a successful result whose affected field equals n.
auto Affected(std::uint64_t n) { return IsOkAndHolds(Field(&MembershipChangeResult::affected, n)); }

TEST_F(TagMembership, AddCountsOnlyNewMembershipsOfLiveContactsAndAuditsEveryCall) {
  add_contact("c1", "One");
  add_contact("c2", "Two");
  const std::int64_t first = clock_.now_ms();
  // The duplicate c2 and the unknown "nope" are not counted: 4 ids give 2.
  EXPECT_THAT(change({"c1", "c2", "c2", "nope"}), Affected(2));
  const std::int64_t second = clock_.now_ms();
  // Nothing new is added, yet this call is still audited, with affected 0.
  EXPECT_THAT(change({"c1", "c2", "c2", "nope"}), Affected(0));

  EXPECT_EQ(members(), (std::vector<std::string>{"c1", "c2"}));
  // A repeated add keeps the first time.
  EXPECT_EQ(count("SELECT min(created_at) = max(created_at) AND min(created_at) = " + std::to_string(first) +
                   " FROM contact_tags"),
            1);
  const auto audit = audit_rows();
  // Three rows: the tag save from SetUp plus one for each change call.
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[1], (AuditRow{"tag.membership_add", "tag", tag_, R"({"affected":2})", first}));
  EXPECT_EQ(audit[2], (AuditRow{"tag.membership_add", "tag", tag_, R"({"affected":0})", second}));
}

TEST_F(TagMembership, TrashedContactsAreSkippedBothWaysAndArchivedOnesTakePart) {
  add_contact("live", "Live");
  add_contact("old", "Old", "5");
  add_contact("gone", "Gone", "NULL", "5");
  // The archived "old" is added and the trashed "gone" is skipped, so 2.
  EXPECT_THAT(change({"live", "old", "gone"}), Affected(2));
  // Inserted by SQL because an add skips trashed contacts.
  exec("INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('gone', '" + tag_ + "', 1)");

  // Only "old" and "live" count. The trashed member's row is neither counted nor removed.
  EXPECT_THAT(change({"gone", "old", "live", "nobody"}, "remove"), Affected(2));
  // The trashed member's row stays, to count again once the contact leaves the trash.
  EXPECT_EQ(members(), std::vector<std::string>{"gone"});
  // Removing a non-member counts 0 but is still audited as a remove.
  EXPECT_THAT(change({"old"}, "remove"), Affected(0));
  EXPECT_EQ(audit_rows().back().summary, R"({"affected":0})");
  EXPECT_EQ(audit_rows().back().event_type, "tag.membership_remove");
}

TEST_F(TagMembership, InputIsCheckedInOrderBeforeAnythingIsRead) {
  // 501 copies of one id: the count is checked before repeats are dropped.
  const std::vector<std::string> too_many(501, "c1");
  struct Case {
    const char* name;
    MembershipInput input;
    const char* detail;
  };
  const std::string tag = tag_;
  // The cases run in a fixed order: the collection id, then the contact count, then the contact
  // ids. "CountBeforeConfirmation" shows the count error wins over the missing confirmation, and
  // "UnknownCollectionAfterChecks" shows the action is rejected before the tag is looked up.
  const Case cases[] = {
      {"EmptyCollectionId", {"", {"c1"}, "add", true}, kInvalidIdentifier},
      {"NoContacts", {tag, {}, "add", true}, kMembershipCountInvalid},
      {"CountedBeforeRepeatsDrop", {tag, too_many, "add", true}, kMembershipCountInvalid},
      {"EmptyContactId", {tag, {"c1", ""}, "add", true}, kInvalidIdentifier},
      {"NotConfirmed", {tag, {"c1"}, "add", false}, kMembershipNeedsConfirmation},
      {"ActionIsCaseSensitive", {tag, {"c1"}, "Add", true}, kUnsupportedMembershipAction},
      {"ActionIsNotTrimmed", {tag, {"c1"}, "add ", true}, kUnsupportedMembershipAction},
      {"CountBeforeConfirmation", {tag, {}, "move", false}, kMembershipCountInvalid},
      {"UnknownCollectionAfterChecks", {"missing", {"c1"}, "move", true}, kUnsupportedMembershipAction},
  };
  add_contact("c1", "One");
  const auto audit_before = audit_rows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(change_collection_membership(*db_, CollectionKind::kTag, c.input, clock_),
                IsError(ErrorKind::kValidation, c.detail));
  }
  // Input that passes every check reaches the lookup, and the unknown tag is not-found.
  EXPECT_THAT(change_collection_membership(*db_, CollectionKind::kTag, {"missing", {"c1"}, "add", true}, clock_),
              IsErrorKind(ErrorKind::kNotFound));
  // 500 is the largest count accepted; its repeats collapse to one new membership.
  EXPECT_THAT(change(std::vector<std::string>(500, "c1")), Affected(1));
  // Only this last successful call wrote an audit row.
  EXPECT_EQ(audit_rows().size(), audit_before.size() + 1);
}

TEST_F(TagMembership, AFailureOnALateContactRollsBackTheWholeChange) {
  std::vector<std::string> ids;
  std::string seed;
  for (int i = 1; i <= 300; ++i) {
    ids.push_back("c" + std::to_string(i));
    seed += ::lumapost::testing::seed_contact_sql(ids.back());
  }
  exec(seed);
  // The temporary trigger aborts only the insert for c300, which is the last of the 300 ids.
  exec("CREATE TEMP TRIGGER refuse_c300 BEFORE INSERT ON contact_tags WHEN NEW.contact_id = 'c300' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const auto audit_before = audit_rows();
  // 299 inserts ran before the failure, yet no membership or audit row remains.
  EXPECT_THAT(change(ids), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_TRUE(members().empty());
  EXPECT_EQ(audit_rows(), audit_before);
}

TEST_F(TagMembership, MembersAreListedByNameWithTheirFirstPhone) {
  add_contact("a", "bravo");
  add_contact("b", "Alpha");
  add_contact("c", "Charlie", "5");
  add_contact("d", "Delta", "NULL", "5");
  add_contact("e", "Echo");  // not a member
  exec("UPDATE contacts SET company = 'Acme 50%', consent_state = 'opted_in' WHERE id = 'c'");
  add_phone("a", "+60111", false, 10);
  add_phone("a", "+60222", true, 20);
  add_phone("b", "+60333", false, 30);
  add_phone("b", "+60444", false, 20);
  // The trashed "d" is made a member by SQL below; the listing leaves it out.
  ASSERT_THAT(change({"a", "b", "c"}), Affected(3));
  exec("INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('d', '" + tag_ + "', 1)");

  const auto page = list("");
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->total, 3);
  // "bravo" sorts between "Alpha" and "Charlie", so names are compared regardless of case. For a,
  // the primary +60222 wins over the earlier +60111. For b, with no primary, the earliest one,
  // +60444 (time 20), wins over +60333 (time 30). Consent shows "unknown" where it is unset.
  EXPECT_EQ(page->data, (std::vector<CollectionContact>{{"b", "Alpha", std::nullopt, "+60444", "unknown"},
                                                        {"a", "bravo", std::nullopt, "+60222", "unknown"},
                                                        {"c", "Charlie", "Acme 50%", std::nullopt, "opted_in"}}));

  struct Case {
    std::string search;
    std::vector<std::string> ids;
  };
  // " ALPHA " is trimmed and matched regardless of case. "5%" finds nothing, even though it would
  // match "Acme 50%" if % were a wildcard, so % is matched literally. Phone numbers and trashed
  // members are not searched.
  const Case cases[] = {{" ALPHA ", {"b"}}, {"50%", {"c"}}, {"5%", {}}, {"60222", {}}, {"delta", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    const auto found = list(c.search);
    ASSERT_THAT(found, IsOk());
    std::vector<std::string> ids;
    for (const auto& member : found->data) ids.push_back(member.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(found->total, static_cast<std::int64_t>(c.ids.size()));
  }

  // Page 2 of size 2 holds only the third member, while total still counts all 3.
  const auto second = list("", 2, 2);
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(second->page, 2);
  EXPECT_EQ(second->page_size, 2);
  EXPECT_EQ(second->total, 3);
  ASSERT_EQ(second->data.size(), 1u);
  EXPECT_EQ(second->data[0].id, "c");
}

TEST_F(TagMembership, ListingAnUnknownTagIsAnEmptyPageAndBadBoundsAreOneError) {
  add_contact("a", "Alpha");
  ASSERT_THAT(change({"a"}), Affected(1));
  // Deleting the tag leaves a listing of its id as an empty page, not an error.
  ASSERT_THAT(delete_tag_record(*db_, {tag_, true}, clock_), IsOk());
  const auto page = list("");
  ASSERT_THAT(page, IsOk());
  EXPECT_TRUE(page->data.empty());
  EXPECT_EQ(page->total, 0);

  struct Case {
    const char* name;
    CollectionContactsQuery query;
    const char* detail;
  };
  // Each bad bound gives a validation error. 121 blanks are refused even though they would trim to
  // nothing, so the search length is checked before trimming.
  const Case cases[] = {
      {"BadId", {std::string(101, 'x'), "", 1, 25}, kInvalidIdentifier},
      {"PageZero", {"t", "", 0, 25}, kContactQueryBoundsInvalid},
      {"PageSize101", {"t", "", 1, 101}, kContactQueryBoundsInvalid},
      {"Search121Blanks", {"t", std::string(121, ' '), 1, 25}, kContactQueryBoundsInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(list_collection_contacts(*db_, CollectionKind::kTag, c.query),
                IsError(ErrorKind::kValidation, c.detail));
  }
}

}  // namespace
}  // namespace lumapost::collections
