// The table rows of the draft checks: a change to a draft that passes, and the message the check
// then gives ("" when it still passes).
#pragma once

#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost::testing {

struct DraftCase {
  const char* name;
  std::function<void(campaigns::CampaignDraftInput&)> change;
  const char* message;  // "" when it passes
};

// Applies each case's change to a copy of `valid` and expects `check` to give the case's message.
inline void expect_draft_messages(std::span<const DraftCase> cases, const campaigns::CampaignDraftInput& valid,
                                  const std::function<Status(const campaigns::CampaignDraftInput&)>& check) {
  for (const DraftCase& c : cases) {
    SCOPED_TRACE(c.name);
    campaigns::CampaignDraftInput draft = valid;
    c.change(draft);
    auto status = check(draft);
    EXPECT_EQ(status ? "" : status.error().detail(), c.message);
  }
}

}  // namespace lumapost::testing
