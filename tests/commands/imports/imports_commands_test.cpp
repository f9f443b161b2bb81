// The import commands through the channel, over the real migrated database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/invoke.h"
#include "platform/browser_downloads.h"
#include "platform/headless_shell.h"
#include "support/test_app.h"
#include "support/test_folder.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

// Tests drive the contact-import commands through invoke_command over a TestApp database. They
// cover staging pasted text or a file picked in the open dialog, writing the import template to a
// save-dialog path or handing it over as a browser download, listing sessions, decoding inputs,
// preparing a session into classified preview rows, and starting the import job. The open and save
// dialogs are answered from the LUMAPOST_TEST_OPEN_PATH and LUMAPOST_TEST_SAVE_PATH environment
// variables, which the fixture clears when each test ends. A session must be staged before it is
// prepared, and prepared before it is started. import_error builds the exact JSON text of an
// IMPORT_ERROR refusal, so tests compare whole reply strings.
std::string import_error(const std::string& detail) {
  return R"({"code":"IMPORT_ERROR","messageKey":"errors.import","retryable":false,"detailSafe":")" + detail + "\"}";
}

class ImportCommands : public ::testing::Test {
 protected:
  // setenv changes the whole process, so both dialog answers are cleared here. Otherwise a path
  // left by one test would answer a later test's dialog; the cancel cases rely on the variables
  // being unset.
  ~ImportCommands() override {
    ::unsetenv("LUMAPOST_TEST_OPEN_PATH");
    ::unsetenv("LUMAPOST_TEST_SAVE_PATH");
  }

  InvokeReply call(std::string_view name, std::string_view args, ShellHandle* app = nullptr) {
    // app defaults to null, so a command sees no shell unless a test passes one, as the
    // browser-download test does.
    return invoke_command(CommandEnv{t_.state.get(), nullptr, app, true}, name, args);
  }
  // The chosen path stays in the environment after this returns, until the destructor runs or a
  // test unsets it, so a later open() or stage call sees it too.
  InvokeReply open(const std::string& chosen) {
    ::setenv("LUMAPOST_TEST_OPEN_PATH", chosen.c_str(), 1);
    return call("stage_contact_import_file", "{}");
  }
  // The file is written in binary mode, so the bytes land exactly as given. The temporary stream
  // is closed at the end of the statement, so the file is complete before its path is returned.
  std::string file(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Counts every staged session row; used to show that refused stagings write nothing.
  std::int64_t sessions() { return t_.count("SELECT count(*) FROM import_sessions"); }

  testing::TestApp t_;
  testing::TestFolder folder_{"lumapost-import-commands"};
  // dir_ binds to folder_'s path during construction, so folder_ must stay declared above it.
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(ImportCommands, PasteAnswersCleanedHeadersAndTheSuggestedMapping) {
  // The header row has a blank fourth header and a second "EMAIL" that differs from "email" only
  // in case. The expected headers show that a blank becomes "Column N" by position and that a
  // case-insensitive repeat gets a " (2)" suffix. The mapping picks the first match for each
  // field.
  const InvokeReply reply = call("stage_contact_import_paste",
                                 R"({"input":{"content":"Full Name,Mobile,email,,EMAIL\nAnn,+60123456789,a@x.com,,b"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto staged = ordered_json::parse(reply.json);
  EXPECT_EQ(staged["headers"], ordered_json::parse(R"j(["Full Name","Mobile","email","Column 4","EMAIL (2)"])j"));
  EXPECT_EQ(staged["suggestedMapping"],
            ordered_json::parse(R"({"display_name":"Full Name","phone":"Mobile","email":"email"})"));
  EXPECT_EQ(staged["session"]["sourceType"], "paste");
  // Pasted input has no file name, so originalFilename is JSON null rather than an empty string.
  EXPECT_EQ(staged["session"]["originalFilename"], nullptr);
  // Only the one data row after the header appears as a sample.
  EXPECT_EQ(staged["sampleRows"].size(), 1u);
  // The input may also come in array form, with the content first and null for the second member.
  EXPECT_EQ(call("stage_contact_import_paste", R"({"input":["h\n1",null]})").kind, Kind::kResult);
  // Empty content is refused with the paste size bounds (1 byte to 5 MB), which differ from the
  // file bounds below.
  EXPECT_EQ(call("stage_contact_import_paste", R"({"input":{"content":""}})").json,
            import_error("pasted data must be between 1 byte and 5 MB"));
}

TEST_F(ImportCommands, OpenDialogAnswersTheFileGateCancelAndNonLocalChoices) {
  struct Case {
    std::string chosen;
    std::string reply;
  };
  // 100,001 records after the header; blank ones count too and keep the test quick.
  std::string over_limit = "Name\nAnn\n";
  for (int i = 0; i < 100'000; ++i) over_limit += ",\n";
  // Each case fails a different gate. An empty file fails the size check. A .tsv extension fails
  // the type check even with valid content. The long file is one record over the row limit. A bare
  // relative name that is not in dir_ fails the readable-local-file check.
  const Case cases[] = {
      {file("empty.csv", ""), import_error("the import file must be between 1 byte and 50 MB")},
      {file("people.tsv", "a\n1\n"), import_error("only CSV, tab-separated TXT, and XLSX contact imports are supported")},
      {file("many.csv", over_limit), import_error("an import is limited to 100,000 data rows")},
      {"people.csv", import_error("the selected import file is not a readable local file")},
  };
  for (const Case& c : cases) {
    // Labels any failure with the chosen path, so the failing case is named.
    SCOPED_TRACE(c.chosen);
    const InvokeReply reply = open(c.chosen);
    EXPECT_EQ(reply.kind, Kind::kCommandError);
    EXPECT_EQ(reply.json, c.reply);
  }
  // None of the refused files created a session row.
  EXPECT_EQ(sessions(), 0);
  ::unsetenv("LUMAPOST_TEST_OPEN_PATH");
  // With no open path set, the dialog answers as cancelled. That is a result whose JSON is null,
  // not an error, and the unrelated argument member is ignored.
  const InvokeReply cancelled = call("stage_contact_import_file", R"({"unrelated":1})");
  EXPECT_EQ(cancelled.kind, Kind::kResult);
  EXPECT_EQ(cancelled.json, "null");
  const InvokeReply staged = open(file("people.csv", "Name,Phone\nAnn,1\n"));
  ASSERT_EQ(staged.kind, Kind::kResult) << staged.json;
  // Only the base name of the chosen path is stored, not the full path into dir_.
  EXPECT_EQ(ordered_json::parse(staged.json)["session"]["originalFilename"], "people.csv");
}

TEST_F(ImportCommands, TemplateDownloadWritesWhereTheDialogAnswers) {
#ifndef LUMAPOST_TEST_HOOKS
  // Outside test builds no save path is read, so this test cannot run there.
  GTEST_SKIP() << "the save dialog is answered only in test builds";
#endif
  const auto target = dir_ / "t.txt";
  ::setenv("LUMAPOST_TEST_SAVE_PATH", target.c_str(), 1);
  // fileName is the base name of the chosen destination, and rows counts the template's one sample
  // row.
  EXPECT_EQ(call("download_contact_import_template", R"({"format":"txt"})").json,
            R"({"fileName":"t.txt","rows":1,"cancelled":false})");
  std::ifstream in(target, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The tab-separated template starts with the UTF-8 byte order mark and then quoted headers
  // separated by tabs.
  EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF\"first_name\"\t\"last_name\"\t")) << bytes;
  // The sample phone is written inside quotes with a leading apostrophe, between tab separators.
  EXPECT_NE(bytes.find("\t\"'+60123456789\"\t"), std::string::npos) << bytes;

  // Only the exact text "txt" selects tab-separated; the proposed extension follows the choice.
  for (const char* format : {"TXT", "xlsx", ""}) {
    SCOPED_TRACE(format);
    // Every case writes to the same t.csv path, so each pass overwrites the previous file before
    // it is read back.
    const auto csv = dir_ / "t.csv";
    ::setenv("LUMAPOST_TEST_SAVE_PATH", csv.c_str(), 1);
    EXPECT_EQ(call("download_contact_import_template", ordered_json{{"format", format}}.dump()).json,
              R"({"fileName":"t.csv","rows":1,"cancelled":false})");
    std::ifstream written(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // A comma after each quoted header shows the comma-separated writer was used for "TXT", "xlsx"
    // and the empty format.
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF\"first_name\",\"last_name\",")) << text;
  }
}

TEST_F(ImportCommands, TemplateDownloadCancelledOrNotLocalWritesNothing) {
  // No save path is set, so the dialog cancels. The reply still proposes the default file name
  // with the extension for the format, with rows 0 and cancelled true.
  EXPECT_EQ(call("download_contact_import_template", R"({"format":"csv"})").json,
            R"({"fileName":"lumapost-contact-import-template.csv","rows":0,"cancelled":true})");
  EXPECT_EQ(call("download_contact_import_template", R"({"format":"txt"})").json,
            R"({"fileName":"lumapost-contact-import-template.txt","rows":0,"cancelled":true})");
#ifdef LUMAPOST_TEST_HOOKS
  ::setenv("LUMAPOST_TEST_SAVE_PATH", "smb://share/t.csv", 1);
  // A non-local URL as destination is refused as a VALIDATION_ERROR, not an IMPORT_ERROR, and
  // nothing is written.
  EXPECT_EQ(call("download_contact_import_template", R"({"format":"csv"})").json,
            R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
            R"("detailSafe":"the selected template destination is not writable"})");
#endif
  // None of the cancelled or refused calls wrote anything into dir_.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  const InvokeReply missing = call("download_contact_import_template", "{}");
  // A missing format member fails decoding before the command runs.
  EXPECT_EQ(missing.kind, Kind::kDispatchFailure);
}

TEST_F(ImportCommands, TemplateBecomesABrowserDownloadWhereNoDialogAnswers) {
  ::unsetenv("LUMAPOST_TEST_SAVE_PATH");
  // The download store keeps its files in a downloads subfolder and is timed by the app's clock.
  auto downloads = BrowserDownloads::create(dir_ / "downloads", *t_.clock);
  ASSERT_TRUE(downloads);
  // The shell has no window, only the download store; it reaches the command as the app argument
  // of call().
  HeadlessShellHandle shell(nullptr, downloads->get());

  const InvokeReply reply = call("download_contact_import_template", R"({"format":"txt"})", &shell);
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  // value() returns "" when downloadUrl is absent, so the next assertion fails cleanly instead of
  // throwing.
  const std::string url = ordered_json::parse(reply.json).value("downloadUrl", "");
  ASSERT_TRUE(url.starts_with("/downloads/")) << reply.json;
  // downloadUrl is added as a fourth member after the same three members that the save-dialog path
  // answers.
  EXPECT_EQ(reply.json,
            R"({"fileName":"lumapost-contact-import-template.txt","rows":1,"cancelled":false,"downloadUrl":")" + url +
                "\"}");
  // The download is claimed by the part of the URL after the "/downloads/" prefix.
  auto taken = (*downloads)->take(url.substr(std::string_view("/downloads/").size()));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->file_name, "lumapost-contact-import-template.txt");
  const std::string bytes((std::istreambuf_iterator<char>(*taken->stream)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF\"first_name\"\t\"last_name\"\t")) << bytes;
  // Once taken, the download's file no longer appears in the store's folder, while the stream
  // still yields its bytes.
  EXPECT_TRUE(std::filesystem::is_empty((*downloads)->folder()));
}

TEST_F(ImportCommands, ListsLatestSessionsFirstWithTiesByGreaterId) {
  // An empty table answers an empty JSON array, not null.
  EXPECT_EQ(call("list_contact_import_sessions", "{}").json, "[]");
  // The rows are built so that two of them tie on a timestamp. The expected order c, b, a puts the
  // greater id first within the tie.
  t_.exec("INSERT INTO import_sessions (id,workspace_id,source_type,status,created_at,updated_at) VALUES "
          "('a','local','csv','staged',1,NULL),('b','local','csv','ready',1,5),('c','local','paste','staged',5,NULL)");
  // The command takes no arguments, so unrelated members are ignored.
  const InvokeReply reply = call("list_contact_import_sessions", R"({"unrelated":[1]})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto listed = ordered_json::parse(reply.json);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["id"], "c");
  EXPECT_EQ(listed[1]["id"], "b");
  EXPECT_EQ(listed[2]["id"], "a");
  // The first member of each listed session is id, so member order is fixed, not just member
  // presence.
  EXPECT_EQ(listed[0].begin().key(), "id");
  // A session with no completion answers completedAt as null rather than leaving it out.
  EXPECT_EQ(listed[0]["completedAt"], nullptr);
}

TEST_F(ImportCommands, InputsDecodeByTheirTables) {
  struct Case {
    const char* command;
    const char* args;
    const char* reply;  // the decoding refusal, or "" when decoding passed (the command is not built yet)
  };
  // Mapping values must be strings and the mapping an object. Array forms are checked by length:
  // trailing optional members may be left off, but a record cut shorter (one of three, three of
  // four) is refused. A null for an optional boolean or sequence is refused, not taken as absent.
  // Page sizes must be integers, and a missing required field is named.
  const Case cases[] = {
      {"prepare_contact_import", R"({"input":{"sessionId":"s","mapping":{"phone":1},"existingPolicy":"skip"}})",
       "\"invalid args `input` for command `prepare_contact_import`: invalid type: integer `1`, expected a string\""},
      {"prepare_contact_import", R"({"input":{"sessionId":"s","mapping":[],"existingPolicy":"skip"}})",
       "\"invalid args `input` for command `prepare_contact_import`: invalid type: sequence, expected a map\""},
      {"prepare_contact_import", R"({"input":{"sessionId":"s","mapping":{},"existingPolicy":"skip"}})", ""},
      {"start_contact_import", R"({"input":["s",true]})", ""},
      {"start_contact_import", R"({"input":{"sessionId":"s","confirmed":false}})", ""},
      {"start_contact_import", R"({"input":{"sessionId":"s","confirmed":true,"includeMissingRequired":null}})",
       "\"invalid args `input` for command `start_contact_import`: invalid type: null, expected a boolean\""},
      {"start_contact_import", R"({"input":["s"]})",
       "\"invalid args `input` for command `start_contact_import`: invalid length 1, expected struct "
       "StartImportInput with 3 elements\""},
      {"merge_contacts", R"({"input":{"targetContactId":"a","sourceContactId":"b","confirmed":true}})", ""},
      {"merge_contacts", R"({"input":{"targetContactId":"a","sourceContactId":"b","useSourceFields":null,"confirmed":true}})",
       "\"invalid args `input` for command `merge_contacts`: invalid type: null, expected a sequence\""},
      {"merge_contacts", R"({"input":["a","b",[]]})",
       "\"invalid args `input` for command `merge_contacts`: invalid length 3, expected struct MergeContactsInput "
       "with 4 elements\""},
      {"preview_contact_import", R"({"query":{"sessionId":"s","pageSize":5}})",
       "\"invalid args `query` for command `preview_contact_import`: missing field `page`\""},
      {"set_contact_import_row_resolution", R"({"input":["s","r","skip"]})", ""},
      {"list_contact_duplicates", R"({"query":{"page":1,"pageSize":2.5}})",
       "\"invalid args `query` for command `list_contact_duplicates`: invalid type: floating point `2.5`, expected "
       "i64\""},
      {"stage_contact_import_paste", R"({"input":{"label":null}})",
       "\"invalid args `input` for command `stage_contact_import_paste`: missing field `content`\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    const InvokeReply reply = call(c.command, c.args);
    // An empty expected text means the case must pass decoding; any other reply kind, even a
    // command error, is accepted.
    if (*c.reply == '\0') {
      EXPECT_NE(reply.kind, Kind::kDispatchFailure) << reply.json;
    } else {
      EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
      EXPECT_EQ(reply.json, c.reply);
    }
  }
}

TEST_F(ImportCommands, PrepareClassifiesAPastedSessionAndAnswersTheFirstPreviewPage) {
  // The contact's phone matches Eve's row, so that row is matched to an existing contact.
  const InvokeReply contact = call(
      "create_contact",
      R"({"input":{"firstName":"Known","lastName":"","displayName":"","email":null,"phone":"+60129990000",)"
      R"("currencyCode":"MYR","lifetimeValueMinor":0,"consentState":"unknown"}})");
  ASSERT_EQ(contact.kind, Kind::kResult) << contact.json;
  const std::string contact_id = ordered_json::parse(contact.json)["id"];
  // Ann is clean. Ben repeats Ann's phone. Cat has no phone. Dan has the email "bad". Eve's phone
  // belongs to the contact created above.
  const InvokeReply staged = call(
      "stage_contact_import_paste",
      R"({"input":{"content":"Name,Phone,Email\nAnn,+60123456701,a@x.com\nBen,+60123456701,\nCat,,c@x.com\n)"
      R"(Dan,+60123456703,bad\nEve,+60129990000,"}})");
  ASSERT_EQ(staged.kind, Kind::kResult) << staged.json;
  const std::string session = ordered_json::parse(staged.json)["session"]["id"];
  const std::string mapping = R"("mapping":{"display_name":"Name","phone":"Phone","email":"Email"})";

  // The mapping has no name column and the session id does not exist. The answer is the mapping's
  // validation error, not NOT_FOUND, so the mapping is checked before the session lookup.
  EXPECT_EQ(call("prepare_contact_import",
                 R"({"input":{"sessionId":"missing","mapping":{"phone":"Phone"},"existingPolicy":"update"}})")
                .json,
            R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
            R"("detailSafe":"a name, first-name, or last-name column is required"})");
  const InvokeReply prepared = call(
      "prepare_contact_import", R"({"input":{"sessionId":")" + session + R"(",)" + mapping + R"(,"existingPolicy":"update"}})");
  ASSERT_EQ(prepared.kind, Kind::kResult) << prepared.json;
  const auto preview = ordered_json::parse(prepared.json);
  std::vector<std::string> members;
  for (const auto& [key, value] : preview.items()) members.push_back(key);
  // The preview's members come in this exact order.
  EXPECT_EQ(members, (std::vector<std::string>{"session", "rows", "page", "pageSize", "total"}));
  EXPECT_EQ(preview["total"], 5);
  // Prepare answers the first page with a page size of 50.
  EXPECT_EQ(preview["pageSize"], 50);
  // Preparing moves the session from staged to ready.
  EXPECT_EQ(preview["session"]["status"], "ready");
  ASSERT_EQ(preview["rows"].size(), 5u);
  EXPECT_EQ(preview["rows"][0]["raw"], ordered_json::parse(R"({"Name":"Ann","Phone":"+60123456701","Email":"a@x.com"})"));
  EXPECT_EQ(preview["rows"][0]["normalized"]["displayName"], "Ann");
  EXPECT_EQ(preview["rows"][1]["errorCode"], "DUPLICATE_IN_FILE");
  // 1 is the one-based row number of Ann's row, the first data row, whose phone Ben repeats.
  EXPECT_EQ(preview["rows"][1]["duplicateOfRowNumber"], 1);
  EXPECT_EQ(preview["rows"][2]["normalized"]["requiredError"], "PHONE_REQUIRED");
  // Dan's row, with the email "bad", has no normalized record at all.
  EXPECT_EQ(preview["rows"][3]["normalized"], nullptr);
  EXPECT_EQ(preview["rows"][4]["existingContactId"], contact_id);
  // The existingPolicy "update" becomes the default resolution of the row matched to an existing
  // contact.
  EXPECT_EQ(preview["rows"][4]["resolution"], "update");

  const std::string row_id = preview["rows"][4]["id"];
  // Resolves Eve's row by its id within the session; the reply is the updated row.
  const InvokeReply skipped = call("set_contact_import_row_resolution", R"({"input":{"sessionId":")" + session +
                                                                            R"(","rowId":")" + row_id +
                                                                            R"(","resolution":"skip"}})");
  ASSERT_EQ(skipped.kind, Kind::kResult) << skipped.json;
  EXPECT_EQ(ordered_json::parse(skipped.json)["resolution"], "skip");
  // The filter value "Valid" is refused with a validation error rather than ignored.
  const InvokeReply page = call("preview_contact_import",
                                R"({"query":{"sessionId":")" + session + R"(","status":"Valid","page":1,"pageSize":5}})");
  EXPECT_EQ(page.json, R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
                       R"("detailSafe":"invalid import row filter"})");
  // An unknown session answers NOT_FOUND with a null detail.
  EXPECT_EQ(call("preview_contact_import", R"({"query":{"sessionId":"nope","page":1,"pageSize":5}})").json,
            R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})");
}

TEST_F(ImportCommands, StartAnswersTheQueuedJob) {
  const InvokeReply staged =
      call("stage_contact_import_paste", R"({"input":{"content":"Name,Phone\nAnn,+60123456701\nBen,"}})");
  ASSERT_EQ(staged.kind, Kind::kResult) << staged.json;
  const std::string session = ordered_json::parse(staged.json)["session"]["id"];
  const std::string start = R"({"input":{"sessionId":")" + session + R"(","confirmed":true}})";
  // The session is still staged, so start is a CONFLICT until prepare has run.
  EXPECT_EQ(call("start_contact_import", start).json,
            R"({"code":"CONFLICT","messageKey":"errors.conflict","retryable":false,)"
            R"("detailSafe":"the import is not ready to start"})");
  ASSERT_EQ(call("prepare_contact_import", R"({"input":{"sessionId":")" + session +
                                               R"(","mapping":{"display_name":"Name","phone":"Phone"},)"
                                               R"("existingPolicy":"skip"}})")
                .kind,
            Kind::kResult);
  // Array form: session id, confirmed, then includeMissingRequired set to true.
  const InvokeReply started = call("start_contact_import", R"({"input":[")" + session + R"(",true,true]})");
  ASSERT_EQ(started.kind, Kind::kResult) << started.json;
  const auto result = ordered_json::parse(started.json);
  std::vector<std::string> members;
  for (const auto& [key, value] : result.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"sessionId", "jobId", "queuedRows"}));
  EXPECT_EQ(result["sessionId"], session);
  // Both rows are queued, including Ben's, which has no phone, because the third member is true.
  EXPECT_EQ(result["queuedRows"], 2);
  // Exactly one contact_import job exists after start, and its id is the one answered.
  EXPECT_EQ(t_.text("SELECT id FROM jobs WHERE job_type='contact_import'"), result["jobId"]);
}

}  // namespace
}  // namespace lumapost
