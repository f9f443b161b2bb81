/*
 * Checks that the preloaded existing-contact lookup gives the same answer as the per-row query
 * find_existing_contact_id for every probe, and when open() chooses to preload. The probes cover
 * phone and e-mail matches, trimming and ASCII-only case folding, deleted, merged and archived
 * contacts, blank e-mails and identifiers that are not phones. The fixture creates each contact
 * through the contacts service and records its id under a test name. Expectations name contacts,
 * and their ids are looked up only after all contacts exist.
 */
#include "application/imports/existing_contacts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "application/contacts/contacts_service.h"
#include "application/imports/import_queries.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

// Fixture whose ids_ maps each test name to the id create_contact generated, so a probe can name
// its expected contact before that id is known.
class ExistingContacts : public lumapost::testing::TestAppFixture {
 protected:
  // Contacts named by `name`; e-mails are set by SQL so that padded and mixed-case ones exist.
  void add(const std::string& name, const std::string& phone, const std::string& email = "") {
    contacts::CreateContactInput input;
    input.display_name = name;
    input.first_name = name;
    input.phone = phone;
    auto db = state_.db->lock();
    auto created = contacts::create_contact(*db, input, *clock_);
    ASSERT_THAT(created, IsOk());
    ids_[name] = created->id;
    // An empty email argument leaves the column as create_contact set it; Blank passes three
    // spaces, which are not empty here and so are written.
    if (!email.empty()) {
      ASSERT_THAT(db->execute("UPDATE contacts SET email='" + email + "' WHERE id='" + created->id + "'"), IsOk());
    }
  }
  // An unknown name makes map::at throw std::out_of_range, so a misspelt expected name fails the
  // test instead of quietly matching nothing.
  std::string id(const std::string& name) { return name.empty() ? "" : ids_.at(name); }
  std::map<std::string, std::string> ids_;
};

TEST_F(ExistingContacts, LoadedMapsAnswerAsThePerRowQuery) {
  add("ByPhone", "+60100000001");
  add("ByEmail", "+60100000002", "  Shared@Example.COM ");
  add("SameEmail", "+60100000003", "shared@example.com");
  add("Accented", "+60100000004", "\xc3\x89mile@example.com");  // "Émile": only ASCII letters fold
  add("Deleted", "+60100000005", "gone@example.com");
  add("Merged", "+60100000006", "merged@example.com");
  add("Archived", "+60100000007");
  add("Blank", "+60100000008", "   ");
  exec("UPDATE contacts SET deleted_at=1 WHERE id='" + id("Deleted") + "'");
  // Merged now points at ByPhone, yet MergedIgnored expects nothing for Merged's own phone and
  // e-mail, so a merged contact is not followed to the contact it was merged into.
  exec("UPDATE contacts SET merged_into_contact_id='" + id("ByPhone") + "' WHERE id='" + id("Merged") + "'");
  exec("UPDATE contacts SET archived_at=1 WHERE id='" + id("Archived") + "'");
  // A second phone of the merged contact and a non-phone identifier with a phone-like value.
  exec(
      "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
      "created_at) VALUES ('x1','" +
      id("ByEmail") + "','telegram','+60199999999','+60199999999',0,1)");

  // The smaller id of the two sharing an e-mail is the answer.
  const std::string shared = std::min(id("ByEmail"), id("SameEmail")) == id("ByEmail") ? "ByEmail" : "SameEmail";
  struct Probe {
    const char* name;
    std::string phone;
    std::optional<std::string> email;
    std::string expected;  // contact name, "" for none
  };
  const Probe probes[] = {
      {"PhoneMatch", "+60100000001", std::nullopt, "ByPhone"},
      {"PhoneBeatsEmail", "+60100000001", "shared@example.com", "ByPhone"},
      {"EmailCaseAndSpaces", "+60111111111", " SHARED@example.com  ", shared},
      {"NonAsciiCaseIsKept", "+60111111111", "\xc3\xa9mile@example.com", ""},
      {"NonAsciiSame", "+60111111111", "\xc3\x89MILE@example.com", "Accented"},
      {"DeletedIgnored", "+60100000005", "gone@example.com", ""},
      {"MergedIgnored", "+60100000006", "merged@example.com", ""},
      {"ArchivedFound", "+60100000007", std::nullopt, "Archived"},
      {"BlankEmailNeverMatches", "+60111111111", "", ""},
      {"OtherIdentifierTypeIgnored", "+60199999999", std::nullopt, ""},
      {"Unknown", "+60122222222", "nobody@example.com", ""},
  };
  auto db = state_.db->lock();
  auto loaded = ExistingContactLookup::load(*db);
  ASSERT_THAT(loaded, IsOk());
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.name);
    // The string_view points into the probe's own string, which lives in probes for the whole loop
    // and so outlives both calls below.
    const std::optional<std::string_view> email = p.email ? std::optional<std::string_view>(*p.email) : std::nullopt;
    const std::optional<std::string> expected =
        p.expected.empty() ? std::nullopt : std::optional<std::string>(id(p.expected));
    EXPECT_THAT(find_existing_contact_id(*db, p.phone, email), IsOkAndHolds(expected));
    EXPECT_THAT(loaded->find(p.phone, email), IsOkAndHolds(expected));
  }
}

TEST_F(ExistingContacts, OpenLoadsOnlyWhenTheLookupsAreManyForTheContacts) {
  // Phones run from +60100000210 for C0 to +60100000225 for C15, none of which collides with
  // another contact.
  for (int i = 0; i < 16; ++i) add("C" + std::to_string(i), "+601000002" + std::to_string(10 + i));
  auto db = state_.db->lock();
  // There are 16 contacts. One expected lookup leaves the lookup unloaded, while two or more load
  // it, and both modes must find C0.
  for (const auto& [lookups, loads] : {std::pair{1, false}, std::pair{2, true}, std::pair{100, true}}) {
    SCOPED_TRACE(lookups);
    auto lookup = ExistingContactLookup::open(*db, lookups);
    ASSERT_THAT(lookup, IsOk());
    EXPECT_EQ(lookup->is_loaded(), loads);
    EXPECT_THAT(lookup->find("+60100000210", std::nullopt), IsOkAndHolds(std::optional<std::string>(id("C0"))));
  }
}

}  // namespace
}  // namespace lumapost::imports
