// The steps of a contact merge, each one or a few constant statements run inside the merge's
// transaction (contact_merge.cpp runs them in order). No input becomes SQL: a field name or a link
// table picks one of the statements below, and ids and times are bound.
//
// Thread-safety: under the caller's database lock, inside its open transaction.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports::internal {

// One name of `useSourceFields`; `copy_sql` copies that column from the source (?1) to the target
// (?2), or is null for "custom_fields", which only decides the custom values' winner.
struct MergeField {
  std::string_view name;
  const char* copy_sql;
};

inline constexpr std::string_view kCustomFieldsSelection = "custom_fields";

// The nine accepted names, in a fixed order.
std::span<const MergeField> merge_fields();

// True when every name is one of merge_fields() and none repeats (an empty list passes).
bool is_valid_merge_selection(const std::vector<std::string>& names);

// Copies the chosen columns in the order given, the source's value unchanged (NULL included).
// REQUIRES: is_valid_merge_selection(names).
[[nodiscard]] Status copy_contact_fields(db::Connection& db, const std::vector<std::string>& names,
                                         std::string_view target, std::string_view source);

// Unless the target's display name is custom, it becomes its trimmed first and last name; when
// both are empty it keeps its previous one. Sets updated_at either way.
[[nodiscard]] Status recompute_display_name(db::Connection& db, std::string_view target, std::int64_t now);

// A membership table: insert the source's rows for the target (time column = now, rows the target
// has kept as they are), then delete the source's.
struct LinkTable {
  const char* copy_sql;    // ?1 target, ?2 source, ?3 now
  const char* delete_sql;  // ?1 source
};
extern const LinkTable kContactTagLinks;
extern const LinkTable kCustomerListLinks;

// Returns the number of rows inserted for the target.
[[nodiscard]] Result<std::int64_t> copy_contact_links(db::Connection& db, const LinkTable& table,
                                                      std::string_view target, std::string_view source,
                                                      std::int64_t now);

// The source's custom values for the target; with `source_wins` they overwrite the target's own,
// else only fill its gaps. The source keeps its values.
[[nodiscard]] Status copy_custom_values(db::Connection& db, std::string_view target, std::string_view source,
                                        std::int64_t now, bool source_wins);

// Points the source's conversations, follow-ups, tasks, deals, consent records, suppression
// entries, auto-reply executions and contact notes at the target; returns the rows changed.
// Campaign recipient snapshots are immutable and keep the source.
[[nodiscard]] Result<std::int64_t> repoint_contact_rows(db::Connection& db, std::string_view target,
                                                        std::string_view source);

// Gives the target each source identifier it lacks (same type and normalised value) under a new
// 32-hex id, not primary, created now; then deletes the source's remaining identifiers.
[[nodiscard]] Status move_contact_identifiers(db::Connection& db, std::string_view target, std::string_view source,
                                              std::int64_t now);

// The source points at the target and is archived and in the trash (earlier times kept).
[[nodiscard]] Status mark_source_merged(db::Connection& db, std::string_view target, std::string_view source,
                                        std::int64_t now);

}  // namespace lumapost::imports::internal
