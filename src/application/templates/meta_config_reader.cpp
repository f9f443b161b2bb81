/*
 * Reads a MetaTemplateConfig through a pull reader, from stored text or from a parsed tree, using
 * one generic read_struct. Each Shape specialization supplies its member count, a name-to-index
 * look-up and a per-index reader. read_struct walks an object by name or an array by position and
 * passes each member to Shape::read. Shape::read goes on to read_text, read_list or
 * read_optional_struct, which return to read_struct for nested types. The two entry points differ
 * only in the reader and in the text reader's finish check and position suffix.
 */
#include "application/templates/meta_config_reader.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/json/decode.h"

// One reader, written once over the pull-reader calls, serves stored text and parsed
// arguments; only the reader underneath differs.
namespace lumapost::templates {
namespace {

using json::DecodeStatus;
using json::ValueKind;

template <class T>
struct Shape;  // per type: its expectation, member count, member look-up and member readers

// Declared here because read_list and read_optional_struct call it before its definition.
template <class T, class R>
DecodeStatus read_struct(R& r, T& out);

// The value at hand as a scalar: `json::decode_value` then judges its kind and range exactly
// as for any other argument. Arrays and objects come back empty, enough to name them.
template <class R>
std::expected<json::Value, std::string> take(R& r) {
  return r.read_scalar();
}

template <class R>
DecodeStatus read_text(R& r, std::string& out) {
  LP_TRY(json::Value value, take(r));
  return json::decode_value(value, out);
}

template <class R>
DecodeStatus read_optional_text(R& r, std::optional<std::string>& out) {
  LP_TRY(json::Value value, take(r));
  return json::decode_value(value, out);
}

template <class R>
DecodeStatus read_optional_count(R& r, std::optional<std::uint32_t>& out) {
  LP_TRY(json::Value value, take(r));
  return json::decode_value(value, out);
}

template <class R>
DecodeStatus wrong_kind(R& r, std::string_view expectation) {
  LP_TRY(json::Value found, take(r));
  // The value is taken first, so the error can name the kind that was actually found.
  return json::invalid_type(found, expectation, false);
}

template <class T, class R>
DecodeStatus read_list(R& r, std::vector<T>& out) {
  // peek leaves the value in place, so a non-array is still there for wrong_kind to read and name.
  LP_TRY(ValueKind kind, r.peek());
  if (kind != ValueKind::kArray) return wrong_kind(r, "a sequence");
  LP_TRY_STATUS(r.begin_array());
  std::vector<T> items;
  for (;;) {
    LP_TRY(bool more, r.next_element());
    if (!more) break;
    T item;
    LP_TRY_STATUS(read_struct(r, item));
    items.push_back(std::move(item));
  }
  // Items build up in a local vector and replace out only after the whole array reads, so a
  // failure leaves out unchanged.
  out = std::move(items);
  return {};
}

template <class T, class R>
DecodeStatus read_optional_struct(R& r, std::optional<T>& out) {
  LP_TRY(ValueKind kind, r.peek());
  // A null is consumed and clears the member; any other value must read as the struct, which
  // refuses scalars with its own expectation.
  if (kind == ValueKind::kNull) {
    LP_TRY_STATUS(take(r));
    out.reset();
    return {};
  }
  T value;
  LP_TRY_STATUS(read_struct(r, value));
  out = std::move(value);
  return {};
}

// field_named casts a table index to the enumeration, so this cast recovers the same index, used
// both as the bit in read_struct's met set and as the case in Shape::read.
template <class Field>
std::optional<std::size_t> index_of(std::optional<Field> field) {
  if (!field) return std::nullopt;
  return static_cast<std::size_t>(*field);
}

template <>
struct Shape<MetaTemplateParameterMapping> {
  static constexpr std::string_view kExpectation = "struct MetaTemplateParameterMapping";
  static constexpr std::size_t kMembers = 2;
  static std::optional<std::size_t> member(std::string_view name) {
    if (name == "key") return 0;
    if (name == "value") return 1;
    return std::nullopt;
  }
  template <class R>
  static DecodeStatus read(R& r, MetaTemplateParameterMapping& m, std::size_t index) {
    // Any index other than 0 reads value; read_struct passes only 0 or 1, because kMembers is 2.
    return read_text(r, index == 0 ? m.key : m.value);
  }
};

template <>
struct Shape<MetaTemplateHeaderConfig> {
  static constexpr std::string_view kExpectation = "struct MetaTemplateHeaderConfig";
  // kMembers sizes the met bitset and bounds array reading, so it must equal the number of names
  // in the matching table.
  static constexpr std::size_t kMembers = 7;
  static std::optional<std::size_t> member(std::string_view name) { return index_of(meta_header_config_field(name)); }
  template <class R>
  static DecodeStatus read(R& r, MetaTemplateHeaderConfig& h, std::size_t index) {
    switch (static_cast<MetaHeaderConfigField>(index)) {
      case MetaHeaderConfigField::kType: return read_text(r, h.type);
      case MetaHeaderConfigField::kText: return read_text(r, h.text);
      case MetaHeaderConfigField::kParameter: return read_optional_struct(r, h.parameter);
      case MetaHeaderConfigField::kLatitude: return read_text(r, h.latitude);
      case MetaHeaderConfigField::kLongitude: return read_text(r, h.longitude);
      case MetaHeaderConfigField::kLocationName: return read_text(r, h.location_name);
      case MetaHeaderConfigField::kLocationAddress: return read_text(r, h.location_address);
    }
    // Reached only for an index outside the enumeration, which neither member nor the array bound
    // produces.
    return {};
  }
};

template <>
struct Shape<MetaTemplateButtonConfig> {
  static constexpr std::string_view kExpectation = "struct MetaTemplateButtonConfig";
  static constexpr std::size_t kMembers = 6;
  static std::optional<std::size_t> member(std::string_view name) { return index_of(meta_button_config_field(name)); }
  template <class R>
  static DecodeStatus read(R& r, MetaTemplateButtonConfig& b, std::size_t index) {
    switch (static_cast<MetaButtonConfigField>(index)) {
      case MetaButtonConfigField::kType: return read_text(r, b.type);
      case MetaButtonConfigField::kText: return read_text(r, b.text);
      case MetaButtonConfigField::kValue: return read_text(r, b.value);
      case MetaButtonConfigField::kUrlType: return read_optional_text(r, b.url_type);
      case MetaButtonConfigField::kTtlMinutes: return read_optional_count(r, b.ttl_minutes);
      case MetaButtonConfigField::kFlowActionData: return read_text(r, b.flow_action_data);
    }
    return {};
  }
};

template <>
struct Shape<MetaTemplateConfig> {
  static constexpr std::string_view kExpectation = "struct MetaTemplateConfig";
  static constexpr std::size_t kMembers = 5;
  static std::optional<std::size_t> member(std::string_view name) { return index_of(meta_template_config_field(name)); }
  template <class R>
  static DecodeStatus read(R& r, MetaTemplateConfig& c, std::size_t index) {
    switch (static_cast<MetaTemplateConfigField>(index)) {
      case MetaTemplateConfigField::kParameterFormat: return read_text(r, c.parameter_format);
      case MetaTemplateConfigField::kBodyParameters: return read_list(r, c.body_parameters);
      case MetaTemplateConfigField::kHeader: return read_struct(r, c.header);
      case MetaTemplateConfigField::kFooter: return read_text(r, c.footer);
      case MetaTemplateConfigField::kButtons: return read_list(r, c.buttons);
    }
    return {};
  }
};

// Starts from the type's default, so every member not met keeps its default value.
template <class T, class R>
DecodeStatus read_struct(R& r, T& out) {
  using S = Shape<T>;
  LP_TRY(ValueKind kind, r.peek());
  T value{};
  if (kind == ValueKind::kObject) {
    LP_TRY_STATUS(r.begin_object());
    // met catches a name given twice: {"footer":"a","footer":"b"} fails at the second "footer"
    // instead of keeping either value.
    std::bitset<S::kMembers> met;
    std::string name;
    for (;;) {
      LP_TRY(bool more, r.next_member(name));
      if (!more) break;
      const std::optional<std::size_t> index = S::member(name);
      if (!index) {
        // An unknown member's value is skipped whole, nested arrays and objects included.
        LP_TRY_STATUS(r.skip_value());
        continue;
      }
      if (met.test(*index)) return json::duplicate_field(name);
      met.set(*index);
      LP_TRY_STATUS(S::read(r, value, *index));
    }
  } else if (kind == ValueKind::kArray) {
    LP_TRY_STATUS(r.begin_array());
    bool ended = false;
    // Elements are read by position up to kMembers. With a two-element array for the config,
    // parameterFormat and bodyParameters are read, the third next_element reports the end, and the
    // other three members keep their defaults.
    for (std::size_t index = 0; index < S::kMembers && !ended; ++index) {
      LP_TRY(bool more, r.next_element());
      ended = !more;
      if (more) LP_TRY_STATUS(S::read(r, value, index));
    }
    // When all kMembers elements were read without reaching the end, end_array must close the
    // array and fails on any element left over.
    if (!ended) LP_TRY_STATUS(r.end_array());
  } else {
    return wrong_kind(r, S::kExpectation);
  }
  // out changes only after the whole value has read.
  out = std::move(value);
  return {};
}

}  // namespace

MetaConfigRead parse_meta_template_config_json(std::string_view text) {
  json::TextPullReader reader(text);
  MetaTemplateConfig config;
  DecodeStatus status = read_struct(reader, config);
  // finish runs only after a successful read and checks that nothing but white space follows.
  if (status) status = reader.finish();
  // The position suffix is added only to errors from the text reader.
  if (!status) return std::unexpected(status.error() + reader.position_suffix());
  return config;
}

MetaConfigRead read_meta_template_config(const json::Value& value, ArgumentForm form) {
  json::TreePullReader reader(value, form);
  MetaTemplateConfig config;
  // The tree reader's error is returned as it is, with no finish step and no position.
  if (auto status = read_struct(reader, config); !status) return std::unexpected(status.error());
  return config;
}

}  // namespace lumapost::templates
