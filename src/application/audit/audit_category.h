// The category of an audit row (`event_category`), from its entity and event types: the rules
// the database's classification trigger applies, so that the writer can insert the row with its
// category and the trigger leaves it alone. An entity type is compared exactly; an event type is
// matched as SQLite's LIKE matches 'prefix.%' (ASCII letters in any case, "_" any one character).
// Rules are tried in order; the first that holds gives the category, else "business".
//
// Thread-safety: pure.
#pragma once

#include <string_view>

namespace lumapost {

// One of "campaign", "contact", "consent", "automation", "restore", "backup", "sending_setting",
// "transport", "security", "business".
std::string_view audit_event_category(std::string_view entity_type, std::string_view event_type);

}  // namespace lumapost
