// Saving a message template: checks one SaveReplyTemplateInput in a fixed order, then inserts a
// new row of `message_templates` or updates an active one, with the audit row
// "message_template.saved", and answers the template as the loader reads it back.
//
// The checks, first failure wins, nothing written (Validation unless marked):
//    1 kind "template"                          "invalid template kind"
//    2 accountId, when given, identifier rule   "invalid template identifier"
//    3 missingValueBehavior keep/block/empty    "invalid missing-value behavior"
//    4 category, trimmed, 1 to 80 characters    "category must contain 1 to 80 characters"
//    5 body not blank, at most 10000 characters "body must contain 1 to 10000 characters"
//    6 placeholder syntax                       "template variables must use {{field_name}} syntax"
//    7 at most 50 distinct variables            "a template can reference at most 50 variables"
//    8 review status (default "draft")          "invalid template review status"
//    9 language, trimmed (default "en_US")      "invalid template language code"
//   10 metaTemplateConfig (default: the template default configuration)
//                                               "invalid Meta template buttons" / "... component configuration"
//   11 template id (trimmed id, else a new UUID v7) "invalid template identifier"
// then, under the database lock in one deferred transaction:
//   12 attachmentId, trimmed, when not blank: identifier rule, then NotFound unless an active
//      attachment of 'local'
//   13 name, trimmed, 1 to 512 of a-z, 0-9, '_'  "template name must use lowercase letters, ..."
//   14 an id was given (even blank) and no row has it: NotFound
//   15 another active template of the same account, language and name (any letter case):
//      Conflict "an active template already uses that name". The account compared is the one
//      the row will have: the given accountId, else the stored one on update.
//   16 the row is archived: Conflict "archived templates cannot be changed"
// An accountId naming no account fails at the write with the database's error. The reload runs
// after the commit under a new lock; its failure is returned although the save is kept.
//
// An update replaces every content column (no attachmentId clears the link) and keeps the
// stored account when accountId is absent; created_at, the id and the Meta link columns never
// change.
//
// Thread-safety: takes the database lock itself; REQUIRES the caller not to hold it.
#pragma once

#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

inline constexpr std::string_view kCategoryLength = "category must contain 1 to 80 characters";
inline constexpr std::string_view kTooManyVariables = "a template can reference at most 50 variables";
inline constexpr std::string_view kInvalidLanguage = "invalid template language code";
inline constexpr std::string_view kInvalidName =
    "template name must use lowercase letters, numbers, and underscores and contain 1 to 512 characters";
inline constexpr std::string_view kNameTaken = "an active template already uses that name";
inline constexpr std::string_view kArchivedUnchangeable = "archived templates cannot be changed";

[[nodiscard]] Result<ReplyTemplateRecord> upsert_reply_template(Database& database,
                                                                const SaveReplyTemplateInput& input,
                                                                const Clock& clock);

}  // namespace lumapost::templates
