// The small rules every template operation shares: the one kind served, the identifier rule,
// the missing-value behaviour and review-status vocabularies, and the module's audit writer.
//
// Words compare exactly: no trimming, no case folding ("Keep" and " keep" are refused).
//
// Thread-safety: pure functions, except record_template_audit_event, which uses the caller's
// connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
class Clock;
}

namespace lumapost::templates {

inline constexpr std::string_view kTemplateKind = "template";
inline constexpr std::string_view kInvalidTemplateKind = "invalid template kind";
inline constexpr std::string_view kInvalidTemplateIdentifier = "invalid template identifier";
inline constexpr std::string_view kInvalidMissingValueBehavior = "invalid missing-value behavior";
inline constexpr std::string_view kInvalidReviewStatus = "invalid template review status";

// Validation kInvalidTemplateKind unless `kind` is exactly "template" ("quick_reply" included).
[[nodiscard]] Status check_template_kind(std::string_view kind);

// Validation kInvalidTemplateIdentifier unless `id` is not blank after trimming and holds at most
// 100 characters counted on the text as given (surrounding spaces count). Guards template,
// account, attachment and contact ids alike.
[[nodiscard]] Status validate_template_identifier(std::string_view id);

// Validation kInvalidMissingValueBehavior unless "keep", "block" or "empty".
[[nodiscard]] Status check_missing_value_behavior(std::string_view behavior);

// Validation kInvalidReviewStatus unless "reviewed", "pending" or "draft".
[[nodiscard]] Status check_template_review_status(std::string_view status);

// One audit_events row of the local user with the summary '{}', e.g.
// ("message_template.saved", "template", id, now). Runs in the caller's transaction.
[[nodiscard]] Status record_template_audit_event(db::Connection& db, const Clock& clock, std::string_view event_type,
                                                 std::string_view entity_type, std::string_view entity_id,
                                                 std::int64_t occurred_at);

}  // namespace lumapost::templates
