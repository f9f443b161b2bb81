// NamedRecord: a module's record under the name the command table gives it, so the application
// records stay free of command-layer names. It decodes exactly as the record it wraps.
//
// Thread-safety: plain values; decoding is stateless.
#pragma once

#include <string_view>

#include "infrastructure/json/decode.h"

namespace lumapost {

template <typename R, json::RecordName Name>
struct NamedRecord {
  static constexpr std::string_view kRecordName = Name.view();
  R value;
};

}  // namespace lumapost

namespace lumapost::json {

template <typename R, RecordName Name>
struct Decode<NamedRecord<R, Name>> {
  static DecodeStatus run(const Value& v, NamedRecord<R, Name>& out, bool secret) {
    return decode_value(v, out.value, secret);
  }
};

}  // namespace lumapost::json
