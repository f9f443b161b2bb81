// The reply-template commands through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "platform/shell.h"
#include "support/command_replies.h"
#include "support/seed_rows.h"
#include "support/test_app.h"
#include "support/test_folder.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

using testing::validation_error;

// The name's surrounding spaces are trimmed on save, and the placeholders {{First_Name}} and {{ 2
// }} come back as the variables "first_name" and "2". Language, review status and Meta
// configuration are left out so that save supplies them.
ordered_json order_update() {
  return {{"name", " order_update "}, {"kind", "template"}, {"category", "UTILITY"},
          {"body", "Hi {{First_Name}}, order {{ 2 }} is ready"}, {"missingValueBehavior", "keep"},
          {"isActive", true}};
}

// Answers the open dialog with `answer` and keeps the options it was shown with.
class DialogShell final : public ShellHandle {
 public:
  // Every window call is a no-op and the other three dialogs answer nullopt; only
  // choose_file_to_open takes part in the import tests.
  bool has_window() const override { return true; }
  void show_main_window() override {}
  void hide_main_window() override {}
  void minimize_main_window() override {}
  void reveal_main_window() override {}
  bool main_window_visible() const override { return true; }
  bool main_window_minimized() const override { return false; }
  void refresh_tray() override {}
  std::optional<std::string> save_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> open_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> pick_folder_dialog(const FileDialogOptions&) override { return std::nullopt; }
  // Each call's options are recorded so a test can check which filters the dialog showed.
  OpenFileChoice choose_file_to_open(const FileDialogOptions& options) override {
    shown.push_back(options);
    return answer;
  }
  std::expected<void, std::string> open_url(const std::string&) override { return {}; }
  void request_exit(int) override {}

  // The default is a cancelled choice, so an import run without setting an answer takes the cancel
  // path.
  OpenFileChoice answer = OpenFileChoice::cancelled();
  std::vector<FileDialogOptions> shown;
};

// Each test gets its own TestApp, so rows and audit events never carry over from one test to
// another.
class TemplateCommands : public ::testing::Test {
 protected:
  // The arguments are serialized to text, as the channel would send them. The third environment
  // slot stays null, and only AttachmentCommands fills it with its shell.
  InvokeReply call(std::string_view name, const ordered_json& args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args.dump());
  }
  // Returns the result JSON of a call that is expected to succeed, as testing::result_of reads it.
  ordered_json ok(std::string_view name, const ordered_json& args) {
    return testing::result_of(call(name, args), name);
  }
  // Both the kind and the exact JSON text must match; the reply text is streamed on failure to
  // show what actually came back.
  void expect_error(std::string_view name, const ordered_json& args, const std::string& error) {
    const InvokeReply reply = call(name, args);
    EXPECT_EQ(reply.kind, Kind::kCommandError) << reply.json;
    EXPECT_EQ(reply.json, error);
  }

  testing::TestApp t_;
};

TEST_F(TemplateCommands, SaveAnswersTheStoredDraftWithTheDefaultConfiguration) {
  auto input = order_update();
  // The review status, the shortcut and an unknown member are all accepted by decoding and then
  // ignored: the saved record is a draft with a null shortcut.
  input["reviewStatus"] = "reviewed";  // the command always saves a draft
  input["shortcut"] = "/ignored";
  input["unknownMember"] = 1;
  const ordered_json saved = ok("save_reply_template", {{"input", input}});
  EXPECT_EQ(saved["name"], "order_update");
  EXPECT_EQ(saved["variables"], ordered_json::parse(R"(["first_name","2"])"));
  EXPECT_EQ(saved["language"], "en_US");
  EXPECT_EQ(saved["reviewStatus"], "draft");
  EXPECT_EQ(saved["metaSource"], "local");
  EXPECT_TRUE(saved["shortcut"].is_null());
  EXPECT_TRUE(saved["attachment"].is_null());
  EXPECT_EQ(saved["metaTemplateConfig"]["parameterFormat"], "named");
  // ordered_json keeps the reply's member order, so joining the keys checks both order and
  // completeness.
  std::string keys;
  for (const auto& [key, value] : saved.items()) keys += key + ",";
  EXPECT_EQ(keys,
            "id,kind,name,shortcut,category,body,variables,missingValueBehavior,attachment,isActive,reviewStatus,"
            "language,metaTemplateConfig,accountId,metaTemplateId,metaStatus,metaSyncedAt,metaSource,createdAt,"
            "updatedAt,archivedAt,");
  // Each save writes exactly one audit event of this type.
  EXPECT_EQ(t_.count("SELECT count(*) FROM audit_events WHERE event_type = 'message_template.saved'"), 1);
}

TEST_F(TemplateCommands, MetaConfigurationIsAnyJsonValueCheckedBySave) {
  auto input = order_update();
  // A string is decoded and then refused by save's own check, which gives a command error rather
  // than a dispatch failure. Null is treated as no configuration and receives the default.
  input["metaTemplateConfig"] = "x";
  expect_error("save_reply_template", {{"input", input}}, validation_error("invalid Meta template buttons"));
  input["metaTemplateConfig"] = nullptr;
  const ordered_json saved = ok("save_reply_template", {{"input", input}});
  EXPECT_EQ(saved["metaTemplateConfig"]["parameterFormat"], "named");
}

TEST_F(TemplateCommands, EveryOperationRefusesAnotherKindFirst) {
  auto save = order_update();
  save["kind"] = "quick_reply";
  // missingValueBehavior "Keep" is also invalid, yet the kind error is reported, so the kind is
  // checked before the other members.
  save["missingValueBehavior"] = "Keep";
  expect_error("save_reply_template", {{"input", save}}, validation_error("invalid template kind"));
  expect_error("list_reply_templates",
               {{"query", {{"kind", "quick_reply"}, {"includeArchived", false}, {"page", 0}, {"pageSize", 0}}}},
               validation_error("invalid template kind"));
  // Even with an empty id and no confirmation, a differently cased "Template" is refused for its
  // kind first.
  expect_error("archive_reply_template", {{"input", {{"id", ""}, {"kind", "Template"}, {"confirmed", false}}}},
               validation_error("invalid template kind"));
  expect_error("delete_reply_template", {{"input", {{"id", ""}, {"kind", "quick_reply"}, {"confirmed", false}}}},
               validation_error("invalid template kind"));
}

TEST_F(TemplateCommands, ListChecksItsPageAndSearchAndArchiveNeedsConfirmation) {
  // A pageSize of 51 is refused and 50 is accepted, so 50 is the largest page the test allows.
  ordered_json query = {{"kind", "template"}, {"includeArchived", false}, {"page", 1}, {"pageSize", 51}};
  expect_error("list_reply_templates", {{"query", query}}, validation_error("invalid template page"));
  query["pageSize"] = 50;
  // A 101-character search is too long.
  query["search"] = std::string(101, 's');
  expect_error("list_reply_templates", {{"query", query}}, validation_error("template search is too long"));
  // "t1" was never saved, yet the error concerns confirmation, so confirmation is checked before
  // any lookup.
  expect_error("archive_reply_template", {{"input", {{"id", "t1"}, {"kind", "template"}, {"confirmed", false}}}},
               validation_error("archiving a template requires confirmation"));
}

TEST_F(TemplateCommands, ListAndArchiveAnswerTheirRecords) {
  const ordered_json saved = ok("save_reply_template", {{"input", order_update()}});
  const ordered_json page = ok("list_reply_templates", {{"query", {{"kind", "template"}, {"includeArchived", false},
                                                                   {"page", 1}, {"pageSize", 50}}}});
  EXPECT_EQ(page["total"], 1);
  EXPECT_EQ(page["data"][0]["id"], saved["id"]);
  // The categories come from the saved template's "UTILITY" category.
  EXPECT_EQ(page["categories"], ordered_json::parse(R"(["UTILITY"])"));
  const ordered_json archived = ok(
      "archive_reply_template", {{"input", {{"id", saved["id"]}, {"kind", "template"}, {"confirmed", true}}}});
  EXPECT_FALSE(archived["archivedAt"].is_null());
}

TEST_F(TemplateCommands, DeleteNeedsConfirmationAndAnswersNull) {
  const ordered_json saved = ok("save_reply_template", {{"input", order_update()}});
  ordered_json input = {{"id", saved["id"]}, {"kind", "template"}, {"confirmed", false}};
  expect_error("delete_reply_template", {{"input", input}},
               validation_error("permanently deleting a template requires confirmation"));
  input["confirmed"] = true;
  // On success, delete answers JSON null; the row is removed and one audit event is written.
  EXPECT_EQ(ok("delete_reply_template", {{"input", input}}), nullptr);
  EXPECT_EQ(t_.count("SELECT count(*) FROM message_templates"), 0);
  EXPECT_EQ(t_.count("SELECT count(*) FROM audit_events WHERE event_type = 'message_template.deleted'"), 1);
  // A second delete of the same id finds no row and gets the not-found reply.
  expect_error("delete_reply_template", {{"input", input}}, testing::kNotFoundReply);
}

class AttachmentCommands : public TemplateCommands {
 protected:
  // This runs after every member is initialized, so dir_ already refers to the test folder, and
  // both data folders are placed inside it.
  AttachmentCommands() { t_.state->folders = DataFolders{dir_ / "roaming", dir_ / "local"}; }
  InvokeReply import() {
    // Unlike call, this passes the dialog shell and an empty argument object.
    return invoke_command(CommandEnv{t_.state.get(), nullptr, &shell_, true}, "import_reusable_attachment", "{}");
  }

  testing::TestFolder folder_{"lumapost-attachment-commands"};
  // This is a reference into folder_, and it is valid because folder_ is declared, and so
  // constructed, before it.
  const std::filesystem::path& dir_ = folder_.path();
  DialogShell shell_;
};

// The upper-case .JPG extension is still recognized as an image, and fileName keeps the name's
// original case.
TEST_F(AttachmentCommands, ImportShowsOneFilterAndAnswersTheRecord) {
  const auto photo = dir_ / "PHOTO.JPG";
  std::ofstream(photo) << "jpeg";
  shell_.answer = OpenFileChoice::chosen(photo.string());
  const InvokeReply reply = import();
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const ordered_json record = ordered_json::parse(reply.json);
  std::string keys;
  for (const auto& [key, value] : record.items()) keys += key + ",";
  EXPECT_EQ(keys, "id,fileName,mimeType,byteSize,kind,createdAt,");
  EXPECT_EQ(record["fileName"], "PHOTO.JPG");
  EXPECT_EQ(record["kind"], "image");

  // Exactly one dialog is shown, with a single filter that lists all 19 accepted extensions.
  ASSERT_EQ(shell_.shown.size(), 1u);
  ASSERT_EQ(shell_.shown[0].filters.size(), 1u);
  EXPECT_EQ(shell_.shown[0].filters[0].name, "Supported attachment");
  EXPECT_EQ(shell_.shown[0].filters[0].extensions,
            (std::vector<std::string>{"jpg", "jpeg", "png", "webp", "mp4", "3gp", "aac", "mp3", "m4a", "ogg", "amr",
                                      "pdf", "txt", "doc", "docx", "xls", "xlsx", "ppt", "pptx"}));
  // The import creates the templates attachment folder under the roaming data folder.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "roaming" / "resources" / "attachments" / "templates"));

  const ordered_json list = ok("list_reusable_attachments", ordered_json::object());
  ASSERT_EQ(list.size(), 1u);
  // Listing returns the same record that import answered.
  EXPECT_EQ(list[0], record);
}

// A cancelled dialog is a success with a null result. A not_local choice is a validation error,
// and neither of them stores a row.
TEST_F(AttachmentCommands, CancelAnswersNullAndANonLocalChoiceIsRefused) {
  const InvokeReply cancelled = import();
  EXPECT_EQ(cancelled.kind, Kind::kResult);
  EXPECT_EQ(cancelled.json, "null");
  shell_.answer = OpenFileChoice::not_local();
  const InvokeReply remote = import();
  EXPECT_EQ(remote.kind, Kind::kCommandError);
  EXPECT_EQ(remote.json, validation_error("the selected attachment is not a readable local file"));
  EXPECT_EQ(t_.count("SELECT count(*) FROM reusable_attachments"), 0);
}

TEST_F(TemplateCommands, DecodingIsStrictAndTakesTheArrayForm) {
  // Decoding is strict on types: the page sent as the string "1" fails dispatch.
  EXPECT_EQ(call("list_reply_templates", {{"query", {{"kind", "template"}, {"includeArchived", false},
                                                     {"page", "1"}, {"pageSize", 50}}}}).kind,
            Kind::kDispatchFailure);
  // The argument must come under its own key, "query"; sending it as "input" fails dispatch.
  EXPECT_EQ(call("list_reply_templates", {{"input", {{"kind", "template"}, {"includeArchived", false},
                                                     {"page", 1}, {"pageSize", 50}}}}).kind,
            Kind::kDispatchFailure);
  // A boolean sent as the string "true" fails dispatch.
  EXPECT_EQ(call("archive_reply_template", {{"input", {{"id", "t"}, {"kind", "template"}, {"confirmed", "true"}}}}).kind,
            Kind::kDispatchFailure);
  // The input can also be sent as an array taken by position; here the fourth element becomes the
  // name.
  const ordered_json positional = ordered_json::array(
      {nullptr, nullptr, "template", "by_position", nullptr, "C", "Body", "keep", nullptr, true, nullptr, nullptr,
       nullptr});
  EXPECT_EQ(ok("save_reply_template", {{"input", positional}})["name"], "by_position");
  ordered_json twelve = positional;
  twelve.erase(twelve.size() - 1);
  // An array one element short fails dispatch, so the positional form must supply all 13
  // positions.
  EXPECT_EQ(call("save_reply_template", {{"input", twelve}}).kind, Kind::kDispatchFailure);
}

TEST_F(TemplateCommands, MappingConfigurationIsRequiredAndNullIsAValue) {
  // The command itself is not built yet: a decoded argument reaches it and gets its refusal.
  EXPECT_EQ(call("update_template_mapping", {{"input", {{"id", "t"}, {"metaTemplateConfig", nullptr}}}}).kind,
            Kind::kCommandError);
  // Unlike the null above, leaving metaTemplateConfig out entirely fails decoding before the
  // command is reached.
  EXPECT_EQ(call("update_template_mapping", {{"input", {{"id", "t"}, {"attachmentId", ""}}}}).kind,
            Kind::kDispatchFailure);
}

TEST_F(TemplateCommands, PreviewRendersAgainstAContact) {
  // The contact row is inserted directly so the preview has a first_name to substitute.
  t_.exec("INSERT INTO contacts (id, workspace_id, first_name, display_name, created_at, updated_at) "
          "VALUES ('aisha', 'local', 'Aisha', 'Aisha', 1, 1)");
  const ordered_json preview = ok("preview_reply_template",
                                  {{"input", {{"body", "Dear {{ first_name }}"}, {"missingValueBehavior", "keep"},
                                              {"contactId", "aisha"}}}});
  // The dump is compared as text, so the member order and the empty arrays are fixed along with
  // the rendered "Dear Aisha"; spaces inside the placeholder do not prevent substitution.
  EXPECT_EQ(preview.dump(),
            R"({"renderedText":"Dear Aisha","variables":["first_name"],"missingVariables":[],"unknownVariables":[],)"
            R"("blockReasons":[],"attachmentSupported":true,"canUse":true})");
}

}  // namespace
}  // namespace lumapost
