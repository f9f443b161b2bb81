// The checks of a Meta template campaign's configuration against its message body and
// attachment, and the small button rules that classification and send time share.
//
// Lengths count code points of the untrimmed text unless a rule says trimmed; trimming removes
// Unicode white space. Every failure is VALIDATION_ERROR with the message the wizard shows, and
// the check stops at the first.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost::campaigns {

// The configuration of `draft` against its `messageBody` and whether `attachmentId` is given:
// parameter format, body variables and mappings, footer, header, then buttons.
[[nodiscard]] Status validate_campaign_meta_config(const CampaignDraftInput& draft);

// The variables inside "{{" "}}" of `text`, trimmed, case kept, in order, duplicates kept.
// Fails with "Meta variables must use {{name}} or {{1}} syntax" on an unclosed "{{", a "}}"
// after the last placeholder, or a variable outside 1 to 80 bytes.
[[nodiscard]] Result<std::vector<std::string>> extract_meta_template_variables(std::string_view text);

// The same scan for campaign fields: each name an ASCII letter then letters, digits, '_' or
// '.', lower-cased. Fails with "campaign variables must use {{field_name}} syntax".
[[nodiscard]] Result<std::vector<std::string>> extract_campaign_variables(std::string_view text);

// A body or header mapping under `parameter_format`: a value of 1 to 1,024 characters, not
// blank, and a key that is a positive number ("numbered") or a lower-case name.
[[nodiscard]] Status validate_meta_parameter_mapping(const templates::MetaTemplateParameterMapping& mapping,
                                                     std::string_view parameter_format);

enum class MetaButtonUrlType { kStatic, kDynamic };

// The given `urlType` when it is exactly "static" or "dynamic" (nullopt for any other); when
// absent, static iff the value is a static link.
[[nodiscard]] std::optional<MetaButtonUrlType> meta_button_url_type(const templates::MetaTemplateButtonConfig& button);

// True when `text`, trimmed and ASCII lower-cased, begins with "https://" or "http://".
[[nodiscard]] bool has_http_url_prefix(std::string_view text);

// True when `text` is blank or, trimmed, a JSON object.
[[nodiscard]] bool is_valid_flow_action_data(std::string_view text);

// At most 2 url, 1 phone_number, 1 voice_call, 1 copy_code, 1 flow; quick replies in one run
// at the start or the end.
[[nodiscard]] bool is_valid_meta_button_combination(std::span<const templates::MetaTemplateButtonConfig> buttons);

// The positions (from 0) of the quick replies, ascending.
[[nodiscard]] std::vector<std::size_t> quick_reply_button_positions(
    std::span<const templates::MetaTemplateButtonConfig> buttons);

// True for a dynamic url, flow, copy_code and quick_reply, and a voice_call with a ttl or a value.
[[nodiscard]] bool meta_button_needs_value(const templates::MetaTemplateButtonConfig& button);

}  // namespace lumapost::campaigns
