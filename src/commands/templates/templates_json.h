// Argument records of the reply-template commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/common/record_table.h"

namespace lumapost {

// A template keeps its configuration as a plain JSON value (checked, then stored as given), so
// only its shape is checked here.
using MetaTemplateConfigInput = json::UntabledRecord<"MetaTemplateConfig">;

// `save_reply_template`.
struct SaveReplyTemplateInput {
  std::optional<std::string> id;
  std::optional<std::string> account_id;
  std::string kind;
  std::string name;
  std::optional<std::string> shortcut;
  std::string category;
  std::string body;
  std::string missing_value_behavior;
  std::optional<std::string> attachment_id;
  bool is_active = false;
  std::optional<std::string> review_status;
  std::optional<std::string> language;
  std::optional<MetaTemplateConfigInput> meta_template_config;
};
LP_RECORD_TABLE(SaveReplyTemplateInput, false, field<&SaveReplyTemplateInput::id>("id"),
                field<&SaveReplyTemplateInput::account_id>("accountId"), field<&SaveReplyTemplateInput::kind>("kind"),
                field<&SaveReplyTemplateInput::name>("name"), field<&SaveReplyTemplateInput::shortcut>("shortcut"),
                field<&SaveReplyTemplateInput::category>("category"), field<&SaveReplyTemplateInput::body>("body"),
                field<&SaveReplyTemplateInput::missing_value_behavior>("missingValueBehavior"),
                field<&SaveReplyTemplateInput::attachment_id>("attachmentId"),
                field<&SaveReplyTemplateInput::is_active>("isActive"),
                field<&SaveReplyTemplateInput::review_status>("reviewStatus"),
                field<&SaveReplyTemplateInput::language>("language"),
                field<&SaveReplyTemplateInput::meta_template_config>("metaTemplateConfig"))

// `list_reply_templates`: page numbers from 0 up.
struct ReplyTemplateQuery {
  std::string kind;
  std::optional<std::string> account_id;
  std::optional<std::string> search;
  std::optional<std::string> category;
  bool include_archived = false;
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
};
LP_RECORD_TABLE(ReplyTemplateQuery, false, field<&ReplyTemplateQuery::kind>("kind"),
                field<&ReplyTemplateQuery::account_id>("accountId"), field<&ReplyTemplateQuery::search>("search"),
                field<&ReplyTemplateQuery::category>("category"),
                field<&ReplyTemplateQuery::include_archived>("includeArchived"),
                field<&ReplyTemplateQuery::page>("page"), field<&ReplyTemplateQuery::page_size>("pageSize"))

// `archive_reply_template`, `delete_reply_template`.
struct ReplyTemplateActionInput {
  std::string id;
  std::string kind;
  bool confirmed = false;
};
LP_RECORD_TABLE(ReplyTemplateActionInput, false, field<&ReplyTemplateActionInput::id>("id"),
                field<&ReplyTemplateActionInput::kind>("kind"), field<&ReplyTemplateActionInput::confirmed>("confirmed"))

// `preview_reply_template`.
struct PreviewReplyTemplateInput {
  std::string body;
  std::string missing_value_behavior;
  std::optional<std::string> contact_id;
  std::optional<std::string> account_id;
  std::optional<std::string> attachment_id;
};
LP_RECORD_TABLE(PreviewReplyTemplateInput, false, field<&PreviewReplyTemplateInput::body>("body"),
                field<&PreviewReplyTemplateInput::missing_value_behavior>("missingValueBehavior"),
                field<&PreviewReplyTemplateInput::contact_id>("contactId"),
                field<&PreviewReplyTemplateInput::account_id>("accountId"),
                field<&PreviewReplyTemplateInput::attachment_id>("attachmentId"))

}  // namespace lumapost
