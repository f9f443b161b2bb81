// Lead sources: the attribution labels a contact points to through `contacts.source_id`.
//
// Two built-in sources are seeded at every open ("source-manual" Manual entry and "source-import"
// Contact import); they are never renamed or archived here. A custom source is created active,
// may be renamed any number of times, is archived by archive_lead_source_record and comes back
// by a rename. No source is ever deleted, and archiving changes no contact. Names are unique
// among active sources ignoring the case of A to Z, and byte for byte over all sources.
// Each successful save and archive writes one "lead_source.saved" / "lead_source.archived" audit
// row in its transaction, then runs the contact-sync pass once the lock is released.
//
// Thread-safety: list and load use the caller's connection under the caller's lock; save and
// archive take `database`'s lock themselves and must be called without it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "application/collections/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::collections {

inline constexpr const char* kLeadSourceNameInvalid = "lead source name must contain 1 to 80 characters";
inline constexpr const char* kLeadSourceNameTaken = "a lead source with this name already exists";
inline constexpr const char* kLeadSourceLimitReached = "lead sources are limited to 100 active entries";
inline constexpr const char* kBuiltinCannotBeRenamed = "built-in lead sources cannot be renamed";
inline constexpr const char* kBuiltinCannotBeArchived = "built-in lead sources cannot be archived";
inline constexpr const char* kArchivalNeedsConfirmation = "lead source archival requires confirmation";
inline constexpr std::int64_t kMaxActiveLeadSources = 100;

struct LeadSource {
  std::string id;
  std::string name;
  std::optional<std::string> source_key;  // the built-in key; none for custom sources
  bool is_builtin = false;
  bool is_archived = false;

  bool operator==(const LeadSource&) const = default;
};

// Active sources before archived ones, built-ins first, then by name ignoring case, then by id.
// Archived sources are left out unless `include_archived`.
[[nodiscard]] Result<std::vector<LeadSource>> list_lead_source_records(db::Connection& db, bool include_archived);

// The source `id` of 'local', archived or not; NotFound when there is none.
[[nodiscard]] Result<LeadSource> load_lead_source(db::Connection& db, const std::string& id);

// Creates (no `id`) or renames a source, then reads it back under a fresh lock. Checks, in order:
// Validation kLeadSourceNameInvalid (1 to 80 characters after trimming), before any lock;
// Conflict kLeadSourceNameTaken (another active source, A to Z without case, or any source with
// the same bytes); creating: Validation kLeadSourceLimitReached with 100 active sources;
// renaming: NotFound for an unknown id, Conflict kBuiltinCannotBeRenamed. A rename also restores
// an archived source, without the limit check. The ids are used as sent (no identifier rule).
[[nodiscard]] Result<LeadSource> save_lead_source_record(Database& database, const SaveLeadSourceInput& input,
                                                         const Clock& clock);

// Archives a custom source (again: its archive time moves to now). Validation
// kArchivalNeedsConfirmation before any lock; NotFound for an unknown id; Conflict
// kBuiltinCannotBeArchived.
[[nodiscard]] Status archive_lead_source_record(Database& database, const LeadSourceActionInput& input,
                                                const Clock& clock);

}  // namespace lumapost::collections
