/*
 * Turns Graph failures into `AppError` values. Transport failures map by kind. HTTP answers are
 * checked by error code for token and rate-limit cases first, then by status, then by a few
 * specific codes; everything else becomes a rejection that carries cleaned diagnostic fields.
 */
#include "infrastructure/meta_cloud/graph_errors.h"

#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {
namespace {

constexpr const char* kTokenRefused = "Meta rejected the token or its WhatsApp permissions";
constexpr const char* kRateLimited = "Meta rate-limited the request";

std::string rejection_detail(const std::optional<MetaApiError>& error) {
  std::string detail = "META_REQUEST_REJECTED";
  if (!error) return detail;
  // Fields are joined with " | "; cleaned text has its pipes replaced, so it cannot add separators
  // of its own.
  if (error->code) detail += " | code=" + std::to_string(*error->code);
  if (error->error_subcode) detail += " | subcode=" + std::to_string(*error->error_subcode);
  if (error->error_data && error->error_data->details) {
    std::string details = clean_meta_diagnostic_text(*error->error_data->details, kDetailsLimit);
    if (!details.empty()) detail += " | details=" + details;
  }
  if (error->fbtrace_id) {
    std::string trace = clean_meta_diagnostic_text(*error->fbtrace_id, kTraceLimit);
    if (!trace.empty()) detail += " | trace=" + trace;
  }
  return detail;
}

}  // namespace

AppError map_meta_graph_error(int status, const std::optional<MetaApiError>& error) {
  std::optional<std::int64_t> code = error ? error->code : std::nullopt;
  // Codes are checked before status, so a 400 answer carrying one of these codes still maps to
  // token or rate-limit errors.
  if (code == 190) return AppError::authentication_required(kTokenRefused);
  if (code == 4 || code == 80007 || code == 130429 || code == 131048) return AppError::rate_limited(kRateLimited);
  if (status == 401 || status == 403) return AppError::authentication_required(kTokenRefused);
  if (status == 429) return AppError::rate_limited(kRateLimited);
  // Status rules win over the codes below, so a 503 with code 131026 reports Meta as unavailable
  // rather than undeliverable.
  if (status >= 500 && status <= 599) return AppError::network("Meta is temporarily unavailable");
  if (code == 131026) return AppError::transport_unavailable("META_MESSAGE_UNDELIVERABLE");
  if (code == 131030) return AppError::transport_unavailable("META_RECIPIENT_NOT_ALLOWED");
  if (code == 131047) return AppError::transport_unavailable("META_SERVICE_WINDOW_CLOSED");
  return AppError::transport_unavailable(rejection_detail(error));
}

AppError map_meta_transport_failure(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::kTimedOut:
    case HttpFailure::kConnectFailed:
      return AppError::network("the Meta Graph request did not complete");
    case HttpFailure::kBodyTooLarge:
      return AppError::transport_unavailable("META_RESPONSE_TOO_LARGE");
    case HttpFailure::kBodyReadFailed:
      return AppError::network("the Meta Graph response could not be read");
    case HttpFailure::kRefused:
    case HttpFailure::kSendFailed:
      break;
  }
  return AppError::network("the Meta Graph request failed");
}

std::string clean_meta_diagnostic_text(std::string_view text, std::size_t limit) {
  std::string kept;
  std::size_t count = 0;
  std::size_t at = 0;
  // Takes one code point at a time. Pieces with control characters are dropped and do not count
  // toward `limit`, and trimming after the cut can leave fewer than `limit` kept.
  while (at < text.size() && count < limit) {
    std::string_view piece = first_code_points(text.substr(at), 1);
    at += piece.size();
    if (has_control_character(piece)) continue;
    kept += piece == "|" ? std::string_view(";") : piece;
    ++count;
  }
  return std::string(trim_unicode(kept));
}

// Requires a leading 'v' and a dot, then checks the parts on either side with `is_ascii_digits`;
// "v21" fails before any digit check.
Status validate_graph_api_version(std::string_view version) {
  auto invalid = [] { return fail(AppError::validation("the Graph API version must use the vNN.N format")); };
  if (!version.starts_with('v')) return invalid();
  std::string_view rest = version.substr(1);
  auto dot = rest.find('.');
  if (dot == std::string_view::npos) return invalid();
  if (!is_ascii_digits(rest.substr(0, dot), 1, 3) || !is_ascii_digits(rest.substr(dot + 1), 1, 2)) return invalid();
  return {};
}

}  // namespace lumapost::meta
