#include "app/headless/headless_server.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <future>
#include <limits>
#include <optional>

#include "app/headless/bounded_http_server.h"
#include "app/headless/session_token.h"
#include "app/shell/shell_config.h"
#include "app/ui_assets.h"
#include "commands/invoke.h"
#include "infrastructure/json/json_writer.h"
#include "platform/browser_downloads.h"

namespace lumapost {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr std::string_view kInvokePrefix = "/invoke/";
constexpr const char* kNoFraming = "; frame-ancestors 'none'";

// The Content-Length the request declares (0 without one; a malformed one reads as unlimited).
std::size_t declared_length(const httplib::Request& req) {
  if (!req.has_header("Content-Length")) return 0;
  const std::string text = req.get_header_value("Content-Length");
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (error != std::errc() || end != text.data() + text.size()) return std::numeric_limits<std::size_t>::max();
  return length;
}

void set_json_text(httplib::Response& res, std::string_view text) {
  std::string json;
  json::append_json_string(json, text);
  res.set_content(std::move(json), "application/json");
}

// The calls that carry the token: commands, and downloads, whose address alone must not be enough.
bool needs_token(const httplib::Request& req) {
  if (req.path.starts_with(kBrowserDownloadPath)) return true;
  return req.method == "POST" && req.path.starts_with(kInvokePrefix);
}

// The header value of a download's name; our own names need no escaping, anything else is replaced.
std::string attachment_header(std::string_view file_name) {
  std::string safe;
  for (const char c : file_name) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    safe.push_back(plain ? c : '_');
  }
  return "attachment; filename=\"" + safe + "\"";
}

std::string download_type(std::string_view file_name) {
  return file_name.ends_with(".csv") ? "text/csv; charset=utf-8" : "text/plain; charset=utf-8";
}

int reply_status(InvokeReply::Kind kind) {
  switch (kind) {
    case InvokeReply::Kind::kResult: return 200;
    case InvokeReply::Kind::kCommandError: return 422;
    case InvokeReply::Kind::kDispatchFailure: return 400;
  }
  return 500;
}

}  // namespace

int check_headless_access(std::string_view host, std::string_view origin, std::uint16_t port) {
  const std::string authority = std::string(kLoopback) + ":" + std::to_string(port);
  if (host != authority) return 403;
  if (!origin.empty() && origin != "http://" + authority) return 403;
  return 0;
}

struct HeadlessServer::Impl {
  Impl(CommandRunner& r, std::string t, const HeadlessLimits& l, BrowserDownloads* d)
      : runner(r), token(std::move(t)), limits(l), downloads(d), server(l.connections) {}

  // The checks a request's headers must pass before its body is read; 0 when they pass, else
  // the status, with `res` filled. Every refusal ends the connection, as its body stays unread.
  int refusal(const httplib::Request& req, httplib::Response& res) const {
    int status = check_headless_access(req.get_header_value("Host"), req.get_header_value("Origin"), port);
    if (status == 0 && needs_token(req) && !bearer_matches(req.get_header_value("Authorization"), token)) {
      status = 401;
    }
    if (status == 0 && declared_length(req) > limits.body_bytes) {
      status = 413;
      set_json_text(res, body_too_large());
    }
    if (status != 0) {
      res.status = status;
      BoundedHttpServer::close_after_reply(res);
    }
    return status;
  }

  httplib::Server::HandlerResponse pre_route(const httplib::Request& req, httplib::Response& res) const {
    if (refusal(req, res) != 0) return httplib::Server::HandlerResponse::Handled;
    // The channel reads every body as JSON text, whatever its Content-Type says: the library
    // would otherwise take a multipart body apart, and on a malformed one answer an empty 400
    // with the rest of the body left to be read as the next request. (The request is the
    // connection's own object, handed here as const.)
    const_cast<httplib::Request&>(req).headers.erase("Content-Type");
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // The body, at most `limits.body_bytes` of it; a larger or unreadable one answers 413 or 400.
  std::optional<std::string> read_body(const httplib::ContentReader& reader, httplib::Response& res) const {
    std::string body;
    bool too_large = false;
    const bool read = reader([&](const char* data, std::size_t length) {
      if (length > limits.body_bytes - body.size()) {
        too_large = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (read) return body;
    res.status = too_large ? 413 : 400;
    set_json_text(res, too_large ? body_too_large() : std::string("the request body could not be read"));
    BoundedHttpServer::close_after_reply(res);
    return std::nullopt;
  }

  void invoke(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
    std::optional<std::string> body = read_body(reader, res);
    if (!body) return;
    // An empty body is the empty argument object, as a call without arguments sends.
    if (body->empty()) *body = "{}";
    std::promise<InvokeReply> answered;
    auto reply_future = answered.get_future();
    runner.post(req.matches[1].str(), std::move(*body),
                [&answered](InvokeReply reply) { answered.set_value(std::move(reply)); });
    InvokeReply reply = reply_future.get();
    res.status = reply_status(reply.kind);
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(reply.json), "application/json");
  }

  // Taken before the reply is written: a second request for the same id finds nothing, even
  // while the first is still being sent.
  void download(const httplib::Request& req, httplib::Response& res) const {
    res.set_header("Cache-Control", "no-store");
    if (req.method != "GET") {
      res.status = 405;  // a HEAD must not use up the one fetch
      return;
    }
    std::optional<TakenDownload> taken = downloads ? downloads->take(req.matches[1].str()) : std::nullopt;
    if (!taken) {
      res.status = 404;
      return;
    }
    res.set_header("Content-Disposition", attachment_header(taken->file_name));
    res.set_header("X-Content-Type-Options", "nosniff");
    std::shared_ptr<std::ifstream> stream = std::move(taken->stream);
    res.set_content_provider(taken->size, download_type(taken->file_name),
                             [stream](std::size_t, std::size_t length, httplib::DataSink& sink) {
                               std::array<char, 64 * 1024> buffer;
                               stream->read(buffer.data(),
                                            static_cast<std::streamsize>(std::min(length, buffer.size())));
                               const auto read = static_cast<std::size_t>(stream->gcount());
                               return read > 0 && sink.write(buffer.data(), read);
                             });
  }

  void asset(const httplib::Request& req, httplib::Response& res) const {
    auto found = ui_asset(req.path);
    if (!found) {
      res.status = 404;
      return;
    }
    // The window's scheme sends these; here the page is also refused to any frame, since any
    // site could otherwise embed it.
    res.set_header("Content-Security-Policy", std::string(shell_config::kContentSecurityPolicy) + kNoFraming);
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", ui_asset_cache_control(req.path));
    // Sent as embedded: compressing per request cost about a second per launch for the main
    // script and gains nothing on the loopback. A sized provider is never compressed by the library.
    const std::string_view bytes = found->bytes;
    res.set_content_provider(bytes.size(), std::string(found->mime_type),
                             [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(bytes.data() + offset, length);
                             });
  }

  std::string body_too_large() const {
    return "the request body is larger than the limit of " + std::to_string(limits.body_bytes) + " bytes";
  }

  CommandRunner& runner;
  std::string token;
  HeadlessLimits limits;
  BrowserDownloads* downloads;
  std::uint16_t port = 0;
  BoundedHttpServer server;
};

HeadlessServer::HeadlessServer(CommandRunner& runner, std::string token, HeadlessLimits limits,
                               BrowserDownloads* downloads)
    : impl_(std::make_unique<Impl>(runner, std::move(token), limits, downloads)) {
  Impl& impl = *impl_;
  impl.server.set_pre_routing_handler(
      [&impl](const httplib::Request& req, httplib::Response& res) { return impl.pre_route(req, res); });
  // A client that asks before sending its body is refused before it sends it.
  impl.server.set_expect_100_continue_handler([&impl](const httplib::Request& req, httplib::Response& res) {
    const int status = impl.refusal(req, res);
    return status != 0 ? status : 100;
  });
  impl.server.set_payload_max_length(limits.body_bytes);
  impl.server.Post(R"(/invoke/([^/]+))",
                   [&impl](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                     impl.invoke(req, res, reader);
                   });
  // Browsers keep one connection for many calls; the library default of 5 would reconnect often.
  impl.server.set_keep_alive_max_count(1000);
  // Before the UI's catch-all; any other address below /downloads/ is no download and answers 404.
  const std::string download_route = std::string(kBrowserDownloadPath) + "([0-9a-f]{32})";
  impl.server.Get(download_route,
                  [&impl](const httplib::Request& req, httplib::Response& res) { impl.download(req, res); });
  impl.server.Get(R"(/.*)", [&impl](const httplib::Request& req, httplib::Response& res) { impl.asset(req, res); });
}

HeadlessServer::~HeadlessServer() = default;

Result<std::uint16_t> HeadlessServer::bind(std::uint16_t port) {
  int bound = -1;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(kLoopback);
  } else if (impl_->server.bind_to_port(kLoopback, port)) {
    bound = port;
  }
  if (bound <= 0) return fail(AppError::network("cannot listen on 127.0.0.1:" + std::to_string(port)));
  impl_->port = static_cast<std::uint16_t>(bound);
  return impl_->port;
}

bool HeadlessServer::serve() { return impl_->server.listen_after_bind(); }

bool HeadlessServer::is_running() const { return impl_->server.is_running(); }

void HeadlessServer::stop() { impl_->server.stop(); }

}  // namespace lumapost
