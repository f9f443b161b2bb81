// Out-of-line field tables: defines a record's `record_table` declared in a header, so that the
// table and the name the record goes by (its spelling, `CampaignFilters`) are written once.
//
//   // header:  const json::RecordTable<CampaignFilters>& record_table(std::type_identity<CampaignFilters>);
//   LP_DEFINE_RECORD_TABLE(CampaignFilters, field<&R::tag_ids>("tagIds", kDefaulted), ...)
//
// Inside the rows `R` names the record and the names of decode.h (`field`, `kDefaulted`) need no
// `json::`.
// LP_DEFINE_SHORT_RECORD_TABLE(Type, MinElements, rows...) lets the array form end after
// `MinElements` elements (see decode.h). Tables inline in a header use commands/common/record_table.h.
#pragma once

#include <type_traits>

#include "infrastructure/json/decode.h"

#define LP_DEFINE_RECORD_TABLE(Type, ...)                                            \
  const ::lumapost::json::RecordTable<Type>& record_table(std::type_identity<Type>) { \
    using R = Type;                                                                   \
    using namespace ::lumapost::json;                                                 \
    static constexpr FieldSpec<R> kFields[] = {__VA_ARGS__};                          \
    static constexpr RecordTable<R> kTable{#Type, kFields};                           \
    return kTable;                                                                    \
  }

#define LP_DEFINE_SHORT_RECORD_TABLE(Type, MinElements, ...)                         \
  const ::lumapost::json::RecordTable<Type>& record_table(std::type_identity<Type>) { \
    using R = Type;                                                                   \
    using namespace ::lumapost::json;                                                 \
    static constexpr FieldSpec<R> kFields[] = {__VA_ARGS__};                          \
    static constexpr RecordTable<R> kTable{#Type, kFields, false, MinElements};       \
    return kTable;                                                                    \
  }
