// The contact commands through the channel's entry point, over the real migrated database.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/lumapost_process.h"
#include "commands/invoke.h"
#include "platform/browser_downloads.h"
#include "platform/headless_shell.h"
#include "support/command_replies.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

using testing::args_fault;
using testing::error_reply;

// Fixture that runs every contact command through invoke_command with one shared CommandEnv, so
// all calls in a test reach the same database held by state_.
class ContactCommands : public ::testing::Test {
 protected:
  // Passes the argument text through untouched, so tests can check raw reply text, reply kinds and
  // dispatch failures that ok() would not show.
  InvokeReply call(std::string_view name, const std::string& args) {
    return invoke_command(context_, name, args);
  }
  // The result of a call that must succeed, read back with its keys in the order written.
  ordered_json ok(std::string_view name, const ordered_json& args) {
    // Serialises args, calls the command and hands the reply to testing::result_of along with the
    // command name; the tests use what comes back as the parsed result. Because it is
    // ordered_json, keys stay in the order they were written, so key order and dump() text can be
    // compared.
    return testing::result_of(call(name, args.dump()), name);
  }
  // Builds the smallest create_contact input. displayName is sent empty, and the first test gets
  // back "Aisyah Rahman", so an empty displayName is filled from the first and last names. The
  // phone key is added only when a phone is given. The email key is always present, and a given
  // email replaces the null.
  ordered_json create(std::string first, std::string last, std::optional<std::string> phone,
                      std::optional<std::string> email = std::nullopt) {
    ordered_json input = {{"firstName", first}, {"lastName", last},  {"displayName", ""}, {"email", nullptr},
                          {"currencyCode", "MYR"}, {"lifetimeValueMinor", 0}, {"consentState", "unknown"}};
    if (phone) input["phone"] = *phone;
    if (email) input["email"] = *email;
    // Moves the test clock forward by 1000 before each create, so contacts made one after another
    // are not stamped with the same clock time.
    state_.clock->advance(1000);
    return ok("create_contact", {{"input", input}});
  }
  // Forces page 1 and pageSize 50 onto whatever query is given, then returns only the display
  // names in page order. A comparison therefore checks both which contacts are listed and their
  // order.
  std::vector<std::string> listed(ordered_json query) {
    query["page"] = 1;
    query["pageSize"] = 50;
    std::vector<std::string> names;
    const ordered_json page = ok("list_contacts", {{"query", query}});
    for (const auto& c : page["data"]) names.push_back(c["displayName"]);
    return names;
  }
  // The {"input":{"contactId","confirmed"}} shape used by archive, restore, trash and permanent
  // delete. The custom-field lifecycle commands below use the same shape, with contactId carrying
  // the field definition's id.
  ordered_json action(const std::string& id, bool confirmed) {
    return {{"input", {{"contactId", id}, {"confirmed", confirmed}}}};
  }

  // Declared before context_, because context_ reads state_.state.get() when it is constructed;
  // reversing the two members would read state_ before it exists.
  testing::TestApp state_;
  // No worker and no shell, with the flag false. The third slot is the app shell, which the
  // browser-download test sets through context_.app.
  CommandEnv context_{state_.state.get(), nullptr, nullptr, false};
};

// The phone "+60 (12) 345-6789" is stored as "+60123456789", and its country calling code "60" is
// reported separately.
TEST_F(ContactCommands, CreatedContactIsListedWithItsPhoneInInternationalForm) {
  const ordered_json created = create("Aisyah", "Rahman", "+60 (12) 345-6789");
  EXPECT_EQ(created["phone"], "+60123456789");
  EXPECT_EQ(created["countryCallingCode"], "60");
  EXPECT_EQ(created["displayName"], "Aisyah Rahman");

  std::vector<std::string> keys;
  for (const auto& [key, value] : created.items()) keys.push_back(key);
  // The record's keys in serialised order. Adding, removing or moving a field of the contact
  // record breaks this comparison.
  const std::vector<std::string> expected = {
      "id", "firstName", "lastName", "displayName", "displayNameCustom", "company", "jobTitle", "email", "phone",
      "address", "postalCode", "countryName", "countryCode", "sourceId", "preferredLanguage", "languageCode",
      "birthday", "customerType", "lifetimeValueMinor", "currencyCode", "taxNumber", "notes", "consentState",
      "customFields", "sourceName", "tags", "lifecycleState", "isIncomplete", "countryCallingCode", "createdAt",
      "updatedAt"};
  EXPECT_EQ(keys, expected);

  InvokeReply page = call("list_contacts", R"({"query":{"page":1,"pageSize":50}})");
  ASSERT_EQ(page.kind, Kind::kResult) << page.json;
  // The page envelope is checked as raw text, so the key order data, page, pageSize, total is
  // fixed; total is 1 because only one contact exists.
  EXPECT_TRUE(page.json.starts_with(R"({"data":[{"id":")")) << page.json;
  EXPECT_TRUE(page.json.ends_with(R"(],"page":1,"pageSize":50,"total":1})")) << page.json;
  // The listed record and the record returned by create must match field for field.
  EXPECT_EQ(ordered_json::parse(page.json)["data"][0], created);

  EXPECT_EQ(ok("get_contact", {{"contactId", created["id"]}}), created);
  // An unknown id gives NOT_FOUND with an empty detail.
  EXPECT_EQ(call("get_contact", R"({"contactId":"no-such-contact"})").json,
            error_reply("NOT_FOUND", "errors.notFound", ""));
}

// "0060 12-345 6789" counts as a duplicate of "+60123456789", so the conflict check compares
// phones after they are normalised, not as typed.
TEST_F(ContactCommands, DuplicatePhoneIsAConflictUnlessAllowed) {
  create("Aisyah", "Rahman", "+60123456789");
  const std::string second =
      R"({"input":{"firstName":"Other","lastName":"Person","displayName":"","email":null,"phone":"0060 12-345 6789",)"
      R"("currencyCode":"MYR","lifetimeValueMinor":0,"consentState":"unknown"}})";
  InvokeReply refused = call("create_contact", second);
  EXPECT_EQ(refused.kind, Kind::kCommandError);
  EXPECT_EQ(refused.json,
            error_reply("CONFLICT", "errors.conflict", "a contact with this phone number already exists"));

  std::string allowed = second;
  // Inserts before the final two characters "}}", so allowDuplicate lands inside the input object,
  // after consentState.
  allowed.insert(allowed.size() - 2, R"(,"allowDuplicate":true)");
  EXPECT_EQ(call("create_contact", allowed).kind, Kind::kResult);
}

TEST_F(ContactCommands, SearchFindsByNamePrefixAndByPartOfThePhone) {
  create("Aisyah", "Rahman", "+60123456789");
  create("Bernard", "Tan", "+6598765432");
  EXPECT_EQ(listed({{"search", "ais"}}), std::vector<std::string>{"Aisyah Rahman"});
  // "8765" sits in the middle of Bernard's number, so phone search matches any part of the number,
  // not just a prefix.
  EXPECT_EQ(listed({{"search", "8765"}}), std::vector<std::string>{"Bernard Tan"});
  // The quote, OR and * are searched as plain text, so nothing matches; they do not widen the
  // search to both contacts.
  EXPECT_EQ(listed({{"search", "Tan\" OR *"}}), std::vector<std::string>{});  // never FTS syntax
  // An empty search applies no filter and lists both contacts. Their creation order and
  // alphabetical order agree here, so this line cannot tell which order is the default.
  EXPECT_EQ(listed({{"search", ""}}), (std::vector<std::string>{"Aisyah Rahman", "Bernard Tan"}));
}

TEST_F(ContactCommands, ArchiveMovesToTheArchivedViewAndRestoreBringsItBack) {
  const std::string id = create("Aisyah", "Rahman", "+60123456789")["id"];
  // Bernard is created without a phone and stays active, which gives the lifecycle filters
  // something to tell apart.
  create("Bernard", "Tan", std::nullopt);

  // Archiving with confirmed false is refused, and the contact stays unchanged.
  EXPECT_EQ(call("archive_contact", action(id, false).dump()).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "confirmation is required"));
  EXPECT_EQ(ok("archive_contact", action(id, true))["lifecycleState"], "archived");
  EXPECT_EQ(listed({{"lifecycleState", "archived"}}), std::vector<std::string>{"Aisyah Rahman"});
  // The lifecycle filter and the search combine: the archived view can still be searched by name.
  EXPECT_EQ(listed({{"lifecycleState", "archived"}, {"search", "aisyah"}}), std::vector<std::string>{"Aisyah Rahman"});
  EXPECT_EQ(listed({{"lifecycleState", "active"}}), std::vector<std::string>{"Bernard Tan"});

  // Restore succeeds with confirmed false, unlike archive and trash.
  EXPECT_EQ(ok("restore_contact", action(id, false))["lifecycleState"], "active");
  EXPECT_EQ(listed({{"lifecycleState", "archived"}}), std::vector<std::string>{});
  EXPECT_EQ(listed({{"lifecycleState", "active"}}), (std::vector<std::string>{"Aisyah Rahman", "Bernard Tan"}));
  // Trash is called with confirmation. The bulk test shows that an unconfirmed trash is refused.
  EXPECT_EQ(ok("trash_contact", action(id, true))["lifecycleState"], "trash");
  EXPECT_EQ(listed({{"lifecycleState", "trash"}}), std::vector<std::string>{"Aisyah Rahman"});
}

TEST_F(ContactCommands, PermanentDeleteNeedsConfirmation) {
  const std::string id = create("Aisyah", "Rahman", "+60123456789")["id"];
  EXPECT_EQ(call("permanently_delete_contact", action(id, false).dump()).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "confirmation is required"));
  // The refused delete left the contact readable.
  EXPECT_EQ(ok("get_contact", {{"contactId", id}})["id"], id);

  InvokeReply deleted = call("permanently_delete_contact", action(id, true).dump());
  EXPECT_EQ(deleted.kind, Kind::kResult);
  // A successful permanent delete answers the JSON literal null.
  EXPECT_EQ(deleted.json, "null");
  EXPECT_EQ(call("get_contact", ordered_json{{"contactId", id}}.dump()).json,
            error_reply("NOT_FOUND", "errors.notFound", ""));
}

TEST_F(ContactCommands, BulkActionCountsOnlyTheContactsItChanged) {
  const std::string a = create("Aisyah", "Rahman", std::nullopt)["id"];
  const std::string b = create("Bernard", "Tan", std::nullopt)["id"];
  // Every bulk call names both contacts plus an id that matches nothing. The unknown id is never
  // counted and never raises an error.
  auto bulk = [&](const char* verb, bool confirmed) {
    return call("bulk_contact_action",
                ordered_json{{"input", {{"contactIds", {a, b, "unknown-id"}}, {"action", verb}, {"confirmed", confirmed}}}}
                    .dump());
  };
  // affected 2 counts a and b only; "unknown-id" adds nothing.
  EXPECT_EQ(bulk("archive", true).json, R"({"affected":2})");
  // Archiving contacts that are already archived changes nothing, so affected is 0. The count
  // reflects changes, not ids sent.
  EXPECT_EQ(bulk("archive", true).json, R"({"affected":0})");
  // A bulk restore needs no confirmation, matching the single restore.
  EXPECT_EQ(bulk("restore", false).json, R"({"affected":2})");
  EXPECT_EQ(bulk("trash", false).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "confirmation is required"));
  // An action outside the supported set is a validation error, even when confirmed.
  EXPECT_EQ(bulk("merge", true).json, error_reply("VALIDATION_ERROR", "errors.validation", "unsupported bulk action"));
  // A confirmed delete removes both contacts, and the default listing afterwards is empty.
  EXPECT_EQ(bulk("delete", true).json, R"({"affected":2})");
  EXPECT_EQ(listed({}), std::vector<std::string>{});
}

TEST_F(ContactCommands, CustomFieldHoldsTypedValuesAndFollowsItsLifecycle) {
  // A number-type field definition with null options.
  const ordered_json field = ok("save_contact_custom_field",
                                {{"input",
                                  {{"fieldKey", "vip_level"},
                                   {"label", "VIP level"},
                                   {"fieldType", "number"},
                                   {"options", nullptr},
                                   {"sortOrder", 1}}}});
  const std::string id = field["id"];
  // The null options come back as an empty array and the field starts active. Comparing the full
  // dump also fixes the key order.
  EXPECT_EQ(field.dump(), R"({"id":")" + id +
                              R"(","fieldKey":"vip_level","label":"VIP level","fieldType":"number","options":[],)"
                              R"("sortOrder":1,"isActive":true})");
  EXPECT_EQ(ok("list_contact_custom_fields", {{"includeInactive", false}}), ordered_json::array({field}));

  // The same input as create() without a phone, plus one customFields entry pointing at this
  // definition.
  auto with_value = [&](const ordered_json& value) {
    return ordered_json{{"input",
                         {{"firstName", "Aisyah"}, {"lastName", "Rahman"}, {"displayName", ""}, {"email", nullptr},
                          {"currencyCode", "MYR"}, {"lifetimeValueMinor", 0}, {"consentState", "unknown"},
                          {"customFields", {{{"fieldDefinitionId", id}, {"value", value}}}}}}}
        .dump();
  };
  InvokeReply stored = call("create_contact", with_value(2.5));
  ASSERT_EQ(stored.kind, Kind::kResult) << stored.json;
  // Searched as a substring, because the contact's own id and other fields vary; 2.5 is kept as a
  // number.
  EXPECT_NE(stored.json.find(R"("customFields":[{"fieldDefinitionId":")" + id + R"(","value":2.5}])"),
            std::string::npos)
      << stored.json;
  // A string value for a number field is refused, and the message names the field key.
  EXPECT_EQ(call("create_contact", with_value("three")).json,
            testing::validation_error("custom field value has the wrong type for vip_level"));

  // Carries the field id with confirmed false. Deactivate refuses this, while restore accepts it.
  const ordered_json by_id = {{"input", {{"contactId", id}, {"confirmed", false}}}};
  EXPECT_EQ(call("deactivate_contact_custom_field", by_id.dump()).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "confirmation is required"));
  EXPECT_EQ(call("deactivate_contact_custom_field", action(id, true).dump()).json, "null");
  EXPECT_EQ(ok("list_contact_custom_fields", {{"includeInactive", false}}), ordered_json::array());
  // Deactivation keeps the definition: it is hidden from the active listing but still shown, with
  // isActive false, when inactive fields are included.
  EXPECT_EQ(ok("list_contact_custom_fields", {{"includeInactive", true}})[0]["isActive"], false);
  EXPECT_EQ(call("restore_contact_custom_field", by_id.dump()).json, "null");
  EXPECT_EQ(ok("list_contact_custom_fields", {{"includeInactive", false}})[0]["isActive"], true);
  EXPECT_EQ(call("permanently_delete_contact_custom_field", action(id, true).dump()).json, "null");
  // After a permanent delete the definition is gone even from the listing that includes inactive
  // fields.
  EXPECT_EQ(ok("list_contact_custom_fields", {{"includeInactive", true}}), ordered_json::array());
}

// The leading string of each table row initialises the NamedCase base, and CaseName() is the name
// generator given to the suite.
struct DecodeCase : NamedCase<DecodeCase> {
  const char* command;
  const char* args;
  std::string reply;  // the dispatch failure, or "" when the argument decodes
};

// Each row is an argument that must fail to decode, except the last. The backslash-quote sequences
// are part of the expected text, since the failure is compared as the reply string. email must be
// present even though null is allowed. update_contact accepts an array and reports a length
// mismatch. An unknown key such as postcode is ignored.
const DecodeCase kDecodeCases[] = {
    {"WrongFieldType", "create_contact",
     R"({"input":{"firstName":5,"lastName":"","displayName":"","email":null,"currencyCode":"MYR",)"
     R"("lifetimeValueMinor":0,"consentState":"unknown"}})",
     args_fault("input", "create_contact", "invalid type: integer `5`, expected a string")},
    {"EmailMustBePresent", "create_contact",
     R"({"input":{"firstName":"A","lastName":"","displayName":"","currencyCode":"MYR",)"
     R"("lifetimeValueMinor":0,"consentState":"unknown"}})",
     args_fault("input", "create_contact", "missing field `email`")},
    {"NullRequiredText", "create_contact",
     R"({"input":{"firstName":"A","lastName":null,"displayName":"","email":null,"currencyCode":"MYR",)"
     R"("lifetimeValueMinor":0,"consentState":"unknown"}})",
     args_fault("input", "create_contact", "invalid type: null, expected a string")},
    {"NestedCustomValue", "create_contact",
     R"({"input":{"firstName":"A","lastName":"","displayName":"","email":null,"currencyCode":"MYR",)"
     R"("lifetimeValueMinor":0,"consentState":"unknown","customFields":[{"value":1}]}})",
     args_fault("input", "create_contact", "missing field `fieldDefinitionId`")},
    {"QueryNeedsPaging", "list_contacts", R"({"query":{"search":"a"}})",
     args_fault("query", "list_contacts", "missing field `page`")},
    {"PageIsAnInteger", "list_contacts", R"({"query":{"page":1.5,"pageSize":10}})",
     args_fault("query", "list_contacts", "invalid type: floating point `1.5`, expected i64")},
    {"UpdateArrayIsShort", "update_contact", R"({"input":["id"]})",
     args_fault("input", "update_contact", "invalid length 1, expected struct UpdateContactInput with 25 elements")},
    {"ActionNotAnObject", "archive_contact", R"({"input":"c1"})",
     args_fault("input", "archive_contact", "invalid type: string \\\"c1\\\", expected struct ContactActionInput")},
    {"ConfirmedRequired", "bulk_contact_action", R"({"input":{"contactIds":[],"action":"archive"}})",
     args_fault("input", "bulk_contact_action", "missing field `confirmed`")},
    {"IncludeInactiveIsBoolean", "list_contact_custom_fields", R"({"includeInactive":"yes"})",
     args_fault("includeInactive", "list_contact_custom_fields",
                "invalid type: string \\\"yes\\\", expected a boolean")},
    {"ExportNeedsItsQuery", "export_contacts", R"({"input":{"contactIds":[],"format":"csv"}})",
     args_fault("input", "export_contacts", "missing field `query`")},
    {"PostcodeIsIgnored", "create_contact",
     R"({"input":{"firstName":"A","lastName":"","displayName":"","email":null,"currencyCode":"MYR",)"
     R"("lifetimeValueMinor":0,"consentState":"unknown","postcode":7}})",
     ""},
};

// Reuses the contact fixture, so each table row runs against its own fresh database.
class ContactDecoding : public ContactCommands, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(ContactDecoding, RefusesBeforeTheCommandRuns) {
  const DecodeCase& c = GetParam();
  InvokeReply reply = call(c.command, c.args);
  // An empty expected reply means the arguments decode and the command runs. For PostcodeIsIgnored
  // this creates a contact.
  if (c.reply.empty()) {
    EXPECT_EQ(reply.kind, Kind::kResult) << reply.json;
  } else {
    // A dispatch failure, unlike a command error, means the arguments were refused before the
    // command ran.
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
    EXPECT_EQ(reply.json, c.reply);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ContactDecoding, ::testing::ValuesIn(kDecodeCases),
                         CaseName());

TEST_F(ContactCommands, UpdateTakesTheArrayFormOfTwentyFiveElements) {
  const std::string id = create("Aisyah", "Rahman", "+60123456789")["id"];
  // The elements follow the record's key order from id through phone. lastName changes to Tan and
  // displayName is left empty.
  ordered_json fields = ordered_json::array({id, "Aisyah", "Tan", "", false, "Acme", nullptr, nullptr, "+60123456789"});
  for (int i = 0; i < 9; ++i) fields.push_back(nullptr);  // address .. customerType
  // The remaining seven values, in order: lifetimeValueMinor, currencyCode, two nulls, the consent
  // state, false, and an empty array.
  for (const ordered_json& v : {ordered_json(0), ordered_json("MYR"), ordered_json(nullptr), ordered_json(nullptr),
                                ordered_json("opted_in"), ordered_json(false), ordered_json::array()}) {
    fields.push_back(v);
  }
  // The array must have exactly 25 elements; the decode table shows that a shorter array is
  // refused with a length message.
  ASSERT_EQ(fields.size(), 25u);
  const ordered_json updated = ok("update_contact", {{"input", fields}});
  // The empty displayName is rebuilt from the new last name.
  EXPECT_EQ(updated["displayName"], "Aisyah Tan");
  EXPECT_EQ(updated["company"], "Acme");
  EXPECT_EQ(updated["consentState"], "opted_in");
}

// Each process gets its own temporary folder. The folder and the save-path variable are both
// removed after every test.
class ExportContactsCommand : public ContactCommands {
 protected:
  ExportContactsCommand() { std::filesystem::create_directories(dir_); }
  // Unsetting the variable keeps a later test in the same process from finding the save dialog
  // already answered.
  ~ExportContactsCommand() override {
    ::unsetenv("LUMAPOST_TEST_SAVE_PATH");
    std::filesystem::remove_all(dir_);
  }
  // sort defaults to name_asc; the refusal test passes other values.
  std::string export_args(const char* format, const char* sort = "name_asc") {
    return ordered_json{{"input",
                         {{"query", {{"sort", sort}, {"page", 1}, {"pageSize", 50}}},
                          {"contactIds", ordered_json::array()},
                          {"format", format}}}}
        .dump();
  }
  // The process id in the folder name keeps test processes running side by side from sharing a
  // folder.
  const std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("lumapost-contact-export-" + std::to_string(::getpid()));
  const std::filesystem::path target_ = dir_ / "picked.csv";
};

TEST_F(ExportContactsCommand, WritesTheFileTheDialogAnswers) {
#ifndef LUMAPOST_TEST_HOOKS
  // Without LUMAPOST_TEST_HOOKS the save dialog cannot be answered, so the test is skipped.
  GTEST_SKIP() << "the save dialog is answered only in test builds";
#endif
  create("Aisyah", "Rahman", "+60123456789");
  create("Bernard", "Tan", std::nullopt);
  ::setenv("LUMAPOST_TEST_SAVE_PATH", target_.c_str(), 1);
  InvokeReply reply = call("export_contacts", export_args("csv"));
  // fileName is only the last part of the picked path, and rows counts both contacts.
  EXPECT_EQ(reply.json, R"({"fileName":"picked.csv","rows":2,"cancelled":false})");

  // Read in binary so the byte order mark and line endings are compared unchanged.
  std::ifstream in(target_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The file starts with the UTF-8 byte order mark, followed by a quoted, comma-separated header.
  EXPECT_TRUE(text.str().starts_with("\xEF\xBB\xBF\"first_name\",\"last_name\"")) << text.str();
  // Every field is quoted, a boolean is written as "false", an empty field as "", and the phone
  // carries a leading apostrophe.
  EXPECT_NE(text.str().find("\"Aisyah\",\"Rahman\",\"Aisyah Rahman\",\"false\",\"\",\"'+60123456789\""),
            std::string::npos)
      << text.str();
}

TEST_F(ExportContactsCommand, CancelledDialogOrRefusedInputWritesNothing) {
  create("Aisyah", "Rahman", "+60123456789");
  ::unsetenv("LUMAPOST_TEST_SAVE_PATH");
  // With no save path and no shell, the export reports cancelled with an empty file name and zero
  // rows, not an error.
  EXPECT_EQ(call("export_contacts", export_args("csv")).json, R"({"fileName":"","rows":0,"cancelled":true})");

  ::setenv("LUMAPOST_TEST_SAVE_PATH", target_.c_str(), 1);
  // Even with a save path answered, the format and the sort are checked before writing.
  EXPECT_EQ(call("export_contacts", export_args("xlsx")).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "unsupported export format"));
  EXPECT_EQ(call("export_contacts", export_args("csv", "random")).json,
            error_reply("VALIDATION_ERROR", "errors.validation", "unsupported sort"));
  // Neither refused call created the target file.
  EXPECT_FALSE(std::filesystem::exists(target_));
}

TEST_F(ExportContactsCommand, BecomesABrowserDownloadWhereNoDialogAnswers) {
  ::unsetenv("LUMAPOST_TEST_SAVE_PATH");
  // Downloads are stored under dir_, using the test clock.
  auto downloads = BrowserDownloads::create(dir_, *state_.clock);
  ASSERT_TRUE(downloads);
  // A shell with no window but with the downloads store; pointing context_.app at it lets the
  // export fall back to a browser download.
  HeadlessShellHandle shell(nullptr, downloads->get());
  context_.app = &shell;
  create("Aisyah", "Rahman", "+60123456789");
  create("Bernard", "Tan", std::nullopt);

  // The txt format is accepted, produces tab-separated rows and is named contacts.txt.
  const ordered_json reply = ok("export_contacts", ordered_json::parse(export_args("txt")));
  const std::string url = reply.value("downloadUrl", "");
  ASSERT_TRUE(url.starts_with("/downloads/")) << reply.dump();
  EXPECT_EQ(reply.dump(), R"({"fileName":"contacts.txt","rows":2,"cancelled":false,"downloadUrl":")" + url + "\"}");
  // Strips the "/downloads/" prefix to get the token that take expects.
  auto taken = (*downloads)->take(url.substr(std::string_view("/downloads/").size()));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->file_name, "contacts.txt");
  std::stringstream text;
  text << taken->stream->rdbuf();
  EXPECT_TRUE(text.str().starts_with("\xEF\xBB\xBF\"first_name\"\t\"last_name\"")) << text.str();
  EXPECT_NE(text.str().find("\"Bernard\"\t\"Tan\""), std::string::npos) << text.str();

  // A refusal before the write or during it leaves no file waiting.
  EXPECT_EQ(call("export_contacts", export_args("xlsx")).kind, Kind::kCommandError);
  ordered_json bad_ids = ordered_json::parse(export_args("csv"));
  bad_ids["input"]["contactIds"] = {"  "};  // refused only once the rows are read
  EXPECT_EQ(call("export_contacts", bad_ids.dump()).kind, Kind::kCommandError);
  // For this to hold, the download that was taken earlier no longer sits in the folder either.
  EXPECT_TRUE(std::filesystem::is_empty((*downloads)->folder()));
  // Cleared because shell is a local that dies at the end of the test, while context_ lives in the
  // fixture.
  context_.app = nullptr;
}

// Runs the built program with --data-dir and --invoke and reads the created record from its
// standard output.
TEST(ContactInvoke, CreateContactThroughTheBinary) {
  const auto dir = testing::fresh_data_dir("invoke-create-contact");
  testing::LumapostProcess run({"--data-dir", dir.string(), "--invoke", "create_contact",
                                R"({"input":{"firstName":"Aisyah","lastName":"Rahman","displayName":"",)"
                                R"("email":"aisyah@example.com","phone":"+60 12-345 6789","currencyCode":"MYR",)"
                                R"("lifetimeValueMinor":0,"consentState":"opted_in"}})"});
  const testing::ProcessOutput out = run.finish();
  EXPECT_EQ(out.exit_code, 0) << out.out;
  // Parsing without exceptions turns malformed output into a non-object, so the next assertion
  // fails and prints the output instead of throwing.
  const auto record = nlohmann::json::parse(out.out, nullptr, false);
  ASSERT_TRUE(record.is_object()) << out.out;
  EXPECT_EQ(record["phone"], "+60123456789");
  EXPECT_EQ(record["email"], "aisyah@example.com");
  EXPECT_EQ(record["lifecycleState"], "active");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumapost
