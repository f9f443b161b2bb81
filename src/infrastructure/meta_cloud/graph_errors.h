// How Graph answers and failures become AppErrors: the mapping table of Graph codes and HTTP
// statuses, the classification of requests that got no answer, the cleaning of diagnostic
// texts, and the check of an account's Graph API version.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/http/https_client.h"
#include "infrastructure/meta_cloud/graph_records.h"

namespace lumapost::meta {

inline constexpr std::size_t kGraphBodyLimit = 1'048'576;
inline constexpr std::size_t kDetailsLimit = 240;
inline constexpr std::size_t kTraceLimit = 80;

// The error for an answer whose status lies outside 200-299; `error` is the Graph error when
// the body could be read as one.
AppError map_meta_graph_error(int status, const std::optional<MetaApiError>& error);

// The error for a failure of the HTTPS layer: always NETWORK_ERROR, except for the body failures,
// which keep their own codes ("META_RESPONSE_TOO_LARGE", "the Meta Graph response could not be
// read").
AppError map_meta_transport_failure(HttpFailure failure);

// Control characters dropped, '|' turned into ';', cut at `limit` code points, then trimmed.
std::string clean_meta_diagnostic_text(std::string_view text, std::size_t limit);

// 'v', 1-3 digits, '.', 1-2 digits; else VALIDATION_ERROR "the Graph API version must use the
// vNN.N format".
[[nodiscard]] Status validate_graph_api_version(std::string_view version);

}  // namespace lumapost::meta
