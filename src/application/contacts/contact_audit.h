// Audit rows of the contacts module, written inside the transaction of the change they record.
// No personal data goes into the summary: it is always the empty object.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Database;
}

namespace lumapost::contacts {

// Inserts one audit_events row for the local user; the database derives the category.
// Event types: "contact.created", "contact.updated", "contact.archived", "contact.restored",
// "contact.trashed", "contact.permanently_deleted", "contact.bulk_<action>" (entity "contact");
// "contact_custom_field.saved", ".deactivated", ".restored", ".deleted" (entity
// "contact_custom_field").
[[nodiscard]] Status record_contact_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                                          std::string_view entity_type, std::string_view entity_id,
                                          std::int64_t occurred_at);

// The automatic contact-sync pass after a committed change of contacts or lead sources. The pass
// takes the database lock itself, so the caller must have released it. Its errors never reach the
// caller: a failed sync must not undo or fail the user's change.
// REQUIRES: the calling thread does not hold `database`'s lock.
// TODO(#17): the installed pass is empty until contact sync lands.
void after_contacts_changed(Database& database) noexcept;

// Deprecated call point of the contacts module, which still calls it under its caller's lock,
// where no pass may run: it does nothing. TODO(#17): call after_contacts_changed(Database&) once
// the lock is released instead.
void after_contacts_changed() noexcept;

// One contact-sync pass over the database; it takes and releases the lock itself.
using ContactSyncPass = std::function<Status(Database&)>;

#ifdef LUMAPOST_TEST_HOOKS
// Puts `pass` in place of the installed pass (an empty function restores the empty pass) and
// returns the one it replaced. Not for use while another thread may run the hook.
ContactSyncPass replace_contact_sync_pass_for_testing(ContactSyncPass pass);
#endif

}  // namespace lumapost::contacts
