// Audience resolution over the real migrated database: each source type, the contact columns
// and variables, the filters and the cap over the whole source, pasted and import recipients.
#include "application/campaigns/audience/audience_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/campaigns/audience/custom_value_text.h"
#include "application/campaigns/drafts/audience_filters.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsOk;
using testing::seed_account_sql;
using testing::seed_contact_sql;

// Builds one contact_identifiers insert whose id is the contact id joined to the phone, so each
// (contact, phone) pair gets a distinct id. The raw and normalized values are the same string. The
// primary flag and created_at are what the resolver's phone choice is checked against; for
// example, phone_sql("c1", "+60222", 1, 9) gives id 'c1+60222'.
std::string phone_sql(const std::string& contact_id, const std::string& value, int primary, int created_at) {
  return "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('" + contact_id + value + "', '" + contact_id + "', 'phone', '" + value + "', '" +
         value + "', " + std::to_string(primary) + ", " + std::to_string(created_at) + ");";
}

// Uses the contact id when a row has one and the destination otherwise. Contact sources and
// contactless pasted or import rows can then be compared as one list of strings; an import row for
// "+601" yields "+601".
std::vector<std::string> ids_of(const std::vector<AudienceRow>& rows) {
  std::vector<std::string> ids;
  for (const AudienceRow& row : rows) ids.push_back(row.contact_id.value_or(row.destination));
  return ids;
}

// Sets only the type and the optional entity id, leaving filters, contact ids and pasted
// recipients at their defaults, so each case adds just what it tests.
CampaignSourceInput source_of(std::string type, std::optional<std::string> entity = std::nullopt) {
  CampaignSourceInput source;
  source.source_type = std::move(type);
  source.entity_id = std::move(entity);
  return source;
}

// c1..c5 active, plus archived, trashed and merged contacts; tags, a list, lead sources.
class AudienceResolutionTest : public testing::TestAppFixture {
 protected:
  // Seeds one account and eight contacts. The later seed_contact_sql arguments give arch, trash
  // and merged the inactive states the class comment names. Every resolve in this fixture uses
  // account-1.
  void SetUp() override {
    exec(seed_account_sql("account-1"));
    // Contacts are inserted out of id order (c3 first), so the id-ordered results asserted below
    // come from the resolver, not from insertion order.
    exec(seed_contact_sql("c3") + seed_contact_sql("c1") + seed_contact_sql("c2") + seed_contact_sql("c4") +
         seed_contact_sql("c5") + seed_contact_sql("arch", "5") + seed_contact_sql("trash", "NULL", "5") +
         seed_contact_sql("merged", "5", "5"));
    // c1's primary phone (+60222) is created after its non-primary one, and c2 has two non-primary
    // phones created at 7 and 3. The archived contact's phone must never surface.
    exec(phone_sql("c1", "+60111", 0, 5) + phone_sql("c1", "+60222", 1, 9) + phone_sql("c2", "+60333", 0, 7) +
         phone_sql("c2", "+60444", 0, 3) + phone_sql("arch", "+60555", 1, 1));
    // c1 carries t1 and t2, c3 only t1, and the archived contact t1, so tag t1 must yield c1 and
    // c3 only. List l1 holds c4 and c2, c5 alone belongs to lead source ls1 and is opted in with
    // name fields set, and c2 is opted out.
    exec("INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('t1', 'local', 'VIP', 1), ('t2', 'local', "
         "'New', 1);"
         "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('c1', 't1', 1), ('c1', 't2', 1), "
         "('c3', 't1', 1), ('arch', 't1', 1);"
         "INSERT INTO customer_lists (id, workspace_id, name, created_at, updated_at) VALUES ('l1', 'local', 'L', 1, "
         "1);"
         "INSERT INTO customer_list_members (list_id, contact_id, added_at) VALUES ('l1', 'c4', 1), ('l1', 'c2', 1);"
         "INSERT INTO lead_sources (id, workspace_id, name, created_at) VALUES ('ls1', 'local', 'Fair', 1);"
         "UPDATE contacts SET source_id = 'ls1', consent_state = 'opted_in', first_name = 'Ann', company = 'Acme', "
         "country_code = '60' WHERE id = 'c5';"
         "UPDATE contacts SET consent_state = 'opted_out' WHERE id = 'c2'");
  }

  // Resolves for account-1 against the fixture's application state.
  Result<std::vector<AudienceRow>> resolve(const CampaignSourceInput& source) {
    return resolve_campaign_audience(state_, "account-1", source);
  }
};

TEST_F(AudienceResolutionTest, EachContactSourceGivesItsActiveContactsInIdOrder) {
  CampaignSourceInput listed = source_of("selected_contacts");
  // Mixes duplicates, an unknown id and the three inactive contacts. The expected {"c1", "c4"}
  // shows that these are dropped, duplicates collapse and the order is by id, not the order
  // listed.
  listed.contact_ids = {"c4", "arch", "c1", "unknown", "c4", "trash", "merged"};
  // The source's entity is t2, yet the expected members include c3, which lacks t2. The tag ids in
  // the filters therefore decide membership here.
  CampaignSourceInput tag_by_filter = source_of("tag", "t2");
  tag_by_filter.filters.tag_ids = {"t1"};
  // No entity id is given, yet this resolves instead of failing with "requires an id", because the
  // filter's lead source ids supply the source.
  CampaignSourceInput source_by_filter = source_of("lead_source");
  source_by_filter.filters.lead_source_ids = {"ls1"};
  // Each case names itself for SCOPED_TRACE. The Tag case passes " t1 " with padding, which must
  // still match tag t1.
  const struct {
    const char* name;
    CampaignSourceInput source;
    std::vector<std::string> ids;
  } cases[] = {
      {"AllContacts", source_of("all_contacts"), {"c1", "c2", "c3", "c4", "c5"}},
      {"Selected", listed, {"c1", "c4"}},
      {"Tag", source_of("tag", " t1 "), {"c1", "c3"}},
      {"TagThroughFiltersAlone", tag_by_filter, {"c1", "c3"}},
      {"List", source_of("list", "l1"), {"c2", "c4"}},
      {"LeadSource", source_of("lead_source", "ls1"), {"c5"}},
      {"LeadSourceThroughFiltersAlone", source_by_filter, {"c5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = resolve(c.source);
    ASSERT_THAT(rows, IsOk());
    EXPECT_EQ(ids_of(*rows), c.ids);
  }
}

// Every refusal is a validation error with a fixed message. Type names match case-sensitively
// ("All_contacts" fails), and an id that is absent, empty or only whitespace counts as missing.
TEST_F(AudienceResolutionTest, SourceRefusals) {
  const struct {
    const char* name;
    CampaignSourceInput source;
    const char* message;
  } cases[] = {
      {"UnknownType", source_of("segment", "s"), "unsupported campaign recipient source"},
      {"TypeCase", source_of("All_contacts"), "unsupported campaign recipient source"},
      {"NoContacts", source_of("selected_contacts"), "select at least one contact"},
      {"TagWithoutId", source_of("tag"), "the selected source requires an id"},
      {"ListBlankId", source_of("list", " \t"), "the selected source requires an id"},
      {"LeadSourceEmptyId", source_of("lead_source", ""), "the selected source requires an id"},
      {"ImportWithoutId", source_of("import_session"), "the selected source requires an id"},
      {"NothingPasted", source_of("paste"), "paste 1 to 50,000 recipients"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(resolve(c.source), IsError(ErrorKind::kValidation, c.message));
  }
}

// d1 is active and d2 inactive. c5 has a value for both, and c1 holds JSON null for the active
// field.
TEST_F(AudienceResolutionTest, ContactRowCarriesItsPhoneConsentAndVariables) {
  exec("INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, sort_order, "
       "is_active) VALUES ('d1', 'local', 'size', 'Size', 'text', 1, 1), ('d2', 'local', 'old', 'Old', 'text', 2, 0);"
       "INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, updated_at) VALUES "
       "('c5', 'd1', '\"XL\"', 1), ('c5', 'd2', '\"gone\"', 1), ('c1', 'd1', 'null', 1)");
  // Rows come back in id order, so indexes 0 to 4 are c1 to c5.
  const auto rows = resolve(source_of("all_contacts"));
  ASSERT_THAT(rows, IsOk());
  ASSERT_EQ(rows->size(), 5U);
  EXPECT_EQ((*rows)[0].destination, "+60222");  // the primary one, though created later
  EXPECT_EQ((*rows)[1].destination, "+60444");  // the earlier of two non-primary ones
  // c3 has no phone identifier, so its destination is empty rather than the row being dropped.
  EXPECT_EQ((*rows)[2].destination, "");
  EXPECT_EQ((*rows)[1].consent, AudienceConsent::kOptedOut);
  // c3's consent was never set, so it reads as unknown.
  EXPECT_EQ((*rows)[2].consent, AudienceConsent::kUnknown);
  // c1's tag ids are joined in id order with the \x1f separator.
  EXPECT_EQ(*(*rows)[0].variables.find("_tag_ids"), "t1\x1ft2");
  EXPECT_EQ((*rows)[0].variables.find("custom.size"), nullptr);  // null gives no key

  // Index 4 is c5, the contact given a lead source, name fields, country and custom values.
  const AudienceRow& ann = (*rows)[4];
  EXPECT_EQ(ann.consent, AudienceConsent::kOptedIn);
  // No suppression entries exist in this test, so nothing is suppressed.
  EXPECT_FALSE(ann.suppressed);
  EXPECT_EQ(ann.variables.size(), 24U);  // 18 contact keys, 5 hidden, one custom value
  // Columns that are unset still appear as empty strings, such as job_title and phone. source_name
  // is looked up from lead_sources, and the underscore keys carry the raw ids the filters use.
  // Only the active definition's value appears, which is why "old" is absent.
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"display_name", "Contact c5"},
                                                        {"first_name", "Ann"},
                                                        {"company", "Acme"},
                                                        {"job_title", ""},
                                                        {"phone", ""},
                                                        {"consent_state", "opted_in"},
                                                        {"currency_code", "MYR"},
                                                        {"source_name", "Fair"},
                                                        {"_source_id", "ls1"},
                                                        {"_country", "60"},
                                                        {"_tag_ids", ""},
                                                        {"custom.size", "XL"}}) {
    SCOPED_TRACE(key);
    // Asserts presence first, so a missing key stops the case instead of dereferencing a null
    // result.
    ASSERT_NE(ann.variables.find(key), nullptr);
    EXPECT_EQ(*ann.variables.find(key), value);
  }
}

// The narrowing pass reads only the filtered columns: the rows it keeps must be the very rows,
// variables and custom values included, that the unfiltered source holds and the filters pass.
TEST_F(AudienceResolutionTest, FilteredSourceKeepsExactlyTheUnfilteredRowsThatPass) {
  // Adds string, number and array custom values, plus language, customer type, country and lead
  // source on chosen contacts. Every filter below then has both matching and non-matching rows in
  // each source.
  exec("INSERT INTO contact_custom_field_definitions (id, workspace_id, field_key, label, field_type, sort_order, "
       "is_active) VALUES ('d1', 'local', 'size', 'Size', 'text', 1, 1), ('d2', 'local', 'tier', 'Tier', 'text', 2, "
       "1);"
       "INSERT INTO contact_custom_field_values (contact_id, field_definition_id, value_json, updated_at) VALUES "
       "('c1', 'd1', '\"S\"', 1), ('c1', 'd2', '2', 1), ('c3', 'd2', '[\"a\", \"b\"]', 1), "
       "('c4', 'd1', '\"M\"', 1), ('c5', 'd1', '\"XL\"', 1);"
       "UPDATE contacts SET preferred_language = 'ms', customer_type = 'retail' WHERE id IN ('c1', 'c4');"
       "UPDATE contacts SET country_code = '60' WHERE id = 'c3';"
       "UPDATE contacts SET source_id = 'ls1' WHERE id = 'c2'");
  CampaignSourceInput listed = source_of("selected_contacts");
  // arch is included so the filtered and unfiltered runs must both drop it.
  listed.contact_ids = {"c5", "c1", "c3", "arch"};
  const CampaignSourceInput sources[] = {source_of("all_contacts"), listed, source_of("tag", "t1"),
                                         source_of("list", "l1"), source_of("lead_source", "ls1")};
  // Seven cases exercise one filter each, and the last combines a tag with a consent state.
  std::vector<std::pair<const char*, CampaignFilters>> filter_cases(8);
  filter_cases[0].first = "ConsentStates";
  filter_cases[0].second.consent_states = {"unknown", "opted_out"};
  filter_cases[1].first = "ConsentState";
  filter_cases[1].second.consent_state = "opted_in";
  filter_cases[2].first = "Tags";
  filter_cases[2].second.tag_ids = {"t2", "t1"};
  filter_cases[3].first = "LeadSources";
  filter_cases[3].second.lead_source_ids = {"ls1", "other"};
  filter_cases[4].first = "Language";
  filter_cases[4].second.preferred_language = "ms";
  filter_cases[5].first = "Country";
  filter_cases[5].second.country_calling_code = "60";
  filter_cases[6].first = "CustomerType";
  filter_cases[6].second.customer_type = "retail";
  filter_cases[7].first = "TagAndConsent";
  filter_cases[7].second.tag_ids = {"t1"};
  filter_cases[7].second.consent_states = {"unknown"};
  // Each source is resolved unfiltered once. The expected rows are those that
  // match_audience_filters passes, and the filtered resolve must return exactly them. The id
  // comparison gives a readable diff, and the full row comparison also catches differing variables
  // or custom values.
  for (const CampaignSourceInput& unfiltered : sources) {
    const auto all = resolve(unfiltered);
    ASSERT_THAT(all, IsOk());
    for (const auto& [name, filters] : filter_cases) {
      SCOPED_TRACE(unfiltered.source_type + " " + name);
      std::vector<AudienceRow> expected;
      for (const AudienceRow& row : *all) {
        // consent_name turns the row's enum into the text the consent filters compare against.
        if (match_audience_filters(consent_name(row.consent), row.variables, filters)) expected.push_back(row);
      }
      CampaignSourceInput filtered = unfiltered;
      filtered.filters = filters;
      const auto rows = resolve(filtered);
      ASSERT_THAT(rows, IsOk());
      EXPECT_EQ(ids_of(*rows), ids_of(expected));
      EXPECT_TRUE(*rows == expected);
    }
  }
}

TEST_F(AudienceResolutionTest, PastedRowsKeepTheirFormAndAreLookedUpCleaned) {
  // s1 is an active suppression of +60123456789; s2 has removed_at set, so it no longer applies.
  exec("INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, created_at, "
       "removed_at) VALUES ('s1', 'account-1', '+60123456789', 'opt_out', 'manual', 1, NULL), ('s2', 'account-1', "
       "'+60199999999', 'opt_out', 'manual', 1, 5)");
  CampaignSourceInput paste = source_of("paste");
  // Ann's destination is padded and punctuated but must still match s1 once cleaned. Ann also
  // supplies her own phone variable, while Cy supplies a city.
  paste.pasted_recipients = {{" +60 (12) 345-6789 ", "Ann", {{"phone", "mine"}}},
                             {"+60199999999", "Bob", {}},
                             {"+60123456789", "Cy", {{"city", "KL"}}}};
  paste.filters.consent_state = "opted_in";  // not applied to pasted rows
  const auto rows = resolve(paste);
  ASSERT_THAT(rows, IsOk());
  ASSERT_EQ(rows->size(), 3U);
  // The destination keeps the exact pasted text, spaces included; only the suppression lookup uses
  // the cleaned form.
  EXPECT_EQ((*rows)[0].destination, " +60 (12) 345-6789 ");
  EXPECT_TRUE((*rows)[0].suppressed);
  EXPECT_FALSE((*rows)[1].suppressed);  // a removed suppression
  EXPECT_TRUE((*rows)[2].suppressed);
  // A phone variable given with the pasted row wins over the destination.
  EXPECT_EQ(*(*rows)[0].variables.find("phone"), "mine");
  EXPECT_EQ(*(*rows)[0].variables.find("display_name"), "Ann");
  // Without its own phone variable, a pasted row gets the destination as phone.
  EXPECT_EQ(*(*rows)[2].variables.find("phone"), "+60123456789");
  // Cy's row holds exactly city, display_name and phone.
  EXPECT_EQ((*rows)[2].variables.size(), 3U);
  EXPECT_EQ((*rows)[2].consent, AudienceConsent::kUnknown);
  EXPECT_EQ((*rows)[2].contact_id, std::nullopt);
  // Another account id still resolves; only success is checked.
  EXPECT_THAT(resolve_campaign_audience(state_, "account-2", paste), IsOk());
}

TEST_F(AudienceResolutionTest, ImportSessionRowsInRowOrderOnlyWhenCompleted) {
  // Session done has rows stored out of row_number order with statuses imported, valid and
  // invalid, plus a valid row whose normalized_json is NULL. Session empty holds only an invalid
  // row.
  exec("INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at) VALUES ('j', 'local', "
       "'contact_import', 'completed', 1, 1);" +
       testing::seed_import_session_sql("done", "completed", "j", 1) +
       testing::seed_import_session_sql("busy", "importing", "j", 1) +
       testing::seed_import_session_sql("empty", "completed", "j", 1) +
       "INSERT INTO import_rows (id, import_session_id, row_number, raw_json, normalized_json, status) VALUES "
       "('r2', 'done', 2, '{}', '{\"phone\":\"+602\",\"displayName\":\"Two\",\"isIncomplete\":false}', 'imported'),"
       "('r1', 'done', 1, '{}', '{\"phone\":\"+601\",\"displayName\":\"One\",\"tags\":[]}', 'valid'),"
       "('r3', 'done', 3, '{}', '{\"phone\":\"+603\"}', 'invalid'),"
       "('r4', 'done', 4, '{}', NULL, 'valid'),"
       "('e1', 'empty', 1, '{}', '{\"phone\":\"+609\"}', 'invalid')");
  const auto rows = resolve(source_of("import_session", "done"));
  ASSERT_THAT(rows, IsOk());
  // Rows follow row_number. r3 is invalid and skipped, and r4's NULL normalized_json still yields
  // a row with an empty destination.
  EXPECT_EQ(ids_of(*rows), (std::vector<std::string>{"+601", "+602", ""}));
  // display_name is read from the JSON key displayName.
  EXPECT_EQ((*rows)[0].display_name, "One");
  EXPECT_EQ((*rows)[0].variables.size(), 2U);  // display_name and phone only
  // A session that is still importing is refused as a conflict, not a validation error.
  EXPECT_THAT(resolve(source_of("import_session", "busy")),
              IsError(ErrorKind::kConflict, "only a completed import session can be used"));
  // Once its invalid row is dropped, a completed session with no usable rows gets the same message
  // as an empty paste.
  EXPECT_THAT(resolve(source_of("import_session", "empty")),
              IsError(ErrorKind::kValidation, "paste 1 to 50,000 recipients"));
  // An unknown session id is not found, with an empty message.
  EXPECT_THAT(resolve(source_of("import_session", "nowhere")), IsError(ErrorKind::kNotFound, ""));
}

// The outer optional reports whether the JSON parsed, and the inner one whether there is text.
// Strings are unescaped, booleans and numbers keep their literal text, arrays keep only their
// string elements joined by ", ", and null or objects give no text.
TEST(CustomValueText, EachJsonFormBecomesItsText) {
  const struct {
    const char* json;
    std::optional<std::string> text;
  } cases[] = {
      {R"("XL")", "XL"},
      {R"("say \"hi\"")", "say \"hi\""},
      {R"("")", ""},
      {"true", "true"},
      {"false", "false"},
      {"42", "42"},
      {"-1.5", "-1.5"},
      {R"(["a", 3, "b"])", "a, b"},
      {"[]", ""},
      {"[1, null]", ""},
      {"null", std::nullopt},
      {R"({"a":"b"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto text = custom_value_text(c.json);
    // Every case in the table parses, so the outer optional must hold a value.
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }
  // Malformed JSON empties the outer optional.
  EXPECT_FALSE(custom_value_text("{oops").has_value());
}

// 50,010 active contacts: the 10 with the highest ids carry tag T and unknown consent, the
// others are opted in. Built once with one statement; every case only reads.
class LargeAudience : public testing::SharedTestAppFixture<LargeAudience> {
 public:
  // A recursive CTE counts 1 to 50,010 and pads ids to six digits, so text order matches numeric
  // order. That makes id > 'c050000' pick exactly c050001 to c050010, the same ten given unknown
  // consent.
  static std::string seed_sql() {
    return seed_account_sql("account-1") +
           "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('T', 'local', 'T', 1);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50010) "
           "INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, updated_at) "
           "SELECT printf('c%06d', i), 'local', 'C', CASE WHEN i > 50000 THEN 'unknown' ELSE 'opted_in' END, 1, 1 "
           "FROM n;"
           "INSERT INTO contact_tags (contact_id, tag_id, created_at) SELECT id, 'T', 1 FROM contacts "
           "WHERE id > 'c050000'";
  }

  // Resolves all_contacts with the given filters against the state shared by every case.
  static Result<std::vector<AudienceRow>> resolve(const CampaignFilters& filters) {
    CampaignSourceInput source = source_of("all_contacts");
    source.filters = filters;
    return resolve_campaign_audience(*app_->state, "account-1", source);
  }
};

TEST_F(LargeAudience, TheCapCountsTheFilteredAudienceOfTheWholeSource) {
  // The unfiltered source holds 50,010 active contacts, ten over the cap, so it is refused.
  EXPECT_THAT(resolve({}), IsError(ErrorKind::kValidation, "campaign sources are limited to 50,000 recipients"));

  CampaignFilters tagged;
  tagged.tag_ids = {"T"};
  // Filtering down to the ten tagged contacts passes even though the whole source is over the cap.
  const auto last_ten = resolve(tagged);
  ASSERT_THAT(last_ten, IsOk());
  ASSERT_EQ(last_ten->size(), 10U);
  EXPECT_EQ(last_ten->front().contact_id, "c050001");
  EXPECT_EQ(last_ten->back().contact_id, "c050010");

  CampaignFilters opted_in;
  opted_in.consent_state = "opted_in";
  // The 50,000 opted-in contacts equal the cap exactly and are accepted, so the limit is
  // inclusive.
  const auto exactly_the_cap = resolve(opted_in);
  ASSERT_THAT(exactly_the_cap, IsOk());
  EXPECT_EQ(exactly_the_cap->size(), 50'000U);
}

}  // namespace
}  // namespace lumapost::campaigns
