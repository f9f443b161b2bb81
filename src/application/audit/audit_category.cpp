#include "application/audit/audit_category.h"

#include <algorithm>
#include <array>

#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

struct CategoryRule {
  std::string_view category;
  // Unused slots are empty.
  std::array<std::string_view, 4> entity_types;
  std::array<std::string_view, 3> event_prefixes;  // each matched as LIKE 'prefix%'
};

const std::array<CategoryRule, 9> kRules{{
    {"campaign", {"campaign", "campaign_recipient", "campaign_variant"}, {"campaign.", "variant."}},
    {"contact",
     {"contact", "contact_custom_field", "contact_import", "lead_source"},
     {"contact.", "contact_import.", "lead_capture."}},
    {"consent", {"consent", "suppression"}, {"consent.", "suppression.", "opt_out."}},
    {"automation", {"autoreply_rule", "automation_workflow", "workflow_execution"}, {"autoreply.", "workflow."}},
    {"restore", {"restore_record"}, {"restore."}},
    {"backup", {"backup_record"}, {"backup."}},
    {"sending_setting", {}, {"sending_health.", "sending_setting."}},
    {"transport", {"messaging_account"}, {"transport.", "account."}},
    {"security", {}, {"audit.", "security.", "export."}},
}};

// The length in bytes of the UTF-8 character that starts at `at`, as SQLite steps over it.
std::size_t character_size(std::string_view text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

// `text` LIKE `prefix` || '%' with SQLite's default LIKE: "_" is any one character, ASCII letters
// match in either case. The prefixes hold only ASCII.
bool like_prefix(std::string_view text, std::string_view prefix) {
  std::size_t at = 0;
  for (const char wanted : prefix) {
    if (at >= text.size()) return false;
    if (wanted == '_') {
      at += character_size(text, at);
    } else {
      if (ascii_lowercase(text[at]) != wanted) return false;
      ++at;
    }
  }
  return true;
}

bool holds(const CategoryRule& rule, std::string_view entity_type, std::string_view event_type) {
  return std::ranges::any_of(rule.entity_types, [&](std::string_view type) { return !type.empty() && type == entity_type; }) ||
         std::ranges::any_of(rule.event_prefixes,
                             [&](std::string_view prefix) { return !prefix.empty() && like_prefix(event_type, prefix); });
}

}  // namespace

std::string_view audit_event_category(std::string_view entity_type, std::string_view event_type) {
  for (const CategoryRule& rule : kRules) {
    if (holds(rule, entity_type, event_type)) return rule.category;
  }
  return "business";
}

}  // namespace lumapost
