/*
 * Builds the one SELECT that yields a whole contact record, turns its rows into ContactRecord
 * values and fills each record's primary phone with a second query. The column list and
 * read_contact_record both expand LP_CONTACT_DETAILS, so the SELECT and the reader go through the
 * same columns in the same order. load_contact chains the SELECT, the reader and
 * fill_primary_phones for one contact.
 */
#include "application/contacts/contact_rows.h"

#include <map>

#include "infrastructure/json/plain_reader.h"

namespace lumapost::contacts {

// A stored detail selects its own column and a derived detail selects NULL, so every detail still
// takes one column position and matches the one read per detail in read_contact_record.
#define LP_SELECT_stored(column) "c." column ", "
#define LP_SELECT_derived(column) "NULL, "
#define LP_SELECT_DETAIL(type, member, key, storage, column) LP_SELECT_##storage(column)

// Custom values come ordered by field definition id, and tags by name case-insensitively and then
// by id, so both JSON arrays are stable; the CASE gives trash priority over archived when both
// times are set.
const char* const kContactRecordSelect =
    "SELECT c.id, " LP_CONTACT_DETAILS(LP_SELECT_DETAIL)
    "(SELECT json_group_array(json_object('fieldDefinitionId', v.field_definition_id, 'value', json(v.value_json))) "
    "FROM (SELECT * FROM contact_custom_field_values WHERE contact_id = c.id ORDER BY field_definition_id) v), "
    "(SELECT s.name FROM lead_sources s WHERE s.id = c.source_id), "
    "(SELECT json_group_array(t.name) FROM (SELECT tg.name FROM contact_tags ct JOIN tags tg ON tg.id = ct.tag_id "
    "WHERE ct.contact_id = c.id ORDER BY tg.name COLLATE NOCASE, tg.id) t), "
    "CASE WHEN c.deleted_at IS NOT NULL THEN 'trash' WHEN c.archived_at IS NOT NULL THEN 'archived' "
    "ELSE 'active' END, c.is_incomplete, c.country_code, c.created_at, c.updated_at FROM contacts c ";

#undef LP_SELECT_DETAIL
#undef LP_SELECT_derived
#undef LP_SELECT_stored

namespace {

void read_column(const db::Statement& row, int col, std::string& out) { out = row.column_text(col); }
void read_column(const db::Statement& row, int col, std::optional<std::string>& out) {
  out = row.column_optional_text(col);
}
void read_column(const db::Statement& row, int col, std::int64_t& out) { out = row.column_int64(col); }
void read_column(const db::Statement& row, int col, bool& out) { out = row.column_int64(col) != 0; }

}  // namespace

ContactRecord read_contact_record(const db::Statement& row) {
  ContactRecord r;
  int col = 0;
  // Each helper reads the column at `col` and then advances it, so the reads below must keep the
  // SELECT's order: id, the details, custom values, source name, tags, lifecycle, incomplete mark,
  // calling code, then created and updated times.
  const auto text = [&] { return row.column_text(col++); };
  const auto optional_text = [&] { return row.column_optional_text(col++); };
  const auto integer = [&] { return row.column_int64(col++); };
  r.id = text();
#define LP_READ_DETAIL(type, member, key, storage, column) read_column(row, col++, r.member);
  LP_CONTACT_DETAILS(LP_READ_DETAIL)
#undef LP_READ_DETAIL
  // Both arrays are built by SQLite's JSON functions, so they always parse.
  const auto values = json::read_json(text()).value_or(json::Value());
  if (values.is_array()) {
    for (const auto& value : values) {
      if (value.is_object() && value.contains("value")) {
        // An entry without fieldDefinitionId gets an empty id; entries that are not objects, or
        // that have no value, are dropped.
        r.custom_fields.push_back({value.value("fieldDefinitionId", ""), value.at("value")});
      }
    }
  }
  r.source_name = optional_text();
  const auto tags = json::read_json(text()).value_or(json::Value());
  if (tags.is_array()) {
    for (const auto& tag : tags) {
      if (tag.is_string()) r.tags.push_back(tag.get<std::string>());
    }
  }
  r.lifecycle_state = text();
  r.is_incomplete = integer() != 0;
  r.country_calling_code = optional_text();
  r.created_at = integer();
  r.updated_at = integer();
  return r;
}

Status fill_primary_phones(db::Connection& db, std::vector<ContactRecord>& records) {
  if (records.empty()) return {};
  auto ids = nlohmann::json::array();
  // Records are reached by id through pointers into `records`, which is not resized here; when two
  // records share an id, emplace keeps only the first.
  std::map<std::string, ContactRecord*, std::less<>> by_id;
  for (auto& record : records) {
    ids.push_back(record.id);
    by_id.emplace(record.id, &record);
  }
  // The schema has no index on contact_identifiers(contact_id), so all the page's phones are read
  // in one pass rather than one table scan per contact.
  LP_TRY(auto query, db.prepare("SELECT contact_id, normalized_value FROM contact_identifiers "
                                "WHERE identifier_type = 'phone' AND contact_id IN (SELECT value FROM json_each(?1)) "
                                "ORDER BY contact_id, is_primary DESC, created_at, id"));
  // The ids go in as one JSON array that json_each reads, and invalid UTF-8 in an id is replaced
  // instead of throwing.
  query.bind(1, ids.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) return {};
    const auto found = by_id.find(query.column_text(0));
    // Each contact's rows arrive with its primary phone first, or else its earliest created one,
    // so only the first row seen sets `phone` and that contact's later rows are skipped.
    if (found != by_id.end() && !found->second->phone) found->second->phone = query.column_text(1);
  }
}

Result<ContactRecord> load_contact(db::Connection& db, const std::string& id) {
  LP_TRY(auto query, db.prepare(std::string(kContactRecordSelect) + "WHERE c.id = ?1 AND c.workspace_id = 'local'"));
  query.bind(1, id);
  LP_TRY(const bool found, query.step());
  if (!found) return fail(AppError::not_found());
  std::vector<ContactRecord> one{read_contact_record(query)};
  LP_TRY_STATUS(fill_primary_phones(db, one));
  return std::move(one.front());
}

}  // namespace lumapost::contacts
