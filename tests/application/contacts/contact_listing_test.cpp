/*
 * Tests list_contacts against three contacts seeded in SetUp. It covers sort orders, paging whose
 * total counts every match, and validation of each query field. It also covers search, which
 * splits text into terms at whitespace and control characters. Terms match names by prefix without
 * diacritics, phones by digits, and email parts. Search text is never read as full-text or LIKE
 * syntax. The rest covers the lifecycle views and filters on consent, calling code, source, a
 * standard field and a custom field.
 */
#include "application/contacts/contact_listing.h"

#include <gtest/gtest.h>

#include "application/contacts/contacts_test_support.h"
#include "application/contacts/custom_fields.h"
#include "application/contacts/lifecycle.h"
#include "support/expected_matchers.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::contact_input;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;

class ContactsListing : public ::lumapost::testing::ContactsDbTest {
 protected:
  void SetUp() override {
    // Ana has a +60 number and an email. José has accented names, a job title containing % and _
    // for the wildcard tests, and an opted_in state. zoe has a lower-case first name and no phone.
    ana_ = create(contact_input("Ana", "Lim", "+60 12-345 6789", "ana@example.com")).id;
    auto jose = contact_input("José", "Núñez", "+44 20 7946 0000");
    jose.job_title = "100% Owner_1";
    jose.consent_state = "opted_in";
    jose_ = create(jose).id;
    zoe_ = create(contact_input("zoe", "Tan", std::nullopt, "zoe@shop.my")).id;
  }

  // Collects display names. On an error the EXPECT fails and the returned list is empty.
  std::vector<std::string> names(ContactQuery query) {
    auto page = list_contacts(*db_, query);
    EXPECT_THAT(page, IsOk());
    std::vector<std::string> out;
    if (page) {
      for (const auto& r : page->data) out.push_back(r.display_name);
    }
    return out;
  }

  static ContactQuery search(const char* text, const char* lifecycle = "active") {
    ContactQuery q;
    q.search = text;
    q.lifecycle_state = lifecycle;
    return q;
  }

  std::string ana_, jose_, zoe_;
};

TEST_F(ContactsListing, SortsAndPagesWithTotalsCountingEveryMatch) {
  ContactQuery query;
  EXPECT_EQ(names(query), (std::vector<std::string>{"Ana Lim", "José Núñez", "zoe Tan"}));
  query.sort = "name_desc";
  EXPECT_EQ(names(query), (std::vector<std::string>{"zoe Tan", "José Núñez", "Ana Lim"}));
  // Page 2 of size 2 holds only the oldest contact, Ana, while total still counts all three
  // matches.
  query.sort = "updated_desc";
  query.page_size = 2;
  query.page = 2;
  const auto page = list_contacts(*db_, query);
  ASSERT_THAT(page, IsOk());
  EXPECT_EQ(page->total, 3);
  ASSERT_EQ(page->data.size(), 1u);
  EXPECT_EQ(page->data[0].display_name, "Ana Lim");
  // A page past the end returns no rows instead of an error.
  query.page = 3;
  EXPECT_EQ(names(query), std::vector<std::string>{});
}

TEST_F(ContactsListing, RefusesBadQueryValues) {
  // Valid ranges shown: page from 1 and page_size from 1 to 100. Filter field and filter value
  // must be given together.
  const std::pair<void (*)(ContactQuery&), const char*> cases[] = {
      {[](ContactQuery& q) { q.page = 0; }, "invalid page"},
      {[](ContactQuery& q) { q.page_size = 101; }, "invalid page size"},
      {[](ContactQuery& q) { q.page_size = 0; }, "invalid page size"},
      {[](ContactQuery& q) { q.sort = "random"; }, "unsupported sort"},
      {[](ContactQuery& q) { q.lifecycle_state = "deleted"; }, "unsupported lifecycle state"},
      {[](ContactQuery& q) { q.consent_state = "maybe"; }, "invalid consent state"},
      {[](ContactQuery& q) { q.filter_field = "id; DROP TABLE contacts"; q.filter_value = "x"; },
       "unsupported filter field"},
      {[](ContactQuery& q) { q.filter_field = "company"; }, "filter field and value go together"},
      // Counted in characters before trimming (120 "é" pass, below).
      {[](ContactQuery& q) { q.search = std::string(120, 'a') + " "; }, "search is too long"},
      {[](ContactQuery& q) { q.search = "a b c d e f g h i j k l m"; }, "search has too many terms"},
  };
  for (const auto& [edit, detail] : cases) {
    ContactQuery q;
    edit(q);
    EXPECT_THAT(list_contacts(*db_, q), IsError(ErrorKind::kValidation, detail)) << detail;
  }
  ContactQuery largest;
  largest.page_size = 100;
  EXPECT_THAT(list_contacts(*db_, largest), IsOk());
  std::string longest;
  for (int i = 0; i < 120; ++i) longest += "é";
  // Twelve terms are accepted. The thirteen above are refused.
  for (const std::string& search : {longest, std::string("a b c d e f g h i j k l")}) {
    largest.search = search;
    EXPECT_THAT(list_contacts(*db_, largest), IsOk()) << search;
  }
}

// A NUL or another C0 control character in a search answered a retryable database error.
TEST_F(ContactsListing, ControlCharactersInASearchSeparateTerms) {
  using namespace std::string_literals;
  for (const std::string& text : {"\0"s, "a\0b"s, "Ana\0"s, "\x01\x1f"s}) {
    for (const char* lifecycle : {"active", "archived", "all"}) {
      ContactQuery q = search("", lifecycle);
      q.search = text;
      EXPECT_THAT(list_contacts(*db_, q), IsOk()) << lifecycle;
    }
  }
  ContactQuery q = search("");
  // The NUL splits the text into lim and ana, and both match Ana Lim.
  q.search = "lim\0ana"s;
  EXPECT_EQ(names(q), std::vector<std::string>{"Ana Lim"});
  // The control characters leave the terms nu and jo, which match Núñez and José without their
  // accents.
  q.search = "\x02nu\x1bjo\x07"s;
  EXPECT_EQ(names(q), std::vector<std::string>{"José Núñez"});
  // The two digit groups match separately inside Ana's phone digits.
  q.search = "12"s + '\0' + "345";
  EXPECT_EQ(names(q), std::vector<std::string>{"Ana Lim"});
}

TEST_F(ContactsListing, SearchFindsNamesByPrefixWithoutDiacriticsAndPhonesByDigits) {
  EXPECT_EQ(names(search("jos nun")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("  AN  ")), std::vector<std::string>{"Ana Lim"});
  EXPECT_EQ(names(search("shop")), std::vector<std::string>{"zoe Tan"});
  EXPECT_EQ(names(search("12-345")), std::vector<std::string>{"Ana Lim"});
  // Matches José's number without its calling code 44.
  EXPECT_EQ(names(search("2079460000")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("")), (std::vector<std::string>{"Ana Lim", "José Núñez", "zoe Tan"}));
}

TEST_F(ContactsListing, SearchTextNeverActsAsQuerySyntax) {
  // Quote, star, boolean words, NEAR, column prefixes, LIKE wildcards and SQL fragments must all
  // succeed in every view.
  const char* hostile[] = {"\"", "*", "ana OR zoe", "NEAR(ana zoe)", "title:ana", "a\"*", "%", "_", "\\", "')--"};
  for (const char* text : hostile) {
    for (const char* lifecycle : {"active", "archived", "all"}) {
      EXPECT_THAT(list_contacts(*db_, search(text, lifecycle)), IsOk()) << text;
    }
  }
  // Empty because every term must match, and no contact matches all three of ana, OR and zoe.
  EXPECT_EQ(names(search("ana OR zoe")), std::vector<std::string>{});
  // LIKE wildcards match only themselves in the archived view.
  ASSERT_THAT(archive_contact(*db_, {jose_, true}, clock_), IsOk());
  ASSERT_THAT(archive_contact(*db_, {ana_, true}, clock_), IsOk());
  // With Ana and José archived, % and _ match only contacts whose text contains them literally,
  // here José's job title.
  EXPECT_EQ(names(search("100%", "archived")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("er_", "archived")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("% O", "archived")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("%", "archived")), std::vector<std::string>{"José Núñez"});
  EXPECT_EQ(names(search("_", "archived")), std::vector<std::string>{"José Núñez"});
}

TEST_F(ContactsListing, SearchInArchivedAndTrashViewsStillFindsByName) {
  ASSERT_THAT(archive_contact(*db_, {ana_, true}, clock_), IsOk());
  ASSERT_THAT(trash_contact(*db_, {zoe_, true}, clock_), IsOk());
  EXPECT_EQ(names(search("ana", "archived")), std::vector<std::string>{"Ana Lim"});
  EXPECT_EQ(names(search("LIM", "archived")), std::vector<std::string>{"Ana Lim"});
  EXPECT_EQ(names(search("zoe tan", "trash")), std::vector<std::string>{"zoe Tan"});
  // Ana is archived, not trashed, so the trash view does not show her.
  EXPECT_EQ(names(search("ana", "trash")), std::vector<std::string>{});
  // The all view spans archived and trashed contacts.
  EXPECT_EQ(names(search("an", "all")), (std::vector<std::string>{"Ana Lim", "zoe Tan"}));
  EXPECT_EQ(names(search("ana", "active")), std::vector<std::string>{});
}

TEST_F(ContactsListing, FiltersByStateConsentCallingCodeSourceAndField) {
  ContactQuery q;
  q.consent_state = "opted_in";
  EXPECT_EQ(names(q), std::vector<std::string>{"José Núñez"});
  q = {};
  // The calling code 60 matches Ana's +60 number.
  q.country_calling_code = "60";
  EXPECT_EQ(names(q), std::vector<std::string>{"Ana Lim"});
  q = {};
  // No seeded contact has this source, so the result is empty.
  q.source_id = "source-import";
  EXPECT_EQ(names(q), std::vector<std::string>{});
  q = {};
  // The field is named jobTitle. The value containing % and _ matches exactly.
  q.filter_field = "jobTitle";
  q.filter_value = "100% Owner_1";
  EXPECT_EQ(names(q), std::vector<std::string>{"José Núñez"});

  const auto tier = save_contact_custom_field(*db_, {std::nullopt, "tier", "Tier", "multi_select", {"gold", "vip"}, 0},
                                              clock_);
  ASSERT_THAT(tier, IsOk());
  auto edit = contact_input("zoe", "Tan", std::nullopt, "zoe@shop.my");
  edit.custom_fields = {{tier->id, nlohmann::json::array({"vip"})}};
  ASSERT_THAT(update_contact(*db_, {zoe_, edit}, clock_), IsOk());
  q = {};
  // custom.<key> filters by the field's stored values. gold is a defined option but no contact has
  // it, so the second query finds no one.
  q.filter_field = "custom.tier";
  q.filter_value = "vip";
  EXPECT_EQ(names(q), std::vector<std::string>{"zoe Tan"});
  q.filter_value = "gold";
  EXPECT_EQ(names(q), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumapost::contacts
