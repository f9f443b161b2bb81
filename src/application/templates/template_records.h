// The records of the message-template operations: their inputs, the template and attachment
// records every operation answers with, the list page and the preview. Plain values, safe to
// copy between threads.
//
// JSON member names are given in declared order; that order is the key order of a written
// record and the element order of a record sent as an array. Optional members may be omitted on
// input (null counts as omitted) and are written as null on output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/page.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::templates {

// SaveReplyTemplateInput: id, accountId, kind, name, shortcut, category, body,
// missingValueBehavior, attachmentId, isActive, reviewStatus, language, metaTemplateConfig.
// Required: kind, name, category, body, missingValueBehavior, isActive. `metaTemplateConfig` is
// any JSON value, checked by the save; absent (or null) stores the default configuration.
// `shortcut` and `isActive` are accepted and not stored.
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
  std::optional<json::Value> meta_template_config;
};

// ReplyTemplateQuery: kind, accountId, search, category, includeArchived, page, pageSize.
// `page` counts from 1; 0 is refused by the listing, not by decoding.
struct ReplyTemplateQuery {
  std::string kind;
  std::optional<std::string> account_id;
  std::optional<std::string> search;
  std::optional<std::string> category;
  bool include_archived = false;
  std::uint32_t page = 0;
  std::uint32_t page_size = 0;
};

// ReplyTemplateActionInput: id, kind, confirmed (all required). Archive and delete.
struct ReplyTemplateActionInput {
  std::string id;
  std::string kind;
  bool confirmed = false;
};

// PreviewReplyTemplateInput: body, missingValueBehavior (required), contactId, accountId,
// attachmentId (trimmed by the preview; blank counts as not given).
struct PreviewReplyTemplateInput {
  std::string body;
  std::string missing_value_behavior;
  std::optional<std::string> contact_id;
  std::optional<std::string> account_id;
  std::optional<std::string> attachment_id;
};

// UpdateTemplateMappingInput: id, metaTemplateConfig (required; null is a value), attachmentId
// (absent keeps the stored attachment, blank clears it).
struct UpdateTemplateMappingInput {
  std::string id;
  json::Value meta_template_config;
  std::optional<std::string> attachment_id;
};

// ReusableAttachmentRecord: id, fileName, mimeType, byteSize, kind, createdAt.
struct ReusableAttachmentRecord {
  std::string id;
  std::string file_name;
  std::string mime_type;
  std::int64_t byte_size = 0;
  std::string kind;  // "image", "video", "voice" or "document"
  std::int64_t created_at = 0;

  bool operator==(const ReusableAttachmentRecord&) const = default;
};

// ReplyTemplateRecord: id, kind, name, shortcut, category, body, variables,
// missingValueBehavior, attachment, isActive, reviewStatus, language, metaTemplateConfig,
// accountId, metaTemplateId, metaStatus, metaSyncedAt, metaSource, createdAt, updatedAt,
// archivedAt. `shortcut` is always null and `isActive` always true for templates; an archived
// attachment still shows.
struct ReplyTemplateRecord {
  std::string id;
  std::string kind;
  std::string name;
  std::optional<std::string> shortcut;
  std::string category;
  std::string body;
  std::vector<std::string> variables;
  std::string missing_value_behavior;
  std::optional<ReusableAttachmentRecord> attachment;
  bool is_active = true;
  std::string review_status;
  std::string language;
  json::Value meta_template_config;  // null when the column is NULL
  std::optional<std::string> account_id;
  std::optional<std::string> meta_template_id;
  std::optional<std::string> meta_status;
  std::optional<std::int64_t> meta_synced_at;
  std::string meta_source;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> archived_at;
};

// ReplyTemplatePage: data, total, page, pageSize, categories. `page` and `pageSize` as asked.
struct ReplyTemplatePage : Page<ReplyTemplateRecord, std::uint32_t> {
  std::vector<std::string> categories;
};

// ReplyTemplatePreview: renderedText, variables, missingVariables, unknownVariables,
// blockReasons, attachmentSupported, canUse.
struct ReplyTemplatePreview {
  std::string rendered_text;
  std::vector<std::string> variables;
  std::vector<std::string> missing_variables;
  std::vector<std::string> unknown_variables;
  std::vector<std::string> block_reasons;
  bool attachment_supported = true;
  bool can_use = true;
};

}  // namespace lumapost::templates
