/*
 * Drives create_contact, update_contact, get_contact and save_contact_custom_field against the
 * in-memory contact schema, checking what each one stores and returns. Each case builds its input
 * with contact_input. It then reads the database back through the fixture's column query and its
 * audit and search-index readers, to see identifier rows, audit events and search rows. Refusals
 * are matched by error kind and by exact detail text, so rewording a message breaks these tests.
 * The custom field case defines its fields first, because values are checked against those
 * definitions.
 */
#include "application/contacts/contacts_service.h"

#include <gtest/gtest.h>

#include "application/contacts/contacts_test_support.h"
#include "application/contacts/custom_fields.h"
#include "support/expected_matchers.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::contact_input;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;

// Adds nothing of its own: every case uses the inherited db_, clock_ and helpers.
class ContactsService : public ::lumapost::testing::ContactsDbTest {};

// The raw phone keeps its spacing while the record gets only the plus and digits. The e-mail is
// trimmed but keeps its case. Country and currency codes are upper-cased and the language code
// lower-cased. With no source given, the built-in manual source is used.
TEST_F(ContactsService, CreateNormalisesAndStoresEveryPart) {
  auto input = contact_input(" Ana ", "Lim", "+60 12-345 6789", " Ana@Example.com ");
  input.country_name = "Malaysia";
  input.country_code = "my";
  input.preferred_language = "English";
  input.language_code = "EN";
  input.currency_code = "usd";
  input.consent_state = "opted_in";
  const auto record = create(input);
  EXPECT_EQ(record.display_name, "Ana Lim");
  EXPECT_FALSE(record.display_name_custom);
  EXPECT_EQ(record.first_name, "Ana");
  EXPECT_EQ(record.email, "Ana@Example.com");
  EXPECT_EQ(record.phone, "+60123456789");
  EXPECT_EQ(record.country_calling_code, "60");
  EXPECT_EQ(record.country_code, "MY");
  EXPECT_EQ(record.language_code, "en");
  EXPECT_EQ(record.currency_code, "USD");
  EXPECT_EQ(record.source_id, "source-manual");
  EXPECT_EQ(record.source_name, "Manual entry");
  EXPECT_EQ(record.lifecycle_state, "active");
  EXPECT_FALSE(record.is_incomplete);
  // Exactly one identifier row: the phone, marked primary, with no account.
  EXPECT_EQ(column("SELECT raw_value || '|' || normalized_value || '|' || is_primary || '|' || "
                   "coalesce(account_id, 'null') FROM contact_identifiers"),
            std::vector<std::string>{"+60 12-345 6789|+60123456789|1|null"});
  EXPECT_EQ(audit_types(), std::vector<std::string>{"contact.created"});
  EXPECT_EQ(indexed_ids(), std::set<std::string>{record.id});
}

// When the name is not custom, the display name falls back in order: full name, then e-mail, then
// phone, and "60123456780" comes back normalised as "+60123456780".
TEST_F(ContactsService, DisplayNameFallsBackToEmailPhoneThenPlaceholder) {
  EXPECT_EQ(create(contact_input("", "", std::nullopt, "a@b.co")).display_name, "a@b.co");
  EXPECT_EQ(create(contact_input("", "", "60123456780")).display_name, "+60123456780");
  const auto unnamed = create(contact_input("", ""));
  EXPECT_EQ(unnamed.display_name, "Unnamed contact");
  // With no name, phone or e-mail the contact is flagged incomplete.
  EXPECT_TRUE(unnamed.is_incomplete);
  auto custom = contact_input("Ana", "Lim");
  custom.display_name = " Auntie Ana ";
  custom.display_name_custom = true;
  // A custom display name is kept as given apart from trimming.
  EXPECT_EQ(create(custom).display_name, "Auntie Ana");
}

// Each case breaks one field of an otherwise valid input and expects that field's own detail. A
// country code alone, or a name with a malformed code, is refused as an invalid country.
TEST_F(ContactsService, RefusesInvalidFieldsWithValidation) {
  struct Case {
    void (*edit)(CreateContactInput&);
    const char* detail;
  };
  // The lambdas capture nothing, so they convert to Case's plain function pointer; the comma
  // operator lets one expression set two members.
  const Case cases[] = {
      {[](CreateContactInput& i) { i.first_name = std::string(81, 'a'); }, "first name is too long"},
      {[](CreateContactInput& i) { i.phone = "12ab"; }, "phone contains unsupported characters"},
      {[](CreateContactInput& i) { i.email = "a@@b.co"; }, "invalid e-mail address"},
      {[](CreateContactInput& i) { i.email = "a@localhost"; }, "invalid e-mail address"},
      {[](CreateContactInput& i) { i.company = std::string(121, 'c'); }, "company is too long"},
      {[](CreateContactInput& i) { i.country_code = "MY"; }, "invalid country"},
      {[](CreateContactInput& i) { i.country_name = "X", i.country_code = "1A"; }, "invalid country"},
      {[](CreateContactInput& i) { i.birthday = "1990-02-30"; }, "invalid birthday"},
      {[](CreateContactInput& i) { i.birthday = "2026-01-02"; }, "birthday is in the future"},
      {[](CreateContactInput& i) { i.currency_code = "US$"; }, "invalid currency code"},
      {[](CreateContactInput& i) { i.consent_state = "yes"; }, "invalid consent state"},
      {[](CreateContactInput& i) { i.customer_type = std::string(81, 't'); }, "customer type is too long"},
      {[](CreateContactInput& i) { i.source_id = std::string(101, 's'); }, "invalid lead source"},
      {[](CreateContactInput& i) { i.source_id = "source-missing"; }, "lead source is unavailable"},
      {[](CreateContactInput& i) { i.first_name = std::string("a\0b", 3); }, "first name contains a control character"},
      {[](CreateContactInput& i) { i.company = "\x01\x02"; }, "company contains a control character"},
      {[](CreateContactInput& i) { i.job_title = "Lead\nengineer"; }, "job title contains a control character"},
      {[](CreateContactInput& i) { i.display_name_custom = true, i.display_name = "A\tB"; },
       "display name contains a control character"},
      {[](CreateContactInput& i) { i.email = "a\x1b@b.co"; }, "e-mail address contains a control character"},
      {[](CreateContactInput& i) {
         // The literal is split because a hex escape takes every following hex digit, so
         // "\x1f3456789" would be read as one escape instead of 0x1f followed by digits.
         i.phone =
             "+6012\x1f"
             "3456789";
       },
       "phone contains a control character"},
      {[](CreateContactInput& i) { i.notes = std::string("line\0", 5); }, "notes contains a control character"},
      {[](CreateContactInput& i) { i.address = "1\x0bJalan"; }, "address contains a control character"},
  };
  // Each case starts again from a valid input, so only the one edited field is wrong.
  for (const auto& c : cases) {
    auto input = contact_input("Ana", "Lim");
    c.edit(input);
    EXPECT_THAT(create_contact(*db_, input, clock_), IsError(ErrorKind::kValidation, c.detail)) << c.detail;
  }
  // The future-birthday case above is one day after this accepted birthday, so the boundary lies
  // between those two days.
  auto today = contact_input("Ana", "Lim");
  today.birthday = "2026-01-01";
  EXPECT_THAT(create_contact(*db_, today, clock_), IsOk());
  // Multi-line texts keep their tabs and line breaks.
  auto lines = contact_input("Ben", "Lim");
  // Tab, CR and LF are allowed here, while the same characters are refused in single-line fields
  // such as job title and display name.
  lines.notes = "first\tline\r\nsecond";
  lines.address = "1 Jalan Ampang\n50450 Kuala Lumpur";
  EXPECT_THAT(create_contact(*db_, lines, clock_), IsOk());
  // Only the two accepted creates are audited; no refused input wrote an event.
  EXPECT_EQ(audit_types().size(), 2u);
}

TEST_F(ContactsService, DuplicateGuardRefusesPhoneOrEmailUnlessAllowed) {
  const auto first = create(contact_input("Ana", "Lim", "+60123456789", "ana@example.com"));
  // "0060 12 345 6789" normalises to the same phone as "+60123456789", so a leading 00 counts as
  // the plus.
  EXPECT_THAT(create_contact(*db_, contact_input("B", "B", "0060 12 345 6789"), clock_),
              IsError(ErrorKind::kConflict, kDuplicatePhone));
  // The e-mail is matched ignoring case and surrounding spaces.
  EXPECT_THAT(create_contact(*db_, contact_input("B", "B", std::nullopt, " ANA@example.com"), clock_),
              IsError(ErrorKind::kConflict, kDuplicateEmail));
  auto allowed = contact_input("B", "B", "+60123456789", "ana@example.com");
  // allow_duplicate lets the create through both the phone and the e-mail check.
  allowed.allow_duplicate = true;
  const auto second = create(allowed);
  // Editing one of two accepted duplicates without touching the phone or e-mail still works.
  auto rename = contact_input("Bea", "B", "+60123456789", "ana@example.com");
  // UpdateContactInput is built in member order: contact id, then fields.
  EXPECT_THAT(update_contact(*db_, {second.id, rename}, clock_), IsOk());
  // A contact in the trash no longer blocks its phone.
  exec("UPDATE contacts SET deleted_at = 1 WHERE id IN ('" + first.id + "', '" + second.id + "')");
  // The trash was set by raw SQL rather than through the service, and this create still succeeds,
  // so the duplicate check ignores rows with deleted_at set.
  EXPECT_THAT(create_contact(*db_, contact_input("C", "C", "+60123456789"), clock_), IsOk());
}

TEST_F(ContactsService, UpdateReplacesPhoneAndRefusesUnknownContact) {
  const auto record = create(contact_input("Ana", "Lim", "+60123456789"));
  auto edit = contact_input("Ana", "Tan", "+60199999999");
  const auto updated = update_contact(*db_, {record.id, edit}, clock_);
  ASSERT_THAT(updated, IsOk());
  EXPECT_EQ(updated->phone, "+60199999999");
  EXPECT_EQ(updated->display_name, "Ana Tan");
  // Update replaces the phone row in place instead of adding a second one.
  EXPECT_EQ(column("SELECT count(*) FROM contact_identifiers"), std::vector<std::string>{"1"});
  const auto cleared = update_contact(*db_, {record.id, contact_input("Ana", "Tan")}, clock_);
  ASSERT_THAT(cleared, IsOk());
  EXPECT_EQ(cleared->phone, std::nullopt);
  // With neither phone nor e-mail left, the contact is incomplete even though it has a name.
  EXPECT_TRUE(cleared->is_incomplete);
  // The body is first name, last name and job title trimmed, so the missing job title leaves no
  // trailing space.
  EXPECT_EQ(column("SELECT body FROM search_index"), std::vector<std::string>{"Ana Tan"});
  // An unknown but well-formed id is not found, while a blank or 101-character id fails validation
  // before any lookup.
  EXPECT_THAT(update_contact(*db_, {"missing", edit}, clock_), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(update_contact(*db_, {" ", edit}, clock_), IsError(ErrorKind::kValidation, "invalid identifier"));
  EXPECT_THAT(get_contact(*db_, std::string(101, 'x')), IsError(ErrorKind::kValidation, "invalid identifier"));
  // Refused updates leave no audit event; each successful update leaves one.
  EXPECT_EQ(audit_types(), (std::vector<std::string>{"contact.created", "contact.updated", "contact.updated"}));
}

// Distinct, already normalised values for every shared member, so each must come back as given.
ContactDetails every_detail(int n) {
  const std::string tag = std::to_string(n);
  ContactDetails d;
  d.first_name = "Ana" + tag;
  d.last_name = "Lim" + tag;
  d.display_name = "Auntie " + tag;
  d.display_name_custom = true;
  d.company = "Company " + tag;
  d.job_title = "Lead " + tag;
  d.email = "ana" + tag + "@example.com";
  d.phone = "+6012345678" + tag;
  d.address = "1 Jalan " + tag + "\nKuala Lumpur";
  d.postal_code = "5000" + tag;
  d.country_name = n == 1 ? "Malaysia" : "Singapore";
  d.country_code = n == 1 ? "MY" : "SG";
  d.source_id = "source-manual";
  d.preferred_language = n == 1 ? "English" : "Malay";
  d.language_code = n == 1 ? "en" : "ms";
  d.birthday = "1990-01-0" + tag;
  d.customer_type = "retail " + tag;
  d.lifetime_value_minor = 100 * n;
  d.currency_code = n == 1 ? "USD" : "SGD";
  d.tax_number = "TAX-" + tag;
  d.notes = "note\t" + tag;
  d.consent_state = n == 1 ? "opted_in" : "opted_out";
  return d;
}

void expect_details(const ContactDetails& got, const ContactDetails& want) {
// LP_CONTACT_DETAILS expands this once per member, so a member added to the list is compared here
// without editing this function; only the member argument is used, and its name is streamed.
#define LP_EXPECT_DETAIL(type, member, key, storage, column) EXPECT_EQ(got.member, want.member) << #member;
  LP_CONTACT_DETAILS(LP_EXPECT_DETAIL)
#undef LP_EXPECT_DETAIL
}

// Each member lands in its own column on insert and on update: a shifted parameter or column
// would show as a value under another member.
TEST_F(ContactsService, EveryDetailIsStoredAndReadBackOnCreateAndUpdate) {
  CreateContactInput input;
  // Assigning through the base reference sets only the shared details, leaving allow_duplicate and
  // custom_fields at their defaults.
  static_cast<ContactDetails&>(input) = every_detail(1);
  const auto record = create(input);
  expect_details(record, every_detail(1));
  // The calling code is not a detail: it comes from the "+60" phone.
  EXPECT_EQ(record.country_calling_code, "60");
  EXPECT_FALSE(record.is_incomplete);
  EXPECT_THAT(get_contact(*db_, record.id), IsOk());
  // Reads the stored row back, not just the value create returned.
  expect_details(*get_contact(*db_, record.id), every_detail(1));

  UpdateContactInput edit{record.id, {}};
  static_cast<ContactDetails&>(edit.fields) = every_detail(2);
  const auto updated = update_contact(*db_, edit, clock_);
  ASSERT_THAT(updated, IsOk());
  expect_details(*updated, every_detail(2));
  EXPECT_EQ(updated->created_at, record.created_at);
  // created_at must survive the update, and updated_at must be strictly later.
  EXPECT_GT(updated->updated_at, record.updated_at);
}

// An input left unset is in "MYR" and of unknown consent; a record starts empty.
TEST(ContactShapes, InputAndRecordKeepTheirOwnDefaults) {
  const CreateContactInput input;
  EXPECT_EQ(input.currency_code, "MYR");
  EXPECT_EQ(input.consent_state, "unknown");
  EXPECT_FALSE(input.allow_duplicate);
  // The record has no defaults of its own; only the input carries "MYR" and "unknown".
  const ContactRecord record;
  EXPECT_EQ(record.currency_code, "");
  EXPECT_EQ(record.consent_state, "");
}

TEST_F(ContactsService, CustomValuesAreTypedJson) {
  // Defines a field with no id and with the key used twice. On failure it returns an empty id, so
  // later steps fail through the expectations instead of stopping.
  const auto field = [&](const char* key, const char* type, std::vector<std::string> options = {}) {
    auto saved = save_contact_custom_field(*db_, {std::nullopt, key, key, type, std::move(options), 0}, clock_);
    EXPECT_THAT(saved, IsOk());
    return saved ? saved->id : std::string();
  };
  const auto text = field("nickname", "text");
  const auto number = field("visits", "number");
  const auto flag = field("vip", "boolean");
  const auto date = field("anniversary", "date");
  const auto one = field("tier", "single_select", {"gold", "silver"});
  const auto many = field("channels", "multi_select", {"sms", "email"});
  auto input = contact_input("Ana", "Lim");
  // Each value has its field's JSON type; the leap day is a valid date.
  input.custom_fields = {{text, "Nana"}, {number, 3}, {flag, true}, {date, "2020-02-29"}, {one, "gold"},
                         {many, nlohmann::json::array({"sms", "email"})}};
  const auto record = create(input);
  EXPECT_EQ(record.custom_fields.size(), 6u);
  // A multi-select value is stored as a compact JSON array in the order given.
  EXPECT_EQ(column("SELECT value_json FROM contact_custom_field_values WHERE field_definition_id = '" + many + "'"),
            std::vector<std::string>{R"(["sms","email"])"});

  // Each value is wrong for its field: a number for text, a string for number, 1 for boolean, a
  // day 2021 lacks, an option not offered, a bare string for multi-select, and a repeated option.
  const std::pair<std::string, nlohmann::json> wrong[] = {
      {text, 5}, {number, "3"}, {flag, 1}, {date, "2021-02-29"}, {one, "bronze"},
      {many, "sms"}, {many, nlohmann::json::array({"sms", "sms"})}};
  for (const auto& [id, value] : wrong) {
    auto bad = contact_input("B", "B");
    bad.custom_fields = {{id, value}};
    EXPECT_THAT(create_contact(*db_, bad, clock_), IsErrorKind(ErrorKind::kValidation)) << value.dump();
  }
  auto unknown = contact_input("B", "B");
  unknown.custom_fields = {{"no-such-field", "x"}};
  EXPECT_THAT(create_contact(*db_, unknown, clock_), IsError(ErrorKind::kValidation, "unknown custom field"));

  // Null clears one value; values not listed stay.
  auto edit = contact_input("Ana", "Lim");
  // Null removes this one value; the other five stay, so six becomes five.
  edit.custom_fields = {{text, nullptr}};
  const auto updated = update_contact(*db_, {record.id, edit}, clock_);
  ASSERT_THAT(updated, IsOk());
  EXPECT_EQ(updated->custom_fields.size(), 5u);
}

}  // namespace
}  // namespace lumapost::contacts
