#include "application/imports/internal/batch_write.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "application/contacts/text_rules.h"
#include "application/imports/import_queries.h"
#include "application/imports/internal/batch_extras.h"
#include "application/imports/internal/row_columns.h"
#include "application/imports/normalized_row.h"
#include "domain/ids.h"
#include "infrastructure/database/phone_digit_bits.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::imports::internal {
namespace {

// TEMP tables hold one batch at a time; they are emptied when the batch is written and vanish
// with the connection.
constexpr char kCreateStagedContacts[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_batch_contacts (id TEXT NOT NULL,first_name,last_name,display_name,"
    "display_name_custom,company,job_title,email,country_code,currency_code,consent_state,address,postal_code,"
    "country_name,country_iso_code,birthday,preferred_language,language_code,tax_number,contact_notes,"
    "customer_type,portable_telegram_username,portable_telegram_user_id,portable_payment_terms_days,source_id,"
    "archived_at,deleted_at,is_incomplete,phone_digits_any_lo,phone_digits_any_hi,phone_digits_normalized_lo,"
    "phone_digits_normalized_hi)";
constexpr char kCreateStagedUpdates[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_batch_updates (id TEXT NOT NULL,first_name,last_name,display_name,"
    "display_name_custom,company,job_title,email,address,postal_code,country_name,country_iso_code,birthday,"
    "preferred_language,language_code,tax_number,contact_notes,customer_type,portable_telegram_username,"
    "lifecycle_state,portable_telegram_user_id,portable_payment_terms_days,currency_code,consent_state,source_id,"
    "updated_at,row_incomplete,unchanged)";
constexpr char kCreateStagedPhones[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_batch_phones (target_id,id TEXT NOT NULL,contact_id TEXT NOT NULL,"
    "raw_value,normalized_value,country_code,updates INTEGER NOT NULL)";

// The parameters as bind_new_contact_columns numbers them (?12, the time, is the batch's), then
// the digit sets of the contact's phone (?30..?33).
constexpr char kStageContact[] =
    "INSERT INTO temp.import_batch_contacts (id,first_name,last_name,display_name,display_name_custom,company,"
    "job_title,email,country_code,currency_code,consent_state,address,postal_code,country_name,country_iso_code,"
    "birthday,preferred_language,language_code,tax_number,contact_notes,customer_type,portable_telegram_username,"
    "portable_telegram_user_id,portable_payment_terms_days,source_id,archived_at,deleted_at,is_incomplete,"
    "phone_digits_any_lo,phone_digits_any_hi,phone_digits_normalized_lo,phone_digits_normalized_hi) VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26,?27,?28,?29,"
    "?30,?31,?32,?33)";
// The parameters as bind_contact_update_columns numbers them, then the row's incomplete flag.
constexpr char kStageUpdate[] =
    "INSERT INTO temp.import_batch_updates (id,first_name,last_name,display_name,display_name_custom,company,"
    "job_title,email,address,postal_code,country_name,country_iso_code,birthday,preferred_language,language_code,"
    "tax_number,contact_notes,customer_type,portable_telegram_username,lifecycle_state,portable_telegram_user_id,"
    "portable_payment_terms_days,currency_code,consent_state,source_id,updated_at,row_incomplete) VALUES "
    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22,?23,?24,?25,?26,?27)";
constexpr char kStagePhone[] =
    "INSERT INTO temp.import_batch_phones (target_id,id,contact_id,raw_value,normalized_value,country_code,updates) "
    "VALUES (NULL,?1,?2,?3,?4,?5,?6)";
constexpr char kCreateProbes[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_batch_probes (row_index INTEGER NOT NULL,phone TEXT,email TEXT)";
constexpr char kStageProbe[] = "INSERT INTO temp.import_batch_probes (row_index,phone,email) VALUES (?1,?2,?3)";
// For each probe the live contact find_existing_contact_id would name: the lowest id holding the
// phone, else the lowest id holding the e-mail (compared trimmed, ASCII case ignored). CROSS JOIN
// and the unary + keep each phone's contact found by its id: left to itself the planner walks
// every live contact for each probe.
constexpr char kFindTakenProbes[] =
    "SELECT p.row_index,coalesce((SELECT min(c.id) FROM contact_identifiers i CROSS JOIN contacts c "
    "ON c.id=i.contact_id WHERE i.normalized_value=p.phone AND i.identifier_type='phone' "
    "AND +c.workspace_id='local' AND +c.deleted_at IS NULL AND +c.merged_into_contact_id IS NULL),"
    "(SELECT min(c.id) FROM contacts c WHERE p.email IS NOT NULL AND c.workspace_id='local' "
    "AND lower(trim(c.email))=lower(trim(p.email)) AND c.deleted_at IS NULL AND c.merged_into_contact_id IS NULL "
    "AND c.email IS NOT NULL AND trim(c.email) <> '')) "
    "FROM temp.import_batch_probes p";
constexpr char kClearProbes[] = "DELETE FROM temp.import_batch_probes";
// The stored names of the contacts the batch's update rows name (?1 a JSON array of their ids).
constexpr char kStoredNamesOf[] =
    "SELECT id,first_name,last_name,display_name,display_name_custom FROM contacts "
    "WHERE id IN (SELECT value FROM json_each(?1))";
// The phone an update row's number replaces: the contact's primary phone, else its oldest; one
// with none gets a new phone under the staged id. Run before the batch writes any phone.
constexpr char kFindPhoneTargets[] =
    "UPDATE temp.import_batch_phones SET target_id=(SELECT i.id FROM contact_identifiers i "
    "WHERE i.contact_id=import_batch_phones.contact_id AND i.identifier_type='phone' "
    "ORDER BY i.is_primary DESC,i.created_at LIMIT 1) WHERE updates=1";

// The digit sets go in with the contact, as its phone's insert trigger would leave them: the
// trigger then finds nothing new and leaves the contact row and its listing index entry alone,
// which are otherwise written twice.
constexpr char kInsertStagedContacts[] =
    "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,display_name_custom,company,job_title,"
    "email,country_code,lifetime_value_minor,currency_code,consent_state,created_at,updated_at,address,postal_code,"
    "country_name,country_iso_code,birthday,preferred_language,language_code,tax_number,contact_notes,customer_type,"
    "portable_telegram_username,portable_telegram_user_id,portable_payment_terms_days,source_id,archived_at,"
    "deleted_at,is_incomplete,phone_digits_any_lo,phone_digits_any_hi,phone_digits_normalized_lo,"
    "phone_digits_normalized_hi) SELECT id,'local',first_name,last_name,display_name,display_name_custom,company,"
    "job_title,email,country_code,0,currency_code,consent_state,?1,?1,address,postal_code,country_name,"
    "country_iso_code,birthday,preferred_language,language_code,tax_number,contact_notes,customer_type,"
    "portable_telegram_username,portable_telegram_user_id,portable_payment_terms_days,source_id,archived_at,"
    "deleted_at,is_incomplete,phone_digits_any_lo,phone_digits_any_hi,phone_digits_normalized_lo,"
    "phone_digits_normalized_hi FROM temp.import_batch_contacts ORDER BY rowid";
// Marks the staged updates that would leave every column of their contact but updated_at as it
// is (a file imported again). Compared as stored: the column's affinity applies to the value.
constexpr char kMarkUnchangedUpdates[] =
    "UPDATE temp.import_batch_updates AS u SET unchanged=(SELECT c.first_name IS coalesce(u.first_name,c.first_name) "
    "AND c.last_name IS coalesce(u.last_name,c.last_name) AND c.display_name IS u.display_name "
    "AND c.display_name_custom IS u.display_name_custom AND c.company IS coalesce(u.company,c.company) "
    "AND c.job_title IS coalesce(u.job_title,c.job_title) AND c.email IS coalesce(u.email,c.email) "
    "AND c.address IS coalesce(u.address,c.address) AND c.postal_code IS coalesce(u.postal_code,c.postal_code) "
    "AND c.country_name IS coalesce(u.country_name,c.country_name) "
    "AND c.country_iso_code IS coalesce(u.country_iso_code,c.country_iso_code) "
    "AND c.birthday IS coalesce(u.birthday,c.birthday) "
    "AND c.preferred_language IS coalesce(u.preferred_language,c.preferred_language) "
    "AND c.language_code IS coalesce(u.language_code,c.language_code) "
    "AND c.tax_number IS coalesce(u.tax_number,c.tax_number) "
    "AND c.contact_notes IS coalesce(u.contact_notes,c.contact_notes) "
    "AND c.customer_type IS coalesce(u.customer_type,c.customer_type) "
    "AND c.portable_telegram_username IS coalesce(u.portable_telegram_username,c.portable_telegram_username) "
    "AND c.portable_telegram_user_id IS coalesce(u.portable_telegram_user_id,c.portable_telegram_user_id) "
    "AND c.portable_payment_terms_days IS coalesce(u.portable_payment_terms_days,c.portable_payment_terms_days) "
    "AND c.currency_code IS coalesce(u.currency_code,c.currency_code) "
    "AND c.consent_state IS coalesce(u.consent_state,c.consent_state) "
    "AND c.source_id IS coalesce(u.source_id,c.source_id) "
    "AND c.archived_at IS CASE u.lifecycle_state WHEN 'archived' THEN u.updated_at WHEN 'active' THEN NULL "
    "ELSE c.archived_at END "
    "AND c.deleted_at IS CASE u.lifecycle_state WHEN 'deleted' THEN u.updated_at WHEN 'active' THEN NULL "
    "WHEN 'archived' THEN NULL ELSE c.deleted_at END FROM contacts c WHERE c.id=u.id)";
// As the row path's update: a NULL leaves its column unchanged. Only for the contacts it
// changes: SQLite rewrites every index that holds a column the statement sets, so an update
// that changes nothing but updated_at only touches that column and its indexes (below).
constexpr char kApplyStagedUpdates[] =
    "UPDATE contacts SET first_name=coalesce(u.first_name,contacts.first_name),"
    "last_name=coalesce(u.last_name,contacts.last_name),display_name=u.display_name,"
    "display_name_custom=u.display_name_custom,company=coalesce(u.company,contacts.company),"
    "job_title=coalesce(u.job_title,contacts.job_title),email=coalesce(u.email,contacts.email),"
    "address=coalesce(u.address,contacts.address),postal_code=coalesce(u.postal_code,contacts.postal_code),"
    "country_name=coalesce(u.country_name,contacts.country_name),"
    "country_iso_code=coalesce(u.country_iso_code,contacts.country_iso_code),"
    "birthday=coalesce(u.birthday,contacts.birthday),"
    "preferred_language=coalesce(u.preferred_language,contacts.preferred_language),"
    "language_code=coalesce(u.language_code,contacts.language_code),"
    "tax_number=coalesce(u.tax_number,contacts.tax_number),"
    "contact_notes=coalesce(u.contact_notes,contacts.contact_notes),"
    "customer_type=coalesce(u.customer_type,contacts.customer_type),"
    "portable_telegram_username=coalesce(u.portable_telegram_username,contacts.portable_telegram_username),"
    "portable_telegram_user_id=coalesce(u.portable_telegram_user_id,contacts.portable_telegram_user_id),"
    "portable_payment_terms_days=coalesce(u.portable_payment_terms_days,contacts.portable_payment_terms_days),"
    "currency_code=coalesce(u.currency_code,contacts.currency_code),"
    "consent_state=coalesce(u.consent_state,contacts.consent_state),"
    "source_id=coalesce(u.source_id,contacts.source_id),"
    "archived_at=CASE u.lifecycle_state WHEN 'archived' THEN u.updated_at WHEN 'active' THEN NULL "
    "ELSE contacts.archived_at END,"
    "deleted_at=CASE u.lifecycle_state WHEN 'deleted' THEN u.updated_at WHEN 'active' THEN NULL "
    "WHEN 'archived' THEN NULL ELSE contacts.deleted_at END,updated_at=u.updated_at "
    "FROM temp.import_batch_updates u WHERE contacts.id=u.id AND u.unchanged IS NOT 1";
constexpr char kTouchUnchangedUpdates[] =
    "UPDATE contacts SET updated_at=u.updated_at FROM temp.import_batch_updates u "
    "WHERE contacts.id=u.id AND u.unchanged IS 1";
// A phone that already holds the row's values is left alone: rewriting it would still rewrite
// its row and every index of the table, for nothing.
constexpr char kUpdateStagedPhones[] =
    "UPDATE contact_identifiers SET raw_value=p.raw_value,normalized_value=p.normalized_value,"
    "country_code=p.country_code,is_primary=1 FROM temp.import_batch_phones p WHERE contact_identifiers.id=p.target_id "
    "AND (contact_identifiers.raw_value IS NOT p.raw_value OR contact_identifiers.normalized_value IS NOT "
    "p.normalized_value OR contact_identifiers.country_code IS NOT p.country_code OR "
    "contact_identifiers.is_primary<>1)";
constexpr char kInsertStagedPhones[] =
    "INSERT INTO contact_identifiers (id,contact_id,account_id,identifier_type,raw_value,normalized_value,"
    "country_code,is_primary,created_at) SELECT id,contact_id,NULL,'phone',raw_value,normalized_value,country_code,"
    "1,?1 FROM temp.import_batch_phones WHERE target_id IS NULL ORDER BY rowid";
// New contacts get their final flag when staged; an updated one is recomputed from what it
// holds now, and written only when it changes.
constexpr char kRecomputeUpdatedIncomplete[] =
    "UPDATE contacts SET is_incomplete=CASE WHEN u.row_incomplete OR trim(contacts.first_name)='' OR "
    "trim(contacts.last_name)='' OR NOT EXISTS (SELECT 1 FROM contact_identifiers i WHERE i.contact_id=contacts.id "
    "AND i.identifier_type='phone') THEN 1 ELSE 0 END FROM temp.import_batch_updates u WHERE contacts.id=u.id AND "
    "contacts.is_incomplete IS NOT CASE WHEN u.row_incomplete OR trim(contacts.first_name)='' OR "
    "trim(contacts.last_name)='' OR NOT EXISTS (SELECT 1 FROM contact_identifiers i WHERE i.contact_id=contacts.id "
    "AND i.identifier_type='phone') THEN 1 ELSE 0 END";
constexpr char kClearStagedContacts[] = "DELETE FROM temp.import_batch_contacts";
constexpr char kClearStagedUpdates[] = "DELETE FROM temp.import_batch_updates";
constexpr char kClearStagedPhones[] = "DELETE FROM temp.import_batch_phones";

Status run_at(db::Connection& db, const char* sql, std::int64_t at) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(sql));
  stmt->bind(1, at);
  return stmt->run();
}

// SQL's trim(): spaces only.
std::string_view sql_trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The keys under which a contact's phone and e-mail are found as taken: the phone as stored, the
// e-mail as lower(trim()) compares it; empty ones are never found.
std::vector<std::string> identity_keys(const NormalizedImportRow& r) {
  std::vector<std::string> keys;
  if (!r.normalized_phone.empty()) keys.push_back("p:" + r.normalized_phone);
  if (r.email) {
    if (const std::string_view email = sql_trim(*r.email); !email.empty()) {
      keys.push_back("e:" + ascii_lowercase(email));
    }
  }
  return keys;
}

bool any_in(const std::vector<std::string>& keys, const std::set<std::string>& seen) {
  for (const std::string& key : keys) {
    if (seen.contains(key)) return true;
  }
  return false;
}

// What the row path computes for a new contact after its phone is written.
bool new_contact_incomplete(const NormalizedImportRow& r) {
  return r.is_incomplete || sql_trim(r.first_name).empty() || sql_trim(r.last_name).empty() || r.phone.empty();
}

struct PlannedRow {
  const BatchRow* row;
  NormalizedImportRow record;
  GivenFields given;
  std::string contact_id;
  std::vector<std::pair<std::string, std::string>> values;  // field id, value JSON

  ImportRowWrite write(const BatchContext& b) const {
    const std::optional<std::string_view> existing =
        row->existing_contact_id ? std::optional<std::string_view>(*row->existing_contact_id) : std::nullopt;
    return ImportRowWrite{b.session_id, row->status, existing, record, given, b.at};
  }
};

// Finds repeated by name within a batch: lead sources, tags and custom fields, keyed as the
// lookups compare them (ASCII case ignored; custom field keys exactly).
class BatchLookups {
 public:
  explicit BatchLookups(const BatchContext& b) : b_(b) {}

  Result<std::optional<std::string>> lead_source(const ImportRowWrite& w) {
    if (!w.row.lead_source) return std::optional<std::string>();
    const std::string key = ascii_lowercase(trim_text(*w.row.lead_source));
    if (auto found = lead_sources_.find(key); found != lead_sources_.end()) return found->second;
    LP_TRY(std::optional<std::string> id, find_or_create_lead_source(b_.db, b_.clock, w));
    lead_sources_.emplace(key, id);
    return id;
  }
  Result<std::string> tag(const std::string& name) {
    const std::string key = ascii_lowercase(name);
    if (auto found = tags_.find(key); found != tags_.end()) return found->second;
    LP_TRY(std::string id, find_or_create_tag(b_.db, b_.clock, name, b_.at));
    tags_.emplace(key, id);
    return id;
  }
  Result<std::optional<ActiveCustomField>> custom_field(const std::string& key) {
    if (auto found = fields_.find(key); found != fields_.end()) return found->second;
    LP_TRY(std::optional<ActiveCustomField> field, find_active_custom_field_by_key(b_.db, key));
    fields_.emplace(key, field);
    return field;
  }

 private:
  const BatchContext& b_;
  std::map<std::string, std::optional<std::string>, std::less<>> lead_sources_;
  std::map<std::string, std::string, std::less<>> tags_;
  std::map<std::string, std::optional<ActiveCustomField>, std::less<>> fields_;
};

// Ids taken a block at a time: one clock reading and one draw of randomness per block instead of
// a system call per id, still increasing in the order they are taken.
class BatchIds {
 public:
  BatchIds(const Clock& clock, std::size_t block) : clock_(clock), block_(block) {}
  std::string take() {
    if (next_ == ids_.size()) {
      ids_ = new_uuid_v7s(clock_, block_);
      next_ = 0;
    }
    return std::move(ids_[next_++]);
  }

 private:
  const Clock& clock_;
  std::size_t block_;
  std::vector<std::string> ids_;
  std::size_t next_ = 0;
};

enum class RowCheck { kWrite, kFail, kRowByRow };

class BatchStager {
 public:
  BatchStager(const BatchContext& b, const std::vector<BatchRow>& rows)
      : b_(b), lookups_(b), ids_(b.clock, std::max<std::size_t>(rows.size(), 1)) {
    for (const BatchRow& row : rows) {
      if (row.status != "existing" || !row.existing_contact_id) continue;
      if (!updated_.insert(*row.existing_contact_id).second) twice_updated_ = true;
    }
  }

  bool needs_row_by_row() const { return twice_updated_; }
  std::vector<PlannedRow>& planned() { return planned_; }
  BatchLookups& lookups() { return lookups_; }
  BatchIds& ids() { return ids_; }

  // Reads every row's record, then finds the live contacts that already hold the new rows' phones
  // and e-mails, by one statement for the batch: the row checks that follow write nothing that
  // changes contacts or phones, so each answer is what the row's own lookup would find.
  Status read_records(const std::vector<BatchRow>& rows) {
    records_.clear();
    taken_.assign(rows.size(), std::nullopt);
    bool probes = false;
    for (const BatchRow& row : rows) {
      auto record = parse_normalized_import_row(row.normalized_json);
      records_.push_back(record ? std::optional<NormalizedImportRow>(std::move(*record)) : std::nullopt);
      if (!records_.back() || row.status == "existing") continue;
      if (!probes) {
        LP_TRY_STATUS(db::run_cached(b_.db, kCreateProbes));
        probes = true;
      }
      const NormalizedImportRow& r = *records_.back();
      LP_TRY(db::CachedStatement stage, b_.db.prepare_cached(kStageProbe));
      stage->bind(1, static_cast<std::int64_t>(records_.size() - 1)).bind(2, r.normalized_phone).bind(3, r.email);
      LP_TRY_STATUS(stage->run());
    }
    LP_TRY_STATUS(read_stored_names(rows));
    if (!probes) return {};
    {
      LP_TRY(db::CachedStatement find, b_.db.prepare_cached(kFindTakenProbes));
      for (;;) {
        LP_TRY(const bool more, find->step());
        if (!more) break;
        LP_TRY(const std::int64_t index, find->strict_int64(0));
        LP_TRY(taken_.at(static_cast<std::size_t>(index)), find->strict_optional_text(1));
      }
    }
    return db::run_cached(b_.db, kClearProbes);
  }

  // The stored names of every contact an update row names, by one statement: nothing the batch
  // writes before its updates are staged changes them.
  Status read_stored_names(const std::vector<BatchRow>& rows) {
    stored_names_.clear();
    json::JsonWriter ids;
    ids.begin_array();
    bool any = false;
    for (const BatchRow& row : rows) {
      if (row.status != "existing" || !row.existing_contact_id) continue;
      ids.value(*row.existing_contact_id);
      any = true;
    }
    ids.end_array();
    if (!any) return {};
    LP_TRY(db::CachedStatement read, b_.db.prepare_cached(kStoredNamesOf));
    read->bind(1, ids.text());
    for (;;) {
      LP_TRY(const bool more, read->step());
      if (!more) return {};
      LP_TRY(std::string id, read->strict_text(0));
      LP_TRY(StoredNames names, stored_names_of(*read, 1));
      stored_names_.insert_or_assign(std::move(id), std::move(names));
    }
  }

  // Checks the row (the `index`th of the batch, after read_records) and stages its contact and
  // phone; a row that would fail is marked failed.
  Result<RowCheck> stage(const BatchRow& row, std::size_t index) {
    if (!records_[index]) {
      LP_TRY_STATUS(mark_row_failed(b_, row, kInvalidStagedRow));
      return RowCheck::kFail;
    }
    PlannedRow plan{&row, std::move(*records_[index]), {}, {}, {}};
    if (row.status == "existing") plan.given = given_fields(b_.mapping, row.raw_json);
    LP_TRY(RowCheck check, check_values(plan));
    if (check == RowCheck::kWrite) {
      LP_TRY(check, row.status == "existing" ? stage_update(plan) : stage_new(plan, taken_[index]));
    }
    if (check == RowCheck::kFail) LP_TRY_STATUS(mark_row_failed(b_, row, kRowWriteFailed));
    if (check != RowCheck::kWrite) return check;
    LP_TRY_STATUS(stage_phone(plan, row.status == "existing"));
    planned_.push_back(std::move(plan));
    return RowCheck::kWrite;
  }

 private:
  Result<RowCheck> check_values(PlannedRow& plan) {
    for (const auto& [key, text] : plan.record.custom_fields) {
      LP_TRY(const std::optional<ActiveCustomField> field, lookups_.custom_field(key));
      auto value = custom_value_json(key, field, text);
      if (!value) return RowCheck::kFail;
      plan.values.emplace_back(field->id, std::move(*value));
    }
    return RowCheck::kWrite;
  }

  Result<RowCheck> stage_new(PlannedRow& plan, const std::optional<std::string>& taken) {
    const NormalizedImportRow& r = plan.record;
    const std::vector<std::string> keys = identity_keys(r);
    if (any_in(keys, updated_identities_)) return RowCheck::kRowByRow;
    if (any_in(keys, new_identities_)) return RowCheck::kFail;
    if (taken) return updated_.contains(*taken) ? RowCheck::kRowByRow : RowCheck::kFail;
    const ImportRowWrite w = plan.write(b_);
    LP_TRY(const std::optional<std::string> source_id, lookups_.lead_source(w));
    plan.contact_id = ids_.take();
    LP_TRY(db::CachedStatement stage, b_.db.prepare_cached(kStageContact));
    bind_new_contact_columns(*stage, plan.contact_id, w, source_id, new_contact_incomplete(r));
    // The phone staged with the contact (stage_phone) is its only one.
    const db::PhoneDigitSets digits = r.phone.empty() ? db::PhoneDigitSets{}
                                                      : db::phone_digit_sets(r.phone, r.normalized_phone);
    stage->bind(30, digits.any_lo).bind(31, digits.any_hi).bind(32, digits.normalized_lo);
    stage->bind(33, digits.normalized_hi);
    LP_TRY_STATUS(stage->run());
    // A deleted contact is not found as taken.
    if (r.lifecycle_state != "deleted") new_identities_.insert(keys.begin(), keys.end());
    return RowCheck::kWrite;
  }

  Result<RowCheck> stage_update(PlannedRow& plan) {
    const std::vector<std::string> keys = identity_keys(plan.record);
    if (any_in(keys, new_identities_)) return RowCheck::kRowByRow;
    const ImportRowWrite w = plan.write(b_);
    // A row naming no contact, or one that is gone, fails as the row path's update does.
    if (!plan.row->existing_contact_id) return RowCheck::kFail;
    const auto stored = stored_names_.find(*plan.row->existing_contact_id);
    if (stored == stored_names_.end()) return RowCheck::kFail;
    LP_TRY(db::CachedStatement stage, b_.db.prepare_cached(kStageUpdate));
    bind_contact_update_columns(*stage, w, stored->first, stored->second, std::nullopt);
    // The lead source only now, so that a row failing its checks creates none.
    LP_TRY(const std::optional<std::string> source_id, lookups_.lead_source(w));
    stage->bind(25, source_id).bind(27, plan.record.is_incomplete);
    LP_TRY_STATUS(stage->run());
    plan.contact_id = stored->first;
    updated_identities_.insert(keys.begin(), keys.end());
    return RowCheck::kWrite;
  }

  Status stage_phone(const PlannedRow& plan, bool updates) {
    const NormalizedImportRow& r = plan.record;
    if (r.phone.empty()) return {};
    LP_TRY(db::CachedStatement stage, b_.db.prepare_cached(kStagePhone));
    stage->bind(1, ids_.take()).bind(2, plan.contact_id).bind(3, r.phone).bind(4, r.normalized_phone);
    stage->bind(5, r.country_calling_code).bind(6, updates);
    return stage->run();
  }

  const BatchContext& b_;
  BatchLookups lookups_;
  BatchIds ids_;
  std::set<std::string> updated_;  // contacts the batch's update rows name
  bool twice_updated_ = false;
  std::set<std::string> new_identities_;      // phones and e-mails of the batch's new contacts
  std::set<std::string> updated_identities_;  // phones and e-mails its updates write
  std::vector<PlannedRow> planned_;
  std::vector<std::optional<NormalizedImportRow>> records_;  // by row index; moved out when staged
  std::vector<std::optional<std::string>> taken_;             // by row index: the contact holding it
  std::map<std::string, StoredNames, std::less<>> stored_names_;  // by contact id
};

Status write_staged(db::Connection& db, std::int64_t at) {
  LP_TRY_STATUS(db::run_cached(db, kFindPhoneTargets));
  LP_TRY_STATUS(run_at(db, kInsertStagedContacts, at));
  LP_TRY_STATUS(db::run_cached(db, kMarkUnchangedUpdates));
  LP_TRY_STATUS(db::run_cached(db, kApplyStagedUpdates));
  LP_TRY_STATUS(db::run_cached(db, kTouchUnchangedUpdates));
  LP_TRY_STATUS(db::run_cached(db, kUpdateStagedPhones));
  LP_TRY_STATUS(run_at(db, kInsertStagedPhones, at));
  LP_TRY_STATUS(db::run_cached(db, kRecomputeUpdatedIncomplete));
  LP_TRY_STATUS(db::run_cached(db, kClearStagedContacts));
  LP_TRY_STATUS(db::run_cached(db, kClearStagedUpdates));
  return db::run_cached(db, kClearStagedPhones);
}

Status collect_row_extras(BatchStager& stager, const PlannedRow& plan, BatchExtras& extras) {
  for (const std::string& name : plan.record.tags) {
    LP_TRY(const std::string tag, stager.lookups().tag(name));
    extras.add_membership(plan.contact_id, tag);
  }
  for (const auto& [field_id, value] : plan.values) extras.add_custom_value(plan.contact_id, field_id, value);
  if (plan.record.note) extras.add_note(stager.ids().take(), plan.contact_id, *plan.record.note);
  extras.add_audit(plan.contact_id, plan.row->status == "existing");
  extras.add_imported_mark(plan.row->id, plan.contact_id);
  return {};
}

}  // namespace

Result<std::optional<std::int64_t>> write_batch_set_based(const BatchContext& b, const std::vector<BatchRow>& rows) {
  constexpr std::optional<std::int64_t> kRowByRow;
  BatchStager stager(b, rows);
  if (stager.needs_row_by_row()) return kRowByRow;
  LP_TRY_STATUS(b.db.execute(kCreateStagedContacts));
  LP_TRY_STATUS(b.db.execute(kCreateStagedUpdates));
  LP_TRY_STATUS(b.db.execute(kCreateStagedPhones));
  LP_TRY_STATUS(stager.read_records(rows));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    LP_TRY(const RowCheck check, stager.stage(rows[i], i));
    if (check == RowCheck::kRowByRow) return kRowByRow;
  }
  LP_TRY_STATUS(write_staged(b.db, b.at));
  BatchExtras extras(b.session_id);
  for (const PlannedRow& plan : stager.planned()) {
    LP_TRY_STATUS(collect_row_extras(stager, plan, extras));
  }
  LP_TRY_STATUS(extras.write(b.db, b.clock, b.at));
  return std::optional<std::int64_t>(static_cast<std::int64_t>(stager.planned().size()));
}

}  // namespace lumapost::imports::internal
