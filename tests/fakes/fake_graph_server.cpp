/*
 * Runs an HTTPS server on a loopback port, standing in for a remote API in tests. Every GET,
 * DELETE and POST is logged under mutex_ with lowercased headers and its true body size; bodies
 * are kept only when asked. Each request is then answered by an exact-path route, a fallback, or
 * 404 with "{}". Replies can be delayed, sent in chunks, stall partway, or stall before headers,
 * and the nth request to a path can be parked until release(). Setting stopping_ in the destructor
 * wakes every delay, stall and hold, so shutdown never waits out kLongestStall.
 */
#include "fakes/fake_graph_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>

namespace lumapost::testing {
namespace {

// Upper bound on any stall, so a stalled reply ends by itself if the server is not destroyed
// first.
constexpr auto kLongestStall = std::chrono::seconds(30);

// Bytes go through unsigned char, because std::tolower requires values representable as unsigned
// char.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

// Expects a lowercased name, since logged header names are stored lowercased. An absent header and
// an empty one both give an empty string.
std::string LoggedRequest::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// The server is built from certificate_'s certificate and key files, so those must exist by the
// time this initializer runs.
FakeGraphServer::FakeGraphServer()
    : server_(std::make_unique<httplib::SSLServer>(certificate_.cert_file().c_str(), certificate_.key_file().c_str())) {
  // body_size adds the kept body, the counted-only bytes and every part's content, so it gives the
  // real upload size either way. For example, a 10 MB upload with bodies not kept logs an empty
  // body and body_size 10 MB. The copy is returned so the reply is chosen from the logged data.
  auto log_request = [this](const httplib::Request& req, std::string body, std::vector<LoggedPart> parts = {},
                            std::size_t dropped = 0) {
    LoggedRequest logged;
    logged.method = req.method;
    logged.target = req.target;
    logged.path = req.path;
    for (const auto& [name, value] : req.headers) logged.headers.emplace(lower(name), value);
    logged.body_size = body.size() + dropped;
    for (const auto& part : parts) logged.body_size += part.content.size();
    std::lock_guard lock(mutex_);
    if (keep_bodies_) {
      logged.body = std::move(body);
      logged.parts = std::move(parts);
    }
    log_.push_back(logged);
    // This per-path count is what hold() compares against. It is never reset, so it counts from
    // server start.
    ++path_counts_[logged.path];
    // Each TCP connection has its own client port, so connection_count() grows only when a client
    // opens a new connection.
    client_ports_.insert(req.remote_port);
    return logged;
  };
  // Runs the hold check before the route is chosen, so a held request is answered only once
  // released. A delay waits on stop_cv_, which lets destruction cut it short.
  auto respond = [this](const LoggedRequest& logged, httplib::Response& res) {
    stop_if_held(logged.path);
    FakeReply reply = answer_for(logged);
    if (reply.delay.count() > 0) {
      std::unique_lock lock(mutex_);
      stop_cv_.wait_for(lock, reply.delay, [this] { return stopping_; });
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name.c_str(), value);
    // Content providers are called after the handler returns, so the shared pointer keeps the
    // bytes alive for them.
    auto body = std::make_shared<std::string>(reply.body);
    switch (reply.mode) {
      case FakeReply::Mode::kFixed:
        res.set_content(*body, reply.content_type.c_str());
        break;
      // Writes the body in 64 KiB pieces and gives up if a write fails. The stall variant never
      // calls done(), so the client receives all bytes but never the end of the response.
      case FakeReply::Mode::kChunked:
      case FakeReply::Mode::kChunkedThenStall: {
        bool stall = reply.mode == FakeReply::Mode::kChunkedThenStall;
        res.set_chunked_content_provider(reply.content_type, [this, body, stall](size_t, httplib::DataSink& sink) {
          constexpr std::size_t kPiece = 64 * 1024;
          for (std::size_t at = 0; at < body->size(); at += kPiece) {
            if (!sink.write(body->data() + at, std::min(kPiece, body->size() - at))) return false;
          }
          if (stall) {
            wait_for_stop();
            return false;
          }
          sink.done();
          return true;
        });
        break;
      }
      // Announces announced_length but sends only the body. On the next call, when offset has
      // reached the end of the body, it stalls. For example, announced 1000 with a 10-byte body:
      // 10 bytes arrive, then the client waits for 990 more that never come.
      case FakeReply::Mode::kAnnouncedThenStall:
        res.set_content_provider(reply.announced_length, reply.content_type,
                                 [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                                   if (offset < body->size()) return sink.write(body->data() + offset, body->size() - offset);
                                   wait_for_stop();
                                   return false;
                                 });
        break;
      // Nothing is sent until stop or kLongestStall. Only then is the status set to 500.
      case FakeReply::Mode::kStallBeforeHeaders:
        wait_for_stop();
        res.status = 500;
        break;
    }
  };
  // GET and DELETE carry no streamed body, so the body the library already read is logged.
  auto plain = [log_request, respond](const httplib::Request& req, httplib::Response& res) {
    respond(log_request(req, req.body), res);
  };
  // POST reads its own content, so large uploads can be counted without being kept.
  httplib::Server::HandlerWithContentReader with_reader =
      [this, log_request, respond](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        std::string body;
        std::vector<LoggedPart> parts;
        // Bytes that are only counted: with bodies not kept, a large upload is never held here,
        // so a memory measurement of the sending side in this process is not skewed by it.
        std::size_t dropped = 0;
        // The flag is read once under the lock, so one request cannot be partly kept if
        // set_keep_bodies runs meanwhile.
        bool keep = false;
        {
          std::lock_guard lock(mutex_);
          keep = keep_bodies_;
        }
        // The first callback opens a new part at each part header. The second appends data to the
        // most recent part.
        if (req.is_multipart_form_data()) {
          // The library parses forms itself; each part is logged with its headers and bytes.
          reader(
              [&parts](const httplib::MultipartFormData& file) {
                parts.push_back(LoggedPart{file.name, file.filename, file.content_type, {}});
                return true;
              },
              [&parts, &dropped, keep](const char* data, size_t size) {
                if (keep) parts.back().content.append(data, size); else dropped += size;
                return true;
              });
        } else {
          reader([&body, &dropped, keep](const char* data, size_t size) {
            if (keep) body.append(data, size); else dropped += size;
            return true;
          });
        }
        respond(log_request(req, std::move(body), std::move(parts), dropped), res);
      };
  // ".*" matches every path. Routing is then done by exact path in answer_for.
  server_->Get(".*", plain);
  server_->Delete(".*", plain);
  server_->Post(".*", with_reader);
  // Accepts request bodies up to 512 MiB.
  server_->set_payload_max_length(512ull * 1024 * 1024);
  // A kept-alive connection serves every request its client sends (the library's default closes
  // it after five), so a client that reuses its connection is seen doing so.
  server_->set_keep_alive_max_count(std::numeric_limits<std::size_t>::max());
  // Headers and body leave in separate writes; without this the body waits for the client's
  // delayed acknowledgement (some 40 ms) on every answer of a kept-alive connection.
  server_->set_tcp_nodelay(true);
  // Binds an ephemeral loopback port before the listener thread starts, so port_ is known at once.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// stopping_ is set under the lock before any notify, so no waiter can miss it. Delays, stalls and
// held requests then return, letting the handler threads finish before the server stops and the
// thread is joined.
FakeGraphServer::~FakeGraphServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_cv_.notify_all();
  hold_cv_.notify_all();
  server_->stop();
  thread_.join();
}

// Ends with "/", so callers append paths without a leading slash.
std::string FakeGraphServer::base_url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

// The reply is copied into the route, so every matching request gets the same answer.
void FakeGraphServer::reply(const std::string& path, FakeReply reply) {
  reply_with(path, [reply](const LoggedRequest&) { return reply; });
}

// Replaces any earlier route for the same path. Matching is against the request path, which
// excludes the query string.
void FakeGraphServer::reply_with(const std::string& path, std::function<FakeReply(const LoggedRequest&)> make) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(make);
}

// Used only for paths with no route of their own.
void FakeGraphServer::reply_otherwise(std::function<FakeReply(const LoggedRequest&)> make) {
  std::lock_guard lock(mutex_);
  otherwise_ = std::move(make);
}

// Affects requests that arrive after the call. A POST already reading uses the value it read at
// its start.
void FakeGraphServer::set_keep_bodies(bool keep) {
  std::lock_guard lock(mutex_);
  keep_bodies_ = keep;
}

// Returns a copy, so callers can inspect it while requests keep arriving.
std::vector<LoggedRequest> FakeGraphServer::requests() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::size_t FakeGraphServer::request_count() const {
  std::lock_guard lock(mutex_);
  return log_.size();
}

std::size_t FakeGraphServer::connection_count() const {
  std::lock_guard lock(mutex_);
  return client_ports_.size();
}

// nth counts requests to the path since server start. For example, hold("/x", 3) parks the third
// request to /x ever seen. Clearing hold_reached_ arms the hold again.
void FakeGraphServer::hold(const std::string& path, std::size_t nth) {
  std::lock_guard lock(mutex_);
  held_path_ = path;
  held_nth_ = nth;
  hold_reached_ = false;
}

// Returns false if no request reached the hold within the timeout.
bool FakeGraphServer::wait_for_hold(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return hold_cv_.wait_for(lock, timeout, [this] { return hold_reached_; });
}

// Setting the count to 0 satisfies the parked handler's wait and also disarms the hold for later
// requests.
void FakeGraphServer::release() {
  {
    std::lock_guard lock(mutex_);
    held_nth_ = 0;
  }
  hold_cv_.notify_all();
}

void FakeGraphServer::stop_if_held(const std::string& path) {
  std::unique_lock lock(mutex_);
  // The log already counts this request, so it is the held one when the count is the hold's.
  if (held_nth_ == 0 || path != held_path_ || path_counts_[path] != held_nth_ || hold_reached_) return;
  hold_reached_ = true;
  hold_cv_.notify_all();
  // Waits without a time limit, until release() or destruction.
  hold_cv_.wait(lock, [this] { return held_nth_ == 0 || stopping_; });
}

// Copies the reply function under the lock and calls it outside, so a slow reply function does not
// block logging of other requests.
FakeReply FakeGraphServer::answer_for(const LoggedRequest& request) {
  std::function<FakeReply(const LoggedRequest&)> make;
  {
    std::lock_guard lock(mutex_);
    auto it = routes_.find(request.path);
    if (it != routes_.end()) {
      make = it->second;
    } else if (otherwise_) {
      make = otherwise_;
    } else {
      // Unrouted paths get this 404 when no fallback is set.
      return json("{}", 404);
    }
  }
  return make(request);
}

// Bounded by kLongestStall, so a stall ends even without shutdown.
void FakeGraphServer::wait_for_stop() {
  std::unique_lock lock(mutex_);
  stop_cv_.wait_for(lock, kLongestStall, [this] { return stopping_; });
}

// Sets only the status and the body. All other reply fields keep their defaults.
FakeReply FakeGraphServer::json(std::string body, int status) {
  FakeReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// Builds an error envelope with a message, a type, the code, an optional subcode and a trace id.
// For example, graph_error(400, 100, std::nullopt) gives status 400 and a body with code 100 and
// no subcode member.
FakeReply FakeGraphServer::graph_error(int status, std::int64_t code, std::optional<std::int64_t> subcode) {
  std::string body = R"({"error":{"message":"scripted failure","type":"OAuthException","code":)" + std::to_string(code);
  if (subcode) body += R"(,"error_subcode":)" + std::to_string(*subcode);
  body += R"(,"fbtrace_id":"AbCdEf"}})";
  return json(std::move(body), status);
}

}  // namespace lumapost::testing
