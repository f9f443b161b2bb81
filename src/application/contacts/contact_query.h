// The WHERE and ORDER BY of a ContactQuery, shared by the contact list and the export.
//
// The SQL is assembled only from constant fragments chosen by which filters are set; every value
// from the query is bound as a parameter.
//
// Thread-safety: plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

// Bounds of the search text: longer texts, or more terms, are refused before any query runs, so
// one request cannot hold the database for long.
inline constexpr std::size_t kMaxSearchCharacters = 120;  // counted before trimming
inline constexpr std::size_t kMaxSearchTerms = 12;

// How the search condition reaches its contacts. All select exactly the same contacts; they
// differ only in cost.
enum class SearchPlan {
  // From the matches: the index entries and phone rows that match are looked up, then their
  // contacts. Cheap when few contacts match. The other conditions are kept from any index ("+"),
  // so the planner cannot walk the contacts instead.
  kFromMatches,
  // From the contacts: the contacts the other conditions reach, read from their index, each probed
  // against the matches gathered once. Cheap for a total when a large share of the contacts match.
  kFromContacts,
  // In the order's sequence: each contact the order reaches is tested on its own (its index entry,
  // its phone rows), so a page of a broad match is full after few contacts.
  kInOrder,
};

// Whether the index search of the query matched any entry. When the caller knows it matched none,
// the index part is left out of the condition: it could add no contact.
enum class IndexMatches { kSome, kNone };

// A checked query: `where` starts with "WHERE", `order_by` with "ORDER BY"; bind() binds the
// parameters ?1 to ?8, ?12, ?13 to ?24 and ?25 that `where` uses (?10 and ?11 are free for LIMIT
// and OFFSET).
class ContactFilter {
 public:
  // Validation for a refused value: "unsupported lifecycle state", "invalid consent state",
  // "unsupported sort", "unsupported filter field", "filter field and value go together",
  // "invalid identifier" (source id), "search is too long" (over kMaxSearchCharacters),
  // "search has too many terms" (over kMaxSearchTerms). Page bounds are checked by the list.
  [[nodiscard]] static Result<ContactFilter> from_query(const ContactQuery& query);

  std::string where(SearchPlan plan = SearchPlan::kFromMatches, IndexMatches index = IndexMatches::kSome) const;
  // For a search that tests_digit_sets(): the test of the contact's digit-set bit (bind with
  // bind()), and the WHERE of the contacts its other parts find (index, trigram) that the bit does
  // not, driven by those matches; nullopt when it has no other part. The two counts add up to the
  // total of where().
  std::string digit_set_test() const;
  std::optional<std::string> where_beside_digit_set(IndexMatches index) const;
  // "WHERE ..." of every condition but the search (bind with bind_conditions()).
  const std::string& conditions() const { return conditions_; }
  const std::string& order_by() const { return order_by_; }
  // `index` as given to where() for the same statement.
  void bind(db::Statement& statement, IndexMatches index = IndexMatches::kSome) const;

  // Statements that help choose a plan, never a result. view_sample: the number of contacts the
  // conditions without the search allow, counted up to `limit` (bind with bind_conditions()).
  // phone_sample: of the first `limit` identifier rows, how many there are and how many match the
  // phone part (bind with bind_phone_patterns()).
  std::string view_sample(std::int64_t limit) const;
  std::string phone_sample(std::int64_t limit) const;
  void bind_conditions(db::Statement& statement) const;
  void bind_phone_patterns(db::Statement& statement) const;

  // The FTS5 expression matched against search_index, when the search has terms and the view
  // holds live contacts.
  const std::optional<std::string>& index_query() const { return fts_query_; }
  // True when the matching contacts are exactly the live contacts whose search_index entry
  // matches index_query(): the active view with no other condition and no phone part.
  bool matches_only_index() const { return matches_only_index_; }
  // True when the search is decided by search_index alone: the active view (whatever its other
  // conditions) and a search without digits.
  bool searches_index_alone() const { return fts_query_ && !phone_pattern_ && name_patterns_.empty(); }
  // True when the search tests every phone row: its digits are too few for the trigram index, and
  // such a short text matches a large share of the phones.
  bool scans_phones() const { return phone_pattern_ && !phone_index_query_ && !digit_set_column_; }
  // True when the phone part of a search of one or two digits tests each contact's own set of the
  // digit strings its phones contain (a column of the listing index; see digit_set_source()).
  bool tests_digit_sets() const { return digit_set_column_ != nullptr; }
  // True when archived or trashed contacts are matched by name patterns, tested contact by contact.
  bool has_name_patterns() const { return !name_patterns_.empty(); }

 private:
  // Checks and records the search part: FTS terms, phone patterns and name patterns.
  [[nodiscard]] Status set_search(std::string_view search);

  // The alternatives of the search joined by OR; empty when there are none.
  std::string search_alternatives(SearchPlan plan, IndexMatches index, bool with_digit_set = true) const;

  // The test of one phone row (alias i).
  const char* phone_row_match() const;

  // Appends "column test" to both forms of the conditions.
  void add_condition(std::string_view column, std::string_view test);

  std::string conditions_;         // "WHERE ..." without the search
  std::string pinned_conditions_;  // the same, each column behind a unary "+" (no index use)
  std::string lifecycle_;
  bool matches_only_index_ = false;
  bool filter_field_given_ = false;
  std::string order_by_;
  std::optional<std::string> consent_;        // ?1
  std::optional<std::string> calling_code_;   // ?2
  std::optional<std::string> source_id_;      // ?3
  std::optional<std::string> filter_value_;   // ?4
  std::optional<std::string> custom_key_;     // ?5
  std::optional<std::string> fts_query_;      // ?6
  std::optional<std::string> phone_pattern_;  // ?7, ?8 (digits only)
  std::optional<std::string> digit_pattern_;
  std::optional<std::string> only_digits_;  // ?8 alone, when the search is digits only
  std::vector<std::string> name_patterns_;  // ?13 on, one LIKE pattern per term
  std::optional<std::string> phone_index_query_;  // ?12, trigram phrases of the text and its digits
  const char* digit_set_column_ = nullptr;        // the contacts column holding the digits' bit
  std::int64_t digit_set_bit_ = 0;                // ?25
};

}  // namespace lumapost::contacts
