// The pieces of write_import_row that the set-based batch writer shares with it, so that both
// paths bind the same columns and write the same tags, values, notes and audit rows.
//
// Thread-safety: under the caller's database lock and transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/imports/import_queries.h"
#include "application/imports/row_writer.h"

namespace lumapost::imports::internal {

// Binds ?1..?29 of a new contact as the contacts INSERT numbers them: ?1 the id, ?12 the batch
// time, ?26 the lead source ("source-import" when none), ?29 `is_incomplete`.
void bind_new_contact_columns(db::Statement& insert, std::string_view id, const ImportRowWrite& w,
                              const std::optional<std::string>& source_id, bool is_incomplete);

// What an update's display name is decided from: the matched contact's names as stored.
struct StoredNames {
  std::string first_name;
  std::string last_name;
  std::string display_name;
  bool display_name_custom = false;
};

// Reads the matched contact's stored names and binds ?1..?26 of its update (NULL leaves a
// column unchanged; ?20 the given lifecycle or NULL; ?26 the batch time). The contact's id, or
// an Import error (kExistingContactGone) when the row names none or it is gone.
[[nodiscard]] Result<std::string> bind_contact_update_columns(db::Connection& db, db::Statement& update,
                                                              const ImportRowWrite& w,
                                                              const std::optional<std::string>& source_id);
// The same binding for contact `id` whose names were read already.
void bind_contact_update_columns(db::Statement& update, const ImportRowWrite& w, std::string_view id,
                                 const StoredNames& stored, const std::optional<std::string>& source_id);
// The contact's stored names; none when no contact has the id.
[[nodiscard]] Result<std::optional<StoredNames>> read_stored_names(db::Connection& db, std::string_view contact_id);
// The names from four columns of a row (first name, last name, display name, its flag) from
// `first_column` on.
[[nodiscard]] Result<StoredNames> stored_names_of(db::Statement& read, int first_column);

// The row's lead source found by name (ASCII case ignored) or created; none when it names none.
[[nodiscard]] Result<std::optional<std::string>> find_or_create_lead_source(db::Connection& db, const Clock& clock,
                                                                           const ImportRowWrite& w);
// The tag's id, found by name (ASCII case ignored) or created.
[[nodiscard]] Result<std::string> find_or_create_tag(db::Connection& db, const Clock& clock, const std::string& name,
                                                     std::int64_t at);
[[nodiscard]] Status insert_membership(db::Connection& db, std::string_view contact_id, std::string_view tag_id,
                                       std::int64_t at);
// The stored value of `text` for the field; Validation when the field is gone or the text does
// not fit its type.
[[nodiscard]] Result<std::string> custom_value_json(const std::string& key,
                                                    const std::optional<ActiveCustomField>& field,
                                                    std::string_view text);
[[nodiscard]] Status put_custom_value(db::Connection& db, std::string_view contact_id, std::string_view field_id,
                                      std::string_view value_json, std::int64_t at);
// The row's note, if any, and its "contact_import.created" / "contact_import.updated" audit row.
[[nodiscard]] Status write_note_and_audit(db::Connection& db, const Clock& clock, const std::string& contact_id,
                                          const ImportRowWrite& w);

}  // namespace lumapost::imports::internal
