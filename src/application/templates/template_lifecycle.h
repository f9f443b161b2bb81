// Loading one template, archiving it and deleting it for good.
//
//   active --archive (confirmed)--> archived      (one way: an archived template is never saved)
//   active or archived --delete (confirmed)--> gone (the audit row stays)
//
// Each call refuses a kind other than "template" first (Validation "invalid template kind").
// Archive and delete then check the id (Validation "invalid template identifier": blank, or
// over 100 characters) and the confirmation, before any lookup; the id is bound as given, so an
// id with surrounding spaces finds nothing. A missing template is NotFound, and so is archiving
// an archived one. The delete leaves the template's attachment and its file; an occasion rule
// whose default template it is refuses it (the database's error, nothing changed), and occasion
// run campaigns that named it lose the reference.
//
// Thread-safety: each call takes the database lock itself; REQUIRES the caller not to hold it.
#pragma once

#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::templates {

inline constexpr std::string_view kArchiveNeedsConfirmation = "archiving a template requires confirmation";
inline constexpr std::string_view kDeleteNeedsConfirmation = "permanently deleting a template requires confirmation";

// The template `id`, archived or not. The id is not checked.
[[nodiscard]] Result<ReplyTemplateRecord> load_reply_template(Database& database, std::string_view kind,
                                                              std::string_view id);

// Sets archived_at and updated_at to now and audits "message_template.archived"; answers the
// template reloaded under a new lock (its failure is returned although the archive is kept).
[[nodiscard]] Result<ReplyTemplateRecord> archive_reply_template_record(Database& database,
                                                                        const ReplyTemplateActionInput& input,
                                                                        const Clock& clock);

// Deletes the row and audits "message_template.deleted". Templates linked to Meta are removed at
// Meta first by the caller; this is the local delete only.
[[nodiscard]] Status delete_reply_template_record(Database& database, const ReplyTemplateActionInput& input,
                                                  const Clock& clock);

}  // namespace lumapost::templates
