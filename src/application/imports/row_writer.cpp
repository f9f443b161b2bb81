/*
 * Writes one normalised import row into the contact tables. write_import_row first resolves the
 * lead source. It then inserts a new contact, or updates the matched one when the row's status is
 * existing. After that it writes the phone identifier, recomputes the incomplete flag, attaches
 * tags and custom field values, and adds the note and an audit entry. Each step stops at the first
 * failure and does not undo earlier writes itself. The internal namespace exposes the binding,
 * lookup and write steps as separate functions.
 */
#include "application/imports/row_writer.h"

#include "application/imports/custom_field_value.h"
#include "application/imports/import_queries.h"
#include "application/imports/import_sessions.h"
#include "application/imports/internal/row_columns.h"
#include "domain/ids.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports {
namespace {

// Lead sources created by an import are never marked built in.
constexpr char kInsertLeadSource[] =
    "INSERT INTO lead_sources (id,workspace_id,name,is_builtin,created_at) VALUES (?1,'local',?2,0,?3)";
// ?12 fills both created_at and updated_at, and lifetime_value_minor starts at 0. The 29
// parameters follow the order of bind_new_contact_columns.
constexpr char kInsertContact[] =
    "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,display_name_custom,company,job_title,"
    "email,country_code,lifetime_value_minor,currency_code,consent_state,created_at,updated_at,address,postal_code,"
    "country_name,country_iso_code,birthday,preferred_language,language_code,tax_number,contact_notes,customer_type,"
    "portable_telegram_username,portable_telegram_user_id,portable_payment_terms_days,source_id,archived_at,"
    "deleted_at,is_incomplete) VALUES (?1,'local',?2,?3,?4,?5,?6,?7,?8,?9,0,?10,?11,?12,?12,?13,?14,?15,?16,?17,"
    "?18,?19,?20,?21,?22,?23,?24,?25,?26,?27,?28,?29)";
// stored_names_of reads these four columns in this order.
constexpr char kStoredNames[] =
    "SELECT first_name,last_name,display_name,display_name_custom FROM contacts WHERE id=?1";
// NULL parameters leave their column unchanged; ?20 is the given lifecycle or NULL.
constexpr char kUpdateContact[] =
    "UPDATE contacts SET first_name=coalesce(?2,first_name),last_name=coalesce(?3,last_name),display_name=?4,"
    "display_name_custom=?5,company=coalesce(?6,company),job_title=coalesce(?7,job_title),email=coalesce(?8,email),"
    "address=coalesce(?9,address),postal_code=coalesce(?10,postal_code),country_name=coalesce(?11,country_name),"
    "country_iso_code=coalesce(?12,country_iso_code),birthday=coalesce(?13,birthday),"
    "preferred_language=coalesce(?14,preferred_language),language_code=coalesce(?15,language_code),"
    "tax_number=coalesce(?16,tax_number),contact_notes=coalesce(?17,contact_notes),"
    "customer_type=coalesce(?18,customer_type),portable_telegram_username=coalesce(?19,portable_telegram_username),"
    "portable_telegram_user_id=coalesce(?21,portable_telegram_user_id),"
    "portable_payment_terms_days=coalesce(?22,portable_payment_terms_days),"
    "currency_code=coalesce(?23,currency_code),consent_state=coalesce(?24,consent_state),"
    "source_id=coalesce(?25,source_id),"
    "archived_at=CASE ?20 WHEN 'archived' THEN ?26 WHEN 'active' THEN NULL ELSE archived_at END,"
    "deleted_at=CASE ?20 WHEN 'deleted' THEN ?26 WHEN 'active' THEN NULL WHEN 'archived' THEN NULL "
    "ELSE deleted_at END,updated_at=?26 WHERE id=?1";
// The contact's primary phone identifier, or else its oldest one, is overwritten and marked
// primary. A contact with no phone identifier matches nothing here.
constexpr char kUpdateFirstPhone[] =
    "UPDATE contact_identifiers SET raw_value=?2,normalized_value=?3,country_code=?4,is_primary=1 WHERE id=("
    "SELECT id FROM contact_identifiers WHERE contact_id=?1 AND identifier_type='phone' "
    "ORDER BY is_primary DESC,created_at LIMIT 1)";
// Reached only when no phone identifier exists, so the inserted one becomes the primary.
constexpr char kInsertPhone[] =
    "INSERT INTO contact_identifiers (id,contact_id,account_id,identifier_type,raw_value,normalized_value,"
    "country_code,is_primary,created_at) VALUES (?1,?2,NULL,'phone',?3,?4,?5,1,?6)";
// Only a changed flag is written: every UPDATE of contacts pays the search index's flush.
constexpr char kRecomputeIncomplete[] =
    "UPDATE contacts SET is_incomplete=CASE WHEN ?2 OR trim(first_name)='' OR trim(last_name)='' OR NOT EXISTS ("
    "SELECT 1 FROM contact_identifiers WHERE contact_id=?1 AND identifier_type='phone') THEN 1 ELSE 0 END "
    "WHERE id=?1 AND is_incomplete IS NOT CASE WHEN ?2 OR trim(first_name)='' OR trim(last_name)='' OR NOT EXISTS ("
    "SELECT 1 FROM contact_identifiers WHERE contact_id=?1 AND identifier_type='phone') THEN 1 ELSE 0 END";
// New tags get a fixed colour and no category.
constexpr char kInsertTag[] =
    "INSERT OR IGNORE INTO tags (id,workspace_id,name,color,category,created_at) "
    "VALUES (?1,'local',?2,'#16a34a',NULL,?3)";
// A contact that already holds the tag, or a row that lists the same tag twice, is ignored instead
// of failing.
constexpr char kInsertMembership[] =
    "INSERT OR IGNORE INTO contact_tags (contact_id,tag_id,created_at) VALUES (?1,?2,?3)";
// Importing the same field again replaces the previous value.
constexpr char kPutCustomValue[] =
    "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
    "VALUES (?1,?2,?3,?4) ON CONFLICT (contact_id,field_definition_id) DO UPDATE SET "
    "value_json=excluded.value_json,updated_at=excluded.updated_at";
// created_at and updated_at share ?4.
constexpr char kInsertNote[] =
    "INSERT INTO notes (id,workspace_id,entity_type,entity_id,note_type,body,is_pinned,created_at,updated_at,"
    "deleted_at) VALUES (?1,'local','contact',?2,'general',?3,0,?4,?4,NULL)";

Result<std::string> run_insert_returning_id(db::Connection& db, const char* sql, std::string id,
                                            std::string_view name, std::int64_t at) {
  LP_TRY(db::CachedStatement insert, db.prepare_cached(sql));
  // The given SQL must take the id, name and time as ?1 to ?3.
  insert->bind(1, id).bind(2, name).bind(3, at);
  LP_TRY_STATUS(insert->run());
  return id;
}

// The row's lead source, found by name or created; none when the row names none.
Result<std::optional<std::string>> row_lead_source(db::Connection& db, const Clock& clock, const ImportRowWrite& w) {
  if (!w.row.lead_source) return std::optional<std::string>();
  const std::string name = trim_text(*w.row.lead_source);
  // A lead source of only white space counts as none.
  if (name.empty()) return std::optional<std::string>();
  LP_TRY(std::optional<std::string> found, find_lead_source_id_by_name(db, name));
  if (found) return found;
  // The source is created under its trimmed name, so a later row with the same padded text finds
  // it.
  LP_TRY(std::string created, run_insert_returning_id(db, kInsertLeadSource, new_uuid_v7(clock), name, w.at));
  return std::optional<std::string>(std::move(created));
}

std::optional<std::int64_t> lifecycle_time(const NormalizedImportRow& row, std::string_view state, std::int64_t at) {
  return row.lifecycle_state == state ? std::optional<std::int64_t>(at) : std::nullopt;
}

Result<std::string> insert_contact(db::Connection& db, const Clock& clock, const ImportRowWrite& w,
                                   const std::optional<std::string>& source_id) {
  const NormalizedImportRow& r = w.row;
  // Any contact that already holds this row's phone or e-mail refuses the insert with Conflict
  // kContactTaken.
  LP_TRY(const std::optional<std::string> taken,
         find_existing_contact_id(db, r.normalized_phone, r.email ? std::optional<std::string_view>(*r.email)
                                                                  : std::nullopt));
  if (taken) return fail(AppError::conflict(kContactTaken));
  std::string id = new_uuid_v7(clock);
  LP_TRY(db::CachedStatement insert, db.prepare_cached(kInsertContact));
  internal::bind_new_contact_columns(*insert, id, w, source_id, r.is_incomplete);
  LP_TRY_STATUS(insert->run());
  return id;
}

// The display name and its flag after an update: a name chosen by hand in the row wins; a stored
// one chosen by hand stays; otherwise the name follows the stored first and last names.
std::pair<std::string, bool> updated_display_name(const ImportRowWrite& w, const internal::StoredNames& stored,
                                                  const std::string& first, const std::string& last) {
  const NormalizedImportRow& r = w.row;
  // The row affects the display name only if its mapping gave one of the two display columns.
  const bool names_display = w.given.contains("display_name") || w.given.contains("display_name_custom");
  if (names_display && r.display_name_custom) return {r.display_name, true};
  // Reaching this line with the flag column given means its value was false, so it clears a stored
  // hand-chosen name. Without that column, the stored flag is kept.
  const bool custom = w.given.contains("display_name_custom") ? false : stored.display_name_custom;
  if (custom) return {stored.display_name, true};
  // first and last are the merged names. Example: stored "Mary Smith", not custom, and a row
  // giving only last_name "Jones" gives "Mary Jones" with the flag false.
  const std::string joined = trim_text(first + " " + last);
  if (!joined.empty()) return {joined, false};
  // When both merged names are empty, the row's given display name is used, else the stored one.
  if (w.given.contains("display_name") && !r.display_name.empty()) return {r.display_name, false};
  return {stored.display_name, false};
}

template <typename T>
std::optional<T> if_given(const ImportRowWrite& w, std::string_view field, const T& value) {
  // The normaliser fills defaults for currency, consent and lifecycle, so these are bound only
  // when mapped. An unmapped one reaches the UPDATE as NULL and keeps the stored value instead of
  // resetting it to MYR, unknown or active.
  return w.given.contains(field) ? std::optional<T>(value) : std::nullopt;
}

std::optional<std::string> given_name(const ImportRowWrite& w, std::string_view field, const std::string& value) {
  // An empty name cell also becomes NULL, so an update never blanks a stored name.
  return w.given.contains(field) && !value.empty() ? std::optional<std::string>(value) : std::nullopt;
}

Result<std::string> update_contact(db::Connection& db, const ImportRowWrite& w,
                                   const std::optional<std::string>& source_id) {
  LP_TRY(db::CachedStatement update, db.prepare_cached(kUpdateContact));
  LP_TRY(std::string id, internal::bind_contact_update_columns(db, *update, w, source_id));
  LP_TRY_STATUS(update->run());
  return id;
}

Status write_phone(db::Connection& db, const Clock& clock, const std::string& contact_id, const ImportRowWrite& w) {
  // A row without a phone leaves the contact's identifiers untouched.
  if (w.row.phone.empty()) return {};
  LP_TRY(db::CachedStatement update, db.prepare_cached(kUpdateFirstPhone));
  update->bind(1, contact_id).bind(2, w.row.phone).bind(3, w.row.normalized_phone).bind(4, w.row.country_calling_code);
  LP_TRY_STATUS(update->run());
  // An existing phone identifier was updated; otherwise a new primary one is inserted below.
  if (db.changes() > 0) return {};
  LP_TRY(db::CachedStatement insert, db.prepare_cached(kInsertPhone));
  insert->bind(1, new_uuid_v7(clock)).bind(2, contact_id).bind(3, w.row.phone).bind(4, w.row.normalized_phone);
  insert->bind(5, w.row.country_calling_code).bind(6, w.at);
  return insert->run();
}

Status write_tags(db::Connection& db, const Clock& clock, const std::string& contact_id, const ImportRowWrite& w) {
  for (const std::string& name : w.row.tags) {
    LP_TRY(const std::string tag, internal::find_or_create_tag(db, clock, name, w.at));
    LP_TRY_STATUS(internal::insert_membership(db, contact_id, tag, w.at));
  }
  return {};
}

Status write_custom_values(db::Connection& db, const std::string& contact_id, const ImportRowWrite& w) {
  for (const auto& [key, text] : w.row.custom_fields) {
    // A key with no active definition fails the whole row with Validation inside
    // custom_value_json, before field->id is read.
    LP_TRY(const std::optional<ActiveCustomField> field, find_active_custom_field_by_key(db, key));
    LP_TRY(const std::string value, internal::custom_value_json(key, field, text));
    LP_TRY_STATUS(internal::put_custom_value(db, contact_id, field->id, value, w.at));
  }
  return {};
}

std::string session_summary(std::string_view session_id) {
  json::JsonWriter w;
  // The audit summary is the JSON object {"importSessionId": id}.
  w.begin_object().key("importSessionId").value(session_id).end_object();
  return std::move(w).take();
}

}  // namespace

namespace internal {

void bind_new_contact_columns(db::Statement& insert, std::string_view id, const ImportRowWrite& w,
                              const std::optional<std::string>& source_id, bool is_incomplete) {
  const NormalizedImportRow& r = w.row;
  insert.bind(1, id).bind(2, r.first_name).bind(3, r.last_name).bind(4, r.display_name);
  insert.bind(5, r.display_name_custom).bind(6, r.company).bind(7, r.job_title).bind(8, r.email);
  // The row's calling code goes to the country_code column, and its two-letter country code goes
  // to country_iso_code through ?16.
  insert.bind(9, r.country_calling_code).bind(10, r.currency_code).bind(11, r.consent_state).bind(12, w.at);
  insert.bind(13, r.address).bind(14, r.postcode).bind(15, r.country_name).bind(16, r.country_code);
  insert.bind(17, r.birthday).bind(18, r.language_name).bind(19, r.language_code).bind(20, r.tax_number);
  insert.bind(21, r.note).bind(22, r.contact_type).bind(23, r.telegram_username).bind(24, r.telegram_user_id);
  // A contact whose row names no lead source still gets the import's own source id.
  insert.bind(25, r.payment_terms_days).bind(26, source_id.value_or(kImportLeadSourceId));
  // archived_at or deleted_at is set to the import time only when the row's lifecycle names that
  // state; active leaves both NULL.
  insert.bind(27, lifecycle_time(r, "archived", w.at)).bind(28, lifecycle_time(r, "deleted", w.at));
  insert.bind(29, is_incomplete);
}

Result<std::string> bind_contact_update_columns(db::Connection& db, db::Statement& update, const ImportRowWrite& w,
                                                const std::optional<std::string>& source_id) {
  // A missing id and a contact that no longer exists both report kExistingContactGone as an import
  // error.
  if (!w.existing_contact_id) return fail(AppError::import_error(kExistingContactGone));
  std::string id(*w.existing_contact_id);
  LP_TRY(const std::optional<StoredNames> stored, read_stored_names(db, id));
  if (!stored) return fail(AppError::import_error(kExistingContactGone));
  bind_contact_update_columns(update, w, id, *stored, source_id);
  return id;
}

Result<std::optional<StoredNames>> read_stored_names(db::Connection& db, std::string_view contact_id) {
  LP_TRY(db::CachedStatement read, db.prepare_cached(kStoredNames));
  read->bind(1, contact_id);
  LP_TRY(const bool found, read->step());
  if (!found) return std::optional<StoredNames>();
  return stored_names_of(*read, 0);
}

Result<StoredNames> stored_names_of(db::Statement& read, int first_column) {
  StoredNames stored;
  LP_TRY(stored.first_name, read.strict_text(first_column));
  LP_TRY(stored.last_name, read.strict_text(first_column + 1));
  LP_TRY(stored.display_name, read.strict_text(first_column + 2));
  LP_TRY(const std::int64_t custom, read.strict_int64(first_column + 3));
  // Any non-zero stored value reads as true.
  stored.display_name_custom = custom != 0;
  return stored;
}

void bind_contact_update_columns(db::Statement& update, const ImportRowWrite& w, std::string_view id,
                                 const StoredNames& stored, const std::optional<std::string>& source_id) {
  const NormalizedImportRow& r = w.row;
  const std::optional<std::string> first = given_name(w, "first_name", r.first_name);
  const std::optional<std::string> last = given_name(w, "last_name", r.last_name);
  const auto [display, custom] =
      updated_display_name(w, stored, first.value_or(stored.first_name), last.value_or(stored.last_name));
  // Names bound as NULL keep their stored columns, but display_name and its flag are always
  // written, computed from the merged names.
  update.bind(1, id).bind(2, first).bind(3, last).bind(4, display).bind(5, custom);
  update.bind(6, r.company).bind(7, r.job_title).bind(8, r.email).bind(9, r.address).bind(10, r.postcode);
  update.bind(11, r.country_name).bind(12, r.country_code).bind(13, r.birthday).bind(14, r.language_name);
  update.bind(15, r.language_code).bind(16, r.tax_number).bind(17, r.note).bind(18, r.contact_type);
  // ?20 drives the CASE expressions. archived stamps archived_at and clears deleted_at; deleted
  // stamps deleted_at and keeps archived_at; active clears both; NULL leaves both unchanged.
  update.bind(19, r.telegram_username).bind(20, if_given(w, "lifecycle_state", r.lifecycle_state));
  // The other optional fields bind as the normaliser left them. They are NULL when the cell was
  // empty, so coalesce keeps the stored value.
  update.bind(21, r.telegram_user_id).bind(22, r.payment_terms_days);
  update.bind(23, if_given(w, "currency_code", r.currency_code));
  // A NULL source_id keeps the contact's current source, unlike the insert, which falls back to
  // the import source.
  update.bind(24, if_given(w, "consent_state", r.consent_state)).bind(25, source_id).bind(26, w.at);
}

Result<std::string> find_or_create_tag(db::Connection& db, const Clock& clock, const std::string& name,
                                       std::int64_t at) {
  LP_TRY(std::optional<std::string> tag, find_tag_id_by_name(db, name));
  if (tag) return std::move(*tag);
  LP_TRY_STATUS(run_insert_returning_id(db, kInsertTag, new_uuid_v7(clock), name, at));
  // The id is read back instead of using the generated one, because OR IGNORE may have left an
  // existing row in place.
  LP_TRY(tag, find_tag_id_by_name(db, name));
  if (!tag) return fail(AppError::internal("the new tag could not be read back"));
  return std::move(*tag);
}

Status insert_membership(db::Connection& db, std::string_view contact_id, std::string_view tag_id, std::int64_t at) {
  LP_TRY(db::CachedStatement member, db.prepare_cached(kInsertMembership));
  member->bind(1, contact_id).bind(2, tag_id).bind(3, at);
  return member->run();
}

Result<std::string> custom_value_json(const std::string& key, const std::optional<ActiveCustomField>& field,
                                      std::string_view text) {
  // The message names the key, so the row's failure shows which field is unavailable.
  if (!field) return fail(AppError::validation("custom field " + key + " is unavailable"));
  return custom_field_value_json(key, field->field_type, field->options_json, text);
}

Status put_custom_value(db::Connection& db, std::string_view contact_id, std::string_view field_id,
                        std::string_view value_json, std::int64_t at) {
  LP_TRY(db::CachedStatement put, db.prepare_cached(kPutCustomValue));
  put->bind(1, contact_id).bind(2, field_id).bind(3, value_json).bind(4, at);
  return put->run();
}

Status write_note_and_audit(db::Connection& db, const Clock& clock, const std::string& contact_id,
                            const ImportRowWrite& w) {
  if (w.row.note) {
    LP_TRY(db::CachedStatement note, db.prepare_cached(kInsertNote));
    note->bind(1, new_uuid_v7(clock)).bind(2, contact_id).bind(3, *w.row.note).bind(4, w.at);
    LP_TRY_STATUS(note->run());
  }
  // The same status test as in write_import_row chooses the created or updated audit action.
  const bool updates = w.status == "existing";
  return write_import_audit(db, clock, updates ? "contact_import.updated" : "contact_import.created", "contact",
                            contact_id, w.at, session_summary(w.session_id));
}

Result<std::optional<std::string>> find_or_create_lead_source(db::Connection& db, const Clock& clock,
                                                             const ImportRowWrite& w) {
  // Gives callers outside this file the same trimmed lookup-or-create.
  return row_lead_source(db, clock, w);
}

}  // namespace internal

Result<std::string> write_import_row(db::Connection& db, const Clock& clock, const ImportRowWrite& w) {
  // Resolved first, so both the insert and the update can bind its id.
  LP_TRY(const std::optional<std::string> source_id, row_lead_source(db, clock, w));
  const bool updates = w.status == "existing";
  // Status existing updates the matched contact. Any other status inserts, and the insert first
  // checks that no contact holds the phone or e-mail.
  LP_TRY(const std::string id, updates ? update_contact(db, w, source_id) : insert_contact(db, clock, w, source_id));
  LP_TRY_STATUS(write_phone(db, clock, id, w));
  {
    // This runs after write_phone because the flag depends on whether any phone identifier exists.
    LP_TRY(db::CachedStatement incomplete, db.prepare_cached(kRecomputeIncomplete));
    incomplete->bind(1, id).bind(2, w.row.is_incomplete);
    LP_TRY_STATUS(incomplete->run());
  }
  // Tags, custom values, then the note and audit follow in this order. A failure in one stops the
  // later ones.
  LP_TRY_STATUS(write_tags(db, clock, id, w));
  LP_TRY_STATUS(write_custom_values(db, id, w));
  LP_TRY_STATUS(internal::write_note_and_audit(db, clock, id, w));
  // Answers the id of the contact written, whether new or updated.
  return id;
}

}  // namespace lumapost::imports
