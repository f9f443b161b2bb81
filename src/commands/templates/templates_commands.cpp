// Commands of reply templates, attachments and Meta template sync. Each template operation takes
// the database lock itself (the save and the archive release it before their reload), so the
// functions hand it the state's database rather than a held lock.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "application/templates/template_delete.h"
#include "application/templates/template_lifecycle.h"
#include "application/templates/template_listing.h"
#include "application/templates/template_preview.h"
#include "application/templates/template_save.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"
#include "commands/templates/templates_json.h"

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

const CommandBinding kBindings[] = {
    bind<&save_reply_template>("save_reply_template"),
    bind<&list_reply_templates>("list_reply_templates"),
    bind<&archive_reply_template>("archive_reply_template"),
    bind<&preview_reply_template>("preview_reply_template"),
    unbuilt("list_reusable_attachments"),
    unbuilt("import_reusable_attachment"),
    unbuilt<SyncMetaTemplatesInput>("sync_meta_templates"),
    unbuilt<SubmitMetaTemplateInput>("submit_meta_template"),
    bind<&delete_reply_template>("delete_reply_template"),
    unbuilt<templates::UpdateTemplateMappingInput>("update_template_mapping"),
};

}  // namespace

std::span<const CommandBinding> template_command_bindings() { return kBindings; }

}  // namespace lumapost
