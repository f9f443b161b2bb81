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

// Shared by insert and update: ?1 id and ?2.. the columns in this order.
constexpr const char* kInsertContact =
    "INSERT INTO contacts(id, workspace_id, first_name, last_name, display_name, display_name_custom, company, "
    "job_title, email, country_code, preferred_language, birthday, source_id, customer_type, "
    "lifetime_value_minor, currency_code, consent_state, address, postal_code, country_name, country_iso_code, "
    "language_code, tax_number, contact_notes, is_incomplete, created_at, updated_at) "
    "VALUES(?1, 'local', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
    "?21, ?22, ?23, ?24, ?25, ?25)";
constexpr const char* kUpdateContact =
    "UPDATE contacts SET first_name = ?2, last_name = ?3, display_name = ?4, display_name_custom = ?5, "
    "company = ?6, job_title = ?7, email = ?8, country_code = ?9, preferred_language = ?10, birthday = ?11, "
    "source_id = ?12, customer_type = ?13, lifetime_value_minor = ?14, currency_code = ?15, consent_state = ?16, "
    "address = ?17, postal_code = ?18, country_name = ?19, country_iso_code = ?20, language_code = ?21, "
    "tax_number = ?22, contact_notes = ?23, is_incomplete = ?24, updated_at = ?25 WHERE id = ?1";

void bind_fields(db::Statement& s, const std::string& id, const ContactFields& f, const std::string& source_id,
                 std::int64_t now) {
  s.bind(1, id).bind(2, f.first_name).bind(3, f.last_name).bind(4, f.display_name).bind(5, f.display_name_custom);
  s.bind(6, f.company).bind(7, f.job_title).bind(8, f.email).bind(9, f.calling_code).bind(10, f.preferred_language);
  s.bind(11, f.birthday).bind(12, source_id).bind(13, f.customer_type).bind(14, f.lifetime_value_minor);
  s.bind(15, f.currency_code).bind(16, f.consent_state).bind(17, f.address).bind(18, f.postal_code);
  s.bind(19, f.country_name).bind(20, f.country_iso_code).bind(21, f.language_code).bind(22, f.tax_number);
  s.bind(23, f.notes).bind(24, f.is_incomplete).bind(25, now);
}

Result<bool> phone_taken(db::Connection& db, const std::string& normalized, const std::string& own_id) {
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
  if (f.phone_normalized && (before == nullptr || before->phone != f.phone_normalized)) {
    LP_TRY(const bool taken, phone_taken(db, *f.phone_normalized, own_id));
    if (taken) return fail(AppError::conflict(kDuplicatePhone));
  }
  const auto same_email = [&] {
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
  if (!f.phone_normalized) {
    LP_TRY(auto remove, db.prepare("DELETE FROM contact_identifiers WHERE contact_id = ?1 AND identifier_type = 'phone'"));
    remove.bind(1, contact_id);
    return remove.run();
  }
  LP_TRY(auto update, db.prepare("UPDATE contact_identifiers SET raw_value = ?2, normalized_value = ?3, "
                                 "country_code = ?4, is_primary = 1 WHERE id = (SELECT id FROM contact_identifiers "
                                 "WHERE contact_id = ?1 AND identifier_type = 'phone' "
                                 "ORDER BY is_primary DESC, created_at, id LIMIT 1)"));
  update.bind(1, contact_id).bind(2, *f.phone_raw).bind(3, *f.phone_normalized).bind(4, f.calling_code);
  LP_TRY_STATUS(update.run());
  if (db.changes() > 0) return {};
  LP_TRY(auto insert, db.prepare("INSERT INTO contact_identifiers(id, contact_id, account_id, identifier_type, "
                                 "raw_value, normalized_value, country_code, is_primary, created_at) "
                                 "VALUES(?1, ?2, NULL, 'phone', ?3, ?4, ?5, 1, ?6)"));
  insert.bind(1, new_uuid_v7()).bind(2, contact_id).bind(3, *f.phone_raw).bind(4, *f.phone_normalized);
  insert.bind(5, f.calling_code).bind(6, now);
  return insert.run();
}

// The checks and writes create and update share, inside the caller's transaction.
Status write_contact(db::Connection& db, const std::string& id, const CreateContactInput& input,
                     const ContactRecord* before, const Clock& clock) {
  LP_TRY(const ContactFields fields, validate_contact_input(input, clock));
  LP_TRY(const std::string source_id,
         resolve_contact_lead_source(db, input.source_id, before ? before->source_id : std::nullopt));
  LP_TRY_STATUS(check_custom_values(db, input.custom_fields));
  if (!input.allow_duplicate) LP_TRY_STATUS(guard_duplicates(db, fields, id, before));
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto write, db.prepare(before ? kUpdateContact : kInsertContact));
  bind_fields(write, id, fields, source_id, now);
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
  const std::string id = new_uuid_v7(clock);
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(write_contact(db, id, input, nullptr, clock));
  LP_TRY(auto created, load_contact(db, id));
  LP_TRY_STATUS(tx.commit());
  after_contacts_changed();
  return created;
}

Result<ContactRecord> update_contact(db::Connection& db, const UpdateContactInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_identifier(input.id));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(const ContactRecord before, load_contact(db, input.id));
  LP_TRY_STATUS(write_contact(db, input.id, input.fields, &before, clock));
  LP_TRY(auto updated, load_contact(db, input.id));
  LP_TRY_STATUS(tx.commit());
  after_contacts_changed();
  return updated;
}

}  // namespace lumapost::contacts
