// The column lists and joins of a consent record and a suppression entry, shared by the one-row
// loaders and the dashboard pages so both read the same shape. Only the consent module includes
// this file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lumapost::consent::internal {

// A constant statement made of two constant pieces, joined at compile time.
template <std::size_t N, std::size_t M>
struct JoinedSql {
  std::array<char, N + M - 1> text{};
  consteval JoinedSql(const char (&head)[N], const char (&tail)[M]) {
    for (std::size_t i = 0; i + 1 < N; ++i) text[i] = head[i];
    for (std::size_t i = 0; i < M; ++i) text[N - 1 + i] = tail[i];
  }
  constexpr std::string_view sql() const { return {text.data(), text.size() - 1}; }
};

// Columns in the member order of ConsentRecord.
inline constexpr char kConsentRecordSelect[] =
    "SELECT cr.id,cr.contact_id,c.display_name,cr.account_id,a.display_name,cr.normalized_destination,cr.state,"
    "cr.source,cr.recorded_at,cr.notes,json_extract(cr.provenance_json,'$.detail'),cr.actor_type "
    "FROM consent_records cr JOIN messaging_accounts a ON a.id=cr.account_id "
    "LEFT JOIN contacts c ON c.id=cr.contact_id";

// Columns in the member order of SuppressionEntry.
inline constexpr char kSuppressionEntrySelect[] =
    "SELECT se.id,se.contact_id,c.display_name,se.account_id,a.display_name,se.normalized_destination,se.reason,"
    "se.source,se.created_at,coalesce(se.updated_at,se.created_at),se.removed_at,"
    "(SELECT count(*) FROM suppression_reversals sr WHERE sr.suppression_id=se.id) "
    "FROM suppression_entries se JOIN messaging_accounts a ON a.id=se.account_id "
    "LEFT JOIN contacts c ON c.id=se.contact_id";

}  // namespace lumapost::consent::internal
