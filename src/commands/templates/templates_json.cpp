#include "commands/templates/templates_json.h"

#include <string>
#include <vector>

#include "commands/contacts/contacts_json.h"

namespace lumapost::templates {

using json::FieldSpec;
using json::RecordTable;

const RecordTable<SaveReplyTemplateInput>& record_table(std::type_identity<SaveReplyTemplateInput>) {
  static constexpr FieldSpec<SaveReplyTemplateInput> kFields[] = {
      json::field<&SaveReplyTemplateInput::id>("id"),
      json::field<&SaveReplyTemplateInput::account_id>("accountId"),
      json::field<&SaveReplyTemplateInput::kind>("kind"),
      json::field<&SaveReplyTemplateInput::name>("name"),
      json::field<&SaveReplyTemplateInput::shortcut>("shortcut"),
      json::field<&SaveReplyTemplateInput::category>("category"),
      json::field<&SaveReplyTemplateInput::body>("body"),
      json::field<&SaveReplyTemplateInput::missing_value_behavior>("missingValueBehavior"),
      json::field<&SaveReplyTemplateInput::attachment_id>("attachmentId"),
      json::field<&SaveReplyTemplateInput::is_active>("isActive"),
      json::field<&SaveReplyTemplateInput::review_status>("reviewStatus"),
      json::field<&SaveReplyTemplateInput::language>("language"),
      json::field<&SaveReplyTemplateInput::meta_template_config>("metaTemplateConfig"),
  };
  static constexpr RecordTable<SaveReplyTemplateInput> kTable{"SaveReplyTemplateInput", kFields};
  return kTable;
}

const RecordTable<ReplyTemplateQuery>& record_table(std::type_identity<ReplyTemplateQuery>) {
  static constexpr FieldSpec<ReplyTemplateQuery> kFields[] = {
      json::field<&ReplyTemplateQuery::kind>("kind"),
      json::field<&ReplyTemplateQuery::account_id>("accountId"),
      json::field<&ReplyTemplateQuery::search>("search"),
      json::field<&ReplyTemplateQuery::category>("category"),
      json::field<&ReplyTemplateQuery::include_archived>("includeArchived"),
      json::field<&ReplyTemplateQuery::page>("page"),
      json::field<&ReplyTemplateQuery::page_size>("pageSize"),
  };
  static constexpr RecordTable<ReplyTemplateQuery> kTable{"ReplyTemplateQuery", kFields};
  return kTable;
}

const RecordTable<ReplyTemplateActionInput>& record_table(std::type_identity<ReplyTemplateActionInput>) {
  static constexpr FieldSpec<ReplyTemplateActionInput> kFields[] = {
      json::field<&ReplyTemplateActionInput::id>("id"),
      json::field<&ReplyTemplateActionInput::kind>("kind"),
      json::field<&ReplyTemplateActionInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<ReplyTemplateActionInput> kTable{"ReplyTemplateActionInput", kFields};
  return kTable;
}

const RecordTable<PreviewReplyTemplateInput>& record_table(std::type_identity<PreviewReplyTemplateInput>) {
  static constexpr FieldSpec<PreviewReplyTemplateInput> kFields[] = {
      json::field<&PreviewReplyTemplateInput::body>("body"),
      json::field<&PreviewReplyTemplateInput::missing_value_behavior>("missingValueBehavior"),
      json::field<&PreviewReplyTemplateInput::contact_id>("contactId"),
      json::field<&PreviewReplyTemplateInput::account_id>("accountId"),
      json::field<&PreviewReplyTemplateInput::attachment_id>("attachmentId"),
  };
  static constexpr RecordTable<PreviewReplyTemplateInput> kTable{"PreviewReplyTemplateInput", kFields};
  return kTable;
}

const RecordTable<UpdateTemplateMappingInput>& record_table(std::type_identity<UpdateTemplateMappingInput>) {
  static constexpr FieldSpec<UpdateTemplateMappingInput> kFields[] = {
      json::field<&UpdateTemplateMappingInput::id>("id"),
      json::field<&UpdateTemplateMappingInput::meta_template_config>("metaTemplateConfig"),
      json::field<&UpdateTemplateMappingInput::attachment_id>("attachmentId"),
  };
  static constexpr RecordTable<UpdateTemplateMappingInput> kTable{"UpdateTemplateMappingInput", kFields};
  return kTable;
}

namespace {

void write_texts(json::JsonWriter& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const std::string& text : texts) w.value(text);
  w.end_array();
}

}  // namespace

void write_json(json::JsonWriter& w, const ReusableAttachmentRecord& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("fileName").value(r.file_name)
      .key("mimeType").value(r.mime_type)
      .key("byteSize").value(r.byte_size)
      .key("kind").value(r.kind)
      .key("createdAt").value(r.created_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const ReplyTemplateRecord& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("kind").value(r.kind)
      .key("name").value(r.name)
      .key("shortcut").value(r.shortcut)
      .key("category").value(r.category)
      .key("body").value(r.body)
      .key("variables");
  write_texts(w, r.variables);
  w.key("missingValueBehavior").value(r.missing_value_behavior).key("attachment");
  if (r.attachment) {
    write_json(w, *r.attachment);
  } else {
    w.null();
  }
  w.key("isActive").value(r.is_active)
      .key("reviewStatus").value(r.review_status)
      .key("language").value(r.language)
      .key("metaTemplateConfig");
  write_json_value(w, r.meta_template_config);
  w.key("accountId").value(r.account_id)
      .key("metaTemplateId").value(r.meta_template_id)
      .key("metaStatus").value(r.meta_status)
      .key("metaSyncedAt").value(r.meta_synced_at)
      .key("metaSource").value(r.meta_source)
      .key("createdAt").value(r.created_at)
      .key("updatedAt").value(r.updated_at)
      .key("archivedAt").value(r.archived_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const ReplyTemplatePage& page) {
  w.begin_object();
  write_page_members(w, page);
  w.key("categories");
  write_texts(w, page.categories);
  w.end_object();
}

void write_json(json::JsonWriter& w, const ReplyTemplatePreview& p) {
  w.begin_object().key("renderedText").value(p.rendered_text).key("variables");
  write_texts(w, p.variables);
  w.key("missingVariables");
  write_texts(w, p.missing_variables);
  w.key("unknownVariables");
  write_texts(w, p.unknown_variables);
  w.key("blockReasons");
  write_texts(w, p.block_reasons);
  w.key("attachmentSupported").value(p.attachment_supported).key("canUse").value(p.can_use).end_object();
}

}  // namespace lumapost::templates
