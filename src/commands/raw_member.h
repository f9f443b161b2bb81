// Finding one top-level member of a call's JSON text as the text it was sent as, for the few
// arguments whose reader must see the text itself (the command-input tree keeps a repeated
// member once, so a strict reader could no longer refuse it).
//
// Thread-safety: stateless.
#pragma once

#include <optional>
#include <string_view>

namespace lumapost {

// The text of the value of the top-level member `key` of `object_text` (the last one when the
// key is repeated, as the command-input tree keeps it); nullopt when the text is not an object
// or has no such member. REQUIRES: `object_text` is one well-formed JSON value.
std::optional<std::string_view> raw_member_text(std::string_view object_text, std::string_view key);

}  // namespace lumapost
