// Writing command results: `write_json(JsonWriter&, const T&)` for every result type. Records
// declare their own overload beside their struct (found by argument lookup) and write their
// members in declared order, every member present (null for an absent optional value).
//
//   void write_json(json::JsonWriter& w, const FileSaveResult& r) {
//     w.begin_object().key("fileName").value(r.file_name)...end_object();
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_env.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost {

inline void write_json(json::JsonWriter& w, JsonNull) { w.null(); }
inline void write_json(json::JsonWriter& w, const std::string& text) { w.value(text); }
inline void write_json(json::JsonWriter& w, bool flag) { w.value(flag); }
inline void write_json(json::JsonWriter& w, std::int64_t number) { w.value(number); }
inline void write_json(json::JsonWriter& w, std::uint64_t number) { w.value(number); }
inline void write_json(json::JsonWriter& w, std::uint32_t number) { w.value(number); }

template <typename T>
void write_json(json::JsonWriter& w, const std::optional<T>& maybe) {
  if (maybe) {
    write_json(w, *maybe);
  } else {
    w.null();
  }
}

template <typename T>
void write_json(json::JsonWriter& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& item : items) write_json(w, item);
  w.end_array();
}

// One record as the channel's JSON text.
template <typename T>
std::string to_json_text(const T& value) {
  json::JsonWriter w;
  write_json(w, value);
  return std::move(w).take();
}

}  // namespace lumapost
