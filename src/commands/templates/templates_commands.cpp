// Commands of reply templates, attachments and Meta template sync.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/templates/templates_json.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<SaveReplyTemplateInput>("save_reply_template"),
    unbuilt<ReplyTemplateQuery>("list_reply_templates"),
    unbuilt<ReplyTemplateActionInput>("archive_reply_template"),
    unbuilt<PreviewReplyTemplateInput>("preview_reply_template"),
    unbuilt("list_reusable_attachments"),
    unbuilt("import_reusable_attachment"),
    unbuilt<SyncMetaTemplatesInput>("sync_meta_templates"),
    unbuilt<SubmitMetaTemplateInput>("submit_meta_template"),
    unbuilt<ReplyTemplateActionInput>("delete_reply_template"),
    unbuilt<UpdateTemplateMappingInput>("update_template_mapping"),
};

}  // namespace

std::span<const CommandBinding> template_command_bindings() { return kBindings; }

}  // namespace lumapost
