/*
 * Keeps the custom field definitions of workspace 'local': it validates and writes them, reads
 * them back in one shared column layout, and switches them on or off or removes them. Every read
 * goes through kDefinitionColumns and read_definition, so the column order of that SELECT and the
 * indexes read_definition uses must stay in step. Each write opens an immediate transaction, reads
 * the definition inside it, writes the row, records an audit entry and only then commits; any
 * failure returns before the commit. Deactivate and restore share set_active and differ only in
 * the target state and the audit event name.
 */
#include "application/contacts/custom_fields.h"

#include <array>

#include "application/contacts/contact_audit.h"
#include "application/contacts/contact_validation.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/plain_reader.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {
namespace {

// Ends with a space so the appended "AND ..." clauses join onto the WHERE; columns 0 to 6 here are
// the positions read_definition reads.
constexpr const char* kDefinitionColumns =
    "SELECT id, field_key, label, field_type, options_json, sort_order, is_active "
    "FROM contact_custom_field_definitions WHERE workspace_id = 'local' ";

CustomFieldDefinition read_definition(const db::Statement& row) {
  CustomFieldDefinition d;
  d.id = row.column_text(0);
  d.field_key = row.column_text(1);
  d.label = row.column_text(2);
  d.field_type = row.column_text(3);
  // An options_json that is not readable JSON or not an array leaves the options empty, and
  // non-string entries are skipped, so a damaged row never fails a listing.
  const auto options = json::read_json(row.column_text(4)).value_or(json::Value());
  if (options.is_array()) {
    for (const auto& option : options) {
      if (option.is_string()) d.options.push_back(option.get<std::string>());
    }
  }
  d.sort_order = row.column_int64(5);
  d.is_active = row.column_int64(6) != 0;
  return d;
}

bool is_known_type(const std::string& type) {
  static constexpr std::array<std::string_view, 6> kTypes = {"text", "number", "boolean",
                                                             "date", "single_select", "multi_select"};
  for (const auto known : kTypes) {
    if (type == known) return true;
  }
  return false;
}

// The size counts bytes, which equals characters because only ASCII passes: "vip_level2" is
// accepted, "VIP" fails on the capitals, and a 41-character key fails on length.
bool is_valid_key(const std::string& key) {
  if (key.empty() || key.size() > 40) return false;
  for (const char c : key) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

bool is_select_type(const std::string& type) { return type == "single_select" || type == "multi_select"; }

// Non-select types always store "[]", whatever options were sent. For select types each option is
// trimmed and must keep 1 to 120 code points: ["  Red ", "Blue"] is stored as ["Red","Blue"],
// while ["Red", "  "] fails.
Result<std::string> options_json(const SaveCustomFieldDefinitionInput& input) {
  auto options = nlohmann::json::array();
  if (!is_select_type(input.field_type)) return options.dump();
  for (const auto& option : input.options) {
    std::string trimmed = trim_text(option);
    if (trimmed.empty() || count_code_points(trimmed) > 120) {
      return fail(AppError::validation("invalid custom field option"));
    }
    options.push_back(std::move(trimmed));
  }
  if (options.empty()) return fail(AppError::validation("select fields need at least one option"));
  // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing.
  return options.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns true when another definition of 'local' already uses the key. Excluding own_id lets an
// update keep its own key, and a freshly generated id matches no row.
Result<bool> key_taken(db::Connection& db, const std::string& key, const std::string& own_id) {
  LP_TRY(auto query, db.prepare("SELECT 1 FROM contact_custom_field_definitions "
                                "WHERE workspace_id = 'local' AND field_key = ?1 AND id <> ?2"));
  query.bind(1, key).bind(2, own_id);
  return query.step();
}

Status set_active(db::Connection& db, const ContactActionInput& input, bool active, const char* event,
                  const Clock& clock) {
  LP_TRY_STATUS(check_identifier(input.contact_id));
  // Only deactivation needs confirmation; a restore passes with confirmed false.
  if (!active && !input.confirmed) return fail(AppError::validation("confirmation is required"));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  // The definition is read inside the transaction, so the state compared below is the one the
  // update acts on. An unknown id gives NotFound.
  LP_TRY(const auto definition, get_custom_field_definition(db, input.contact_id));
  // Returns before the update and the audit, so repeating a call writes and audits nothing.
  if (definition.is_active == active) return {};
  LP_TRY_STATUS(db::run_bound(db, "UPDATE contact_custom_field_definitions SET is_active = ?2 WHERE id = ?1",
                              input.contact_id, active));
  LP_TRY_STATUS(record_contact_audit(db, clock, event, "contact_custom_field", input.contact_id, clock.now_ms()));
  return tx.commit();
}

}  // namespace

Result<std::vector<CustomFieldDefinition>> list_contact_custom_fields(db::Connection& db, bool include_inactive) {
  LP_TRY(auto query, db.prepare(std::string(kDefinitionColumns) +
                                "AND (?1 OR is_active = 1) ORDER BY sort_order, label COLLATE NOCASE, id"));
  // Bound true, ?1 makes the condition hold for every row, so inactive definitions are kept. Bound
  // false, only rows with is_active = 1 pass.
  query.bind(1, include_inactive);
  std::vector<CustomFieldDefinition> out;
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) return out;
    out.push_back(read_definition(query));
  }
}

Result<std::vector<CustomFieldDefinition>> list_custom_field_definitions(Database& database, bool include_inactive) {
  // The guard from lock() lives until db goes out of scope at the return, so the lock covers the
  // whole listing.
  auto db = database.lock();
  return list_contact_custom_fields(*db, include_inactive);
}

Result<CustomFieldDefinition> get_custom_field_definition(db::Connection& db, const std::string& id) {
  LP_TRY(auto query, db.prepare(std::string(kDefinitionColumns) + "AND id = ?1"));
  query.bind(1, id);
  LP_TRY(const bool row, query.step());
  if (!row) return fail(AppError::not_found());
  return read_definition(query);
}

Result<CustomFieldDefinition> save_contact_custom_field(db::Connection& db, const SaveCustomFieldDefinitionInput& input,
                                                        const Clock& clock) {
  // All input checks run before the transaction, so invalid input never takes SQLite's write lock.
  if (!is_valid_key(input.field_key)) return fail(AppError::validation("invalid custom field key"));
  const std::string label = trim_text(input.label);
  if (label.empty() || count_code_points(label) > 120) return fail(AppError::validation("invalid custom field label"));
  // Checked here so the schema's trigger never answers with a raw database error.
  if (!is_known_type(input.field_type)) return fail(AppError::validation("invalid custom field type"));
  LP_TRY(const std::string options, options_json(input));
  // Only a caller-given id is checked here; a generated one is created below.
  if (input.id) LP_TRY_STATUS(check_identifier(*input.id));

  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  // A new id is generated inside the transaction. With a given id the definition must already
  // exist, or the lookup below returns NotFound.
  const std::string id = input.id ? *input.id : new_uuid_v7(clock);
  if (input.id) {
    LP_TRY(const auto existing, get_custom_field_definition(db, id));
    if (existing.field_type != input.field_type) return fail(AppError::validation("custom field type cannot change"));
  }
  LP_TRY(const bool taken, key_taken(db, input.field_key, id));
  if (taken) return fail(AppError::conflict("custom field key already exists"));
  // Both statements bind the same six parameters. The update also requires field_type = ?4 and
  // never rewrites the type or is_active; the insert does not set is_active.
  LP_TRY_STATUS(db::run_bound(db,
                              input.id ? "UPDATE contact_custom_field_definitions SET field_key = ?2, label = ?3, "
                                         "options_json = ?5, sort_order = ?6 WHERE id = ?1 AND field_type = ?4"
                                       : "INSERT INTO contact_custom_field_definitions(id, workspace_id, field_key, "
                                         "label, field_type, options_json, sort_order) "
                                         "VALUES(?1, 'local', ?2, ?3, ?4, ?5, ?6)",
                              id, input.field_key, label, input.field_type, options, input.sort_order));
  LP_TRY_STATUS(
      record_contact_audit(db, clock, "contact_custom_field.saved", "contact_custom_field", id, clock.now_ms()));
  // The row is read back before the commit, so the caller gets what was stored, with its trimmed
  // label and options.
  LP_TRY(auto saved, get_custom_field_definition(db, id));
  LP_TRY_STATUS(tx.commit());
  return saved;
}

Status deactivate_contact_custom_field(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  return set_active(db, input, false, "contact_custom_field.deactivated", clock);
}

Status restore_contact_custom_field(db::Connection& db, const ContactActionInput& input, const Clock& clock) {
  return set_active(db, input, true, "contact_custom_field.restored", clock);
}

Status permanently_delete_contact_custom_field(db::Connection& db, const ContactActionInput& input,
                                               const Clock& clock) {
  LP_TRY_STATUS(check_identifier(input.contact_id));
  // Confirmation is checked before the transaction is opened.
  if (!input.confirmed) return fail(AppError::validation("confirmation is required"));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  // The lookup comes first so that an unknown id gives NotFound instead of a delete that removes
  // nothing.
  LP_TRY(const auto definition, get_custom_field_definition(db, input.contact_id));
  LP_TRY_STATUS(db::run_bound(db, "DELETE FROM contact_custom_field_definitions WHERE id = ?1", definition.id));
  LP_TRY_STATUS(record_contact_audit(db, clock, "contact_custom_field.deleted", "contact_custom_field", definition.id,
                                     clock.now_ms()));
  return tx.commit();
}

}  // namespace lumapost::contacts
