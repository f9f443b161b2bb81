/*
 * Reads one occasion rule of workspace 'local' with a single joined query, turns its row into an
 * OccasionRule column by column, and derives the editable SaveOccasionInput from it.
 * fetch_occasion_rule is the base; load_occasion_rule chains it with to_save_occasion_input, so
 * both share the same not-found and database errors. The four audience lists are stored as JSON
 * text and decoded by read_string_list, which turns any malformed list into an empty one.
 */
#include "application/occasions/occasion_rules.h"

#include <optional>
#include <string_view>
#include <vector>

#include "infrastructure/database/row_reads.h"
#include "infrastructure/json/plain_reader.h"

namespace lumapost::occasions {
namespace {

// The 29 columns of OccasionRule, in its member order.
constexpr char kSelectOccasionRule[] =
    "SELECT r.id, r.account_id, a.display_name, r.name, coalesce(r.description, ''), r.occasion_type, "
    "r.date_field_key, r.default_template_id, t.name, t.language_code, r.match_preferred_language, "
    "r.tag_ids_json, r.excluded_tag_ids_json, r.contact_ids_json, r.consent_states_json, r.send_offset_days, "
    "r.send_time, r.time_zone, r.missed_run_policy, r.catch_up_hours, r.feb29_policy, r.starts_on, r.ends_on, "
    "r.status, r.next_run_at, r.last_run_at, r.created_at, r.updated_at, r.archived_at "
    "FROM occasion_rules r JOIN messaging_accounts a ON a.id = r.account_id "
    "JOIN message_templates t ON t.id = r.default_template_id WHERE r.id = ?1 AND r.workspace_id = 'local'";

// The column CHECKs only ask for a JSON array, so an entry that is not a string can still be
// stored by hand: such a list is read as empty rather than half of it being kept.
std::vector<std::string> read_string_list(std::string_view text) {
  // Unparseable text becomes a default json::Value, which the array test below rejects, so a bad
  // column yields an empty list instead of an error.
  const json::Value parsed = json::read_json(text).value_or(json::Value());
  if (!parsed.is_array()) return {};
  std::vector<std::string> list;
  list.reserve(parsed.size());
  for (const auto& entry : parsed) {
    // For example ["a", 1] gives an empty list: one non-string entry discards the entries already
    // pushed.
    if (!entry.is_string()) return {};
    list.push_back(entry.get<std::string>());
  }
  return list;
}

// Column indexes follow the select list of kSelectOccasionRule exactly; adding or moving a column
// there means shifting every index after it here.
Result<OccasionRule> read_occasion_rule_row(const db::Statement& row) {
  OccasionRule rule;
  rule.id = row.column_text(0);
  rule.account_id = row.column_text(1);
  rule.account_name = row.column_text(2);
  rule.name = row.column_text(3);
  rule.description = row.column_text(4);
  rule.occasion_type = row.column_text(5);
  rule.date_field_key = row.column_text(6);
  rule.default_template_id = row.column_text(7);
  rule.template_name = row.column_text(8);
  rule.template_language = row.column_text(9);
  // Stored as an integer; any non-zero value reads as true.
  rule.match_preferred_language = row.column_int64(10) != 0;
  rule.audience.tag_ids = read_string_list(row.column_text(11));
  rule.audience.excluded_tag_ids = read_string_list(row.column_text(12));
  rule.audience.contact_ids = read_string_list(row.column_text(13));
  rule.audience.consent_states = read_string_list(row.column_text(14));
  rule.schedule.offset_days = row.column_int64(15);
  rule.schedule.send_time = row.column_text(16);
  rule.schedule.time_zone = row.column_text(17);
  rule.schedule.missed_run_policy = row.column_text(18);
  rule.schedule.catch_up_hours = row.column_int64(19);
  rule.schedule.feb29_policy = row.column_text(20);
  // A NULL starts_on or ends_on stays nullopt, unlike the description, which the query coalesces
  // to "".
  rule.schedule.starts_on = row.column_optional_text(21);
  rule.schedule.ends_on = row.column_optional_text(22);
  rule.status = row.column_text(23);
  // next_run_at and last_run_at may be NULL (pause and archive clear next_run_at); created_at and
  // updated_at are read as plain integers.
  rule.next_run_at = row.column_optional_int64(24);
  rule.last_run_at = row.column_optional_int64(25);
  rule.created_at = row.column_int64(26);
  rule.updated_at = row.column_int64(27);
  rule.archived_at = row.column_optional_int64(28);
  return rule;
}

}  // namespace

Result<OccasionRule> fetch_occasion_rule(db::Connection& db, const std::string& id) {
  // The inner joins mean a rule whose account or default template row no longer exists is not
  // found either.
  return db::query_found(db, kSelectOccasionRule, {id}, read_occasion_rule_row);
}

Result<SaveOccasionInput> load_occasion_rule(db::Connection& db, const std::string& id) {
  // A failed fetch returns its error before any conversion.
  LP_TRY(const OccasionRule rule, fetch_occasion_rule(db, id));
  return to_save_occasion_input(rule);
}

// Drops the joined names and the timestamps; the id is set, so the result names an existing rule
// rather than a new one.
SaveOccasionInput to_save_occasion_input(const OccasionRule& rule) {
  SaveOccasionInput input;
  input.id = rule.id;
  input.account_id = rule.account_id;
  input.name = rule.name;
  input.description = rule.description;
  input.occasion_type = rule.occasion_type;
  input.date_field_key = rule.date_field_key;
  input.default_template_id = rule.default_template_id;
  input.match_preferred_language = rule.match_preferred_language;
  input.audience = rule.audience;
  input.schedule = rule.schedule;
  input.status = rule.status;
  return input;
}

}  // namespace lumapost::occasions
