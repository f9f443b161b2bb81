/*
 * Sends a one-off test of an occasion draft. After the confirmation flag and the draft's own
 * checks, it resolves the approved templates under the database lock, releases the lock, and hands
 * the default variant and the single contact to create_occasion_campaign with a fresh id.
 */
#include "application/occasions/occasion_test_send.h"

#include <vector>

#include "application/app_state.h"
#include "application/occasions/occasion_campaign.h"
#include "application/occasions/occasion_templates.h"
#include "application/occasions/rule_validation.h"
#include "domain/ids.h"

namespace lumapost::occasions {

Result<std::string> send_occasion_test(AppState& state, const TestOccasionInput& input) {
  if (!input.confirmed) return fail(AppError::validation("test send confirmation is required"));
  LP_TRY_STATUS(validate_occasion_draft(input.draft));
  std::vector<OccasionTemplateVariant> variants;
  {
    // The lock lives only for this block, so it is released before the campaign is created, which
    // locks state.db on its own.
    auto db = state.db->lock();
    LP_TRY(variants, resolve_occasion_templates(*db, input.draft));
  }
  if (variants.empty()) return fail(AppError::conflict("approved Meta template is unavailable"));
  const std::vector<std::string> recipients{input.contact_id};
  const std::int64_t now = state.clock->now_ms();
  return create_occasion_campaign(state, input.draft, variants.front(), recipients, now, "Test",
                                  new_uuid_v7(*state.clock));
}

}  // namespace lumapost::occasions
