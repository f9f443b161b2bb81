/*
 * Builds one SQL query per date key that returns every active 'local' contact whose date's
 * month-day is in a JSON array of wanted keys, then groups the rows by month-day. The date key
 * picks which of three month-day expressions and joins the query uses, and the custom field id is
 * cut from the key and bound as ?2. Tag ids can also be read per contact with a second, cached
 * statement.
 */
#include "application/occasions/candidate_pool.h"

#include <utility>

#include "application/occasions/vocabulary.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::occasions {
namespace {

// Columns in order: id, name, the primary phone (primary first, then earliest created), the
// language fallback, consent state, and the month-day key as column 5.
#define LP_CANDIDATE_COLUMNS(month_day)                                                                       \
  "SELECT c.id,c.display_name,coalesce((SELECT normalized_value FROM contact_identifiers i WHERE "            \
  "i.contact_id=c.id AND i.identifier_type='phone' ORDER BY i.is_primary DESC,i.created_at LIMIT 1),''),"     \
  "coalesce(c.language_code,c.preferred_language,''),c.consent_state," month_day " FROM contacts c "
#define LP_ACTIVE_CONTACTS "c.workspace_id='local' AND c.archived_at IS NULL AND c.deleted_at IS NULL AND "
// For a birthday stored as YYYY-MM-DD text, characters 6 to 10 give MM-DD, so 1990-04-07 yields
// 04-07.
#define LP_BIRTHDAY_KEY "substr(c.birthday,6,5)"
// created_at is in milliseconds, hence the division by 1000 before unixepoch; without a localtime
// modifier the month-day is taken in UTC.
#define LP_CREATED_KEY "strftime('%m-%d',c.created_at/1000,'unixepoch')"
#define LP_CUSTOM_KEY "substr(json_extract(v.value_json,'$'),6,5)"

// ?1 a JSON array of the month-day keys wanted, ?2 the custom field definition id ("" for the
// built-in keys). Each row also carries its month-day key, which tells the days apart. No ORDER
// BY: callers keep the database's order, the same for any set of keys since the statement is.
constexpr char kBirthdayCandidates[] =
    LP_CANDIDATE_COLUMNS(LP_BIRTHDAY_KEY) "WHERE " LP_ACTIVE_CONTACTS
    LP_BIRTHDAY_KEY " IN (SELECT value FROM json_each(?1)) AND (?2=?2)";
// (?2=?2) only names ?2, so the shared bind(2, field_id) has a parameter to fill in the two
// built-in queries.
constexpr char kCreatedAtCandidates[] =
    LP_CANDIDATE_COLUMNS(LP_CREATED_KEY) "WHERE " LP_ACTIVE_CONTACTS
    LP_CREATED_KEY " IN (SELECT value FROM json_each(?1)) AND (?2=?2)";
constexpr char kCustomDateCandidates[] =
    LP_CANDIDATE_COLUMNS(LP_CUSTOM_KEY)
    "JOIN contact_custom_field_values v ON v.contact_id=c.id "
    "JOIN contact_custom_field_definitions d ON d.id=v.field_definition_id WHERE " LP_ACTIVE_CONTACTS
    "d.id=?2 AND d.field_type='date' AND " LP_CUSTOM_KEY " IN (SELECT value FROM json_each(?1))";
// A key that is none of the three keeps the custom condition without its joins, and so fails to
// prepare instead of matching everyone.
constexpr char kUnknownKeyCandidates[] =
    LP_CANDIDATE_COLUMNS(LP_CUSTOM_KEY) "WHERE " LP_ACTIVE_CONTACTS
    "d.id=?2 AND d.field_type='date' AND " LP_CUSTOM_KEY " IN (SELECT value FROM json_each(?1))";

#undef LP_CUSTOM_KEY
#undef LP_CREATED_KEY
#undef LP_BIRTHDAY_KEY
#undef LP_ACTIVE_CONTACTS
#undef LP_CANDIDATE_COLUMNS

constexpr char kSelectContactTags[] = "SELECT tag_id FROM contact_tags WHERE contact_id=?1";

// Example: a custom:<id> key selects the joined query; any key other than the first two without
// that prefix falls through to the one that fails to prepare.
const char* candidate_query(const std::string& date_field_key) {
  if (date_field_key == "birthday") return kBirthdayCandidates;
  if (date_field_key == "created_at") return kCreatedAtCandidates;
  if (date_field_key.starts_with(kCustomDateFieldPrefix)) return kCustomDateCandidates;
  return kUnknownKeyCandidates;
}

Status read_tag_ids(db::Connection& db, OccasionCandidate& candidate) {
  LP_TRY(auto tags, db.prepare_cached(kSelectContactTags));
  // The cached statement is reset before each contact so the previous contact's run does not carry
  // over.
  tags->reset();
  tags->bind(1, candidate.contact_id);
  for (;;) {
    LP_TRY(const bool row, tags->step());
    if (!row) return {};
    candidate.tag_ids.insert(tags->column_text(0));
  }
}

}  // namespace

Result<OccasionCandidatePool> read_occasion_candidate_pool(db::Connection& db, const std::string& date_field_key,
                                                           std::span<const std::string> month_days,
                                                           bool with_tags) {
  // For custom:<id> this keeps <id>; the built-in keys bind an empty string that their queries
  // never compare to a column.
  const std::string field_id = date_field_key.starts_with(kCustomDateFieldPrefix)
                                   ? date_field_key.substr(kCustomDateFieldPrefix.size())
                                   : "";
  json::JsonWriter keys_json;
  keys_json.begin_array();
  for (const std::string& month_day : month_days) keys_json.value(month_day);
  keys_json.end_array();
  LP_TRY(auto query, db.prepare(candidate_query(date_field_key)));
  // The month-days go in as one JSON array that json_each expands, so any number of keys needs a
  // single statement.
  query.bind(1, std::move(keys_json).take()).bind(2, field_id);
  OccasionCandidatePool pool;
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) return pool;
    OccasionCandidate candidate{query.column_text(0), query.column_text(1), query.column_text(2),
                                query.column_text(3), query.column_text(4), {}, query.column_text(5)};
    if (with_tags) LP_TRY_STATUS(read_tag_ids(db, candidate));
    // The index is taken before the push, so it is the candidate's own position, and each day's
    // list stays ascending.
    pool.by_month_day[candidate.month_day].push_back(pool.candidates.size());
    pool.candidates.push_back(std::move(candidate));
  }
}

}  // namespace lumapost::occasions
