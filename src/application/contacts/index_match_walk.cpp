/*
 * Reads the search matches once into a sorted rowid vector and answers membership by binary search
 * while walking the filtered contacts in SQL order. Counting and paging both run the filter's own
 * conditions with its bound parameters, then test each contact's entry rowid against the set.
 */
#include "application/contacts/index_match_walk.h"

#include <algorithm>
#include <utility>

namespace lumapost::contacts {
namespace {

// FTS5 gives its rowids in ascending order when asked, without a sort.
constexpr char kMatchingRowids[] =
    "SELECT rowid FROM search_index WHERE search_index MATCH ?1 ORDER BY rowid";
// Each contact's entry, found through the rowid map: a live contact has exactly one.
constexpr char kEntryOfContact[] =
    "(SELECT m.entry_rowid FROM contact_search_entries m WHERE m.contact_id = c.id)";

}  // namespace

Result<IndexMatchSet> IndexMatchSet::read(db::Connection& db, const std::string& fts_query) {
  LP_TRY(auto rows, db.prepare(kMatchingRowids));
  rows.bind(1, fts_query);
  IndexMatchSet set;
  for (;;) {
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    set.rowids_.push_back(rows.column_int64(0));
  }
  // Ascending already; sorting a sorted vector costs one pass and keeps contains() sound.
  if (!std::ranges::is_sorted(set.rowids_)) std::ranges::sort(set.rowids_);
  return set;
}

bool IndexMatchSet::contains(std::int64_t rowid) const { return std::ranges::binary_search(rowids_, rowid); }

Result<std::int64_t> count_index_members(db::Connection& db, const ContactFilter& filter,
                                         const IndexMatchSet& matches) {
  LP_TRY(auto rows, db.prepare(std::string("SELECT ") + kEntryOfContact + " FROM contacts c " + filter.conditions()));
  filter.bind_conditions(rows);
  std::int64_t total = 0;
  for (;;) {
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    // A contact without a map row yields NULL, and such a contact is never counted.
    if (!rows.is_null(0) && matches.contains(rows.column_int64(0))) ++total;
  }
  return total;
}

Result<std::optional<std::vector<std::string>>> page_of_index_members(db::Connection& db, const ContactFilter& filter,
                                                                     const IndexMatchSet& matches, std::int64_t offset,
                                                                     std::int64_t limit, std::int64_t max_tested) {
  LP_TRY(auto rows, db.prepare(std::string("SELECT c.id, ") + kEntryOfContact + " FROM contacts c " +
                               filter.conditions() + " " + filter.order_by()));
  filter.bind_conditions(rows);
  std::vector<std::string> ids;
  std::int64_t skipped = 0;
  // tested counts every row stepped, whether it matches or not, so max_tested bounds the work. A
  // limit of 0 or less returns an empty page at once.
  for (std::int64_t tested = 0; static_cast<std::int64_t>(ids.size()) < limit; ++tested) {
    // nullopt marks a walk that gave up, which keeps it apart from a short or empty page that ends
    // because the rows ran out.
    if (tested == max_tested) return std::optional<std::vector<std::string>>();
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    if (rows.is_null(1) || !matches.contains(rows.column_int64(1))) continue;
    // The offset counts only matching contacts: with offset 20 and limit 10, the first 20 matches
    // are skipped and the next 10 are kept.
    if (skipped < offset) {
      ++skipped;
    } else {
      ids.push_back(rows.column_text(0));
    }
  }
  return std::optional<std::vector<std::string>>(std::move(ids));
}

}  // namespace lumapost::contacts
