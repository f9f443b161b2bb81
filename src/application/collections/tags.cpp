/*
 * Stores tags in the tags table of workspace 'local' and implements saving, paged listing, loading
 * with usage counts, and deleting. save_tag_record validates and trims the fields in validate_tag
 * and checks the name against every other tag. It then inserts or updates through write_tag and
 * records the audit row in one transaction, and finally reloads the tag with its count. Loads and
 * pages share one column list whose usage count sees only contacts outside the trash, and read_tag
 * maps that list to a Tag.
 */
#include "application/collections/tags.h"

#include <optional>

#include "application/audit/audit_log.h"
#include "application/collections/collection_rules.h"
#include "application/contacts/search_terms.h"
#include "domain/ids.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::collections {
namespace {

// The Tag columns; the usage count runs over idx_contact_tags_lookup per tag.
#define LP_TAG_COLUMNS                                                                                  \
  "SELECT t.id, t.name, t.color, t.category, (SELECT count(*) FROM contact_tags ct JOIN contacts c "  \
  "ON c.id = ct.contact_id WHERE ct.tag_id = t.id AND c.deleted_at IS NULL), t.created_at FROM tags t "

static constexpr char kLoadTag[] = LP_TAG_COLUMNS "WHERE t.id = ? AND t.workspace_id = 'local'";
// Uses the same name filter as kTagPage, so total agrees with the pages.
static constexpr char kCountTags[] =
    "SELECT count(*) FROM tags WHERE workspace_id = 'local' AND name LIKE ? ESCAPE '\\' COLLATE NOCASE";
static constexpr char kTagPage[] = LP_TAG_COLUMNS
    "WHERE t.workspace_id = 'local' AND t.name LIKE ?1 ESCAPE '\\' COLLATE NOCASE "
    "ORDER BY t.name COLLATE NOCASE, t.id LIMIT ?2 OFFSET ?3";
#undef LP_TAG_COLUMNS

// Compares against every tag, ignoring A to Z case. ?2 is the tag being renamed, absent on create,
// so a tag that keeps its own name is no clash.
static constexpr char kNameTaken[] =
    "SELECT EXISTS(SELECT 1 FROM tags WHERE workspace_id = 'local' AND name = ?1 COLLATE NOCASE "
    "AND (?2 IS NULL OR id <> ?2))";
static constexpr char kInsertTag[] =
    "INSERT INTO tags (id, workspace_id, name, color, category, created_at) VALUES (?, 'local', ?, ?, ?, ?)";
// created_at keeps the value written at insert.
static constexpr char kUpdateTag[] =
    "UPDATE tags SET name = ?, color = ?, category = ? WHERE id = ? AND workspace_id = 'local'";
static constexpr char kDeleteTag[] = "DELETE FROM tags WHERE id = ? AND workspace_id = 'local'";

constexpr std::size_t kMaxNameLength = 80;
constexpr std::size_t kMaxCategoryLength = 60;

struct TagFields {
  std::string name;
  std::string color;
  std::optional<std::string> category;
};

// Accepts ASCII hex digits in either case; the case is stored as given.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

Result<TagFields> validate_tag(const SaveTagInput& input) {
  TagFields fields{trim_text(input.name), trim_text(input.color), std::nullopt};
  const std::size_t name_length = count_code_points(fields.name);
  if (name_length < 1 || name_length > kMaxNameLength) return fail(AppError::validation(kTagNameInvalid));
  const std::string_view color = fields.color;
  // Checked on the trimmed text: " #1a2B3c " passes, while "#abc" and "1a2b3c" fail. size counts
  // bytes, so any non-ASCII byte also fails.
  bool color_ok = color.size() == 7 && color[0] == '#';
  for (std::size_t i = 1; color_ok && i < color.size(); ++i) color_ok = is_hex_digit(color[i]);
  if (!color_ok) return fail(AppError::validation(kTagColorInvalid));
  if (input.category) {
    std::string category = trim_text(*input.category);
    // Length is counted after trimming, up to 60 characters.
    if (count_code_points(category) > kMaxCategoryLength) {
      return fail(AppError::validation(kTagCategoryTooLong));
    }
    // A blank or all-space category becomes none rather than an empty text.
    if (!category.empty()) fields.category = std::move(category);
  }
  return fields;
}

Result<Tag> read_tag(const db::Statement& row) {
  return Tag{row.column_text(0),          row.column_text(1),  row.column_text(2),
             row.column_optional_text(3), row.column_int64(4), row.column_int64(5)};
}

Status check_name_free(db::Connection& db, const std::string& name, const std::optional<std::string>& own_id) {
  LP_TRY(auto query, db.prepare(kNameTaken));
  query.bind(1, name).bind(2, own_id);
  LP_TRY_STATUS(query.step_row());
  if (query.column_int64(0) != 0) return fail(AppError::conflict(kCollectionNameTaken));
  return {};
}

// Inserts or updates inside the caller's transaction; returns the tag's id.
Result<std::string> write_tag(db::Connection& db, const SaveTagInput& input, const TagFields& fields,
                              std::int64_t now, const Clock& clock) {
  if (!input.id) {
    std::string id = new_uuid_v7(clock);
    LP_TRY_STATUS(db::run_bound(db, kInsertTag, id, fields.name, fields.color, fields.category, now));
    return id;
  }
  // Checked only now, so a name clash is reported before a bad id.
  LP_TRY_STATUS(validate_collection_id(*input.id));
  LP_TRY_STATUS(db::change_found(db, kUpdateTag, fields.name, fields.color, fields.category, *input.id));
  return *input.id;
}

}  // namespace

Result<Tag> load_tag_with_usage(db::Connection& db, const std::string& tag_id) {
  return db::query_found(db, kLoadTag, {tag_id}, read_tag);
}

Result<Tag> save_tag_record(db::Connection& db, const SaveTagInput& input, const Clock& clock) {
  LP_TRY(const TagFields fields, validate_tag(input));
  const std::int64_t now = clock.now_ms();
  // The name check runs before the transaction and before the id is validated, so a taken name is
  // reported even for a malformed or unknown id.
  LP_TRY_STATUS(check_name_free(db, fields.name, input.id));
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY(const std::string id, write_tag(db, input, fields, now, clock));
  LP_TRY_STATUS(record_collection_audit(db, clock, "tag.saved", "tag", id, now, "{}"));
  LP_TRY_STATUS(tx.commit());
  // Reloaded after the commit, so the reply carries the stored values and the current usage count.
  return load_tag_with_usage(db, id);
}

Result<CollectionPage<Tag>> list_tag_page(db::Connection& db, const CollectionQuery& query) {
  // Page bounds are checked before the search length, each with its own message.
  if (!page_bounds_valid(query.page, query.page_size)) return fail(AppError::validation(kPageBoundsInvalid));
  if (count_code_points(query.search) > kMaxCollectionSearchLength) {
    return fail(AppError::validation(kSearchTooLong));
  }
  // The search length was counted before trimming; only the trimmed text becomes the LIKE pattern.
  const std::string pattern = contacts::like_contains_pattern(trim_text(query.search));

  CollectionPage<Tag> page{{.data = {}, .total = 0, .page = query.page, .page_size = query.page_size}};
  LP_TRY(auto count, db.prepare(kCountTags));
  count.bind(1, pattern);
  LP_TRY_STATUS(count.step_row());
  page.total = count.column_int64(0);

  LP_TRY(auto rows, db.prepare(kTagPage));
  rows.bind(1, pattern).bind(2, query.page_size).bind(3, db::page_offset(query.page, query.page_size));
  LP_TRY(page.data, db::collect_rows<Tag>(rows, read_tag));
  return page;
}

Status delete_tag_record(db::Connection& db, const EntityActionInput& input, const Clock& clock) {
  // The id is checked before confirmation, and the audit row is written in the delete's
  // transaction.
  LP_TRY_STATUS(validate_collection_id(input.id));
  if (!input.confirmed) return fail(AppError::validation(kDestructiveNeedsConfirmation));
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(db::change_found(db, kDeleteTag, input.id));
  LP_TRY_STATUS(record_collection_audit(db, clock, "tag.deleted", "tag", input.id, now, "{}"));
  return tx.commit();
}

}  // namespace lumapost::collections
