/*
 * Validates a template's Meta configuration as raw JSON and supplies the JSON a new template
 * starts with. check_template_meta_config checks the top-level shape first, then the parameter
 * format, header type, total button count, per-type counts, quick-reply grouping and each button,
 * stopping at the first failure. A non-object config or a missing or non-array buttons member
 * reports kInvalidMetaButtons; every later failure reports the single kInvalidMetaConfig message.
 * The reading helpers treat an absent member and a member of the wrong JSON kind alike.
 */
#include "application/templates/template_meta_check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "application/templates/meta_template_config.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// This is the total across all types: an eleventh button fails whatever its type.
constexpr std::size_t kMaxButtons = 10;
constexpr std::size_t kMaxButtonText = 25;
// For voice_call buttons this replaces the 25-character text limit; button_is_valid picks between
// the two by type.
constexpr std::size_t kMaxVoiceCallText = 20;
constexpr std::size_t kMaxCopyCode = 20;
constexpr std::size_t kMaxVoiceCallValue = 512;
constexpr std::size_t kMaxFlowValue = 1024;
// Both bounds are inclusive: 43200 passes and 43201 fails.
constexpr std::uint64_t kMaxTtlMinutes = 43200;  // 30 days

// Types are compared exactly, so "Text" or "URL" fails.
constexpr std::array<std::string_view, 6> kHeaderTypes = {"none", "text", "image", "video", "document", "location"};
constexpr std::array<std::string_view, 6> kButtonTypes = {"quick_reply", "url",  "phone_number",
                                                          "copy_code",   "flow", "voice_call"};

// The most buttons of one type a template may have, in the order they are counted.
struct TypeLimit {
  std::string_view type;
  std::size_t most;
};
// Quick replies have no count here; only the total of ten and the grouping rule bound them.
constexpr std::array<TypeLimit, 5> kTypeLimits = {
    {{"url", 2}, {"phone_number", 1}, {"voice_call", 1}, {"copy_code", 1}, {"flow", 1}}};

Status invalid() { return fail(AppError::validation(std::string(kInvalidMetaConfig))); }

// The member `name` of `object` when it is a string; nullptr when absent or of another kind.
const std::string* string_member(const json::Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

// An absent or non-string type reads as empty; that fails is_one_of in button_is_valid and counts
// toward no limit.
std::string_view type_of(const json::Value& button) {
  const std::string* type = string_member(button, "type");
  return type ? std::string_view(*type) : std::string_view();
}

// Trimmed member text; absent or not a string reads as empty.
std::string trimmed_member(const json::Value& button, std::string_view name) {
  const std::string* text = string_member(button, name);
  return text ? trim_text(*text) : std::string();
}

// Counts code points, so "é" is one character although it is two bytes.
bool length_between(std::string_view text, std::size_t least, std::size_t most) {
  const std::size_t n = count_code_points(text);
  return n >= least && n <= most;
}

// Only the header's type is checked here; its text, parameter and location members are not
// examined.
bool header_is_valid(const json::Value& config) {
  auto header = config.find("header");
  if (header == config.end() || !header->is_object()) return false;
  const std::string* type = string_member(*header, "type");
  return type && is_one_of(kHeaderTypes, *type);
}

// Example: three "url" buttons fail on the first limit; a button of unknown type counts toward
// none.
bool counts_are_valid(const json::Value& buttons) {
  for (const TypeLimit& limit : kTypeLimits) {
    auto n = std::count_if(buttons.begin(), buttons.end(),
                           [&](const json::Value& b) { return type_of(b) == limit.type; });
    if (static_cast<std::size_t>(n) > limit.most) return false;
  }
  return true;
}

// Quick replies sit together, either first or last.
bool quick_replies_are_grouped(const json::Value& buttons) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (type_of(buttons[i]) == "quick_reply") positions.push_back(i);
  }
  if (positions.empty()) return true;
  // Quick replies are contiguous exactly when last − first + 1 equals their count. At 0,1,2 of
  // five buttons they pass; at 1,2 of four they are together but touch neither end and fail; at 0
  // and 2, 3 ≠ 2, so they fail.
  const bool together = positions.back() - positions.front() + 1 == positions.size();
  return together && (positions.front() == 0 || positions.back() == buttons.size() - 1);
}

bool ttl_is_valid(const json::Value& button) {
  auto ttl = button.find("ttlMinutes");
  if (ttl == button.end()) return true;
  // Only an integer counts; null, a fraction, a negative number or a string does not.
  if (!ttl->is_number_unsigned() && !(ttl->is_number_integer() && ttl->get<std::int64_t>() >= 0)) return false;
  // The sign test above lets a non-negative signed integer be read as unsigned; 0 then fails the
  // lower bound.
  const auto minutes = ttl->get<std::uint64_t>();
  return minutes >= 1 && minutes <= kMaxTtlMinutes;
}

bool flow_data_is_object(const json::Value& button) {
  const std::string* data = string_member(button, "flowActionData");
  if (!data) return true;  // absent or not a string stands for "{}"
  // The text must itself parse as a JSON object: "{}" passes, while "[]" or unparsable text fails.
  auto parsed = json::read_command_input(*data);
  return parsed && parsed->is_object();
}

bool is_web_address(std::string_view value) {
  const std::string lower = ascii_lowercase(value);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

// A dynamic URL button's value is the variable part appended to the registered address.
bool dynamic_url_is_valid(std::string_view value) { return !value.empty() && !is_web_address(value); }

// Without a string urlType, either form may pass. "static" requires a full URL; "dynamic" requires
// a non-empty value that does not start with http(s)://; any other word fails. The value arrives
// trimmed.
bool url_is_valid(const json::Value& button, std::string_view value) {
  auto url_type = button.find("urlType");
  if (url_type == button.end() || !url_type->is_string()) {
    return classify_meta_button_url(value) || dynamic_url_is_valid(value);
  }
  const auto& kind = url_type->get_ref<const std::string&>();
  if (kind == "static") return classify_meta_button_url(value);
  if (kind == "dynamic") return dynamic_url_is_valid(value);
  return false;
}

// The text is checked before the type. A value of only spaces trims to empty, so it fails wherever
// a value is required.
bool button_is_valid(const json::Value& button) {
  const std::string_view type = type_of(button);
  const std::size_t most_text = type == "voice_call" ? kMaxVoiceCallText : kMaxButtonText;
  if (!length_between(trimmed_member(button, "text"), 1, most_text)) return false;
  if (!is_one_of(kButtonTypes, type)) return false;
  const std::string value = trimmed_member(button, "value");
  if (type == "quick_reply" || type == "phone_number") return !value.empty();
  if (type == "copy_code") return length_between(value, 1, kMaxCopyCode);
  // A voice_call value may be empty (0 to 512 characters), but its ttlMinutes must pass when
  // present.
  if (type == "voice_call") return ttl_is_valid(button) && length_between(value, 0, kMaxVoiceCallValue);
  if (type == "flow") return length_between(value, 1, kMaxFlowValue) && flow_data_is_object(button);
  // Only "url" reaches this line, since every other accepted type returned above.
  return url_is_valid(button, value);
}

}  // namespace

// Differs from the campaign default only in parameterFormat, "named" instead of "numbered"; the
// header carries no parameter member.
json::Value default_template_meta_config() {
  return json::Value{
      {"parameterFormat", "named"},
      {"bodyParameters", json::Value::array()},
      {"header",
       {{"type", "none"}, {"text", ""}, {"latitude", ""}, {"longitude", ""}, {"locationName", ""}, {"locationAddress", ""}}},
      {"footer", ""},
      {"buttons", json::Value::array()},
  };
}

Status check_template_meta_config(const json::Value& config) {
  if (!config.is_object()) return fail(AppError::validation(std::string(kInvalidMetaButtons)));
  auto buttons = config.find("buttons");
  if (buttons == config.end() || !buttons->is_array()) {
    return fail(AppError::validation(std::string(kInvalidMetaButtons)));
  }
  const std::string* format = string_member(config, "parameterFormat");
  if (!format || (*format != "named" && *format != "numbered")) return invalid();
  if (!header_is_valid(config)) return invalid();
  // The total is checked before counts and grouping, so twelve buttons fail here whatever their
  // types.
  if (buttons->size() > kMaxButtons) return invalid();
  if (!counts_are_valid(*buttons)) return invalid();
  if (!quick_replies_are_grouped(*buttons)) return invalid();
  for (const json::Value& button : *buttons) {
    if (!button_is_valid(button)) return invalid();
  }
  return {};
}

}  // namespace lumapost::templates
