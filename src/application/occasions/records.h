// The records of the occasions module: the editable rule (SaveOccasionInput with its audience
// and schedule), the stored rule as the back end returns it (OccasionRule), and the defaults of
// a schedule. Plain values that own their strings and lists, safe to copy between threads.
//
// JSON member names are given in declared order; that order is the key order of a written
// record and the element order of a record sent as an array. Absent optional strings are
// written as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumapost::occasions {

// OccasionAudienceInput: tagIds, excludedTagIds, contactIds, consentStates (lists of texts, each
// may be omitted: an empty list, so an absent consentStates is empty, not "opted_in").
struct OccasionAudienceInput {
  std::vector<std::string> tag_ids;
  std::vector<std::string> excluded_tag_ids;
  std::vector<std::string> contact_ids;
  std::vector<std::string> consent_states;

  bool operator==(const OccasionAudienceInput&) const = default;
};

// OccasionScheduleInput: offsetDays, sendTime, timeZone, missedRunPolicy, catchUpHours,
// feb29Policy, startsOn, endsOn; every member may be omitted and then takes the default below.
//   offsetDays: the send day lies this many days after the contact's date (-365 to 365).
//   sendTime: local time of day, "HH:MM". timeZone: an IANA zone name, case-sensitive.
//   startsOn / endsOn: first and last local date ("YYYY-MM-DD") a send may happen on.
struct OccasionScheduleInput {
  std::int64_t offset_days = 0;
  std::string send_time = "09:00";
  std::string time_zone = "Asia/Kuala_Lumpur";
  std::string missed_run_policy = "catch_up";
  std::int64_t catch_up_hours = 24;
  std::string feb29_policy = "feb_28";
  std::optional<std::string> starts_on;
  std::optional<std::string> ends_on;

  bool operator==(const OccasionScheduleInput&) const = default;
};

// The schedule a rule gets when its record leaves the schedule, or a member of it, out. These are
// the records' defaults; the table's own column defaults ('UTC', '["opted_in"]') never apply,
// since a save writes every column.
inline OccasionScheduleInput default_occasion_schedule() { return {}; }

// SaveOccasionInput: id (text or null: a new rule), accountId, name, description (may be empty,
// not null), occasionType, dateFieldKey, defaultTemplateId (texts), matchPreferredLanguage
// (boolean), audience, schedule (may be omitted), status (text). All but id, audience and
// schedule are required. The argument of save_occasion and the result of get_occasion.
struct SaveOccasionInput {
  std::optional<std::string> id;
  std::string account_id;
  std::string name;
  std::string description;
  std::string occasion_type;
  std::string date_field_key;
  std::string default_template_id;
  bool match_preferred_language = true;
  OccasionAudienceInput audience;
  OccasionScheduleInput schedule;
  std::string status;

  bool operator==(const SaveOccasionInput&) const = default;
};

// OccasionRule: id, accountId, accountName, name, description ("" when none), occasionType,
// dateFieldKey, defaultTemplateId, templateName, templateLanguage, matchPreferredLanguage,
// audience, schedule, status, nextRunAt, lastRunAt, createdAt, updatedAt, archivedAt (times in
// ms since the epoch; nextRunAt, lastRunAt and archivedAt may be null).
struct OccasionRule {
  std::string id;
  std::string account_id;
  std::string account_name;
  std::string name;
  std::string description;
  std::string occasion_type;
  std::string date_field_key;
  std::string default_template_id;
  std::string template_name;
  std::string template_language;
  bool match_preferred_language = true;
  OccasionAudienceInput audience;
  OccasionScheduleInput schedule;
  std::string status;
  std::optional<std::int64_t> next_run_at;
  std::optional<std::int64_t> last_run_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::optional<std::int64_t> archived_at;

  bool operator==(const OccasionRule&) const = default;
};

// OccasionIdInput: id (text, required): the rule a command reads or acts on.
struct OccasionIdInput {
  std::string id;
};

}  // namespace lumapost::occasions
