/*
 * Checks with one EXISTS query whether writing an import row onto its matched contact would leave
 * that contact unchanged. Parameters ?1..?26 come from bind_contact_update_columns, the same
 * binding the real update uses. As a result, a NULL there matches any stored value through
 * coalesce, just as the update leaves that column alone. The phone, the incomplete flag, the tag
 * names and the custom values are added as ?27..?32. The tags and values are serialised into JSON
 * arrays that json_each walks inside the query. Any doubt gives false, so the row is left to the
 * normal write.
 */
#include "application/imports/internal/unchanged_row.h"

#include "application/imports/internal/row_columns.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports::internal {
namespace {

// ?1..?26 as the contact update numbers them (bind_contact_update_columns): each column compared
// with what the update would write. Then ?27..?29 the phone (raw, normalised, calling code; raw
// empty when the row has none), ?30 the row's incomplete flag, ?31 its tag names and ?32 its
// values ([field id, value JSON]) as JSON arrays. The tag is found as find_tag_id_by_name finds it.
constexpr char kRowChangesNothing[] =
    "SELECT EXISTS (SELECT 1 FROM contacts c WHERE c.id=?1 AND c.first_name IS coalesce(?2,c.first_name) "
    "AND c.last_name IS coalesce(?3,c.last_name) AND c.display_name IS ?4 AND c.display_name_custom IS ?5 "
    "AND c.company IS coalesce(?6,c.company) AND c.job_title IS coalesce(?7,c.job_title) "
    "AND c.email IS coalesce(?8,c.email) AND c.address IS coalesce(?9,c.address) "
    "AND c.postal_code IS coalesce(?10,c.postal_code) AND c.country_name IS coalesce(?11,c.country_name) "
    "AND c.country_iso_code IS coalesce(?12,c.country_iso_code) AND c.birthday IS coalesce(?13,c.birthday) "
    "AND c.preferred_language IS coalesce(?14,c.preferred_language) "
    "AND c.language_code IS coalesce(?15,c.language_code) AND c.tax_number IS coalesce(?16,c.tax_number) "
    "AND c.contact_notes IS coalesce(?17,c.contact_notes) AND c.customer_type IS coalesce(?18,c.customer_type) "
    "AND c.portable_telegram_username IS coalesce(?19,c.portable_telegram_username) "
    "AND c.portable_telegram_user_id IS coalesce(?21,c.portable_telegram_user_id) "
    "AND c.portable_payment_terms_days IS coalesce(?22,c.portable_payment_terms_days) "
    "AND c.currency_code IS coalesce(?23,c.currency_code) AND c.consent_state IS coalesce(?24,c.consent_state) "
    "AND c.source_id IS coalesce(?25,c.source_id) "
    "AND c.archived_at IS CASE ?20 WHEN 'archived' THEN ?26 WHEN 'active' THEN NULL ELSE c.archived_at END "
    "AND c.deleted_at IS CASE ?20 WHEN 'deleted' THEN ?26 WHEN 'active' THEN NULL WHEN 'archived' THEN NULL "
    "ELSE c.deleted_at END "
    "AND (?27='' OR EXISTS (SELECT 1 FROM contact_identifiers i WHERE i.id=(SELECT f.id FROM contact_identifiers f "
    "WHERE f.contact_id=c.id AND f.identifier_type='phone' ORDER BY f.is_primary DESC,f.created_at LIMIT 1) "
    "AND i.raw_value IS ?27 AND i.normalized_value IS ?28 AND i.country_code IS ?29 AND i.is_primary=1)) "
    "AND c.is_incomplete IS CASE WHEN ?30 OR trim(c.first_name)='' OR trim(c.last_name)='' OR NOT EXISTS ("
    "SELECT 1 FROM contact_identifiers p WHERE p.contact_id=c.id AND p.identifier_type='phone') THEN 1 ELSE 0 END "
    "AND NOT EXISTS (SELECT 1 FROM json_each(?31) t WHERE NOT EXISTS (SELECT 1 FROM contact_tags ct "
    "WHERE ct.contact_id=c.id AND ct.tag_id=(SELECT g.id FROM tags g WHERE g.workspace_id='local' "
    "AND g.name=t.value COLLATE NOCASE LIMIT 1))) "
    "AND NOT EXISTS (SELECT 1 FROM json_each(?32) v WHERE NOT EXISTS (SELECT 1 FROM contact_custom_field_values cv "
    "WHERE cv.contact_id=c.id AND cv.field_definition_id=v.value->>0 AND cv.value_json IS v.value->>1)))";

// Turns the tag names into a JSON array of strings. An empty list gives an empty array, which
// json_each reads as no rows, so the tag check passes.
std::string tags_json(const std::vector<std::string>& tags) {
  json::JsonWriter w;
  w.begin_array();
  for (const std::string& tag : tags) w.value(tag);
  w.end_array();
  return std::move(w).take();
}

// Each pair becomes an inner two-element array, which the query reads as v.value->>0 (field id)
// and v.value->>1 (value JSON).
std::string values_json(const RowValues& values) {
  json::JsonWriter w;
  w.begin_array();
  for (const auto& [field_id, value] : values) w.begin_array().value(field_id).value(value).end_array();
  w.end_array();
  return std::move(w).take();
}

}  // namespace

Result<bool> import_row_changes_nothing(db::Connection& db, const ImportRowWrite& w,
                                        const std::optional<std::string>& source_id, const RowValues& values) {
  // A row with a note always writes that note, so it always changes something.
  if (w.row.note) return false;
  LP_TRY(db::CachedStatement check, db.prepare_cached(kRowChangesNothing));
  // A contact that is gone (or cannot be read) is no unchanged row: the write meets it and fails.
  if (!bind_contact_update_columns(db, *check, w, source_id)) return false;
  const NormalizedImportRow& r = w.row;
  // The raw phone is empty when the row has none, which makes ?27='' skip the phone comparison.
  check->bind(27, r.phone).bind(28, r.normalized_phone).bind(29, r.country_calling_code);
  check->bind(30, r.is_incomplete).bind(31, tags_json(r.tags)).bind(32, values_json(values));
  LP_TRY(const bool found, check->step());
  // EXISTS yields one row; a missing row is treated as a change rather than as unchanged.
  if (!found) return false;
  LP_TRY(const std::int64_t unchanged, check->strict_int64(0));
  // Only a non-zero answer, meaning the contact matched every condition, counts as unchanged.
  return unchanged != 0;
}

}  // namespace lumapost::imports::internal
