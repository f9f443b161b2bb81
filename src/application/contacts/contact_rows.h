// Reading ContactRecord values from the contact tables: the one column list every reader uses.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <string>
#include <vector>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// "SELECT <the record's columns> FROM contacts c " — callers append WHERE/ORDER BY/LIMIT.
extern const char* const kContactRecordSelect;

// The record of the current row of a statement that starts with kContactRecordSelect.
ContactRecord read_contact_record(const db::Statement& row);

// Sets `phone` of each record to its primary phone: the phone row with is_primary set, else the
// earliest created one. read_contact_record leaves `phone` empty.
[[nodiscard]] Status fill_primary_phones(db::Connection& db, std::vector<ContactRecord>& records);

// The contact of 'local' with `id`, whatever its state; NotFound when there is none.
[[nodiscard]] Result<ContactRecord> load_contact(db::Connection& db, const std::string& id);

}  // namespace lumapost::contacts
