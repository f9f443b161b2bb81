// A test send of an occasion rule: one real campaign for one contact, with the rule's default
// template, sent at once through the ordinary campaign pipeline. No occasion run and no run link
// are written, so it is listed and reported like any other campaign.
//
// Thread-safety: takes `state.db`'s lock itself in short spans. REQUIRES: the calling thread does
// not hold it.
#pragma once

#include <string>

#include "application/occasions/records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::occasions {

// TestOccasionInput: draft (SaveOccasionInput), contactId (text), confirmed (boolean).
struct TestOccasionInput {
  SaveOccasionInput draft;
  std::string contact_id;
  bool confirmed = false;
};

// In order: VALIDATION_ERROR "test send confirmation is required" unless confirmed; the draft's
// own checks (not its references); the CONFLICT of resolve_occasion_templates; CONFLICT "approved
// Meta template is unavailable" when no variant is returned. Then a campaign under a new id,
// named "<rule name> · Test", for `contact_id` alone (not looked up here: the campaign's own
// checks judge it) with the default template whatever the contact's language, starting now.
// Answers its id; the errors of its save and finalisation unchanged (a draft saved before a
// failed finalisation stays).
[[nodiscard]] Result<std::string> send_occasion_test(AppState& state, const TestOccasionInput& input);

}  // namespace lumapost::occasions
