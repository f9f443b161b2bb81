/*
 * Implements membership changes and member listings for every CollectionKind, using the constant
 * SQL that statements_of selects. A change first validates and deduplicates the input in
 * checked_contact_ids and confirms the collection exists. It then opens a transaction in which
 * apply_changes writes each live contact and the audit row records the total before the commit. A
 * listing validates its bounds, turns the trimmed search into a LIKE pattern, then runs the kind's
 * count and page statements over the same filter.
 */
#include "application/collections/membership.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "application/audit/audit_log.h"
#include "application/collections/collection_rules.h"
#include "application/contacts/search_terms.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::collections {
namespace {

// The statements of one collection kind. Parameters: ?1 the collection id; ?2 the contact id
// (add, remove) or the LIKE pattern (count, page); ?3 the time (add) or the limit; ?4 the offset.
struct KindStatements {
  // Serves as the audit entity and as the prefix of the event name: "tag" gives
  // "tag.membership_add".
  const char* entity_word;
  const char* exists;
  const char* add;
  const char* remove;
  const char* count_members;
  const char* member_page;
};

// The shared FROM and WHERE of the count and page queries, so total counts exactly the rows the
// pages walk. A missing company is matched as empty text.
#define LP_TAG_MEMBERS                                                                                  \
  "FROM contact_tags r JOIN contacts c ON c.id = r.contact_id WHERE r.tag_id = ?1 AND c.deleted_at IS NULL " \
  "AND (c.display_name LIKE ?2 ESCAPE '\\' COLLATE NOCASE OR coalesce(c.company, '') LIKE ?2 ESCAPE '\\' "  \
  "COLLATE NOCASE) "

static constexpr char kTagExists[] = "SELECT EXISTS(SELECT 1 FROM tags WHERE id = ?1 AND workspace_id = 'local')";
// OR IGNORE makes an existing membership a no-op that changes 0 rows, so it adds nothing to
// affected.
static constexpr char kTagAdd[] =
    "INSERT OR IGNORE INTO contact_tags (contact_id, tag_id, created_at) VALUES (?2, ?1, ?3)";
static constexpr char kTagRemove[] = "DELETE FROM contact_tags WHERE tag_id = ?1 AND contact_id = ?2";
static constexpr char kTagCountMembers[] = "SELECT count(*) " LP_TAG_MEMBERS;
static constexpr char kTagMemberPage[] =
    "SELECT c.id, c.display_name, c.company, (SELECT i.raw_value FROM contact_identifiers i "
    "WHERE i.contact_id = c.id AND i.identifier_type = 'phone' ORDER BY i.is_primary DESC, i.created_at, i.id "
    "LIMIT 1), c.consent_state " LP_TAG_MEMBERS "ORDER BY c.display_name COLLATE NOCASE, c.id LIMIT ?3 OFFSET ?4";
#undef LP_TAG_MEMBERS

constexpr KindStatements kTagStatements{"tag", kTagExists, kTagAdd, kTagRemove, kTagCountMembers, kTagMemberPage};

// The return after the switch only serves values outside the enumerators, and falls back to tags.
const KindStatements& statements_of(CollectionKind kind) {
  switch (kind) {
    case CollectionKind::kTag: return kTagStatements;
  }
  return kTagStatements;
}

static constexpr char kLiveContact[] =
    "SELECT EXISTS(SELECT 1 FROM contacts WHERE id = ? AND workspace_id = 'local' AND deleted_at IS NULL)";

// The contact ids once each, in the order of first appearance, after the input checks.
Result<std::vector<std::string>> checked_contact_ids(const MembershipInput& input) {
  LP_TRY_STATUS(validate_collection_id(input.collection_id));
  const auto& ids = input.contact_ids;
  // The size is checked before repeats are dropped: 501 ids are refused even if only 2 of them are
  // distinct.
  if (ids.empty() || ids.size() > kMaxMembershipChange) return fail(AppError::validation(kMembershipCountInvalid));
  std::vector<std::string> unique;
  // The views point into input.contact_ids, which outlives this set.
  std::unordered_set<std::string_view> seen;
  for (const auto& id : ids) {
    LP_TRY_STATUS(validate_collection_id(id));
    // Keeps the first occurrence only: ["b","a","b"] gives ["b","a"].
    if (seen.insert(id).second) unique.push_back(id);
  }
  if (!input.confirmed) return fail(AppError::validation(kMembershipNeedsConfirmation));
  if (input.action != "add" && input.action != "remove") {
    return fail(AppError::validation(kUnsupportedMembershipAction));
  }
  return unique;
}

// Applies the change inside the caller's transaction; two prepared statements serve every contact.
Result<std::uint64_t> apply_changes(db::Connection& db, const KindStatements& sql, const MembershipInput& input,
                                    const std::vector<std::string>& contact_ids, std::int64_t now) {
  const bool adding = input.action == "add";
  // Both statements are prepared once and reset before each contact, so bindings and step state
  // start fresh.
  LP_TRY(auto live, db.prepare(kLiveContact));
  LP_TRY(auto change, db.prepare(adding ? sql.add : sql.remove));
  std::uint64_t affected = 0;
  for (const auto& contact_id : contact_ids) {
    live.reset();
    live.bind(1, contact_id);
    LP_TRY_STATUS(live.step_row());
    // An unknown or trashed contact is skipped without error and counts nothing.
    if (live.column_int64(0) == 0) continue;
    change.reset();
    change.bind(1, input.collection_id).bind(2, contact_id);
    if (adding) change.bind(3, now);
    LP_TRY_STATUS(change.run());
    // changes() is 1 or 0 per contact. Adding three ids where one is already a member and one is
    // trashed gives affected 1.
    affected += static_cast<std::uint64_t>(db.changes());
  }
  return affected;
}

}  // namespace

Result<MembershipChangeResult> change_collection_membership(db::Connection& db, CollectionKind kind,
                                                            const MembershipInput& input, const Clock& clock) {
  LP_TRY(const std::vector<std::string> contact_ids, checked_contact_ids(input));
  const KindStatements& sql = statements_of(kind);
  const std::int64_t now = clock.now_ms();
  // The lookup runs before the transaction begins, and only the collection's existence is checked
  // here.
  LP_TRY(const bool found, db::exists_of(db, sql.exists, {input.collection_id}));
  if (!found) return fail(AppError::not_found());

  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY(const std::uint64_t affected, apply_changes(db, sql, input, contact_ids, now));
  const std::string event = std::string(sql.entity_word) + ".membership_" + input.action;
  // affected is a plain number, so the JSON text needs no escaping.
  const std::string summary = "{\"affected\":" + std::to_string(affected) + "}";
  LP_TRY_STATUS(record_collection_audit(db, clock, event, sql.entity_word, input.collection_id, now, summary));
  LP_TRY_STATUS(tx.commit());
  return MembershipChangeResult{affected};
}

Result<CollectionPage<CollectionContact>> list_collection_contacts(db::Connection& db, CollectionKind kind,
                                                                   const CollectionContactsQuery& query) {
  LP_TRY_STATUS(validate_collection_id(query.collection_id));
  if (!page_bounds_valid(query.page, query.page_size) ||
      count_code_points(query.search) > kMaxCollectionSearchLength) {
    return fail(AppError::validation(kContactQueryBoundsInvalid));
  }
  const KindStatements& sql = statements_of(kind);
  // The search is trimmed only here, after its length was checked untrimmed.
  const std::string pattern = contacts::like_contains_pattern(trim_text(query.search));

  // total comes from a separate count over all matches, independent of the page window.
  CollectionPage<CollectionContact> page{{.data = {}, .total = 0, .page = query.page, .page_size = query.page_size}};
  LP_TRY(auto count, db.prepare(sql.count_members));
  count.bind(1, query.collection_id).bind(2, pattern);
  LP_TRY_STATUS(count.step_row());
  page.total = count.column_int64(0);

  LP_TRY(auto rows, db.prepare(sql.member_page));
  rows.bind(1, query.collection_id).bind(2, pattern).bind(3, query.page_size);
  rows.bind(4, db::page_offset(query.page, query.page_size));
  for (;;) {
    // Rows are appended until step reports no more; a step failure discards the partial page.
    LP_TRY(const bool row, rows.step());
    if (!row) return page;
    page.data.push_back(CollectionContact{rows.column_text(0), rows.column_text(1), rows.column_optional_text(2),
                                          rows.column_optional_text(3), rows.column_text(4)});
  }
}

}  // namespace lumapost::collections
