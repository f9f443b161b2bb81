#include "application/occasions/candidates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_set>

#include <date/date.h>

#include "application/occasions/occasion_templates.h"
#include "application/occasions/vocabulary.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::occasions {
namespace {

#define LP_CANDIDATE_COLUMNS(month_day)                                                                       \
  "SELECT c.id,c.display_name,coalesce((SELECT normalized_value FROM contact_identifiers i WHERE "            \
  "i.contact_id=c.id AND i.identifier_type='phone' ORDER BY i.is_primary DESC,i.created_at LIMIT 1),''),"     \
  "coalesce(c.language_code,c.preferred_language,''),c.consent_state," month_day " FROM contacts c "
#define LP_ACTIVE_CONTACTS "c.workspace_id='local' AND c.archived_at IS NULL AND c.deleted_at IS NULL AND "
#define LP_BIRTHDAY_KEY "substr(c.birthday,6,5)"
#define LP_CREATED_KEY "strftime('%m-%d',c.created_at/1000,'unixepoch')"
#define LP_CUSTOM_KEY "substr(json_extract(v.value_json,'$'),6,5)"

// ?1 a JSON array of the month-day keys wanted (a day's key and its 29 February alternative, for
// one day or many), ?2 the custom field definition id ("" for the built-in keys). Each row also
// carries its month-day key, which tells the days apart. No ORDER BY: callers keep the
// database's order, the same for one day as for many since the statement is the same.
constexpr char kBirthdayCandidates[] =
    LP_CANDIDATE_COLUMNS(LP_BIRTHDAY_KEY) "WHERE " LP_ACTIVE_CONTACTS
    LP_BIRTHDAY_KEY " IN (SELECT value FROM json_each(?1)) AND (?2=?2)";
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
constexpr char kSelectSkippedContacts[] = "SELECT contact_id FROM occasion_skips WHERE rule_id=?1 AND occurrence_key=?2";

using IdSet = std::unordered_set<std::string>;

struct OccasionCandidate {
  std::string contact_id;
  std::string display_name;
  std::string phone;
  std::string language;
  std::string consent_state;
  IdSet tag_ids;
  std::string month_day;  // the key of its date, "MM-DD"
};

struct AudienceSets {
  IdSet tag_ids;
  IdSet excluded_tag_ids;
  IdSet contact_ids;
  IdSet consent_states;
  IdSet skipped_contact_ids;
};

IdSet to_set(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

const char* candidate_query(const std::string& date_field_key) {
  if (date_field_key == "birthday") return kBirthdayCandidates;
  if (date_field_key == "created_at") return kCreatedAtCandidates;
  if (date_field_key.starts_with(kCustomDateFieldPrefix)) return kCustomDateCandidates;
  return kUnknownKeyCandidates;
}

Result<IdSet> read_ids(db::Statement& statement) {
  IdSet ids;
  for (;;) {
    LP_TRY(const bool row, statement.step());
    if (!row) return ids;
    ids.insert(statement.column_text(0));
  }
}

// The candidates of every key in `keys`, in the database's order.
Result<std::vector<OccasionCandidate>> read_candidates(db::Connection& db, const SaveOccasionInput& rule,
                                                       const std::vector<std::string>& keys) {
  const std::string& key = rule.date_field_key;
  const std::string field_id = key.starts_with(kCustomDateFieldPrefix) ? key.substr(kCustomDateFieldPrefix.size()) : "";
  json::JsonWriter keys_json;
  keys_json.begin_array();
  for (const std::string& month_day : keys) keys_json.value(month_day);
  keys_json.end_array();
  LP_TRY(auto query, db.prepare(candidate_query(key)));
  query.bind(1, std::move(keys_json).take()).bind(2, field_id);
  LP_TRY(auto tags, db.prepare_cached(kSelectContactTags));
  std::vector<OccasionCandidate> candidates;
  for (;;) {
    LP_TRY(const bool row, query.step());
    if (!row) return candidates;
    OccasionCandidate candidate{query.column_text(0), query.column_text(1), query.column_text(2),
                                query.column_text(3), query.column_text(4), {}, query.column_text(5)};
    tags->reset();
    tags->bind(1, candidate.contact_id);
    LP_TRY(candidate.tag_ids, read_ids(*tags));
    candidates.push_back(std::move(candidate));
  }
}

bool shares_any(const IdSet& wanted, const IdSet& held) {
  for (const auto& id : held) {
    if (wanted.contains(id)) return true;
  }
  return false;
}

// The first reason in order that excludes the candidate, or none.
std::optional<std::string> exclusion_reason(const OccasionCandidate& c, const AudienceSets& sets) {
  if (c.phone.empty()) return "missing_phone";
  if (!sets.contact_ids.empty() && !sets.contact_ids.contains(c.contact_id)) return "not_selected";
  if (!sets.tag_ids.empty() && !shares_any(sets.tag_ids, c.tag_ids)) return "tag_not_matched";
  if (shares_any(sets.excluded_tag_ids, c.tag_ids)) return "excluded_tag";
  if (!sets.consent_states.empty() && !sets.consent_states.contains(c.consent_state)) return "consent_not_matched";
  if (sets.skipped_contact_ids.contains(c.contact_id)) return "manually_skipped";
  return std::nullopt;
}

UpcomingOccasion classify_occasion_recipient(const OccasionCandidate& candidate, const AudienceSets& sets,
                                             const OccasionTemplateVariant* default_template,
                                             const SaveOccasionInput& rule, const OccasionDay& day,
                                             std::int64_t send_at, const std::optional<std::string>& rule_id) {
  UpcomingOccasion record;
  record.rule_id = rule_id.value_or("");
  record.rule_name = rule.name;
  record.contact_id = candidate.contact_id;
  record.contact_name = candidate.display_name;
  record.phone = candidate.phone;
  record.event_date = format_local_date(day.event_date);
  record.send_at = send_at;
  record.template_name = default_template != nullptr ? default_template->name : "";
  if (rule.match_preferred_language) {
    record.template_language = candidate.language;
  } else {
    record.template_language = default_template != nullptr ? default_template->language_code : "";
  }
  record.occurrence_key = day.occurrence_key;
  record.exclusion_reason = exclusion_reason(candidate, sets);
  record.status = record.exclusion_reason.has_value() ? "excluded" : "eligible";
  return record;
}

}  // namespace

OccasionDay occasion_day(const LocalDate& run_date, std::int64_t offset_days) {
  const date::sys_days run{date::year{run_date.year} / date::month{run_date.month} / date::day{run_date.day}};
  const date::year_month_day event{run - date::days{offset_days}};
  OccasionDay day;
  day.event_date = {static_cast<int>(event.year()), static_cast<unsigned>(event.month()),
                    static_cast<unsigned>(event.day())};
  char month_day[8];
  std::snprintf(month_day, sizeof month_day, "%02u-%02u", day.event_date.month, day.event_date.day);
  day.month_day = month_day;
  day.occurrence_key = std::to_string(day.event_date.year) + ":" + day.month_day;
  return day;
}

std::string feb29_alternative(const LocalDate& event_date, const std::string& feb29_policy) {
  if (date::year{event_date.year}.is_leap()) return "";
  const bool feb_28 = event_date.month == 2 && event_date.day == 28 && feb29_policy == "feb_28";
  const bool mar_1 = event_date.month == 3 && event_date.day == 1 && feb29_policy == "mar_1";
  return feb_28 || mar_1 ? "02-29" : "";
}

Result<std::vector<std::vector<UpcomingOccasion>>> find_occasion_candidates_by_day(
    db::Connection& db, const SaveOccasionInput& rule, std::span<const OccasionDayRequest> days,
    const std::optional<std::string>& rule_id) {
  struct DayKeys {
    OccasionDay day;
    std::string alternative;
  };
  std::vector<DayKeys> day_keys;
  std::vector<std::string> keys;
  for (const OccasionDayRequest& request : days) {
    DayKeys k{occasion_day(request.run_date, rule.schedule.offset_days), ""};
    k.alternative = feb29_alternative(k.day.event_date, rule.schedule.feb29_policy);
    for (const std::string* month_day : {&k.day.month_day, &k.alternative}) {
      if (!month_day->empty() && std::ranges::find(keys, *month_day) == keys.end()) keys.push_back(*month_day);
    }
    day_keys.push_back(std::move(k));
  }
  std::vector<std::vector<UpcomingOccasion>> by_day(days.size());
  if (days.empty()) return by_day;
  LP_TRY(const std::vector<OccasionCandidate> candidates, read_candidates(db, rule, keys));
  LP_TRY(const std::vector<OccasionTemplateVariant> variants, resolve_occasion_templates(db, rule));
  const OccasionTemplateVariant* default_template = variants.empty() ? nullptr : &variants.front();
  for (const auto& variant : variants) {
    if (variant.id == rule.default_template_id) default_template = &variant;
  }

  AudienceSets sets{to_set(rule.audience.tag_ids), to_set(rule.audience.excluded_tag_ids),
                    to_set(rule.audience.contact_ids), to_set(rule.audience.consent_states), {}};
  for (std::size_t i = 0; i < days.size(); ++i) {
    const DayKeys& k = day_keys[i];
    if (rule_id.has_value()) {
      LP_TRY(auto skips, db.prepare_cached(kSelectSkippedContacts));
      skips->reset();
      skips->bind(1, *rule_id).bind(2, k.day.occurrence_key);
      LP_TRY(sets.skipped_contact_ids, read_ids(*skips));
    }
    for (const auto& candidate : candidates) {
      if (candidate.month_day != k.day.month_day && (k.alternative.empty() || candidate.month_day != k.alternative)) {
        continue;
      }
      by_day[i].push_back(
          classify_occasion_recipient(candidate, sets, default_template, rule, k.day, days[i].send_at, rule_id));
    }
  }
  return by_day;
}

Result<std::vector<UpcomingOccasion>> find_occasion_candidates(db::Connection& db, const SaveOccasionInput& rule,
                                                               const LocalDate& run_date, std::int64_t send_at,
                                                               const std::optional<std::string>& rule_id) {
  const OccasionDayRequest day{run_date, send_at};
  LP_TRY(std::vector<std::vector<UpcomingOccasion>> by_day,
         find_occasion_candidates_by_day(db, rule, std::span(&day, 1), rule_id));
  return std::move(by_day.front());
}

}  // namespace lumapost::occasions
