#include "application/preferences/preferences_json.h"

#include <array>
#include <set>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumapost {
namespace {

using nlohmann::json;

// One row per member, in stored order: exactly one of `text` and `flag` is set.
struct Member {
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

// Thrown from the parser callback to stop at a repeated member; caught in this file only.
struct DuplicateMember : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string invalid_type(const json& value, const char* expected, const char* name) {
  return std::string("invalid type: ") + value.type_name() + ", expected " + expected + " for field `" + name + "`";
}

}  // namespace

std::expected<Preferences, std::string> read_preferences_value(const json& value) {
  if (!value.is_object()) {
    return std::unexpected(std::string("invalid type: ") + value.type_name() + ", expected a preferences object");
  }
  Preferences preferences = default_preferences();
  for (const Member& member : kMembers) {
    auto it = value.find(member.name);
    if (it == value.end()) continue;
    if (member.text != nullptr) {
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
  // One set of member names per open object, innermost last.
  std::vector<std::set<std::string>> open_objects;
  auto reject_duplicates = [&open_objects](int /*depth*/, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == json::parse_event_t::key) {
      const auto& name = parsed.get_ref<const std::string&>();
      if (!open_objects.back().insert(name).second) throw DuplicateMember("duplicate field `" + name + "`");
    }
    return true;
  };
  try {
    const json value = json::parse(json_text.begin(), json_text.end(), reject_duplicates);
    return read_preferences_value(value);
  } catch (const DuplicateMember& duplicate) {
    return std::unexpected(duplicate.what());
  } catch (const json::exception& error) {
    return std::unexpected(error.what());
  }
}

std::string preferences_json(const Preferences& preferences) {
  nlohmann::ordered_json document = nlohmann::ordered_json::object();
  for (const Member& member : kMembers) {
    if (member.text != nullptr) {
      document[member.name] = preferences.*member.text;
    } else {
      document[member.name] = preferences.*member.flag;
    }
  }
  // Replace, not throw, on invalid UTF-8: the texts come from parsed JSON or validated values.
  return document.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace lumapost
