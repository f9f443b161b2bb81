// Commands of reply templates, attachments and Meta template sync.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/template_records.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<SaveReplyTemplateInput>("save_reply_template"),
    unbuilt<ReplyTemplateQuery>("list_reply_templates"),
    unbuilt<ReplyTemplateActionInput>("archive_reply_template"),
    unbuilt<PreviewReplyTemplateInput>("preview_reply_template"),
    unbuilt("list_reusable_attachments"),
    unbuilt("import_reusable_attachment"),
    unbuilt<SyncMetaTemplatesInput>("sync_meta_templates"),
    unbuilt<SubmitMetaTemplateInput>("submit_meta_template"),
    unbuilt<ReplyTemplateActionInput>("delete_reply_template"),
};

}  // namespace

std::span<const CommandBinding> template_command_bindings() { return kBindings; }

}  // namespace lumapost
