/*
 * Builds the Graph template creation request from the template editor's config JSON. After the
 * category and body are checked, parameterFormat selects named parameters (the default) or
 * numbered ones, and that choice shapes every example block. Header, body, optional footer and
 * buttons are then appended as components in that order. Sample values come from
 * parameter_example_value, which keeps a real value and otherwise derives readable text from a
 * placeholder or mapping key. Members are read through text_of, so missing or non-text members act
 * as empty text, while unknown header or button types are refused.
 */
#include "infrastructure/meta_cloud/template_submission_payload.h"

#include "infrastructure/http/url.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {
namespace {

using json = nlohmann::json;

AppError invalid(const char* text) { return AppError::validation(text); }

// A member's text; absent or not text counts as empty.
std::string text_of(const json& object, const char* key) {
  // A config that is not an object also yields empty text.
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string trimmed_text_of(const json& object, const char* key) { return std::string(trim_unicode(text_of(object, key))); }

// "{{}}" counts as a placeholder with an empty name; "{{x" does not.
bool is_placeholder(std::string_view text) { return text.size() >= 4 && text.starts_with("{{") && text.ends_with("}}"); }

// param_name is the mapping's key; the example is its value, or text derived from the key when the
// value is blank or a placeholder.
json sample_entry(const json& mapping) {
  std::string key = text_of(mapping, "key");
  return json{{"example", parameter_example_value(text_of(mapping, "value"), key)}, {"param_name", key}};
}

// A missing or non-text type means no header. Text headers are trimmed to 1 to 60 code points and
// get an example only when a parameter object is present, shaped by named. Media headers carry the
// upload handle; without one only an edit passes. Location headers carry no example.
Result<json> header_component(const json& header, bool named, const std::optional<std::string>& handle, bool is_edit) {
  std::string type = header.contains("type") && header["type"].is_string() ? header["type"].get<std::string>() : "none";
  if (type == "none") return json();
  if (type == "text") {
    std::string text = trimmed_text_of(header, "text");
    std::size_t length = count_code_points(text);
    if (length < 1 || length > 60) return fail(invalid("Meta template text headers must contain 1 to 60 characters"));
    json component{{"type", "HEADER"}, {"format", "TEXT"}, {"text", text}};
    if (header.contains("parameter") && header["parameter"].is_object()) {
      const json& parameter = header["parameter"];
      component["example"] = named ? json{{"header_text_named_params", json::array({sample_entry(parameter)})}}
                                   : json{{"header_text", json::array({parameter_example_value(
                                              text_of(parameter, "value"), text_of(parameter, "key"))})}};
    }
    return component;
  }
  if (type == "image" || type == "video" || type == "document") {
    json component{{"type", "HEADER"}, {"format", ascii_uppercase(type)}};
    if (handle) {
      component["example"] = {{"header_handle", json::array({*handle})}};
    } else if (!is_edit) {
      return fail(invalid("a Meta media sample upload is required"));
    }
    return component;
  }
  if (type == "location") return json{{"type", "HEADER"}, {"format", "LOCATION"}};
  return fail(invalid("Meta template header type is unsupported"));
}

// The address falls back to the button's value when url is blank. Each {{1}} is replaced by
// "sample" before parsing so the braces cannot make a dynamic address fail, and a dynamic address
// must also end with {{1}}. Its example comes from the value, or is "url" when the value is blank.
Result<json> url_button(const json& button, const std::string& text, const std::string& value) {
  bool dynamic = text_of(button, "urlType") == "dynamic";
  std::string address = trimmed_text_of(button, "url");
  if (address.empty()) address = value;
  if (!Url::parse(dynamic ? url_with_sample_placeholder(address) : address)) {
    return fail(invalid("Meta template website buttons require a valid URL"));
  }
  if (dynamic && !address.ends_with("{{1}}")) return fail(invalid("dynamic Meta template URLs must end with {{1}}"));
  json out{{"type", "URL"}, {"text", text}, {"url", address}};
  if (dynamic) out["example"] = json::array({parameter_example_value(value, "url")});
  return out;
}

// The action defaults to NAVIGATE; any given text is upper-cased and not checked against a list.
// navigate_screen is sent only when non-blank.
Result<json> flow_button(const json& button, const std::string& text) {
  std::string flow_id = trimmed_text_of(button, "flowId");
  if (flow_id.empty()) return fail(invalid("Meta Flow buttons require a Flow ID"));
  std::string action = "NAVIGATE";
  if (button.contains("flowAction") && button["flowAction"].is_string()) {
    action = ascii_uppercase(button["flowAction"].get<std::string>());
  }
  json out{{"type", "FLOW"}, {"text", text}, {"flow_id", flow_id}, {"flow_action", action}};
  std::string screen = trimmed_text_of(button, "navigateScreen");
  if (!screen.empty()) out["navigate_screen"] = screen;
  return out;
}

}  // namespace

std::string config_header_type(const json& config) {
  if (!config.is_object() || !config.contains("header") || !config["header"].is_object()) return "none";
  const json& header = config["header"];
  return header.contains("type") && header["type"].is_string() ? header["type"].get<std::string>() : "none";
}

// Only the exact "{{1}}" is replaced, at every occurrence: "a/{{1}}/b/{{1}}" becomes
// "a/sample/b/sample", while "{{2}}" stays.
std::string url_with_sample_placeholder(std::string_view url) {
  std::string out;
  for (std::size_t at = 0; at < url.size();) {
    if (url.substr(at).starts_with("{{1}}")) {
      out += "sample";
      at += 5;
    } else {
      out += url[at++];
    }
  }
  return out;
}

// Value " Alice " gives "Alice", cut to 200 code points; a blank value with key "first_name" gives
// "first name"; "{{custom.order_id}}" gives "order id", every leading "custom." being removed;
// "{{}}" gives "Sample value". substr(2, size - 4) stays in range because a placeholder has at
// least 4 bytes.
std::string parameter_example_value(std::string_view value, std::string_view key) {
  std::string_view trimmed = trim_unicode(value);
  if (!trimmed.empty() && !is_placeholder(trimmed)) return std::string(first_code_points(trimmed, 200));
  std::string_view name = trimmed.empty() ? key : trimmed.substr(2, trimmed.size() - 4);
  while (name.starts_with("custom.")) name.remove_prefix(7);
  std::string out(name);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out.empty() ? "Sample value" : out;
}

// One object per mapping, in order, pairing param_name with its example.
json named_body_examples(const json& body_parameters) {
  json out = json::array();
  for (const auto& mapping : body_parameters) out.push_back(sample_entry(mapping));
  return out;
}

// Bare strings in mapping order; the caller nests them in one more array.
json positional_body_examples(const json& body_parameters) {
  json out = json::array();
  for (const auto& mapping : body_parameters) {
    out.push_back(parameter_example_value(text_of(mapping, "value"), text_of(mapping, "key")));
  }
  return out;
}

// " marketing " gives "MARKETING"; any other name fails.
Result<std::string> meta_template_category(std::string_view category) {
  std::string upper = ascii_uppercase(trim_unicode(category));
  if (upper != "UTILITY" && upper != "AUTHENTICATION" && upper != "MARKETING") {
    return fail(invalid("Meta template category must be Marketing, Utility, or Authentication"));
  }
  return upper;
}

// Text is required before the type is examined, so an unknown type with blank text reports missing
// text. Copy-code buttons alone need no text and send only an example. The phone number is passed
// on as given.
Result<json> build_template_button(const json& button) {
  std::string type = text_of(button, "type");
  std::string text = trimmed_text_of(button, "text");
  std::string value = trimmed_text_of(button, "value");
  if (text.empty() && type != "copy_code") return fail(invalid("Meta template button text is required"));
  if (type == "url") return url_button(button, text, value);
  if (type == "flow") return flow_button(button, text);
  if (type == "quick_reply") return json{{"type", "QUICK_REPLY"}, {"text", text}};
  if (type == "phone_number") return json{{"type", "PHONE_NUMBER"}, {"text", text}, {"phone_number", value}};
  if (type == "copy_code") return json{{"type", "COPY_CODE"}, {"example", parameter_example_value(value, "offer_code")}};
  if (type == "voice_call") return json{{"type", "VOICE_CALL"}, {"text", text}};
  return fail(invalid("Meta template button type is unsupported"));
}

Result<json> build_template_creation_payload(const TemplateSubmission& s, const std::optional<std::string>& handle) {
  const json& config = s.config;
  LP_TRY(std::string category, meta_template_category(s.category));
  // The body must be non-blank after trimming and at most 4,096 code points as given; it is sent
  // untrimmed.
  if (trim_unicode(s.body).empty() || count_code_points(s.body) > 4096) {
    return fail(invalid("Meta template body must contain 1 to 4096 characters"));
  }
  bool named = true;
  // Named stays the default when parameterFormat is absent or not text; text other than "named" or
  // "numbered" fails.
  if (config.is_object() && config.contains("parameterFormat") && config["parameterFormat"].is_string()) {
    std::string format = config["parameterFormat"].get<std::string>();
    if (format == "numbered") {
      named = false;
    } else if (format != "named") {
      return fail(invalid("Meta template variable type is invalid"));
    }
  }
  // bodyParameters, header and buttons must exist with the right JSON type even when empty; a
  // missing one fails rather than defaulting.
  if (!config.is_object() || !config.contains("bodyParameters") || !config["bodyParameters"].is_array()) {
    return fail(invalid("Meta template variable mappings are invalid"));
  }
  if (!config.contains("header") || !config["header"].is_object()) return fail(invalid("Meta template header is invalid"));
  json components = json::array();
  // A Meta template id marks an edit, which lets a media header go out without a handle.
  LP_TRY(json header, header_component(config["header"], named, handle, s.meta_template_id.has_value()));
  if (!header.is_null()) components.push_back(std::move(header));

  const json& mappings = config["bodyParameters"];
  json body{{"type", "BODY"}, {"text", s.body}};
  // With no mappings the body has no example; positional examples sit one array deeper than named
  // ones.
  if (!mappings.empty()) {
    body["example"] = named ? json{{"body_text_named_params", named_body_examples(mappings)}}
                            : json{{"body_text", json::array({positional_body_examples(mappings)})}};
  }
  components.push_back(std::move(body));

  std::string footer = trimmed_text_of(config, "footer");
  // The footer is counted after trimming; an over-long one fails and a blank one is omitted.
  if (count_code_points(footer) > 60) return fail(invalid("Meta template footers are limited to 60 characters"));
  if (!footer.empty()) components.push_back({{"type", "FOOTER"}, {"text", footer}});

  if (!config.contains("buttons") || !config["buttons"].is_array()) return fail(invalid("Meta template buttons are invalid"));
  if (!config["buttons"].empty()) {
    json buttons = json::array();
    for (const auto& entry : config["buttons"]) {
      LP_TRY(json button, build_template_button(entry));
      buttons.push_back(std::move(button));
    }
    components.push_back({{"type", "BUTTONS"}, {"buttons", std::move(buttons)}});
  }
  json request{{"name", s.name}, {"language", s.language}, {"category", category}, {"components", std::move(components)}};
  // Only named templates carry parameter_format.
  if (named) request["parameter_format"] = "NAMED";
  return request;
}

}  // namespace lumapost::meta
