/*
 * Saves an occasion rule with a single INSERT or UPDATE. upsert_occasion_rule first validates the
 * draft and the rows it refers to, then works out the next send instant for an active rule and
 * encodes the four audience lists. Only after that does it prepare the statement, so any failure
 * up to that point writes nothing. Both SQL texts number their parameters ?1..?23 the same way,
 * which lets bind_rule_columns fill either one. After the write, it records an audit event and
 * reads the stored rule back.
 */
#include "application/occasions/rule_save.h"

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/audit/audit_log.h"
#include "application/occasions/occasion_rules.h"
#include "application/occasions/rule_validation.h"
#include "application/occasions/schedule.h"
#include "domain/ids.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::occasions {
namespace {

// Parameters ?1..?22 are the rule's columns in the order of the UPDATE below; ?23 is the id.
constexpr char kInsertRule[] =
    "INSERT INTO occasion_rules (id, workspace_id, account_id, name, description, occasion_type, date_field_key, "
    "default_template_id, match_preferred_language, tag_ids_json, excluded_tag_ids_json, contact_ids_json, "
    "consent_states_json, send_offset_days, send_time, time_zone, missed_run_policy, catch_up_hours, feb29_policy, "
    "starts_on, ends_on, status, next_run_at, last_run_at, created_at, updated_at, archived_at) "
    "VALUES (?23, 'local', ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
    "?20, ?21, NULL, ?22, ?22, NULL)";

// The extra WHERE terms make an archived, foreign-workspace or unknown id change zero rows, which
// upsert_occasion_rule reports as NOT_FOUND. created_at and last_run_at are not in the SET list,
// so they keep their stored values.
constexpr char kUpdateRule[] =
    "UPDATE occasion_rules SET account_id = ?1, name = ?2, description = ?3, occasion_type = ?4, "
    "date_field_key = ?5, default_template_id = ?6, match_preferred_language = ?7, tag_ids_json = ?8, "
    "excluded_tag_ids_json = ?9, contact_ids_json = ?10, consent_states_json = ?11, send_offset_days = ?12, "
    "send_time = ?13, time_zone = ?14, missed_run_policy = ?15, catch_up_hours = ?16, feb29_policy = ?17, "
    "starts_on = ?18, ends_on = ?19, status = ?20, next_run_at = ?21, updated_at = ?22 "
    "WHERE id = ?23 AND workspace_id = 'local' AND archived_at IS NULL";

// The four audience lists as compact JSON arrays, in the rule's column order. The encoder refuses
// text that is not UTF-8; that failure is kept in this file as an INTERNAL_ERROR.
Result<std::vector<std::string>> encode_audience(const OccasionAudienceInput& audience) {
  // The result always has four entries, and bind_rule_columns reads them as indexes 0..3. Index 0
  // is tag_ids and index 3 is consent_states, so this loop order and those indexes must change
  // together.
  std::vector<std::string> encoded;
  for (const auto* list : {&audience.tag_ids, &audience.excluded_tag_ids, &audience.contact_ids,
                           &audience.consent_states}) {
    try {
      // dump() without an indent gives compact text: a list holding "a" and "b" becomes ["a","b"],
      // and an empty list becomes [].
      encoded.push_back(nlohmann::json(*list).dump());
    } catch (const nlohmann::json::exception& error) {
      return fail(AppError::internal(error.what()));
    }
  }
  return encoded;
}

// Binding by parameter number is what lets one call serve both statements. `audience` must hold at
// least four entries, as encode_audience produces.
void bind_rule_columns(db::Statement& statement, const SaveOccasionInput& draft,
                       const std::vector<std::string>& audience, std::optional<std::int64_t> next_run_at,
                       std::int64_t now, const std::string& id) {
  const std::string description = trim_text(draft.description);
  const OccasionScheduleInput& schedule = draft.schedule;
  statement.bind(1, draft.account_id)
      .bind(2, trim_text(draft.name))
      .bind(3, description.empty() ? std::optional<std::string>() : std::optional<std::string>(description))
      .bind(4, draft.occasion_type)
      .bind(5, draft.date_field_key)
      .bind(6, draft.default_template_id)
      .bind(7, draft.match_preferred_language)
      .bind(8, audience[0])
      .bind(9, audience[1])
      .bind(10, audience[2])
      .bind(11, audience[3])
      .bind(12, schedule.offset_days)
      .bind(13, schedule.send_time)
      .bind(14, schedule.time_zone)
      .bind(15, schedule.missed_run_policy)
      .bind(16, schedule.catch_up_hours)
      .bind(17, schedule.feb29_policy)
      .bind(18, schedule.starts_on)
      .bind(19, schedule.ends_on)
      .bind(20, draft.status)
      .bind(21, next_run_at)
      .bind(22, now)
      .bind(23, id);
}

}  // namespace

Result<OccasionRule> upsert_occasion_rule(db::Connection& db, const Clock& clock, const SaveOccasionInput& draft) {
  LP_TRY_STATUS(validate_occasion_draft(draft));
  LP_TRY_STATUS(check_occasion_references(db, draft));
  const std::int64_t now = clock.now_ms();
  // Whether the draft has an id also chooses the UPDATE statement below. Without an id, a new v7
  // UUID is drawn from the clock for the INSERT.
  const std::string id = draft.id.has_value() ? *draft.id : new_uuid_v7(clock);
  std::optional<std::int64_t> next_run_at;
  // Any other status leaves next_run_at as an empty optional, bound into the same ?21 column.
  if (draft.status == "active") {
    LP_TRY(next_run_at, next_occasion_run_at(draft.schedule, now));
  }
  LP_TRY(const std::vector<std::string> audience, encode_audience(draft.audience));

  LP_TRY(auto statement, db.prepare(draft.id.has_value() ? kUpdateRule : kInsertRule));
  bind_rule_columns(statement, draft, audience, next_run_at, now, id);
  LP_TRY_STATUS(statement.run());
  // Only the UPDATE path checks changes(). An INSERT that fails has already returned from run(),
  // so there is nothing to check.
  if (draft.id.has_value() && db.changes() == 0) return fail(AppError::not_found());

  // The audit row is a separate statement after the rule write. If it fails, the error is returned
  // even though the rule change stays in place.
  LP_TRY_STATUS(record_audit_event(db, clock, {.event_type = "occasion.saved", .entity_type = "occasion_rule",
                                               .entity_id = id, .occurred_at = now}));
  // The answer is re-read from the database rather than built from the draft. It therefore shows
  // stored values such as the trimmed name and the kept created_at.
  return fetch_occasion_rule(db, id);
}

}  // namespace lumapost::occasions
