#include "app/headless/headless_server.h"

#include <httplib.h>

#include <future>

#include "app/headless/session_token.h"
#include "app/ui_assets.h"
#include "commands/invoke.h"

namespace lumapost {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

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
  Impl(CommandRunner& r, std::string t) : runner(r), token(std::move(t)) {}

  bool allowed(const httplib::Request& req, httplib::Response& res) const {
    const int verdict = check_headless_access(req.get_header_value("Host"), req.get_header_value("Origin"), port);
    if (verdict == 0) return true;
    res.status = verdict;
    return false;
  }

  void invoke(const httplib::Request& req, httplib::Response& res) {
    if (!allowed(req, res)) return;
    if (!bearer_matches(req.get_header_value("Authorization"), token)) {
      res.status = 401;
      return;
    }
    std::promise<InvokeReply> answered;
    auto reply_future = answered.get_future();
    // An empty body is the empty argument object, as a call without arguments sends.
    std::string body = req.body.empty() ? std::string("{}") : req.body;
    runner.post(req.matches[1].str(), std::move(body),
                [&answered](InvokeReply reply) { answered.set_value(std::move(reply)); });
    InvokeReply reply = reply_future.get();
    res.status = reply_status(reply.kind);
    res.set_header("Cache-Control", "no-store");
    res.set_content(reply.json, "application/json");
  }

  void asset(const httplib::Request& req, httplib::Response& res) const {
    if (!allowed(req, res)) return;
    auto found = ui_asset(req.path);
    if (!found) {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", ui_asset_cache_control(req.path));
    // Sent as embedded: compressing per request cost about a second per launch for the main
    // script and gains nothing on the loopback. A sized provider is never compressed by the library.
    const std::string_view bytes = found->bytes;
    res.set_content_provider(bytes.size(), std::string(found->mime_type),
                             [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               return sink.write(bytes.data() + offset, length);
                             });
  }

  CommandRunner& runner;
  std::string token;
  std::uint16_t port = 0;
  httplib::Server server;
};

HeadlessServer::HeadlessServer(CommandRunner& runner, std::string token)
    : impl_(std::make_unique<Impl>(runner, std::move(token))) {
  impl_->server.Post(R"(/invoke/([^/]+))",
                     [this](const httplib::Request& req, httplib::Response& res) { impl_->invoke(req, res); });
  // Browsers keep one connection for many calls; the library default of 5 would reconnect often.
  impl_->server.set_keep_alive_max_count(1000);
  impl_->server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { impl_->asset(req, res); });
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
