// HttpsClient: blocking HTTPS requests over libcurl, with certificate verification always on,
// no redirects followed, a connect limit, an idle limit on every wait for the answer, and a
// bounded answer body.
//
// Connections are kept alive: a finished request leaves its connection handle (with its open
// connection and TLS session) in a small pool, and the next request takes it, so a run of
// requests to one host pays for one TCP and TLS handshake instead of one per request. A request
// never resends a body on its own: where curl would replay a text body on a fresh connection
// because a kept-alive one closed before any answer byte, the request fails as kSendFailed, since
// the peer may have acted on the first copy.
//
// Thread-safety: one shared instance may serve many threads at once; each request holds a handle
// of its own for its whole length (taken from the pool under a mutex, or made when none is idle)
// and blocks only its caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "infrastructure/http/file_source.h"

namespace lumapost {

enum class HttpMethod : std::uint8_t { kGet, kPost, kDelete };

// `sensitive` headers (credentials) are wiped from memory once the request ends.
struct HttpHeader {
  std::string name;
  std::string value;
  bool sensitive = false;
};

struct TextBody {
  std::string content_type;
  std::string data;
};

// Exactly `length` bytes streamed from `file`, sent with a Content-Length.
struct StreamBody {
  std::string content_type;
  FileSource* file = nullptr;
  std::int64_t length = 0;
};

struct MultipartTextPart {
  std::string name;
  std::string value;
};

struct MultipartFilePart {
  std::string name;
  std::string file_name;
  std::string content_type;
  FileSource* file = nullptr;
  std::int64_t length = 0;
};

struct MultipartBody {
  std::vector<std::variant<MultipartTextPart, MultipartFilePart>> parts;
};

// No body (GET, DELETE, or a POST with an empty body).
struct NoBody {};

struct HttpRequest {
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  std::vector<HttpHeader> headers;
  std::variant<NoBody, TextBody, StreamBody, MultipartBody> body;
};

// An answer that arrived, whatever its status; `body` holds at most the client's body limit.
struct HttpResponse {
  int status = 0;
  std::string body;
};

enum class HttpFailure : std::uint8_t {
  kRefused,        // not sent: a scheme other than https, or a header that is not well formed
  kTimedOut,       // no status and headers within the limits
  kConnectFailed,  // name resolution, TCP connect or TLS handshake (certificate check included)
  kSendFailed,     // the connection broke before the answer's headers, or the body could not be sent
  kBodyTooLarge,   // declared or read body over the limit; the rest is not read
  kBodyReadFailed, // headers arrived, then reading the body failed or stalled
};

struct HttpsClientSettings {
  // Time allowed to establish the connection, TLS handshake included.
  std::chrono::milliseconds connect_timeout{10'000};
  // Longest wait for the answer's headers and for each further piece of its body.
  std::chrono::milliseconds request_timeout{20'000};
  std::string user_agent;
  // Largest body accepted; at most one byte more is read to see that a body is over it.
  std::size_t max_body_bytes = 1'048'576;
#ifdef LUMAPOST_TEST_HOOKS
  // A PEM file of extra trusted authorities, for test peers; empty uses the system's roots.
  std::string ca_file_for_testing;
#endif
};

class HttpsClient {
 public:
  // The client, or a text naming why TLS could not be set up.
  [[nodiscard]] static std::expected<std::shared_ptr<HttpsClient>, std::string> create(HttpsClientSettings settings);

  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  // Sends the request once; never retries.
  [[nodiscard]] std::expected<HttpResponse, HttpFailure> send(const HttpRequest& request) const;

  const HttpsClientSettings& settings() const { return settings_; }

 private:
  class HandlePool;
  HttpsClient(HttpsClientSettings settings, std::unique_ptr<HandlePool> pool);
  HttpsClientSettings settings_;
  std::unique_ptr<HandlePool> pool_;
};

// True when `value` may be sent as a header value: no control byte (0x00-0x1F, 0x7F).
bool is_safe_header_value(std::string_view value);

}  // namespace lumapost
