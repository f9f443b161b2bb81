// A session-text campaign draft with one message for everyone, built from the few fields the tests
// and benches vary; every other field keeps its default.
#pragma once

#include <string>

#include "application/campaigns/drafts/draft_records.h"

namespace lumapost::testing {

struct SessionDraftSpec {
  std::string account_id = "account-1";
  std::string name = "Spring";
  std::string message_body = "Hi {{display_name}}";
  std::string unknown_consent_policy = "exclude";
  std::string missing_value_behavior = "empty";
  std::string source_type = "all_contacts";
};

inline campaigns::CampaignDraftInput session_text_draft(SessionDraftSpec spec = {}) {
  campaigns::CampaignDraftInput d;
  d.account_id = std::move(spec.account_id);
  d.name = std::move(spec.name);
  d.message_body = std::move(spec.message_body);
  d.delivery_mode = "session_text";
  d.unknown_consent_policy = std::move(spec.unknown_consent_policy);
  d.missing_value_behavior = std::move(spec.missing_value_behavior);
  d.variant_mode = "single";
  d.source.source_type = std::move(spec.source_type);
  return d;
}

}  // namespace lumapost::testing
