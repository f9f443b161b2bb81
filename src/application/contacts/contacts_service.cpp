/*
 * Creates, updates and reads single contacts. create_contact and update_contact each open an
 * immediate transaction and run write_contact. write_contact does validation, the lead-source and
 * custom-value checks, the duplicate guard, then writes the contacts row, the primary phone row,
 * the custom values and an audit entry. Both callers reload the stored record before committing
 * and call after_contacts_changed only after a successful commit. The INSERT and UPDATE texts and
 * bind_fields all expand LP_CONTACT_DETAILS, so their columns and parameters stay in step.
 */
#include "application/contacts/contacts_service.h"

#include "application/contacts/contact_audit.h"
#include "application/contacts/contact_rows.h"
#include "application/contacts/contact_validation.h"
#include "application/contacts/custom_values.h"
#include "application/contacts/lead_source.h"
#include "domain/ids.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {
namespace {

// The stored columns of ContactDetails, then the phone's calling code, the incomplete mark and
// the times. Insert binds the id first, update last; bind_fields fills what lies between.
#define LP_COLUMN_stored(column) column ", "
// Derived details have no column, so they add no column name, no placeholder and no binding.
#define LP_COLUMN_derived(column)
#define LP_INSERT_COLUMN(type, member, key, storage, column) LP_COLUMN_##storage(column)
#define LP_INSERT_VALUE(type, member, key, storage, column) LP_COLUMN_##storage("?")
#define LP_UPDATE_COLUMN(type, member, key, storage, column) LP_COLUMN_##storage(column " = ?")

// Parameters run as follows: ?1 the id, then one per stored detail, then calling code, incomplete
// mark, created_at and updated_at; the calling code goes into the contacts column country_code.
static constexpr char kInsertContact[] =
    "INSERT INTO contacts(id, workspace_id, " LP_CONTACT_DETAILS(LP_INSERT_COLUMN)
    "country_code, is_incomplete, created_at, updated_at) "
    "VALUES(?, 'local', " LP_CONTACT_DETAILS(LP_INSERT_VALUE) "?, ?, ?, ?)";
// Same order as the insert without the id and created_at: stored details, calling code, incomplete
// mark and updated_at, followed by the id in WHERE.
static constexpr char kUpdateContact[] =
    "UPDATE contacts SET " LP_CONTACT_DETAILS(LP_UPDATE_COLUMN)
    "country_code = ?, is_incomplete = ?, updated_at = ? WHERE id = ?";

#undef LP_UPDATE_COLUMN
#undef LP_INSERT_VALUE
#undef LP_INSERT_COLUMN
#undef LP_COLUMN_derived
#undef LP_COLUMN_stored

// Binds the columns from `index` on, up to updated_at; returns the next parameter's index.
int bind_fields(db::Statement& s, int index, const ContactFields& f, std::int64_t now) {
#define LP_BIND_stored(member) s.bind(index++, f.member);
#define LP_BIND_derived(member)
#define LP_BIND_DETAIL(type, member, key, storage, column) LP_BIND_##storage(member)
  LP_CONTACT_DETAILS(LP_BIND_DETAIL)
#undef LP_BIND_DETAIL
#undef LP_BIND_derived
#undef LP_BIND_stored
  s.bind(index++, f.calling_code);
  s.bind(index++, f.is_incomplete);
  s.bind(index++, now);
  return index;
}

Result<bool> phone_taken(db::Connection& db, const std::string& normalized, const std::string& own_id) {
  // Only other live contacts of 'local' count, so trashed or merged contacts do not block a phone
  // but archived ones do.
  LP_TRY(auto query, db.prepare("SELECT 1 FROM contact_identifiers i JOIN contacts c ON c.id = i.contact_id "
                                "WHERE i.identifier_type = 'phone' AND i.normalized_value = ?1 AND c.id <> ?2 "
                                "AND c.workspace_id = 'local' AND c.deleted_at IS NULL "
                                "AND c.merged_into_contact_id IS NULL LIMIT 1"));
  query.bind(1, normalized).bind(2, own_id);
  return query.step();
}

Result<bool> email_taken(db::Connection& db, const std::string& email, const std::string& own_id) {
  LP_TRY(auto query, db.prepare("SELECT 1 FROM contacts WHERE workspace_id = 'local' AND email IS NOT NULL "
                                "AND trim(email) <> '' AND lower(trim(email)) = lower(trim(?1)) AND deleted_at IS NULL "
                                "AND merged_into_contact_id IS NULL AND id <> ?2 LIMIT 1"));
  query.bind(1, email).bind(2, own_id);
  return query.step();
}

// `before` is the stored contact on update, so unchanged values are not checked again.
Status guard_duplicates(db::Connection& db, const ContactFields& f, const std::string& own_id,
                        const ContactRecord* before) {
  // `before->phone` is the normalized primary phone as filled by load_contact, so an update that
  // keeps the same number skips the query, while a create always runs it.
  if (f.phone_normalized && (before == nullptr || before->phone != f.phone_normalized)) {
    LP_TRY(const bool taken, phone_taken(db, *f.phone_normalized, own_id));
    if (taken) return fail(AppError::conflict(kDuplicatePhone));
  }
  const auto same_email = [&] {
    // Validation has already trimmed `f.email`, so only the stored value is trimmed before the
    // comparison.
    return before != nullptr && before->email &&
           ascii_lowercase(trim_text(*before->email)) == ascii_lowercase(*f.email);
  };
  if (f.email && !same_email()) {
    LP_TRY(const bool taken, email_taken(db, *f.email, own_id));
    if (taken) return fail(AppError::conflict(kDuplicateEmail));
  }
  return {};
}

Status store_phone(db::Connection& db, const std::string& contact_id, const ContactFields& f, std::int64_t now) {
  // Clearing the phone removes every phone row of the contact, not only the primary one.
  if (!f.phone_normalized) {
    LP_TRY(auto remove, db.prepare("DELETE FROM contact_identifiers WHERE contact_id = ?1 AND identifier_type = 'phone'"));
    remove.bind(1, contact_id);
    return remove.run();
  }
  // Overwrites the contact's primary phone row, or its earliest row when none is marked, and marks
  // it primary; other phone rows are left unchanged.
  LP_TRY(auto update, db.prepare("UPDATE contact_identifiers SET raw_value = ?2, normalized_value = ?3, "
                                 "country_code = ?4, is_primary = 1 WHERE id = (SELECT id FROM contact_identifiers "
                                 "WHERE contact_id = ?1 AND identifier_type = 'phone' "
                                 "ORDER BY is_primary DESC, created_at, id LIMIT 1)"));
  update.bind(1, contact_id).bind(2, *f.phone).bind(3, *f.phone_normalized).bind(4, f.calling_code);
  LP_TRY_STATUS(update.run());
  // When no row changed, the contact had no phone row yet, so a new one is inserted as the
  // primary.
  if (db.changes() > 0) return {};
  LP_TRY(auto insert, db.prepare("INSERT INTO contact_identifiers(id, contact_id, account_id, identifier_type, "
                                 "raw_value, normalized_value, country_code, is_primary, created_at) "
                                 "VALUES(?1, ?2, NULL, 'phone', ?3, ?4, ?5, 1, ?6)"));
  insert.bind(1, new_uuid_v7()).bind(2, contact_id).bind(3, *f.phone).bind(4, *f.phone_normalized);
  insert.bind(5, f.calling_code).bind(6, now);
  return insert.run();
}

// The checks and writes create and update share, inside the caller's transaction.
Status write_contact(db::Connection& db, const std::string& id, const CreateContactInput& input,
                     const ContactRecord* before, const Clock& clock) {
  LP_TRY(ContactFields fields, validate_contact_input(input, clock));
  // On update the stored source id is passed along; on create there is none.
  LP_TRY(fields.source_id, resolve_contact_lead_source(db, input.source_id, before ? before->source_id : std::nullopt));
  LP_TRY_STATUS(check_custom_values(db, input.custom_fields));
  // With allow_duplicate set, the phone and the e-mail may match another contact's.
  if (!input.allow_duplicate) LP_TRY_STATUS(guard_duplicates(db, fields, id, before));
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto write, db.prepare(before ? kUpdateContact : kInsertContact));
  if (before) {
    // On update, bind_fields starts at ?1 and the index it returns is the WHERE id. On insert it
    // starts at ?2, its returned slot takes updated_at, and the id goes to ?1.
    write.bind(bind_fields(write, 1, fields, now), id);
  } else {
    write.bind(bind_fields(write, 2, fields, now), now);  // updated_at
    write.bind(1, id);
  }
  LP_TRY_STATUS(write.run());
  LP_TRY_STATUS(store_phone(db, id, fields, now));
  LP_TRY_STATUS(store_custom_values(db, id, input.custom_fields, now));
  return record_contact_audit(db, clock, before ? "contact.updated" : "contact.created", "contact", id, now);
}

}  // namespace

Result<ContactRecord> get_contact(db::Connection& db, const std::string& contact_id) {
  LP_TRY_STATUS(check_identifier(contact_id));
  return load_contact(db, contact_id);
}

Result<ContactRecord> create_contact(db::Connection& db, const CreateContactInput& input, const Clock& clock) {
  // The id is made before the transaction opens; an immediate transaction takes SQLite's write
  // lock at once, so no other writer can come between the duplicate checks and the writes.
  const std::string id = new_uuid_v7(clock);
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(write_contact(db, id, input, nullptr, clock));
  // Reloading inside the transaction returns the record as stored, with its source name, tags,
  // lifecycle and primary phone.
  LP_TRY(auto created, load_contact(db, id));
  LP_TRY_STATUS(tx.commit());
  after_contacts_changed();
  return created;
}

Result<ContactRecord> update_contact(db::Connection& db, const UpdateContactInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_identifier(input.id));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  // The contact is read inside the transaction and in any state, so the update compares against
  // the values it replaces; a missing id fails NotFound here.
  LP_TRY(const ContactRecord before, load_contact(db, input.id));
  LP_TRY_STATUS(write_contact(db, input.id, input.fields, &before, clock));
  LP_TRY(auto updated, load_contact(db, input.id));
  LP_TRY_STATUS(tx.commit());
  after_contacts_changed();
  return updated;
}

}  // namespace lumapost::contacts
