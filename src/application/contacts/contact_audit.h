// Audit rows of the contacts module, written inside the transaction of the change they record.
// No personal data goes into the summary: it is always the empty object.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// Inserts one audit_events row for the local user; the database derives the category.
// Event types: "contact.created", "contact.updated", "contact.archived", "contact.restored",
// "contact.trashed", "contact.permanently_deleted", "contact.bulk_<action>" (entity "contact");
// "contact_custom_field.saved", ".deactivated", ".restored", ".deleted" (entity
// "contact_custom_field").
[[nodiscard]] Status record_contact_audit(db::Connection& db, std::string_view event_type, std::string_view entity_type,
                                          std::string_view entity_id, std::int64_t occurred_at);

// The hook for the automatic contact-sync pass after a committed change. Its errors never reach
// the caller: a failed sync must not undo or fail the user's change.
// TODO(#17): run the sync pass here once contact sync lands.
void after_contacts_changed() noexcept;

}  // namespace lumapost::contacts
