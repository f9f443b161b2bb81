// The existing-contact lookup of an import preparation: the active, unmerged contact of 'local'
// an import row matches, by the rule of find_existing_contact_id (import_queries.h): a contact
// with that phone identifier first, else one with that e-mail (SQL's lower(trim()): spaces
// trimmed, ASCII case ignored), the smaller id within each.
//
// A large file asks about many phones, so the lookup then reads every candidate contact once
// into two hash maps instead of running the two-branch query per row; a small file against a
// large address book keeps the per-row query, which is cheaper there. Both give the same answers.
//
//   LP_TRY(auto lookup, ExistingContactLookup::open(db, session_rows));
//   LP_TRY(std::optional<std::string> id, lookup.find("+60123456701", "ann@x.com"));
//
// Thread-safety: under the caller's database lock; the loaded maps are a snapshot, valid while
// the caller's transaction keeps the contacts as they were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports {

class ExistingContactLookup {
 public:
  // Loads the maps when `expected_lookups` is at least an eighth of the workspace's contacts.
  [[nodiscard]] static Result<ExistingContactLookup> open(db::Connection& db, std::int64_t expected_lookups);
  // Always loads the maps.
  [[nodiscard]] static Result<ExistingContactLookup> load(db::Connection& db);

  [[nodiscard]] Result<std::optional<std::string>> find(std::string_view normalized_phone,
                                                        std::optional<std::string_view> email);

  bool is_loaded() const { return db_ == nullptr; }

 private:
  explicit ExistingContactLookup(db::Connection* per_row) : db_(per_row) {}
  // Loads the maps, sized for `contacts` keys each.
  [[nodiscard]] static Result<ExistingContactLookup> load(db::Connection& db, std::int64_t contacts);

  [[nodiscard]] Status read_candidates(db::Connection& db);

  db::Connection* db_;                                     // set while lookups are per-row queries
  std::unordered_map<std::string, std::string> by_phone_;  // normalized phone to contact id
  std::unordered_map<std::string, std::string> by_email_;  // lower(trim(email)) to contact id
};

}  // namespace lumapost::imports
