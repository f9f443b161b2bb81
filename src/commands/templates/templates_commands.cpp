// Commands of reply templates, attachments and Meta template sync. Each template operation takes
// the database lock itself (the save and the archive release it before their reload), so the
// functions hand it the state's database rather than a held lock.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <optional>
#include <string>
#include <vector>

#include "application/templates/attachment_import.h"
#include "application/templates/reusable_attachments.h"
#include "application/templates/template_delete.h"
#include "application/templates/template_lifecycle.h"
#include "application/templates/template_listing.h"
#include "application/templates/template_preview.h"
#include "application/templates/template_save.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"
#include "commands/templates/templates_json.h"
#include "platform/shell.h"

namespace lumapost {
namespace {

// Templates saved by hand are drafts: other review states come only from Meta template sync.
Result<templates::ReplyTemplateRecord> save_reply_template(const CommandEnv& env,
                                                           const templates::SaveReplyTemplateInput& input) {
  return with_state(env, [&](AppState& state) {
    templates::SaveReplyTemplateInput draft = input;
    draft.review_status = "draft";
    return templates::upsert_reply_template(*state.db, draft, *env.clock);
  });
}

Result<templates::ReplyTemplatePage> list_reply_templates(const CommandEnv& env,
                                                          const templates::ReplyTemplateQuery& query) {
  return with_state(env, [&](AppState& state) { return templates::query_reply_templates(*state.db, query); });
}

Result<templates::ReplyTemplateRecord> archive_reply_template(const CommandEnv& env,
                                                              const templates::ReplyTemplateActionInput& input) {
  return with_state(env, [&](AppState& state) {
    return templates::archive_reply_template_record(*state.db, input, *env.clock);
  });
}

// Null on success; a template linked to Meta goes at Meta first.
Status delete_reply_template(const CommandEnv& env, const templates::ReplyTemplateActionInput& input) {
  return with_state(env, [&](AppState& state) { return templates::delete_reply_template(state, input, *env.clock); });
}

Result<templates::ReplyTemplatePreview> preview_reply_template(const CommandEnv& env,
                                                               const templates::PreviewReplyTemplateInput& input) {
  return with_state(env, [&](AppState& state) { return templates::preview_reply_template_body(*state.db, input); });
}

FileDialogOptions attachment_dialog() {
  FileFilter filter{"Supported attachment", {}};
  for (const templates::AttachmentType& type : templates::kAttachmentTypes) filter.extensions.emplace_back(type.extension);
  return {"", std::nullopt, {std::move(filter)}};
}

// Null when the dialog is cancelled. The dialog and the copy run with no lock held.
Result<std::optional<templates::ReusableAttachmentRecord>> import_reusable_attachment(const CommandEnv& env) {
  if (env.state == nullptr || env.state->db == nullptr) return database_not_open();
  OpenFileChoice choice = env.app->choose_file_to_open(attachment_dialog());
  switch (choice.kind) {
    case OpenFileChoice::Kind::kCancelled: return std::optional<templates::ReusableAttachmentRecord>();
    case OpenFileChoice::Kind::kNotLocal:
      return fail(AppError::validation("the selected attachment is not a readable local file"));
    case OpenFileChoice::Kind::kPath: break;
  }
  std::optional<std::filesystem::path> folder;
  if (env.state->folders) folder = env.state->folders->attachments_folder();
  LP_TRY(templates::ReusableAttachmentRecord record,
         templates::import_reusable_attachment_file(*env.state->db, *env.clock, folder, choice.path));
  return std::optional<templates::ReusableAttachmentRecord>(std::move(record));
}

Result<std::vector<templates::ReusableAttachmentRecord>> list_reusable_attachments(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return templates::query_reusable_attachments(*state.db); });
}

}  // namespace

LP_COMMAND_BINDINGS(template_command_bindings,
                    bind<&save_reply_template>("save_reply_template"),
                    bind<&list_reply_templates>("list_reply_templates"),
                    bind<&archive_reply_template>("archive_reply_template"),
                    bind<&preview_reply_template>("preview_reply_template"),
                    bind<&list_reusable_attachments>("list_reusable_attachments"),
                    bind<&import_reusable_attachment>("import_reusable_attachment"),
                    unbuilt<SyncMetaTemplatesInput>("sync_meta_templates"),
                    unbuilt<SubmitMetaTemplateInput>("submit_meta_template"),
                    bind<&delete_reply_template>("delete_reply_template"),
                    unbuilt<templates::UpdateTemplateMappingInput>("update_template_mapping"))

}  // namespace lumapost
