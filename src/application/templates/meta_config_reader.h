// Reading a Meta template configuration into its typed form, from the text of a stored column
// (`campaigns.meta_template_config_json`, `message_templates.meta_config_json`) or from a
// command argument.
//
// Reading is structural and lenient: each member's JSON kind is checked, a missing member takes
// its default (so `{}` and `[]` read as `default_campaign_meta_config()`), members the type does
// not know are skipped at every level, and words and lengths are not judged. Each of the four
// types is read from an object (members matched by exact name) or from an array of its members
// in their fixed order (a short array keeps the defaults for the rest). `null` stands for no
// value only in a header's `parameter` and a button's `urlType` and `ttlMinutes`.
//
// A failed read returns the JSON reader's message and nothing of the value:
//   "invalid type: null, expected a string"             a member of the wrong kind
//   "invalid value: integer `4294967296`, expected u32"  a ttlMinutes out of range
//   "duplicate field `footer`"                           stored text only
//   an array with elements left over: "trailing characters" in stored text,
//   "invalid length 6, expected fewer elements in array" in a command argument,
//   "invalid length 6, expected 5 elements in sequence" in set-aside members.
// Stored-text messages end with " at line L column C". Callers react in their own words.
//
// Thread-safety: pure functions.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "application/templates/meta_template_config.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/pull_reader.h"

namespace lumapost::templates {

using MetaConfigRead = std::expected<MetaTemplateConfig, std::string>;

// How a command argument reached the reader: as the argument itself (the draft input), or set
// aside from a larger object whose own members were taken out first (the finalize input).
using ArgumentForm = json::TreePullReader::LengthFault;

// `text` must hold exactly one configuration, with only JSON white space around it; it is read
// in one pass, so the first fault in text order is the one reported.
[[nodiscard]] MetaConfigRead parse_meta_template_config_json(std::string_view text);

// `value` is one value of a parsed command argument; its object members are read in the byte
// order of their names, so of several faults the member whose name sorts first is reported.
[[nodiscard]] MetaConfigRead read_meta_template_config(const json::Value& value,
                                                       ArgumentForm form = ArgumentForm::kCommandArgument);

}  // namespace lumapost::templates
