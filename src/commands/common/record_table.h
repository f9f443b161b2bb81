// LP_RECORD_TABLE: declares a record's field table beside its struct (see json/decode.h).
//   LP_RECORD_TABLE(PinInput, false, field<&PinInput::pin>("pin", kSecret))
// The rows are the record's members in declared order, which is also the array form's order. The
// table names the record as it is spelled (`PinInput`), which is the name the command table uses.
#pragma once

#include <type_traits>

#include "infrastructure/json/decode.h"

#define LP_RECORD_TABLE(Type, ObjectOnly, ...)                                                      \
  inline const ::lumapost::json::RecordTable<Type>& record_table(std::type_identity<Type>) {        \
    using namespace ::lumapost::json;                                                               \
    static constexpr FieldSpec<Type> kFields[] = {__VA_ARGS__};                                     \
    static constexpr RecordTable<Type> kTable{#Type, kFields, ObjectOnly};                           \
    return kTable;                                                                                  \
  }
