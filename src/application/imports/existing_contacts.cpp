#include "application/imports/existing_contacts.h"

#include "application/imports/import_queries.h"

namespace lumapost::imports {
namespace {

// Per-row lookups cost about eight times a loaded candidate (two index probes and the
// statement round trip against one row read in a scan), hence the ratio.
constexpr std::int64_t kCandidatesPerLookup = 8;

constexpr char kCountContacts[] = "SELECT count(*) FROM contacts WHERE workspace_id='local'";
// The candidates of the two branches of find_existing_contact_id, with the same conditions and
// the same key expressions. No ORDER BY: the smaller id of each key is kept as the rows are read,
// so the answer does not depend on their order, and sorting 100,000 rows would cost more.
constexpr char kPhoneCandidates[] =
    "SELECT i.normalized_value,c.id FROM contact_identifiers i JOIN contacts c ON c.id=i.contact_id "
    "WHERE i.identifier_type='phone' AND c.workspace_id='local' "
    "AND c.deleted_at IS NULL AND c.merged_into_contact_id IS NULL";
constexpr char kEmailCandidates[] =
    "SELECT lower(trim(email)),id FROM contacts WHERE workspace_id='local' AND deleted_at IS NULL "
    "AND merged_into_contact_id IS NULL AND email IS NOT NULL AND trim(email) <> ''";

// SQL's lower(trim(text)) without ICU: spaces trimmed from both ends, ASCII letters folded.
std::string email_key(std::string_view email) {
  const std::size_t first = email.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  email = email.substr(first, email.find_last_not_of(' ') - first + 1);
  std::string key(email);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

}  // namespace

Result<ExistingContactLookup> ExistingContactLookup::open(db::Connection& db, std::int64_t expected_lookups) {
  LP_TRY(db::CachedStatement count, db.prepare_cached(kCountContacts));
  LP_TRY_STATUS(count->step_row());
  LP_TRY(const std::int64_t contacts, count->strict_int64(0));
  if (expected_lookups * kCandidatesPerLookup < contacts) return ExistingContactLookup(&db);
  return load(db, contacts);
}

Result<ExistingContactLookup> ExistingContactLookup::load(db::Connection& db) { return load(db, 0); }

Result<ExistingContactLookup> ExistingContactLookup::load(db::Connection& db, std::int64_t contacts) {
  ExistingContactLookup lookup(nullptr);
  // Sized once for the address book: growing a map of 100,000 keys rehashes it many times.
  const auto expected = static_cast<std::size_t>(contacts > 0 ? contacts : 0);
  lookup.by_phone_.reserve(expected);
  lookup.by_email_.reserve(expected);
  LP_TRY_STATUS(lookup.read_candidates(db));
  return lookup;
}

Status ExistingContactLookup::read_candidates(db::Connection& db) {
  for (auto [sql, map] : {std::pair{kPhoneCandidates, &by_phone_}, std::pair{kEmailCandidates, &by_email_}}) {
    LP_TRY(db::Statement stmt, db.prepare(sql));
    for (;;) {
      LP_TRY(const bool more, stmt.step());
      if (!more) break;
      LP_TRY(std::string key, stmt.strict_text(0));
      LP_TRY(std::string id, stmt.strict_text(1));
      // The smaller id of a key, as the query's ORDER BY id picks.
      const auto [at, added] = map->try_emplace(std::move(key), id);
      if (!added && id < at->second) at->second = std::move(id);
    }
  }
  return {};
}

Result<std::optional<std::string>> ExistingContactLookup::find(std::string_view normalized_phone,
                                                               std::optional<std::string_view> email) {
  if (db_ != nullptr) return find_existing_contact_id(*db_, normalized_phone, email);
  if (const auto found = by_phone_.find(std::string(normalized_phone)); found != by_phone_.end()) {
    return std::optional<std::string>(found->second);
  }
  if (!email) return std::optional<std::string>();
  const std::string key = email_key(*email);
  if (key.empty()) return std::optional<std::string>();
  if (const auto found = by_email_.find(key); found != by_email_.end()) {
    return std::optional<std::string>(found->second);
  }
  return std::optional<std::string>();
}

}  // namespace lumapost::imports
