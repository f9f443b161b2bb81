#include "application/contacts/contact_listing.h"

#include <algorithm>
#include <limits>

#include "application/contacts/contact_query.h"
#include "application/contacts/contact_rows.h"
#include "application/contacts/index_match_walk.h"

namespace lumapost::contacts {
namespace {

constexpr char kCountIndexMatches[] = "SELECT count(*) FROM search_index WHERE search_index MATCH ?1";
// search_index holds one entry per live contact, each with its row in this map.
constexpr char kCountLiveContacts[] = "SELECT count(*) FROM contact_search_entries";
// About the number of identifier rows (their rowids count up), read from the end of the table.
constexpr char kCountIdentifierRows[] = "SELECT coalesce(max(rowid), 0) FROM contact_identifiers";
// Two range seeks on an index that starts with the workspace.
constexpr char kHasOtherWorkspace[] =
    "SELECT EXISTS (SELECT 1 FROM contacts WHERE workspace_id < 'local' OR workspace_id > 'local')";

// A search that tests the contacts' digit sets reads them from the listing index, which holds the
// sets beside every listing filter: a count, or a page of few matches, reads that index alone.
constexpr char kDigitSetSource[] = "FROM contacts c INDEXED BY idx_contacts_listing_filters ";
constexpr char kContactSource[] = "FROM contacts c ";

// The phone rows read to estimate the share that matches a phone scan.
constexpr std::int64_t kPhoneSample = 2'000;

Result<std::int64_t> count_of(db::Connection& db, const char* sql, const std::string* match) {
  LP_TRY(auto count, db.prepare(sql));
  if (match) count.bind(1, *match);
  LP_TRY_STATUS(count.step_row());
  return count.column_int64(0);
}

// The plans for the total and for the page, and the total when the index alone gives it.
struct Plans {
  SearchPlan count = SearchPlan::kFromMatches;
  SearchPlan page = SearchPlan::kFromMatches;
  IndexMatches index = IndexMatches::kSome;
  std::optional<std::int64_t> total;
  // A search decided by the index alone may instead walk the view against the matches in memory.
  bool walk_count = false;
  // The contacts the page may test in order before it turns to the plan from the matches.
  std::optional<std::int64_t> walk_limit;
  // The total and the page read in one pass over every match, in order.
  bool one_pass = false;
  // The search tests the contacts' digit sets (kDigitSetSource).
  bool digit_sets = false;
};

// A digit-set search counts the contacts of the view with the bit from the listing index (a tenth
// of a microsecond a contact), and adds those its index and trigram matches find without the bit,
// from those few matches. An archived or trash search also tests names, from each contact's row:
// the total and the page are then read in one pass.
Result<Plans> choose_digit_set_plans(db::Connection& db, const ContactFilter& filter) {
  Plans plans;
  plans.digit_sets = true;
  plans.count = SearchPlan::kFromContacts;
  plans.page = SearchPlan::kFromContacts;
  plans.one_pass = filter.has_name_patterns();
  if (filter.index_query()) {
    LP_TRY(const std::int64_t matches, count_of(db, kCountIndexMatches, &*filter.index_query()));
    if (matches == 0) plans.index = IndexMatches::kNone;
  }
  return plans;
}

// The page of a digit-set search: in order, it tests about reach * view / total contacts, each
// read from its row (about 2 us); from the listing index, every contact of the view (a tenth of a
// microsecond) and each match's row once to sort it.
SearchPlan digit_set_page_plan(std::int64_t view, std::int64_t total, std::int64_t reach) {
  const double in_order = 2.0 * static_cast<double>(reach) * static_cast<double>(view) /
                          static_cast<double>(std::max<std::int64_t>(total, 1));
  const double from_index = 0.1 * static_cast<double>(view) + 2.0 * static_cast<double>(total);
  return in_order < from_index ? SearchPlan::kInOrder : SearchPlan::kFromContacts;
}

// Costs of the plans of a phone scan, in microseconds, as measured over 100,000 contacts. Testing
// every phone row costs a fifth of a microsecond a row; contact by contact, each contact's own
// phone rows cost about 2 us a contact. As a set, the matching rows are gathered in that one pass
// and each contact of the view probes them (a fifth of a microsecond, twice that for a set of
// nearly every contact); from the matches, each matching row's contact is looked up (half a
// microsecond). Contact by contact is the cheapest only for a view of fewer contacts than a
// sixth of the phone rows, so the view is counted no further (a larger view is never tested
// contact by contact); the share of matching rows is estimated from the first kPhoneSample rows.
// Choosing costs little next to any of the plans.
Result<Plans> choose_phone_scan_plans(db::Connection& db, const ContactFilter& filter, std::int64_t reach,
                                      Plans plans) {
  LP_TRY(const std::int64_t row_count, count_of(db, kCountIdentifierRows, nullptr));
  const double rows = static_cast<double>(row_count);
  const std::int64_t view_limit = row_count / 6 + 1;
  LP_TRY(auto view, db.prepare(filter.view_sample(view_limit)));
  filter.bind_conditions(view);
  LP_TRY_STATUS(view.step_row());
  const bool whole_view = view.column_int64(0) < view_limit;
  const double contacts = static_cast<double>(view.column_int64(0));
  LP_TRY(auto sample, db.prepare(filter.phone_sample(kPhoneSample)));
  filter.bind_phone_patterns(sample);
  LP_TRY_STATUS(sample.step_row());
  const std::int64_t sampled = sample.column_int64(0);
  const double share = sampled == 0 ? 0.0 : static_cast<double>(sample.column_int64(1)) / static_cast<double>(sampled);
  const double matches = share * rows;
  const double scan = 0.2 * rows;
  const double in_order = 2.0 * contacts;
  const double as_set = scan + 0.05 * matches + (0.2 + 0.2 * share) * contacts;
  const double from_matches = filter.has_name_patterns() ? as_set : scan + 0.5 * matches;
  if (whole_view && in_order <= std::min(as_set, from_matches)) {
    plans.count = SearchPlan::kInOrder;
  } else {
    plans.count = from_matches < as_set ? SearchPlan::kFromMatches : SearchPlan::kFromContacts;
  }
  // In order, the page tests about reach / share contacts; from the matches it scans every phone
  // row once more.
  const double tested = static_cast<double>(reach) / std::max(share, 1.0 / std::max(rows, 1.0));
  plans.page = 2.0 * tested <= scan ? SearchPlan::kInOrder : SearchPlan::kFromMatches;
  return plans;
}

// Testing every contact costs about one lookup per contact tested; starting from the matches costs
// a few per match. The total tests every contact the conditions allow, so it starts from the
// contacts once a quarter of them match, against the matches gathered once; once most contacts
// match, gathering them costs more than reading each contact's own entry. The page tests contacts
// in order until it is full, about reach * live / matches of them.
Result<Plans> choose_plans(db::Connection& db, const ContactFilter& filter, std::int64_t reach) {
  Plans plans;
  std::int64_t matches = 0;
  if (filter.index_query()) {
    LP_TRY(matches, count_of(db, kCountIndexMatches, &*filter.index_query()));
    if (matches == 0) plans.index = IndexMatches::kNone;
  } else if (!filter.scans_phones()) {
    // An archived or trash search tests each contact of the view by name: counting the matches
    // and then reading the page would test them all twice.
    plans.one_pass = filter.has_name_patterns();
    return plans;
  }
  if (filter.scans_phones()) return choose_phone_scan_plans(db, filter, reach, plans);
  LP_TRY(const std::int64_t live, count_of(db, kCountLiveContacts, nullptr));
  if (filter.matches_only_index()) {
    LP_TRY(const std::int64_t other_workspace, count_of(db, kHasOtherWorkspace, nullptr));
    if (other_workspace == 0) plans.total = matches;
  }
  if (matches * 4 > live) plans.count = SearchPlan::kFromContacts;
  if (matches * 2 > live) plans.count = SearchPlan::kInOrder;
  const double m = static_cast<double>(matches);
  if (m * m > 4.0 * static_cast<double>(reach) * static_cast<double>(live)) plans.page = SearchPlan::kInOrder;
  return plans;
}

// For a search that the index alone decides, the matches are already in memory. Walking the view
// costs about a microsecond a contact (its index entry, its rowid in the map); the SQL plan from
// the matches about one and a half a match (the map, the contact, a sort for the page). So the
// total walks the view once it holds fewer than twice the matches (counted no further); a larger
// view keeps the SQL plans for both. The page
// walks it in order when the contacts it should test, about reach * view / matches, are fewer than
// a quarter of the matches, and gives the walk up (for the plan from the matches) past that many:
// matches that sit together late in the order (a first name in name order) would otherwise have it
// read most of the view, and a walk given up costs at most a quarter more than the other plan.
Result<Plans> choose_index_plans(db::Connection& db, const ContactFilter& filter, std::int64_t matches,
                                 std::int64_t reach) {
  Plans plans;
  // Nothing but the index can add a contact.
  if (matches == 0) {
    plans.total = 0;
    return plans;
  }
  LP_TRY(const std::int64_t live, count_of(db, kCountLiveContacts, nullptr));
  std::int64_t view = live;
  if (filter.matches_only_index()) {
    LP_TRY(const std::int64_t other_workspace, count_of(db, kHasOtherWorkspace, nullptr));
    if (other_workspace == 0) plans.total = matches;
  } else if (matches * 2 > live) {
    plans.walk_count = true;
  } else if (matches * 8 <= live) {
    // A view under twice the matches is then unlikely: counting it would cost for nothing.
    return choose_plans(db, filter, reach);
  } else {
    const std::int64_t limit = 2 * matches + 1;
    LP_TRY(auto sample, db.prepare(filter.view_sample(limit)));
    filter.bind_conditions(sample);
    LP_TRY_STATUS(sample.step_row());
    // A view of more than twice the matches: the SQL plans, which read only the matches.
    if (sample.column_int64(0) >= limit) return choose_plans(db, filter, reach);
    view = sample.column_int64(0);
    plans.walk_count = true;
  }
  const double m = static_cast<double>(matches);
  if (4.0 * static_cast<double>(reach) * static_cast<double>(view) <= m * m) plans.walk_limit = matches / 4 + reach;
  return plans;
}

// The ids of every match, in the filter's order.
Result<std::vector<std::string>> matching_ids(db::Connection& db, const ContactFilter& filter, SearchPlan plan) {
  LP_TRY(auto rows, db.prepare("SELECT c.id FROM contacts c " + filter.where(plan) + " " + filter.order_by()));
  filter.bind(rows);
  std::vector<std::string> ids;
  for (;;) {
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    ids.push_back(rows.column_text(0));
  }
  return ids;
}

// The records of `ids`, in the filter's order.
Status read_page_records(db::Connection& db, const ContactFilter& filter, const std::vector<std::string>& ids,
                         std::vector<ContactRecord>& out) {
  if (ids.empty()) return {};
  std::string sql = std::string(kContactRecordSelect) + "WHERE c.id IN (";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sql += i == 0 ? "?" : ", ?";
    sql += std::to_string(i + 1);
  }
  LP_TRY(auto rows, db.prepare(sql + ") " + filter.order_by()));
  for (std::size_t i = 0; i < ids.size(); ++i) rows.bind(static_cast<int>(i + 1), ids[i]);
  for (;;) {
    LP_TRY(const bool row, rows.step());
    if (!row) break;
    out.push_back(read_contact_record(rows));
  }
  return {};
}

}  // namespace

Result<ContactPage> list_contacts(db::Connection& db, const ContactQuery& query) {
  if (query.page < 1 || query.page > std::numeric_limits<std::uint32_t>::max()) {
    return fail(AppError::validation("invalid page"));
  }
  if (query.page_size < 1 || query.page_size > kMaxContactPageSize) {
    return fail(AppError::validation("invalid page size"));
  }
  LP_TRY(const auto filter, ContactFilter::from_query(query));
  ContactPage page;
  page.page = static_cast<std::uint32_t>(query.page);
  page.page_size = static_cast<std::uint32_t>(query.page_size);
  const std::int64_t offset = (query.page - 1) * query.page_size;

  const std::int64_t reach = offset + query.page_size;
  std::optional<IndexMatchSet> matches;
  Plans plans;
  if (filter.searches_index_alone()) {
    LP_TRY(matches, IndexMatchSet::read(db, *filter.index_query()));
    LP_TRY(plans, choose_index_plans(db, filter, matches->size(), reach));
  } else if (filter.tests_digit_sets()) {
    LP_TRY(plans, choose_digit_set_plans(db, filter));
  } else {
    LP_TRY(plans, choose_plans(db, filter, reach));
  }
  // The page's ids, when they are known before its records are read.
  std::optional<std::vector<std::string>> ids;
  if (plans.one_pass) {
    LP_TRY(auto all, matching_ids(db, filter, plans.count));
    page.total = static_cast<std::int64_t>(all.size());
    if (page.total > offset) {
      const auto first = all.begin() + offset;
      ids.emplace(first, first + std::min<std::int64_t>(query.page_size, page.total - offset));
    }
  } else if (plans.total) {
    page.total = *plans.total;
  } else if (plans.walk_count) {
    LP_TRY(page.total, count_index_members(db, filter, *matches));
  } else if (plans.digit_sets) {
    // The view and its contacts with the bit in one pass of the listing index; then the few the
    // other parts add, from their matches.
    LP_TRY(auto count, db.prepare("SELECT count(*), coalesce(sum(" + filter.digit_set_test() + "), 0) " +
                                  kDigitSetSource + filter.conditions()));
    filter.bind(count, plans.index);
    LP_TRY_STATUS(count.step_row());
    page.total = count.column_int64(1);
    if (const auto beside = filter.where_beside_digit_set(plans.index)) {
      LP_TRY(auto more, db.prepare("SELECT count(*) FROM contacts c " + *beside));
      filter.bind(more, plans.index);
      LP_TRY_STATUS(more.step_row());
      page.total += more.column_int64(0);
    }
    plans.page = digit_set_page_plan(count.column_int64(0), page.total, reach);
  } else {
    LP_TRY(auto count, db.prepare("SELECT count(*) FROM contacts c " + filter.where(plans.count, plans.index)));
    filter.bind(count, plans.index);
    LP_TRY_STATUS(count.step_row());
    page.total = count.column_int64(0);
  }
  if (page.total <= offset) return page;
  const bool page_from_digit_sets = plans.digit_sets && plans.page != SearchPlan::kInOrder;
  if (plans.walk_limit) {
    LP_TRY(ids, page_of_index_members(db, filter, *matches, offset, query.page_size, *plans.walk_limit));
  }
  if (ids) {
    LP_TRY_STATUS(read_page_records(db, filter, *ids, page.data));
  } else {
    // The page's ids are chosen first, so the per-contact subqueries run for that page only.
    const std::string where = filter.where(plans.page, plans.index);
    LP_TRY(auto rows, db.prepare(std::string(kContactRecordSelect) + "WHERE c.id IN (SELECT c.id " +
                                 (page_from_digit_sets ? kDigitSetSource : kContactSource) + where + " " +
                                 filter.order_by() + " LIMIT ?10 OFFSET ?11) " + filter.order_by()));
    filter.bind(rows, plans.index);
    rows.bind(10, query.page_size).bind(11, offset);
    for (;;) {
      LP_TRY(const bool row, rows.step());
      if (!row) break;
      page.data.push_back(read_contact_record(rows));
    }
  }
  LP_TRY_STATUS(fill_primary_phones(db, page.data));
  return page;
}

}  // namespace lumapost::contacts
