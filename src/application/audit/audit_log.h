// The one writer of audit_events rows. Every feature records its audit rows through it, inside
// the transaction of the change the row describes, so a rolled-back change leaves no row.
// Each row is inserted with its `event_category` (audit_category.h); the database's insert trigger
// applies the same rules and mends only a row that differs.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

class Clock;

struct AuditEvent {
  std::string_view event_type;   // dotted lower case, e.g. "tag.saved"
  std::string_view entity_type;  // e.g. "contact", "tag"
  std::string_view entity_id;
  std::int64_t occurred_at = 0;  // milliseconds since the epoch
  std::string_view actor_type = "local_user";
  std::optional<std::string_view> actor_id = std::nullopt;
  std::string_view summary_json = "{}";  // redacted JSON text: ids and counts, never personal data
};

// Inserts one row in workspace 'local' with a new UUID v7 id taken from `clock`, so ids and
// times agree under a test clock.
[[nodiscard]] Status record_audit_event(db::Connection& db, const Clock& clock, const AuditEvent& event);

// The same rows for many events at once, inserted in the given order by one statement (a batch
// job's rows cost one statement, not one each); ids are taken from `clock` in that order. Nothing
// is written when the span is empty or the insert fails.
[[nodiscard]] Status record_audit_events(db::Connection& db, const Clock& clock, std::span<const AuditEvent> events);

// The collections' form (tags, lead sources, notes, imports, merges): the local user, no actor id.
[[nodiscard]] Status record_collection_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                                             std::string_view entity_type, std::string_view entity_id,
                                             std::int64_t occurred_at, std::string_view summary_json);

}  // namespace lumapost
