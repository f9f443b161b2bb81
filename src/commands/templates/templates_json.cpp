/*
 * Gives the reply-template records their JSON field tables for decoding and their result writers
 * for encoding. Each table entry pairs a record member with its camelCase key, and each writer
 * emits its keys in the order listed. One writer entry is a hand-written lambda: it hands the
 * stored metaTemplateConfig to write_json_value, so that value is re-emitted as whatever JSON it
 * holds. The page writer puts the LP_PAGE_ROWS members first, then the category list.
 */
#include "commands/templates/templates_json.h"

#include <string>
#include <vector>

#include "infrastructure/json/field_writer.h"
#include "commands/contacts/contacts_json.h"
#include "infrastructure/json/table_definition.h"

namespace lumapost::templates {


// The save table still decodes reviewStatus, but the save_reply_template command overwrites it
// with draft before upserting, so a caller cannot set a review state this way.
// ReplyTemplateActionInput carries confirmed alongside id and kind, and the same table serves both
// archive and delete. The UpdateTemplateMappingInput table serves a command row that is still
// unbuilt and answers "not implemented".
LP_DEFINE_RECORD_TABLE(SaveReplyTemplateInput, field<&R::id>("id"), field<&R::account_id>("accountId"),
                       field<&R::kind>("kind"), field<&R::name>("name"), field<&R::shortcut>("shortcut"),
                       field<&R::category>("category"), field<&R::body>("body"),
                       field<&R::missing_value_behavior>("missingValueBehavior"),
                       field<&R::attachment_id>("attachmentId"), field<&R::is_active>("isActive"),
                       field<&R::review_status>("reviewStatus"), field<&R::language>("language"),
                       field<&R::meta_template_config>("metaTemplateConfig"))

LP_DEFINE_RECORD_TABLE(ReplyTemplateQuery, field<&R::kind>("kind"), field<&R::account_id>("accountId"),
                       field<&R::search>("search"), field<&R::category>("category"),
                       field<&R::include_archived>("includeArchived"), field<&R::page>("page"),
                       field<&R::page_size>("pageSize"))

LP_DEFINE_RECORD_TABLE(ReplyTemplateActionInput, field<&R::id>("id"), field<&R::kind>("kind"),
                       field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(PreviewReplyTemplateInput, field<&R::body>("body"),
                       field<&R::missing_value_behavior>("missingValueBehavior"), field<&R::contact_id>("contactId"),
                       field<&R::account_id>("accountId"), field<&R::attachment_id>("attachmentId"))

LP_DEFINE_RECORD_TABLE(UpdateTemplateMappingInput, field<&R::id>("id"),
                       field<&R::meta_template_config>("metaTemplateConfig"), field<&R::attachment_id>("attachmentId"))

LP_RECORD_WRITER(ReusableAttachmentRecord, out<&R::id>("id"), out<&R::file_name>("fileName"),
                 out<&R::mime_type>("mimeType"), out<&R::byte_size>("byteSize"), out<&R::kind>("kind"),
                 out<&R::created_at>("createdAt"))

LP_RECORD_WRITER(ReplyTemplateRecord, out<&R::id>("id"), out<&R::kind>("kind"), out<&R::name>("name"),
                 out<&R::shortcut>("shortcut"), out<&R::category>("category"), out<&R::body>("body"),
                 out<&R::variables>("variables"), out<&R::missing_value_behavior>("missingValueBehavior"),
                 out<&R::attachment>("attachment"), out<&R::is_active>("isActive"),
                 out<&R::review_status>("reviewStatus"), out<&R::language>("language"),
                 {"metaTemplateConfig",
                  [](json::JsonWriter& w, const R& r) { write_json_value(w, r.meta_template_config); }},
                 out<&R::account_id>("accountId"), out<&R::meta_template_id>("metaTemplateId"),
                 out<&R::meta_status>("metaStatus"), out<&R::meta_synced_at>("metaSyncedAt"),
                 out<&R::meta_source>("metaSource"), out<&R::created_at>("createdAt"),
                 out<&R::updated_at>("updatedAt"), out<&R::archived_at>("archivedAt"))

LP_RECORD_WRITER(ReplyTemplatePage, LP_PAGE_ROWS, out<&R::categories>("categories"))

LP_RECORD_WRITER(ReplyTemplatePreview, out<&R::rendered_text>("renderedText"), out<&R::variables>("variables"),
                 out<&R::missing_variables>("missingVariables"), out<&R::unknown_variables>("unknownVariables"),
                 out<&R::block_reasons>("blockReasons"), out<&R::attachment_supported>("attachmentSupported"),
                 out<&R::can_use>("canUse"))

}  // namespace lumapost::templates
