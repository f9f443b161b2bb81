// Reading ContactRecord values from the contact tables: the one column list every reader uses.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <string>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// "SELECT <the record's columns> FROM contacts c " — callers append WHERE/ORDER BY/LIMIT.
extern const char* const kContactRecordSelect;

// The record of the current row of a statement that starts with kContactRecordSelect.
ContactRecord read_contact_record(const db::Statement& row);

// The contact of 'local' with `id`, whatever its state; NotFound when there is none.
[[nodiscard]] Result<ContactRecord> load_contact(db::Connection& db, const std::string& id);

}  // namespace lumapost::contacts
