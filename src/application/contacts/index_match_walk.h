// A search that search_index alone decides (the active view, no phone part), walked in memory.
//
// When a large share of the entries match, handing the matches to SQLite as a set costs more than
// the search itself: SQLite builds a temporary index of every matching rowid for each statement.
// Here the matching rowids are read once, in ascending order, into a sorted vector (about as cheap
// as the bare MATCH), and the view's contacts are walked from their own index, each kept when its
// entry's rowid is among the matches. The same contacts, order and total as the SQL plans.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/contacts/contact_query.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// The rowids of the search_index entries that match an FTS5 expression, ascending.
class IndexMatchSet {
 public:
  [[nodiscard]] static Result<IndexMatchSet> read(db::Connection& db, const std::string& fts_query);

  std::int64_t size() const { return static_cast<std::int64_t>(rowids_.size()); }
  bool contains(std::int64_t rowid) const;

 private:
  std::vector<std::int64_t> rowids_;
};

// The number of contacts the filter's conditions allow (its search left aside) whose entry is in
// `matches`. REQUIRES: filter.index_query() and filter.searches_index_alone().
[[nodiscard]] Result<std::int64_t> count_index_members(db::Connection& db, const ContactFilter& filter,
                                                       const IndexMatchSet& matches);

// The ids of those contacts in the filter's order, skipping the first `offset`, at most `limit`.
// The walk stops as soon as the page is full, or gives up (nullopt) once it has tested
// `max_tested` contacts: the matches may sit together late in the order (a first name in name
// order), and a bounded walk never costs much more than reading the matches themselves.
// REQUIRES: as count_index_members.
[[nodiscard]] Result<std::optional<std::vector<std::string>>> page_of_index_members(
    db::Connection& db, const ContactFilter& filter, const IndexMatchSet& matches, std::int64_t offset,
    std::int64_t limit, std::int64_t max_tested);

}  // namespace lumapost::contacts
