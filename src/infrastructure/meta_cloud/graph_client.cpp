/*
 * Wraps Graph API calls. `resolve` turns a path into a URL under the fixed base, and `send` adds
 * the bearer token and then wipes each sensitive header value after the answer.
 * `successful_graph_body` turns an answer into its body or an `AppError`.
 */
#include "infrastructure/meta_cloud/graph_client.h"

#include <sodium.h>

namespace lumapost::meta {

Result<Url> GraphClient::resolve(std::string_view path, std::string_view invalid_text) const {
  auto url = base_.resolve(path);
  if (!url) return fail(AppError::internal(std::string(invalid_text)));
  return std::move(*url);
}

std::expected<HttpResponse, HttpFailure> GraphClient::send(HttpMethod method, const Url& url, std::string_view token,
                                                           HttpBody body, std::vector<HttpHeader> extra_headers) const {
  HttpRequest request;
  request.method = method;
  request.url = url.text();
  request.body = std::move(body);
  request.headers.push_back(HttpHeader{"Authorization", "Bearer " + std::string(token), true});
  for (auto& h : extra_headers) request.headers.push_back(std::move(h));
  auto answer = http_->send(request);
  // This covers extra headers marked sensitive as well as the token header.
  for (auto& h : request.headers) {
    if (h.sensitive) sodium_memzero(h.value.data(), h.value.size());
  }
  return answer;
}

Result<std::string> successful_graph_body(std::expected<HttpResponse, HttpFailure> answer) {
  if (!answer) return fail(map_meta_transport_failure(answer.error()));
  if (answer->status < 200 || answer->status > 299) {
    std::optional<MetaApiError> error;
    // If the body is not a readable error envelope, `error` stays empty and the mapping relies on
    // the status alone.
    if (auto envelope = read_graph_body<MetaErrorEnvelope>(answer->body)) error = std::move(envelope->error);
    return fail(map_meta_graph_error(answer->status, error));
  }
  return std::move(answer->body);
}

}  // namespace lumapost::meta
