// The lifecycle of a contact:
//
//            archive                 trash
//   active ----------> archived ----------> trash
//     ^  <---------------  |  <-------------   |
//     |      restore       |     archive       |
//     +--------------------+-------------------+--- restore (to active)
//   any state --permanent delete (confirmed, no history rows)--> gone
//
// archived: archived_at set, deleted_at NULL. trash: deleted_at set. active: both NULL. The
// search triggers drop a contact's entry when it leaves "active" and add it back on restore.
// Asking for the state a contact already has succeeds, returns it and writes nothing.
// A merged contact (merged_into_contact_id set) is archived and in the trash for good: restoring
// or archiving it is Conflict kMergedCannotRestore, since no operation undoes a merge.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

inline constexpr const char* kConfirmationRequired = "confirmation is required";
inline constexpr const char* kMergedCannotRestore = "a merged contact cannot be restored";
// Details of permanent deletion refused because other records keep the contact for history.
inline constexpr const char* kKeptByCampaign = "contact is part of a campaign recipient list and cannot be deleted";
inline constexpr const char* kKeptByMerge = "contact is part of a merge history and cannot be deleted";
inline constexpr const char* kKeptByDeals = "contact has deals and cannot be deleted";
inline constexpr const char* kKeptByLeadEvents = "contact has inbound lead events and cannot be deleted";

// archive and trash need `confirmed` (Validation kConfirmationRequired); restore does not.
[[nodiscard]] Result<ContactRecord> archive_contact(db::Connection& db, const ContactActionInput& input,
                                                    const Clock& clock);
[[nodiscard]] Result<ContactRecord> restore_contact(db::Connection& db, const ContactActionInput& input,
                                                    const Clock& clock);
[[nodiscard]] Result<ContactRecord> trash_contact(db::Connection& db, const ContactActionInput& input,
                                                  const Clock& clock);

// Needs `confirmed`. A contact kept for history is refused first with Conflict and one of the
// kKeptBy details, so the user never sees the schema's raw refusal.
[[nodiscard]] Status permanently_delete_contact(db::Connection& db, const ContactActionInput& input,
                                                const Clock& clock);

// "archive", "restore", "trash" or "delete" on at most 500 ids in one transaction; every action
// but restore needs `confirmed`. Unknown ids and contacts the action cannot change (already in the
// state, merged, kept for history) are skipped and not counted. Audits "contact.bulk_<action>"
// once per changed contact. Validation "unsupported bulk action", "too many contacts" (above
// 500), "invalid identifier".
[[nodiscard]] Result<BulkContactActionResult> bulk_contact_action(db::Connection& db,
                                                                  const BulkContactActionInput& input,
                                                                  const Clock& clock);

}  // namespace lumapost::contacts
