/*
 * Shared template validators: each returns an empty Status on success or a Validation error
 * carrying one fixed detail string. Words are compared exactly against fixed lists, and
 * identifiers are limited by blankness and length only.
 */
#include "application/templates/template_rules.h"

#include <array>
#include <string>

#include "application/audit/audit_log.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// Counted in code points on the untrimmed text.
constexpr std::size_t kMaxIdentifierLength = 100;
constexpr std::array<std::string_view, 3> kBehaviors = {"keep", "block", "empty"};
constexpr std::array<std::string_view, 3> kReviewStatuses = {"reviewed", "pending", "draft"};

Status invalid(std::string_view detail) { return fail(AppError::validation(std::string(detail))); }

}  // namespace

Status check_template_kind(std::string_view kind) {
  return kind == kTemplateKind ? Status{} : invalid(kInvalidTemplateKind);
}

Status validate_template_identifier(std::string_view id) {
  // "   " fails as blank; a 101-character id fails even when some of those characters are spaces.
  if (trim_text(id).empty() || count_code_points(id) > kMaxIdentifierLength) {
    return invalid(kInvalidTemplateIdentifier);
  }
  return {};
}

Status check_missing_value_behavior(std::string_view behavior) {
  return is_one_of(kBehaviors, behavior) ? Status{} : invalid(kInvalidMissingValueBehavior);
}

Status check_template_review_status(std::string_view status) {
  return is_one_of(kReviewStatuses, status) ? Status{} : invalid(kInvalidReviewStatus);
}

Status record_template_audit_event(db::Connection& db, const Clock& clock, std::string_view event_type,
                                   std::string_view entity_type, std::string_view entity_id,
                                   std::int64_t occurred_at) {
  // The summary is always the empty object, whatever the event.
  return record_collection_audit(db, clock, event_type, entity_type, entity_id, occurred_at, "{}");
}

}  // namespace lumapost::templates
