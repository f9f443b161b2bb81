/*
 * Converts Preferences to and from JSON through one table of member pointers, so reading and
 * writing share the member names and their order. Reading starts from the defaults and overwrites
 * each listed member that is present with the right JSON type. Writing emits every listed member
 * into an insertion-ordered object.
 */
#include "application/preferences/preferences_json.h"

#include <array>

#include <nlohmann/json.hpp>

#include "infrastructure/json/json_reader.h"

namespace lumapost {
namespace {


// One row per member, in stored order: exactly one of `text` and `flag` is set.
struct Member {
  // The non-null pointer picks the branch in both loops: a text row requires a JSON string and a
  // flag row requires a JSON boolean.
  const char* name;
  std::string Preferences::*text;
  bool Preferences::*flag;
};
constexpr std::array<Member, 9> kMembers = {{
    {"locale", &Preferences::locale, nullptr},
    {"theme", &Preferences::theme, nullptr},
    {"currency", &Preferences::currency, nullptr},
    {"notifications", nullptr, &Preferences::notifications},
    {"unknownConsentPolicy", &Preferences::unknown_consent_policy, nullptr},
    {"dateFormat", &Preferences::date_format, nullptr},
    {"attachmentDownloadPolicy", &Preferences::attachment_download_policy, nullptr},
    {"launchAtStartup", nullptr, &Preferences::launch_at_startup},
    {"closeBehavior", &Preferences::close_behavior, nullptr},
}};

// Builds a message such as "invalid type: number, expected a string for field `locale`" from the
// JSON value's own type name.
std::string invalid_type(const nlohmann::json& value, const char* expected, const char* name) {
  return std::string("invalid type: ") + value.type_name() + ", expected " + expected + " for field `" + name + "`";
}

}  // namespace

std::expected<Preferences, std::string> read_preferences_value(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::unexpected(std::string("invalid type: ") + value.type_name() + ", expected a preferences object");
  }
  Preferences preferences = default_preferences();
  for (const Member& member : kMembers) {
    auto it = value.find(member.name);
    // An absent member keeps its default. Names outside the table are never looked up, so unknown
    // members are ignored.
    if (it == value.end()) continue;
    if (member.text != nullptr) {
      // The first member of the wrong type ends the read, and later members are not examined.
      if (!it->is_string()) return std::unexpected(invalid_type(*it, "a string", member.name));
      preferences.*member.text = it->get<std::string>();
    } else {
      if (!it->is_boolean()) return std::unexpected(invalid_type(*it, "a boolean", member.name));
      preferences.*member.flag = it->get<bool>();
    }
  }
  return preferences;
}

std::expected<Preferences, std::string> read_preferences(std::string_view json_text) {
  // The text is parsed by json::read_stored_json and its error is returned unchanged. Only a
  // parsed value reaches the member checks.
  auto value = json::read_stored_json(json_text);
  if (!value) return std::unexpected(std::move(value).error());
  return read_preferences_value(*value);
}

std::string preferences_json(const Preferences& preferences) {
  // ordered_json keeps insertion order, so the output follows the table rather than sorted key
  // order.
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  for (const Member& member : kMembers) {
    if (member.text != nullptr) {
      document[member.name] = preferences.*member.text;
    } else {
      document[member.name] = preferences.*member.flag;
    }
  }
  // Replace, not throw, on invalid UTF-8: the texts come from parsed JSON or validated values.
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace lumapost
