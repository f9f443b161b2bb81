/*
 * Parses JSON through a SAX builder that keeps the last of repeated keys but adds a marker key
 * beside it. It then exposes records by position through RecordFields and typed readers.
 * RecordFields holds pointers into the parsed value, so that value must outlive it. A record
 * refuses an object only when one of its named keys carries the marker. remove_repeat_marks strips
 * the markers from a value used as it is, and wipe_json_strings zeroes secrets.
 */
#include "infrastructure/meta_cloud/strict_json.h"

#include <sodium.h>

#include <limits>

namespace lumapost::meta {
namespace {

using json = nlohmann::json;

// Marks a key that an object carried more than once. A wire key spelling the same bytes can only
// make a record fail, never pass.
constexpr std::string_view kRepeatedMark = "\x01repeated\x01";

// Prefixing keeps the mark a separate key of the same object, so "id" and its mark coexist.
std::string repeated_key(std::string_view key) { return std::string(kRepeatedMark) + std::string(key); }

// Builds the document like nlohmann's own DOM parser, but records repeated keys instead of
// letting the last one win silently.
class StrictBuilder final : public nlohmann::json_sax<json> {
 public:
  json take() { return std::move(root_); }

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool v) override { return put(json(v)); }
  bool number_integer(number_integer_t v) override { return put(json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(json(v)); }
  bool string(string_t& v) override { return put(json(std::move(v))); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(json::object()); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    json& top = *stack_.back();
    // The last occurrence wins, as in a plain parse; the mark lets a record refuse the object.
    if (top.contains(k)) top[repeated_key(k)] = true;
    // nlohmann objects are maps, so this slot pointer stays valid while later keys are inserted.
    pending_ = &top[k];
    return true;
  }
  // Returning false makes sax_parse return false, which parse_strict_json turns into nullopt.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Puts a value where the parse stands: as the root when no container is open, appended to an
  // open array, or into the slot the last key created, and returns its address so open can push
  // it.
  json* place(json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      // This element pointer stays valid because the array gets no further element until this
      // child is closed.
      return &top.back();
    }
    *pending_ = std::move(v);
    return pending_;
  }
  bool put(json v) {
    place(std::move(v));
    return true;
  }
  bool open(json v) {
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  json root_;
  std::vector<json*> stack_;
  json* pending_ = nullptr;
};

}  // namespace

std::optional<json> parse_strict_json(std::string_view text) {
  StrictBuilder builder;
  try {
    // Strict mode refuses anything but white space after the value.
    if (!json::sax_parse(text, &builder, json::input_format_t::json, true)) return std::nullopt;
  } catch (const std::exception&) {
    // Any exception from parsing also yields nullopt.
    return std::nullopt;
  }
  return builder.take();
}

std::optional<RecordFields> RecordFields::open(const json& value, std::initializer_list<std::string_view> names) {
  RecordFields fields;
  fields.slots_.reserve(names.size());
  if (value.is_array()) {
    // Array form: the element count must match the field count exactly, and null elements read as
    // absent.
    if (value.size() != names.size()) return std::nullopt;
    for (const auto& element : value) fields.slots_.push_back(element.is_null() ? nullptr : &element);
    return fields;
  }
  if (!value.is_object()) return std::nullopt;
  for (std::string_view name : names) {
    // Only named keys are checked for marks, so a repeat of a key no record reads still opens.
    if (value.contains(repeated_key(name))) return std::nullopt;
    auto it = value.find(name);
    fields.slots_.push_back(it == value.end() || it->is_null() ? nullptr : &*it);
  }
  return fields;
}

bool read_required(const RecordFields& f, std::size_t i, std::string& out) {
  const json* v = f.get(i);
  if (v == nullptr || !v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool read_optional(const RecordFields& f, std::size_t i, std::optional<std::string>& out) {
  const json* v = f.get(i);
  if (v == nullptr) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool read_optional(const RecordFields& f, std::size_t i, std::optional<std::int64_t>& out) {
  const json* v = f.get(i);
  if (v == nullptr) return true;
  // nlohmann reports unsigned numbers as integers too, hence the second test; unsigned values up
  // to INT64_MAX are accepted, so 9223372036854775808 fails, as does any float.
  if (v->is_number_integer() && !v->is_number_unsigned()) {
    out = v->get<std::int64_t>();
    return true;
  }
  if (v->is_number_unsigned() && v->get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
    out = static_cast<std::int64_t>(v->get<std::uint64_t>());
    return true;
  }
  return false;
}

bool read_required(const RecordFields& f, std::size_t i, bool& out) {
  const json* v = f.get(i);
  if (v == nullptr || !v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

void remove_repeat_marks(json& value) {
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end();) {
      if (std::string_view(it.key()).starts_with(kRepeatedMark)) {
        // erase returns the next element, so the loop advances without skipping one.
        it = value.erase(it);
      } else {
        remove_repeat_marks(*it);
        ++it;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) remove_repeat_marks(element);
  }
}

void wipe_json_strings(json& value) {
  if (value.is_string()) {
    auto& s = value.get_ref<std::string&>();
    sodium_memzero(s.data(), s.size());
  } else if (value.is_structured()) {
    // Iterating an object visits its values, so string values are zeroed at any depth.
    for (auto& element : value) wipe_json_strings(element);
  }
}

}  // namespace lumapost::meta
