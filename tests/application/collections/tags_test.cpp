/*
 * Exercises the tag operations against a test database: saving new and edited tags, listing them
 * with search and paging, deleting them, and checking collection ids. The fixture helpers call
 * save_tag_record and advance the clock by 1000 ms after each save, so tags created in sequence
 * get distinct created_at values. Most tests check both the returned value and the rows in tags,
 * contact_tags and audit_events, so a refused call is shown to write nothing.
 */
#include "application/collections/tags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/collections/collection_rules.h"
#include "application/collections/membership.h"
#include "application/collections/collections_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::collections {
namespace {

using ::lumapost::testing::AuditRow;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::repeat;

// Builds on CollectionsDbTest, which supplies the database handle, the clock and the row readers
// and seeders used below.
class Tags : public ::lumapost::testing::CollectionsDbTest {
 protected:
  // Uses EXPECT rather than ASSERT, so a failed save is reported while the test goes on with a
  // default Tag. The clock advance afterwards gives the next save a later timestamp.
  Tag save(SaveTagInput input) {
    auto saved = save_tag_record(*db_, input, clock_);
    EXPECT_THAT(saved, IsOk());
    clock_.advance(1000);
    return saved ? *saved : Tag{};
  }
  Tag create(const std::string& name) { return save({.id = {}, .name = name, .color = "#16a34a", .category = {}}); }

  // Returns only the names of one page, in listed order. If the listing fails, the failure is
  // recorded and the result is an empty list.
  std::vector<std::string> listed_names(CollectionQuery query) {
    std::vector<std::string> names;
    auto page = list_tag_page(*db_, query);
    EXPECT_THAT(page, IsOk());
    if (page) {
      for (const auto& tag : page->data) names.push_back(tag.name);
    }
    return names;
  }

  // Adds contacts through change_collection_membership with kind kTag rather than by a direct
  // insert. A failure stops only this helper, as ASSERT does inside a void function.
  void add_members(const std::string& tag_id, std::vector<std::string> contact_ids) {
    ASSERT_THAT(change_collection_membership(*db_, CollectionKind::kTag, {tag_id, std::move(contact_ids), "add", true},
                                             clock_),
                IsOk());
  }
};

// Blanks around the name, colour and category are trimmed, and " #1A2b3C " keeps its mixed case. A
// category of only blanks is stored as SQL NULL rather than an empty string, which the coalesce
// below tells apart. One tag.saved audit row is written, with an empty summary and the save time.
TEST_F(Tags, SaveTrimsNameAndColourKeepsColourCaseAndStoresABlankCategoryAsNone) {
  const std::int64_t now = clock_.now_ms();
  const auto saved = save_tag_record(*db_, {.id = {}, .name = "  Wholesale ", .color = " #1A2b3C ", .category = "  "},
                                     clock_);
  ASSERT_THAT(saved, IsOk());
  EXPECT_EQ(*saved, (Tag{saved->id, "Wholesale", "#1A2b3C", std::nullopt, 0, now}));
  EXPECT_EQ(column("SELECT coalesce(category, '<null>') FROM tags"), std::vector<std::string>{"<null>"});
  EXPECT_EQ(audit_rows(), (std::vector<AuditRow>{{"tag.saved", "tag", saved->id, "{}", now}}));

  const auto with_category =
      save_tag_record(*db_, {.id = {}, .name = "Retail", .color = "#ABCDEF", .category = " Channel "}, clock_);
  ASSERT_THAT(with_category, IsOk());
  EXPECT_EQ(with_category->category, "Channel");
}

// Each case is saved in turn. Afterwards the tags and audit_events tables must each hold exactly
// as many rows as there were accepted cases, so a refused save writes neither a tag nor an audit
// row.
TEST_F(Tags, InvalidFieldsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string tag_name;
    std::string color;
    std::optional<std::string> category;
    const char* detail;  // nullptr: accepted
  };
  // Lengths count characters, not bytes: 80 four-byte emoji (320 bytes) pass while 81 ASCII
  // letters fail, and 60 two-byte characters pass as a category while 61 fail. A colour must be
  // '#' plus exactly six hex digits. When both name and colour are bad, the name error is the one
  // reported.
  const Case cases[] = {
      {"NameOf80Characters", repeat("a", 80), "#000000", {}, nullptr},
      {"NameOf80Emoji", repeat("\xF0\x9F\x98\x80", 80), "#000000", {}, nullptr},
      {"NameOf81Characters", repeat("b", 81), "#000000", {}, kTagNameInvalid},
      {"BlankName", " \t\xC2\xA0", "#000000", {}, kTagNameInvalid},
      {"ShortColour", "c", "#abc", {}, kTagColorInvalid},
      {"ColourWithoutHash", "c", "ABCDEF", {}, kTagColorInvalid},
      {"LongColour", "c", "#abcdefg", {}, kTagColorInvalid},
      {"NonHexColour", "c", "#ggg000", {}, kTagColorInvalid},
      {"CategoryOf60Characters", "d", "#000000", repeat("\xC3\xA9", 60), nullptr},
      {"CategoryOf61Characters", "e", "#000000", repeat("x", 61), kTagCategoryTooLong},
      {"NameCheckedBeforeColour", "", "bad", {}, kTagNameInvalid},
  };
  int accepted = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = save_tag_record(*db_, {.id = {}, .name = c.tag_name, .color = c.color, .category = c.category},
                                       clock_);
    if (c.detail == nullptr) {
      EXPECT_THAT(saved, IsOk());
      ++accepted;
    } else {
      EXPECT_THAT(saved, IsError(ErrorKind::kValidation, c.detail));
    }
  }
  EXPECT_EQ(count("SELECT count(*) FROM tags"), accepted);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), accepted);
}

// Clashes fold only ASCII case, so "vip" collides with "VIP". The same tag may still be renamed to
// "vip", and it keeps its created_at. "Äpfel" and "äpfel" both save, which gives three tags.
TEST_F(Tags, NamesClashIgnoringOnlyTheCaseOfAsciiLetters) {
  const Tag vip = create(" VIP ");
  EXPECT_EQ(vip.name, "VIP");
  EXPECT_THAT(save_tag_record(*db_, {.id = {}, .name = "vip", .color = "#000000", .category = {}}, clock_),
              IsError(ErrorKind::kConflict, kCollectionNameTaken));

  const auto renamed = save_tag_record(*db_, {.id = vip.id, .name = "vip", .color = "#111111", .category = {}}, clock_);
  ASSERT_THAT(renamed, IsOk());
  EXPECT_EQ(renamed->name, "vip");
  EXPECT_EQ(renamed->created_at, vip.created_at);

  create("\xC3\x84pfel");  // Äpfel
  create("\xC3\xA4pfel");  // äpfel
  EXPECT_EQ(count("SELECT count(*) FROM tags"), 3);
}

// None of these three refusals writes an audit row or changes the tag. The order of checks shows
// here: with a 101-character id and a name matching "VIP", the conflict is reported rather than
// the invalid id.
TEST_F(Tags, EditOfAnUnknownOrInvalidIdChangesNothing) {
  const Tag vip = create("VIP");
  const std::string long_id = repeat("i", 101);
  const auto audit_before = audit_rows();

  EXPECT_THAT(save_tag_record(*db_, {.id = "missing", .name = "Other", .color = "#000000", .category = {}}, clock_),
              IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(save_tag_record(*db_, {.id = long_id, .name = "Other", .color = "#000000", .category = {}}, clock_),
              IsError(ErrorKind::kValidation, kInvalidIdentifier));
  // The name clash is found before the id is checked.
  EXPECT_THAT(save_tag_record(*db_, {.id = long_id, .name = "vip", .color = "#000000", .category = {}}, clock_),
              IsError(ErrorKind::kConflict, kCollectionNameTaken));
  EXPECT_EQ(audit_rows(), audit_before);
  EXPECT_EQ(column("SELECT name FROM tags"), std::vector<std::string>{"VIP"});
}

// The usage count is 2, because the live and the archived contacts count and the trashed one does
// not. The trashed contact is linked by a direct insert that bypasses the membership operation.
// The edit leaves all three contact_tags rows in place.
TEST_F(Tags, EditKeepsMembershipsAndUsageCountSkipsTrashedMembers) {
  const Tag tag = create("Members");
  add_contact("live", "Live");
  add_contact("old", "Archived", "5");
  add_contact("gone", "Trashed", "NULL", "5");
  add_members(tag.id, {"live", "old"});
  // A member moved to the trash keeps its stored membership but is no longer counted.
  exec("INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('gone', '" + tag.id + "', 1)");

  const auto edited = save_tag_record(*db_, {.id = tag.id, .name = "Members", .color = "#222222", .category = "Cat"},
                                      clock_);
  ASSERT_THAT(edited, IsOk());
  EXPECT_EQ(*edited, (Tag{tag.id, "Members", "#222222", "Cat", 2, tag.created_at}));
  EXPECT_EQ(count("SELECT count(*) FROM contact_tags"), 3);
}

// Sorted ignoring case, the five names run Alpha, alpha2, ALPHA3, beta, Gamma. Page 2 of size 2
// skips two rows and starts at ALPHA3. Page 9 skips 16 rows, past all five, so it is empty but
// still reports a total of 5. The page and size asked for are echoed back.
TEST_F(Tags, ListOrdersByNameIgnoringCaseThenIdAndRepeatsItsBounds) {
  for (const char* name : {"beta", "Alpha", "alpha2", "Gamma", "ALPHA3"}) create(name);
  EXPECT_EQ(listed_names({}), (std::vector<std::string>{"Alpha", "alpha2", "ALPHA3", "beta", "Gamma"}));

  const auto page = list_tag_page(*db_, {.search = "", .include_archived = true, .page = 2, .page_size = 2});
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->page, 2);
  EXPECT_EQ(page->page_size, 2);
  EXPECT_EQ(page->total, 5);
  ASSERT_EQ(page->data.size(), 2u);
  EXPECT_EQ(page->data[0].name, "ALPHA3");

  const auto beyond = list_tag_page(*db_, {.search = "", .include_archived = false, .page = 9, .page_size = 2});
  ASSERT_THAT(beyond, IsOk());
  EXPECT_TRUE(beyond->data.empty());
  EXPECT_EQ(beyond->total, 5);
}

// 'same' and 'SAME' compare equal when case is ignored, so the id decides: t1 ('SAME') comes
// before t2.
TEST_F(Tags, EqualNamesOfDifferentCaseAreOrderedById) {
  // Only the case-sensitive constraint holds in the table; rows the import wrote can differ by case.
  exec("INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('t2', 'local', 'same', 1), "
       "('t1', 'local', 'SAME', 1)");
  EXPECT_EQ(listed_names({}), (std::vector<std::string>{"SAME", "same"}));
}

// Search looks at the name only, so "Plain", whose category is "50% off", never matches "50%".
// '%', '_' and '\' match only themselves: "50%" misses "500 club" and "a_b" misses "axb". Matching
// ignores ASCII case ("XB" finds "axb"), the term is trimmed, and a blank term lists every tag.
TEST_F(Tags, SearchMatchesTheNameOnlyAsALiteralSubstring) {
  create("50% off");
  create("500 club");
  create("a_b");
  create("axb");
  create("back\\slash");
  save({.id = {}, .name = "Plain", .color = "#000000", .category = "50% off"});
  struct Case {
    std::string search;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"50%", {"50% off"}},
      {"a_b", {"a_b"}},
      {"  A_B  ", {"a_b"}},
      {"\\", {"back\\slash"}},
      {"XB", {"axb"}},
      {"   ", {"50% off", "500 club", "a_b", "axb", "back\\slash", "Plain"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(listed_names({.search = c.search, .include_archived = false, .page = 1, .page_size = 25}), c.names);
  }
}

// Page must be at least 1 and page size 1 to 100. Search may hold 120 characters, so 240 bytes of
// é pass, while 121 blanks are refused, which means the length is measured before any trimming.
// When both page and search are bad, the page error wins.
TEST_F(Tags, ListBoundsAreCheckedPageFirstThenSearchLength) {
  struct Case {
    const char* name;
    CollectionQuery query;
    const char* detail;  // nullptr: accepted
  };
  const Case cases[] = {
      {"PageZero", {"", false, 0, 25}, kPageBoundsInvalid},
      {"PageSizeZero", {"", false, 1, 0}, kPageBoundsInvalid},
      {"PageSize101", {"", false, 1, 101}, kPageBoundsInvalid},
      {"PageSize100", {"", false, 1, 100}, nullptr},
      {"Search120", {repeat("\xC3\xA9", 120), false, 1, 25}, nullptr},
      {"Search121Blanks", {repeat(" ", 121), false, 1, 25}, kSearchTooLong},
      {"PageCheckedFirst", {repeat(" ", 121), false, 0, 25}, kPageBoundsInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = list_tag_page(*db_, c.query);
    if (c.detail == nullptr) {
      EXPECT_THAT(page, IsOk());
    } else {
      EXPECT_THAT(page, IsError(ErrorKind::kValidation, c.detail));
    }
  }
}

// Confirmation is checked before the id: an unknown id without confirmation reports the missing
// confirmation, an empty id is invalid, and an unknown confirmed id is not found. None of these
// writes an audit row. The successful delete removes the tag and its membership rows, keeps the
// contact and writes a tag.deleted row.
TEST_F(Tags, DeleteNeedsConfirmationAndRemovesMembershipsButNotContacts) {
  const Tag tag = create("Used");
  add_contact("c1", "One");
  add_members(tag.id, {"c1"});
  const auto audit_before = audit_rows();

  EXPECT_THAT(delete_tag_record(*db_, {"unknown", false}, clock_),
              IsError(ErrorKind::kValidation, kDestructiveNeedsConfirmation));
  EXPECT_THAT(delete_tag_record(*db_, {"", true}, clock_), IsError(ErrorKind::kValidation, kInvalidIdentifier));
  EXPECT_THAT(delete_tag_record(*db_, {"unknown", true}, clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(audit_rows(), audit_before);

  const std::int64_t now = clock_.now_ms();
  ASSERT_THAT(delete_tag_record(*db_, {tag.id, true}, clock_), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM tags"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM contact_tags"), 0);
  EXPECT_EQ(column("SELECT id FROM contacts"), std::vector<std::string>{"c1"});
  EXPECT_EQ(audit_rows().back(), (AuditRow{"tag.deleted", "tag", tag.id, "{}", now}));
  EXPECT_THAT(load_tag_with_usage(*db_, tag.id), IsErrorKind(ErrorKind::kNotFound));
}

// Ids are taken exactly as given, so a single blank is valid. Length runs from 1 to 100
// characters, so 100 three-byte characters (300 bytes) pass and 101 ASCII letters fail.
TEST(CollectionIds, CountCharactersAsSentWithoutTrimming) {
  struct Case {
    std::string id;
    bool valid;
  };
  const Case cases[] = {
      {"", false},
      {"a", true},
      {" ", true},
      {repeat("x", 100), true},
      {repeat("\xE4\xB8\xAD", 100), true},  // 300 bytes, 100 characters
      {repeat("x", 101), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    if (c.valid) {
      EXPECT_THAT(validate_collection_id(c.id), IsOk());
    } else {
      EXPECT_THAT(validate_collection_id(c.id), IsError(ErrorKind::kValidation, kInvalidIdentifier));
    }
  }
}

}  // namespace
}  // namespace lumapost::collections
