// Creating, updating and reading contacts.
//
// Each write runs in one immediate transaction with its audit row, then calls the contact-sync
// hook. The duplicate guard refuses a phone or e-mail that another unmerged contact of 'local'
// outside the trash already has (archived ones count), unless `allowDuplicate`; an update checks
// only a phone or e-mail that it changes, so editing one of two accepted duplicates still works.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include <string>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

inline constexpr const char* kDuplicatePhone = "a contact with this phone number already exists";
inline constexpr const char* kDuplicateEmail = "a contact with this e-mail address already exists";

// Validation "invalid identifier" for a bad id, NotFound for an unknown one.
[[nodiscard]] Result<ContactRecord> get_contact(db::Connection& db, const std::string& contact_id);

// Validates, normalises, guards duplicates (Conflict kDuplicatePhone / kDuplicateEmail), stores the
// contact with its phone row and custom values and audits "contact.created".
[[nodiscard]] Result<ContactRecord> create_contact(db::Connection& db, const CreateContactInput& input,
                                                   const Clock& clock);

// The same rules for an existing contact (NotFound when unknown); audits "contact.updated".
// A given phone replaces the primary phone row; a blank or absent phone removes the contact's
// phone rows. Custom values listed are written (null clears one); values not listed stay.
[[nodiscard]] Result<ContactRecord> update_contact(db::Connection& db, const UpdateContactInput& input,
                                                   const Clock& clock);

}  // namespace lumapost::contacts
