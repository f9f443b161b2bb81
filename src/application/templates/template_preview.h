// The template preview: renders a body against one contact and says whether it could be used as
// it is. Reads only; nothing is written.
//
// Checks before the lock (Validation): missingValueBehavior keep/block/empty ("invalid
// missing-value behavior"); the body at most 10000 characters ("template body is too long"; an
// empty body is fine); the placeholder syntax. Then under one lock, without a transaction:
//   - unknownVariables: the body's variables that are neither built-in keys nor "custom." keys
//     of active custom fields;
//   - with contactId (trimmed; blank = none): identifier rule, then NotFound unless an active
//     contact of 'local' (not archived, not in the trash); its values fill the placeholders;
//   - missingVariables: known variables whose value is absent or blank after trimming;
//   - renderedText: each placeholder, its name compared lower-cased, stays as written when
//     unknown, becomes its value (untrimmed) when it has one, vanishes under "empty", and
//     otherwise stays as written;
//   - blockReasons, in this order: "unknown_variables"; "missing_values" (under "block" only);
//     with attachmentId (trimmed; blank = none; NotFound unless active): "account_required"
//     when no accountId is given (the account is then not read), else "attachment_unsupported"
//     when the account cannot send the attachment's kind;
//   - attachmentSupported: true without an attachment; canUse: no reason at all.
//
// Thread-safety: takes the database lock itself; REQUIRES the caller not to hold it.
#pragma once

#include <string>
#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

inline constexpr std::string_view kBodyTooLong = "template body is too long";
inline constexpr std::string_view kUnsupportedAttachmentKind = "unsupported attachment kind";

[[nodiscard]] Result<ReplyTemplatePreview> preview_reply_template_body(Database& database,
                                                                       const PreviewReplyTemplateInput& input);

// The kind of the active attachment `id` of 'local'; NotFound when there is none.
[[nodiscard]] Result<std::string> read_attachment_kind(db::Connection& db, std::string_view id);

// Whether the active account `account_id` of 'local' can send attachments of `kind` ("image",
// "video", "document", "voice"; any other: Validation kUnsupportedAttachmentKind). Validation
// "invalid template identifier" for a bad id; NotFound without such an account or its
// capability row. REQUIRES: the caller holds the database lock.
[[nodiscard]] Result<bool> account_supports_attachment_kind(db::Connection& db, std::string_view account_id,
                                                            std::string_view kind);

}  // namespace lumapost::templates
