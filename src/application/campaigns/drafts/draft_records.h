// The records of a campaign draft: the draft and finalize inputs, and the records nested in a
// draft (the audience source with its filters and pasted recipients, the weighted variants, the
// recurrence; the Meta template configuration is the templates'). They hold what was read, unjudged:
// type names, units, counts and lengths are checked by the draft checks, and the audience
// resolution interprets the source.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "application/templates/meta_template_config.h"

namespace lumapost::campaigns {

// Narrows a contact-based audience. An absent optional text sets no condition; a present but
// empty one admits only contacts without a value. Empty lists set no condition.
struct CampaignFilters {
  std::optional<std::string> consent_state;  // used only while `consent_states` is empty
  std::vector<std::string> consent_states;
  std::vector<std::string> lead_source_ids;
  std::vector<std::string> tag_ids;
  std::optional<std::string> preferred_language;
  std::optional<std::string> country_calling_code;  // digits, without "+"
  std::optional<std::string> customer_type;

  bool operator==(const CampaignFilters&) const = default;
};

// One recipient typed or pasted by the user; the destination is cleaned and checked later.
struct PastedRecipientInput {
  std::string destination;
  std::string display_name;
  std::map<std::string, std::string> variables;  // placeholder values by variable name

  bool operator==(const PastedRecipientInput&) const = default;
};

// Where a campaign's recipients come from. Any `source_type` is kept; the audience resolution
// refuses the ones it does not know.
struct CampaignSourceInput {
  std::string source_type;
  std::optional<std::string> entity_id;  // an empty text stays an empty text
  std::vector<std::string> contact_ids;  // order, duplicates and empty texts kept
  std::vector<PastedRecipientInput> pasted_recipients;
  CampaignFilters filters;

  bool operator==(const CampaignSourceInput&) const = default;
};

// One alternative message of a weighted campaign; `allocation` is its share in percent.
struct CampaignVariantInput {
  std::string id;
  std::string name;
  std::string body;
  std::int64_t allocation = 0;
  std::optional<std::string> segment_id;

  bool operator==(const CampaignVariantInput&) const = default;
};

// How a finished campaign runs again. A default-constructed value is
// `default_campaign_recurrence()`: not enabled, every 1 "day", no month day.
struct CampaignRecurrenceInput {
  bool enabled = false;
  std::int64_t interval = 1;
  std::string unit = "day";
  std::optional<std::uint32_t> month_day;

  bool operator==(const CampaignRecurrenceInput&) const = default;
};

[[nodiscard]] inline CampaignRecurrenceInput default_campaign_recurrence() { return {}; }

// A composed campaign, as the wizard sends it to save or preview and as occasions fill it in.
// Texts are kept exactly as sent; an empty optional text is present.
struct CampaignDraftInput {
  std::optional<std::string> id;  // absent: not stored yet
  std::string account_id;
  std::string name;
  std::string message_body;
  std::string delivery_mode = "meta_template";
  std::optional<std::string> meta_template_name;
  std::optional<std::string> meta_template_language;
  templates::MetaTemplateConfig meta_template_config;  // absent: `default_campaign_meta_config()`
  std::string unknown_consent_policy;
  std::string missing_value_behavior;
  std::optional<std::string> attachment_id;
  std::string variant_mode;
  std::vector<CampaignVariantInput> variants;
  CampaignSourceInput source;
  CampaignRecurrenceInput recurrence;  // absent: `default_campaign_recurrence()`
};

// A draft to finalise: its members beside the start time and the safety acknowledgement.
struct FinalizeCampaignInput {
  CampaignDraftInput draft;
  std::optional<std::int64_t> scheduled_at;  // ms since the epoch; absent: start at once
  bool safety_acknowledged = false;
};

}  // namespace lumapost::campaigns
