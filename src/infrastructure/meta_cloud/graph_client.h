// GraphClient: forms and sends Graph requests (paths resolved against the built-in endpoint,
// the account's token as bearer credential) and reads answers into the expected record.
//
// Thread-safety: immutable after construction; shared by every caller at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/http/https_client.h"
#include "infrastructure/http/url.h"
#include "infrastructure/meta_cloud/graph_errors.h"
#include "infrastructure/meta_cloud/graph_records.h"

namespace lumapost::meta {

// The Graph API endpoint the program talks to; never taken from settings or from the user.
inline constexpr std::string_view kGraphBaseUrl = "https://graph.facebook.com/";
inline constexpr std::string_view kMetaUserAgent = "Lumapost/1.1.5";

using HttpBody = decltype(HttpRequest::body);

class GraphClient {
 public:
  GraphClient(Url base, std::shared_ptr<HttpsClient> http) : base_(std::move(base)), http_(std::move(http)) {}

  // `path` (beginning with the version) resolved against the endpoint; INTERNAL_ERROR
  // `invalid_text` when it does not resolve.
  [[nodiscard]] Result<Url> resolve(std::string_view path, std::string_view invalid_text) const;

  // Sends one request with the bearer token; never retried. The header copy of the token is
  // wiped when the call ends.
  std::expected<HttpResponse, HttpFailure> send(HttpMethod method, const Url& url, std::string_view token,
                                                HttpBody body = NoBody{},
                                                std::vector<HttpHeader> extra_headers = {}) const;

  // `send`, then `read_meta_response` as R.
  template <typename R>
  [[nodiscard]] Result<R> request(HttpMethod method, const Url& url, std::string_view token, HttpBody body = NoBody{},
                                  std::vector<HttpHeader> extra_headers = {}) const;

 private:
  Url base_;
  std::shared_ptr<HttpsClient> http_;
};

// The body of a 2xx answer, or the mapped failure: a failure without an answer, a body over the
// limit, an unreadable body, or a status outside 200-299 (its body read as a Graph error).
[[nodiscard]] Result<std::string> successful_graph_body(std::expected<HttpResponse, HttpFailure> answer);

// The record R of a 2xx answer; "META_RESPONSE_INVALID" when its body is not one.
template <typename R>
[[nodiscard]] Result<R> read_meta_response(std::expected<HttpResponse, HttpFailure> answer) {
  LP_TRY(std::string body, successful_graph_body(std::move(answer)));
  auto record = read_graph_body<R>(body);
  if (!record) return fail(AppError::transport_unavailable("META_RESPONSE_INVALID"));
  return std::move(*record);
}

template <typename R>
Result<R> GraphClient::request(HttpMethod method, const Url& url, std::string_view token, HttpBody body,
                               std::vector<HttpHeader> extra_headers) const {
  return read_meta_response<R>(send(method, url, token, std::move(body), std::move(extra_headers)));
}

// A JSON request body.
inline TextBody json_body(std::string text) { return TextBody{"application/json", std::move(text)}; }

}  // namespace lumapost::meta
